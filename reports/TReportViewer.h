#pragma once
// What the two template viewers share: the report shown in the preview embedded in the
// window, and the commands of their "Отчет" bar (print, the template designer and the
// exports of the built report).
#include "report/Export.h"
#include <QDialog>
#include <QList>

class QMenu;
class QToolButton;
namespace report { class Report; class PreviewWidget; }

class TReportViewer : public QDialog {
    Q_OBJECT
public:
    explicit TReportViewer(QWidget* Owner = nullptr);

    report::Report* frxReport1 = nullptr;
    QMenu* SaveMenu = nullptr;

    // the export of the built report through a filter, with the filter's settings
    void ExportReport(report::ExportFormat Format);

protected:
    // binds the report to the preview and the bar's commands; Formats in menu order
    void SetUpViewer(report::PreviewWidget* Preview, QToolButton* Print, QToolButton* Design, QToolButton* Save,
                     const QList<report::ExportFormat>& Formats);
    // the save submenu follows the user's export right
    void ApplyExportRight(QToolButton* Save);
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
};
