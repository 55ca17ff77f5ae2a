#pragma once
// "Корзина": the rows sent to the recycle bin, module by module. A row is restored, or
// deleted for good with what belongs to it (each row whole or not at all, on the
// server). A module's bin opens only for a user whose group may use it, and shows only
// rows the user could read outside the bin.
#include <QDialog>
#include <memory>

class QMenu;
class QTreeWidgetItem;
namespace Ui { class Tfrm_ListTrash; }
namespace ado { class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_ListTrash : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ListTrash(QWidget* Owner = nullptr);
    ~Tfrm_ListTrash() override;

    std::unique_ptr<Ui::Tfrm_ListTrash> ui;
    ado::Query* ADOQuery_modules = nullptr;   // the modules with a bin, in the table's order
    ado::Query* ADOQuery_trash = nullptr;     // the rows in the current module's bin
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;              // the list's context menu: "Очистить записи"
    QMenu* dxBarSubItemList = nullptr;        // "Список": "Отметить все", "Снять отметки"

    // The list of a module's bin: ID, NAME, MANAGER_TRASH, DATE_TRASH, ischeck; only rows
    // that ReadFilter (a read filter of the data module, "" for none) lets through, its
    // own not-in-bin conditions left out, and whose name holds :FIND literally. "" for a
    // module without a bin.
    static QString TrashListSql(int ModuleId, const QString& ReadFilter);
    // A read filter without its conditions that rows are not in the bin.
    static QString WithoutNotInBinConditions(const QString& ReadFilter);
    // Whether the signed-in user's group may use the bin of a module (contact persons,
    // files and stored messages follow the counterparties).
    static bool MayUseTrash(int ModuleId);

    // Deletes row RowId of module ModuleId for good with what belongs to it, when it is
    // in the bin; says itself what failed. Nothing unless ModuleId >= 0 and RowId >= 1.
    void PurgeTrashRows(int ModuleId, int RowId);

    // the module of the current row of the module list (-1: none)
    int CurrentModuleId() const;

public Q_SLOTS:
    void FormShow();
    void ModuleSelected();               // the current module changed
    void RestoreRowClick();              // the button of a row
    void dxBarButtonRestoreClick();      // "Восстановить": the marked rows
    void dxBarButtonPurgeClick();         // "Очистить записи": the marked rows
    void dxBarButtonMarkAllClick();      // "Отметить все"
    void dxBarButtonUnmarkAllClick();    // "Снять отметки"
    void ButtonEdit_findChange();        // the search box

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void OpenList();
    QList<int> MarkedIds() const;
    bool m_shown = false;
};

extern Tfrm_ListTrash* frm_ListTrash;
