#pragma once
// A column of a table view: its field binding, caption, width, visibility, editor,
// sorting, grouping, footer summary and group summary.
#include "GridTypes.h"
#include <QBrush>
#include <QObject>
#include <QRect>
#include <functional>

class QPainter;

namespace grid {

class TableView;

// A data cell the program draws itself (Column::OnCustomDraw).
struct CellPaint {
    int record = -1;
    QPainter* painter = nullptr;
    QRect bounds;            // the whole cell
    QRect contentBounds;     // inside the cell's border
    QBrush background;       // the cell's own background as the grid fills it (selection and row colours)
    bool done = false;       // set by the handler: the grid draws nothing of its own for the cell
};

class Column : public QObject {
    Q_OBJECT
public:
    TableView* view() const { return m_view; }
    int index() const;                 // position in view()->columns()
    int visualIndex() const;           // display position among all columns

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);   // field of the dataset, case-insensitive
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // the header's text: the caption once one was set (even an empty one), else the field name
    QString headerText() const { return m_captionSet ? m_caption : m_fieldName; }
    // the name of a column whose caption is blank (" ", "" or "::"), where the column
    // must be named in words (the search windows' list of columns)
    QString alternateCaption() const { return m_alternateCaption; }
    void setAlternateCaption(const QString& caption) { m_alternateCaption = caption; }
    // the header's hint (tooltip); empty: none
    QString hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    int width() const { return m_width; }
    void setWidth(int width);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool customizable() const { return m_customizable; }   // offered in the column chooser
    void setCustomizable(bool on) { m_customizable = on; }
    int band() const { return m_band; }                     // banded views: -1 = none
    void setBand(int band);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    const EditorProperties& editor() const { return m_editor; }
    void setEditor(const EditorProperties& editor);
    EditorKind editorKind() const { return m_editor.kind; }

    SummaryKind footerSummary() const { return m_summary; }
    void setFooterSummary(SummaryKind kind);
    // footer text pattern, "%1" = the value ("Сумма: %1"); empty: the value alone
    QString footerFormat() const { return m_footerFormat; }
    void setFooterFormat(const QString& format);
    // The summary of the column over each group's rows, shown in the group rows while
    // the view is grouped (any column, shown or not); the text pattern as the footer's
    SummaryKind groupSummary() const { return m_groupSummary; }
    void setGroupSummary(SummaryKind kind);
    QString groupSummaryFormat() const { return m_groupSummaryFormat; }
    void setGroupSummaryFormat(const QString& format);

    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);      // sorts the view by this column alone
    int groupIndex() const { return m_groupIndex; }       // -1: not grouped
    void setGroupIndex(int index);
    bool sortingAllowed() const { return m_sorting; }
    void setSortingAllowed(bool on) { m_sorting = on; }
    // the user may change the width (dragging the header's edge, best fit); a column
    // that may not keeps its own width when the view fits its columns to its width
    bool sizingAllowed() const { return m_sizing; }
    void setSizingAllowed(bool on);
    // the column is offered for filtering (header menu, filter row, filter builder)
    bool filteringAllowed() const { return m_filtering; }
    void setFilteringAllowed(bool on);

    // The program's drawing of the column's data cells; a handler that sets `done`
    // draws the cell itself, otherwise the grid draws it as usual.
    std::function<void(Column* column, CellPaint& cell)> OnCustomDraw;
    // The program's text of a data cell: gets the text the column would show for the
    // record and may change it (the value stays as it is).
    std::function<void(Column* column, int record, QString& text)> OnGetDisplayText;
    // The program's text of a footer or group summary value of the column (before the
    // summary's pattern is applied): gets the grid's text and may change it.
    std::function<void(Column* column, const QVariant& value, QString& text)> OnGetSummaryText;
    // What an export writes for a data cell the program draws or words itself (a flag's
    // picture, a number shown in words); without it the export writes the value.
    std::function<QVariant(Column* column, int record)> OnExportValue;

Q_SIGNALS:
    void changed();

private:
    friend class TableView;
    // what changed, for the view (TableView::columnChanged)
    enum Change { ChangeBinding = 1, ChangeCaption, ChangeWidth, ChangeVisible, ChangeBand, ChangeEditor,
                  ChangeSummary, ChangeAlignment, ChangeOptions };
    explicit Column(TableView* view);
    void notify(Change what);

    TableView* m_view;
    QString m_fieldName;
    QString m_caption;
    bool m_captionSet = false;
    QString m_alternateCaption;
    QString m_hint;
    int m_width = 100;
    bool m_visible = true;
    bool m_customizable = true;
    int m_band = -1;
    bool m_readOnly = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    EditorProperties m_editor;
    SummaryKind m_summary = SummaryKind::None;
    QString m_footerFormat;
    SummaryKind m_groupSummary = SummaryKind::None;
    QString m_groupSummaryFormat;
    SortOrder m_sortOrder = SortOrder::None;
    int m_groupIndex = -1;
    bool m_sorting = true;
    bool m_sizing = true;
    bool m_filtering = true;
};

} // namespace grid
