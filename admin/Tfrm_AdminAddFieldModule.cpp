/*
 * Lists the custom fields of the module clicked in a tree and lets them be edited, added, switched
 * on and marked as deleted. The enabled state of the save button serves as the flag of a waiting
 * change: the query's events set it and SaveIfPending reads it. Commands that leave or reread the
 * list call SaveIfPending first and stop when it fails. The listed module is held in the query's
 * own ID_MODULE parameter and can differ from the module selected in the tree.
 */
#include "Tfrm_AdminAddFieldModule.h"
#include "CustomFieldsAdministration.h"
#include "ErrorText.h"
#include "ModuleTree.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AdminAddFieldModule.h"
#include <QDate>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>

Tfrm_AdminAddFieldModule* frm_AdminAddFieldModule = nullptr;

namespace {
const QString KeyField = QStringLiteral("ID");
const QColor Silver(192, 192, 192);
} // namespace

Tfrm_AdminAddFieldModule::Tfrm_AdminAddFieldModule(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AdminAddFieldModule>())
{
    ui->setupUi(this);
    // Hidden until the first edit; saving or cancelling does not hide them again.
    ui->cxLabel_restart1->hide();
    ui->cxLabel_restart2->hide();
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_modules = new ado::Query(connection, this);
    ADOQuery_modules->setObjectName(QStringLiteral("ADOQuery_modules"));
    ADOQuery_modules->setSql(QStringLiteral("SELECT ID_MODULE, MODULE_NAME FROM SITTINGS_LIST_MODULE "
                                            "WHERE USE_ADD_SETINGS = 'True' AND ID_MODULE <> 6 ORDER BY ID"));
    ADOQuery_spr = new ado::Query(connection, this);
    ADOQuery_spr->setObjectName(QStringLiteral("ADOQuery_spr"));
    ADOQuery_spr->setSql(QStringLiteral("SELECT ID, SPR_NAME FROM SETTING_LIST_SPR ORDER BY ID"));
    ADOQuery_fields = new ado::Query(connection, this);
    ADOQuery_fields->setObjectName(QStringLiteral("ADOQuery_fields"));
    // Deleting only sets IS_DELETED, so this condition is what takes a deleted field off the list.
    // The isnull counts rows without a value as not deleted.
    ADOQuery_fields->setSql(QStringLiteral("SELECT * FROM SETTING_ADD_FIELDS_MODULE WHERE isnull(IS_DELETED, 0) = 0 "
                                           "AND ID_MODULE = :ID_MODULE ORDER BY ID"));
    ADOQuery_fields->paramByName(QStringLiteral("ID_MODULE")).setDataType(QMetaType::Int);
    // 0 stands for no module chosen yet, until a node is clicked.
    ADOQuery_fields->paramByName(QStringLiteral("ID_MODULE")).setValue(0);
    ADOQuery_fields->setUpdateTable(QStringLiteral("SETTING_ADD_FIELDS_MODULE"));
    ADOQuery_fields->setKeyFields({KeyField});
    // the edit cycle: a change waiting lights "Сохранить изменения" and shows the restart notice
    ADOQuery_fields->AfterEdit = [this](ado::DataSet&) {
        ui->dxBarButtonSave->setEnabled(true);
        ui->cxLabel_restart1->show();
        ui->cxLabel_restart2->show();
    };
    // Post and cancel both clear the flag, whichever way they come about, so a list choice saved
    // by the grid itself leaves nothing for SaveIfPending.
    ADOQuery_fields->AfterPost = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };
    ADOQuery_fields->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct ColumnDef {
        const char* Field;
        const char* Caption;
        int Width;
        bool ReadOnly;
    };
    // The order here is the order on screen. Name, type and size can only be read; caption,
    // activation and reference list are open to editing.
    const ColumnDef columns[] = {{"ID", "ID", 40, true},
                                 {"ADD_FIELD_NAME", "Техническое название", 200, true},
                                 {"ADD_FIELD_TYPE", "Тип", 90, true},
                                 {"ADD_FIELD_CAPTION", "Заголовок", 220, false},
                                 {"ADD_FIELD_SIZE", "Символов", 80, true},
                                 {"ENABLED_FILED", "Активировать", 90, false},
                                 {"ID_LIST_SETTINGS_SPR", "Справочник", 200, false}};
    for (const ColumnDef& c : columns) {
        grid::Column* column = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(c.Field));
        column->setFieldName(QLatin1String(c.Field));
        // Captions hold Cyrillic text and need the UTF-8 conversion; the field names are plain
        // Latin.
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
        column->setReadOnly(c.ReadOnly);
    }
    cxGrid1DBTableView1->columnByFieldName(KeyField)->setVisible(false);
    grid::Column* name = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ADD_FIELD_NAME"));
    name->setFooterSummary(grid::SummaryKind::Count);
    cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ENABLED_FILED"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    // Kept as a member because the handlers below recognise the column by comparing pointers.
    cxGrid1DBTableView1ID_LIST_SETTINGS_SPR = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ID_LIST_SETTINGS_SPR"));
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет дополнительных полей>"));
    cxGrid1DBTableView1->setEditing(true);
    cxGrid1DBTableView1->setDataSource(new ado::DataSource(ADOQuery_fields, this));

    auto isText = [this](int record) {
        const int type = ADOQuery_fields->fieldIndex(QStringLiteral("ADD_FIELD_TYPE"));
        // No focused record (-1) or a missing type field counts as not text, which closes the
        // cell. The comparison ignores case, so "VARCHAR" passes as well.
        return type >= 0 && record >= 0
               && ADOQuery_fields->value(record, type).toString().compare(QLatin1String("varchar"),
                                                                          Qt::CaseInsensitive) == 0;
    };
    // a reference list fills only text fields; on the others its cell is silver and closed
    cxGrid1DBTableView1->OnEditing = [this, isText](grid::TableView* view, grid::Column* column, bool& allow) {
        // Other columns keep the value of allow they arrived with.
        if (column == cxGrid1DBTableView1ID_LIST_SETTINGS_SPR)
            allow = isText(view->focusedRecord());
    };
    cxGrid1DBTableView1->OnCustomDrawCell = [this, isText](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (cell.column == cxGrid1DBTableView1ID_LIST_SETTINGS_SPR && !isText(cell.record))
            cell.background = Silver;
    };
    // a typed caption or a ticked box waits for "Сохранить изменения"; a list chosen is saved at once
    cxGrid1DBTableView1->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        post = column == cxGrid1DBTableView1ID_LIST_SETTINGS_SPR;
    };
    cxGrid1DBTableView1->setOwnEditErrorHandler(
        [](const QString& message) { DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + message); });

    // Only a click loads a module. Moving through the tree with the keys changes the selection
    // alone, which is why SelectedModuleId and ListedModuleId are separate.
    connect(ui->TreeView_list_module, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { TreeView_list_moduleClick(node); });
    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_AdminAddFieldModule::dxBarButtonAddClick);
    connect(ui->dxBarButtonDelete, &QPushButton::clicked, this, &Tfrm_AdminAddFieldModule::dxBarButtonDeleteClick);
    connect(ui->dxBarButtonSave, &QPushButton::clicked, this, &Tfrm_AdminAddFieldModule::dxBarButtonSaveClick);
    connect(ui->dxBarButtonRefresh, &QPushButton::clicked, this, &Tfrm_AdminAddFieldModule::dxBarButtonRefreshClick);
}

Tfrm_AdminAddFieldModule::~Tfrm_AdminAddFieldModule()
{
    // Cleared only while it points to this window, so that a newer one keeps its pointer.
    if (frm_AdminAddFieldModule == this)
        frm_AdminAddFieldModule = nullptr;
}

void Tfrm_AdminAddFieldModule::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Qt sends a show event each time the window appears again; the filling is for the first one,
    // so a later showing does not reset the list.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_AdminAddFieldModule::FillListLookup()
{
    try {
        ADOQuery_spr->close();
        ADOQuery_spr->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    FillLookupColumn(cxGrid1DBTableView1ID_LIST_SETTINGS_SPR, ADOQuery_spr, KeyField, QStringLiteral("SPR_NAME"));
    // a field without a list holds 0
    grid::EditorProperties editor = cxGrid1DBTableView1ID_LIST_SETTINGS_SPR->editor();
    // The blank item shows 0 as an empty cell and lets the user take a list off a field again.
    // editor is a local copy of the column's properties, so the change counts only once it is set
    // back.
    editor.lookupItems.prepend(views::LookupItem{0, QString()});
    cxGrid1DBTableView1ID_LIST_SETTINGS_SPR->setEditor(editor);
}

void Tfrm_AdminAddFieldModule::FormShow()
{
    // FillModuleTree only adds nodes, so without the clearing a second call would double them.
    ui->TreeView_list_module->clear();
    try {
        admin::FillModuleTree(ui->TreeView_list_module, ADOQuery_modules);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    FillListLookup();
    // The list starts without a module, and opening it also puts the save button in its resting
    // state.
    OpenFields(0);
    // the first node is selected; the list follows the tree only when a node is clicked
    if (QTreeWidgetItem* first = ui->TreeView_list_module->topLevelItem(0))
        ui->TreeView_list_module->setCurrentItem(first);
}

int Tfrm_AdminAddFieldModule::SelectedModuleId() const
{
    QTreeWidgetItem* node = ui->TreeView_list_module->currentItem();
    // 0 means that no node is selected.
    return node ? node->data(0, Qt::UserRole).toInt() : 0;
}

int Tfrm_AdminAddFieldModule::ListedModuleId() const
{
    // The parameter is set before the query opens, so after a failed opening this is already the
    // module that was asked for.
    return ADOQuery_fields->paramByName(QStringLiteral("ID_MODULE")).value().toInt();
}

void Tfrm_AdminAddFieldModule::OpenFields(int ModuleId)
{
    try {
        // An edit still open here is thrown away, so callers that want to keep it have to run
        // SaveIfPending first.
        if (ADOQuery_fields->active() && ADOQuery_fields->state() != ado::DataSetState::Browse)
            ADOQuery_fields->cancel();
        ADOQuery_fields->close();
        ADOQuery_fields->paramByName(QStringLiteral("ID_MODULE")).setValue(ModuleId);
        ADOQuery_fields->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Switched off even after a failed opening, since the earlier edit is gone by then.
    ui->dxBarButtonSave->setEnabled(false);
}

// The result tells the caller whether it may go on. After a failed save the typed values and the
// lit button stay, so the user can correct the row and try again.
bool Tfrm_AdminAddFieldModule::SaveIfPending()
{
    if (!ui->dxBarButtonSave->isEnabled())
        return true;
    try {
        PostIfModified(ADOQuery_fields);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
    return true;
}

void Tfrm_AdminAddFieldModule::TreeView_list_moduleClick(QTreeWidgetItem* Node)
{
    // The save comes before OpenFields, which would cancel the edit. When it fails, the old module
    // stays listed under its old heading although the clicked node is already selected.
    if (!Node || !SaveIfPending())
        return;
    OpenFields(Node->data(0, Qt::UserRole).toInt());
    ui->cxLabel_header->setText(Node->text(0));
}

void Tfrm_AdminAddFieldModule::dxBarButtonAddClick()
{
    if (!SaveIfPending())
        return;
    // The new field is meant for the module selected in the tree, not for the one listed.
    const int module = SelectedModuleId();
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_CreateNewFieldModule"), true);
        // A selected node passes its own id, even if that is 0. With nothing selected, module is 0
        // and 1 is passed instead.
        dialog.Set("ModuleId", module > 0 || ui->TreeView_list_module->currentItem() ? module : 1);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // a list made in the picker meanwhile is offered too
    FillListLookup();
    // The module listed before is read again, whichever one the dialog was opened for. With node 3
    // selected and module 0 still listed, the list stays on 0 until a node is clicked.
    OpenFields(ListedModuleId());
}

void Tfrm_AdminAddFieldModule::dxBarButtonDeleteClick()
{
    // Without an open query, a row and a focused record there is nothing to delete.
    if (!ADOQuery_fields->active() || ADOQuery_fields->isEmpty() || cxGrid1DBTableView1->focusedRecord() < 0)
        return;
    // Saved before the activation is tested: a box unticked a moment ago is stored first, and the
    // field then counts as inactive. It also keeps a waiting change apart from the deletion mark.
    if (!SaveIfPending())
        return;
    // The flag is compared as the text "True", with exactly this case.
    if (ADOQuery_fields->fieldByName(QStringLiteral("ENABLED_FILED")).asString() == QLatin1String("True")) {
        DataModule1->ShowInfoMessage(QStringLiteral("Вы не можете удалить активное поле."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить поле?")))
        return;
    try {
        // The row stays in the table with a mark, the user's id and the day; nothing is removed
        // from it here.
        ADOQuery_fields->edit();
        ADOQuery_fields->fieldByName(QStringLiteral("IS_DELETED")).setValue(1);
        ADOQuery_fields->fieldByName(QStringLiteral("ID_MANAGER_DELETED")).setValue(admin::SignedInUserId());
        ADOQuery_fields->fieldByName(QStringLiteral("DATE_DELETED")).setValue(QDate::currentDate());
        ADOQuery_fields->post();
    } catch (const std::exception& e) {
        // Without the cancel the half-made deletion would stay in the row, and a later save could
        // still post it.
        if (ADOQuery_fields->state() != ado::DataSetState::Browse)
            ADOQuery_fields->cancel();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return;
    }
    // The row just marked no longer meets the query's condition, so its own key cannot be found
    // again after the reread; the plain refresh below keeps the position by that key.
    RefreshKeepNextPosition(cxGrid1DBTableView1, ADOQuery_fields, KeyField);
}

void Tfrm_AdminAddFieldModule::dxBarButtonSaveClick() { SaveIfPending(); }

void Tfrm_AdminAddFieldModule::dxBarButtonRefreshClick()
{
    // Rereading would lose a waiting change, so a failed save stops the refresh.
    if (!SaveIfPending())
        return;
    RefreshKeepPosition(cxGrid1DBTableView1, ADOQuery_fields, KeyField);
}

// a change still waiting is saved; the close itself is never refused
void Tfrm_AdminAddFieldModule::done(int Result)
{
    // Qt brings accept, reject and the window's close button through done, so one call here covers
    // them. The result is ignored: after a failed save the message is shown and the window closes
    // all the same.
    SaveIfPending();
    QDialog::done(Result);
}
