/*
 * Shows the export options for one format and gives back an edited copy. The constructor hides the
 * groups the format does not use and fills the widgets; options() reads them again, so the
 * caller's own options stay unchanged.
 */
#include "ReportExportOptions.h"
#include "ui_ReportExportOptions.h"

namespace report {

ReportExportOptions::ReportExportOptions(const ExportOptions& options, int pageCount, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportExportOptions>()), m_options(options)
{
    ui->setupUi(this);
    setWindowTitle(exportCaption(options.format));
    const ExportFormat f = options.format;
    ui->groupBoxPdf->setVisible(f == ExportFormat::Pdf);
    ui->groupBoxImage->setVisible(f == ExportFormat::Jpeg || f == ExportFormat::Tiff);
    ui->labelQuality->setVisible(f == ExportFormat::Jpeg);
    ui->spinBoxQuality->setVisible(f == ExportFormat::Jpeg);
    ui->groupBoxText->setVisible(f == ExportFormat::Text || f == ExportFormat::DotMatrix || f == ExportFormat::Rtf
                                 || f == ExportFormat::Html);
    ui->labelLineWidth->setVisible(f == ExportFormat::DotMatrix);
    ui->spinBoxLineWidth->setVisible(f == ExportFormat::DotMatrix);
    ui->labelPng->setVisible(f == ExportFormat::Rtf || f == ExportFormat::Html);
    ui->groupBoxCsv->setVisible(f == ExportFormat::Csv);
    ui->groupBoxXlsx->setVisible(f == ExportFormat::Xlsx);

    // The maximum comes before the value because a spin box clamps to its range: with 12 pages, an
    // end page of 40 shows as 12. An empty report still gets the range up to 1.
    ui->spinBoxFrom->setMaximum(qMax(1, pageCount));
    ui->spinBoxTo->setMaximum(qMax(1, pageCount));
    ui->spinBoxFrom->setValue(qMax(1, options.fromPage));
    // An end page of 0 stands for the last page, so the box shows the page count instead.
    ui->spinBoxTo->setValue(options.toPage > 0 ? options.toPage : qMax(1, pageCount));
    (options.fromPage > 1 || options.toPage > 0 ? ui->radioButtonRange : ui->radioButtonAll)->setChecked(true);
    ui->lineEditTitle->setText(options.title);
    ui->lineEditAuthor->setText(options.author);
    ui->spinBoxDpi->setValue(options.imageDpi);
    ui->spinBoxQuality->setValue(options.jpegQuality);
    ui->checkBoxHeaders->setChecked(options.pageHeaders);
    ui->spinBoxLineWidth->setValue(options.lineWidth);
    ui->lineEditSeparator->setText(options.separator);
    ui->lineEditSheet->setText(options.sheetName);
    ui->checkBoxPageBreaks->setChecked(options.pageBreaks);
    // Comes after the groups are hidden, so the dialog shrinks to what is left.
    adjustSize();
}

ReportExportOptions::~ReportExportOptions() = default;

ExportOptions ReportExportOptions::options() const
{
    // Starts from the options passed in, so the format and whatever has no widget here are carried
    // over.
    ExportOptions o = m_options;
    if (ui->radioButtonRange->isChecked()) {
        o.fromPage = ui->spinBoxFrom->value();
        // A reversed range becomes a single page: from 5 to 3 gives 5 to 5.
        o.toPage = qMax(o.fromPage, ui->spinBoxTo->value());
    } else {
        o.fromPage = 1;
        o.toPage = 0;
    }
    o.title = ui->lineEditTitle->text();
    o.author = ui->lineEditAuthor->text();
    o.imageDpi = ui->spinBoxDpi->value();
    o.jpegQuality = ui->spinBoxQuality->value();
    o.pageHeaders = ui->checkBoxHeaders->isChecked();
    o.lineWidth = ui->spinBoxLineWidth->value();
    // An emptied separator or sheet name falls back to a default, so neither is returned empty.
    o.separator = ui->lineEditSeparator->text().isEmpty() ? QStringLiteral(";") : ui->lineEditSeparator->text();
    o.sheetName = ui->lineEditSheet->text().isEmpty() ? QStringLiteral("Отчет") : ui->lineEditSheet->text();
    o.pageBreaks = ui->checkBoxPageBreaks->isChecked();
    return o;
}

} // namespace report
