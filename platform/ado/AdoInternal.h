#pragma once
// The data layer's own plumbing (not for callers outside platform/ado): the SQL
// scanner that finds ":NAME" placeholders, and statement execution through the
// connection's libpq handle with positional parameters ($1..$n).
#include "AdoError.h"
#include "Parameters.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace ado {

class Connection;
struct FieldDef;

namespace detail {

// --- SQL text ---

struct Placeholder {
    int pos = 0;      // index of the ':'
    int length = 0;   // ':' and the name
    QString name;
};

struct SqlScan {
    QList<Placeholder> placeholders;
    QList<int> semicolons;   // top-level statement separators
};

// finds ":NAME" placeholders and statement separators outside quoted strings,
// quoted identifiers, comments and dollar-quoted bodies; "::" casts are skipped
SqlScan scanSql(const QString& sql);

// A statement with its placeholders turned into $1..$n (one number per distinct
// name, compared case-insensitively).
struct BoundStatement {
    QString text;
    QStringList names;   // names[k] is $k+1
};

// Splits a text into statements at top-level ';' (empty statements dropped) and numbers
// the placeholders of each. With `params`, a test ":NAME IS [NOT] NULL" standing as a
// condition of its own is decided here from the value (TRUE/FALSE): PostgreSQL cannot
// type a parameter that is only tested for null, and the answer is known beforehand.
QList<BoundStatement> bindStatements(const QString& sql, const Parameters* params = nullptr);

// One statement taken apart for paging: the statement without its trailing ORDER BY
// clause, and that clause's list. `closed`: the statement ends in LIMIT, OFFSET,
// FETCH or a locking clause at its top level, so nothing can be appended to it.
struct StatementParts {
    QString body;
    QString order;    // the items after the last top-level ORDER BY ("" when none)
    bool closed = false;
};
StatementParts splitStatement(const QString& statement);
// splits at the top-level commas (outside parentheses, quotes and comments)
QStringList splitTopLevelCommas(const QString& text);
// the statement's first word, upper-cased (blanks, comments and opening parentheses
// before it skipped): SELECT, WITH, UPDATE, ...
QString firstWord(const QString& statement);

// "abc" -> true for plain identifiers: a letter or '_' followed by letters, digits, '_'
bool isPlainIdentifier(const QString& name);
// a plain identifier as PostgreSQL folds it unquoted, then quoted: ID_CLIENT -> "id_client"
QString quoteFolded(const QString& name);
// "dbo.CLIENTS" -> "dbo"."clients"; throws ado::Error when a part is not a plain identifier
QString quoteQualifiedName(const QString& name);

// --- values ---

// the error of a text holding U+0000 (PostgreSQL text cannot hold it)
extern const QString NulCharacterMessage;

struct PgValue {
    QByteArray text;
    bool null = true;
    Oid type = 0;   // 0: the server infers the type from the context
};

// a parameter value in PostgreSQL text form; `untyped` leaves the type to the server
PgValue toPg(const QVariant& v, QMetaType::Type nullType = QMetaType::UnknownType, bool untyped = false);
QMetaType::Type metaTypeOf(Oid type);
QVariant fromPg(const PGresult* res, int row, int col, QMetaType::Type type);
std::vector<FieldDef> describe(const PGresult* res);
QVariantList readRow(const PGresult* res, int row, const std::vector<FieldDef>& fields);
// converts a value to the type of a field where the conversion is exact (else keeps it)
QVariant coerce(const QVariant& v, QMetaType::Type type);
// display text: null -> "", Decimal as its text, dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss"
QString displayText(const QVariant& v);

// --- execution ---

struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// the libpq handle of an open connection; throws ado::Error when it is not open
PGconn* handle(const Connection& c);
// the server's message of a failed result / connection, trailing newlines removed
QString errorText(PGconn* conn, const PGresult* res);

// Runs one statement, always through the extended protocol (also without
// parameters): the server refuses a text of several statements. Throws ado::Error,
// connectionLost set when the connection went down.
PgResult exec(PGconn* conn, const QString& sql, const QList<PgValue>& params = {});
// throws the ado::Error of a failed result (the server's text, its error code, and
// whether the connection went down)
[[noreturn]] void throwFailure(PGconn* conn, const PGresult* res);
// Runs one statement in a read-only transaction of its own (or, inside the caller's
// transaction, read-only under a savepoint that is undone afterwards): a statement
// that would write fails, and nothing it did stays.
PgResult execReadOnly(PGconn* conn, const QString& sql, const QList<PgValue>& params = {});
// Runs an SQL text with ":NAME" parameters taken from `params`; a text of several
// statements runs statement by statement inside one transaction.
// Returns the last statement's result.
PgResult execText(PGconn* conn, const QString& sql, const Parameters& params, bool untyped = false);
int affectedRows(const PGresult* res);

} // namespace detail
} // namespace ado
