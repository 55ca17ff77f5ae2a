#pragma once
// The print components that every report window shares: one component printer with a
// print link per printable report grid or chart, the print actions that the report
// windows' bars are bound to (print, preview, page set-up, chart exports) and the save
// dialog of the exports. Created once at start, never shown. A report window binds its
// grids to its links, makes the shown tab's link current and points ChartView at the
// chart on screen; the actions then work on whatever is current.
#include <QAction>
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_PrintUtils; }
namespace grid { class PrintLink; }
namespace views { class ChartView; }
class TFileDialog;

namespace reports {

// The component printer: the link that print, preview and page set-up work on.
class TComponentPrinter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* CurrentLink READ currentLinkObject WRITE setCurrentLinkObject)
public:
    using QObject::QObject;
    grid::PrintLink* currentLink() const;
    void setCurrentLink(grid::PrintLink* link);
    QObject* currentLinkObject() const;
    void setCurrentLinkObject(QObject* link);
private:
    QPointer<grid::PrintLink> m_current;
};

} // namespace reports

class Tfrm_PrintUtils : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* ChartView READ ChartViewObject WRITE SetChartViewObject)
public:
    explicit Tfrm_PrintUtils(QWidget* Owner = nullptr);
    ~Tfrm_PrintUtils() override;
    std::unique_ptr<Ui::Tfrm_PrintUtils> ui;

    reports::TComponentPrinter* dxComponentPrinter;
    QObject* ListPrintActions;
    QAction* actPageSetup;
    QAction* actPrint;
    QAction* actPreview;
    QAction* actExportChartToHtml;
    QAction* actExportChartToBitmap;
    QAction* actExportChartToJpeg;
    QAction* actExportChartToPng;
    QAction* actCopyChartToClipboard;
    TFileDialog* SaveDialog;

    // the chart view the chart actions draw (null: they do nothing)
    QPointer<views::ChartView> ChartView;
    QObject* ChartViewObject() const;
    void SetChartViewObject(QObject* View);

    // the link of that name (null when there is none)
    grid::PrintLink* Link(const QString& Name) const;
    QList<grid::PrintLink*> Links() const;    // in their order
    // binds the link's grid (a report window does it when it shows)
    void BindLink(const QString& Name, QWidget* Grid);
    void SetCurrentLink(const QString& Name);

    void actPageSetupExecute();
    void actPrintExecute();
    void actPreviewExecute();
    void actExportChartToHtmlExecute();
    void actExportChartToBitmapExecute();
    void actExportChartToJpegExecute();
    void actExportChartToPngExecute();
    void actCopyChartToClipboardExecute();
    // the chart into a picture file of the suffix's kind (".bmp", ".jpg", ".png"), the
    // file chosen in Dialog
    void ExportChartToFile(views::ChartView* View, const QString& Suffix, TFileDialog* Dialog);

private:
    // the print and preview guard of the projects report
    bool PrintAllowed();
    void PrintCurrentLink(bool Preview);
    // the file chosen in Dialog with its filter and default suffix (empty: cancelled)
    QString AskFile(TFileDialog* Dialog, const QString& Filter, const QString& DefaultExt);
};

extern Tfrm_PrintUtils* frm_PrintUtils;
