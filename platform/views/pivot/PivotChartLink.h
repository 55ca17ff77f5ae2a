#pragma once
// Feeds a chart view with the cells a pivot grid shows: its row items as categories,
// its column items times its data fields as series; subtotals and grand totals are
// left out (an axis without fields stands as its one total). The chart follows every
// recalculation and every expanding or collapsing of the grid's items.
#include "views/ChartData.h"
#include <QObject>
#include <QPointer>

namespace views {

class ChartView;
class PivotGrid;

class PivotChartLink : public QObject {
    Q_OBJECT
public:
    explicit PivotChartLink(QObject* parent = nullptr);
    void setPivotGrid(PivotGrid* grid);
    PivotGrid* pivotGrid() const { return m_grid; }
    void setChartView(ChartView* chart);
    ChartView* chartView() const { return m_chart; }

    // the values as the chart gets them
    ChartData values() const;
    // hands the values to the chart now
    void refresh();

private:
    QPointer<PivotGrid> m_grid;
    QPointer<ChartView> m_chart;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace views
