// The tasks page's scheduler at work: a task dragged to another time or stretched is
// rescheduled in the database at once, a task dropped into another user's column is
// handed to that user with an internal message; the selected event is remembered; the
// working-hours dialog and the checklist of the users whose columns show.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectVisibleManagerSchluder.h"
#include "Tfrm_SetWorkTime.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QBoxLayout>
#include <QToolBar>
#include <memory>

namespace {

// "c" of "c клиентом" is a Latin letter, as users know the text
const QString TaskHandedOverText = QStringLiteral("ВНИМАНИЕ  Вам поручен контакт ") + QLatin1Char('c')
                                   + QStringLiteral(" клиентом: ");

// A date-time whose whole-day part is zero is the bare time of the day zero: no date.
bool hasDate(const QDateTime& moment)
{
    return moment.isValid() && moment.date() != QDate(1899, 12, 30);
}

QVariantMap customFieldsOf(const views::SchedulerEvent& event)
{
    QVariantMap fields;
    for (const QString& name : event.customFieldNames())
        fields.insert(name, event.customField(name));
    return fields;
}

// a bar of its own on a bar dock, standing before the dock's closing stretch
void placeBeforeStretch(QWidget* dock, QToolBar* bar)
{
    auto* box = static_cast<QBoxLayout*>(dock->layout());
    box->removeWidget(bar);
    box->insertWidget(std::max(0, box->count() - 1), bar);
}

} // namespace

void Tfrm_MainWindow::BuildPlanner()
{
    ADOStoredProc_ChangeActivityDates = new ado::StoredProc(nullptr, this);
    ADOStoredProc_ChangeActivityDates->setObjectName(QStringLiteral("ADOStoredProc_ChangeActivityDates"));
    ADOStoredProc_ChangeActivityDates->setProcedureName(QStringLiteral("PERENOS_CONTACT;1"));

    views::SchedulerView* scheduler = ui->cxScheduler1;
    // the checks and the change run before the scheduler goes on, so they are direct
    connect(scheduler, &views::SchedulerView::beforeDragEvent, this,
            [this](const views::SchedulerEvent& e, bool& allow) { cxScheduler1BeforeDragEvent(e, allow); },
            Qt::DirectConnection);
    connect(scheduler, &views::SchedulerView::beforeSizingEvent, this,
            [this](const views::SchedulerEvent& e, bool& allow) { cxScheduler1BeforeSizingEvent(e, allow); },
            Qt::DirectConnection);
    connect(cxSchedulerDBStorage1, &views::SchedulerStorage::eventModified, this,
            [this](const views::SchedulerEvent& e, bool& handled) { cxSchedulerDBStorage1EventModified(e, handled); },
            Qt::DirectConnection);
    connect(scheduler, &views::SchedulerView::eventSelectionChanged, this,
            [this](const views::SchedulerEvent& e) { cxScheduler1EventSelectionChanged(e); });
    connect(scheduler, &views::SchedulerView::afterSizingEvent, this,
            [this](const views::SchedulerEvent& e) { cxScheduler1AfterSizingEvent(e); });

    // "ВРЕМЯ" and "ДРУГИЕ" on the tasks page's bar, "Рабочее время" on the main ribbon
    placeBeforeStretch(ui->BarDockTask, AddBar(ui->BarDockTask, QStringLiteral("dxBarTaskPlanner"),
                                               {ui->dxBarButton135, ui->dxBarButton185}, true));
    placeBeforeStretch(ui->dxRibbon1TabMain,
                       AddBar(ui->dxRibbon1TabMain, QStringLiteral("dxBarPlanner"), {ui->dxBarButton327}, true));
    for (QAction* a : {ui->dxBarButton135, ui->dxBarButton327})
        connect(a, &QAction::triggered, this, [this] { dxBarButton135Click(); });
    connect(ui->dxBarButton185, &QAction::triggered, this, [this] { dxBarButton185Click(); });
}

void Tfrm_MainWindow::BindPlanner()
{
    if (!DataModule1)
        return;
    if (!ADOStoredProc_ChangeActivityDates->connection())
        ADOStoredProc_ChangeActivityDates->setConnection(DataModule1->ADOConnection1);
    if (!cxSchedulerDBStorage1->resourceDataSource())
        cxSchedulerDBStorage1->setResourceDataSource(DataModule1->DataSource_SELECT_ALL_USERS);
    // the tasks page's own queries
    for (ado::Query* q : {ADOQuery_Temp1, ADOQuery_TEMP, ADOQuery_select_count_foto, ADOQuery_select_contact_man_company,
                          ADOTable_images_contact})
        if (q && !q->connection())
            q->setConnection(DataModule1->ADOConnection1);
}

void Tfrm_MainWindow::cxSchedulerDBStorage1EventModified(const views::SchedulerEvent& Event, bool& Handled)
{
    // 1. an event that is no task is left to the storage
    const QVariant taskField = Event.customField(QStringLiteral("ID_CONTACT"));
    if (taskField.isNull())
        return;
    const int taskId = taskField.toInt();
    bool changed = false;

    // 3. the new start and end, also when only the user changed
    if (hasDate(Event.start())) {
        ado::StoredProc* proc = ADOStoredProc_ChangeActivityDates;
        proc->close();
        proc->paramByName(QStringLiteral("ID_CONTACT")).setValue(taskId);
        proc->paramByName(QStringLiteral("DATA_CONTACT")).setValue(Event.value(views::SchedulerRole::Start));
        proc->paramByName(QStringLiteral("DATA_CONTACT_FINAL")).setValue(Event.value(views::SchedulerRole::Finish));
        proc->execProc();
        proc->close();
        changed = true;
    }

    // 4.-7. the user the task had, read from the task list without moving its grid
    const QVariant newManager = Event.resourceId();
    int previousManager = -1;
    const QVariant companyField = Event.customField(QStringLiteral("COMPANY_NAME"));
    const QString companyName = companyField.isNull() ? QString() : companyField.toString();
    const QString key = QStringLiteral("ID_CONTACT");
    const int kept = BeginKeepPosition(dxDBGrid2DBBandedTableView1, ADOQuery_plan, key);
    try {
        if (ADOQuery_plan->locate(key, taskId, 0))
            previousManager = ADOQuery_plan->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
    } catch (...) {
        // the task not found in the list: its user counts as unknown
    }
    EndKeepPosition(dxDBGrid2DBBandedTableView1, ADOQuery_plan, key, kept);

    // 8. dropped into another user's column
    if (!newManager.isNull() && newManager.toInt() != previousManager) {
        ReassignTask(taskId, newManager.toInt(), companyName);
        changed = true;
    }

    // 9. the scheduler shows what the database now holds
    if (changed) {
        Handled = true;
        box_menu_refreshClick();
    }
}

bool Tfrm_MainWindow::ReassignTask(int TaskId, int NewManagerId, const QString& CompanyName)
{
    ADOCommand_all->setCommandText(
        QStringLiteral("UPDATE LIST_CONTACT_COMPANY  SET ID_MANAGER =:ID_MANAGER WHERE ID_CONTACT =:ID_CONTACT"));
    ADOCommand_all->paramByName(QStringLiteral("ID_MANAGER")).setValue(NewManagerId);
    ADOCommand_all->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId);
    ADOCommand_all->execute();

    const int messageId = SendUserMessage(NewManagerId, TaskHandedOverText + CompanyName);
    // a message that was not stored (the sending said why) has no history to start
    if (messageId < 0)
        return false;
    try {
        AddMessageStateHistory(messageId, 2);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления в историю сообщений ") + ExceptionText(e));
        return false;
    }
    return true;
}

void Tfrm_MainWindow::cxScheduler1EventSelectionChanged(const views::SchedulerEvent& Event)
{
    if (Event.isNull()) {
        SelectedSchedulerEvent.reset();
        SelectedSchedulerTaskId = 0;
        return;
    }
    SelectedSchedulerEvent = customFieldsOf(Event);
    SelectedSchedulerTaskId = Event.customField(QStringLiteral("ID_CONTACT")).toInt();
    ResetReadOnlyIndicator(dxBarStatic2_1);
}

void Tfrm_MainWindow::cxScheduler1AfterSizingEvent(const views::SchedulerEvent& Event)
{
    SelectedSchedulerEvent = customFieldsOf(Event);
    SelectedSchedulerTaskId = Event.customField(QStringLiteral("ID_CONTACT")).toInt();
}

void Tfrm_MainWindow::dxBarButton135Click()
{
    // the window clears frm_SetWorkTime when it is deleted
    std::unique_ptr<Tfrm_SetWorkTime> window(frm_SetWorkTime = new Tfrm_SetWorkTime(nullptr));
    window->exec();
}

void Tfrm_MainWindow::dxBarButton185Click()
{
    std::unique_ptr<Tfrm_SelectVisibleManagerSchluder> window(
        frm_SelectVisibleManagerSchluder = new Tfrm_SelectVisibleManagerSchluder(nullptr));
    window->cxSchedulerDBStorage1 = cxSchedulerDBStorage1;
    window->exec();
}
