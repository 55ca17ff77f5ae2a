/*
 * Runs a report dialog on tasks: one query, put together from the user's read filter, a period
 * condition and optional type and status ids, feeds a grouped grid and seven charts through a
 * shared data source. The constructor wires the controls; the first show event fills the choice
 * boxes, restores the layout and runs the first search, and closing stores the layout. Each search
 * rebuilds the statement from what the controls hold at that moment. The query's hooks keep an
 * open task card in step while rows are edited, posted or scrolled. Work on the grid such as
 * presets, export and grouping is passed on to Frame.
 */
#include "Tfrm_ReportZvonVstr.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "TaskCardRights.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportZvonVstr.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

Tfrm_ReportZvonVstr* frm_ReportZvonVstr = nullptr;

// Serves both as the label FormShow puts last in each box and as the value IdOf compares by text,
// so a type or status with exactly this description could not be chosen as a filter of its own.
const QString Tfrm_ReportZvonVstr::AllItems = QStringLiteral("ВСЕ");

namespace {

// The first moment after the period: midnight after the day of :DAT2, so that a row
// stamped at any fraction of the last second of that day is inside and midnight is not.
const QString PeriodEnd = QStringLiteral("(date_trunc('day', CAST(:DAT2 AS timestamp)) + interval '1 day')");
// Taken as bound, without truncation to midnight: a time of day in :DAT1 would cut off the earlier
// part of the first day.
const QString PeriodStart = QStringLiteral("CAST(:DAT1 AS timestamp)");

// Builds a half-open test: with :DAT2 on 31 March the upper bound is 1 April 00:00, itself
// excluded. A NULL in the column makes the test unknown, so the row does not match by it. Column
// is spliced into the statement as raw text and has to be a column name written in the code.
QString inPeriod(const QString& Column)
{
    return QStringLiteral("(") + Column + QStringLiteral(" >= ") + PeriodStart + QStringLiteral(" AND ") + Column
           + QStringLiteral(" < ") + PeriodEnd + QStringLiteral(")");
}

// the open task card's "Сохранить и закрыть"; the list's reactions never fail for it
void setCardSaveEnabled(bool Enabled)
{
    if (!MainWindowLink)
        return;
    // The query's hooks call this in the middle of an edit, a cancel or a post. An exception let
    // out here would cut the hook short, for example before AfterPost reaches ChangeTaskState.
    try {
        MainWindowLink->SetTaskCardSaveEnabled(Enabled);
    } catch (const std::exception&) {
    }
}

} // namespace

// Only 1 selects the save date; any other value gives the span test. The result has to follow a
// WHERE, and the caller binds :DAT1 and :DAT2. For a period of 10 to 12 March, a task running from
// 8 to 15 March has neither end inside and is found by the BETWEEN tests; a task with no finish
// date can match by its start alone. With the bounds reversed, 20 to 10 March, a task from 5 to 25
// March still matches through BETWEEN.
QString Tfrm_ReportZvonVstr::DateCondition(int DateType)
{
    if (DateType == 1)
        return QStringLiteral(" AND ") + inPeriod(QStringLiteral("LIST_CONTACT_COMPANY.DATA_END_CONTACT")) + QLatin1Char(' ');
    // the task starts in the period, ends in it, or runs across one of its bounds
    return QStringLiteral(" AND ( ") + inPeriod(QStringLiteral("LIST_CONTACT_COMPANY.DATA_CONTACT"))
           + QStringLiteral("\n\tOR ") + inPeriod(QStringLiteral("LIST_CONTACT_COMPANY.DATA_CONTACT_FINAL"))
           + QStringLiteral("\n\tOR (") + PeriodStart
           + QStringLiteral(" BETWEEN LIST_CONTACT_COMPANY.DATA_CONTACT AND LIST_CONTACT_COMPANY.DATA_CONTACT_FINAL)"
                            "\n\tOR (CAST(:DAT2 AS timestamp) BETWEEN LIST_CONTACT_COMPANY.DATA_CONTACT AND "
                            "LIST_CONTACT_COMPANY.DATA_CONTACT_FINAL) ) ");
}

// The order of the blocks matters: the query and its data source come first, then the grid view
// bound to them, then the charts, Frame and menus that are handed these objects.
Tfrm_ReportZvonVstr::Tfrm_ReportZvonVstr(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportZvonVstr>())
{
    ui->setupUi(this);
    ADOQuery1 = reports::NewReportQuery(this, "ADOQuery1", DataSource1, "DataSource1", false);
    // the grid only reads; the task card opened from a row writes that row back
    ADOQuery1->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
    // Names the row for the write-back, so the report's statement has to deliver ID_CONTACT.
    ADOQuery1->setKeyFields({QStringLiteral("ID_CONTACT")});
    ado::Query* list = ADOQuery1;
    // Runs before the row is written, while its values are still pending; the hooks up to
    // AfterPost capture the query alone and not the form.
    list->BeforePost = [list](ado::DataSet&) {
        if (MainWindowLink)
            MainWindowLink->ApplyTaskCompletion(list);
    };
    // Starting an edit enables the card's save button and cancelling disables it. After a post it
    // is enabled again, and only then is the written row handed to ChangeTaskState.
    list->AfterEdit = [](ado::DataSet&) { setCardSaveEnabled(true); };
    list->AfterCancel = [](ado::DataSet&) { setCardSaveEnabled(false); };
    list->AfterPost = [list](ado::DataSet&) {
        setCardSaveEnabled(true);
        if (MainWindowLink)
            MainWindowLink->ChangeTaskState(list, 0, 0);
    };
    // This hook captures the form itself, which is why the destructor has to clear it.
    list->AfterScroll = [this](ado::DataSet&) { ADOQuery1AfterScroll(); };

    // Makes a read-only query with the form as its parent. It takes the connection that exists at
    // construction, or none without a data module, whereas ADOQuery1 is given the current
    // connection again at each search.
    auto lookup = [this](const char* Name, const QString& Sql) {
        auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
        q->setObjectName(QLatin1String(Name));
        q->setReadOnly(true);
        q->setSql(Sql);
        return q;
    };
    ADOQuery_SELECT_TIP_CONTACT = lookup("ADOQuery_SELECT_TIP_CONTACT",
        QStringLiteral("SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY ID_VID_CONTACT"));
    ADOQuery_SELECT_PRIZNAK_CONTACT = lookup("ADOQuery_SELECT_PRIZNAK_CONTACT",
        QStringLiteral("SELECT ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT FROM PRIZNAK_CONTACT "
                       "ORDER BY ID_PRIZNAK_CONTACT"));
    // This query and the next turn a description back into an id. IdOf reads the first row only,
    // so with the ascending order the lowest id wins if two rows share a description.
    ADOQuery_SELECT_ID_TIP = lookup("ADOQuery_SELECT_ID_TIP",
        QStringLiteral("SELECT ID_VID_CONTACT FROM VID_CONTACT WHERE DISCRIPTION_VID_CONTCT = "
                       ":DISCRIPTION_VID_CONTCT ORDER BY ID_VID_CONTACT"));
    ADOQuery_SELECT_ID_PRIZNAK = lookup("ADOQuery_SELECT_ID_PRIZNAK",
        QStringLiteral("SELECT ID_PRIZNAK_CONTACT FROM PRIZNAK_CONTACT WHERE DISCRIPTION_PRIZNAK_CONTACT = "
                       ":DISCRIPTION_PRIZNAK_CONTACT ORDER BY ID_PRIZNAK_CONTACT"));

    // The positions are the values DateCondition takes: 0 for the task's span, 1 for the save
    // date. Reordering the items would swap the meaning of the search.
    ui->ComboBoxDateType->addItems({QStringLiteral("Дата задачи"), QStringLiteral("Дата сохранения")});
    ui->ComboBoxDateType->setCurrentIndex(0);

    auto* view = reports::NewReportGrid(ui->cxTabSheet1, ui->tableLayout, cxGrid1, QStringLiteral("cxGrid1"),
                                        QStringLiteral("cxGrid1DBTableView1"), DataSource1, 1);
    cxGrid1DBTableView1 = view;
    // DATA_CONTACT and DATA_CONTACT_FINAL are each shown twice, once as a date and once as a time,
    // so the column names and not the field names tell the columns apart. The code below, the
    // double click and FormShow find columns by these names, so a rename has to be made in all of
    // them.
    reports::AddColumns(view, {{"cxGrid1DBTableView1ID_CONTACT", "ID_CONTACT", "ID задачи", 70},
                               {"cxGrid1DBTableView1ID_COMPANY", "ID_COMPANY", "ID Контрагента", 80},
                               {"cxGrid1DBTableView1DISCRIPTION_VID_CONTCT", "DISCRIPTION_VID_CONTCT", "Тип задачи", 120},
                               {"cxGrid1DBTableView1DISCRIPTION_PRIZNAK_CONTACT", "DISCRIPTION_PRIZNAK_CONTACT",
                                "Статус задачи", 110},
                               {"cxGrid1DBTableView1MANAGER_NAME_EXE", "MANAGER_NAME_EXE", "Назначил", 130},
                               {"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Исполнитель", 130},
                               {"cxGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 200},
                               {"cxGrid1DBTableView1ID_VID_COMPANY", "ID_VID_COMPANY", "Тип контрагента", 120},
                               {"cxGrid1DBTableView1ID_CATEGORY", "ID_CATEGORY", "Категория контрагента", 120},
                               {"cxGrid1DBTableView1ID_LIST_STATUS_COMPANY", "ID_LIST_STATUS_COMPANY",
                                "Статус контрагента", 120},
                               {"cxGrid1DBTableView1PRIMECHANIE", "PRIMECHANIE", "Цель", 200},
                               {"cxGrid1DBTableView1REZULTAT_CONTACT", "REZULTAT_CONTACT", "Результат", 200},
                               {"cxGrid1DBTableView1DATA_CONTACT", "DATA_CONTACT", "Начало", 80},
                               {"cxGrid1DBTableView1DATA_CONTACT_TIME", "DATA_CONTACT", "Время начала", 60},
                               {"cxGrid1DBTableView1DATA_CONTACT_FINAL", "DATA_CONTACT_FINAL", "Завершение", 80},
                               {"cxGrid1DBTableView1DATA_CONTACT_FINAL_TIME", "DATA_CONTACT_FINAL", "Время завершения", 60},
                               {"cxGrid1DBTableView1DOW", "DN", "День недели", 110},
                               {"cxGrid1DBTableView1DATA_END_CONTACT", "DateSaveContact", "Дата сохранения", 90},
                               {"cxGrid1DBTableView1DATE_CREATED", "DateCreated", "Дата создания", 90},
                               {"cxGrid1DBTableView1DISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 130}});
    auto col = [view](const char* Name) { return view->columnByName(QLatin1String(Name)); };
    // Hidden columns stay in the view: FormShow still gives three of them their lookup lists, and
    // RestoreLayout runs after this default is set.
    for (const char* hidden : {"cxGrid1DBTableView1ID_CONTACT", "cxGrid1DBTableView1ID_COMPANY",
                               "cxGrid1DBTableView1ID_VID_COMPANY", "cxGrid1DBTableView1ID_CATEGORY",
                               "cxGrid1DBTableView1ID_LIST_STATUS_COMPANY", "cxGrid1DBTableView1PRIMECHANIE",
                               "cxGrid1DBTableView1REZULTAT_CONTACT", "cxGrid1DBTableView1DOW",
                               "cxGrid1DBTableView1DATE_CREATED"})
        col(hidden)->setVisible(false);
    // One set of properties is prepared and assigned to each date column; the two time columns get
    // their own set below, over the same fields as two of these.
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    for (const char* name : {"cxGrid1DBTableView1DATA_CONTACT", "cxGrid1DBTableView1DATA_CONTACT_FINAL",
                             "cxGrid1DBTableView1DATA_END_CONTACT", "cxGrid1DBTableView1DATE_CREATED"})
        col(name)->setEditor(date);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm");
    for (const char* name : {"cxGrid1DBTableView1DATA_CONTACT_TIME", "cxGrid1DBTableView1DATA_CONTACT_FINAL_TIME"})
        col(name)->setEditor(time);
    for (const char* name : {"cxGrid1DBTableView1PRIMECHANIE", "cxGrid1DBTableView1REZULTAT_CONTACT"})
        col(name)->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    col("cxGrid1DBTableView1COMPANY_NAME")->setFooterSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    // Level 0 is the outer group, the task type; level 1 nests the executors inside each type.
    view->groupBy(col("cxGrid1DBTableView1DISCRIPTION_VID_CONTCT"), 0);
    view->groupBy(col("cxGrid1DBTableView1MANAGER_NAME"), 1);
    // the counterparty column opens the counterparty, any other the task
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        // The double click is claimed for both cases. A click that comes with no column counts as
        // one on the task.
        handled = true;
        if (column && column->objectName() == QLatin1String("cxGrid1DBTableView1COMPANY_NAME"))
            ToolButton1Click();
        else
            dxBarButton1Click();
    };

    // seven cuts, each counting the tasks per category
    struct TCut {
        // The caption and the text hold Cyrillic and are converted with fromUtf8; the name and the
        // field are plain ASCII and go through QLatin1String.
        const char* caption;
        const char* name;
        const char* field;
        const char* text;
        views::DiagramKind kind;
        // Asks for ascending categories; when false, no order is set and the chart keeps its
        // default.
        bool sorted;
    };
    // Each row gives one chart level over the same DataSource1, so a search feeds the grid and the
    // charts from one result set. The weekday cut can be sorted as text because its values start
    // with the day's number.
    const TCut cuts[] = {
        {"Ответственный", "cxGrid2ChartView1", "MANAGER_NAME", "Ответственный", views::DiagramKind::Pie, true},
        {"Тип задачи", "cxGrid2ChartView2", "DISCRIPTION_VID_CONTCT", "Тип контакта", views::DiagramKind::Pie, true},
        {"Статус задачи", "cxGrid2ChartView3", "DISCRIPTION_PRIZNAK_CONTACT", "Признак контакта",
         views::DiagramKind::Pie, false},
        {"Контрагент", "cxGrid2ChartView4", "COMPANY_NAME", "Клиент", views::DiagramKind::Pie, false},
        {"Отдел", "cxGrid2ChartView5", "DISCRIPT_GROUP_COMPANY", "Отдел", views::DiagramKind::Pie, false},
        {"Дата задачи", "cxGrid2ChartView6", "DateContact", "Дата контакта", views::DiagramKind::Column, true},
        // "1 - понедельник" .. "7 - воскресенье": the week from Monday
        {"День недели", "cxGrid2ChartView7", "dn", "День недели", views::DiagramKind::Line, true}};
    for (const TCut& cut : cuts) {
        views::ChartView* chart = ui->cxGrid2->addLevel(QString::fromUtf8(cut.caption), QLatin1String(cut.name));
        chart->setDataSource(DataSource1);
        chart->setCategoryField(QLatin1String(cut.field), QString::fromUtf8(cut.text));
        // Counts ID_CONTACT per category, so a type with 12 tasks in the result gets the value 12.
        chart->addSeries(QStringLiteral("Количество контактов"), QStringLiteral("ID_CONTACT"), views::Summary::Count);
        chart->setDiagramKind(cut.kind);
        if (cut.sorted)
            chart->setCategoryOrder(views::CategoryOrder::Ascending);
    }

    // Frame is lent this form's widgets and its search as a callback, so it can work on the
    // period, the grid and the charts and start a search without knowing this class.
    Frame = new reports::TPeriodReportFrame(
        this, {1, QStringLiteral("Grid1"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [задачи]"),
               QStringLiteral("ReportLinkZvonVstrGrid"), QStringLiteral("ReportLinkZvonVstrChart")});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = cxGrid1;
    Frame->ChartGrid = ui->cxGrid2;
    Frame->LevelTree = ui->tv_levels;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->cxButton3);
    // Both edits start at today, so the first search covers a single day unless something changes
    // them before it runs.
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    connect(ui->CloseButton, &QAbstractButton::clicked, this, [this] { CloseButtonClick(); });
    // Qt emits this only when the page index really changes, so it can't be relied on for the page
    // that is current at the first show; FormShow calls TableTabShown itself.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet1Show();
        else
            cxTabSheet2Show();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    // the report bar "Отчет" and the grid's menu
    QMenu* print = reports::NewPrintMenu(this);
    QToolBar* bar = ui->dxBarManager1Bar1;
    bar->addActions({ui->dxBarButton1, ui->ToolButton1, ui->dxBarLargeButton2});
    reports::AddMenuToBar(bar, print);
    bar->addActions({ui->dxBarButton13, ui->dxBarButton14, ui->ToolButton37, ui->dxBarButton8});
    // The popup holds the same QAction objects and the same print menu as the tool bar, so
    // enabling, disabling or hiding a command takes effect in both places.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu->addActions({ui->dxBarButton1, ui->ToolButton1, ui->dxBarLargeButton2});
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->dxBarButton13, ui->dxBarButton14, ui->ToolButton37, ui->dxBarButton8});
    reports::BindGridMenu(view, PopupMenu);
    reports::BuildChartBar(ui->dxBarManager1Bar2, ui->cxGrid2);
    // Pairs each action with a member function; a new command needs a row here as well as its
    // place in the bar and the popup.
    const std::pair<QAction*, void (Tfrm_ReportZvonVstr::*)()> commands[] = {
        {ui->dxBarButton1, &Tfrm_ReportZvonVstr::dxBarButton1Click},
        {ui->ToolButton1, &Tfrm_ReportZvonVstr::ToolButton1Click},
        {ui->dxBarLargeButton2, &Tfrm_ReportZvonVstr::dxBarLargeButton2Click},
        {ui->dxBarButton13, &Tfrm_ReportZvonVstr::dxBarButton13Click},
        {ui->dxBarButton14, &Tfrm_ReportZvonVstr::dxBarButton14Click},
        {ui->ToolButton37, &Tfrm_ReportZvonVstr::MSExcellxls1Click},
        {ui->dxBarButton8, &Tfrm_ReportZvonVstr::dxBarButton8Click}};
    // The handler is captured by an initialiser because C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportZvonVstr::~Tfrm_ReportZvonVstr()
{
    // Cleared first, so that a scroll during teardown can't call into a form that is already being
    // destroyed.
    ADOQuery1->AfterScroll = nullptr;
    // The global is reset only if it points at this instance; another instance may have taken its
    // place.
    if (frm_ReportZvonVstr == this)
        frm_ReportZvonVstr = nullptr;
}

void Tfrm_ReportZvonVstr::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A dialog gets a show event each time it is shown again, and the flag keeps the boxes, the
    // layout and the first search to the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// In QDialog accept, reject and closing the window all end here, so the layout is stored on each
// of these ways out and while the widgets still exist.
void Tfrm_ReportZvonVstr::done(int Result)
{
    FormCloseQuery();
    QDialog::done(Result);
}

// Needs DataModule1 to be set, since its lookup queries are used below without a test. The order
// is boxes, column lookups, custom fields, layout, search.
void Tfrm_ReportZvonVstr::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    ui->cxPageControl1->setCurrentIndex(0);
    // the boxes: every type (status) as the server lists them, then "ВСЕ", which is chosen
    struct TBox {
        ado::Query* query;
        QComboBox* box;
        const char* field;
    };
    const TBox boxes[] = {{ADOQuery_SELECT_TIP_CONTACT, ui->ComboBox_tip, "DISCRIPTION_VID_CONTCT"},
                          {ADOQuery_SELECT_PRIZNAK_CONTACT, ui->ComboBox_priznak, "DISCRIPTION_PRIZNAK_CONTACT"}};
    // The two lists are read independently: a failure is reported and the loop goes on, so the box
    // still gets the item for all, and a search remains possible.
    for (const TBox& b : boxes) {
        b.box->clear();
        try {
            b.query->close();
            b.query->open();
            const int f = b.query->fieldIndex(QLatin1String(b.field));
            b.query->forEachRow([&b, f](int row) { b.box->addItem(b.query->value(row, f).toString()); });
            b.query->close();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
        b.box->addItem(AllItems);
        // The item for all was added last, so with 5 types the box holds 6 items and index 5 is
        // chosen.
        b.box->setCurrentIndex(b.box->count() - 1);
    }
    TDataModule1* dm = DataModule1;
    Frame->ReopenLookups(
        {{"cxGrid1DBTableView1ID_VID_COMPANY", dm->ADOQuery_SELECT_TIP_COMPANY, "ID_VID_COMPANY", "DISCRIPTION"},
         {"cxGrid1DBTableView1ID_CATEGORY", dm->ADOQuery_SELECT_COMPANY_CATEGORY, "ID", "NAME"},
         {"cxGrid1DBTableView1ID_LIST_STATUS_COMPANY", dm->ADOQuery_SELECT_LIST_STATUS, "ID_LIST_STATUS_COMPANY",
          "STATUS_COMPANY"}});
    // Comes before RestoreLayout, so the custom columns are already in the view when the stored
    // layout is applied.
    Frame->AddCustomFields(
        2, QStringLiteral("Системе не удалось зарегестрировать дополнительные поля данных в модуле [Список задач] "));
    Frame->RestoreLayout();
    // Has to follow the filling of the boxes, because the search reads their current text.
    ButtonSearchClick();
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportZvonVstr::FormCloseQuery()
{
    // A form that was never shown has not restored its layout, and storing it would put the
    // constructor's defaults in place of the user's. The second flag limits storing to once per
    // instance, even if done runs again; it is set before the call, so a failed attempt isn't
    // repeated.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

// Returns 0 both for the item for all and for a description without a row, and ButtonSearchClick
// adds no condition for 0. A type deleted since the box was filled therefore widens the search to
// all types instead of emptying it. Errors pass to the caller, which shows them.
int Tfrm_ReportZvonVstr::IdOf(ado::Query* Lookup, const QString& Param, const QString& Description)
{
    if (Description == AllItems)
        return 0;
    // Closed before the new value is set, so that open runs the statement again with it.
    Lookup->close();
    Lookup->paramByName(Param).setValue(Description);
    Lookup->open();
    const int id = Lookup->isEmpty() ? 0 : Lookup->field(0).asInteger();
    Lookup->close();
    return id;
}

int Tfrm_ReportZvonVstr::GetTaskTypeId(const QString& Description)
{
    return IdOf(ADOQuery_SELECT_ID_TIP, QStringLiteral("DISCRIPTION_VID_CONTCT"), Description);
}

int Tfrm_ReportZvonVstr::GetTaskStatusId(const QString& Description)
{
    return IdOf(ADOQuery_SELECT_ID_PRIZNAK, QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT"), Description);
}

// The tasks of the user's read filter that meet the period by the chosen date, of the
// chosen type and status. A start after the finish is searched as it stands. A failing
// statement is said in the program's error box and leaves the grid empty.
void Tfrm_ReportZvonVstr::ButtonSearchClick()
{
    // Typed text that the edits have not yet taken over is parsed now; otherwise date() could
    // return the earlier value when the search starts while an edit still has the focus.
    ui->DateEdit1->interpretText();
    ui->DateEdit2->interpretText();
    try {
        const QString condition = DateCondition(ui->ComboBoxDateType->currentIndex() == 1 ? 1 : 0);
        // Both ids are looked up before ADOQuery1 is touched. If a lookup throws, the handler
        // below still closes the report query, so old rows don't stay beside new criteria.
        const int type = GetTaskTypeId(ui->ComboBox_tip->currentText());
        const int status = GetTaskStatusId(ui->ComboBox_priznak->currentText());
        // The filter also brings the WHERE that the later pieces, each starting with AND, depend
        // on. The replacement for an empty one therefore has to be a full WHERE clause as well,
        // and the filter has to be appended first.
        QString filter = DataModule1->ReadFilterOf(2);
        // no filter held: nothing may be read
        if (filter.trimmed().isEmpty())
            filter = QStringLiteral(" WHERE (1 = 0) ");
        ADOQuery1->close();
        ADOQuery1->setConnection(DataModule1->ADOConnection1);
        ADOQuery1->setSql(MainWindowLink ? MainWindowLink->ReportSqlText(TMainWindowLink::TReportSql::Tasks) : QString());
        ADOQuery1->SQL() << filter << condition;
        // A placeholder is added only for an id other than 0, and the same tests guard the binding
        // below. The two places have to change together, or a parameter is left unbound or sought
        // in vain.
        if (type != 0)
            ADOQuery1->SQL() << QStringLiteral(" AND LIST_CONTACT_COMPANY.ID_VID_CONTACT =:ID_VID_CONTACT ");
        if (status != 0)
            ADOQuery1->SQL() << QStringLiteral(" AND LIST_CONTACT_COMPANY.ID_PRIZNAK_CONTACT =:ID_PRIZNAK_CONTACT ");
        // Binding waits until the statement is complete, because the parameters come from its
        // text.
        reports::BindPeriod(ADOQuery1, ui->DateEdit1->date(), ui->DateEdit2->date());
        if (type != 0)
            ADOQuery1->paramByName(QStringLiteral("ID_VID_CONTACT")).setValue(type);
        if (status != 0)
            ADOQuery1->paramByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(status);
        ADOQuery1->open();
    } catch (const std::exception& e) {
        ADOQuery1->close();
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_ReportZvonVstr::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportZvonVstr::cxTabSheet1Show() { Frame->TableTabShown(); }

void Tfrm_ReportZvonVstr::cxTabSheet2Show() { Frame->ChartTabShown(); }

void Tfrm_ReportZvonVstr::tv_levelsClick() { Frame->LevelClicked(); }

// While a task card edits this report's rows, each move decides again whether the card
// may edit the new row; the card's counterparty button stays disabled.
void Tfrm_ReportZvonVstr::ADOQuery1AfterScroll()
{
    // Scrolling is frequent, also while the query opens, so without an open card this returns at
    // once.
    if (!DataModule1 || !DataModule1->TaskCardOpen)
        return;
    QDialog* card = WindowGlobal(QStringLiteral("Tfrm_TaskDescript"));
    if (!card)
        return;
    const QVariant edited = card->property("CallerDataSet");
    // Leaves the card alone only if it names another data set as its caller; a missing or null
    // property counts as this report's.
    if (edited.isValid() && edited.value<QObject*>() && edited.value<QObject*>() != ADOQuery1)
        return;
    // The rights come first and the button is disabled after them, since applying the rights may
    // set the card's controls anew for the row.
    ApplyRightsDisplay(ADOQuery1);
    if (QAbstractButton* company =
            EditorButtonOf(qobject_cast<QWidget*>(FindComponent(card, QStringLiteral("DBButtonEdit_company"))), 0))
        company->setEnabled(false);
}

void Tfrm_ReportZvonVstr::dxBarButton1Click()
{
    // A failed search leaves the query closed, so both an inactive and an empty query have to be
    // ruled out before a card is opened on the current row.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    DataModule1->OpenTaskCard(DataSource1, ADOQuery1, 1, true, cxGrid1DBTableView1);
}

void Tfrm_ReportZvonVstr::ToolButton1Click() { Frame->OpenCounterparty(DataSource1); }

void Tfrm_ReportZvonVstr::dxBarLargeButton2Click() { Frame->ChooseColumns(); }

void Tfrm_ReportZvonVstr::MSExcellxls1Click()
{
    // The method can also be called directly, past the action, so it checks the action's state
    // itself.
    if (ui->ToolButton37->isEnabled())
        Frame->Export();
}

void Tfrm_ReportZvonVstr::dxBarButton13Click() { Frame->CollapseAll(); }

void Tfrm_ReportZvonVstr::dxBarButton14Click() { Frame->ExpandAll(); }

// Hands over the same key field the query is set up with.
void Tfrm_ReportZvonVstr::dxBarButton8Click() { Frame->Refresh(ADOQuery1, QStringLiteral("ID_CONTACT")); }

// For a visible dialog close leads through reject to done, so the layout is stored here too.
void Tfrm_ReportZvonVstr::CloseButtonClick() { close(); }
