/*
 * Draws a chart view into a bitmap and hands it to an image file, the clipboard or an HTML page.
 * The bitmap is made first in each export, so a null view throws before any file or folder is
 * touched. Files are written through a temporary file that replaces the target only on commit. The
 * HTML export writes the picture before the page, so a picture that fails to write in its folder
 * throws and leaves the page unwritten.
 */
#include "ChartPictures.h"
#include "ChartView.h"
#include "ViewsError.h"
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

namespace views {

namespace {

QImage chartBitmap(ChartView* view)
{
    if (!view)
        throw Error(QStringLiteral("Диаграмма не выбрана"));
    // The view paints over an opaque white ground, so dropping the alpha channel here loses
    // nothing.
    return view->image(view->pictureSize()).convertToFormat(QImage::Format_RGB32);
}

// writes the whole file or leaves whatever was there before untouched
void writeWhole(const QString& fileName, const std::function<bool(QIODevice*, QString*)>& write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Не удалось создать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName),
                                                                          file.errorString()));
    QString why;
    if (!write(&file, &why)) {
        file.cancelWriting();
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName), why));
    }
    // A callback that succeeded is not enough: buffered write errors and a failed replacement of
    // the target show up only at the commit.
    if (!file.commit())
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName),
                                                                           file.errorString()));
}

void writeImage(const QImage& image, const QString& fileName, const QByteArray& format)
{
    writeWhole(fileName, [&](QIODevice* device, QString* why) {
        QImageWriter writer(device, format);
        if (format == "jpeg")
            writer.setQuality(90);
        if (writer.write(image))
            return true;
        *why = writer.errorString();
        return false;
    });
}

} // namespace

void saveChartPicture(ChartView* view, const QString& fileName, PictureFormat format)
{
    const QImage image = chartBitmap(view);
    switch (format) {
    case PictureFormat::Bmp: writeImage(image, fileName, "bmp"); break;
    case PictureFormat::Jpeg: writeImage(image, fileName, "jpeg"); break;
    case PictureFormat::Png: writeImage(image, fileName, "png"); break;
    }
}

void copyChartToClipboard(ChartView* view)
{
    const QImage image = chartBitmap(view);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Error(QStringLiteral("Буфер обмена недоступен"));
    clipboard->setImage(image);
}

QString chartHtmlPage(const QString& title, const QString& picturePath)
{
    // The pieces are concatenated rather than filled in with arg(), so a "%1" in the title or path
    // stays as it is. Escaping also covers quotes, which keeps the path inside its src attribute.
    return QStringLiteral("<html><head><title>") + title.toHtmlEscaped()
        + QStringLiteral("</title></head><body><img src=\"") + picturePath.toHtmlEscaped()
        + QStringLiteral("\"></body></html>");
}

HtmlPageResult saveChartHtmlPage(ChartView* view, const QString& fileName)
{
    const QImage image = chartBitmap(view);
    const QFileInfo page(fileName);
    HtmlPageResult result;
    // The page's extension is kept: for /out/report.html and a view named Sales the picture
    // becomes /out/report.html_files/Sales.bmp.
    result.pictureFolder = page.absolutePath() + QLatin1Char('/') + page.fileName() + QStringLiteral("_files");
    result.pictureFile = result.pictureFolder + QLatin1Char('/') + view->objectName() + QStringLiteral(".bmp");
    // one level only: the page's own folder must exist
    const QDir folder(result.pictureFolder);
    // A folder left by an earlier export is used again, and the bitmap in it is replaced.
    if (folder.exists() || QDir().mkdir(result.pictureFolder)) {
        writeImage(image, result.pictureFile, "bmp");
        result.pictureWritten = true;
    }
    // The img tag is written even when there is no picture; pictureWritten is how the caller
    // learns of it.
    const QByteArray text = chartHtmlPage(view->objectName(), result.pictureFile).toUtf8();
    writeWhole(fileName, [&](QIODevice* device, QString* why) {
        if (device->write(text) == text.size())
            return true;
        *why = device->errorString();
        return false;
    });
    return result;
}

} // namespace views
