/*
 * Builds a database copy for the test process and runs SQL on it under three identities: the
 * server's superuser, the schema's owner role and the program's restricted login. Settings are
 * read from the environment by serverSettings, narrowed to the program's login by programSettings
 * and pointed at the copy by freshDatabase. Fixture SQL goes through withConnection, whose
 * short-lived connection takes its role with it when it closes. The overloads that take an
 * ado::Connection work on the connection the test already holds, so they see its log-in. Failed
 * SQL throws ado::Error, while a missing environment ends the process.
 */
#include "TestDatabase.h"
#include <QProcess>
#include "ado/AdoError.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QRegularExpression>
#include <functional>
#include <libpq-fe.h>

namespace testdb {

namespace {

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// A connection of its own to the database of `s` for `work` (fixtures never use the
// data layer's connections); the server's text of a failure reaches the caller.
void withConnection(const ado::ConnectionSettings& s, const std::function<void(QSqlDatabase&)>& work)
{
    // Qt keeps connections in a registry by name, and adding a name twice replaces the first, so a
    // fresh UUID lets one call run inside another's work.
    const QString name = QStringLiteral("testdb-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The block ends the life of db before the removeDatabase after it; Qt warns and breaks
        // queries when a handle is still held at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(s.database);
        // With 0 the option is left out, and libpq then waits without a limit of its own.
        if (s.connectTimeoutSec > 0)
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(s.connectTimeoutSec));
        if (!db.open())
            throw ado::Error(QStringLiteral("cannot connect: ") + db.lastError().text());
        try {
            work(db);
        } catch (...) {
            db.close();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void withAdminConnection(const QString& database, const std::function<void(QSqlDatabase&)>& work)
{
    // Host, port and login stay the superuser's; the template's name alone is replaced.
    ado::ConnectionSettings s = serverSettings();
    s.database = database;
    withConnection(s, work);
}

void exec(QSqlDatabase& db, const QString& sql)
{
    // a text of several statements runs whole through libpq, which reports the first
    // failing statement; the driver would report only the first statement's own result
    // and drop a later failure, the whole text rolled back without a word
    const QVariant handle = db.driver()->handle();
    // The type name tells whether the driver gives a libpq handle; anything else falls through to
    // QSqlQuery below.
    if (handle.isValid() && qstrcmp(handle.typeName(), "PGconn*") == 0) {
        // The variant holds the pointer itself, so constData() is the address of a PGconn* and
        // needs one more dereference.
        PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        // The primary field is the bare message without the "ERROR:" prefix. A failure that has no
        // such field, such as a lost connection, falls back to the whole text.
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        // Copied into a QString before PQclear, because primary points into the result.
        const QString error = QString::fromUtf8(primary ? primary : PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        // PQexec stops at the first failure and returns the last result, so one status speaks for
        // the whole text. A SELECT such as setval ends in TUPLES_OK, and a text without statements
        // is accepted too.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
            throw ado::Error(error);
        return;
    }
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw ado::Error(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                : q.lastError().databaseText());
}

} // namespace

bool available() { return !env("TAVRIN_TEST_PGPORT").isEmpty() && !env("TAVRIN_TEST_TEMPLATE").isEmpty(); }

ado::ConnectionSettings serverSettings()
{
    if (!available())
        qFatal("No test database server: run the tests through scripts/test.sh "
               "(TAVRIN_TEST_PGPORT and TAVRIN_TEST_TEMPLATE are not set)");
    ado::ConnectionSettings s;
    // The host has a default, while available() insists on the port and the template.
    s.host = env("TAVRIN_TEST_PGHOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("TAVRIN_TEST_PGHOST");
    s.port = env("TAVRIN_TEST_PGPORT").toInt();
    s.user = env("TAVRIN_TEST_PGUSER");
    s.password = env("TAVRIN_TEST_PGPASSWORD");
    s.database = env("TAVRIN_TEST_TEMPLATE");
    s.connectTimeoutSec = 10;
    return s;
}

ado::ConnectionSettings programSettings()
{
    // Keeps the server, template name and timeout, and swaps the login only.
    ado::ConnectionSettings s = serverSettings();
    if (env("TAVRIN_TEST_APPUSER").isEmpty())
        qFatal("No program login for the tests: run them through scripts/test.sh (TAVRIN_TEST_APPUSER is not set)");
    s.user = env("TAVRIN_TEST_APPUSER");
    s.password = env("TAVRIN_TEST_APPPASSWORD");
    return s;
}

ado::ConnectionSettings freshDatabase(const QString& suffix)
{
    ado::ConnectionSettings s = programSettings();
    QString base = env("TAVRIN_TEST_NAME");
    if (base.isEmpty())
        base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    // Binary tst_callscripts in process 4321 gives "t_tst_callscripts_4321"; the suffix "B-2" adds
    // "_b-2" here, which the replacement below turns into "_b_2".
    QString dbName = QStringLiteral("t_%1_%2%3").arg(base).arg(QCoreApplication::applicationPid())
                         .arg(suffix.isEmpty() ? QString() : QLatin1Char('_') + suffix)
                         .toLower();
    // Leaves no quote or space in the name, which the quoted identifiers below rely on.
    dbName.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    // PostgreSQL cuts identifiers at 63 bytes. The characters left are one byte each, so 60 of
    // them reach the server whole and s.database matches the real name.
    dbName = dbName.left(60);
    // The work runs from "postgres" because a database cannot be dropped by a session connected to
    // it, nor copied while others are connected to the template.
    withAdminConnection(QStringLiteral("postgres"), [&](QSqlDatabase& db) {
        // DROP and CREATE DATABASE refuse to run inside a transaction, which a text of several
        // statements would be, hence one exec for each. FORCE ends sessions still open on an
        // earlier copy of the same name.
        exec(db, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(dbName));
        exec(db, QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" OWNER %3").arg(dbName, s.database,
                                                                                QLatin1String(OwnerRole)));
        // a copy does not inherit the template's own settings
        exec(db, QStringLiteral("ALTER DATABASE \"%1\" SET search_path TO dbo, public").arg(dbName));
    });
    // Changed last, since s.database names the template for the CREATE above.
    s.database = dbName;
    return s;
}

void execAsOwner(const QString& database, const QString& sql)
{
    withAdminConnection(database, [&](QSqlDatabase& db) {
        // The role holds for the rest of the session, so it covers the next exec and ends with the
        // connection.
        exec(db, QStringLiteral("SET ROLE %1").arg(QLatin1String(OwnerRole)));
        exec(db, sql);
    });
}

QVariant scalarAsOwner(const QString& database, const QString& sql)
{
    QVariant result;
    withAdminConnection(database, [&](QSqlDatabase& db) {
        exec(db, QStringLiteral("SET ROLE %1").arg(QLatin1String(OwnerRole)));
        // Uses QSqlQuery because exec() drops the rows. A writing statement with RETURNING works
        // here as well, as logInAs shows.
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw ado::Error(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                    : q.lastError().databaseText());
        if (q.next())
            result = q.value(0);
    });
    return result;
}

void execAsSuperuser(const QString& database, const QString& sql)
{
    withAdminConnection(database, [&](QSqlDatabase& db) { exec(db, sql); });
}

void execOn(const ado::ConnectionSettings& database, const QString& sql)
{
    withConnection(database, [&](QSqlDatabase& db) { exec(db, sql); });
}

void exec(ado::Connection* connection, const QString& sql)
{
    ado::Command c(connection);
    c.setCommandText(sql);
    c.execute();
}

QVariant scalar(ado::Connection* connection, const QString& sql)
{
    ado::Query q(connection);
    q.setSql(sql);
    // A row is taken for granted, as a count gives; the overload with parameters tests for an
    // empty result first.
    q.open();
    return q.field(0).value();
}

QVariant scalar(ado::Connection* connection, const QString& sql, const QVariantList& params)
{
    ado::Query q(connection);
    q.setSql(sql);
    // Values are matched by position, and the text must be set first so that the parameters exist.
    for (int i = 0; i < params.size(); ++i)
        q.parameters().at(i).setValue(params[i]);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

std::unique_ptr<ado::Connection> openConnection(const ado::ConnectionSettings& database)
{
    auto c = std::make_unique<ado::Connection>();
    c->setSettings(database);
    c->open();
    return c;
}

void logInAs(ado::Connection* connection, int managerId)
{
    // Runs over a separate connection as the owner and is committed before the log-in below.
    // coalesce keeps a login the user already has; an unknown id updates no row, so the result is
    // invalid and the text empty.
    const QString login = scalarAsOwner(connection->settings().database,
        QStringLiteral("UPDATE MANAGERS SET LOGIN = coalesce(LOGIN, 'fixture_user_%1'), ENABLED = 'True', "
                       "PASWORD = crypt('fixture', gen_salt('bf', 12)) WHERE ID_MANAGER = %1 RETURNING LOGIN")
            .arg(managerId)).toString();
    if (login.isEmpty())
        throw ado::Error(QStringLiteral("no user %1 to log in as").arg(managerId));
    // This part has to run on the caller's own connection, since the log-in binds the connection
    // it is made on.
    ado::Query q(connection);
    q.setSql(QStringLiteral("SELECT CHECK_MANAGER_LOGIN(:L, 'fixture')"));
    q.parameters().at(0).setValue(login);
    q.open();
    // A NULL answer converts to 0 and so fails the comparison for a real user's id.
    if (q.field(0).value().toInt() != managerId)
        throw ado::Error(QStringLiteral("the log-in as user %1 (%2) found another user or none").arg(managerId).arg(login));
}

QString dbToolPath()
{
    // The path built in at compile time serves when the environment names no tool.
    const QString fromEnv = QString::fromLocal8Bit(qgetenv("TAVRIN_DB_TOOL"));
    return fromEnv.isEmpty() ? QStringLiteral(TAVRIN_DB_TOOL_PATH) : fromEnv;
}

ToolRun runDbTool(const QStringList& args, const QProcessEnvironment& environment)
{
    return runProgram(dbToolPath(), args, environment, 120000);
}

ToolRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                   int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    ToolRun r;
    // Also false when the program could not be started. exitCode then keeps its initial -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to end, so that p is not destroyed while it still runs.
        p.waitForFinished();
        r.err = program + QStringLiteral(" did not finish");
        return r;
    }
    // After a crash the code is -1, yet the output gathered so far is still returned.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace testdb
