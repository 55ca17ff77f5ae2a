#pragma once
// Inside the scheduler view: the scrolling area that lays the events out, paints
// them and turns the mouse into selections, moves and stretches.
//
// Coordinates. The time views have a fixed header (day names, resource names, the
// all-day strip) above a body of 24 hours, and a time ruler on the left; the body
// scrolls both ways, the header with it sideways, the ruler with it up and down.
// Pieces of the body and of the strip keep their rectangles in content
// coordinates (x from the first column, y from midnight or from the strip's top);
// toViewport() places them. The month and year views scroll only up and down.
#include "SchedulerView.h"
#include <QAbstractScrollArea>
#include <vector>

namespace views {
class SchedulerStorage;
}

namespace views::detail {

enum class Region { Body, Strip, Grid };   // Grid: the month and year cells

struct Column {
    QDate day;
    int resource = -1;   // storage index; -1: no resources bound; -2: none visible
    int x = 0;
    int width = 0;
};

// a drawn piece of an event
struct Piece {
    int event = -1;          // storage index
    Region region = Region::Body;
    QRect rect;              // content coordinates of its region
    int column = -1;         // time views: its column
    QDate day;               // the day it is drawn on (month view: its cell)
    bool sizable = false;    // its top and bottom are the event's own start and finish
};

// a move or stretch under way
struct Drag {
    enum Mode { None, Pending, Refused, Active };
    enum Kind { Move, SizeStart, SizeFinish };
    Mode mode = None;
    Kind kind = Move;
    int event = -1;
    Piece piece;
    QPoint pressPos;
    int pressColumn = -1;
    QDate pressDay;
    int pressTimeOfDay = 0;          // msecs
    // the event as it would be dropped here
    WallTime start = 0;
    WallTime finish = 0;
    bool finishChanged = false;
    int resource = -1;               // storage index of the target column (-1: unchanged)
    int targetColumn = -1;
    QDate targetDay;
    bool changed = false;
};

// "январь" -> "Январь"
QString capitalized(const QString& s);

class SchedulerCanvas : public QAbstractScrollArea {
public:
    explicit SchedulerCanvas(SchedulerView* view);

    // --- layout (SchedulerCanvas_Layout.cpp) ---
    void invalidate();
    void ensureLayout() const;
    QRect eventRect(int event) const;
    QRect slotRect(WallTime moment, int resource) const;
    void scrollToTime(int msecsOfDay);
    std::vector<int> shownResources() const;

protected:
    // painting (SchedulerCanvas_Paint.cpp)
    void paintEvent(QPaintEvent* event) override;
    // the mouse and the keyboard (SchedulerCanvas_Mouse.cpp)
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

public:
    void cancelDrag();
    bool dragging() const { return m_drag.mode != Drag::None; }

private:
    SchedulerStorage* storage() const;
    bool timeView() const;
    // --- geometry ---
    void layoutTimeView() const;
    void layoutMonthView() const;
    void layoutYearView() const;
    void updateScrollBars() const;
    int topHeight() const { return m_dayHeaderHeight + m_resourceHeaderHeight + m_stripHeight; }
    int yOfTime(qint64 msecsOfDay) const;
    int timeAtY(int y) const;   // msecs of day, unclamped
    int columnAtX(int x) const; // -1 outside
    int columnOf(const QDate& day, int resource) const;
    QRect toViewport(Region region, const QRect& r) const;
    QPoint toContent(Region region, const QPoint& p) const;
    QRect cellRect(int cell) const;   // month: day cell; year: day cell of a month row
    int cellAt(const QPoint& content) const;
    QDate dayOfCell(int cell) const;
    int cellOfDay(const QDate& day) const;
    // what is under a point of the viewport
    struct Hit {
        int piece = -1;
        Region region = Region::Body;
        QPoint content;
        int column = -1;
        QDate day;
        int timeOfDay = 0;
        bool inside = false;   // over the columns or the cells (not a header)
    };
    Hit hitTest(const QPoint& viewportPos) const;
    // --- painting ---
    void paintTimeView(QPainter& p) const;
    void paintMonthView(QPainter& p) const;
    void paintYearView(QPainter& p) const;
    void paintPiece(QPainter& p, const Piece& piece, const QRect& r, bool ghost) const;
    void paintGhost(QPainter& p) const;
    void paintHeaderCell(QPainter& p, const QRect& r, const QString& text,
                         Qt::Alignment align = Qt::AlignCenter) const;
    // the pieces of a region that cross `visible` (its coordinates), and the ghost of a move there
    void paintPieces(QPainter& p, Region region, const QRect& visible) const;
    // a day's cell in the month and year views: missing, among the selected slots, selected, other
    QColor dayFill(const QDate& day) const;
    // --- the mouse ---
    void pressOnSlot(const Hit& hit, bool extend);
    void updateDrag(const QPoint& viewportPos);
    void commitDrag();
    bool askToStart();

    SchedulerView* m_view;

    // the layout, computed when painted or asked for
    mutable bool m_dirty = true;
    bool m_layoutQueued = false;
    mutable SchedulerViewKind m_kind = SchedulerViewKind::Day;
    mutable std::vector<QDate> m_days;
    mutable std::vector<Column> m_columns;
    mutable std::vector<Piece> m_pieces;
    mutable int m_rulerWidth = 0;
    mutable int m_dayHeaderHeight = 0;
    mutable int m_resourceHeaderHeight = 0;
    mutable int m_stripHeight = 0;
    mutable int m_lineHeight = 0;
    mutable int m_slotHeight = 0;
    mutable int m_bodyHeight = 0;
    mutable int m_contentWidth = 0;
    mutable int m_contentHeight = 0;
    // month and year views
    mutable int m_headerHeight = 0;   // weekday names / day numbers
    mutable int m_leftWidth = 0;      // year view: month names
    mutable int m_cellWidth = 0;
    mutable int m_rowHeight = 0;
    mutable int m_rows = 0;
    mutable QDate m_firstCellDay;     // month: the Monday of the first week; year: the first month
    mutable std::vector<int> m_overflow;   // per cell: events not drawn for want of room

    Drag m_drag;
    bool m_selectingSlots = false;
    int m_slotAnchorColumn = -1;
    WallTime m_slotAnchor = 0;
    bool m_scrolledOnce = false;
};

} // namespace views::detail
