#pragma once
// Export filters of prepared reports. Every filter writes through temporary files that
// replace the targets only once everything is written, never asks before replacing a
// file, and throws report::Error naming the file and the reason when it cannot write
// (nothing partial is left behind).
//
//   PDF        pages as drawn, fonts embedded
//   RTF        text, tables and PNG pictures; page headers and footers written as text
//   HTML       one page after another; pictures as PNG files in "<name>_files"
//   XLSX       table rows as sheet rows, numbers as numbers, a page break per page
//   CSV        ";"-separated cells of every row, UTF-8
//   JPEG, TIFF a picture per page: "<name>.jpg" for one page, "<name>_1.jpg", ... for more
//   Text       UTF-8 text: no frames, no empty lines, no empty columns
//   DotMatrix  the text for a dot-matrix printer: lines cut to a width, a form feed per page
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace report {

class PreparedReport;

enum class ExportFormat { Pdf, Rtf, Html, Xlsx, Csv, Jpeg, Tiff, Text, DotMatrix };

struct ExportOptions {
    ExportFormat format = ExportFormat::Pdf;
    int fromPage = 1;                 // pages written, 1-based; toPage 0: to the last
    int toPage = 0;
    // PDF
    QString title;
    QString author;
    int pdfResolution = 1200;
    // JPEG, TIFF
    int imageDpi = 150;
    int jpegQuality = 90;
    // RTF, HTML, Text, DotMatrix
    bool pageHeaders = true;          // write each page's header and footer
    // CSV
    QString separator = QStringLiteral(";");
    // XLSX
    bool pageBreaks = true;           // a sheet page break where a report page begins
    QString sheetName = QStringLiteral("Отчет");
    // DotMatrix
    int lineWidth = 80;               // characters per line
};

ExportOptions defaultExportOptions(ExportFormat format);
QString exportCaption(ExportFormat format);      // "Экспорт в PDF"
QString exportMenuText(ExportFormat format);     // "в Acrobat PDF"
QString exportFileFilter(ExportFormat format);   // "Документ PDF (*.pdf)"
QString exportSuffix(ExportFormat format);       // "pdf"
QList<ExportFormat> exportFormats();

// done pages of total; returns false to cancel
using ExportProgress = std::function<bool(int done, int total)>;

// writes the export to `path` (pictures: the files derived from it); returns the files
// written; throws report::Error or Cancelled
QStringList exportPrepared(const PreparedReport& report, const QString& path, const ExportOptions& options,
                           const ExportProgress& progress = {});

// the options dialog, the file dialog and the progress (all through report::dialogs());
// false when the user cancels at any step
bool exportWithDialogs(const PreparedReport& report, const ExportOptions& preset, QWidget* parent,
                       QStringList* written = nullptr);

// E-mail: the mail layer installs a sender that takes the report as a PDF file.
using MailSender = std::function<void(const QString& pdfPath, const QString& subject, QWidget* parent)>;
void setMailSender(MailSender sender);
bool hasMailSender();
// writes a PDF into a temporary folder and hands it to the sender; without a sender
// the user is told that sending is not set up
bool sendByMail(const PreparedReport& report, const QString& subject, QWidget* parent);

} // namespace report
