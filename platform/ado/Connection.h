#pragma once
// The one database connection of the program (and, with the same settings,
// the private connection of a worker thread). Takes the login window's OLE DB
// style connection string, or its pieces given separately, and maps them to
// PostgreSQL over Qt SQL's QPSQL driver.
#include "AdoError.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace ado {

// What a connection needs to reach PostgreSQL. Values are kept apart: a ';' or
// '=' inside one of them can never add a setting of its own.
struct ConnectionSettings {
    QString host;                 // "Data Source" before the comma: a host name, an address,
                                  // or (integrated security) empty / a socket folder
    int port = 0;                 // "Data Source" after the comma; 0 = the driver's default (5432)
    QString database;             // "Initial Catalog"
    QString user;                 // "User ID"
    QString password;             // "Password" (plain; lives only inside the connection)
    bool integratedSecurity = false; // "Integrated Security=SSPI": the operating-system user, peer
                                     // authentication over the local socket
    int connectTimeoutSec = 50;
    int commandTimeoutSec = 300;
    // Encryption of the connection, as PostgreSQL names it: disable, allow, prefer,
    // require, verify-ca, verify-full; empty = prefer (encrypted when the server offers
    // it). verify-full checks the server's certificate against the CA in
    // ~/.postgresql/root.crt (or $PGSSLROOTCERT) and its name against the host.
    QString sslMode;
    bool operator==(const ConnectionSettings&) const = default;
};

// Parses "key=value;key=value" in the OLE DB way: keys are case-insensitive and
// may contain blanks; a value may be quoted with " or ' (a doubled quote stands
// for one quote inside). "Data Source" is split into host and port at its last
// comma. Unknown keys (Provider, Packet Size, ...) are accepted and ignored.
ConnectionSettings parseConnectionString(const QString& text);
// Sets host and port from a "Data Source" value: "host" or "host,port" (a part after
// the last comma that is not a number stays part of the host).
void setDataSource(ConnectionSettings& settings, const QString& dataSource);

// The first word of each statement of a text (upper-cased; statements split at their
// top-level ';', quoted strings, comments and dollar-quoted bodies left whole).
QStringList statementKeywords(const QString& text);

class Connection {
public:
    explicit Connection(const QString& connectionName = QString());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection string as the program shows and logs it; the password never
    // appears in it once set through setSettings().
    void setConnectionString(const QString& text);   // parses; the text is kept as given
    QString connectionString() const { return m_connectionString; }
    void setSettings(const ConnectionSettings& settings);
    const ConnectionSettings& settings() const { return m_settings; }

    void setConnectionTimeout(int seconds) { m_settings.connectTimeoutSec = seconds; }
    int connectionTimeout() const { return m_settings.connectTimeoutSec; }
    void setCommandTimeout(int seconds);   // applied at once when connected
    int commandTimeout() const { return m_settings.commandTimeoutSec; }

    // Opens the connection; runs BeforeConnect, then AfterConnect inside the call.
    // Throws ado::Error with the server's text when the server refuses. An exception
    // thrown by AfterConnect propagates to the caller of open() (the connection stays open).
    void open();
    // Closes an open connection: BeforeDisconnect, close, AfterDisconnect. Closing a closed
    // connection does nothing and runs no event.
    void close();
    bool connected() const;
    // true when the connection was opened and the server can no longer be reached
    // (asks the driver's socket state; sends no query when the state is already bad).
    bool isConnectionLost() const;

    // Session events (exceptions they throw reach the caller of open()/close()).
    std::function<void()> BeforeConnect;
    std::function<void()> AfterConnect;
    std::function<void()> BeforeDisconnect;
    std::function<void()> AfterDisconnect;

    QSqlDatabase database() const;      // for the layer's own classes
    QString connectionName() const { return m_name; }
    // the server's name of the logged-in role (SELECT current_user)
    QString serverUser() const;

    // Runs a text of one or more statements exactly as given, as one message of the
    // simple protocol: it takes no parameters and nothing in it is read as a placeholder
    // (for scripts an administrator runs as they stand). Rows it returns are dropped.
    // Throws ado::Error with the server's text; the statements before a failing one
    // stay done unless a transaction of the caller's undoes them.
    void executeScript(const QString& text);
    // whether a transaction is open on the connection (one spoiled by a failure too)
    bool inTransaction() const;
    // Asks the server, from any thread, to stop the statement this connection is running
    // (the statement then fails and its work is undone); true when the request was sent.
    // Taken while the connection is open; throws ado::Error when it is not.
    std::function<bool()> canceller() const;

private:
    QString m_name;
    QString m_connectionString;
    ConnectionSettings m_settings;
    bool m_opened = false;
};

// A guard for statements that must be written whole or not at all: begins a
// transaction, commit() ends it; leaving scope without commit() rolls it back.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
private:
    Connection& m_connection;
    bool m_done = false;
    QString m_savepoint;   // set when nested inside a transaction already open
};

} // namespace ado
