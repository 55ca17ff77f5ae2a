// The mouse and the keyboard over the scheduler: selecting events and empty slots,
// double clicks, the caller's menu, and moves and stretches of events done by plain
// mouse handling. A move or a stretch starts only once the mouse has travelled the
// drag distance and the view's before-signal allowed it; it snaps to the time scale,
// to another day or to another resource's column, and ends on release (written
// through the storage), on Escape, or when the storage reads its rows again.
#include "SchedulerCanvas_p.h"
#include "SchedulerStorage.h"
#include "ado/AdoError.h"
#include "views/ViewsError.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>

namespace views::detail {

namespace {

// Rounds to the nearest multiple of step, in milliseconds. With a step of 30 minutes, 40 minutes
// become 30 and 50 become 60. The value may be negative, as when an event is moved up; step must
// not be zero.
qint64 snapped(qint64 value, qint64 step)
{
    return qint64(qRound64(double(value) / double(step))) * step;
}

// The project's own error types carry their text as message(), so they are tried first; for other
// exceptions what() is read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* v = dynamic_cast<const views::Error*>(&e))
        return v->message();
    if (const auto* a = dynamic_cast<const ado::Error*>(&e))
        return a->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Nothing is laid out here: painting and dragging call ensureLayout() themselves before they use
// any geometry.
void SchedulerCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    invalidate();
}

// The whole viewport is repainted instead of shifting its pixels. The headers and the time ruler
// stay put along one axis while the body moves, so shifted pixels would drag them along.
void SchedulerCanvas::scrollContentsBy(int, int)
{
    viewport()->update();
}

void SchedulerCanvas::cancelDrag()
{
    // Read before the reset below wipes the mode. Only an active drag has a ghost and a faded
    // event on screen, so only then is a repaint needed.
    const bool wasActive = m_drag.mode == Drag::Active;
    m_drag = Drag();
    m_selectingSlots = false;
    if (wasActive)
        viewport()->update();
}

// ---------------------------------------------------------------- selecting

void SchedulerCanvas::pressOnSlot(const Hit& hit, bool extend)
{
    // A selection is a half-open range, the finish being the first moment after it. Outside the
    // time scale it covers the whole day, from midnight to the next midnight.
    WallTime start = wall::fromDate(hit.day);
    WallTime finish = start + wall::Day;
    int resource = -1;
    if (timeView()) {
        resource = std::max(-1, m_columns[size_t(hit.column)].resource);
        if (hit.region == Region::Body) {
            const qint64 slot = qint64(m_view->m_scaleMinutes) * wall::Minute;
            // The time is rounded down to its slot: with a 30-minute scale a press at 10:50
            // selects 10:30 to 11:00.
            start += (hit.timeOfDay / slot) * slot;
            finish = start + slot;
        }
    }
    // Stretching works only within the column where the selection began and, in the time views,
    // for the same resource. Otherwise the press starts a new selection with a new anchor.
    if (extend && m_slotAnchorColumn == hit.column && (!timeView() || resource == m_view->m_slotResource)) {
        // The anchor slot stays selected in both directions. With 30-minute slots and an anchor at
        // 10:00, going up to 9:00 gives 9:00 to 10:30, and going down to 11:00 gives 10:00 to
        // 11:30.
        const WallTime anchorEnd = m_slotAnchor + (finish - start);
        m_view->m_slotStart = std::min(m_slotAnchor, start);
        m_view->m_slotFinish = std::max(anchorEnd, finish);
    } else {
        m_slotAnchor = start;
        m_slotAnchorColumn = hit.column;
        m_view->m_slotStart = start;
        m_view->m_slotFinish = finish;
        m_view->m_slotResource = resource;
    }
    m_view->m_hasSlots = true;
    viewport()->update();
}

// ---------------------------------------------------------------- the mouse

void SchedulerCanvas::mousePressEvent(QMouseEvent* event)
{
    // A second button pressed during an active drag must neither change the selection nor reset
    // the drag.
    if (m_drag.mode == Drag::Active)
        return;
    m_drag = Drag();
    m_selectingSlots = false;
    const Hit h = hitTest(event->position().toPoint());
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (h.piece >= 0) {
        // Taken as a copy, so it stays usable whatever selectEvent() does to the list of pieces.
        const Piece piece = m_pieces[size_t(h.piece)];
        m_view->selectEvent(piece.event);
        // The right button only selects, so that the menu has its event; in the year view events
        // cannot be dragged at all.
        if (event->button() != Qt::LeftButton || m_kind == SchedulerViewKind::Year)
            return;
        // So far this is only a click. mouseMoveEvent turns it into a drag once the pointer has
        // gone far enough, and a release before that drops it.
        m_drag.mode = Drag::Pending;
        m_drag.event = piece.event;
        m_drag.piece = piece;
        m_drag.pressPos = event->position().toPoint();
        m_drag.pressColumn = h.column;
        // In the grid this is the day under the pointer, not the first day of the piece, because
        // updateDrag counts the shift in days from here.
        m_drag.pressDay = piece.region == Region::Grid ? h.day : piece.day;
        m_drag.pressTimeOfDay = h.timeOfDay;
        m_drag.kind = Drag::Move;
        if (piece.sizable) {
            // The grip is a quarter of the height but at most 5 pixels, so a low event keeps a
            // middle part to move it by: 12 pixels of height give a grip of 3, 40 give 5.
            const int grip = std::min(5, piece.rect.height() / 4);
            if (h.content.y() <= piece.rect.top() + grip)
                m_drag.kind = Drag::SizeStart;
            else if (h.content.y() >= piece.rect.bottom() - grip)
                m_drag.kind = Drag::SizeFinish;
        }
    } else if (h.inside) {
        m_view->selectEvent(-1);
        // Shift extends the earlier selection with the left button only; a right press selects a
        // single slot.
        pressOnSlot(h, event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
        m_selectingSlots = event->button() == Qt::LeftButton;
    }
}

void SchedulerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // With no button down the move only sets the cursor and tells the view where the pointer is.
    if (event->buttons() == Qt::NoButton) {
        const Hit h = hitTest(pos);
        bool grip = false;
        if (h.piece >= 0 && m_pieces[size_t(h.piece)].sizable) {
            const QRect& r = m_pieces[size_t(h.piece)].rect;
            // The same grip rule as in mousePressEvent. Change both together, or the cursor will
            // promise a stretch where the press starts a move.
            const int g = std::min(5, r.height() / 4);
            grip = h.content.y() <= r.top() + g || h.content.y() >= r.bottom() - g;
        }
        viewport()->setCursor(grip ? Qt::SizeVerCursor : Qt::ArrowCursor);
        Q_EMIT m_view->mouseMoved(viewport()->mapTo(m_view, pos));
        return;
    }
    if (m_drag.mode == Drag::Pending && (pos - m_drag.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The answer is kept in the mode, so the signal is sent once per press: after a refusal
        // further moves do nothing until the button is released or pressed again.
        m_drag.mode = askToStart() ? Drag::Active : Drag::Refused;
        if (m_drag.mode == Drag::Refused)
            return;
    }
    // Not an else of the step above: the move that starts the drag also places the ghost at once.
    if (m_drag.mode == Drag::Active) {
        updateDrag(pos);
        return;
    }
    if (m_selectingSlots) {
        const Hit h = hitTest(pos);
        // Every move extends from the anchor set by the press. Over the all-day strip the
        // selection is left as it was.
        if (h.inside && h.region != Region::Strip)
            pressOnSlot(h, true);
    }
}

void SchedulerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    m_selectingSlots = false;
    if (m_drag.mode == Drag::Active) {
        // the event lands where the button is let go
        updateDrag(event->position().toPoint());
        commitDrag();
    }
    else
        m_drag = Drag();
}

void SchedulerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Any drag begun by the presses of this double click is dropped before the signal goes out,
    // since its handler may well open a window.
    m_drag = Drag();
    const Hit h = hitTest(event->position().toPoint());
    if (h.piece >= 0) {
        const int index = m_pieces[size_t(h.piece)].event;
        m_view->selectEvent(index);
        // The handlers get their own copy, which stays valid even if they change the storage.
        const SchedulerEvent e = storage()->event(index);
        Q_EMIT m_view->eventDoubleClicked(e);
    } else if (h.inside) {
        m_view->selectEvent(-1);
        pressOnSlot(h, false);
        Q_EMIT m_view->slotDoubleClicked(m_view->selectionStart(), m_view->selectionResourceId());
    }
}

void SchedulerCanvas::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken only while dragging; otherwise it goes on to the base class, so that a
    // surrounding dialog can still use it.
    if (event->key() == Qt::Key_Escape && dragging()) {
        cancelDrag();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void SchedulerCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = m_view->contextMenu()) {
        // popup() returns at once and does not wait for a choice.
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

// ---------------------------------------------------------------- moving and stretching

bool SchedulerCanvas::askToStart()
{
    SchedulerStorage* s = storage();
    // The index was stored at the press, so it is checked again before the event is read.
    if (!s || m_drag.event < 0 || m_drag.event >= s->eventCount())
        return false;
    const SchedulerEvent e = s->event(m_drag.event);
    // Remembered to notice a reading of the rows caused by a handler. After one, the stored index
    // could point at a different event, so the drag is refused.
    const int generation = s->generation();
    // True by default: a view without a connected handler lets the drag begin.
    bool allow = true;
    // An exception must not pass through Qt's event handling. A handler that throws counts as a
    // refusal, and its text is reported.
    try {
        if (m_drag.kind == Drag::Move)
            Q_EMIT m_view->beforeDragEvent(e, allow);
        else
            Q_EMIT m_view->beforeSizingEvent(e, allow);
    } catch (const std::exception& ex) {
        allow = false;
        m_view->report(errorText(ex));
    } catch (...) {
        allow = false;
        m_view->report(QStringLiteral("Не удалось проверить право на изменение события"));
    }
    // the rows read again meanwhile: the event pressed on is gone
    return allow && storage() == s && s->generation() == generation && m_drag.mode == Drag::Pending;
}

// Works out the drop from the event's stored times on every move, not from the previous position,
// so rounding never adds up and going back to the start really gives no change.
void SchedulerCanvas::updateDrag(const QPoint& pos)
{
    ensureLayout();
    const SchedulerEvent& e = storage()->event(m_drag.event);
    const qint64 slot = qint64(m_view->m_scaleMinutes) * wall::Minute;
    const Region region = m_drag.piece.region;
    const QPoint c = toContent(region, pos);
    // These values mean "nothing changes". The early returns below rely on them: with changed
    // false, commitDrag writes nothing.
    m_drag.start = e.startWall();
    m_drag.finish = e.drawnFinishWall();
    m_drag.finishChanged = false;
    m_drag.resource = -1;
    m_drag.targetColumn = -1;
    m_drag.targetDay = QDate();
    m_drag.changed = false;
    // Runs on the early returns too, so the old ghost is wiped when the pointer leaves the
    // columns.
    auto repaint = qScopeGuard([this] { viewport()->update(); });
    // outside every column (left or right of the scheduler, over the time ruler, right
    // of the last column) the event would stay where it is: no ghost, nothing dropped.
    // Above or below, the time or day nearest the edge is taken.
    if (pos.x() < 0 || pos.x() >= viewport()->width())
        return;
    if (region != Region::Grid && (pos.x() < m_rulerWidth || c.x() >= m_contentWidth))
        return;
    if (region == Region::Grid) {
        const QPoint inside(std::clamp(c.x(), 0, 7 * m_cellWidth - 1), std::clamp(c.y(), 0, m_contentHeight - 1));
        const QDate day = dayOfCell(cellAt(inside));
        if (!day.isValid())
            return;
        m_drag.targetDay = day;
        // The shift is counted from the day that was grabbed. An event from Monday to Wednesday,
        // taken on Tuesday and dropped on Thursday, moves by two days to Wednesday to Friday.
        const qint64 shift = m_drag.pressDay.daysTo(day) * wall::Day;
        m_drag.start += shift;
        m_drag.finish += shift;
        // An event without a valid finish is moved without being given one.
        m_drag.finishChanged = e.hasValidFinish();
    } else {
        const int column = columnAtX(std::clamp(c.x(), 0, std::max(0, m_contentWidth - 1)));
        if (column < 0)
            return;
        const Column& target = m_columns[size_t(column)];
        const WallTime targetDayStart = wall::fromDate(target.day);
        const int timeOfDay = std::clamp(timeAtY(c.y()), 0, int(wall::Day) - 1);
        if (m_drag.kind == Drag::Move) {
            m_drag.targetColumn = column;
            m_drag.targetDay = target.day;
            m_drag.resource = target.resource >= 0 ? target.resource : -1;
            if (region == Region::Body) {
                // The distance is snapped, not the resulting time, so an event off the scale keeps
                // its offset. With 30-minute slots, an event at 10:10 grabbed at 10:20 and pulled
                // to 11:00 moves by 30 minutes to 10:40.
                const qint64 delta = snapped(timeOfDay - m_drag.pressTimeOfDay, slot);
                // The start stays within the target day and at least one slot before its end:
                // 23:30 at the latest with 30-minute slots.
                const qint64 t = std::clamp<qint64>(wall::msecsOfDay(e.startWall()) + delta, 0, wall::Day - slot);
                m_drag.start = targetDayStart + t;
            } else {
                // The all-day strip has no time axis, so only whole days are added and the time of
                // day is kept.
                m_drag.start = e.startWall() + m_drag.pressDay.daysTo(target.day) * wall::Day;
            }
            m_drag.finish = m_drag.start + (e.drawnFinishWall() - e.startWall());
            m_drag.finishChanged = e.hasValidFinish();
        } else {
            // a stretch stays in its own column
            const Column& own = m_columns[size_t(m_drag.piece.column)];
            const WallTime dayStart = wall::fromDate(own.day);
            m_drag.targetColumn = m_drag.piece.column;
            m_drag.targetDay = own.day;
            // Unlike a move, a stretch snaps the edge itself to the scale.
            const qint64 t = snapped(timeOfDay, slot);
            if (m_drag.kind == Drag::SizeFinish) {
                // The event keeps at least one slot: starting at 10:00 on a 30-minute scale, it
                // cannot be pulled up past 10:30.
                const qint64 least = e.startWall() - dayStart + slot;
                m_drag.finish = dayStart + std::clamp<qint64>(t, least, wall::Day);
                m_drag.finishChanged = true;
            } else {
                // The start stops one slot before the finish, and a finish on a later day counts
                // as midnight. For an event that ends at 02:00 the next day, the latest start here
                // is 23:30 with 30-minute slots.
                const qint64 most = std::min<qint64>(e.drawnFinishWall() - dayStart, wall::Day) - slot;
                m_drag.start = dayStart + std::clamp<qint64>(t, 0, std::max<qint64>(0, most));
                m_drag.finishChanged = false;
            }
        }
    }
    // Setting a finish on an event that had no valid one counts as a change even if the drawn
    // finish is the same.
    const bool finishMoved = m_drag.finishChanged && (!e.hasValidFinish() || m_drag.finish != e.drawnFinishWall());
    const bool resourceMoved = m_drag.resource >= 0 && m_drag.resource != e.resourceIndex();
    m_drag.changed = m_drag.start != e.startWall() || finishMoved || resourceMoved;
}

void SchedulerCanvas::commitDrag()
{
    // The drag is copied and cleared before the storage is called, so whatever the write sets off,
    // such as a repaint, finds no drag in progress.
    const Drag d = m_drag;
    m_drag = Drag();
    viewport()->update();
    SchedulerStorage* s = storage();
    if (!d.changed || !s || d.event < 0 || d.event >= s->eventCount())
        return;
    // A separate copy with the new values, made before the write, so the signal below need not
    // look the event up by its index again.
    SchedulerEvent after = s->event(d.event);
    // Without a target resource the event keeps the one it has.
    const QVariant resourceId = d.resource >= 0 ? s->resourceId(d.resource) : after.resourceId();
    after.setTimes(d.start, d.finish, d.finishChanged);
    after.setValue(SchedulerRole::ResourceId, resourceId);
    try {
        s->modifyEvent(d.event, d.start, d.finish, d.finishChanged, resourceId);
    } catch (const std::exception& ex) {
        m_view->report(errorText(ex));
        return;
    } catch (...) {
        m_view->report(QStringLiteral("Не удалось сохранить изменение события"));
        return;
    }
    // Reached only after a successful write. A move sends no signal from here.
    if (d.kind != Drag::Move)
        Q_EMIT m_view->afterSizingEvent(after);
}

} // namespace views::detail
