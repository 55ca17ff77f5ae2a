/*
 * Keeps a read-only dataset of the source rows behind a set of pivot cells. New cells, a new
 * engine and new results all lead to rebuild(), which closes the dataset, picks either a server
 * statement or rows copied by buildClientRows(), opens it again and emits dataChanged(). m_server
 * carries that choice to doOpen(). Selection changes arrive through followGrid(), recalculations
 * through the engine's dataChanged signal, where the cells are read anew because item ids belong
 * to one calculation.
 */
#include "PivotDrillDown.h"
#include "PivotEngine_p.h"
#include "grid/TableView.h"
#include "views/pivot/PivotGrid.h"

namespace views {

PivotDrillDownDataSet::PivotDrillDownDataSet(QObject* parent) : ado::Query(nullptr, parent)
{
    setReadOnly(true);
}

PivotDrillDownDataSet::~PivotDrillDownDataSet() = default;

void PivotDrillDownDataSet::setEngine(PivotEngine* engine)
{
    disconnect(m_engineConnection);
    m_engine = engine;
    // The cells hold item ids of the former engine, which mean nothing in the new one.
    m_cells.clear();
    if (engine)
        m_engineConnection = connect(engine, &PivotEngine::dataChanged, this, [this] {
            // the items of the old cells are gone with the old results
            m_cells = m_grid && m_synchronized ? m_grid->selectedCells() : QList<PivotCell>{};
            rebuild();
        });
    rebuild();
}

void PivotDrillDownDataSet::setPivotGrid(PivotGrid* grid)
{
    disconnect(m_gridConnection);
    m_grid = grid;
    if (grid)
        m_gridConnection = connect(grid, &PivotGrid::selectionChanged, this, [this] {
            if (m_synchronized)
                followGrid();
        });
    setEngine(grid ? grid->engine() : nullptr);
}

PivotGrid* PivotDrillDownDataSet::pivotGrid() const { return m_grid; }

void PivotDrillDownDataSet::setSynchronized(bool on)
{
    if (on == m_synchronized)
        return;
    m_synchronized = on;
    if (on)
        followGrid();
}

void PivotDrillDownDataSet::followGrid()
{
    const QList<PivotCell> cells = m_grid ? m_grid->selectedCells() : QList<PivotCell>{};
    // An unchanged selection needs no reopening, unless the dataset is closed, as after a failed
    // rebuild.
    if (cells == m_cells && active())
        return;
    setCells(cells);
}

void PivotDrillDownDataSet::setCells(const QList<PivotCell>& cells)
{
    m_cells = cells;
    rebuild();
}

PivotField* PivotDrillDownDataSet::pivotField(int fieldIndex) const
{
    return m_engine ? m_engine->field(fieldIndex) : nullptr;
}

QString PivotDrillDownDataSet::fieldCaption(int fieldIndex) const
{
    const PivotField* f = pivotField(fieldIndex);
    return f ? f->caption() : QString();
}

bool PivotDrillDownDataSet::isFieldVisible(int fieldIndex) const
{
    // An index without a pivot field counts as not visible.
    const PivotField* f = pivotField(fieldIndex);
    return f && f->visible() && (f->area() == PivotArea::Filter || f->area() == PivotArea::Data);
}

void PivotDrillDownDataSet::rebuild()
{
    // Closed first, since the statement or rows it was opened on are replaced below.
    close();
    m_lastError.clear();
    m_clientRows.clear();
    m_clientFields.clear();
    m_server = false;
    // Without an engine the dataset stays closed, yet listeners are still told.
    if (m_engine) {
        try {
            // A server source without results or without chosen cells takes the other branch,
            // which then yields text fields and no rows.
            if (m_engine->sourceKind() == PivotEngine::SourceKind::Server && m_engine->hasData() && !m_cells.isEmpty()) {
                PivotSql::Bound bound;
                const QString statement = PivotSql::drillDownStatement(*m_engine, m_cells, bound);
                PivotSql::prepare(*m_engine, *this, statement, bound);
                setFetchOnDemand(true);
                m_server = true;
            } else {
                buildClientRows();
            }
            open();
        } catch (const std::exception& e) {
            m_lastError = QString::fromUtf8(e.what());
            m_server = false;
            m_clientRows.clear();
            // A second failure is swallowed, so m_lastError keeps the message of the first.
            try {
                open();   // the fields, no rows
            } catch (const std::exception&) {
            }
        }
    }
    Q_EMIT dataChanged();
}

void PivotDrillDownDataSet::doOpen()
{
    if (m_server) {
        ado::Query::doOpen();
        return;
    }
    setRows(m_clientFields, std::make_unique<ado::MemoryRowSource>(m_clientRows));
}

// The rows of a client source: those that pass the value filters and whose members
// match one of the cells.
void PivotDrillDownDataSet::buildClientRows()
{
    // One field definition per pivot field, in engine order, so that a dataset field index can be
    // handed to pivotField().
    const QList<PivotField*> fields = m_engine->fields();
    ado::DataSet* source = m_engine->sourceKind() == PivotEngine::SourceKind::Client ? m_engine->dataSet() : nullptr;
    std::vector<int> columns;
    for (const PivotField* f : fields) {
        // A field that the source lacks gets column -1: its type is text and its values are empty.
        const int c = source && source->active() ? source->fieldIndex(f->fieldName()) : -1;
        columns.push_back(c);
        ado::FieldDef def;
        def.name = f->fieldName();
        def.type = c >= 0 ? source->fieldDefs()[size_t(c)].type : QMetaType::QString;
        def.readOnly = true;
        m_clientFields.push_back(def);
    }
    if (!source || !source->active() || !m_engine->hasData() || m_cells.isEmpty())
        return;

    struct Test { int column; QString key; };
    std::vector<std::vector<Test>> cellTests;   // per cell: every member it fixes
    for (const PivotCell& cell : m_cells) {
        std::vector<Test> tests;
        // A cell for May under 2024 in the grand total column gives two tests, year and month.
        // Item 0 has an empty path, so the overall grand total has no tests and matches each row
        // that passes the filters.
        for (PivotAxis axis : {PivotAxis::Rows, PivotAxis::Columns}) {
            const QVariantList path = m_engine->itemPath(axis, axis == PivotAxis::Rows ? cell.rowItem : cell.columnItem);
            const QList<PivotField*> axisFields = m_engine->axisFields(axis);
            for (int level = 0; level < path.size() && level < axisFields.size(); ++level)
                tests.push_back({source->fieldIndex(axisFields[level]->fieldName()), PivotEngine::valueKey(path[level])});
        }
        cellTests.push_back(std::move(tests));
    }
    struct Filter { int column; const PivotField* field; };
    std::vector<Filter> filters;
    for (const PivotField* f : m_engine->filteringFields())
        filters.push_back({source->fieldIndex(f->fieldName()), f});

    source->forEachRow([&](int row) {
        // A missing column reads as an empty value, just as in the engine's own grouping, so its
        // key equals that of the empty member.
        auto valueAt = [&](int column) { return column >= 0 ? source->value(row, column) : QVariant(); };
        for (const Filter& f : filters)
            if (f.field->isExcludedKey(PivotEngine::valueKey(valueAt(f.column))))
                return;
        bool any = false;
        // A row must pass all tests of at least one cell. The search ends at the first match, so a
        // row behind both a subtotal and one of its parts is copied once.
        for (const std::vector<Test>& tests : cellTests) {
            bool all = true;
            for (const Test& t : tests)
                if (PivotEngine::valueKey(valueAt(t.column)) != t.key) {
                    all = false;
                    break;
                }
            if (all) {
                any = true;
                break;
            }
        }
        if (!any)
            return;
        QVariantList values;
        values.reserve(qsizetype(columns.size()));
        for (int c : columns)
            values.append(valueAt(c));
        m_clientRows.push_back(std::move(values));
    });
}

// The columns are taken from the dataset's field definitions, so it has to be open beforehand;
// with no fields the view ends up without columns.
void fillDrillDownView(grid::TableView& view, const PivotDrillDownDataSet& dataSet)
{
    for (grid::Column* c : view.columns())
        view.removeColumn(c);
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const PivotField* f = dataSet.pivotField(i);
        grid::Column* c = view.addColumn(view.objectName() + dataSet.fieldDefs()[size_t(i)].name);
        c->setFieldName(dataSet.fieldDefs()[size_t(i)].name);
        c->setCaption(dataSet.fieldCaption(i));
        c->setVisible(dataSet.isFieldVisible(i));
        if (f && f->area() == PivotArea::Data && f->visible() && f->isNumeric())
            c->setFooterSummary(grid::SummaryKind::Sum);
    }
}

} // namespace views
