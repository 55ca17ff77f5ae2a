#include "Query.h"
#include "AdoInternal.h"
#include "Connection.h"
#include <map>

namespace ado {

namespace {

Connection& requireConnection(Connection* c)
{
    if (!c)
        throw Error(QStringLiteral("No connection"));
    return *c;
}

std::unique_ptr<MemoryRowSource> readAll(const PGresult* res, const std::vector<FieldDef>& fields)
{
    std::vector<QVariantList> rows;
    const int n = PQntuples(res);
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        rows.push_back(detail::readRow(res, r, fields));
    return std::make_unique<MemoryRowSource>(std::move(rows));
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

// Rows read in pages through a scrollable server-side cursor, on a connection of
// its own (its transaction stays open while the dataset is open). Opening reads the
// first page only; the number of rows is known once a page comes back short (the end
// of the result was read) or, when asked before that, by moving the cursor over the
// rest of the result once (counted, then kept). Pages not used lately are dropped, so
// memory stays bounded whatever the size of the result.
//
// Rows the dataset deletes are remembered by their place in the result, so the
// visible indexes skip them whether or not the count is known; rows it appends come
// after the result's end and therefore make the source count itself first.
class CursorRowSource : public RowSource {
public:
    static constexpr int kPage = 500;
    static constexpr int kMaxPages = 40;

    CursorRowSource(const ConnectionSettings& settings, const QString& sql, const Parameters& params)
    {
        const QList<detail::BoundStatement> statements = detail::bindStatements(sql, &params);
        if (statements.size() != 1)
            throw Error(QStringLiteral("A query fetched on demand must be a single statement"));
        m_connection.setSettings(settings);
        m_connection.open();
        PGconn* conn = detail::handle(m_connection);
        detail::exec(conn, QStringLiteral("BEGIN"));
        detail::exec(conn, QStringLiteral("DECLARE ado_rows SCROLL CURSOR FOR ") + statements.first().text,
                     valuesFor(statements.first(), params));
        detail::PgResult described(PQdescribePortal(conn, "ado_rows"));
        if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK)
            throw Error(detail::errorText(conn, described.get()), PQstatus(conn) != CONNECTION_OK);
        m_fields = detail::describe(described.get());
    }

    const std::vector<FieldDef>& fields() const { return m_fields; }

    bool isLazy() const override { return true; }
    bool countKnown() const override { return m_countKnown; }

    int rowCount() override
    {
        countRows();
        return knownRowCount();
    }

    int knownRowCount() override { return m_sourceRows - int(m_deleted.size()) + int(m_appended.size()); }

    bool hasRow(int index) override
    {
        if (index < 0)
            return false;
        if (index >= knownRowCount() && !m_countKnown)
            page(sourceIndex(index) / kPage);   // the rows known to exist grow, or the end is met
        return index < knownRowCount();
    }

    const QVariantList& row(int index) override
    {
        if (const int a = appendedIndex(index); a >= 0)
            return m_appended.at(size_t(a));
        const int s = sourceIndex(index);
        if (auto it = m_overrides.find(s); it != m_overrides.end())
            return it->second;
        const Page& p = page(s / kPage);
        if (size_t(s % kPage) >= p.rows.size())
            throw Error(QStringLiteral("Row %1 out of range").arg(index));
        return p.rows[size_t(s % kPage)];
    }

    void updateRow(int index, const QVariantList& values) override
    {
        if (const int a = appendedIndex(index); a >= 0)
            m_appended.at(size_t(a)) = values;
        else
            m_overrides[sourceIndex(index)] = values;
    }

    int appendRow(const QVariantList& values) override
    {
        countRows();   // an appended row comes after the last row of the result
        m_appended.push_back(values);
        return rowCount() - 1;
    }

    void removeRow(int index) override
    {
        if (const int a = appendedIndex(index); a >= 0) {
            m_appended.erase(m_appended.begin() + a);
            return;
        }
        const int s = sourceIndex(index);
        m_overrides.erase(s);
        m_deleted.insert(std::lower_bound(m_deleted.begin(), m_deleted.end(), s), s);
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
    };

    // the place among the appended rows of visible row `index`, or -1 for a row of the
    // result (rows are appended only once the count is known)
    int appendedIndex(int index) const
    {
        const int kept = m_sourceRows - int(m_deleted.size());
        return m_countKnown && index >= kept ? index - kept : -1;
    }

    int sourceIndex(int visible) const
    {
        int s = visible;
        for (int d : m_deleted) {
            if (d <= s)
                ++s;
            else
                break;
        }
        return s;
    }

    // The rows of the result not read yet are moved over once; the cursor's position
    // does not matter to page reads, which place it themselves.
    void countRows()
    {
        if (m_countKnown)
            return;
        PGconn* conn = detail::handle(m_connection);
        const detail::PgResult moved = detail::exec(conn,
            QStringLiteral("MOVE ABSOLUTE %1 IN ado_rows; MOVE ALL IN ado_rows").arg(m_sourceRows));
        setCount(m_sourceRows + detail::affectedRows(moved.get()));
    }

    void setCount(int sourceRows)
    {
        m_sourceRows = sourceRows;
        m_countKnown = true;
    }

    Page& page(int number)
    {
        auto it = m_pages.find(number);
        if (it == m_pages.end()) {
            PGconn* conn = detail::handle(m_connection);
            const qint64 first = qint64(number) * kPage;
            const detail::PgResult r = detail::exec(conn,
                QStringLiteral("MOVE ABSOLUTE %1 IN ado_rows; FETCH FORWARD %2 FROM ado_rows").arg(first).arg(kPage));
            Page p;
            const int n = PQntuples(r.get());
            p.rows.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                p.rows.push_back(detail::readRow(r.get(), i, m_fields));
            if (!m_countKnown) {
                if (n > 0)
                    m_sourceRows = std::max(m_sourceRows, int(first) + n);
                if (n < kPage) {
                    // a short page ends the result; an empty one past rows not read yet
                    // leaves the end somewhere before it, so the rest is counted
                    if (n > 0 || first <= m_sourceRows)
                        setCount(int(first) + n);
                    else
                        countRows();
                }
            }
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

    Connection m_connection;
    std::vector<FieldDef> m_fields;
    bool m_countKnown = false;                // the end of the result was reached or counted
    int m_sourceRows = 0;                     // rows of the result known to exist: all once m_countKnown
    std::map<int, Page> m_pages;
    quint64 m_tick = 0;
    std::map<int, QVariantList> m_overrides;  // by source index
    std::vector<int> m_deleted;               // source indexes, ascending
    std::vector<QVariantList> m_appended;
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
        auto source = std::make_unique<CursorRowSource>(c.settings(), m_sql.text(), params);
        std::vector<FieldDef> fields = source->fields();
        setRows(std::move(fields), std::move(source));
        return;
    }
    const detail::PgResult r = detail::execText(detail::handle(c), m_sql.text(), params);
    std::vector<FieldDef> fields = detail::describe(r.get());
    auto rows = readAll(r.get(), fields);
    setRows(std::move(fields), std::move(rows));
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
        throw Error(detail::errorText(conn, prepared.get()), PQstatus(conn) != CONNECTION_OK);
    detail::PgResult described(PQdescribePrepared(conn, ""));
    if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        throw Error(detail::errorText(conn, described.get()), PQstatus(conn) != CONNECTION_OK);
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
