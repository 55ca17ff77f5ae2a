#pragma once
// "Администрирование дополнительных полей информации": the custom fields of each
// module. A field's caption, its activation and its reference list are changed in
// place; an inactive field is deleted by marking its registration (its column and data
// stay); new fields are added through the new-field dialog. Changes show in the other
// windows after the program restarts.
#include <QDialog>
#include <memory>

class QTreeWidgetItem;
namespace Ui { class Tfrm_AdminAddFieldModule; }
namespace ado { class Query; }
namespace grid { class Column; class Grid; class TableView; }

class Tfrm_AdminAddFieldModule : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_AdminAddFieldModule(QWidget* Owner = nullptr);
    ~Tfrm_AdminAddFieldModule() override;

    std::unique_ptr<Ui::Tfrm_AdminAddFieldModule> ui;
    ado::Query* ADOQuery_modules = nullptr;   // the modules that take custom fields, but stock documents (6)
    ado::Query* ADOQuery_fields = nullptr;    // the live fields of :ID_MODULE
    ado::Query* ADOQuery_spr = nullptr;       // every reference list (ID, SPR_NAME)
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    grid::Column* cxGrid1DBTableView1ID_LIST_SETTINGS_SPR = nullptr;

    // the module of the selected node, 0 when none is selected
    int SelectedModuleId() const;
    // the module whose fields are listed
    int ListedModuleId() const;

public Q_SLOTS:
    void FormShow();
    void TreeView_list_moduleClick(QTreeWidgetItem* Node);
    void dxBarButtonAddClick();       // "Добавить новое поле"
    void dxBarButtonDeleteClick();    // "Удалить поле"
    void dxBarButtonSaveClick();      // "Сохранить изменения"
    void dxBarButtonRefreshClick();   // "Обновить"

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    // posts the field list when "Сохранить изменения" is lit; false (and said why) when it failed
    bool SaveIfPending();
    void OpenFields(int ModuleId);
    void FillListLookup();
    bool m_shown = false;
};

extern Tfrm_AdminAddFieldModule* frm_AdminAddFieldModule;
