// Drawing of the pivot grid: the header areas with their field buttons, the column
// headers, the row headers as a tree, the cells, and the button being dragged.
// Every text is drawn as plain text.
#include "PivotGrid.h"
#include "views/ViewTexts.h"
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollBar>

namespace views {

namespace {
const int Indent = 16;
// An odd size gives the box a true middle pixel, so the bars of the plus or minus in drawGlyph sit
// exactly centred.
const int GlyphSize = 11;
// Space taken at the right end of a button for the drop-down triangle; paintButton cuts the
// caption short by it.
const int FilterGlyphWidth = 14;

const QColor AreaBack(0xe9, 0xed, 0xf2);
const QColor HeaderBack(0xf3, 0xf5, 0xf8);
// Marks subtotals: Total header cells, rows and columns of an expanded parent, and the cells where
// they cross.
const QColor TotalBack(0xf6, 0xf1, 0xe0);
// Marks item 0 of either axis, the grand total; in the cells it takes precedence over TotalBack.
const QColor GrandTotalBack(0xee, 0xe4, 0xc4);
const QColor GridLine(0xc8, 0xce, 0xd6);
const QColor HintText(0x80, 0x88, 0x92);

// Draws a boxed minus when expanded and a plus when collapsed: the horizontal bar is common to
// both, the vertical one is added for the collapsed state. With an 11 pixel box at 0, the centre
// is 5 and the bars run from 2 to 8.
void drawGlyph(QPainter& p, const QRect& r, bool expanded)
{
    p.save();
    p.setPen(QColor(0x60, 0x68, 0x70));
    p.setBrush(Qt::white);
    // A one pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is shrunk to keep the frame inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const int cy = r.top() + r.height() / 2;
    const int cx = r.left() + r.width() / 2;
    p.drawLine(r.left() + 2, cy, r.right() - 2, cy);
    if (!expanded)
        p.drawLine(cx, r.top() + 2, cx, r.bottom() - 2);
    p.restore();
}

// The literals are also the source strings that areaHintText passes to views::text, so changing
// one here changes what is looked up there.
const char* areaHint(PivotArea area)
{
    switch (area) {
    case PivotArea::Filter: return "Drop Filter Fields Here";
    case PivotArea::Data: return "Drop Data Fields Here";
    case PivotArea::Column: return "Drop Column Fields Here";
    case PivotArea::Row: return "Drop Row Fields Here";
    }
    // Reached only by a value outside the four enumerators; the caller then works with an empty
    // string.
    return "";
}
} // namespace

// Gives the hint only while no button in m_buttons belongs to the area; one button is enough to
// return an empty string, which paintAreas takes as nothing to draw.
QString PivotGrid::areaHintText(PivotArea area) const
{
    for (const auto& [f, r] : m_buttons)
        if (f->area() == area)
            return {};
    return views::text(area::Pivot, areaHint(area));
}

// The order is the stacking order: the cells come first, the headers and areas over them, and the
// dragged button last because it is drawn without a clip and may lie over any part of the grid.
void PivotGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    paintCells(p);
    paintRowHeaders(p);
    paintColumnHeaders(p);
    paintAreas(p);
    // the corner under the vertical scroll bar
    if (m_vScroll->isVisible() && m_hScroll->isVisible())
        p.fillRect(QRect(m_vScroll->x(), m_hScroll->y(), m_vScroll->width(), m_hScroll->height()), palette().window());
    paintDrag(p);
}

// Draws one field button, both in its place in an area and floating under the cursor. The caption
// gets what is left after the glyphs are cut from the right, so the glyphs must be laid out before
// the text is elided. For a button from 0 to 99 the caption starts as 6..95, the triangle's box
// takes 86..97 and leaves 6..84, the sort arrow takes 75..83 and leaves 6..73.
void PivotGrid::paintButton(QPainter& p, const QRect& r, const PivotField* field, bool dragging) const
{
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, dragging ? QColor(0xdd, 0xe8, 0xf7) : QColor(0xfd, 0xfd, 0xfe));
    g.setColorAt(1, dragging ? QColor(0xbc, 0xd2, 0xee) : QColor(0xe2, 0xe6, 0xec));
    p.setBrush(g);
    p.setPen(QColor(0x9a, 0xa4, 0xb0));
    // The half pixel inset puts the one pixel outline on pixel centres, within r.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    QRect text = r.adjusted(6, 0, -4, 0);
    const bool filtered = field->isFiltered();
    // Data fields get neither triangle nor arrow, so their caption keeps the full width.
    if (field->area() != PivotArea::Data) {
        // the drop-down of values at the right
        const QRect glyph(r.right() - FilterGlyphWidth + 1, r.top(), FilterGlyphWidth - 2, r.height());
        QPainterPath tri;
        const QPointF c = QRectF(glyph).center();
        tri.moveTo(c.x() - 4, c.y() - 2);
        tri.lineTo(c.x() + 4, c.y() - 2);
        tri.lineTo(c.x(), c.y() + 3);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(filtered ? QColor(0x1f, 0x6f, 0xd1) : QColor(0x50, 0x58, 0x60));
        p.drawPath(tri);
        text.setRight(glyph.left() - 2);
        // Fields in the filter area show the drop-down triangle but no sort arrow.
        if (field->area() != PivotArea::Filter) {
            // the order of the members
            const QRect arrow(text.right() - 9, r.top(), 9, r.height());
            const QPointF a = QRectF(arrow).center();
            QPainterPath sort;
            // The triangle points up for ascending (tip at y - 2) and down for descending (tip at
            // y + 2).
            if (field->sortOrder() == PivotSortOrder::Ascending) {
                sort.moveTo(a.x() - 3, a.y() + 2);
                sort.lineTo(a.x() + 3, a.y() + 2);
                sort.lineTo(a.x(), a.y() - 2);
            } else {
                sort.moveTo(a.x() - 3, a.y() - 2);
                sort.lineTo(a.x() + 3, a.y() - 2);
                sort.lineTo(a.x(), a.y() + 2);
            }
            sort.closeSubpath();
            p.setBrush(QColor(0x80, 0x88, 0x92));
            p.drawPath(sort);
            text.setRight(arrow.left() - 2);
        }
    }
    p.setPen(palette().color(QPalette::ButtonText));
    QFont f = font();
    // A filtered field is shown twice over: by the blue triangle and by an italic caption. The
    // elision below must measure with this same font, or the cut text would not match the drawn
    // width.
    f.setItalic(filtered);
    p.setFont(f);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(f).elidedText(field->caption(), Qt::ElideRight, text.width()));
    p.restore();
}

// Handles each area under its own clip, so that buttons wider than the area are cut at its edge
// instead of running into the neighbour. The hint and the drop frame come after the buttons and so
// lie on top.
void PivotGrid::paintAreas(QPainter& p)
{
    const PivotArea areas[] = {PivotArea::Filter, PivotArea::Data, PivotArea::Column, PivotArea::Row};
    for (PivotArea area : areas) {
        const QRect r = areaRect(area);
        if (r.isEmpty())
            continue;
        p.save();
        p.setClipRect(r);
        p.fillRect(r, AreaBack);
        p.setPen(GridLine);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        for (const auto& [f, br] : m_buttons)
            if (f->area() == area)
                paintButton(p, br, f, m_dragging && f == m_pressedField);
        const QString hintText = areaHintText(area);
        if (!hintText.isEmpty()) {
            p.setPen(HintText);
            // The row area may be taller than one line of buttons, so its hint goes in a strip at
            // the bottom. With a button height of 22 and a bottom edge of 199, the strip covers
            // 173..198. paintDrag places its marker from the same offset.
            const QRect hint = area == PivotArea::Row ? QRect(r.left(), r.bottom() - m_buttonHeight - 4, r.width(), m_buttonHeight + 4)
                                                      : r;
            p.drawText(hint.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       hintText);
        }
        // Two sources mark the target area: during a drag of the grid's own button it is found
        // from m_dragPos, otherwise m_dropHover says that m_dropArea holds it.
        if ((m_dragging || m_dropHover) && (m_dragging ? hitTest(m_dragPos).isHeaderArea() && hitTest(m_dragPos).headerArea() == area
                                                       : m_dropArea == area)) {
            p.setPen(QPen(QColor(0x1f, 0x6f, 0xd1), 2));
            p.setBrush(Qt::NoBrush);
            // A two pixel pen spreads to both sides of the line; this inset keeps the whole stroke
            // within r and so within the clip.
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        p.restore();
    }
}

// Draws the header cells of m_table, which may span several columns and rows. Each rectangle is
// built from the column positions and m_lineHeight, and cells outside the visible width are
// skipped.
void PivotGrid::paintColumnHeaders(QPainter& p)
{
    p.save();
    p.setClipRect(m_columnHeader);
    p.fillRect(m_columnHeader, HeaderBack);
    for (const PivotHeaderCell& h : m_table.header) {
        // Last column covered, inclusive: a cell at column 2 with a span of 3 ends at column 4.
        // The span must be at least 1, and last must be a valid index of m_columnWidths, which is
        // read unchecked below.
        const int last = h.column + h.columnSpan - 1;
        const int x = columnX(h.column);
        const int right = columnX(last) + m_columnWidths[size_t(last)];
        if (right < m_columnHeader.left() || x > m_columnHeader.right())
            continue;
        const QRect r(x, m_columnHeader.top() + h.row * m_lineHeight, right - x, h.rowSpan * m_lineHeight);
        if (h.kind == PivotHeaderCell::Total)
            p.fillRect(r, TotalBack);
        else if (h.kind == PivotHeaderCell::GrandTotal || (h.kind == PivotHeaderCell::DataCaption && h.item == 0 && m_table.memberRows > 0))
            p.fillRect(r, GrandTotalBack);
        p.setPen(GridLine);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        QRect text = r.adjusted(5, 0, -4, 0);
        if (h.expandable) {
            // Centred on the first line of the cell, not on its whole height, to match the text,
            // which is also held to the first line when the cell spans several rows.
            const QRect g(r.left() + 4, r.top() + (m_lineHeight - GlyphSize) / 2, GlyphSize, GlyphSize);
            drawGlyph(p, g, h.expanded);
            text.setLeft(g.right() + 5);
        }
        text.setHeight(m_lineHeight);
        p.setPen(palette().color(QPalette::Text));
        QFont f = font();
        f.setBold(h.kind == PivotHeaderCell::GrandTotal);
        p.setFont(f);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetrics(f).elidedText(h.text, Qt::ElideRight, text.width()));
        p.setFont(font());
    }
    p.restore();
}

// Draws only the lines that touch the visible height. The tree shape comes from the indent by
// level and the glyph of items with children.
void PivotGrid::paintRowHeaders(QPainter& p)
{
    p.save();
    p.setClipRect(m_rowHeader);
    p.fillRect(m_rowHeader, HeaderBack);
    const int first = std::max(0, m_vScroll->value() / std::max(1, m_lineHeight));
    const int last = std::min(int(m_table.lines.size()) - 1, (m_vScroll->value() + m_rowHeader.height()) / std::max(1, m_lineHeight));
    for (int line = first; line <= last; ++line) {
        const QRect r = rowHeaderRect(line);
        const int item = m_table.lines[size_t(line)].item;
        const PivotItem& it = m_engine->item(PivotAxis::Rows, item);
        if (it.isRoot())
            p.fillRect(r, GrandTotalBack);
        else if (m_engine->isExpandedParent(PivotAxis::Rows, item))
            p.fillRect(r, TotalBack);
        p.setPen(GridLine);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        QRect text = r.adjusted(6, 0, -4, 0);
        if (!it.isRoot()) {
            // Items of level 1 start at the left edge, and each deeper level moves by Indent:
            // level 3 is shifted by 32 pixels.
            const int indent = (it.level - 1) * Indent;
            const QRect g(r.left() + 4 + indent, r.center().y() - GlyphSize / 2, GlyphSize, GlyphSize);
            if (!it.children.empty())
                drawGlyph(p, g, it.expanded);
            // Done for items without children too, so their text lines up with that of siblings
            // that have a glyph.
            text.setLeft(g.right() + 6);
        }
        p.setPen(palette().color(QPalette::Text));
        QFont f = font();
        f.setBold(it.isRoot());
        p.setFont(f);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetrics(f).elidedText(m_table.lineText(*m_engine, line), Qt::ElideRight, text.width()));
        p.setFont(font());
    }
    p.restore();
}

// Draws the visible block of cells, working out the first line and column from the scroll
// positions. Line range and row colours must follow the same rules as paintRowHeaders, or the
// cells would no longer match the headers beside them.
void PivotGrid::paintCells(QPainter& p)
{
    p.save();
    p.setClipRect(m_cells);
    if (!m_engine->hasData()) {
        p.setPen(HintText);
        p.drawText(m_cells.adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignHCenter | Qt::TextSingleLine,
                   views::text(area::Pivot, "<No data to display>"));
        // The early return must undo the save above, or the clip to m_cells would stay in force
        // for the header painting that follows.
        p.restore();
        return;
    }
    const int firstLine = std::max(0, m_vScroll->value() / std::max(1, m_lineHeight));
    const int lastLine = std::min(int(m_table.lines.size()) - 1, (m_vScroll->value() + m_cells.height()) / std::max(1, m_lineHeight));
    // Finds the column under the left edge by binary search, so m_columnStarts must be ascending.
    // With starts 0, 80, 160 and a scroll of 100, the search stops at 160 (index 2) and the first
    // column is 1. The max covers an empty list.
    const auto firstIt = std::upper_bound(m_columnStarts.begin(), m_columnStarts.end(), m_hScroll->value());
    const int firstColumn = std::max(0, int(firstIt - m_columnStarts.begin()) - 1);
    const QColor selected = palette().color(QPalette::Highlight);
    const QColor selectedText = palette().color(QPalette::HighlightedText);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int rowItem = m_table.lines[size_t(line)].item;
        const bool rowTotal = rowItem == 0 || m_engine->isExpandedParent(PivotAxis::Rows, rowItem);
        for (int column = firstColumn; column < int(m_table.columns.size()); ++column) {
            const QRect r = cellRect(line, column);
            // Columns run left to right, so the first one past the right edge ends the line.
            if (r.left() > m_cells.right())
                break;
            const PivotColumn& col = m_table.columns[size_t(column)];
            const bool columnTotal = col.item == 0 || m_engine->isExpandedParent(PivotAxis::Columns, col.item);
            const bool sel = isSelected(line, column);
            // Precedence of the backgrounds: selection, then grand total of either axis, then
            // subtotal; an ordinary cell keeps the base colour filled by paintEvent.
            if (sel)
                p.fillRect(r, selected);
            else if (rowItem == 0 || col.item == 0)
                p.fillRect(r, GrandTotalBack);
            else if (rowTotal || columnTotal)
                p.fillRect(r, TotalBack);
            p.setPen(GridLine);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            const QString t = m_engine->cellText(rowItem, col.item, col.dataIndex);
            // Tested after the background and lines are drawn, so an empty cell still shows its
            // colour and grid.
            if (t.isEmpty())
                continue;
            p.setPen(sel ? selectedText : palette().color(QPalette::Text));
            // Elided on the left, so the end of the text stays visible at the right edge. The 9 is
            // the sum of the margins 4 and 5.
            p.drawText(r.adjusted(4, 0, -5, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(t, Qt::ElideLeft, r.width() - 9));
        }
    }
    p.restore();
}

// Draws the floating copy of the pressed button and, when the cursor is over a header area, a
// vertical marker where the field would be inserted.
void PivotGrid::paintDrag(QPainter& p)
{
    if (!m_dragging || !m_pressedField)
        return;
    // the button under the cursor and the place it would take
    const QRect from = fieldButtonRect(m_pressedField);
    QRect r(QPoint(0, 0), from.size());
    r.moveCenter(m_dragPos);
    p.setOpacity(0.85);
    paintButton(p, r, m_pressedField, true);
    // Opacity is back to full before the marker, which would otherwise be translucent like the
    // button.
    p.setOpacity(1);
    const HitInfo hit = hitTest(m_dragPos);
    if (!hit.isHeaderArea())
        return;
    const PivotArea area = hit.headerArea();
    const int place = dropPlace(area, m_dragPos, m_pressedField);
    // Starting value for place 0, or for an area without other buttons: the marker stands at the
    // left edge.
    int x = areaRect(area).left() + 2;
    int n = 0;
    for (const auto& [f, br] : m_buttons) {
        // The dragged field is not counted, in line with dropPlace, which is given that field too.
        if (f == m_pressedField || f->area() != area)
            continue;
        // The marker ends up behind the last of the first place buttons: for A, B, C and place 2
        // it stands 2 pixels right of B. This relies on m_buttons listing an area's buttons in
        // their order of place.
        if (n++ < place)
            x = br.right() + 2;
    }
    const QRect ar = areaRect(area);
    const int top = area == PivotArea::Row ? ar.bottom() - m_buttonHeight - 4 : ar.top() + 2;
    p.setPen(QPen(QColor(0xd1, 0x3b, 0x1f), 2));
    p.drawLine(x, top, x, top + m_buttonHeight + 2);
}

} // namespace views
