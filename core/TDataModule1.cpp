/*
 * Holds the shared database connection with the queries, commands and stored procedures that run
 * on it, and shows the program's messages and questions. The constructor only prepares SQL texts
 * and parameter types; it opens and executes nothing, so whoever uses a query sets its parameters
 * and opens it. Connection events travel through hooks to MainWindowLink when one is set. Messages
 * and questions go to a window or, while a script is installed, to that script, which also
 * supplies the answers.
 */
#include "TDataModule1.h"
#include "AmountInWords.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "ado/DataSource.h"
#include "Tfrm_SetQuery.h"
#include "Tfrm_TempMessage.h"
#include "grid/TableView.h"
#include "layout/LookAndFeel.h"
#include <QApplication>
#include <QMessageBox>

// Starts null, and the constructor does not set it, so creating a module is not enough to make it
// reachable here.
TDataModule1* DataModule1 = nullptr;
// May be null; the connection handlers below test it on each event and then do nothing.
TMainWindowLink* MainWindowLink = nullptr;

namespace {
// Not owned here: the installed script must outlive its installation, since the message functions
// write to it through this pointer.
TMessageScript* g_script = nullptr;
// the data module whose message window says the grids' refused rows
TDataModule1* g_gridErrorModule = nullptr;
}

// Passing null brings the real windows back.
void InstallMessageScript(TMessageScript* script) { g_script = script; }
TMessageScript* CurrentMessageScript() { return g_script; }

TNeighbourServices& NeighbourServices()
{
    // Built once, on the first call. ImportTodayRates starts as a function that does nothing, so
    // it can be called before a real one is put in. The caller gets a reference to the one shared
    // object, so a replacement is seen by everybody.
    static TNeighbourServices services = [] {
        TNeighbourServices s;
        s.ImportTodayRates = [] {};
        return s;
    }();
    return services;
}

// Everybody whose last heartbeat is not current goes offline. The heartbeat's age is
// compared exactly, in the server's clock (the heartbeat writes REGONLINE with the same
// clock); rows already offline are left alone.
const QString TDataModule1::StalePresenceSql = QStringLiteral(
    "UPDATE MANAGERS SET ONLINE = 2\n"
    "WHERE (REGONLINE IS NULL OR REGONLINE <= GETDATE() - interval '%1 seconds')\n"
    "  AND ONLINE IS DISTINCT FROM 2").arg(TDataModule1::PresenceTimeoutSeconds);

// The connection is created in the initializer list because each query, command and procedure
// below is built on the ADOConnection1 pointer, which must be set before the first of them.
TDataModule1::TDataModule1(QObject* Owner)
    : QObject(Owner), m_connection(std::make_unique<ado::Connection>(QStringLiteral("ADOConnection1")))
{
    setObjectName(QStringLiteral("DataModule1"));
    ADOConnection1 = m_connection.get();
    ADOConnection1->setCommandTimeout(300);
    ADOConnection1->setConnectionTimeout(50);
    // The hooks capture this module, so they must not fire after it is gone; the destructor clears
    // them before it closes the connection.
    ADOConnection1->AfterConnect = [this] { ADOConnection1AfterConnect(this); };
    ADOConnection1->BeforeDisconnect = [this] { ADOConnection1BeforeDisconnect(this); };
    ADOConnection1->AfterDisconnect = [this] { ADOConnection1AfterDisconnect(this); };

    // Makes a read-only query on the shared connection, with the module as its parent. An empty
    // text means that the SQL has to be set before the query can be opened.
    auto query = [this](const char* name, const QString& sql) {
        auto* q = new ado::Query(ADOConnection1, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        q->setReadOnly(true);
        return q;
    };
    ADOQuery_GET_ADMIN_USER_PARM = query("ADOQuery_GET_ADMIN_USER_PARM",
        QStringLiteral("SELECT * FROM SETTINGS_ADMIN_USER_MODULE\n"
                       "WHERE ID_GROUP =:ID_GROUP AND ID_MODULE =:ID_MODULE"));
    // Looked up by group alone, while the module rights above need both the group and the module.
    ADOQuery_GET_ADMIN_USER_PARAM_OTHER = query("ADOQuery_GET_ADMIN_USER_PARAM_OTHER",
        QStringLiteral("SELECT * FROM SETTINGS_ADMIN_USER_OTHER\nWHERE ID_GROUP = :ID_GROUP"));
    ADOQuery_public_company = query("ADOQuery_public_company",
        QStringLiteral("SELECT PUBLIC_COMPANY FROM COMPANY\nWHERE ID_COMPANY =:ID_COMPANY"));
    ADOQuery_GET_EDIT_PARAM = query("ADOQuery_GET_EDIT_PARAM", QString());
    // A count returns one row even when nothing matches, so read column C: zero means that the
    // group has no entry for this report.
    ADOQuery_GET_USE_REPORT = query("ADOQuery_GET_USE_REPORT",
        QStringLiteral("SELECT COUNT(*) C  FROM LIST_REPORTS_CONFIG_ADMIN_USER\n"
                       "WHERE ID_LIST_REPORT_CONFIG = :ID_LIST_REPORT_CONFIG AND ID_GROUP =:ID_GROUP"));

    ADOQuery_SETTINGS_MAIN_SQL_MODULE = query("ADOQuery_SETTINGS_MAIN_SQL_MODULE",
        QStringLiteral("SELECT * FROM SETTING_MODULE_SQL\nWHERE ID_MODULE = :ID_MODULE"));

    // commands live as long as the module; each keeps its text, its parameters are set per run
    auto command = [this](const QString& sql) {
        // The vector owns the commands, and the named members are plain pointers into it. They
        // stay valid as the vector grows, because only the unique_ptr is moved and not the command
        // it holds.
        m_commands.push_back(std::make_unique<ado::Command>(ADOConnection1));
        m_commands.back()->setCommandText(sql);
        return m_commands.back().get();
    };
    // GETDATE() takes the entry time from the server, so a wrong clock on the workstation does not
    // affect the row.
    ADOCommand_I_AM_IN = command(
        QStringLiteral("INSERT INTO LIST_COUNTRY (ID_MANAGER, DATE_IN) VALUES (:ID_MANAGER, GETDATE())"));
    ADOStoredProc_I_AM_IN_OUT = new ado::StoredProc(ADOConnection1, this);
    ADOStoredProc_I_AM_IN_OUT->setObjectName(QStringLiteral("ADOStoredProc_I_AM_IN_OUT"));
    ADOStoredProc_I_AM_IN_OUT->setProcedureName(QStringLiteral("INSERT_OUT"));
    ADOStoredProc_I_AM_OUT = new ado::StoredProc(ADOConnection1, this);
    ADOStoredProc_I_AM_OUT->setObjectName(QStringLiteral("ADOStoredProc_I_AM_OUT"));
    ADOStoredProc_I_AM_OUT->setProcedureName(QStringLiteral("UPDATE_OUT"));
    ADOStoredProc_EDIT_COMPANY = new ado::StoredProc(ADOConnection1, this);
    ADOStoredProc_EDIT_COMPANY->setObjectName(QStringLiteral("ADOStoredProc_EDIT_COMPANY"));
    ADOStoredProc_EDIT_COMPANY->setProcedureName(QStringLiteral("update_company_value"));

    // presence of users
    ADOCommand_online = command(QStringLiteral(
        "UPDATE MANAGERS SET ONLINE = :ONLINE, REGONLINE = GETDATE() WHERE ID_MANAGER = :ID_MANAGER"));
    ADOCommand_online->paramByName(QStringLiteral("ONLINE")).setDataType(QMetaType::Int);
    ADOCommand_online->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    // Both commands run the same text. A heartbeat exactly PresenceTimeoutSeconds old already
    // counts as stale because of the <=. IS DISTINCT FROM also catches rows whose ONLINE is null,
    // which a plain <> 2 would skip.
    ADOCommand_upd_all_onl = command(StalePresenceSql);
    ADOCommand_start = command(StalePresenceSql);
    // Counts by the ONLINE flag and not by the heartbeat's age: a user whose program stopped
    // without signing off is still counted until a stale-presence command has run.
    ADOQuery_COUNT_ON_TIME = query("ADOQuery_COUNT_ON_TIME",
        QStringLiteral("SELECT COUNT(*)  AS ONTIME FROM MANAGERS\nWHERE ONLINE = 1"));
    // Returns all managers, disabled and offline ones included; whoever reads the rows has to look
    // at ENABLED and ONLINE.
    ADOQuery_select_user_online = query("ADOQuery_select_user_online",
        QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME, ENABLED, ONLINE FROM MANAGERS\nORDER BY ID_MANAGER"));
    ADOQuery_SHOW_PANEL = query("ADOQuery_SHOW_PANEL",
        QStringLiteral("SELECT SHOW_PHONE_PANEL  FROM  MANAGERS\nWHERE ID_MANAGER = :ID_MANAGER"));

    // query and dataset helpers
    ADOQueryStockDocFinalStates = query("ADOQueryStockDocFinalStates",
        QStringLiteral("select *\nfrom LIST_SPR_STOCK_DOC_STATE\nwhere isnull(IS_FINAL,0) = 1"));
    ADOCommandUdateManager = command(QStringLiteral(
        "update dbo.MANAGERS set HIDDEN_MODULES = :hidden_modules where ID_MANAGER = :id_manager"));
    ADOCommandUdateManager->paramByName(QStringLiteral("hidden_modules")).setDataType(QMetaType::Int);
    ADOCommandUdateManager->paramByName(QStringLiteral("id_manager")).setDataType(QMetaType::Int);

    // custom fields and their reference lists
    ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE = query("ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE",
        QStringLiteral("SELECT * FROM SETTING_ADD_FIELDS_MODULE\n"
                       "WHERE isnull(IS_DELETED,0) = 0 AND ID_MODULE = :ID_MODULE AND ENABLED_FILED = 'True'"));
    // This query finds a module's row by its name and the next one finds it by its id; both read
    // the same table.
    ADOQuery_SETINGS_GET_ID_MODULE = query("ADOQuery_SETINGS_GET_ID_MODULE",
        QStringLiteral("SELECT * FROM SITTINGS_LIST_MODULE\nWHERE MODULE_NAME = :MODULE_NAME"));
    ADOQuery_SETINGS_GET_TABLE_NAME_MODULE = query("ADOQuery_SETINGS_GET_TABLE_NAME_MODULE",
        QStringLiteral("SELECT * FROM SITTINGS_LIST_MODULE\nWHERE ID_MODULE = :ID_MODULE"));
    // The result is the SQL text of a reference list and not its rows; that text has to be run
    // separately to get them.
    ADOQuery_SETTINGS_GET_SQL_SPR = query("ADOQuery_SETTINGS_GET_SQL_SPR",
        QStringLiteral("SELECT SQL_TEXT FROM SETTING_LIST_SPR\nWHERE ID = :ID"));
    // Unlike the list of a module's fields above, this lookup filters neither on IS_DELETED nor on
    // ENABLED_FILED, so it also finds fields that are deleted or switched off.
    ADOQuery_SETTINGS_GET_ID_SPR = query("ADOQuery_SETTINGS_GET_ID_SPR",
        QStringLiteral("SELECT * FROM SETTING_ADD_FIELDS_MODULE\n"
                       "WHERE ADD_FIELD_NAME = :ADD_FIELD_NAME AND ID_MODULE = :ID_MODULE"));

    // card openers, telephony and the counterparty list's lookups
    ADOQuery_GET_COUNT_SIP_LINE = query("ADOQuery_GET_COUNT_SIP_LINE", QString());
    ADOQuery_SELECT_TIP_COMPANY = query("ADOQuery_SELECT_TIP_COMPANY",
        QStringLiteral("SELECT ID_VID_COMPANY, DISCRIPTION FROM VID_COMPANY"));
    ADOQuery_SELECT_COMPANY_CATEGORY = query("ADOQuery_SELECT_COMPANY_CATEGORY",
        QStringLiteral("SELECT ID, NAME FROM LIST_SPR_CATEGORY"));
    ADOQuery_SELECT_LIST_STATUS = query("ADOQuery_SELECT_LIST_STATUS", QStringLiteral("SELECT * FROM LIST_STATUS_COMPANY"));
    ADOQuery_YUR_FIZ = query("ADOQuery_YUR_FIZ", QStringLiteral("SELECT * FROM LIST_SPR_YUR_FIZ"));
    ADOQuery_select_form_sobst = query("ADOQuery_select_form_sobst", QStringLiteral("SELECT * FROM LIST_SPR_FORM_SOBST"));
    ADOQuery_YUR_OR_FIZ = query("ADOQuery_YUR_OR_FIZ",
        QStringLiteral("SELECT YUR_FIZ FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_YUR_OR_FIZ->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    ADOQuery_SELECT_ALL_USERS = query("ADOQuery_SELECT_ALL_USERS", QString());
    // The data source is tied to the query object and not to its text, so it can be made while the
    // query still has no SQL.
    DataSource_SELECT_ALL_USERS = new ado::DataSource(ADOQuery_SELECT_ALL_USERS, this);
    DataSource_SELECT_ALL_USERS->setObjectName(QStringLiteral("DataSource_SELECT_ALL_USERS"));
    ADOQuery_MIN_DATE_FAGOT_CONTACT = query("ADOQuery_MIN_DATE_FAGOT_CONTACT", QString());
    // Without ORDER BY the server may return the rows in any order, so the sorted lookups here fix
    // theirs by id.
    ADOQuery_LIST_VID_CONTACT = query("ADOQuery_LIST_VID_CONTACT",
        QStringLiteral("SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY ID_VID_CONTACT"));
    ADOQuery_STATUS_CONTACT = query("ADOQuery_STATUS_CONTACT",
        QStringLiteral("SELECT ID_LIST_STATUS_CONTACT, STATUS_CONTACT, COLOR_STATUS FROM LIST_STATUS_CONTACT "
                       "ORDER BY ID_LIST_STATUS_CONTACT"));
    ADOQuery_LIST_PRIZNAK_CONTAKT = query("ADOQuery_LIST_PRIZNAK_CONTAKT",
        QStringLiteral("SELECT ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL, COLOR_SCHLURER "
                       "FROM PRIZNAK_CONTACT ORDER BY ID_PRIZNAK_CONTACT"));
    ADOQuery_SELECT_PRIZNAK_PROCESS = query("ADOQuery_SELECT_PRIZNAK_PROCESS",
        QStringLiteral("select * from LIST_SPR_PRIZNAK_PROJECT"));
    DataSource_SELECT_PRIZNAK_PROCESS = new ado::DataSource(ADOQuery_SELECT_PRIZNAK_PROCESS, this);
    DataSource_SELECT_PRIZNAK_PROCESS->setObjectName(QStringLiteral("DataSource_SELECT_PRIZNAK_PROCESS"));
    // The subset of the previous list marked as final; a row whose FINAL is null does not match
    // and is left out.
    ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS = query("ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS",
        QStringLiteral("select * from LIST_SPR_PRIZNAK_PROJECT WHERE FINAL = 'True'"));
    ADOQuery_PriznakStep = query("ADOQuery_PriznakStep", QStringLiteral("SELECT * FROM LIST_PRIZNAK_STEP_PROGECT"));
    DataSource_PriznakStep = new ado::DataSource(ADOQuery_PriznakStep, this);
    DataSource_PriznakStep->setObjectName(QStringLiteral("DataSource_PriznakStep"));
    // lookups of the deal lists: deal types and deal states
    ADOQuery_LIST_TYPE_DEAL = query("ADOQuery_LIST_TYPE_DEAL", QStringLiteral("SELECT * FROM LIST_TYPE_DEAL"));
    DataSource_LIST_TYPE_DEAL = new ado::DataSource(ADOQuery_LIST_TYPE_DEAL, this);
    DataSource_LIST_TYPE_DEAL->setObjectName(QStringLiteral("DataSource_LIST_TYPE_DEAL"));
    ADOQuery_LIST_STATUS_DEAL = query("ADOQuery_LIST_STATUS_DEAL", QStringLiteral("SELECT * FROM LIST_STATUS_DEAL"));
    DataSource_LIST_STATUS_DEAL = new ado::DataSource(ADOQuery_LIST_STATUS_DEAL, this);
    DataSource_LIST_STATUS_DEAL->setObjectName(QStringLiteral("DataSource_LIST_STATUS_DEAL"));
    // lookups of the stock documents: states and types
    ADOQueryStockDocState = query("ADOQueryStockDocState",
        QStringLiteral("SELECT * FROM LIST_SPR_STOCK_DOC_STATE ORDER BY ID_STOCK_DOC_STATE"));
    ADOQueryStockDocType = query("ADOQueryStockDocType",
        QStringLiteral("SELECT * FROM LIST_SPR_STOCK_DOC_TYPE ORDER BY ID_STOCK_DOC_TYPE"));
    // lookups of the payments: payment forms and payment signs
    ADOQuery_FORM_OPL = query("ADOQuery_FORM_OPL", QStringLiteral("SELECT * FROM PRIZNAK_MANYS ORDER BY ID_PRIZNAK_MANY"));
    ADOQuery_PRIZNAK_OPL = query("ADOQuery_PRIZNAK_OPL",
        QStringLiteral("SELECT * FROM SUB_PRIZNAK_MANY ORDER BY ID_SUB_PRIZNAK_MANY"));
    ADOQuery_PRZNAK_MESSAGE = query("ADOQuery_PRZNAK_MESSAGE",
        QStringLiteral("SELECT * FROM LIST_PRIZNAK_NOTEPAD_MESSAGE"));

    // custom fields on card layouts and the layout configurations
    ADOQuery_select_add_fields = query("ADOQuery_select_add_fields",
        QStringLiteral("SELECT * FROM SETTING_ADD_FIELDS_MODULE\n"
                       "WHERE isnull(IS_DELETED,0) = 0 AND ID_MODULE = :id_module\nORDER BY ID"));
    dxLayoutSkinLookAndFeel1 = new layout::LookAndFeel(this);
    dxLayoutSkinLookAndFeel1->setObjectName(QStringLiteral("dxLayoutSkinLookAndFeel1"));
    // The server function picks the default for a manager and a form together.
    // ADOQuery_DEFAULT_CONFIG below reads the IS_DEFAULT flag for the manager alone, so the two
    // are not interchangeable.
    ADOQuery_SELECT_DEFAULT_CONFIG = query("ADOQuery_SELECT_DEFAULT_CONFIG",
        QStringLiteral("SELECT dbo.GET_DEFAULT_CONFIG(:ID_MANAGER, :ID_FORM) AS ID_DEFAULT"));
    // CONFIG_EXISTS is the text 'True' or 'False', telling whether a layout is stored. Only a null
    // TEXT_CONFIG gives 'False'; an empty but non-null text still counts as existing.
    ADOQuery_GET_DEFAULT_CONFIG = query("ADOQuery_GET_DEFAULT_CONFIG",
        QStringLiteral("SELECT *, CASE WHEN TEXT_CONFIG IS NULL THEN 'False' ELSE 'True' END AS CONFIG_EXISTS\n"
                       "FROM LIST_FORM_CONFIG\nWHERE ID_CONFIG = :ID_CONFIG"));
    ADOQuery_MANAGER_CONFIG = query("ADOQuery_MANAGER_CONFIG",
        QStringLiteral("SELECT * FROM LIST_MANAGER_FORM_CONFIG\nWHERE ID_CONFIG = :ID_CONFIG AND ID_MANAGER = :ID_MANAGER"));
    ADOQuery_DEFAULT_CONFIG = query("ADOQuery_DEFAULT_CONFIG",
        QStringLiteral("SELECT ID_CONFIG FROM LIST_MANAGER_FORM_CONFIG\n"
                       "WHERE ID_MANAGER = :ID_MANAGER AND IS_DEFAULT = 'True'"));

    // the recycle bin, ticked rows and markers
    ADOCommand_all = command(QString());
    ADOQuery_GET_COLOR_MARKER = query("ADOQuery_GET_COLOR_MARKER",
        QStringLiteral("SELECT COLOR_SCHLURER_MARKER  FROM MANAGERS\nWHERE ID_MANAGER =:ID_MANAGER"));
    ADOQuery_GET_COLOR_MARKER->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    // Has no text of its own: each use sets the SQL first, and the text stays until the next use
    // replaces it.
    ADOCommand_ALL_FREE = command(QString());
    ADOQuery_SELECT_ALL_USERS_PROCESS = query("ADOQuery_SELECT_ALL_USERS_PROCESS", QString());
    // The LEFT JOINs keep the document's row when its company, currency, contact or manager is
    // missing; the joined name is then null. With inner joins, one empty reference would make the
    // whole document disappear from the result.
    ADOQuery_DOC_NA_OSNOV = query("ADOQuery_DOC_NA_OSNOV",
        QStringLiteral("SELECT LIST_DOCUMENTS.*, COMPANY.COMPANY_NAME, TIP_DOCUMENTS.TIP_DOCUMENT,\n"
                       " PRIZNAK_DOCUMENTS.PRIZNAK_DOCUMENT, LIST_CURRENCY.CURRENCYNomSg AS NAME_VALUTA,\n"
                       " LIST_CONTACT_MAN.CONTACT_MAN_NAME, MANAGERS.MANAGER_NAME\n"
                       "FROM LIST_DOCUMENTS\n"
                       " LEFT JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_DOCUMENTS.ID_COMPANY)\n"
                       " LEFT JOIN TIP_DOCUMENTS ON (TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC)\n"
                       " LEFT JOIN PRIZNAK_DOCUMENTS ON (PRIZNAK_DOCUMENTS.ID_PRIZNAK_DOCUMENT = LIST_DOCUMENTS.ID_PRIZNZK_DOC)\n"
                       " LEFT JOIN LIST_CURRENCY ON (LIST_CURRENCY.CURRENCYID = LIST_DOCUMENTS.ID_VALUTA)\n"
                       " LEFT JOIN LIST_CONTACT_MAN ON (LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_DOCUMENTS.ID_CONTACT_MAN)\n"
                       " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_DOCUMENTS.ID_MANAGER)\n"
                       "WHERE LIST_DOCUMENTS.ID_DOC = :ID_DOC"));
    ADOQuery_DOC_NA_OSNOV->paramByName(QStringLiteral("ID_DOC")).setDataType(QMetaType::Int);

    // Gives each listed module a default entry up front, so its key is present before any rights
    // have been loaded.
    for (int module : RightsModules)
        ModuleRights.insert(module, TModuleRights{});

    // a row typed into a grid that the server refuses: the user is told, the row keeps
    // what was typed
    g_gridErrorModule = this;
    // The handler is one for all grids, so the module created last takes it over.
    // g_gridErrorModule remembers that owner: if A and then B are created, destroying A leaves B's
    // handler in place.
    grid::TableView::setEditErrorHandler([this](grid::TableView*, const QString& message) {
        ShowInfoMessage(QStringLiteral("Изменения не сохранены: ") + message);
    });
}

// The order matters: the grid handler goes first because it captures this module, then the
// connection hooks are cleared, and only then is the connection closed. Closing earlier would send
// the disconnect events on to MainWindowLink.
TDataModule1::~TDataModule1()
{
    if (g_gridErrorModule == this) {
        grid::TableView::setEditErrorHandler({});
        g_gridErrorModule = nullptr;
    }
    // the program is ending: close without calling into windows that may be gone
    ADOConnection1->AfterConnect = nullptr;
    ADOConnection1->BeforeDisconnect = nullptr;
    ADOConnection1->AfterDisconnect = nullptr;
    ADOConnection1->close();
}

// Blocks until the user closes the window. With a script installed it only records the text and
// returns at once, so nothing waits for input.
void TDataModule1::ShowInfoMessage(const QString& Text)
{
    if (g_script) {
        g_script->said.push_back({TMessageScript::Info, Text});
        return;
    }
    frm_TempMessage = new Tfrm_TempMessage(nullptr);
    // The unique_ptr owns the window, so it is destroyed on return and also when exec throws.
    std::unique_ptr<Tfrm_TempMessage> window(frm_TempMessage);
    window->SetClientSize(350, 220);
    window->AddLine(Text);
    window->exec();
}

// With a script, records the question and takes the next queued answer. An empty queue means no:
// with the answers yes, no queued, a third question gets false.
bool TDataModule1::AskYesNo(const QString& Text)
{
    if (g_script) {
        g_script->said.push_back({TMessageScript::Question, Text});
        if (g_script->answers.empty())
            return false;
        // The value is copied before pop_front removes the element it came from.
        const bool answer = g_script->answers.front();
        g_script->answers.pop_front();
        return answer;
    }
    frm_SetQuery = new Tfrm_SetQuery(nullptr);
    std::unique_ptr<Tfrm_SetQuery> window(frm_SetQuery);
    window->Memo1Text(Text);
    window->exec();
    // Answer is read before the unique_ptr destroys the window at the end of the function.
    return window->Answer;
}

// Recorded with the same Plain kind that TApplication::ShowException uses, so a script tells the
// two apart only by their text.
void TDataModule1::ShowPlainMessage(const QString& Text)
{
    if (g_script) {
        g_script->said.push_back({TMessageScript::Plain, Text});
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), Text);
}

// Passes the event on with this module as the sender, not the connection; its own Sender argument
// is ignored. The two disconnect handlers below work the same way.
void TDataModule1::ADOConnection1AfterConnect(QObject* /*Sender*/)
{
    if (MainWindowLink)
        MainWindowLink->ADOConnection1AfterConnect(this);
}

// Does not run for the close in the destructor, which clears the hook first, so work placed here
// is skipped when the module is destroyed.
void TDataModule1::ADOConnection1BeforeDisconnect(QObject* /*Sender*/)
{
    if (MainWindowLink)
        MainWindowLink->ADOConnection1BeforeDisconnect(this);
}

void TDataModule1::ADOConnection1AfterDisconnect(QObject* /*Sender*/)
{
    if (MainWindowLink)
        MainWindowLink->ADOConnection1AfterDisconnect(this);
}

// This and the next two only forward to amountwords and use no connection, so they also work while
// the database is closed.
QString TDataModule1::GroupToWords(const QString& Group, int Index) { return amountwords::GroupToWords(Group, Index); }
QString TDataModule1::NumberToWords(const QString& Digits) { return amountwords::NumberToWords(Digits); }
QString TDataModule1::NumberTextToWords(const QString& NumberText) { return amountwords::NumberTextToWords(NumberText); }
// Unlike the three conversions above, this one hands over the shared connection together with the
// currency id.
QString TDataModule1::AmountInWords(const QString& AmountText, const QVariant& CurrencyId)
{
    return amountwords::AmountInWords(ADOConnection1, AmountText, CurrencyId);
}
