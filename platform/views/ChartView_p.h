#pragma once
// Inside the chart view: the Qt Charts view it draws on screen, and the one routine
// that turns values and a look into a chart (on screen and for pictures alike).
#include "ChartView.h"
#include <QtCharts/QChartView>
#include <functional>

namespace views::detail {

struct ChartLook {
    DiagramKind kind = DiagramKind::Column;
    QString title;
    LegendPosition legend = LegendPosition::Default;
    bool captions = false;
    ValueCaptionStyle captionStyle;
    std::vector<bool> seriesHidden;
    QString categoryText;   // caption of the category axis
};

// (series index, category index, entered)
using HoverHandler = std::function<void(int, int, bool)>;

// Removes every series and axis of `chart`.
void clearChart(QChart* chart);
// Puts the values into an empty chart as the look says.
void buildChart(QChart* chart, const ChartData& data, const ChartLook& look, const HoverHandler& onHover);

class InnerChartView : public QChartView {
public:
    InnerChartView(QChart* chart, ChartView* owner);
protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
private:
    ChartView* m_owner;
};

} // namespace views::detail
