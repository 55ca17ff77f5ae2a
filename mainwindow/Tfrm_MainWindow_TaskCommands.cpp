// The tasks page's commands on the current task, in the table and the scheduler alike:
// new task, card, reschedule, hand-over, counterparty, day plan, forgotten tasks,
// photos, reschedule history, contact persons, task history, call; the two task
// commands of the counterparty page and the plain reference-list openers beside them.
// Also where the page's commands, queries and handlers are put together.
#include "AttachmentUpload.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QBuffer>
#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolBar>

namespace {

// The two prefixes differ only in their trailing blanks; each caller picks one, so merging them
// would change the text of some messages.
const QString OpenFailed1 = QStringLiteral("Ошибка вызова окна ");    // one blank
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");   // two blanks
const QString EmptyTaskList = QStringLiteral("Список задач пуст, добавьте сначала новую задачу");

// The tests run from left to right and stop at the first failure, so a null pointer is never
// followed and a closed data set is never asked whether it is empty.
bool holdsRows(ado::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }

// Reads an integer from the current row and gives 0 for a null, closed or empty data set as well
// as for a NULL field. Callers can therefore pass the result straight on as a key; the photo
// commands treat 0 or less as "no task chosen".
int currentInt(ado::DataSet* ds, const char* field)
{
    if (!holdsRows(ds))
        return 0;
    const ado::Field f = ds->fieldByName(QLatin1String(field));
    return f.isNull() ? 0 : f.asInteger();
}

// Presets a check box of a window that has been created but not shown yet. The box is found by its
// name and used at once, so the name must exist in that window. Enabled and checked are
// independent: a disabled box can still be ticked from code.
void setChecked(TModalWindow& w, const QString& box, bool enabled, bool checked)
{
    auto* b = w.Component<QAbstractButton>(box);
    b->setEnabled(enabled);
    b->setChecked(checked);
}

} // namespace

// Puts the page together once. Queries come first because the list's events use them, then the
// grid, the page description, the scheduler, the commands and finally the bars and menus.
// ADOQuery_plan, the grid view and the form's widgets must exist before the call; running it twice
// would connect each command twice.
void Tfrm_MainWindow::BuildTaskPage()
{
    auto query = [this](const char* name, const QString& sql) {
        auto* q = new ado::Query(nullptr, this);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        return q;
    };
    ADOQuery_Temp1 = query("ADOQuery_Temp1", QString());
    ADOQuery_TEMP = query("ADOQuery_TEMP", QString());
    // One row comes back for any key, with 0 when the task has no pictures. The parameter is set
    // anew by the scroll handler below and by AddTaskPicture after a new picture.
    ADOQuery_select_count_foto = query("ADOQuery_select_count_foto",
        QStringLiteral("SELECT COUNT(*) AS COUNT_FOTO FROM LIST_IMAGES_CONTACT\nWHERE ID_CONTACT =:ID_CONTACT"));
    ADOQuery_select_contact_man_company = query("ADOQuery_select_contact_man_company",
        QStringLiteral("SELECT id_company, contact_man_name, discription_contact_man, discription_contact_man2, "
                       "ID_CONTACT_MAN, DATA_HAPY FROM list_contact_man\nWHERE ID_COMPANY =:ID_COMPANY"));
    // The condition 1 = 0 is never true, so opening this query brings the columns but no rows.
    // AddTaskPicture needs it only for inserting, and this way no stored picture is loaded for it.
    ADOTable_images_contact = query("ADOTable_images_contact",
        QStringLiteral("SELECT ID_IMAGES_CONTACT, ID_CONTACT, IMAGES_CONTACT FROM LIST_IMAGES_CONTACT WHERE 1 = 0"));
    // The update table and the key field name the place a posted row is written to; they belong
    // together with the columns of the SELECT above.
    ADOTable_images_contact->setUpdateTable(QStringLiteral("LIST_IMAGES_CONTACT"));
    ADOTable_images_contact->setKeyFields({QStringLiteral("ID_IMAGES_CONTACT")});

    // the list's events
    ado::Query* plan = ADOQuery_plan;
    // These six events are assigned outright and replace whatever was set before, unlike
    // AfterScroll below, which keeps the earlier handler and calls it first.
    plan->AfterOpen = [this](ado::DataSet&) { ADOQuery_planAfterOpen(); };
    plan->BeforeClose = [this](ado::DataSet&) { ADOQuery_planBeforeClose(); };
    plan->AfterEdit = [this](ado::DataSet&) { ADOQuery_planAfterEdit(); };
    plan->BeforePost = [this](ado::DataSet&) { ADOQuery_planBeforePost(); };
    plan->AfterPost = [this](ado::DataSet&) { ADOQuery_planAfterPost(); };
    plan->AfterCancel = [this](ado::DataSet&) { ADOQuery_planAfterCancel(); };
    // the photo count and the contact persons follow the current task
    plan->AfterScroll = [this, scrolled = plan->AfterScroll](ado::DataSet& ds) {
        // The handler that was set before this one is captured by value and runs first; dropping
        // this call would silently switch off what was attached to scrolling earlier.
        if (scrolled)
            scrolled(ds);
        // The photo count is only an extra beside the list, so a failing count query is swallowed
        // here and moving from row to row goes on undisturbed.
        try {
            ADOQuery_select_count_foto->close();
            // An empty list gives -1, and so does not lead to reading a row that is not there; the
            // parameter then becomes 0. With a current row the key is read from that row, for
            // example task 17 sets ID_CONTACT to 17.
            const int key = ds.isEmpty() ? -1 : ds.fieldIndex(QStringLiteral("ID_CONTACT"));
            ADOQuery_select_count_foto->paramByName(QStringLiteral("ID_CONTACT"))
                .setValue(key < 0 ? 0 : ds.value(ds.recNo(), key).toInt());
            ADOQuery_select_count_foto->open();
        } catch (...) {
        }
    };
    // The enabled state of this button doubles as the mark for unsaved changes: offerSave and
    // ToolButton66Click look at it to decide whether to ask. It starts disabled because nothing
    // has been edited yet.
    ui->ToolButton46->setEnabled(false);

    // the grid
    BuildTaskColumns();
    grid::BandedTableView* view = dxDBGrid2DBBandedTableView1;
    // the page's commands for the shared routines: save, keys, card, add, recycle bin
    TPageDescription& page = PageOf(TPageId::Tasks);
    page.SaveButton = ui->ToolButton46;
    page.Save = &Tfrm_MainWindow::ToolButton46Click;
    page.SaveFailure = QStringLiteral(" Ошибка сохранение изменений в записи ");
    page.ExportFileName = QStringLiteral("TaskList.xls");
    page.ListCaption = QStringLiteral("Список задач");
    page.Card = &Tfrm_MainWindow::dxBarLargeButton69Click;
    page.Add = &Tfrm_MainWindow::ToolButton39Click;
    page.Trash = &Tfrm_MainWindow::BarButton_trash2Click;
    page.TrashButton = ui->BarButton_trash2;
    // Called after all fields above are filled in, so the shared routines are bound to a complete
    // description. A new field for this page belongs above this line.
    BindPageRoutines(page);
    view->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) { GridEditKeyDown(PageOf(TPageId::Tasks), key); };
    // The earlier painter is kept and runs before the page's own drawing, so both take part in
    // each cell and the page's drawing has the last word.
    view->OnCustomDrawCell = [this, painted = view->OnCustomDrawCell](grid::TableView* v, grid::TableView::CellDraw& cell) {
        if (painted)
            painted(v, cell);
        dxDBGrid2DBBandedTableView1CustomDrawCell(v, cell);
    };
    connect(ui->PageControl_contacts, &QTabWidget::currentChanged, this, [this] { PageControl_contactsChange(); });

    // the scheduler
    views::SchedulerView* s = ui->cxScheduler1;
    connect(s, &views::SchedulerView::periodChanged, this,
            [this](const QDate& first, const QDate& last) { cxScheduler1DateNavigatorPeriodChanged(first, last); });
    connect(s, &views::SchedulerView::eventDoubleClicked, this, [this] { cxScheduler1EventDblClick(); });
    // The signal also carries a second value, which is dropped here; the handler works from the
    // start time alone.
    connect(s, &views::SchedulerView::slotDoubleClicked, this,
            [this](const QDateTime& start, const QVariant&) { cxScheduler1SlotDblClick(start); });
    connect(ui->dxBarPopupMenu2, &QMenu::aboutToShow, this, [this] { dxBarPopupMenu2Popup(); });

    // the commands
    const std::pair<QAction*, void (Tfrm_MainWindow::*)()> commands[] = {
        {ui->dxBarLargeButton69, &Tfrm_MainWindow::dxBarLargeButton69Click},
        {ui->ToolButton18, &Tfrm_MainWindow::ToolButton18Click},
        {ui->ToolButton142, &Tfrm_MainWindow::ToolButton142Click},
        {ui->ToolButton66, &Tfrm_MainWindow::ToolButton66Click},
        {ui->Button_Add_Photo, &Tfrm_MainWindow::Button_Add_PhotoClick},
        {ui->Button_view_foto, &Tfrm_MainWindow::Button_view_fotoClick},
        {ui->dxBarButton155, &Tfrm_MainWindow::dxBarButton155Click},
        {ui->dxBarButton154, &Tfrm_MainWindow::dxBarButton154Click},
        {ui->ToolButton26, &Tfrm_MainWindow::ToolButton26Click},
        {ui->ToolButton_history_contact, &Tfrm_MainWindow::ToolButton_history_contactClick},
        {ui->BarLargeButton_call_task, &Tfrm_MainWindow::BarLargeButton_call_taskClick},
        {ui->dxBarButton142, &Tfrm_MainWindow::dxBarButton142Click},
        {ui->dxBarButton264, &Tfrm_MainWindow::dxBarButton264Click},
        {ui->dxBarButtonTaskResultField, &Tfrm_MainWindow::dxBarButton264Click},
        {ui->dxBarButtonTaskViewDay, &Tfrm_MainWindow::dxBarButtonTaskViewDayClick},
        {ui->dxBarButtonTaskViewWeek, &Tfrm_MainWindow::dxBarButtonTaskViewWeekClick},
        {ui->dxBarButtondxBarButtonTaskViewMonth, &Tfrm_MainWindow::dxBarButtondxBarButtonTaskViewMonthClick},
        {ui->dxBarButtondxBarButtonTaskViewYear, &Tfrm_MainWindow::dxBarButtondxBarButtonTaskViewYearClick},
        {ui->dxBarButton224, &Tfrm_MainWindow::dxBarButton224Click},
        {ui->dxBarButton184, &Tfrm_MainWindow::dxBarButton184Click},
        {ui->dxBarButton145, &Tfrm_MainWindow::dxBarButton145Click},
        {ui->dxBarLargeButtonChangeProjectDates, &Tfrm_MainWindow::dxBarLargeButtonChangeProjectDatesClick},
        {ui->N127, &Tfrm_MainWindow::N127Click},
        {ui->N150, &Tfrm_MainWindow::N150Click},
        {ui->N149, &Tfrm_MainWindow::N149Click},
        {ui->N142, &Tfrm_MainWindow::N142Click},
        {ui->N143, &Tfrm_MainWindow::N143Click},
        {ui->N151, &Tfrm_MainWindow::N151Click},
    };
    // Each pair of the table becomes one connection. The handler is copied into h because a
    // structured binding cannot be captured by name in C++17, and the checked flag that triggered
    // sends is ignored. Two actions may share one handler, as dxBarButton264 and
    // dxBarButtonTaskResultField do.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    // These four stand outside the table because their handlers take an argument: false works on
    // the current task, true presets the window for all ticked rows. The single and the marked
    // command thus share one routine.
    connect(ui->ToolButton38, &QAction::triggered, this, [this] { ToolButton38Click(false); });
    connect(ui->dxBarButtonTaskMoveMarked, &QAction::triggered, this, [this] { ToolButton38Click(true); });
    connect(ui->ToolButton_send_contact, &QAction::triggered, this, [this] { ToolButton_send_contactClick(false); });
    connect(ui->dxBarButtonTaskSendMarked, &QAction::triggered, this, [this] { ToolButton_send_contactClick(true); });

    // their places: the tasks bar, its scheduler bar, the grid's and scheduler's menu
    auto subMenu = [this](QAction* item, const char* name, const QList<QAction*>& actions) {
        // The menu gets the window as its parent because QAction::setMenu does not take ownership;
        // without a parent nobody would delete it.
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        menu->addActions(actions);
        item->setMenu(menu);
        return menu;
    };
    subMenu(ui->ToolButton38, "dxBarSubItemTaskMove", {ui->ToolButton38, ui->dxBarButtonTaskMoveMarked});
    subMenu(ui->ToolButton_send_contact, "dxBarSubItemTaskSend", {ui->ToolButton_send_contact, ui->dxBarButtonTaskSendMarked});
    subMenu(ui->dxBarSubItemTaskCompany, "dxBarSubItemTaskCompanyMenu",
            {ui->ToolButton18, ui->dxBarButton155, ui->dxBarButton154});
    subMenu(ui->dxBarSubItemTaskImages, "dxBarSubItemTaskImagesMenu", {ui->Button_Add_Photo, ui->Button_view_foto});
    const QIcon listIcon = style()->standardIcon(QStyle::SP_FileDialogListView);
    for (QAction* a : {ui->dxBarLargeButton69, ui->ToolButton38, ui->ToolButton_send_contact, ui->dxBarSubItemTaskCompany,
                       ui->BarLargeButton_call_task, ui->ToolButton142, ui->dxBarSubItemTaskImages, ui->dxBarButton264,
                       ui->dxBarButtonTaskViewDay, ui->dxBarButtonTaskViewWeek, ui->dxBarButtondxBarButtonTaskViewMonth,
                       ui->dxBarButtondxBarButtonTaskViewYear, ui->dxBarButton184, ui->dxBarButton145})
        if (a->icon().isNull())
            a->setIcon(listIcon);
    auto bar = [this](const char* name, const QList<QAction*>& actions) {
        QToolBar* b = AddBar(ui->BarDockTask, QLatin1String(name), actions, true);
        // The cast is unchecked, so the dock's layout must be a box layout; another kind of layout
        // would be misread here.
        auto* box = static_cast<QBoxLayout*>(ui->BarDockTask->layout());
        box->removeWidget(b);
        // Places the bar before the layout's last item. With one bar and a closing item the count
        // is 2 and the new bar goes to index 1; the next one finds 3 items and goes to index 2,
        // behind it. Bars therefore stand in the order they are made, and max keeps the index at 0
        // for an empty layout.
        box->insertWidget(std::max(0, box->count() - 1), b);
        return b;
    };
    bar("dxBarTaskCommands", {ui->dxBarLargeButton69, ui->ToolButton38, ui->ToolButton_send_contact,
                              ui->dxBarSubItemTaskCompany, ui->BarLargeButton_call_task, ui->ToolButton142,
                              ui->dxBarSubItemTaskImages, ui->dxBarButton264});
    bar("dxBarTaskViews", {ui->dxBarButtonTaskViewDay, ui->dxBarButtonTaskViewWeek,
                           ui->dxBarButtondxBarButtonTaskViewMonth, ui->dxBarButtondxBarButtonTaskViewYear,
                           ui->dxBarButton184, ui->dxBarButton145});
    QMenu* menu = ui->dxBarPopupMenu2;
    // Remembers the menu's present first entry as the anchor. Everything below is inserted before
    // it, so the order becomes first group, separator, second group, then the old entries. For an
    // empty menu value(0) gives a null pointer and Qt appends instead.
    QAction* first = menu->actions().value(0);
    menu->insertActions(first, {ui->dxBarLargeButton69, ui->dxBarLargeButton29, ui->ToolButton38,
                                ui->ToolButton_send_contact, ui->dxBarSubItemTaskCompany, ui->BarLargeButton_call_task});
    menu->insertSeparator(first);
    menu->insertActions(first, {ui->dxBarButton224, ui->dxBarButtonTaskResultField, ui->dxBarSubItemTaskImages,
                                ui->ToolButton142, ui->dxBarButton142});
    // "  Забытые" on the page's forgotten box; the reference lists in their pages' menus
    if (auto* box = ui->GroupBoxFogotenTask)
        box->addAction(ui->ToolButton66);
    auto addToMenu = [this](const char* name, const QList<QAction*>& actions) {
        // The menu is looked up by object name; if no menu has that name the actions are simply
        // not added and no message appears, so a renamed menu has to be followed here.
        if (auto* m = findChild<QMenu*>(QLatin1String(name)))
            m->addActions(actions);
    };
    addToMenu("dxBarCompanyDirectories", {ui->N150, ui->N149, ui->N142, ui->N143});
    addToMenu("dxBarTaskDirectories", {ui->N151});
    // the documents page's "Справочники" (made with the reference lists' commands)
    if (QMenu* docs = ui->BarSubItem_spr4->menu())
        docs->addAction(ui->N127);
    if (auto* m = findChild<QMenu*>(QStringLiteral("dxBarPopupMenu1")))
        m->addActions({ui->ToolButton26, ui->ToolButton_history_contact});
    if (auto* m = ui->BarPopupMenuProject)
        m->addAction(ui->dxBarLargeButtonChangeProjectDates);
    // Called once by hand because currentChanged is sent only when the tab changes, and the tab
    // shown at the start needs the same setup.
    PageControl_contactsChange();
}

// the list follows the scheduler's selected task; a pending edit offered for saving
static bool offerSave(Tfrm_MainWindow* mw, QAction* saveButton, const QString& question)
{
    // The button is tested first, so the question appears only when something is unsaved. True
    // means the user agreed and the save was started; a refusal leaves the edit pending and the
    // button enabled. The callers go on with their window in both cases.
    if (saveButton->isEnabled() && DataModule1->AskYesNo(question)) {
        mw->ToolButton46Click();
        return true;
    }
    return false;
}

// Adds tasks in a loop: the window reports through NextTaskRequested whether the user wants
// another one, and each round starts with a fresh window. The list is synchronised and a pending
// edit offered for saving before every round, so each new window starts from the task then
// current.
void Tfrm_MainWindow::ToolButton39Click()
{
    // Leaves without a message when adding is blocked. The number 2 is the module number used for
    // tasks throughout these commands, also in CanEditRecord, ReadFilterOf and LoadModuleMainSql.
    if (DataModule1->ModuleRights.value(2).BlockAddButton)
        return;
    bool again = false;
    do {
        SyncTaskListWithScheduler();
        offerSave(this, ui->ToolButton46, QStringLiteral("Сохранить изменения в текущей задаче?"));
        again = false;
        try {
            TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
            auto* company = dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"));
            // An open list passes on the current task's company and key, and an open but empty one
            // passes 0 for both through currentInt. With a closed list only the company parameter
            // is set, to 0, and no TaskId is given.
            if (ADOQuery_plan->active()) {
                company->paramByName(QStringLiteral("ID_COMPANY")).setValue(currentInt(ADOQuery_plan, "ID_COMPANY"));
                dialog.Set("TaskId", currentInt(ADOQuery_plan, "ID_CONTACT"));
            } else {
                company->paramByName(QStringLiteral("ID_COMPANY")).setValue(0);
            }
            dialog.Set("RefreshMainTaskList", 1);
            dialog.ShowModal();
            // Read while the window object still exists; it is destroyed at the end of the try
            // block, before the next round begins.
            again = dialog.Get("NextTaskRequested").toBool();
        } catch (const std::exception& e) {
            // A failure ends the whole loop, so a window that cannot be opened is reported once
            // and not tried again.
            DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
            return;
        }
    } while (again);
}

// the ticked rows the view shows that the user may change (the others stay as they are)
static QVariantList editableTickedTasks(Tfrm_MainWindow* mw)
{
    QVariantList ids;
    grid::TableView* view = mw->dxDBGrid2DBBandedTableView1;
    ado::DataSet* ds = mw->ADOQuery_plan;
    // Without rows there is nothing to look up, and the caller gets an empty list rather than an
    // error.
    if (!holdsRows(ds))
        return ids;
    const int key = ds->fieldIndex(QStringLiteral("ID_CONTACT"));
    const int company = ds->fieldIndex(QStringLiteral("ID_COMPANY"));
    // Declared outside the loop so that it lives through all the CanEditRecord calls below.
    TRightsReadOnce rights;
    for (int record : TickedRecords(view, ds)) {
        // Rows are read by record number, so the list's current row is not moved while the ticked
        // ones are gone through. Each row is checked against its own company and key; with rows 5,
        // 8 and 9 ticked and 8 refused, the result is 5 and 9.
        const int id = ds->value(record, key).toInt();
        if (DataModule1->CanEditRecord(2, mw->GetCurrentUserId(), mw->GetCurrentUserGroupId(),
                                       ds->value(record, company).toInt(), id))
            ids << id;
    }
    return ids;
}

// Before a task is rescheduled or handed over: a list with tasks, standing on the
// scheduler's task, which the user may edit; otherwise said, and false.
bool Tfrm_MainWindow::TaskReadyForChange()
{
    // Checked before the synchronising below, since an empty list has no row to stand on and no
    // company to check rights for.
    if (!holdsRows(ADOQuery_plan)) {
        DataModule1->ShowPlainMessage(EmptyTaskList);
        return false;
    }
    // Must come before the rights check: the check reads company and key from the current row, and
    // in the scheduler the selected task may differ from the row the list stands on.
    SyncTaskListWithScheduler();
    if (DataModule1->CanEditRecord(2, GetCurrentUserId(), GetCurrentUserGroupId(), currentInt(ADOQuery_plan, "ID_COMPANY"),
                                   currentInt(ADOQuery_plan, "ID_CONTACT")))
        return true;
    DataModule1->ShowInfoMessage(QStringLiteral("У Вас нету прав на редактирование данного контакта!"));
    return false;
}

void Tfrm_MainWindow::ToolButton38Click(bool AllTicked)
{
    // Has already put the list on the chosen task and checked the right to edit it, so the fields
    // read below belong to that task. It also shows its own message, hence the silent return.
    if (!TaskReadyForChange())
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_PerenosContact"), true);
        dialog.Set("TaskId", currentInt(ADOQuery_plan, "ID_CONTACT"));
        dialog.Set("TaskStart", ADOQuery_plan->fieldByName(QStringLiteral("DATA_CONTACT")).value());
        offerSave(this, ui->ToolButton46, QStringLiteral("Сохранить изменения сделаные изменения?"));
        // the window moves the ticked rows the view shows that the user may change
        setChecked(dialog, QStringLiteral("CheckBox_check_company"), true, AllTicked);
        // Tells the window it was called from the main list. Unlike the hand-over below, this
        // command does not reopen the list itself after the window closes.
        dialog.Set("FromMainTaskList", true);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

void Tfrm_MainWindow::ToolButton_send_contactClick(bool AllTicked)
{
    if (!TaskReadyForChange())
        return;
    // Kept in a local variable because the list is closed and reopened after the window, which
    // loses the current row; the locate at the end uses it to return to the same task.
    const int taskId = currentInt(ADOQuery_plan, "ID_CONTACT");
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("ContactId", taskId);
        picker.Set("CompanyName", ADOQuery_plan->fieldByName(QStringLiteral("company_name")).asString());
        setChecked(picker, QStringLiteral("CheckBox_check_contact"), true, AllTicked);
        picker.SetObject("CallerDataSet", ADOQuery_plan);
        picker.Set("ApplyToChecked", 1);
        // the ticked tasks the user may hand over; the others stay with their users
        if (AllTicked)
            picker.Set("CheckedTaskIds", editableTickedTasks(this));
        // Offered after the window is prepared but before it is shown, so changes the user wants
        // to keep are saved before the task is handed over.
        offerSave(this, ui->ToolButton46, QStringLiteral("Сохранить изменения в контакте?"));
        picker.Set("Mode", 1);
        picker.ShowModal();
        // Closing and opening again reads the new users from the database. This happens after the
        // window closes however it was left, and the open fires the list's events again, including
        // the photo count.
        ADOQuery_plan->close();
        ADOQuery_plan->open();
        ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), taskId);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

void Tfrm_MainWindow::ToolButton18Click()
{
    if (!holdsRows(ADOQuery_plan)) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    // The card receives the data source and not a key, so the list has to stand on the scheduler's
    // task before the call; otherwise the card would be opened for another row's company.
    SyncTaskListWithScheduler();
    OpenCompanyCard(DataSource_plan);
}

// Prints exactly the rows the grid shows. Their keys are collected first, then laid on the list as
// a filter and given to the report as a list; after the window closes the filter is removed again.
void Tfrm_MainWindow::ToolButton142Click()
{
    if (!ADOQuery_plan->active()) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ  план контактов не сформирован, сформируйте план и повторите попытку."));
        return;
    }
    // the rows the grid's view holds, after its own filtering
    grid::TableView* view = dxDBGrid2DBBandedTableView1;
    // The first term lets each row be appended with a leading "or" without treating the first one
    // specially. Rows 17 and 42 give "ID_CONTACT=0 or ID_CONTACT=17 or ID_CONTACT=42"; a view
    // without rows leaves just the first term.
    QString filter = QStringLiteral("ID_CONTACT=0");
    QSet<int> held;
    const int key = ADOQuery_plan->fieldIndex(QStringLiteral("ID_CONTACT"));
    for (int r = 0; view->dataSource() && r < view->rowCount(); ++r) {
        // A view row is not a record number, since the view sorts and filters for itself;
        // recordOfRow translates before the key is read.
        const int id = ADOQuery_plan->value(view->recordOfRow(r), key).toInt();
        held.insert(id);
        filter += QStringLiteral(" or ID_CONTACT=") + QString::number(id);
    }
    PlanPrintFilter = filter;
    // Set only after the loop has finished, because the loop reads records by their number in the
    // list as it was.
    ADOQuery_plan->setProperty("Filter", filter);
    ADOQuery_plan->setProperty("Filtered", true);
    try {
        TModalWindow window(QStringLiteral("Tfrm_ReportPlanDay"), true);
        report::Report* report = LoadPeriodReport(window, QStringLiteral("ReportPlanDay"), ui->DateTimePicker3->date(),
                                                  ui->DateTimePicker4->date());
        // The same keys as in the filter, without the leading 0. They come from a set, so a key
        // appears once and the order of the grid is not kept.
        report->setProperty("TaskIds", QVariant::fromValue(QList<int>(held.begin(), held.end())));
        report->showReport();
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
    }
    // the list is unfiltered again in every case
    PlanPrintFilter.clear();
    ADOQuery_plan->setProperty("Filter", QString());
    ADOQuery_plan->setProperty("Filtered", false);
}

// Replaces the list's SQL with one for unfinished tasks whose end has passed, and runs two
// companion queries over the same tasks: who has any, and which dates they span. The span then
// chooses the scheduler's view and the interval label.
void Tfrm_MainWindow::ToolButton66Click()
{
    // Settles a pending edit before the list is closed. On a refusal the button is only disabled,
    // which removes the mark for unsaved changes, so later commands do not ask again.
    if (ui->ToolButton46->isEnabled()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в контакте?")))
            ToolButton46Click();
        else
            ui->ToolButton46->setEnabled(false);
    }
    // The same filter text goes into all three queries, so the users, the date span and the list
    // cover the same tasks.
    const QString filter = DataModule1->ReadFilterOf(2);
    // a task's latest end is its own end (its key groups one row)
    const QString condition = QStringLiteral(" AND list_contact_company.DATA_CONTACT_FINAL < :DATA_LAST"
                                             " AND isnull(PRIZNAK_CONTACT.IS_FINAL,0) = 0 ");
    // Shared by both companion queries. The inner joins leave out tasks without a matching
    // manager, state or company; the joined tables must stay because the condition, and possibly
    // the filter, refer to them.
    const QString rows = QStringLiteral(
        "FROM list_contact_company\n"
        " INNER JOIN MANAGERS ON (MANAGERS.ID_MANAGER = list_contact_company.ID_MANAGER)\n"
        " INNER JOIN PRIZNAK_CONTACT ON (PRIZNAK_CONTACT.ID_PRIZNAK_CONTACT = list_contact_company.ID_PRIZNAK_CONTACT)\n"
        " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = list_contact_company.ID_COMPANY)");
    ADOQuery_plan->close();
    ADOQuery_plan->setSql(LoadModuleMainSql(2, ADOQuery_plan));
    ADOQuery_plan->SQL() << filter << condition;
    ado::Query* users = DataModule1->ADOQuery_SELECT_ALL_USERS;
    users->close();
    users->setSql(QStringLiteral("SELECT list_contact_company.ID_MANAGER, MANAGERS.MANAGER_NAME\n") + rows);
    users->SQL() << filter << condition
                 << QStringLiteral(" GROUP BY list_contact_company.ID_MANAGER, MANAGERS.MANAGER_NAME ");
    ado::Query* span = DataModule1->ADOQuery_MIN_DATE_FAGOT_CONTACT;
    span->close();
    // With no GROUP BY this gives one row even when nothing matches, and both dates are then NULL;
    // that is why they are checked for validity further down.
    span->setSql(QStringLiteral("SELECT MIN(list_contact_company.DATA_CONTACT) AS MIN_DATE, "
                                "MAX(list_contact_company.DATA_CONTACT_FINAL) as MAX_DATE\n")
                 + rows);
    span->SQL() << filter << condition;
    const QDateTime last(ui->DateTimePicker3->date(), ui->cxTimeEdit1->time());
    // Run after every SQL text is complete, because the parameter comes from that text. One value
    // for all three keeps the cut-off identical.
    for (ado::Query* q : {ADOQuery_plan, users, span})
        q->paramByName(QStringLiteral("DATA_LAST")).setValue(last);
    // The list is opened last, so its AfterOpen and AfterScroll handlers run when both companion
    // queries are already open.
    users->open();
    span->open();
    ADOQuery_plan->open();
    dxDBGrid2DBBandedTableView1->setBandCaption(0, QStringLiteral("Список забытых контактов "));

    const QDate from = span->fieldByName(QStringLiteral("MIN_DATE")).asDateTime().date();
    const QDate to = span->fieldByName(QStringLiteral("MAX_DATE")).asDateTime().date();
    views::SchedulerView* s = ui->cxScheduler1;
    if (from.isValid() && to.isValid()) {
        // The distance between first start and last end picks the view: the same day gives 0 and
        // the day view, 1 January to 1 February gives 31 and the month, 1 January to 2 February
        // gives 32 and the year. The navigator is set to the first date before each view command
        // runs.
        const qint64 days = from.daysTo(to);
        if (days <= 0) {
            s->dateNavigator()->setSelectedDate(from);
            dxBarButtonTaskViewDayClick();
        } else if (days < 32) {
            // The week view and day selection are applied only while the first tab is shown; the
            // month command below runs on either tab.
            if (ui->PageControl_contacts->currentIndex() == 0) {
                s->activateView(views::SchedulerViewKind::Week);
                s->selectDays(from, to);
            }
            s->dateNavigator()->setSelectedDate(from);
            dxBarButtondxBarButtonTaskViewMonthClick();
        } else {
            s->dateNavigator()->setSelectedDate(from);
            dxBarButtondxBarButtonTaskViewYearClick();
        }
    }
    // An invalid date turns into an empty text, so with no forgotten tasks the label shows only
    // the dash.
    Label_date_interval->setText(from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ")
                                 + to.toString(QStringLiteral("dd.MM.yyyy")));
    ui->Panel_filtr_task->show();
    ui->CheckBox_filtr_task->setChecked(true);
    ui->CheckBox_filtr_task->setText(QStringLiteral("Внимание показаны только забытые задачи"));
    // Measured after the new caption is set, since the size hint depends on it; the other way
    // round the width would fit the old text.
    ui->CheckBox_filtr_task->setMinimumWidth(ui->CheckBox_filtr_task->sizeHint().width());
}

void Tfrm_MainWindow::Button_Add_PhotoClick()
{
    const int taskId = currentInt(ADOQuery_plan, "ID_CONTACT");
    if (taskId <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Задача не выбрана"));
        return;
    }
    AddTaskPicture(taskId, ADOQuery_select_count_foto);
}

// Stores one chosen picture for a task and refreshes the given count query, which may be null if
// no count is shown. All checks on the file come before the table is touched, and each failure is
// thrown to the single catch below, which shows the message.
void Tfrm_MainWindow::AddTaskPicture(int TaskId, ado::Query* CountQuery)
{
    const QString file = ChoosePhotoFile();
    // Cancelling the file dialog is not an error, so nothing is said.
    if (file.isEmpty())
        return;
    try {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(f.errorString().toStdString());
        // a picture larger than an upload may be is not read at all
        const int limitMb = attachments::SizeLimitMb();
        // The cast to 64 bits comes first, as a limit of 2048 MB would already overflow a 32-bit
        // int. With a limit of 10 the border is 10485760 bytes, and a file of exactly that size is
        // still accepted.
        if (f.size() > qint64(limitMb) * 1024 * 1024)
            throw std::runtime_error(
                QStringLiteral("размер файла больше допустимого (%1 МБ).").arg(limitMb).toStdString());
        const QByteArray bytes = f.readAll();
        // only a picture that reads as a JPEG is stored
        QBuffer buffer;
        // The picture is decoded from the bytes in memory only as a test; what is stored further
        // down is the file's original content, not a re-encoded image.
        buffer.setData(bytes);
        QImageReader reader(&buffer, "jpeg");
        if (reader.read().isNull())
            throw std::runtime_error(
                QStringLiteral("файл «%1» не является изображением JPEG.").arg(file).toStdString());
        ado::Query* table = ADOTable_images_contact;
        // Normally closed at this point, but a failed attempt leaves it open after the cancel
        // below, so its state is tested first.
        if (!table->active())
            table->open();
        table->insert();
        table->fieldByName(QStringLiteral("IMAGES_CONTACT")).setValue(bytes);
        table->fieldByName(QStringLiteral("ID_CONTACT")).setValue(TaskId);
        table->post();
        table->close();
        // The count is read again for this task because adding a picture does not move the list,
        // so the scroll handler does not run.
        if (CountQuery) {
            CountQuery->close();
            CountQuery->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId);
            CountQuery->open();
        }
    } catch (const std::exception& e) {
        // Drops the half-filled new row when setting a field or posting failed; otherwise the
        // table would stay in insert state for the next attempt.
        if (ADOTable_images_contact->active())
            ADOTable_images_contact->cancel();
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления ") + ExceptionText(e));
    }
}

// Returns an empty string when the user cancels. The dialog filters by file extension only; the
// content is examined in AddTaskPicture.
QString Tfrm_MainWindow::ChoosePhotoFile()
{
    return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("JPG (*.jpg)"));
}

void Tfrm_MainWindow::Button_view_fotoClick()
{
    const int taskId = currentInt(ADOQuery_plan, "ID_CONTACT");
    if (taskId <= 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Задача не выбрана"));
        return;
    }
    ShowTaskPictures(taskId);
}

void Tfrm_MainWindow::ShowTaskPictures(int TaskId)
{
    ShowWindow(QStringLiteral("Tfrm_SelectPictureContact"), true, OpenFailed1, [TaskId](TModalWindow& w) {
        auto* q = w.Component<ado::Query>(QStringLiteral("ADOQuery1"));
        // The text is replaced first and the parameter set afterwards, since the parameter belongs
        // to the new text. The key is captured by value and does not depend on the list's current
        // row.
        q->setSql(QStringLiteral("SELECT * FROM LIST_IMAGES_CONTACT WHERE ID_CONTACT =:ID_CONTACT"));
        q->paramByName(QStringLiteral("ID_CONTACT")).setValue(TaskId);
    });
}

void Tfrm_MainWindow::dxDBGrid2DBBandedTableView1Column1PropertiesButtonClick()
{
    // Covers a zero count, a NULL and a list without rows alike, as currentInt gives 0 for each of
    // them; so the window is opened only for a task with a recorded reschedule.
    if (currentInt(ADOQuery_plan, "COUNT_RE_TIME") <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Информация о переносах даты и времени задачи отсутствует."));
        return;
    }
    const int taskId = currentInt(ADOQuery_plan, "ID_CONTACT");
    ShowWindow(QStringLiteral("Tfrm_HistoryRetimeContact"), true, OpenFailed2, [taskId](TModalWindow& w) {
        w.Component<ado::Query>(QStringLiteral("ADOQuery_SELECT"))->paramByName(QStringLiteral("ID_CONTACT")).setValue(taskId);
    });
}

void Tfrm_MainWindow::dxBarButton155Click()
{
    // The window works on the list's data source, so the list must first stand on the scheduler's
    // task for the right company's persons to appear.
    SyncTaskListWithScheduler();
    ShowWindow(QStringLiteral("Tfrm_ContactMan"), true, OpenFailed1, [this](TModalWindow& w) {
        // Wrapped as a plain QObject pointer because the value travels through a property, not
        // through a typed setter.
        w.Component<ado::Query>(QStringLiteral("ADOQuery1"))->setProperty("DataSource", QVariant::fromValue<QObject*>(DataSource_plan));
        w.SetObject("CallerDataSource", DataSource_plan);
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), false);
        w.SetCommandEnabled(QStringLiteral("ToolButton2"), false);
    });
}

void Tfrm_MainWindow::dxBarButton154Click()
{
    // Needed before the company is read, as the key comes from the list's current row.
    SyncTaskListWithScheduler();
    const int companyId = currentInt(ADOQuery_plan, "ID_COMPANY");
    ShowWindow(QStringLiteral("Tfrm_ContactCompany"), true, OpenFailed1,
               [companyId](TModalWindow& w) { w.Set("CompanyId", companyId); });
}

void Tfrm_MainWindow::ToolButton_history_contactClick()
{
    // Opens the same window as dxBarButton154Click, but for the counterparty page: the company
    // comes from ADOQuery1, so no synchronising with the scheduler is needed.
    const int companyId = currentInt(ADOQuery1, "ID_COMPANY");
    ShowWindow(QStringLiteral("Tfrm_ContactCompany"), true, OpenFailed1,
               [companyId](TModalWindow& w) { w.Set("CompanyId", companyId); });
}

void Tfrm_MainWindow::ToolButton26Click()
{
    // Here too the company is the current row of ADOQuery1, 0 if there is none. Unlike
    // ToolButton39Click, this opens the window once, without the loop for further tasks.
    const int companyId = currentInt(ADOQuery1, "ID_COMPANY");
    ShowWindow(QStringLiteral("Tfrm_InsertContact"), true, OpenFailed2, [companyId](TModalWindow& w) {
        w.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))->paramByName(QStringLiteral("ID_COMPANY")).setValue(companyId);
        w.Component<QWidget>(QStringLiteral("CheckBox_check_company"))->setVisible(true);
    });
}

void Tfrm_MainWindow::BarLargeButton_call_taskClick()
{
    // Only on the second tab with an event selected is the list moved to that event's task; on the
    // other tab its own current row counts. The pointer is tested here before it is followed in
    // the search.
    if (ui->PageControl_contacts->currentIndex() == 1 && SelectedSchedulerEvent && ADOQuery_plan->active())
        ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), SelectedSchedulerEvent->value(QStringLiteral("ID_CONTACT")),
                              ado::LocateCaseInsensitive | ado::LocatePartialKey);
    // A closed list dials with company and person 0. An open but empty list ends up with the same
    // zeros through currentInt.
    if (!ADOQuery_plan->active())
        DialPhoneNumber(0, 0, GetCurrentUserId(), QString());
    else
        DialPhoneNumber(currentInt(ADOQuery_plan, "ID_COMPANY"), currentInt(ADOQuery_plan, "ID_CONTACT_MAN"),
                        GetCurrentUserId(), QString());
}

void Tfrm_MainWindow::dxBarLargeButtonChangeProjectDatesClick()
{
    // Saving is offered only for a changed project. A refusal, or a post that fails and is
    // reported, does not stop the command: the window opens in either case.
    if (IsDataSetModified(ADOQuery_select_project)
        && DataModule1->AskYesNo(QStringLiteral("Сохранить предварительно изменения в записи ?"))) {
        try {
            ADOQuery_select_project->post();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    }
    try {
        TModalWindow w(QStringLiteral("Tfrm_PerenosDateEndProgect"), true);
        w.SetObject("CallerProjectQuery", ADOQuery_select_project);
        // Read after the optional post, so it reflects the row as it then stands; without a
        // current project the window receives 0.
        w.Set("ProjectId", currentInt(ADOQuery_select_project, "ID_LIST_PROJECT_COMPANY"));
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::N127Click() { ShowWindow(QStringLiteral("Tfrm_SelectListSprOsnovDoc"), true, QString()); }

void Tfrm_MainWindow::N150Click()
{
    // Opened here to maintain the list, not to choose a city for a record, so nothing is read back
    // after the window closes.
    ShowWindow(QStringLiteral("Tfrm_SelectCity"), true, QString(), [](TModalWindow& w) { w.Set("PickMode", 0); });
}

void Tfrm_MainWindow::N149Click()
{
    // The selecting command is switched off because no caller waits for a choice when the list is
    // opened from the menu.
    ShowWindow(QStringLiteral("Tfrm_SelectCountry"), true, QString(),
               [](TModalWindow& w) { w.SetCommandEnabled(QStringLiteral("ToolButtonSelect"), false); });
}

void Tfrm_MainWindow::N142Click()
{
    ShowWindow(QStringLiteral("Tfrm_SelectSprStatusCompany"), true, QString(),
               [](TModalWindow& w) { w.SetCommandEnabled(QStringLiteral("ToolButton1"), false); });
}

void Tfrm_MainWindow::N143Click() { ShowWindow(QStringLiteral("Tfrm_SelectFormSoobstCompany"), true, QString()); }

void Tfrm_MainWindow::N151Click()
{
    // As with the country and status lists, one command of the window is disabled for this use;
    // the name given must match a command in that window.
    ShowWindow(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true, QString(),
               [](TModalWindow& w) { w.SetCommandEnabled(QStringLiteral("ToolButton1"), false); });
}
