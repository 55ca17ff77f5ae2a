// PDF and pictures: the pages as they are drawn.
#include "ExportWriters.h"
#include "ReportError.h"
#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace report::detail {

// The document is built in memory and becomes a file only when complete, so cancelling midway
// leaves no half-written PDF.
QStringList writePdf(const ExportJob& job)
{
    // Declared outside the block so that the bytes remain after the PDF writer and its buffer are
    // gone.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(job.options.pdfResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(job.report.page.paper),
                                      job.report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        pdf.setTitle(job.options.title);
        pdf.setCreator(job.options.author.isEmpty() ? QStringLiteral("TavrinDesk") : job.options.author);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw Error(QStringLiteral("Не удалось начать документ PDF."));
        // Converts from kDpi units per inch to the writer's resolution. Doubling pdfResolution
        // doubles the scale, and the page keeps its paper size.
        const double scale = pdf.resolution() / kDpi;
        for (int p = job.from; p <= job.to; ++p) {
            // QPdfWriter starts with a page open, so newPage() is called only from the second page
            // on.
            if (p > job.from)
                pdf.newPage();
            painter.save();
            painter.scale(scale, scale);
            job.report.paintPage(&painter, p);
            painter.restore();
            job.step(p - job.from + 1);
        }
        // Finishes the document; before this `data` does not hold a whole PDF.
        painter.end();
    }
    writeFile(job, job.fileName, data);
    return {job.fileName};
}

QStringList writeImages(const ExportJob& job)
{
    const bool jpeg = job.options.format == ExportFormat::Jpeg;
    const QFileInfo name(job.fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? exportSuffix(job.options.format) : name.suffix();
    QStringList entries;
    for (int p = job.from; p <= job.to; ++p) {
        // Numbers count within the exported range, not the report: pages 3 to 5 end in _1, _2 and
        // _3. A single page keeps the chosen name.
        const QString file = job.pages() == 1 ? job.fileName : QStringLiteral("%1_%2.%3").arg(base).arg(p - job.from + 1).arg(suffix);
        const QImage image = job.report.renderPage(p, job.options.imageDpi);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        // The quality option applies to JPEG only; -1 asks for the format's default.
        if (!image.save(&buffer, jpeg ? "JPEG" : "TIFF", jpeg ? job.options.jpegQuality : -1))
            throw Error(QStringLiteral("Не удалось записать рисунок страницы %1 (формат %2 недоступен).")
                            .arg(p + 1).arg(jpeg ? QStringLiteral("JPEG") : QStringLiteral("TIFF")));
        writeFile(job, file, data);
        entries << file;
        job.step(p - job.from + 1);
    }
    return entries;
}

} // namespace report::detail
