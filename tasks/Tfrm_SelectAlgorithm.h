#pragma once
// Call scripts: the list of scripts on the left, the steps of the current script as a
// tree on the right (sections and subsections, marked steps painted). Created per use;
// the two layouts are restored on opening and stored on closing.
#include <QDialog>
#include <QVariant>
#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
namespace Ui { class Tfrm_SelectAlgorithm; }
namespace ado { class DataSource; class Query; }
namespace grid { class DBTreeList; class Grid; class TableView; }

class Tfrm_SelectAlgorithm : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SelectAlgorithm(QWidget* Owner = nullptr);
    ~Tfrm_SelectAlgorithm() override;
    std::unique_ptr<Ui::Tfrm_SelectAlgorithm> ui;

    // where the layouts are kept (current user)
    static const QString GridStorage;     // "...\\DBGridFields\\Algorithm_list"
    static const QString GridViewName;    // "Algorithm_list_grid"
    static const QString TreeStorage;     // "...\\DBGridFields\\AlgorithmItems"
    static const QString TreeViewName;    // "AlgorithmItems_treelist"
    static const QColor MarkedColour;     // background of a marked step

    // --- components ---
    ado::Query* ADOQuery_ALGORITHM = nullptr;   // the scripts, ID again as ID_ALGORITHM
    ado::Query* ADOQuery_ITEMS = nullptr;       // the steps of the current script
    ado::DataSource* DataSource_ALGORITHM = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    grid::DBTreeList* cxDBTreeList1 = nullptr;
    QMenu* PopupMenuAlgorithm = nullptr;
    QMenu* PopupMenuItems = nullptr;
    QMenu* AddItemMenu = nullptr;               // "Раздел", "Подраздел"
    QAction* dxBarButtonSection = nullptr;
    QAction* dxBarButtonSubsection = nullptr;

    // --- handlers: scripts ---
    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void AddAlgorithmClick();
    Q_INVOKABLE bool SaveAlgorithmClick();
    Q_INVOKABLE void CopyAlgorithmClick();
    Q_INVOKABLE void DeleteAlgorithmClick();
    Q_INVOKABLE void RefreshAlgorithmClick();
    // --- handlers: steps ---
    Q_INVOKABLE void AddSectionClick();
    Q_INVOKABLE void AddSubsectionClick();
    Q_INVOKABLE bool SaveItemClick();
    Q_INVOKABLE void DeleteItemClick();
    Q_INVOKABLE void RefreshItemsClick();
    Q_INVOKABLE void CollapseAllClick();

    bool EditAllowed() const { return m_editAllowed; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildGrid();
    void BuildTree();
    void BuildMenus();
    void ApplyGate(bool Allowed);
    void UpdateSaveButtons();
    void UpdateEmptyText();
    bool HasCurrentAlgorithm() const;
    void AddItem(bool Subsection);
    QVariant CopyAlgorithm(const QVariant& SourceId, const QString& Name);
    void RestoreLayouts();
    void StoreLayouts();

    QLabel* m_emptyLabel = nullptr;
    bool m_editAllowed = true;
    bool m_shown = false;
};

extern Tfrm_SelectAlgorithm* frm_SelectAlgorithm;
