// Turning values into a Qt Charts chart: one routine for every diagram kind, used
// for the chart on screen and for pictures of it.
#include "ChartView_p.h"
#include "ViewTexts.h"
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QLegend>
#include <QMenu>
#include <QSet>
#include <QMouseEvent>
#include <cmath>

namespace views::detail {

namespace {

// Picks the kinds that buildChart draws with one bar series holding a bar set per drawn series.
// Pies are dealt with before this is asked, so what it turns down there is a line or an area.
bool isBarKind(DiagramKind k)
{
    return k == DiagramKind::Column || k == DiagramKind::Bar || k == DiagramKind::StackedColumn
        || k == DiagramKind::StackedBar;
}

bool isHorizontal(DiagramKind k) { return k == DiagramKind::Bar || k == DiagramKind::StackedBar; }

// the series that are drawn: shown by the look and with values
std::vector<int> drawnSeries(const ChartData& data, const ChartLook& look)
{
    std::vector<int> out;
    for (int s = 0; s < int(data.series.size()); ++s) {
        // The hidden flags may be shorter than the series list, and a series past their end counts
        // as shown. With flags {false, true} and three series that have values, series 0 and 2 are
        // drawn.
        const bool hidden = size_t(s) < look.seriesHidden.size() && look.seriesHidden[size_t(s)];
        if (!hidden && data.series[size_t(s)].hasValues)
            out.push_back(s);
    }
    return out;
}

QAbstractBarSeries* newBarSeries(DiagramKind k)
{
    switch (k) {
    case DiagramKind::Bar: return new QHorizontalBarSeries;
    case DiagramKind::StackedColumn: return new QStackedBarSeries;
    case DiagramKind::StackedBar: return new QHorizontalStackedBarSeries;
    default: return new QBarSeries;
    }
}

// a value axis that starts at zero (or below, for negative values) with round ticks
QValueAxis* valueAxis(double low, double high, bool wholeNumbers)
{
    auto* axis = new QValueAxis;
    // Stretches the range to take in zero: 5 to 20 becomes 0 to 20, and -8 to -3 becomes -8 to 0.
    if (low > 0)
        low = 0;
    if (high < 0)
        high = 0;
    // An axis needs some extent, so a chart whose values are all zero gets 0 to 1.
    if (high - low < 1e-9)
        high = low + 1;
    axis->setRange(low, high);
    // Works on the range already set and widens it to round limits, so it has to follow setRange.
    axis->applyNiceNumbers();
    axis->setLabelFormat(wholeNumbers ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    return axis;
}

void styleLabels(QAbstractBarSeries* series, QBarSet* set, const ChartLook& look)
{
    if (!look.captions)
        return;
    // Visibility, format and position belong to the whole bar series, while font and colour belong
    // to each set. Calling this once per set therefore repeats the first three without harm.
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    set->setLabelFont(look.captionStyle.font);
    set->setLabelColor(look.captionStyle.color);
}

void styleLabels(QXYSeries* series, const ChartLook& look)
{
    if (!look.captions)
        return;
    series->setPointLabelsVisible(true);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series->setPointLabelsFont(look.captionStyle.font);
    series->setPointLabelsColor(look.captionStyle.color);
}

// Qt Charts reads its texts as rich text: ours (another user's category values,
// captions, titles) are shown as typed.
QString plain(const QString& text)
{
    return text.toHtmlEscaped();
}

// The category axis drops repeated texts; two categories that read alike (NULL and
// an empty text) keep their own place by an invisible difference.
QStringList axisLabels(const QStringList& categories)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& c : categories) {
        // Labels are compared after escaping, as the axis will receive them. Three empty
        // categories become an empty label, one with a single zero-width space and one with two,
        // so label positions still match category indexes.
        QString label = plain(c);
        while (seen.contains(label))
            label += QChar(0x200B);
        seen.insert(label);
        out.append(label);
    }
    return out;
}

} // namespace

// Removing the series also deletes them, but removeAxis hands ownership back to the caller, hence
// the explicit delete. The loop runs over a copy of the axis list, since the chart's own list
// shrinks meanwhile.
void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    const QList<QAbstractAxis*> axes = chart->axes();
    for (QAbstractAxis* axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// Sets title and legend first, then measures the values, then takes one of three branches: pies,
// bars, or lines and areas. Each drawn series must hold a value for every category, as values are
// indexed by category without a check. The hover handler gets the index of the series in `data`,
// not its place among the drawn ones, so hiding a series does not shift the others.
void buildChart(QChart* chart, const ChartData& data, const ChartLook& look, const HoverHandler& onHover)
{
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(plain(look.title));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(11);
    chart->setTitleFont(titleFont);

    QLegend* legend = chart->legend();
    switch (look.legend) {
    case LegendPosition::None: legend->hide(); break;
    case LegendPosition::Top: legend->show(); legend->setAlignment(Qt::AlignTop); break;
    case LegendPosition::Bottom: legend->show(); legend->setAlignment(Qt::AlignBottom); break;
    case LegendPosition::Left: legend->show(); legend->setAlignment(Qt::AlignLeft); break;
    case LegendPosition::Default:
    case LegendPosition::Right: legend->show(); legend->setAlignment(Qt::AlignRight); break;
    }

    const std::vector<int> drawn = drawnSeries(data, look);
    // With nothing to draw the chart keeps its title and legend settings but gets no series and no
    // axes.
    if (look.kind == DiagramKind::None || drawn.empty() || data.categories.isEmpty())
        return;
    const int categories = int(data.categories.size());

    // the range of the values and whether they are whole numbers
    double low = 0, high = 0;
    bool whole = true;
    std::vector<double> stackUp(size_t(categories), 0.0), stackDown(size_t(categories), 0.0);
    const bool stacked = look.kind == DiagramKind::StackedColumn || look.kind == DiagramKind::StackedBar
        || look.kind == DiagramKind::StackedArea;
    for (int s : drawn) {
        for (int c = 0; c < categories; ++c) {
            const ado::Decimal& d = data.series[size_t(s)].values[size_t(c)];
            const double v = d.toDouble();
            if (d.rounded(0) != d)
                whole = false;
            // Stacked kinds are measured by their sums per category, with positive and negative
            // values summed apart. Values 5, -3 and 4 in one category give 9 upwards and -3
            // downwards, so the axis must cover -3 to 9 although no single value exceeds 5.
            if (stacked) {
                (v >= 0 ? stackUp : stackDown)[size_t(c)] += v;
                low = std::min(low, stackDown[size_t(c)]);
                high = std::max(high, stackUp[size_t(c)]);
            } else {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }

    if (look.kind == DiagramKind::Pie) {
        const int pies = int(drawn.size());
        for (int i = 0; i < pies; ++i) {
            const int s = drawn[size_t(i)];
            auto* pie = new QPieSeries;
            pie->setName(plain(data.series[size_t(s)].caption));
            // Shares the width evenly among the pies: a single pie is centred at 0.5 with size
            // 0.8, while two stand at 0.25 and 0.75 with size 0.45.
            pie->setHorizontalPosition((i + 0.5) / pies);
            pie->setPieSize(std::min(0.8, 0.9 / pies));
            for (int c = 0; c < categories; ++c) {
                const ado::Decimal& d = data.series[size_t(s)].values[size_t(c)];
                // A slice cannot show a negative amount, so it is drawn as zero. The slice is
                // still added, which keeps slice positions equal to category indexes for the
                // legend markers below, and a caption still shows the real value.
                QPieSlice* slice = pie->append(plain(data.categories[c]), std::max(0.0, d.toDouble()));
                if (look.captions) {
                    slice->setLabel(d.toString());
                    slice->setLabelVisible(true);
                    slice->setLabelFont(look.captionStyle.font);
                    slice->setLabelColor(look.captionStyle.color);
                }
                if (onHover)
                    QObject::connect(slice, &QPieSlice::hovered, chart,
                                     [onHover, s, c](bool on) { onHover(s, c, on); });
            }
            // The legend makes its markers when the series joins the chart, so they can be looked
            // up and relabelled only after this call.
            chart->addSeries(pie);
            // the categories once in the legend, not once per pie (the slices may carry
            // their values as labels)
            const QList<QLegendMarker*> markers = legend->markers(pie);
            for (int c = 0; c < markers.size() && c < categories; ++c) {
                markers[c]->setLabel(plain(data.categories[c]));
                markers[c]->setVisible(i == 0);
            }
        }
        return;
    }

    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(axisLabels(data.categories));
    categoryAxis->setTitleText(plain(look.categoryText));
    QValueAxis* values = valueAxis(low, high, whole);
    const bool horizontal = isHorizontal(look.kind);
    // Horizontal bars swap the sides of the two axes. Both axes must be in the chart before a
    // series can be attached to them.
    chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);

    if (isBarKind(look.kind)) {
        QAbstractBarSeries* bars = newBarSeries(look.kind);
        for (int s : drawn) {
            auto* set = new QBarSet(plain(data.series[size_t(s)].caption));
            for (int c = 0; c < categories; ++c)
                set->append(data.series[size_t(s)].values[size_t(c)].toDouble());
            styleLabels(bars, set, look);
            // The bar set reports the hover state first and the category second, so the arguments
            // are put into the handler's order here. The handler is captured by value because the
            // connection outlives this call.
            if (onHover)
                QObject::connect(set, &QBarSet::hovered, chart,
                                 [onHover, s](bool on, int c) { onHover(s, c, on); });
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(categoryAxis);
        bars->attachAxis(values);
        return;
    }

    // lines and areas: one point per category at x = its index
    std::vector<double> below(size_t(categories), 0.0);
    // `below` carries the running total per category from one series to the next, so the order of
    // the drawn series is the order of stacking.
    for (int s : drawn) {
        const auto& series = data.series[size_t(s)];
        auto* upper = new QLineSeries;
        upper->setName(plain(series.caption));
        // a stacked area lies on the one below it; the lowest lies on the axis
        QLineSeries* lower = nullptr;
        if (look.kind == DiagramKind::StackedArea && s != drawn.front())
            lower = new QLineSeries;
        for (int c = 0; c < categories; ++c) {
            const double v = series.values[size_t(c)].toDouble();
            if (look.kind == DiagramKind::StackedArea) {
                // The lower edge is taken before the value is added and the upper edge after it.
                // With values 3 and 4 in one category, the first area spans 0 to 3 and the second
                // 3 to 7.
                if (lower)
                    lower->append(c, below[size_t(c)]);
                below[size_t(c)] += v;
                upper->append(c, below[size_t(c)]);
            } else {
                upper->append(c, v);
            }
        }
        // Only a line reports hovering through its points. The area branch connects the area
        // series itself and clears this, so that the connection at the end of the loop is skipped.
        QXYSeries* hoverSource = upper;
        if (look.kind == DiagramKind::Line) {
            upper->setPointsVisible(true);
            styleLabels(upper, look);
            chart->addSeries(upper);
            upper->attachAxis(categoryAxis);
            upper->attachAxis(values);
        } else {
            auto* area = new QAreaSeries(upper, lower);
            area->setName(plain(series.caption));
            if (look.captions) {
                area->setPointLabelsVisible(true);
                area->setPointLabelsFormat(QStringLiteral("@yPoint"));
                area->setPointLabelsFont(look.captionStyle.font);
                area->setPointLabelsColor(look.captionStyle.color);
            }
            chart->addSeries(area);
            if (look.kind == DiagramKind::Area)
                area->setOpacity(0.75);   // areas drawn over each other stay readable
            area->attachAxis(categoryAxis);
            area->attachAxis(values);
            if (onHover)
                QObject::connect(area, &QAreaSeries::hovered, chart, [onHover, s](const QPointF& p, bool on) {
                    // The mouse can be anywhere between two points, so the nearest category is
                    // taken: x = 1.4 gives category 1 and x = 1.6 gives category 2.
                    onHover(s, int(std::lround(p.x())), on);
                });
            hoverSource = nullptr;
        }
        if (onHover && hoverSource)
            QObject::connect(hoverSource, &QXYSeries::hovered, chart, [onHover, s](const QPointF& p, bool on) {
                onHover(s, int(std::lround(p.x())), on);
            });
    }
}

InnerChartView::InnerChartView(QChart* chart, ChartView* owner) : QChartView(chart, owner), m_owner(owner)
{
    // Without tracking, move events arrive only while a button is held, and mouseMoved is meant
    // for the opposite case. The viewport is the widget that receives the mouse, so it needs the
    // setting as well.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
}

void InnerChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The position is translated into the owner's coordinates, since listeners know only the outer
    // view. The base class gets the event in either case, because the hover signals of the series
    // depend on it.
    if (event->buttons() == Qt::NoButton)
        Q_EMIT m_owner->mouseMoved(mapTo(m_owner, event->position().toPoint()));
    QChartView::mouseMoveEvent(event);
}

void InnerChartView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once and the menu stays open by itself. When the owner has no menu, the
    // event takes its default course.
    if (QMenu* menu = m_owner->contextMenu()) {
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    QChartView::contextMenuEvent(event);
}

} // namespace views::detail
