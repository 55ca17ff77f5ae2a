#pragma once
// The firm's own requisites, a list edited in place ("Список реквизитов"): add, open a
// set in the requisites card, save, re-read, delete, and the default mark, which keeps
// exactly one default set; the list is not closed while no set is the default.
#include "TReferenceListWindow.h"
#include <memory>

class QAbstractButton;
namespace Ui { class Tfrm_ListSprRequis; }

class Tfrm_ListSprRequis : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListSprRequis(QWidget* Owner = nullptr);
    ~Tfrm_ListSprRequis() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListSprRequis> ui;

    QAbstractButton* dxBarButtonDetails = nullptr;   // "Подробней"

    Q_INVOKABLE void DetailsClick();                 // the requisites card on the row
    Q_INVOKABLE void DefaultMarkClicked();           // the "По умолч." cell of the current row
    void ChooseClick() override {}

protected:
    void ApplyGate(bool Allowed) override;
    void OnNewRow(ado::DataSet& Row) override;
    void CheckRow(ado::DataSet& Row) override;
    void OnDoubleClick() override;
    void OnEnterOnRow() override;
    void done(int result) override;
};

extern Tfrm_ListSprRequis* frm_ListSprRequis;
