/*
 * Turns the page layout held by the report into painted pages and into pieces that exports can
 * write as text. Both paths start from what paginate() left behind, so it must run first: painting
 * draws the slices in m_pages, while bodyPieces() reads m_elements, m_groups and m_pageHeaderOf.
 * Headers and footers aren't kept laid out; their HTML becomes a fresh document for each page,
 * both when painting and when collecting pieces. Cell values are matched back to cells by walking
 * the document in order beside the recorded values, so the order of that walk matters.
 */
#include "PreparedReport.h"
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace report {

QString Paragraph::text() const
{
    QString s;
    for (const Run& r : runs)
        if (!r.isImage)
            s += r.text;
    return s;
}

bool Paragraph::hasImage() const
{
    for (const Run& r : runs)
        if (r.isImage)
            return true;
    return false;
}

QString Cell::text() const
{
    QStringList lines;
    for (const Paragraph& p : paragraphs)
        lines << p.text();
    // Only blank lines at the end go; those between texts stay. Paragraphs "A", "", "B", " " give
    // "A", an empty line and "B".
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QSizeF PreparedReport::paperPx() const
{
    const QSizeF mm = page.paperMm();
    return {mmToPx(mm.width()), mmToPx(mm.height())};
}

QSizeF PreparedReport::contentPx() const
{
    const QSizeF mm = page.contentMm();
    return {mmToPx(mm.width()), mmToPx(mm.height())};
}

// Lays out one page's header or footer at the content width, the width the body has too. The
// caller owns the document and must keep it alive while using its layout or frames.
std::unique_ptr<Document> PreparedReport::headerFooterDocument(const QString& bodyHtml) const
{
    auto doc = std::make_unique<Document>();
    for (auto it = m_images.constBegin(); it != m_images.constEnd(); ++it)
        doc->addImage(it.key(), it.value());
    doc->setHtml(m_head + bodyHtml + m_tail);
    doc->setTextWidth(contentPx().width());
    return doc;
}

namespace {

void drawDocument(QPainter* p, QTextDocument* doc, const QRectF& clip)
{
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    // A default palette follows the application's colours, so under a dark theme text without a
    // colour of its own could come out light on the white paper.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(p, ctx);
}

} // namespace

// Header, body slices and footer each get their own save and restore, so one part's shift and clip
// don't leak into the next. An index outside the pages leaves the paper white.
void PreparedReport::paintPage(QPainter* p, int index) const
{
    const QSizeF paper = paperPx();
    const double left = mmToPx(page.left);
    const double top = mmToPx(page.top);
    const double width = contentPx().width();
    p->save();
    p->fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
    p->setClipRect(QRectF(QPointF(0, 0), paper));
    if (index >= 0 && index < m_headers.size() && m_headerHeight > 0) {
        auto doc = headerFooterDocument(m_headers.at(index));
        p->save();
        p->translate(left, top);
        const QRectF clip(0, 0, width, m_headerHeight);
        p->setClipRect(clip, Qt::IntersectClip);
        drawDocument(p, doc.get(), clip);
        p->restore();
    }
    if (m_body && index >= 0 && index < pageCount()) {
        for (const Slice& s : m_pages[size_t(index)]) {
            p->save();
            // Moves the document so that the slice's top lands y below the body's top. With a top
            // margin of 50, a header of 60, y 40 and s.top 1000, the shift is -850, and document
            // position 1000 is painted at 150.
            p->translate(left, top + m_headerHeight + s.y - s.top);
            const QRectF clip(0, s.top, width, s.bottom - s.top);
            p->setClipRect(clip, Qt::IntersectClip);
            // the layout draws whatever touches its clip: a row of the page before, clipped
            // away but still text in a PDF; so it is asked for a hair less
            drawDocument(p, m_body.get(), clip.adjusted(0, 0.5, 0, -0.5));
            p->restore();
        }
    }
    if (index >= 0 && index < m_footers.size() && m_footerHeight > 0) {
        auto doc = headerFooterDocument(m_footers.at(index));
        p->save();
        // Measured up from the paper's lower edge, so the footer keeps its place however little
        // the body fills.
        p->translate(left, paper.height() - mmToPx(page.bottom) - m_footerHeight);
        const QRectF clip(0, 0, width, m_footerHeight);
        p->setClipRect(clip, Qt::IntersectClip);
        drawDocument(p, doc.get(), clip);
        p->restore();
    }
    p->restore();
}

QImage PreparedReport::renderPage(int index, double dpi) const
{
    const QSizeF paper = paperPx();
    const double scale = dpi / kDpi;
    // Rounded up so that no fraction of a pixel is lost at the right or bottom edge: A4 is about
    // 793.7 px wide at 96 dpi, which at 300 dpi makes 2480.3 and so 2481 dots. The lower limit of
    // 1 avoids a null image.
    QImage img(qMax(1, int(std::ceil(paper.width() * scale))), qMax(1, int(std::ceil(paper.height() * scale))),
               QImage::Format_RGB32);
    // Qt stores the resolution in dots per metre: 300 dpi becomes 11811.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    paintPage(&p, index);
    // The painter must let go of the image before it is returned.
    p.end();
    return img;
}

// ---------------------------------------------------------------- contents

namespace {

// The values of single-expression cells, in the order the engine made them, which
// is the order of the cells in the document: a cell showing the next value's text is
// that value's cell. (A mark in the HTML would cost the layout dearly on long tables.)
struct ValueCursor {
    const PreparedReport::CellValues& values;
    size_t next = 0;
    // Moves on only when the text matches, so a cell of plain text uses up no value. With values
    // "5" and "7", the cells "Total", "5", "7" give false, true, true. Carriage returns and outer
    // spaces are ignored in the comparison.
    bool take(const QString& text, QVariant* value)
    {
        if (next >= values.size() || QString(values[next].text).remove(QLatin1Char('\r')).trimmed() != text.trimmed())
            return false;
        *value = values[next++].value;
        return true;
    }
};

Paragraph paragraphOf(const QTextBlock& block, Document* doc)
{
    Paragraph para;
    para.format = block.blockFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid())
            continue;
        const QTextCharFormat cf = f.charFormat();
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            // Qt keeps each inline picture as one character, and equal neighbours can share a
            // fragment; one run for each character keeps them all.
            for (int k = 0; k < f.length(); ++k) {
                Run r;
                r.isImage = true;
                r.format = cf;
                r.font = cf.font().resolve(doc->defaultFont());
                r.image = doc->image(img.name());
                // A width or height missing from the format falls back to the picture's own, each
                // separately.
                r.imageSize = QSizeF(img.width() > 0 ? img.width() : r.image.width(),
                                     img.height() > 0 ? img.height() : r.image.height());
                para.runs << r;
            }
            continue;
        }
        Run r;
        r.text = f.text();
        // Qt holds a line break within a paragraph as U+2028; the runs carry a plain newline
        // instead.
        r.text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        r.format = cf;
        r.font = cf.font().resolve(doc->defaultFont());
        // Joins neighbouring fragments that differ only in properties not compared here, such as
        // an anchor name, so that one word isn't split into several runs. The joined run keeps the
        // first fragment's format.
        if (!para.runs.isEmpty() && !para.runs.back().isImage && para.runs.back().font == r.font
            && para.runs.back().format.foreground() == cf.foreground()
            && para.runs.back().format.background() == cf.background()
            && para.runs.back().format.verticalAlignment() == cf.verticalAlignment())
            para.runs.back().text += r.text;
        else
            para.runs << r;
    }
    return para;
}

// Tables inside the cell are read through this same function, so their cells are offered to the
// value cursor before the outer cell is.
Cell cellOf(const QTextTableCell& c, Document* doc, ValueCursor& values)
{
    Cell cell;
    cell.column = c.column();
    cell.columnSpan = c.columnSpan();
    cell.rowSpan = c.rowSpan();
    for (auto it = c.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame()) {   // a table inside a cell: its text, row by row
            if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame())) {
                for (int r = 0; r < inner->rows(); ++r) {
                    Paragraph line;
                    QStringList parts;
                    for (int k = 0; k < inner->columns(); ++k) {
                        const QTextTableCell ic = inner->cellAt(r, k);
                        // cellAt() returns the same merged cell for every grid place it covers;
                        // only its top left place counts, or its text would be repeated.
                        if (ic.row() == r && ic.column() == k)
                            parts << cellOf(ic, doc, values).text();
                    }
                    Run run;
                    run.text = parts.join(QLatin1Char(' '));
                    line.runs << run;
                    cell.paragraphs << line;
                }
            }
            continue;
        }
        cell.paragraphs << paragraphOf(it.currentBlock(), doc);
    }
    const QString text = cell.text();
    if (!text.isEmpty())
        cell.hasValue = values.take(text, &cell.value);
    return cell;
}

} // namespace

// The root must belong to a Document, since the cast isn't checked. The document is read whole,
// without regard to pages.
QList<Piece> PreparedReport::piecesOf(QTextFrame* root, const CellValues& cellValues) const
{
    QList<Piece> all;
    ValueCursor values{cellValues};
    auto* doc = static_cast<Document*>(root->document());
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            Piece piece;
            piece.kind = Piece::Kind::Table;
            piece.columns = table->columns();
            piece.columnWidths = tableColumnWidths(table);
            piece.tableFormat = table->format();
            for (int r = 0; r < table->rows(); ++r) {
                TableRow row;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c)
                        row.cells << cellOf(cell, doc, values);
                }
                piece.rows << row;
            }
            all << piece;
        } else if (it.currentBlock().isValid()) {
            Piece piece;
            piece.paragraph = paragraphOf(it.currentBlock(), doc);
            all << piece;
        }
    }
    return all;
}

QList<QList<Piece>> PreparedReport::bodyPieces() const
{
    QList<QList<Piece>> pages(pageCount());
    if (!m_body)
        return pages;
    // One cursor serves the whole body and isn't reset between pages, so elements and rows have to
    // be visited in document order.
    ValueCursor values{m_bodyValues};
    auto* doc = m_body.get();
    std::vector<QList<TableRow>> groupHeader(m_groups.size());
    for (const Element& e : m_elements) {
        if (e.separator)
            continue;
        if (!e.table) {
            Piece piece;
            // A paragraph cut across pages is given whole to the page where it begins.
            piece.paragraph = paragraphOf(e.block, doc);
            piece.pageBreakBefore = e.block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            pages[qBound(0, e.page, pageCount() - 1)] << piece;
            continue;
        }
        QTextTable* table = e.table;
        const QList<double> widths = tableColumnWidths(table);
        for (int r = 0; r < table->rows(); ++r) {
            const int page = e.rowPage[size_t(r)];
            if (page < 0)
                continue;   // the header of a continuing part: shown only where a page repeats it
            TableRow row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    row.cells << cellOf(cell, doc, values);
            }
            const Group* g = e.group >= 0 ? &m_groups[size_t(e.group)] : nullptr;
            // Header rows come before the group's other rows in the document, so they are
            // collected by the time a later page has to repeat them.
            if (g && g->first == table && r < g->headerRows)
                groupHeader[size_t(e.group)] << row;
            QList<Piece>& list = pages[qBound(0, page, pageCount() - 1)];
            // Rows of a following part join the table already open on the page: the last 3 rows of
            // one part and the first 5 of the next make a single piece of 8 rows.
            const bool joins = !list.isEmpty() && list.back().kind == Piece::Kind::Table && list.back().group == e.group
                && e.group >= 0;
            if (!joins) {
                Piece piece;
                piece.kind = Piece::Kind::Table;
                piece.group = e.group;
                piece.columns = table->columns();
                piece.columnWidths = widths;
                piece.tableFormat = table->format();
                piece.pageBreakBefore = r == 0 && (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
                // The header is repeated only where paginate() placed it again, and only when the
                // table opens the page. The group's own header rows are excluded, as they would
                // otherwise appear twice.
                if (list.isEmpty() && e.group >= 0 && m_pageHeaderOf[size_t(page)] == e.group
                    && !(g && g->first == table && r < g->headerRows)) {
                    // Copied by value, so the flag is set on this page's copy and the stored rows
                    // stay unmarked for later pages.
                    for (TableRow again : groupHeader[size_t(e.group)]) {
                        again.repeatedHeader = true;
                        piece.rows << again;
                    }
                }
                list << piece;
            }
            list.back().rows << row;
        }
    }
    return pages;
}

// The body is split once for all pages, then each page's header and footer are laid out and read.
// One with no height gives no pieces, just as paintPage() leaves it out.
QList<PageContents> PreparedReport::contents() const
{
    QList<PageContents> pages(pageCount());
    const QList<QList<Piece>> body = bodyPieces();
    for (int i = 0; i < pageCount(); ++i) {
        pages[i].body = body.value(i);
        if (i < m_headers.size() && m_headerHeight > 0) {
            auto doc = headerFooterDocument(m_headers.at(i));
            pages[i].header = piecesOf(doc->rootFrame(), m_headerValues.value(i));
        }
        if (i < m_footers.size() && m_footerHeight > 0) {
            auto doc = headerFooterDocument(m_footers.at(i));
            pages[i].footer = piecesOf(doc->rootFrame(), m_footerValues.value(i));
        }
    }
    return pages;
}

} // namespace report
