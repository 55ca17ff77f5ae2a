#pragma once
// Printing of grids: a print link prints one component over pages with its own page
// settings, a document caption in the page header and the page number, date and time
// in the page footer. A table view prints as it is shown (bands, visible columns in
// display order, group rows, group footers of the columns with group summaries, the
// footer of the columns with summaries, gray shading on request); any other component
// prints the picture its owner gives for it (a chart), fitted to the page.
//
// The print dialog, the preview and the page set-up go through one dialogs object, so
// tests install their own (setPrintDialogs) and write what would be printed to files.
#include <QImage>
#include <QMarginsF>
#include <QObject>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace grid {

class TableView;

// The page a link prints on: paper, orientation, margins, and the distance of the page
// header and footer from the paper's edge (mm).
struct PrintPage {
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool landscape = false;
    QMarginsF margins{12.7, 12.7, 12.7, 12.7};
    double header = 6.35;
    double footer = 6.35;
    bool operator==(const PrintPage&) const = default;
};

class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // the print dialog on `printer`; false when cancelled
    virtual bool print(QWidget* parent, QPrinter& printer);
    // the modal preview of the pages that `paint` draws on the printer it is given
    virtual void preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint);
    // paper, orientation and margins; false when cancelled
    virtual bool pageSetup(QWidget* parent, QPrinter& printer);
};

PrintDialogs& printDialogs();
// installs `d` (nullptr: the standard dialogs again)
void setPrintDialogs(std::unique_ptr<PrintDialogs> d);

class PrintLink : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget* Component READ component WRITE setComponent)
    Q_PROPERTY(QString DocumentCaption READ documentCaption WRITE setDocumentCaption)
public:
    explicit PrintLink(QObject* parent = nullptr);

    // the grid printed: a TableView, a grid::Grid (its active view), or a component
    // whose picture pictureOf gives
    QWidget* component() const { return m_component; }
    void setComponent(QWidget* component) { m_component = component; }
    QString documentCaption() const { return m_caption; }
    void setDocumentCaption(const QString& caption) { m_caption = caption; }
    // a title printed once above the first page's contents (empty: none)
    QString reportTitle() const { return m_title; }
    void setReportTitle(const QString& title) { m_title = title; }
    // headers, group rows and footers on a gray ground
    bool shading() const { return m_shading; }
    void setShading(bool on) { m_shading = on; }
    PrintPage page() const { return m_page; }
    void setPage(const PrintPage& page) { m_page = page; }
    // the picture of a component that is not a table view (null image: nothing printed)
    std::function<QImage(QWidget* component)> pictureOf;

    // the table view printed, when the component is one or a grid showing one
    TableView* tableView() const;

    // All pages on `device` (a printer or a PDF writer) of `resolution` dots per inch;
    // the device's page layout is set from page(). Returns the number of pages.
    int render(QPagedPaintDevice* device, int resolution) const;
    // the pages into a PDF file, written whole or not at all; throws GridError
    int printToPdf(const QString& fileName) const;
    // the print dialog, then the pages; false when cancelled or nothing to print
    bool print(QWidget* parent);
    // the modal preview
    void preview(QWidget* parent);
    // the page set-up dialog; what it leaves becomes page()
    bool pageSetup(QWidget* parent);

    // the printer set up with page() and the caption as its document name
    void setUpPrinter(QPrinter& printer) const;

private:
    QPointer<QWidget> m_component;
    QString m_caption;
    QString m_title;
    bool m_shading = false;
    PrintPage m_page;
};

} // namespace grid
