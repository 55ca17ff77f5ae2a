/*
 * Lays out rich text against one fixed 96 dpi device and controls where its pictures come from.
 * Pictures registered by name go into a hash, and Qt's resource lookup reaches them through
 * loadResource, both during layout and when image() asks for one. The column measuring works on a
 * finished layout and reads cell positions back from it.
 */
#include "Document.h"
#include <QAbstractTextDocumentLayout>
#include <QPixmap>
#include <QTextTable>
#include <QUrl>

namespace report {

namespace {

// the paint device every document is laid out for: 96 dots per inch
QPaintDevice* layoutDevice()
{
    // Layouts keep a pointer to the device, so it is static. Its pixels go unused; just the
    // resolution counts: 96 / 0.0254 rounds to 3780 dots per metre.
    static QImage device = [] {
        QImage img(8, 8, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(kDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return img;
    }();
    return &device;
}

} // namespace

Document::Document(QObject* parent) : QTextDocument(parent)
{
    documentLayout()->setPaintDevice(layoutDevice());
    setUseDesignMetrics(true);
    // Qt's default margin would narrow the text and shift it from the page's content area.
    setDocumentMargin(0);
}

// Register pictures before setHtml, so that layout finds them. A repeated name replaces the
// earlier picture.
void Document::addImage(const QString& name, const QImage& image)
{
    m_images.insert(name, image);
}

// The resource may arrive as an image, a pixmap or raw encoded bytes; another type gives a null
// image.
QImage Document::image(const QString& name)
{
    const QVariant v = resource(QTextDocument::ImageResource, QUrl(name));
    if (v.metaType().id() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.metaType().id() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QImage::fromData(v.toByteArray());
    return {};
}

QVariant Document::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource) {
        // The key is the whole URL as text, so it must equal the name given to addImage.
        const auto it = m_images.constFind(name.toString());
        if (it != m_images.constEnd())
            return *it;
    }
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return QTextDocument::loadResource(type, name);
    return {};   // files, the network and style sheets stay out of reach
}

// A column reaches to the next known left edge, or to the table's inner right edge. With left
// edges 0, unknown, 120 and right edge 200 the widths are 120, 0, 80.
QList<double> tableColumnWidths(QTextTable* table)
{
    QList<double> widths;
    QAbstractTextDocumentLayout* layout = table->document()->documentLayout();
    const QTextTableFormat tf = table->format();
    QList<double> left;
    for (int c = 0; c < table->columns(); ++c) {
        double x = -1;
        for (int r = 0; r < table->rows() && x < 0; ++r) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt also returns a cell that spans in from the left or from above; one covering
            // several columns gives no edge for this one.
            if (cell.column() != c || cell.columnSpan() != 1)
                continue;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            const double padding = cf.hasProperty(QTextFormat::TableCellLeftPadding) ? cf.leftPadding() : tf.cellPadding();
            // The block lies inside the cell's padding and border; taking both off gives the
            // cell's own edge.
            x = layout->blockBoundingRect(cell.firstCursorPosition().block()).left() - padding - cf.leftBorder();
        }
        left << x;
    }
    const QRectF frame = layout->frameBoundingRect(table);
    const double right = frame.right() - tf.border() - tf.rightMargin();
    for (int c = 0; c < table->columns(); ++c) {
        double next = right;
        for (int k = c + 1; k < table->columns(); ++k)
            if (left[k] >= 0) {
                next = left[k];
                break;
            }
        widths << (left[c] >= 0 ? qMax(1.0, next - left[c]) : 0.0);
    }
    return widths;
}

} // namespace report
