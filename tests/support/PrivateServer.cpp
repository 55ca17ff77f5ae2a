/*
 * Builds a throwaway PostgreSQL cluster by running initdb, pg_ctl and the project's database tool
 * as child processes, then stops and restarts it on request. The constructor goes from folders and
 * password file to initdb, server start, database and login, and each step relies on what the one
 * before it left. Child processes go through runProgram, and check turns a non-zero exit code into
 * an exception; tryStart reads the code itself, to tell a taken port from other failures.
 * m_running, set by tryStart and cleared by stop, decides whether start, stop and shutDown may
 * act.
 */
#include "PrivateServer.h"
#include "TestDatabase.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testdb {

namespace {

// The database tool gets these names on its command line and the passwords themselves through its
// environment, so no password stands among the arguments.
const char* const PasswordVariable = "TAVRIN_PRIVATE_SERVER_PASSWORD";
const char* const ProgramPasswordVariable = "TAVRIN_PRIVATE_PROGRAM_PASSWORD";

// The variable is read at each call, and an empty PG_BIN counts as unset.
QString pgBin(const QString& program)
{
    QString dir = qEnvironmentVariable("PG_BIN");
    if (dir.isEmpty())
        dir = QStringLiteral("/usr/lib/postgresql/15/bin");
    return dir + QLatin1Char('/') + program;
}

// PostgreSQL refuses to run as root; then the server's programs run as "postgres"
bool asRoot() { return ::geteuid() == 0; }

// Changes one path only, not what lies under it, so the constructor calls it again for each thing
// it creates. When not root it does nothing: the files then already belong to the account that
// runs the server.
void giveToServerAccount(const QString& path)
{
    if (!asRoot())
        return;
    const passwd* pw = ::getpwnam("postgres");
    if (!pw)
        throw PrivateServerError(QStringLiteral("private server: running as root, but there is no \"postgres\" account"));
    if (::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0)
        throw PrivateServerError(QStringLiteral("private server: cannot give %1 to the \"postgres\" account").arg(path));
}

// The exit code stays -1 unless the program ended normally, so a crash never looks like success to
// check.
struct ProcessResult {
    int exitCode = -1;
    QString output;   // standard output and error
};

// Runs a program to its end; `serverAccount`: as the account that owns the cluster.
ProcessResult runProgram(const QString& program, const QStringList& args, bool serverAccount,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    // Both channels are merged so that a program's error text reaches the exception check throws.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The caller's current folder may be closed to the "postgres" account, so the child starts in
    // the temporary folder instead.
    p.setWorkingDirectory(QDir::tempPath());
    if (serverAccount && asRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                       QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    // Under runuser this only proves that runuser itself started; a missing server program shows
    // up later as a non-zero exit code.
    if (!p.waitForStarted(30000))
        throw PrivateServerError(QStringLiteral("private server: cannot run %1: %2").arg(program, p.errorString()));
    // Longer than the 60 seconds pg_ctl is given to wait, so pg_ctl reports its own timeout before
    // this one strikes.
    if (!p.waitForFinished(180000)) {
        p.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        p.waitForFinished();
        throw PrivateServerError(QStringLiteral("private server: %1 did not finish in 3 minutes").arg(program));
    }
    ProcessResult r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return r;
}

void check(const ProcessResult& r, const QString& what)
{
    if (r.exitCode != 0)
        throw PrivateServerError(QStringLiteral("private server: %1 failed (exit code %2): %3")
                                     .arg(what).arg(r.exitCode).arg(r.output));
}

// true when nobody listens on (or holds) the port of 127.0.0.1
bool portIsFree(int port)
{
    // The test is a real bind without SO_REUSEADDR, so a port still held by a recently closed
    // connection counts as taken too. Failure to get a socket also answers false.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is closed at once, so the answer holds for this moment only; the constructor's
    // retry loop covers a port lost afterwards.
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

int pickFreePort()
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        // The upper bound is exclusive: ports run from 30000 to 59999.
        const int port = QRandomGenerator::global()->bounded(30000, 60000);
        if (portIsFree(port))
            return port;
    }
    throw PrivateServerError(QStringLiteral("private server: no free local port found"));
}

QString randomPassword()
{
    // Letters and digits only, without the easily confused I, O, l, 0 and 1.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    // sizeof counts the terminating zero, hence the -1: the 57 characters give indexes 0 to 56.
    for (int i = 0; i < 20; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return password;
}

// A file that cannot be opened gives an empty result rather than an error, so a failure message
// can still be built when there is no log yet.
QByteArray readFrom(const QString& path, qint64 offset)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return {};
    return f.readAll();
}

} // namespace

PrivateServer::PrivateServer()
    : m_work(QDir::tempPath() + QStringLiteral("/tavrin-private-XXXXXX")),
      m_superuser(QStringLiteral("tavrin_private")),
      m_password(randomPassword()),
      m_programLogin(QStringLiteral("tavrin_private_app")),
      m_programPassword(randomPassword()),
      m_database(QStringLiteral("tavrin_private"))
{
    if (!m_work.isValid())
        throw PrivateServerError(QStringLiteral("private server: cannot create a temporary folder: %1")
                                     .arg(m_work.errorString()));
    // the server account must reach its folders and write its log here
    QFile::setPermissions(m_work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    giveToServerAccount(m_work.path());
    if (!QDir().mkpath(dataDir()))
        throw PrivateServerError(QStringLiteral("private server: cannot create %1").arg(dataDir()));
    giveToServerAccount(dataDir());
    // PostgreSQL refuses to start on a data folder that is open to everyone, so this one is
    // narrowed to its owner, unlike the folder around it.
    QFile::setPermissions(dataDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // the superuser's password reaches initdb in a file only the server account reads
    const QString passwordFile = m_work.filePath(QStringLiteral("pw"));
    {
        // The block closes the file, which flushes the password to disk before initdb reads it.
        QFile f(passwordFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(m_password.toUtf8() + '\n') <= 0)
            throw PrivateServerError(QStringLiteral("private server: cannot write %1").arg(passwordFile));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    giveToServerAccount(passwordFile);
    // Connections over TCP must give a password (scram-sha-256), which is how the tests and the
    // database tool log in. Syncing is skipped because the cluster is disposable.
    const ProcessResult init = runProgram(pgBin(QStringLiteral("initdb")),
        {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), m_superuser, QStringLiteral("--encoding=UTF8"),
         QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--auth-local=peer"),
         QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--pwfile=") + passwordFile,
         QStringLiteral("--no-sync")},
        true);
    // Removed before the result is checked, so the password file goes even when initdb failed.
    QFile::remove(passwordFile);
    check(init, QStringLiteral("initdb"));

    // another test may take the port between the check and the start: then another one
    for (int attempt = 0;; ++attempt) {
        // tryStart returns false only for a taken port and throws on anything else, so the loop
        // repeats for that one reason, ten times at most (attempts 0 to 9).
        m_port = pickFreePort();
        if (tryStart())
            break;
        if (attempt == 9)
            throw PrivateServerError(QStringLiteral("private server: every port tried was taken at start; log:\n")
                                     + QString::fromUtf8(readFrom(logFile(), 0)));
    }

    try {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(PasswordVariable), m_password);
        // The tool is a network client, so it runs under the test's own account even when that is
        // root.
        check(runProgram(dbToolPath(),
                         {QStringLiteral("create"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--user"), m_superuser,
                          QStringLiteral("--password-env"), QString::fromLatin1(PasswordVariable),
                          QStringLiteral("--dbname"), m_database},
                         false, environment),
              QStringLiteral("creating the database with %1").arg(dbToolPath()));
        // The second call needs both passwords: the superuser's to log in and the new login's to
        // set. It names the database, so it must follow "create".
        environment.insert(QString::fromLatin1(ProgramPasswordVariable), m_programPassword);
        check(runProgram(dbToolPath(),
                         {QStringLiteral("create-login"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--user"), m_superuser,
                          QStringLiteral("--db-password-env"), QString::fromLatin1(PasswordVariable),
                          QStringLiteral("--dbname"), m_database, QStringLiteral("--role"), m_programLogin,
                          QStringLiteral("--password-env"), QString::fromLatin1(ProgramPasswordVariable)},
                         false, environment),
              QStringLiteral("creating the program's login with %1").arg(dbToolPath()));
    } catch (const PrivateServerError&) {
        // no destructor runs for a half-made object: the server must not outlive its folder
        shutDown();
        // m_work is already constructed, so its destructor still removes the folder as the
        // exception leaves.
        throw;
    }
}

PrivateServer::~PrivateServer()
{
    shutDown();
    // m_work removes the folder with the cluster
}

// Used by the destructor and by the constructor's error path, where another exception must not
// escape, so a failed stop becomes a warning.
void PrivateServer::shutDown() noexcept
{
    if (!m_running)
        return;
    try {
        stop();
    } catch (const PrivateServerError& e) {
        qWarning("%s", qPrintable(e.message()));
    }
}

QString PrivateServer::dataDir() const { return m_work.filePath(QStringLiteral("data")); }
QString PrivateServer::logFile() const { return m_work.filePath(QStringLiteral("server.log")); }

// The port does not change after construction, so settings taken before a stop still fit after
// start().
ado::ConnectionSettings PrivateServer::settings() const
{
    ado::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = m_programLogin;
    s.password = m_programPassword;
    s.database = m_database;
    s.connectTimeoutSec = 10;
    return s;
}

bool PrivateServer::tryStart()
{
    // The log is kept across attempts, so its size is noted first (0 when there is no file yet).
    // If an earlier try left 300 bytes, only what follows byte 300 is searched below, and an old
    // "Address already in use" cannot be taken for a new one.
    const qint64 logStart = QFileInfo(logFile()).size();
    // Durability is switched off for speed, as the cluster does not outlive the test. The socket
    // goes into the data folder, which the server account can write to.
    const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories=%2 "
                                           "-c fsync=off -c synchronous_commit=off -c full_page_writes=off")
                                .arg(m_port)
                                .arg(dataDir());
    const ProcessResult r = runProgram(pgBin(QStringLiteral("pg_ctl")),
        {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logFile(), QStringLiteral("-w"), QStringLiteral("-t"),
         QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
        true);
    if (r.exitCode == 0) {
        m_running = true;
        return true;
    }
    const QString log = QString::fromUtf8(readFrom(logFile(), logStart));
    if (log.contains(QLatin1String("Address already in use")))
        return false;
    throw PrivateServerError(QStringLiteral("private server: pg_ctl start on port %1 failed (exit code %2): %3\n"
                                            "server log:\n%4")
                                 .arg(m_port).arg(r.exitCode).arg(r.output, log));
}

void PrivateServer::stop()
{
    if (!m_running)
        throw PrivateServerError(QStringLiteral("private server: stop() of a server that is not running"));
    // check throws before m_running is cleared, so after a failed stop the server still counts as
    // running and the destructor tries again.
    check(runProgram(pgBin(QStringLiteral("pg_ctl")),
                     {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                      QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("stop")},
                     true),
          QStringLiteral("pg_ctl stop"));
    m_running = false;
}

void PrivateServer::start()
{
    if (m_running)
        throw PrivateServerError(QStringLiteral("private server: start() of a server that is running"));
    // No other port is tried here, unlike in the constructor: clients still hold the old one.
    if (!tryStart())
        throw PrivateServerError(QStringLiteral("private server: port %1 was taken while the server was stopped")
                                     .arg(m_port));
}

void PrivateServer::execAsOwner(const QString& sql)
{
    // Logs in as the superuser and switches role in the same SQL text, so objects the SQL creates
    // belong to the owner role and not to the superuser.
    ado::ConnectionSettings superuser = settings();
    superuser.user = m_superuser;
    superuser.password = m_password;
    try {
        execOn(superuser, QStringLiteral("SET ROLE %1;\n").arg(QLatin1String(OwnerRole)) + sql);
    } catch (const ado::Error& e) {
        // Callers have one exception type to catch, and its text carries the SQL that failed.
        throw PrivateServerError(QStringLiteral("private server: %1\n  %2").arg(e.message(), sql));
    }
}

} // namespace testdb
