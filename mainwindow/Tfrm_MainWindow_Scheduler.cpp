// The tasks page's scheduler: its storage with the task list's fields mapped, and
// the working day it takes after a log-in. Its moves, hand-overs and dialogs are in
// Tfrm_MainWindow_Planner.cpp.
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"

void Tfrm_MainWindow::BuildScheduler()
{
    using views::SchedulerRole;
    cxSchedulerDBStorage1 = new views::SchedulerStorage(this);
    cxSchedulerDBStorage1->setObjectName(QStringLiteral("cxSchedulerDBStorage1"));
    const std::pair<SchedulerRole, const char*> fields[] = {
        {SchedulerRole::Id, "ID_CONTACT"},
        {SchedulerRole::Start, "DATA_CONTACT"},
        {SchedulerRole::Finish, "DATA_CONTACT_FINAL"},
        {SchedulerRole::ResourceId, "ID_MANAGER"},
        {SchedulerRole::Caption, "DISCRIPTION_VID_CONTCT"},
        {SchedulerRole::Location, "company_name"},
        {SchedulerRole::Message, "PRIMECHANIE"},
        {SchedulerRole::EventType, "TYPE_SCHLURER"},
        {SchedulerRole::Options, "OPTION_SCHLURER"},
        {SchedulerRole::LabelColor, "COLOR_SCHLURER"},
        {SchedulerRole::TaskComplete, "ID_PRIZNAK_CONTACT"},
        {SchedulerRole::ActualStart, "ACTUAL_DATE_START"},
        {SchedulerRole::ActualFinish, "ACTUAL_DATE_FINISH"},
    };
    for (const auto& [role, field] : fields)
        cxSchedulerDBStorage1->setFieldName(role, QLatin1String(field));
    cxSchedulerDBStorage1->setCustomFieldNames(
        {QStringLiteral("ID_CONTACT"), QStringLiteral("ID_COMPANY"), QStringLiteral("ID_MANAGER"), QStringLiteral("COMPANY_NAME")});
    cxSchedulerDBStorage1->setResourceFieldNames(QStringLiteral("ID_MANAGER"), QStringLiteral("MANAGER_NAME"));
    cxSchedulerDBStorage1->setRemindersEnabled(true);
    cxSchedulerDBStorage1->setReminderMinutesBeforeStart(5);
    ui->cxScheduler1->setStorage(cxSchedulerDBStorage1);
    // a change dragged in the scheduler that cannot be written is said in the message window
    connect(ui->cxScheduler1, &views::SchedulerView::errorOccurred, this,
            [](const QString& message) { DataModule1->ShowInfoMessage(message); });
    BuildPlanner();
}

void Tfrm_MainWindow::ApplySchedulerWorkTime()
{
    // the scheduler keeps its built-in hour for a value that is no time
    ui->cxScheduler1->setWorkStart(SchedulerWorkStart);
    ui->cxScheduler1->setWorkFinish(SchedulerWorkFinish);
}
