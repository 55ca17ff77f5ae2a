#include "TableExport.h"
#include "WorkbookWriter.h"

namespace xlsx {

void exportTable(const TableSource& source, const QString& fileName)
{
    WorkbookWriter book(fileName);
    SheetWriter& sheet = book.addSheet(source.sheetName());
    const int columns = source.columnCount();
    QStringList header;
    header.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        header << source.headerText(c);
        const int width = source.columnWidth(c);
        if (width > 0)
            sheet.setColumnWidthPixels(c, width);
    }
    sheet.writeHeader(header);
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        sheet.beginRow();
        for (int c = 0; c < columns; ++c)
            sheet.addCell(source.value(r, c));
    }
    book.close();
}

} // namespace xlsx
