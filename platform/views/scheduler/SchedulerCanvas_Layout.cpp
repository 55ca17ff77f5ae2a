// Where everything of the scheduler stands: columns, cells and the pieces of the
// events, computed once after each change and kept until the next.
#include "SchedulerCanvas_p.h"
#include "SchedulerStorage.h"
#include <QScrollBar>
#include <algorithm>

namespace views::detail {

namespace {

constexpr int MonthLanesAtLeast = 3;   // event lines a month cell has room for at least
constexpr int YearLaneHeight = 6;

// Negative when b lies before a, which columnOf and cellOfDay use to turn away earlier days.
int daysBetween(const QDate& a, const QDate& b)
{
    return int(a.daysTo(b));
}

} // namespace

QString capitalized(const QString& s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

SchedulerCanvas::SchedulerCanvas(SchedulerView* view) : QAbstractScrollArea(view), m_view(view)
{
    setObjectName(QStringLiteral("SchedulerContent"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves are wanted without a pressed button too.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background, so painting has to cover the whole viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Always shown, so the width that the layout divides among its columns does not depend on how
    // tall the content gets.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

SchedulerStorage* SchedulerCanvas::storage() const
{
    return m_view->m_storage;
}

// Asks the view for its current kind, while m_kind is the copy taken at the last layout.
bool SchedulerCanvas::timeView() const
{
    return m_view->m_kind == SchedulerViewKind::Day || m_view->m_kind == SchedulerViewKind::Week;
}

// Several calls before the event loop runs again lead to a single queued layout. If something else
// has laid out by then, the queued call finds nothing to do.
void SchedulerCanvas::invalidate()
{
    m_dirty = true;
    viewport()->update();
    // lay out before the next paint, so that the scroll bars are right when the frame
    // around the view paints them
    if (!m_layoutQueued) {
        m_layoutQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            // Reset before the layout, so that a change reported during it can queue another one.
            m_layoutQueued = false;
            ensureLayout();
        }, Qt::QueuedConnection);
    }
}

// Gives the resources that each day is split into. -1 means there are no resources at all; -2
// means there are some but none is visible, and it keeps one column per day, so the days
// themselves remain on screen.
std::vector<int> SchedulerCanvas::shownResources() const
{
    const SchedulerStorage* s = storage();
    if (!s || !s->hasResources())
        return {-1};
    std::vector<int> r = s->visibleResources();
    if (r.empty())
        r.push_back(-2);
    return r;
}

// Everything that reads places calls this first. The steps depend on one another: line height,
// then the layout of the kind, then the scroll bars, which need the content's size.
void SchedulerCanvas::ensureLayout() const
{
    if (!m_dirty)
        return;
    // Cleared before the work starts, so that a call coming back here while the scroll bars change
    // returns at once.
    m_dirty = false;
    m_kind = m_view->m_kind;
    m_days.clear();
    m_columns.clear();
    m_pieces.clear();
    m_overflow.clear();
    const QFontMetrics fm(font());
    m_lineHeight = fm.height() + 4;
    switch (m_kind) {
    case SchedulerViewKind::Day:
    case SchedulerViewKind::Week: layoutTimeView(); break;
    case SchedulerViewKind::Month: layoutMonthView(); break;
    case SchedulerViewKind::Year: layoutYearView(); break;
    }
    updateScrollBars();
    // The first time view opens at the start of work. This has to follow updateScrollBars, because
    // a scroll bar cuts its value to the range it has at that moment.
    if (timeView() && !m_scrolledOnce) {
        const_cast<SchedulerCanvas*>(this)->m_scrolledOnce = true;
        verticalScrollBar()->setValue(yOfTime(m_view->m_workStart.msecsSinceStartOfDay()));
    }
}

// The range is the content less the part of the viewport that scrolls. With a body of 960 pixels
// and 600 left below the top area, the vertical maximum is 360. In time views the ruler and the
// top area stay put; in the grids only the header does, and the left column scrolls along
// sideways.
void SchedulerCanvas::updateScrollBars() const
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    int hMax = 0;
    int vMax = 0;
    int hPage = vw;
    int vPage = vh;
    if (timeView()) {
        hPage = std::max(1, vw - m_rulerWidth);
        vPage = std::max(1, vh - topHeight());
        hMax = std::max(0, m_contentWidth - hPage);
        vMax = std::max(0, m_bodyHeight - vPage);
    } else {
        vPage = std::max(1, vh - m_headerHeight);
        hMax = std::max(0, m_contentWidth - vw);
        vMax = std::max(0, m_contentHeight - vPage);
    }
    horizontalScrollBar()->setRange(0, hMax);
    horizontalScrollBar()->setPageStep(hPage);
    horizontalScrollBar()->setSingleStep(std::max(1, m_cellWidth > 0 ? m_cellWidth : 20));
    verticalScrollBar()->setRange(0, vMax);
    verticalScrollBar()->setPageStep(vPage);
    verticalScrollBar()->setSingleStep(std::max(1, m_slotHeight > 0 ? m_slotHeight : m_lineHeight));
}

// ---------------------------------------------------------------- time views

int SchedulerCanvas::yOfTime(qint64 msecsOfDay) const
{
    // The product needs 64 bits: 06:00 is 21,600,000 ms, times a body of 960 pixels, which divided
    // by the day gives 240.
    return int(msecsOfDay * m_bodyHeight / wall::Day);
}

int SchedulerCanvas::timeAtY(int y) const
{
    // Rounds down, and a point outside the body gives a time outside the day, which hitTest
    // clamps. The test avoids dividing by zero before a layout.
    return m_bodyHeight > 0 ? int(qint64(y) * wall::Day / m_bodyHeight) : 0;
}

int SchedulerCanvas::columnAtX(int x) const
{
    if (m_columns.empty() || x < 0 || x >= m_contentWidth)
        return -1;
    // All columns have the same width, so the first one speaks for the rest.
    const int w = m_columns.front().width;
    return std::min(int(m_columns.size()) - 1, x / std::max(1, w));
}

// Relies on the columns being stored day by day with the resources in the same order within each.
// With 3 resources, the second one on the third day is column 2 * 3 + 1 = 7. Returns -1 for a day
// or resource that is not shown.
int SchedulerCanvas::columnOf(const QDate& day, int resource) const
{
    if (m_days.empty() || m_columns.empty())
        return -1;
    const int d = daysBetween(m_days.front(), day);
    if (d < 0 || d >= int(m_days.size()))
        return -1;
    const int perDay = int(m_columns.size() / m_days.size());
    for (int i = 0; i < perDay; ++i)
        if (m_columns[size_t(d * perDay + i)].resource == resource)
            return d * perDay + i;
    return -1;
}

void SchedulerCanvas::layoutTimeView() const
{
    const QFontMetrics fm(font());
    m_slotHeight = std::max(fm.height() + 6, 20);
    m_rulerWidth = fm.horizontalAdvance(QStringLiteral("00:00")) + 16;
    m_dayHeaderHeight = fm.height() + 8;
    const SchedulerStorage* s = storage();
    m_resourceHeaderHeight = s && s->hasResources() ? fm.height() + 6 : 0;
    const int scale = m_view->m_scaleMinutes;
    // One slot per scale step: 30 minutes and slots of 20 pixels give 48 * 20 = 960. The scale
    // must be above zero.
    m_bodyHeight = (24 * 60 / scale) * m_slotHeight;
    m_contentHeight = m_bodyHeight;

    const QDate first = m_view->firstShownDay();
    const QDate last = m_view->lastShownDay();
    // The validity test ends the loop for an invalid first day, which sorts before every valid
    // date and stays invalid under addDays.
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1))
        m_days.push_back(d);
    const std::vector<int> resources = shownResources();
    const int count = int(m_days.size() * resources.size());
    const int minWidth = fm.horizontalAdvance(QStringLiteral("00:00 Ww"));
    // Columns share the width left by the ruler but never get narrower than the sample text; when
    // they do not fit, the content grows wider than the viewport and scrolls.
    const int width = count > 0 ? std::max(minWidth, (viewport()->width() - m_rulerWidth) / count) : 0;
    // Days outside, resources inside: columnOf computes its index from this order.
    for (const QDate& d : m_days)
        for (int r : resources)
            m_columns.push_back({d, r, int(m_columns.size()) * width, width});
    m_contentWidth = count * width;

    std::vector<int> stripLanes(m_columns.size(), 0);
    std::vector<std::vector<int>> timed(m_columns.size());
    if (s && !m_days.empty()) {
        const WallTime from = wall::fromDate(first);
        // The end is exclusive, midnight after the last day.
        const WallTime to = wall::fromDate(last) + wall::Day;
        for (int id : s->eventsOverlapping(from, to)) {
            const SchedulerEvent& e = s->event(id);
            const int resource = s->hasResources() ? e.resourceIndex() : -1;
            if (e.isMultiDay()) {
                const QDate a = std::max(wall::dateOf(e.startWall()), first);
                // One millisecond less, so that an event ending at midnight does not take up the
                // day that begins then.
                const QDate b = std::min(wall::dateOf(e.drawnFinishWall() - 1), last);
                for (QDate d = a; d <= b; d = d.addDays(1)) {
                    const int c = columnOf(d, resource);
                    if (c < 0)
                        continue;
                    const Column& col = m_columns[size_t(c)];
                    // Lanes are counted for each column on its own, so one event may stand at
                    // different heights on neighbouring days.
                    const int lane = stripLanes[size_t(c)]++;
                    Piece p;
                    p.event = id;
                    p.region = Region::Strip;
                    p.rect = QRect(col.x + 2, 2 + lane * m_lineHeight, col.width - 4, m_lineHeight - 2);
                    p.column = c;
                    p.day = d;
                    m_pieces.push_back(p);
                }
            } else {
                // A timed event belongs to the column of its starting day; if that day or its
                // resource is not shown, it gets no piece.
                const int c = columnOf(wall::dateOf(e.startWall()), resource);
                if (c >= 0)
                    timed[size_t(c)].push_back(id);
            }
        }
    }
    const int lanes = m_columns.empty() ? 0 : *std::max_element(stripLanes.begin(), stripLanes.end());
    // One lane is kept even when no event needs it, so the strip does not vanish.
    m_stripHeight = std::max(1, lanes) * m_lineHeight + 4;

    // events of one column side by side where they overlap: each group of events that
    // overlap one another shares the column's width in lanes
    const qint64 least = qint64(scale) * wall::Minute;
    // The lanes need the events in order of their start; ids keeps the order in which the storage
    // returned them.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const std::vector<int>& ids = timed[c];
        if (ids.empty())
            continue;
        const Column& col = m_columns[c];
        const WallTime dayStart = wall::fromDate(col.day);
        std::vector<qint64> starts(ids.size()), ends(ids.size());
        std::vector<int> lane(ids.size()), groupLanes(ids.size());
        std::vector<qint64> laneEnds;
        size_t groupBegin = 0;
        qint64 groupEnd = 0;
        // Tells each event of the finished group how many lanes it shares the width with, known
        // only now, and starts the next group at end.
        const auto closeGroup = [&](size_t end) {
            for (size_t k = groupBegin; k < end; ++k)
                groupLanes[k] = int(laneEnds.size());
            laneEnds.clear();
            groupBegin = end;
        };
        for (size_t i = 0; i < ids.size(); ++i) {
            const SchedulerEvent& e = s->event(ids[i]);
            starts[i] = e.startWall() - dayStart;
            // Times are relative to the column's day. A short event counts as one slot long, so
            // that events drawn over each other also get separate lanes; the end is cut at
            // midnight.
            ends[i] = std::min<qint64>(std::max(e.drawnFinishWall() - dayStart, starts[i] + least), wall::Day);
            // Events at 9-11, 10-12, 11-13 and 13-14: the first three form one group with two
            // lanes, the third going back into lane 0, and the fourth starts at the group's end,
            // so it opens a new group and gets the full width.
            if (i > 0 && starts[i] >= groupEnd)
                closeGroup(i);
            size_t l = 0;
            // Takes the first lane that is free by the start; an event may begin exactly where the
            // previous one in the lane ends.
            while (l < laneEnds.size() && laneEnds[l] > starts[i])
                ++l;
            if (l == laneEnds.size())
                laneEnds.push_back(0);
            laneEnds[l] = ends[i];
            lane[i] = int(l);
            groupEnd = i == groupBegin ? ends[i] : std::max(groupEnd, ends[i]);
        }
        closeGroup(ids.size());
        const int usable = std::max(4, col.width - 6);   // a margin on the right stays free for clicks
        for (size_t i = 0; i < ids.size(); ++i) {
            // Both edges are computed from the whole width, so rounding leaves no gaps: 100 pixels
            // in three lanes split at 0, 33, 66 and 100.
            const int x0 = col.x + 1 + usable * lane[i] / groupLanes[i];
            const int x1 = col.x + 1 + usable * (lane[i] + 1) / groupLanes[i];
            const int y = yOfTime(starts[i]);
            int h = std::max(yOfTime(ends[i]) - y, m_slotHeight);
            // The slot's minimum height must not run past the body. At 23:45 in a body of 960
            // pixels, y is 950 and the 20 pixels are cut to 10.
            h = std::max(4, std::min(h, m_bodyHeight - y));
            Piece p;
            p.event = ids[i];
            p.region = Region::Body;
            p.rect = QRect(x0, y, std::max(2, x1 - x0 - 1), h);
            p.column = int(c);
            p.day = col.day;
            p.sizable = true;
            m_pieces.push_back(p);
        }
    }
}

// ---------------------------------------------------------------- month view

QRect SchedulerCanvas::cellRect(int cell) const
{
    if (m_kind == SchedulerViewKind::Month)
        return QRect((cell % 7) * m_cellWidth, (cell / 7) * m_rowHeight, m_cellWidth, m_rowHeight);
    // The year grid has 31 cells in every row, also for days a shorter month does not have.
    return QRect(m_leftWidth + (cell % 31) * m_cellWidth, (cell / 31) * m_rowHeight, m_cellWidth, m_rowHeight);
}

// The inverse of cellRect, -1 outside the grid. Negative coordinates are tested first, because
// integer division rounds towards zero and would put them into the first row or column.
int SchedulerCanvas::cellAt(const QPoint& c) const
{
    if (c.y() < 0 || m_rowHeight <= 0 || m_cellWidth <= 0)
        return -1;
    const int row = c.y() / m_rowHeight;
    if (row >= m_rows)
        return -1;
    if (m_kind == SchedulerViewKind::Month) {
        if (c.x() < 0 || c.x() >= 7 * m_cellWidth)
            return -1;
        return row * 7 + c.x() / m_cellWidth;
    }
    const int x = c.x() - m_leftWidth;
    if (x < 0 || x >= 31 * m_cellWidth)
        return -1;
    return row * 31 + x / m_cellWidth;
}

QDate SchedulerCanvas::dayOfCell(int cell) const
{
    if (cell < 0)
        return {};
    if (m_kind == SchedulerViewKind::Month)
        return m_firstCellDay.addDays(cell);
    // With January 2023 as the first month, cell 59 is row 1, day 29; that February has 28 days,
    // so the result is an invalid date.
    const QDate month = m_firstCellDay.addMonths(cell / 31);
    const int day = cell % 31 + 1;
    return day <= month.daysInMonth() ? QDate(month.year(), month.month(), day) : QDate();
}

// The inverse of dayOfCell. In a year grid starting in January, 1 March is row 2 and therefore
// cell 62.
int SchedulerCanvas::cellOfDay(const QDate& day) const
{
    if (!day.isValid() || !m_firstCellDay.isValid())
        return -1;
    if (m_kind == SchedulerViewKind::Month) {
        const int n = daysBetween(m_firstCellDay, day);
        return n >= 0 && n < m_rows * 7 ? n : -1;
    }
    const int row = (day.year() - m_firstCellDay.year()) * 12 + day.month() - m_firstCellDay.month();
    return row >= 0 && row < m_rows ? row * 31 + day.day() - 1 : -1;
}

void SchedulerCanvas::layoutMonthView() const
{
    const QFontMetrics fm(font());
    // Zero makes updateScrollBars fall back to the line height as its vertical step.
    m_slotHeight = 0;
    m_headerHeight = fm.height() + 8;
    m_leftWidth = 0;
    const QDate first = m_view->firstShownDay();
    const QDate last = m_view->lastShownDay();
    m_firstCellDay = first;
    // The shown days have to be whole weeks: 42 days give 6 rows, and the cells below are indexed
    // by the distance from the first day.
    m_rows = std::max(1, int(first.daysTo(last) + 1) / 7);
    m_cellWidth = std::max(fm.horizontalAdvance(QStringLiteral("00:00 Wwww")), viewport()->width() / 7);
    const int dayLine = fm.height() + 4;
    m_rowHeight = std::max(dayLine + MonthLanesAtLeast * m_lineHeight + 4,
                           (viewport()->height() - m_headerHeight) / m_rows);
    m_contentWidth = 7 * m_cellWidth;
    m_contentHeight = m_rows * m_rowHeight;
    // Sized before the return below, so each cell has its count even without a storage.
    m_overflow.assign(size_t(m_rows * 7), 0);

    const SchedulerStorage* s = storage();
    if (!s)
        return;
    std::vector<std::vector<int>> cells(size_t(m_rows * 7));
    for (int id : s->eventsOverlapping(wall::fromDate(first), wall::fromDate(last) + wall::Day)) {
        const SchedulerEvent& e = s->event(id);
        const QDate a = std::max(wall::dateOf(e.startWall()), first);
        // An event of no length at midnight would end a millisecond before its own day; taking the
        // later of end and start keeps it there.
        const QDate b = std::min(wall::dateOf(std::max(e.drawnFinishWall() - 1, e.startWall())), last);
        for (QDate d = a; d <= b; d = d.addDays(1))
            cells[size_t(daysBetween(first, d))].push_back(id);
    }
    const int room = std::max(1, (m_rowHeight - dayLine - 2) / m_lineHeight);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        const std::vector<int>& ids = cells[cell];
        // When not everything fits, the last line stays free of events. With room for 3, three
        // events are all drawn, while five give 2 drawn and an overflow of 3.
        const int drawn = int(ids.size()) <= room ? int(ids.size()) : room - 1;
        m_overflow[cell] = int(ids.size()) - drawn;
        const QRect r = cellRect(int(cell));
        for (int n = 0; n < drawn; ++n) {
            Piece p;
            p.event = ids[size_t(n)];
            p.region = Region::Grid;
            p.rect = QRect(r.x() + 2, r.y() + dayLine + n * m_lineHeight, r.width() - 4, m_lineHeight - 1);
            // An event over several days gets a separate piece in each day's cell.
            p.day = m_firstCellDay.addDays(int(cell));
            m_pieces.push_back(p);
        }
    }
}

// ---------------------------------------------------------------- year view

void SchedulerCanvas::layoutYearView() const
{
    const QFontMetrics fm(font());
    m_slotHeight = 0;
    m_headerHeight = fm.height() + 8;
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    m_leftWidth = fm.horizontalAdvance(capitalized(ru.standaloneMonthName(9)) + QStringLiteral(" 0000")) + 12;
    const QDate first = m_view->firstShownDay();
    const QDate last = m_view->lastShownDay();
    // Rows are whole months, so cell 0 is the first of the month even if the shown days begin
    // later.
    m_firstCellDay = QDate(first.year(), first.month(), 1);
    // November 2023 to February 2024 gives 12 + 2 - 11 + 1 = 4 rows.
    m_rows = std::max(1, (last.year() - first.year()) * 12 + last.month() - first.month() + 1);
    m_cellWidth = std::max(fm.horizontalAdvance(QStringLiteral("00")) + 6,
                           (viewport()->width() - m_leftWidth) / 31);
    m_rowHeight = std::max(fm.height() + 10, (viewport()->height() - m_headerHeight) / m_rows);
    m_contentWidth = m_leftWidth + 31 * m_cellWidth;
    m_contentHeight = m_rows * m_rowHeight;
    m_overflow.assign(size_t(m_rows * 31), 0);

    const SchedulerStorage* s = storage();
    if (!s)
        return;
    const int room = std::max(1, (m_rowHeight - 4) / (YearLaneHeight + 1));
    for (int row = 0; row < m_rows; ++row) {
        const QDate month = m_firstCellDay.addMonths(row);
        const QDate monthEnd = month.addDays(month.daysInMonth() - 1);
        std::vector<int> laneLastDay;   // the last day of month each lane is taken up to
        // Each month is asked for separately, so an event crossing a month's end gets one bar in
        // each row, cut to that month's days.
        for (int id : s->eventsOverlapping(wall::fromDate(month), wall::fromDate(monthEnd) + wall::Day)) {
            const SchedulerEvent& e = s->event(id);
            const int a = std::max(wall::dateOf(e.startWall()), month).day();
            const int b = std::min(wall::dateOf(std::max(e.drawnFinishWall() - 1, e.startWall())), monthEnd).day();
            size_t lane = 0;
            // Lanes are taken by whole days: a bar ending on the 5th blocks its lane for another
            // starting on the 5th, but not on the 6th.
            while (lane < laneLastDay.size() && laneLastDay[lane] >= a)
                ++lane;
            if (lane == laneLastDay.size())
                laneLastDay.push_back(0);
            laneLastDay[lane] = b;
            // An event beyond the room still holds its lane, but is only counted, once on each of
            // its days in this month.
            if (int(lane) >= room) {
                for (int d = a; d <= b; ++d)
                    ++m_overflow[size_t(row * 31 + d - 1)];
                continue;
            }
            Piece p;
            p.event = id;
            p.region = Region::Grid;
            p.rect = QRect(m_leftWidth + (a - 1) * m_cellWidth + 1, row * m_rowHeight + 2 + int(lane) * (YearLaneHeight + 1),
                           (b - a + 1) * m_cellWidth - 2, YearLaneHeight);
            p.day = QDate(month.year(), month.month(), a);
            m_pieces.push_back(p);
        }
    }
}

// ---------------------------------------------------------------- places

QRect SchedulerCanvas::toViewport(Region region, const QRect& r) const
{
    const int hs = horizontalScrollBar()->value();
    const int vs = verticalScrollBar()->value();
    switch (region) {
    case Region::Body: return r.translated(m_rulerWidth - hs, topHeight() - vs);
    case Region::Strip: return r.translated(m_rulerWidth - hs, m_dayHeaderHeight + m_resourceHeaderHeight);
    case Region::Grid: return r.translated(-hs, m_headerHeight - vs);
    }
    return r;
}

QPoint SchedulerCanvas::toContent(Region region, const QPoint& p) const
{
    // Derived from toViewport by mapping the origin, so the two stay inverse when an offset
    // changes.
    const QRect origin = toViewport(region, QRect(0, 0, 1, 1));
    return p - origin.topLeft();
}

// Gives the first piece of an event that has several, and an empty rectangle when none was laid
// out, as for one counted only as overflow. The result may lie outside the visible part.
QRect SchedulerCanvas::eventRect(int event) const
{
    ensureLayout();
    for (const Piece& p : m_pieces)
        if (p.event == event)
            return toViewport(p.region, p.rect);
    return {};
}

QRect SchedulerCanvas::slotRect(WallTime moment, int resource) const
{
    ensureLayout();
    const QDate day = wall::dateOf(moment);
    if (timeView()) {
        const int c = columnOf(day, resource);
        if (c < 0)
            return {};
        const qint64 slot = qint64(m_view->m_scaleMinutes) * wall::Minute;
        // Rounds down to the slot: with a scale of 30 minutes, 10:47 becomes 10:30. The height is
        // the difference of two positions, so neighbouring slots meet exactly.
        const qint64 t = (wall::msecsOfDay(moment) / slot) * slot;
        const Column& col = m_columns[size_t(c)];
        return toViewport(Region::Body, QRect(col.x, yOfTime(t), col.width, yOfTime(t + slot) - yOfTime(t)));
    }
    // In the grids the answer is the whole day's cell; time and resource play no part.
    const int cell = cellOfDay(day);
    return cell < 0 ? QRect() : toViewport(Region::Grid, cellRect(cell));
}

// The layout comes first, since the position depends on the body's height and the scroll bar's
// range. Setting the flag, in the grids as well, keeps a later layout from jumping to the start of
// work.
void SchedulerCanvas::scrollToTime(int msecsOfDay)
{
    ensureLayout();
    m_scrolledOnce = true;
    if (timeView())
        verticalScrollBar()->setValue(yOfTime(msecsOfDay));
}

// Over the headers and the ruler a Hit with its defaults is returned. Otherwise the region is
// settled first, as it decides how the point is turned into content coordinates.
SchedulerCanvas::Hit SchedulerCanvas::hitTest(const QPoint& pos) const
{
    ensureLayout();
    Hit h;
    if (timeView()) {
        if (pos.x() < m_rulerWidth || pos.y() < m_dayHeaderHeight + m_resourceHeaderHeight)
            return h;
        h.region = pos.y() < topHeight() ? Region::Strip : Region::Body;
        h.content = toContent(h.region, pos);
        h.column = columnAtX(h.content.x());
        if (h.column >= 0)
            h.day = m_columns[size_t(h.column)].day;
        // Dragging above or below the body still gives a time within the day; inside tells whether
        // the point was really over it.
        if (h.region == Region::Body)
            h.timeOfDay = std::clamp(timeAtY(h.content.y()), 0, int(wall::Day) - 1);
        h.inside = h.column >= 0 && (h.region == Region::Strip || h.content.y() < m_bodyHeight);
    } else {
        if (pos.y() < m_headerHeight)
            return h;
        h.region = Region::Grid;
        h.content = toContent(h.region, pos);
        const int cell = cellAt(h.content);
        h.day = dayOfCell(cell);
        h.inside = h.day.isValid();
    }
    // Searched from the end, so where pieces overlap the one laid out last wins. The index is good
    // only until the next layout refills m_pieces.
    for (int i = int(m_pieces.size()) - 1; i >= 0; --i) {
        const Piece& p = m_pieces[size_t(i)];
        if (p.region == h.region && p.rect.contains(h.content)) {
            h.piece = i;
            break;
        }
    }
    return h;
}

} // namespace views::detail
