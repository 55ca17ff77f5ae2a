// Workbooks: the rows of the report's tables as sheet rows, the values of
// single-expression cells as they came (numbers as numbers, dates as dates), and a
// page break where each report page begins.
#include "ExportWriters.h"
#include "ReportError.h"
#include "Value.h"
#include "xlsx/WorkbookWriter.h"
#include <cmath>

namespace report::detail {

namespace {

// Picks the most specific form the cell allows: a number, then a date or boolean, then its shown
// text. An invalid QVariant stands for an empty cell.
QVariant cellValue(const Cell& cell)
{
    if (cell.hasValue && !value::isNull(cell.value)) {
        const QVariant& v = cell.value;
        // Booleans are held back from the number branch so that they reach the next one and stay
        // true or false instead of becoming 1 or 0.
        if (value::isNumberKind(v) && v.metaType().id() != QMetaType::Bool)
            return value::fromDecimal(*value::number(v));
        if (value::isDateKind(v) || v.metaType().id() == QMetaType::Bool)
            return v;
    }
    const QString text = cell.text();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QStringList writeXlsx(const ExportJob& job)
{
    const QList<PageContents> pages = job.report.contents();
    try {
        xlsx::WorkbookWriter book(job.path(job.fileName));
        // Excel allows at most 31 characters in a sheet name.
        xlsx::SheetWriter& sheet = book.addSheet(job.options.sheetName.left(31));
        QList<int> breaks;
        bool widthsSet = false;
        // Index of the next sheet row. It must go up with each writeRow, or the page breaks land
        // in the wrong place.
        int row = 0;
        for (int p = job.from; p <= job.to; ++p) {
            // If the first page filled rows 0 to 39, the second page records 40, the row it begins
            // with.
            if (p > job.from && job.options.pageBreaks)
                breaks << row;
            for (const Piece& piece : pages[p].body) {
                if (piece.kind == Piece::Kind::Paragraph) {
                    const QString text = piece.paragraph.text().trimmed();
                    if (text.isEmpty())
                        continue;
                    sheet.writeRow({text});
                    ++row;
                    continue;
                }
                // A sheet has one width per column, so the first table met sets them and later
                // tables follow. No column gets less than 20 pixels.
                if (!widthsSet) {
                    for (int c = 0; c < piece.columnWidths.size(); ++c)
                        sheet.setColumnWidthPixels(c, std::max(20, int(std::lround(piece.columnWidths[c]))));
                    widthsSet = true;
                }
                for (const TableRow& r : piece.rows) {
                    if (r.repeatedHeader)
                        continue;
                    // Columns without a cell of their own keep an invalid value, which holds their
                    // place in the row.
                    QVariantList values(piece.columns);
                    for (const Cell& cell : r.cells)
                        if (cell.column >= 0 && cell.column < piece.columns)
                            values[cell.column] = cellValue(cell);
                    sheet.writeRow(values);
                    ++row;
                }
            }
            job.step(p - job.from + 1);
        }
        sheet.setPageBreaks(breaks);
        book.close();
    } catch (const xlsx::Error& e) {
        // Callers get the report's own error type, with the file name, instead of one from the
        // workbook library.
        throw Error(QStringLiteral("Не удалось записать «%1»: %2").arg(job.fileName, e.message()));
    }
    return {job.fileName};
}

} // namespace report::detail
