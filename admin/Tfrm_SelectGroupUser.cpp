/*
 * Lists the user groups and lets an administrator of users rename, describe, delete and search
 * them or open their rights. Each showing checks the right against the database before OpenGroups
 * reads the list. A typed value changes only the loaded row until PostEdit writes it, and the
 * query's events switch the save button to match. Saving and closing both go through PostEdit,
 * while re-reading the list drops a waiting change. Deletion removes the group and its own rows
 * from several tables in one transaction.
 */
#include "Tfrm_SelectGroupUser.h"
#include "ErrorText.h"
#include "ListCommandMenu.h"
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectGroupUser.h"
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

Tfrm_SelectGroupUser* frm_SelectGroupUser = nullptr;

namespace {
const QString SaveFailed = QStringLiteral("Ошибка  сохранения: ");   // two blanks
// the group, then what belongs to it alone: its allowed values and its rights rows (the
// group first: the database refuses a group users belong to before any of its rows goes)
const char* const GroupOwnTables[] = {"GROUPS", "GROUPS_COMPANY_ADMIN_USER", "VID_COMPANY_ADMIN_USER",
                                      "LIST_REPORTS_CONFIG_ADMIN_USER", "LIST_OLAP_CONFIG_ADMIN_USER",
                                      "SETTINGS_ADMIN_USER_MODULE", "SETTINGS_ADMIN_USER_OTHER"};
} // namespace

Tfrm_SelectGroupUser::Tfrm_SelectGroupUser(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectGroupUser>())
{
    ui->setupUi(this);
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(QStringLiteral("SELECT ID_GROUP, DISCRIPT_GROUP1, DISCRIPT_GROUP2 FROM GROUPS ORDER BY ID_GROUP"));
    // Table and key tell the query where a changed row is to be written: post() updates the GROUPS
    // row with this ID_GROUP. Without the key field in the SELECT the row could not be identified.
    ADOQuery1->setUpdateTable(QStringLiteral("GROUPS"));
    ADOQuery1->setKeyFields({QStringLiteral("ID_GROUP")});

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct ColumnDef {
        const char* Name;
        const char* Field;
        const char* Caption;
        int Width;
    };
    for (const ColumnDef& c : {ColumnDef{"cxGrid1DBTableView1ID_GROUP", "ID_GROUP", "ID", 60},
                               ColumnDef{"cxGrid1DBTableView1DISCRIPT_GROUP1", "DISCRIPT_GROUP1", "Наименование", 280},
                               ColumnDef{"cxGrid1DBTableView1DISCRIPT_GROUP2", "DISCRIPT_GROUP2", "Описание", 380}}) {
        grid::Column* column = cxGrid1DBTableView1->addColumn(QLatin1String(c.Name));
        column->setFieldName(QLatin1String(c.Field));
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
    }
    grid::Column* key = cxGrid1DBTableView1->columnByName(QStringLiteral("cxGrid1DBTableView1ID_GROUP"));
    // The key is of use only to the code, which reads it from the query and not from this column.
    key->setVisible(false);
    key->setReadOnly(true);
    grid::Column* name = cxGrid1DBTableView1->columnByName(QStringLiteral("cxGrid1DBTableView1DISCRIPT_GROUP1"));
    name->setFooterSummary(grid::SummaryKind::Count);
    // %1 takes the count of the footer summary: with 5 groups it reads "Всего групп: 5".
    name->setFooterFormat(QStringLiteral("Всего групп: %1"));
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет классификаторов пользователей>"));
    cxGrid1DBTableView1->setEditing(true);
    cxGrid1DBTableView1->setDataSource(new ado::DataSource(ADOQuery1, this));
    // a typed value waits in the row until "Сохранить", another row or the window's close
    cxGrid1DBTableView1->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    // An error while the grid itself saves a row, as on moving to another one, gets the same
    // opening words as one reported by PostEdit.
    cxGrid1DBTableView1->setOwnEditErrorHandler(
        [](const QString& message) { DataModule1->ShowInfoMessage(SaveFailed + message); });
    // the edit cycle: a change waiting lights "Сохранить"; a post or a cancel puts it out
    ADOQuery1->AfterEdit = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(true); };
    ADOQuery1->AfterPost = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };
    ADOQuery1->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };

    // The menu is built from the buttons themselves, in the order given here.
    PopupMenu1 = admin::NewListCommandMenu(this, QStringLiteral("PopupMenu1"), cxGrid1DBTableView1,
                                           {ui->dxBarButtonAdd, ui->dxBarButtonRights, ui->dxBarButtonSave,
                                            ui->dxBarButtonRefresh, ui->dxBarButtonDelete});

    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_SelectGroupUser::dxBarButtonAddClick);
    connect(ui->dxBarButtonRights, &QPushButton::clicked, this, &Tfrm_SelectGroupUser::dxBarButtonRightsClick);
    connect(ui->dxBarButtonSave, &QPushButton::clicked, this, &Tfrm_SelectGroupUser::dxBarButtonSaveClick);
    connect(ui->dxBarButtonRefresh, &QPushButton::clicked, this, &Tfrm_SelectGroupUser::dxBarButtonRefreshClick);
    connect(ui->dxBarButtonDelete, &QPushButton::clicked, this, &Tfrm_SelectGroupUser::dxBarButtonDeleteClick);
    // A double click on a cell does the same as the rights button. The slot takes no arguments, so
    // those of the signal are dropped.
    connect(cxGrid1DBTableView1, &grid::TableView::cellDoubleClicked, this,
            &Tfrm_SelectGroupUser::dxBarButtonRightsClick);
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_SelectGroupUser::ButtonEdit_findChange);
}

Tfrm_SelectGroupUser::~Tfrm_SelectGroupUser()
{
    // Another window's pointer is not touched.
    if (frm_SelectGroupUser == this)
        frm_SelectGroupUser = nullptr;
}

// Runs on every show event, so the right is checked again and the groups are re-read each time the
// window appears.
void Tfrm_SelectGroupUser::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void Tfrm_SelectGroupUser::FormShow()
{
    // whatever opened the list, it serves only an administrator of users as the
    // database holds the rights now
    m_refused = !admin::SessionAdministersUsers();
    if (m_refused) {
        DataModule1->ShowInfoMessage(admin::RefusedWindowText());
        // This runs inside the show event, so the closing is put off until control is back in the
        // event loop and the window has finished showing. The reject ends in done(), which skips
        // saving because m_refused is set.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    OpenGroups();
}

// Gives 0 when there is no usable row: list closed, list empty or nothing focused. The callers
// take 0 as "no group" and do nothing, or re-read the list without seeking a row.
int Tfrm_SelectGroupUser::CurrentGroupId() const
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty() || cxGrid1DBTableView1->focusedRecord() < 0)
        return 0;
    return ADOQuery1->fieldByName(QStringLiteral("ID_GROUP")).asInteger();
}

// Re-reads the groups and puts the focus on the group with this Key if it is still there; 0 seeks
// none. On a database error it says so and stops, leaving the search filter and the save button as
// they were.
void Tfrm_SelectGroupUser::OpenGroups(int Key)
{
    try {
        // A change still waiting is thrown away here, not saved, so whoever wants it kept must
        // call PostEdit first.
        if (ADOQuery1->active() && ADOQuery1->state() != ado::DataSetState::Browse)
            ADOQuery1->cancel();
        ADOQuery1->close();
        ADOQuery1->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    if (Key > 0 && ADOQuery1->locate(QStringLiteral("ID_GROUP"), Key))
        cxGrid1DBTableView1->setFocusedRecord(ADOQuery1->recNo());
    ui->dxBarButtonSave->setEnabled(false);
    // The search is applied again, so the newly read rows are narrowed by the text still in the
    // box.
    ButtonEdit_findChange();
}

// the loaded rows whose name holds the typed text, taken literally (any case)
void Tfrm_SelectGroupUser::ButtonEdit_findChange()
{
    const QString text = ui->ButtonEdit_find->text();
    if (text.isEmpty()) {
        // An empty filter function means no filter, so every loaded row shows again.
        cxGrid1DBTableView1->setRecordFilter({});
        return;
    }
    const int nameField = ADOQuery1->fieldIndex(QStringLiteral("DISCRIPT_GROUP1"));
    // The view keeps this function and calls it after the method has returned, so text and
    // nameField are captured by value. The search works on the loaded rows without a new query. If
    // the name field is not found (-1), no row passes.
    cxGrid1DBTableView1->setRecordFilter([this, text, nameField](int record) {
        return nameField >= 0 && ADOQuery1->value(record, nameField).toString().contains(text, Qt::CaseInsensitive);
    });
}

// True means that nothing is left waiting, also when there was nothing to save or the list is not
// open. False means that the post failed and the message has been shown; done() then keeps the
// window open.
bool Tfrm_SelectGroupUser::PostEdit()
{
    if (!ADOQuery1->active() || ADOQuery1->state() == ado::DataSetState::Browse)
        return true;
    try {
        // A successful post raises AfterPost, which puts the save button out, so that is not done
        // here.
        ADOQuery1->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(SaveFailed + ExceptionText(e));
        return false;
    }
    return true;
}

void Tfrm_SelectGroupUser::dxBarButtonAddClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AddGroupUsers"), true);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SelectGroupUser::dxBarButtonRightsClick()
{
    const int group = CurrentGroupId();
    if (group <= 0)
        return;
    try {
        TModalWindow editor(QStringLiteral("Tfrm_AdminUser"), true);
        // The group has to be set before ShowModal, as the modal call returns only when the editor
        // is closed.
        editor.Set("GroupId", group);
        editor.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SelectGroupUser::dxBarButtonSaveClick() { PostEdit(); }

// The current key is read before OpenGroups closes the query, so the focus can return to the same
// group after the reload.
void Tfrm_SelectGroupUser::dxBarButtonRefreshClick() { OpenGroups(CurrentGroupId()); }

void Tfrm_SelectGroupUser::dxBarButtonDeleteClick()
{
    const int group = CurrentGroupId();
    // Without a current group the question is not even asked.
    if (group <= 0 || !DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить группу?")))
        return;
    try {
        // a group of users is refused by the database; then nothing of it goes
        ado::Connection& connection = *DataModule1->ADOConnection1;
        // commit() is reached only when the deletes from all seven tables have gone through; an
        // error in one of them jumps past it to the message.
        ado::Transaction transaction(connection);
        ado::Command remove(&connection);
        for (const char* table : GroupOwnTables) {
            // A table name cannot be an SQL parameter, so it is put into the text from the fixed
            // list above, while the group's key stays a parameter. Each pass sets a new text and
            // so sets the parameter again.
            remove.setCommandText(QStringLiteral("DELETE FROM %1 WHERE ID_GROUP = :ID_GROUP").arg(QLatin1String(table)));
            remove.paramByName(QStringLiteral("ID_GROUP")).setValue(group);
            remove.execute();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("Группа не удалена имеются активные связи,удаление повлечет к нарушению целостности "
                           "данных,переведите всех пользователей из данной группы и повторите попытку. ")
            + ExceptionText(e));
        return;
    }
    // No key is passed, since the group that had the focus is gone.
    OpenGroups();
}

// a change still waiting is saved without asking; a refused save keeps the window open
void Tfrm_SelectGroupUser::done(int Result)
{
    // Accepting, rejecting and closing a QDialog all pass through done(), so this one place covers
    // every way out. After a refusal the list was not opened for this showing, so saving is
    // skipped and the window always closes.
    if (!m_refused && !PostEdit())
        return;
    QDialog::done(Result);
}
