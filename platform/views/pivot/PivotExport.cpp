// Exports of a pivot grid: the whole pivot, every item expanded, with subtotals and
// grand totals, as a workbook, plain text, an HTML table or XML; what the grid shows
// on screen is not touched. The file name takes the format's extension. A file is
// written whole or not at all.
//
// The table: the column headers on top (column members with their totals, then the
// data fields' captions when there are several), one column per row field on the left
// (a line's member stands in its field's column; a parent's line carries its
// subtotal), the grand total line last.
//
// XML (our own schema):
//   <pivot version="1" rowHeaderColumns="R" columns="C">
//     <header><row><cell column=".." columnSpan=".." rowSpan=".." kind="..">text</cell>...</row>...</header>
//     <body><row level="n" kind="item|total|grandTotal"><caption>text</caption>
//       <value column="c" kind="item|total|grandTotal">text</value>...</row>...</body>
//   </pivot>
// Header cell kinds: corner, rowField, member, total, grandTotal, data; columns count
// from the first value column.
#include "PivotGrid.h"
#include "views/ViewsError.h"
#include "xlsx/WorkbookWriter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

namespace views {

namespace {

// Lays the pivot out once as a plain grid of cells and then turns that grid into one of four
// formats. exportTo works out the target name, has layOut build a Sheet from the engine, and hands
// the Sheet to one writer. The text and workbook writers walk the cells alone, while the HTML and
// XML writers take the column headers from the span list, which the cells cannot express. Text,
// HTML and XML are built in memory and the workbook in a temporary folder; the bytes of all four
// go through writeWhole, which puts the file in place. Failures reach the caller as Error.
struct OutCell {
    QString text;
    QVariant value;          // body values (numbers stay numbers in a workbook)
    bool number = false;     // aligned right in text
};

// The pivot laid out for export.
struct Sheet {
    // At least 1 even without row fields, because the grand total's caption still needs a column
    // to stand in. Value column c is therefore found at rowHeaderColumns + c in a row of cells.
    int rowHeaderColumns = 1;
    int columns = 0;
    int headerRows = 1;
    std::vector<std::vector<OutCell>> rows;          // header rows, then body rows
    std::vector<PivotHeaderCell> header;             // with spans (columns from the first value column)
    QStringList rowFieldCaptions;
    QString corner;
    // One entry of kinds per value column, in the same order as the columns, so a writer can index
    // it with the column number directly.
    struct Line { int level; QString kind; QString caption; std::vector<QString> kinds; };
    // Runs parallel to the body part of rows: lines[l] describes rows[headerRows + l]. Whoever
    // adds a body row must add its line too, or the HTML and XML writers pair captions with the
    // wrong values.
    std::vector<Line> lines;
};

Sheet layOut(const PivotGrid& grid)
{
    const PivotEngine& e = *grid.engine();
    // The true asks for the table with every item expanded, whatever is open on screen. kindOf
    // below passes the same true to the engine, so the kinds written agree with the lines and
    // columns laid out here.
    const PivotTable t = PivotTable::build(e, true, grid.totalsForSingleValues(), grid.rowGrandTotalCaption(),
                                           grid.columnGrandTotalCaption());
    Sheet s;
    const QList<PivotField*> rowFields = e.axisFields(PivotAxis::Rows);
    const QList<PivotField*> data = e.dataFields();
    for (const PivotField* f : rowFields)
        s.rowFieldCaptions << f->caption();
    s.rowHeaderColumns = std::max(1, int(rowFields.size()));
    s.columns = int(t.columns.size());
    s.headerRows = t.headerRows;
    s.header = t.header;
    // the one data field's caption over the row-field captions, when there is room
    if (data.size() == 1 && t.headerRows > 1)
        s.corner = data.first()->caption();
    const int width = s.rowHeaderColumns + s.columns;

    // Rows start out full width and blank, so the later steps only fill places in. With 2 row
    // fields and 5 value columns a row has 7 cells.
    for (int r = 0; r < t.headerRows; ++r)
        s.rows.emplace_back(size_t(width));
    // Relies on at least one header row. With a single header row this place is also where the
    // first row field's caption goes, which is why the corner is filled only when there are more.
    s.rows[0][0].text = s.corner;
    for (int i = 0; i < s.rowFieldCaptions.size(); ++i)
        s.rows[size_t(t.headerRows - 1)][size_t(i)].text = s.rowFieldCaptions[i];
    // A spanning header puts its text into its top left cell only, and the cells it covers stay
    // blank. That is what text and workbook show; HTML and XML read the spans from s.header
    // instead.
    for (const PivotHeaderCell& h : t.header)
        s.rows[size_t(h.row)][size_t(s.rowHeaderColumns + h.column)].text = h.text;

    // Item 0 is the root of an axis and stands for its grand total. A parent that is expanded
    // shows its subtotal, hence "total"; what remains is a plain "item".
    auto kindOf = [&](PivotAxis axis, int item) {
        if (item == 0)
            return QStringLiteral("grandTotal");
        return e.isExpandedParent(axis, item, true) ? QStringLiteral("total") : QStringLiteral("item");
    };
    for (int line = 0; line < int(t.lines.size()); ++line) {
        const int item = t.lines[size_t(line)].item;
        const PivotItem& it = e.item(PivotAxis::Rows, item);
        std::vector<OutCell> row(static_cast<size_t>(width));
        Sheet::Line info;
        info.level = it.level;
        info.kind = kindOf(PivotAxis::Rows, item);
        info.caption = t.lineText(e, line);
        // Level 1 goes to column 0, level 2 to column 1 and so on, so a member stands under its
        // own field's caption. The root has level 0, and the max keeps the grand total's caption
        // in column 0 instead of at -1.
        row[size_t(std::max(0, it.level - 1))].text = info.caption;
        for (int c = 0; c < s.columns; ++c) {
            const PivotColumn& col = t.columns[size_t(c)];
            OutCell& cell = row[size_t(s.rowHeaderColumns + c)];
            // Both forms are kept: the raw value goes to the workbook, where it can be calculated
            // with, and the formatted text to the other three formats.
            cell.value = e.cellValue(item, col.item, col.dataIndex);
            cell.text = e.cellText(item, col.item, col.dataIndex);
            // Set for each value cell, blank ones included. It marks the cell as belonging to the
            // value part, so the text writer aligns it right and the workbook writer takes value
            // instead of text.
            cell.number = true;
            // The stronger kind wins. A grand total on either axis makes the cell a grand total;
            // failing that, a total on either axis makes it a total. A subtotal line crossing a
            // plain member's column gives "total", and the same line crossing the grand total
            // column gives "grandTotal".
            info.kinds.push_back(item == 0 || col.item == 0 ? QStringLiteral("grandTotal")
                                 : info.kind == QLatin1String("total") || kindOf(PivotAxis::Columns, col.item) != QLatin1String("item")
                                     ? QStringLiteral("total")
                                     : QStringLiteral("item"));
        }
        s.rows.push_back(std::move(row));
        s.lines.push_back(std::move(info));
    }
    return s;
}

// characters that XML cannot hold are left out
QString xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out.append(c);
    return out;
}

// database text in HTML: escaped, and without the characters a page cannot hold
QString htmlText(const QString& text) { return xmlText(text).toHtmlEscaped(); }

// Works in two passes: the first finds the longest text of each column, headers included, and the
// second pads to it. Lengths are counted in QString characters, so the columns line up in a
// fixed-width font.
QByteArray textBytes(const Sheet& s)
{
    const size_t width = s.rows.empty() ? 0 : s.rows.front().size();
    std::vector<int> widths(width, 0);
    for (const auto& row : s.rows)
        for (size_t c = 0; c < width; ++c)
            widths[c] = std::max(widths[c], int(row[c].text.size()));
    QString out;
    for (size_t r = 0; r < s.rows.size(); ++r) {
        QString line;
        const bool header = int(r) < s.headerRows;
        for (size_t c = 0; c < width; ++c) {
            const OutCell& cell = s.rows[r][c];
            // every column after the first starts with a blank, so columns never touch
            const int w = widths[c] + (c > 0 ? 1 : 0);
            // Values are pushed right and the separating blank comes out of the padding: in a
            // second column 5 wide, w is 6 and "42" gets four blanks before it. Headers and
            // captions go left and need the blank written in front explicitly.
            if (cell.number && !header)
                line += cell.text.rightJustified(w, QLatin1Char(' '));
            else
                line += (c > 0 ? QStringLiteral(" ") + cell.text : cell.text).leftJustified(w, QLatin1Char(' '));
        }
        // Padding of the last columns would leave blanks at the line's end. A line that is blank
        // throughout becomes an empty line.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

QByteArray htmlBytes(const Sheet& s)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n</head>\n<body>\n"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    for (int r = 0; r < s.headerRows; ++r) {
        out += QStringLiteral("<tr>");
        // The corner covers the header rows above the row field captions. With 3 header rows it
        // spans 2 and the captions take the third; with only one header row there is nothing above
        // them, so no corner is written.
        if (r == 0 && s.headerRows > 1)
            out += QStringLiteral("<th colspan=\"%1\" rowspan=\"%2\">%3</th>")
                       .arg(s.rowHeaderColumns)
                       .arg(s.headerRows - 1)
                       .arg(htmlText(s.corner));
        if (r == s.headerRows - 1) {
            for (int c = 0; c < s.rowHeaderColumns; ++c) {
                // value(c) gives an empty text past the end of the list. That happens without row
                // fields, when there is one row header column but no caption for it.
                const QString t = s.headerRows == 1 && c == 0 && s.rowFieldCaptions.isEmpty() ? s.corner
                                                                                          : s.rowFieldCaptions.value(c);
                out += QStringLiteral("<th>%1</th>").arg(htmlText(t));
            }
        }
        // HTML places cells by their order in the row, not by a column number, so s.header has to
        // hold the cells of a row from left to right. Places covered by a span from the left or
        // from above get no cell of their own.
        for (const PivotHeaderCell& h : s.header) {
            if (h.row != r)
                continue;
            out += QStringLiteral("<th");
            if (h.columnSpan > 1)
                out += QStringLiteral(" colspan=\"%1\"").arg(h.columnSpan);
            if (h.rowSpan > 1)
                out += QStringLiteral(" rowspan=\"%1\"").arg(h.rowSpan);
            out += QStringLiteral(">") + htmlText(h.text) + QStringLiteral("</th>");
        }
        out += QStringLiteral("</tr>\n");
    }
    for (size_t l = 0; l < s.lines.size(); ++l) {
        const auto& row = s.rows[size_t(s.headerRows) + l];
        out += QStringLiteral("<tr>");
        for (size_t c = 0; c < row.size(); ++c) {
            // The first rowHeaderColumns cells are captions and become th, the rest are values and
            // become td. Blank cells are written too, since leaving one out would shift the rest
            // of the row to the left.
            const bool value = int(c) >= s.rowHeaderColumns;
            const QString tag = value ? QStringLiteral("td") : QStringLiteral("th");
            out += QLatin1Char('<') + tag + (value ? QStringLiteral(" align=\"right\"") : QString()) + QLatin1Char('>')
                + htmlText(row[c].text) + QStringLiteral("</") + tag + QLatin1Char('>');
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray xmlBytes(const Sheet& s)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("pivot"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("rowHeaderColumns"), QString::number(s.rowHeaderColumns));
    w.writeAttribute(QStringLiteral("columns"), QString::number(s.columns));
    w.writeStartElement(QStringLiteral("header"));
    for (int r = 0; r < s.headerRows; ++r) {
        w.writeStartElement(QStringLiteral("row"));
        // Writes one header cell with its place and span. The text passes through xmlText, and the
        // stream writer does the escaping, so the text must not be escaped beforehand.
        auto cell = [&](int column, int columnSpan, int rowSpan, const QString& kind, const QString& text) {
            w.writeStartElement(QStringLiteral("cell"));
            w.writeAttribute(QStringLiteral("column"), QString::number(column));
            w.writeAttribute(QStringLiteral("columnSpan"), QString::number(columnSpan));
            w.writeAttribute(QStringLiteral("rowSpan"), QString::number(rowSpan));
            w.writeAttribute(QStringLiteral("kind"), kind);
            w.writeCharacters(xmlText(text));
            w.writeEndElement();
        };
        // Columns count from the first value column, so the row header columns are negative. With
        // two row fields the corner starts at -2 and spans 2, and the field captions stand at -2
        // and -1.
        if (r == 0 && !s.corner.isEmpty())
            cell(-s.rowHeaderColumns, s.rowHeaderColumns, 1, QStringLiteral("corner"), s.corner);
        if (r == s.headerRows - 1)
            for (int c = 0; c < s.rowFieldCaptions.size(); ++c)
                cell(c - s.rowHeaderColumns, 1, 1, QStringLiteral("rowField"), s.rowFieldCaptions[c]);
        for (const PivotHeaderCell& h : s.header) {
            if (h.row != r)
                continue;
            const char* kind = h.kind == PivotHeaderCell::Total        ? "total"
                               : h.kind == PivotHeaderCell::GrandTotal ? "grandTotal"
                               : h.kind == PivotHeaderCell::DataCaption ? "data"
                                                                        : "member";
            cell(h.column, h.columnSpan, h.rowSpan, QLatin1String(kind), h.text);
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("body"));
    for (size_t l = 0; l < s.lines.size(); ++l) {
        const Sheet::Line& line = s.lines[l];
        const auto& row = s.rows[size_t(s.headerRows) + l];
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("level"), QString::number(line.level));
        w.writeAttribute(QStringLiteral("kind"), line.kind);
        w.writeTextElement(QStringLiteral("caption"), xmlText(line.caption));
        for (int c = 0; c < s.columns; ++c) {
            const OutCell& cell = row[size_t(s.rowHeaderColumns + c)];
            // Blank values are left out to keep the file small. The column attribute still tells a
            // reader where each remaining value belongs, so readers must not go by position.
            if (cell.text.isEmpty())
                continue;
            w.writeStartElement(QStringLiteral("value"));
            w.writeAttribute(QStringLiteral("column"), QString::number(c));
            w.writeAttribute(QStringLiteral("kind"), line.kinds[size_t(c)]);
            w.writeCharacters(xmlText(cell.text));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

void writeWhole(const QString& fileName, const QByteArray& bytes)
{
    // QSaveFile writes beside the target and replaces it only in commit. When open, write or
    // commit fails, the chain stops there and the throw destroys the object uncommitted, which
    // leaves an existing file as it was. A short write counts as a failure.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void writeWorkbook(const Sheet& s, const QString& fileName)
{
    // written in a folder of our own first, then put in place whole
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral("Не удалось создать временную папку для файла «%1»").arg(QDir::toNativeSeparators(fileName)));
    const QString temp = dir.filePath(QStringLiteral("pivot.xlsx"));
    try {
        // The writer lives inside the try block, so it is gone before the file is read back below.
        // close is called explicitly so that an error in finishing the workbook is caught here and
        // reported with the name the user chose, not the temporary one.
        xlsx::WorkbookWriter book(temp);
        xlsx::SheetWriter& sheet = book.addSheet();
        for (size_t r = 0; r < s.rows.size(); ++r) {
            sheet.beginRow();
            const bool header = int(r) < s.headerRows;
            // Headers and captions go in as text, with an empty QVariant for blank ones instead of
            // an empty string. Value cells hand over the raw QVariant.
            for (const OutCell& cell : s.rows[r])
                sheet.addCell(header || !cell.number ? (cell.text.isEmpty() ? QVariant() : QVariant(cell.text)) : cell.value);
        }
        for (int c = 0; c < s.rowHeaderColumns; ++c)
            sheet.setColumnWidth(c, 24);
        book.close();
    } catch (const xlsx::Error& e) {
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(e.what())));
    }
    // Declared after dir, so it is destroyed and closed before dir removes the folder. On Windows
    // an open file could not be deleted.
    QFile f(temp);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    writeWhole(fileName, f.readAll());
}

} // namespace

QString PivotGrid::exportExtension(PivotExportFormat format)
{
    switch (format) {
    case PivotExportFormat::Xlsx: return QStringLiteral("xlsx");
    case PivotExportFormat::Text: return QStringLiteral("txt");
    case PivotExportFormat::Html: return QStringLiteral("html");
    case PivotExportFormat::Xml: return QStringLiteral("xml");
    }
    // Reached only by a number that is no enumerator.
    return {};
}

QString PivotGrid::exportTo(const QString& fileName, PivotExportFormat format) const
{
    // the chosen name's extension becomes the format's: "a.dat" -> "a.txt"
    const QFileInfo info(fileName);
    QString base = info.fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not count as the start of an extension, so ".dat" becomes
    // ".dat.txt" and not ".txt". Only the last extension is replaced: "a.b.dat" gives "a.b.txt".
    if (dot > 0)
        base.truncate(dot);
    // Cuts the bare name off the end and keeps the folder part just as it was passed in:
    // "out/a.dat" has 9 characters, the name 5, so "out/" remains. A name without a folder leaves
    // this empty and the target stays relative.
    const QString dirPart = fileName.left(fileName.size() - info.fileName().size());
    const QString target = dirPart + base + QLatin1Char('.') + exportExtension(format);

    const Sheet s = layOut(*this);
    switch (format) {
    case PivotExportFormat::Xlsx: writeWorkbook(s, target); break;
    case PivotExportFormat::Text: writeWhole(target, textBytes(s)); break;
    case PivotExportFormat::Html: writeWhole(target, htmlBytes(s)); break;
    case PivotExportFormat::Xml: writeWhole(target, xmlBytes(s)); break;
    }
    // The name really written, which can differ from the one passed in; callers should use this
    // one to show or open the file.
    return target;
}

} // namespace views
