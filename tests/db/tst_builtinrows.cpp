// The reference rows a new installation starts with: the database the tool creates
// holds them, and an upgrade adds them to a database that lacks them without
// changing a row its users made.
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QtTest>

#include <ado/Connection.h>

namespace {

// The tool is told the name of an environment variable, not the password itself, so the password
// stays off its command line. runTool fills the variable under this same name.
const char* const ServerPasswordVariable = "TST_BUILTINROWS_SERVER_PASSWORD";
// The name is used in two ways: as the FILE_NAME key in SCHEMA_MIGRATIONS, to make the file
// pending again, and as text to find in the tool's output.
const QString BuiltInFile = QStringLiteral("0052_builtin_reference_rows.sql");
// the lists of a database made from nothing (the currencies were there before)
const QString AllBuiltIn = QStringLiteral(
    "active currency: EUR\nactive currency: RUB\nactive currency: USD\n"
    "document status: Закрыт True\ndocument status: Открыт False\n"
    "message state: 1\nmessage state: 2\nmessage type: 1\n"
    "payment status: 1 Оплачено\n"
    "project status: В работе False\nproject status: Завершен True\n"
    "step status: В работе False\nstep status: Выполнен True\n"
    "task type: 1 Звонок\ntask type: 2 Встреча\n"
    "template: Проект False");

// Every row of the lists the built-in rows go to, one line per row: "table: key name final".
const QString ListRows = QStringLiteral(
    "SELECT string_agg(r, E'\\n' ORDER BY r) FROM ("
    " SELECT 'task type: ' || ID_VID_CONTACT || ' ' || coalesce(DISCRIPTION_VID_CONTCT::text, '-') AS r FROM VID_CONTACT"
    " UNION ALL SELECT 'template: ' || coalesce(NAME_PROJECT::text, '-') || ' ' || coalesce(USE_N_PP::text, '-') "
    "FROM LIST_SPR_PROJECT"
    " UNION ALL SELECT 'project status: ' || coalesce(PRIZNAK_PROJECT::text, '-') || ' ' || coalesce(FINAL::text, '-') "
    "FROM LIST_SPR_PRIZNAK_PROJECT"
    " UNION ALL SELECT 'step status: ' || coalesce(PRIZNAK_STEP_PROGECT::text, '-') || ' ' || coalesce(FINAL::text, '-') "
    "FROM LIST_PRIZNAK_STEP_PROGECT"
    " UNION ALL SELECT 'document status: ' || coalesce(PRIZNAK_DOCUMENT::text, '-') || ' ' || coalesce(FINAL::text, '-') "
    "FROM PRIZNAK_DOCUMENTS"
    " UNION ALL SELECT 'payment status: ' || ID_SUB_PRIZNAK_MANY || ' ' || coalesce(DISCRIPTION_SUB_MANY::text, '-') "
    "FROM SUB_PRIZNAK_MANY"
    " UNION ALL SELECT 'message type: ' || ID_TIP_LOCAL_MESSAGE FROM LIST_TIP_NOTEPAD_MESSAGE"
    " UNION ALL SELECT 'message state: ' || ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_PRIZNAK_NOTEPAD_MESSAGE"
    " UNION ALL SELECT 'active currency: ' || CURRENCYCodeName FROM LIST_CURRENCY WHERE CURRENCYIsActive = 'True'"
    ") t");

// Runs one database command, "create" or "upgrade", on the named database with the server's own
// login. The caller has to check exitCode; a failed run is not reported here.
testdb::ToolRun runTool(const QString& command, const QString& database)
{
    const ado::ConnectionSettings admin = testdb::serverSettings();
    // The test's own environment is kept and one variable is added to it, so whatever else the
    // tool inherits stays the same.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ServerPasswordVariable), admin.password);
    return testdb::runDbTool({command, QStringLiteral("--host"), admin.host, QStringLiteral("--port"),
                              QString::number(admin.port), QStringLiteral("--user"), admin.user,
                              QStringLiteral("--password-env"), QString::fromLatin1(ServerPasswordVariable),
                              QStringLiteral("--dbname"), database},
                             env);
}

// Gives all the lists as one sorted text, so a single comparison finds missing, extra and changed
// rows alike. Expected texts must therefore list their lines in sorted order. A NULL column shows
// as "-", as in "project status: Новый -" for a status whose FINAL is NULL.
QString rowsOf(const QString& database)
{
    return testdb::scalarAsOwner(database, ListRows).toString();
}

} // namespace

// The first test has the tool create a database from nothing; the second lets it upgrade a
// prepared one. Both judge the result through rowsOf, against AllBuiltIn or a variation of it.
class TestBuiltInRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDatabaseHasThem();
    void upgradeAddsWhatIsMissing_data();
    void upgradeAddsWhatIsMissing();
};

void TestBuiltInRows::newDatabaseHasThem()
{
    // Stops with the path in the message when the tool has not been built; otherwise the failure
    // would show up later as an unexplained exit code.
    QVERIFY2(QFileInfo(testdb::dbToolPath()).isExecutable(), qPrintable(testdb::dbToolPath()));
    const QString name = QStringLiteral("t_builtinrows_new_%1").arg(QCoreApplication::applicationPid());
    // The tool has to create the database itself, so one left by an earlier process with the same
    // id must go first. The statement runs from the postgres database because PostgreSQL cannot
    // drop the database a session is connected to.
    testdb::execAsSuperuser(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    const testdb::ToolRun r = runTool(QStringLiteral("create"), name);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // the finance file adds payment status 2, the one the project card's commission writes
    QCOMPARE(rowsOf(name), QString(AllBuiltIn).replace(QStringLiteral("payment status: 1 Оплачено\n"),
                                                       QStringLiteral("payment status: 1 Оплачено\n"
                                                                      "payment status: 2 К оплате\n")));
    // string_agg joins all the rows, so a second payment kind would show after "; " and fail the
    // comparison.
    QCOMPARE(testdb::scalarAsOwner(name, QStringLiteral("SELECT string_agg(ID_PRIZNAK_MANY || ' ' || DISCRIPTION, "
                                                        "'; ') FROM PRIZNAK_MANYS")).toString(),
             QStringLiteral("1 Безналичный расчет"));
    // the next rows users add get keys after the built-in ones
    testdb::execAsOwner(name, QStringLiteral("INSERT INTO VID_CONTACT (DISCRIPTION_VID_CONTCT) VALUES ('Письмо');"
                                             "INSERT INTO SUB_PRIZNAK_MANY (DISCRIPTION_SUB_MANY) VALUES ('Ожидается')"));
    // Both lists start with keys 1 and 2 here, so the two inserts without a key must get 3 and 3.
    // If the built-in rows had been written without moving the key generators on, the inserts
    // would collide with them or give other numbers.
    QCOMPARE(testdb::scalarAsOwner(name, QStringLiteral("SELECT max(ID_VID_CONTACT) || ' ' || "
                                                        "(SELECT max(ID_SUB_PRIZNAK_MANY) FROM SUB_PRIZNAK_MANY) "
                                                        "FROM VID_CONTACT")).toString(),
             QStringLiteral("3 3"));
    // FORCE ends sessions still connected to the database; a plain DROP DATABASE is refused while
    // there are any.
    testdb::execAsSuperuser(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
}

void TestBuiltInRows::upgradeAddsWhatIsMissing_data()
{
    // SQL run before the upgrade to stand for what users have entered; an empty string means that
    // nothing is run.
    QTest::addColumn<QString>("userRows");
    QTest::addColumn<QString>("expected");
    // the tests' template is a database made before the file: the lists are empty
    QTest::newRow("empty lists") << QString()
        << AllBuiltIn;
    // keys taken and final statuses chosen by users stay as they are; lists with rows
    // get no working status; only what is missing comes
    QTest::newRow("users' rows") << QStringLiteral(
        "INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Визит');"
        "INSERT INTO LIST_SPR_PROJECT (NAME_PROJECT, USE_N_PP) VALUES ('Монтаж', 'True');"
        "INSERT INTO LIST_SPR_PRIZNAK_PROJECT (PRIZNAK_PROJECT, FINAL) VALUES ('Новый', NULL), ('Сдан', 'True');"
        "INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Начат', 'False');"
        "INSERT INTO PRIZNAK_DOCUMENTS (PRIZNAK_DOCUMENT, FINAL) VALUES ('Подписан', 'true');"
        "INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY) VALUES (1, 'Проведён');"
        "UPDATE LIST_CURRENCY SET CURRENCYIsActive = 'False' WHERE CURRENCYCodeName <> 'USD'")
        << QStringLiteral("active currency: USD\n"
                          "document status: Подписан true\n"
                          "message state: 1\nmessage state: 2\nmessage type: 1\n"
                          "payment status: 1 Проведён\n"
                          "project status: Новый -\nproject status: Сдан True\n"
                          "step status: Выполнен True\nstep status: Начат False\n"
                          "task type: 1 Визит\ntask type: 2 Встреча\n"
                          "template: Монтаж True");
    // With no active currency the file switches on RUB alone, so the EUR and USD lines are taken
    // out of the expected text. Compare the row above, where USD is still active and RUB therefore
    // stays off.
    QTest::newRow("no currency in use") << QStringLiteral("UPDATE LIST_CURRENCY SET CURRENCYIsActive = 'False'")
        << QString(AllBuiltIn)
               .remove(QStringLiteral("active currency: EUR\n"))
               .remove(QStringLiteral("active currency: USD\n"));
}

void TestBuiltInRows::upgradeAddsWhatIsMissing()
{
    QFETCH(QString, userRows);
    QFETCH(QString, expected);
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("up"));
    // The upgrade skips files recorded in this table. Without the record the file counts as
    // pending, whatever the database was made from.
    testdb::execAsOwner(s.database, QStringLiteral("DELETE FROM SCHEMA_MIGRATIONS WHERE FILE_NAME = '%1'").arg(BuiltInFile));
    if (!userRows.isEmpty())
        testdb::execAsOwner(s.database, userRows);
    // t::text turns the whole row into text, so a change in any column shows, not just in the two
    // that ListRows reads. In the "users' rows" case this holds the rows Новый and Сдан; the query
    // after the upgrade leaves out В работе and Завершен, so that the same two are compared.
    const QString userRowsBefore = testdb::scalarAsOwner(s.database, QStringLiteral(
        "SELECT string_agg(t::text, ';' ORDER BY t::text) FROM (SELECT * FROM LIST_SPR_PRIZNAK_PROJECT) t")).toString();

    const testdb::ToolRun r = runTool(QStringLiteral("upgrade"), s.database);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // An upgrade that found nothing to do could also exit with 0. The file's name in the output
    // shows that this file was really taken up.
    QVERIFY2(r.out.contains(BuiltInFile) || r.err.contains(BuiltInFile), qPrintable(r.out + r.err));
    QCOMPARE(rowsOf(s.database), expected);
    // the users' rows are the very rows they were, keys and colours included
    const QString userRowsAfter = testdb::scalarAsOwner(s.database, QStringLiteral(
        "SELECT string_agg(t::text, ';' ORDER BY t::text) FROM (SELECT * FROM LIST_SPR_PRIZNAK_PROJECT) t "
        "WHERE PRIZNAK_PROJECT NOT IN ('В работе', 'Завершен')")).toString();
    if (!userRows.isEmpty())
        QCOMPARE(userRowsAfter, userRowsBefore);

    // the file may run again: nothing more is added
    testdb::execAsOwner(s.database, QStringLiteral("DELETE FROM SCHEMA_MIGRATIONS WHERE FILE_NAME = '%1'").arg(BuiltInFile));
    // The lists now hold both the users' rows and the built-in ones, so an insert that did not
    // look for existing rows would fail on a key or leave a repeated line in rowsOf.
    const testdb::ToolRun again = runTool(QStringLiteral("upgrade"), s.database);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(rowsOf(s.database), expected);
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestBuiltInRows)
#include "tst_builtinrows.moc"
