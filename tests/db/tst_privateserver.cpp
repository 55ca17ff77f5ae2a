// A private server of one test: a database made from db/, stopped under an open
// connection (which then reports the lost connection) and started again with the
// data kept; gone with its owner.
#include "PrivateServer.h"
#include "TestDatabase.h"
#include "ado/Query.h"

#include <QtTest>
#include <memory>

// runs a step of the server's life; its failure ends the test with the reason
#define SERVER_STEP(statement)                                                                                        \
    do {                                                                                                              \
        try {                                                                                                         \
            statement;                                                                                                \
        } catch (const testdb::PrivateServerError& e) {                                                              \
            QFAIL(qPrintable(e.message()));                                                                           \
        }                                                                                                             \
    } while (false)

// Takes a private PostgreSQL server through its life and checks what clients see at each step:
// construction, stop, restart, destruction, and a start that cannot succeed. The first test keeps
// a connection open across a stop, compares the settings before and after the restart and looks
// for the rows written earlier. The second leaves the stopping to the destructor. The third makes
// construction fail through an environment variable. Each test builds a server of its own, so they
// share no server state and do not depend on their order.
class TestPrivateServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopAndStartUnderAnOpenConnection();
    void destructorStopsTheServer();
    void failureSaysWhatFailed();
};

void TestPrivateServer::stopAndStartUnderAnOpenConnection()
{
    // Declared outside the step because SERVER_STEP wraps its statement in a block; a variable
    // declared inside would be gone at the next line. A failed step returns from the test, and the
    // pointer then destroys the server.
    std::unique_ptr<testdb::PrivateServer> server;
    SERVER_STEP(server = std::make_unique<testdb::PrivateServer>());
    QVERIFY(server->running());
    const ado::ConnectionSettings settings = server->settings();
    QCOMPARE(settings.host, QStringLiteral("127.0.0.1"));
    QVERIFY(settings.port > 0);
    QVERIFY(!settings.password.isEmpty());

    ado::Connection connection;
    connection.setSettings(settings);
    connection.open();
    // the project's database, reached without the schema's name
    QCOMPARE(testdb::scalar(&connection, QStringLiteral("SELECT VERSION_NUMB FROM LIST_VERSION")).toInt(), 810);
    // the program's restricted login, as everywhere in the tests
    QCOMPARE(testdb::scalar(&connection, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
                 .toBool(), false);
    QCOMPARE(testdb::scalar(&connection, QStringLiteral("SELECT pg_has_role('tavrindesk_program', 'MEMBER')")).toBool(),
             true);
    testdb::exec(&connection, QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME) VALUES ('before_stop')"));
    SERVER_STEP(server->execAsOwner(QStringLiteral("INSERT INTO MANAGERS (LOGIN) VALUES ('superuser_row')")));
    QVERIFY(!connection.isConnectionLost());

    SERVER_STEP(server->stop());
    QVERIFY(!server->running());
    // The loss shows before the connection sends another statement; the query below then checks
    // that using it throws instead of returning an empty value.
    QVERIFY(connection.isConnectionLost());
    QVERIFY_THROWS_EXCEPTION(ado::Error, testdb::scalar(&connection, QStringLiteral("SELECT count(*) FROM MANAGERS")));
    {
        ado::Connection refused;
        refused.setSettings(settings);
        QVERIFY_THROWS_EXCEPTION(ado::Error, refused.open());
    }
    QVERIFY_THROWS_EXCEPTION(testdb::PrivateServerError, server->execAsOwner(QStringLiteral("SELECT 1")));

    SERVER_STEP(server->start());
    QVERIFY(server->running());
    QCOMPARE(server->settings(), settings);
    ado::Connection fresh;
    fresh.setSettings(settings);
    fresh.open();
    QVERIFY(!fresh.isConnectionLost());
    QCOMPARE(testdb::scalar(&fresh, QStringLiteral("SELECT count(*) FROM COMPANY WHERE COMPANY_NAME = 'before_stop'"))
                 .toInt(), 1);
    QCOMPARE(testdb::scalar(&fresh, QStringLiteral("SELECT count(*) FROM MANAGERS WHERE LOGIN = 'superuser_row'"))
                 .toInt(), 1);

    // the connection that lost its server opens again once it is back
    connection.close();
    // The old session is over, so the object goes through close and open to get a new one; the row
    // proves that it reached the kept data.
    connection.open();
    QVERIFY(!connection.isConnectionLost());
    QCOMPARE(testdb::scalar(&connection, QStringLiteral("SELECT count(*) FROM COMPANY WHERE COMPANY_NAME = 'before_stop'"))
                 .toInt(), 1);

    // a second round works the same way
    SERVER_STEP(server->stop());
    QVERIFY(fresh.isConnectionLost());
    SERVER_STEP(server->start());
    SERVER_STEP(server->execAsOwner(QStringLiteral("DELETE FROM MANAGERS WHERE LOGIN = 'superuser_row'")));
}

void TestPrivateServer::destructorStopsTheServer()
{
    // Both live outside the block so that they outlast the server: the connection to be asked
    // about its loss, the settings to try the same port again.
    ado::ConnectionSettings settings;
    ado::Connection connection;
    {
        std::unique_ptr<testdb::PrivateServer> server;
        SERVER_STEP(server = std::make_unique<testdb::PrivateServer>());
        settings = server->settings();
        // a session still open does not keep the server alive
        connection.setSettings(settings);
        connection.open();
    }
    QVERIFY(connection.isConnectionLost());
    ado::Connection refused;
    refused.setSettings(settings);
    QVERIFY_THROWS_EXCEPTION(ado::Error, refused.open());
}

void TestPrivateServer::failureSaysWhatFailed()
{
    const QByteArray saved = qgetenv("PG_BIN");
    // With no programs in this directory initdb cannot be run, so the constructor has to throw.
    qputenv("PG_BIN", "/nonexistent/postgresql/bin");
    QString message;
    try {
        testdb::PrivateServer server;
    } catch (const testdb::PrivateServerError& e) {
        message = e.message();
    }
    // Put back before the check below, since a failing QVERIFY2 returns at once and would leave
    // the variable changed for the rest of the process. A null value means it was not set at all,
    // which differs from set but empty.
    if (saved.isNull())
        qunsetenv("PG_BIN");
    else
        qputenv("PG_BIN", saved);
    QVERIFY2(message.contains(QLatin1String("/nonexistent/postgresql/bin/initdb")), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestPrivateServer)
#include "tst_privateserver.moc"
