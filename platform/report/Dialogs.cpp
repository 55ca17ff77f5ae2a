/*
 * Shows the report's file, option, print, progress and message windows behind one replaceable
 * Dialogs object. Callers reach it through dialogs(), and setDialogs swaps in another
 * implementation. The default methods run modal windows and hand back the user's choice, while
 * progress returns an object the caller keeps for as long as its window is needed.
 */
#include "Dialogs.h"
#include "ReportExportOptions.h"
#include "ReportPageSettings.h"
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>

namespace report {

namespace {

class DialogProgress : public Progress {
public:
    // The range 0 to 0 shows a busy indicator until setMaximum supplies a total. Auto close and
    // auto reset are off so that reaching the maximum does not hide the window while work goes on.
    DialogProgress(QWidget* parent, const QString& text) : m_dialog(text, QStringLiteral("Отмена"), 0, 0, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("Отчет"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(600);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }
    void setMaximum(int maximum) override
    {
        if (m_dialog.maximum() != maximum)
            m_dialog.setMaximum(maximum);
    }
    void setValue(int value) override
    {
        // Clamped to the total: 12 of 10 shows as 10. While no total is known the value stays 0.
        m_dialog.setValue(m_dialog.maximum() > 0 ? qMin(value, m_dialog.maximum()) : 0);
        QCoreApplication::processEvents();
    }
    bool wasCanceled() override
    {
        // Lets a waiting click on the cancel button be handled before the flag is read. Other
        // pending events run too, so the caller's code can be re-entered here.
        QCoreApplication::processEvents();
        return m_dialog.wasCanceled();
    }
private:
    QProgressDialog m_dialog;
};

std::unique_ptr<Dialogs>& installed()
{
    // Starts with a default object, and setDialogs replaces null with a fresh one, so dialogs()
    // has something to dereference.
    static std::unique_ptr<Dialogs> d = std::make_unique<Dialogs>();
    return d;
}

} // namespace

Dialogs& dialogs()
{
    return *installed();
}

void setDialogs(std::unique_ptr<Dialogs> d)
{
    // The old object is destroyed here, so references obtained earlier from dialogs() become
    // invalid.
    installed() = d ? std::move(d) : std::make_unique<Dialogs>();
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    // The file dialog does not ask before an existing file is chosen, so that question is left to
    // the caller.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

bool Dialogs::exportOptions(QWidget* parent, ExportOptions& options, int pageCount)
{
    ReportExportOptions dialog(options, pageCount, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's options change on acceptance alone; after a cancel they are as before.
    options = dialog.options();
    return true;
}

bool Dialogs::print(QWidget* parent, QPrinter& printer, int pageCount)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать отчета"));
    // Keeps the range valid for a report of 0 pages, which gets 1 to 1.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

bool Dialogs::pageSetup(QWidget* parent, PageSetup& page)
{
    ReportPageSettings dialog(page, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    page = dialog.page();
    return true;
}

std::unique_ptr<Progress> Dialogs::progress(QWidget* parent, const QString& text)
{
    return std::make_unique<DialogProgress>(parent, text);
}

void Dialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Отчет"), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
    box.exec();
}

Dialogs::Answer Dialogs::question(QWidget* parent, const QString& text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Отчет"), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton* cancel = withCancel ? box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    // Without a cancel button, closing the window counts as No; with one, it counts as Cancel.
    if (box.clickedButton() == no || !cancel)
        return Answer::No;
    return Answer::Cancel;
}

} // namespace report
