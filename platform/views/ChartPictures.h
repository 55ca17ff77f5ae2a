#pragma once
// Pictures of a chart view: a file (BMP, JPEG, PNG), the clipboard, and a small HTML
// page showing the picture. The chart is drawn at ChartView::pictureSize(), also
// when the view was never shown. Files are written whole or not at all; a failure
// throws views::Error with a Russian text for the caller's message.
#include <QString>

namespace views {

class ChartView;

enum class PictureFormat { Bmp, Jpeg, Png };

void saveChartPicture(ChartView* view, const QString& fileName, PictureFormat format);
void copyChartToClipboard(ChartView* view);

// What an HTML export wrote besides the page.
struct HtmlPageResult {
    QString pictureFolder;     // "<folder of the page>/<page file name>_files"
    QString pictureFile;       // "<picture folder>/<view objectName>.bmp"
    bool pictureWritten = false;
};

// Writes the page `fileName` (UTF-8, one line) showing the chart as a bitmap in a
// folder "<page file name>_files" beside it. When that folder cannot be created the
// page is written all the same, without its picture.
HtmlPageResult saveChartHtmlPage(ChartView* view, const QString& fileName);

// The page's text: <html><head><title>TITLE</title></head><body><img src="PATH"></body></html>
// with the title and the path escaped for HTML.
QString chartHtmlPage(const QString& title, const QString& picturePath);

} // namespace views
