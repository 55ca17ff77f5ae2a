#include "TableExport.h"
#include "WorkbookWriter.h"
#include <QElapsedTimer>

namespace xlsx {

ExportResult exportTable(const TableSource& source, const QString& fileName, const ExportOptions& options)
{
    ExportResult result;
    WorkbookWriter book(fileName);
    QString sheetName = source.sheetName();
    if (sheetName.isEmpty())
        sheetName = options.sheetName.isEmpty() ? QStringLiteral("Лист1") : options.sheetName;
    SheetWriter& sheet = book.addSheet(sheetName);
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
    if (sheet.rowWasCut())
        result.cutRows << 1;

    const int total = source.knownRowCount();
    QElapsedTimer sinceReport;
    sinceReport.start();
    // the writer is dropped without closing: it removes what it made
    auto go = [&](int written) {
        if (!options.progress || options.progress(written, total))
            return true;
        result.cancelled = true;
        return false;
    };
    if (!go(0))
        return result;
    int r = 0;
    for (; source.hasRow(r); ++r) {
        sheet.beginRow();
        for (int c = 0; c < columns; ++c)
            sheet.addCell(source.value(r, c));
        if (sheet.rowWasCut())
            result.cutRows << sheet.rowCount();
        if (options.progress && (r & 63) == 63 && sinceReport.elapsed() >= 100) {
            sinceReport.restart();
            if (!go(r + 1)) {
                result.rowsWritten = r + 1;
                return result;
            }
        }
    }
    result.rowsWritten = r;
    if (!go(r))
        return result;
    book.close();
    return result;
}

} // namespace xlsx
