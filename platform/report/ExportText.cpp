// Text, dot-matrix text and CSV.
#include "ExportWriters.h"
#include "Value.h"
#include <QRegularExpression>

namespace report::detail {

namespace {

// Leading blanks stay, since in a padded table line they hold the alignment.
QString rtrim(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// the lines of a table without frames: empty columns dropped, columns padded
QStringList tableLines(const Piece& piece)
{
    const int columns = piece.columns;
    struct Slot {
        QStringList lines;
        bool right = false;
    };
    std::vector<std::vector<Slot>> grid;
    // A column counts as used once any row has visible text in it; the others get neither room nor
    // a separating space.
    std::vector<bool> used(size_t(columns), false);
    std::vector<int> width(size_t(columns), 0);
    for (const TableRow& row : piece.rows) {
        std::vector<Slot> slots(static_cast<size_t>(columns));
        for (const Cell& cell : row.cells) {
            // The vectors have exactly piece.columns entries, so a cell outside that range must
            // not reach the indexing below.
            if (cell.column < 0 || cell.column >= columns)
                continue;
            Slot& s = slots[size_t(cell.column)];
            for (const QString& l : cell.text().split(QLatin1Char('\n')))
                s.lines << rtrim(l);
            // Blank lines at the end of a cell would only make its row taller. Those in the middle
            // stay, to keep the later lines level with the neighbouring cells.
            while (!s.lines.isEmpty() && s.lines.back().trimmed().isEmpty())
                s.lines.removeLast();
            // Numbers are padded on the left so that their digits line up.
            s.right = cell.hasValue && value::isNumberKind(cell.value);
            for (const QString& l : s.lines) {
                if (!l.trimmed().isEmpty())
                    used[size_t(cell.column)] = true;
                // A spanning cell counts with its full length toward its first column, which can
                // make that column wide.
                width[size_t(cell.column)] = std::max(width[size_t(cell.column)], int(l.size()));
            }
        }
        grid.push_back(std::move(slots));
    }
    QStringList out;
    for (const auto& slots : grid) {
        // The row is as tall as its tallest used cell, and a row without text gives no line at
        // all.
        int height = 0;
        for (int c = 0; c < columns; ++c)
            if (used[size_t(c)])
                height = std::max(height, int(slots[size_t(c)].lines.size()));
        for (int k = 0; k < height; ++k) {
            QStringList parts;
            for (int c = 0; c < columns; ++c) {
                if (!used[size_t(c)])
                    continue;
                const Slot& s = slots[size_t(c)];
                const QString text = k < s.lines.size() ? s.lines[k] : QString();
                const int w = width[size_t(c)];
                // Shorter cells are padded too, so later columns keep their place. With widths 5
                // and 3, Tea and the number 12 come out with four spaces between them: two of
                // padding, one separator, one before the 12.
                parts << (s.right ? text.rightJustified(w) : text.leftJustified(w));
            }
            out << rtrim(parts.join(QLatin1Char(' ')));
        }
    }
    return out;
}

QStringList piecesLines(const QList<Piece>& pieces)
{
    QStringList out;
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Kind::Table)
            out << tableLines(p);
        else {
            QString text = p.paragraph.text();
            // For a text of blanks only, indexOf gives -1 and mid(-1) returns the whole text,
            // which the filter at the end then drops.
            if (!p.paragraph.runs.isEmpty() && p.paragraph.runs.front().isImage)
                text = text.mid(text.indexOf(QRegularExpression(QStringLiteral("\\S"))));   // no blank where a picture was
            for (const QString& l : text.split(QLatin1Char('\n')))
                out << rtrim(l);
        }
    }
    // Blank lines go last, from tables and paragraphs together, so vertical spacing does not reach
    // the text file.
    out.erase(std::remove_if(out.begin(), out.end(), [](const QString& l) { return l.trimmed().isEmpty(); }), out.end());
    return out;
}

// The width must be positive, or a long line would never get shorter; writeText passes at least
// 20.
QStringList wrapped(const QStringList& lines, int width)
{
    QStringList out;
    for (QString l : lines) {
        while (l.size() > width) {
            // The search includes index width itself, since a space there leaves exactly width
            // characters before it: at width 4, "aaaa bbbb" is cut at index 4 into two full lines.
            // A word longer than the line is cut at the width.
            qsizetype cut = l.lastIndexOf(QLatin1Char(' '), width);
            if (cut <= 0)
                cut = width;
            out << rtrim(l.left(cut));
            l = l.mid(cut).trimmed();
        }
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

// Quotes only a field that would otherwise break the row or column structure, doubling the quotes
// inside: 5" pipe becomes "5"" pipe".
QString csvField(const QString& s, const QString& separator)
{
    if (s.contains(separator) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        QString q = s;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}

} // namespace

QStringList writeText(const ExportJob& job)
{
    const bool printer = job.options.format == ExportFormat::DotMatrix;
    const QList<PageContents> pages = job.report.contents();
    QString out;
    const QString eol = printer ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (int p = job.from; p <= job.to; ++p) {
        QStringList lines;
        if (job.options.pageHeaders)
            lines << piecesLines(pages[p].header);
        lines << piecesLines(pages[p].body);
        if (job.options.pageHeaders)
            lines << piecesLines(pages[p].footer);
        if (printer)
            lines = wrapped(lines, std::max(20, job.options.lineWidth));
        for (const QString& l : lines)
            out += l + eol;
        // Each page ends in a form feed, the last one too, so the printer moves on to a new sheet.
        if (printer)
            out += QLatin1Char('\f');
        job.step(p - job.from + 1);
    }
    writeFile(job, job.fileName, out.toUtf8());
    return {job.fileName};
}

QStringList writeCsv(const ExportJob& job)
{
    const QString sep = job.options.separator.isEmpty() ? QStringLiteral(";") : job.options.separator;
    const QList<PageContents> pages = job.report.contents();
    QString out;
    for (int p = job.from; p <= job.to; ++p) {
        // Only the body is read: page headers and footers stay out whatever options.pageHeaders
        // says.
        for (const Piece& piece : pages[p].body) {
            if (piece.kind == Piece::Kind::Paragraph) {
                const QString text = piece.paragraph.text().trimmed();
                if (!text.isEmpty())
                    out += csvField(text, sep) + QLatin1String("\r\n");
                continue;
            }
            for (const TableRow& row : piece.rows) {
                // A header row repeated on a continuation page would otherwise appear in the
                // middle of the data.
                if (row.repeatedHeader)
                    continue;
                // One field per column, with those under a span left empty, so each row of a table
                // has the same number of separators.
                QStringList fields(piece.columns);
                bool any = false;
                for (const Cell& cell : row.cells) {
                    if (cell.column < 0 || cell.column >= piece.columns)
                        continue;
                    fields[cell.column] = cell.text();
                    any = any || !cell.text().trimmed().isEmpty();
                }
                if (!any)
                    continue;
                // Quoting comes after the emptiness test and before the join, so that only the
                // separators added by the join stay unquoted.
                for (QString& f : fields)
                    f = csvField(f, sep);
                out += fields.join(sep) + QLatin1String("\r\n");
            }
        }
        job.step(p - job.from + 1);
    }
    writeFile(job, job.fileName, out.toUtf8());
    return {job.fileName};
}

} // namespace report::detail
