// The pivot grid: geometry, selection, expanding, the field buttons' mouse handling,
// drags from outside and the menus. Drawing is in PivotGrid_Paint.cpp, the field list
// and the value filter in PivotGrid_Lists.cpp.
#include "PivotGrid.h"
#include "views/ViewTexts.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace views {

namespace {
// Turns the engine's results into a scrollable grid and turns mouse, keyboard and drag input back
// into engine calls. relayout is the centre: it rebuilds the table, measures the columns and
// computes the area rectangles, scroll bars and field buttons, which hitTest and the rect
// functions then read. Input handlers ask hitTest what lies under a point and mostly change the
// engine, whose signals lead back to relayout. The selection is kept as rectangles of column and
// line numbers of the current table, so it is dropped when data or expansion change. Scrolling
// only repaints, because positions are derived from the scroll values when asked for.
const int AreaPadding = 4;
const int ButtonSpacing = 4;
const int Indent = 16;
const int GlyphSize = 11;
// Width of the strip at a button's right end that opens the value filter. layoutButtons reserves
// it and hitTest tests for it, so both must use this constant.
const int FilterGlyphWidth = 14;
} // namespace

// True for the four strips that hold field buttons, which are also the places where a field may be
// dropped. Column headers and row headers with members do not count.
bool PivotGrid::HitInfo::isHeaderArea() const
{
    return area == HitArea::FilterArea || area == HitArea::DataArea || area == HitArea::ColumnArea
        || area == HitArea::RowArea;
}

PivotArea PivotGrid::HitInfo::headerArea() const
{
    switch (area) {
    case HitArea::DataArea: return PivotArea::Data;
    case HitArea::ColumnArea: return PivotArea::Column;
    case HitArea::RowArea: return PivotArea::Row;
    // Covers the filter area and also any hit outside the header areas, so the result means
    // something only when isHeaderArea is true.
    default: return PivotArea::Filter;
    }
}

PivotGrid::PivotGrid(QWidget* parent)
    : QWidget(parent), m_engine(new PivotEngine(this)), m_hScroll(new QScrollBar(Qt::Horizontal, this)),
      m_vScroll(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("PivotGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    // Promises Qt that painting covers the whole widget, so Qt does not clear the background
    // first. A paint routine that leaves a spot out would show old pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The empty qOverload picks update() without arguments among its overloads. A repaint is
    // enough, as no stored rectangle depends on the scroll position.
    connect(m_hScroll, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_vScroll, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_engine, &PivotEngine::dataChanged, this, &PivotGrid::engineDataChanged);
    connect(m_engine, &PivotEngine::layoutChanged, this, [this] {
        // the value list of an open drop-down may belong to a field that changed or went
        if (m_filterPopup)
            m_filterPopup->close();
        relayout();
    });
    connect(m_engine, &PivotEngine::expansionChanged, this, [this] {
        // Ranges hold line and column numbers, and opening or closing an item shifts them. Kept
        // ranges would cover other cells after the rebuild.
        clearSelection();
        relayout();
    });
    relayout();
}

PivotGrid::~PivotGrid()
{
    // Deleted here, while the engine still exists. The engine is a child of the grid and goes only
    // later, when the base class destructor deletes the children.
    delete m_fieldList;
    delete m_filterPopup;
}

void PivotGrid::setDataSet(ado::DataSet* dataSet) { m_engine->setDataSet(dataSet); }
void PivotGrid::setQuery(ado::Query* query) { m_engine->setQuery(query); }

void PivotGrid::setRowGrandTotalText(const QString& text)
{
    // An empty text brings the translated default caption back. The relayout is needed because the
    // caption is part of the built table and influences the width of the row headers.
    m_rowGrandTotal = text;
    relayout();
}

void PivotGrid::setColumnGrandTotalText(const QString& text)
{
    m_columnGrandTotal = text;
    relayout();
}

QString PivotGrid::rowGrandTotalCaption() const
{
    // The default is looked up at each call instead of being stored, so after a language change
    // the next relayout picks up the new text.
    return m_rowGrandTotal.isEmpty() ? views::text(area::Pivot, "Grand Total") : m_rowGrandTotal;
}

QString PivotGrid::columnGrandTotalCaption() const
{
    return m_columnGrandTotal.isEmpty() ? views::text(area::Pivot, "Grand Total") : m_columnGrandTotal;
}

void PivotGrid::setTotalsForSingleValues(bool on)
{
    m_totalsForSingle = on;
    // Comes first because the setting can add or remove total lines and columns, which would move
    // the numbers the ranges hold.
    clearSelection();
    relayout();
}

QSize PivotGrid::sizeHint() const { return {640, 420}; }
QSize PivotGrid::minimumSizeHint() const { return {200, 120}; }

QString PivotGrid::fieldMimeType() { return QStringLiteral("application/x-tavrin-pivot-field"); }

// ---------------------------------------------------------------- geometry

void PivotGrid::engineDataChanged()
{
    // the items of the old selection are gone with the old results
    const bool hadSelection = !m_ranges.isEmpty();
    // Cleared directly and not through clearSelection, so that the signal goes out only after
    // relayout. Listeners that react to it then read the new table, and no signal is sent when
    // nothing was selected.
    m_ranges.clear();
    m_anchor = {-1, -1};
    relayout();
    if (hadSelection)
        Q_EMIT selectionChanged();
}

// Recomputes everything derived from the engine, the font and the widget's size. The order
// matters: the table comes first, column widths are measured from it, rectangles follow from the
// widths, and the scroll bars and buttons need the rectangles.
void PivotGrid::relayout()
{
    // a button held or a value list open for a field that is gone lets go of it
    if (m_pressedField && !m_engine->fields().contains(m_pressedField)) {
        // Only the pointer is compared with the field list, never followed, since the field it
        // pointed to may no longer exist.
        m_pressedField = nullptr;
        m_dragging = false;
    }
    m_table = PivotTable::build(*m_engine, false, m_totalsForSingle, rowGrandTotalCaption(), columnGrandTotalCaption());
    const QFontMetrics fm(font());
    m_lineHeight = fm.height() + 8;
    m_buttonHeight = fm.height() + 8;
    const int areaHeight = m_buttonHeight + 2 * AreaPadding;
    const int headerHeight = m_table.headerRows * m_lineHeight;

    // the row headers: the first row field's width, or as wide as their texts
    const QList<PivotField*> rowFields = m_engine->fieldsInArea(PivotArea::Row);
    // A width set on the first row field is taken as it is. Otherwise the width is measured from
    // texts and buttons and kept between 120 and 420 pixels.
    int rowWidth = rowFields.isEmpty() ? 0 : rowFields.first()->width();
    if (rowWidth <= 0) {
        rowWidth = 120;
        // Measures the first 500 lines only, so a large pivot does not make each relayout slow. A
        // longer caption further down does not widen the column.
        const int n = std::min<int>(int(m_table.lines.size()), 500);
        for (int i = 0; i < n; ++i) {
            const PivotItem& it = m_engine->item(PivotAxis::Rows, m_table.lines[size_t(i)].item);
            // Room in front of the caption for the level and the expand button: level 1 takes 0 +
            // 11 + 6 = 17 pixels, level 2 takes 16 + 11 + 6 = 33. The grand total has neither.
            const int indent = it.isRoot() ? 0 : (it.level - 1) * Indent + GlyphSize + 6;
            rowWidth = std::max(rowWidth, indent + fm.horizontalAdvance(m_table.lineText(*m_engine, i)) + 16);
        }
        // Estimates the width of the row field buttons side by side. The 40 per button covers the
        // 38 that layoutButtons adds to a row field's caption (12 + 14 + 12); if that sum grows,
        // this number must grow with it.
        int buttons = AreaPadding;
        for (const PivotField* f : rowFields)
            buttons += fm.horizontalAdvance(f->caption()) + 40 + ButtonSpacing;
        // an empty row or data area shows its hint whole
        for (PivotArea a : {PivotArea::Row, PivotArea::Data})
            if (m_engine->fieldsInArea(a).isEmpty())
                buttons = std::max(buttons, fm.horizontalAdvance(views::text(area::Pivot, a == PivotArea::Row
                                                                                  ? "Drop Row Fields Here"
                                                                                  : "Drop Data Fields Here")) + 16);
        rowWidth = std::min(std::max(rowWidth, buttons), 420);
    }
    m_rowHeaderWidth = rowWidth;

    m_columnWidths.clear();
    // Holds one entry more than there are columns: widths 60 and 80 give starts 0, 60, 140. The
    // last entry is the width of the whole content, and it exists even when there are no columns.
    m_columnStarts.assign(1, 0);
    for (int c = 0; c < int(m_table.columns.size()); ++c) {
        m_columnWidths.push_back(dataColumnWidth(c));
        m_columnStarts.push_back(m_columnStarts.back() + m_columnWidths.back());
    }

    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int w = width();
    const int h = height();
    // The filter area fills the top strip; the second strip is split at the row header's width
    // between data and column fields; the row fields share the next strip with the column headers.
    // With a font 16 high, buttons are 24 and strips 32 high, so the headers start at 64, and two
    // header rows of 24 put the body at 112.
    m_filterArea = QRect(0, 0, w, areaHeight);
    m_dataArea = QRect(0, areaHeight, m_rowHeaderWidth, areaHeight);
    m_columnArea = QRect(m_rowHeaderWidth, areaHeight, std::max(0, w - m_rowHeaderWidth), areaHeight);
    const int headerTop = 2 * areaHeight;
    m_rowArea = QRect(0, headerTop, m_rowHeaderWidth, headerHeight);
    const int bodyTop = headerTop + headerHeight;
    const int contentW = m_columnStarts.back();
    const int contentH = int(m_table.lines.size()) * m_lineHeight;
    int cellsW = std::max(0, w - m_rowHeaderWidth);
    int cellsH = std::max(0, h - bodyTop);
    const bool needV = contentH > cellsH;
    if (needV)
        cellsW = std::max(0, cellsW - sb);
    const bool needH = contentW > cellsW;
    if (needH)
        cellsH = std::max(0, cellsH - sb);
    // Uses the width left for the cells, not the widget's, so the headers end where the cells end
    // and the strip above the vertical scroll bar stays out of it. The row headers follow the
    // cells' height in the same way.
    m_columnHeader = QRect(m_rowHeaderWidth, headerTop, cellsW, headerHeight);
    m_rowHeader = QRect(0, bodyTop, m_rowHeaderWidth, cellsH);
    m_cells = QRect(m_rowHeaderWidth, bodyTop, cellsW, cellsH);
    m_vScroll->setVisible(needV);
    m_hScroll->setVisible(needH);
    m_vScroll->setGeometry(w - sb, bodyTop, sb, cellsH);
    m_hScroll->setGeometry(m_rowHeaderWidth, bodyTop + cellsH, cellsW, sb);
    // Needs m_cells as set just above. A smaller range can pull the current scroll value back,
    // which asks for a repaint through the value signal.
    updateScrollBars();
    layoutButtons();
    if (m_fieldList)
        m_fieldList->refresh();
    update();
}

void PivotGrid::updateScrollBars()
{
    const int contentW = m_columnStarts.empty() ? 0 : m_columnStarts.back();
    const int contentH = int(m_table.lines.size()) * m_lineHeight;
    // The range is the part of the content that does not fit: 900 pixels of columns in 600 of
    // cells give 0 to 300. The max keeps it at 0 when everything fits.
    m_hScroll->setRange(0, std::max(0, contentW - m_cells.width()));
    m_hScroll->setPageStep(std::max(1, m_cells.width()));
    m_hScroll->setSingleStep(20);
    m_vScroll->setRange(0, std::max(0, contentH - m_cells.height()));
    m_vScroll->setPageStep(std::max(1, m_cells.height()));
    m_vScroll->setSingleStep(m_lineHeight);
}

// Must run after m_table is built. A width set on the data field applies to all of that field's
// columns; otherwise the column is as wide as its texts need, between 60 and 320 pixels. A
// negative dataIndex means the column has no data field and is always measured.
int PivotGrid::dataColumnWidth(int column) const
{
    const PivotColumn& col = m_table.columns[size_t(column)];
    const QList<PivotField*> data = m_engine->dataFields();
    if (col.dataIndex >= 0 && data[col.dataIndex]->width() > 0)
        return data[col.dataIndex]->width();
    const QFontMetrics fm(font());
    int w = 60;
    // Only headers over this single column count. One that spans several would force its whole
    // length onto each of them.
    for (const PivotHeaderCell& h : m_table.header)
        if (h.columnSpan == 1 && h.column == column)
            w = std::max(w, fm.horizontalAdvance(h.text) + (h.expandable ? GlyphSize + 8 : 0) + 12);
    // The first 200 lines stand for the rest, since this runs for each column on every relayout
    // and formats a text per cell.
    const int n = std::min<int>(int(m_table.lines.size()), 200);
    for (int i = 0; i < n; ++i)
        w = std::max(w, fm.horizontalAdvance(m_engine->cellText(m_table.lines[size_t(i)].item, col.item, col.dataIndex)) + 12);
    return std::min(w, 320);
}

void PivotGrid::layoutButtons()
{
    m_buttons.clear();
    const QFontMetrics fm(font());
    auto place = [&](PivotArea area, const QRect& rect, bool bottom) {
        int x = rect.left() + AreaPadding;
        // Row field buttons sit at the bottom, next to the members they head, even when the
        // headers are several rows high. The + 1 is there because QRect::bottom is top + height -
        // 1: in a 30 high area starting at 0, a 22 high button lands at 29 - 4 - 22 + 1 = 4 and
        // leaves 4 pixels below.
        const int y = bottom ? rect.bottom() - AreaPadding - m_buttonHeight + 1 : rect.top() + AreaPadding;
        for (PivotField* f : m_engine->fieldsInArea(area)) {
            // Adds 12 pixels of margin for a data button, 26 in the filter area, where the filter
            // glyph joins, and 38 in the row and column areas, which get another 12. Data fields
            // have no value filter and no order of members to click for.
            const int extra = area == PivotArea::Data ? 12 : 12 + FilterGlyphWidth + (area == PivotArea::Filter ? 0 : 12);
            const int w = fm.horizontalAdvance(f->caption()) + extra;
            m_buttons.append({f, QRect(x, y, w, m_buttonHeight)});
            x += w + ButtonSpacing;
        }
    };
    place(PivotArea::Filter, m_filterArea, false);
    place(PivotArea::Data, m_dataArea, false);
    place(PivotArea::Column, m_columnArea, false);
    place(PivotArea::Row, m_rowArea, true);
}

QRect PivotGrid::areaRect(PivotArea area) const
{
    switch (area) {
    case PivotArea::Filter: return m_filterArea;
    case PivotArea::Data: return m_dataArea;
    case PivotArea::Column: return m_columnArea;
    case PivotArea::Row: return m_rowArea;
    }
    return {};
}

QRect PivotGrid::fieldButtonRect(const PivotField* field) const
{
    // Only placed buttons are in the list, so a field without one gets an empty rect.
    for (const auto& [f, r] : m_buttons)
        if (f == field)
            return r;
    return {};
}

// The left edge in widget coordinates, less what is scrolled away, so it can lie left of the cells
// or beyond them. The column must exist; cellRect checks that first, other callers have to make
// sure themselves.
int PivotGrid::columnX(int column) const
{
    return m_cells.left() + m_columnStarts[size_t(column)] - m_hScroll->value();
}

int PivotGrid::lineY(int line) const { return m_cells.top() + line * m_lineHeight - m_vScroll->value(); }

QRect PivotGrid::cellRect(int line, int column) const
{
    // A place outside the table gives an empty rect. A valid one is not cut to the visible part,
    // so a cell scrolled out of view still has a full rect.
    if (line < 0 || line >= int(m_table.lines.size()) || column < 0 || column >= int(m_table.columns.size()))
        return {};
    return QRect(columnX(column), lineY(line), m_columnWidths[size_t(column)], m_lineHeight);
}

QRect PivotGrid::rowHeaderRect(int line) const
{
    if (line < 0 || line >= int(m_table.lines.size()))
        return {};
    return QRect(0, lineY(line), m_rowHeaderWidth, m_lineHeight);
}

QRect PivotGrid::columnHeaderRect(int item) const
{
    for (const PivotHeaderCell& h : m_table.header) {
        // Data captions and totals are passed over, so the cell found is the one that carries the
        // member's name.
        if (h.item != item || h.kind == PivotHeaderCell::DataCaption)
            continue;
        if (h.kind == PivotHeaderCell::Total)
            continue;   // the member's own cell, not its total
        const int x = columnX(h.column);
        // Goes by the last column covered, since widths differ: a header at column 2 spanning 3
        // ends where column 4 ends.
        const int right = columnX(h.column + h.columnSpan - 1) + m_columnWidths[size_t(h.column + h.columnSpan - 1)];
        return QRect(x, m_columnHeader.top() + h.row * m_lineHeight, right - x, h.rowSpan * m_lineHeight);
    }
    return {};
}

// Gives an empty rect for the root, for items without children and for items that are not in the
// current table. hitTest relies on this, because an empty rect contains no point.
QRect PivotGrid::expandButtonRect(PivotAxis axis, int item) const
{
    const PivotItem& it = m_engine->item(axis, item);
    if (it.isRoot() || it.children.empty())
        return {};
    if (axis == PivotAxis::Rows) {
        for (int i = 0; i < int(m_table.lines.size()); ++i)
            if (m_table.lines[size_t(i)].item == item) {
                const QRect r = rowHeaderRect(i);
                // Sits in front of the caption and moves right with the level: x is 4 for level 1
                // and 20 for level 2.
                return QRect(r.left() + 4 + (it.level - 1) * Indent, r.center().y() - GlyphSize / 2, GlyphSize, GlyphSize);
            }
        return {};
    }
    const QRect r = columnHeaderRect(item);
    if (r.isEmpty())
        return {};
    // Centred in the first line of the header cell, even when the cell is several rows high.
    return QRect(r.left() + 4, r.top() + (m_lineHeight - GlyphSize) / 2, GlyphSize, GlyphSize);
}

void PivotGrid::scrollTo(int line, int column)
{
    if (line >= 0 && line < int(m_table.lines.size())) {
        const int y = line * m_lineHeight;
        if (y < m_vScroll->value())
            m_vScroll->setValue(y);
        else if (y + m_lineHeight > m_vScroll->value() + m_cells.height())
            m_vScroll->setValue(y + m_lineHeight - m_cells.height());
    }
    if (column >= 0 && column < int(m_table.columns.size())) {
        const int x = m_columnStarts[size_t(column)];
        const int w = m_columnWidths[size_t(column)];
        if (x < m_hScroll->value())
            m_hScroll->setValue(x);
        else if (x + w > m_hScroll->value() + m_cells.width())
            m_hScroll->setValue(x + w - m_cells.width());
    }
}

void PivotGrid::resizeEvent(QResizeEvent*) { relayout(); }

void PivotGrid::changeEvent(QEvent* event)
{
    // Both change measured texts: a new language the captions, a new font their size and the line
    // height.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- hit test

PivotGrid::HitInfo PivotGrid::hitTest(const QPoint& point) const
{
    HitInfo hit;
    // Buttons are looked up apart from the areas, so a hit on a button carries the field and also
    // the area it lies in. Drops need the second, clicks the first.
    for (const auto& [f, r] : m_buttons) {
        if (r.contains(point)) {
            hit.field = f;
            // Data buttons have no filter strip, so a click anywhere on one is a click on the
            // button itself.
            hit.onFilterButton = f->area() != PivotArea::Data && point.x() >= r.right() - FilterGlyphWidth;
            break;
        }
    }
    if (m_filterArea.contains(point)) {
        hit.area = HitArea::FilterArea;
    } else if (m_dataArea.contains(point)) {
        hit.area = HitArea::DataArea;
    } else if (m_columnArea.contains(point)) {
        hit.area = HitArea::ColumnArea;
    } else if (m_rowArea.contains(point)) {
        hit.area = HitArea::RowArea;
    } else if (m_columnHeader.contains(point)) {
        hit.area = HitArea::ColumnHeader;
        // Counts header rows from the top. A cell spanning rows answers for each of them, so a
        // member without children can be hit over its full height.
        const int row = (point.y() - m_columnHeader.top()) / m_lineHeight;
        for (const PivotHeaderCell& h : m_table.header) {
            if (row < h.row || row >= h.row + h.rowSpan)
                continue;
            const int x = columnX(h.column);
            const int last = h.column + h.columnSpan - 1;
            if (point.x() >= x && point.x() < columnX(last) + m_columnWidths[size_t(last)]) {
                hit.item = h.item;
                // A header over several columns stands for no single one and reports -1, while its
                // item is still given.
                hit.column = h.columnSpan == 1 ? h.column : -1;
                hit.onExpandButton = h.expandable && expandButtonRect(PivotAxis::Columns, h.item).contains(point);
                break;
            }
        }
    } else if (m_rowHeader.contains(point) || m_cells.contains(point)) {
        // Valid for row headers and cells alike, as both rectangles start at the same height.
        // Below the last line the hit stays without line and area.
        const int line = (point.y() - m_cells.top() + m_vScroll->value()) / m_lineHeight;
        if (line >= 0 && line < int(m_table.lines.size())) {
            hit.line = line;
            if (m_rowHeader.contains(point)) {
                hit.area = HitArea::RowHeader;
                hit.item = m_table.lines[size_t(line)].item;
                hit.onExpandButton = expandButtonRect(PivotAxis::Rows, hit.item).contains(point);
            } else {
                const int x = point.x() - m_cells.left() + m_hScroll->value();
                // Finds the first start beyond x, so the column is the one before it. With starts
                // 0, 60, 140, an x of 60 finds index 2 and gives column 1; an x of 140 finds the
                // end and gives 2, which is no column. Then the area is not set to Cells, and a
                // click right of the last column selects nothing.
                const auto it = std::upper_bound(m_columnStarts.begin(), m_columnStarts.end(), x);
                const int column = int(it - m_columnStarts.begin()) - 1;
                if (column >= 0 && column < int(m_table.columns.size())) {
                    hit.area = HitArea::Cells;
                    hit.column = column;
                    hit.item = -1;
                }
            }
        }
    }
    return hit;
}

// ---------------------------------------------------------------- selection

void PivotGrid::setSelectedRanges(const QList<QRect>& ranges)
{
    // In these rectangles x is the column and y the line, the reverse of the (line, column) order
    // of the functions' arguments.
    const QRect all(0, 0, int(m_table.columns.size()), int(m_table.lines.size()));
    QList<QRect> clipped;
    for (const QRect& r : ranges) {
        const QRect c = r.normalized().intersected(all);
        if (!c.isEmpty())
            clipped.append(c);
    }
    // An unchanged selection sends no signal, so dragging within one cell does not make listeners
    // recompute over and over.
    if (clipped == m_ranges)
        return;
    m_ranges = clipped;
    update();
    Q_EMIT selectionChanged();
}

void PivotGrid::clearSelection()
{
    // A column of -1 means there is no anchor, and the next Shift click then starts a new range
    // instead of extending one.
    m_anchor = {-1, -1};
    setSelectedRanges({});
}

bool PivotGrid::isSelected(int line, int column) const
{
    for (const QRect& r : m_ranges)
        if (r.contains(column, line))
            return true;
    return false;
}

QList<PivotCell> PivotGrid::selectedCells() const
{
    QList<PivotCell> out;
    QSet<quint64> seen;
    for (const QRect& r : m_ranges)
        for (int line = r.top(); line <= r.bottom(); ++line)
            for (int column = r.left(); column <= r.right(); ++column) {
                // The ranges must belong to the current table, as their numbers are used as
                // indexes without a check; setSelectedRanges clips them to it.
                const PivotCell cell{m_table.lines[size_t(line)].item, m_table.columns[size_t(column)].item};
                // Packs the two item numbers into one key, row in the upper 32 bits, column in the
                // lower. Columns of different data fields under one member share its item, so
                // selecting both yields a single cell, as do overlapping ranges. The cast to
                // quint32 keeps a negative number from spilling into the other half.
                const quint64 key = (quint64(quint32(cell.rowItem)) << 32) | quint32(cell.columnItem);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    out.append(cell);
                }
            }
    return out;
}

void PivotGrid::selectAt(int line, int column, Qt::KeyboardModifiers modifiers, bool extend)
{
    QList<QRect> ranges = m_ranges;
    const QPoint at(column, line);
    // Extending replaces only the last range and leaves the anchor in place, so earlier ranges
    // added with Ctrl survive. Without an anchor or a range it falls through to the cases below
    // and starts anew.
    if ((extend || (modifiers & Qt::ShiftModifier)) && m_anchor.x() >= 0 && !ranges.isEmpty()) {
        ranges.last() = QRect(m_anchor, at).normalized();
    } else if (modifiers & Qt::ControlModifier) {
        m_anchor = at;
        ranges.append(QRect(at, at));
    } else {
        m_anchor = at;
        ranges = {QRect(at, at)};
    }
    setSelectedRanges(ranges);
    scrollTo(line, column);
}

// ---------------------------------------------------------------- expanding

void PivotGrid::toggleItem(PivotAxis axis, int item)
{
    // The root and items without children have nothing to open, so the call does nothing for them.
    // The layout is not touched here; it follows from the engine's expansionChanged signal.
    const PivotItem& it = m_engine->item(axis, item);
    if (!it.isRoot() && !it.children.empty())
        m_engine->setExpanded(axis, item, !it.expanded);
}

void PivotGrid::expandAll()
{
    m_engine->expandAll(PivotAxis::Rows);
    m_engine->expandAll(PivotAxis::Columns);
}

void PivotGrid::collapseAll()
{
    m_engine->collapseAll(PivotAxis::Rows);
    m_engine->collapseAll(PivotAxis::Columns);
}

// ---------------------------------------------------------------- mouse

void PivotGrid::mousePressEvent(QMouseEvent* event)
{
    // Takes the focus for any button, but only the left one does more. A field button is checked
    // first, then the expand button, then the cells.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const HitInfo hit = hitTest(pos);
    if (event->button() != Qt::LeftButton)
        return;
    if (hit.field) {
        // Nothing happens to the field yet, as the press may become a click or a drag.
        // mouseReleaseEvent decides by m_dragging, and m_pressedOnFilter keeps what was under the
        // pointer at the press.
        m_pressedField = hit.field;
        m_pressedOnFilter = hit.onFilterButton;
        m_pressPos = pos;
        m_dragPos = pos;
        m_dragging = false;
        return;
    }
    if (hit.onExpandButton) {
        toggleItem(hit.area == HitArea::RowHeader ? PivotAxis::Rows : PivotAxis::Columns, hit.item);
        return;
    }
    if (hit.area == HitArea::Cells) {
        m_selecting = true;
        selectAt(hit.line, hit.column, event->modifiers(), false);
    }
}

void PivotGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressedField) {
        // Small shakes of the hand stay a click. Once the distance is reached the move counts as a
        // drag until release, even if the pointer comes back to where it started.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            m_dragPos = pos;
            update();
        }
        return;
    }
    if (m_selecting) {
        const HitInfo hit = hitTest(pos);
        // Outside the cells the selection stays as it last was. The modifiers are left out because
        // extend alone grows the range, whichever way it was begun.
        if (hit.area == HitArea::Cells)
            selectAt(hit.line, hit.column, Qt::NoModifier, true);
    }
}

void PivotGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_selecting = false;
    // The state is copied and cleared before anything acts on it. Moving or sorting the field
    // changes the engine, which can lead to relayout, and that must not find a button still held.
    PivotField* field = m_pressedField;
    const bool dragging = m_dragging;
    const bool onFilter = m_pressedOnFilter;
    m_pressedField = nullptr;
    m_dragging = false;
    if (!field)
        return;
    update();
    if (dragging) {
        moveFieldTo(field, pos);
        return;
    }
    // a click: the value filter's drop-down, or the order of the members
    if (onFilter)
        openFilterPopup(field);
    else if (field->area() != PivotArea::Data)
        field->toggleSortOrder();
}

// A field button let go at `point`: into the header area there, or out of sight onto
// the field list; anywhere else nothing changes.
void PivotGrid::moveFieldTo(PivotField* field, const QPoint& point)
{
    const HitInfo hit = hitTest(point);
    if (hit.isHeaderArea()) {
        const PivotArea area = hit.headerArea();
        // The place is counted without the moved field itself, so dropping it within its own area
        // gives the same numbers as dropping it into another.
        m_engine->moveField(field, area, dropPlace(area, point, field));
        return;
    }
    // The field list is placed in screen coordinates, hence the mapping. Letting go over it hides
    // the field but leaves it in its area.
    if (m_fieldList && m_fieldList->isVisible() && m_fieldList->frameGeometry().contains(mapToGlobal(point)))
        field->setVisible(false);
}

// the place among the visible buttons of an area for a button let go at `point`
int PivotGrid::dropPlace(PivotArea area, const QPoint& point, const PivotField* moving) const
{
    int place = 0;
    for (const auto& [f, r] : m_buttons) {
        if (f == moving || f->area() != area)
            continue;
        // Counts the buttons whose middle lies left of the point. With middles at 50, 120 and 190,
        // a drop at 130 gives place 2; when the button moved is the one at 50, it is skipped and
        // the place is 1.
        if (point.x() > r.center().x())
            ++place;
    }
    return place;
}

void PivotGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const HitInfo hit = hitTest(event->position().toPoint());
    // The expand button is left out because the first press has already toggled the item, and a
    // second toggle would undo it. An item above 0 rules out the grand total and hits without an
    // item.
    if (event->button() == Qt::LeftButton && !hit.onExpandButton && hit.item > 0
        && (hit.area == HitArea::RowHeader || hit.area == HitArea::ColumnHeader))
        toggleItem(hit.area == HitArea::RowHeader ? PivotAxis::Rows : PivotAxis::Columns, hit.item);
}

void PivotGrid::wheelEvent(QWheelEvent* event)
{
    // With Shift, or on a purely sideways movement, the wheel scrolls across by half the delta:
    // -120 moves 60 pixels to the right. Shift lets an ordinary wheel, which reports only y, do
    // this.
    const QPoint d = event->angleDelta();
    if (event->modifiers() & Qt::ShiftModifier || (d.x() != 0 && d.y() == 0))
        m_hScroll->setValue(m_hScroll->value() - (d.x() != 0 ? d.x() : d.y()) / 2);
    else
        m_vScroll->setValue(m_vScroll->value() - d.y() / 120 * 3 * m_lineHeight);
    // Accepted even at the end of the range, so a scrolling parent does not start to move along.
    event->accept();
}

void PivotGrid::keyPressEvent(QKeyEvent* event)
{
    // With no lines or no columns the clamps below would get an upper bound of -1, under the lower
    // one, which std::clamp does not allow.
    if (m_table.lines.empty() || m_table.columns.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    QPoint at = m_ranges.isEmpty() ? QPoint(0, 0) : m_ranges.last().bottomRight();
    if (m_anchor.x() >= 0 && !m_ranges.isEmpty() && !(event->modifiers() & Qt::ShiftModifier))
        at = m_anchor;
    switch (event->key()) {
    case Qt::Key_Left: at.rx() -= 1; break;
    case Qt::Key_Right: at.rx() += 1; break;
    case Qt::Key_Up: at.ry() -= 1; break;
    case Qt::Key_Down: at.ry() += 1; break;
    case Qt::Key_Home: at.rx() = 0; break;
    case Qt::Key_End: at.rx() = int(m_table.columns.size()) - 1; break;
    default:
        // Unknown keys go to the base class, which leaves them to the parent widget, so shortcuts
        // and dialog keys keep working.
        QWidget::keyPressEvent(event);
        return;
    }
    at.rx() = std::clamp(at.x(), 0, int(m_table.columns.size()) - 1);
    at.ry() = std::clamp(at.y(), 0, int(m_table.lines.size()) - 1);
    // Only Shift is passed on. With Ctrl held, an arrow key therefore moves the selection instead
    // of adding another range to it.
    selectAt(at.y(), at.x(), event->modifiers() & Qt::ShiftModifier, false);
}

// ---------------------------------------------------------------- menus

void PivotGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // A field button has its own menu, a member in the headers the item menu, and other places get
    // the menu set for the grid, if there is one. The grand total has item 0 and so falls to the
    // last case.
    const HitInfo hit = hitTest(event->pos());
    if (hit.field) {
        showFieldMenu(hit.field, event->globalPos());
    } else if ((hit.area == HitArea::RowHeader || hit.area == HitArea::ColumnHeader) && hit.item > 0) {
        showItemMenu(hit.area == HitArea::RowHeader ? PivotAxis::Rows : PivotAxis::Columns, hit.item, event->globalPos());
    } else if (m_contextMenu) {
        m_contextMenu->popup(event->globalPos());
    }
    event->accept();
}

void PivotGrid::showFieldMenu(PivotField* field, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PivotFieldMenu"));
    // popup returns at once, so the menu must outlive this function; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMenu> guard(menu);
    PivotEngine* engine = m_engine;
    const PivotArea area = field->area();
    const QList<PivotField*> inArea = engine->fieldsInArea(area);
    // The place among the fields of the area is fixed when the menu opens. For the middle one of
    // three it is 1, so left asks for place 0 and right for place 2, while -1 asks for the end.
    const int place = int(inArea.indexOf(field));
    menu->addAction(plainText(area::Pivot, "Hide"), this, [field] { field->setVisible(false); });
    QMenu* order = menu->addMenu(plainText(area::Pivot, "Order"));
    order->setObjectName(QStringLiteral("PivotFieldOrderMenu"));
    QAction* begin = order->addAction(plainText(area::Pivot, "Move to Beginning"), this,
                                      [engine, field, area] { engine->moveField(field, area, 0); });
    QAction* end = order->addAction(plainText(area::Pivot, "Move to End"), this,
                                    [engine, field, area] { engine->moveField(field, area, -1); });
    QAction* left = order->addAction(plainText(area::Pivot, "Move to Left"), this,
                                     [engine, field, area, place] { engine->moveField(field, area, place - 1); });
    QAction* right = order->addAction(plainText(area::Pivot, "Move to Right"), this,
                                      [engine, field, area, place] { engine->moveField(field, area, place + 1); });
    // At either end the two moves that would change nothing are disabled; a field alone in its
    // area has all four disabled.
    begin->setEnabled(place > 0);
    left->setEnabled(place > 0);
    end->setEnabled(place < inArea.size() - 1);
    right->setEnabled(place < inArea.size() - 1);
    menu->addSeparator();
    if (isFieldListVisible())
        menu->addAction(plainText(area::Pivot, "Hide Field List"), this, &PivotGrid::hideFieldList);
    else
        menu->addAction(plainText(area::Pivot, "Show Field List"), this, &PivotGrid::showFieldList);
    menu->popup(globalPos);
}

void PivotGrid::showItemMenu(PivotAxis axis, int item, const QPoint& globalPos)
{
    const PivotItem& it = m_engine->item(axis, item);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PivotItemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PivotEngine* engine = m_engine;
    // Copied out of the item because the actions run later, when the reference may no longer hold.
    // They take the item's number and level by value for the same reason.
    const int level = it.level;
    if (!it.children.empty()) {
        if (it.expanded)
            menu->addAction(plainText(area::Pivot, "Collapse"), this, [engine, axis, item] { engine->setExpanded(axis, item, false); });
        else
            menu->addAction(plainText(area::Pivot, "Expand"), this, [engine, axis, item] { engine->setExpanded(axis, item, true); });
    }
    // Acts on the level of the item clicked, not on the whole axis, unlike the grid's own
    // expandAll, which passes no level and covers both axes.
    menu->addAction(plainText(area::Pivot, "Expand All"), this, [engine, axis, level] { engine->expandAll(axis, level); });
    menu->addAction(plainText(area::Pivot, "Collapse All"), this, [engine, axis, level] { engine->collapseAll(axis, level); });
    menu->popup(globalPos);
}

// ---------------------------------------------------------------- drags from outside

bool PivotGrid::acceptsDrag(const QMimeData* data) const
{
    if (!data)
        return false;
    // The outside format counts only once one has been set; fields from a field list are taken in
    // any case.
    return (!m_externalMime.isEmpty() && data->hasFormat(m_externalMime)) || data->hasFormat(fieldMimeType());
}

void PivotGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // taken in wherever it enters, so that the moves come; a drop is allowed over a
    // header area only
    dragMoveEvent(event);
    if (!m_dropHover) {
        // dragMoveEvent has just ignored the event, and accept overrides that. Qt sends no further
        // moves to a widget that refuses the enter, so without this a drag coming in over the
        // cells could never reach a header area.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void PivotGrid::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const HitInfo hit = hitTest(pos);
    const bool over = acceptsDrag(event->mimeData()) && hit.isHeaderArea();
    m_dropHover = over;
    // Stored even when the point is outside the header areas, where it falls back to Filter, so it
    // may be read only while m_dropHover is true.
    m_dropArea = hit.headerArea();
    m_dropPos = pos;
    update();
    if (over)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PivotGrid::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropHover = false;
    update();
}

void PivotGrid::dropEvent(QDropEvent* event)
{
    // Cleared before any check, so the drop mark goes away even when the drop is refused.
    m_dropHover = false;
    update();
    const QPoint pos = event->position().toPoint();
    const HitInfo hit = hitTest(pos);
    const QMimeData* data = event->mimeData();
    if (!acceptsDrag(data) || !hit.isHeaderArea()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (data->hasFormat(fieldMimeType())) {
        // a field from this grid's field list: "<engine address>:<field index>"
        const QList<QByteArray> parts = data->data(fieldMimeType()).split(':');
        // The engine's address ties the drag to this grid: a field index from another grid's list
        // would name some other field here. Such a drop is taken in but changes nothing.
        if (parts.size() == 2 && parts[0].toULongLong() == quintptr(m_engine)) {
            if (PivotField* f = m_engine->field(parts[1].toInt()))
                m_engine->moveField(f, hit.headerArea(), dropPlace(hit.headerArea(), pos, f));
        }
        return;
    }
    // The data belongs to the running drag, so a receiver has to read what it needs while handling
    // the signal and not keep the pointer.
    Q_EMIT externalDrop(hit.headerArea(), data, pos);
}

} // namespace views
