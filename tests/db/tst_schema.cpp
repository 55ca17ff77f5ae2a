// The database built from db/: case-insensitive text, the compatibility functions,
// password hashes, the version row, the record of applied files, and the
// tavrindesk-db tool (create, upgrade, status, add-user, create-login).
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Name of the environment variable that carries the superuser's password to the tool. tool() fills
// it and serverArgs() passes its name, so the password itself stands in no argument list.
const char* const kPasswordVar = "TST_SCHEMA_SERVER_PASSWORD";

QString sourceDbDir()
{
    // the source tree as the build names it: __FILE__ may be spelt relative to the build
    return QDir::cleanPath(QStringLiteral(TAVRIN_SOURCE_DIR "/db"));
}

// Opens a connection of its own for each call. An empty database name falls back to s.database. An
// empty user takes both user and password from s, so a password given without a user is ignored.
// The connection is returned even when opening failed, so the caller has to look at isOpen().
QSqlDatabase openDatabase(const ado::ConnectionSettings& s, const QString& database = QString(),
                          const QString& user = QString(), const QString& password = QString())
{
    // addDatabase() replaces a connection that has the same name. A new UUID for each call lets
    // m_db, m_owner and the connections inside single tests exist side by side.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(user.isEmpty() ? s.user : user);
    // The password follows the choice of user, not its own emptiness: a caller that names a user
    // gets exactly the password it passed, even an empty one.
    db.setPassword(user.isEmpty() ? s.password : password);
    db.setDatabaseName(database.isEmpty() ? s.database : database);
    // The result is left to the caller, because toolCreateLogin expects one of its log-ins to be
    // refused.
    db.open();
    return db;
}

// Closes the connection and takes its name out of Qt's list. The caller's handle is reset through
// the reference, so isValid() is false afterwards.
void closeDatabase(QSqlDatabase& db)
{
    // The order matters. The name has to be read while the handle still knows it, and the handle
    // has to be dropped before removeDatabase(), which otherwise warns that the connection is
    // still in use.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Tests one database through two connections: m_db as the program's login and m_owner as the owner
// role. initTestCase creates the database and one user row, and many tests select that row by
// m_userId. The tool tests start the real executable through tool() and then look at the result
// through these connections or through one opened for the purpose. Slots run in the order of their
// declaration, so rows left by an earlier test are visible to later ones.
class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills a table,
    // and the test then runs once for each row, reading the columns with QFETCH by their names.
    void citextComparisons_data();
    void citextComparisons();
    void isnullPairs_data();
    void isnullPairs();
    void getdateIsLocalTime_data();
    void getdateIsLocalTime();
    void datediff_data();
    void datediff();
    void datediffRejectsUnknownPart();
    void dateadd_data();
    void dateadd();
    void len_data();
    void len();
    void passwordCheck_data();
    void passwordCheck();
    void passwordHashIsSalted();
    void managersColumnsAndDefaults();
    void listVersionRow();
    void ownerRole();
    void migrationsListEveryFile();

    void toolUpgradeOnFreshCopyAppliesNothing();
    void toolUpgradeNewFailingAndChangedFiles();
    void toolCreate();
    void toolRejectsBadNames_data();
    void toolRejectsBadNames();
    void toolAddUser();
    void toolSetPassword();
    void toolCreateLogin();

private:
    // runs `sql` with named values; fails the test with the server's text on error
    bool run(QSqlQuery& q, const QString& sql, const QVariantMap& values = {});
    // as the program's login, and as the owner role of the schema
    QVariant scalar(const QString& sql, const QVariantMap& values = {});
    QVariant ownerScalar(const QString& sql, const QVariantMap& values = {});
    testdb::ToolRun tool(const QStringList& args, const QProcessEnvironment& extraEnv = {});
    QStringList serverArgs(bool accountCommand) const;

    ado::ConnectionSettings m_settings;   // the program's login
    ado::ConnectionSettings m_admin;      // the superuser, on the same database
    QSqlDatabase m_db;
    QSqlDatabase m_owner;                 // the superuser acting as the owner role
    // Key of the user row that initTestCase inserts. It is 0 until then, and the set-up insists on
    // a positive key.
    int m_userId = 0;
};

// Without values the text goes to the server directly; with values it is prepared and bound by
// name. On an error it prints the server's text and returns false, so the test fails through the
// caller's QVERIFY or through the marker that scalar() returns.
bool TestSchema::run(QSqlQuery& q, const QString& sql, const QVariantMap& values)
{
    if (values.isEmpty()) {
        if (!q.exec(sql)) {
            qWarning("exec failed: %s\n  %s", qPrintable(q.lastError().text()), qPrintable(sql));
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        qWarning("prepare failed: %s\n  %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    // The keys of the map come without the colon: {"ID", 7} is bound to :ID in the statement.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) {
        qWarning("exec failed: %s\n  %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    return true;
}

// Returns the first column of the first row. An error or an empty result gives the text "<no
// result>" rather than a null value, so that a caller can tell it from an SQL NULL, which
// passwordCheck depends on.
QVariant TestSchema::scalar(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q(m_db);
    if (!run(q, sql, values) || !q.next())
        return QVariant(QStringLiteral("<no result>"));
    return q.value(0);
}

// The same as scalar(), but with the rights of the owner role. The tests use it where they set a
// password by SQL or read the stored hashes.
QVariant TestSchema::ownerScalar(const QString& sql, const QVariantMap& values)
{
    QSqlQuery q(m_owner);
    if (!run(q, sql, values) || !q.next())
        return QVariant(QStringLiteral("<no result>"));
    return q.value(0);
}

// Runs the tool in a copy of the test's own environment with the superuser's password added under
// kPasswordVar. The variables in extraEnv are put in last, so they win over inherited ones of the
// same name.
testdb::ToolRun TestSchema::tool(const QStringList& args, const QProcessEnvironment& extraEnv)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPasswordVar), m_admin.password);
    // The PostgreSQL client library reads PGPASSWORD by itself. With it left in, a call could
    // succeed although the tool had not used the variable named on its command line.
    env.remove(QStringLiteral("PGPASSWORD"));
    for (const QString& k : extraEnv.keys())
        env.insert(k, extraEnv.value(k));
    return testdb::runDbTool(args, env);
}

// Builds the options that reach the server as the superuser. For add-user, set-password and
// create-login, --password-env names the variable with the account's new password, so the server's
// password has to go under --db-password-env. The commands create, upgrade and status have no such
// second password and take --password-env for the server.
QStringList TestSchema::serverArgs(bool accountCommand) const
{
    return {QStringLiteral("--host"), m_settings.host, QStringLiteral("--port"), QString::number(m_settings.port),
            QStringLiteral("--user"), m_admin.user,
            accountCommand ? QStringLiteral("--db-password-env") : QStringLiteral("--password-env"),
            QString::fromLatin1(kPasswordVar)};
}

// The order is fixed: the database must exist before both connections open, and the owner role
// must be set before the user is inserted. A QVERIFY that fails here ends the set-up, and Qt Test
// then runs none of the tests.
void TestSchema::initTestCase()
{
    QVERIFY2(QFileInfo(testdb::dbToolPath()).isExecutable(), qPrintable(QStringLiteral("no tool at ") + testdb::dbToolPath()));
    m_settings = testdb::freshDatabase();
    m_admin = testdb::serverSettings();
    // The superuser's settings are pointed at the new database, so that m_owner sees the same
    // tables as m_db.
    m_admin.database = m_settings.database;
    m_db = openDatabase(m_settings);
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
    m_owner = openDatabase(m_admin);
    QVERIFY2(m_owner.isOpen(), qPrintable(m_owner.lastError().text()));
    {
        QSqlQuery role(m_owner);
        // SET ROLE lasts for the whole session, so later statements on m_owner run as the owner
        // role and not as the superuser. A role name is an identifier and cannot be bound as a
        // value, hence arg().
        QVERIFY(run(role, QStringLiteral("SET ROLE %1").arg(QLatin1String(testdb::OwnerRole))));
    }

    // users are added by those who administer them: the owner role here
    QSqlQuery q(m_owner);
    // The mixed case of the name and of 'True' is what citextComparisons matches against other
    // spellings. No password is given here; the password tests set it themselves. RETURNING
    // delivers the generated key from the same statement.
    QVERIFY(run(q, QStringLiteral("INSERT INTO MANAGERS (MANAGER_NAME, LOGIN, ENABLED) "
                                  "VALUES (:NAME, :LOGIN, 'True') RETURNING ID_MANAGER"),
                {{QStringLiteral("NAME"), QStringLiteral("ПРИВЕТ Мир")},
                 {QStringLiteral("LOGIN"), QStringLiteral("citext_user")}}));
    QVERIFY(q.next());
    m_userId = q.value(0).toInt();
    QVERIFY(m_userId > 0);
}

// Qt Test calls this even after a failed set-up, when one or both connections may never have been
// made; a default-constructed handle is not valid and is skipped.
void TestSchema::cleanupTestCase()
{
    if (m_db.isValid())
        closeDatabase(m_db);
    if (m_owner.isValid())
        closeDatabase(m_owner);
}

// Each row holds a condition that is put into the WHERE clause and tells whether it should hold
// for the user from initTestCase, stored as 'ПРИВЕТ Мир', 'citext_user' and 'True'.
void TestSchema::citextComparisons_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("matches");
    QTest::newRow("yes/no flag, lower case") << "ENABLED = 'true'" << true;
    QTest::newRow("yes/no flag, upper case") << "ENABLED = 'TRUE'" << true;
    QTest::newRow("yes/no flag, other value") << "ENABLED = 'False'" << false;
    QTest::newRow("yes/no flag IN") << "ENABLED IN ('true', 'yes')" << true;
    QTest::newRow("login") << "LOGIN = 'CITEXT_USER'" << true;
    QTest::newRow("cyrillic equal") << "MANAGER_NAME = 'привет мир'" << true;
    QTest::newRow("cyrillic LIKE prefix") << "MANAGER_NAME LIKE 'прив%'" << true;
    QTest::newRow("cyrillic LIKE suffix") << "MANAGER_NAME LIKE '%МИР'" << true;
    QTest::newRow("cyrillic LIKE no match") << "MANAGER_NAME LIKE 'мир%'" << false;
    // This condition does not look at the stored row at all: a constant that is true lets the one
    // selected user through, so the count is still 1.
    QTest::newRow("cyrillic literal") << "'ПРИВЕТ'::citext LIKE 'прив%'" << true;
    // isnull() has to give back citext here. If it returned plain text, 'ПРИВЕТ Мир' would no
    // longer equal 'привет МИР'.
    QTest::newRow("isnull keeps citext") << "isnull(MANAGER_NAME, '') = 'привет МИР'" << true;
}

void TestSchema::citextComparisons()
{
    QFETCH(QString, condition);
    QFETCH(bool, matches);
    // The condition is SQL and not a value, so it is inserted with arg(), while the key is bound.
    // The key restricts the query to one user, which makes the count 1 or 0.
    const QVariant n = scalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE ID_MANAGER = :ID AND (%1)")
                                  .arg(condition), {{QStringLiteral("ID"), m_userId}});
    // Compared as text on purpose: "<no result>" from a failed query equals neither "1" nor "0",
    // whereas toInt() would turn it into 0 and satisfy the rows that expect no match.
    QCOMPARE(n.toString(), matches ? QStringLiteral("1") : QStringLiteral("0"));
}

// Each row checks the value and also the type of the result, since the type decides how later
// comparisons and arithmetic behave. The values are written as PostgreSQL casts them to text, so a
// boolean is "true" and not "t".
void TestSchema::isnullPairs_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");
    QTest::newRow("citext null") << "isnull(NULL::citext, 'x')" << "x" << "citext";
    QTest::newRow("citext set") << "isnull('a'::citext, 'x')" << "a" << "citext";
    QTest::newRow("citext column") << "isnull(TELEPHON_HOME, '')" << "" << "citext";
    QTest::newRow("text") << "isnull(NULL::text, 'x')" << "x" << "text";
    QTest::newRow("integer column") << "isnull(ID_GROUP, 0)" << "0" << "integer";
    QTest::newRow("integer set") << "isnull(ID_MANAGER, 0) > 0" << "true" << "boolean";
    QTest::newRow("bigint") << "isnull(NULL::bigint, 5)" << "5" << "bigint";
    QTest::newRow("numeric") << "isnull(NULL::numeric, 0)" << "0" << "numeric";
    // With two different number types the result has to be the wider one: NULL as integer with 1.5
    // gives 1.5 as numeric. Settling on the type of the first argument would lose the fraction.
    QTest::newRow("integer or numeric") << "isnull(NULL::integer, 1.5)" << "1.5" << "numeric";
    QTest::newRow("numeric or integer") << "isnull(2.25::numeric, 1)" << "2.25" << "numeric";
    // The test user's DATA_HAPY was not filled in, so the second argument is returned. The literal
    // has no seconds; they appear as :00 once it has become a timestamp.
    QTest::newRow("timestamp") << "isnull(DATA_HAPY, '2024-05-01 10:00')" << "2024-05-01 10:00:00"
                               << "timestamp without time zone";
    QTest::newRow("date") << "isnull(NULL::date, '2024-05-01')" << "2024-05-01" << "date";
    QTest::newRow("boolean") << "isnull(NULL::boolean, true)" << "true" << "boolean";
    QTest::newRow("both null") << "isnull(NULL::integer, NULL) IS NULL" << "true" << "boolean";
}

void TestSchema::isnullPairs()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QFETCH(QString, type);
    QSqlQuery q(m_db);
    // arg() replaces both places of %1, so the expression is evaluated twice: once cast to text
    // for its value, and once bare, because pg_typeof() has to see the type before the cast.
    QVERIFY(run(q, QStringLiteral("SELECT (%1)::text, pg_typeof(%1)::text FROM MANAGERS WHERE ID_MANAGER = :ID")
                       .arg(expression), {{QStringLiteral("ID"), m_userId}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), value);
    QCOMPARE(q.value(1).toString(), type);
}

// The UTC row alone could not tell local time from UTC. Vladivostok is ahead of UTC and New York
// behind it, so an answer in UTC would be hours off in both.
void TestSchema::getdateIsLocalTime_data()
{
    QTest::addColumn<QString>("zone");
    QTest::newRow("UTC") << "UTC";
    QTest::newRow("Vladivostok") << "Asia/Vladivostok";
    QTest::newRow("New York") << "America/New_York";
}

void TestSchema::getdateIsLocalTime()
{
    QFETCH(QString, zone);
    QSqlQuery q(m_db);
    QVERIFY(run(q, QStringLiteral("SET TIME ZONE '%1'").arg(zone)));
    // The server's clock, converted to the zone under test, is the reference; the 5 seconds leave
    // room for the time between the two readings. The last column asks for dbo.getdate(), so that
    // the name works with the schema in front as well.
    QVERIFY(run(q, QStringLiteral("SELECT pg_typeof(getdate())::text, "
                                  "abs(extract(epoch FROM getdate() - (clock_timestamp() AT TIME ZONE '%1'))) < 5, "
                                  "pg_typeof(dbo.getdate())::text").arg(zone)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("timestamp without time zone"));
    QVERIFY2(q.value(1).toBool(), "getdate() is not the local time of the session's zone");
    QCOMPARE(q.value(2).toString(), QStringLiteral("timestamp without time zone"));
    // The zone belongs to the session of m_db, which the later tests share, so it is put back to
    // the default.
    QVERIFY(run(q, QStringLiteral("RESET TIME ZONE")));
}

// The expected numbers count the boundaries crossed between the two times, not the time that
// passed. From 10:00:00.900 to 10:00:01.100 only 0.2 seconds go by, but one second boundary is
// crossed, so the result is 1; from .100 to .999 of the same second it is 0.
void TestSchema::datediff_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("expected");
    // seconds: whole-second boundaries, fractions never rounded
    QTest::newRow("ss crosses one boundary") << "ss" << "2024-01-01 10:00:00.900" << "2024-01-01 10:00:01.100" << 1;
    QTest::newRow("ss within one second") << "ss" << "2024-01-01 10:00:00.100" << "2024-01-01 10:00:00.999" << 0;
    // 14.9 seconds pass, but the fractions are cut off on both sides before subtracting: 59 - 45 =
    // 14. Rounding the elapsed time would give 15.
    QTest::newRow("ss heartbeat 14.9 s") << "ss" << "2024-01-01 10:00:45.050" << "2024-01-01 10:00:59.950" << 14;
    QTest::newRow("ss over midnight") << "ss" << "2024-01-01 23:59:59" << "2024-01-02 00:00:15" << 16;
    QTest::newRow("ss backwards") << "ss" << "2024-01-01 10:00:10" << "2024-01-01 10:00:00" << -10;
    QTest::newRow("second") << "second" << "2024-01-01 10:00:00" << "2024-01-01 10:01:00" << 60;
    QTest::newRow("SS upper case") << "SS" << "2024-01-01 10:00:00" << "2024-01-01 10:00:03" << 3;
    QTest::newRow("mi boundary") << "mi" << "2024-01-01 10:00:59" << "2024-01-01 10:01:00" << 1;
    QTest::newRow("mi within minute") << "minute" << "2024-01-01 10:00:00" << "2024-01-01 10:00:59.999" << 0;
    QTest::newRow("hh boundary") << "hh" << "2024-01-01 10:59:59" << "2024-01-01 11:00:00" << 1;
    QTest::newRow("hh within hour") << "hour" << "2024-01-01 10:00:00" << "2024-01-01 10:59:59" << 0;
    // Only an hour and a half apart, yet the clock goes from hour 1 back over midnight to hour 23,
    // which crosses two hour boundaries: -2.
    QTest::newRow("hh backwards") << "hh" << "2024-01-02 01:00:00" << "2024-01-01 23:30:00" << -2;
    QTest::newRow("dd boundary") << "dd" << "2024-01-01 23:59:59" << "2024-01-02 00:00:00" << 1;
    QTest::newRow("dd same day") << "day" << "2024-01-01 00:00:00" << "2024-01-01 23:59:59" << 0;
    QTest::newRow("dd leap year") << "dd" << "2024-02-28" << "2024-03-01" << 2;
    QTest::newRow("mm boundary") << "mm" << "2024-01-31" << "2024-02-01" << 1;
    QTest::newRow("mm same month") << "month" << "2024-01-01" << "2024-01-31 23:59" << 0;
    // The year counts as twelve months and the days play no part: 12 * (2024 - 2023) + (2 - 11) =
    // 3.
    QTest::newRow("mm over year") << "mm" << "2023-11-15" << "2024-02-01" << 3;
    QTest::newRow("mm backwards") << "mm" << "2024-03-01" << "2024-01-31" << -2;
    QTest::newRow("yy boundary") << "yy" << "2023-12-31 23:59:59" << "2024-01-01" << 1;
    QTest::newRow("yy same year") << "year" << "2024-01-01" << "2024-12-31" << 0;
}

void TestSchema::datediff()
{
    QFETCH(QString, part);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, expected);
    // The times are bound as text, so the casts are needed to make timestamps of them for
    // datediff().
    const QVariant v = scalar(QStringLiteral("SELECT datediff(:PART, CAST(:A AS timestamp), CAST(:B AS timestamp))"),
                              {{QStringLiteral("PART"), part}, {QStringLiteral("A"), from}, {QStringLiteral("B"), to}});
    // Compared as text for the rows that expect 0: the marker of a failed query would become 0
    // with toInt() and pass.
    QCOMPARE(v.toString(), QString::number(expected));
}

// A part the functions don't know must raise an error instead of giving some number. The
// statements go through exec() directly and not through run(), so the expected errors print no
// warnings. A NULL date is no error: the result is NULL.
void TestSchema::datediffRejectsUnknownPart()
{
    QSqlQuery q(m_db);
    QVERIFY(!q.exec(QStringLiteral("SELECT datediff('wk', '2024-01-01'::timestamp, '2024-02-01'::timestamp)")));
    QVERIFY(!q.exec(QStringLiteral("SELECT dateadd('q', 1, '2024-01-01'::timestamp)")));
    QVERIFY(q.exec(QStringLiteral("SELECT datediff('ss', NULL::timestamp, getdate()) IS NULL")));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toBool());
}

// Where the target month is shorter, the day is cut to its last day: 31 January 2024 plus one
// month is 29 February, and 29 February 2024 plus one year is 28 February 2025. The time of day is
// kept. The rows also mix short and long names of the parts, and "MI" checks that case doesn't
// matter.
void TestSchema::dateadd_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dd into leap day") << "dd" << 1 << "2024-02-28 12:00:00" << "2024-02-29 12:00:00";
    QTest::newRow("dd backwards") << "day" << -1 << "2024-03-01 00:00:00" << "2024-02-29 00:00:00";
    QTest::newRow("mm end of month") << "mm" << 1 << "2024-01-31 08:30:00" << "2024-02-29 08:30:00";
    QTest::newRow("mm over year") << "month" << 3 << "2023-11-30 00:00:00" << "2024-02-29 00:00:00";
    QTest::newRow("yy from leap day") << "yy" << 1 << "2024-02-29 00:00:00" << "2025-02-28 00:00:00";
    QTest::newRow("hh") << "hh" << -2 << "2024-01-01 01:00:00" << "2023-12-31 23:00:00";
    QTest::newRow("mi") << "MI" << 90 << "2024-01-01 10:00:00" << "2024-01-01 11:30:00";
    QTest::newRow("ss") << "ss" << 30 << "2024-01-01 10:59:45" << "2024-01-01 11:00:15";
}

void TestSchema::dateadd()
{
    QFETCH(QString, part);
    QFETCH(int, amount);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    // The result is compared as the text PostgreSQL prints for a timestamp, so the expected column
    // has to be written with seconds and without fractions.
    const QVariant v = scalar(QStringLiteral("SELECT dateadd(:PART, CAST(:N AS integer), CAST(:A AS timestamp))::text"),
                              {{QStringLiteral("PART"), part}, {QStringLiteral("N"), amount}, {QStringLiteral("A"), from}});
    QCOMPARE(v.toString(), expected);
}

// Blanks at the end are not counted but those at the start are: "abc   " gives 3 and "  abc" gives
// 5. Text made of blanks alone therefore has length 0. The Cyrillic row shows that characters are
// counted: 6 letters, although they take 12 bytes in UTF-8.
void TestSchema::len_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc" << "3";
    QTest::newRow("trailing blanks not counted") << "abc   " << "3";
    QTest::newRow("leading blanks counted") << "  abc" << "5";
    QTest::newRow("only blanks") << "   " << "0";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("cyrillic characters") << "Привет" << "6";
}

void TestSchema::len()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(scalar(QStringLiteral("SELECT len(CAST(:T AS citext))"), {{QStringLiteral("T"), text}}).toString(),
             expected);
}

// The login is compared without regard to case, the password exactly. The password with quotes is
// bound as a value, so it is simply a wrong password and does not become part of the statement.
void TestSchema::passwordCheck_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("found");
    QTest::newRow("right password") << "citext_user" << "Secret-1" << true;
    QTest::newRow("login in other case") << "CITEXT_User" << "Secret-1" << true;
    QTest::newRow("password in other case") << "citext_user" << "secret-1" << false;
    QTest::newRow("wrong password") << "citext_user" << "Secret-2" << false;
    QTest::newRow("empty password") << "citext_user" << "" << false;
    QTest::newRow("password with quotes") << "citext_user" << "' OR '1'='1" << false;
    QTest::newRow("unknown login") << "nobody" << "Secret-1" << false;
}

void TestSchema::passwordCheck()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, found);
    // Set anew for every row, so that a row doesn't depend on other rows or tests. The function
    // returns the number of users changed, here 1.
    QCOMPARE(ownerScalar(QStringLiteral("SELECT SET_MANAGER_PASSWORD(:ID, :PASWORD)"),
                         {{QStringLiteral("ID"), m_userId}, {QStringLiteral("PASWORD"), QStringLiteral("Secret-1")}})
                 .toInt(), 1);
    // the program checks through the server's function; the hash never reaches it
    const QVariant id = scalar(QStringLiteral("SELECT CHECK_MANAGER_LOGIN(:LOGIN, :PASWORD)"),
                               {{QStringLiteral("LOGIN"), login}, {QStringLiteral("PASWORD"), password}});
    // An unknown login and a wrong password both give NULL. A query that fails gives the marker of
    // scalar() instead, which is not null and converts to 0, so it passes neither for "not found"
    // nor for the right user.
    QCOMPARE(!id.isNull(), found);
    if (found)
        QCOMPARE(id.toInt(), m_userId);
}

// Sets the same password twice and compares what is stored. With a random salt in each hash the
// two differ, so equal passwords cannot be recognised by equal hashes.
void TestSchema::passwordHashIsSalted()
{
    const QVariantMap values{{QStringLiteral("ID"), m_userId}, {QStringLiteral("PASWORD"), QStringLiteral("Secret-1")}};
    QCOMPARE(ownerScalar(QStringLiteral("SELECT dbo.SET_MANAGER_PASSWORD(:ID, :PASWORD)"), values).toInt(), 1);
    const QVariantMap id{{QStringLiteral("ID"), m_userId}};
    const QString first = ownerScalar(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE ID_MANAGER = :ID"), id).toString();
    QCOMPARE(ownerScalar(QStringLiteral("SELECT SET_MANAGER_PASSWORD(:ID, :PASWORD)"), values).toInt(), 1);
    const QString second = ownerScalar(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE ID_MANAGER = :ID"), id).toString();
    // This prefix is that of a bcrypt hash with cost 12. toolSetPassword expects the same prefix,
    // so a change of the cost has to be made in both tests.
    QVERIFY2(first.startsWith(QLatin1String("$2a$12$")), qPrintable(first));
    QVERIFY(!first.contains(QLatin1String("Secret-1"), Qt::CaseInsensitive));
    QVERIFY(first != second);
    // no such user: nothing changed
    QCOMPARE(ownerScalar(QStringLiteral("SELECT SET_MANAGER_PASSWORD(:ID, :PASWORD)"),
                         {{QStringLiteral("ID"), -1}, {QStringLiteral("PASWORD"), QStringLiteral("x")}}).toInt(), 0);
}

void TestSchema::managersColumnsAndDefaults()
{
    // the columns the log-in, presence and user administration read
    QSqlQuery q(m_owner);
    // The columns are named one by one instead of with *, so a column that is missing or renamed
    // makes the query itself fail.
    QVERIFY(run(q, QStringLiteral(
        "SELECT ID_MANAGER, MANAGER_NAME, LOGIN, PASWORD, ID_GROUP, ID_GROUP_COMPANY, TIP, ENABLED, HIDDEN_MODULES, "
        "COLOR_SCHLURER_MARKER, ID_LIST_SIP_CHANEL, SHOW_PHONE_PANEL, SAVE_ALL_CALL, ID_COMPANY, ADRES_HOME, "
        "TELEPHON_HOME, TELEPHON_JOB, E_MAIL, DATA_HAPY, DATA_INPUT, ID_KPI, EXCEL_SAVE_LIST_COMPANY, "
        "EXCEL_SAVE_REPORT, SAVE_REPORT_COMPANY, ONLINE, REGONLINE, COMPANY_DATA_ID, SIP_LOGIN, SIP_PASW, SIP_USER "
        "FROM dbo.MANAGERS WHERE ID_MANAGER = :ID"), {{QStringLiteral("ID"), m_userId}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("hidden_modules")).toInt(), 0);

    // keys are generated; an explicit key (data carried over) is accepted too
    QVERIFY(run(q, QStringLiteral("INSERT INTO MANAGERS (LOGIN) VALUES ('second') RETURNING ID_MANAGER")));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() > m_userId);
    // The explicit key lies far above those generated in this test, so the two can't collide.
    QVERIFY(run(q, QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, LOGIN) VALUES (100000, 'carried')")));
    // 0 stands for none in key columns: no foreign key refuses it
    QVERIFY(run(q, QStringLiteral("UPDATE MANAGERS SET ID_GROUP = 0, ID_GROUP_COMPANY = 0, ID_LIST_SIP_CHANEL = 0, "
                                  "ID_COMPANY = 0, ID_KPI = 0 WHERE LOGIN IN ('second', 'carried')")));
    // Both rows have to be counted; an UPDATE that found no rows would succeed too and prove
    // nothing about foreign keys.
    QCOMPARE(q.numRowsAffected(), 2);
    // The extra users are removed so that later tests don't meet them.
    QVERIFY(run(q, QStringLiteral("DELETE FROM MANAGERS WHERE LOGIN IN ('second', 'carried')")));
}

// The table must hold exactly one row, hence the second next() that has to fail. The version
// number is also checked in toolCreate, so a new version has to be entered in both places.
void TestSchema::listVersionRow()
{
    QSqlQuery q(m_db);
    QVERIFY(run(q, QStringLiteral("SELECT * FROM LIST_VERSION")));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("VERSION_NUMB")).toInt(), 810);
    QCOMPARE(q.value(QStringLiteral("VERSION_NUBB_STR")).toString(), QStringLiteral("8.1.0"));
    QVERIFY(!q.next());
}

// The program's login gets its rights by membership in db_owner, a role that can't log in itself.
void TestSchema::ownerRole()
{
    QCOMPARE(scalar(QStringLiteral("SELECT pg_has_role(current_user, 'db_owner', 'MEMBER')")).toBool(), true);
    QCOMPARE(scalar(QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'db_owner'")).toBool(), false);
}

// Compares the record in the database with the files on disk, as lines of file name and SHA-256.
// The checksum is taken over the raw bytes, so even changed line endings make a file differ from
// its record.
void TestSchema::migrationsListEveryFile()
{
    const QDir dir(sourceDbDir());
    // Only names with four digits and an underscore in front count as numbered files. Both lists
    // are ordered by file name; with different numbers the digits alone decide the order, in Qt
    // and on the server alike.
    const QStringList files = dir.entryList({QStringLiteral("[0-9][0-9][0-9][0-9]_*.sql")}, QDir::Files, QDir::Name);
    // Keeps a wrong or empty folder from being taken for a short list of files.
    QVERIFY(files.size() >= 4);
    QStringList expected;
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        expected << name + QLatin1Char(' ')
                        + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }
    QSqlQuery q(m_owner);
    QVERIFY(run(q, QStringLiteral("SELECT FILE_NAME, CHECKSUM, APPLIED_AT FROM SCHEMA_MIGRATIONS ORDER BY FILE_NAME")));
    QStringList recorded;
    while (q.next()) {
        recorded << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        QVERIFY(q.value(2).toDateTime().isValid());
    }
    QCOMPARE(recorded, expected);
}

// The fresh database already has the files applied, so an upgrade has to succeed, say so and leave
// the record as it was; status must then report one line per recorded file, each as applied.
void TestSchema::toolUpgradeOnFreshCopyAppliesNothing()
{
    const int before = ownerScalar(QStringLiteral("SELECT count(*) FROM SCHEMA_MIGRATIONS")).toInt();
    testdb::ToolRun r = tool(QStringList{QStringLiteral("upgrade")} + serverArgs(false)
                     + QStringList{QStringLiteral("--dbname"), m_settings.database});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("nothing to apply")), qPrintable(r.err));
    QCOMPARE(ownerScalar(QStringLiteral("SELECT count(*) FROM SCHEMA_MIGRATIONS")).toInt(), before);

    r = tool(QStringList{QStringLiteral("status")} + serverArgs(false)
             + QStringList{QStringLiteral("--dbname"), m_settings.database});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The output ends with a line break; without SkipEmptyParts the empty piece after it would be
    // counted as one more line.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), before);
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QLatin1String("applied  ")), qPrintable(line));
}

// The steps build on each other: one file is applied, another fails and is taken away, then the
// applied one is altered while a new one waits. The scripts are copied to a temporary folder
// first, because the test adds and rewrites files and the source tree must stay as it is.
void TestSchema::toolUpgradeNewFailingAndChangedFiles()
{
    const ado::ConnectionSettings s = testdb::freshDatabase(QStringLiteral("upgrade"));
    QTemporaryDir sqlDir;
    QVERIFY(sqlDir.isValid());
    const QDir source(sourceDbDir());
    for (const QString& name : source.entryList({QStringLiteral("*.sql")}, QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), sqlDir.filePath(name)));
    // Truncate lets the same name be written again with new content. The file is closed when the
    // lambda returns, so its bytes are on disk before the tool is started.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(sqlDir.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    };
    const QStringList args = QStringList{QStringLiteral("upgrade")} + serverArgs(false)
        + QStringList{QStringLiteral("--dbname"), s.database, QStringLiteral("--sql-dir"), sqlDir.path()};
    QSqlDatabase db = openDatabase(m_admin, s.database);
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    // Returns -1 when the query fails, so that an error can't pass for the 0 that the checks for
    // "nothing left behind" expect.
    auto count = [&](const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    };

    // a new file is applied and recorded
    QVERIFY(write(QStringLiteral("0999_tool_check.sql"), "CREATE TABLE dbo.TOOL_CHECK (X integer);\n"
                                                         "INSERT INTO TOOL_CHECK VALUES (1);\n"));
    testdb::ToolRun r = tool(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("applied 0999_tool_check.sql")), qPrintable(r.err));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dbo.TOOL_CHECK")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dbo.SCHEMA_MIGRATIONS WHERE FILE_NAME = '0999_tool_check.sql'")), 1);

    // a failing file leaves nothing behind and is not recorded
    QVERIFY(write(QStringLiteral("1000_half_done.sql"), "CREATE TABLE dbo.HALF_DONE (X integer);\n"
                                                        "SELECT no_such_function();\n"));
    r = tool(args);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(QLatin1String("1000_half_done.sql")) && r.err.contains(QLatin1String("no_such_function")),
             qPrintable(r.err));
    // The first statement of the file succeeds before the second one fails, so the table is absent
    // only if the whole file is rolled back together. The name is in lower case because PostgreSQL
    // folds names without quotes, and pg_tables can be asked about a table that doesn't exist.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'half_done'")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dbo.SCHEMA_MIGRATIONS WHERE FILE_NAME = '1000_half_done.sql'")), 0);
    // If it stayed, the next upgrade could fail because of this file, and the check of the changed
    // file would prove nothing.
    QVERIFY(QFile::remove(sqlDir.filePath(QStringLiteral("1000_half_done.sql"))));

    // a file changed after it was applied is reported, not run again, and blocks new files
    QVERIFY(write(QStringLiteral("0999_tool_check.sql"), "CREATE TABLE dbo.TOOL_CHECK (X integer);\n"
                                                         "INSERT INTO TOOL_CHECK VALUES (2);\n"));
    QVERIFY(write(QStringLiteral("1001_after.sql"), "CREATE TABLE dbo.AFTER_CHANGE (X integer);\n"));
    r = tool(args);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(QLatin1String("0999_tool_check.sql")) && r.err.contains(QLatin1String("changed")),
             qPrintable(r.err));
    // Still one row: the changed text, which would insert a 2, was not run.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dbo.TOOL_CHECK")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'after_change'")), 0);

    // The same server, database and folder as the upgrade; only the command word in front is
    // exchanged. With a changed file present, status reports failure too, but still lists the
    // state of the files on its standard output.
    QStringList statusArgs = args;
    statusArgs[0] = QStringLiteral("status");
    r = tool(statusArgs);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.out.contains(QLatin1String("CHANGED  0999_tool_check.sql")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QLatin1String("pending  1001_after.sql")), qPrintable(r.out));
    closeDatabase(db);
}

void TestSchema::toolCreate()
{
    // The process number keeps test runs that share a server from using the same name. A database
    // left over under this name is dropped first, because create refuses an existing one.
    const QString name = QStringLiteral("t_schema_created_%1").arg(QCoreApplication::applicationPid());
    testdb::execAsSuperuser(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    const QStringList args = QStringList{QStringLiteral("create")} + serverArgs(false)
                             + QStringList{QStringLiteral("--dbname"), name};
    testdb::ToolRun r = tool(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    QSqlDatabase db = openDatabase(m_admin, name);
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    {
        // The inner block ends the life of the query before closeDatabase() removes its
        // connection.
        QSqlQuery q(db);
        // Nothing has been set on this new connection, so the search path it reports is what any
        // new session of the superuser gets in this database, not something the test arranged.
        QVERIFY(q.exec(QStringLiteral("SELECT current_setting('search_path'), pg_encoding_to_char(encoding), "
                                      "datcollate, datctype FROM pg_database WHERE datname = current_database()")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("dbo, public"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("UTF8"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("C.UTF-8"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("C.UTF-8"));
        // dbo.X and X name the same table
        QVERIFY(q.exec(QStringLiteral("SELECT VERSION_NUMB FROM LIST_VERSION UNION ALL SELECT VERSION_NUMB FROM dbo.LIST_VERSION")));
        QVERIFY(q.next() && q.value(0).toInt() == 810);
        QVERIFY(q.next() && q.value(0).toInt() == 810);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM SCHEMA_MIGRATIONS")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() >= 4);
    }
    closeDatabase(db);

    // an existing database is refused unless asked to bring it up to date
    r = tool(args);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(QLatin1String("already exists")), qPrintable(r.err));
    r = tool(args + QStringList{QStringLiteral("--if-missing")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // PostgreSQL doesn't drop the database a session is connected to, so the statement is sent to
    // the postgres database. FORCE ends sessions that are still open on the dropped one.
    testdb::execAsSuperuser(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
}

// args is the start of a command line that the test completes. role repeats the name for the
// create-login rows, to be looked up afterwards, and is empty for the create rows.
void TestSchema::toolRejectsBadNames_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("role");
    QTest::newRow("database with semicolon") << QStringList{"create", "--dbname", "x;drop"} << QString();
    QTest::newRow("database with quote") << QStringList{"create", "--dbname", "x\"y"} << QString();
    QTest::newRow("role starting with digit") << QStringList{"create-login", "--role", "1abc"} << "1abc";
    QTest::newRow("role with blank") << QStringList{"create-login", "--role", "a b"} << "a b";
    QTest::newRow("role with quote") << QStringList{"create-login", "--role", "a\"b"} << "a\"b";
    QTest::newRow("role with semicolon") << QStringList{"create-login", "--role", "a;DROP"} << "a;DROP";
}

void TestSchema::toolRejectsBadNames()
{
    QFETCH(QStringList, args);
    QFETCH(QString, role);
    // The rest of the command line is made complete, so that the bad name is the one thing to
    // object to. Otherwise a missing option could cause the failure.
    QStringList all = args + serverArgs(args.first() != QLatin1String("create"));
    if (args.first() != QLatin1String("create"))
        all << QStringLiteral("--dbname") << m_settings.database << QStringLiteral("--password-env")
            << QString::fromLatin1(kPasswordVar);
    const testdb::ToolRun r = tool(all);
    QVERIFY2(r.exitCode != 0, qPrintable(r.err));
    // The word shows that the tool's own check of the name refused it, and not a syntax error from
    // the server.
    QVERIFY2(r.err.contains(QLatin1String("identifier")), qPrintable(r.err));
    if (!role.isEmpty())
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :R"),
                        {{QStringLiteral("R"), role}}).toInt(), 0);
}

void TestSchema::toolAddUser()
{
    const QStringList base = QStringList{QStringLiteral("add-user")} + serverArgs(true)
                             + QStringList{QStringLiteral("--dbname"), m_settings.database};
    // Gives 1 when login and password are right and the user is enabled, otherwise 0:
    // CHECK_MANAGER_LOGIN returns NULL for a wrong pair, and no key equals NULL.
    auto loginMatches = [&](const QString& login, const QString& password) {
        return scalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE ENABLED = 'True' "
                                     "AND ID_MANAGER = (SELECT CHECK_MANAGER_LOGIN(:LOGIN, :PASWORD))"),
                      {{QStringLiteral("LOGIN"), login}, {QStringLiteral("PASWORD"), password}}).toInt();
    };

    // generated: printed once on a line of its own between empty lines, 12 characters,
    // stored as a hash
    testdb::ToolRun r = tool(base + QStringList{QStringLiteral("--login"), QStringLiteral("Admin"), QStringLiteral("--name"),
                                        QStringLiteral("Администратор"), QStringLiteral("--generate-password")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The pattern covers the whole output from start to end, so nothing besides the password line
    // and the empty lines around it may be printed. The login appears as it was typed, "Admin".
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\nAdmin password: ([A-Za-z0-9]{12})\\n\\n$")).match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    const QString generated = m.captured(1);
    QVERIFY(!r.err.contains(generated));
    QCOMPARE(loginMatches(QStringLiteral("admin"), generated), 1);
    // The same password in other case must be refused. Normally it is lowered, for example "aB3"
    // to "ab3"; one that has no capitals would stay the same, so it is raised instead.
    QCOMPARE(loginMatches(QStringLiteral("admin"), generated.toLower() == generated ? generated.toUpper()
                                                                                     : generated.toLower()), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE LOGIN = 'admin'")).toString(),
             QStringLiteral("Администратор"));
    // No stored value may contain the password as plain text. It consists of letters and digits,
    // so it brings no wildcards of its own into the LIKE pattern.
    QCOMPARE(ownerScalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE PASWORD LIKE :P"),
                    {{QStringLiteral("P"), QLatin1Char('%') + generated + QLatin1Char('%')}}).toInt(), 0);

    // an existing login, in any case, is refused
    r = tool(base + QStringList{QStringLiteral("--login"), QStringLiteral("ADMIN"), QStringLiteral("--name"),
                                QStringLiteral("x"), QStringLiteral("--generate-password")});
    QVERIFY(r.exitCode != 0);
    // A refused call must not print a password, which would belong to no user.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE LOGIN = 'admin'")).toInt(), 1);

    // from the environment; a missing variable adds nothing
    QProcessEnvironment env;
    // A quote, a blank and a letter outside ASCII have to come through the environment, the tool
    // and the SQL unchanged, or the log-in below fails.
    env.insert(QStringLiteral("TST_SCHEMA_USER_PW"), QStringLiteral("p'ss wörd"));
    r = tool(base + QStringList{QStringLiteral("--login"), QStringLiteral("second"), QStringLiteral("--name"),
                                QStringLiteral("Second"), QStringLiteral("--password-env"),
                                QStringLiteral("TST_SCHEMA_USER_PW")}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(loginMatches(QStringLiteral("second"), QStringLiteral("p'ss wörd")), 1);
    r = tool(base + QStringList{QStringLiteral("--login"), QStringLiteral("third"), QStringLiteral("--name"),
                                QStringLiteral("Third"), QStringLiteral("--password-env"),
                                QStringLiteral("TST_SCHEMA_UNSET_VARIABLE")});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE LOGIN = 'third'")).toInt(), 0);
}

// A lost password is set anew through the server's hashing; nothing else of the
// user changes, and a login nobody has changes nothing.
void TestSchema::toolSetPassword()
{
    const QStringList base = QStringList{QStringLiteral("set-password")} + serverArgs(true)
                             + QStringList{QStringLiteral("--dbname"), m_settings.database};
    // Unlike loginMatches in toolAddUser, this looks at the password alone and not at ENABLED;
    // that column is compared separately below.
    auto logIn = [&](const QString& login, const QString& password) {
        return scalar(QStringLiteral("SELECT count(*) FROM MANAGERS WHERE ID_MANAGER = "
                                     "(SELECT CHECK_MANAGER_LOGIN(:LOGIN, :PASWORD))"),
                      {{QStringLiteral("LOGIN"), login}, {QStringLiteral("PASWORD"), password}}).toInt();
    };
    QProcessEnvironment env;
    env.insert(QStringLiteral("TST_SCHEMA_RESET_PW"), QStringLiteral("old-Pw"));
    // The test makes its own user with a known password, so it doesn't rely on what toolAddUser
    // left behind.
    testdb::ToolRun r = tool(QStringList{QStringLiteral("add-user")} + serverArgs(true)
                                 + QStringList{QStringLiteral("--dbname"), m_settings.database, QStringLiteral("--login"),
                                               QStringLiteral("forgetful"), QStringLiteral("--name"),
                                               QStringLiteral("Забывчивый"), QStringLiteral("--password-env"),
                                               QStringLiteral("TST_SCHEMA_RESET_PW")},
                             env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString hashBefore = ownerScalar(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE LOGIN = 'forgetful'")).toString();

    // generated: printed once, stands out, the old password no longer logs in
    r = tool(base + QStringList{QStringLiteral("--login"), QStringLiteral("FORGETFUL"), QStringLiteral("--generate-password")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The user is found without regard to case, but the printed line repeats the login as it was
    // typed, not as it is stored.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\nFORGETFUL password: ([A-Za-z0-9]{12})\\n\\n$")).match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    QVERIFY(!r.err.contains(m.captured(1)));
    QCOMPARE(logIn(QStringLiteral("forgetful"), m.captured(1)), 1);
    QCOMPARE(logIn(QStringLiteral("forgetful"), QStringLiteral("old-Pw")), 0);
    const QString hashAfter = ownerScalar(QStringLiteral("SELECT PASWORD FROM MANAGERS WHERE LOGIN = 'forgetful'")).toString();
    QVERIFY(hashAfter.startsWith(QLatin1String("$2a$12$")) && hashAfter != hashBefore);
    // Joined into one text, so a single comparison shows that both the name and the enabled flag
    // survived the reset.
    QCOMPARE(scalar(QStringLiteral("SELECT MANAGER_NAME || ENABLED FROM MANAGERS WHERE LOGIN = 'forgetful'")).toString(),
             QStringLiteral("ЗабывчивыйTrue"));

    // from the environment: nothing printed
    env.insert(QStringLiteral("TST_SCHEMA_RESET_PW"), QStringLiteral("new pass wörd"));
    r = tool(base + QStringList{QStringLiteral("--login"), QStringLiteral("forgetful"), QStringLiteral("--password-env"),
                                QStringLiteral("TST_SCHEMA_RESET_PW")}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(logIn(QStringLiteral("forgetful"), QStringLiteral("new pass wörd")), 1);

    // refused: an unknown login, both or neither password source, a password too long
    const QString hash = ownerScalar(QStringLiteral("SELECT string_agg(PASWORD, ',' ORDER BY ID_MANAGER) FROM MANAGERS"))
                             .toString();
    // bcrypt uses no more than 72 bytes of a password. With 73 characters the last one would be
    // ignored silently, so the tool has to refuse.
    env.insert(QStringLiteral("TST_SCHEMA_LONG_PW"), QString(73, QLatin1Char('x')));
    const QList<QStringList> refused = {
        {QStringLiteral("--login"), QStringLiteral("nobody"), QStringLiteral("--generate-password")},
        {QStringLiteral("--login"), QStringLiteral("forgetful")},
        {QStringLiteral("--login"), QStringLiteral("forgetful"), QStringLiteral("--generate-password"),
         QStringLiteral("--password-env"), QStringLiteral("TST_SCHEMA_RESET_PW")},
        {QStringLiteral("--generate-password")},
        {QStringLiteral("--login"), QStringLiteral("forgetful"), QStringLiteral("--password-env"),
         QStringLiteral("TST_SCHEMA_LONG_PW")},
    };
    for (const QStringList& args : refused) {
        r = tool(base + args, env);
        QVERIFY2(r.exitCode != 0, qPrintable(args.join(QLatin1Char(' '))));
        QVERIFY(r.out.isEmpty());
    }
    QCOMPARE(ownerScalar(QStringLiteral("SELECT string_agg(PASWORD, ',' ORDER BY ID_MANAGER) FROM MANAGERS")).toString(),
             hash);
}

// Runs create-login twice for the same role: the first run creates it, and the second, with
// another password, must succeed and replace the old one. The log-ins are tried with real
// connections.
void TestSchema::toolCreateLogin()
{
    // Roles belong to the whole server and not to one database, so the process number keeps
    // parallel runs apart.
    const QString role = QStringLiteral("tst_schema_login_%1").arg(QCoreApplication::applicationPid());
    // Two passwords are at work here: serverArgs(true) names the superuser's under
    // --db-password-env, and --password-env names the one for the new role.
    const QStringList args = QStringList{QStringLiteral("create-login")} + serverArgs(true)
        + QStringList{QStringLiteral("--dbname"), m_settings.database, QStringLiteral("--role"), role,
                      QStringLiteral("--password-env"), QStringLiteral("TST_SCHEMA_ROLE_PW")};
    QProcessEnvironment env;
    env.insert(QStringLiteral("TST_SCHEMA_ROLE_PW"), QStringLiteral("first-Pw"));
    testdb::ToolRun r = tool(args, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    {
        QSqlDatabase db = openDatabase(m_settings, QString(), role, QStringLiteral("first-Pw"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // One statement checks three things the program needs from its login: membership in the
        // owner role, reading a table and calling a compatibility function. A missing right on any
        // of them makes it fail.
        QVERIFY2(q.exec(QStringLiteral("SELECT pg_has_role(current_user, 'db_owner', 'MEMBER'), "
                                       "(SELECT count(*) FROM MANAGERS), getdate() IS NOT NULL")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toBool());
        QVERIFY(q.value(2).toBool());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME) VALUES ('made_by_login') RETURNING ID_COMPANY")),
                 qPrintable(q.lastError().text()));
        // nobody has logged in on this connection: the row it added stays
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM COMPANY WHERE COMPANY_NAME = 'made_by_login'")));
        // The text means "The change was not saved". Looking for it makes sure that the refusal
        // came from this rule and not from a missing right on the table, which would be reported
        // in other words.
        QVERIFY2(q.lastError().text().contains(QStringLiteral("Изменение не сохранено")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")));
        QVERIFY(q.next());
        QVERIFY(!q.value(0).toBool());
        closeDatabase(db);
    }

    // again: the password changes
    env.insert(QStringLiteral("TST_SCHEMA_ROLE_PW"), QStringLiteral("second-Pw"));
    r = tool(args, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // This log-in is meant to fail, which takes a server that asks for the password. The
    // connection is registered with Qt although it didn't open, so it is closed like the others.
    QSqlDatabase oldPw = openDatabase(m_settings, QString(), role, QStringLiteral("first-Pw"));
    QVERIFY(!oldPw.isOpen());
    closeDatabase(oldPw);
    QSqlDatabase newPw = openDatabase(m_settings, QString(), role, QStringLiteral("second-Pw"));
    QVERIFY2(newPw.isOpen(), qPrintable(newPw.lastError().text()));
    closeDatabase(newPw);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
