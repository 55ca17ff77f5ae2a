#pragma once
// A chart view: the rows of a dataset (through its data source) reduced to one value
// per category and series, drawn as one of the diagram kinds; or values handed over
// ready by code (the chart of a pivot grid). A toolbox above the chart lets the user
// switch the diagram kind and customize the chart (series shown, legend, title,
// value hints). The view computes its values only while it is shown or when a
// picture of it is asked for, so that many views bound to one list cost nothing
// until one of them shows.
#include "ChartData.h"
#include <QColor>
#include <QFont>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
#include <QMenu>
class QPainter;
class QToolButton;

namespace ado { class DataSet; class DataSource; }

namespace views {

namespace detail { class InnerChartView; }

enum class DiagramKind {
    Column,          // vertical bars
    Bar,             // horizontal bars
    Line,
    Area,
    Pie,             // one pie per series
    StackedColumn,
    StackedBar,
    StackedArea,
    None,            // no diagram
};

// all kinds in the order the diagram selector offers them
const std::vector<DiagramKind>& diagramKinds();
// the English key of a kind's name in the "grid" area ("Column diagram", ...)
const char* diagramKindKey(DiagramKind kind);

enum class LegendPosition { Default, Top, Bottom, Left, Right, None };

// The font and colour of the value captions of a diagram.
struct ValueCaptionStyle {
    QFont font;
    QColor color = Qt::black;
    bool operator==(const ValueCaptionStyle& o) const { return font == o.font && color == o.color; }
};

class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    ~ChartView() override;

    // --- data: a dataset's rows through its data source ---
    void setDataSource(ado::DataSource* source);     // null unbinds
    ado::DataSource* dataSource() const;
    void setCategoryField(const QString& fieldName, const QString& displayText = QString());
    QString categoryField() const { return m_categoryField; }
    QString categoryDisplayText() const { return m_categoryText; }
    void setCategoryOrder(CategoryOrder order);
    // With this on, rows without the category field give an empty chart (instead of
    // one empty category holding every row).
    void setCategoryFieldRequired(bool required);
    bool categoryFieldRequired() const { return m_categoryRequired; }
    CategoryOrder categoryOrder() const { return m_order; }
    int addSeries(const QString& caption, const QString& fieldName, Summary summary);
    void clearSeries();
    const std::vector<ChartSeriesDef>& seriesDefs() const { return m_seriesDefs; }

    // --- data handed over by code (replaces any binding until a source is bound again) ---
    void setValues(const ChartData& values);

    // The values as drawn: computed now when the binding or the rows changed since.
    const ChartData& data();
    // how many times the view has reduced rows (each costs one walk of the dataset)
    int computeCount() const { return m_computeCount; }

    // --- look ---
    DiagramKind diagramKind() const { return m_kind; }
    void setDiagramKind(DiagramKind kind);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    LegendPosition legendPosition() const { return m_legend; }
    void setLegendPosition(LegendPosition position);
    bool valueHints() const { return m_valueHints; }
    void setValueHints(bool on);
    bool valueCaptionsVisible() const { return m_captions; }
    void setValueCaptionsVisible(bool on);
    // the value captions' style of one diagram kind, or of all eight kinds at once
    ValueCaptionStyle valueCaptionStyle(DiagramKind kind) const;
    void setValueCaptionStyle(DiagramKind kind, const ValueCaptionStyle& style);
    void setValueCaptionStyleOfAllDiagrams(const ValueCaptionStyle& style);
    bool isSeriesVisible(int series) const;
    void setSeriesVisible(int series, bool visible);
    bool toolboxVisible() const;
    void setToolboxVisible(bool visible);

    // The hint of one value: "%s for %s is %s" with the series caption, the category
    // and the value.
    QString valueHint(int series, int category);

    // The caller's pop-up menu, shown on a right click over the chart (not owned).
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return m_contextMenu; }

    // Draws the chart into `target` (computing the values first when needed); works
    // whether or not the view was ever shown.
    void render(QPainter* painter, const QRectF& target);
    QImage image(const QSize& size);
    // the size a picture of the chart has: the chart's size on screen while it is
    // shown, 640 x 480 otherwise
    QSize pictureSize() const;

    // the toolbox's controls
    QComboBox* diagramSelector() const { return m_selector; }
    QToolButton* customizeButton() const { return m_customize; }
    // opens the customize dialog (modal)
    void customize();

Q_SIGNALS:
    // the mouse moved over the chart with no button held (position in the view)
    void mouseMoved(const QPoint& position);
    void diagramKindChanged(views::DiagramKind kind);
    // the values were computed again
    void valuesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class detail::InnerChartView;
    void bindDataSet(ado::DataSet* dataSet);
    void invalidateValues();
    void invalidateLook();
    void scheduleRefresh();
    void refresh();
    void retranslate();
    void hoverHint(int series, int category, bool entered);

    QPointer<ado::DataSource> m_source;
    QPointer<ado::DataSet> m_dataSet;
    std::vector<QMetaObject::Connection> m_dataConnections;
    QMetaObject::Connection m_sourceConnection;
    QString m_categoryField;
    QString m_categoryText;
    CategoryOrder m_order = CategoryOrder::FirstAppearance;
    bool m_categoryRequired = false;
    std::vector<ChartSeriesDef> m_seriesDefs;
    bool m_fed = false;
    ChartData m_fedValues;

    ChartData m_data;
    bool m_valuesDirty = true;
    bool m_lookDirty = true;
    bool m_refreshQueued = false;
    int m_computeCount = 0;

    DiagramKind m_kind = DiagramKind::Column;
    QString m_title;
    LegendPosition m_legend = LegendPosition::Default;
    bool m_valueHints = true;
    bool m_captions = false;
    QMap<int, ValueCaptionStyle> m_captionStyles;   // by DiagramKind
    std::vector<bool> m_seriesHidden;

    QWidget* m_toolbox = nullptr;
    QLabel* m_selectorLabel = nullptr;
    QComboBox* m_selector = nullptr;
    QToolButton* m_customize = nullptr;
    detail::InnerChartView* m_chartView = nullptr;
    QPointer<QMenu> m_contextMenu;
};

// Gives every chart view inside `form` (shown or not) one value-caption style on all
// eight diagram kinds. A view that refuses is passed over; the others still get it.
// Returns the number of views styled.
int applyValueCaptionStyle(QWidget* form, const ValueCaptionStyle& style);

} // namespace views
