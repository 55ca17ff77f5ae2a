/*
 * Lays a pivot out as a flat table whose header cells carry their own places and spans. The build
 * step takes lines and columns from the engine, then walks the tree of column items, and each
 * visited item appends its header cells to the table. A running position is the only link between
 * the cells and the list of columns, so the walk has to meet members, totals and the grand total
 * in the order in which the engine lists its columns.
 */
#include "PivotTable.h"
#include "views/ViewTexts.h"

namespace views {

QString PivotTable::totalCaption(const QString& memberText)
{
    QString t = text(area::Pivot, "%s Total");
    // A text without the mark is returned unchanged, without the member.
    const int at = t.indexOf(QLatin1String("%s"));
    if (at >= 0)
        t.replace(at, 2, memberText);   // the member's own "%s" stays as typed
    return t;
}

// Item 0 is the root of the row items and stands for the grand total; line must be a valid index
// into lines.
QString PivotTable::lineText(const PivotEngine& engine, int line) const
{
    const int item = lines[size_t(line)].item;
    return item == 0 ? rowGrandTotal : engine.item(PivotAxis::Rows, item).text;
}

namespace {

// Counts finished positions, each of them width table columns wide. Filled as an aggregate in
// build, so the order of the fields matters there.
struct HeaderBuilder {
    const PivotEngine& engine;
    bool allExpanded;
    bool totalsForSingle;
    int width;               // columns per position (the data fields)
    int memberRows;
    PivotTable& table;
    int position = 0;

    // Call it after position has moved on: the cell covers the last positions before it. With
    // width 2 and position 3, a cell of one position starts at column 4.
    void add(int row, int rowSpan, int item, PivotHeaderCell::Kind kind, const QString& text, int positions,
             bool expandable, bool expanded)
    {
        PivotHeaderCell c;
        c.row = row;
        c.rowSpan = rowSpan;
        c.column = (position - positions) * width;
        c.columnSpan = positions * width;
        c.text = text;
        c.item = item;
        c.kind = kind;
        c.expandable = expandable;
        c.expanded = expanded;
        table.header.push_back(c);
    }

    // Children go first, because a parent's span is known only once they have been counted.
    void walk(int id)
    {
        const PivotItem& it = engine.item(PivotAxis::Columns, id);
        if (it.isRoot()) {
            for (int c : it.children)
                walk(c);
            ++position;
            // Without column fields there is no member row to hold this cell, but the position
            // still counts.
            if (memberRows > 0)
                add(0, memberRows, 0, PivotHeaderCell::GrandTotal, table.columnGrandTotal, 1, false, false);
            return;
        }
        // Levels start at 1 below the root. A cell without children beneath it reaches down to the
        // last member row: with three column fields, a collapsed first-level member spans three
        // rows.
        const int row = it.level - 1;
        if (engine.isExpandedParent(PivotAxis::Columns, id, allExpanded)) {
            const int start = position;
            for (int c : it.children)
                walk(c);
            const int span = position - start;
            // the member over its children
            PivotHeaderCell c;
            c.row = row;
            c.column = start * width;
            c.columnSpan = span * width;
            c.text = it.text;
            c.item = id;
            c.expandable = true;
            c.expanded = true;
            table.header.push_back(c);
            // The engine gets the same flag for its columns; a different rule here would shift all
            // the cells that follow.
            if (it.children.size() > 1 || totalsForSingle) {
                ++position;
                add(row, memberRows - row, id, PivotHeaderCell::Total, PivotTable::totalCaption(it.text), 1, false, false);
            }
        } else {
            ++position;
            add(row, memberRows - row, id, PivotHeaderCell::Member, it.text, 1, !it.children.empty(), false);
        }
    }
};

} // namespace

PivotTable PivotTable::build(const PivotEngine& engine, bool allExpanded, bool totalsForSingleValues,
                             const QString& rowGrandTotal, const QString& columnGrandTotal)
{
    PivotTable t;
    t.rowGrandTotal = rowGrandTotal;
    t.columnGrandTotal = columnGrandTotal;
    t.lines = engine.lines(allExpanded);
    t.columns = engine.columns(totalsForSingleValues, allExpanded);
    const int nData = int(engine.dataFields().size());
    t.memberRows = int(engine.axisFields(PivotAxis::Columns).size());
    // One data field needs no captions of its own under column members, but without column fields
    // this row is the only header. Two column fields give two rows with one data field and three
    // rows with several.
    const bool dataRow = nData > 1 || t.memberRows == 0;
    t.headerRows = std::max(1, t.memberRows + (dataRow ? 1 : 0));
    // With no data fields a position still takes one column.
    HeaderBuilder b{engine, allExpanded, totalsForSingleValues, std::max(1, nData), t.memberRows, t};
    b.walk(0);
    if (dataRow) {
        const QList<PivotField*> data = engine.dataFields();
        for (int c = 0; c < int(t.columns.size()); ++c) {
            PivotHeaderCell h;
            h.row = t.memberRows;
            h.column = c;
            h.item = t.columns[size_t(c)].item;
            h.dataIndex = t.columns[size_t(c)].dataIndex;
            h.kind = PivotHeaderCell::DataCaption;
            h.text = h.dataIndex >= 0 ? data[h.dataIndex]->caption() : columnGrandTotal;
            t.header.push_back(h);
        }
    }
    return t;
}

} // namespace views
