// Painting the scheduler: the time scale with its working hours, headers, the
// all-day strip, month and year cells, and the events in their label colours. Every
// text is drawn as plain text.
#include "SchedulerCanvas_p.h"
#include "SchedulerStorage.h"
#include <QPainter>
#include <QScrollBar>

namespace views::detail {

namespace {

const QColor Background(0xFF, 0xFF, 0xFF);
const QColor OffHours(0xE9, 0xEE, 0xF6);
const QColor WorkHours(0xFF, 0xFF, 0xFF);
const QColor HourLine(0xC3, 0xCC, 0xD9);
const QColor SlotLine(0xE3, 0xE7, 0xEE);
const QColor DayLine(0x7F, 0x8C, 0xA0);
const QColor HeaderFill(0xF1, 0xF3, 0xF6);
const QColor HeaderLine(0xB4, 0xBC, 0xC8);
const QColor SelectedSlots(0xC5, 0xDC, 0xFB);
const QColor OutsideDays(0xF3, 0xF4, 0xF6);
// For cells that have no date, such as 30 February in the year view; OutsideDays is for real dates
// beyond the period shown.
const QColor MissingDays(0xD8, 0xDC, 0xE2);
const QColor DefaultEvent(0xD3, 0xE4, 0xFA);
const QColor Overflow(0xC0, 0x39, 0x2B);

// Fixed, so day and month names do not depend on the system's language settings.
QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

} // namespace

void SchedulerCanvas::paintEvent(QPaintEvent*)
{
    // Must come first: the painting methods are const and only read the columns, cells and pieces
    // that the layout holds.
    ensureLayout();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Background);
    switch (m_kind) {
    case SchedulerViewKind::Day:
    case SchedulerViewKind::Week: paintTimeView(p); break;
    case SchedulerViewKind::Month: paintMonthView(p); break;
    case SchedulerViewKind::Year: paintYearView(p); break;
    }
}

// Draws an event both in its place and as the ghost. The rectangle is passed apart from the piece
// and is in the coordinates the caller has set on the painter.
void SchedulerCanvas::paintPiece(QPainter& p, const Piece& piece, const QRect& r, bool ghost) const
{
    const SchedulerEvent& e = storage()->event(piece.event);
    QColor fill = e.labelColor();
    // The event's text colour is used only together with its label colour; on the default fill the
    // text is black.
    const QColor text = fill.isValid() ? e.textColor() : QColor(Qt::black);
    if (!fill.isValid())
        fill = DefaultEvent;
    // The opacity set below would otherwise carry over to the pieces drawn next.
    p.save();
    if (ghost)
        p.setOpacity(0.75);
    else if (m_drag.mode == Drag::Active && m_drag.event == piece.event)
        p.setOpacity(0.35);   // the event being moved stays where it was, faded
    p.fillRect(r, fill);
    p.setPen(QPen(fill.darker(160), 1, ghost ? Qt::DashLine : Qt::SolidLine));
    // With a one-pixel pen drawRect covers one pixel more than the given width and height. Taking
    // one off keeps the frame inside: a piece 100 pixels wide gets a frame of exactly 100.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!ghost && m_view->m_selectedIndex == piece.event) {
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
    // Smaller pieces show only their colour and frame.
    if (r.height() >= 8 && r.width() >= 8) {
        p.setPen(text);
        const QFontMetrics fm(font());
        const QRect inner = r.adjusted(4, 1, -3, -1);
        QString caption = e.caption();
        const QString location = e.location();
        // Grid cells have no time scale, so the start is put before the caption, as in "09:30
        // ...". Events over several days, and pieces on a day other than the start, go without it.
        if (piece.region == Region::Grid && !e.isMultiDay() && wall::dateOf(e.startWall()) == piece.day)
            caption = wall::timeOf(e.startWall()).toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + caption;
        // A body piece with room for two lines puts the location under the caption.
        if (piece.region == Region::Body && inner.height() >= 2 * fm.height() && !location.isEmpty()) {
            p.drawText(QRect(inner.x(), inner.y(), inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(caption, Qt::ElideRight, inner.width()));
            const QRect second(inner.x(), inner.y() + fm.height(), inner.width(), inner.height() - fm.height());
            // The location may wrap, so it is shortened to the width of all the lines that fit:
            // 100 pixels of width and three lines give it 300.
            p.drawText(second, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       fm.elidedText(location, Qt::ElideRight, inner.width() * std::max(1, second.height() / fm.height())));
        } else if (inner.height() >= fm.height() - 2) {
            // With room for one line, or with no location, everything goes on a single line. The
            // check above lets a piece be two pixels lower than the font, so low strip and grid
            // pieces still get their text.
            const QString line = location.isEmpty() ? caption : caption + QStringLiteral(", ") + location;
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(line, Qt::ElideRight, inner.width()));
        }
    }
    p.restore();
}

// ---------------------------------------------------------------- shared pieces

void SchedulerCanvas::paintHeaderCell(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align) const
{
    p.fillRect(r, HeaderFill);
    p.setPen(HeaderLine);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    // These margins take 8 pixels off the width; paintMonthView counts on the same 8 when it
    // chooses between long and short day names.
    const QRect inner = r.adjusted(4, 0, -4, 0);
    p.drawText(inner, align, QFontMetrics(font()).elidedText(text, Qt::ElideRight, inner.width()));
}

// The visible rectangle must be in the same coordinates as the region's pieces, with the painter
// already translated to them.
void SchedulerCanvas::paintPieces(QPainter& p, Region region, const QRect& visible) const
{
    for (const Piece& piece : m_pieces)
        if (piece.region == region && piece.rect.intersects(visible))
            paintPiece(p, piece, piece.rect, false);
    // The ghost comes last so that it lies over the other events, and only in the region the drag
    // began in.
    if (m_drag.mode == Drag::Active && m_drag.piece.region == region)
        paintGhost(p);
}

QColor SchedulerCanvas::dayFill(const QDate& day) const
{
    if (!day.isValid())
        return MissingDays;
    // The finish is exclusive, so one millisecond is taken off. A selection of 5 May ends at
    // midnight of 6 May, and without this the 6th would be coloured too. std::max keeps an empty
    // range from ending before it starts.
    if (m_view->m_hasSlots && day >= wall::dateOf(m_view->m_slotStart)
        && day <= wall::dateOf(std::max(m_view->m_slotFinish - 1, m_view->m_slotStart)))
        return SelectedSlots;
    return day >= m_view->m_first && day <= m_view->m_last ? Background : OutsideDays;
}

// ---------------------------------------------------------------- time views

void SchedulerCanvas::paintTimeView(QPainter& p) const
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const int hs = horizontalScrollBar()->value();
    const int vs = verticalScrollBar()->value();
    const int top = topHeight();
    const QLocale ru = russian();
    const QFontMetrics fm(font());
    const SchedulerStorage* s = storage();
    const qint64 slot = qint64(m_view->m_scaleMinutes) * wall::Minute;
    // Columns lie day by day, with the same number for each day: 21 columns over 7 days make 3
    // resources a day. With no days the value 1 avoids a division by zero.
    const int perDay = m_days.empty() ? 1 : int(m_columns.size() / m_days.size());
    const int workStart = m_view->m_workStart.msecsSinceStartOfDay();
    const int workFinish = m_view->m_workFinish.msecsSinceStartOfDay();
    const QRect visible(hs, vs, vw - m_rulerWidth, vh - top);   // of the body, in its coordinates
    // Tells whether a column is in sight horizontally, so that the others are not painted.
    const auto shown = [&](int x, int width) { return x + width >= visible.left() && x <= visible.right(); };

    // the body
    p.save();
    // The clip is set before the translation and so is in viewport coordinates. It keeps scrolled
    // columns from running over the ruler and the headers.
    p.setClipRect(QRect(m_rulerWidth, top, vw - m_rulerWidth, vh - top));
    // From here on, content coordinates are used. With a ruler of 60 pixels and a scroll of 100, a
    // column at x 150 appears at 110.
    p.translate(m_rulerWidth - hs, top - vs);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column& col = m_columns[c];
        if (!shown(col.x, col.width))
            continue;
        // The order matters, since each layer covers the one before: off hours, working hours, the
        // selection, the lines, and after all columns the events.
        p.fillRect(QRect(col.x, 0, col.width, m_bodyHeight), OffHours);
        if (workStart < workFinish)
            p.fillRect(QRect(col.x, yOfTime(workStart), col.width, yOfTime(workFinish) - yOfTime(workStart)), WorkHours);
        // A column without a resource shows the selection whatever resource it was made for.
        if (m_view->m_hasSlots && col.day == wall::dateOf(m_view->m_slotStart)
            && (col.resource == m_view->m_slotResource || col.resource < 0)) {
            const int y0 = yOfTime(m_view->m_slotStart - wall::fromDate(col.day));
            // Cut at the end of the day, so the fill does not run past the bottom of the column.
            const int y1 = yOfTime(std::min<qint64>(m_view->m_slotFinish - wall::fromDate(col.day), wall::Day));
            p.fillRect(QRect(col.x, y0, col.width, y1 - y0), SelectedSlots);
        }
        // Starts at one slot, so no line is drawn at midnight. On a 30-minute scale 00:30 gets the
        // light line and 01:00 the hour line.
        for (qint64 t = slot; t < wall::Day; t += slot) {
            p.setPen(t % (60 * wall::Minute) == 0 ? HourLine : SlotLine);
            const int y = yOfTime(t);
            p.drawLine(col.x, y, col.x + col.width - 1, y);
        }
        // The last column of each day gets the darker line: with three columns a day these are the
        // columns with index 2, 5, 8 and so on.
        const bool dayEnd = (int(c) + 1) % perDay == 0;
        p.setPen(dayEnd ? DayLine : HourLine);
        p.drawLine(col.x + col.width - 1, 0, col.x + col.width - 1, m_bodyHeight);
    }
    paintPieces(p, Region::Body, visible);
    p.restore();

    // the time ruler
    p.save();
    p.setClipRect(QRect(0, top, m_rulerWidth, vh - top));
    // Shifted only vertically: the ruler follows the hours but stays at the left edge when the
    // body scrolls sideways.
    p.translate(0, top - vs);
    p.fillRect(QRect(0, 0, m_rulerWidth, m_bodyHeight), HeaderFill);
    p.setPen(HeaderLine);
    p.drawLine(m_rulerWidth - 1, 0, m_rulerWidth - 1, m_bodyHeight);
    for (int h = 0; h < 24; ++h) {
        const int y = yOfTime(qint64(h) * 60 * wall::Minute);
        p.setPen(HeaderLine);
        if (h > 0)
            p.drawLine(4, y, m_rulerWidth - 1, y);
        p.setPen(Qt::black);
        // The hour is padded to two digits, so 9 is written as 09:00.
        p.drawText(QRect(0, y + 1, m_rulerWidth - 6, fm.height()), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    }
    p.restore();

    // day names, resource names, the all-day strip
    p.save();
    p.setClipRect(QRect(m_rulerWidth, 0, vw - m_rulerWidth, top));
    // Shifted only horizontally, so the headers and the strip stay at the top while the hours
    // scroll.
    p.translate(m_rulerWidth - hs, 0);
    for (size_t d = 0; d < m_days.size(); ++d) {
        // The first column of a day: with three columns a day, the day with index 2 starts at
        // column 6. Its header spans all three.
        const Column& firstColumn = m_columns[d * size_t(perDay)];
        if (shown(firstColumn.x, firstColumn.width * perDay))
            paintHeaderCell(p, QRect(firstColumn.x, 0, firstColumn.width * perDay, m_dayHeaderHeight),
                            ru.toString(m_days[d], QStringLiteral("ddd, d MMMM")));
    }
    if (m_resourceHeaderHeight > 0)
        for (const Column& col : m_columns)
            if (shown(col.x, col.width))
                paintHeaderCell(p, QRect(col.x, m_dayHeaderHeight, col.width, m_resourceHeaderHeight),
                                col.resource >= 0 ? s->resourceName(col.resource) : QString());
    // Moves the origin to the top of the strip, because the strip's pieces have their y counted
    // from there.
    p.translate(0, m_dayHeaderHeight + m_resourceHeaderHeight);
    for (const Column& col : m_columns) {
        p.fillRect(QRect(col.x, 0, col.width, m_stripHeight), OffHours);
        p.setPen(HeaderLine);
        p.drawLine(col.x + col.width - 1, 0, col.x + col.width - 1, m_stripHeight);
    }
    p.setPen(DayLine);
    p.drawLine(0, m_stripHeight - 1, m_contentWidth, m_stripHeight - 1);
    paintPieces(p, Region::Strip, QRect(hs, 0, vw - m_rulerWidth, m_stripHeight));
    p.restore();

    // The corner above the ruler is drawn after the restore, without any scroll shift, so it stays
    // in place in both directions.
    paintHeaderCell(p, QRect(0, 0, m_rulerWidth, top), QString());
}

// The event as it would land: in the time views a piece in the target column, in
// the month view its line in the target day.
void SchedulerCanvas::paintGhost(QPainter& p) const
{
    // A copy of the dragged piece with only its rectangle changed, so the ghost keeps the look of
    // the original. When updateDrag found no target, the checks below leave without drawing.
    Piece ghost = m_drag.piece;
    if (m_drag.piece.region == Region::Body) {
        if (m_drag.targetColumn < 0)
            return;
        const Column& col = m_columns[size_t(m_drag.targetColumn)];
        const WallTime dayStart = wall::fromDate(col.day);
        const qint64 least = qint64(m_view->m_scaleMinutes) * wall::Minute;
        const qint64 start = m_drag.start - dayStart;
        // An event without a valid finish takes its start instead, unless the drag is giving it a
        // finish; the line below then makes it one slot high.
        const qint64 finish = m_drag.finishChanged || storage()->event(m_drag.event).hasValidFinish()
                                  ? m_drag.finish - dayStart
                                  : start;
        // At least one slot and never past midnight. On a 30-minute scale a 10-minute event at
        // 10:00 is shown until 10:30, and a 90-minute event at 23:30 is cut at 24:00.
        const qint64 end = std::min<qint64>(std::max(finish, start + least), wall::Day);
        const int y = yOfTime(start);
        ghost.rect = QRect(col.x + 1, y, col.width - 6, std::max(4, yOfTime(end) - y));
    } else if (m_drag.piece.region == Region::Strip) {
        if (m_drag.targetColumn < 0)
            return;
        const Column& col = m_columns[size_t(m_drag.targetColumn)];
        // Only the column changes; the ghost stays on the same line of the strip.
        ghost.rect = QRect(col.x + 2, m_drag.piece.rect.y(), col.width - 4, m_drag.piece.rect.height());
    } else {
        // Negative when the target day has no cell in the grid, as with the invalid date that
        // updateDrag leaves when it finds no target.
        const int cell = cellOfDay(m_drag.targetDay);
        if (cell < 0)
            return;
        const QRect r = cellRect(cell);
        // The ghost keeps its distance from the top of the cell. A piece at y 130 in a cell
        // starting at 100 lands at 330 in a cell starting at 300.
        ghost.rect = QRect(r.x() + 2, m_drag.piece.rect.y() - cellRect(cellOfDay(m_drag.piece.day)).y() + r.y(),
                           r.width() - 4, m_drag.piece.rect.height());
    }
    paintPiece(p, ghost, ghost.rect, true);
}

// ---------------------------------------------------------------- month view

void SchedulerCanvas::paintMonthView(QPainter& p) const
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const int hs = horizontalScrollBar()->value();
    const int vs = verticalScrollBar()->value();
    const QLocale ru = russian();
    const QFontMetrics fm(font());
    const QRect visible(hs, vs, vw, vh - m_headerHeight);

    p.save();
    // The row of day names follows the sideways scroll only and stays at the top.
    p.translate(-hs, 0);
    for (int i = 0; i < 7; ++i) {
        // QLocale counts the days from 1 for Monday, so the first column is Monday.
        const QString name = capitalized(ru.standaloneDayName(i + 1, QLocale::LongFormat));
        const QString shortName = capitalized(ru.standaloneDayName(i + 1, QLocale::ShortFormat));
        // The full name is used only if it fits between the header cell's margins: in a cell of
        // 100 pixels it may take up to 92.
        paintHeaderCell(p, QRect(i * m_cellWidth, 0, m_cellWidth, m_headerHeight),
                        fm.horizontalAdvance(name) + 8 <= m_cellWidth ? name : shortName);
    }
    p.restore();

    p.save();
    p.setClipRect(QRect(0, m_headerHeight, vw, vh - m_headerHeight));
    p.translate(-hs, m_headerHeight - vs);
    const int dayLine = fm.height() + 4;
    for (int cell = 0; cell < m_rows * 7; ++cell) {
        const QRect r = cellRect(cell);
        if (!r.intersects(visible))
            continue;
        const QDate d = dayOfCell(cell);
        p.fillRect(r, dayFill(d));
        p.setPen(HeaderLine);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        // The month is named on the first of each month and in the very first cell, so every
        // number below can be placed; the other cells show the day alone.
        const QString label = d.day() == 1 || cell == 0 ? ru.toString(d, QStringLiteral("d MMM")) : QString::number(d.day());
        const QRect labelRect(r.x() + 4, r.y() + 1, r.width() - 8, dayLine - 2);
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
        // The number of events that found no room in this cell, written at the right end of the
        // day's line, for example "+3".
        if (const int more = m_overflow[size_t(cell)]; more > 0) {
            p.setPen(Overflow);
            p.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("+%1").arg(more));
        }
    }
    // Painted after all the cells, so a cell's fill cannot cover a piece that reaches into it.
    paintPieces(p, Region::Grid, visible);
    p.restore();
}

// ---------------------------------------------------------------- year view

void SchedulerCanvas::paintYearView(QPainter& p) const
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    const int hs = horizontalScrollBar()->value();
    const int vs = verticalScrollBar()->value();
    const QLocale ru = russian();
    const QRect visible(hs, vs, vw, vh - m_headerHeight);

    p.save();
    p.translate(-hs, 0);
    paintHeaderCell(p, QRect(0, 0, m_leftWidth, m_headerHeight), QString());
    // The columns are days of the month, not weekdays, so there are 31 for every month.
    for (int d = 1; d <= 31; ++d)
        paintHeaderCell(p, QRect(m_leftWidth + (d - 1) * m_cellWidth, 0, m_cellWidth, m_headerHeight),
                        QString::number(d));
    p.restore();

    p.save();
    p.setClipRect(QRect(0, m_headerHeight, vw, vh - m_headerHeight));
    p.translate(-hs, m_headerHeight - vs);
    for (int row = 0; row < m_rows; ++row) {
        // One row is one month, counted on from the first month shown, and may run into the next
        // year; hence the year in the row's title.
        const QDate month = m_firstCellDay.addMonths(row);
        paintHeaderCell(p, QRect(0, row * m_rowHeight, m_leftWidth, m_rowHeight),
                        capitalized(ru.standaloneMonthName(month.month())) + QLatin1Char(' ') + QString::number(month.year()),
                        Qt::AlignLeft | Qt::AlignVCenter);
        for (int d = 0; d < 31; ++d) {
            // Every row takes 31 cells whatever the month's length. The fifth day of the second
            // row is cell 1 * 31 + 4 = 35.
            const int cell = row * 31 + d;
            const QRect r = cellRect(cell);
            // Days the month does not have give an invalid date, and dayFill() paints them in the
            // colour for missing days.
            p.fillRect(r, dayFill(dayOfCell(cell)));
            p.setPen(HeaderLine);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            if (m_overflow[size_t(cell)] > 0) {
                // more events than the row has room for: a mark in the cell's corner
                const QPoint c = r.bottomRight();
                const QPolygon mark{QPoint(c.x() - 6, c.y()), c, QPoint(c.x(), c.y() - 6)};
                p.setPen(Qt::NoPen);
                p.setBrush(Overflow);
                p.drawPolygon(mark);
                // Without this reset drawRect() would fill the next cells with the mark's colour.
                // The pen needs no such care, as each cell sets its own.
                p.setBrush(Qt::NoBrush);
            }
        }
    }
    paintPieces(p, Region::Grid, visible);
    p.restore();
}

} // namespace views::detail
