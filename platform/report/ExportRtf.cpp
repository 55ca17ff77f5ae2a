// RTF: paragraphs, tables and PNG pictures, page after page; each page's header and
// footer are written as text at its top and bottom.
#include "ExportWriters.h"
#include <QBuffer>
#include <cmath>

namespace report::detail {

namespace {

int twipsFromPx(double px) { return int(std::lround(px * 1440.0 / kDpi)); }
// 25.4 mm is one inch of 1440 twips, so 210 mm gives 11905.5 and rounds to 11906.
int twipsFromMm(double mm) { return int(std::lround(mm * 1440.0 / 25.4)); }

// the byte of a character in the Cyrillic ANSI code page (1251), 0 when it has none
unsigned char ansi1251(ushort u)
{
    // The letters А to я run in the same order in Unicode and in the code page, so one offset
    // covers them: U+0430 gives 0xC0 + 0x20 = 0xE0. Ё and ё lie outside that run and come from the
    // table below.
    if (u >= 0x0410 && u <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (u - 0x0410));
    static const struct { ushort unicode; unsigned char byte; } extra[] = {
        {0x0401, 0xA8}, {0x0451, 0xB8}, {0x2116, 0xB9}, {0x00AB, 0xAB}, {0x00BB, 0xBB}, {0x2014, 0x97},
        {0x2013, 0x96}, {0x00A0, 0xA0}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94},
        {0x2026, 0x85}, {0x20AC, 0x88}, {0x00A7, 0xA7}, {0x00A9, 0xA9}, {0x00AE, 0xAE}, {0x00B0, 0xB0},
        {0x00B1, 0xB1}, {0x00B7, 0xB7}, {0x2022, 0x95}, {0x0404, 0xAA}, {0x0454, 0xBA}, {0x0406, 0xB2},
        {0x0456, 0xB3}, {0x0407, 0xAF}, {0x0457, 0xBF}, {0x040E, 0xA1}, {0x045E, 0xA2},
    };
    for (const auto& e : extra)
        if (e.unicode == u)
            return e.byte;
    return 0;
}

// RTF text: every character beyond ASCII as \uN, followed by its byte in the
// document's code page for readers that do not know \u
QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Backslash and braces are RTF syntax. Written bare they would start a control word or
        // unbalance the groups of the document.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            // Dropping the carriage return makes a CR LF pair give one \line.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(short(u)));
            const unsigned char b = ansi1251(u);
            out += b ? "\\'" + QByteArray::number(b, 16) : QByteArray("?");
        }
    }
    return out;
}

// Builds the RTF body while collecting the fonts and colours it meets. Runs refer to them by
// index, so header(), which prints both tables, has to be called after the last call of pieces()
// although its text comes first in the file.
class RtfWriter {
public:
    // Leaves the paragraph without a closing \par, because the ending depends on the place:
    // pieces() adds \par, while table() ends the last paragraph of a cell with \cell. \pard\plain
    // first clears what the previous paragraph set.
    QByteArray paragraph(const Paragraph& p, bool inTable)
    {
        QByteArray out = "\\pard\\plain";
        if (inTable)
            out += "\\intbl";
        const Qt::Alignment a = p.format.alignment();
        out += (a & Qt::AlignHCenter) ? "\\qc" : (a & Qt::AlignRight) ? "\\qr" : (a & Qt::AlignJustify) ? "\\qj" : "\\ql";
        out += "\\sb" + QByteArray::number(twipsFromPx(p.format.topMargin()));
        out += "\\sa" + QByteArray::number(twipsFromPx(p.format.bottomMargin()));
        out += ' ';
        out += runs(p);
        return out;
    }

    QByteArray runs(const Paragraph& p)
    {
        QByteArray out;
        for (const Run& r : p.runs) {
            if (r.isImage) {
                out += picture(r);
                continue;
            }
            if (r.text.isEmpty())
                continue;
            // Each run is a group of its own, so its bold, colour and size end at the closing
            // brace and need no switching off.
            out += "{\\f" + QByteArray::number(font(r.font.family()));
            // \fs counts half points: 10.5 pt gives 21. A font sized in pixels reports a point
            // size of -1 and is written as 10 pt, \fs20.
            out += "\\fs" + QByteArray::number(int(std::lround((r.font.pointSizeF() > 0 ? r.font.pointSizeF() : 10) * 2)));
            if (r.font.weight() >= QFont::DemiBold)
                out += "\\b";
            if (r.font.italic())
                out += "\\i";
            if (r.font.underline())
                out += "\\ul";
            if (r.font.strikeOut())
                out += "\\strike";
            if (r.format.foreground().style() != Qt::NoBrush)
                out += "\\cf" + QByteArray::number(color(r.format.foreground().color()));
            // The space ends the last control word and is not shown; without it the text could be
            // read as part of that word.
            out += ' ' + escaped(r.text) + '}';
        }
        return out;
    }

    // Writes each row as a definition, one \cellx for each cell, followed by the contents, one
    // \cell for each, and \row. The two counts must agree, so both strings grow together.
    QByteArray table(const Piece& t)
    {
        QByteArray out;
        const bool border = t.tableFormat.border() > 0;
        QList<int> edges;   // right edge of each column, twips
        int x = 0;
        // \cellx wants the distance from the left end of the row, not a width, so the widths are
        // added up: 1000 and 500 twips give edges 1000 and 1500.
        for (double w : t.columnWidths) {
            x += twipsFromPx(w);
            edges << x;
        }
        const QByteArray borders = border ? "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                                          : QByteArray();
        for (const TableRow& row : t.rows) {
            out += "\\trowd\\trgaph" + QByteArray::number(twipsFromPx(t.tableFormat.cellPadding())) + "\\trleft0\n";
            QByteArray cells;
            int column = 0;
            // Fills a column that no cell of the row starts in or spans, adding to the definition
            // and to the contents alike.
            auto emptyCell = [&](int c) {
                out += borders + "\\cellx" + QByteArray::number(edges.value(c));
                cells += "\\pard\\plain\\intbl \\cell\n";
            };
            // Expects the cells in ascending column order. With four columns and one cell at
            // column 1 spanning two, column 0 is filled first, the cell ends at edge 2, and the
            // loop after this one fills column 3.
            for (const Cell& c : row.cells) {
                while (column < c.column)
                    emptyCell(column++);
                // A span reaching past the table is cut at the last column.
                const int last = qMin(int(edges.size()) - 1, c.column + c.columnSpan - 1);
                out += borders + "\\cellx" + QByteArray::number(edges.value(last));
                for (int k = 0; k < c.paragraphs.size(); ++k) {
                    cells += paragraph(c.paragraphs[k], true);
                    // \par only separates paragraphs here; after the last one it would add an
                    // empty line to the cell.
                    cells += k + 1 < c.paragraphs.size() ? "\\par\n" : "";
                }
                if (c.paragraphs.isEmpty())
                    cells += "\\pard\\plain\\intbl ";
                cells += "\\cell\n";
                column = last + 1;
            }
            while (column < edges.size())
                emptyCell(column++);
            out += '\n' + cells + "\\row\n";
        }
        // Resets the paragraph state, so that what follows is no longer marked as table text.
        return out + "\\pard\\plain\n";
    }

    QByteArray pieces(const QList<Piece>& list)
    {
        QByteArray out;
        for (const Piece& p : list)
            out += p.kind == Piece::Kind::Table ? table(p) : paragraph(p.paragraph, false) + "\\par\n";
        return out;
    }

    // Opens the outermost group, which writeRtf closes with the last brace of the file.
    QByteArray header(const PageSetup& page) const
    {
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        // The position in the list is the number font() handed out, so the order must not change.
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + escaped(m_fonts[i]) + ";}";
        // The semicolon right after \colortbl is the empty entry 0, the automatic colour, and
        // shifts the stored colours by one.
        out += "}\n{\\colortbl;";
        for (const QColor& c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                + QByteArray::number(c.blue()) + ';';
        out += "}\n";
        const QSizeF paper = page.paperMm();
        out += "\\paperw" + QByteArray::number(twipsFromMm(paper.width())) + "\\paperh"
            + QByteArray::number(twipsFromMm(paper.height())) + "\\margl" + QByteArray::number(twipsFromMm(page.left))
            + "\\margr" + QByteArray::number(twipsFromMm(page.right)) + "\\margt" + QByteArray::number(twipsFromMm(page.top))
            + "\\margb" + QByteArray::number(twipsFromMm(page.bottom));
        if (page.landscape)
            out += "\\landscape";
        return out + '\n';
    }

private:
    int font(const QString& family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts << family;
            i = m_fonts.size() - 1;
        }
        return int(i);
    }
    int color(const QColor& c)
    {
        // Searching and storing both go through rgb(), which drops alpha, so colours that differ
        // only in transparency share an entry.
        qsizetype i = m_colors.indexOf(c.rgb());
        if (i < 0) {
            m_colors << QColor(c.rgb());
            i = m_colors.size() - 1;
        }
        return int(i) + 1;   // 0 is the automatic colour
    }
    QByteArray picture(const Run& r)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        r.image.save(&buffer, "PNG");
        // \picw and \pich give the image's own pixels, while the goal sizes give the room it takes
        // on the page, in twips.
        QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(r.image.width()) + "\\pich"
            + QByteArray::number(r.image.height()) + "\\picwgoal" + QByteArray::number(twipsFromPx(r.imageSize.width()))
            + "\\pichgoal" + QByteArray::number(twipsFromPx(r.imageSize.height())) + '\n';
        // The PNG goes in as hex text, 128 digits or 64 bytes a line; line breaks inside the data
        // are ignored by readers.
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + '\n';
        return out + '}';
    }

    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

QStringList writeRtf(const ExportJob& job)
{
    const QList<PageContents> pages = job.report.contents();
    RtfWriter w;
    QByteArray body;
    for (int p = job.from; p <= job.to; ++p) {
        // The break goes before each page but the first, so the document does not end with an
        // empty page.
        if (p > job.from)
            body += "\\page\n";
        if (job.options.pageHeaders)
            body += w.pieces(pages[p].header);
        body += w.pieces(pages[p].body);
        if (job.options.pageHeaders)
            body += w.pieces(pages[p].footer);
        job.step(p - job.from + 1);
    }
    // The header is made here, after the loop, when the font and colour tables are complete.
    // Writing last also means that a cancel thrown by step() leaves no file from this function.
    writeFile(job, job.fileName, w.header(job.report.page) + body + "}\n");
    return {job.fileName};
}

} // namespace report::detail
