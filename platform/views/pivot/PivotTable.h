#pragma once
// The pivot as a table: its lines (row items, the grand total last), its columns
// (column items x data fields) and the cells of its column headers with their spans.
// The grid draws it with the items' expanded state; the exports build it all expanded.
#include "views/pivot/PivotEngine.h"

namespace views {

struct PivotHeaderCell {
    enum Kind { Member, Total, GrandTotal, DataCaption };
    int row = 0;
    int rowSpan = 1;
    int column = 0;          // index into PivotTable::columns
    int columnSpan = 1;
    QString text;
    int item = 0;            // the column item
    int dataIndex = -1;      // DataCaption cells
    Kind kind = Member;
    bool expandable = false; // the item has children
    bool expanded = false;
};

struct PivotTable {
    std::vector<PivotLine> lines;
    std::vector<PivotColumn> columns;
    std::vector<PivotHeaderCell> header;
    int headerRows = 1;
    int memberRows = 0;      // header rows of column members (the column fields)
    QString rowGrandTotal;
    QString columnGrandTotal;

    static PivotTable build(const PivotEngine& engine, bool allExpanded, bool totalsForSingleValues,
                            const QString& rowGrandTotal, const QString& columnGrandTotal);
    // the caption of a line: the member, or the row grand total
    QString lineText(const PivotEngine& engine, int line) const;
    // "<member> Итог" in the widgets' texts
    static QString totalCaption(const QString& memberText);
};

} // namespace views
