// Table views: the column header (its bands, the sort indicator, the drop on the
// group-by panel), the header's menu and column chooser, and the banded view.
#include "TableView.h"
#include "TableView_p.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace grid {

namespace detail {

// ====================================================================== BandHeader

BandHeader::BandHeader(TableView* view) : QHeaderView(Qt::Horizontal), m_view(view)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSortIndicatorShown(true);
    // Section -1 means that no column carries the sort arrow.
    setSortIndicator(-1, Qt::AscendingOrder);
    setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Returns 0 for a view that is not banded, has no bands or hides their headers. Painting, the size
// hint and the mouse handling use this as the offset of the captions, so they need no case of
// their own for plain views.
int BandHeader::bandHeight() const
{
    auto* banded = qobject_cast<BandedTableView*>(m_view);
    if (!banded || banded->bandCount() == 0 || !banded->bandHeadersVisible())
        return 0;
    return fontMetrics().height() + 10;
}

QSize BandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Three strips are stacked: bands on top, captions in the middle, the filter row below. With a
    // font height of 16 and a base hint of at most 26, that is 26 + 26 + 24 = 76.
    s.setHeight(std::max(s.height(), fontMetrics().height() + 10) + bandHeight() + filterRowHeight());
    return s;
}

void BandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base class paints a caption into the middle strip alone, leaving the top for the bands
    // and the bottom for the filter row, both drawn later by paintEvent().
    QRect r = rect;
    r.setTop(rect.top() + bandHeight());
    r.setBottom(rect.bottom() - filterRowHeight());
    QHeaderView::paintSection(painter, r, logicalIndex);
}

void BandHeader::paintEvent(QPaintEvent* e)
{
    // The sections come first, because the filter row and the bands are painted over the same
    // viewport.
    QHeaderView::paintEvent(e);
    QPainter p(viewport());
    if (filterRowHeight() > 0) {
        // the filter row's editor follows its column (resized, moved, scrolled)
        if (m_filterEditor && m_filterColumn)
            m_filterEditor->setGeometry(filterCellRect(m_filterColumn->index()));
        paintFilterRow(p);
    }
    auto* banded = qobject_cast<BandedTableView*>(m_view);
    const int bh = bandHeight();
    if (!banded || bh == 0)
        return;
    // runs of neighbouring visible sections that belong to the same band
    struct Run { int band; int left; int right; };
    QList<Run> runs;
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        Column* c = m_view->column(logical);
        const int band = c ? c->band() : -1;
        const int left = sectionViewportPosition(logical);
        const int right = left + sectionSize(logical);
        // Extends the last run while the band stays the same. Columns without a band (-1) are not
        // joined: bands 0, 0, 1, -1, -1 give four runs. A band whose columns are separated by
        // another column gets its caption once per run.
        if (!runs.isEmpty() && runs.last().band == band && band >= 0)
            runs.last().right = right;
        else
            runs.append({band, left, right});
    }
    for (const Run& run : runs) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(run.left, 0, run.right - run.left, bh);
        opt.section = 0;
        opt.position = QStyleOptionHeader::Middle;
        opt.textAlignment = Qt::AlignCenter;
        // Columns without a band, or of a hidden band, still get a header cell above them, but a
        // blank one, so the strip has no gaps.
        opt.text = run.band >= 0 && banded->bandVisible(run.band) ? banded->bandCaption(run.band) : QString();
        opt.sortIndicator = QStyleOptionHeader::None;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

// Sorts the press by strip. Presses on bands and in the filter row are kept from the base class,
// which would otherwise start a click, move or resize of the section.
void BandHeader::mousePressEvent(QMouseEvent* e)
{
    if (e->position().y() < bandHeight())
        return;   // bands are captions only
    if (inFilterRow(e->position().toPoint())) {
        // a click into the filter row opens its editor on that column
        if (e->button() == Qt::LeftButton)
            if (Column* c = m_view->column(logicalIndexAt(e->position().toPoint())))
                openFilterEditor(c);
        // Tells mouseReleaseEvent() that no caption was pressed, so a release in the filter row is
        // dropped as well.
        m_pressed = -1;
        return;
    }
    m_pressed = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint()) : -1;
    // The visual order is recorded before the base class can start moving sections;
    // mouseReleaseEvent() uses it to undo a move that ended on the group-by panel.
    m_orderAtPress.clear();
    for (int v = 0; v < count(); ++v)
        m_orderAtPress << logicalIndex(v);
    QHeaderView::mousePressEvent(e);
}

// a header dropped on the group-by panel groups by its column; the columns keep
// their places
void BandHeader::mouseReleaseEvent(QMouseEvent* e)
{
    // A drag that began on a caption may end over the filter row. It must still reach the base
    // class, which has to finish its move, hence the test of m_pressed.
    if (inFilterRow(e->position().toPoint()) && m_pressed < 0)
        return;
    QLabel* panel = m_view->d->groupPanel;
    const QPoint global = e->globalPosition().toPoint();
    // Worked out before m_pressed is reset below. The panel is another widget, so the position is
    // compared by way of global coordinates.
    const bool onPanel = m_pressed >= 0 && e->button() == Qt::LeftButton && panel->isVisible()
                         && panel->rect().contains(panel->mapFromGlobal(global));
    const int pressed = m_pressed;
    m_pressed = -1;
    QHeaderView::mouseReleaseEvent(e);
    if (!onPanel)
        return;
    // headerSync marks the moves below as made by the code and not by the user, as
    // updateSortIndicator() does for its own change.
    m_view->d->headerSync = true;
    // Puts the sections back from left to right. If 0, 1, 2 became 1, 2, 0 during the drag,
    // position 0 fetches section 0 from position 2, and the other two are then in place. Places
    // already settled are not disturbed, since later moves come from the right.
    for (int v = 0; v < m_orderAtPress.size() && v < count(); ++v) {
        const int from = visualIndex(m_orderAtPress[v]);
        if (from != v)
            moveSection(from, v);
    }
    m_view->d->headerSync = false;
    // The pressed section is a logical index, so it still names the same column after the moves.
    if (Column* c = m_view->column(pressed))
        m_view->groupBy(c);
}

void TableViewPrivate::updateSortIndicator()
{
    headerSync = true;
    if (sorted.isEmpty()) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        // The header has one arrow, so with several sorted columns it shows the first of them.
        Column* c = sorted.first();
        header->setSortIndicator(columns.indexOf(c), c->sortOrder() == SortOrder::Descending ? Qt::DescendingOrder
                                                                                              : Qt::AscendingOrder);
    }
    headerSync = false;
}

// Builds the menu for the section under pos. Where there is no column, as to the right of the last
// one, just the group-by box and the customization entries remain. The menu can live on the stack
// because exec() blocks until it is closed.
void TableViewPrivate::showHeaderMenu(const QPoint& pos)
{
    const int section = header->logicalIndexAt(pos);
    Column* c = q->column(section);
    QMenu menu(q);
    if (c) {
        menu.addAction(trGrid("Sort Ascending"), q, [this, c] { q->sortBy(c, SortOrder::Ascending); });
        menu.addAction(trGrid("Sort Descending"), q, [this, c] { q->sortBy(c, SortOrder::Descending); });
        menu.addAction(trGrid("Clear Sorting"), q, [this] { q->clearSorting(); });
        menu.addSeparator();
        if (grouped.contains(c))
            menu.addAction(trGrid("Ungroup"), q, [this, c] { q->ungroup(c); });
        else
            menu.addAction(trGrid("Group By This Field"), q, [this, c] { q->groupBy(c); });
    }
    menu.addAction(groupByBox ? trGrid("Hide Group By Box") : trGrid("Group By Box"), q,
                   [this] { q->setGroupByBox(!groupByBox); });
    if (c) {
        addFilterMenuItems(menu, c);
        menu.addSeparator();
        // A column that is not customizable cannot be removed here, and showColumnChooser() does
        // not list it either.
        if (c->customizable())
            menu.addAction(trGrid("Remove This Column"), q, [c] { c->setVisible(false); });
        menu.addAction(trGrid("Best Fit"), q, [this, c] { q->applyBestFit(c); });
        menu.addAction(trGrid("Best Fit (all columns)"), q, [this] { q->applyBestFit(); });
    }
    menu.addSeparator();
    menu.addAction(trGrid("Customization"), q, [this] { showColumnChooser(); });
    menu.exec(header->mapToGlobal(pos));
}

void TableViewPrivate::showColumnChooser()
{
    QDialog dialog(q);
    dialog.setWindowTitle(trGrid("Customization"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    // Visible columns come first in their shown order, followed by the full list, which adds the
    // hidden ones. Visible columns thus turn up twice, and the check by pointer below drops the
    // repeat.
    for (Column* c : q->visibleColumns() + columns) {
        if (!c->customizable() || !list->findItems(c->objectName(), Qt::MatchExactly).isEmpty())
            continue;
        bool listed = false;
        for (int i = 0; i < list->count() && !listed; ++i)
            listed = list->item(i)->data(Qt::UserRole).value<QObject*>() == c;
        if (listed)
            continue;
        auto* item = new QListWidgetItem(c->caption().isEmpty() ? c->fieldName() : c->caption(), list);
        // The item carries the column itself, so reading the choice back does not depend on
        // captions, which may be equal.
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(c));
        item->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Visibility is applied once the dialog is accepted, so Cancel leaves the columns as they
    // were.
    for (int i = 0; i < list->count(); ++i)
        if (auto* c = qobject_cast<Column*>(list->item(i)->data(Qt::UserRole).value<QObject*>()))
            c->setVisible(list->item(i)->checkState() == Qt::Checked);
}

} // namespace detail

// ====================================================================== BandedTableView

BandedTableView::BandedTableView(QWidget* parent) : TableView(parent) {}
BandedTableView::~BandedTableView() = default;

// Returns the new band's index, which is what Column::band() refers to. The first band gets 0, the
// next one 1, and each starts out visible.
int BandedTableView::addBand(const QString& caption)
{
    m_bands.append({caption, true});
    columnsChanged();
    return int(m_bands.size()) - 1;
}

int BandedTableView::bandCount() const { return int(m_bands.size()); }
// An index out of range, such as the -1 of a column without a band, gives an empty caption.
QString BandedTableView::bandCaption(int band) const { return band >= 0 && band < m_bands.size() ? m_bands[band].caption : QString(); }

void BandedTableView::setBandCaption(int band, const QString& caption)
{
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].caption = caption;
    columnsChanged();
}

bool BandedTableView::bandVisible(int band) const { return band >= 0 && band < m_bands.size() && m_bands[band].visible; }

void BandedTableView::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].visible = visible;
    // A section is shown only if both its band and its column are visible. The column's own flag
    // is left alone, so a column hidden by the user stays hidden when its band is shown again.
    for (Column* c : columns())
        if (c->band() == band)
            tableWidget()->horizontalHeader()->setSectionHidden(c->index(), !visible || !c->visible());
    columnsChanged();
}

void BandedTableView::setBandHeadersVisible(bool visible)
{
    if (m_bandHeaders == visible)
        return;
    m_bandHeaders = visible;
    columnsChanged();
}

// Built from the visible columns, so hidden ones are left out and the result follows the order of
// visibleColumns().
QList<Column*> BandedTableView::columnsOfBand(int band) const
{
    QList<Column*> out;
    for (Column* c : visibleColumns())
        if (c->band() == band)
            out << c;
    return out;
}

void BandedTableView::columnsChanged()
{
    TableView::columnsChanged();
    // the header's height follows the bands
    QHeaderView* h = tableWidget()->horizontalHeader();
    // The height is fixed from the size hint, which includes the band strip and the filter row.
    // Anything that alters either has to come through here, as the band setters and
    // updateFilterControls() do; otherwise the header keeps its old height.
    h->setFixedHeight(h->sizeHint().height());
}

} // namespace grid
