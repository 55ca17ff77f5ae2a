// tavrindesk-db: creates a TavrinDesk database from the numbered SQL files of db/,
// brings an existing database up to date, lists what is applied, adds CRM users,
// sets a CRM user's lost password anew and creates the PostgreSQL login the program
// connects with.
//
//   tavrindesk-db <command> [options]
//
// Connection: --host, --port, --user, --dbname, and the password in an environment
// variable (never on the command line). Messages go to stderr; the exit code is 0 on
// success, 1 on failure, 2 on a usage error.
//
// The connecting role is a superuser (or, once the database is laid out, a member of
// tavrindesk_owner). Only the roles, the extensions and the ownership of the schema dbo
// are made with its own rights; files are applied and users added as the NOLOGIN role
// tavrindesk_owner. The conventions for the files are in db/CMakeLists.txt.
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A failure that ends the command with exit code 1 (or `code`).
struct Failure {
    QString message;
    int code = 1;
};

void say(const QString& text)
{
    std::fprintf(stderr, "tavrindesk-db: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.size() <= 63 && re.match(name).hasMatch();
}

QString quoteIdentifier(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A secret read from the environment variable `var`; empty or unset is an error.
QByteArray secretFromEnvironment(const QString& var, const QString& what)
{
    if (var.isEmpty())
        throw Failure{QStringLiteral("no environment variable given for %1").arg(what), 2};
    const QByteArray value = qgetenv(var.toLocal8Bit().constData());
    if (value.isEmpty())
        throw Failure{QStringLiteral("environment variable %1 (%2) is not set or empty").arg(var, what)};
    return value;
}

struct Options {
    QString host;
    int port = 0;
    QString user;
    QByteArray password;   // of the connection; empty = libpq's own defaults (PGPASSWORD, .pgpass)
    QString dbname;
    QString sqlDir;
};

using Row = QStringList;

// One connection: opened through Qt's PostgreSQL driver; SQL files and statements
// with parameters go through the driver's libpq connection, so that a file runs as
// one script and parameters travel apart from the statement text.
class Connection {
public:
    Connection(const Options& options, const QString& database)
        : m_name(QStringLiteral("tavrindesk-db-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!m_db.isValid())
            throw Failure{QStringLiteral("the Qt PostgreSQL driver (QPSQL) is not available")};
        if (!options.host.isEmpty())
            m_db.setHostName(options.host);
        if (options.port > 0)
            m_db.setPort(options.port);
        if (!options.user.isEmpty())
            m_db.setUserName(options.user);
        if (!options.password.isEmpty())
            m_db.setPassword(QString::fromUtf8(options.password));
        m_db.setDatabaseName(database);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=15"));
        if (!m_db.open())
            throw Failure{QStringLiteral("cannot connect to database %1: %2")
                              .arg(database, m_db.lastError().text())};
        const QVariant handle = m_db.driver()->handle();
        // the driver's handle is a PGconn* (its type may be named after the struct)
        if (!handle.isValid()
            || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
            throw Failure{QStringLiteral("the PostgreSQL driver gives no connection handle")};
        m_pg = *static_cast<PGconn* const*>(handle.constData());
        if (!m_pg)
            throw Failure{QStringLiteral("the PostgreSQL driver gives no connection handle")};
        PQsetNoticeProcessor(m_pg, [](void*, const char*) {}, nullptr);
    }

    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    PGconn* pg() const { return m_pg; }

    // Runs one or more statements without parameters (a whole SQL file).
    void exec(const QByteArray& sql)
    {
        std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(m_pg, sql.constData()), &PQclear);
        check(r.get());
    }
    void exec(const QString& sql) { exec(sql.toUtf8()); }

    // Runs one statement with text parameters $1, $2, ...; returns its rows as text
    // (NULL reads as a null QString).
    QList<Row> rows(const QString& sql, const QList<QByteArray>& params = {})
    {
        std::vector<const char*> values;
        values.reserve(size_t(params.size()));
        for (const QByteArray& p : params)
            values.push_back(p.isNull() ? nullptr : p.constData());
        const QByteArray text = sql.toUtf8();
        std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexecParams(m_pg, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
            &PQclear);
        check(r.get());
        QList<Row> result;
        const int n = PQntuples(r.get()), m = PQnfields(r.get());
        for (int i = 0; i < n; ++i) {
            Row row;
            for (int j = 0; j < m; ++j)
                row << (PQgetisnull(r.get(), i, j) ? QString() : QString::fromUtf8(PQgetvalue(r.get(), i, j)));
            result << row;
        }
        return result;
    }

    QString literal(const QByteArray& value)
    {
        char* quoted = PQescapeLiteral(m_pg, value.constData(), size_t(value.size()));
        if (!quoted)
            throw Failure{QString::fromUtf8(PQerrorMessage(m_pg)).trimmed()};
        const QString result = QString::fromUtf8(quoted);
        PQfreemem(quoted);
        return result;
    }

private:
    void check(PGresult* r)
    {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
            return;
        QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_pg)).trimmed();
        if (message.isEmpty())
            message = QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
        throw Failure{message};
    }

    QString m_name;
    QSqlDatabase m_db;
    PGconn* m_pg = nullptr;
};

// A transaction on a connection: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.exec(QByteArrayLiteral("BEGIN")); }
    ~Transaction()
    {
        if (!m_done) {
            try { m_c.exec(QByteArrayLiteral("ROLLBACK")); } catch (const Failure&) {}
        }
    }
    void commit() { m_c.exec(QByteArrayLiteral("COMMIT")); m_done = true; }
private:
    Connection& m_c;
    bool m_done = false;
};

// ---- SQL files ----

struct SqlFile {
    QString name;
    QString path;
    QByteArray content;
    QString checksum;   // SHA-256 of the file's bytes, hex
};

QList<SqlFile> sqlFiles(const QString& dirPath)
{
    const QDir dir(dirPath);
    if (!dir.exists())
        throw Failure{QStringLiteral("SQL folder %1 does not exist").arg(dirPath)};
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}_[A-Za-z0-9_]+\\.sql$"));
    QList<SqlFile> files;
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!re.match(name).hasMatch())
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw Failure{QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString())};
        SqlFile s;
        s.name = name;
        s.path = f.fileName();
        s.content = f.readAll();
        s.checksum = QString::fromLatin1(QCryptographicHash::hash(s.content, QCryptographicHash::Sha256).toHex());
        files << s;
    }
    if (files.isEmpty())
        throw Failure{QStringLiteral("no SQL files (NNNN_name.sql) in %1").arg(dirPath)};
    return files;
}

struct Applied {
    QString checksum;
    QString appliedAt;
};

QMap<QString, Applied> appliedFiles(Connection& c)
{
    QMap<QString, Applied> applied;
    const QList<Row> exists = c.rows(QStringLiteral("SELECT to_regclass('dbo.schema_migrations') IS NOT NULL"));
    if (exists.isEmpty() || exists.first().value(0) != QLatin1String("t"))
        return applied;
    const QList<Row> rows = c.rows(QStringLiteral(
        "SELECT FILE_NAME, CHECKSUM, to_char(APPLIED_AT, 'YYYY-MM-DD HH24:MI:SS') FROM dbo.SCHEMA_MIGRATIONS"));
    for (const Row& r : rows)
        applied.insert(r.value(0), Applied{r.value(1), r.value(2)});
    return applied;
}

// ---- roles and ownership ----
//
// The schema dbo and everything in it belong to the NOLOGIN role OwnerRole; the files
// of db/ are applied as that role (SET ROLE), never with a superuser's rights. The
// program's login is a member of ProgramRole (rows only) and of the marker MarkerRole.
const QString OwnerRole = QStringLiteral("tavrindesk_owner");
const QString ProgramRole = QStringLiteral("tavrindesk_program");
const QString MarkerRole = QStringLiteral("db_owner");
// Extensions are created here, by the connecting superuser, before any file runs;
// files of db/ never create one.
const char* const Extensions[] = {"citext", "pgcrypto", "pg_trgm"};
// how long the program's login may keep a transaction open without a statement
const int IdleInTransactionSeconds = 300;

bool roleExists(Connection& c, const QString& role)
{
    return !c.rows(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role.toUtf8()}).isEmpty();
}

// Creates the owner, program and marker roles when missing (needs CREATEROLE).
void ensureRoles(Connection& c)
{
    for (const QString& role : {OwnerRole, ProgramRole, MarkerRole}) {
        if (!roleExists(c, role)) {
            c.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoteIdentifier(role)));
            say(QStringLiteral("created role %1").arg(role));
        }
    }
}

// A database made before the owner role existed: the schema dbo and everything in it
// pass to the owner role, and what was granted to other roles on them (the program's
// former login, db_owner) is taken back. The current file of privileges grants the
// program its rights again.
void moveToOwnerRole(Connection& c)
{
    const QString owner = quoteIdentifier(OwnerRole);
    Transaction t(c);
    c.exec(QStringLiteral("ALTER SCHEMA dbo OWNER TO %1").arg(owner));
    const QList<Row> relations = c.rows(QStringLiteral(
        "SELECT c.oid::regclass::text, c.relkind FROM pg_class c "
        "WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') "
        "AND NOT (c.relkind = 'S' AND EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass "
        "AND d.objid = c.oid AND d.deptype IN ('a', 'i')))"));
    for (const Row& r : relations) {
        const QString kind = r.value(1);
        const QString statement = kind == QLatin1String("v") ? QStringLiteral("VIEW")
                                  : kind == QLatin1String("m") ? QStringLiteral("MATERIALIZED VIEW")
                                  : kind == QLatin1String("f") ? QStringLiteral("FOREIGN TABLE")
                                  : kind == QLatin1String("S") ? QStringLiteral("SEQUENCE")
                                                               : QStringLiteral("TABLE");
        c.exec(QStringLiteral("ALTER %1 %2 OWNER TO %3").arg(statement, r.value(0), owner));
    }
    for (const Row& r : c.rows(QStringLiteral(
             "SELECT p.oid::regprocedure::text FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace")))
        c.exec(QStringLiteral("ALTER ROUTINE %1 OWNER TO %2").arg(r.value(0), owner));
    for (const Row& r : c.rows(QStringLiteral(
             "SELECT t.oid::regtype::text, t.typtype FROM pg_type t WHERE t.typnamespace = 'dbo'::regnamespace "
             "AND t.typtype IN ('d', 'e', 'r') AND t.typelem = 0")))
        c.exec(QStringLiteral("ALTER %1 %2 OWNER TO %3")
                   .arg(r.value(1) == QLatin1String("d") ? QStringLiteral("DOMAIN") : QStringLiteral("TYPE"),
                        r.value(0), owner));

    // privileges other roles hold on the schema and its objects
    const QList<Row> grantees = c.rows(QStringLiteral(
        "SELECT DISTINCT quote_ident(r.rolname) FROM ("
        "  SELECT (aclexplode(c.relacl)).grantee FROM pg_class c WHERE c.relnamespace = 'dbo'::regnamespace"
        "  UNION SELECT (aclexplode(p.proacl)).grantee FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace"
        "  UNION SELECT (aclexplode(n.nspacl)).grantee FROM pg_namespace n WHERE n.nspname = 'dbo'"
        ") g JOIN pg_roles r ON r.oid = g.grantee WHERE r.rolname <> $1"), {OwnerRole.toUtf8()});
    for (const Row& r : grantees) {
        const QString role = r.value(0);
        for (const char* kind : {"TABLES", "SEQUENCES", "FUNCTIONS"})
            c.exec(QStringLiteral("REVOKE ALL ON ALL %1 IN SCHEMA dbo FROM %2").arg(QLatin1String(kind), role));
        c.exec(QStringLiteral("REVOKE ALL ON SCHEMA dbo FROM %1").arg(role));
    }
    // default privileges that other roles set up in dbo
    const QList<Row> defaults = c.rows(QStringLiteral(
        "SELECT quote_ident(pg_get_userbyid(d.defaclrole)), d.defaclobjtype, "
        "       CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) END "
        "FROM pg_default_acl d, aclexplode(d.defaclacl) a "
        "WHERE d.defaclnamespace = 'dbo'::regnamespace AND pg_get_userbyid(d.defaclrole) <> $1"),
        {OwnerRole.toUtf8()});
    for (const Row& r : defaults) {
        const QString objects = r.value(1) == QLatin1String("r") ? QStringLiteral("TABLES")
                                : r.value(1) == QLatin1String("S") ? QStringLiteral("SEQUENCES")
                                : r.value(1) == QLatin1String("f") ? QStringLiteral("FUNCTIONS")
                                : r.value(1) == QLatin1String("T") ? QStringLiteral("TYPES")
                                                                   : QStringLiteral("SCHEMAS");
        c.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA dbo REVOKE ALL ON %2 FROM %3")
                   .arg(r.value(0), objects, r.value(2)));
    }
    t.commit();
    say(QStringLiteral("moved the schema dbo and its objects to the role %1").arg(OwnerRole));
}

// What only the connecting (super)user can do, before any file runs: the roles, the
// extensions, the schema dbo owned by the owner role. Each step runs only when
// something is missing, so an up-to-date database needs no special rights here.
void prepareDatabase(Connection& c)
{
    ensureRoles(c);
    for (const char* extension : Extensions) {
        if (c.rows(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = $1"), {QByteArray(extension)}).isEmpty())
            c.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS %1 WITH SCHEMA public").arg(QLatin1String(extension)));
    }
    // the owner role owns the database too (files may create schemas)
    const QList<Row> database = c.rows(QStringLiteral(
        "SELECT pg_get_userbyid(datdba), quote_ident(datname) FROM pg_database WHERE datname = current_database()"));
    if (database.value(0).value(0) != OwnerRole)
        c.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database.value(0).value(1), quoteIdentifier(OwnerRole)));
    const QList<Row> schema = c.rows(QStringLiteral(
        "SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'dbo'"));
    if (schema.isEmpty())
        c.exec(QStringLiteral("CREATE SCHEMA dbo AUTHORIZATION %1").arg(quoteIdentifier(OwnerRole)));
    else if (schema.first().value(0) != OwnerRole)
        moveToOwnerRole(c);
}

// From here on the connection acts as the owner role: a trigger or function that
// runs during the tool's writes runs with that role's rights, not a superuser's.
void actAsOwner(Connection& c)
{
    try {
        c.exec(QStringLiteral("SET ROLE %1").arg(quoteIdentifier(OwnerRole)));
    } catch (const Failure& e) {
        throw Failure{QStringLiteral("cannot act as the role %1 (the connecting role must be a superuser or a "
                                     "member of it): %2").arg(OwnerRole, e.message)};
    }
    c.exec(QByteArrayLiteral("SET search_path TO dbo, public"));
}

// Keeps the values of parameters (a password among them) out of the server's log for
// the rest of the session, whatever the server logs of statements. Must run before
// actAsOwner: only a superuser may change these settings.
void keepParametersOutOfLog(Connection& c)
{
    try {
        c.exec(QByteArrayLiteral("SET log_parameter_max_length = 0"));
        c.exec(QByteArrayLiteral("SET log_parameter_max_length_on_error = 0"));
    } catch (const Failure& e) {
        throw Failure{QStringLiteral("no password was sent: the server would write it to its log, and this role may "
                                     "not turn that off (connect as a superuser): %1").arg(e.message)};
    }
}

// Applies every file not yet recorded, each in its own transaction together with
// its record, as the owner role. A recorded file whose content changed stops the run
// before anything is applied. Afterwards the program gets its column privileges on
// tables with hidden columns again (a file may have added columns to them).
void upgrade(Connection& c, const QString& sqlDir)
{
    const QList<SqlFile> files = sqlFiles(sqlDir);
    prepareDatabase(c);
    actAsOwner(c);
    // one upgrade at a time per database
    c.exec(QByteArrayLiteral("SELECT pg_advisory_lock(7306114)"));
    const QMap<QString, Applied> applied = appliedFiles(c);

    bool changed = false;
    for (const SqlFile& f : files) {
        const auto it = applied.constFind(f.name);
        if (it != applied.constEnd() && it->checksum != f.checksum) {
            say(QStringLiteral("error: %1 was changed after it was applied; it is not run again "
                               "(recorded checksum %2, file %3)")
                    .arg(f.name, it->checksum, f.checksum));
            changed = true;
        }
    }
    if (changed)
        throw Failure{QStringLiteral("upgrade stopped: applied files were changed; nothing applied")};

    int count = 0;
    for (const SqlFile& f : files) {
        if (applied.contains(f.name))
            continue;
        try {
            Transaction t(c);
            c.exec(f.content);
            c.exec(QByteArrayLiteral("SET LOCAL search_path TO dbo, public"));
            c.rows(QStringLiteral("INSERT INTO dbo.SCHEMA_MIGRATIONS (FILE_NAME, CHECKSUM) VALUES ($1, $2)"),
                   {f.name.toUtf8(), f.checksum.toUtf8()});
            t.commit();
        } catch (const Failure& e) {
            throw Failure{QStringLiteral("%1: %2").arg(f.name, e.message)};
        }
        say(QStringLiteral("applied %1").arg(f.name));
        ++count;
    }
    if (count == 0)
        say(QStringLiteral("database is up to date; nothing to apply"));
    if (c.rows(QStringLiteral("SELECT to_regprocedure('dbo.grant_program_columns()') IS NOT NULL")).value(0).value(0)
        == QLatin1String("t"))
        c.exec(QByteArrayLiteral("SELECT dbo.GRANT_PROGRAM_COLUMNS()"));
    c.exec(QByteArrayLiteral("SELECT pg_advisory_unlock(7306114)"));
}

// ---- commands ----

int cmdCreate(const Options& o, bool ifMissing)
{
    if (!isIdentifier(o.dbname))
        throw Failure{QStringLiteral("database name \"%1\" is not a plain identifier ([A-Za-z_][A-Za-z0-9_]*)")
                          .arg(o.dbname), 2};
    {
        Connection admin(o, QStringLiteral("postgres"));
        const bool exists = !admin.rows(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                                        {o.dbname.toUtf8()}).isEmpty();
        if (exists && !ifMissing)
            throw Failure{QStringLiteral("database %1 already exists (use --if-missing to bring it up to date instead)")
                              .arg(o.dbname)};
        const QString db = quoteIdentifier(o.dbname);
        if (!exists) {
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                      "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'").arg(db));
            say(QStringLiteral("created database %1").arg(o.dbname));
        }
        admin.exec(QStringLiteral("ALTER DATABASE %1 SET search_path TO dbo, public").arg(db));
    }
    Connection c(o, o.dbname);
    upgrade(c, o.sqlDir);
    return 0;
}

int cmdUpgrade(const Options& o)
{
    Connection c(o, o.dbname);
    upgrade(c, o.sqlDir);
    return 0;
}

int cmdStatus(const Options& o)
{
    const QList<SqlFile> files = sqlFiles(o.sqlDir);
    Connection c(o, o.dbname);
    const QMap<QString, Applied> applied = appliedFiles(c);
    bool changed = false;
    for (const SqlFile& f : files) {
        const auto it = applied.constFind(f.name);
        if (it == applied.constEnd()) {
            out(QStringLiteral("pending  %1").arg(f.name));
        } else if (it->checksum != f.checksum) {
            out(QStringLiteral("CHANGED  %1  (applied %2; the file differs from what was applied)")
                    .arg(f.name, it->appliedAt));
            changed = true;
        } else {
            out(QStringLiteral("applied  %1  %2").arg(f.name, it->appliedAt));
        }
    }
    for (auto it = applied.constBegin(); it != applied.constEnd(); ++it) {
        const bool known = std::any_of(files.cbegin(), files.cend(),
                                       [&](const SqlFile& f) { return f.name == it.key(); });
        if (!known)
            out(QStringLiteral("missing  %1  (applied %2; no such file in %3)").arg(it.key(), it->appliedAt, o.sqlDir));
    }
    if (changed) {
        say(QStringLiteral("error: applied files were changed"));
        return 1;
    }
    return 0;
}

QByteArray generatePassword()
{
    // letters and digits that cannot be mistaken for one another
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const int size = int(sizeof(alphabet)) - 1;
    QByteArray password;
    for (int i = 0; i < 12; ++i)
        password.append(alphabet[QRandomGenerator::system()->bounded(size)]);
    return password;
}

// A CRM user's new password: generated, or read from the environment variable.
QByteArray newPassword(const QString& command, const QString& passwordEnv, bool generate)
{
    if (generate == !passwordEnv.isEmpty())
        throw Failure{QStringLiteral("%1 needs exactly one of --password-env VAR and --generate-password").arg(command), 2};
    return generate ? generatePassword() : secretFromEnvironment(passwordEnv, QStringLiteral("the user's password"));
}

// A generated password, shown once on a line of its own between two empty lines.
void printPassword(const QString& login, const QByteArray& password)
{
    out(QString());
    out(QStringLiteral("%1 password: %2").arg(login, QString::fromLatin1(password)));
    out(QString());
}

// The rights group and the department of administrators, by their names.
const QString AdminGroupName = QStringLiteral("Администраторы");
const QString AdminDepartmentName = QStringLiteral("Администрация");

// The record scopes and command flags of a module's rights row, and the flags of the
// rights that belong to no module, each with the value that grants everything. The
// blocking flags and the flags that take something away are 'False'.
const char* const AdminModuleGranted[] = {
    "ALL_READ", "ALL_EDIT", "GROUPS_READ", "GROUPS_EDIT", "ONLY_USER_READ", "ONLY_USER_EDIT",
    "ONLY_KURATOR_READ", "ONLY_KURATOR_EDIT", "TIP_COMPANY_READ", "TIP_COMPANY_EDIT",
    "CREATOR_READ", "CREATOR_EDIT", "EXECUTER_READ", "EXECUTER_EDIT",
    "USE_CREATE_FIELDS", "EXPORT_DATA_OTHER_FORMAT", "SEND_TRASH", "USE_TRASH"};
const char* const AdminModuleDenied[] = {"BLOCK_ADD_BUTTON", "BLOCK_MERGE_BUTTON"};
const char* const AdminOtherGranted[] = {
    "REPORT_ALL", "REPORT_SAVE", "OLAP_ALL", "OLAP_SAVE", "USE_SPR", "USE_CREATE_SPR", "USE_RUN_SQL",
    "USE_RUN_ADMIN_SPR", "USE_RUN_ADMIN_FIELDS", "USE_IMPORT_FROM_EXCEL", "USE_ADMIN_VOIP",
    "USE_ADMIN_USERS_LIST", "USE_ADMIN_TOVAR_LIST", "USE_FORM_CONFIG"};
const char* const AdminOtherDenied[] = {"OLAP_DISABLED", "NOT_SHOW_PRIMECOST"};

// The id of the row of `table` whose `nameColumn` is `name` (the oldest one when
// there are several); a missing row is added first. `created` tells which happened.
int findOrAddByName(Connection& c, const QString& table, const QString& idColumn, const QString& nameColumn,
                    const QString& name, bool& created)
{
    const QList<Row> found = c.rows(QStringLiteral("SELECT %1 FROM dbo.%2 WHERE %3 = $1 ORDER BY %1 LIMIT 1")
                                        .arg(idColumn, table, nameColumn), {name.toUtf8()});
    created = found.isEmpty();
    const QList<Row> row = created ? c.rows(QStringLiteral("INSERT INTO dbo.%1 (%2) VALUES ($1) RETURNING %3")
                                                .arg(table, nameColumn, idColumn), {name.toUtf8()})
                                   : found;
    return row.value(0).value(0).toInt();
}

struct AdminPlacement {
    int department = 0;
    int group = 0;
    bool newDepartment = false;
    bool newGroup = false;
};

// Puts the user into the administrators' rights group and department, adding them
// when missing; a new group gets every right for every module and every general right.
AdminPlacement makeAdministrator(Connection& c, const QString& userId)
{
    bool newDepartment = false, newGroup = false;
    const int department = findOrAddByName(c, QStringLiteral("GROUPS_COMPANY"), QStringLiteral("ID_GROUP_COMPANY"),
                                           QStringLiteral("DISCRIPT_GROUP_COMPANY"), AdminDepartmentName, newDepartment);
    const int group = findOrAddByName(c, QStringLiteral("GROUPS"), QStringLiteral("ID_GROUP"),
                                      QStringLiteral("DISCRIPT_GROUP1"), AdminGroupName, newGroup);
    const QByteArray groupId = QByteArray::number(group), departmentId = QByteArray::number(department);
    const QByteArray granted("True"), denied("False");
    if (newGroup) {
        c.rows(QStringLiteral("UPDATE dbo.GROUPS SET ID_GROUP_COMPANY = $2::integer WHERE ID_GROUP = $1::integer"),
               {groupId, departmentId});

        QStringList columns, values;
        // the columns of `names`, each given the value of parameter `placeholder`
        auto add = [&](const auto& names, const QString& placeholder) {
            for (const char* column : names) {
                columns << QLatin1String(column);
                values << placeholder;
            }
        };
        add(AdminModuleGranted, QStringLiteral("$2::citext"));
        add(AdminModuleDenied, QStringLiteral("$3::citext"));
        c.rows(QStringLiteral("INSERT INTO dbo.SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, %1) "
                              "SELECT $1::integer, m.ID_MODULE, %2 FROM "
                              "(SELECT DISTINCT ID_MODULE FROM dbo.SITTINGS_LIST_MODULE WHERE ID_MODULE IS NOT NULL) m")
                   .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
               {groupId, granted, denied});

        columns.clear();
        values.clear();
        add(AdminOtherGranted, QStringLiteral("$2::citext"));
        add(AdminOtherDenied, QStringLiteral("$3::citext"));
        c.rows(QStringLiteral("INSERT INTO dbo.SETTINGS_ADMIN_USER_OTHER (ID_GROUP, %1, KPI_EDIT, KPI_VIEW) "
                              "VALUES ($1::integer, %2, $4::boolean, $4::boolean)")
                   .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
               {groupId, granted, denied, QByteArrayLiteral("true")});
    }
    c.rows(QStringLiteral("UPDATE dbo.MANAGERS SET ID_GROUP = $2::integer, ID_GROUP_COMPANY = $3::integer "
                          "WHERE ID_MANAGER = $1::integer"),
           {userId.toUtf8(), groupId, departmentId});
    return AdminPlacement{department, group, newDepartment, newGroup};
}

// The id of the one row of `table` whose `nameColumn` is `name`; a missing name or a
// name that several rows share is refused, naming what the table holds.
int existingByName(Connection& c, const QString& table, const QString& idColumn, const QString& nameColumn,
                   const QString& name, const QString& what, const QString& option)
{
    const QList<Row> found = c.rows(QStringLiteral("SELECT %1 FROM dbo.%2 WHERE %3 = $1 ORDER BY %1")
                                        .arg(idColumn, table, nameColumn), {name.toUtf8()});
    if (found.size() == 1)
        return found.first().value(0).toInt();
    if (found.size() > 1)
        throw Failure{QStringLiteral("%1 %2s are named \"%3\"; rename one of them first").arg(found.size()).arg(what, name)};
    QStringList names;
    for (const Row& r : c.rows(QStringLiteral("SELECT %1 FROM dbo.%2 WHERE %1 IS NOT NULL ORDER BY %1")
                                   .arg(nameColumn, table)))
        names << QStringLiteral("\"%1\"").arg(r.value(0));
    throw Failure{QStringLiteral("no %1 is named \"%2\" (%3: %4); no user was added")
                      .arg(what, name, option,
                           names.isEmpty() ? QStringLiteral("the database has none") : QStringLiteral("existing ones are ")
                                                                                           + names.join(QStringLiteral(", ")))};
}

int cmdAddUser(const Options& o, const QString& login, const QString& name, const QString& passwordEnv,
               bool generate, bool administrator, const std::optional<QString>& groupName,
               const std::optional<QString>& departmentName)
{
    if (login.trimmed().isEmpty())
        throw Failure{QStringLiteral("add-user needs --login"), 2};
    if (name.trimmed().isEmpty())
        throw Failure{QStringLiteral("add-user needs --name"), 2};
    if (administrator && (groupName || departmentName))
        throw Failure{QStringLiteral("add-user takes either --administrator or --group/--department, not both"), 2};
    if (groupName && groupName->trimmed().isEmpty())
        throw Failure{QStringLiteral("--group needs the name of a rights group"), 2};
    if (departmentName && departmentName->trimmed().isEmpty())
        throw Failure{QStringLiteral("--department needs the name of a department"), 2};
    const QByteArray password = newPassword(QStringLiteral("add-user"), passwordEnv, generate);

    Connection c(o, o.dbname);
    keepParametersOutOfLog(c);
    actAsOwner(c);
    QString id;
    AdminPlacement placement;
    {
        Transaction t(c);
        c.exec(QByteArrayLiteral("LOCK TABLE dbo.MANAGERS IN SHARE ROW EXCLUSIVE MODE"));
        if (!c.rows(QStringLiteral("SELECT 1 FROM dbo.MANAGERS WHERE LOGIN = $1"), {login.toUtf8()}).isEmpty())
            throw Failure{QStringLiteral("a user with the login \"%1\" already exists").arg(login)};
        const QList<Row> r = c.rows(QStringLiteral(
            "INSERT INTO dbo.MANAGERS (MANAGER_NAME, LOGIN, PASWORD, ENABLED, DATA_INPUT) "
            "VALUES ($1, $2, dbo.HASH_MANAGER_PASSWORD($3), 'True', current_date) "
            "RETURNING ID_MANAGER"),
            {name.toUtf8(), login.toUtf8(), password});
        id = r.value(0).value(0);
        if (administrator)
            placement = makeAdministrator(c, id);
        if (groupName) {
            placement.group = existingByName(c, QStringLiteral("GROUPS"), QStringLiteral("ID_GROUP"),
                                             QStringLiteral("DISCRIPT_GROUP1"), *groupName,
                                             QStringLiteral("rights group"), QStringLiteral("--group"));
            c.rows(QStringLiteral("UPDATE dbo.MANAGERS SET ID_GROUP = $2::integer WHERE ID_MANAGER = $1::integer"),
                   {id.toUtf8(), QByteArray::number(placement.group)});
        }
        if (departmentName) {
            placement.department = existingByName(c, QStringLiteral("GROUPS_COMPANY"), QStringLiteral("ID_GROUP_COMPANY"),
                                                  QStringLiteral("DISCRIPT_GROUP_COMPANY"), *departmentName,
                                                  QStringLiteral("department"), QStringLiteral("--department"));
            c.rows(QStringLiteral("UPDATE dbo.MANAGERS SET ID_GROUP_COMPANY = $2::integer WHERE ID_MANAGER = $1::integer"),
                   {id.toUtf8(), QByteArray::number(placement.department)});
        }
        t.commit();
    }
    say(QStringLiteral("added user \"%1\" (ID_MANAGER %2)").arg(login, id));
    if (administrator) {
        say(QStringLiteral("%1 department \"%2\" (ID_GROUP_COMPANY %3)")
                .arg(placement.newDepartment ? QStringLiteral("created") : QStringLiteral("found"),
                     AdminDepartmentName)
                .arg(placement.department));
        say(QStringLiteral("%1 rights group \"%2\" (ID_GROUP %3)%4")
                .arg(placement.newGroup ? QStringLiteral("created") : QStringLiteral("found"), AdminGroupName)
                .arg(placement.group)
                .arg(placement.newGroup ? QStringLiteral(" with every right") : QString()));
    }
    if (groupName)
        say(QStringLiteral("in rights group \"%1\" (ID_GROUP %2)").arg(*groupName).arg(placement.group));
    if (departmentName)
        say(QStringLiteral("in department \"%1\" (ID_GROUP_COMPANY %2)").arg(*departmentName).arg(placement.department));
    if (generate)
        printPassword(login, password);
    return 0;
}

// Gives an existing CRM user a new password through the server's own hashing
// (SET_MANAGER_PASSWORD), for a lost administrator's password.
int cmdSetPassword(const Options& o, const QString& login, const QString& passwordEnv, bool generate)
{
    if (login.trimmed().isEmpty())
        throw Failure{QStringLiteral("set-password needs --login"), 2};
    const QByteArray password = newPassword(QStringLiteral("set-password"), passwordEnv, generate);

    Connection c(o, o.dbname);
    keepParametersOutOfLog(c);
    actAsOwner(c);
    {
        Transaction t(c);
        const QList<Row> users = c.rows(QStringLiteral("SELECT ID_MANAGER FROM dbo.MANAGERS WHERE LOGIN = $1"),
                                        {login.toUtf8()});
        if (users.isEmpty())
            throw Failure{QStringLiteral("no user has the login \"%1\"").arg(login)};
        if (users.size() > 1)
            throw Failure{QStringLiteral("%1 users have the login \"%2\"; no password was changed")
                              .arg(users.size()).arg(login)};
        c.rows(QStringLiteral("SELECT dbo.SET_MANAGER_PASSWORD($1::integer, $2)"),
               {users.first().value(0).toUtf8(), password});
        t.commit();
    }
    say(QStringLiteral("new password set for \"%1\"").arg(login));
    if (generate)
        printPassword(login, password);
    return 0;
}

int cmdCreateLogin(const Options& o, const QString& role, const QString& passwordEnv)
{
    if (!isIdentifier(role))
        throw Failure{QStringLiteral("role name \"%1\" is not a plain identifier ([A-Za-z_][A-Za-z0-9_]*)").arg(role), 2};
    if (!isIdentifier(o.dbname))
        throw Failure{QStringLiteral("database name \"%1\" is not a plain identifier ([A-Za-z_][A-Za-z0-9_]*)")
                          .arg(o.dbname), 2};
    if (role == OwnerRole || role == ProgramRole || role == MarkerRole)
        throw Failure{QStringLiteral("the role %1 belongs to the database's layout; give the program's login a name "
                                     "of its own").arg(role), 2};
    const QByteArray password = secretFromEnvironment(passwordEnv, QStringLiteral("the login's password"));

    Connection c(o, o.dbname);
    const QList<Row> existing = c.rows(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = $1"),
                                       {role.toUtf8()});
    const bool exists = !existing.isEmpty();
    if (exists && existing.first().value(0) == QLatin1String("t"))
        throw Failure{QStringLiteral("the role %1 is a superuser; the program's login must be a role of its own").arg(role)};
    if (c.rows(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'dbo' AND pg_get_userbyid(nspowner) = $1"),
               {OwnerRole.toUtf8()}).isEmpty())
        throw Failure{QStringLiteral("database %1 is not brought up to date yet (run upgrade first)").arg(o.dbname)};
    // the server gets the password's verifier, never the password
    char* verifier = PQencryptPasswordConn(c.pg(), password.constData(), role.toUtf8().constData(), nullptr);
    if (!verifier)
        throw Failure{QStringLiteral("cannot encrypt the password: %1")
                          .arg(QString::fromUtf8(PQerrorMessage(c.pg())).trimmed())};
    const QString verifierLiteral = c.literal(QByteArray(verifier));
    PQfreemem(verifier);

    const QString r = quoteIdentifier(role);
    Transaction t(c);
    ensureRoles(c);
    c.exec(QStringLiteral("%1 ROLE %2 WITH LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS "
                          "INHERIT PASSWORD %3")
               .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), r, verifierLiteral));
    // whatever the login held before (direct grants, other roles, objects of its own) goes
    for (const Row& m : c.rows(QStringLiteral(
             "SELECT quote_ident(g.rolname) FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid "
             "JOIN pg_roles u ON u.oid = a.member WHERE u.rolname = $1 AND g.rolname NOT IN ($2, $3)"),
             {role.toUtf8(), ProgramRole.toUtf8(), MarkerRole.toUtf8()}))
        c.exec(QStringLiteral("REVOKE %1 FROM %2").arg(m.value(0), r));
    for (const char* kind : {"TABLES", "SEQUENCES", "FUNCTIONS"})
        c.exec(QStringLiteral("REVOKE ALL ON ALL %1 IN SCHEMA dbo FROM %2").arg(QLatin1String(kind), r));
    c.exec(QStringLiteral("REVOKE ALL ON SCHEMA dbo FROM %1").arg(r));
    c.exec(QStringLiteral("REASSIGN OWNED BY %1 TO %2").arg(r, quoteIdentifier(OwnerRole)));

    c.exec(QStringLiteral("GRANT %1 TO %2").arg(quoteIdentifier(ProgramRole), r));
    c.exec(QStringLiteral("GRANT %1 TO %2").arg(quoteIdentifier(MarkerRole), r));
    c.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(quoteIdentifier(o.dbname), r));
    // statement parameters (typed passwords among them) never reach the server's log
    c.exec(QStringLiteral("ALTER ROLE %1 SET log_parameter_max_length = 0").arg(r));
    c.exec(QStringLiteral("ALTER ROLE %1 SET log_parameter_max_length_on_error = 0").arg(r));
    // a transaction left open blocks upgrades and new custom fields: the server ends it
    c.exec(QStringLiteral("ALTER ROLE %1 SET idle_in_transaction_session_timeout = '%2s'")
               .arg(r).arg(IdleInTransactionSeconds));
    t.commit();
    say(QStringLiteral("%1 login %2").arg(exists ? QStringLiteral("updated") : QStringLiteral("created"), role));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrindesk-db"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates and upgrades the TavrinDesk database from its SQL files, adds users and logins.\n\n"
        "Commands:\n"
        "  create        create the database (UTF-8, C.UTF-8) and apply every file\n"
        "  upgrade       apply the files not yet applied\n"
        "  status        list applied and pending files\n"
        "  add-user      add a CRM user: --login L --name N (--password-env VAR | --generate-password)\n"
        "                [--administrator | [--group G] [--department D]]\n"
        "  create-login  create or update a login role: --role R --password-env VAR\n"
        "  set-password  give a CRM user a new password: --login L (--password-env VAR |\n"
        "                --generate-password)\n\n"
        "Passwords are read from environment variables only. For create, upgrade and status,\n"
        "--password-env names the connection's password; for add-user, create-login and\n"
        "set-password it names the account's new password, and the connection's password comes\n"
        "from --db-password-env (or libpq's PGPASSWORD / .pgpass)."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, upgrade, status, add-user, create-login, set-password"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server host or socket folder."), QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("port"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Role to connect as."), QStringLiteral("user"));
    const QCommandLineOption passwordEnv(QStringLiteral("password-env"),
        QStringLiteral("Environment variable holding a password (see above)."), QStringLiteral("var"));
    const QCommandLineOption dbPasswordEnv(QStringLiteral("db-password-env"),
        QStringLiteral("Environment variable holding the connection's password."), QStringLiteral("var"));
    const QCommandLineOption dbname(QStringLiteral("dbname"), QStringLiteral("Database name."), QStringLiteral("name"));
    const QCommandLineOption sqlDir(QStringLiteral("sql-dir"), QStringLiteral("Folder of the SQL files."),
                                    QStringLiteral("dir"), QStringLiteral(TAVRIN_DB_DIR));
    const QCommandLineOption ifMissing(QStringLiteral("if-missing"),
        QStringLiteral("create: when the database exists, bring it up to date instead of failing."));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("add-user, set-password: the login."),
                                     QStringLiteral("login"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("add-user: the user's name."), QStringLiteral("name"));
    const QCommandLineOption generate(QStringLiteral("generate-password"),
        QStringLiteral("add-user, set-password: generate a password and print it once."));
    const QCommandLineOption administrator(QStringLiteral("administrator"),
        QStringLiteral("add-user: put the user into the rights group \"Администраторы\" and the department "
                       "\"Администрация\" (both created when missing; a new group gets every right)."));
    const QCommandLineOption group(QStringLiteral("group"),
        QStringLiteral("add-user: put the user into this existing rights group."), QStringLiteral("name"));
    const QCommandLineOption department(QStringLiteral("department"),
        QStringLiteral("add-user: put the user into this existing department."), QStringLiteral("name"));
    const QCommandLineOption role(QStringLiteral("role"), QStringLiteral("create-login: the role."), QStringLiteral("role"));
    parser.addOptions({host, port, user, passwordEnv, dbPasswordEnv, dbname, sqlDir, ifMissing, login, name, generate,
                       administrator, group, department, role});

    if (!parser.parse(QCoreApplication::arguments())) {
        say(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        say(QStringLiteral("give exactly one command (create, upgrade, status, add-user, create-login, set-password); "
                           "see --help"));
        return 2;
    }
    const QString command = positional.first();
    const bool accountCommand = command == QLatin1String("add-user") || command == QLatin1String("create-login")
                                || command == QLatin1String("set-password");

    try {
        Options o;
        o.host = parser.value(host);
        if (parser.isSet(port)) {
            bool ok = false;
            o.port = parser.value(port).toInt(&ok);
            if (!ok || o.port <= 0 || o.port > 65535)
                throw Failure{QStringLiteral("bad --port %1").arg(parser.value(port)), 2};
        }
        o.user = parser.value(user);
        o.dbname = parser.value(dbname);
        o.sqlDir = parser.value(sqlDir);
        if (o.dbname.isEmpty())
            throw Failure{QStringLiteral("--dbname is required"), 2};
        QString connectionPasswordEnv = parser.value(dbPasswordEnv);
        if (connectionPasswordEnv.isEmpty() && !accountCommand)
            connectionPasswordEnv = parser.value(passwordEnv);
        if (!connectionPasswordEnv.isEmpty())
            o.password = secretFromEnvironment(connectionPasswordEnv, QStringLiteral("the connection's password"));

        if (command == QLatin1String("create"))
            return cmdCreate(o, parser.isSet(ifMissing));
        if (command == QLatin1String("upgrade"))
            return cmdUpgrade(o);
        if (command == QLatin1String("status"))
            return cmdStatus(o);
        if (command == QLatin1String("add-user"))
            return cmdAddUser(o, parser.value(login), parser.value(name), parser.value(passwordEnv), parser.isSet(generate),
                              parser.isSet(administrator),
                              parser.isSet(group) ? std::optional(parser.value(group)) : std::nullopt,
                              parser.isSet(department) ? std::optional(parser.value(department)) : std::nullopt);
        if (command == QLatin1String("set-password"))
            return cmdSetPassword(o, parser.value(login), parser.value(passwordEnv), parser.isSet(generate));
        if (command == QLatin1String("create-login"))
            return cmdCreateLogin(o, parser.value(role), parser.value(passwordEnv));
        throw Failure{QStringLiteral("unknown command \"%1\"; see --help").arg(command), 2};
    } catch (const Failure& e) {
        say(QStringLiteral("error: ") + e.message);
        return e.code;
    }
}
