// The task card's links: the detail lists that follow the caller's row, the
// counterparty, the contact person, the two users, the reschedule history, the
// standard answer, the project, the deal and the counterparty's local time.
#include "Tfrm_TaskDescript.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Geography.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "layout/DataEditor.h"
#include "ui_Tfrm_TaskDescript.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <QTimer>

namespace {
// Loads the lookups and detail lists that depend on the caller's current row, and runs the card's
// links to persons, users, projects and deals. BuildDetails creates the queries and connects the
// buttons once; OpenDetails then fills the query parameters from RowValue and reruns them for the
// current row. The click handlers read either that row or the lists already opened for it. Turning
// a task into a deal is the longest path: it collects a type and a new deal from two windows,
// writes the deal's id into the row and saves through ToolButton1_SAVEClick.
const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");

// Gives 0 when there is no connection window, so callers need no test of their own.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// a user of the task with the group's name after it
QString userSql(const char* Parameter)
{
    // F_NAME joins user and group: "U1" in group "Sales" reads "U1, Sales". Without a group the
    // LEFT JOIN still keeps the user, the concatenation with NULL is NULL, and coalesce turns it
    // into an empty text, leaving "U1". The parameter's name is passed in because OpenDetails
    // looks it up under the name of the row's column.
    return QStringLiteral(
               "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, GROUPS.DISCRIPT_GROUP1, GROUPS.DISCRIPT_GROUP2, "
               "MANAGERS.SIP_LOGIN, MANAGERS.MANAGER_NAME || coalesce(', ' || GROUPS.DISCRIPT_GROUP1, '') AS F_NAME "
               "FROM MANAGERS LEFT JOIN GROUPS ON (GROUPS.ID_GROUP = MANAGERS.ID_GROUP) WHERE MANAGERS.ID_MANAGER = :%1")
        .arg(QLatin1String(Parameter));
}
} // namespace

void Tfrm_TaskDescript::BuildDetails()
{
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    // The queries are read-only children of the card. They are only prepared here; nothing is
    // opened until there is a row to take parameters from.
    auto query = [this, c](const char* Name, const QString& Sql) {
        auto* q = new ado::Query(c, this);
        q->setObjectName(QLatin1String(Name));
        q->setSql(Sql);
        q->setReadOnly(true);
        return q;
    };
    // the counterparty's persons outside the recycle bin, and the task's own whatever its state
    ADOQuery_CONTACT_MAN = query("ADOQuery_CONTACT_MAN", QStringLiteral(
        "SELECT ID_CONTACT_MAN, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN FROM LIST_CONTACT_MAN "
        "WHERE (ID_COMPANY = :ID_COMPANY AND coalesce(TRASH, 0) = 0) OR ID_CONTACT_MAN = :ID_CONTACT_MAN "
        "ORDER BY CONTACT_MAN_NAME, ID_CONTACT_MAN"));
    // The two user queries differ only in the parameter name, which must equal the task column
    // that holds the user's id.
    ADOQuery_MANAGER = query("ADOQuery_MANAGER", userSql("ID_MANAGER"));
    ADOQuery_MANAGER_EXE = query("ADOQuery_MANAGER_EXE", userSql("ID_MANAGER_EXE"));
    ADOQuery_WEB = query("ADOQuery_WEB", QStringLiteral("SELECT URL_COMPANY FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_CITY = query("ADOQuery_CITY", QStringLiteral("SELECT CITY FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    // Has no parameters and is not opened by OpenDetails directly: it is reloaded each time the
    // phone list opens.
    ADOQuery_TIP_TELEPHONES = query("ADOQuery_TIP_TELEPHONES",
                                    QStringLiteral("SELECT TIP_TELEPHONES FROM LIST_TIP_TELEPHONES ORDER BY TIP_TELEPHONES"));

    connect(ui->ButtonWebRefresh, &QToolButton::clicked, this, [this] { WebRefreshClick(); });
    connect(ui->ButtonContactCard, &QToolButton::clicked, this, [this] { ContactCardClick(); });
    connect(ui->ButtonExecutorCall, &QToolButton::clicked, this, [this] { CallUser(true); });
    connect(ui->ButtonExecutorWrite, &QToolButton::clicked, this, [this] { WriteUser(true); });
    connect(ui->ButtonAssignerCall, &QToolButton::clicked, this, [this] { CallUser(false); });
    connect(ui->ButtonAssignerWrite, &QToolButton::clicked, this, [this] { WriteUser(false); });
    connect(ui->ButtonRetimeHistory, &QToolButton::clicked, this, [this] { RetimeHistoryClick(); });
    connect(ui->LinkStandardAnswer, &QPushButton::clicked, this, [this] { StandardAnswerClick(); });
    connect(ui->ButtonProjectPick, &QToolButton::clicked, this, [this] { ProjectPickClick(); });
    // Project and step are chosen in the same window, so both buttons lead to one handler.
    connect(ui->ButtonStepPick, &QToolButton::clicked, this, [this] { ProjectPickClick(); });
    connect(ui->ButtonProjectCard, &QToolButton::clicked, this, [this] { ProjectCardClick(); });
    connect(ui->cxButtonToDeal, &QPushButton::clicked, this, [this] { ToDealClick(); });
    connect(ui->cxButtonOpenDeal, &QPushButton::clicked, this, [this] { OpenDealClick(); });
}

void Tfrm_TaskDescript::OpenDetails()
{
    // Each name serves twice, as the column of the caller's row and as the query's parameter, so
    // the two must be spelled alike in the SQL. Without a current row RowValue is invalid and the
    // parameter gets that empty value.
    auto reopen = [this](ado::Query* Query, std::initializer_list<const char*> Columns) {
        Query->close();
        for (const char* column : Columns)
            Query->paramByName(QLatin1String(column)).setValue(RowValue(QLatin1String(column)));
        Query->open();
    };
    reopen(ADOQuery_CONTACT_MAN, {"ID_COMPANY", "ID_CONTACT_MAN"});
    FillLookup(ui->DBLookupComboBox_kl, ADOQuery_CONTACT_MAN, QStringLiteral("ID_CONTACT_MAN"),
               QStringLiteral("CONTACT_MAN_NAME"));
    reopen(ADOQuery_MANAGER, {"ID_MANAGER"});
    reopen(ADOQuery_MANAGER_EXE, {"ID_MANAGER_EXE"});
    // A task without such a user gives an empty text, which also clears the name left from the
    // previous row.
    auto name = [](ado::Query* Q) {
        return Q->active() && !Q->isEmpty() ? Q->fieldByName(QStringLiteral("F_NAME")).asString() : QString();
    };
    ui->EditExecutor->setText(name(ADOQuery_MANAGER));
    ui->EditAssigner->setText(name(ADOQuery_MANAGER_EXE));
    reopen(ADOQuery_WEB, {"ID_COMPANY"});
    // An invalid value clears the link of the previous row when the counterparty is not found.
    DBHyperLinkEdit_web->setValue(ADOQuery_WEB->isEmpty() ? QVariant()
                                                          : ADOQuery_WEB->fieldByName(QStringLiteral("URL_COMPANY")).value());
    reopen(ADOQuery_CITY, {"ID_COMPANY"});
    // Cleared first, so that a row without a known city does not go on showing the clock of the
    // counterparty before it.
    CompanyTimeZoneOffset.reset();
    if (!ADOQuery_CITY->isEmpty())
        CompanyTimeZoneOffset = CityTimeZoneOffset(ADOQuery_CITY->fieldByName(QStringLiteral("CITY")).asString());
    // the type and state lists are the data module's shared lookups
    for (ado::Query* lookup : {DataModule1->ADOQuery_LIST_VID_CONTACT, DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT})
        if (lookup && !lookup->active())
            quietly([lookup] { lookup->open(); });
    FillLookup(ui->DBLookupComboBox_tip, DataModule1->ADOQuery_LIST_VID_CONTACT, QStringLiteral("ID_VID_CONTACT"),
               QStringLiteral("DISCRIPTION_VID_CONTCT"));
    FillLookup(ui->DBLookupComboBox_priznak, DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT,
               QStringLiteral("ID_PRIZNAK_CONTACT"), QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT"));
    // Comes after the three boxes have been filled, since a value can only be shown in a box that
    // has its entries.
    ShowLookupValues();
    // Comes last, when the person list that supplies the names in the owner columns is already
    // open for this row.
    for (auto& ch : m_channels)
        ChannelRefresh(*ch);
}

void Tfrm_TaskDescript::WebRefreshClick()
{
    // Repeats only the web site part of OpenDetails, so the other lists keep their position. The
    // error is caught here because this runs straight from a button click.
    try {
        ADOQuery_WEB->close();
        ADOQuery_WEB->paramByName(QStringLiteral("ID_COMPANY")).setValue(RowValue(QStringLiteral("ID_COMPANY")));
        ADOQuery_WEB->open();
        DBHyperLinkEdit_web->setValue(
            ADOQuery_WEB->isEmpty() ? QVariant() : ADOQuery_WEB->fieldByName(QStringLiteral("URL_COMPANY")).value());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// --- counterparty and contact person ---

void Tfrm_TaskDescript::CompanyButtonClick()
{
    const int company = CompanyId();
    // the card is for reading: the read right decides, as the refusal says
    if (!DataModule1->CanReadRecord(1, currentUserId(), frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                    company, company)) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    try {
        if (MainWindowLink)
            MainWindowLink->SetTaskCardIsOpen(true);
        DataModule1->OpenCompanyCard(CallerDataSource);
    } catch (const std::exception&) {
        // The exception's own text is dropped in favour of a fixed message.
        DataModule1->ShowPlainMessage(QStringLiteral("Нет доступа к карточке контрагента"));
    }
    // Stands after the try block so that the flag is taken back whether the card opened or failed.
    if (MainWindowLink)
        MainWindowLink->SetTaskCardIsOpen(false);
}

void Tfrm_TaskDescript::ContactCardClick()
{
    // the task's own person, not the first one with the same name
    const int person = ContactManId();
    // A task without a contact person has the id 0, and the click then does nothing.
    if (person <= 0 || !MainWindowLink)
        return;
    MainWindowLink->OpenContactPersonCard(person, CompanyId(), false);
}

// --- users ---

void Tfrm_TaskDescript::CallUser(bool Executor)
{
    // True takes the executor, false the assigner; both lists have the same columns, so the rest
    // is shared.
    ado::Query* user = Executor ? ADOQuery_MANAGER : ADOQuery_MANAGER_EXE;
    if (!MainWindowLink || !user->active() || user->isEmpty())
        return;
    // The first two arguments are the counterparty and the person, as in DialClick. Both are 0
    // because a user of the program is called, and the SIP login takes the place of a phone
    // number.
    MainWindowLink->DialPhoneNumber(0, 0, currentUserId(), user->fieldByName(QStringLiteral("SIP_LOGIN")).asString());
}

void Tfrm_TaskDescript::WriteUser(bool Executor)
{
    ado::Query* user = Executor ? ADOQuery_MANAGER : ADOQuery_MANAGER_EXE;
    if (!user->active() || user->isEmpty())
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_NewTxtNotePad"), true);
        dialog.Set("ChooseRecipients", false);
        // Passes MANAGER_NAME and not F_NAME, because F_NAME may have the group's name added to
        // it.
        dialog.Set("RecipientName", user->fieldByName(QStringLiteral("MANAGER_NAME")).asString());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

// --- reschedules and the standard answer ---

void Tfrm_TaskDescript::RetimeHistoryClick()
{
    // An empty count, or no current row, converts to 0 and ends in the message as well.
    if (RowValue(QStringLiteral("COUNT_RE_TIME")).toInt() <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Информация о переносах даты и времени задачи отсутствует."));
        return;
    }
    try {
        TModalWindow window(QStringLiteral("Tfrm_HistoryRetimeContact"), true);
        // The window's own query gets the task's id before the window is shown.
        window.Component<ado::Query>(QStringLiteral("ADOQuery_SELECT"))
            ->paramByName(QStringLiteral("ID_CONTACT"))
            .setValue(TaskId());
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

void Tfrm_TaskDescript::StandardAnswerClick()
{
    QPlainTextEdit* result = memo("DBMemo_rezul");
    // The memo's read-only state decides whether an answer may be inserted. There must also be a
    // current row, since the next step puts the dataset into edit.
    if (DesignMode || result->isReadOnly() || !CallerDataSet || !CallerDataSet->active() || CallerDataSet->isEmpty())
        return;
    try {
        TModalWindow list(QStringLiteral("Tfrm_SelectListStandartOtvet"), true);
        result->setFocus();
        // The row has to be in edit before the window gets the memo, so that a chosen answer lands
        // in an open edit. A row already being edited or inserted is left alone, which keeps the
        // changes pending in it.
        if (CallerDataSet->state() != ado::DataSetState::Edit && CallerDataSet->state() != ado::DataSetState::Insert)
            CallerDataSet->edit();
        list.SetObject("TargetMemo", result);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

// --- project and deal ---

void Tfrm_TaskDescript::ProjectPickClick()
{
    // Uses the answer of the last rights display, so a card shown as not editable ignores the
    // click.
    if (DesignMode || !m_editable)
        return;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetProcess"), true);
        picker.Set("CompanyId", CompanyId());
        picker.SetObject("CallerQuery", CallerDataSet);
        picker.Set("TaskId", TaskId());
        picker.Set("CallerKind", 6);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void Tfrm_TaskDescript::ProjectCardClick()
{
    const int project = RowValue(QStringLiteral("ID_LIST_PROJECT_COMPANY")).toInt();
    // An empty field converts to 0, so a task without a project stops here.
    if (project < 1) {
        DataModule1->ShowInfoMessage(QStringLiteral("Данная задача не является частью проекта."));
        return;
    }
    DataModule1->OpenProjectCard(project, CallerDataSet, true, nullptr);
}

// Nothing is written to the task until a new deal exists: a refused right, a cancelled type, a
// failed window or no deal made each return with the row as it was.
void Tfrm_TaskDescript::ToDealClick()
{
    if (DesignMode || !CallerDataSet)
        return;
    // 1. the group may add deals
    if (DataModule1->ModuleRights.value(20).BlockAddButton) {
        DataModule1->ShowInfoMessage(QStringLiteral(" У Вас недостаточно прав доступа для создания сделок. "));
        return;
    }
    // 2. the deal's type
    int dealType = 0;
    try {
        TModalWindow types(QStringLiteral("Tfrm_SetDealType"), false);
        // The type is read only after acceptance; a cancelled window leaves dealType at 0, which
        // ends the command below.
        if (types.ShowModal() == QDialog::Accepted)
            dealType = types.Get("DealTypeId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    if (dealType <= 0)
        return;
    // 3. the new deal
    int newDeal = 0;
    bool openCard = false;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AddNewDeal"), true);
        dialog.Set("DealTypeId", dealType);
        dialog.SetObject("CallerDataSet", MainWindowLink ? MainWindowLink->DealListDataSet() : nullptr);
        dialog.Set("CompanyId", CompanyId());
        dialog.Set("ManagerId", RowValue(QStringLiteral("ID_MANAGER")).toInt());
        dialog.ShowModal();
        // Both answers are read while the dialog object still exists, as it goes with the end of
        // this block.
        openCard = dialog.Get("OpenCardAfterAdd").toBool();
        // A deal id above 0 is the sign of success here; the result of ShowModal is not looked at.
        newDeal = dialog.Get("NewDealId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    // 4. none made
    if (newDeal <= 0)
        return;
    // 5. the task takes the deal and is saved; the card closes
    try {
        // Edit is entered only when needed, so that other unsaved changes in the row are kept and
        // posted together with the deal.
        if (CallerDataSet->state() != ado::DataSetState::Edit && CallerDataSet->state() != ado::DataSetState::Insert)
            CallerDataSet->edit();
        CallerDataSet->fieldByName(QStringLiteral("ID_DEAL")).setValue(newDeal);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не удается сохранить данные:") + ExceptionText(e));
        return;
    }
    // Asked before the save, because a successful save closes the card and the caller's dataset is
    // then nothing to rely on.
    const bool fromMainList = MainWindowLink && CallerDataSet == MainWindowLink->MainTaskList();
    // When the post fails the command ends here, without a deal card or a change of page.
    if (!ToolButton1_SAVEClick())
        return;
    // 6. the deal's card as the task card goes, or the deals page
    if (openCard)
        OpenDealOnClose = true;
    else if (fromMainList)
        MainWindowLink->ShowDealsPage();
}

void Tfrm_TaskDescript::OpenDealClick()
{
    DataModule1->OpenDealCard(RowValue(QStringLiteral("ID_DEAL")).toInt(),
                              MainWindowLink ? MainWindowLink->DealListDataSet() : nullptr);
}

// --- the counterparty's local time ---

QTime Tfrm_TaskDescript::CompanyLocalTime(const QDateTime& UtcNow, int Offset)
{
    // Takes whole hours and returns a time of day only, the date being dropped. At 22:30 UTC with
    // offset 5 the hour is 27 % 24 = 3, so the result is 03:30.
    const QTime utc = UtcNow.toUTC().time();
    int hour = (utc.hour() + Offset) % 24;
    // The remainder keeps the sign in C++: 02:00 UTC with offset -5 gives -3, and adding 24 makes
    // it 21:00. A negative hour would make the QTime invalid.
    if (hour < 0)
        hour += 24;
    return QTime(hour, utc.minute(), utc.second(), utc.msec());
}

void Tfrm_TaskDescript::TimerCompanyTimeTimer()
{
    // Without a known zone the computer's own local time is shown. An offset of 0 is a known zone
    // and shows UTC, which is why the member is an optional and not a plain number.
    ui->cxTimeEdit_company_time->setTime(CompanyTimeZoneOffset
                                             ? CompanyLocalTime(QDateTime::currentDateTimeUtc(), *CompanyTimeZoneOffset)
                                             : QTime::currentTime());
}
