#include "Query.h"
#include "AdoInternal.h"
#include "Connection.h"
#include "PackedRows.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <map>
#include <mutex>

namespace ado {

namespace {

Connection& requireConnection(Connection* c)
{
    if (!c)
        throw Error(QStringLiteral("No connection"));
    return *c;
}

std::unique_ptr<RowSource> readAll(const PGresult* res, const std::vector<FieldDef>& fields)
{
    return std::make_unique<detail::PackedRowSource>(res, fields);
}

QList<detail::PgValue> valuesFor(const detail::BoundStatement& st, const Parameters& params)
{
    QList<detail::PgValue> values;
    for (const QString& name : st.names) {
        const Parameter& p = params.paramByName(name);
        values.append(detail::toPg(p.value(), p.dataType()));
    }
    return values;
}

// A text kept in the database runs as one statement, read-only; its failures name it.
Error moreThanOneStatement(const QString& origin)
{
    return Error(QStringLiteral("Запрос из настройки %1 не выполнен: в нём больше одного оператора, а допускается "
                                "только один запрос SELECT.").arg(origin));
}

Error readOnlyFailure(const QString& origin, const Error& e)
{
    if (e.sqlState() == QLatin1String("25006"))   // read_only_sql_transaction
        return Error(QStringLiteral("Запрос из настройки %1 не выполнен: он пытается изменить данные, а такие запросы "
                                    "только читают. %2").arg(origin, e.message()),
                     e.connectionLost(), e.sqlState());
    return Error(QStringLiteral("Запрос из настройки %1 не выполнен: %2").arg(origin, e.message()), e.connectionLost(),
                 e.sqlState());
}

// The columns of a result: their definitions, and for each the table column it reads
// (table 0 for a computed one), as the server describes the statement.
struct DescribedColumns {
    std::vector<FieldDef> fields;
    std::vector<int> tableColumn;
};

DescribedColumns describeStatement(PGconn* conn, const detail::BoundStatement& st, const QList<detail::PgValue>& values)
{
    std::vector<Oid> types;
    for (const detail::PgValue& v : values)
        types.push_back(v.type);
    detail::PgResult prepared(PQprepare(conn, "", st.text.toUtf8().constData(), int(types.size()), types.data()));
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        detail::throwFailure(conn, prepared.get());
    detail::PgResult described(PQdescribePrepared(conn, ""));
    if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        detail::throwFailure(conn, described.get());
    DescribedColumns out;
    out.fields = detail::describe(described.get());
    for (int c = 0; c < PQnfields(described.get()); ++c)
        out.tableColumn.push_back(PQftablecol(described.get(), c));
    return out;
}

// Connections of lists read on demand, kept open after their list closes: the next list
// opened with the same settings (in the same thread) takes one and does without a new
// log-in. Only a connection that ended its work cleanly (no transaction open, none
// failed) is kept, at most a few, and all are closed when the application ends.
class ListConnections {
public:
    static std::unique_ptr<Connection> take(const ConnectionSettings& settings, bool* reused)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex());
            auto& idle = pool();
            for (auto it = idle.begin(); it != idle.end(); ++it) {
                if (it->thread != QThread::currentThread() || !(it->connection->settings() == settings))
                    continue;
                std::unique_ptr<Connection> c = std::move(it->connection);
                idle.erase(it);
                *reused = true;
                return c;
            }
        }
        *reused = false;
        auto c = std::make_unique<Connection>();
        c->setSettings(settings);
        c->open();
        return c;
    }

    static void give(std::unique_ptr<Connection> c)
    {
        if (!c || !c->connected())
            return;
        PGconn* conn = detail::handle(*c);
        if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
            return;
        const std::lock_guard<std::mutex> lock(mutex());
        static bool cleared = false;
        if (!cleared) {
            cleared = true;
            qAddPostRoutine([] {
                const std::lock_guard<std::mutex> lock(mutex());
                pool().clear();
            });
        }
        auto& idle = pool();
        idle.push_back({std::move(c), QThread::currentThread()});
        if (idle.size() > kKept)
            idle.erase(idle.begin());   // the longest idle goes
    }

private:
    static constexpr size_t kKept = 4;
    struct Idle {
        std::unique_ptr<Connection> connection;
        QThread* thread;
    };
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Idle>& pool()
    {
        static std::vector<Idle> idle;
        return idle;
    }
};

QString quotedName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Rows read in pages, each page one statement of its own on a connection of the
// source's own: no transaction (and no lock) stays open between pages, so changes to
// the tables (a new column, an upgrade) are never held up by an open list. The
// connection comes from, and goes back to, the kept list connections.
//
// The rows come in a total order: the statement's own ORDER BY (or the order the
// dataset asked for, setServerOrder) followed by the row's key (the dataset's key
// fields, else the primary key of the table of its first column). A page is read with
// LIMIT and OFFSET; the page after or before one already read is read from that page's
// last or first row onwards (keyset), which the server finds without counting the rows
// in front. A statement whose order or key cannot be named by its result columns is
// read by LIMIT and OFFSET in its own order.
//
// Opening reads nothing; the first page is read when the first row is asked for. The
// number of rows is known once a page comes back short or, when asked before that,
// by counting the result on the server (then kept). Pages not used lately are
// dropped, so memory stays bounded whatever the size of the result.
//
// The result is read as it stands on the server at each page, not as it stood when
// the list was opened: a row the dataset deletes is gone and the rows after it move up;
// a row it appends takes its place in the order (without a key it is shown after the
// last row, until the list is opened again).
class PagedRowSource : public RowSource {
public:
    static constexpr int kPage = 500;
    static constexpr int kMaxPages = 40;
    // the first page is read in two steps: the rows a view asks for first, then the
    // rest when a row after them is asked for
    static constexpr int kHead = kFirstLazyRows;

    PagedRowSource(const ConnectionSettings& settings, const QString& sql, const Parameters& params,
                   const QStringList& keyHint, const QList<ServerSortTerm>& order, const QString& readOnlyOrigin)
        : m_readOnlyOrigin(readOnlyOrigin)
    {
        const QList<detail::BoundStatement> statements = detail::bindStatements(sql, &params);
        if (statements.size() != 1)
            throw readOnlyOrigin.isEmpty()
                ? Error(QStringLiteral("A query fetched on demand must be a single statement"))
                : moreThanOneStatement(readOnlyOrigin);
        const detail::BoundStatement& st = statements.first();
        // a stored text read page by page must read: pages of a write cannot be read
        static const QStringList reading = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES"),
                                            QStringLiteral("TABLE")};
        if (!readOnlyOrigin.isEmpty() && !reading.contains(detail::firstWord(st.text)))
            throw readOnlyFailure(readOnlyOrigin, Error(QStringLiteral("Это не запрос SELECT."),
                                                        false, QStringLiteral("25006")));
        m_values = valuesFor(st, params);
        bool reused = false;
        m_connection = ListConnections::take(settings, &reused);
        PGconn* conn = detail::handle(*m_connection);
        DescribedColumns described;
        try {
            described = describeStatement(conn, st, m_values);
        } catch (const Error& e) {
            if (!reused || !e.connectionLost())
                throw;
            // a kept connection the server has ended meanwhile: a new one
            m_connection = ListConnections::take(settings, &reused);
            conn = detail::handle(*m_connection);
            described = describeStatement(conn, st, m_values);
        }
        m_fields = described.fields;

        const detail::StatementParts parts = detail::splitStatement(st.text);
        if (parts.closed) {
            // LIMIT, OFFSET or a locking clause of its own: pages of the whole statement
            m_body = QStringLiteral("SELECT * FROM (\n") + st.text + QStringLiteral("\n) AS ado_rows");
            return;
        }
        m_body = parts.body;
        m_key = keyColumns(conn, described, keyHint);
        for (const ServerSortTerm& t : order) {
            const int f = uniqueField(t.field);
            if (f < 0) {
                m_terms.clear();   // the result has no such column (any more): its own order
                break;
            }
            m_terms.push_back({f, t.descending, t.descending});
        }
        m_orderApplied = !m_terms.empty();
        if (m_orderApplied) {
            m_keyset = true;
        } else {
            m_ownOrder = parts.order;
            m_keyset = !m_key.empty() && mapOwnOrder(conn, described);
        }
        m_notNull = notNullColumns(conn, described);
        if (m_key.empty()) {
            m_keyset = false;
        } else {
            for (int k : m_key) {
                bool present = false;
                for (const Term& t : m_terms)
                    present = present || t.field == k;
                if (!present)
                    m_keyTerms.push_back({k, false, false});
            }
        }
    }

    ~PagedRowSource() override { ListConnections::give(std::move(m_connection)); }
    PagedRowSource(const PagedRowSource&) = delete;
    PagedRowSource& operator=(const PagedRowSource&) = delete;

    const std::vector<FieldDef>& fields() const { return m_fields; }
    // the order asked for is the order of the pages
    bool orderApplied() const { return m_orderApplied; }

    bool isLazy() const override { return true; }
    bool countKnown() const override { return m_countKnown; }

    int rowCount() override
    {
        countRows();
        return knownRowCount();
    }

    int knownRowCount() override { return m_sourceRows + int(m_appended.size()); }

    bool hasRow(int index) override
    {
        if (index < 0)
            return false;
        if (index >= knownRowCount() && !m_countKnown)
            page(index);   // the rows known to exist grow, or the end is met
        return index < knownRowCount();
    }

    const QVariantList& row(int index) override
    {
        if (const int a = appendedIndex(index); a >= 0)
            return m_appended.at(size_t(a));
        if (auto it = m_overrides.find(index); it != m_overrides.end())
            return it->second;
        const Page& p = page(index);
        if (size_t(index % kPage) >= p.rows.size())
            throw Error(QStringLiteral("Row %1 out of range").arg(index));
        return p.rows[size_t(index % kPage)];
    }

    void updateRow(int index, const QVariantList& values) override
    {
        if (const int a = appendedIndex(index); a >= 0)
            m_appended.at(size_t(a)) = values;
        else
            m_overrides[index] = values;
    }

    // The row is on the server already. With a key, it takes its place in the order:
    // the rows before it are counted there. Without one, it is shown after the last row
    // of the result, which is counted first.
    int appendRow(const QVariantList& values) override
    {
        if (m_keyset) {
            QList<detail::PgValue> params = m_values;
            const QString before = keysetCondition(values, params, true);
            const detail::PgResult r = run(QStringLiteral("SELECT count(*) FROM (\n") + m_body
                                               + QStringLiteral("\n) AS ado_rows\nWHERE ") + before, params);
            const int position = QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
            if (m_countKnown)
                ++m_sourceRows;
            shiftFrom(position, +1);
            countRows();
            return position;
        }
        if (!m_countKnown) {
            countRows();
            m_sourceRows = std::max(0, m_sourceRows - 1);   // the new row is shown at the end
        }
        m_appended.push_back(values);
        return knownRowCount() - 1;
    }

    // The row is gone from the server: the rows after it move up by one.
    void removeRow(int index) override
    {
        if (const int a = appendedIndex(index); a >= 0) {
            m_appended.erase(m_appended.begin() + a);
            return;
        }
        m_overrides.erase(index);
        shiftFrom(index + 1, -1);
        m_sourceRows = std::max(0, m_sourceRows - 1);
    }

    int loadedRowCount() override
    {
        int n = int(m_overrides.size() + m_appended.size());
        for (const auto& [_, p] : m_pages)
            n += int(p.rows.size());
        return n;
    }

private:
    struct Page {
        std::vector<QVariantList> rows;
        quint64 used = 0;
        bool head = false;   // only its first rows are read yet
    };
    // a column of the order: the field, its direction, and where its NULLs go
    struct Term {
        int field;
        bool descending;
        bool nullsFirst;
    };

    // for each field: whether it reads a table column declared NOT NULL
    std::vector<bool> notNullColumns(PGconn* conn, const DescribedColumns& d) const
    {
        std::vector<bool> notNull(d.fields.size(), false);
        QStringList pairs;
        for (size_t i = 0; i < d.fields.size(); ++i)
            if (d.fields[i].tableOid != 0)
                pairs << QStringLiteral("(%1,%2)").arg(d.fields[i].tableOid).arg(d.tableColumn[i]);
        if (pairs.isEmpty())
            return notNull;
        const detail::PgResult r = detail::exec(conn, QStringLiteral(
            "SELECT a.attrelid, a.attnum FROM pg_attribute a WHERE a.attnotnull AND (a.attrelid::bigint, a.attnum) "
            "IN (VALUES %1)").arg(pairs.join(QLatin1Char(','))));
        for (int k = 0; k < PQntuples(r.get()); ++k) {
            const quint32 table = QByteArray(PQgetvalue(r.get(), k, 0)).toUInt();
            const int column = QByteArray(PQgetvalue(r.get(), k, 1)).toInt();
            for (size_t i = 0; i < d.fields.size(); ++i)
                if (d.fields[i].tableOid == table && d.tableColumn[i] == column)
                    notNull[i] = true;
        }
        return notNull;
    }

    // the field whose name is `name` when exactly one column has it, else -1
    int uniqueField(const QString& name) const
    {
        int found = -1;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (found >= 0)
                return -1;
            found = int(i);
        }
        return found;
    }

    // The key of the rows: the key fields the dataset names, else the primary key of
    // the table the first column comes from, when the result holds all its columns.
    std::vector<int> keyColumns(PGconn* conn, const DescribedColumns& d, const QStringList& hint) const
    {
        std::vector<int> key;
        if (!hint.isEmpty()) {
            for (const QString& name : hint) {
                const int f = uniqueField(name.trimmed());
                if (f < 0)
                    return {};
                key.push_back(f);
            }
            return key;
        }
        if (d.fields.empty() || d.fields.front().tableOid == 0)
            return {};
        const quint32 table = d.fields.front().tableOid;
        detail::PgValue oid;
        oid.null = false;
        oid.text = QByteArray::number(table);
        oid.type = 26;
        const detail::PgResult r = detail::exec(conn, QStringLiteral(
            "SELECT a.attnum FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
            "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = $1 AND i.indisprimary"), {oid});
        for (int k = 0; k < PQntuples(r.get()); ++k) {
            const int attnum = QByteArray(PQgetvalue(r.get(), k, 0)).toInt();
            int found = -1;
            for (size_t i = 0; i < d.fields.size(); ++i)
                if (d.fields[i].tableOid == table && d.tableColumn[i] == attnum)
                    found = int(i);
            if (found < 0 || uniqueField(d.fields[size_t(found)].name) != found)
                return {};
            key.push_back(found);
        }
        return key;
    }

    // Names the statement's own ORDER BY items by result columns (an ordinal, the name of
    // a result column, or a table column the result shows under its own name); false
    // when one of them cannot be named so.
    bool mapOwnOrder(PGconn* conn, const DescribedColumns& d)
    {
        if (m_ownOrder.isEmpty())
            return true;
        static const QRegularExpression item(QStringLiteral(
            "^(.*?)(?:\\s+(ASC|DESC))?(?:\\s+NULLS\\s+(FIRST|LAST))?$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression reference(QStringLiteral(
            "^(?:(?:\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)\\s*\\.\\s*)?"
            "(?:(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)\\s*\\.\\s*)?"
            "(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)$"));
        auto unquote = [](const QString& part) {
            if (part.startsWith(QLatin1Char('"')))
                return part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            return part.toLower();
        };
        std::vector<Term> terms;
        for (const QString& text : detail::splitTopLevelCommas(m_ownOrder)) {
            const QRegularExpressionMatch m = item.match(text);
            if (!m.hasMatch())
                return false;
            const QString expression = m.captured(1).trimmed();
            const bool descending = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            const bool nullsFirst = m.captured(3).isEmpty()
                ? descending : m.captured(3).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
            int field = -1;
            bool ordinal = false;
            const int number = expression.toInt(&ordinal);
            if (ordinal) {
                field = number >= 1 && number <= int(m_fields.size()) && uniqueField(m_fields[size_t(number - 1)].name)
                                                                                == number - 1
                            ? number - 1 : -1;
            } else {
                const QRegularExpressionMatch r = reference.match(expression);
                if (!r.hasMatch())
                    return false;
                const QString table = r.captured(1).isEmpty() ? QString() : unquote(r.captured(1));
                const QString column = unquote(r.captured(2));
                const int f = uniqueField(column);
                if (f < 0)
                    return false;
                const quint32 oid = d.fields[size_t(f)].tableOid;
                if (oid == 0) {
                    // a computed column, named by its alias
                    field = table.isEmpty() ? f : -1;
                } else {
                    // the result column must be that very table column
                    detail::PgValue t, c;
                    t.null = c.null = false;
                    t.text = QByteArray::number(oid);
                    t.type = 26;
                    c.text = QByteArray::number(d.tableColumn[size_t(f)]);
                    c.type = 21;
                    const detail::PgResult r2 = detail::exec(conn, QStringLiteral(
                        "SELECT c.relname, a.attname FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                        "WHERE c.oid = $1 AND a.attnum = $2"), {t, c});
                    if (PQntuples(r2.get()) == 1
                        && QString::fromUtf8(PQgetvalue(r2.get(), 0, 1)) == column
                        && (table.isEmpty() || QString::fromUtf8(PQgetvalue(r2.get(), 0, 0)) == table))
                        field = f;
                }
            }
            if (field < 0)
                return false;
            terms.push_back({field, descending, nullsFirst});
        }
        m_terms = std::move(terms);
        return true;
    }

    // the place among the rows shown after the result of visible row `index`, or -1
    // for a row of the result
    int appendedIndex(int index) const
    {
        return !m_appended.empty() && m_countKnown && index >= m_sourceRows ? index - m_sourceRows : -1;
    }

    // Rows from `first` on moved by `by` places on the server: the pages holding them
    // are read again when needed, and the edited rows keep their rows.
    void shiftFrom(int first, int by)
    {
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            if ((it->first + 1) * kPage > first + std::min(by, 0))
                it = m_pages.erase(it);
            else
                ++it;
        }
        std::map<int, QVariantList> moved;
        for (auto& [index, values] : m_overrides)
            moved.emplace(index >= first ? index + by : index, std::move(values));
        m_overrides = std::move(moved);
    }

    detail::PgResult run(const QString& sql, const QList<detail::PgValue>& values)
    {
        PGconn* conn = detail::handle(*m_connection);
        if (m_readOnlyOrigin.isEmpty())
            return detail::exec(conn, sql, values);
        try {
            return detail::execReadOnly(conn, sql, values);
        } catch (const Error& e) {
            throw readOnlyFailure(m_readOnlyOrigin, e);
        }
    }

    // ORDER BY of the pages: the order terms (or the statement's own items), then the key
    QString orderClause(bool reversed) const
    {
        QStringList items;
        auto term = [&](const Term& t) {
            const bool desc = t.descending != reversed;
            const bool nullsFirst = t.nullsFirst != reversed;
            return quotedName(m_fields[size_t(t.field)].name) + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
                   + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
        };
        if (m_terms.empty() && !m_ownOrder.isEmpty())
            items << m_ownOrder + QLatin1Char('\n');   // a comment at its end stays closed
        for (const Term& t : m_terms)
            items << term(t);
        for (const Term& t : m_keyTerms)
            items << term(t);
        return items.isEmpty() ? QString() : QStringLiteral("\nORDER BY ") + items.join(QStringLiteral(", "));
    }

    // the rows after `row` in the order (before it, reversed): a condition on the
    // result's columns, its values appended to `values`
    QString keysetCondition(const QVariantList& row, QList<detail::PgValue>& values, bool reversed) const
    {
        std::vector<Term> terms = m_terms;
        terms.insert(terms.end(), m_keyTerms.begin(), m_keyTerms.end());
        QStringList alternatives;
        QStringList equalBefore;
        for (const Term& t : terms) {
            const QString column = QStringLiteral("ado_rows.") + quotedName(m_fields[size_t(t.field)].name);
            const QVariant v = row.value(t.field);
            const bool nullValue = !v.isValid() || v.isNull();
            const bool desc = t.descending != reversed;
            const bool nullsFirst = t.nullsFirst != reversed;
            QString after;
            if (nullValue) {
                after = nullsFirst ? column + QStringLiteral(" IS NOT NULL") : QString();
            } else {
                values.append(detail::toPg(v, m_fields[size_t(t.field)].type));
                const QString mark = QStringLiteral("$") + QString::number(values.size());
                after = column + (desc ? QStringLiteral(" < ") : QStringLiteral(" > ")) + mark;
                // a column that holds no NULL keeps the condition a plain range (an index's)
                if (!nullsFirst && !m_notNull[size_t(t.field)])
                    after = QStringLiteral("(") + after + QStringLiteral(" OR ") + column + QStringLiteral(" IS NULL)");
            }
            if (!after.isEmpty())
                alternatives << (equalBefore.isEmpty() ? after : equalBefore.join(QStringLiteral(" AND ")) + QStringLiteral(" AND ") + after);
            if (nullValue) {
                equalBefore << column + QStringLiteral(" IS NULL");
            } else {
                const QString mark = QStringLiteral("$") + QString::number(values.size());
                equalBefore << column + QStringLiteral(" = ") + mark;
            }
        }
        if (alternatives.isEmpty())
            return QStringLiteral("false");
        QString condition = QStringLiteral("(") + alternatives.join(QStringLiteral(")\n   OR (")) + QLatin1Char(')');
        // The rows after a value of the first column lie on one side of it (when no NULL
        // follows the values): said once more as a plain range, an index can find them.
        const Term& first = terms.front();
        const QVariant v = row.value(first.field);
        const bool nullsFirst = first.nullsFirst != reversed;
        if (!v.isNull() && v.isValid() && (nullsFirst || m_notNull[size_t(first.field)])) {
            values.append(detail::toPg(v, m_fields[size_t(first.field)].type));
            condition = QStringLiteral("ado_rows.") + quotedName(m_fields[size_t(first.field)].name)
                        + ((first.descending != reversed) ? QStringLiteral(" <= $") : QStringLiteral(" >= $"))
                        + QString::number(values.size()) + QStringLiteral("\n  AND ") + condition;
        }
        return condition;
    }

    // The rows of page `number`: all, or its first `limit` ones, or, when `head` holds
    // its first rows read already, the rest of it.
    std::vector<QVariantList> readPage(int number, int limit = kPage, const Page* head = nullptr)
    {
        QList<detail::PgValue> values = m_values;
        QString sql;
        bool reversed = false;
        const auto before = m_pages.find(number - 1);
        const auto after = m_pages.find(number + 1);
        if (head) {
            // the rest of a page whose first rows are read: from its last row on
            const int read = int(head->rows.size());
            if (m_keyset)
                sql = QStringLiteral("SELECT * FROM (\n") + m_body + QStringLiteral("\n) AS ado_rows\nWHERE ")
                      + keysetCondition(head->rows.back(), values, false) + orderClause(false)
                      + QStringLiteral("\nLIMIT %1").arg(kPage - read);
            else
                sql = m_body + orderClause(false) + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(kPage - read)
                          .arg(qint64(number) * kPage + read);
        } else if (m_keyset && number > 0 && before != m_pages.end() && int(before->second.rows.size()) == kPage) {
            // the page after one read: from its last row on
            sql = QStringLiteral("SELECT * FROM (\n") + m_body + QStringLiteral("\n) AS ado_rows\nWHERE ")
                  + keysetCondition(before->second.rows.back(), values, false) + orderClause(false)
                  + QStringLiteral("\nLIMIT %1").arg(kPage);
        } else if (m_keyset && number > 0 && after != m_pages.end() && !after->second.rows.empty()) {
            // the page before one read: back from its first row
            reversed = true;
            sql = QStringLiteral("SELECT * FROM (\n") + m_body + QStringLiteral("\n) AS ado_rows\nWHERE ")
                  + keysetCondition(after->second.rows.front(), values, true) + orderClause(true)
                  + QStringLiteral("\nLIMIT %1").arg(kPage);
        } else {
            sql = m_body + orderClause(false) + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(limit).arg(qint64(number) * kPage);
        }
        const detail::PgResult r = run(sql, values);
        const int n = PQntuples(r.get());
        const std::vector<int> columns = resultColumns(r.get());
        std::vector<QVariantList> rows;
        rows.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            QVariantList values;
            values.reserve(qsizetype(m_fields.size()));
            for (size_t f = 0; f < m_fields.size(); ++f)
                values.append(detail::fromPg(r.get(), i, columns[f], m_fields[f].type));
            rows.push_back(std::move(values));
        }
        if (reversed)
            std::reverse(rows.begin(), rows.end());
        return rows;
    }

    // Where each field is among a page's columns: in place, or, when the table got
    // columns since the list was opened (a custom field added by someone), by name.
    std::vector<int> resultColumns(const PGresult* r) const
    {
        const int n = PQnfields(r);
        std::vector<int> columns(m_fields.size());
        bool inPlace = n == int(m_fields.size());
        for (int f = 0; inPlace && f < n; ++f)
            inPlace = QString::fromUtf8(PQfname(r, f)) == m_fields[size_t(f)].name;
        for (size_t f = 0; f < m_fields.size(); ++f) {
            if (inPlace) {
                columns[f] = int(f);
                continue;
            }
            int found = -1;
            for (int c = 0; c < n; ++c) {
                if (QString::fromUtf8(PQfname(r, c)) != m_fields[f].name)
                    continue;
                if (found >= 0 || PQftype(r, c) == 0)
                    found = -2;
                else
                    found = c;
            }
            if (found < 0)
                throw Error(QStringLiteral("Столбцы списка изменились на сервере; откройте список заново."));
            columns[f] = found;
        }
        return columns;
    }

    // The rows of the result not read yet are counted once, on the server.
    void countRows()
    {
        if (m_countKnown)
            return;
        const detail::PgResult counted = run(
            QStringLiteral("SELECT count(*) FROM (\n") + m_body + QStringLiteral("\n) AS ado_rows"), m_values);
        setCount(QByteArray(PQgetvalue(counted.get(), 0, 0)).toInt());
    }

    void setCount(int sourceRows)
    {
        m_sourceRows = sourceRows;
        m_countKnown = true;
    }

    // the page holding row `index`, read as far as that row
    Page& page(int index)
    {
        const int number = index / kPage;
        auto it = m_pages.find(number);
        if (it != m_pages.end() && it->second.head && index % kPage >= int(it->second.rows.size())) {
            std::vector<QVariantList> rest = readPage(number, kPage, &it->second);
            Page& p = it->second;
            p.rows.insert(p.rows.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
            p.head = false;
            pageRead(number, int(p.rows.size()), kPage);
        }
        if (it == m_pages.end()) {
            Page p;
            // the first page of a result not counted yet: its first rows only
            const int limit = number == 0 && index < kHead && !m_countKnown ? kHead : kPage;
            p.rows = readPage(number, limit);
            p.head = limit < kPage && int(p.rows.size()) == limit;
            pageRead(number, int(p.rows.size()), limit);
            while (int(m_pages.size()) >= kMaxPages) {
                auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                               [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
                m_pages.erase(oldest);
            }
            it = m_pages.emplace(number, std::move(p)).first;
        }
        it->second.used = ++m_tick;
        return it->second;
    }

    // `n` rows of page `number` read by a statement that asked for rows up to `limit`
    // of it: the rows known to exist, and the end of the result when it came short
    void pageRead(int number, int n, int limit)
    {
        const qint64 first = qint64(number) * kPage;
        if (!m_countKnown) {
            if (n > 0)
                m_sourceRows = std::max(m_sourceRows, int(first) + n);
            if (n < limit) {
                // a short page ends the result; an empty one past rows not read yet
                // leaves the end somewhere before it, so the rest is counted
                if (n > 0 || first <= m_sourceRows)
                    setCount(int(first) + n);
                else
                    countRows();
            }
        }
    }

    std::unique_ptr<Connection> m_connection;   // kept open for the next list when this one closes
    std::vector<FieldDef> m_fields;
    QList<detail::PgValue> m_values;   // of the statement's own parameters ($1..$n)
    QString m_body;                    // the statement without its ORDER BY
    QString m_ownOrder;                // its ORDER BY items, when the pages keep them
    std::vector<Term> m_terms;         // the order named by result columns
    std::vector<Term> m_keyTerms;      // the key columns not already in the order
    std::vector<int> m_key;
    std::vector<bool> m_notNull;       // per field: a NOT NULL table column
    bool m_keyset = false;             // pages may be read from a neighbouring page's rows
    bool m_orderApplied = false;
    QString m_readOnlyOrigin;          // a stored text: each page read-only
    bool m_countKnown = false;                // the end of the result was reached or counted
    int m_sourceRows = 0;                     // rows of the result known to exist: all once m_countKnown
    std::map<int, Page> m_pages;
    quint64 m_tick = 0;
    std::map<int, QVariantList> m_overrides;  // rows edited by the dataset, by place
    std::vector<QVariantList> m_appended;     // rows added after the result (no key)
};

} // namespace

// ---------------------------------------------------------------- Query

Query::Query(Connection* connection, QObject* parent) : DataSet(connection, parent) {}

Parameters& Query::parameters()
{
    if (!m_paramsParsed) {
        m_params.parseSql(m_sql.text());
        m_paramsParsed = true;
    }
    return m_params;
}

void Query::doOpen()
{
    Connection& c = requireConnection(connection());
    Parameters& params = parameters();
    if (m_onDemand) {
        auto source = std::make_unique<PagedRowSource>(c.settings(), m_sql.text(), params, keyFields(), m_serverOrder,
                                                       m_readOnlyOrigin);
        if (!source->orderApplied())
            m_serverOrder.clear();
        std::vector<FieldDef> fields = source->fields();
        setRows(std::move(fields), std::move(source));
        return;
    }
    if (!m_readOnlyOrigin.isEmpty()) {
        const QList<detail::BoundStatement> statements = detail::bindStatements(m_sql.text(), &params);
        if (statements.size() != 1)
            throw moreThanOneStatement(m_readOnlyOrigin);
        try {
            const detail::PgResult r = detail::execReadOnly(detail::handle(c), statements.first().text,
                                                            valuesFor(statements.first(), params));
            std::vector<FieldDef> fields = detail::describe(r.get());
            auto rows = readAll(r.get(), fields);
            setRows(std::move(fields), std::move(rows));
        } catch (const Error& e) {
            throw readOnlyFailure(m_readOnlyOrigin, e);
        }
        return;
    }
    const detail::PgResult r = detail::execText(detail::handle(c), m_sql.text(), params);
    std::vector<FieldDef> fields = detail::describe(r.get());
    auto rows = readAll(r.get(), fields);
    setRows(std::move(fields), std::move(rows));
}

bool Query::setServerOrder(const QList<ServerSortTerm>& terms)
{
    if (!active() || !m_onDemand || terms == m_serverOrder)
        return active() && m_onDemand && terms == m_serverOrder;
    Connection& c = requireConnection(connection());
    auto source = std::make_unique<PagedRowSource>(c.settings(), m_sql.text(), parameters(), keyFields(), terms,
                                                   m_readOnlyOrigin);
    if (!terms.isEmpty() && !source->orderApplied())
        return false;
    m_serverOrder = terms;
    replaceRows(std::move(source));
    return true;
}

int Query::execSql()
{
    Connection& c = requireConnection(connection());
    const detail::PgResult r = detail::execText(detail::handle(c), m_sql.text(), parameters());
    return detail::affectedRows(r.get());
}

std::vector<FieldDef> Query::describeFields()
{
    Connection& c = requireConnection(connection());
    PGconn* conn = detail::handle(c);
    const QList<detail::BoundStatement> statements = detail::bindStatements(m_sql.text(), &parameters());
    if (statements.isEmpty())
        return {};
    const detail::BoundStatement& st = statements.last();
    const QList<detail::PgValue> values = valuesFor(st, parameters());
    std::vector<Oid> types;
    for (const detail::PgValue& v : values)
        types.push_back(v.type);
    // prepared and described, never run
    detail::PgResult prepared(PQprepare(conn, "", st.text.toUtf8().constData(), int(types.size()), types.data()));
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        detail::throwFailure(conn, prepared.get());
    detail::PgResult described(PQdescribePrepared(conn, ""));
    if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        detail::throwFailure(conn, described.get());
    return detail::describe(described.get());
}

// ---------------------------------------------------------------- Command

Parameters& Command::parameters()
{
    if (!m_paramsParsed) {
        m_params.parseSql(m_sql.text());
        m_paramsParsed = true;
    }
    return m_params;
}

int Command::execute()
{
    Connection& c = requireConnection(m_connection);
    const detail::PgResult r = detail::execText(detail::handle(c), m_sql.text(), parameters());
    return detail::affectedRows(r.get());
}

// ---------------------------------------------------------------- StoredProc

StoredProc::StoredProc(Connection* connection, QObject* parent) : DataSet(connection, parent) {}

void StoredProc::setProcedureName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_refreshed = false;
    m_params.clear();
    m_args.clear();
    m_function.clear();
}

Parameters& StoredProc::parameters()
{
    if (!m_refreshed)
        refreshParameters();
    return m_params;
}

Parameter& StoredProc::paramByName(const QString& name)
{
    Parameters& params = parameters();
    if (Parameter* p = params.findParam(name))
        return *p;
    if (name.startsWith(QLatin1Char('@'))) {
        if (Parameter* p = params.findParam(name.mid(1)))
            return *p;
    } else if (Parameter* p = params.findParam(QLatin1Char('@') + name)) {
        return *p;
    }
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

void StoredProc::refreshParameters()
{
    Connection& c = requireConnection(connection());
    PGconn* conn = detail::handle(c);
    QString name = m_name.trimmed();
    if (const int semi = int(name.indexOf(QLatin1Char(';'))); semi >= 0)
        name = name.left(semi);
    QString schema;
    if (const int dot = int(name.indexOf(QLatin1Char('.'))); dot >= 0) {
        schema = name.left(dot).trimmed();
        name = name.mid(dot + 1).trimmed();
    }
    schema.remove(QLatin1Char('"'));
    name.remove(QLatin1Char('"'));
    if (name.isEmpty())
        throw Error(QStringLiteral("No procedure name"));

    detail::PgValue pname;
    pname.null = false;
    pname.text = name.toUtf8();
    detail::PgValue pschema;
    pschema.null = schema.isEmpty();
    pschema.text = schema.toUtf8();
    const detail::PgResult f = detail::exec(conn, QStringLiteral(
        "SELECT p.oid, quote_ident(n.nspname) || '.' || quote_ident(p.proname), p.proretset, "
        "p.pronargdefaults, format_type(p.prorettype, NULL), p.prorettype "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.prokind = 'f' AND lower(p.proname) = lower($1) "
        "AND (($2::text IS NULL AND n.nspname IN ('dbo', 'public')) OR lower(n.nspname) = lower($2::text)) "
        "ORDER BY n.nspname = 'dbo' DESC, p.pronargs DESC LIMIT 1"), {pname, pschema});
    if (PQntuples(f.get()) == 0)
        throw Error(QStringLiteral("Stored procedure '%1' not found").arg(m_name));
    const QByteArray oid = PQgetvalue(f.get(), 0, 0);
    m_function = QString::fromUtf8(PQgetvalue(f.get(), 0, 1));
    const int defaults = QByteArray(PQgetvalue(f.get(), 0, 3)).toInt();
    const Oid returnType = QByteArray(PQgetvalue(f.get(), 0, 5)).toUInt();

    detail::PgValue poid;
    poid.null = false;
    poid.text = oid;
    poid.type = 26;
    const detail::PgResult a = detail::exec(conn, QStringLiteral(
        "SELECT a.name, coalesce(a.mode, 'i'), format_type(a.type, NULL), a.type "
        "FROM pg_proc p, unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames, p.proargmodes) "
        "WITH ORDINALITY AS a(type, name, mode, ord) WHERE p.oid = $1 ORDER BY a.ord"), {poid});

    Parameters old;
    std::swap(old, m_params);
    m_args.clear();
    auto addParam = [&](const QString& pn, QMetaType::Type type) {
        Parameter& p = m_params.add(pn);
        p.setDataType(type);
        if (Parameter* kept = old.findParam(pn))
            p.setValue(kept->value());
    };
    addParam(QStringLiteral("@RETURN_VALUE"), detail::metaTypeOf(returnType));
    int inCount = 0;
    for (int i = 0; i < PQntuples(a.get()); ++i) {
        Arg arg;
        arg.name = QString::fromUtf8(PQgetvalue(a.get(), i, 0));
        const char mode = PQgetvalue(a.get(), i, 1)[0];
        arg.in = mode == 'i' || mode == 'b' || mode == 'v';
        arg.out = mode == 'o' || mode == 'b' || mode == 't';
        arg.type = QString::fromUtf8(PQgetvalue(a.get(), i, 2));
        if (arg.in)
            ++inCount;
        m_args.push_back(arg);
        addParam(QLatin1Char('@') + (arg.name.isEmpty() ? QString::number(i + 1) : arg.name),
                 detail::metaTypeOf(QByteArray(PQgetvalue(a.get(), i, 3)).toUInt()));
    }
    // the last `defaults` input arguments have defaults
    int seen = 0;
    for (Arg& arg : m_args) {
        if (!arg.in)
            continue;
        arg.hasDefault = seen >= inCount - defaults;
        ++seen;
    }
    m_refreshed = true;
}

QString StoredProc::callText(QList<QByteArray>& values, QList<bool>& nulls)
{
    parameters();
    bool named = true;
    for (const Arg& arg : m_args)
        if (arg.in && arg.name.isEmpty())
            named = false;
    QStringList args;
    for (size_t i = 0; i < m_args.size(); ++i) {
        const Arg& arg = m_args[i];
        if (!arg.in)
            continue;
        const Parameter& p = m_params.at(int(i) + 1);
        // an argument with a default is left out when no value was given
        if (named && arg.hasDefault && p.isNull())
            continue;
        const detail::PgValue v = detail::toPg(p.value(), p.dataType(), true);
        values.append(v.text);
        nulls.append(v.null);
        const QString mark = QStringLiteral("$%1::%2").arg(values.size()).arg(arg.type);
        args << (named ? QStringLiteral("%1 => %2").arg(QLatin1Char('"') + QString(arg.name).replace(
                             QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'), mark)
                       : mark);
    }
    return QStringLiteral("SELECT * FROM %1(%2)").arg(m_function, args.join(QStringLiteral(", ")));
}

namespace {
QList<detail::PgValue> untypedValues(const QList<QByteArray>& values, const QList<bool>& nulls)
{
    QList<detail::PgValue> out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        detail::PgValue v;
        v.text = values[i];
        v.null = nulls[i];
        out.append(v);
    }
    return out;
}
} // namespace

void StoredProc::execProc()
{
    Connection& c = requireConnection(connection());
    QList<QByteArray> values;
    QList<bool> nulls;
    const QString sql = callText(values, nulls);
    const detail::PgResult r = detail::exec(detail::handle(c), sql, untypedValues(values, nulls));
    bool hasOut = false;
    for (const Arg& arg : m_args)
        hasOut = hasOut || arg.out;
    Parameter& ret = m_params.paramByName(QStringLiteral("@RETURN_VALUE"));
    ret.clear();
    if (PQntuples(r.get()) == 0 || PQnfields(r.get()) == 0)
        return;
    if (!hasOut) {
        ret.setValue(detail::fromPg(r.get(), 0, 0, detail::metaTypeOf(PQftype(r.get(), 0))));
        return;
    }
    for (int col = 0; col < PQnfields(r.get()); ++col) {
        if (Parameter* p = m_params.findParam(QLatin1Char('@') + QString::fromUtf8(PQfname(r.get(), col))))
            p->setValue(detail::fromPg(r.get(), 0, col, detail::metaTypeOf(PQftype(r.get(), col))));
    }
}

void StoredProc::doOpen()
{
    Connection& c = requireConnection(connection());
    QList<QByteArray> values;
    QList<bool> nulls;
    const QString sql = callText(values, nulls);
    const detail::PgResult r = detail::exec(detail::handle(c), sql, untypedValues(values, nulls));
    std::vector<FieldDef> fields = detail::describe(r.get());
    auto rows = readAll(r.get(), fields);
    setRows(std::move(fields), std::move(rows));
}

} // namespace ado
