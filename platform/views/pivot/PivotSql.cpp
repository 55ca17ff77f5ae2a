// The statements of a pivot over a query: the source's text runs unchanged as a
// sub-select named pivot_rows, with its own parameters; the pivot adds only column
// names taken from the source's own field list (quoted as identifiers) and bound
// parameters for the members it filters on. Aggregations run in a read-only
// transaction, so a stored text can change nothing however it is written.
#include "PivotEngine_p.h"
#include "ado/Connection.h"
#include "ado/Query.h"

namespace views {

namespace {

// runs a query read whole inside a read-only transaction of its own
void openReadOnly(ado::Query& q)
{
    // The connection is checked here because the transaction below is built from a reference to
    // it; without one the query fails with an error before anything is sent.
    ado::Connection* c = q.connection();
    if (!c)
        throw ado::Error(QStringLiteral("Нет соединения с базой данных"));
    // The transaction has to be open before the next command, since SET TRANSACTION applies only
    // to the transaction it runs in and so does not carry over to later work on the connection.
    // The commit comes last; when open throws, it is skipped and the error goes on to the caller.
    ado::Transaction t(*c);
    ado::Command readOnly(c);
    readOnly.setCommandText(QStringLiteral("SET TRANSACTION READ ONLY"));
    readOnly.execute();
    q.open();
    t.commit();
}

bool isDoubleField(const ado::FieldDef& f)
{
    return f.type == QMetaType::Double || f.type == QMetaType::Float;
}

} // namespace

// Doubles each quote inside the name, then wraps it in quotes, so the name a"b becomes "a""b" and
// the text cannot end the identifier early.
QString PivotSql::quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Finds a free name by counting up from one past the number of bound values. The caller must
// append the name to bound before asking for the next, or it gets the same one again. With two
// values bound, pivot_v3 is tried first; if the source has a parameter of that name, pivot_v4 is
// returned. The next call then starts at 4, finds it used and gives pivot_v5.
QString PivotSql::parameterName(const PivotEngine& engine, Bound& bound)
{
    ado::Query* source = engine.query();
    for (int n = int(bound.values.size()) + 1;; ++n) {
        const QString name = QStringLiteral("pivot_v%1").arg(n);
        if (source && source->parameters().findParam(name))
            continue;
        bool used = false;
        for (const auto& v : bound.values)
            used = used || v.first.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

// A null member needs IS NULL, because in SQL a comparison with NULL is never true. An invalid
// variant counts as null too. Other values are bound, and the text holds only the parameter's
// name.
QString PivotSql::memberCondition(const PivotEngine& engine, const QString& column, const QVariant& value, Bound& bound)
{
    if (!value.isValid() || value.isNull())
        return column + QStringLiteral(" IS NULL");
    const QString name = parameterName(engine, bound);
    bound.values.append({name, value});
    return column + QStringLiteral(" = :") + name;
}

// Builds one condition per field that leaves something out and joins them with AND; the result is
// empty when nothing is filtered, so callers test it before writing WHERE. Values are added to
// bound along the way.
QString PivotSql::filterCondition(const PivotEngine& engine, const QList<PivotField*>& fields, Bound& bound)
{
    QStringList parts;
    for (const PivotField* f : fields) {
        const int index = engine.sourceFieldIndex(f->fieldName());
        // Asks about the NULL member separately, since NULL needs its own test in each of the
        // branches below.
        const bool nullLeftOut = f->isExcluded(QVariant());
        if (index < 0) {
            // every value of a field the source lacks is NULL
            if (nullLeftOut)
                parts << QStringLiteral("FALSE");
            continue;
        }
        const QString col = column(engine.m_sourceFields[size_t(index)].name);
        QStringList params;
        // Nulls stay out of the list: a NULL inside NOT IN makes the condition true for no row at
        // all.
        for (const QVariant& v : f->excludedValues()) {
            if (!v.isValid() || v.isNull())
                continue;
            const QString name = parameterName(engine, bound);
            bound.values.append({name, v});
            params << QLatin1Char(':') + name;
        }
        if (params.isEmpty()) {
            if (nullLeftOut)
                parts << col + QStringLiteral(" IS NOT NULL");
            continue;
        }
        const QString notIn = col + QStringLiteral(" NOT IN (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
        // NOT IN yields NULL for a NULL column, which would drop the row, so the wish for NULL is
        // spelled out. With A excluded and NULL shown, the part reads ("city" IS NULL OR "city"
        // NOT IN (:pivot_v1)). The brackets keep the OR inside when the parts are joined. Both
        // texts go into one arg call, so a %2 within a column name is not replaced.
        parts << (nullLeftOut ? QStringLiteral("(%1 IS NOT NULL AND %2)").arg(col, notIn)
                              : QStringLiteral("(%1 IS NULL OR %2)").arg(col, notIn));
    }
    return parts.join(QStringLiteral(" AND "));
}

// The engine must have a source query here. The text is set before the parameters are looked up by
// name in the new query, and bound must be the one filled while the statement was written.
void PivotSql::prepare(const PivotEngine& engine, ado::Query& query, const QString& statement, const Bound& bound)
{
    ado::Query* source = engine.query();
    query.setConnection(source->connection());
    query.setSql(statement);
    ado::Parameters& from = source->parameters();
    for (int i = 0; i < from.count(); ++i) {
        // A parameter of the source that the new statement does not contain is passed over.
        ado::Parameter* p = query.parameters().findParam(from.at(i).name());
        if (!p)
            continue;
        p->setDataType(from.at(i).dataType());
        p->setValue(from.at(i).value());
    }
    for (const auto& [name, value] : bound.values)
        query.paramByName(name).setValue(value);
}

// Lets the server group by all row and column fields at once, then files each result row under its
// row and column member. The select list holds the keys first and the aggregates after them; the
// indexes noted while it is written are what the reading loop uses.
void PivotSql::aggregate(PivotEngine& engine, PivotEngine::Build& build)
{
    const QString text = engine.serverSourceText();
    Bound bound;
    QStringList keys;
    // Returns the field's index in the select list. All keys must be gathered before the first
    // aggregate, whose indexes start at keys.size().
    auto keyOf = [&](const PivotField* f) {
        const int index = engine.sourceFieldIndex(f->fieldName());
        if (index < 0)
            return -1;   // a field the source lacks: one NULL member, not grouped by
        keys << column(engine.m_sourceFields[size_t(index)].name);
        return int(keys.size()) - 1;
    };
    std::vector<int> rowKeys;
    std::vector<int> columnKeys;
    for (const PivotField* f : build.rowFields)
        rowKeys.push_back(keyOf(f));
    for (const PivotField* f : build.columnFields)
        columnKeys.push_back(keyOf(f));

    // without keys an aggregate over no rows still returns one row: count(*) finds it
    QStringList aggregates;
    if (keys.isEmpty())
        aggregates << QStringLiteral("count(*)");
    // Result column of each aggregate asked for; -1 means it was not asked for.
    struct DataCols { int count = -1; int sum = -1; int min = -1; int max = -1; };
    std::vector<DataCols> dataCols;
    for (const PivotField* f : build.dataFields) {
        DataCols dc;
        const int index = engine.sourceFieldIndex(f->fieldName());
        if (index >= 0) {
            const ado::FieldDef& def = engine.m_sourceFields[size_t(index)];
            const QString col = column(def.name);
            const PivotSummary s = f->summaryType();
            const int base = int(keys.size());
            // a sum alone tells whether there were values (NULL when none)
            if (s == PivotSummary::Count || s == PivotSummary::Average || !f->isNumeric()) {
                dc.count = base + int(aggregates.size());
                aggregates << QStringLiteral("count(%1)").arg(col);
            }
            if (summaryWantsSum(s) && f->isNumeric()) {
                dc.sum = base + int(aggregates.size());
                // floating-point values are summed as exact decimals, as the client does
                aggregates << (isDoubleField(def) ? QStringLiteral("sum(%1::numeric)") : QStringLiteral("sum(%1)")).arg(col);
            }
            if (summaryWantsRange(s)) {
                dc.min = base + int(aggregates.size());
                aggregates << QStringLiteral("min(%1)").arg(col);
                dc.max = base + int(aggregates.size());
                aggregates << QStringLiteral("max(%1)").arg(col);
            }
        }
        // Added even for a field the source lacks, so that dataCols keeps the same indexes as the
        // data fields.
        dataCols.push_back(dc);
    }
    // Without keys, count(*) was the first aggregate, so it stands in column 0.
    const int rowsColumn = keys.isEmpty() ? 0 : -1;

    if (keys.isEmpty() && aggregates.isEmpty())
        aggregates << QStringLiteral("count(*)");
    // The line break after the source's text matters: if the text ends in a -- comment, the
    // closing bracket would otherwise become part of it.
    QString statement = QStringLiteral("SELECT ") + (keys + aggregates).join(QStringLiteral(", "))
        + QStringLiteral(" FROM (\n") + text + QStringLiteral("\n) AS pivot_rows");
    const QString where = filterCondition(engine, build.filtered, bound);
    if (!where.isEmpty())
        statement += QStringLiteral(" WHERE ") + where;
    if (!keys.isEmpty())
        statement += QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));

    ado::Query q;
    prepare(engine, q, statement, bound);
    openReadOnly(q);

    const int n = q.recordCount();
    const int nData = build.dataCount();
    for (int row = 0; row < n; ++row) {
        // An empty source thus creates no group, just as a grouped query over no rows returns
        // none.
        if (rowsColumn >= 0 && q.value(row, rowsColumn).toLongLong() == 0)
            continue;
        int r = 0;
        // Goes down from the root, one level per field. A field without a key still takes a level,
        // with a NULL member, so levels and fields stay in step.
        for (int k : rowKeys)
            r = build.rows.child(r, k >= 0 ? q.value(row, k) : QVariant());
        int c = 0;
        for (int k : columnKeys)
            c = build.columns.child(c, k >= 0 ? q.value(row, k) : QVariant());
        PivotEngine::Acc* accs = build.group(r, c);
        for (int d = 0; d < nData; ++d) {
            const DataCols& dc = dataCols[size_t(d)];
            PivotEngine::Acc from;
            if (dc.count >= 0)
                from.count = q.value(row, dc.count).toLongLong();
            if (dc.sum >= 0) {
                const QVariant sum = q.value(row, dc.sum);
                from.sum = ado::Decimal::fromVariant(sum);
                // Three values of 5 arrive as sum 15 and count 1: here the count only tells that
                // the sum is not empty. Averages ask for a real count above.
                if (dc.count < 0 && !sum.isNull())
                    from.count = 1;   // some value was there
            }
            // min and max are always asked for together, so testing one index is enough.
            if (dc.min >= 0)
                from.addRange(q.value(row, dc.min), q.value(row, dc.max));
            accs[d].merge(from);
        }
    }
}

// No filter is applied, so members that are currently left out are listed as well. NULL comes once
// if it occurs, and the order is whatever the server returns.
QVariantList PivotSql::distinctValues(const PivotEngine& engine, const QString& sourceField)
{
    ado::Query q;
    prepare(engine, q, QStringLiteral("SELECT DISTINCT ") + column(sourceField) + QStringLiteral(" FROM (\n")
                          + engine.serverSourceText() + QStringLiteral("\n) AS pivot_rows"),
            Bound{});
    openReadOnly(q);
    QVariantList out;
    const int n = q.recordCount();
    for (int row = 0; row < n; ++row)
        out.append(q.value(row, 0));
    return out;
}

// Only writes the text and fills bound; both have to be handed to prepare together. The result has
// one column per pivot field, named after the field.
QString PivotSql::drillDownStatement(const PivotEngine& engine, const QList<PivotCell>& cells, Bound& bound)
{
    QStringList columns;
    for (const PivotField* f : engine.fields()) {
        const int index = engine.sourceFieldIndex(f->fieldName());
        columns << (index >= 0 ? column(engine.m_sourceFields[size_t(index)].name) : QStringLiteral("NULL"))
                       + QStringLiteral(" AS ") + quoteIdentifier(f->fieldName());
    }
    if (columns.isEmpty())
        columns << QStringLiteral("NULL AS ") + quoteIdentifier(QStringLiteral("pivot_none"));
    QStringList conditions;
    const QString where = filterCondition(engine, engine.filteringFields(), bound);
    if (!where.isEmpty())
        conditions << where;
    // a cell: the members of its row item and its column item; one OR over the cells
    // gives each source row once
    QStringList any;
    for (const PivotCell& cell : cells) {
        QStringList members;
        for (PivotAxis axis : {PivotAxis::Rows, PivotAxis::Columns}) {
            // A path shorter than the list of fields, as for a total, puts no condition on the
            // deeper levels.
            const QVariantList path = engine.itemPath(axis, axis == PivotAxis::Rows ? cell.rowItem : cell.columnItem);
            const QList<PivotField*> fields = engine.axisFields(axis);
            for (int level = 0; level < path.size() && level < fields.size(); ++level) {
                const int index = engine.sourceFieldIndex(fields[level]->fieldName());
                if (index < 0) {
                    if (!path[level].isNull())
                        members << QStringLiteral("FALSE");
                    continue;   // the NULL member of a field the source lacks holds every row
                }
                members << memberCondition(engine, column(engine.m_sourceFields[size_t(index)].name), path[level], bound);
            }
        }
        // A cell without any member condition, such as the grand total, takes every row that
        // passes the filters.
        any << (members.isEmpty() ? QStringLiteral("TRUE") : QLatin1Char('(') + members.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
    }
    // With no cells the statement stays valid and returns its columns without rows.
    conditions << (any.isEmpty() ? QStringLiteral("FALSE") : QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (\n")
        + engine.serverSourceText() + QStringLiteral("\n) AS pivot_rows WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace views
