#pragma once
// A column of a table view: its field binding, caption, width, visibility, editor,
// sorting, grouping and footer summary.
#include "GridTypes.h"
#include <QObject>

namespace grid {

class TableView;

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

    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);      // sorts the view by this column alone
    int groupIndex() const { return m_groupIndex; }       // -1: not grouped
    void setGroupIndex(int index);
    bool sortingAllowed() const { return m_sorting; }
    void setSortingAllowed(bool on) { m_sorting = on; }

Q_SIGNALS:
    void changed();

private:
    friend class TableView;
    // what changed, for the view (TableView::columnChanged)
    enum Change { ChangeBinding = 1, ChangeCaption, ChangeWidth, ChangeVisible, ChangeBand, ChangeEditor,
                  ChangeSummary, ChangeAlignment };
    explicit Column(TableView* view);
    void notify(Change what);

    TableView* m_view;
    QString m_fieldName;
    QString m_caption;
    bool m_captionSet = false;
    QString m_alternateCaption;
    int m_width = 100;
    bool m_visible = true;
    bool m_customizable = true;
    int m_band = -1;
    bool m_readOnly = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    EditorProperties m_editor;
    SummaryKind m_summary = SummaryKind::None;
    QString m_footerFormat;
    SortOrder m_sortOrder = SortOrder::None;
    int m_groupIndex = -1;
    bool m_sorting = true;
};

} // namespace grid
