// Table views: the Qt table inside the view: its keys and mouse, the painting of
// group rows, the heights of the rows on screen.
#include "TableView.h"
#include "TableView_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace grid {

namespace detail {

// ====================================================================== InnerTable

InnerTable::InnerTable(TableView* view) : QTableView(view), m_view(view)
{
    // With a zero interval the timer fires once control is back in the event loop, and start() on
    // a running timer restarts it. Several scrolls or resizes in a row therefore end in a single
    // pass of adjustRowHeights().
    m_adjust.setSingleShot(true);
    m_adjust.setInterval(0);
    QObject::connect(&m_adjust, &QTimer::timeout, [this] { adjustRowHeights(); });
}

void InnerTable::scheduleAdjust()
{
    if (m_view->d->autoHeight)
        m_adjust.start();
}

// rows on screen take the height of their content; rows elsewhere keep the default
// height, so that long lists stay cheap
void InnerTable::adjustRowHeights()
{
    // Checked again here because the pass runs later than the call that asked for it, and the
    // option or the model may have changed meanwhile.
    if (!m_view->d->autoHeight || !model())
        return;
    const int base = verticalHeader()->defaultSectionSize();
    int row = rowAt(0);
    if (row < 0)
        return;
    // The top row may be partly scrolled out, so y can start below zero. With a viewport of 100, a
    // start at -10 and rows of 30, the loop handles the rows at -10, 20, 50 and 80 and stops at
    // 110.
    int y = rowViewportPosition(row);
    const int rows = model()->rowCount();
    while (row < rows && y < viewport()->height()) {
        const int h = std::max(base, sizeHintForRow(row));
        if (rowHeight(row) != h)
            verticalHeader()->resizeSection(row, h);
        // Counted with the new height, so the loop ends where the resized rows really reach the
        // bottom edge.
        y += h;
        ++row;
    }
}

void InnerTable::keyPressEvent(QKeyEvent* e)
{
    // Emitted before any handling, so listeners also hear keys that are swallowed below.
    Q_EMIT m_view->keyPressed(e->key());
    if (e->key() == Qt::Key_Space && state() != EditingState) {
        // the space bar belongs to the view's handlers (marks); a check box that may
        // be edited toggles through its delegate
        const QModelIndex idx = currentIndex();
        if (!idx.isValid() || !(model()->flags(idx) & Qt::ItemIsUserCheckable))
            return;
    }
    const QModelIndex idx = currentIndex();
    if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Plus
         || e->key() == Qt::Key_Minus) && idx.isValid()) {
        if (const ViewModel::GroupRow* g = m_view->d->model->groupRowAt(idx.row())) {
            const bool expand = e->key() == Qt::Key_Right || e->key() == Qt::Key_Plus;
            // Right or Plus on an open group changes nothing, but the key is still consumed and
            // does not move the current cell sideways.
            if (g->expanded != expand)
                m_view->d->model->toggleGroup(idx.row());
            // Toggling rebuilds the model and empties the list g points into, so g must not be
            // read after that call.
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void InnerTable::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    // A left click anywhere in a group row toggles it, not just one on the drawn box.
    if (idx.isValid() && m_view->d->model->groupRowAt(idx.row()) && e->button() == Qt::LeftButton) {
        // Made current before the toggle, because the toggle resets the model and idx is stale
        // afterwards.
        setCurrentIndex(idx);
        m_view->d->model->toggleGroup(idx.row());
        return;
    }
    QTableView::mousePressEvent(e);
}

void InnerTable::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_view->OnCellDblClick && e->button() == Qt::LeftButton) {
        const QModelIndex idx = indexAt(e->position().toPoint());
        // Group rows and the empty area give -1 and fall through to the default handling.
        const int record = idx.isValid() ? m_view->d->model->recordOfModelRow(idx.row()) : -1;
        if (record >= 0) {
            bool handled = false;
            m_view->OnCellDblClick(m_view, record, m_view->column(idx.column()), handled);
            if (handled) {
                e->accept();
                return;
            }
        }
    }
    QTableView::mouseDoubleClickEvent(e);
}

void InnerTable::paintEvent(QPaintEvent* e)
{
    // The base class paints first. The model returns no data for group rows, so their cells come
    // out blank and are then painted over here.
    QTableView::paintEvent(e);
    m_view->paintEmptyText(viewport());
    ViewModel* m = m_view->d->model;
    if (!m || m_view->d->grouped.isEmpty())
        return;
    // group rows span the whole width
    QPainter p(viewport());
    const int first = std::max(0, rowAt(0));
    // rowAt() gives -1 when the rows end above the bottom edge; painting then runs to the last
    // row.
    int last = rowAt(viewport()->height());
    if (last < 0)
        last = m->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const ViewModel::GroupRow* g = m->groupRowAt(row);
        if (!g)
            continue;
        // Starts at 0 and takes the viewport's width, so a group row stays in place while the
        // columns scroll sideways.
        const QRect r(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        p.fillRect(r, palette().alternateBase());
        const bool current = currentIndex().row() == row;
        if (current)
            p.fillRect(r, palette().highlight());
        p.setPen(palette().mid().color());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        // Level 0 starts at 4 pixels, level 2 at 18 * 2 + 4 = 40.
        const int indent = 18 * g->level + 4;
        // expand button
        const QRect box(r.left() + indent, r.center().y() - 5, 10, 10);
        p.setPen(current ? palette().highlightedText().color() : palette().text().color());
        p.drawRect(box);
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The horizontal stroke alone is a minus; a collapsed group gets the vertical one too,
        // which makes a plus.
        if (!g->expanded)
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.drawText(r.adjusted(indent + 16, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_view->d->groupRowText(row));
    }
}

void InnerTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    TableViewPrivate* d = m_view->d.get();
    if (current.row() != previous.row() && current.isValid()) {
        const int record = d->model->recordOfModelRow(current.row());
        // While syncing is set, a change of the current row is not sent back to the dataset, which
        // stops the two from driving each other in a loop.
        if (!d->syncing && record >= 0 && d->ds() && d->ds()->active() && d->ds()->recNo() != record) {
            d->syncing = true;
            try {
                d->ds()->setRecNo(record);
            } catch (const std::exception& e) {
                // the pending edit could not be written (or an event refused the move):
                // the dataset stays where it was, the view follows it back, and the user
                // is told why
                d->reportEditError(QString::fromUtf8(e.what()));
                // Put off until the current change is finished, since moving the current row from
                // inside this handler would re-enter it. With m_view as context the call is
                // dropped if the view is destroyed first.
                QTimer::singleShot(0, m_view, [d] { d->syncCurrentFromDataSet(); });
            }
            d->syncing = false;
        }
        // For a group row the record sent is -1.
        Q_EMIT m_view->focusedRecordChanged(record);
    }
    // The highlight of a group row covers the full width, so the whole viewport is repainted
    // rather than single cells.
    if (current.row() != previous.row() && d->grouped.size() > 0)
        viewport()->update();
}

void InnerTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && m_view->d->footerBar)
        m_view->d->footerBar->update();
    // Vertical scrolling brings in rows that may still have the default height.
    if (dy != 0)
        scheduleAdjust();
}

void InnerTable::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    scheduleAdjust();
}

} // namespace detail

} // namespace grid
