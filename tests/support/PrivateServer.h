#pragma once
// A PostgreSQL server of one test's own, for tests that stop the server under a
// running client and start it again (the shared server of the test run cannot be
// stopped: other test binaries use it).
//
// The constructor creates a cluster in a temporary folder (when running as root,
// the server runs as the "postgres" account), starts it on a free port of 127.0.0.1
// with a superuser that logs in with a password, and creates a database from db/
// and the program's restricted login with the project's database tool. The server's programs come from $PG_BIN
// (default /usr/lib/postgresql/15/bin), as in scripts/pg_local.sh. The destructor stops the server and removes
// the folder. Every failure throws testdb::PrivateServerError, whose text says
// what failed (with the server's log where it helps), ready for QFAIL.
#include "ado/Connection.h"
#include <QString>
#include <QTemporaryDir>
#include <stdexcept>

namespace testdb {

class PrivateServerError : public std::runtime_error {
public:
    explicit PrivateServerError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // settings of the program's restricted login on the server's database
    ado::ConnectionSettings settings() const;
    // fast shutdown: open sessions are ended; returns once the server is down
    void stop();
    // starts the stopped server on the same port; returns once it accepts connections
    void start();
    bool running() const { return m_running; }
    // runs SQL on the server's database as the owner role of its schema (fixtures)
    void execAsOwner(const QString& sql);

private:
    QString dataDir() const;
    QString logFile() const;
    // pg_ctl start on m_port; false when the port was taken meanwhile (another
    // server got it first), throws on any other failure
    bool tryStart();
    // stops a running server; failures are only reported
    void shutDown() noexcept;

    QTemporaryDir m_work;
    QString m_superuser;
    QString m_password;
    QString m_programLogin;
    QString m_programPassword;
    QString m_database;
    int m_port = 0;
    bool m_running = false;
};

} // namespace testdb
