// The project card's panel "Задачи этапа": the tasks of the focused step (or, with
// "Задачи вне этапов", the project's tasks outside every step), their columns and
// colours, the task rules on every store with the project's completion read again,
// and the commands: a new task, the task card, rescheduling, handing over, the result
// column, photos, storing, reading again, the recycle bin and export.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "TaskCardRights.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <exception>

namespace {

// These names serve twice: ProjectKey and StepKey are parameters of the task query, while StepKey
// also reads the focused row of the steps list and TaskKey finds a task's row again with locate.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
const QString StepKey = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");
const QString TaskKey = QStringLiteral("ID_CONTACT");
const QString OpenFailed = QStringLiteral("Ошибка вызова окна  ");
const QString SaveTaskQuestion = QStringLiteral("Сохранить изменения в текущей задаче ?");

// the open task card's "Сохранить и закрыть" follows the list's edits; never fails the list
void EnableTaskCardSave()
{
    if (!MainWindowLink || !DataModule1 || !DataModule1->TaskCardOpen)
        return;
    // Called from the list's AfterEdit and AfterPost. An exception let out of here would cut
    // AfterPost short, and the completion and the task state after it would not be brought up to
    // date.
    try {
        MainWindowLink->SetTaskCardSaveEnabled(true);
    } catch (const std::exception&) {
    }
}

// a dialog's check box unticked and hidden: the command acts on the one task
void HideCheckBox(TModalWindow& Window, const QString& Name)
{
    auto* box = Window.Component<QAbstractButton>(Name);
    // Hiding alone would leave a tick in force that the user could neither see nor remove, so the
    // box is cleared first.
    box->setChecked(false);
    box->setVisible(false);
}

// A null column matches nothing, so the grid's callbacks can pass their column unchecked. The case
// of the field name does not matter.
bool IsColumn(const grid::Column* Column, const char* Field)
{
    return Column && Column->fieldName().compare(QLatin1String(Field), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- the grid and the list's events ---

void Tfrm_Project::BuildTasksPanel()
{
    // static_cast checks nothing at run time: the view must really have been created as a banded
    // one, or addBand works on the wrong type.
    auto* view = static_cast<grid::BandedTableView*>(cxGridTaskView);
    const int band = view->addBand(QStringLiteral("Список задач"));
    // The object name is the view's name plus Name, or plus Field when Name is null. Name is
    // needed where two columns show one field: DATA_CONTACT appears once as a date and once as a
    // time, and the suffixes _DATE and _TIME keep the two apart.
    auto column = [view](const char* Field, const QString& Caption, bool Visible, const char* Name = nullptr,
                         int Width = 100) {
        grid::Column* c = view->addColumn(view->objectName() + QLatin1String(Name ? Name : Field));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(Caption);
        c->setVisible(Visible);
        c->setWidth(Width);
        return c;
    };
    // Gives the same column back, so that the call can wrap column() and still be followed by
    // setReadOnly or kept in a variable.
    auto editor = [](grid::Column* Column, grid::EditorKind Kind, const char* Format = "") {
        grid::EditorProperties e = grid::EditorProperties::ofKind(Kind);
        e.displayFormat = QLatin1String(Format);
        Column->setEditor(e);
        return Column;
    };
    column("ID_CONTACT", QStringLiteral(" "), false, nullptr, 50)->setReadOnly(true);
    column("CONTACT_MAN_NAME", QStringLiteral("Контактное лицо"), false)->setReadOnly(true);
    // The type, state and importance columns hold bare keys and get no names here.
    // ReopenTaskLookups fills in their texts each time the list opens.
    column("ID_VID_CONTACT", QStringLiteral("Вид задачи"), true, nullptr, 80);
    // the count under the start, which every task has; wide enough for its text when
    // the view fits its columns to its width
    grid::Column* start = editor(column("DATA_CONTACT", QStringLiteral("Начало"), true, "DATA_CONTACT_DATE", 120),
                                 grid::EditorKind::Date, "dd.MM.yyyy");
    start->setSizingAllowed(false);
    start->setFooterSummary(grid::SummaryKind::Count);
    start->setFooterFormat(QStringLiteral("В списке всего: %1"));
    editor(column("DATA_CONTACT", QStringLiteral("Время начала"), true, "DATA_CONTACT_TIME", 50), grid::EditorKind::Time, "HH:mm");
    editor(column("DATA_CONTACT_FINAL", QStringLiteral("Завершение"), false, "DATA_CONTACT_FINAL_DATE", 80),
           grid::EditorKind::Date, "dd.MM.yyyy");
    editor(column("DATA_CONTACT_FINAL", QStringLiteral("Время завершения"), false, "DATA_CONTACT_FINAL_TIME", 50),
           grid::EditorKind::Time, "HH:mm");
    column("ID_PRIZNAK_CONTACT", QStringLiteral("Статус"), true, nullptr, 80);
    editor(column("PRIMECHANIE", QStringLiteral("Цель задачи"), true, nullptr, 160), grid::EditorKind::Memo);
    editor(column("REZULTAT_CONTACT", QStringLiteral("Результат задачи"), false, nullptr, 160), grid::EditorKind::Memo);
    column("MANAGER_NAME_EXE", QStringLiteral("Назначил"), true)->setReadOnly(true);
    column("MANAGER_NAME", QStringLiteral("Исполнитель"), true)->setReadOnly(true);
    column("ID_LIST_STATUS_CONTACT", QStringLiteral("Важность"), false);
    for (auto [field, caption] : {std::pair{"MANAGER_NAME_COMP", "Ответственный"},
                                  std::pair{"DISCRIPT_GROUP_COMPANY", "Клиент отдела"}, std::pair{"CITY", "Город"},
                                  std::pair{"COMPANY_NAME", "Контрагент"}})
        column(field, QString::fromUtf8(caption), false)->setReadOnly(true);
    editor(column("COLOR_STATUS", QStringLiteral("::"), true, nullptr, 20), grid::EditorKind::Color)->setReadOnly(true);
    column("N_PP", QStringLiteral("№"), true, nullptr, 30)->setReadOnly(true);
    // One pass at the end puts every column made so far into the band; a column added below this
    // loop would be left without it.
    for (grid::Column* c : view->columns())
        c->setBand(band);

    // open tasks: the state in maroon, but in the focused cell
    view->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& Cell) {
        if (Cell.focused || Cell.record < 0 || !IsColumn(Cell.column, "ID_PRIZNAK_CONTACT"))
            return;
        // The colour depends on the stored key, not on the text shown: state 1 gives maroon, any
        // other state keeps the grid's own colour. A negative index means the field is not in the
        // query, and the cell is then left alone.
        const int state = ADOQueryTask->fieldIndex(QStringLiteral("ID_PRIZNAK_CONTACT"));
        if (state >= 0 && ADOQueryTask->value(Cell.record, state).toInt() == 1)
            Cell.text = QColor(128, 0, 0);
    };
    // the importance is stored at once and the list read again; any other change waits
    // for "Сохранить", Enter or another row
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* Column, bool& Post) {
        // Refused for every column, so the grid never posts by itself. The importance is stored
        // explicitly below; if that store throws, the reopening is skipped and no message comes
        // from here.
        Post = false;
        if (!IsColumn(Column, "ID_LIST_STATUS_CONTACT"))
            return;
        try {
            PostIfModified(ADOQueryTask);
            ReopenTasks();
        } catch (const std::exception&) {
        }
    };

    // the list is the caller's list of the task card: the task rules run on its stores
    // and an open card follows its edits and its rows
    ado::Query* list = ADOQueryTask;
    // The button's enabled state is more than display: OfferTaskSave reads it to decide whether
    // there is anything to ask about. Edit switches it on; cancel, post and ReopenTasks switch it
    // off.
    list->AfterEdit = [this](ado::DataSet&) {
        ToolButtonSaveTasks->setEnabled(true);
        EnableTaskCardSave();
    };
    list->AfterCancel = [this](ado::DataSet&) { ToolButtonSaveTasks->setEnabled(false); };
    // Runs while the row is still being edited, the last point at which the completion rules can
    // change fields that go into the same store.
    list->BeforePost = [list](ado::DataSet&) {
        if (MainWindowLink)
            MainWindowLink->ApplyTaskCompletion(list);
    };
    // The completion is read only after the post, because it comes from a query of its own that
    // could not count the change any earlier.
    list->AfterPost = [this, list](ado::DataSet&) {
        ToolButtonSaveTasks->setEnabled(false);
        EnableTaskCardSave();
        ReadProjectPercent();
        if (MainWindowLink)
            MainWindowLink->ChangeTaskState(list, 0, ProjectId);
    };
    // Every opening of the list passes here, both from ReopenTasks and from the plain close and
    // open in TasksReassignClick, so callers need not refresh the lookups or the completion
    // themselves.
    list->AfterOpen = [this](ado::DataSet&) {
        ReopenTaskLookups();
        // focusing another step changes nothing of the project's completion
        if (!m_followingStep)
            ReadProjectPercent();
    };
    // The bar left by the previous row is hidden first, then the rights are applied for the new
    // one, so a notice about one task does not stay over another. A view without the property
    // simply skips the hiding.
    list->AfterScroll = [this, list](ado::DataSet&) {
        if (auto* bar = qobject_cast<QLabel*>(cxGridTaskView->property("readOnlyBar").value<QObject*>()))
            bar->hide();
        ApplyRightsDisplay(list);
    };
}

void Tfrm_Project::AddTasksCommands()
{
    // The shared toolbar must exist before this runs, and so must ToolButtonSaveTasks and
    // TasksTrash, which are placed in the rows below but not created here.
    auto* bar = findChild<QToolBar*>(QStringLiteral("cxGridTaskViewBar"));
    auto command = [this, bar](const char* Name, const QString& Caption, std::function<void()> Handler) {
        QAction* a = new QAction(Caption, bar);
        a->setObjectName(QLatin1String(Name));
        // The extra lambda drops the checked flag that triggered carries, so handlers need no
        // parameter.
        connect(a, &QAction::triggered, this, [h = std::move(Handler)] { h(); });
        return a;
    };
    auto shared = [bar](const char* Suffix) {
        return bar->findChild<QAction*>(QStringLiteral("cxGridTaskView") + QLatin1String(Suffix));
    };
    TasksAdd = command("cxGridTaskViewAdd", QStringLiteral("Добавить"), [this] { TasksAddClick(); });
    TasksOpen = command("cxGridTaskViewOpen", QStringLiteral("Подробней"), [this] { TasksOpenClick(); });
    TasksReschedule = command("cxGridTaskViewReschedule", QStringLiteral("Перенести"), [this] { TasksRescheduleClick(); });
    TasksReassign = command("cxGridTaskViewReassign", QStringLiteral("Поручить"), [this] { TasksReassignClick(); });
    TasksResult = command("cxGridTaskViewResult", QStringLiteral("Вывести поле результат"), [this] { TasksResultClick(); });
    TasksResult->setToolTip(QStringLiteral("Добавить поля [Цель][Результат] "));
    TasksAddPicture = command("cxGridTaskViewAddJpg", QStringLiteral("ПРИКРЕПИТЬ JPG"), [this] { TasksAddPictureClick(); });
    TasksShowPictures = command("cxGridTaskViewShowJpg", QStringLiteral("ПОКАЗАТЬ"), [this] { TasksShowPicturesClick(); });
    TasksRefresh = command("cxGridTaskViewRefresh", QStringLiteral("Обновить"), [this] { dxBarButtonRefreshTasksClick(); });
    // Built without command() because its handler needs the checked state. It listens to
    // triggered, which setChecked does not emit, so TasksOutsideStepsClick can put the tick back
    // without being called again.
    TasksOutside = new QAction(QStringLiteral("Задачи вне этапов"), bar);
    TasksOutside->setObjectName(QStringLiteral("cxGridTaskViewOutsideSteps"));
    TasksOutside->setCheckable(true);
    connect(TasksOutside, &QAction::triggered, this, [this](bool on) { TasksOutsideStepsClick(on); });

    // the shared commands the list already has, in the order of the bar
    QAction* columns = shared("Columns");
    QAction* autoWidth = shared("AutoWidth");
    QAction* exportList = shared("Export");
    QAction* groupBy = shared("GroupBy");
    // removeAction only takes an action off the bar and does not delete it, so the shared ones
    // found above can be placed again in menus and rows. The loop runs over a copy of the list,
    // which makes removing inside it harmless.
    for (QAction* a : bar->actions())
        bar->removeAction(a);

    // setMenu does not take ownership of the menu, so the bar is made its parent and deletes it
    // along with itself.
    auto menuAction = [bar](const char* Name, const QString& Caption, QList<QAction*> Actions) {
        auto* menu = new QMenu(bar);
        menu->setObjectName(QLatin1String(Name) + QStringLiteral("Menu"));
        menu->addActions(Actions);
        QAction* a = new QAction(Caption, bar);
        a->setObjectName(QLatin1String(Name));
        a->setMenu(menu);
        return a;
    };
    QAction* view = menuAction("TasksViewButton", QStringLiteral("Вид"), {columns, autoWidth, TasksResult});
    QAction* jpg = menuAction("TasksJpgButton", QStringLiteral("JPG"), {TasksAddPicture, TasksShowPictures});
    // in rows, so that every command stays in sight in the panel's usual width
    bar->setWindowTitle(QStringLiteral("Задачи"));
    bar->addActions({TasksAdd, TasksOpen, TasksReschedule, TasksReassign, view, jpg});
    // At counts places below the main bar. With the bar at index 0 the second row goes in at 1 and
    // the third at 2, so the rows must be added in that order. If the parent has no box layout,
    // the toolbar is created but not laid out.
    auto row = [bar](const char* Name, QList<QAction*> Actions, int At) {
        auto* more = new QToolBar(bar->parentWidget());
        more->setObjectName(QLatin1String(Name));
        more->setToolButtonStyle(Qt::ToolButtonTextOnly);
        more->addActions(Actions);
        if (auto* box = qobject_cast<QBoxLayout*>(bar->parentWidget()->layout()))
            box->insertWidget(box->indexOf(bar) + At, more);
        return more;
    };
    row("cxGridTaskViewBar2", {ToolButtonSaveTasks, TasksRefresh, TasksTrash, exportList, groupBy}, 1);
    row("cxGridTaskViewBar3", {TasksOutside}, 2);
    // These two actions have no handler of their own, so a click on the button has to open the
    // menu at once.
    for (QAction* a : {view, jpg})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            button->setPopupMode(QToolButton::InstantPopup);

    // the grid's pop-up menu
    cxGridTaskView->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxGridTaskView->addActions({TasksAdd, TasksOpen, TasksReschedule, TasksReassign, TasksResult, jpg, ToolButtonSaveTasks,
                                TasksRefresh, TasksTrash, exportList});
    // Insert adds, Enter and a double click open the task card (Delete bins, Enter in a
    // cell's editor stores: the shared commands); Enter that closed a list editor (a
    // drop-down) stores the task it changed
    connect(cxGridTaskView, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Insert && TasksAdd->isEnabled())
            TasksAddClick();
        else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && IsDataSetModified(ADOQueryTask))
            SaveCardList(*CardList(ADOQueryTask));
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            TasksOpenClick();
    });
    cxGridTaskView->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        TasksOpenClick();
    };
}

void Tfrm_Project::ReopenTaskLookups()
{
    // One row of the table below: the query to read, the grid column's field, and the query's key
    // and text fields.
    struct Lookup {
        ado::Query* list;
        const char* field;
        const char* key;
        const char* text;
    };
    for (const Lookup& l :
         {Lookup{DataModule1->ADOQuery_LIST_VID_CONTACT, "ID_VID_CONTACT", "ID_VID_CONTACT", "DISCRIPTION_VID_CONTCT"},
          Lookup{DataModule1->ADOQuery_STATUS_CONTACT, "ID_LIST_STATUS_CONTACT", "ID_LIST_STATUS_CONTACT", "STATUS_CONTACT"},
          Lookup{DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT, "ID_PRIZNAK_CONTACT", "ID_PRIZNAK_CONTACT",
                 "DISCRIPTION_PRIZNAK_CONTACT"}})
        quietly([this, &l] {
            // Closed and opened again so that names changed since the last reading reach the
            // column.
            l.list->close();
            l.list->open();
            grid::Column* c = cxGridTaskView->columnByFieldName(QLatin1String(l.field));
            const int k = l.list->fieldIndex(QLatin1String(l.key)), t = l.list->fieldIndex(QLatin1String(l.text));
            if (!c || k < 0 || t < 0)
                return;
            grid::EditorProperties e = c->editor();
            QList<views::LookupItem> items;
            l.list->forEachRow([&](int r) { items.append({l.list->value(r, k), l.list->value(r, t).toString()}); });
            // the column is laid out again only when its names changed
            const bool same = std::equal(items.begin(), items.end(), e.lookupItems.begin(), e.lookupItems.end(),
                                         [](const views::LookupItem& a, const views::LookupItem& b) {
                                             return a.key == b.key && a.text == b.text;
                                         });
            if (same)
                return;
            e.lookupItems = items;
            c->setEditor(e);
        });
}

void Tfrm_Project::ReadProjectPercent()
{
    // Stays 0 if the reading does not get as far as the assignment, so the bar falls back to empty
    // instead of keeping an old figure.
    int percent = 0;
    quietly([this, &percent] {
        ADOQuery_SUM_PR->close();
        ADOQuery_SUM_PR->paramByName(ProjectKey).setValue(ProjectId);
        ADOQuery_SUM_PR->open();
        percent = ADOQuery_SUM_PR->fieldByName(QStringLiteral("SUM_PR")).asInteger();
    });
    // Held within the bar's range: a sum of 120 shows as 100, and -5 as 0.
    ui->cxProgressBar1->setValue(qBound(0, percent, 100));
}

// --- opening the list ---

bool Tfrm_Project::TasksOutsideSteps() const { return TasksOutside && TasksOutside->isChecked(); }

// Gives 0 when the list is closed or no row is focused, which callers take as "no task". It goes
// by the grid's focused record, not by the query's current row.
int Tfrm_Project::FocusedTaskKey() const
{
    const int record = cxGridTaskView->focusedRecord();
    if (!ADOQueryTask->active() || record < 0)
        return 0;
    return ADOQueryTask->value(record, ADOQueryTask->fieldIndex(TaskKey)).toInt();
}

// Reads the list again for the current project and step and returns to the same task. The step
// parameter is, for example, 42 with step 42 focused, 0 outside steps and -1 with no step. It
// stores nothing itself: callers must first settle any pending edit.
void Tfrm_Project::ReopenTasks()
{
    ado::Query* tasks = ADOQueryTask;
    if (tasks->SQL().text().isEmpty())
        return;
    // Taken before the close, since FocusedTaskKey gives 0 for a closed list and the place would
    // be lost.
    const int key = FocusedTaskKey();
    // outside steps: the tasks whose step is empty or 0; no step focused: none
    int step = 0;
    if (!TasksOutsideSteps())
        step = ADOQueryStepsProject->active() && !ADOQueryStepsProject->isEmpty()
                   ? ADOQueryStepsProject->fieldByName(StepKey).asInteger()
                   : -1;
    try {
        tasks->close();
        tasks->paramByName(ProjectKey).setValue(ProjectId);
        tasks->paramByName(StepKey).setValue(step);
        tasks->open();
        // The task may no longer be among the rows, for instance after another step was focused;
        // the result of locate is not needed then.
        if (key > 0)
            tasks->locate(TaskKey, key);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка задач: ") + ExceptionText(e));
    }
    // Runs after a failed opening too, as no edit is left to store either way. The null test lets
    // the list be opened before the button exists.
    if (ToolButtonSaveTasks)
        ToolButtonSaveTasks->setEnabled(false);
}

void Tfrm_Project::FollowFocusedStep()
{
    // The list outside steps does not depend on the focused step, and a closed list has nothing to
    // follow.
    if (TasksOutsideSteps() || !ADOQueryTask->active())
        return;
    // a pending task is stored, as leaving its row would store it
    if (IsDataSetModified(ADOQueryTask) && !SaveCardList(*CardList(ADOQueryTask)))
        return;
    if (ui->cxPageControl1->currentWidget() == ui->cxTabSheetSteps) {
        // AfterOpen reads this flag during the reopening and skips the completion. ReopenTasks
        // handles standard exceptions itself, so the flag is reset even when the opening fails.
        m_followingStep = true;
        ReopenTasks();
        m_followingStep = false;
    } else
        ADOQueryTask->close();   // opened for the step focused then, when the page shows
}

bool Tfrm_Project::OfferTaskSave(const QString& Question)
{
    // True means the caller may go on: nothing was pending, or the user answered no. Only a store
    // that was tried and failed gives false. A "no" does not cancel the edit here.
    if (!ToolButtonSaveTasks->isEnabled() || !IsDataSetModified(ADOQueryTask) || !DataModule1->AskYesNo(Question))
        return true;
    return SaveCardList(*CardList(ADOQueryTask));
}

void Tfrm_Project::dxBarButtonRefreshTasksClick()
{
    if (!OfferTaskSave(SaveTaskQuestion))
        return;
    ReopenTasks();
}

void Tfrm_Project::TasksOutsideStepsClick(bool On)
{
    // Brings the tick into line when the method is called from code; after a user's click it
    // already matches.
    if (TasksOutside->isChecked() != On)
        TasksOutside->setChecked(On);
    // the list is closed for the other rows: what waits in it is stored first
    if (IsDataSetModified(ADOQueryTask) && !SaveCardList(*CardList(ADOQueryTask))) {
        // The old rows are still shown, so the tick goes back as well. Otherwise TasksOutsideSteps
        // would disagree with the list, and the next reopening would switch it unasked.
        TasksOutside->setChecked(!On);
        return;
    }
    ReopenTasks();
}

// --- the commands ---

bool Tfrm_Project::TaskEditable()
{
    // Every refusal here shows its own message, so callers just return on false.
    const int key = FocusedTaskKey();
    if (key <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список задач пуст, добавьте сначала новую задачу"));
        return false;
    }
    const int record = cxGridTaskView->focusedRecord();
    const int company = ADOQueryTask->value(record, ADOQueryTask->fieldIndex(QStringLiteral("ID_COMPANY"))).toInt();
    bool allowed = false;
    try {
        // The right is checked against the task's own company, and against the card's when the row
        // has none: a company of 0 falls back to CompanyKey(). Without a connection window the
        // group is 0.
        allowed = DataModule1->CanEditRecord(2, CurrentUserId(), frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                             company > 0 ? company : CompanyKey(), key);
    } catch (const std::exception& e) {
        // A check that could not be completed counts as a refusal, so an error never opens the way
        // to editing.
        DataModule1->ShowInfoMessage(
            QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ") + ExceptionText(e));
        return false;
    }
    if (!allowed)
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас нету прав на редактирование данного контакта!"));
    return allowed;
}

void Tfrm_Project::TasksAddClick()
{
    // The Insert key reaches this method without going through the action, so the disabled state
    // has to be respected here too.
    if (!TasksAdd->isEnabled())
        return;
    if (!OfferTaskSave(SaveTaskQuestion))
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(CompanyKey());
        // The focused task's key, or 0 when the list is empty; adding works without a focused
        // task.
        dialog.Set("TaskId", FocusedTaskKey());
        dialog.Set("ProjectId", ProjectId);
        // Left unset outside steps or when the project has no step, so the dialog gets a step only
        // when one is really focused.
        if (!TasksOutsideSteps() && ADOQueryStepsProject->active() && !ADOQueryStepsProject->isEmpty())
            dialog.Set("ProjectStepId", ADOQueryStepsProject->fieldByName(StepKey).asInteger());
        dialog.Set("RefreshCallerTasks", true);
        dialog.SetObject("CallerTaskQuery", ADOQueryTask);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void Tfrm_Project::TasksOpenClick()
{
    // Asked before the card opens because the card works on this same query. Rights are not
    // checked here, unlike in rescheduling and handing over.
    if (!OfferTaskSave(QStringLiteral("Сохранить изменения в задаче ?")))
        return;
    DataModule1->OpenTaskCard(cxGridTaskView->dataSource(), ADOQueryTask, 3, false, cxGridTaskView);
}

void Tfrm_Project::TasksRescheduleClick()
{
    try {
        if (!TaskEditable())
            return;
        TModalWindow dialog(QStringLiteral("Tfrm_PerenosContact"), true);
        // The key and the start are taken while the row that TaskEditable checked is still
        // focused, before the save below can touch the list. If that save fails, the dialog is
        // discarded without being shown.
        dialog.Set("TaskId", FocusedTaskKey());
        dialog.Set("TaskStart", ADOQueryTask->value(cxGridTaskView->focusedRecord(),
                                                    ADOQueryTask->fieldIndex(QStringLiteral("DATA_CONTACT"))));
        if (!OfferTaskSave(SaveTaskQuestion))
            return;
        // The dialog receives the list itself, so nothing is reopened here after it closes.
        dialog.Set("ReopenCallerTasks", true);
        dialog.SetObject("CallerTaskQuery", ADOQueryTask);
        HideCheckBox(dialog, QStringLiteral("CheckBox_check_company"));
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void Tfrm_Project::TasksReassignClick()
{
    try {
        if (!TaskEditable())
            return;
        // Kept in a variable because the list is closed and reopened below, and the task has to be
        // found again afterwards.
        const int key = FocusedTaskKey();
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("ContactId", key);
        picker.Set("CompanyName", ADOQueryTask->value(cxGridTaskView->focusedRecord(),
                                                      ADOQueryTask->fieldIndex(QStringLiteral("company_name")))
                                      .toString());
        if (!OfferTaskSave(SaveTaskQuestion))
            return;
        picker.Set("Mode", 1);
        HideCheckBox(picker, QStringLiteral("CheckBox_check_contact"));
        picker.ShowModal();
        // The picker is not given the list, so it is read again here whatever the user chose in
        // it. The parameters from the last ReopenTasks still apply, and an error goes to this
        // method's own message.
        ADOQueryTask->close();
        ADOQueryTask->open();
        ADOQueryTask->locate(TaskKey, key);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void Tfrm_Project::TasksResultClick()
{
    // The column starts hidden in BuildTasksPanel, so the first click shows it and the next hides
    // it again.
    if (grid::Column* c = cxGridTaskView->columnByFieldName(QStringLiteral("REZULTAT_CONTACT")))
        c->setVisible(!c->visible());
}

void Tfrm_Project::TasksAddPictureClick()
{
    // Pictures are attached by the task's key, so a focused, stored task is needed. Pending edits
    // in the row are neither stored nor asked about.
    const int key = FocusedTaskKey();
    if (key <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Задача не выбрана"));
        return;
    }
    if (MainWindowLink)
        MainWindowLink->AddTaskPicture(key, nullptr);
}

void Tfrm_Project::TasksShowPicturesClick()
{
    const int key = FocusedTaskKey();
    if (key <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Задача не выбрана"));
        return;
    }
    // The pictures are shown by the main window; without that link the command does nothing.
    if (MainWindowLink)
        MainWindowLink->ShowTaskPictures(key);
}
