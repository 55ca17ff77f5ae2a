/*
 * Shows the system's users in an editable grid whose rows come from one query, ADOQuery_users, and
 * opens further windows for adding a user, editing one or creating a counterparty. Showing the
 * window checks the rights, creates the phone settings rows that are lacking, then reads the users
 * and the lookup texts through OpenUsers. A changed cell puts the query into edit state, where the
 * row waits until PostEdit writes it or a cancel drops it. EditValuePosting decides by column
 * whether that happens at once, after a question or later. Refreshing, opening a user's card and
 * closing the window try to post a waiting row first.
 */
#include "Tfrm_SelectUsers.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "Tfrm_HideModules.h"
#include "UsersAdministration.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectUsers.h"
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

// Points at the first window shown while no other is registered, set in FormShow. It doesn't own
// the window; the destructor clears it.
Tfrm_SelectUsers* frm_SelectUsers = nullptr;

namespace {
// The LEFT JOIN keeps users without a phone settings row and gives them a null
// ID_SIP_PHONE_CONFIG, which AddMissingPhoneSettings looks for; an inner join would drop them from
// the list. A user with two settings rows would appear twice.
const QString UsersSql = QStringLiteral(
    "SELECT m.ID_MANAGER, m.ID_COMPANY, m.MANAGER_NAME, m.LOGIN, m.ID_GROUP, m.ID_GROUP_COMPANY, m.ENABLED,\n"
    "       m.COLOR_SCHLURER_MARKER, m.HIDDEN_MODULES, m.ID_LIST_SIP_CHANEL, m.SHOW_PHONE_PANEL, m.SAVE_ALL_CALL,\n"
    "       c.ID_SIP_PHONE_CONFIG, c.SIP_RTP_START_RANGE, c.SIP_RTP_END_RANGE, c.SIP_IP_PORT, c.ID_SIP_MANAGER\n"
    "FROM MANAGERS m LEFT JOIN LIST_SIP_PHONE_CONFIG c ON c.ID_SIP_MANAGER = m.ID_MANAGER\n"
    "ORDER BY m.ID_MANAGER");
const QString DeactivateQuestion = QStringLiteral(
    "Снятие значка [Активировать] означает, что данный пользователь не будет фигурировать в действиях связанных "
    "с выбором пользователей, он так же будет исключен из списка ONLINE/OFLINE и чата пользователей.  "
    "Снять данную отметку ?");
const QString RecordingNotice = QStringLiteral(
    "ВНИМАНИЕ изменения параметра [обязательной записи разговоров пользователя] вступят в силу только в момент "
    "нового входа в систему выбранного пользователя.");
// the columns "Показать поля в таблице" hides while the telephony band is shown
const char* const SwappedFields[] = {"ID_GROUP_COMPANY", "ID_GROUP", "ID_COMPANY", "COLOR_SCHLURER_MARKER", "ENABLED"};
} // namespace

// Builds the query, grid, menus and signal links but reads no data; that waits for FormShow, after
// the rights check. The child objects get a Qt parent, so they are deleted with the window.
Tfrm_SelectUsers::Tfrm_SelectUsers(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectUsers>())
{
    ui->setupUi(this);
    ADOQuery_users = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_users->setObjectName(QStringLiteral("ADOQuery_users"));
    ADOQuery_users->setSql(UsersSql);
    // The select joins two tables, so the query has to be told which one takes the edits and which
    // key finds the row: MANAGERS by ID_MANAGER. The settings columns from the join are there for
    // reading.
    ADOQuery_users->setUpdateTable(QStringLiteral("MANAGERS"));
    ADOQuery_users->setKeyFields({QStringLiteral("ID_MANAGER")});

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBBandedTableView1 = cxGrid1->addView<grid::BandedTableView>(QStringLiteral("cxGrid1DBBandedTableView1"));
    grid::BandedTableView* v = cxGrid1DBBandedTableView1;
    // The order of these two calls matters: dxBarButtonShowVoipFieldsClick addresses the telephony
    // band by the literal 1, not by this variable.
    const int info = v->addBand(QStringLiteral("Информация о пользователе"));
    const int voip = v->addBand(QStringLiteral("Настройки телефонии"));
    struct ColumnDef {
        const char* Field;
        const char* Caption;
        int Band;
        int Width;
        grid::EditorKind Kind;
        bool ReadOnly;
    };
    using K = grid::EditorKind;
    // One entry per column. The four marked read-only can't be typed over in the grid; the rest
    // are edited in place or, for HIDDEN_MODULES, through a button. The group, department and SIP
    // columns hold ids, whose texts ReadLookups supplies later. SwappedFields and EditValuePosting
    // find columns by these field names, so a rename has to be made there too.
    for (const ColumnDef& c : {ColumnDef{"ID_MANAGER", "Код", info, 50, K::Text, true},
                               ColumnDef{"ID_COMPANY", "Контрагент", info, 70, K::Text, true},
                               ColumnDef{"MANAGER_NAME", "Имя пользователя", info, 180, K::Text, true},
                               ColumnDef{"LOGIN", "[Login]", info, 90, K::Text, true},
                               ColumnDef{"ID_GROUP", "Группа пользователя", info, 150, K::Text, false},
                               ColumnDef{"ID_GROUP_COMPANY", "Отдел внутри компании", info, 150, K::Text, false},
                               ColumnDef{"ENABLED", "Активирован", info, 80, K::CheckBox, false},
                               ColumnDef{"COLOR_SCHLURER_MARKER", "Цвет маркера", info, 90, K::Color, false},
                               ColumnDef{"HIDDEN_MODULES", "Скрытые модули", info, 110, K::ButtonEdit, false},
                               ColumnDef{"ID_LIST_SIP_CHANEL", "Выбрать SIP-аккаунт", voip, 250, K::Text, false},
                               ColumnDef{"SHOW_PHONE_PANEL", "Авт. включение", voip, 95, K::CheckBox, false},
                               ColumnDef{"SAVE_ALL_CALL", "Запись всех разг.", voip, 100, K::CheckBox, false}}) {
        grid::Column* column = v->addColumn(QStringLiteral("cxGrid1DBBandedTableView1") + QLatin1String(c.Field));
        column->setFieldName(QLatin1String(c.Field));
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setBand(c.Band);
        column->setWidth(c.Width);
        grid::EditorProperties editor = grid::EditorProperties::ofKind(c.Kind);
        if (c.Kind == K::ButtonEdit) {
            // The cell's button opens the tick menu. The editor is read-only so that the bit set
            // changes through that menu and not by typing a number.
            editor.onButtonClick = [this](QObject*, int) { HiddenModulesClick(); };
            editor.readOnly = true;
            // a bit set shows as the names of the modules it hides
            for (int bits = 0; bits < 1024; ++bits) {
                // Each value from 0 to 1023 gets its own text, which covers ten bits. For 5
                // (binary 101) the names of the modules with bits 1 and 4 are joined by a comma; 0
                // gives an empty text. A module with a bit of 1024 or above would need a larger
                // bound here, as its values would find no text.
                QStringList names;
                for (const admin::TModuleBitName& m : admin::AllModuleBits())
                    if (bits & m.Bit)
                        names << m.Name;
                editor.lookupItems.append({bits, names.join(QStringLiteral(", "))});
            }
        }
        column->setEditor(editor);
        column->setReadOnly(c.ReadOnly);
    }
    v->columnByFieldName(QStringLiteral("LOGIN"))->setVisible(false);
    v->columnByFieldName(QStringLiteral("COLOR_SCHLURER_MARKER"))->setVisible(false);
    v->setBandVisible(voip, false);
    grid::Column* name = v->columnByFieldName(QStringLiteral("MANAGER_NAME"));
    // The count sits in the footer under the user name, where %1 takes the number.
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Пользователей: %1"));
    v->setFooter(true);
    v->setEmptyText(QStringLiteral("<Нет пользователей в списке>"));
    v->setEditing(true);
    v->setDataSource(new ado::DataSource(ADOQuery_users, this));
    // Remembers the cell's value as editing starts, because EditValuePosting has to know whether
    // ENABLED was on or off before the change.
    v->OnEditing = [this](grid::TableView*, grid::Column* column, bool&) {
        if (column && ADOQuery_users->active() && !ADOQuery_users->isEmpty())
            m_valueBeforeEdit = ADOQuery_users->fieldByName(column->fieldName()).value();
    };
    v->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) { EditValuePosting(column, post); };
    v->setOwnEditErrorHandler([](const QString& message) { DataModule1->ShowPlainMessage(message); });
    // The save button follows the query's state: enabled once a row is being edited, disabled
    // again after a post or a cancel, whichever method caused it.
    ADOQuery_users->AfterEdit = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(true); };
    ADOQuery_users->AfterPost = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };
    ADOQuery_users->AfterCancel = [this](ado::DataSet&) { ui->dxBarButtonSave->setEnabled(false); };

    MenuVoip = new QMenu(this);
    dxBarButtonShowVoipFields = MenuVoip->addAction(QStringLiteral("Показать поля в таблице"));
    dxBarButtonShowVoipFields->setObjectName(QStringLiteral("dxBarButtonShowVoipFields"));
    dxBarButtonVoipLines = MenuVoip->addAction(QStringLiteral("Справочник VoIP линий"));
    dxBarButtonVoipLines->setObjectName(QStringLiteral("dxBarButtonVoipLines"));
    ui->dxBarSubItemVoip->setMenu(MenuVoip);
    MenuAccess = new QMenu(this);
    dxBarButtonGroups = MenuAccess->addAction(QStringLiteral("Группы пользователей"));
    dxBarButtonGroups->setObjectName(QStringLiteral("dxBarButtonGroups"));
    dxBarButtonDepartments = MenuAccess->addAction(QStringLiteral("Отделы компании"));
    dxBarButtonDepartments->setObjectName(QStringLiteral("dxBarButtonDepartments"));
    ui->dxBarSubItemAccess->setMenu(MenuAccess);

    // The context menu repeats the toolbar. Its items click the real buttons, so both ways run the
    // same slot, and MenuVoip is one menu shared by the toolbar button and this popup.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (QPushButton* button : {ui->dxBarButtonAdd, ui->dxBarButtonDiscript, ui->dxBarButtonCompany}) {
        QAction* item = PopupMenu1->addAction(button->text());
        connect(item, &QAction::triggered, button, &QPushButton::click);
    }
    QAction* voipItem = PopupMenu1->addMenu(MenuVoip);
    voipItem->setText(QStringLiteral("Телефония"));
    for (QPushButton* button : {ui->dxBarButtonSave, ui->dxBarButtonExport, ui->dxBarButtonRefresh}) {
        QAction* item = PopupMenu1->addAction(button->text());
        connect(item, &QAction::triggered, button, &QPushButton::click);
        // The enabled state is copied each time the popup is about to open, since the save button
        // changes with every edit and a state copied once here would go stale.
        connect(PopupMenu1, &QMenu::aboutToShow, item, [item, button] { item->setEnabled(button->isEnabled()); });
    }
    connect(PopupMenu1, &QMenu::aboutToShow, voipItem, [this, voipItem] { voipItem->setEnabled(ui->dxBarSubItemVoip->isEnabled()); });
    QTableView* table = v->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& at) { PopupMenu1->popup(table->viewport()->mapToGlobal(at)); });
    // Lets eventFilter see Insert and Enter before the table handles them.
    table->installEventFilter(this);
    v->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        // Enter inside a cell editor saves the row. The zero timer puts the work off until the key
        // event has been handled, so the editor isn't closed in the middle of its own key
        // processing. Passing this as the context drops the call if the window is destroyed first.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, [this] { cxGrid1DBBandedTableView1->postEditor(); PostEdit(); });
    };

    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_SelectUsers::dxBarButtonAddClick);
    connect(ui->dxBarButtonDiscript, &QPushButton::clicked, this, &Tfrm_SelectUsers::dxBarButtonDiscriptClick);
    connect(ui->dxBarButtonCompany, &QPushButton::clicked, this, &Tfrm_SelectUsers::dxBarButtonCompanyClick);
    connect(dxBarButtonShowVoipFields, &QAction::triggered, this, &Tfrm_SelectUsers::dxBarButtonShowVoipFieldsClick);
    connect(dxBarButtonVoipLines, &QAction::triggered, this, &Tfrm_SelectUsers::dxBarButtonVoipLinesClick);
    connect(dxBarButtonGroups, &QAction::triggered, this, &Tfrm_SelectUsers::dxBarButtonGroupsClick);
    connect(dxBarButtonDepartments, &QAction::triggered, this, &Tfrm_SelectUsers::dxBarButtonDepartmentsClick);
    connect(ui->dxBarButtonSave, &QPushButton::clicked, this, &Tfrm_SelectUsers::dxBarButtonSaveClick);
    connect(ui->dxBarButtonExport, &QPushButton::clicked, this, &Tfrm_SelectUsers::dxBarButtonExportClick);
    connect(ui->dxBarButtonRefresh, &QPushButton::clicked, this, &Tfrm_SelectUsers::dxBarButtonRefreshClick);
    connect(v, &grid::TableView::cellDoubleClicked, this, &Tfrm_SelectUsers::dxBarButtonDiscriptClick);
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_SelectUsers::ButtonEdit_findChange);
}

Tfrm_SelectUsers::~Tfrm_SelectUsers()
{
    // Another window may hold the global pointer, so it is cleared only when it points here.
    if (frm_SelectUsers == this)
        frm_SelectUsers = nullptr;
}

void Tfrm_SelectUsers::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// Runs at each show. The order counts: rights first, then a first read to find users without phone
// settings, then the inserts, then OpenUsers, whose second read brings the new settings rows into
// the list.
void Tfrm_SelectUsers::FormShow()
{
    // the new-user window puts the list on the user it adds, whoever opened the list
    if (!frm_SelectUsers)
        frm_SelectUsers = this;
    // The outcome is kept because done looks at it when the window closes. After a refusal the
    // method stops before any reading.
    m_refused = admin::RefuseUnlessUsersAdministrator(this);
    if (m_refused)
        return;
    try {
        ADOQuery_users->close();
        ADOQuery_users->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    AddMissingPhoneSettings();
    OpenUsers();
    const bool voip = DataModule1->GeneralRights.UseAdminVoip;
    // The two actions are switched along with the button, because the popup shows the same
    // MenuVoip.
    ui->dxBarSubItemVoip->setEnabled(voip);
    dxBarButtonShowVoipFields->setEnabled(voip);
    dxBarButtonVoipLines->setEnabled(voip);
}

// Expects ADOQuery_users to be open and works from its loaded rows. If user 7 came back with a
// null ID_SIP_PHONE_CONFIG, the procedure is run once with ID_MANAGER = 7. The rows in memory stay
// as they were, so the caller has to read again.
void Tfrm_SelectUsers::AddMissingPhoneSettings()
{
    // The ids are gathered before the first procedure call, which keeps the walk over the rows
    // apart from the database changes.
    QList<int> lacking;
    const int config = ADOQuery_users->fieldIndex(QStringLiteral("ID_SIP_PHONE_CONFIG"));
    const int key = ADOQuery_users->fieldIndex(QStringLiteral("ID_MANAGER"));
    ADOQuery_users->forEachRow([&](int row) {
        if (ADOQuery_users->value(row, config).isNull())
            lacking << ADOQuery_users->value(row, key).toInt();
    });
    for (int user : lacking) {
        // The try is inside the loop, so a failure for one user is shown and the next user still
        // gets a turn.
        try {
            ado::StoredProc insert(DataModule1->ADOConnection1);
            insert.setProcedureName(QStringLiteral("INSERT_INITIAL_SIP_PHONE_CONFIG"));
            insert.paramByName(QStringLiteral("ID_MANAGER")).setValue(user);
            insert.execProc();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
}

// Refills the id-to-text lists of three columns without touching the users query, so a row being
// edited isn't disturbed. Call it after anything that may change groups, departments or SIP lines.
void Tfrm_SelectUsers::ReadLookups()
{
    grid::BandedTableView* v = cxGrid1DBBandedTableView1;
    struct LookupDef {
        const char* Field;
        const char* Sql;
    };
    for (const LookupDef& l :
         {LookupDef{"ID_GROUP", "SELECT ID_GROUP AS K, DISCRIPT_GROUP1 AS T FROM GROUPS ORDER BY DISCRIPT_GROUP1"},
          LookupDef{"ID_GROUP_COMPANY",
                    "SELECT ID_GROUP_COMPANY AS K, DISCRIPT_GROUP_COMPANY AS T FROM GROUPS_COMPANY "
                    "ORDER BY DISCRIPT_GROUP_COMPANY"},
          LookupDef{"ID_LIST_SIP_CHANEL", "SELECT ID_LIST_SIP_CHANEL AS K, " SIP_ACCOUNT_TEXT " AS T "
                                          "FROM LIST_SIP_CHANEL ORDER BY ID_LIST_SIP_CHANEL"}}) {
        grid::Column* column = v->columnByFieldName(QLatin1String(l.Field));
        // Works on a copy of the column's editor settings, which takes effect at setEditor below.
        // The old items are cleared first, or each call would add the whole list again.
        grid::EditorProperties editor = column->editor();
        editor.lookupItems.clear();
        // a user without a line holds 0
        if (column->fieldName() == QLatin1String("ID_LIST_SIP_CHANEL"))
            editor.lookupItems.append({0, QString()});
        // Each list is read on its own, so an error in one doesn't stop the others. That column
        // then gets just the items gathered before the error, and ids without an item have no text
        // to show.
        try {
            ado::Query q(DataModule1->ADOConnection1);
            q.setSql(QLatin1String(l.Sql));
            q.open();
            q.forEachRow([&](int row) {
                editor.lookupItems.append({q.value(row, 0), q.value(row, 1).toString()});
            });
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
        column->setEditor(editor);
    }
}

// Reads the users and lookups again and focuses the user whose id is Key; with 0, or an id no
// longer in the list, no row is looked for. A waiting edit is cancelled, so a caller that wants to
// keep it has to post first, as dxBarButtonRefreshClick does.
void Tfrm_SelectUsers::OpenUsers(int Key)
{
    try {
        // An edit still open is cancelled before the close, so the query is closed from browse
        // state.
        if (ADOQuery_users->active() && ADOQuery_users->state() != ado::DataSetState::Browse)
            ADOQuery_users->cancel();
        ADOQuery_users->close();
        ADOQuery_users->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    ReadLookups();
    if (Key > 0 && ADOQuery_users->locate(QStringLiteral("ID_MANAGER"), Key))
        cxGrid1DBBandedTableView1->setFocusedRecord(ADOQuery_users->recNo());
    ui->dxBarButtonSave->setEnabled(false);
    // Sets the name filter again from the text still in the search box, so a reread keeps the
    // search.
    ButtonEdit_findChange();
}

// Gives 0 when the query is closed or empty or no row is focused. Callers treat 0 as no user, and
// OpenUsers takes it as no row to look for.
int Tfrm_SelectUsers::CurrentUserId() const
{
    if (!ADOQuery_users->active() || ADOQuery_users->isEmpty() || cxGrid1DBBandedTableView1->focusedRecord() < 0)
        return 0;
    return ADOQuery_users->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
}

// the loaded rows whose name holds the typed text, taken literally
void Tfrm_SelectUsers::ButtonEdit_findChange()
{
    const QString text = ui->ButtonEdit_find->text();
    if (text.isEmpty()) {
        // An empty function removes the filter, so all loaded rows show again.
        cxGrid1DBBandedTableView1->setRecordFilter({});
        return;
    }
    const int nameField = ADOQuery_users->fieldIndex(QStringLiteral("MANAGER_NAME"));
    // The text and field index are captured by value because the grid calls the filter after this
    // method has returned. The search ignores case: "ann" finds "Joanna". Without the name field
    // the index is negative and no row matches.
    cxGrid1DBBandedTableView1->setRecordFilter([this, text, nameField](int record) {
        return nameField >= 0 && ADOQuery_users->value(record, nameField).toString().contains(text, Qt::CaseInsensitive);
    });
}

// Runs when an edited cell hands over its value. Post is set to false on every path, so the grid
// doesn't write the row by itself; the branches either call PostEdit or cancel here, or leave the
// row in edit state for a later save.
void Tfrm_SelectUsers::EditValuePosting(grid::Column* Column, bool& Post)
{
    const QString field = Column ? Column->fieldName().toUpper() : QString();
    if (field == QLatin1String("ID_GROUP") || field == QLatin1String("ID_GROUP_COMPANY")
        || field == QLatin1String("ID_LIST_SIP_CHANEL")) {
        // For the group, department and SIP line the answer settles the whole row: yes posts it,
        // no cancels it, including changes made earlier in other cells of that row.
        Post = false;
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в строке ?")))
            PostEdit();
        else
            ADOQuery_users->cancel();
        return;
    }
    if (field == QLatin1String("ENABLED")) {
        Post = false;
        // Compares the value from before the edit. Switching an enabled user off asks first, and
        // switching a disabled one on posts at once. The comparison ignores case because a boolean
        // QVariant reads as "true" or "false". Any other old value, such as null, posts nothing
        // here and the row keeps waiting.
        if (m_valueBeforeEdit.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            if (DataModule1->AskYesNo(DeactivateQuestion))
                PostEdit();
            else
                ADOQuery_users->cancel();
        } else if (m_valueBeforeEdit.toString().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            PostEdit();
        }
        return;
    }
    // The notice is for information and changes nothing in the flow: like the remaining columns,
    // this one waits for the save button, Enter or another action that posts.
    if (field == QLatin1String("SAVE_ALL_CALL"))
        DataModule1->ShowInfoMessage(RecordingNotice);
    Post = false;
}

// Offers the modules as a tick menu and flips the one chosen. The menu closes after a choice, so
// changing two modules takes two openings.
void Tfrm_SelectUsers::HiddenModulesClick()
{
    if (!ADOQuery_users->active() || ADOQuery_users->isEmpty())
        return;
    const int bits = ADOQuery_users->fieldByName(QStringLiteral("HIDDEN_MODULES")).asInteger();
    QMenu menu(this);
    for (const admin::TModuleBitName& m : admin::AllModuleBits()) {
        QAction* a = menu.addAction(m.Name);
        a->setCheckable(true);
        a->setChecked(bits & m.Bit);
        a->setData(m.Bit);
        // A module that can't be ticked still shows its state; its bit passes through unchanged,
        // since the write below flips just the chosen bit.
        a->setEnabled(m.Tickable);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    // Closing the menu without a choice gives a null action, and the row isn't put into edit
    // state.
    if (!chosen)
        return;
    try {
        ADOQuery_users->edit();
        // The exclusive or turns the chosen bit over and keeps the others: with 5 stored, choosing
        // bit 4 gives 1, and choosing it again gives 5. The new value waits in the row until it is
        // posted.
        ADOQuery_users->fieldByName(QStringLiteral("HIDDEN_MODULES")).setValue(bits ^ chosen->data().toInt());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Writes the waiting row. True means nothing is left to save, which includes a closed query and
// one in browse state; false means the post failed and the error was shown. Callers use false to
// stop before opening a card or closing the window.
bool Tfrm_SelectUsers::PostEdit()
{
    if (!ADOQuery_users->active() || ADOQuery_users->state() == ado::DataSetState::Browse)
        return true;
    try {
        ADOQuery_users->post();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
    return true;
}

// Insert adds a user and Enter opens the card, but only while no cell editor is open; inside an
// editor Enter belongs to OnEditKeyDown, which saves the row. Returning true keeps the table from
// handling the key as well.
bool Tfrm_SelectUsers::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched == cxGrid1DBBandedTableView1->tableWidget()
        && !cxGrid1DBBandedTableView1->activeEditor()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Insert) {
            dxBarButtonAddClick();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dxBarButtonDiscriptClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Doesn't reread the list after the dialog: the new-user window reaches it through
// frm_SelectUsers.
void Tfrm_SelectUsers::dxBarButtonAddClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewUser"), true);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна добавить ") + ExceptionText(e));
    }
}

// Also serves Enter and a double click. The card works on this window's own query, so a waiting
// row is posted first, and a failed post keeps the card from opening.
void Tfrm_SelectUsers::dxBarButtonDiscriptClick()
{
    const int user = CurrentUserId();
    if (user <= 0 || !PostEdit())
        return;
    try {
        TModalWindow card(QStringLiteral("Tfrm_UserDiscript"), true);
        card.Set("ManagerId", user);
        card.SetObject("UsersQuery", ADOQuery_users);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна свойства ") + ExceptionText(e));
    }
    // The shared query may stand on another row after the card closes, so the user is looked up
    // again by id and focused.
    if (ADOQuery_users->locate(QStringLiteral("ID_MANAGER"), user))
        cxGrid1DBBandedTableView1->setFocusedRecord(ADOQuery_users->recNo());
}

void Tfrm_SelectUsers::dxBarButtonCompanyClick()
{
    const int user = CurrentUserId();
    if (user <= 0)
        return;
    // A filled ID_COMPANY means the user already has a counterparty, so a second one isn't
    // offered.
    if (!ADOQuery_users->fieldByName(QStringLiteral("ID_COMPANY")).isNull()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Для этого пользователя контрагент уже создан."));
        return;
    }
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertManagerAsCompany"), true);
        dialog.Set("ManagerId", user);
        dialog.Set("CompanyName", ADOQuery_users->fieldByName(QStringLiteral("MANAGER_NAME")).asString());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
        return;
    }
    // Rereads the list so that a newly filled ID_COMPANY shows, and returns to the same user.
    OpenUsers(user);
}

// Switches the grid between two layouts: the telephony band takes the place of the columns in
// SwappedFields, while the code, name and hidden modules stay in both.
void Tfrm_SelectUsers::dxBarButtonShowVoipFieldsClick()
{
    m_voipShown = !m_voipShown;
    grid::BandedTableView* v = cxGrid1DBBandedTableView1;
    v->setBandVisible(1, m_voipShown);
    for (const char* field : SwappedFields)
        v->columnByFieldName(QLatin1String(field))->setVisible(!m_voipShown);
}

void Tfrm_SelectUsers::dxBarButtonVoipLinesClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_ListSipChanel"), QStringLiteral("Ошибка вызова окна  "));
    ReadLookups();
}

void Tfrm_SelectUsers::dxBarButtonGroupsClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_SelectGroupUser"), QStringLiteral("Ошибка вызова окна  "));
    ReadLookups();
}

void Tfrm_SelectUsers::dxBarButtonDepartmentsClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_SelectGroupCompany"), QStringLiteral("Ошибка вызова окна свойства "));
    ReadLookups();
}

// The open editor's value has to reach the row before the post; in the other order PostEdit could
// find nothing to write.
void Tfrm_SelectUsers::dxBarButtonSaveClick()
{
    cxGrid1DBBandedTableView1->postEditor();
    PostEdit();
}

void Tfrm_SelectUsers::dxBarButtonExportClick()
{
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGrid1DBBandedTableView1, QStringLiteral("UserList.xls"));
}

void Tfrm_SelectUsers::dxBarButtonRefreshClick()
{
    // The id is taken before the reread, which loses the current row, and is then used to find the
    // user again.
    const int user = CurrentUserId();
    PostEdit();
    OpenUsers(user);
}

// a change still waiting is saved without asking; a refused save keeps the window open
void Tfrm_SelectUsers::done(int Result)
{
    // Returning without the base call is what keeps the window open. After a refusal the post is
    // skipped, so the window can close at once.
    if (!m_refused && !PostEdit())
        return;
    QDialog::done(Result);
}
