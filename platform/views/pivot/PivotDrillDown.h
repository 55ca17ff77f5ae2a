#pragma once
// Drill-down of a pivot: a dataset of the source rows behind chosen pivot cells
// (totals included, several cells at once), each source row once, with a column per
// pivot field in the engine's field order, named as the field. A column is meant to
// be shown only when its pivot field is visible and lies in the filter or data area
// (isFieldVisible); fillDrillDownView() builds a grid view that way, with sum footers
// under the numeric data fields.
//
// For a client source the rows are copied from the source dataset; for a query source
// the rows are read from the server on demand (a cursor over the source's text with
// the cells' members as bound parameters), so drilling into the grand total of a
// million rows reads one page. Being a query, the grid layer sums its footers on the
// server then.
//
// Synchronized with a pivot grid (the default once a grid is set), the dataset follows
// the grid's selected cells and every recalculation of its engine. After each change
// it emits dataChanged(); callers that rebuild views in answer should do so through a
// queued connection.
#include "ado/Query.h"
#include "views/pivot/PivotEngine.h"
#include <QPointer>

namespace grid { class TableView; }

namespace views {

class PivotGrid;

class PivotDrillDownDataSet : public ado::Query {
    Q_OBJECT
public:
    explicit PivotDrillDownDataSet(QObject* parent = nullptr);
    ~PivotDrillDownDataSet() override;

    void setEngine(PivotEngine* engine);
    PivotEngine* engine() const { return m_engine; }
    // follows the grid's engine and, while synchronized, its selected cells
    void setPivotGrid(PivotGrid* grid);
    PivotGrid* pivotGrid() const;
    bool synchronized() const { return m_synchronized; }
    void setSynchronized(bool on);

    // the cells whose rows the dataset holds; reopens it
    void setCells(const QList<PivotCell>& cells);
    QList<PivotCell> cells() const { return m_cells; }
    // reopens the dataset for the current cells
    void rebuild();

    // per field of the dataset (index = the pivot field's index)
    PivotField* pivotField(int fieldIndex) const;
    QString fieldCaption(int fieldIndex) const;
    bool isFieldVisible(int fieldIndex) const;
    // the last failure of a rebuild ("" when it went well); a failure leaves no rows
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void dataChanged();

protected:
    void doOpen() override;

private:
    void buildClientRows();
    void followGrid();

    QPointer<PivotEngine> m_engine;
    QPointer<PivotGrid> m_grid;
    bool m_synchronized = true;
    QList<PivotCell> m_cells;
    QMetaObject::Connection m_engineConnection;
    QMetaObject::Connection m_gridConnection;
    QMetaObject::Connection m_gridEngineConnection;
    bool m_server = false;
    std::vector<ado::FieldDef> m_clientFields;
    std::vector<QVariantList> m_clientRows;
    QString m_lastError;
};

// Rebuilds the columns of `view` for the drill-down dataset bound to it: every
// column removed, one per field with the pivot field's caption, shown by
// isFieldVisible(), and a sum in the footer under each numeric data-area field.
void fillDrillDownView(grid::TableView& view, const PivotDrillDownDataSet& dataSet);

} // namespace views
