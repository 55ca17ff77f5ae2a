// The tasks page's scheduler as a view of the task list: its four view commands, the
// period its navigator shows, double clicks on a task or an empty slot, the whole day
// of the selected task, the user's own column, and the export of the shown period.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QCalendarWidget>
#include "views/scheduler/SchedulerExport.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QDateEdit>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimeEdit>
#include <QUrl>

// Drives the task page's scheduler: switches its view, follows its navigator, opens task cards and
// new-task windows from it, and exports what it shows. The view commands take their day from the
// navigator, so switching keeps the user's place. Navigator changes are remembered in
// SchedulerPeriodStart and SchedulerPeriodFinish, which the export later reads as its range.
// Commands on a task depend on a selection made beforehand, held in SelectedSchedulerTaskId and
// SelectedSchedulerEvent. The day command has no early return for an active Day view, since the
// jump to a task's day ends by calling it.
void Tfrm_MainWindow::dxBarButtonTaskViewDayClick()
{
    try {
        views::SchedulerView* s = ui->cxScheduler1;
        const QDate day = s->navigatorDate();
        s->activateView(views::SchedulerViewKind::Day);
        s->selectDays(day, day);
        s->goToDate(day);
    } catch (...) {
    }
}

void Tfrm_MainWindow::dxBarButtonTaskViewWeekClick()
{
    try {
        views::SchedulerView* s = ui->cxScheduler1;
        if (s->activeView() == views::SchedulerViewKind::Week)
            return;
        s->goToDate(s->navigatorDate());
        s->activateView(views::SchedulerViewKind::Week);
    } catch (...) {
    }
}

void Tfrm_MainWindow::dxBarButtondxBarButtonTaskViewMonthClick()
{
    try {
        views::SchedulerView* s = ui->cxScheduler1;
        if (s->activeView() == views::SchedulerViewKind::Month)
            return;
        // Read before the view changes, so the selection starts from the day the user was on; 1
        // March gives a range from 1 March to 1 April.
        const QDate day = s->navigatorDate();
        s->activateView(views::SchedulerViewKind::Month);
        s->selectDays(day, day.addDays(31));
    } catch (...) {
    }
}

void Tfrm_MainWindow::dxBarButtondxBarButtonTaskViewYearClick()
{
    try {
        views::SchedulerView* s = ui->cxScheduler1;
        if (s->activeView() == views::SchedulerViewKind::Year)
            return;
        s->goToDate(s->navigatorDate());
        s->activateView(views::SchedulerViewKind::Year);
    } catch (...) {
    }
}

void Tfrm_MainWindow::cxScheduler1DateNavigatorPeriodChanged(const QDate& First, const QDate& Last)
{
    SchedulerPeriodStart = QDateTime(First, QTime(0, 0));
    // Midnight at the start of Last, not its end: a period ending 7 March is stored as 7 March
    // 00:00. The export takes only the date part, so the time does not matter there.
    SchedulerPeriodFinish = QDateTime(Last, QTime(0, 0));
}

void Tfrm_MainWindow::cxScheduler1EventDblClick()
{
    // Zero means that no task is selected.
    if (SelectedSchedulerTaskId == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Не удалось синхронизировать список задач, с табличной формой списка, снимите курсор с указанной задачи, "
            "затем выберете вновь и повторите попытку  вызова  окна [Подробней о задаче] еще раз двойным кликом."));
        return;
    }
    try {
        // Moves the task list to the selected task, because the card is opened on that query and
        // its data source. A missing row throws into the handler below, so it gives the same
        // message as a card that fails to open.
        if (!ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), SelectedSchedulerTaskId))
            throw std::runtime_error("locate");
        DataModule1->OpenTaskCard(DataSource_plan, ADOQuery_plan, 1, true, nullptr);
    } catch (...) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Не удалось синхронизировать список задач, с табличной формой списка, повторите попытку  вызова  окна "
            "[Подробней о задаче] еще раз."));
    }
}

void Tfrm_MainWindow::cxScheduler1SlotDblClick(const QDateTime& Start)
{
    ShowWindow(QStringLiteral("Tfrm_InsertContact"), true, QStringLiteral("Ошибка вызова окна  "),
               [Start](TModalWindow& w) {
                   w.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
                       ->paramByName(QStringLiteral("ID_COMPANY"))
                       .setValue(0);
                   w.Component<QDateEdit>(QStringLiteral("DateTimePicker1"))->setDate(Start.date());
                   // Both time fields get the slot's start: a double click at 10:30 offers 10:30
                   // to 10:30, and the user sets the end.
                   w.Component<QTimeEdit>(QStringLiteral("dxTimeEdit1"))->setTime(Start.time());
                   w.Component<QTimeEdit>(QStringLiteral("dxTimeEdit2"))->setTime(Start.time());
                   w.Set("RefreshMainTaskList", 1);
               });
}

void Tfrm_MainWindow::dxBarPopupMenu2Popup()
{
    const bool grid = ui->PageControl_contacts->currentIndex() == 0;
    // Enabled only away from the first tab, the grid, and while the scheduler is not already in
    // the Day view.
    ui->dxBarButton224->setEnabled(!grid && ui->cxScheduler1->activeView() != views::SchedulerViewKind::Day);
}

void Tfrm_MainWindow::dxBarButton224Click()
{
    if (!SelectedSchedulerEvent)
        return;
    // the start of the remembered task, from the list or the scheduler's event
    QDate day;
    const int i = cxSchedulerDBStorage1->indexOfId(SelectedSchedulerEvent->value(QStringLiteral("ID_CONTACT")));
    if (i >= 0)
        day = cxSchedulerDBStorage1->event(i).start().date();
    // Covers both a task not found in the storage, which leaves the day unset, and an event
    // without a valid start.
    if (!day.isValid())
        return;
    views::SchedulerView* s = ui->cxScheduler1;
    s->goToDate(day);
    s->selectDays(day, day);
    // Must come before the call below, which reads its day back from the navigator.
    s->dateNavigator()->setSelectedDate(day);
    dxBarButtonTaskViewDayClick();
}

void Tfrm_MainWindow::dxBarButton184Click()
{
    const QString me = frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString();
    views::SchedulerStorage* st = cxSchedulerDBStorage1;
    // Every column is set, shown or hidden, so an earlier choice of columns is overwritten.
    // Without a login window the name is empty and every named column is hidden.
    for (int i = 0; i < st->resourceCount(); ++i)
        st->setResourceVisible(i, st->resourceName(i) == me);   // the name exactly, letter case too
}

void Tfrm_MainWindow::dxBarButton145Click()
{
    const QString file = ChooseExportFile(views::schedulerExportFileName());
    if (file.isEmpty())
        return;
    try {
        views::exportSchedulerEvents(*cxSchedulerDBStorage1, SchedulerPeriodStart.date(), SchedulerPeriodFinish.date(),
                                     file);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    // Reached only after a successful export; a failure has already shown its message and
    // returned.
    OfferToOpenExport(file);
}
