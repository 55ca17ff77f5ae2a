// The tasks page's list: the readable tasks that overlap the period, narrowed by the task
// filter, with the users who hold them (the scheduler's columns); the list's dataset
// events, the grid's keys and tint, and the switch between the table, the scheduler and
// the charts.
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ChartGrid.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QLabel>
#include <QLayout>
#include "views/filter/FilterFields.h"

namespace {

// The tasks whose span (start to end, either order) meets the period: implied by the
// exact overlap rule, and answered by the span index, so the rule is checked only on
// the tasks near the period.
const QString TaskSpanMeetsPeriodSql =
    QStringLiteral(" AND dbo.TASK_SPAN(list_contact_company.data_contact, list_contact_company.DATA_CONTACT_FINAL) "
                   "&& tsrange(CAST(:DAT1 AS timestamp), ")
    + PeriodEndSql + QStringLiteral(", '[)') ");

// Has no WHERE of its own: the text of ReadFilterOf(2) follows it directly, and the later
// conditions start with AND. PRIZNAK_CONTACT is joined because the fragment from TaskListFilterSql
// can name its IS_FINAL, and COMPANY is there for the read filter. The inner joins drop a task
// whose manager, company or state row is missing.
const QString UsersOfTasksSql = QStringLiteral(
    "SELECT list_contact_company.ID_MANAGER, MANAGERS.MANAGER_NAME\n"
    "FROM list_contact_company\n"
    " INNER JOIN MANAGERS ON (MANAGERS.ID_MANAGER = list_contact_company.ID_MANAGER)\n"
    " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = list_contact_company.ID_COMPANY)\n"
    " INNER JOIN PRIZNAK_CONTACT ON (PRIZNAK_CONTACT.ID_PRIZNAK_CONTACT = list_contact_company.ID_PRIZNAK_CONTACT)");

// Gives one row per manager however many tasks they hold. It has to be appended last, after every
// condition.
const QString UsersGroupBySql = QStringLiteral(" GROUP BY list_contact_company.ID_MANAGER, MANAGERS.MANAGER_NAME ");

// The null test comes first, so this can be asked while there is no data module.
bool connectionOpen() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

// a field of the current row, 0 for an empty list or a list without the field
int currentValueOf(ado::DataSet* ds, const char* field)
{
    // isEmpty is tested before recNo is used, and a missing field gives a negative index. Both
    // cases end as 0, which the queries below take as an id that matches no real row.
    const int i = ds->isEmpty() ? -1 : ds->fieldIndex(QLatin1String(field));
    return i < 0 ? 0 : ds->value(ds->recNo(), i).toInt();
}


} // namespace

// Each fragment starts with " and", so it fits only behind a text that already has its WHERE. The
// same fragment goes into the list and the users query, so it may name only tables that both of
// them join.
QString Tfrm_MainWindow::TaskListFilterSql() const
{
    switch (TaskListFilter) {
    // A state whose IS_FINAL is null counts as not final: it passes filter 1 and fails filter 2.
    // Any number outside 1 to 3 adds no condition.
    case 1: return QStringLiteral(" and isnull(PRIZNAK_CONTACT.IS_FINAL,0) = 0 ");
    case 2: return QStringLiteral(" and isnull(PRIZNAK_CONTACT.IS_FINAL,0) = 1 ");
    case 3: return QStringLiteral(" and isnull(list_contact_company.IS_HOT,0) = 1 ");
    default: return QString();
    }
}

void Tfrm_MainWindow::suiButton1Click()
{
    if (!connectionOpen())
        return;
    // Takes over a date that is typed but not yet committed; without it date() could still return
    // the previous value.
    ui->DateTimePicker3->interpretText();
    ui->DateTimePicker4->interpretText();
    BuildTaskFilter();
}

// Builds the list and its users from the same read filter, period condition and fragment, then
// fits the scheduler to the period. A condition added to one query must go into the other too, or
// the scheduler gets columns for users without tasks, or tasks without a column.
void Tfrm_MainWindow::BuildTaskFilter()
{
    // 1.-2. the period, a start after the end corrected first
    CheckPeriodDates(ui->DateTimePicker3, ui->DateTimePicker4);
    // Read after CheckPeriodDates, which may change the pickers; the times come from their own
    // editors.
    const QDateTime dat1(ui->DateTimePicker3->date(), ui->cxTimeEdit1->time());
    const QDateTime dat2(ui->DateTimePicker4->date(), ui->cxTimeEdit2->time());
    const QString filter = DataModule1->ReadFilterOf(2);
    const QString fragment = TaskListFilterSql();
    // The exact rule decides which tasks belong to the period; the span condition just lets the
    // index narrow the rows first, so it must not exclude a task that the exact rule accepts.
    const QString overlap = TaskPeriodConditionSql + TaskSpanMeetsPeriodSql;

    // 4. the list
    ADOQuery_plan->close();
    // setSql replaces the whole text and the appended parts follow in order: prelude, select, read
    // filter, period, fragment. The filter must stand before the parts that start with AND.
    ADOQuery_plan->setSql(PeriodPreludeSql);
    ADOQuery_plan->SQL() << LoadModuleMainSql(2, ADOQuery_plan) << filter << overlap << fragment;
    // 5. the users who have tasks in it
    ado::Query* users = DataModule1->ADOQuery_SELECT_ALL_USERS;
    users->close();
    users->setSql(PeriodPreludeSql);
    users->SQL() << UsersOfTasksSql << filter << overlap << fragment << UsersGroupBySql;
    // 6.
    for (ado::Query* q : {ADOQuery_plan, users}) {
        // Both queries carry the period text, so both need the two values set after their SQL is
        // complete and before they are opened.
        q->paramByName(QStringLiteral("DAT1")).setValue(dat1);
        q->paramByName(QStringLiteral("DAT2")).setValue(dat2);
    }
    ADOQuery_plan->open();
    users->open();

    // 7.-8. the scheduler on the period
    views::SchedulerView* s = ui->cxScheduler1;
    s->goToDate(dat1.date());
    ui->Panel_filtr_task->hide();
    // The view follows the distance in days, not the number of days shown: 1 to 1 March gives 0
    // and the day view, 1 to 8 March gives 7 and the week, 1 March to 1 April gives 31 and the
    // month, and one day more gives the year. The day view gets no day selection.
    const qint64 days = dat1.date().daysTo(dat2.date());
    if (days <= 0) {
        dxBarButtonTaskViewDayClick();
    } else {
        if (days <= 7)
            s->activateView(views::SchedulerViewKind::Week);
        else if (days <= 31)
            dxBarButtondxBarButtonTaskViewMonthClick();
        else
            s->activateView(views::SchedulerViewKind::Year);
        s->selectDays(dat1.date(), dat2.date());
    }
    // Repeated after the view switch and the selection, so the scheduler ends on the first day of
    // the period whatever those steps did to its position.
    s->goToDate(dat1.date());
}

// Brings the window to the front on the tasks page and rebuilds the list through the search
// button's path. The search keeps the current period and filter, so a task outside them is not in
// the list and locate does not find it.
void Tfrm_MainWindow::ShowDueTask(int ContactId)
{
    raise();
    activateWindow();
    showMaximized();
    ui->suiPageControl1->setCurrentIndex(1);
    suiButton1Click();
    // the list stands on the task the reminder named
    if (ADOQuery_plan->active())
        ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), ContactId);
}

// --- the list's dataset events ---

void Tfrm_MainWindow::ADOQuery_planAfterOpen()
{
    // State left from the previous row set is dropped: the mark for a tick-only save and the
    // chosen scheduler event, which may refer to a row that is gone.
    CheckColumnPosting = false;
    SelectedSchedulerEvent.reset();
    // A query that already has a connection keeps it; the others get the main one before they are
    // used below.
    for (ado::Query* q : {ADOQuery_select_count_foto, ADOQuery_select_contact_man_company, ADOQuery_count_old_contact})
        if (!q->connection())
            q->setConnection(DataModule1->ADOConnection1);
    try {
        ADOQuery_select_count_foto->close();
        // An empty list gives the id 0, so the query still opens.
        ADOQuery_select_count_foto->paramByName(QStringLiteral("ID_CONTACT"))
            .setValue(currentValueOf(ADOQuery_plan, "ID_CONTACT"));
        ADOQuery_select_count_foto->open();
    } catch (...) {
        // the photo count is a hint only
    }
    // the forgotten tasks before the period: the box shows while there are any
    ado::Query* old = ADOQuery_count_old_contact;
    old->close();
    // The text is set anew on each opening because the read filter is appended to it; appending to
    // the old text would repeat the conditions.
    old->setSql(QStringLiteral(
        "SELECT COUNT(*) AS C FROM LIST_CONTACT_COMPANY\n"
        " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_CONTACT_COMPANY.ID_COMPANY)\n"
        " INNER JOIN PRIZNAK_CONTACT ON (PRIZNAK_CONTACT.ID_PRIZNAK_CONTACT = LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT)"));
    // a task's latest end is its own end: the grouping by the key is written as the plain
    // condition, with the read filter on the same row
    old->SQL() << DataModule1->ReadFilterOf(2)
               << QStringLiteral(" AND LIST_CONTACT_COMPANY.DATA_CONTACT_FINAL < :DATA_LAST"
                                 " AND isnull(PRIZNAK_CONTACT.IS_FINAL,0) = 0");
    // The limit is midnight of the first day, without the start time from cxTimeEdit1. With a
    // period from 10 March, an unfinished task that ended on 9 March at 18:00 is counted, one that
    // ended on 10 March at 09:00 is not.
    old->paramByName(QStringLiteral("DATA_LAST")).setValue(QDateTime(ui->DateTimePicker3->date(), QTime(0, 0)));
    old->open();
    // COUNT without GROUP BY returns one row even when nothing matches, so the field is read
    // without an isEmpty test.
    const int forgotten = old->fieldByName(QStringLiteral("C")).asInteger();
    old->close();
    ui->GroupBoxFogotenTask->setFixedWidth(forgotten > 0 ? 46 : 0);
    ui->GroupBoxFogotenTask->setVisible(forgotten > 0);

    // Reopened with each opening of the list so that they show current rows. The contact persons
    // belong to the company of the current task, or to id 0 when the list is empty. An error here
    // is not caught, unlike the photo count.
    for (ado::Query* q : {ADOQuery_select_contact_man_company, DataModule1->ADOQuery_LIST_VID_CONTACT,
                          DataModule1->ADOQuery_STATUS_CONTACT, DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT}) {
        q->close();
        if (q == ADOQuery_select_contact_man_company)
            q->paramByName(QStringLiteral("ID_COMPANY"))
                .setValue(currentValueOf(ADOQuery_plan, "ID_COMPANY"));
        q->open();
    }
    // Must follow the loop above, since the column texts are taken from the lists just reopened.
    FillTaskLookupColumns();
}

void Tfrm_MainWindow::ADOQuery_planBeforeClose()
{
    // An enabled save button stands for unsaved edits. With the button off, or without a
    // connection to save through, the list closes without a question.
    if (!ui->ToolButton46->isEnabled() || !connectionOpen())
        return;
    if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в задаче?")))
        ToolButton46Click();
    else if (ADOQuery_plan->state() == ado::DataSetState::Edit || ADOQuery_plan->state() == ado::DataSetState::Insert)
        ADOQuery_plan->cancel();
}

// Passes the save state on to an open task card. The card is looked up by name and its button by
// component name, so renaming either would silently cut this link.
void Tfrm_MainWindow::SetTaskCardSaveEnabled(bool Enabled)
{
    QDialog* card = WindowGlobal(QStringLiteral("Tfrm_TaskDescript"));
    if (!card || !DataModule1->TaskCardOpen)
        return;
    if (QObject* button = FindComponent(card, QStringLiteral("ToolButton1_SAVE"))) {
        // The button may be an action or a widget; these share no setEnabled in a common base, so
        // each is cast on its own.
        if (auto* a = qobject_cast<QAction*>(button))
            a->setEnabled(Enabled);
        else if (auto* w = qobject_cast<QWidget*>(button))
            w->setEnabled(Enabled);
    }
}

// "СОХРАНИТЬ" follows the list's edits through the page's routines (BindSaveButtonState)
void Tfrm_MainWindow::ADOQuery_planAfterEdit()
{
    // A new edit starts as an ordinary one; BeforePost decides again whether only the tick has
    // changed.
    CheckColumnPosting = false;
    SetTaskCardSaveEnabled(true);
}

void Tfrm_MainWindow::ADOQuery_planBeforePost()
{
    // a change of the tick column alone is saved without the task rules
    const QStringList changed = ADOQuery_plan->modifiedFields();
    // With ID_CH as the only changed field the mark is set; with ID_CH and PRIMECHANIE changed it
    // is not, and the task rules run. A mark that is already set is not cleared here.
    if (!changed.isEmpty() && changed.size() == 1 && changed.first().compare(QLatin1String("ID_CH"), Qt::CaseInsensitive) == 0)
        CheckColumnPosting = true;
    if (!CheckColumnPosting)
        ApplyTaskCompletion(ADOQuery_plan);
}

void Tfrm_MainWindow::ADOQuery_planAfterPost()
{
    ui->ToolButton46->setEnabled(false);   // before the rules, which may save the row again
    SetTaskCardSaveEnabled(true);
    // The mark set in BeforePost is used up here, so the next save is judged anew. Returning skips
    // ChangeTaskState, so a tick neither completes a task nor offers the next one.
    if (CheckColumnPosting) {
        CheckColumnPosting = false;
        return;
    }
    // The zeros mean that no deal or project is handed to the next task's window.
    ChangeTaskState(ADOQuery_plan, 0, 0);
}

void Tfrm_MainWindow::ADOQuery_planAfterCancel()
{
    // A cancelled save never reaches AfterPost, which would clear the mark, so it is cleared here.
    CheckColumnPosting = false;
    SetTaskCardSaveEnabled(false);
}

void Tfrm_MainWindow::ToolButton46Click() { PageSave(PageOf(TPageId::Tasks)); }

void Tfrm_MainWindow::dxBarButton142Click()
{
    // Runs the same SQL with the same parameter values again; a period changed in the pickers
    // since then is not taken over. Closing may first ask about unsaved edits.
    ADOQuery_plan->close();
    ADOQuery_plan->open();
    ui->cxScheduler1->refresh();
}

void Tfrm_MainWindow::dxBarButton264Click()
{
    if (grid::Column* c = dxDBGrid2DBBandedTableView1->columnByName(QStringLiteral("dxDBGrid2REZULTAT_CONTACT")))
        c->setVisible(!c->visible());
}

// --- the grid ---

void Tfrm_MainWindow::dxDBGrid2DBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell)
{
    // The text is black for every cell, also for those that leave on the next test and keep the
    // grid's own background.
    Cell.text = QColor(Qt::black);
    if (Cell.focused || Cell.record < 0)
        return;
    try {
        ado::DataSet* ds = Sender->dataSet();
        const int state = ds ? ds->fieldIndex(QStringLiteral("ID_PRIZNAK_CONTACT")) : -1;
        // Reads the state by the record being drawn, not the current row, so painting does not
        // move the list. Only state 1, an open task, is tinted.
        if (state < 0 || ds->value(Cell.record, state).toInt() != 1)
            return;
        const bool stateColumn = Cell.column
                                 && Cell.column->fieldName().compare(QLatin1String("ID_PRIZNAK_CONTACT"), Qt::CaseInsensitive) == 0;
        // The state cell of an open task is tinted in any case, its other cells only with
        // PaintWholeTaskRow.
        if (stateColumn || PaintWholeTaskRow)
            Cell.background = QColor(253, 214, 214);
    } catch (...) {
        // a cell is drawn as the grid draws it
    }
}

// --- the three views ---

void Tfrm_MainWindow::PageControl_contactsChange()
{
    const int index = ui->PageControl_contacts->currentIndex();
    ui->TileControlFilterMenuItem4->setVisible(true);   // "Создать фильтр"
    QList<QAction*> listCommands{ui->BarLargeButton_call_task, ui->dxBarSubItemTaskCompany,
                                 ui->dxBarLargeButton69, ui->dxBarLargeButton29, ui->ToolButton38,
                                 ui->ToolButton_send_contact};
    // Looked up at run time by object name; if there is no such action, the others are still
    // switched.
    if (auto* table = findChild<QAction*>(QStringLiteral("dxBarSubItemTaskTable")))
        listCommands << table;   // "ТАБЛИЦА"
    if (index == 1) {
        // A "no" here does not cancel the edit: it stays pending and the question comes again when
        // the list closes.
        if (ui->ToolButton46->isEnabled() && DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в задаче?")))
            ToolButton46Click();
        for (QAction* a : listCommands)
            a->setEnabled(false);
        ui->dxBarButton135->setEnabled(true);
        // the grid stays bound: the commands of the scheduler's menu act on its row
        cxSchedulerDBStorage1->setDataSource(DataSource_plan);
    } else {
        for (QAction* a : listCommands)
            a->setEnabled(true);
        ui->dxBarButton135->setEnabled(false);
        cxSchedulerDBStorage1->setDataSource(nullptr);
        dxDBGrid2DBBandedTableView1->setDataSource(DataSource_plan);
    }
    // One row per page, one column per box: page 1 shows just the second box, page 2 the second
    // and third. The clamp turns the index -1 of a control without a page into row 0; a fourth
    // page would need its own row, or it shares the last one.
    const int widths[3][3] = {{112, 0, 128}, {0, 112, 0}, {0, 112, 128}};
    const int* w = widths[std::clamp(index, 0, 2)];
    ui->box_menu_chart2->setFixedWidth(w[0]);
    ui->box_menu_tab2->setFixedWidth(w[1]);
    ui->box_menu_chartCalendar->setFixedWidth(w[2]);
    if (ui->_PanelMenuFiter->isVisible())
        ui->_PanelMenuFiter->hide();
    // Away from page 2 the charts are cut off from their data, so they do not follow the list
    // while hidden.
    if (index != 2)
        for (views::ChartView* v : ui->GridForChartTask->views())
            v->setDataSource(nullptr);
}

// --- the grid's columns ---

void Tfrm_MainWindow::FillTaskLookupColumns()
{
    TDataModule1* dm = DataModule1;
    FillLookupColumns(dxDBGrid2DBBandedTableView1,
                      {{"dxDBGrid2ID_VID_CONTACT", dm->ADOQuery_LIST_VID_CONTACT, "ID_VID_CONTACT", "DISCRIPTION_VID_CONTCT"},
                       {"dxDBGrid2ID_PRIZNAK_CONTACT", dm->ADOQuery_LIST_PRIZNAK_CONTAKT, "ID_PRIZNAK_CONTACT",
                        "DISCRIPTION_PRIZNAK_CONTACT"},
                       {"dxDBGrid2id_vid_company", dm->ADOQuery_SELECT_TIP_COMPANY, "ID_VID_COMPANY", "DISCRIPTION"},
                       {"dxDBGrid2ID_CATEGORY", dm->ADOQuery_SELECT_COMPANY_CATEGORY, "ID", "NAME"},
                       {"dxDBGrid2id_list_status_company", dm->ADOQuery_SELECT_LIST_STATUS, "ID_LIST_STATUS_COMPANY",
                        "STATUS_COMPANY"}});
}

void Tfrm_MainWindow::FillLookupColumns(grid::TableView* View, std::initializer_list<TLookupColumn> Lookups)
{
    for (const TLookupColumn& l : Lookups) {
        grid::Column* c = View->columnByName(QLatin1String(l.column));
        if (!c)
            continue;
        // Changes a copy of the current editor and sets it back, so the column's other editor
        // settings stay.
        grid::EditorProperties e = c->editor();
        e.lookupItems = LookupItemsOf(l.list, QLatin1String(l.key), QLatin1String(l.text));
        c->setEditor(e);
    }
}

void Tfrm_MainWindow::BuildTaskColumns()
{
    grid::TableView* view = dxDBGrid2DBBandedTableView1;
    // Starts from fresh properties, so it replaces a column's whole editor, lookup items included;
    // it therefore belongs before FillTaskLookupColumns for a column that needs both. A missing
    // column is skipped.
    auto editor = [view](const char* column, grid::EditorKind kind, const char* format = "") {
        if (grid::Column* c = view->columnByName(QLatin1String(column))) {
            grid::EditorProperties e = grid::EditorProperties::ofKind(kind);
            e.displayFormat = QLatin1String(format);
            c->setEditor(e);
        }
    };
    using K = grid::EditorKind;
    editor("dxDBGrid2data_contact", K::Date, "dd.MM.yyyy");
    editor("dxDBGrid2TIME_CONTACT", K::Time, "HH:mm");
    editor("dxDBGrid2DATA_CONTACT_FINAL", K::Date, "dd.MM.yyyy");
    editor("dxDBGrid2TIME_CONTACT_FINAL", K::Time, "HH:mm");
    editor("dxDBGrid2PRIMECHANIE", K::Memo);
    editor("dxDBGrid2REZULTAT_CONTACT", K::Memo);
    editor("dxDBGrid2DATA_END_CONTACT", K::DateTime, "dd.MM.yyyy HH:mm");
    editor("dxDBGrid2DATE_EXECUTION", K::DateTime, "dd.MM.yyyy HH:mm");
    editor("dxDBGrid2DATE_CREATED", K::DateTime, "dd.MM.yyyy HH:mm");
    editor("dxDBGrid2IS_EXISTS_FILE", K::CheckBox);
    // the number of reschedules, with its button to their history
    if (grid::Column* c = view->columnByName(QStringLiteral("dxDBGrid2DBBandedTableView1Column1"))) {
        grid::EditorProperties e = grid::EditorProperties::ofKind(K::ButtonEdit);
        // The number cannot be typed over, while the button stays visible and usable without
        // entering the cell.
        e.readOnly = true;
        e.alwaysShowButton = true;
        e.onButtonClick = [this](QObject*, int) { dxDBGrid2DBBandedTableView1Column1PropertiesButtonClick(); };
        c->setEditor(e);
    }
    // the forgotten tasks' days, on the page's search strip
    Label_date_interval = new QLabel(ui->Panel_filtr_task);
    Label_date_interval->setObjectName(QStringLiteral("Label_date_interval"));
    if (QLayout* l = ui->Panel_filtr_task->layout())
        l->addWidget(Label_date_interval);
}
