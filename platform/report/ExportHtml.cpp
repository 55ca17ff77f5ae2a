// HTML: one page after another, each with its header and footer; pictures as PNG
// files in the folder "<name>_files" beside the page.
#include "ExportWriters.h"
#include "ReportError.h"
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <cmath>

namespace report::detail {

namespace {

// NoBrush means the format sets no colour; the empty result makes runCss() leave the property out.
QString colorCss(const QBrush& b)
{
    return b.style() == Qt::NoBrush ? QString() : b.color().name();
}

QString runCss(const Run& r)
{
    QStringList css;
    css << QStringLiteral("font-family:'%1'").arg(r.font.family());
    // pointSizeF() is -1 for a font sized in pixels, and then no size is written.
    if (r.font.pointSizeF() > 0)
        css << QStringLiteral("font-size:%1pt").arg(r.font.pointSizeF());
    // Weights are reduced to two: DemiBold and heavier become bold, while Medium stays normal.
    if (r.font.weight() >= QFont::DemiBold)
        css << QStringLiteral("font-weight:bold");
    if (r.font.italic())
        css << QStringLiteral("font-style:italic");
    // Both lines go into one declaration, because a second text-decoration would override the
    // first: an underlined, struck-out run gives "text-decoration:underline line-through".
    QStringList deco;
    if (r.font.underline())
        deco << QStringLiteral("underline");
    if (r.font.strikeOut())
        deco << QStringLiteral("line-through");
    if (!deco.isEmpty())
        css << QStringLiteral("text-decoration:") + deco.join(QLatin1Char(' '));
    const QString fg = colorCss(r.format.foreground());
    if (!fg.isEmpty())
        css << QStringLiteral("color:") + fg;
    const QString bg = colorCss(r.format.background());
    if (!bg.isEmpty())
        css << QStringLiteral("background-color:") + bg;
    if (r.format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        css << QStringLiteral("vertical-align:super");
    else if (r.format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        css << QStringLiteral("vertical-align:sub");
    return css.join(QStringLiteral("; "));
}

// Flags are tested one by one because the value may also carry a vertical alignment. Left is the
// answer both for AlignLeft and for no horizontal flag.
QString alignCss(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// Turns paragraphs and tables into HTML and stores their pictures on the way. One object serves
// the whole export, so a picture repeated on many pages is written once. It keeps a reference to
// the job, which must outlive it.
class HtmlWriter {
public:
    HtmlWriter(const ExportJob& job, const QString& folderName) : m_job(job), m_folder(folderName) {}

    QString paragraph(const Paragraph& p)
    {
        QString html = QStringLiteral("<p style=\"text-align:%1; margin-top:%2px; margin-bottom:%3px\">")
                           .arg(alignCss(p.format.alignment()))
                           .arg(p.format.topMargin())
                           .arg(p.format.bottomMargin());
        // Stays false when the paragraph has no pictures and only empty runs. Such a paragraph
        // gets a non-breaking space, since browsers collapse an empty one to no height.
        bool any = false;
        for (const Run& r : p.runs) {
            if (r.isImage) {
                html += image(r);
                any = true;
                continue;
            }
            if (r.text.isEmpty())
                continue;
            QString text = r.text.toHtmlEscaped();
            // Line breaks are put in after the escaping, otherwise the inserted tags would be
            // escaped too and show as text.
            text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            // The two-argument arg() fills both markers in one pass, so a "%1" in the report's own
            // text is printed as it stands.
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(runCss(r), text);
            any = true;
        }
        if (!any)
            html += QLatin1String("&nbsp;");
        return html + QLatin1String("</p>\n");
    }

    QString table(const Piece& t)
    {
        const bool border = t.tableFormat.border() > 0;
        QString html = QStringLiteral("<table style=\"border-collapse:collapse\" cellpadding=\"%1\"%2>\n")
                           .arg(std::lround(t.tableFormat.cellPadding()))
                           .arg(border ? QStringLiteral(" border=\"1\"") : QString());
        for (double w : t.columnWidths)
            html += QStringLiteral("<col style=\"width:%1px\">").arg(std::lround(w));
        html += QLatin1Char('\n');
        for (const TableRow& row : t.rows) {
            html += QLatin1String("<tr>");
            for (const Cell& c : row.cells) {
                html += QLatin1String("<td style=\"vertical-align:top");
                html += border ? QStringLiteral("; border:1px solid #000\"") : QStringLiteral("\"");
                if (c.columnSpan > 1)
                    html += QStringLiteral(" colspan=\"%1\"").arg(c.columnSpan);
                // A repeated header row drops its row spans, which would otherwise stretch into
                // the rows printed under it.
                if (c.rowSpan > 1 && !row.repeatedHeader)
                    html += QStringLiteral(" rowspan=\"%1\"").arg(c.rowSpan);
                html += QLatin1Char('>');
                for (const Paragraph& p : c.paragraphs)
                    html += paragraph(p);
                html += QLatin1String("</td>");
            }
            html += QLatin1String("</tr>\n");
        }
        return html + QLatin1String("</table>\n");
    }

    // Page headers, bodies and footers all come through here in their given order; a piece that is
    // not a table is written as a paragraph.
    QString pieces(const QList<Piece>& list)
    {
        QString html;
        for (const Piece& p : list)
            html += p.kind == Piece::Kind::Table ? table(p) : paragraph(p.paragraph);
        return html;
    }

    QStringList pictures() const { return m_pictures; }

private:
    // The image name in the text format identifies the picture: the first run with a name writes
    // the file, later ones reuse it, each with its own display size.
    QString image(const Run& r)
    {
        const QString key = r.format.toImageFormat().name();
        QString file = m_names.value(key);
        if (file.isEmpty()) {
            // The number is taken before the insertion, so the first picture is img1.png and the
            // next img2.png.
            file = QStringLiteral("img%1.png").arg(m_names.size() + 1);
            m_names.insert(key, file);
            // The folder is made with the first picture, so a report without pictures has none;
            // writeFile() below needs it to exist.
            if (m_pictures.isEmpty() && !QDir(m_job.folder).mkpath(m_folder))
                throw Error(QStringLiteral("Не удалось создать папку «%1» для рисунков.").arg(m_folder));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            r.image.save(&buffer, "PNG");
            writeFile(m_job, m_folder + QLatin1Char('/') + file, png);
            m_pictures << file;
        }
        return QStringLiteral("<img src=\"%1/%2\" width=\"%3\" height=\"%4\" alt=\"\">")
            .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_folder)), file)
            .arg(std::lround(r.imageSize.width()))
            .arg(std::lround(r.imageSize.height()));
    }

    const ExportJob& m_job;
    QString m_folder;
    QHash<QString, QString> m_names;
    QStringList m_pictures;
};

} // namespace

// Pictures are written while the markup is being built and the page itself comes last. The result
// tells exportPrepared() what to move.
QStringList writeHtml(const ExportJob& job)
{
    // completeBaseName() strips only the last suffix: "sales.q1.html" gives "sales.q1_files".
    const QString folder = QFileInfo(job.fileName).completeBaseName() + QStringLiteral("_files");
    const QList<PageContents> pages = job.report.contents();
    HtmlWriter w(job, folder);
    const QSizeF paper = job.report.paperPx();
    // With border-box the report's margins, written as padding, count within the paper width.
    // min-height lets a page grow when the browser needs more room for the text.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
        "body { background:#eee; margin:0; padding:12px; }\n"
        ".page { background:#fff; width:%2px; min-height:%3px; margin:0 auto 12px; padding:%4px %5px %6px %7px; box-sizing:border-box; }\n"
        "p { margin:0; }\n"
        "@media print { body { background:#fff; padding:0; } .page { margin:0; page-break-after:always; } }\n"
        "</style></head><body>\n")
                       .arg(QFileInfo(job.fileName).completeBaseName().toHtmlEscaped())
                       .arg(std::lround(paper.width()))
                       .arg(std::lround(paper.height()))
                       .arg(std::lround(mmToPx(job.report.page.top)))
                       .arg(std::lround(mmToPx(job.report.page.right)))
                       .arg(std::lround(mmToPx(job.report.page.bottom)))
                       .arg(std::lround(mmToPx(job.report.page.left)));
    // `p` indexes the whole report, while step() counts from 1 within the chosen range: with from
    // = 2, index 4 is reported as 3.
    for (int p = job.from; p <= job.to; ++p) {
        html += QLatin1String("<div class=\"page\">\n");
        if (job.options.pageHeaders)
            html += w.pieces(pages[p].header);
        html += w.pieces(pages[p].body);
        if (job.options.pageHeaders)
            html += w.pieces(pages[p].footer);
        html += QLatin1String("</div>\n");
        job.step(p - job.from + 1);
    }
    html += QLatin1String("</body></html>\n");
    writeFile(job, job.fileName, html.toUtf8());
    // The folder is listed only when a picture created it, since exportPrepared() would fail to
    // move a missing one.
    QStringList entries{job.fileName};
    if (!w.pictures().isEmpty())
        entries << folder;
    return entries;
}

} // namespace report::detail
