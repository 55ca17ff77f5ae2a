/*
 * Stores a column's settings and reports changes to its table view. The notifying setters store
 * the value first and then call notify(), which informs the view before it emits changed().
 * Sorting and grouping run the other way: the column asks the view to do them.
 */
#include "Column.h"
#include "TableView.h"

namespace grid {

Column::Column(TableView* view) : QObject(view), m_view(view) {}

// A column without a view has no position and gives -1.
int Column::index() const { return m_view ? m_view->columns().indexOf(const_cast<Column*>(this)) : -1; }

void Column::notify(Change what)
{
    if (m_view)
        m_view->columnChanged(this, what);
    Q_EMIT changed();
}

void Column::setFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    notify(ChangeBinding);
}

void Column::setCaption(const QString& caption)
{
    // The first empty caption equals the stored text but must still count, because m_captionSet
    // switches headerText() away from the field name.
    if (caption == m_caption && m_captionSet)
        return;
    m_caption = caption;
    m_captionSet = true;
    notify(ChangeCaption);
}

void Column::setWidth(int width)
{
    // Negative widths become 0, so -5 on a column already 0 wide changes nothing and notifies
    // nobody.
    width = std::max(width, 0);
    if (width == m_width)
        return;
    m_width = width;
    notify(ChangeWidth);
}

void Column::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    notify(ChangeVisible);
}

void Column::setBand(int band)
{
    if (band == m_band)
        return;
    m_band = band;
    notify(ChangeBand);
}

void Column::setReadOnly(bool on)
{
    m_readOnly = on;
    notify(ChangeEditor);
}

void Column::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    notify(ChangeAlignment);
}

void Column::setSizingAllowed(bool on)
{
    m_sizing = on;
    notify(ChangeOptions);
}

void Column::setFilteringAllowed(bool on)
{
    m_filtering = on;
    notify(ChangeOptions);
}

void Column::setEditor(const EditorProperties& editor)
{
    m_editor = editor;
    notify(ChangeEditor);
}

void Column::setFooterSummary(SummaryKind kind)
{
    if (kind == m_summary)
        return;
    m_summary = kind;
    notify(ChangeSummary);
}

void Column::setFooterFormat(const QString& format)
{
    m_footerFormat = format;
    notify(ChangeSummary);
}

void Column::setGroupSummary(SummaryKind kind)
{
    if (kind == m_groupSummary)
        return;
    m_groupSummary = kind;
    notify(ChangeSummary);
}

void Column::setGroupSummaryFormat(const QString& format)
{
    m_groupSummaryFormat = format;
    notify(ChangeSummary);
}

void Column::setSortOrder(SortOrder order)
{
    // Without a view the order is just stored, with no notification.
    if (m_view)
        m_view->sortBy(this, order);
    else
        m_sortOrder = order;
}

void Column::setGroupIndex(int index)
{
    if (!m_view)
        return;
    // A negative index, such as -1, takes the column out of the grouping.
    if (index < 0)
        m_view->ungroup(this);
    else
        m_view->groupBy(this, index);
}

} // namespace grid
