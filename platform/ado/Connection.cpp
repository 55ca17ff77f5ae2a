/*
 * Holds one PostgreSQL session inside a named Qt QPSQL connection and builds its settings from
 * "key=value;" texts. Settings are just stored until open() hands them to the driver; after that,
 * statements go to the libpq handle underneath, so they need an open connection. Transaction
 * guards work on the same handle: the outermost issues BEGIN, nested ones set savepoints, and a
 * guard destroyed without commit() undoes its part. Two process-wide atomic counters keep
 * connection and savepoint names distinct.
 */
#include "Connection.h"
#include "AdoInternal.h"
#include "Decimal.h"
#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace ado {

namespace {

// Trims the key and folds inner runs of blanks to one, so " Initial   Catalog " matches "initial
// catalog".
QString normalizedKey(const QString& key)
{
    return key.simplified().toLower();
}

QString osUserName()
{
    // the account the process runs as: the server's peer check sees the same one
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    // reached when the account has no passwd entry; empty if the variable is unset too
    return qEnvironmentVariable("USER");
}

QString withoutTrailingNewlines(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QString serverText(const QSqlError& e)
{
    const QString text = withoutTrailingNewlines(e.databaseText());
    return text.isEmpty() ? e.text() : text;
}

// a value for the shown connection string: quoted when it holds a separator or a quote
QString quoteValue(const QString& v)
{
    // Outer blanks also force quoting, because parse() trims unquoted values. Inner double quotes
    // are doubled, which parse() reverses: a"b becomes "a""b".
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\''))
        && v.trimmed() == v)
        return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QAtomicInt s_counter;

} // namespace

namespace {
// Walks the text once with `i` as the cursor, one "key=value" piece per round. A repeated key
// overwrites the earlier value, and nothing here throws. `timeoutGiven` is set to true but not
// reset, so the caller must start it at false.
ConnectionSettings parse(const QString& text, bool* timeoutGiven)
{
    ConnectionSettings s;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        // key: up to '='
        int eq = int(text.indexOf(QLatin1Char('='), i));
        // In "foo;Server=db" the ';' at 3 comes before the '=' at 10, so "foo" has no value and
        // the scan resumes at 4.
        int semi = int(text.indexOf(QLatin1Char(';'), i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // a piece without '=' (or an empty piece): skip it
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = normalizedKey(text.mid(i, eq - i));
        i = eq + 1;
        while (i < n && text[i].isSpace() && text[i] != QLatin1Char(';'))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            // Either quote character may open the value; the other one is then ordinary text. A
            // ';' inside is kept and a doubled quote stands for one: "a;b""c" gives a;b"c. Without
            // a closing quote the value runs to the end of the text.
            const QChar quote = text[i++];
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // anything up to the next ';' after a closing quote is ignored
            const int next = int(text.indexOf(QLatin1Char(';'), i));
            i = next < 0 ? n : next + 1;
        } else {
            // Just ';' ends an unquoted value, so "Password=a=b" gives a=b.
            const int next = int(text.indexOf(QLatin1Char(';'), i));
            value = text.mid(i, (next < 0 ? n : next) - i).trimmed();
            i = next < 0 ? n : next + 1;
        }

        if (key == QLatin1String("data source") || key == QLatin1String("server")
            || key == QLatin1String("address") || key == QLatin1String("addr")
            || key == QLatin1String("network address")) {
            setDataSource(s, value);
        } else if (key == QLatin1String("initial catalog") || key == QLatin1String("database")) {
            s.database = value;
        } else if (key == QLatin1String("user id") || key == QLatin1String("uid")
                   || key == QLatin1String("user")) {
            s.user = value;
        } else if (key == QLatin1String("password") || key == QLatin1String("pwd")) {
            s.password = value;
        } else if (key == QLatin1String("integrated security") || key == QLatin1String("trusted_connection")) {
            const QString v = value.toLower();
            s.integratedSecurity = v == QLatin1String("sspi") || v == QLatin1String("true")
                                   || v == QLatin1String("yes");
        } else if (key == QLatin1String("connect timeout") || key == QLatin1String("connection timeout")) {
            bool ok = false;
            // A negative or non-numeric timeout counts as not given, so setConnectionString()
            // keeps the previous one. Zero is accepted and makes open() send no connect_timeout.
            const int t = value.toInt(&ok);
            if (ok && t >= 0) {
                s.connectTimeoutSec = t;
                *timeoutGiven = true;
            }
        }
        // Provider, Persist Security Info, Packet Size, ...: accepted and ignored
    }
    return s;
}
} // namespace

// Sets host and port together, replacing both. The part after the last comma is a port if it reads
// as a number: "db1, 5433" gives host db1 and port 5433. Otherwise the whole text is the host and
// port 0 leaves the choice to the driver.
void setDataSource(ConnectionSettings& settings, const QString& dataSource)
{
    const int comma = int(dataSource.lastIndexOf(QLatin1Char(',')));
    bool ok = false;
    const int port = comma >= 0 ? dataSource.mid(comma + 1).trimmed().toInt(&ok) : 0;
    if (comma >= 0 && ok) {
        settings.host = dataSource.left(comma).trimmed();
        settings.port = port;
    } else {
        settings.host = dataSource;
        settings.port = 0;
    }
}

ConnectionSettings parseConnectionString(const QString& text)
{
    bool timeoutGiven = false;
    return parse(text, &timeoutGiven);
}

// ---------------------------------------------------------------- Connection

Connection::Connection(const QString& connectionName)
{
    registerDecimalType();
    const int serial = s_counter.fetchAndAddRelaxed(1) + 1;
    m_name = connectionName.isEmpty() ? QStringLiteral("ado_connection_%1").arg(serial) : connectionName;
    // addDatabase() would replace an existing connection of the same name, so a taken name gets
    // the serial appended: "main" becomes "main_3" for the third object.
    if (QSqlDatabase::contains(m_name))
        m_name += QStringLiteral("_%1").arg(serial);
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
}

Connection::~Connection()
{
    {
        // The inner block destroys this QSqlDatabase copy before removeDatabase(), which Qt
        // requires to be called with no copies left. The disconnect handlers are not run from
        // here.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Takes effect at the next open(); a running session is untouched. Apart from the two timeouts,
// whatever the text does not name returns to its default, including sslMode, for which there is no
// key.
void Connection::setConnectionString(const QString& text)
{
    bool timeoutGiven = false;
    ConnectionSettings s = parse(text, &timeoutGiven);
    // timeouts not named in the text stay as they were
    if (!timeoutGiven)
        s.connectTimeoutSec = m_settings.connectTimeoutSec;
    s.commandTimeoutSec = m_settings.commandTimeoutSec;
    m_settings = s;
    m_connectionString = text;
}

// Stores the settings as given and composes a matching text for display. The password, the
// timeouts and the SSL mode are left out of that text, so parsing it again does not restore them.
void Connection::setSettings(const ConnectionSettings& settings)
{
    m_settings = settings;
    QStringList parts;
    if (settings.integratedSecurity)
        parts << QStringLiteral("Integrated Security=SSPI");
    else
        parts << QStringLiteral("User ID=") + quoteValue(settings.user);
    parts << QStringLiteral("Initial Catalog=") + quoteValue(settings.database);
    QString source = settings.host;
    if (settings.port > 0)
        source += QLatin1Char(',') + QString::number(settings.port);
    parts << QStringLiteral("Data Source=") + quoteValue(source);
    m_connectionString = parts.join(QLatin1Char(';'));
}

void Connection::setCommandTimeout(int seconds)
{
    m_settings.commandTimeoutSec = seconds;
    // An open session is changed at once; otherwise open() applies the stored value. The server
    // counts in milliseconds, so seconds are widened to 64 bits before multiplying. Negative
    // values become 0, which PostgreSQL takes as no limit.
    if (connected())
        detail::exec(detail::handle(*this),
                     QStringLiteral("SET statement_timeout = %1").arg(qint64(std::max(0, seconds)) * 1000));
}

void Connection::open()
{
    if (connected())
        return;
    // BeforeConnect runs before the settings are read, so a handler can still change them for this
    // attempt.
    detail::settleLocalZone();
    if (BeforeConnect)
        BeforeConnect();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (m_settings.integratedSecurity) {
        // Peer authentication works over Unix sockets, so a network host name is dropped here. A
        // host starting with '/' is kept, as libpq reads it as the socket directory.
        db.setHostName(m_settings.host.startsWith(QLatin1Char('/')) ? m_settings.host : QString());
        db.setUserName(osUserName());
        db.setPassword(QString());
    } else {
        db.setHostName(m_settings.host);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
    }
    // -1 tells Qt to use the driver's default port
    db.setPort(m_settings.port > 0 ? m_settings.port : -1);
    db.setDatabaseName(m_settings.database);
    static const QStringList sslModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                         QStringLiteral("require"), QStringLiteral("verify-ca"),
                                         QStringLiteral("verify-full")};
    const QString sslMode = m_settings.sslMode.trimmed().isEmpty() ? QStringLiteral("prefer")
                                                                   : m_settings.sslMode.trimmed().toLower();
    if (!sslModes.contains(sslMode))
        throw Error(QStringLiteral("Неизвестный режим шифрования соединения \"%1\"; допустимы: %2")
                        .arg(m_settings.sslMode, sslModes.join(QStringLiteral(", "))));
    QStringList options{QStringLiteral("sslmode=") + sslMode};
    // A timeout of 1 is raised to 2, and 0 leaves the option out.
    if (m_settings.connectTimeoutSec > 0)
        options << QStringLiteral("connect_timeout=%1").arg(std::max(2, m_settings.connectTimeoutSec));
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // numeric values arrive as text, so no digits are lost through double
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString text = serverText(db.lastError());
        db.setPassword(QString());
        throw Error(text);
    }
    db.setPassword(QString());   // the driver holds the session; keep no copy in Qt
    // m_opened is still false during this setup, and close() would return at once. A failure
    // therefore closes the driver's connection directly before passing the error on.
    try {
        PGconn* conn = detail::handle(*this);
        detail::exec(conn, QStringLiteral("SET statement_timeout = %1")
                               .arg(qint64(std::max(0, m_settings.commandTimeoutSec)) * 1000));
        const detail::PgResult r = detail::exec(conn, QStringLiteral(
            "SELECT 1 FROM pg_namespace WHERE nspname = 'dbo'"));
        // unqualified names then resolve in dbo first and in public second; without that schema
        // the server's default path stays
        if (PQntuples(r.get()) > 0)
            detail::exec(conn, QStringLiteral("SET search_path = dbo, public"));
    } catch (...) {
        db.close();
        throw;
    }
    // Set before AfterConnect so that the handler already sees connected() as true. An exception
    // from the handler leaves the connection open.
    m_opened = true;
    if (AfterConnect)
        AfterConnect();
}

void Connection::close()
{
    // Tests the flag, not connected(), so a session the driver already reports as closed still
    // gets its state reset. BeforeDisconnect runs ahead of the actual close, and AfterDisconnect
    // runs with the flag cleared, so it may call open() again.
    if (!m_opened)
        return;
    if (BeforeDisconnect)
        BeforeDisconnect();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    m_opened = false;
    if (AfterDisconnect)
        AfterDisconnect();
}

// Reads local state without asking the server, so a dropped link can go unnoticed here;
// isConnectionLost() makes the round trip.
bool Connection::connected() const
{
    return m_opened && QSqlDatabase::database(m_name, false).isOpen();
}

bool Connection::isConnectionLost() const
{
    // a connection not opened, or closed through close(), does not count as lost
    if (!m_opened)
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen())
        return true;
    PGconn* conn = nullptr;
    try {
        conn = detail::handle(*this);
    } catch (const Error&) {
        return true;
    }
    // libpq updates this status when it sends or receives, so a good value may be stale and needs
    // the query below
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    // an empty statement costs nothing and shows whether the server still answers
    PQclear(PQexec(conn, ""));
    return PQstatus(conn) != CONNECTION_OK;
}

// Returns the handle without opening it. Callers must let their copy go before this object is
// destroyed, since the destructor removes the connection by name.
QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

QString Connection::serverUser() const
{
    const detail::PgResult r = detail::exec(detail::handle(*this), QStringLiteral("SELECT current_user"));
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

// Gives the first word of each non-empty statement in order: "SELECT 1; ; update t" yields SELECT,
// UPDATE.
QStringList statementKeywords(const QString& text)
{
    QStringList words;
    QList<int> cuts = detail::scanSql(text).semicolons;
    // the end of the text acts as a last separator, so a final statement without ';' is counted
    cuts << int(text.size());
    int from = 0;
    for (int cut : cuts) {
        const QString word = detail::firstWord(text.mid(from, cut - from));
        if (!word.isEmpty())
            words << word;
        from = cut + 1;
    }
    return words;
}

void Connection::executeScript(const QString& text)
{
    // The text is passed on as a C string, which would end at the first U+0000 and silently drop
    // the rest.
    if (text.contains(QChar(0)))
        throw Error(detail::NulCharacterMessage);
    PGconn* conn = detail::handle(*this);
    // one message of the simple protocol: the server parses the statements itself, so
    // bodies, casts and colons reach it untouched; only the last result comes back
    detail::PgResult res(PQexec(conn, text.toUtf8().constData()));
    // PQexec returns null when it cannot send the command or runs out of memory; that counts as a
    // fatal error
    ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT) {
        // a copy to or from the client has no data here: it is ended as failed, and what
        // the server still sends is read so that the connection stays usable
        if (st == PGRES_COPY_IN) {
            PQputCopyEnd(conn, "no data");
        } else {
            char* row = nullptr;
            while (PQgetCopyData(conn, &row, 0) > 0)
                PQfreemem(row);
        }
        // libpq accepts no new command until PQgetResult has returned null
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
        res.reset();
        throw Error(QStringLiteral("COPY FROM STDIN / TO STDOUT: обмен данными с клиентом в скрипте не поддерживается"));
    }
    // A script holding just blanks or comments gives PGRES_EMPTY_QUERY, which is no failure.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        detail::throwFailure(conn, res.get());
}

bool Connection::inTransaction() const
{
    if (!connected())
        return false;
    // Read from libpq's own state, without a query. A failed transaction counts too, as it stays
    // open until it is rolled back.
    const PGTransactionStatusType status = PQtransactionStatus(detail::handle(*this));
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

std::function<bool()> Connection::canceller() const
{
    // The cancel object carries its own copy of the connection data, and copies of the returned
    // function share it. It can thus be called from another thread while a statement is blocking
    // this one.
    std::shared_ptr<PGcancel> cancel(PQgetCancel(detail::handle(*this)), PQfreeCancel);
    if (!cancel)
        throw Error(QStringLiteral("The connection is not open"));
    return [cancel] {
        char message[256];
        // true means the request was delivered; whether it stopped the statement shows in that
        // statement's own result
        return PQcancel(cancel.get(), message, int(sizeof message)) == 1;
    };
}

// ---------------------------------------------------------------- Transaction

namespace {
QAtomicInt s_savepoints;
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    PGconn* conn = detail::handle(connection);
    // Any state but idle takes the savepoint path. In a failed transaction the server refuses
    // SAVEPOINT, so the constructor throws and no guard exists. Nested guards must end innermost
    // first, because ending an outer savepoint also removes those set after it.
    if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
        detail::exec(conn, QStringLiteral("BEGIN"));
    } else {
        // inside a transaction already: a savepoint makes this guard's part undoable alone
        m_savepoint = QStringLiteral("ado_sp_%1").arg(s_savepoints.fetchAndAddRelaxed(1) + 1);
        detail::exec(conn, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // An exception must not leave a destructor, so results are discarded unchecked. PQexec is used
    // because it accepts two statements in one text, which detail::exec refuses. ROLLBACK TO keeps
    // the savepoint itself, hence the RELEASE after it.
    try {
        PGconn* conn = detail::handle(m_connection);
        if (PQstatus(conn) != CONNECTION_OK)
            return;
        if (m_savepoint.isEmpty())
            PQclear(PQexec(conn, "ROLLBACK"));
        else
            PQclear(PQexec(conn, QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1")
                                     .arg(m_savepoint).toUtf8().constData()));
    } catch (...) {
        // nothing to undo on a closed connection
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    // Set first, so that the destructor does not roll back a second time when this method throws.
    m_done = true;
    PGconn* conn = detail::handle(m_connection);
    if (PQtransactionStatus(conn) == PQTRANS_INERROR) {
        // a statement of the transaction failed: the server would turn COMMIT into ROLLBACK silently
        if (m_savepoint.isEmpty())
            PQclear(PQexec(conn, "ROLLBACK"));
        else
            PQclear(PQexec(conn, QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1")
                                     .arg(m_savepoint).toUtf8().constData()));
        throw Error(QStringLiteral("The transaction was rolled back: one of its statements failed"));
    }
    // Releasing a savepoint merely merges its work into the enclosing transaction; it becomes
    // permanent when the outermost one commits.
    if (m_savepoint.isEmpty())
        detail::exec(conn, QStringLiteral("COMMIT"));
    else
        detail::exec(conn, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
}

} // namespace ado
