#pragma once
// The kinds of activity as a tree of sections and subsections (RAZDEL names the parent
// row, -1 a top-level one). New nodes are named "..." and written at once; Enter picks
// while nothing waits to be saved, Insert adds a section.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListSprRodDeayt; }
namespace grid { class DBTreeList; }
class QAction;

class Tfrm_ListSprRodDeayt : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListSprRodDeayt(QWidget* Owner = nullptr);
    ~Tfrm_ListSprRodDeayt() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListSprRodDeayt> ui;

    grid::DBTreeList* cxDBTreeList1 = nullptr;
    QAction* dxBarButtonRazdel = nullptr;      // "Раздел"
    QAction* dxBarButtonPodrazdel = nullptr;   // "Подраздел"

    Q_INVOKABLE void AddSection();      // a node at the current node's level
    Q_INVOKABLE void AddSubsection();   // a child of the current node
    Q_INVOKABLE void ChooseClick() override;
    // nodes the tree shows (the keyword filter hides the others)
    int VisibleNodeCount() const;

protected:
    void ApplyGate(bool Allowed) override;
    void ApplyKeyword(const QString& Text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddNode(const QVariant& Parent);
    QString m_keyword;
};

extern Tfrm_ListSprRodDeayt* frm_ListSprRodDeayt;
