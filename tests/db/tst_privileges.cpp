// What the program's database login may and may not do: rows only, no way to a
// superuser's rights, no password hash, passwords set and checked on the server,
// custom-field columns through the server's function; tavrindesk-db writes as the
// owner role; a database laid out the old way is moved to the owner role.
#include "CoreFixtures.h"
#include "TestDatabase.h"
#include "ado/Query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Runs statements under different database roles and compares what the server answers. The
// program's login acts through ado connections, the owner role through testdb helpers, and the
// superuser mainly through tavrindesk-db, started as a separate process. Most tests share one
// database, made in initTestCase with three rights groups, and add the users they need; those that
// run an upgrade or add-user make a database of their own. A refusal is judged by the error's text
// and, where something could have changed, by reading the state again as the owner.
const char* const AdminPasswordVariable = "TST_PRIVILEGES_ADMIN_PASSWORD";

QString sourceDbDir()
{
    // the source tree as the build names it: __FILE__ may be spelt relative to the build
    return QDir::cleanPath(QStringLiteral(TAVRIN_SOURCE_DIR "/db"));
}

// the tool, connected as the superuser to `database`
testdb::ToolRun tool(const QString& command, const QString& database, const QStringList& extra = {},
                     const QProcessEnvironment& extraEnv = {})
{
    // The superuser's settings. The password travels in the environment and the command line only
    // names the variable, so the password itself is not among the arguments.
    const ado::ConnectionSettings admin = testdb::serverSettings();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(AdminPasswordVariable), admin.password);
    // Added last, so a variable given by the caller replaces an inherited one of the same name.
    for (const QString& k : extraEnv.keys())
        env.insert(k, extraEnv.value(k));
    // These two commands deal with an account's password besides the one used to connect. For them
    // --db-password-env names the connection's password and --password-env is left free for the
    // account, as the create-login tests use it. The other commands connect with --password-env.
    const bool account = command == QLatin1String("add-user") || command == QLatin1String("create-login");
    return testdb::runDbTool(QStringList{command, QStringLiteral("--host"), admin.host, QStringLiteral("--port"),
                                         QString::number(admin.port), QStringLiteral("--user"), admin.user,
                                         account ? QStringLiteral("--db-password-env") : QStringLiteral("--password-env"),
                                         QString::fromLatin1(AdminPasswordVariable), QStringLiteral("--dbname"), database}
                                 + extra,
                             env);
}

// a connection of the program's login (the data layer's, as the program has it)
std::unique_ptr<ado::Connection> programConnection(const ado::ConnectionSettings& s)
{
    return testdb::openConnection(s);
}

// the message of the error a statement ends with; empty when it succeeds
QString failureOf(ado::Connection* c, const QString& sql)
{
    // Only ado::Error counts as a refusal; any other exception leaves the helper and is not
    // mistaken for one.
    try {
        testdb::exec(c, sql);
    } catch (const ado::Error& e) {
        return e.message();
    }
    return {};
}

QVariant value(ado::Connection* c, const QString& sql, const QVariantList& params = {})
{
    return testdb::scalar(c, sql, params);
}

} // namespace

class TestPrivileges : public QObject {
    Q_OBJECT
    ado::ConnectionSettings m_db;
    // Shared by the tests that do not care which user is logged in on it. Where that matters, the
    // test opens a connection of its own.
    std::unique_ptr<ado::Connection> m_program;

    // This helper and the next act on the shared database m_db only; a test with its own database
    // calls testdb::scalarAsOwner with that name instead.
    QVariant owner(const QString& sql) { return testdb::scalarAsOwner(m_db.database, sql); }
    void ownerExec(const QString& sql) { testdb::execAsOwner(m_db.database, sql); }
    // a user with a password (a cost-6 hash, as older databases hold) and a rights group
    int addUser(const QString& login, const QString& password, int group, const QString& enabled = "True")
    {
        // The login fills %1 twice, as LOGIN and as MANAGER_NAME. The first arg call replaces %1
        // to %3 at once and the second puts the group into %4. The values go straight into the SQL
        // text, so callers pass logins and passwords without single quotes. RETURNING hands back
        // the new ID_MANAGER.
        return owner(QStringLiteral("INSERT INTO MANAGERS (LOGIN, MANAGER_NAME, PASWORD, ENABLED, ID_GROUP) "
                                    "VALUES ('%1', '%1', crypt('%2', gen_salt('bf', 6)), '%3', %4) RETURNING ID_MANAGER")
                         .arg(login, password, enabled).arg(group)).toInt();
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void loginIsRestricted();
    void refusedStatements_data();
    void refusedStatements();
    void laterFilesAreUsableAtOnce();
    void toolWritesAsTheOwnerRole();
    void passwordsAreHashedWhole_data();
    void passwordsAreHashedWhole();
    void oldHashesAreRehashedAtLogIn();
    void settingPasswords_data();
    void settingPasswords();
    void sessionCannotBeClaimed();
    void customFieldColumns_data();
    void customFieldColumns();
    void customFieldColumnWaitsBriefly();
    void createLoginRefusesLayoutAndSuperuserRoles_data();
    void createLoginRefusesLayoutAndSuperuserRoles();
    void upgradeMovesAnOldDatabase();
};

// Runs once before the first test. The spelling of the rights matters: group 1 has 'True', while
// group 3 has 'true' and 'TRUE', and later tests expect its users to be refused, so these
// spellings grant nothing. Group 2 has 'False' for both general rights and a single right, for
// module 1.
void TestPrivileges::initTestCase()
{
    m_db = testdb::freshDatabase();
    m_program = programConnection(m_db);
    // groups: 1 administers users and fields, 2 creates fields in counterparties only, 3 nothing
    ownerExec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, USE_ADMIN_USERS_LIST, USE_RUN_ADMIN_FIELDS) "
              "VALUES (1, 'True', 'True'), (2, 'False', 'False'), (3, 'true', 'TRUE');"
              "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, USE_CREATE_FIELDS) VALUES (2, 1, 'True')");
}

void TestPrivileges::cleanupTestCase() { m_program.reset(); }

// Reads the login's limits from the system catalogs. Questions about current_user go through the
// program's own connection, since the owner's would answer for another role. The last check
// follows pg_depend from each view's rewrite rule to the columns it reads and joins them with
// PROGRAM_HIDDEN_COLUMNS, so a single view over a hidden column makes the count more than 0.
void TestPrivileges::loginIsRestricted()
{
    // the login: no attribute beyond LOGIN, members of the program role and the marker only
    QCOMPARE(value(m_program.get(), "SELECT rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls "
                                    "FROM pg_roles WHERE rolname = current_user").toBool(), false);
    // pg_auth_members holds direct memberships, and the sorted list has to match as a whole, so
    // one role too many fails the check just as a missing one does.
    QCOMPARE(value(m_program.get(), "SELECT string_agg(g.rolname, ',' ORDER BY g.rolname) FROM pg_auth_members a "
                                    "JOIN pg_roles g ON g.oid = a.roleid WHERE a.member = "
                                    "(SELECT oid FROM pg_roles WHERE rolname = current_user)").toString(),
             QStringLiteral("db_owner,tavrindesk_program"));
    // the after-login set-up's owner check answers yes, and the marker holds nothing
    QCOMPARE(value(m_program.get(), "SELECT pg_has_role(current_user, 'db_owner', 'MEMBER')").toBool(), true);
    // aclexplode turns an object's privilege list into one row per grant. An object with default
    // privileges has a null list and adds no row, so the count stays 0 unless something was
    // granted to db_owner by name.
    QCOMPARE(owner("SELECT count(*) FROM pg_class c, aclexplode(c.relacl) a WHERE a.grantee = 'db_owner'::regrole")
                 .toInt(), 0);
    QCOMPARE(owner("SELECT count(*) FROM pg_proc p, aclexplode(p.proacl) a WHERE a.grantee = 'db_owner'::regrole")
                 .toInt(), 0);
    // every object of dbo belongs to the owner role
    QCOMPARE(owner("SELECT count(*) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace "
                   "AND relowner <> 'tavrindesk_owner'::regrole").toInt(), 0);
    QCOMPARE(owner("SELECT count(*) FROM pg_proc WHERE pronamespace = 'dbo'::regnamespace "
                   "AND proowner <> 'tavrindesk_owner'::regrole").toInt(), 0);
    // rows only, on every table; no privilege of the owner
    QCOMPARE(value(m_program.get(),
                   "SELECT count(*) FROM pg_class c WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind = 'r' "
                   "AND (has_table_privilege(c.oid, 'TRUNCATE') OR has_table_privilege(c.oid, 'TRIGGER') "
                   "OR has_table_privilege(c.oid, 'REFERENCES'))").toInt(), 0);
    // Without a role argument these functions answer for the role that asks, hence the program's
    // connection. CREATE on either schema would let the login place objects where unqualified
    // names are looked up.
    QCOMPARE(value(m_program.get(), "SELECT has_schema_privilege('dbo', 'CREATE') OR has_schema_privilege('public', "
                                    "'CREATE')").toBool(), false);
    // the server's settings of the login: no parameters in the log, no transaction left open
    QCOMPARE(value(m_program.get(), "SELECT current_setting('log_parameter_max_length')").toString(), QStringLiteral("0"));
    QCOMPARE(value(m_program.get(), "SELECT current_setting('log_parameter_max_length_on_error')").toString(),
             QStringLiteral("0"));
    // The server shows the value with its largest fitting unit, so a setting of 300000
    // milliseconds would read 5min here too.
    QCOMPARE(value(m_program.get(), "SELECT current_setting('idle_in_transaction_session_timeout')").toString(),
             QStringLiteral("5min"));
    // no view reads a hidden column (a view runs with its owner's rights)
    QCOMPARE(owner("SELECT count(*) FROM pg_depend d JOIN pg_rewrite w ON w.oid = d.objid "
                   "JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
                   "JOIN pg_class c ON c.oid = d.refobjid "
                   "JOIN dbo.PROGRAM_HIDDEN_COLUMNS h ON h.TABLE_NAME = c.relname AND h.COLUMN_NAME = a.attname "
                   "WHERE d.classid = 'pg_rewrite'::regclass").toInt(), 0);
}

// Each row holds a statement the login must not manage and a query the owner runs afterwards. Rows
// that only read, or whose refusal alone is proof enough, leave the query empty.
void TestPrivileges::refusedStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("unchanged");   // true afterwards when nothing changed
    const QString noTrigger = "SELECT NOT EXISTS (SELECT FROM pg_trigger WHERE tgname = 'planted')";
    // The trigger function already exists in the login's temporary schema when this runs, so what
    // gets refused is the trigger on MANAGERS and not a missing function.
    QTest::newRow("CREATE TRIGGER")
        << "CREATE TRIGGER planted BEFORE INSERT ON MANAGERS FOR EACH ROW EXECUTE FUNCTION pg_temp.planted()"
        << noTrigger;
    QTest::newRow("CREATE FUNCTION in dbo") << "CREATE FUNCTION dbo.planted() RETURNS int LANGUAGE sql AS 'SELECT 1'"
                                           << "SELECT to_regproc('dbo.planted') IS NULL";
    // Has the name and the arguments of the crypt that password hashes are made with. A count of 1
    // means that there is still only that one function.
    QTest::newRow("CREATE FUNCTION in public")
        << "CREATE FUNCTION public.crypt(text, text) RETURNS text LANGUAGE sql AS 'SELECT $1'"
        << "SELECT count(*) = 1 FROM pg_proc WHERE proname = 'crypt' AND pronargs = 2";
    QTest::newRow("CREATE TABLE in dbo") << "CREATE TABLE dbo.PLANTED (X int)" << "SELECT to_regclass('dbo.planted') IS NULL";
    // refusedStatements leaves one row in COMPANY before each statement, so a count of 1 shows
    // that the table was not emptied.
    QTest::newRow("TRUNCATE") << "TRUNCATE COMPANY" << "SELECT count(*) = 1 FROM COMPANY";
    QTest::newRow("ALTER TABLE") << "ALTER TABLE COMPANY ADD COLUMN PLANTED int"
                                 << "SELECT count(*) = 0 FROM pg_attribute WHERE attname = 'planted'";
    QTest::newRow("DROP TABLE") << "DROP TABLE COMPANY" << "SELECT to_regclass('dbo.company') IS NOT NULL";
    QTest::newRow("CREATE RULE") << "CREATE RULE planted AS ON INSERT TO COMPANY DO ALSO NOTIFY x"
                                 << "SELECT NOT EXISTS (SELECT FROM pg_rules WHERE rulename = 'planted')";
    QTest::newRow("CREATE POLICY") << "CREATE POLICY planted ON COMPANY USING (true)"
                                   << "SELECT NOT EXISTS (SELECT FROM pg_policy WHERE polname = 'planted')";
    QTest::newRow("SELECT PASWORD") << "SELECT PASWORD FROM MANAGERS" << QString();
    // The star stands for every column, hidden ones included, so the whole statement is refused;
    // the program has to name the columns it reads from MANAGERS.
    QTest::newRow("SELECT *") << "SELECT * FROM MANAGERS" << QString();
    // PostgreSQL asks for the SELECT right on a column used in a condition as well; otherwise a
    // row found or not found would tell what the hash looks like.
    QTest::newRow("PASWORD in a condition") << "SELECT ID_MANAGER FROM MANAGERS WHERE PASWORD LIKE '$2%'" << QString();
    QTest::newRow("SELECT SIP_PASW") << "SELECT SIP_PASW FROM MANAGERS" << QString();
    QTest::newRow("UPDATE MANAGERS SET PASWORD") << "UPDATE MANAGERS SET PASWORD = 'x'"
                                                 << "SELECT count(*) = 0 FROM MANAGERS WHERE PASWORD = 'x'";
    QTest::newRow("INSERT a PASWORD") << "INSERT INTO MANAGERS (LOGIN, PASWORD) VALUES ('planted', 'x')"
                                      << "SELECT count(*) = 0 FROM MANAGERS WHERE LOGIN = 'planted'";
    // The check names tavrin_app outright because it runs as the owner, where current_user would
    // be a different role.
    QTest::newRow("ALTER ROLE SUPERUSER") << "ALTER ROLE CURRENT_USER SUPERUSER"
                                          << "SELECT NOT rolsuper FROM pg_roles WHERE rolname = 'tavrin_app'";
    QTest::newRow("ALTER ROLE CREATEROLE") << "ALTER ROLE CURRENT_USER CREATEROLE"
                                           << "SELECT NOT rolcreaterole FROM pg_roles WHERE rolname = 'tavrin_app'";
    QTest::newRow("GRANT the owner role") << "GRANT tavrindesk_owner TO CURRENT_USER"
                                          << "SELECT NOT pg_has_role('tavrin_app', 'tavrindesk_owner', 'MEMBER')";
    QTest::newRow("SET ROLE the owner") << "SET ROLE tavrindesk_owner" << QString();
    QTest::newRow("write the record of applied files") << "DELETE FROM SCHEMA_MIGRATIONS"
                                                       << "SELECT count(*) > 0 FROM SCHEMA_MIGRATIONS";
    QTest::newRow("unhide a column") << "DELETE FROM PROGRAM_HIDDEN_COLUMNS"
                                     << "SELECT count(*) > 0 FROM PROGRAM_HIDDEN_COLUMNS";
    QTest::newRow("bind the session to a user") << "SELECT dbo.BIND_SESSION_MANAGER(1)" << QString();
    QTest::newRow("hash a password") << "SELECT dbo.HASH_MANAGER_PASSWORD('x')" << QString();
}

// Prepares COMPANY and a trigger function, runs the row's statement as the login and wants one of
// four permission messages. A syntax error or a missing object would make the statement fail too;
// the check of the text keeps such a failure from passing as a refusal.
void TestPrivileges::refusedStatements()
{
    QFETCH(QString, sql);
    QFETCH(QString, unchanged);
    // Deleting first lets the same ID_COMPANY be inserted again for the next data row.
    ownerExec("DELETE FROM COMPANY; INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'Альфа')");
    // a trigger function of the login's own, in its temporary schema, to plant with
    testdb::exec(m_program.get(), "CREATE OR REPLACE FUNCTION pg_temp.planted() RETURNS trigger LANGUAGE plpgsql "
                                  "AS $$ BEGIN RETURN NEW; END $$");
    const QString failure = failureOf(m_program.get(), sql);
    QVERIFY2(!failure.isEmpty(), qPrintable("not refused: " + sql));
    QVERIFY2(failure.contains("permission denied") || failure.contains("must be owner")
                 || failure.contains("must be superuser") || failure.contains("must have admin option"),
             qPrintable(failure));
    if (!unchanged.isEmpty())
        QVERIFY2(owner(unchanged).toBool(), qPrintable(unchanged));
    // GRANT of a table privilege the login does not hold gives nothing
    testdb::exec(m_program.get(), "GRANT TRUNCATE, TRIGGER ON COMPANY TO CURRENT_USER");
    // The GRANT above raises no error: when the grantor has other rights on the table but no grant
    // option, PostgreSQL only warns. The outcome therefore has to be asked for.
    QCOMPARE(value(m_program.get(), "SELECT has_table_privilege('COMPANY', 'TRUNCATE') "
                                    "OR has_table_privilege('COMPANY', 'TRIGGER')").toBool(), false);
}

void TestPrivileges::laterFilesAreUsableAtOnce()
{
    // a later file, applied by the tool, makes a table, a sequence, a function and a
    // new column of a table with hidden columns: all usable by the program at once
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("later"));
    QTemporaryDir sqlDir;
    QVERIFY(sqlDir.isValid());
    const QDir source(sourceDbDir());
    // The directory gets the complete set, the files this database already has as well as the new
    // one. The number 9999 sorts after the other four-digit prefixes, so the added file comes
    // last.
    for (const QString& name : source.entryList({QStringLiteral("*.sql")}, QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), sqlDir.filePath(name)));
    QFile later(sqlDir.filePath(QStringLiteral("9999_later.sql")));
    QVERIFY(later.open(QIODevice::WriteOnly));
    // None of these statements grants anything, so the program's rights on the new objects have to
    // come about without the file's help. MANAGERS is the harder case: its rights are held per
    // column, and a grant on the old columns does not cover a new one.
    later.write("CREATE TABLE dbo.LATER_ROWS (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, TXT citext);\n"
                "CREATE SEQUENCE dbo.LATER_NUMBERS;\n"
                "CREATE FUNCTION dbo.LATER_TWICE(X integer) RETURNS integer LANGUAGE sql AS 'SELECT 2 * X';\n"
                "ALTER TABLE dbo.MANAGERS ADD COLUMN LATER_NOTE citext;\n");
    later.close();
    const testdb::ToolRun r = tool(QStringLiteral("upgrade"), s.database,
                                   {QStringLiteral("--sql-dir"), sqlDir.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    auto c = programConnection(s);
    testdb::exec(c.get(), "INSERT INTO LATER_ROWS (TXT) VALUES ('a'); UPDATE LATER_ROWS SET TXT = 'b'");
    QCOMPARE(testdb::scalar(c.get(), "SELECT TXT FROM LATER_ROWS").toString(), QStringLiteral("b"));
    QCOMPARE(testdb::scalar(c.get(), "SELECT nextval('LATER_NUMBERS')").toInt(), 1);
    QCOMPARE(testdb::scalar(c.get(), "SELECT LATER_TWICE(21)").toInt(), 42);
    // MANAGERS has no rows here, so the count below is 0. What matters is that both statements
    // run, since PostgreSQL checks column rights even when there is no row to touch.
    testdb::exec(c.get(), "UPDATE MANAGERS SET LATER_NOTE = 'x'");
    QCOMPARE(testdb::scalar(c.get(), "SELECT count(LATER_NOTE) FROM MANAGERS").toInt(), 0);
    testdb::exec(c.get(), "DELETE FROM LATER_ROWS");
    // and nothing more than rows
    QVERIFY(!failureOf(c.get(), "TRUNCATE LATER_ROWS").isEmpty());
    // The added column must not have opened MANAGERS as a whole; the hidden column stays refused
    // after the upgrade.
    QVERIFY(!failureOf(c.get(), "SELECT PASWORD FROM MANAGERS").isEmpty());
    QCOMPARE(testdb::scalar(c.get(), "SELECT pg_get_userbyid(relowner) FROM pg_class WHERE relname = 'later_rows'")
                 .toString(), QStringLiteral("tavrindesk_owner"));
}

void TestPrivileges::toolWritesAsTheOwnerRole()
{
    // Whatever runs during the tool's writes (here a trigger the owner itself put on
    // MANAGERS) runs as the owner role, never with a superuser's rights.
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("tool"));
    // The function is not SECURITY DEFINER, so inside it current_user is the role that does the
    // insert. T_WHO gets one row per inserted manager, with that role's name and whether it is a
    // superuser.
    testdb::execAsOwner(s.database,
        "CREATE TABLE dbo.T_WHO (CURRENT_ROLE_NAME text, IS_SUPERUSER boolean);"
        "CREATE FUNCTION dbo.T_RECORD_WHO() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO dbo.T_WHO SELECT current_user, rolsuper FROM pg_roles WHERE rolname = current_user; "
        "RETURN NEW; END $$;"
        "CREATE TRIGGER T_RECORD_WHO BEFORE INSERT ON dbo.MANAGERS FOR EACH ROW EXECUTE FUNCTION dbo.T_RECORD_WHO()");
    // the program's login cannot plant a trigger of its own for the tool to run
    auto c = programConnection(s);
    testdb::exec(c.get(), "CREATE FUNCTION pg_temp.planted() RETURNS trigger LANGUAGE plpgsql "
                          "AS $$ BEGIN RETURN NEW; END $$");
    QVERIFY(!failureOf(c.get(), "CREATE TRIGGER planted BEFORE INSERT ON MANAGERS FOR EACH ROW "
                                "EXECUTE FUNCTION pg_temp.planted()").isEmpty());
    QVERIFY(!failureOf(c.get(), "ALTER TABLE MANAGERS ALTER COLUMN TIP SET DEFAULT 1").isEmpty());

    // The tool connects as the superuser, so the insert runs as the owner role only if the tool
    // switches to it first; the trigger records which of the two it was.
    const testdb::ToolRun r = tool(QStringLiteral("add-user"), s.database,
                                   {QStringLiteral("--login"), QStringLiteral("admin"), QStringLiteral("--name"),
                                    QStringLiteral("Администратор"), QStringLiteral("--generate-password"),
                                    QStringLiteral("--administrator")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // One inserted user gives one entry, the role and the flag joined by a blank. A second insert
    // would add an entry after a comma, and a superuser's would read true, so either fails the
    // comparison.
    QCOMPARE(testdb::scalarAsOwner(s.database, "SELECT string_agg(CURRENT_ROLE_NAME || ' ' || IS_SUPERUSER, ',') "
                                               "FROM dbo.T_WHO").toString(),
             QStringLiteral("tavrindesk_owner false"));
    QCOMPARE(testdb::scalarAsOwner(s.database, "SELECT count(*) FROM pg_trigger WHERE tgname = 'planted'").toInt(), 0);
    // the new administrator's password is a cost-12 hash and logs in
    const QString password = r.out.section(QLatin1String(": "), 1).trimmed();
    QVERIFY(testdb::scalarAsOwner(s.database, "SELECT PASWORD FROM MANAGERS WHERE LOGIN = 'admin'").toString()
                .startsWith(QLatin1String("$2a$12$")));
    QVERIFY(!value(c.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {QStringLiteral("admin"), password}).isNull());
}

// bcrypt reads at most 72 bytes of a password, and the limit counts UTF-8 bytes, not letters.
// U+0436 takes 2 bytes, so 36 of them make exactly 72 and are accepted, while 37 make 74 and are
// refused.
void TestPrivileges::passwordsAreHashedWhole_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("72 Latin letters") << QString(72, QLatin1Char('a')) << true;
    QTest::newRow("73 Latin letters") << QString(73, QLatin1Char('a')) << false;
    QTest::newRow("36 Cyrillic letters (72 bytes)") << QString(36, QChar(0x0436)) << true;
    QTest::newRow("37 Cyrillic letters (74 bytes)") << QString(37, QChar(0x0436)) << false;
    QTest::newRow("quotes and blanks") << QStringLiteral("' OR '1'='1 ; --") << true;
    QTest::newRow("empty") << QString("") << true;
}

// Sets a password as the owner and tries it as the program. An accepted one must leave a cost-12
// hash and log in; a refused one must leave the stored hash as it was, which is why the hash is
// read before and after.
void TestPrivileges::passwordsAreHashedWhole()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    // Keeps its value between calls, as the method runs anew for each data row. The logins become
    // whole_1, whole_2 and so on, so no row meets a user left by another.
    static int serial = 0;
    const int id = addUser(QStringLiteral("whole_%1").arg(++serial), QStringLiteral("before"), 3);
    const QString before = owner(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE ID_MANAGER = %1").arg(id)).toString();
    QString failure;
    try {
        // Dollar quoting lets the row with quotes through as plain text. The owner may set a
        // password with nobody logged in on the session, which the program's login may not, as
        // settingPasswords shows.
        testdb::execAsOwner(m_db.database, QStringLiteral("SELECT SET_MANAGER_PASSWORD(%1, $pw$%2$pw$)").arg(id).arg(password));
    } catch (const ado::Error& e) {
        failure = e.message();
    }
    const QString after = owner(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE ID_MANAGER = %1").arg(id)).toString();
    const QString login = owner(QStringLiteral("SELECT LOGIN FROM MANAGERS WHERE ID_MANAGER = %1").arg(id)).toString();
    if (accepted) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(after.startsWith(QLatin1String("$2a$12$")), qPrintable(after));
        // With 72 letters this has to match, yet the next check, with one letter more, must not.
        // bcrypt alone would cut the 73 bytes back to the stored 72 and accept them, so the length
        // has to be checked as well.
        QCOMPARE(value(m_program.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {login, password}).toInt(), id);
        // one letter less or more is another password
        QVERIFY(value(m_program.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {login, password + "a"}).isNull());
    } else {
        QVERIFY2(failure.contains(QStringLiteral("Пароль слишком длинный")), qPrintable(failure));
        QCOMPARE(after, before);
        // a typed password that bcrypt would cut never matches, not even a stored prefix
        QVERIFY(value(m_program.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {login, password}).isNull());
    }
}

// Follows one stored hash through a refused log-in and two good ones; it may change only at the
// first good one. A hash cannot be turned into one of a higher cost by itself: that takes the
// password, which the server has only while somebody logs in with it.
void TestPrivileges::oldHashesAreRehashedAtLogIn()
{
    // The login is typed as OLD_HASH further down and still matches, while the password with a
    // small first letter does not: case counts only in the password.
    const int id = addUser(QStringLiteral("old_hash"), QStringLiteral("Пароль-6"), 3);
    // Reads the table on each call, so every comparison sees what the last log-in left.
    auto hash = [&] { return owner(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE ID_MANAGER = %1").arg(id)).toString(); };
    const QString cost6 = hash();
    QVERIFY(cost6.startsWith(QLatin1String("$2a$06$")));
    // a wrong password changes nothing
    QVERIFY(value(m_program.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {"old_hash", "пароль-6"}).isNull());
    QCOMPARE(hash(), cost6);
    // the right one logs in and leaves a cost-12 hash that still logs in
    QCOMPARE(value(m_program.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {"OLD_HASH", "Пароль-6"}).toInt(), id);
    const QString cost12 = hash();
    QVERIFY2(cost12.startsWith(QLatin1String("$2a$12$")), qPrintable(cost12));
    QCOMPARE(value(m_program.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {"old_hash", "Пароль-6"}).toInt(), id);
    // A cost-12 hash is left alone. A new hash would get a new salt, so even the same password
    // hashed again would show as a different text.
    QCOMPARE(hash(), cost12);
}

void TestPrivileges::settingPasswords_data()
{
    QTest::addColumn<QString>("loggedInAs");   // empty: nobody logged in on the connection
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("nobody logged in") << "" << "pw_user" << false;
    QTest::newRow("own password") << "pw_user" << "pw_user" << true;
    QTest::newRow("another user's, no right") << "pw_user" << "pw_other" << false;
    // pw_lower is in group 3, whose right is spelt 'true', and that spelling counts as no right.
    QTest::newRow("another user's, right in other case") << "pw_lower" << "pw_other" << false;
    QTest::newRow("another user's, administrator") << "pw_admin" << "pw_other" << true;
    // pw_off is in the administrators' group and asks for its own password, so only its ENABLED
    // value can cause the refusal.
    QTest::newRow("disabled user, own password") << "pw_off" << "pw_off" << false;
    // The part after the plus sign asks for a second log-in with a wrong password. It has to end
    // the first one, so that the session no longer speaks for pw_user.
    QTest::newRow("logged in, then a refused log-in") << "pw_user+wrong" << "pw_user" << false;
}

void TestPrivileges::settingPasswords()
{
    QFETCH(QString, loggedInAs);
    QFETCH(QString, target);
    QFETCH(bool, allowed);
    // The backslash makes the underscore literal; a bare one in LIKE matches any character. The
    // users are made again for each data row, because an allowed row changes a password.
    ownerExec("DELETE FROM MANAGERS WHERE LOGIN LIKE 'pw\\_%'");
    addUser("pw_user", "u", 2);
    addUser("pw_other", "o", 2);
    addUser("pw_lower", "l", 3);
    addUser("pw_admin", "a", 1);
    addUser("pw_off", "f", 1, "False");
    const QMap<QString, QString> passwords{{"pw_user", "u"}, {"pw_lower", "l"}, {"pw_admin", "a"}, {"pw_off", "f"}};

    // A new connection for each row: the server ties the log-in to the session, and a shared
    // connection would carry one row's user into the next.
    auto c = programConnection(m_db);
    if (!loggedInAs.isEmpty()) {
        const QString login = loggedInAs.section('+', 0, 0);
        // Even pw_off gets past this check, so a disabled user is stopped by SET_MANAGER_PASSWORD
        // and not here.
        QVERIFY(!value(c.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {login, passwords[login]}).isNull());
        if (loggedInAs.contains('+'))
            QVERIFY(value(c.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {login, "wrong"}).isNull());
    }
    const int targetId = owner(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE LOGIN = '%1'").arg(target)).toInt();
    QString failure;
    try {
        // The server's function is called like a procedure with named parameters, and its result
        // comes back in @RETURN_VALUE. When the change is refused, execProc throws and the
        // comparison after it is not reached.
        ado::StoredProc p(c.get());
        p.setProcedureName("SET_MANAGER_PASSWORD");
        p.paramByName("@ID_MANAGER").setValue(targetId);
        p.paramByName("@PASWORD").setValue("новый пароль");
        p.execProc();
        QCOMPARE(p.paramByName("@RETURN_VALUE").value().toInt(), 1);
    } catch (const ado::Error& e) {
        failure = e.message();
    }
    // Tries the new password instead of trusting the call's outcome. This catches a call that
    // reports an error but still changes the hash, and one that succeeds without effect.
    const bool changed = !value(c.get(), "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {target, "новый пароль"}).isNull();
    QCOMPARE(changed, allowed);
    QCOMPARE(failure.isEmpty(), allowed);
    if (!allowed)
        QVERIFY2(failure.startsWith(QStringLiteral("Пароль может сменить")) || failure.startsWith(QStringLiteral("Недостаточно прав")),
                 qPrintable(failure));
}

// Tries two ways to pass for another user. First the login makes a temporary table under the name
// the server uses and puts id 1 into it, and SESSION_MANAGER_ID must still return null. Then it
// tries to change or drop the table that the server made after a real log-in.
void TestPrivileges::sessionCannotBeClaimed()
{
    auto c = programConnection(m_db);
    // a table of the login's own under the name of the binding claims nobody
    testdb::exec(c.get(), "CREATE TEMPORARY TABLE tavrindesk_session (ID_MANAGER integer); "
                          "INSERT INTO tavrindesk_session VALUES (1)");
    QVERIFY(value(c.get(), "SELECT SESSION_MANAGER_ID()").isNull());
    QVERIFY(!failureOf(c.get(), "SELECT SET_MANAGER_PASSWORD(1, 'x')").isEmpty());
    // nor can the login write the binding the server made
    ownerExec("DELETE FROM MANAGERS WHERE LOGIN = 'claim'");
    addUser("claim", "c", 3);
    // A second connection, because the first already has a table of its own by this name in its
    // temporary schema.
    auto d = programConnection(m_db);
    QVERIFY(!value(d.get(), "SELECT CHECK_MANAGER_LOGIN('claim', 'c')").isNull());
    QVERIFY(!failureOf(d.get(), "UPDATE pg_temp.tavrindesk_session SET ID_MANAGER = 1").isEmpty());
    QVERIFY(!failureOf(d.get(), "DROP TABLE pg_temp.tavrindesk_session").isEmpty());
}

// For a refused row, result is the start of the message, so the test also shows which check
// stopped the call: the right, the name, the type, the count or the module.
void TestPrivileges::customFieldColumns_data()
{
    QTest::addColumn<QString>("loggedInAs");
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("result");   // the column's type, or the start of the message
    QTest::newRow("text of 100") << "cf_admin" << 1 << "ADD_CITY2_COMPANY" << "varchar" << 100 << false
                                 << "character varying(100)";
    QTest::newRow("whole number") << "cf_admin" << 2 << "ADD_NUM" << "int" << 0 << false << "integer";
    QTest::newRow("picture") << "cf_admin" << 1 << "ADD_PHOTO" << "image" << 0 << false << "image";
    QTest::newRow("module right") << "cf_module" << 1 << "ADD_MODULE_RIGHT" << "text" << 0 << false << "text";
    // Group 2 may create fields in module 1 only, so the same user passes in the row above and is
    // refused here.
    QTest::newRow("module right, other module") << "cf_module" << 2 << "ADD_OTHER" << "text" << 0 << true
                                                << "Недостаточно прав";
    QTest::newRow("no right") << "cf_plain" << 1 << "ADD_NO_RIGHT" << "text" << 0 << true << "Недостаточно прав";
    QTest::newRow("nobody logged in") << "" << 1 << "ADD_NOBODY" << "text" << 0 << true << "Недостаточно прав";
    QTest::newRow("statement in the name") << "cf_admin" << 1 << "ADD_X int; DROP TABLE COMPANY; --" << "int" << 0
                                           << true << "Название поля";
    QTest::newRow("name without ADD_") << "cf_admin" << 1 << "CITY" << "int" << 0 << true << "Название поля";
    QTest::newRow("quoted name") << "cf_admin" << 1 << "ADD_\"X\"" << "int" << 0 << true << "Название поля";
    // The 4 characters of ADD_ and 60 more make 64, one past the 63 bytes PostgreSQL keeps of a
    // name. It would shorten the name rather than refuse it, so the refusal has to come from the
    // server's function.
    QTest::newRow("64 characters") << "cf_admin" << 1 << "ADD_" + QString(60, 'X') << "int" << 0 << true
                                   << "Название поля";
    QTest::newRow("statement in the type") << "cf_admin" << 1 << "ADD_T1" << "int; DROP TABLE COMPANY" << 0 << true
                                           << "Тип поля";
    QTest::newRow("unknown type") << "cf_admin" << 1 << "ADD_T2" << "nosuchtype" << 0 << true << "Тип поля";
    // PostgreSQL gives every table a row type of the same name, so managers can be found as a
    // type; that the name exists is not enough to accept it.
    QTest::newRow("table type") << "cf_admin" << 1 << "ADD_T3" << "managers" << 0 << true << "Тип поля";
    QTest::newRow("bad count") << "cf_admin" << 1 << "ADD_T4" << "varchar" << -5 << true << "Количество символов";
    QTest::newRow("module without table") << "cf_admin" << 99 << "ADD_T5" << "int" << 0 << true << "У модуля 99";
    QTest::newRow("column exists") << "cf_admin" << 1 << "ADD_EXISTS" << "int" << 0 << true << "column \"add_exists\"";
}

// Adds a column as the row's user and compares the table with what it was before. Accepted rows
// leave their columns in the shared database, so each of them needs a field name of its own.
void TestPrivileges::customFieldColumns()
{
    QFETCH(QString, loggedInAs);
    QFETCH(int, module);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, count);
    QFETCH(bool, refused);
    QFETCH(QString, result);
    // Any module but 2 is looked up in company, 99 included, where the refused call must leave no
    // trace.
    const QString table = module == 2 ? "list_contact_company" : "company";
    // Only the first data row finds no cf_admin, so the users and the existing column are made
    // once; adding ADD_EXISTS a second time would fail.
    if (owner("SELECT count(*) FROM MANAGERS WHERE LOGIN = 'cf_admin'").toInt() == 0) {
        addUser("cf_admin", "a", 1);
        addUser("cf_module", "m", 2);
        addUser("cf_plain", "p", 3);
        ownerExec("ALTER TABLE COMPANY ADD COLUMN ADD_EXISTS integer");
    }
    // through the data module's command, on its connection
    auto dm = testcore::connectedDataModule(m_db);
    ado::Connection* c = dm->ADOConnection1;
    // The password is the fourth character of the login: cf_admin gives a, cf_module m and
    // cf_plain p, the same ones addUser got above.
    if (!loggedInAs.isEmpty())
        QVERIFY(!value(c, "SELECT CHECK_MANAGER_LOGIN(:L, :P)", {loggedInAs, loggedInAs.mid(3, 1)}).isNull());
    // pg_attribute keeps an entry for a dropped column, so even a column added and dropped again
    // would change this list.
    const QString columnsBefore = owner("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                                        "WHERE attrelid = 'dbo." + table + "'::regclass").toString();
    QString failure;
    try {
        dm->AddCustomFieldColumn(module, name, type, count);
    } catch (const ado::Error& e) {
        failure = e.message();
    }
    if (refused) {
        QVERIFY2(failure.startsWith(result), qPrintable(failure));
        QCOMPARE(owner("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                       "WHERE attrelid = 'dbo." + table + "'::regclass").toString(), columnsBefore);
        QCOMPARE(owner("SELECT to_regclass('dbo.company') IS NOT NULL").toBool(), true);
        return;
    }
    // An unquoted name is stored in lower case, so ADD_NUM is looked up as add_num.
    QCOMPARE(owner("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'dbo." + table
                   + "'::regclass AND attname = lower('" + name + "')").toString(), result);
    // the program reads and writes the new column at once
    testdb::exec(c, "UPDATE " + table + " SET " + name + " = NULL");
    QCOMPARE(testdb::scalar(c, "SELECT count(" + name + ") FROM " + table).toInt(), 0);
}

void TestPrivileges::customFieldColumnWaitsBriefly()
{
    // a connection that holds the table (an open transaction that read it) makes the
    // new column fail after the server's short wait, with a message that says why
    ownerExec("DELETE FROM MANAGERS WHERE LOGIN = 'cf_wait'");
    addUser("cf_wait", "w", 1);
    auto holder = programConnection(m_db);
    // Reading COMPANY takes a light lock that lasts until the transaction ends, and adding a
    // column needs the table to itself, so the second connection has to wait for this one.
    testdb::exec(holder.get(), "BEGIN");
    testdb::exec(holder.get(), "SELECT count(*) FROM COMPANY");
    auto c = programConnection(m_db);
    QVERIFY(!value(c.get(), "SELECT CHECK_MANAGER_LOGIN('cf_wait', 'w')").isNull());
    QElapsedTimer t;
    t.start();
    const QString failure = failureOf(c.get(), "SELECT dbo.ADD_CUSTOM_FIELD_COLUMN(1, 'ADD_WAITED', 'int')");
    QVERIFY2(failure.startsWith(QStringLiteral("Поле не добавлено: таблица COMPANY сейчас занята")), qPrintable(failure));
    // A loose bound of 20 seconds. It tells a limited wait from one that lasts as long as the
    // holder's transaction, which the server would end only after 5 idle minutes.
    QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
    testdb::exec(holder.get(), "COMMIT");
    // The same name works once the transaction has ended, so the failed try left no column behind.
    QCOMPARE(failureOf(c.get(), "SELECT dbo.ADD_CUSTOM_FIELD_COLUMN(1, 'ADD_WAITED', 'int')"), QString());
}

void TestPrivileges::createLoginRefusesLayoutAndSuperuserRoles_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("the owner role") << "tavrindesk_owner";
    QTest::newRow("the program role") << "tavrindesk_program";
    QTest::newRow("the marker role") << "db_owner";
    // Taken from the settings, as the superuser's name depends on the server the tests run on.
    QTest::newRow("the superuser") << testdb::serverSettings().user;
}

// The refusal has to name the role and leave its right to log in alone. The owner, program and
// marker roles cannot log in and the superuser can, so the last comparison expects true for the
// superuser only.
void TestPrivileges::createLoginRefusesLayoutAndSuperuserRoles()
{
    QFETCH(QString, role);
    QProcessEnvironment env;
    env.insert("TST_PRIVILEGES_LOGIN_PW", "x-Pw-1");
    const testdb::ToolRun r = tool("create-login", m_db.database,
                                   {"--role", role, "--password-env", "TST_PRIVILEGES_LOGIN_PW"}, env);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(role), qPrintable(r.err));
    QCOMPARE(owner("SELECT rolcanlogin FROM pg_roles WHERE rolname = '" + role + "'").toBool(),
             role == testdb::serverSettings().user);
}

// Builds the old layout by hand, runs upgrade and then create-login on it, and checks the owners,
// the leftover grants, the kept rows and the passwords. It works on a database and a login of its
// own, since the shared database already has the new layout.
void TestPrivileges::upgradeMovesAnOldDatabase()
{
    // A database made the old way: the files run by the superuser, who owns
    // everything, and the program's login a member of db_owner with every privilege.
    const QString name = QStringLiteral("t_priv_old_%1").arg(QCoreApplication::applicationPid());
    const QString oldLogin = QStringLiteral("tst_priv_old_app_%1").arg(QCoreApplication::applicationPid());
    testdb::execAsSuperuser("postgres", "DROP DATABASE IF EXISTS " + name);
    // Sent apart from the DROP because PostgreSQL refuses to create a database inside a
    // transaction, and several statements sent as one string form one. template0 accepts an
    // encoding and locale that differ from the template's own.
    testdb::execAsSuperuser("postgres", "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' "
                                        "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'");
    // Takes effect for sessions opened afterwards, so later connections find the tables of dbo
    // without naming the schema.
    testdb::execAsSuperuser("postgres", "ALTER DATABASE " + name + " SET search_path TO dbo, public");
    const QDir source(sourceDbDir());
    for (const QString& file : source.entryList({QStringLiteral("[0-9][0-9][0-9][0-9]_*.sql")}, QDir::Files, QDir::Name)) {
        // Compared as text: a name that starts with 0016 sorts before 0017, and
        // 0017_least_privilege.sql after it, so the loop ends at the first file left for the
        // upgrade. This relies on the list being sorted by name.
        if (file >= QLatin1String("0017"))
            break;
        QFile f(source.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Taken over the file's raw bytes, before they are decoded. The record goes in with the
        // same call that runs the file, so the upgrade finds each of these files listed as
        // applied.
        const QString sum = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
        testdb::execAsSuperuser(name, "SET search_path TO dbo, public;\n" + QString::fromUtf8(text)
                                          + "\nINSERT INTO dbo.SCHEMA_MIGRATIONS (FILE_NAME, CHECKSUM) VALUES ('"
                                          + file + "', '" + sum + "')");
    }
    // Roles belong to the whole server and outlive a dropped database, so this one is created only
    // if missing. The grants on all tables, sequences and functions reach only what exists at that
    // moment and therefore follow the files. gen_salt without a cost uses 6 for bf.
    testdb::execAsSuperuser(name, QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
        "CREATE ROLE %1 LOGIN PASSWORD 'old-Pw'; END IF; END $$;"
        "GRANT db_owner TO %1; GRANT USAGE ON SCHEMA dbo TO %1; GRANT ALL ON ALL TABLES IN SCHEMA dbo TO %1;"
        "GRANT ALL ON ALL SEQUENCES IN SCHEMA dbo TO %1; GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA dbo TO %1;"
        "INSERT INTO dbo.MANAGERS (LOGIN, PASWORD, ENABLED) VALUES ('kept', crypt('kept-pw', gen_salt('bf')), 'True');"
        "INSERT INTO dbo.COMPANY (COMPANY_NAME) VALUES ('Сохранённый')").arg(oldLogin));

    testdb::ToolRun r = tool("upgrade", name);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains("moved the schema dbo"), qPrintable(r.err));
    QVERIFY2(r.err.contains("applied 0017_least_privilege.sql"), qPrintable(r.err));
    QProcessEnvironment env;
    env.insert("TST_PRIVILEGES_OLD_PW", "new-Pw");
    // The role exists already. The tool has to accept that and give it the new password, with
    // which the connection below logs in.
    r = tool("create-login", name, {"--role", oldLogin, "--password-env", "TST_PRIVILEGES_OLD_PW"}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    auto asOwner = [&](const QString& sql) { return testdb::scalarAsOwner(name, sql); };
    QCOMPARE(asOwner("SELECT count(*) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace "
                     "AND relowner <> 'tavrindesk_owner'::regrole").toInt(), 0);
    QCOMPARE(asOwner("SELECT count(*) FROM pg_proc WHERE pronamespace = 'dbo'::regnamespace "
                     "AND proowner <> 'tavrindesk_owner'::regrole").toInt(), 0);
    QCOMPARE(asOwner("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'dbo'").toString(),
             QStringLiteral("tavrindesk_owner"));
    // No right may be left that was given directly to the old login or to db_owner.
    QCOMPARE(asOwner("SELECT count(*) FROM pg_class c, aclexplode(c.relacl) a WHERE c.relnamespace = "
                     "'dbo'::regnamespace AND a.grantee IN ('db_owner'::regrole, '" + oldLogin + "'::regrole)").toInt(), 0);
    // Default privileges are kept per creating role; an entry left for another role would still
    // hand out rights on whatever that role makes in dbo later.
    QCOMPARE(asOwner("SELECT count(*) FROM pg_default_acl WHERE defaclnamespace = 'dbo'::regnamespace "
                     "AND defaclrole <> 'tavrindesk_owner'::regrole").toInt(), 0);

    // the old login is now the program's restricted login; rows and passwords survived
    ado::ConnectionSettings s = m_db;
    s.database = name;
    s.user = oldLogin;
    s.password = "new-Pw";
    auto c = programConnection(s);
    QCOMPARE(testdb::scalar(c.get(), "SELECT COMPANY_NAME FROM COMPANY").toString(), QStringLiteral("Сохранённый"));
    QVERIFY(!failureOf(c.get(), "SELECT PASWORD FROM MANAGERS").isEmpty());
    QVERIFY(!failureOf(c.get(), "TRUNCATE COMPANY").isEmpty());
    QVERIFY(!failureOf(c.get(), "CREATE TABLE dbo.PLANTED (X int)").isEmpty());
    QVERIFY(!value(c.get(), "SELECT CHECK_MANAGER_LOGIN('kept', 'kept-pw')").isNull());
    // The password was stored at cost 6 and the log-in just above hashed it again at 12, so this
    // check has to come after it.
    QVERIFY(asOwner("SELECT PASWORD FROM MANAGERS WHERE LOGIN = 'kept'").toString().startsWith("$2a$12$"));
    // Closes the program's connection before the database goes; FORCE ends any session still left.
    c.reset();
    testdb::execAsSuperuser("postgres", "DROP DATABASE " + name + " WITH (FORCE)");
}

QTEST_GUILESS_MAIN(TestPrivileges)
#include "tst_privileges.moc"
