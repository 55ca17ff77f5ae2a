/*
 * Shows a mailing run's progress and lets the user stop it. SetRun must come before the window is
 * shown, because the first show starts the run; from then on the run's signals move the bar and
 * close the dialog.
 */
#include "Tfrm_MailingSendProgress.h"
#include "MailingSend.h"
#include "ui_Tfrm_MailingSendProgress.h"
#include <QPushButton>
#include <QTimer>

Tfrm_MailingSendProgress* frm_MailingSendProgress = nullptr;

Tfrm_MailingSendProgress::Tfrm_MailingSendProgress(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_MailingSendProgress>())
{
    ui->setupUi(this);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &Tfrm_MailingSendProgress::ButtonCancelClick);
}

Tfrm_MailingSendProgress::~Tfrm_MailingSendProgress()
{
    if (frm_MailingSendProgress == this)
        frm_MailingSendProgress = nullptr;
}

void Tfrm_MailingSendProgress::SetRun(communications::TMailingRun* Run, const QString& MailingName)
{
    m_run = Run;
    ui->LabelMailing->setText(QStringLiteral("Рассылка: ") + MailingName);
    connect(Run, &communications::TMailingRun::progress, this, &Tfrm_MailingSendProgress::ShowProgress);
    connect(Run, &communications::TMailingRun::finished, this, &QDialog::accept);
    ShowProgress(0, Run->total());
}

void Tfrm_MailingSendProgress::ShowProgress(int Done, int Total)
{
    // A total of 0 gives a maximum of 1: a QProgressBar whose range is 0 to 0 turns into a busy
    // indicator.
    ui->ProgressBar->setMaximum(qMax(Total, 1));
    ui->ProgressBar->setValue(Done);
    ui->LabelCount->setText(QStringLiteral("%1 из %2").arg(Done).arg(Total));
}

void Tfrm_MailingSendProgress::ButtonCancelClick()
{
    if (!m_run || m_run->isFinished()) {
        // The qualified call bypasses this class's reject, which would lead straight back here and
        // recurse without end.
        QDialog::reject();
        return;
    }
    // the message on its way gets its answer; no further one starts
    m_run->cancel();
    ui->ButtonCancel->setEnabled(false);
    ui->LabelMailing->setText(QStringLiteral("Рассылка останавливается…"));
}

void Tfrm_MailingSendProgress::reject() { ButtonCancelClick(); }

void Tfrm_MailingSendProgress::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (m_started || !m_run)
        return;
    m_started = true;
    // The zero timer puts the start off until the event loop runs again, after this show event has
    // been handled.
    QTimer::singleShot(0, this, [this] {
        if (m_run->isFinished())
            accept();
        else
            m_run->start();
    });
}
