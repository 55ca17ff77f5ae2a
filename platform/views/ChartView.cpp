/*
 * Shows a diagram with a toolbox for picking its kind, fed either by a data source or by values
 * handed over directly; setting one drops the other. Setters mostly just mark the values or the
 * look as dirty and queue a refresh. data() recomputes the values on demand and marks the look
 * dirty in turn, and refresh() then rebuilds the chart from them. Pictures are drawn from the same
 * values and look in a scene of their own, without touching the chart on screen.
 */
#include "ChartView.h"
#include "ChartView_p.h"
#include "ViewTexts.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include <QComboBox>
#include <QEvent>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QCursor>
#include <QVBoxLayout>

namespace views {

const std::vector<DiagramKind>& diagramKinds()
{
    // This order is also the order of the entries in the diagram selector.
    static const std::vector<DiagramKind> kinds{DiagramKind::Column,        DiagramKind::Bar,
                                                DiagramKind::Line,          DiagramKind::Area,
                                                DiagramKind::Pie,           DiagramKind::StackedColumn,
                                                DiagramKind::StackedBar,    DiagramKind::StackedArea,
                                                DiagramKind::None};
    return kinds;
}

const char* diagramKindKey(DiagramKind kind)
{
    switch (kind) {
    case DiagramKind::Column: return "Column diagram";
    case DiagramKind::Bar: return "Bar diagram";
    case DiagramKind::Line: return "Line diagram";
    case DiagramKind::Area: return "Area diagram";
    case DiagramKind::Pie: return "Pie diagram";
    case DiagramKind::StackedColumn: return "Stacked Columns diagram";
    case DiagramKind::StackedBar: return "Stacked Bars diagram";
    case DiagramKind::StackedArea: return "Stacked Area diagram";
    case DiagramKind::None: return "No diagram";
    }
    // Reached only for a number outside the enum, which a cast from an int can produce.
    return "No diagram";
}

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbox = new QWidget(this);
    m_toolbox->setObjectName(QStringLiteral("ToolBox"));
    auto* tools = new QHBoxLayout(m_toolbox);
    tools->setContentsMargins(6, 3, 6, 3);
    m_selectorLabel = new QLabel(m_toolbox);
    m_selectorLabel->setObjectName(QStringLiteral("DiagramSelectorLabel"));
    m_selector = new QComboBox(m_toolbox);
    m_selector->setObjectName(QStringLiteral("DiagramSelector"));
    m_selectorLabel->setBuddy(m_selector);
    // Entries start without text, which retranslate() fills in. The kind travels as item data, so
    // an entry is found by its kind and not by its row.
    for (DiagramKind k : diagramKinds())
        m_selector->addItem(QString(), int(k));
    m_customize = new QToolButton(m_toolbox);
    m_customize->setObjectName(QStringLiteral("CustomizeButton"));
    m_customize->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addWidget(m_selectorLabel);
    tools->addWidget(m_selector);
    tools->addSpacing(12);
    tools->addWidget(m_customize);
    tools->addStretch();
    layout->addWidget(m_toolbox);

    auto* chart = new QChart;
    m_chartView = new detail::InnerChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("ChartArea"));
    layout->addWidget(m_chartView, 1);

    // activated comes only from a choice by the user, not from setCurrentIndex, so
    // setDiagramKind() can update the selector without being called back.
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        setDiagramKind(DiagramKind(m_selector->itemData(index).toInt()));
    });
    connect(m_customize, &QToolButton::clicked, this, [this] { customize(); });
    // Has to come after the widgets are built: it sets their texts and selects the entry of the
    // current kind.
    retranslate();
}

ChartView::~ChartView()
{
    // The connections are cut while the members still exist. QObject's own destructor would cut
    // them only after the members are gone, and a signal arriving in between would run a lambda on
    // them.
    for (const auto& c : m_dataConnections)
        disconnect(c);
    disconnect(m_sourceConnection);
}

void ChartView::retranslate()
{
    m_selectorLabel->setText(text(area::Grid, "Diagram Selector"));
    for (int i = 0; i < m_selector->count(); ++i)
        m_selector->setItemText(i, text(area::Grid, diagramKindKey(DiagramKind(m_selector->itemData(i).toInt()))));
    m_selector->setCurrentIndex(m_selector->findData(int(m_kind)));
    m_customize->setText(text(area::Grid, "Customize Chart"));
}

void ChartView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- binding

void ChartView::setDataSource(ado::DataSource* source)
{
    // Without this the previous source could still rebind the view when its data set changes.
    disconnect(m_sourceConnection);
    m_source = source;
    m_fed = false;
    m_fedValues.clear();
    // When the source swaps its data set, the view follows without a new call of setDataSource().
    if (source)
        m_sourceConnection = connect(source, &ado::DataSource::dataSetChanged, this,
                                     [this](ado::DataSet* ds) { bindDataSet(ds); });
    bindDataSet(source ? source->dataSet() : nullptr);
}

ado::DataSource* ChartView::dataSource() const
{
    return m_source;
}

void ChartView::bindDataSet(ado::DataSet* dataSet)
{
    for (const auto& c : m_dataConnections)
        disconnect(c);
    m_dataConnections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // Each of these signals leads to a full recomputation later, not to an update of single
        // rows; a burst of them costs one pass, since they only set a flag.
        const auto changed = [this] { invalidateValues(); };
        m_dataConnections.push_back(connect(dataSet, &ado::DataSet::opened, this, changed));
        m_dataConnections.push_back(connect(dataSet, &ado::DataSet::closed, this, changed));
        m_dataConnections.push_back(connect(dataSet, &ado::DataSet::rowsReset, this, changed));
        m_dataConnections.push_back(connect(dataSet, &ado::DataSet::rowChanged, this, changed));
        m_dataConnections.push_back(connect(dataSet, &QObject::destroyed, this, changed));
    }
    // Also needed when the data set is null, so that the old diagram disappears.
    invalidateValues();
}

void ChartView::setCategoryField(const QString& fieldName, const QString& displayText)
{
    m_categoryField = fieldName;
    m_categoryText = displayText;
    invalidateValues();
}

void ChartView::setCategoryOrder(CategoryOrder order)
{
    m_order = order;
    invalidateValues();
}

// When required and missing from the rows, the category field leaves the chart empty; otherwise
// aggregateRows() would gather the rows in one unnamed category.
void ChartView::setCategoryFieldRequired(bool required)
{
    if (m_categoryRequired == required)
        return;
    m_categoryRequired = required;
    invalidateValues();
}

int ChartView::addSeries(const QString& caption, const QString& fieldName, Summary summary)
{
    m_seriesDefs.push_back({caption, fieldName, summary});
    invalidateValues();
    // The index is the position of the series in the aggregated data too, so it fits valueHint()
    // and setSeriesVisible() until clearSeries() is called.
    return int(m_seriesDefs.size()) - 1;
}

void ChartView::clearSeries()
{
    m_seriesDefs.clear();
    // The hidden flags go by index; left in place, they would hide new series that happen to take
    // the old positions.
    m_seriesHidden.clear();
    invalidateValues();
}

void ChartView::setValues(const ChartData& values)
{
    // The data set is unbound as well, so its later changes no longer dirty the values handed over
    // here.
    if (m_source) {
        disconnect(m_sourceConnection);
        m_source = nullptr;
        bindDataSet(nullptr);
    }
    m_fed = true;
    m_fedValues = values;
    invalidateValues();
}

const ChartData& ChartView::data()
{
    if (m_valuesDirty) {
        // The flag is cleared before valuesChanged goes out, so a receiver that calls data() gets
        // the finished values instead of starting another computation.
        m_valuesDirty = false;
        if (m_fed) {
            // Values handed over are taken as they are: the category order and the series
            // definitions apply only to a data set.
            m_data = m_fedValues;
        } else if (m_dataSet && m_dataSet->active()
                   && !(m_categoryRequired && m_dataSet->fieldIndex(m_categoryField) < 0)) {
            m_data = aggregateRows(*m_dataSet, m_categoryField, m_order, m_seriesDefs);
            ++m_computeCount;
        } else {
            m_data.clear();
        }
        // The values can be computed outside refresh(), for a hint or a picture; this flag makes
        // the next refresh rebuild the chart from them.
        m_lookDirty = true;
        Q_EMIT valuesChanged();
    }
    return m_data;
}

void ChartView::invalidateValues()
{
    m_valuesDirty = true;
    scheduleRefresh();
}

void ChartView::invalidateLook()
{
    m_lookDirty = true;
    scheduleRefresh();
}

// A view on screen follows its data at the next turn of the event loop (several
// changes in a row cost one computation); a hidden view waits until it shows.
void ChartView::scheduleRefresh()
{
    if (m_refreshQueued || !isVisible())
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a change made while it runs can queue another one.
        m_refreshQueued = false;
        // The view may have been hidden since the timer was set. The dirty flags then stay, and
        // showEvent() catches up.
        if (isVisible())
            refresh();
    });
}

void ChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshes at once instead of through the queue, so the view does not first appear with an
    // outdated chart.
    refresh();
}

void ChartView::refresh()
{
    // Must come before the look test, because new values set m_lookDirty.
    data();
    if (!m_lookDirty)
        return;
    m_lookDirty = false;
    QChart* chart = m_chartView->chart();
    detail::clearChart(chart);
    detail::ChartLook look{m_kind, m_title, m_legend, m_captions, valueCaptionStyle(m_kind), m_seriesHidden,
                           m_categoryText};
    detail::buildChart(chart, m_data, look, [this](int s, int c, bool on) { hoverHint(s, c, on); });
}

// ---------------------------------------------------------------- look

void ChartView::setDiagramKind(DiagramKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_selector->setCurrentIndex(m_selector->findData(int(kind)));
    invalidateLook();
    Q_EMIT diagramKindChanged(kind);
}

void ChartView::setTitle(const QString& title)
{
    m_title = title;
    invalidateLook();
}

void ChartView::setLegendPosition(LegendPosition position)
{
    m_legend = position;
    invalidateLook();
}

void ChartView::setValueHints(bool on)
{
    // Nothing is redrawn: hoverHint() reads the flag at the moment the pointer enters a value.
    m_valueHints = on;
}

void ChartView::setValueCaptionsVisible(bool on)
{
    m_captions = on;
    invalidateLook();
}

ValueCaptionStyle ChartView::valueCaptionStyle(DiagramKind kind) const
{
    auto it = m_captionStyles.constFind(int(kind));
    if (it != m_captionStyles.constEnd())
        return it.value();
    // A kind without a style of its own follows the widget's font, read anew at each build.
    return ValueCaptionStyle{font(), Qt::black};
}

void ChartView::setValueCaptionStyle(DiagramKind kind, const ValueCaptionStyle& style)
{
    m_captionStyles.insert(int(kind), style);
    invalidateLook();
}

void ChartView::setValueCaptionStyleOfAllDiagrams(const ValueCaptionStyle& style)
{
    for (DiagramKind k : diagramKinds())
        if (k != DiagramKind::None)
            m_captionStyles.insert(int(k), style);
    invalidateLook();
}

bool ChartView::isSeriesVisible(int series) const
{
    // An index without a flag, negative ones included, counts as visible.
    return !(series >= 0 && size_t(series) < m_seriesHidden.size() && m_seriesHidden[size_t(series)]);
}

void ChartView::setSeriesVisible(int series, bool visible)
{
    if (series < 0)
        return;
    // The list grows on demand, so a series can be hidden before it is added. Hiding series 2 on
    // an empty list gives {false, false, true}.
    if (size_t(series) >= m_seriesHidden.size())
        m_seriesHidden.resize(size_t(series) + 1, false);
    m_seriesHidden[size_t(series)] = !visible;
    invalidateLook();
}

bool ChartView::toolboxVisible() const
{
    // isHidden() reports the toolbox's own setting; isVisible() would also be false as long as the
    // window around it is not shown.
    return !m_toolbox->isHidden();
}

void ChartView::setToolboxVisible(bool visible)
{
    m_toolbox->setVisible(visible);
}

void ChartView::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
}

// ---------------------------------------------------------------- hints

QString ChartView::valueHint(int series, int category)
{
    const ChartData& d = data();
    if (series < 0 || size_t(series) >= d.series.size() || category < 0 || category >= d.categories.size())
        return {};
    const ChartSeriesValues& s = d.series[size_t(series)];
    if (!s.hasValues)
        return {};
    // the three "%s" take the series, the category and the value, in this order
    QString hint = text(area::Grid, "%s for %s is %s");
    const QString parts[] = {s.caption, d.categories[category], s.values[size_t(category)].toString()};
    int from = 0;
    for (const QString& part : parts) {
        const int at = hint.indexOf(QLatin1String("%s"), from);
        // A translation with fewer placeholders simply leaves out the remaining parts.
        if (at < 0)
            break;
        hint.replace(at, 2, part);
        // The search goes on behind the inserted part, so a "%s" inside a caption is not taken for
        // a placeholder. With "Sales", "May" and 5 the untranslated text becomes "Sales for May is
        // 5"; after the first step the search resumes at 5.
        from = at + int(part.size());
    }
    return hint;
}

void ChartView::hoverHint(int series, int category, bool entered)
{
    if (!m_valueHints)
        return;
    // shown as typed: "<qt>" makes the tool tip take the escaped text as it stands
    if (entered)
        QToolTip::showText(QCursor::pos(), QStringLiteral("<qt>") + valueHint(series, category).toHtmlEscaped(),
                           m_chartView);
    else
        QToolTip::hideText();
}

// ---------------------------------------------------------------- pictures

QSize ChartView::pictureSize() const
{
    // A view that is not on screen may never have been laid out, so its current size says nothing
    // and a fixed one is used.
    if (isVisible() && m_chartView->width() > 0 && m_chartView->height() > 0)
        return m_chartView->size();
    return {640, 480};
}

void ChartView::render(QPainter* painter, const QRectF& target)
{
    // Taking the values through data() makes the picture current even while a refresh of the
    // screen is still queued.
    const ChartData& values = data();
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);   // the scene owns it
    detail::ChartLook look{m_kind, m_title, m_legend, m_captions, valueCaptionStyle(m_kind), m_seriesHidden,
                           m_categoryText};
    // An empty callback: nobody hovers over a picture.
    detail::buildChart(chart, values, look, {});
    // The chart is laid out at the target's size from the origin, and rendering then only moves
    // it. A target of 300 by 200 at (50, 20) gets a chart laid out for 300 by 200, not a scaled
    // one.
    const QRectF area(QPointF(0, 0), target.size());
    chart->setGeometry(area);
    scene.setSceneRect(area);
    scene.render(painter, target, area);
}

QImage ChartView::image(const QSize& size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the ground has to be filled before drawing.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter has to release the image before it is handed out.
    painter.end();
    return picture;
}

// ---------------------------------------------------------------- the whole form

int applyValueCaptionStyle(QWidget* form, const ValueCaptionStyle& style)
{
    int styled = 0;
    if (!form)
        return styled;
    // The search is recursive and takes in hidden views, such as those of a chart grid's inactive
    // levels. The form itself is not among the results, even if it is a chart view.
    const QList<ChartView*> charts = form->findChildren<ChartView*>();
    for (ChartView* chart : charts) {
        try {
            chart->setValueCaptionStyleOfAllDiagrams(style);
            // Counted only after the call has returned, so a view that threw is not included in
            // the result.
            ++styled;
        } catch (...) {
            // one view that refuses does not keep the others from their style
        }
    }
    return styled;
}

} // namespace views
