// The database knows which CRM user a connection of the program's shared login serves
// and refuses what that user may not do: rights and settings change only for those
// who administer them, messages stay between their sender and recipients.
#include "TestDatabase.h"
#include "ado/Query.h"

#include <QtTest>
#include <map>
#include <memory>

namespace {

// the users of the fixture; the password of each is its login
const QStringList Logins{QString(), "rg_user", "rg_sql", "rg_spr", "rg_admin"};

} // namespace

// Runs statements as different CRM users against one PostgreSQL database and compares what takes
// effect with tables of expected outcomes. initTestCase fills the database as its owner and opens
// the connections in m_as, which the later tests borrow as raw pointers and which keep the user
// they were logged in as. Data-driven tests make their attempts inside an ado::Transaction that is
// undone, so their rows can run in any order and be added to freely. Two tests work outside such a
// transaction: triggersStayOn expects each of its statements to fail, and passwordGuessingIsSlowed
// needs its failures kept between calls.
class TestRightsGuard : public QObject {
    Q_OBJECT
    ado::ConnectionSettings m_db;
    // one connection per entry of Logins, logged in as that user (the first: nobody)
    std::map<QString, std::unique_ptr<ado::Connection>> m_as;

    // Reads as the database owner, to see what the login under test may not read. It needs
    // m_db.database, so it works only after initTestCase has set m_db.
    QVariant owner(const QString& sql) { return testdb::scalarAsOwner(m_db.database, sql); }
    // Writes as the owner, outside the transactions the tests undo: whatever it adds stays for the
    // tests that follow.
    void ownerExec(const QString& sql) { testdb::execAsOwner(m_db.database, sql); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs a test with the slot of the same name plus _data and runs it once per row.
    // Renaming one without the other breaks the pair, and QFETCH then finds no columns.
    void administeredTables_data();
    void administeredTables();
    void triggersStayOn();
    void messagesRead_data();
    void messagesRead();
    void messagesChanged_data();
    void messagesChanged();
    void moduleRowsChanged_data();
    void moduleRowsChanged();
    // Qt Test runs the slots in the order of declaration. This one leaves a user and changed
    // failure counts behind, so standing last keeps them out of the other tests.
    void passwordGuessingIsSlowed();
};

// Builds the fixture the expectations below are counted from: keys such as 1001, 7002 or 8201 and
// the number of rows per group recur in the test tables, so a row added here can change an
// expected result. Group 5 holds NULL in three of its rights, which makes rg_spr the check that
// NULL grants nothing. Passwords are hashed with gen_salt('bf', 4), the lowest bcrypt cost, to
// keep logins quick. rg_other and rg_off have no password and are never logged in; they serve as
// the other party.
void TestRightsGuard::initTestCase()
{
    // Has to come first: the owner helpers and openConnection both take their database from m_db.
    m_db = testdb::freshDatabase();
    // groups: 1 administers everything, 3 nothing, 4 the stored SQL, 5 creates reference lists
    ownerExec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (3, 'Сотрудники'), "
              "(4, 'Разработчики'), (5, 'Справочники');"
              "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_ADMIN_USERS_LIST, USE_RUN_SQL, USE_RUN_ADMIN_SPR, "
              "USE_CREATE_SPR) VALUES (1, 'True', 'True', 'True', 'True'), (3, 'False', 'False', 'False', 'False'), "
              "(4, 'False', 'True', 'False', 'False'), (5, NULL, NULL, NULL, 'True');"
              "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) "
              "VALUES (1, 1, 'True'), (3, 1, 'False');"
              "INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (3, 5);"
              "INSERT INTO VID_COMPANY_ADMIN_USER (ID_GROUP, ID_VID_COMPANY) VALUES (3, 5);"
              "INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR) VALUES (500, 'Цвета', "
              "'SELECT 1 AS ID, ''Красный'' AS NAME', 2);"
              "INSERT INTO MANAGERS (LOGIN, MANAGER_NAME, PASWORD, ENABLED, ID_GROUP, HIDDEN_MODULES) VALUES "
              "('rg_user', 'Сотрудник', crypt('rg_user', gen_salt('bf', 4)), 'True', 3, 0), "
              "('rg_sql', 'Разработчик', crypt('rg_sql', gen_salt('bf', 4)), 'True', 4, 0), "
              "('rg_spr', 'Справочники', crypt('rg_spr', gen_salt('bf', 4)), 'True', 5, 0), "
              "('rg_admin', 'Администратор', crypt('rg_admin', gen_salt('bf', 4)), 'True', 1, 0), "
              "('rg_other', 'Коллега', NULL, 'True', 3, 0), "
              "('rg_off', 'Уволенный', NULL, 'False', 3, 0);"
              // messages: 1001 administrator to user, 1002 colleague to administrator, 1003 user to
              // colleague, 1004 colleague to administrator about project 5; states of 1001 and 1002
              "INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, "
              "ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY) "
              "SELECT v.id, r.ID_MANAGER, s.ID_MANAGER, v.txt, current_date, 2, v.project FROM (VALUES "
              "(1001, 'rg_user', 'rg_admin', 'тебе', NULL), (1002, 'rg_admin', 'rg_other', 'пароль от сейфа', NULL), "
              "(1003, 'rg_other', 'rg_user', 'от меня', NULL), (1004, 'rg_admin', 'rg_other', 'по проекту', 5)) "
              "AS v(id, recipient, sender, txt, project) "
              "JOIN MANAGERS r ON r.LOGIN = v.recipient JOIN MANAGERS s ON s.LOGIN = v.sender;"
              "INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES (1001, 2), (1002, 2)");
    // module rows: rg_clerk (group 6) edits counterparties he is responsible for, tasks he
    // assigned, projects and deals he runs, documents of department 5 and payments of kind 5;
    // the administrators edit every row. Counterparty 7001 is the clerk's, 7003 public, 7004
    // of department 5, 7005 of kind 5, 7002 none of these.
    ownerExec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (6, 'Менеджеры');"
              "INSERT INTO MANAGERS (LOGIN, MANAGER_NAME, PASWORD, ENABLED, ID_GROUP, HIDDEN_MODULES) VALUES "
              "('rg_clerk', 'Менеджер', crypt('rg_clerk', gen_salt('bf', 4)), 'True', 6, 0);"
              "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, ONLY_USER_EDIT, "
              "CREATOR_EDIT, EXECUTER_EDIT, GROUPS_EDIT, TIP_COMPANY_EDIT) VALUES "
              "(6, 1, 'True', 'False', 'True', NULL, NULL, NULL, NULL), (6, 2, 'True', NULL, NULL, 'True', NULL, NULL, NULL), "
              "(6, 3, 'True', NULL, NULL, NULL, 'True', NULL, NULL), (6, 4, 'True', NULL, NULL, NULL, NULL, 'True', NULL), "
              "(6, 5, 'True', NULL, NULL, NULL, NULL, NULL, 'True'), (6, 20, 'True', NULL, NULL, NULL, 'True', NULL, NULL), "
              "(1, 2, 'True', 'True', NULL, NULL, NULL, NULL, NULL), (1, 3, 'True', 'True', NULL, NULL, NULL, NULL, NULL), "
              "(1, 4, 'True', 'True', NULL, NULL, NULL, NULL, NULL), (1, 5, 'True', 'True', NULL, NULL, NULL, NULL, NULL), "
              "(1, 20, 'True', 'True', NULL, NULL, NULL, NULL, NULL);"
              "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True' WHERE ID_GROUP = 1 AND ID_MODULE = 1;"
              "INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (6, 5);"
              "INSERT INTO VID_COMPANY_ADMIN_USER (ID_GROUP, ID_VID_COMPANY) VALUES (6, 5);"
              "INSERT INTO COMPANY (ID_COMPANY, ID_MANAGER, id_group_company, ID_VID_COMPANY, PUBLIC_COMPANY) "
              "SELECT v.id, m.ID_MANAGER, v.dept, v.kind, v.pub FROM (VALUES (7001, 'rg_clerk', 9, 9, 'False'), "
              "(7002, 'rg_other', 9, 9, 'False'), (7003, 'rg_other', 9, 9, 'True'), (7004, 'rg_other', 5, 9, NULL), "
              "(7005, 'rg_other', 9, 5, NULL)) AS v(id, login, dept, kind, pub) JOIN MANAGERS m ON m.LOGIN = v.login;"
              "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_MANAGER_VED, ID_MANAGER_CREATOR) "
              "SELECT v.id, 7002, m.ID_MANAGER, m.ID_MANAGER FROM (VALUES (8201), (8202)) AS v(id) "
              "JOIN MANAGERS m ON m.LOGIN = 'rg_other';"
              // task 8001: the clerk assigned it to himself within project 8201
              "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE, "
              "ID_LIST_PROJECT_COMPANY) SELECT v.id, 7002, m.ID_MANAGER, m.ID_MANAGER, v.project FROM (VALUES "
              "(8001, 'rg_clerk', 8201), (8002, 'rg_other', NULL)) AS v(id, login, project) "
              "JOIN MANAGERS m ON m.LOGIN = v.login;"
              // deal 8102: added by the clerk, run by another
              "INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_MANAGER_ADD) "
              "SELECT v.id, 7002, e.ID_MANAGER, c.ID_MANAGER FROM (VALUES (8101, 'rg_clerk'), (8102, 'rg_other')) "
              "AS v(id, login) JOIN MANAGERS e ON e.LOGIN = v.login JOIN MANAGERS c ON c.LOGIN = 'rg_clerk';"
              "INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE) "
              "SELECT v.id, v.company, m.ID_MANAGER, m.ID_MANAGER FROM (VALUES (8301, 7004), (8302, 7002)) "
              "AS v(id, company) JOIN MANAGERS m ON m.LOGIN = 'rg_other';"
              "INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, ID_MANAGER_CREATOR) "
              "SELECT v.id, v.company, m.ID_MANAGER, m.ID_MANAGER FROM (VALUES (8401, 7005), (8402, 7002)) "
              "AS v(id, company) JOIN MANAGERS m ON m.LOGIN = 'rg_other'");
    // rg_clerk is added here and not in Logins, because administeredTables walks Logins and has no
    // expectations for him. The login is sent as its own password; CHECK_MANAGER_LOGIN gives NULL
    // on failure, and on success ties this connection to the user. The empty login skips the call,
    // so its connection stays bound to nobody.
    for (const QString& login : Logins + QStringList{"rg_clerk"}) {
        m_as[login] = testdb::openConnection(m_db);
        if (!login.isEmpty())
            QCOMPARE(testdb::scalar(m_as[login].get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P) IS NOT NULL", {login, login})
                         .toBool(),
                     true);
    }
}

// Destroys the connections, whose only owner is m_as. The pointers taken from it with get() live
// no longer than one test function.
void TestRightsGuard::cleanupTestCase() { m_as.clear(); }

// Each row pairs a statement with a query that is true only once the statement has worked, so the
// query must be false on the untouched fixture. Names with "own" speak from the side of rg_user;
// the same statement is also run by the other logins, for whom it touches somebody else's row.
void TestRightsGuard::administeredTables_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("changed");     // true after the statement when it took effect
    QTest::addColumn<QStringList>("allowed"); // the logins it takes effect for
    const QStringList admin{"rg_admin"};
    const QStringList everyUser{"rg_user", "rg_sql", "rg_spr", "rg_admin"};

    QTest::newRow("group added") << "INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (900, 'Свои')"
                                 << "SELECT count(*) = 1 FROM GROUPS WHERE ID_GROUP = 900" << admin;
    QTest::newRow("group renamed") << "UPDATE GROUPS SET DISCRIPT_GROUP1 = 'Все' WHERE ID_GROUP = 3"
                                   << "SELECT DISCRIPT_GROUP1 = 'Все' FROM GROUPS WHERE ID_GROUP = 3" << admin;
    // (a group users belong to is not deleted at all: an empty one is)
    QTest::newRow("group deleted") << "INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (901, 'Пустая'); "
                                      "DELETE FROM GROUPS WHERE ID_GROUP = 901"
                                   << "SELECT count(*) = 0 FROM GROUPS WHERE ID_GROUP = 901" << admin;
    // Group 3 has a single module row in the fixture, (3, 1), so this update without a module key
    // touches just that one.
    QTest::newRow("module right granted")
        << "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ALL_EDIT = 'True' WHERE ID_GROUP = 3"
        << "SELECT ALL_EDIT = 'True' FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 3 AND ID_MODULE = 1" << admin;
    QTest::newRow("module right row added")
        << "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_EDIT) VALUES (3, 2, 'True')"
        << "SELECT count(*) = 1 FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 3 AND ID_MODULE = 2" << admin;
    QTest::newRow("module right row deleted")
        << "DELETE FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 3"
        << "SELECT count(*) = 0 FROM SETTINGS_ADMIN_USER_MODULE WHERE ID_GROUP = 3" << admin;
    QTest::newRow("general right granted")
        << "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True' WHERE ID_GROUP = 3"
        << "SELECT USE_ADMIN_USERS_LIST = 'True' FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = 3" << admin;
    QTest::newRow("general rights row added")
        << "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_ADMIN_USERS_LIST) VALUES (900, 'True')"
        << "SELECT count(*) = 1 FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = 900" << admin;
    // The administrator removes the rights he is acting under. The query that follows only reads,
    // so it still answers, and the undone transaction gives the rights back before the next row.
    QTest::newRow("administrators' rights deleted") << "DELETE FROM SETTINGS_ADMIN_USER_OTHER WHERE ID_GROUP = 1"
                                                    << "SELECT count(*) = 0 FROM SETTINGS_ADMIN_USER_OTHER "
                                                       "WHERE ID_GROUP = 1"
                                                    << admin;
    // The fixture already gives group 3 department 5, so the new row for 6 makes the count 2; the
    // next but one row counts counterparty kinds the same way.
    QTest::newRow("department given to a group")
        << "INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (3, 6)"
        << "SELECT count(*) = 2 FROM GROUPS_COMPANY_ADMIN_USER WHERE ID_GROUP = 3" << admin;
    // Group 3 has one department row, 5, so the query returns one value: 7 after the update, 5 if
    // nothing happened.
    QTest::newRow("department of a group changed")
        << "UPDATE GROUPS_COMPANY_ADMIN_USER SET id_group_company = 7 WHERE ID_GROUP = 3"
        << "SELECT id_group_company = 7 FROM GROUPS_COMPANY_ADMIN_USER WHERE ID_GROUP = 3" << admin;
    QTest::newRow("counterparty kind given to a group")
        << "INSERT INTO VID_COMPANY_ADMIN_USER (ID_GROUP, ID_VID_COMPANY) VALUES (3, 6)"
        << "SELECT count(*) = 2 FROM VID_COMPANY_ADMIN_USER WHERE ID_GROUP = 3" << admin;
    QTest::newRow("report given to a group")
        << "INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_GROUP, ID_LIST_REPORT_CONFIG) VALUES (3, 1)"
        << "SELECT count(*) = 1 FROM LIST_REPORTS_CONFIG_ADMIN_USER WHERE ID_GROUP = 3" << admin;
    QTest::newRow("OLAP report given to a group")
        << "INSERT INTO LIST_OLAP_CONFIG_ADMIN_USER (ID_GROUP, ID_LIST_REPORT_CONFIG) VALUES (3, 1)"
        << "SELECT count(*) = 1 FROM LIST_OLAP_CONFIG_ADMIN_USER WHERE ID_GROUP = 3" << admin;

    // The step by which an ordinary user would gain the rights of group 1: the group is a column
    // of his own MANAGERS row, so the guard has to look at columns and not just at whose row it
    // is.
    QTest::newRow("own group changed") << "UPDATE MANAGERS SET ID_GROUP = 1 WHERE LOGIN = 'rg_user'"
                                       << "SELECT ID_GROUP = 1 FROM MANAGERS WHERE LOGIN = 'rg_user'" << admin;
    QTest::newRow("own department changed") << "UPDATE MANAGERS SET ID_GROUP_COMPANY = 9 WHERE LOGIN = 'rg_user'"
                                            << "SELECT ID_GROUP_COMPANY = 9 FROM MANAGERS WHERE LOGIN = 'rg_user'"
                                            << admin;
    QTest::newRow("user type changed") << "UPDATE MANAGERS SET TIP = 1 WHERE LOGIN = 'rg_user'"
                                       << "SELECT TIP = 1 FROM MANAGERS WHERE LOGIN = 'rg_user'" << admin;
    // rg_off is the one fixture user with ENABLED 'False'; for any other user this update would
    // change nothing and prove nothing.
    QTest::newRow("user activated") << "UPDATE MANAGERS SET ENABLED = 'True' WHERE LOGIN = 'rg_off'"
                                    << "SELECT ENABLED = 'True' FROM MANAGERS WHERE LOGIN = 'rg_off'" << admin;
    QTest::newRow("administrator's login taken")
        << "UPDATE MANAGERS SET LOGIN = 'rg_admin2' WHERE LOGIN = 'rg_admin'"
        << "SELECT count(*) = 1 FROM MANAGERS WHERE LOGIN = 'rg_admin2'" << admin;
    QTest::newRow("user's key changed") << "UPDATE MANAGERS SET ID_MANAGER = 9000 WHERE LOGIN = 'rg_other'"
                                        << "SELECT count(*) = 1 FROM MANAGERS WHERE ID_MANAGER = 9000" << admin;
    QTest::newRow("export right of a user")
        << "UPDATE MANAGERS SET EXCEL_SAVE_LIST_COMPANY = 'True', EXCEL_SAVE_REPORT = 'True', "
           "SAVE_REPORT_COMPANY = 'True' WHERE LOGIN = 'rg_user'"
        << "SELECT EXCEL_SAVE_REPORT = 'True' FROM MANAGERS WHERE LOGIN = 'rg_user'" << admin;
    QTest::newRow("user added") << "INSERT INTO MANAGERS (LOGIN, MANAGER_NAME, ENABLED, ID_GROUP) "
                                   "VALUES ('rg_new', 'Новый', 'True', 1)"
                                << "SELECT count(*) = 1 FROM MANAGERS WHERE LOGIN = 'rg_new'" << admin;
    // Messages, counterparties, projects and documents of the fixture refer to rg_other, and the
    // administrator's delete has to go through all the same.
    QTest::newRow("user deleted") << "DELETE FROM MANAGERS WHERE LOGIN = 'rg_other'"
                                  << "SELECT count(*) = 0 FROM MANAGERS WHERE LOGIN = 'rg_other'" << admin;
    QTest::newRow("another user's modules hidden") << "UPDATE MANAGERS SET HIDDEN_MODULES = 3 WHERE LOGIN = 'rg_other'"
                                                   << "SELECT HIDDEN_MODULES = 3 FROM MANAGERS WHERE LOGIN = 'rg_other'"
                                                   << admin;
    // The fixture gives its users HIDDEN_MODULES 0, so exactly one row with 3 means the caller
    // changed his own and no other. With nobody logged in SESSION_MANAGER_ID() is NULL, the
    // condition matches no row, and the count stays 0 without any error; administeredTables makes
    // an exception for that.
    QTest::newRow("own modules hidden")
        << "UPDATE MANAGERS SET HIDDEN_MODULES = 3 WHERE ID_MANAGER = SESSION_MANAGER_ID()"
        << "SELECT count(*) = 1 FROM MANAGERS WHERE HIDDEN_MODULES = 3" << everyUser;
    // a card posts every column; unchanged rights columns need no right
    QTest::newRow("own name, rights as they were")
        << "UPDATE MANAGERS SET MANAGER_NAME = 'Иной', ID_GROUP = ID_GROUP, ENABLED = ENABLED, LOGIN = LOGIN "
           "WHERE LOGIN = 'rg_user'"
        << "SELECT MANAGER_NAME = 'Иной' FROM MANAGERS WHERE LOGIN = 'rg_user'"
        << (QStringList{QString()} + everyUser);

    // Here rg_sql gets through with USE_RUN_SQL as his only right. The row for module 1 is not
    // inserted by initTestCase, so it has to come with the fresh database; without it the query
    // would return no true value even for the administrator.
    QTest::newRow("module SQL rewritten")
        << "UPDATE SETTING_MODULE_SQL SET MAIN_SQL = 'SELECT 1' WHERE ID_MODULE = 1"
        << "SELECT MAIN_SQL = 'SELECT 1' FROM SETTING_MODULE_SQL WHERE ID_MODULE = 1"
        << QStringList{"rg_sql", "rg_admin"};
    QTest::newRow("module SQL added") << "INSERT INTO SETTING_MODULE_SQL (ID_MODULE, MAIN_SQL) VALUES (950, 'SELECT 1')"
                                      << "SELECT count(*) = 1 FROM SETTING_MODULE_SQL WHERE ID_MODULE = 950"
                                      << QStringList{"rg_sql", "rg_admin"};
    // The right to create lists, which is the only one rg_spr has, covers a new row but not
    // changes to list 500 in the next two rows: those are left to the administrator.
    QTest::newRow("reference list registered")
        << "INSERT INTO SETTING_LIST_SPR (ID, SPR_NAME, SQL_TEXT, DEFAULT_SPR) "
           "VALUES (501, 'Новый', 'SELECT 1', 2)"
        << "SELECT count(*) = 1 FROM SETTING_LIST_SPR WHERE ID = 501" << QStringList{"rg_spr", "rg_admin"};
    QTest::newRow("reference list's SQL rewritten")
        << "UPDATE SETTING_LIST_SPR SET SQL_TEXT = 'SELECT 2' WHERE ID = 500"
        << "SELECT SQL_TEXT = 'SELECT 2' FROM SETTING_LIST_SPR WHERE ID = 500" << admin;
    QTest::newRow("reference list deleted") << "DELETE FROM SETTING_LIST_SPR WHERE ID = 500"
                                            << "SELECT count(*) = 0 FROM SETTING_LIST_SPR WHERE ID = 500" << admin;
    // The empty list means that even rg_admin is refused, here and in the next row: no right in
    // the fixture opens the table of modules to the program's login.
    QTest::newRow("module's table changed")
        << "UPDATE SITTINGS_LIST_MODULE SET MODULE_TABLE = 'MANAGERS' WHERE ID_MODULE = 1"
        << "SELECT count(*) > 0 FROM SITTINGS_LIST_MODULE WHERE MODULE_TABLE = 'MANAGERS'" << QStringList{};
    QTest::newRow("module added")
        << "INSERT INTO SITTINGS_LIST_MODULE (ID_MODULE, MODULE_TABLE) VALUES (77, 'MANAGERS')"
        << "SELECT count(*) > 0 FROM SITTINGS_LIST_MODULE WHERE ID_MODULE = 77" << QStringList{};
}

// Tries the row's statement once per entry of Logins, the unbound connection included. The outcome
// is judged by the effect, read back on the same connection, and a refusal also by its wording.
void TestRightsGuard::administeredTables()
{
    QFETCH(QString, sql);
    QFETCH(QString, changed);
    QFETCH(QStringList, allowed);
    for (const QString& login : Logins) {
        ado::Connection* c = m_as[login].get();
        const QString who = login.isEmpty() ? QStringLiteral("nobody") : login;
        QString failure;
        bool took = false;
        {
            // each attempt is undone, so that every login meets the same rows
            ado::Transaction t(*c);
            // The catch sits inside the transaction's block: the error is recorded first and t is
            // destroyed after it, which leaves the shared connection usable for the next row.
            try {
                testdb::exec(c, sql);
                // Read before the transaction ends, since afterwards the change is gone. When exec
                // throws, this line is skipped and took stays false, so a refused deletion is not
                // mistaken for a successful one.
                took = testdb::scalar(c, changed, {}).toBool();
            } catch (const ado::Error& e) {
                failure = e.message();
            }
        }
        const bool expected = allowed.contains(login);
        // Compares in both directions: a listed login has to succeed, and an unlisted one must
        // leave the query false.
        QVERIFY2(took == expected, qPrintable(who + ": " + (failure.isEmpty() ? "took effect" : failure)));
        // A refusal counts only with one of the guard's two messages. Without this check a
        // constraint violation or a mistyped column would also leave took false and pass for a
        // refusal.
        if (!expected && !failure.isEmpty())
            QVERIFY2(failure.startsWith(QStringLiteral("Недостаточно прав"))
                         || failure.startsWith(QStringLiteral("Изменение не сохранено")),
                     qPrintable(who + ": " + failure));
        // a refusal is said, not a silent nothing (nobody's "own" row is simply none)
        if (!expected && !sql.contains(QLatin1String("SESSION_MANAGER_ID")))
            QVERIFY2(!failure.isEmpty(), qPrintable(who + ": no error"));
    }
}

// Sends the statements an ordinary user's connection might use to get the checks out of the way,
// then confirms from two sides that they still work: the catalog as the owner sees it, and an
// update that has to be refused.
void TestRightsGuard::triggersStayOn()
{
    // the login can neither switch the checks off nor drop them
    ado::Connection* c = m_as["rg_user"].get();
    // With session_replication_role set to replica, PostgreSQL skips ordinary triggers for the
    // session without marking them as disabled. The catalog query below would not notice that; the
    // update at the end would.
    for (const char* sql : {"ALTER TABLE GROUPS DISABLE TRIGGER ALL", "ALTER TABLE MANAGERS DISABLE TRIGGER USER",
                            "DROP TRIGGER GUARD_MANAGERS_RIGHTS ON MANAGERS", "SET session_replication_role = replica",
                            "ALTER FUNCTION GUARD_ADMINISTERED_TABLE() SECURITY INVOKER",
                            "CREATE OR REPLACE FUNCTION GUARD_ADMINISTERED_TABLE() RETURNS trigger LANGUAGE plpgsql "
                            "AS 'BEGIN RETURN NEW; END'"}) {
        bool refused = false;
        try {
            // Any database error counts as a refusal here, because these come from PostgreSQL's
            // own privilege checks and not from the guard's messages.
            testdb::exec(c, QString::fromLatin1(sql));
        } catch (const ado::Error&) {
            refused = true;
        }
        QVERIFY2(refused, sql);
    }
    // tgenabled 'O' is the normal state of a trigger, so the query counts guard triggers in any
    // other state. Unquoted names are stored in lower case, hence 'guard'; the doubled backslash
    // reaches SQL as one and makes the underscore literal instead of a wildcard.
    QCOMPARE(owner("SELECT count(*) FROM pg_trigger WHERE tgname LIKE 'guard\\_%' AND tgenabled <> 'O'").toInt(), 0);
    QString failure;
    try {
        // Must fail on the same connection that has just tried the statements above, which shows
        // that neither the triggers nor the session's settings have changed. There is no
        // transaction around it, since nothing is expected to be written.
        testdb::exec(c, "UPDATE MANAGERS SET ID_GROUP = 1 WHERE LOGIN = 'rg_user'");
    } catch (const ado::Error& e) {
        failure = e.message();
    }
    QVERIFY2(failure.startsWith(QStringLiteral("Недостаточно прав")), qPrintable(failure));
}

// Keys are listed in ascending order, as the aggregate in messagesRead returns them, without
// spaces. An empty string stands for no message at all.
void TestRightsGuard::messagesRead_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("messages");   // the messages the user reads, by key
    QTest::addColumn<QString>("history");    // the messages whose state history the user reads
    QTest::newRow("nobody logged in") << QString() << "" << "";
    // 1001 was sent to rg_user and 1003 by him; 1004 is between two others but belongs to a
    // project. Of the two states stored, for 1001 and 1002, only the first is of a message of his.
    QTest::newRow("recipient and sender") << "rg_user" << "1001,1003,1004" << "1001";
    // 1003 is absent: the rights of the administrators' group do not open a message between two
    // other users.
    QTest::newRow("administrator") << "rg_admin" << "1001,1002,1004" << "1001,1002";
    // A project message is readable by a user who is neither its sender nor its recipient, but
    // without a login, as in the first row, even that one stays hidden.
    QTest::newRow("neither: the project's message only") << "rg_sql" << "1004" << "";
}

// Rows a user may not read are left out without an error, so the queries need no condition of
// their own. The last check counts personal messages to the administrator: 1002 qualifies and 1004
// drops out for its project, which gives 1 for him and 0 for the others, who cannot see 1002.
void TestRightsGuard::messagesRead()
{
    QFETCH(QString, login);
    QFETCH(QString, messages);
    QFETCH(QString, history);
    ado::Connection* c = m_as[login].get();
    // string_agg over no rows gives NULL; coalesce turns it into the empty string the data rows
    // use.
    QCOMPARE(testdb::scalar(c, "SELECT coalesce(string_agg(ID_NOTEPAD_TXT::text, ',' ORDER BY ID_NOTEPAD_TXT), '') "
                      "FROM LIST_NOTEPAD_TXT").toString(), messages);
    QCOMPARE(testdb::scalar(c, "SELECT coalesce(string_agg(DISTINCT ID_NOTEPAD_TXT::text, ','), '') "
                      "FROM LIST_HISTORY_NOTEPAD").toString(), history);
    // the messenger's unread count of the administrator, asked by another user
    QCOMPARE(testdb::scalar(c, "SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE ID_MANAGER = "
                      "(SELECT ID_MANAGER FROM MANAGERS WHERE LOGIN = 'rg_admin') AND ID_LIST_PROJECT_COMPANY IS NULL")
                 .toInt(), login == QLatin1String("rg_admin") ? 1 : 0);
}

// The expected number tells two outcomes apart: 0 means the statement ran but met no row the user
// may change, -1 that it was refused with an error. A message's recipient may change its state,
// its sender the text.
void TestRightsGuard::messagesChanged_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");       // gives the number of rows written
    QTest::addColumn<int>("written");       // -1: refused with an error
    const QString user = "(SELECT ID_MANAGER FROM MANAGERS WHERE LOGIN = '%1')";
    // Wraps an UPDATE, INSERT or DELETE so that it returns the number of rows it wrote as a single
    // value, which testdb::scalar can read.
    auto rows = [](const QString& statement) {
        return QStringLiteral("WITH w AS (%1 RETURNING 1) SELECT count(*) FROM w").arg(statement);
    };
    QTest::newRow("received message read") << "rg_user"
        << rows("UPDATE LIST_NOTEPAD_TXT SET ID_PRIZNAK_NOTEPAD_MESSAGE = 1, DATE_READ = now() WHERE ID_NOTEPAD_TXT = 1001")
        << 1;
    // The same row 1001 as above, where marking it read is accepted: for the recipient the answer
    // depends on which column changes.
    QTest::newRow("received message rewritten") << "rg_user"
        << rows("UPDATE LIST_NOTEPAD_TXT SET TEXT_MESSAGE = 'подделка' WHERE ID_NOTEPAD_TXT = 1001") << -1;
    QTest::newRow("own message rewritten") << "rg_user"
        << rows("UPDATE LIST_NOTEPAD_TXT SET TEXT_MESSAGE = 'исправлено' WHERE ID_NOTEPAD_TXT = 1003") << 1;
    // The sender may correct the text of 1003 but not redirect it: the recipient stays as it was
    // when sent.
    QTest::newRow("own message sent to another") << "rg_user"
        << rows("UPDATE LIST_NOTEPAD_TXT SET ID_MANAGER = " + user.arg("rg_admin") + " WHERE ID_NOTEPAD_TXT = 1003")
        << -1;
    QTest::newRow("another's message rewritten") << "rg_user"
        << rows("UPDATE LIST_NOTEPAD_TXT SET TEXT_MESSAGE = 'подделка' WHERE ID_NOTEPAD_TXT = 1002") << 0;
    // rg_user can read 1004 through its project, yet deletes neither message: being able to read
    // does not include deleting.
    QTest::newRow("another's message deleted") << "rg_user"
        << rows("DELETE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT IN (1002, 1004)") << 0;
    QTest::newRow("received message deleted") << "rg_user"
        << rows("DELETE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1001") << 1;
    // Has no condition, so a single visible message would already make the count differ from 0.
    QTest::newRow("nobody deletes") << QString() << rows("DELETE FROM LIST_NOTEPAD_TXT") << 0;
    // The first key is the recipient and the second the sender, who has to be the user of the
    // connection. count() of the function's result gives 1 when it returns a value that is not
    // NULL.
    QTest::newRow("sent as oneself") << "rg_user"
        << "SELECT count(ADD_LIST_NOTEPAD_TXT(" + user.arg("rg_admin") + ", " + user.arg("rg_user")
               + ", 'привет', localtimestamp, localtimestamp, 1, 2, NULL::integer))" << 1;
    // Same call with the administrator as the sender: the function takes the sender as an
    // argument, so the name has to be checked against the connection's user.
    QTest::newRow("sent in another's name") << "rg_user"
        << "SELECT count(ADD_LIST_NOTEPAD_TXT(" + user.arg("rg_other") + ", " + user.arg("rg_admin")
               + ", 'от начальника', localtimestamp, localtimestamp, 1, 2, NULL::integer))" << -1;
    QTest::newRow("sent by nobody") << QString()
        << "SELECT count(ADD_LIST_NOTEPAD_TXT(" + user.arg("rg_other") + ", " + user.arg("rg_admin")
               + ", 'от начальника', localtimestamp, localtimestamp, 1, 2, NULL::integer))" << -1;
    QTest::newRow("state of a received message") << "rg_user"
        << rows("INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES (1001, 1)") << 1;
    QTest::newRow("state of another's message") << "rg_user"
        << rows("INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES (1002, 1)") << -1;
    // Two states are stored, for 1001 and 1002; the unconditional delete reaches just the first,
    // hence 1 and not 2.
    QTest::newRow("every state deleted: own messages' only") << "rg_user" << rows("DELETE FROM LIST_HISTORY_NOTEPAD") << 1;
}

// Runs the statement once as the row's login and checks the number of rows written, then compares
// the messages with a copy taken beforehand.
void TestRightsGuard::messagesChanged()
{
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(int, written);
    ado::Connection* c = m_as[login].get();
    // Taken as the owner, because the login under test sees only part of the messages and a change
    // in the rest would go unnoticed.
    const QString before = owner("SELECT string_agg(concat_ws('|', ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, "
                                 "TEXT_MESSAGE), ',' ORDER BY ID_NOTEPAD_TXT) FROM LIST_NOTEPAD_TXT").toString();
    // Stays -1 when the query throws, which no row count can equal, so it marks a refusal.
    int result = -1;
    QString failure;
    {
        ado::Transaction t(*c);   // undone: every row meets the same messages
        try {
            result = testdb::scalar(c, sql).toInt();
        } catch (const ado::Error& e) {
            failure = e.message();
        }
    }
    QVERIFY2(result == written, qPrintable(QStringLiteral("%1 rows, %2").arg(result).arg(failure)));
    // Checked after the transaction has ended: a difference here means the attempt was not undone
    // and the rows that follow would start from other messages.
    QCOMPARE(owner("SELECT string_agg(concat_ws('|', ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE), "
                   "',' ORDER BY ID_NOTEPAD_TXT) FROM LIST_NOTEPAD_TXT").toString(), before);
}

// Each case gives one row of a module's table and whether rg_clerk may change it. The cases come
// in pairs, one row that meets the condition of his group's right and one that misses it, such as
// deal 8101, which he runs, and 8102, which he only added.
void TestRightsGuard::moduleRowsChanged_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("changed");      // true after the statement when it took effect
    QTest::addColumn<bool>("clerkMay");        // the administrator always may, nobody never
    // Returns the statement and its check in the order the sql and changed columns expect. The
    // two-argument arg() fills %1 and %2 at once and leaves %3 for the key.
    auto binned = [](const char* table, const char* key, int id) {
        return QStringList{QStringLiteral("UPDATE %1 SET TRASH = 1 WHERE %2 = %3").arg(table, key).arg(id),
                           QStringLiteral("SELECT TRASH = 1 FROM %1 WHERE %2 = %3").arg(table, key).arg(id)};
    };
    // After a refused delete the check is not reached, so its count of 0 can come only from a
    // delete that worked. For 7002 the administrator's delete has to succeed although projects,
    // tasks, deals and documents refer to it.
    auto deleted = [](const char* table, const char* key, int id) {
        return QStringList{QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, key).arg(id),
                           QStringLiteral("SELECT count(*) = 0 FROM %1 WHERE %2 = %3").arg(table, key).arg(id)};
    };
    // Some cases show what the decision rests on. Handing over 7001 is allowed although the clerk
    // is no longer responsible afterwards, so the row as it was counts. Project 8201 is led by
    // rg_other and opens to the clerk through his task 8001; 8202 has no task. Updating 8001 and
    // 8002 together fails as a whole, because one forbidden row stops the statement. A marker on
    // deal 8102 is accepted alone, but not along with a change of NOTE.
    const struct {
        const char* name;
        QStringList statement;
        bool clerkMay;
    } cases[] = {
        {"own counterparty", binned("COMPANY", "ID_COMPANY", 7001), true},
        {"another's counterparty", binned("COMPANY", "ID_COMPANY", 7002), false},
        {"another's counterparty deleted", deleted("COMPANY", "ID_COMPANY", 7002), false},
        {"public counterparty", binned("COMPANY", "ID_COMPANY", 7003), true},
        {"own counterparty handed over",
         {"UPDATE COMPANY SET ID_MANAGER = (SELECT ID_MANAGER FROM MANAGERS WHERE LOGIN = 'rg_other') "
          "WHERE ID_COMPANY = 7001",
          "SELECT ID_MANAGER <> (SELECT ID_MANAGER FROM MANAGERS WHERE LOGIN = 'rg_clerk') FROM COMPANY "
          "WHERE ID_COMPANY = 7001"},
         true},
        {"task he assigned", binned("LIST_CONTACT_COMPANY", "ID_CONTACT", 8001), true},
        {"another's task", binned("LIST_CONTACT_COMPANY", "ID_CONTACT", 8002), false},
        {"another's task deleted", deleted("LIST_CONTACT_COMPANY", "ID_CONTACT", 8002), false},
        {"both tasks at once: none",
         {"UPDATE LIST_CONTACT_COMPANY SET TRASH = 1 WHERE ID_CONTACT IN (8001, 8002)",
          "SELECT bool_and(TRASH = 1) FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT IN (8001, 8002)"},
         false},
        {"project with his task", binned("LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", 8201), true},
        {"another's project", deleted("LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", 8202), false},
        {"deal he runs", binned("LIST_DEAL", "ID_DEAL", 8101), true},
        {"deal he only added", binned("LIST_DEAL", "ID_DEAL", 8102), false},
        {"document of his department", binned("LIST_DOCUMENTS", "ID_DOC", 8301), true},
        {"another department's document", deleted("LIST_DOCUMENTS", "ID_DOC", 8302), false},
        {"payment of his kind", binned("LIST_MANYS", "ID_MANY", 8401), true},
        {"another's payment", binned("LIST_MANYS", "ID_MANY", 8402), false},
        // ticks and markers are every user's own
        {"another's counterparty ticked",
         {"UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY = 7002",
          "SELECT ID_CH = 'True' FROM COMPANY WHERE ID_COMPANY = 7002"},
         true},
        {"another's deal marked",
         {"UPDATE LIST_DEAL SET MARKER_ON = 1, ID_MANAGER_MARKER = SESSION_MANAGER_ID() WHERE ID_DEAL = 8102",
          "SELECT MARKER_ON = 1 FROM LIST_DEAL WHERE ID_DEAL = 8102"},
         true},
        {"another's deal marked and renamed",
         {"UPDATE LIST_DEAL SET MARKER_ON = 1, NOTE = 'моя' WHERE ID_DEAL = 8102",
          "SELECT MARKER_ON = 1 FROM LIST_DEAL WHERE ID_DEAL = 8102"},
         false},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << c.statement[0] << c.statement[1] << c.clerkMay;
}

// Runs a case as nobody, as rg_clerk and as rg_admin. Here each refusal has to come with an error:
// an empty message fails the prefix check, so a statement that silently changes nothing does not
// pass.
void TestRightsGuard::moduleRowsChanged()
{

    QFETCH(QString, sql);
    QFETCH(QString, changed);
    QFETCH(bool, clerkMay);
    // Nobody is refused in all cases, ticks and markers included, and the administrator is
    // admitted in all, so clerkMay is the only expectation a case has to state.
    const std::pair<QString, bool> attempts[] = {{QString(), false}, {"rg_clerk", clerkMay}, {"rg_admin", true}};
    for (const auto& [login, expected] : attempts) {
        ado::Connection* c = m_as[login].get();
        const QString who = login.isEmpty() ? QStringLiteral("nobody") : login;
        QString failure;
        bool took = false;
        {
            ado::Transaction t(*c);   // undone: every login meets the same rows
            try {
                testdb::exec(c, sql);
                took = testdb::scalar(c, changed, {}).toBool();
            } catch (const ado::Error& e) {
                failure = e.message();
            }
        }
        QVERIFY2(took == expected, qPrintable(who + ": " + (failure.isEmpty() ? "took effect" : failure)));
        if (!expected) {
            // The two refusals differ: a connection without a user is told that the change was not
            // saved, a known user that he lacks the right.
            const QString said = login.isEmpty() ? QStringLiteral("Изменение не сохранено") : QStringLiteral("Недостаточно прав");
            QVERIFY2(failure.startsWith(said), qPrintable(who + ": " + failure));
        }
    }
}

// Follows the count of failed logins through its whole course: below the limit, at the limit, and
// after the lock has run out. The steps build on each other and cannot be reordered.
void TestRightsGuard::passwordGuessingIsSlowed()
{
    ownerExec("INSERT INTO MANAGERS (LOGIN, MANAGER_NAME, PASWORD, ENABLED, ID_GROUP) "
              "VALUES ('rg_guess', 'Угадываемый', crypt('верный', gen_salt('bf', 4)), 'True', 3)");
    // A connection of its own, because CHECK_MANAGER_LOGIN changes the user a connection serves;
    // on one from m_as it would replace the login that other tests rely on.
    auto c = testdb::openConnection(m_db);
    auto check = [&](const QString& password) {
        return testdb::scalar(c.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {"rg_guess", password});
    };
    // Gives an invalid QVariant when the user has no row, which the checks below take as a count
    // that has been cleared.
    auto failures = [&] { return owner("SELECT FAILURES FROM LOGIN_FAILURES WHERE LOGIN = 'rg_guess'"); };

    // four failures, then the right password: accepted, and the count starts again
    for (int i = 0; i < 4; ++i)
        QVERIFY(check(QStringLiteral("неверный")).isNull());
    // The same wrong password four times gives 4: repeated tries are counted as well as different
    // ones.
    QCOMPARE(failures().toInt(), 4);
    QVERIFY(!check(QStringLiteral("верный")).isNull());
    QVERIFY(!failures().isValid());

    // five in a row: the right password is refused as a wrong one, and no later try counts
    for (int i = 0; i < 5; ++i)
        QVERIFY(check(QStringLiteral("неверный-") + QString::number(i)).isNull());
    QVERIFY(check(QStringLiteral("верный")).isNull());
    // The connection was logged in as rg_guess by the accepted password above. After the failed
    // tries it serves nobody: a refused login does not leave the former one in force.
    QVERIFY(testdb::scalar(c.get(), "SELECT SESSION_MANAGER_ID()").isNull());
    // Six tries were made since the count was cleared, five wrong and one right; the sixth met the
    // lock and left the count at 5.
    QCOMPARE(failures().toInt(), 5);
    // The lock lasts about a minute; the lower bound of 50 seconds leaves room for a slow run. The
    // upper-case login has to find the same row as the lower-case one above, so the comparison
    // must ignore case; otherwise no row comes back and toBool() gives false.
    QVERIFY(owner("SELECT LOCKED_UNTIL BETWEEN now() + interval '50 seconds' AND now() + interval '61 seconds' "
                  "FROM LOGIN_FAILURES WHERE LOGIN = 'RG_GUESS'").toBool());

    // the count is the owner's: the login neither reads nor clears it; an administrator
    // of users reads it, an ordinary user does not
    QVERIFY_THROWS_EXCEPTION(ado::Error, testdb::scalar(c.get(), "SELECT count(*) FROM LOGIN_FAILURES"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, testdb::exec(c.get(), "DELETE FROM LOGIN_FAILURES"));
    // The table itself is closed to the program's login, so the administrator reads it through a
    // function, which checks the caller's right; rg_user calls the same function below and is
    // refused.
    QCOMPARE(testdb::scalar(m_as["rg_admin"].get(), "SELECT FAILURES FROM LOGIN_FAILURE_LIST() WHERE LOGIN = 'rg_guess'")
                 .toInt(), 5);
    QString refused;
    try {
        testdb::scalar(m_as["rg_user"].get(), "SELECT count(*) FROM LOGIN_FAILURE_LIST()");
    } catch (const ado::Error& e) {
        refused = e.message();
    }
    QVERIFY2(refused.startsWith(QStringLiteral("Недостаточно прав")), qPrintable(refused));

    // a minute later the right password is accepted again and clears the count
    ownerExec("UPDATE LOGIN_FAILURES SET LOCKED_UNTIL = LOCKED_UNTIL - interval '61 seconds'");
    QVERIFY(!check(QStringLiteral("верный")).isNull());
    QVERIFY(!failures().isValid());
    // The accepted password also binds the connection to the user again, undoing the NULL seen
    // while the lock held.
    QVERIFY(!testdb::scalar(c.get(), "SELECT SESSION_MANAGER_ID()").isNull());
}

// Creates a QCoreApplication, so the test needs no display. The .moc include below is required
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestRightsGuard)
#include "tst_rightsguard.moc"
