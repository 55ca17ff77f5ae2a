/*
 * Shows prepared pages in a window and offers to print, export or mail them. The dialog shares
 * ownership of the pages, so they last as long as its buttons can use them. The report serves only
 * to form the title and may be null.
 */
#include "ReportPreviewDialog.h"
#include "Dialogs.h"
#include "PreparedReport.h"
#include "PreviewWidget.h"
#include "Report.h"
#include "ui_ReportPreviewDialog.h"
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace report {

// Sizes the window to a share of the screen area free of panels and centres it there: 0.5 of 1600
// × 1000 gives 800 × 500. A share above 1 is cut to the full area.
void fitToScreen(QWidget* window, double share)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size(int(area.width() * share), int(area.height() * share));
    window->resize(size.boundedTo(area.size()));
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

ReportPreviewDialog::ReportPreviewDialog(const Report* report, std::shared_ptr<const PreparedReport> prepared, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportPreviewDialog>()), m_prepared(std::move(prepared))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    if (report && !report->fileName().isEmpty())
        setWindowTitle(QStringLiteral("Предварительный просмотр: %1").arg(QFileInfo(report->fileName()).completeBaseName()));
    fitToScreen(this, 0.85);
    ui->previewWidget->setReport(m_prepared);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuExport"));
    for (ExportFormat f : exportFormats()) {
        QAction* a = menu->addAction(exportMenuText(f));
        // The format is captured by value, so each menu entry keeps its own.
        connect(a, &QAction::triggered, this, [this, f] { exportWithDialogs(*m_prepared, defaultExportOptions(f), this); });
    }
    ui->toolButtonExport->setMenu(menu);
    connect(ui->toolButtonPrint, &QToolButton::clicked, this, [this] {
        try {
            printPrepared(*m_prepared, this);
        } catch (const Error& e) {
            dialogs().message(this, e.message());
        }
    });
    connect(ui->toolButtonMail, &QToolButton::clicked, this, [this] { sendByMail(*m_prepared, windowTitle(), this); });
    // The button handlers dereference m_prepared without a test, so the buttons must stay disabled
    // when there are no pages or the pointer is null.
    const bool any = m_prepared && m_prepared->pageCount() > 0;
    ui->toolButtonPrint->setEnabled(any);
    ui->toolButtonExport->setEnabled(any);
    ui->toolButtonMail->setEnabled(any);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

PreviewWidget* ReportPreviewDialog::preview() const
{
    return ui->previewWidget;
}

} // namespace report
