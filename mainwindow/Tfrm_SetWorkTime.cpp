/*
 * Edits the working hours of the main window's scheduler and, if the user agrees, stores them in
 * the registry. A show copies the scheduler's hours into two editors; the button copies them back,
 * refreshes the view, asks about storing and closes the dialog. The scheduler is looked up through
 * frm_MainWindow at each use, so without a main window the editors keep the times they have and
 * the button just closes the dialog.
 */
#include "Tfrm_SetWorkTime.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_SetWorkTime.h"
#include "views/scheduler/SchedulerView.h"
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>

Tfrm_SetWorkTime* frm_SetWorkTime = nullptr;

const QString Tfrm_SetWorkTime::SchedulerKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SCHEDULER");

namespace {

views::SchedulerView* scheduler()
{
    return frm_MainWindow ? frm_MainWindow->ui->cxScheduler1 : nullptr;
}

// a time of day as the workstation writes it, hours and minutes
QString shortTime(const QTime& time)
{
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

Tfrm_SetWorkTime::Tfrm_SetWorkTime(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetWorkTime>())
{
    ui->setupUi(this);
    // a dialog's border: the size is the form's
    setFixedSize(size());
    connect(ui->SetTimeButton, &QPushButton::clicked, this, [this] { SetTimeButtonClick(); });
}

Tfrm_SetWorkTime::~Tfrm_SetWorkTime()
{
    if (frm_SetWorkTime == this)
        frm_SetWorkTime = nullptr;
}

void Tfrm_SetWorkTime::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refilling on a spontaneous show, such as a restore from minimised, would throw away times
    // the user has edited but not yet applied.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_SetWorkTime::FormShow()
{
    if (views::SchedulerView* s = scheduler()) {
        ui->cxTimeEditStartTime->setTime(s->workStart());
        ui->cxTimeEditEndTime->setTime(s->workFinish());
    }
}

void Tfrm_SetWorkTime::SetTimeButtonClick()
{
    // 1. the hours apply at once, whatever follows; no order is checked
    views::SchedulerView* s = scheduler();
    if (s) {
        s->setWorkStart(ui->cxTimeEditStartTime->time());
        s->setWorkFinish(ui->cxTimeEditEndTime->time());
        s->refresh();
    }
    // 2.-4. kept as the workstation's default on yes; a registry failure says nothing
    if (s && DataModule1
        && DataModule1->AskYesNo(QStringLiteral(
               "Вы хотите сохранить установленное рабочее время по умолчанию?\n \t[В этом случае программа запомнит "
               "часы, и при следующей загрузке будет устанавливать их по умолчанию.]"))) {
        try {
            reg::Registry r(reg::Root::CurrentUser);
            // A key that does not open becomes an exception, so it skips the writes and the
            // confirmation just as a failed write does, and the dialog still closes.
            if (!r.openKey(SchedulerKey, true))
                throw reg::RegistryError(SchedulerKey);
            r.writeTime(QStringLiteral("work_start"), s->workStart());
            r.writeTime(QStringLiteral("work_finish"), s->workFinish());
            r.closeKey();
            // Stands after the writes inside the try block, so the user is told of a new default
            // only when none of the registry calls threw.
            DataModule1->ShowInfoMessage(QStringLiteral("Рабочее время для плана задач по умолчанию изменено на:\r\n")
                                         + shortTime(ui->cxTimeEditStartTime->time()) + QStringLiteral(" - ")
                                         + shortTime(ui->cxTimeEditEndTime->time()));
        } catch (...) {
        }
    }
    // 5.
    accept();
}
