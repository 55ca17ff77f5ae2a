#include "TestDatabase.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QRegularExpression>
#include <functional>

namespace testdb {

namespace {

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

void withAdminConnection(const QString& database, const std::function<void(QSqlDatabase&)>& work)
{
    const QString name = QStringLiteral("testdb-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const ado::ConnectionSettings s = serverSettings();
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(database);
        if (!db.open())
            throw ado::Error(QStringLiteral("test server: ") + db.lastError().text());
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void exec(QSqlDatabase& db, const QString& sql)
{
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
    s.host = env("TAVRIN_TEST_PGHOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("TAVRIN_TEST_PGHOST");
    s.port = env("TAVRIN_TEST_PGPORT").toInt();
    s.user = env("TAVRIN_TEST_PGUSER");
    s.password = env("TAVRIN_TEST_PGPASSWORD");
    s.database = env("TAVRIN_TEST_TEMPLATE");
    s.connectTimeoutSec = 10;
    return s;
}

ado::ConnectionSettings freshDatabase(const QString& suffix)
{
    ado::ConnectionSettings s = serverSettings();
    QString base = env("TAVRIN_TEST_NAME");
    if (base.isEmpty())
        base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    QString dbName = QStringLiteral("t_%1_%2%3").arg(base).arg(QCoreApplication::applicationPid())
                         .arg(suffix.isEmpty() ? QString() : QLatin1Char('_') + suffix)
                         .toLower();
    dbName.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    dbName = dbName.left(60);
    withAdminConnection(QStringLiteral("postgres"), [&](QSqlDatabase& db) {
        exec(db, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(dbName));
        exec(db, QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(dbName, s.database));
        // a copy does not inherit the template's own settings
        exec(db, QStringLiteral("ALTER DATABASE \"%1\" SET search_path TO dbo, public").arg(dbName));
    });
    s.database = dbName;
    return s;
}

void execAsSuperuser(const QString& database, const QString& sql)
{
    withAdminConnection(database, [&](QSqlDatabase& db) { exec(db, sql); });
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
    q.open();
    return q.field(0).value();
}

} // namespace testdb
