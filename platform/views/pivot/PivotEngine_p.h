#pragma once
// Inner structures of the pivot engine, shared by its source files.
#include "views/pivot/PivotEngine.h"
#include "ado/DataSet.h"

namespace views {

// What one cell gathers for one data field; the summary is read from it at the end.
// A pivot of a million rows holds tens of thousands of these, so the least and
// greatest values live apart, only where a min or max summary asks for them.
struct PivotEngine::Acc {
    struct Range {
        QVariant min;
        QVariant max;
    };
    ado::Decimal sum;
    long long count = 0;   // values that were not NULL
    std::unique_ptr<Range> range;

    QVariant min() const { return range ? range->min : QVariant(); }
    QVariant max() const { return range ? range->max : QVariant(); }
    void addValue(const QVariant& v, bool wantSum, bool wantRange);
    void addRange(const QVariant& min, const QVariant& max);
    void merge(const Acc& other);
};

struct PivotEngine::Axis {
    std::vector<PivotItem> items;
    std::vector<QString> keys;                // member key of each item
    std::vector<QHash<QString, int>> lookup;  // child by key, while building

    Axis() { clear(); }
    void clear();
    int child(int parent, const QVariant& value, const QString& key);
    int child(int parent, const QVariant& value) { return child(parent, value, PivotEngine::valueKey(value)); }
};

// One recalculation: the fields it uses and the finest groups it gathers.
struct PivotEngine::Build {
    QList<PivotField*> rowFields;
    QList<PivotField*> columnFields;
    QList<PivotField*> dataFields;
    QList<PivotField*> filtered;              // visible, not in the data area, with a value filter
    Axis rows;
    Axis columns;
    QHash<quint64, int> finest;               // (row leaf, column leaf) -> first accumulator
    std::vector<Acc> accs;                    // data-field count per finest group
    std::vector<quint64> finestKeys;          // in the order found

    int dataCount() const { return int(dataFields.size()); }
    // the accumulators of the finest group of two leaves (created when new)
    Acc* group(int rowLeaf, int columnLeaf);
};

inline quint64 cellKey(int rowItem, int columnItem)
{
    return (quint64(quint32(rowItem)) << 32) | quint32(columnItem);
}

// which parts of an accumulator a summary reads
inline bool summaryWantsSum(PivotSummary s) { return s == PivotSummary::Sum || s == PivotSummary::Average; }
inline bool summaryWantsRange(PivotSummary s) { return s == PivotSummary::Min || s == PivotSummary::Max; }

// The statements of a server source (PivotSql.cpp).
class PivotSql {
public:
    // one row per finest group: the row fields, the column fields, then per data field
    // count, and sum / min / max as its summary needs
    static void aggregate(PivotEngine& engine, PivotEngine::Build& build);
    // distinct values of one source field
    static QVariantList distinctValues(const PivotEngine& engine, const QString& sourceField);
    // the condition of the value filters (empty: none), with its parameters added
    struct Bound {
        QString text;
        QList<QPair<QString, QVariant>> values;   // parameter name, value
    };
    // the source rows behind `cells` (each once), a column per pivot field named as the field
    static QString drillDownStatement(const PivotEngine& engine, const QList<PivotCell>& cells, Bound& bound);
    static QString quoteIdentifier(const QString& name);
    static QString column(const QString& sourceField) { return QStringLiteral("pivot_rows.") + quoteIdentifier(sourceField); }
    // "x IS NULL" or "x = :p", the parameter added to `bound`
    static QString memberCondition(const PivotEngine& engine, const QString& column, const QVariant& value, Bound& bound);
    static QString filterCondition(const PivotEngine& engine, const QList<PivotField*>& fields, Bound& bound);
    // a parameter name no parameter of the source's text uses
    static QString parameterName(const PivotEngine& engine, Bound& bound);
    // runs `select` over the source's text as "pivot_rows" with the source's parameters
    // and `bound`'s; the caller opens the query (on demand or whole)
    static void prepare(const PivotEngine& engine, ado::Query& query, const QString& statement, const Bound& bound);
};

} // namespace views
