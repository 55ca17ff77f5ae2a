/*
 * Streams rows into a PostgreSQL table over libpq's COPY protocol. The constructor starts the COPY
 * and leaves the connection in copy-in mode, addRow() encodes rows into m_buffer, flush() passes
 * the buffer to libpq, and finish() ends the copy and reads the server's verdict. Until finish()
 * or the destructor has ended the copy, the connection cannot run another statement.
 */
#include "CopyIn.h"
#include "AdoInternal.h"
#include <libpq-fe.h>

namespace ado {

namespace {

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Splits at the first dot: pg_temp.rows becomes "pg_temp"."rows", while a.b.c becomes "a"."b.c".
QString quoteName(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return quoteIdentifier(name);
    return quoteIdentifier(name.left(dot)) + QLatin1Char('.') + quoteIdentifier(name.mid(dot + 1));
}

constexpr qsizetype FlushBytes = 1 << 18;

} // namespace

CopyIn::CopyIn(Connection& connection, const QString& table, const QStringList& columns)
    : m_connection(connection), m_columns(int(columns.size()))
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quoteIdentifier(c);
    PGconn* conn = detail::handle(connection);
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quoteName(table), quoted.join(u", ")).toUtf8();
    // the extended protocol, as every statement of the layer: one statement only
    detail::PgResult res(PQexecParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!res || PQresultStatus(res.get()) != PGRES_COPY_IN)
        detail::throwFailure(conn, res.get());
    m_open = true;
}

CopyIn::~CopyIn()
{
    if (!m_open)
        return;
    try {
        PGconn* conn = detail::handle(m_connection);
        // A non-null message makes the server fail the COPY, so none of its rows stay; the results
        // are then read to the end because libpq takes no new command before that.
        PQputCopyEnd(conn, "abandoned");
        while (PGresult* r = PQgetResult(conn))
            PQclear(r);
    } catch (...) {
    }
}

void CopyIn::addRow(const QList<std::optional<QString>>& values)
{
    for (int i = 0; i < m_columns; ++i) {
        if (i > 0)
            m_buffer += '\t';
        // A short row is filled up with nulls; values beyond the column count are ignored.
        const std::optional<QString> v = i < values.size() ? values.at(i) : std::nullopt;
        if (!v) {
            m_buffer += "\\N";
            continue;
        }
        const QByteArray utf8 = v->toUtf8();
        // Bytes of a multi-byte UTF-8 character are 0x80 or above, so none can be mistaken for a
        // delimiter.
        for (char ch : utf8) {
            switch (ch) {
            case '\\': m_buffer += "\\\\"; break;
            case '\t': m_buffer += "\\t"; break;
            case '\n': m_buffer += "\\n"; break;
            case '\r': m_buffer += "\\r"; break;
            default: m_buffer += ch;
            }
        }
    }
    m_buffer += '\n';
    if (m_buffer.size() >= FlushBytes)
        flush();
}

void CopyIn::flush()
{
    if (m_buffer.isEmpty())
        return;
    PGconn* conn = detail::handle(m_connection);
    if (PQputCopyData(conn, m_buffer.constData(), int(m_buffer.size())) != 1)
        throw Error(detail::errorText(conn, nullptr));
    m_buffer.clear();
}

void CopyIn::finish()
{
    flush();
    PGconn* conn = detail::handle(m_connection);
    // Cleared first, so that the destructor does not end the copy a second time if a step below
    // throws.
    m_open = false;
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw Error(detail::errorText(conn, nullptr));
    detail::PgResult res(PQgetResult(conn));
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
    if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK)
        detail::throwFailure(conn, res.get());
}

} // namespace ado
