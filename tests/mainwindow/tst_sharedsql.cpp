// The main window's shared SELECT texts, the module base SELECTs of
// SETTING_MODULE_SQL and the server functions they call, run on PostgreSQL
// against one small fixture; and LoadModuleMainSql, which reads a module's text.
#include "CoreFixtures.h"
#include "MainWindowSql.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include <QTest>
#include <memory>

namespace {

// The fixture gives this id to Иванов, and initTestCase logs the connection in with it. The "own"
// expectations rest on it: manager 1 owns counterparties 1 and 3, and 3 is in the bin, so only
// counterparty 1 is left for the restricted group.
constexpr int Me = 1;          // the logged-in user
// The fixture is a raw string, so this value and OwnGroup are repeated there as the literals 7 and
// 8 in the last INSERT. Change both places together. That INSERT grants rights for modules 1 to 6,
// 13 and 20, so modules 0 and 12 have no rights row of their own.
constexpr int AllGroup = 7;    // rights group that reads every row of every module
constexpr int OwnGroup = 8;    // reads rows of own counterparties, own and executed rows

// One fixture for every test. Counterparty 3, task 7, project 5, document 3's
// counterparty, payment 4, stock document 4, deal 4, file 3, message 3 and
// contact person 4 are in the recycle bin (directly or through the counterparty).
const char* const Fixture = R"SQL(
INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP_COMPANY, COLOR_SCHLURER_MARKER) VALUES
 (1,'Иванов',11,255),(2,'Петров',11,0),(3,'Сидоров',11,0);
INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (11,'Отдел продаж');
INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION, ID_CH_VID) VALUES (21,'Клиент','True');
INSERT INTO LIST_SPR_CATEGORY (ID, NAME) VALUES (31,'VIP');
INSERT INTO LIST_SPR_YUR_FIZ (ID_PRIZNAK_YUR_FIZ, PRIZNAK_YUR_FIZ) VALUES (1,'Юр. лицо');
INSERT INTO LIST_STATUS_COMPANY (ID_LIST_STATUS_COMPANY, STATUS_COMPANY, COLOR_STATUS) VALUES (41,'Активный','clRed');
INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, ID_VID_COMPANY, ID_CATEGORY, YUR_FIZ,
                     ID_LIST_STATUS_COMPANY, DR_COMPANY, ID_AGENT, ID_MANAGER_MARKER, TRASH) VALUES
 (1,'Альфа',1,11,21,31,1,41,'1990-05-10',2,1,0),
 (2,'Бета',2,11,21,NULL,1,NULL,NULL,NULL,NULL,NULL),
 (3,'Гамма',1,11,21,NULL,NULL,NULL,NULL,NULL,NULL,1);
INSERT INTO LIST_HOLDING (ID_LIST_HOLDING, HOLDING_NAME) VALUES (1,'Холдинг А');
INSERT INTO LIST_COMP_TO_HOLDING (ID_LIST_COMP_TO_HOLDING, ID_LIST_HOLDING, ID_COMPANY) VALUES (1,1,1);
INSERT INTO LIST_STATUS_CONTACT_MAN (ID_LIST_STATUS_CONTACT_MAN, STATUS_CONTACT_MAN) VALUES (1,'Работает');
INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, DATA_HAPY, ID_LIST_STATUS_CONTACT_MAN, TRASH) VALUES
 (1,1,'Пётр Альфин','1980-03-15',1,0),(2,1,'Анна Альфина',NULL,NULL,NULL),(3,2,'Борис Бетов',NULL,NULL,0),
 (4,2,'Удалённый',NULL,NULL,1);
INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN, ISMAIN) VALUES
 (1,1,'111','Рабочий',NULL,true),(2,1,'222','Мобильный',1,false),(3,2,'',NULL,NULL,NULL);
INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES (1,'a@x.ru',1,NULL),(2,'p@x.ru',1,1);
INSERT INTO LIST_SPR_TIP_ADDRESS (ID_TIP_ADDRESS, TIP_ADDRESS) VALUES (1,'Юридический'),(2,'Фактический');
INSERT INTO LIST_ADD_ADDRESS_COMPANY (ID_LIST_ADD_ADDRESS_COMPANY, ID_COMPANY, ADD_ADDRESS_COMPANY, ID_TIP_ADDRESS) VALUES
 (1,1,'Москва, ул. Ленина 1',1),(2,1,'Москва, ул. Мира 2',2);
INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, FULL_NAME, USE_DEFAULT) VALUES
 (1,1,'Старое ООО Альфа','False'),(2,1,'ООО Альфа','True'),(3,1,'ООО Альфа-2','True');

INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1,'Звонок');
INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT) VALUES (1,'Открыта'),(2,'Выполнена') ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET DISCRIPTION_PRIZNAK_CONTACT = EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT;
INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1,'Проект A');
INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT) VALUES (1,'В работе');
INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, ID_PRIZNAK_PROJECT,
    DATE_START_PROJECT, DATE_FINAL_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, MANAGER_NAME_CREATOR, USE_N_PP, TRASH) VALUES
 (1,1,1,1,'2026-03-01','2026-03-31',1,1,'Иванов',NULL,0),
 (2,2,1,1,'2026-04-01','2026-04-30',2,2,'Петров','True',NULL),
 (3,2,1,1,'2026-03-05 23:59:59.5','2026-03-20',2,2,'Петров',NULL,0),
 (4,2,1,1,'2026-03-06 00:00','2026-03-20',2,2,'Петров',NULL,0),
 (5,1,1,1,'2026-03-01','2026-03-31',1,1,'Иванов',NULL,1);
INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL, color_status) VALUES
 (1,'Готово','True','clGreen'),(2,'В работе',NULL,'clYellow');
INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, STEPS_PROGECT, N_PP,
    ID_MANAGER, ID_LIST_PRIZNAK_STEP_PROGECT, ID_MANAGER_MARKER) VALUES
 (1,1,'Подготовка',1,1,1,1),(2,1,'Работа',2,2,2,NULL),(3,2,'Старт',1,2,2,NULL);
INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATA_CONTACT,
    DATA_CONTACT_FINAL, ID_MANAGER, ID_MANAGER_EXE, ID_LIST_PROJECT_COMPANY, ID_LIST_STEP_PROGECT_COMPANY, DATE_CREATED, TRASH) VALUES
 (1,1,1,1,'2026-03-02 10:00','2026-03-02 11:00',1,2,NULL,NULL,'2026-02-28 09:15',0),
 (2,1,1,2,'2026-03-05 23:59:59.5','2026-03-05 23:59:59.5',1,1,NULL,NULL,NULL,NULL),
 (3,2,1,2,'2026-03-06 00:00','2026-03-06 00:30',2,2,NULL,NULL,NULL,0),
 (4,2,1,1,'2026-02-20 09:00','2026-03-10 18:00',2,1,NULL,NULL,NULL,0),
 (5,1,1,2,'2026-04-02 10:00','2026-04-02 11:00',1,1,1,2,NULL,0),
 (6,1,1,1,'2026-04-03 10:00','2026-04-03 11:00',1,1,1,2,NULL,0),
 (7,1,1,1,'2026-04-04 10:00','2026-04-04 11:00',1,1,1,2,NULL,1);
INSERT INTO LIST_HISTORY_RETIME_CONTACT (ID_CONTACT, DATA_CONTACT_FINAL) VALUES (1,'2026-03-01'),(1,'2026-03-02'),(3,'2026-03-06');

INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, ID_TIP_LOCAL_MESSAGE,
    ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES
 (1,1,2,'Привет','2026-03-05',1,2),
 (2,2,1,'Ответ','2026-03-05',1,2),
 (3,1,3,'Старое','2026-03-01',1,1),
 (4,2,3,'Чужое','2026-03-05',1,2),
 (5,1,2,'Поздно','2026-03-05 23:59:59.5',1,1),
 (6,1,2,'Завтра','2026-03-06',1,1);
INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, DATA_SENDING, NAME_SENDING, ID_MANAGER_CREATOR) VALUES
 (1,'2026-03-05','Весенняя акция',1),(2,'2026-03-10','Без автора',NULL);

INSERT INTO PRIZNAK_MANYS (ID_PRIZNAK_MANY, DISCRIPTION) VALUES (1,'Наличные');
INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY, color_status) VALUES (1,'Проведён','clGreen'),(2,'Ожидается','clGray');
INSERT INTO LIST_SPR_SCHETS_MONY (ID_LIST_SPR_LIST_SCHETS_MONY, NAME_SCHET, ID_VALUTA) VALUES (1,'Касса USD',2);
INSERT INTO LIST_SPR_STAT_MONY (ID_LIST_SPR_STAT_MONY, STAT_NAME_MONY) VALUES (1,'Продажи');
INSERT INTO LIST_SPR_AGENT_MONY (ID_LIST_SPR_AGENT_MONY, AGENT_NAME) VALUES (1,'Агент Смит');
INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1,'Продажа');
INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_TYPE_DEAL, ID_STATUS_DEAL, ID_MANAGER, ID_MANAGER_ADD, TRASH) VALUES
 (1,1,1,1,1,2,0),(2,2,1,2,2,2,NULL),(3,3,1,1,1,1,0),(4,1,1,3,1,1,1);
INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (1,'Счет'),(2,'Договор');
INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, COLOR_SCHLURER) VALUES (1,'Выставлен',255);
INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME) VALUES (1,'Наша фирма');
INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, ID_PRIZNZK_DOC, NUMBER_DOC, DATA_DOC, SUMMA, ID_VALUTA,
    ID_DOC_OSNOV, ID_SPR_REQUIS, ID_MANAGER, ID_MANAGER_EXE, ID_LIST_PROJECT_COMPANY, TRASH) VALUES
 (1,1,1,1,'15','2026-03-03',1500,1,2,1,1,2,1,0),
 (2,1,2,1,'7','2026-02-01',NULL,1,NULL,NULL,1,1,NULL,NULL),
 (3,3,1,1,'16','2026-03-03',100,1,NULL,NULL,1,1,NULL,0);
INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_NAPR, ID_PRIZNAK_MANY, ID_SUB_PRIZNAK_MANY, ID_LIST_SPR_LIST_SCHETS_MONY,
    ID_VALUTA, SUM_VALUTA, SUM_RUB, DATE_MANY, ID_LIST_SPR_STAT_MONY, ID_LIST_SPR_AGENT_MONY, ID_AGENT, ID_DOC,
    ID_LIST_PROJECT_COMPANY, ID_DEAL, ID_MANAGER, ID_MANAGER_CREATOR, TRASH) VALUES
 (1,1,1,1,1,1,2,10,1000,'2026-03-02 15:30',1,-1,2,1,1,1,1,2,0),
 (2,1,2,1,1,1,2,3,300,'2026-01-15 09:00',1,1,-1,1,1,NULL,1,1,NULL),
 (3,1,1,1,2,1,2,5,500,'2026-03-03 10:00',1,0,-1,1,NULL,NULL,1,1,0),
 (4,1,1,1,1,1,2,2,200,'2026-03-04 10:00',1,0,-1,1,NULL,NULL,1,1,1),
 (5,3,1,1,1,1,2,1,100,'2026-03-04 10:00',1,0,-1,3,NULL,NULL,1,1,0);

INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1,'Основной'),(2,'Второй');
INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES (1,'Отгрузка',2),(2,'Поступление',1);
INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, COLOR_SCHLURER, IS_FINAL) VALUES
 (1,'Черновик',0,0),(2,'Проведён',65280,1);
INSERT INTO LIST_UNITCODES (UNITID, UNITParnt, UNITCode, UNITDecl, UNITSmbNat) VALUES (1,-1,796,'Штука','шт')
 ON CONFLICT (UNITID) DO UPDATE SET UNITParnt = -1, UNITCode = 796, UNITDecl = 'Штука', UNITSmbNat = 'шт';
INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, UNITID) VALUES (1,'Стол',1),(2,'Стул',1);
INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_TARGET, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, ID_MANAGER,
    ID_MANAGER_ADD, ID_COMPANY, ID_COMPANY_SUPPLIER, ID_DOC, DATE_DOC, TRASH) VALUES
 (1,1,2,1,2,1,1,1,2,1,'2026-03-05',0),
 (2,1,NULL,1,1,1,1,1,NULL,1,'2026-03-06',NULL),
 (3,2,NULL,2,2,2,2,2,NULL,1,'2026-03-07',0),
 (4,1,NULL,1,2,1,1,1,NULL,1,'2026-03-08',1);
INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_TOVAR, ID_COMPANY, QNT, PRICE1_NOT_D,
    DISCOUNT, ID_DOC, UNITID, PARENT_ID) VALUES
 (1,1,1,1,2,100,10,NULL,1,NULL),
 (2,1,2,1,1,50,0,NULL,1,1),
 (3,1,2,1,1,300,0,1,1,NULL),
 (4,2,1,1,1,100,0,NULL,1,NULL),
 (5,3,2,2,5,10,0,NULL,NULL,NULL),
 (6,4,1,1,9,1000,0,NULL,1,NULL);

INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, DATA_ATACH_DOC, ID_COMPANY, FILE_NAME_ATACH, ID_DOC,
    ID_MANAGER_CREATOR, ID_PRIZNAK_DOCUMENT, ID_CONTACT, TRASH) VALUES
 (1,'2026-03-05 12:00',1,'счет.pdf',1,1,1,1,0),
 (2,'2026-03-05 13:00',2,'фото.jpg',NULL,2,NULL,NULL,NULL),
 (3,'2026-03-05 14:00',1,'старое.doc',NULL,1,NULL,NULL,1),
 (4,'2026-03-05 15:00',3,'гамма.doc',NULL,2,NULL,NULL,0);
INSERT INTO LIST_MSOUTLOOK_MESSAGES (ID_LIST_MSOUTLOOK_MESSAGES, ID_MANAGER, DIRECTION, ITEM_SUBJECT, ID_COMPANY,
    ID_CONTACT_MAN, ID_EMAIL, TRASH) VALUES
 (1,1,1,'Вопрос',1,1,2,0),(2,2,2,'Ответ',2,NULL,NULL,NULL),(3,1,1,'Удалено',1,NULL,NULL,1);

INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ONLY_USER_READ, CREATOR_READ, EXECUTER_READ)
SELECT g, m, CASE WHEN g = 7 THEN 'True' END, CASE WHEN g = 8 THEN 'True' END,
       CASE WHEN g = 8 THEN 'True' END, CASE WHEN g = 8 THEN 'True' END
  FROM unnest(ARRAY[7, 8]) g, unnest(ARRAY[1, 2, 3, 4, 5, 6, 13, 20]) m;
)SQL";

// The fixture has rows at 23:59:59.5 on 5 March, half a second after PeriodEnd, and rows at
// midnight on 6 March. Together they pin the upper bound: a period condition has to take in the
// whole last second and still stop before the next day.
const QDateTime PeriodStart(QDate(2026, 3, 5), QTime(0, 0, 0));
const QDateTime PeriodEnd(QDate(2026, 3, 5), QTime(23, 59, 59));

// The text members by name.
QString textOf(const TMainWindowSqlTexts& t, const QString& name)
{
    // The table holds pointers into t, so it is usable only during this call. The result is
    // returned as a separate QString, which is why sharedTexts may pass a temporary
    // TMainWindowSqlTexts.
    const std::pair<const char*, const QString*> all[] = {
        {"SqlTaskStats", &t.SqlTaskStats}, {"SqlPayments", &t.SqlPayments}, {"SqlStockDocs", &t.SqlStockDocs},
        {"SqlStockDocGoods", &t.SqlStockDocGoods}, {"SqlStockGoodsLines", &t.SqlStockGoodsLines},
        {"SqlTasks", &t.SqlTasks}, {"SqlDepartments", &t.SqlDepartments}, {"SqlUsers", &t.SqlUsers},
        {"SqlGoodsSold", &t.SqlGoodsSold}, {"SqlDocuments", &t.SqlDocuments},
        {"SqlContactBirthdays", &t.SqlContactBirthdays}, {"SqlCompanyBirthdays", &t.SqlCompanyBirthdays},
        {"SqlMessagesPeriod", &t.SqlMessagesPeriod}, {"SqlMessagesAll", &t.SqlMessagesAll},
        {"SqlMessagesUnread", &t.SqlMessagesUnread}, {"SqlMailings", &t.SqlMailings},
        {"SqlProjectSteps", &t.SqlProjectSteps}, {"SqlCompaniesFull", &t.SqlCompaniesFull},
        {"SqlCompaniesContacts", &t.SqlCompaniesContacts}, {"SqlCompaniesAddresses", &t.SqlCompaniesAddresses},
        {"SqlAttachedFiles", &t.SqlAttachedFiles},
    };
    // A new text member has to be added to the table above before a data row can name it.
    for (const auto& [n, s] : all)
        if (name == QLatin1String(n))
            return *s;
    // An unknown name gives an empty string, which sharedTexts rejects with its check on the
    // stored text, so a misspelt name fails instead of running an empty query.
    return {};
}

// Does a field hold the expected text? "" stands for NULL; numbers compare by value.
bool holds(ado::Field f, const QString& expected, QString* actual)
{
    *actual = f.isNull() ? QStringLiteral("<NULL>") : f.asString();
    // An empty expectation matches NULL only; a field holding an empty string fails at the final
    // text comparison. Counterparty 2, for example, has one phone stored as '', and the check
    // "2|TELEPHONS|" demands that the phone list be NULL.
    if (expected.isEmpty())
        return f.isNull();
    // Without this exit a NULL number could be read as a value below. The caller still gets
    // "<NULL>" in actual for its failure message.
    if (f.isNull())
        return false;
    // The numeric comparison needs both sides to be numbers: the expected text must parse and the
    // field must have a numeric type. A text field expected to hold "15" is therefore compared as
    // text.
    const int type = f.value().metaType().id();
    bool isNumber = false;
    const double want = expected.toDouble(&isNumber);
    // qFuzzyCompare works with a relative tolerance and is of no use when one value is 0, so both
    // sides are shifted by 1. An expected 0 becomes a comparison of 1 with 1, and an expected -300
    // one of -299 with -299.
    if (isNumber && (type == qMetaTypeId<ado::Decimal>() || type == QMetaType::Int || type == QMetaType::LongLong
                     || type == QMetaType::Double))
        return qFuzzyCompare(1.0 + f.asFloat(), 1.0 + want);
    // Texts, dates and booleans end up here, so expectations must be spelt the way asString writes
    // them, such as "2026-03-02 00:00:00" or "True".
    return f.asString() == expected;
}

// Opens the query, compares the values of `key` (as a sorted list, NULL as "")
// and the checks "key|FIELD|value" (the first row whose key has that value).
void verifyRows(ado::Query& q, const QString& key, QStringList expectedKeys, const QStringList& checks)
{
    // The query must arrive closed, with its text and parameters already set. It is closed again
    // at the end, which lets projectPeriod bind new dates and pass the same query a second time.
    q.open();
    QStringList keys;
    for (q.first(); !q.eof(); q.next())
        keys << q.fieldByName(key).asString();
    // Both lists are sorted as text, so "10" would come before "2" on both sides alike. The order
    // of the rows is thereby not tested, but duplicates are kept: a join that returns a row twice
    // makes the lists differ.
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    for (const QString& check : checks) {
        // Empty parts are kept, so "3|AGENT_NAME|" still yields three parts, the last one empty
        // and meaning NULL. An expected value cannot itself contain the separator, as the check
        // would then have more than three parts.
        const QStringList parts = check.split(QLatin1Char('|'));
        QVERIFY2(parts.size() == 3, qPrintable(check));
        // locate also moves the cursor to the row it finds, and the field read below depends on
        // that position.
        QVERIFY2(q.locate(key, parts[0]), qPrintable(QStringLiteral("no row %1 for %2").arg(parts[0], check)));
        // Tested before the field is read, so that a column missing from the SELECT is reported by
        // name.
        QVERIFY2(q.fieldIndex(parts[1]) >= 0, qPrintable(QStringLiteral("no field ") + parts[1]));
        QString actual;
        QVERIFY2(holds(q.fieldByName(parts[1]), parts[2], &actual),
                 qPrintable(QStringLiteral("%1: got '%2'").arg(check, actual)));
    }
    q.close();
}

// The map keys are parameter names without the colon. The callers put the complete text into the
// query first, since appended conditions bring parameters of their own. A second call with the
// same names replaces the earlier values.
void bindParams(ado::Query& q, const QVariantMap& params)
{
    for (auto it = params.begin(); it != params.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
}

} // namespace

// All tests share one database, one connection and one message script, set up once in
// initTestCase. The expected keys and sums are exact, so a test that adds rows must remove them
// again, as loadModuleMainSqlFollowsTheTable does.
class TestSharedSql : public QObject {
    Q_OBJECT

    ado::ConnectionSettings m_db;
    // Owns the data module; the global DataModule1 only borrows the pointer. Queries made in the
    // tests use its connection and are local to a test, so they are gone before cleanupTestCase
    // releases it.
    std::unique_ptr<TDataModule1> m_dm;
    // InstallMessageScript receives the address of this member, so it has to be uninstalled before
    // the test object goes away. Messages shown during a test collect in its said list.
    TMessageScript m_script;

    // Reads the text with a query of its own and not through LoadModuleMainSql, which gives the
    // tests of that method an independent value to compare with.
    QString storedModuleSql(int moduleId)
    {
        ado::Query q(m_dm->ADOConnection1);
        q.setSql(QStringLiteral("SELECT MAIN_SQL FROM SETTING_MODULE_SQL WHERE ID_MODULE = :ID"));
        q.paramByName(QStringLiteral("ID")).setValue(moduleId);
        q.open();
        // No row for the module gives an empty string. moduleBaseSql treats that as a failure
        // before it builds anything on top of it.
        return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("MAIN_SQL")).asString();
    }

private Q_SLOTS:
    // The order matters: the database must exist before the fixture is loaded, the fixture must be
    // in place before user 1 logs in, and the data module must be connected before the global
    // points to it. A failure here makes Qt Test skip the test functions.
    void initTestCase()
    {
        m_db = testdb::freshDatabase();
        // The fixture is a plain char string with Cyrillic text, hence the explicit decoding from
        // UTF-8. It is loaded under the owner's account, not through the connection the tests use.
        testdb::execAsOwner(m_db.database, QString::fromUtf8(Fixture));
        m_dm = testcore::connectedDataModule(m_db);
        testdb::logInAs(m_dm->ADOConnection1, Me);   // the messages are read by their users only
        // The main windows built in the last two tests are given no data module, so the global has
        // to be set before any of them is created.
        DataModule1 = m_dm.get();
        InstallMessageScript(&m_script);
    }

    // Both globals are cleared before the objects behind them go away, so neither the message
    // script nor DataModule1 is left pointing at something destroyed.
    void cleanupTestCase()
    {
        InstallMessageScript(nullptr);
        DataModule1 = nullptr;
        m_dm.reset();
    }

    // Qt Test calls this before every test function and every data row, so each one starts with an
    // empty message list and the counts of messages are exact.
    void init() { m_script.said.clear(); }

    // Pins the values a newly built TMainWindowSqlTexts starts with: the messenger shows all
    // messages without a period, and the pivot report texts stay empty until something fills them.
    void initialState()
    {
        const TMainWindowSqlTexts t;
        QCOMPARE(t.MessengerSql, t.SqlMessagesAll);
        QVERIFY(!t.MessengerUsePeriod);
        for (const QString& s : t.PivotReportSqlTexts)
            QVERIFY(s.isEmpty());
        // The prelude is an empty string here, yet projectPeriod still puts it in front of its
        // SELECT, so a text added to it later would be run by that test.
        QVERIFY(PeriodPreludeSql.isEmpty());
        // In the source each backslash is doubled; the key itself begins with a single one. The
        // comparison is exact, so a change in spelling or case fails.
        QCOMPARE(SettingsRegistryKey, QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS"));
        QCOMPARE(ContactSelectTypeByStateValue, QStringLiteral("CONTACT_SELECT_TYPE_BY_STATE"));
    }

    // Every shared text, copied and extended the way its readers do, returns the
    // fixture's rows; the stored texts stay as they were.
    void sharedTexts_data()
    {
        // Each row below streams its values in the order of these columns, and Qt Test checks the
        // type of each value against its column. A new column therefore has to be added to every
        // row in the same position.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("checks");

        // Both names are bound to the same user, because the message texts look for the user as
        // recipient and as sender.
        const QVariantMap me{{"ID_MANAGER", Me}, {"ID_MANAGER_SEND", Me}};
        QVariantMap mePeriod = me;
        mePeriod.insert("DAT1", PeriodStart);
        mePeriod.insert("DAT2", PeriodEnd);

        // The stored text has the aggregate but no GROUP BY, so the reader must append one.
        // Manager 1 has tasks 1, 2, 5, 6 and 7: 1, 6 and 7 are open, which gives 3, while 2 and 5
        // are done, which gives 2. Task 7 is in the bin and counts all the same, since nothing
        // here filters the bin.
        QTest::newRow("SqlTaskStats") << "SqlTaskStats"
            << " WHERE LIST_CONTACT_COMPANY.ID_MANAGER = 1 GROUP BY MANAGERS.MANAGER_NAME, "
               "PRIZNAK_CONTACT.DISCRIPTION_PRIZNAK_CONTACT, VID_CONTACT.DISCRIPTION_VID_CONTCT"
            << QVariantMap() << "DISCRIPTION_PRIZNAK_CONTACT" << QStringList{"Открыта", "Выполнена"}
            << QStringList{"Открыта|C|3", "Выполнена|C|2", "Открыта|MANAGER_NAME|Иванов",
                           "Открыта|DISCRIPTION_VID_CONTCT|Звонок"};
        // Payment 2 is an expense, so its 300 and 3 come back negative. Three payments cover the
        // agent's name: payment 1 takes it from counterparty 2, payment 2 has -1 there and uses
        // the listed agent, payment 3 has neither and gives NULL. date_money loses the time 15:30,
        // and payments 4 and 5 show that bin rows are not filtered.
        QTest::newRow("SqlPayments") << "SqlPayments" << "" << QVariantMap() << "ID_MANY"
            << QStringList{"1", "2", "3", "4", "5"}
            << QStringList{"1|SUMM_RESULT_RUB|1000", "2|SUMM_RESULT_RUB|-300", "2|SUMM_RESULT_VALUTA|-3",
                           "1|date_money|2026-03-02 00:00:00", "1|month|03.март", "2|month|01.январь",
                           "1|AGENT_NAME|Бета", "2|AGENT_NAME|Агент Смит", "3|AGENT_NAME|",
                           "1|DEAL_NAME|1;Продажа", "2|DEAL_NAME|", "1|NAME_VALUTA|Доллар США",
                           "1|MANAGER_NAME_CREATOR|Петров", "1|MANAGER_NAME|Иванов", "1|NAME_PROJECT|Проект A",
                           "1|KR_NAME|Наша фирма", "1|HOLDING_NAME|Холдинг А", "1|DOC_COMPANY_NAME|Альфа",
                           "1|DOCUMENTS_NUMBER_DOC|15", "1|TIP_DOCUMENT|Счет", "1|NAPR_MONY|ПРИХОД",
                           "1|DISCRIPTION_SUB_MANY|Проведён", "1|STAT_NAME_MONY|Продажи",
                           "1|NAME_SCHET|Касса USD", "1|DISCRIPT_GROUP_COMPANY|Отдел продаж",
                           "1|COMPANY_NAME|Альфа"};
        QTest::newRow("SqlStockDocs") << "SqlStockDocs" << "" << QVariantMap() << "ID_LIST_STOCK_DOC"
            << QStringList{"1", "2", "3", "4"}
            << QStringList{"1|SUMM_FULL|480", "1|SUMM_DISCAUNT|20", "2|SUMM_FULL|100", "1|DOC_ENTITY_NAME|Расход",
                           "3|DOC_ENTITY_NAME|Приход", "1|STOCK1_NAME|Основной", "1|STOCK2_NAME|Второй",
                           "2|STOCK2_NAME|", "1|DOC_STATE_NAME|Проведён", "1|DOC_TYPE_NAME|Отгрузка",
                           "1|COLOR_SCHLURER|65280", "1|MANAGER_NAME|Иванов", "3|COMPANY_NAME|Бета"};
        QTest::newRow("SqlStockDocGoods") << "SqlStockDocGoods" << "" << QVariantMap() << "ID_LIST_STOCK_DOC_TOVAR"
            << QStringList{"1", "2", "3", "4", "5", "6"}
            << QStringList{"1|NUMBER_DOC|Счет 15", "1|ED_IZM_TOVAR|шт", "5|ED_IZM_TOVAR|",
                           "5|STOCK_DOC_TYPE_NAME|Поступление", "1|STOCK_DOC_STATE_NAME|Проведён",
                           "1|DATE_DOC|2026-03-05 00:00:00", "1|COMPANY_NAME|Альфа", "5|MANAGER_NAME|Петров"};
        QTest::newRow("SqlStockGoodsLines") << "SqlStockGoodsLines" << "" << QVariantMap() << "ID_LIST_STOCK_DOC_TOVAR"
            << QStringList{"1", "2", "3", "4", "5", "6"}
            << QStringList{"3|NUMBER_DOC|Счет 15", "1|NUMBER_DOC|", "1|MEASURE_NAME|шт", "5|MANAGER_NAME|Петров",
                           "1|QNT|2"};
        // The weekday starts with its number, counted from Monday: 2 March 2026 gives 1 and 5
        // March gives 4. COUNT_RE_TIME counts history rows, two for task 1 and one for task 3, and
        // must be 0, not NULL, for a task without history.
        QTest::newRow("SqlTasks") << "SqlTasks" << "" << QVariantMap() << "ID_CONTACT"
            << QStringList{"1", "2", "3", "4", "5", "6", "7"}
            << QStringList{"1|dn|1 - понедельник", "2|dn|4 - четверг", "1|COUNT_RE_TIME|2", "3|COUNT_RE_TIME|1",
                           "2|COUNT_RE_TIME|0", "1|DateContact|2026-03-02 00:00:00",
                           "1|DateCreated|2026-02-28 00:00:00", "1|DateSaveContact|", "1|MANAGER_NAME_EXE|Петров",
                           "1|MANAGER_NAME|Иванов", "1|DISCRIPT_GROUP_COMPANY|Отдел продаж",
                           "1|DISCRIPTION_VID_CONTCT|Звонок", "1|DISCRIPTION_PRIZNAK_CONTACT|Открыта",
                           "3|COMPANY_NAME|Бета"};
        // the task list of a period: start at 00:00:00, end at 23:59:59 of the same day
        QTest::newRow("SqlTasks+task period") << "SqlTasks"
            << " WHERE LIST_CONTACT_COMPANY.ID_CONTACT > 0 " + TaskPeriodConditionSql
            << QVariantMap{{"DAT1", PeriodStart}, {"DAT2", PeriodEnd}} << "ID_CONTACT"
            << QStringList{"2", "4"} << QStringList{};
        QTest::newRow("SqlDepartments") << "SqlDepartments" << "" << QVariantMap() << "id_group_company"
            << QStringList{"11"} << QStringList{"11|DISCRIPT_GROUP_COMPANY|Отдел продаж"};
        QTest::newRow("SqlUsers") << "SqlUsers" << "" << QVariantMap() << "ID_MANAGER"
            << QStringList{"1", "2", "3"} << QStringList{"2|MANAGER_NAME|Петров"};
        QTest::newRow("SqlGoodsSold") << "SqlGoodsSold"
            << " WHERE isnull(LIST_STOCK_DOC.TRASH,0) = 0 GROUP BY LIST_TOVAR.DISCRIPTION_TOVAT"
            << QVariantMap() << "PRIM_TOVAR" << QStringList{"Стол", "Стул"}
            << QStringList{"Стол|SHT|3", "Стол|SUMM|280", "Стул|SHT|7", "Стул|SUMM|400"};
        // For document 1 the balance is 1500 - 1000 = 500 and the profit 1000 - 300 = 700.
        // Document 2 has neither a sum nor payments: its balance must be 0 and its profit NULL.
        // The shipped 480 is stock document 1 alone, although 3 and 4 also refer to document 1: 3
        // is a receipt and 4 is in the bin.
        QTest::newRow("SqlDocuments") << "SqlDocuments" << "" << QVariantMap() << "ID_DOC"
            << QStringList{"1", "2", "3"}
            << QStringList{"1|SUMM_PRIHOD|1000", "1|SUMM_RASHOD|300", "1|SUMM_PRIHOD_VAL|10", "1|SALDO_RUR|500",
                           "1|PROFIT_RUR|700", "2|SALDO_RUR|0", "2|PROFIT_RUR|", "1|TIP_DOCUMENT_NA_OSNOV|Договор",
                           "2|TIP_DOCUMENT_NA_OSNOV|", "1|SUMM_SHIPPED_STOCK|480", "1|SUMM_PREPARED_STOCK|100",
                           "1|HOLDING_NAME|Холдинг А", "1|MANAGER_NAME_EXE|Петров", "1|MANAGER_NAME|Иванов",
                           "1|NAME_VALUTA|Российский рубль", "1|PRIZNAK_DOCUMENT|Выставлен",
                           "1|COLOR_SCHLURER|255", "1|DISCRIPT_GROUP_COMPANY|Отдел продаж"};
        // Person 4 is in the bin and is still returned, as are the people without a birth date.
        // The stored text leaves both conditions to its reader.
        QTest::newRow("SqlContactBirthdays") << "SqlContactBirthdays" << "" << QVariantMap() << "ID_CONTACT_MAN"
            << QStringList{"1", "2", "3", "4"}
            << QStringList{"1|DATA_HAPY|1980-03-15 00:00:00", "1|MANAGER_NAME|Иванов", "3|COMPANY_NAME|Бета"};
        QTest::newRow("SqlCompanyBirthdays") << "SqlCompanyBirthdays" << "" << QVariantMap() << "ID_COMPANY"
            << QStringList{"1", "2", "3"}
            << QStringList{"1|DR_COMPANY|1990-05-10 00:00:00", "2|MANAGER_NAME|Петров"};
        // a message at 23:59:59.5 of the last day counts, the next day's midnight does not
        QTest::newRow("SqlMessagesPeriod") << "SqlMessagesPeriod" << "" << mePeriod << "ID_NOTEPAD_TXT"
            << QStringList{"1", "2", "5"}
            << QStringList{"1|MANAGER_NAME_SENDER|Петров", "1|MANAGER_NAME|Иванов", "1|NAME_LOCAL_MESSAGE|Общее",
                           "2|MANAGER_NAME|Петров", "2|MANAGER_NAME_SENDER|Иванов"};
        // Message 4 goes from user 3 to user 2 and must be missing; the other five have user 1 as
        // sender or recipient. The appended ORDER BY only has to be accepted by the server,
        // because verifyRows sorts the keys.
        QTest::newRow("SqlMessagesAll") << "SqlMessagesAll" << " ORDER BY LIST_NOTEPAD_TXT.DATA_TXT" << me
            << "ID_NOTEPAD_TXT" << QStringList{"1", "2", "3", "5", "6"} << QStringList{"3|MANAGER_NAME_SENDER|Сидоров"};
        // the user's own unread message to another user is not among the user's unread ones
        QTest::newRow("SqlMessagesUnread") << "SqlMessagesUnread" << "" << me << "ID_NOTEPAD_TXT"
            << QStringList{"1"} << QStringList{"1|TEXT_MESSAGE|Привет"};
        // Mailing 2 has no author and must stay in the list with a NULL name, so an inner join to
        // the managers would break this row.
        QTest::newRow("SqlMailings") << "SqlMailings" << "" << QVariantMap() << "ID_LIST_SENDING_EMAILS"
            << QStringList{"1", "2"} << QStringList{"1|MANAGER_NAME|Иванов", "2|MANAGER_NAME|",
                                                    "1|NAME_SENDING|Весенняя акция"};
        // the mailings page passes bare dates
        QTest::newRow("SqlMailings+period") << "SqlMailings" << "WHERE DATA_SENDING BETWEEN :DAT1 AND :DAT2 "
            << QVariantMap{{"DAT1", QDate(2026, 3, 5)}, {"DAT2", QDate(2026, 3, 5)}} << "ID_LIST_SENDING_EMAILS"
            << QStringList{"1"} << QStringList{};
        // project 1: (1 done task + 1 final step without tasks) * 100 / (2 tasks + 1 step without tasks)
        QTest::newRow("SqlProjectSteps") << "SqlProjectSteps" << "" << QVariantMap() << "ID_LIST_STEP_PROGECT_COMPANY"
            << QStringList{"1", "2", "3"}
            << QStringList{"1|SUM_PR|66", "2|SUM_PR|66", "3|SUM_PR|0", "1|USE_N_PP|False", "3|USE_N_PP|True",
                           "1|color_status|clGreen", "1|COLOR_SCHLURER_MARKER|255", "2|COLOR_SCHLURER_MARKER|",
                           "2|MANAGER_NAME|Петров", "1|COMPANY_NAME|Альфа", "1|NAME_PROJECT|Проект A",
                           "1|ID_MANAGER_VED|1", "3|ID_COMPANY|2"};
        // Counterparty 1 has three requisites rows, two of them marked as default, yet it must
        // come back once and with the first default one, "ООО Альфа". Its phones and addresses are
        // joined into single texts for the same reason: one row per counterparty.
        QTest::newRow("SqlCompaniesFull") << "SqlCompaniesFull" << "" << QVariantMap() << "ID_COMPANY"
            << QStringList{"1", "2", "3"}
            << QStringList{"1|TELEPHONS|111, 222", "1|E_MAILS|a@x.ru, p@x.ru", "2|TELEPHONS|", "2|E_MAILS|",
                           "1|FULL_NAME|ООО Альфа", "2|FULL_NAME|", "1|HOLDING_NAME|Холдинг А", "1|CATEGORY|VIP",
                           "1|STATUS_COMPANY|Активный", "1|PRIZNAK_YUR_FIZ|Юр. лицо", "1|DISCRIPTION|Клиент",
                           "1|MANAGER_NAME|Иванов", "1|DISCRIPT_GROUP_COMPANY|Отдел продаж"};
        // The empty key is counterparty 3, which has no contact person but keeps its row.
        // TELEPHONE is the person's own number, 222 for person 1, while TELEPHONS lists all
        // numbers of the counterparty.
        QTest::newRow("SqlCompaniesContacts") << "SqlCompaniesContacts" << "" << QVariantMap() << "ID_CONTACT_MAN"
            << QStringList{"1", "2", "3", "4", ""}
            << QStringList{"1|TELEPHONE|222", "1|FAX|Мобильный", "1|email|p@x.ru", "2|TELEPHONE|",
                           "1|STATUS_CONTACT_MAN|Работает", "1|TELEPHONS|111, 222", "1|CONTACT_MAN_NAME|Пётр Альфин",
                           "3|COMPANY_NAME|Бета", "1|HOLDING_NAME|Холдинг А"};
        // Counterparty 1 appears once per address. Counterparties 2 and 3 have none and appear
        // once each with a NULL key, which is why the empty key is expected twice.
        QTest::newRow("SqlCompaniesAddresses") << "SqlCompaniesAddresses" << "" << QVariantMap()
            << "ID_LIST_ADD_ADDRESS_COMPANY" << QStringList{"1", "2", "", ""}
            << QStringList{"1|TIP_ADDRESS|Юридический", "2|TIP_ADDRESS|Фактический", "1|COMPANY_NAME|Альфа",
                           "1|ADD_ADDRESS_COMPANY|Москва, ул. Ленина 1", "1|FULL_NAME|ООО Альфа",
                           "1|E_MAILS|a@x.ru, p@x.ru", "1|CATEGORY|VIP"};
        // The document column joins type and number with a number sign, "Счет №15", and must be
        // wholly NULL for a file without a document, not a text with blanks in it.
        QTest::newRow("SqlAttachedFiles") << "SqlAttachedFiles" << "" << QVariantMap() << "ID_LIST_ATACH_DOC"
            << QStringList{"1", "2", "3", "4"}
            << QStringList{"1|DOC|Счет №15", "2|DOC|", "1|MANAGER_NAME|Иванов", "2|COMPANY_NAME|Бета",
                           "1|FILE_NAME_ATACH|счет.pdf"};
    }

    void sharedTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, appended);
        QFETCH(QVariantMap, params);
        QFETCH(QString, key);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, checks);

        // A local object, so a changed text in one data row cannot reach another.
        const TMainWindowSqlTexts texts;
        const QString stored = textOf(texts, name);
        QVERIFY(!stored.isEmpty());

        for (int run = 0; run < 2; ++run) {   // a second reader starts from the same text
            ado::Query q(m_dm->ADOConnection1);
            // Follows the readers' steps: clear the list, add the shared text, add the condition
            // as a further line. The extension goes into the query's own text, and the check after
            // the loop proves that the shared member did not change with it.
            q.SQL().clear();
            q.SQL().add(textOf(texts, name));
            q.SQL().add(appended);
            bindParams(q, params);
            verifyRows(q, key, keys, checks);
        }
        QCOMPARE(textOf(texts, name), stored);
        // Compares with a freshly built object too, so a run that altered some common source of
        // the texts would also be noticed.
        QCOMPARE(stored, textOf(TMainWindowSqlTexts(), name));
    }

    // The period conditions keep rows overlapping the period; a row beginning at
    // 23:59:59.5 of the last day is inside, one beginning at the next midnight is not.
    void projectPeriod()
    {
        ado::Query q(m_dm->ADOConnection1);
        // "WHERE 1 = 1" is there for the condition to continue, because the condition is written
        // to be appended to an existing WHERE.
        q.setSql(PeriodPreludeSql + QStringLiteral("SELECT LIST_PROJECT_COMPANY.* FROM LIST_PROJECT_COMPANY WHERE 1 = 1 ")
                 + ProjectPeriodConditionSql);
        bindParams(q, {{"DAT1", PeriodStart}, {"DAT2", PeriodEnd}});
        // Project 1 spans the day, and project 3 begins at 23:59:59.5 on it. Project 4 begins at
        // the next midnight and project 2 in April, so both are out. Project 5 is in the bin but
        // counts, since this condition looks at dates only.
        verifyRows(q, QStringLiteral("ID_LIST_PROJECT_COMPANY"), {"1", "3", "5"}, {});

        // a period that lies wholly inside a project's interval
        bindParams(q, {{"DAT1", QDateTime(QDate(2026, 4, 10), QTime(0, 0))},
                       {"DAT2", QDateTime(QDate(2026, 4, 11), QTime(23, 59, 59))}});
        // Project 2 runs from 1 to 30 April and neither begins nor ends on 10 or 11 April. A
        // condition that tested only the start or the end date against the period would miss it.
        verifyRows(q, QStringLiteral("ID_LIST_PROJECT_COMPANY"), {"2"}, {});
    }

    // Server functions and views, one expression each.
    void functions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");   // "" = NULL

        // The function protects divisors: 0 becomes 1 and other values pass through. The rows
        // below also cover numeric input and the type of the result.
        QTest::newRow("OneIfZero 0") << "dbo.OneIfZero(0)" << "1";
        QTest::newRow("OneIfZero 7") << "dbo.OneIfZero(7)" << "7";
        QTest::newRow("OneIfZero numeric 0") << "dbo.OneIfZero(0::numeric)" << "1";
        // 7 / 2 gives 3 only if the function hands back an integer for an integer. A numeric
        // result would turn this into 3.5 and change the percentages that rely on truncation.
        QTest::newRow("OneIfZero keeps integer division") << "7 / dbo.OneIfZero(2)" << "3";
        // count(*) over no rows is 0, so the divisor becomes 1 and the result is 5 * 100 / 1 = 500
        // instead of a division error.
        QTest::newRow("OneIfZero of an empty count")
            << "(SELECT 5 * 100 / dbo.OneIfZero(count(*)) FROM LIST_HOLDING WHERE false)" << "500";
        // The server has to evaluate the function for each call. Declared as stable or immutable,
        // two calls in one statement could be folded into one value and the comparison would be
        // false.
        QTest::newRow("newid differs per call") << "dbo.newid() <> dbo.newid()" << "True";
        QTest::newRow("newid text") << "length(NEWID()::text)" << "36";
        QTest::newRow("all phones") << "dbo.GET_ALL_TELEPHONE_1C(1)" << "111, 222";
        // A stored but empty phone must give NULL, the same as no phone at all, and not an empty
        // string or a stray comma.
        QTest::newRow("all phones, only an empty one") << "dbo.GET_ALL_TELEPHONE_1C(2)" << "";
        QTest::newRow("all phones, none") << "dbo.GET_ALL_TELEPHONE_1C(99)" << "";
        QTest::newRow("all e-mails") << "dbo.GET_ALL_EMAIL_1C(1)" << "a@x.ru, p@x.ru";
        QTest::newRow("all e-mails, none") << "dbo.GET_ALL_EMAIL_1C(2)" << "";
        // The first argument is a counterparty, the second an entry of the agents' list. In these
        // rows -1 and 0 match nothing in either table, so the third row returns NULL.
        QTest::newRow("agent: counterparty") << "dbo.GET_AGENT_NAME(2, -1)" << "Бета";
        QTest::newRow("agent: listed") << "dbo.GET_AGENT_NAME(-1, 1)" << "Агент Смит";
        QTest::newRow("agent: none") << "dbo.GET_AGENT_NAME(-1, 0)" << "";
        QTest::newRow("stock sum, kit component excluded") << "dbo.GET_SUM_LIST_STOCK(1)" << "480";
        QTest::newRow("stock sum, no discount") << "dbo.GET_SUM_LIST_STOCK(2)" << "100";
        // Totals of a document without lines must be 0 and not the NULL that a plain sum() gives
        // over no rows, since callers calculate with them.
        QTest::newRow("stock sum, no lines") << "dbo.GET_SUM_LIST_STOCK(99)" << "0";
        QTest::newRow("stock discount") << "dbo.GET_SUM_DISCAUT_LIST_STOCK(1)" << "20";
        QTest::newRow("stock discount, none") << "dbo.GET_SUM_DISCAUT_LIST_STOCK(2)" << "0";
        QTest::newRow("reschedules") << "dbo.GET_COUNT_RETIME_CONTACT(1)" << "2";
        QTest::newRow("reschedules, none") << "dbo.GET_COUNT_RETIME_CONTACT(2)" << "0";
        QTest::newRow("base document type") << "dbo.GET_TIP_DOC_NA_OSNOV(2)" << "Договор";
        QTest::newRow("base document type, none") << "dbo.GET_TIP_DOC_NA_OSNOV(NULL)" << "";
        // completed, outside the bin: payment 3 waits, payment 4 is in the bin
        QTest::newRow("document income") << "dbo.GET_SUM_ITOG_PR_DOC(1)" << "1000";
        // Payment 2 is the only expense of document 1. The result is positive here; the minus sign
        // belongs to the SUMM_RESULT columns of SqlPayments.
        QTest::newRow("document expense") << "dbo.GET_SUM_ITOG_RA_DOC(1)" << "300";
        QTest::newRow("document income in currency") << "dbo.GET_SUM_VAL_ITOG_PR_DOC(1)" << "10";
        QTest::newRow("document income, none") << "dbo.GET_SUM_ITOG_PR_DOC(2)" << "0";
        QTest::newRow("balance") << "dbo.GET_SALDO_DOC(1500, 1000)" << "500";
        // A NULL argument counts as 0 on either side: 0 - 100 gives -100, and in the next row 100
        // - 0 gives 100.
        QTest::newRow("balance without sum") << "dbo.GET_SALDO_DOC(NULL, 100)" << "-100";
        QTest::newRow("balance without payments") << "dbo.GET_SALDO_DOC(100, NULL)" << "100";
        // The second argument is the state of the stock document. State 2 finds stock document 1
        // with 480, state 1 finds stock document 2 with 100.
        QTest::newRow("shipped stock") << "dbo.GET_STOC_DOC_FROM_DOC(1, 2)" << "480";
        QTest::newRow("prepared stock") << "dbo.GET_STOC_DOC_FROM_DOC(1, 1)" << "100";
        QTest::newRow("shipped stock, none") << "dbo.GET_STOC_DOC_FROM_DOC(2, 2)" << "0";
        QTest::newRow("agent of a counterparty") << "dbo.GET_AGENT(2)" << "Бета";
        QTest::newRow("agent of a counterparty, none") << "dbo.GET_AGENT(NULL)" << "";
        // Counterparty 1 has completed tasks 2 and 5, and the later one starts on 2 April.
        QTest::newRow("last completed task") << "dbo.GET_LAST_FINAL_CONTACT(1)" << "2026-04-02 10:00:00";
        // Task 7 is open and starts a day later, on 4 April, but it is in the bin, so task 6 is
        // the answer.
        QTest::newRow("last planned task") << "dbo.GET_LAST_PLAN_CONTACT(1)" << "2026-04-03 10:00:00";
        QTest::newRow("last planned task of another counterparty") << "dbo.GET_LAST_PLAN_CONTACT(2)" << "2026-02-20 09:00:00";
        // Planned minus completed: 3 April less 2 April is 1.
        QTest::newRow("days between tasks") << "dbo.GET_DAY_BETWEEN_CONTACT(1)" << "1";
        // The only open task of counterparty 2 starts on 20 February and its completed one on 6
        // March, so the difference is negative: 8 days to the end of February and 6 in March make
        // -14.
        QTest::newRow("days between tasks, completed later") << "dbo.GET_DAY_BETWEEN_CONTACT(2)" << "-14";
        QTest::newRow("days between tasks, no task") << "dbo.GET_DAY_BETWEEN_CONTACT(3)" << "";
        QTest::newRow("main phone") << "dbo.GET_MAIN_PHONE(1)" << "111";
        // Counterparty 2 has a phone, but its main mark is NULL. The function must not fall back
        // to an unmarked number.
        QTest::newRow("main phone, none marked") << "dbo.GET_MAIN_PHONE(2)" << "";
        // Step 1 is final and has no tasks, step 2 has task 5 done and task 6 open: 2 * 100 / 3 is
        // 66 in integer division. Task 7 is in the bin; if it counted, the result would be 2 * 100
        // / 4 = 50.
        QTest::newRow("project completion") << "dbo.GET_SUM_PR_PROCESS(1)" << "66";
        QTest::newRow("project completion, open step") << "dbo.GET_SUM_PR_PROCESS(2)" << "0";
        // Project 3 has neither steps nor tasks, so the number of parts to divide by is 0. The
        // function must return 0 here and not raise an error.
        QTest::newRow("project completion, nothing") << "dbo.GET_SUM_PR_PROCESS(3)" << "0";
        // Of the payments only 1 and 2 belong to project 1, one income and one expense, which
        // gives the 1000 and 300 here and the 10 and 3 in currency.
        QTest::newRow("project income") << "dbo.GET_SUM_ITOG_PRIHOD_PROCESS(1)" << "1000";
        QTest::newRow("project income in currency") << "dbo.GET_SUM_VAL_ITOG_PRIHOD_PROCESS(1)" << "10";
        QTest::newRow("project expense") << "dbo.GET_SUM_ITOG_RASHOD_PROCESS(1)" << "300";
        QTest::newRow("project expense in currency") << "dbo.GET_SUM_VAL_ITOG_RASHOD_PROCESS(1)" << "3";
        QTest::newRow("project income, none") << "dbo.GET_SUM_ITOG_PRIHOD_PROCESS(2)" << "0";
        // The subquery is used as a single value, so the server would raise an error if the view
        // returned both default rows of counterparty 1.
        QTest::newRow("default requisites: first default row")
            << "(SELECT FULL_NAME FROM VIEW_LIST_REQUIS_COMPANY_DEF WHERE ID_COMPANY = 1)" << "ООО Альфа";
        // Only counterparty 1 has requisites marked as default. Its second default row and its old
        // one must not add to the count.
        QTest::newRow("default requisites: one row per counterparty")
            << "(SELECT count(*) FROM VIEW_LIST_REQUIS_COMPANY_DEF)" << "1";
        QTest::newRow("message authors") << "(SELECT MANAGER_NAME FROM MANAGER_SENDER_NOTEPAD WHERE ID_MANAGER = 2)"
                                         << "Петров";
    }

    void functions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        ado::Query q(m_dm->ADOConnection1);
        // The alias gives the column a fixed name whatever the expression is, and the check below
        // reads it by that name.
        q.setSql(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS V"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QString actual;
        QVERIFY2(holds(q.fieldByName(QStringLiteral("V")), expected, &actual), qPrintable(actual));
    }

    // Each module's base SELECT as stored, alone and with what its callers append:
    // the read filter of a group that reads everything, the filter of a group that
    // reads its own counterparties' rows and its own and executed rows, and the
    // pages' own conditions.
    void moduleBaseSql_data()
    {
        // The module number picks the stored text in SETTING_MODULE_SQL and, when a group is
        // given, the read filter appended to it. The order of the columns is again the order of
        // the values in each row.
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("group");          // 0 = no read filter
        QTest::addColumn<QString>("appended");   // "%FILTER1%" = the counterparties' read filter
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("checks");

        const QVariantMap none;
        // The appended text begins with AND, so the stored text of module 0 must already end
        // inside a WHERE clause. For the other modules the read filter opens that clause, or the
        // page's own text does for module 12.
        QTest::newRow("0 contact persons") << 0 << 0 << " AND (LIST_CONTACT_MAN.ID_COMPANY = :ID_COMPANY) "
            << QVariantMap{{"ID_COMPANY", 1}} << "ID_CONTACT_MAN" << QStringList{"1", "2"}
            << QStringList{"1|CONTACT_MAN_NAME|Пётр Альфин"};
        // Person 4 of counterparty 2 is in the bin and missing from the result although no read
        // filter is applied, so the stored text of this module leaves the bin out itself.
        QTest::newRow("0 contact persons, bin left out") << 0 << 0 << " AND (LIST_CONTACT_MAN.ID_COMPANY = :ID_COMPANY) "
            << QVariantMap{{"ID_COMPANY", 2}} << "ID_CONTACT_MAN" << QStringList{"3"} << QStringList{};

        // Shared by the next two rows, so it may name only counterparties 1 and 2: the read filter
        // removes counterparty 3, and a check on a missing key fails.
        const QStringList companyChecks{"1|LAST_FINAL|2026-04-02 10:00:00", "1|LAST_PLAN|2026-04-03 10:00:00",
                                        "1|BETWEEN_DAY|1", "2|BETWEEN_DAY|-14", "1|AGENT|Бета", "1|MAIN_PHONE|111",
                                        "1|HOLDING_NAME|Холдинг А", "1|COLOR_SCHLURER_MARKER|255",
                                        "1|MANAGER_NAME|Иванов", "1|ID_CH_VID|True", "1|DISCRIPTION|Клиент",
                                        "1|COLOR_STATUS|clRed", "1|DISCRIPT_GROUP_COMPANY|Отдел продаж"};
        QTest::newRow("1 counterparties") << 1 << 0 << "" << none << "ID_COMPANY" << QStringList{"1", "2", "3"}
                                          << companyChecks;
        // The only difference from the row above is the filter of a group that reads everything,
        // and it takes out counterparty 3. The filter is thus what hides the bin in this module.
        QTest::newRow("1 counterparties, all") << 1 << AllGroup << "" << none << "ID_COMPANY"
                                               << QStringList{"1", "2"} << companyChecks;
        // The parameter belongs to the appended condition of the page; the other "own" rows below,
        // apart from the files of module 12, bind no user at all because the filter is built for a
        // given user.
        QTest::newRow("1 counterparties, own") << 1 << OwnGroup << "\tand COMPANY.ID_MANAGER = :ID_MANAGER"
            << QVariantMap{{"ID_MANAGER", Me}} << "ID_COMPANY" << QStringList{"1"} << QStringList{};

        // IS_EXISTS_FILE is True for task 1 because attached file 1 refers to it.
        // MANAGER_NAME_COMP is the manager of the counterparty, not of the task: for task 4 it is
        // Петров even though Иванов carries the task out.
        const QStringList taskChecks{"1|MANAGER_NAME|Иванов", "1|MANAGER_NAME_EXE|Петров",
                                     "1|MANAGER_NAME_COMP|Иванов", "4|MANAGER_NAME_COMP|Петров",
                                     "1|COUNT_RE_TIME|2", "1|IS_EXISTS_FILE|True", "2|IS_EXISTS_FILE|False",
                                     "5|STEPS_PROGECT|Работа", "5|STEPS_N_PP|2", "5|NAME_PROJECT|Проект A",
                                     "1|STEPS_PROGECT|", "1|AGENT|Бета", "1|COMPANY_NAME|Альфа",
                                     "1|DISCRIPT_GROUP_COMPANY|Отдел продаж"};
        QTest::newRow("2 tasks") << 2 << 0 << "" << none << "ID_CONTACT"
                                 << QStringList{"1", "2", "3", "4", "5", "6", "7"} << taskChecks;
        QTest::newRow("2 tasks, all") << 2 << AllGroup << "" << none << "ID_CONTACT"
                                      << QStringList{"1", "2", "3", "4", "5", "6"} << taskChecks;
        // Task 4 belongs to counterparty 2 and to manager 2, and is visible only because user 1 is
        // its executor. Task 3 has manager 2 in all three places and drops out.
        QTest::newRow("2 tasks, own") << 2 << OwnGroup << "" << none << "ID_CONTACT"
                                      << QStringList{"1", "2", "4", "5", "6"} << QStringList{};
        // Task 2 starts at 23:59:59.5 and is inside. Task 4 runs from 20 February to 10 March and
        // covers the whole day, so it counts too, while task 3 starts at the next midnight.
        QTest::newRow("2 tasks, all, period") << 2 << AllGroup << TaskPeriodConditionSql
            << QVariantMap{{"DAT1", PeriodStart}, {"DAT2", PeriodEnd}} << "ID_CONTACT" << QStringList{"2", "4"}
            << QStringList{};
        // Because isnull turns a missing step into 0, binding 0 would select the tasks of the
        // project that belong to no step. With step 2 the fixture has tasks 5, 6 and 7, and the
        // read filter removes 7. PostgreSQL has no built-in isnull with two arguments, so the
        // database or the query layer must supply it.
        QTest::newRow("2 tasks of a project step") << 2 << AllGroup
            << " AND (LIST_CONTACT_COMPANY.ID_LIST_PROJECT_COMPANY =:ID_LIST_PROJECT_COMPANY)  AND "
               "(isnull(LIST_CONTACT_COMPANY.ID_LIST_STEP_PROGECT_COMPANY,0) =:ID_LIST_STEP_PROGECT_COMPANY) "
            << QVariantMap{{"ID_LIST_PROJECT_COMPANY", 1}, {"ID_LIST_STEP_PROGECT_COMPANY", 2}} << "ID_CONTACT"
            << QStringList{"5", "6"} << QStringList{};

        // ID_COMPANY_PRIZNAK joins two ids with a semicolon, the counterparty first: project 1
        // gives "1;1" and project 2 gives "2;1". The sums agree with the project functions tested
        // in functions_data.
        const QStringList projectChecks{"1|SUM_PR|66", "1|SUMM_PRIHOD|1000", "1|SUMM_RASHOD|300",
                                        "1|SUMM_PRIHOD_VAL|10", "1|SUMM_RASHOD_VAL|3", "1|ID_COMPANY_PRIZNAK|1;1",
                                        "2|ID_COMPANY_PRIZNAK|2;1", "1|MANAGER_NAME_VED|Иванов",
                                        "1|MANAGER_NAME_CREATOR|Иванов", "2|MANAGER_NAME|Петров",
                                        "1|NAME_PROJECT|Проект A", "1|PRIZNAK_PROJECT|В работе", "1|ID_CATEGORY|31",
                                        "1|AGENT|Бета", "1|COMPANY_NAME|Альфа"};
        QTest::newRow("3 projects") << 3 << 0 << "" << none << "ID_LIST_PROJECT_COMPANY"
                                    << QStringList{"1", "2", "3", "4", "5"} << projectChecks;
        QTest::newRow("3 projects, all") << 3 << AllGroup << "" << none << "ID_LIST_PROJECT_COMPANY"
                                         << QStringList{"1", "2", "3", "4"} << projectChecks;
        // Only project 1 is left. Projects 2, 3 and 4 belong to counterparty 2 and manager 2, and
        // project 5 is in the bin.
        QTest::newRow("3 projects, own") << 3 << OwnGroup << "" << none << "ID_LIST_PROJECT_COMPANY"
                                         << QStringList{"1"} << QStringList{};
        // The same condition returned project 5 as well in projectPeriod; here the read filter has
        // already removed it as a bin row.
        QTest::newRow("3 projects, all, period") << 3 << AllGroup << ProjectPeriodConditionSql
            << QVariantMap{{"DAT1", PeriodStart}, {"DAT2", PeriodEnd}} << "ID_LIST_PROJECT_COMPANY"
            << QStringList{"1", "3"} << QStringList{};

        // The balance in currency subtracts the currency income from the same document sum: 1500 -
        // 10 = 1490. The currency names are not part of the fixture, so they must come with the
        // fresh database.
        const QStringList documentChecks{"1|SALDO_RUR|500", "1|SALDO_VAL|1490", "1|SUMM_PRIHOD|1000",
                                         "1|SUMM_PRIHOD_VAL|10", "1|TIP_DOCUMENT_NA_OSNOV|Договор",
                                         "1|NAME_PROJECT|Проект A", "2|NAME_PROJECT|", "1|KR_NAME|Наша фирма",
                                         "1|MANAGER_NAME_EXE|Петров", "1|NAME_VALUTA|Российский рубль",
                                         "1|COLOR_SCHLURER|255", "1|ID_CATEGORY|31"};
        QTest::newRow("4 documents") << 4 << 0 << "" << none << "ID_DOC" << QStringList{"1", "2", "3"}
                                     << documentChecks;
        // Document 2 is dated 1 February and lies outside the period; document 3 fits the dates
        // but its counterparty is in the bin. The list of checks is cut to the first three, which
        // all concern document 1.
        QTest::newRow("4 documents, all, period") << 4 << AllGroup
            << " AND LIST_DOCUMENTS.DATA_DOC between :DAT1 and :DAT2 "
            << QVariantMap{{"DAT1", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}, {"DAT2", PeriodEnd}} << "ID_DOC"
            << QStringList{"1"} << documentChecks.mid(0, 3);
        QTest::newRow("4 documents, own") << 4 << OwnGroup << "" << none << "ID_DOC" << QStringList{"1", "2"}
                                          << QStringList{};

        // The month is the bare name here, "март", whereas SqlPayments puts the number in front,
        // "03.март". The manager of the counterparty has its own column, MANAGER_NAME_COMPANY.
        const QStringList paymentChecks{"1|AGENT_NAME|Бета", "2|AGENT_NAME|Агент Смит", "1|month|март",
                                        "2|month|январь", "1|NAME_VALUTA|Доллар США", "1|NUMBER_DOCUMENT|15",
                                        "1|DATA_DOCUMENT|2026-03-03 00:00:00", "1|MANAGER_NAME_CREATOR|Петров",
                                        "1|MANAGER_NAME_COMPANY|Иванов", "1|NAME_PROJECT|Проект A",
                                        "1|KR_NAME|Наша фирма", "1|NAPR_MONY|ПРИХОД", "1|color_status|clGreen"};
        QTest::newRow("5 payments") << 5 << 0 << "" << none << "ID_MANY" << QStringList{"1", "2", "3", "4", "5"}
                                    << paymentChecks;
        // Payments 1, 3, 4 and 5 are incomes, but 4 is in the bin and 5 belongs to a counterparty
        // that is. Only the first check is passed on, because the second one looks for payment 2,
        // which is an expense.
        QTest::newRow("5 payments, all, incomes") << 5 << AllGroup << " AND ID_NAPR = 1 " << none << "ID_MANY"
                                                  << QStringList{"1", "3"} << paymentChecks.mid(0, 1);
        // Payment 3 belongs to an own counterparty too, but its sub-status is 2, so the page's
        // condition removes it.
        QTest::newRow("5 payments, own") << 5 << OwnGroup << " AND LIST_MANYS.ID_SUB_PRIZNAK_MANY = 1 " << none
                                         << "ID_MANY" << QStringList{"1", "2"} << QStringList{};

        // DATA_DOC is the date of the document that the stock document refers to, 3 March, and not
        // the stock document's own date of 5 March, which the period row below filters by.
        const QStringList stockChecks{"1|SUMM_FULL|480", "1|SUMM_DISCAUNT|20", "1|SUPPLIER_NAME|Бета",
                                      "1|NUMBER_DOC_FULL|Счет 15", "1|STOCK_NAME|Основной", "1|STOCK_NAME2|Второй",
                                      "1|DOC_STATE_NAME|Проведён", "1|COLOR_SCHLURER|65280",
                                      "1|MANAGER_NAME_ADD|Иванов", "1|DATA_DOC|2026-03-03 00:00:00",
                                      "3|COMPANY_NAME|Бета"};
        QTest::newRow("6 stock documents") << 6 << 0 << "" << none << "ID_LIST_STOCK_DOC"
                                           << QStringList{"1", "2", "3", "4"} << stockChecks;
        QTest::newRow("6 stock documents, all, period") << 6 << AllGroup
            << " AND (LIST_STOCK_DOC.DATE_DOC between :DAT1 and :DAT2) "
            << QVariantMap{{"DAT1", PeriodStart}, {"DAT2", QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59))}}
            << "ID_LIST_STOCK_DOC" << QStringList{"1", "2", "3"} << stockChecks;
        // Stock document 3 has counterparty 2 and manager 2 and is left out. Document 4 would be
        // the user's own, but is in the bin.
        QTest::newRow("6 stock documents, own") << 6 << OwnGroup << "" << none << "ID_LIST_STOCK_DOC"
                                                << QStringList{"1", "2"} << QStringList{};
        // the goods search of the keyword window selects documents by their lines
        QTest::newRow("6 stock documents, by goods") << 6 << AllGroup
            << " AND ID_LIST_STOCK_DOC in (select distinct ID_LIST_STOCK_DOC from (%GOODS%) as s where "
               "MEASURE_NAME LIKE :GOODS_TEXT)"
            << QVariantMap{{"GOODS_TEXT", "%шт%"}} << "ID_LIST_STOCK_DOC" << QStringList{"1", "2"} << QStringList{};

        // the attached files page opens the WHERE clause itself
        const QString filesCondition = QStringLiteral(
            " WHERE (LIST_ATACH_DOCUMENTS.TRASH = 0 OR LIST_ATACH_DOCUMENTS.TRASH IS NULL) AND "
            "(LIST_ATACH_DOCUMENTS.ID_COMPANY IN (SELECT ID_COMPANY FROM COMPANY  %FILTER1% OR "
            "(LIST_ATACH_DOCUMENTS.ID_MANAGER_CREATOR = :ID_MANAGER) )) AND (DATA_ATACH_DOC BETWEEN :DAT1 AND :DAT2) ");
        // The user is bound for every group: the condition always contains :ID_MANAGER, which lets
        // users see files they attached themselves. For this module the rights come only from the
        // counterparties' filter.
        const QVariantMap filesParams{{"ID_MANAGER", Me}, {"DAT1", PeriodStart}, {"DAT2", PeriodEnd}};
        QTest::newRow("12 attached files") << 12 << 0 << "" << none << "ID_LIST_ATACH_DOC"
            << QStringList{"1", "2", "3", "4"}
            << QStringList{"1|DOC|Счет №15", "2|DOC|", "1|COMPANY_NAME|Альфа", "1|MANAGER_NAME|Иванов",
                           "1|COLOR_SCHLURER|255", "1|ID_LIST_ATACH_DOC2|", "1|COLOR_SCHLURER_MARKER|"};
        // File 3 is in the bin itself. File 4 is not, but its counterparty 3 is, and it was
        // attached by user 2, so neither side of the OR lets it through.
        QTest::newRow("12 attached files, all") << 12 << AllGroup << filesCondition << filesParams
                                                << "ID_LIST_ATACH_DOC" << QStringList{"1", "2"} << QStringList{};
        // File 2 belongs to counterparty 2 and was attached by user 2, so the restricted group
        // loses it as well.
        QTest::newRow("12 attached files, own") << 12 << OwnGroup << filesCondition << filesParams
                                                << "ID_LIST_ATACH_DOC" << QStringList{"1"} << QStringList{};

        // EMAIL is the address stored under ID_EMAIL, here number 2, which belongs to contact
        // person 1. Message 2 has neither address nor person and must still be listed.
        const QStringList mailChecks{"1|EMAIL|p@x.ru", "1|CONTACT_MAN_NAME|Пётр Альфин", "1|COMPANY_NAME|Альфа",
                                     "2|MANAGER_NAME|Петров"};
        QTest::newRow("13 e-mail messages") << 13 << 0 << "" << none << "ID_LIST_MSOUTLOOK_MESSAGES"
                                            << QStringList{"1", "2", "3"} << mailChecks;
        // Message 3 has the same counterparty and direction as message 1, so only the bin
        // condition of the read filter separates them.
        QTest::newRow("13 e-mail messages, all, received") << 13 << AllGroup
            << " AND (LIST_MSOUTLOOK_MESSAGES.ID_COMPANY = :ID_COMPANY AND DIRECTION = 1) "
            << QVariantMap{{"ID_COMPANY", 1}} << "ID_LIST_MSOUTLOOK_MESSAGES" << QStringList{"1"} << mailChecks.mid(0, 3);
        QTest::newRow("13 e-mail messages, own") << 13 << OwnGroup << "" << none << "ID_LIST_MSOUTLOOK_MESSAGES"
                                                 << QStringList{"1"} << QStringList{};

        // The status names "Открыта" and "Оплачена" are not inserted by the fixture, so they have
        // to come from the fresh database or from the stored text itself.
        const QStringList dealChecks{"1|COMPANY_NAME|Альфа", "1|COMPANY_TYPE|Клиент", "1|COMPANY_STATE|Активный",
                                     "1|COMPANY_CATEGORY|VIP", "1|MANAGER_NAME|Иванов", "1|MANAGER_NAME_ADD|Петров",
                                     "1|DISCRIPT_GROUP_COMPANY|Отдел продаж", "1|STATUS_DEAL|Открыта",
                                     "2|STATUS_DEAL|Оплачена", "1|TYPE_DEAL|Продажа"};
        QTest::newRow("20 deals") << 20 << 0 << "" << none << "ID_DEAL" << QStringList{"1", "2", "3", "4"}
                                  << dealChecks;
        // The first eight checks all concern deal 1. The ninth looks for deal 2, which belongs to
        // another counterparty and is filtered out here.
        QTest::newRow("20 deals, all, of a counterparty") << 20 << AllGroup << " AND LIST_DEAL.ID_COMPANY = :ID_COMPANY "
            << QVariantMap{{"ID_COMPANY", 1}} << "ID_DEAL" << QStringList{"1"} << dealChecks.mid(0, 8);
        QTest::newRow("20 deals, own") << 20 << OwnGroup << "" << none << "ID_DEAL" << QStringList{"1"}
                                       << QStringList{};
    }

    void moduleBaseSql()
    {
        QFETCH(int, module);
        QFETCH(int, group);
        QFETCH(QString, appended);
        QFETCH(QVariantMap, params);
        QFETCH(QString, key);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, checks);

        const QString base = storedModuleSql(module);
        // Stops here when a module has no stored text; otherwise the filter and condition alone
        // would be run and end in a confusing syntax error.
        QVERIFY(!base.isEmpty());
        // The filter replaces the placeholder inside the subselect on COMPANY, where it supplies
        // the WHERE that the following OR continues. It is the filter of module 1 whatever module
        // is tested.
        if (appended.contains(QStringLiteral("%FILTER1%")))
            appended.replace(QStringLiteral("%FILTER1%"), m_dm->BuildReadFilter(1, Me, group));
        // Changes only the row that searches by goods. It nests the whole shared text as a derived
        // table, so that text must stay a plain SELECT without a closing semicolon. Lines of
        // documents 1, 2 and 4 have the unit "шт", and the read filter then removes document 4.
        appended.replace(QStringLiteral("%GOODS%"), TMainWindowSqlTexts().SqlStockGoodsLines);

        ado::Query q(m_dm->ADOConnection1);
        q.SQL().add(base);
        // The order is base text, filter, page condition, because the filter opens the WHERE
        // clause that the appended AND continues. Module 12 is left out: its condition brings a
        // WHERE of its own, and a second one would be a syntax error.
        if (group != 0 && module != 12)
            q.SQL().add(m_dm->BuildReadFilter(module, Me, group));
        q.SQL().add(appended);
        bindParams(q, params);
        verifyRows(q, key, keys, checks);
        // Building the filters and running the texts must not show the user any message.
        QVERIFY(m_script.said.empty());
    }

    // A module's text comes back exactly as stored; a missing one is reported on
    // every call and comes back empty; the query is closed after each call.
    void loadModuleMainSql()
    {
        Tfrm_MainWindow window;
        // The query LoadModuleMainSql works with. The test keeps a pointer to it to see that each
        // call leaves it closed, also after a missing module.
        ado::Query* q = m_dm->ADOQuery_SETTINGS_MAIN_SQL_MODULE;

        const QString stored1 = storedModuleSql(1);
        QVERIFY(stored1.startsWith(QStringLiteral("SELECT COMPANY.*")));
        // The stored text ends with a line break, so the exact comparisons below would fail if the
        // method trimmed what it reads.
        QVERIFY(stored1.endsWith(QLatin1Char('\n')));
        // the list that takes the text is marked read-only by the same call
        ado::Query list(m_dm->ADOConnection1);
        QCOMPARE(window.LoadModuleMainSql(1, &list), stored1);
        QCOMPARE(list.readOnlyText(), QStringLiteral("SETTING_MODULE_SQL.MAIN_SQL (модуль 1)"));
        QVERIFY(!q->active());
        QVERIFY(m_script.said.empty());

        // The same list is passed again, so its read-only note must be replaced by that of module
        // 20 and not keep or add to the earlier one.
        QCOMPARE(window.LoadModuleMainSql(20, &list), storedModuleSql(20));
        QCOMPARE(list.readOnlyText(), QStringLiteral("SETTING_MODULE_SQL.MAIN_SQL (модуль 20)"));
        QVERIFY(!q->active());
        // The list is optional: with nullptr there is nothing to mark, and the text is returned
        // just the same.
        QCOMPARE(window.LoadModuleMainSql(1, nullptr), stored1);
        QVERIFY(!q->active());
        QVERIFY(m_script.said.empty());

        // The comparison is exact, including the two spaces after "повлиять" and the space at the
        // end.
        const QString missing = QStringLiteral("В настройках модуля с кодом № 99 не найден текст запроса SQL, ошибка "
                                               "может повлиять  на стабильность работы системы. ");
        QCOMPARE(window.LoadModuleMainSql(99, nullptr), QString());
        QVERIFY(!q->active());
        QCOMPARE(m_script.texts(TMessageScript::Info), QStringList{missing});
        QCOMPARE(window.LoadModuleMainSql(99, nullptr), QString());
        QCOMPARE(m_script.texts(TMessageScript::Info), QStringList({missing, missing}));
        // texts returns only messages of one kind. The total shows that no other kind was shown
        // beside the two.
        QCOMPARE(m_script.said.size(), size_t(2));
        QVERIFY(!q->active());
    }

    // A row whose text is NULL counts as missing; a change of the table reaches the next call.
    void loadModuleMainSqlFollowsTheTable()
    {
        Tfrm_MainWindow window;
        // Written under the owner's account, as the fixture is. The text of module 98 has blanks
        // on both sides, which must survive, so the method may not trim it.
        testdb::execAsOwner(m_db.database, QStringLiteral(
            "INSERT INTO SETTING_MODULE_SQL (ID_MODULE, MAIN_SQL) VALUES (97, NULL), (98, '  SELECT 1 AS X  ')"));
        QCOMPARE(window.LoadModuleMainSql(97, nullptr), QString());
        QCOMPARE(m_script.texts(TMessageScript::Info).size(), 1);
        // The blank after the number keeps the check from accepting a longer code that merely
        // begins with 97.
        QVERIFY(m_script.texts(TMessageScript::Info).constFirst().contains(QStringLiteral("№ 97 ")));
        QCOMPARE(window.LoadModuleMainSql(98, nullptr), QStringLiteral("  SELECT 1 AS X  "));
        testdb::execAsOwner(m_db.database,
                                QStringLiteral("UPDATE SETTING_MODULE_SQL SET MAIN_SQL = 'SELECT 2 AS X' WHERE ID_MODULE = 98"));
        // A text remembered from the first call would fail here, so LoadModuleMainSql has to read
        // the table each time.
        QCOMPARE(window.LoadModuleMainSql(98, nullptr), QStringLiteral("SELECT 2 AS X"));
        // Still only the message for module 97; the two successful loads of module 98 added none.
        QCOMPARE(m_script.said.size(), size_t(1));
        // Removes both rows, as the database is shared by all tests of this class.
        testdb::execAsOwner(m_db.database, QStringLiteral("DELETE FROM SETTING_MODULE_SQL WHERE ID_MODULE IN (97, 98)"));
    }
};

// Generates main with the application object that the window tests need. The include after it
// brings in the meta-object code, which is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestSharedSql)
#include "tst_sharedsql.moc"
