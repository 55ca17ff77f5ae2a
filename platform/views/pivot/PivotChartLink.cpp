/*
 * Turns what a pivot engine currently shows into chart categories and series. Both setters and the
 * engine's dataChanged and expansionChanged signals end in refresh(), which builds values() anew
 * and hands them to the chart, if there is one.
 */
#include "PivotChartLink.h"
#include "PivotGrid.h"
#include "views/ChartView.h"
#include <functional>

namespace views {

PivotChartLink::PivotChartLink(QObject* parent) : QObject(parent) {}

void PivotChartLink::setPivotGrid(PivotGrid* grid)
{
    // The connections run to the old grid's engine; left in place, it would go on refreshing this
    // chart.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_grid = grid;
    if (grid) {
        PivotEngine* e = grid->engine();
        m_connections.push_back(connect(e, &PivotEngine::dataChanged, this, &PivotChartLink::refresh));
        m_connections.push_back(connect(e, &PivotEngine::expansionChanged, this, &PivotChartLink::refresh));
    }
    refresh();
}

void PivotChartLink::setChartView(ChartView* chart)
{
    m_chart = chart;
    refresh();
}

namespace {

// the items shown without their children: leaves and collapsed items (the root when
// the axis has no fields)
std::vector<int> shownLeaves(const PivotEngine& e, PivotAxis axis)
{
    // Walks depth first from the root, so the result has the engine's sorted order; a root without
    // children gives the single entry 0.
    std::vector<int> out;
    std::function<void(int)> walk = [&](int id) {
        if (e.isExpandedParent(axis, id)) {
            for (int c : e.item(axis, id).children)
                walk(c);
        } else {
            out.push_back(id);
        }
    };
    walk(0);
    return out;
}

QString pathText(const PivotEngine& e, PivotAxis axis, int id)
{
    QStringList parts;
    // The loop stops before item 0, so the root adds no text: May under 2024 reads "2024 | May".
    for (int i = id; i > 0; i = e.item(axis, i).parent)
        parts.prepend(e.item(axis, i).text);
    return parts.join(QStringLiteral(" | "));
}

} // namespace

ChartData PivotChartLink::values() const
{
    ChartData data;
    if (!m_grid || !m_grid->engine()->hasData())
        return data;
    const PivotEngine& e = *m_grid->engine();
    const std::vector<int> rows = shownLeaves(e, PivotAxis::Rows);
    const std::vector<int> columns = shownLeaves(e, PivotAxis::Columns);
    const QList<PivotField*> dataFields = e.dataFields();
    for (int r : rows)
        data.categories << (r == 0 ? m_grid->rowGrandTotalCaption() : pathText(e, PivotAxis::Rows, r));
    for (int c : columns) {
        for (int d = 0; d < dataFields.size(); ++d) {
            ChartSeriesValues s;
            QStringList caption;
            if (c != 0)
                caption << pathText(e, PivotAxis::Columns, c);
            // With a single data field the column path names the series; with two, 2024 gives
            // "2024 | Sales" and "2024 | Cost".
            if (c == 0 || dataFields.size() > 1)
                caption << dataFields[d]->caption();
            s.caption = caption.join(QStringLiteral(" | "));
            for (int r : rows) {
                const QVariant v = e.cellValue(r, c, d);
                // An empty cell still adds a value, which keeps each series as long as the
                // category list.
                s.values.push_back(ado::Decimal::canConvert(v) ? ado::Decimal::fromVariant(v) : ado::Decimal());
            }
            data.series.push_back(std::move(s));
        }
    }
    return data;
}

void PivotChartLink::refresh()
{
    if (m_chart)
        m_chart->setValues(values());
}

} // namespace views
