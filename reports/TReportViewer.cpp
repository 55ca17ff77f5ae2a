/*
 * Wraps one report object in a dialog. A derived window first calls SetUpViewer with its preview
 * and buttons, which creates SaveMenu and connects the commands; ApplyExportRight uses that menu
 * and so must come later. Print, design and export all run on frxReport1, and an exception from
 * any of them ends as a message to the user.
 */
#include "TReportViewer.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "report/Report.h"
#include "report/PreviewWidget.h"
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

TReportViewer::TReportViewer(QWidget* Owner) : QDialog(Owner)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
}

void TReportViewer::SetUpViewer(report::PreviewWidget* Preview, QToolButton* Print, QToolButton* Design,
                                QToolButton* Save, const QList<report::ExportFormat>& Formats)
{
    frxReport1->setPreview(Preview);
    Print->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Design->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The handlers catch everything derived from std::exception because Qt does not support
    // exceptions that leave a slot.
    connect(Print, &QToolButton::clicked, this, [this] {
        try {
            frxReport1->print(this);
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка печати отчета: ") + ExceptionText(e));
        }
    });
    connect(Design, &QToolButton::clicked, this, [this] {
        try {
            frxReport1->design(this);
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка редактирования шаблона: ") + ExceptionText(e));
        }
    });
    SaveMenu = new QMenu(this);
    SaveMenu->setObjectName(QStringLiteral("SaveMenu"));
    for (report::ExportFormat format : Formats) {
        QAction* action = SaveMenu->addAction(report::exportMenuText(format));
        // The format is captured by value, since the loop variable is gone by the time the entry
        // is chosen.
        connect(action, &QAction::triggered, this, [this, format] { ExportReport(format); });
    }
    Save->setMenu(SaveMenu);
}

void TReportViewer::showEvent(QShowEvent* event)
{
    // maximised: the whole work area also where no window manager does it for us
    if (!m_placed && (windowState() & Qt::WindowMaximized) && screen()) {
        // Done once, so a window hidden and shown again keeps the geometry the user gave it.
        m_placed = true;
        setGeometry(screen()->availableGeometry());
    }
    QDialog::showEvent(event);
}

void TReportViewer::ApplyExportRight(QToolButton* Save)
{
    // Without a data module the right counts as not given.
    const bool allowed = DataModule1 && DataModule1->GeneralRights.ReportSave;
    Save->setEnabled(allowed);
    SaveMenu->setEnabled(allowed);
}

void TReportViewer::ExportReport(report::ExportFormat Format)
{
    // Checked again here because the method is public and can be called without the menu. It also
    // makes sure DataModule1 is there for the message below.
    if (!DataModule1 || !DataModule1->GeneralRights.ReportSave)
        return;
    try {
        const report::ExportOptions options = report::defaultExportOptions(Format);
        frxReport1->exportReport(Format, this, &options);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка сохранения отчета: ") + ExceptionText(e));
    }
}
