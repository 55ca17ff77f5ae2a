#pragma once
// The pivot engine: no widgets. Fields bound by the names of a source's fields lie in
// four areas (filter, row, column, data); the rows of the source are grouped by the
// visible row and column fields into two trees of items, and every pair of items
// (subtotals and grand totals included) gets one exact value per data field.
//
// Two sources give the same cells:
//  - any dataset's rows, aggregated here in the client (setDataSet);
//  - a query of the data layer, aggregated by the server: its text runs as a
//    sub-select with its own parameters in one grouping statement, so no fact row
//    reaches the client (setQuery). The query itself may be open on demand or
//    closed; only its text, parameters and connection are used.
// Either way the finest groups are rolled up here into subtotals and grand totals,
// so sums stay exact (ado::Decimal) and averages are computed alike.
//
// Changes between beginUpdate() and endUpdate() cost one recalculation; so does a
// reopening of the source.
#include "ado/Decimal.h"
#include "views/pivot/PivotField.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace ado { class Connection; class DataSet; class Query; struct FieldDef; }

namespace views {

enum class PivotAxis { Rows, Columns };

// An item of a row or column tree. Item 0 of each tree is its root: the grand total.
struct PivotItem {
    int parent = -1;
    int level = 0;               // 0: the root; n: a member of the n-th field of the axis
    QVariant value;              // the member (null for the NULL member and for the root)
    QString text;                // as shown ("" for the NULL member)
    std::vector<int> children;   // in display order
    bool expanded = true;
    bool isRoot() const { return level == 0; }
};

// A column of the table as laid out: a column item and the data field shown under it.
struct PivotColumn {
    int item = 0;
    int dataIndex = -1;          // index into dataFields(); -1 when there is no data field
};

// A line of the table: a row item (the root is the grand-total line).
struct PivotLine {
    int item = 0;
};

// A cell of the pivot as drill-down sees it: a row item and a column item (either may
// be a total).
struct PivotCell {
    int rowItem = 0;
    int columnItem = 0;
    bool operator==(const PivotCell& o) const { return rowItem == o.rowItem && columnItem == o.columnItem; }
};

class PivotEngine : public QObject {
    Q_OBJECT
public:
    explicit PivotEngine(QObject* parent = nullptr);
    ~PivotEngine() override;

    // --- source ---
    enum class SourceKind { None, Client, Server };
    // the rows of any dataset, aggregated in the client (null: no source)
    void setDataSet(ado::DataSet* dataSet);
    // a query aggregated by the server (null: no source)
    void setQuery(ado::Query* query);
    SourceKind sourceKind() const { return m_kind; }
    ado::DataSet* dataSet() const;
    ado::Query* query() const;
    // the source's field names in its order (for a closed query: its described field list)
    QStringList sourceFieldNames() const;

    // --- fields ---
    PivotField* createField(const QString& fieldName, const QString& caption = QString());
    void deleteAllFields();
    void deleteField(PivotField* field);
    int fieldCount() const { return int(m_fields.size()); }
    PivotField* field(int index) const;          // in creation order; null out of range
    QList<PivotField*> fields() const;
    PivotField* fieldByName(const QString& fieldName) const;   // first field bound to the name (case-insensitive)
    // visible fields of an area by their place
    QList<PivotField*> fieldsInArea(PivotArea area) const;
    // every field of an area (visible or not) by their place
    QList<PivotField*> allFieldsInArea(PivotArea area) const;
    // the fields whose value filters apply: visible, outside the data area, filtered
    QList<PivotField*> filteringFields() const;
    // hidden fields sorted by caption (the field list offers them)
    QList<PivotField*> hiddenFields() const;
    // puts a field into `area` at `place` among the visible fields there (-1: last) and shows it
    void moveField(PivotField* field, PivotArea area, int place = -1);

    // --- updates ---
    void beginUpdate();
    void endUpdate();                            // recalculates once when anything changed
    bool isUpdating() const { return m_updateDepth > 0; }
    // recalculates now (also inside an update); false when the source failed (lastError())
    bool recalculate();
    int calculationCount() const { return m_calculations; }
    QString lastError() const { return m_lastError; }
    // the data were computed from an open source (false: no source, closed, failed)
    bool hasData() const { return m_hasData; }

    // --- results ---
    const PivotItem& item(PivotAxis axis, int id) const;
    int itemCount(PivotAxis axis) const;
    // the visible fields of the axis (level n is field n - 1)
    QList<PivotField*> axisFields(PivotAxis axis) const;
    QList<PivotField*> dataFields() const { return m_dataFields; }
    PivotField* levelField(PivotAxis axis, int level) const;   // null for the root
    // The value of a cell (rowItem, columnItem) for data field `dataIndex`: an
    // ado::Decimal (sum, average), a long long (count), the value itself (min, max);
    // invalid when the cell has no values.
    QVariant cellValue(int rowItem, int columnItem, int dataIndex) const;
    QString cellText(int rowItem, int columnItem, int dataIndex) const;
    // the members of an item from the first level down (the root has none)
    QVariantList itemPath(PivotAxis axis, int id) const;
    // the lines and columns of the table: rows as a tree (a parent's line carries its
    // subtotal), the grand total last; columns with a total after each expanded group
    // of several children (or of one too, with totalsForSingleValues), the grand total
    // last. allExpanded ignores collapsed items (exports).
    std::vector<PivotLine> lines(bool allExpanded = false) const;
    std::vector<PivotColumn> columns(bool totalsForSingleValues, bool allExpanded = false) const;
    // the item of a line or column whose subtree is shown under it (it has expanded children)
    bool isExpandedParent(PivotAxis axis, int id, bool allExpanded = false) const;

    // --- expanding ---
    void setExpanded(PivotAxis axis, int id, bool expanded);
    // every item of the axis (level 0: all levels), or of one field's level
    void expandAll(PivotAxis axis, int level = 0);
    void collapseAll(PivotAxis axis, int level = 0);

    // --- distinct values of a field in the source (for its value filter), sorted ---
    QVariantList fieldValues(const PivotField* field);

    // --- layouts (see PivotLayout.cpp) ---
    QByteArray saveLayout() const;
    // applies a stored layout to the fields present by name, whole or not at all
    bool restoreLayout(const QByteArray& layout);
    // the layout as an ini file, its content re-created; throws views::Error
    void saveLayoutToIni(const QString& fileName) const;
    bool restoreLayoutFromIni(const QString& fileName);

    // canonical key of a member value: numbers of any kind by value, NULL apart from ""
    static QString valueKey(const QVariant& value);
    // the order of members: NULL first, numbers and dates by value, texts alphabetically
    static bool valueLess(const QVariant& a, const QVariant& b);

    // the source's rows as the server reads them (server source): the query's text
    // without a trailing ";" and its parameters copied into `into`
    QString serverSourceText() const;

Q_SIGNALS:
    // the fields' areas, order, visibility, captions or options changed
    void layoutChanged();
    // the items and cells were computed again (or cleared)
    void dataChanged();
    // items were expanded or collapsed (the cells stay)
    void expansionChanged();
    // the source failed while computing (the engine then has no data)
    void calculationFailed(const QString& message);

private:
    friend class PivotField;
    friend class PivotSql;
    struct Acc;
    struct Axis;
    struct Build;

    void fieldChanged(PivotField* field, bool needsRecalculation);
    void normalizePlaces(PivotArea area);
    void invalidate();
    void sourceReopened();
    void sourceClosed();
    void bindSignals(QObject* source);
    void clearResults();
    void computeClient(Build& build);
    void computeServer(Build& build);
    void finish(Build& build);
    void sortAxis(Axis& axis, const QList<PivotField*>& fields);
    void applyCollapsed(PivotAxis axis);
    void rememberCollapsed(PivotAxis axis);
    QString pathKey(PivotAxis axis, int id) const;
    int sourceFieldIndex(const QString& name) const;
    const ado::FieldDef* sourceFieldDef(const QString& name) const;
    void refreshSourceFields() const;
    void addLines(std::vector<PivotLine>& out, int id, bool allExpanded) const;
    void addColumns(std::vector<PivotColumn>& out, int id, bool totalsForSingle, bool allExpanded) const;
    const Axis& axisOf(PivotAxis axis) const;
    Axis& axisOf(PivotAxis axis);

    SourceKind m_kind = SourceKind::None;
    QPointer<ado::DataSet> m_dataSet;            // client source, or the server source's query
    std::vector<QMetaObject::Connection> m_sourceConnections;
    mutable std::vector<ado::FieldDef> m_sourceFields;    // of the source, as last read
    mutable QString m_describedText;             // the query text they were last read for
    mutable bool m_sourceFieldsKnown = false;    // m_sourceFields is current
    struct DataInfo {
        PivotSummary summary = PivotSummary::Sum;
        bool inSource = false;
        bool numeric = false;
    };
    std::vector<DataInfo> m_dataInfo;            // of dataFields(), as last computed

    std::vector<std::unique_ptr<PivotField>> m_fields;
    int m_updateDepth = 0;
    bool m_dirty = false;
    bool m_layoutDirty = false;
    int m_calculations = 0;
    QString m_lastError;
    bool m_hasData = false;

    std::unique_ptr<Axis> m_rows;
    std::unique_ptr<Axis> m_columns;
    QList<PivotField*> m_dataFields;
    std::vector<quint64> m_cellKeys;             // (row item, column item), ascending
    std::vector<Acc> m_accs;                     // per key, one per data field
    // collapsed items by their path keys, kept across recalculations while the axis's
    // fields stay the same
    QSet<QString> m_collapsed[2];
    QStringList m_collapsedFor[2];               // the axis's field names the keys belong to
};

} // namespace views
