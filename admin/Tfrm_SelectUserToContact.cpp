/*
 * Lets the operator pick an enabled user and, depending on Mode, hands that user tasks, a project,
 * deals or a template, dials the user's number, or reopens the caller's query for the user. A
 * double click, Enter in the grid or the button leads to ToolButton1Click, which reads the focused
 * row and passes it to Act; the answer of Act decides whether the dialog closes. The caller sets
 * Mode and the fields that go with it before showing the dialog. It can also lend its dataset
 * through CallerDataSet, which supplies company names and project fields and is reopened in some
 * modes. SelectedManagerId carries the pick back.
 */
#include "Tfrm_SelectUserToContact.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectUserToContact.h"
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>

Tfrm_SelectUserToContact* frm_SelectUserToContact = nullptr;

namespace {
// The left joins keep users who have no group, type or SIP channel. The number shown is the
// trimmed INSIDE_NUMBER, or SIP_USERNAME when that is null or blank: ' 105 ' gives '105'. ONLINE
// is folded to 1 or 0, so 2 and null both become 0. The text ends inside its WHERE clause, which
// is why FindCondition can be appended with AND.
const QString UsersSql = QStringLiteral(
    "SELECT m.ID_MANAGER, m.MANAGER_NAME, m.ENABLED, CASE WHEN m.ONLINE = 1 THEN 1 ELSE 0 END AS ONLINE, m.DATA_INPUT, m.DATA_HAPY, m.TELEPHON_HOME,\n"
    "       m.ADRES_HOME, m.E_MAIL, m.ID_GROUP, g.DISCRIPT_GROUP1, g.DISCRIPT_GROUP2, t.DISCRIPT_TIP_USERS,\n"
    "       CASE ltrim(coalesce(s.INSIDE_NUMBER, '')) WHEN '' THEN s.SIP_USERNAME\n"
    "            ELSE rtrim(ltrim(s.INSIDE_NUMBER)) END AS SIP_USERNAME\n"
    "FROM MANAGERS m\n"
    "LEFT JOIN GROUPS g ON g.ID_GROUP = m.ID_GROUP\n"
    "LEFT JOIN TIP_USERS t ON t.ID_TIP = m.TIP\n"
    "LEFT JOIN LIST_SIP_CHANEL s ON s.ID_LIST_SIP_CHANEL = m.ID_LIST_SIP_CHANEL\n"
    "WHERE m.ENABLED = 'True'");
// the typed text matched literally, as a parameter
const QString FindCondition = QStringLiteral("\n  AND strpos(lower(m.MANAGER_NAME::text), lower(:FIND)) > 0");
const QString TaskText = QStringLiteral("ВНИМАНИЕ  Вам поручен контакт c клиентом: ");
// HandDeals appends the company name directly, so the trailing space is part of the message.
const QString DealText = QStringLiteral("ВНИМАНИЕ  Вам поручена сделка c клиентом: ");

// Without the connection window the sender is recorded as 0.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
} // namespace

Tfrm_SelectUserToContact::Tfrm_SelectUserToContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectUserToContact>())
{
    ui->setupUi(this);
    ADOQuery_users = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_users->setObjectName(QStringLiteral("ADOQuery_users"));
    ADOQuery_users->setReadOnly(true);

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    struct ColumnDef {
        const char* Field;
        const char* Caption;
        int Width;
        bool Visible;
    };
    // The lookups by field name below count on this table having created ID_MANAGER, ONLINE,
    // MANAGER_NAME and DISCRIPT_GROUP1, so removing one of these rows means removing its lookup as
    // well.
    for (const ColumnDef& c : {ColumnDef{"ID_MANAGER", "", 45, true}, ColumnDef{"MANAGER_NAME", "Пользователь", 230, true},
                               ColumnDef{"DISCRIPT_GROUP1", "Группа ", 150, true},
                               ColumnDef{"SIP_USERNAME", "Внутренний VoIP №", 120, true},
                               ColumnDef{"ONLINE", "В сети", 55, true}, ColumnDef{"DATA_INPUT", "DATA_INPUT", 80, false},
                               ColumnDef{"DATA_HAPY", "DATA_HAPY", 80, false},
                               ColumnDef{"TELEPHON_HOME", "TELEPHON_HOME", 80, false},
                               ColumnDef{"ADRES_HOME", "ADRES_HOME", 80, false}, ColumnDef{"E_MAIL", "e_maiL", 80, false},
                               ColumnDef{"ID_GROUP", "id_group", 50, false},
                               ColumnDef{"DISCRIPT_TIP_USERS", "Тип пользователя", 120, false},
                               ColumnDef{"DISCRIPT_GROUP2", "Уровень доступа", 120, false}}) {
        grid::Column* column = cxGrid1DBTableView1->addColumn(QStringLiteral("cxGrid1DBTableView1")
                                                              + QLatin1String(c.Field));
        column->setFieldName(QLatin1String(c.Field));
        // Captions hold Cyrillic and need fromUtf8; the field names are plain ASCII, for which
        // QLatin1String is enough.
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
        column->setVisible(c.Visible);
        column->setReadOnly(true);
    }
    grid::Column* key = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ID_MANAGER"));
    key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The query has no ORDER BY, so the order of the rows rests on this sort.
    key->setSortOrder(grid::SortOrder::Ascending);
    // "В сети": 1 ticked, 2 and empty unticked
    grid::EditorProperties online = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    online.readOnly = true;
    cxGrid1DBTableView1->columnByFieldName(QStringLiteral("ONLINE"))->setEditor(online);
    grid::Column* name = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("MANAGER_NAME"));
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("В списке: %1"));
    grid::Column* group = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("DISCRIPT_GROUP1"));
    group->setFooterSummary(grid::SummaryKind::Count);
    cxGrid1DBTableView1->setFooter(true);
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет пользователей в списке>"));
    cxGrid1DBTableView1->setEditing(false);
    cxGrid1DBTableView1->setDataSource(new ado::DataSource(ADOQuery_users, this));
    cxGrid1DBTableView1->tableWidget()->installEventFilter(this);

    connect(cxGrid1DBTableView1, &grid::TableView::cellDoubleClicked, this, &Tfrm_SelectUserToContact::ToolButton1Click);
    connect(ui->cxButton2, &QPushButton::clicked, this, &Tfrm_SelectUserToContact::ToolButton1Click);
    connect(ui->ButtonEdit_find, &QLineEdit::textChanged, this, &Tfrm_SelectUserToContact::ButtonEdit_findChange);
}

Tfrm_SelectUserToContact::~Tfrm_SelectUserToContact()
{
    // Another dialog may have taken the global over; it is cleared only while it still points
    // here.
    if (frm_SelectUserToContact == this)
        frm_SelectUserToContact = nullptr;
}

QObject* Tfrm_SelectUserToContact::callerDataSet() const { return CallerDataSet.data(); }
// The cast turns an object of another class into null, which the methods below treat as no dataset
// lent.
void Tfrm_SelectUserToContact::setCallerDataSet(QObject* DataSet) { CallerDataSet = qobject_cast<ado::DataSet*>(DataSet); }
QObject* Tfrm_SelectUserToContact::phoneNumberEdit() const { return PhoneNumberEdit.data(); }
// Anything but a QLineEdit becomes null, and CallUser then has nothing to fill or dial.
void Tfrm_SelectUserToContact::setPhoneNumberEdit(QObject* Edit) { PhoneNumberEdit = qobject_cast<QLineEdit*>(Edit); }

// Runs at each show, so a dialog that is shown again follows its current Mode and rereads the
// users.
void Tfrm_SelectUserToContact::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void Tfrm_SelectUserToContact::FormShow()
{
    // Mode 1 forces the box to appear; in the other modes it keeps the visibility it already had.
    if (Mode == 1)
        ui->CheckBox_check_contact->setVisible(true);
    // isHidden asks for the box's own state. isVisible would also depend on its parents and is
    // false as long as any of them is not shown.
    ui->PanelCheck->setVisible(!ui->CheckBox_check_contact->isHidden());
    OpenUsers();
    cxGrid1DBTableView1->tableWidget()->setFocus();
}

// Errors are reported here, so neither caller needs a try of its own. The query is closed before
// its text changes, and FIND is set only when the text contains it.
void Tfrm_SelectUserToContact::OpenUsers()
{
    const QString text = ui->ButtonEdit_find->text();
    try {
        ADOQuery_users->close();
        ADOQuery_users->setSql(text.isEmpty() ? UsersSql : UsersSql + FindCondition);
        if (!text.isEmpty())
            ADOQuery_users->paramByName(QStringLiteral("FIND")).setValue(text);
        ADOQuery_users->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SelectUserToContact::ButtonEdit_findChange() { OpenUsers(); }

// Enter is consumed after the pick; passing it on would let the table react to a key that may
// already have closed the dialog.
bool Tfrm_SelectUserToContact::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched == cxGrid1DBTableView1->tableWidget()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToolButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// With no focused row user stays 0: Act is skipped, SelectedManagerId keeps its earlier value and
// the dialog still closes as accepted. With a user, a false from Act keeps the dialog open for
// another try.
void Tfrm_SelectUserToContact::ToolButton1Click()
{
    int user = 0;
    QString userName, userNumber;
    if (ADOQuery_users->active() && !ADOQuery_users->isEmpty() && cxGrid1DBTableView1->focusedRecord() >= 0) {
        user = ADOQuery_users->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
        userName = ADOQuery_users->fieldByName(QStringLiteral("MANAGER_NAME")).asString();
        userNumber = ADOQuery_users->fieldByName(QStringLiteral("SIP_USERNAME")).asString();
    }
    // nothing is ever handed to no user
    if (user > 0 && !Act(user, userName, userNumber))
        return;
    accept();
}

// Both are required: the caller's ApplyToChecked and the operator's tick. A ticked box alone does
// not make a batch.
bool Tfrm_SelectUserToContact::WalkChecked() const
{
    return ApplyToChecked && ui->CheckBox_check_contact->isChecked();
}

// True lets the dialog close, false keeps it open. Each listed mode stores the pick before its
// work starts, so SelectedManagerId holds it even when that work fails; an unlisted Mode closes
// the dialog without storing it.
bool Tfrm_SelectUserToContact::Act(int User, const QString& UserName, const QString& UserNumber)
{
    switch (Mode) {
    case 1:
    case 11:
        SelectedManagerId = User;
        return HandTasks(User);
    case 2: {
        SelectedManagerId = User;
        // The narrower cast is needed for the parameter below. A lent dataset that is not an
        // ado::Query gives null, and the pick alone is then the result.
        auto* users = qobject_cast<ado::Query*>(CallerDataSet.data());
        if (!users)
            return true;
        try {
            users->close();
            users->paramByName(QStringLiteral("ID_MANAGER")).setValue(User);
            users->open();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
            return false;
        }
        return true;
    }
    case 3:
        SelectedManagerId = User;
        return HandProject(User, UserName);
    case 4:
        SelectedManagerId = User;
        return CallUser(UserNumber);
    case 5:
        SelectedManagerId = User;
        return SetTemplateManager(User, QStringLiteral("LIST_SPR_TASK_PROJECT"), QStringLiteral("ID_LIST_SPR_TASK_PROJECT"),
                                  TaskTemplateId);
    case 6:
        SelectedManagerId = User;
        return SetTemplateManager(User, QStringLiteral("LIST_SPR_STEPS_PROGECT"),
                                  QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), StepTemplateId);
    case 20:
        SelectedManagerId = User;
        return HandDeals(User);
    default:
        return true;
    }
}

// Reads one field of the row whose KeyField equals Key, by row number and without asking the
// dataset to move its current row. A closed dataset, an unknown field or an absent key gives an
// invalid QVariant, which callers turn into an empty string. The walk runs over all rows, so the
// isValid test is what makes the first match win: with keys 7, 9, 9 and Key 9 the second row's
// value is returned.
QVariant Tfrm_SelectUserToContact::CallerValue(const QString& KeyField, int Key, const QString& Field) const
{
    ado::DataSet* rows = CallerDataSet.data();
    if (!rows || !rows->active())
        return {};
    const int keyIndex = rows->fieldIndex(KeyField);
    const int fieldIndex = rows->fieldIndex(Field);
    if (keyIndex < 0 || fieldIndex < 0)
        return {};
    QVariant found;
    rows->forEachRow([&](int row) {
        if (!found.isValid() && rows->value(row, keyIndex).toInt() == Key)
            found = rows->value(row, fieldIndex);
    });
    return found;
}

// Serves modes 1 and 11, but just mode 1 can take the checked list; mode 11 hands over the single
// ContactId. Without a main window link nothing is reassigned and the dialog simply closes with
// the pick.
bool Tfrm_SelectUserToContact::HandTasks(int User)
{
    if (!MainWindowLink)
        return true;
    QList<QPair<int, QString>> tasks;
    if (Mode == 1 && WalkChecked()) {
        // The name is looked up now, before any task is reassigned. With ids 12 and 15 and a
        // dataset that holds only 12, the list becomes 12 with its company and 15 with an empty
        // name.
        for (const QVariant& id : CheckedTaskIds)
            tasks.append({id.toInt(), CallerValue(QStringLiteral("ID_CONTACT"), id.toInt(),
                                                  QStringLiteral("company_name")).toString()});
        if (tasks.isEmpty()) {
            DataModule1->ShowInfoMessage(QStringLiteral("В списке нет отмеченных задач, которые Вы можете поручить."));
            return false;
        }
    } else {
        tasks.append({ContactId, CompanyName});
    }
    // each task stands alone: those handed over before a failure stay handed over; a
    // task whose message or its history failed (said) keeps its user
    for (const auto& [task, company] : tasks) {
        try {
            // Declared inside the try, so the transaction has ended before the catch shows its
            // message and is not held open while the operator reads it.
            ado::Transaction transaction(*DataModule1->ADOConnection1);
            // The member is overwritten for each task, so after a batch it holds the company of
            // the last one tried.
            CompanyName = company;
            if (!MainWindowLink->ReassignTask(task, User, company))
                return false;
            transaction.commit();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
            return false;
        }
    }
    return true;
}

// ProjectId decides which project is updated; the lent dataset only adds its type, its state and
// its key for the history and the message. The steps run as update, history, message, message
// state, and the commit comes after the last of them.
bool Tfrm_SelectUserToContact::HandProject(int User, const QString& UserName)
{
    ado::DataSet* project = CallerDataSet.data();
    // Gives an empty value when no dataset is lent, or it is closed or has no rows, so the texts
    // and parameters below need no checks of their own.
    auto projectValue = [project](const char* field) {
        return project && project->active() && !project->isEmpty() ? project->fieldByName(QLatin1String(field)).value()
                                                                   : QVariant();
    };
    // Taken once, so the history row, the message text and the message date all carry the same
    // moment, even across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    bool updated = false;
    try {
        // the new responsible user, the history row, the message and its state: all or none
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        ado::Command update(DataModule1->ADOConnection1);
        update.setCommandText(QStringLiteral("UPDATE LIST_PROJECT_COMPANY SET ID_MANAGER_VED = :ID_MANAGER "
                                             "WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
        update.paramByName(QStringLiteral("ID_MANAGER")).setValue(User);
        update.paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        update.execute();

        ado::StoredProc history(DataModule1->ADOConnection1);
        history.setProcedureName(QStringLiteral("ADD_LIST_HISTORY_PROJECT_COMPANY"));
        // Day and time are passed separately: at 14:05 the date goes in with 00:00 and the 14:05
        // as text in the short format of the locale.
        history.paramByName(QStringLiteral("DATE_CHENCH_PRIZNAK")).setValue(QDateTime(now.date(), QTime(0, 0)));
        history.paramByName(QStringLiteral("TIME_CHENCH_PRIZNAK")).setValue(locale.toString(now.time(), QLocale::ShortFormat));
        history.paramByName(QStringLiteral("ID_PRIZNAK_PROJECT")).setValue(projectValue("ID_PRIZNAK_PROJECT"));
        history.paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
        // The key of the caller's current row goes first; ProjectId steps in when there is no such
        // row or its key is null.
        const QVariant projectKey = projectValue("ID_LIST_PROJECT_COMPANY");
        history.paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(projectKey.isNull() ? QVariant(ProjectId) : projectKey);
        history.paramByName(QStringLiteral("RUN_NAME_CHANCH"))
            .setValue(QStringLiteral("Проект передан другому ответственному, был : ") + PreviousManagerName
                      + QStringLiteral(" поручено пользователю: ") + UserName);
        history.execProc();
        updated = true;

        ado::StoredProc* add = ADOStoredProc_AddMessage();
        add->paramByName(QStringLiteral("ID_MANAGER")).setValue(User);
        add->paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(currentUserId());
        add->paramByName(QStringLiteral("TEXT_MESSAGE"))
            .setValue(QStringLiteral("ВНИМАНИЕ  Вам поручен проект. Тип: ") + projectValue("NAME_PROJECT").toString()
                      + QStringLiteral(" №: ") + QString::number(ProjectId) + QStringLiteral(" Контрагент: ")
                      + CompanyName + QStringLiteral(" Дата: ") + locale.toString(now, QLocale::ShortFormat));
        add->paramByName(QStringLiteral("DATA_TXT")).setValue(QDateTime(now.date(), QTime(0, 0)));
        add->paramByName(QStringLiteral("TIME_TXT")).setValue(MessageTimeOfDay(now.time()));
        add->paramByName(QStringLiteral("ID_TIP_LOCAL_MESSAGE")).setValue(1);
        add->paramByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(2);
        add->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        add->execProc();
        // The return value is there only after execProc; it identifies the new message to
        // AddMessageStateHistory, which therefore has to come second.
        const int message = add->paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt();
        if (MainWindowLink)
            MainWindowLink->AddMessageStateHistory(message, 2);
        transaction.commit();
    } catch (const std::exception& e) {
        if (!updated) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
            return false;
        }
        DataModule1->ShowPlainMessage(QStringLiteral("Запись не добавлена ") + ExceptionText(e));
    }
    return true;
}

// Works in one of three ways: the checked deals when WalkChecked agrees, else the single DealId,
// else, with DealId 0, nothing but the pick. An empty checked list is reported and keeps the
// dialog open, and it does not fall back to DealId.
bool Tfrm_SelectUserToContact::HandDeals(int User)
{
    QList<QPair<int, QString>> deals;
    const bool walk = WalkChecked();
    if (walk) {
        for (const QVariant& id : CheckedDealIds)
            deals.append({id.toInt(), CallerValue(QStringLiteral("ID_DEAL"), id.toInt(),
                                                  QStringLiteral("COMPANY_NAME")).toString()});
        if (deals.isEmpty()) {
            DataModule1->ShowInfoMessage(QStringLiteral("В списке нет отмеченных сделок, которые Вы можете поручить."));
            return false;
        }
    } else if (DealId != 0) {
        deals.append({DealId, CompanyName});
    } else {
        return true;   // a pick only
    }
    ado::DataSet* list = CallerDataSet.data();
    // The position is taken before the first update. The -1 is a mere filler: EndKeepPosition runs
    // under the same condition, so it does not receive it.
    const int kept = walk && list ? BeginKeepPosition(nullptr, list, QStringLiteral("ID_DEAL")) : -1;
    bool done = true;
    // each deal stands alone: those handed over before a failure stay handed over
    for (const auto& [deal, company] : deals) {
        try {
            // One transaction per deal covers both the new manager and the message. If deals 4, 7
            // and 9 are checked and 7 fails, 4 stays handed over, 7 is not committed and 9 is not
            // tried.
            ado::Transaction transaction(*DataModule1->ADOConnection1);
            ado::Command update(DataModule1->ADOConnection1);
            update.setCommandText(QStringLiteral("UPDATE LIST_DEAL SET ID_MANAGER = :ID_MANAGER WHERE ID_DEAL = :ID_DEAL"));
            update.paramByName(QStringLiteral("ID_MANAGER")).setValue(User);
            update.paramByName(QStringLiteral("ID_DEAL")).setValue(deal);
            update.execute();
            CompanyName = company;
            // A negative result is turned into an exception, so an unsent message takes the same
            // way out as a failed update and the commit is not reached.
            if (SendUserMessage(User, DealText + company) < 0)
                throw std::runtime_error(QStringLiteral("Сообщение пользователю не отправлено.").toStdString());
            transaction.commit();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Сделка не передана: ") + ExceptionText(e));
            done = false;
            break;
        }
    }
    // The loop is left with break and not return so that the caller's list gets its position back
    // after a failure too.
    if (walk && list)
        EndKeepPosition(nullptr, list, QStringLiteral("ID_DEAL"), kept);
    // False comes only from a failed single deal, which keeps the dialog open for another user. A
    // batch closes the dialog even after a failure, as some of its deals may already be handed
    // over.
    return done || walk;
}

// Works on the window that owns the lent edit: the number is put in first, the company is cleared,
// and dialling comes last because it is to start from that state. Without an edit the pick alone
// is the result.
bool Tfrm_SelectUserToContact::CallUser(const QString& UserNumber)
{
    QLineEdit* edit = PhoneNumberEdit.data();
    if (!edit)
        return true;
    edit->setText(UserNumber);
    QWidget* phone = edit->window();
    // an internal call belongs to no counterparty
    if (auto* company = phone->findChild<ado::Query*>(QStringLiteral("ADOQuery_SELECT_COMPANY"))) {
        // A failure here is shown but does not stop the call, as the number is already in place.
        try {
            company->close();
            company->paramByName(QStringLiteral("ID_COMPANY")).setValue(0);
            company->open();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
    // The slot is found by name at run time, so this code needs no knowledge of the phone window's
    // class. invokeMethod returns false when there is no such slot, and the operator is then told
    // that the number was only filled in.
    if (!QMetaObject::invokeMethod(phone, "FBtnDialClick"))
        DataModule1->ShowInfoMessage(QStringLiteral("Номер ") + UserNumber
                                     + QStringLiteral(" подставлен, но это окно телефона не умеет набирать его."));
    return true;
}

// Shared by modes 5 and 6, which differ in table, key field and template id. Table and field names
// cannot be bound as parameters and are placed in the SQL text, so they have to be constants, as
// Act passes them; the user and the key are bound.
bool Tfrm_SelectUserToContact::SetTemplateManager(int User, const QString& Table, const QString& KeyField, int Key)
{
    try {
        ado::Command update(DataModule1->ADOConnection1);
        // %2 is used twice, as column and as parameter name, which is why paramByName(KeyField)
        // finds it. For mode 5 the condition reads WHERE ID_LIST_SPR_TASK_PROJECT =
        // :ID_LIST_SPR_TASK_PROJECT.
        update.setCommandText(QStringLiteral("UPDATE %1 SET ID_MANAGER = :ID_MANAGER WHERE %2 = :%2").arg(Table, KeyField));
        update.paramByName(QStringLiteral("ID_MANAGER")).setValue(User);
        update.paramByName(KeyField).setValue(Key);
        update.execute();
        ado::DataSet* rows = CallerDataSet.data();
        if (rows && rows->active()) {
            // The caller's list returns to the row it stood on, which need not be the changed one;
            // Key is used when the list was empty. The value is read before the reopening, which
            // would lose the current row.
            const int current = rows->isEmpty() ? Key : rows->fieldByName(KeyField).asInteger();
            DataModule1->ReopenAndLocate(current, rows, KeyField);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
    return true;
}
