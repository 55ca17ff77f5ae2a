/*
 * Builds a dialog that lists projects of a chosen period in a grid, shows the focused project's
 * parameters below it and counts the same projects in pie charts. The constructor creates the
 * queries, columns, charts and menus but loads nothing; the first show restores the stored layout
 * and runs the first search. A search writes both SQL texts and binds both periods before it opens
 * the projects, because opening them triggers a hook that reloads the parameters, the final status
 * and the status names. Painting then relies on that final status, which is kept in the shared
 * data module. Layout, presets, export and tab handling are passed to a period frame that calls
 * back into the search.
 */
#include "Tfrm_ReportProcess.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportProcess.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

// The destructor resets this pointer when it still refers to the form being destroyed.
Tfrm_ReportProcess* frm_ReportProcess = nullptr;

// Shown after the projects open when no status is marked as final, since finished projects then
// cannot be told from unfinished ones.
const QString Tfrm_ReportProcess::NoFinalStatusText = QStringLiteral(
    "ВНИМАНИЕ в справочнике [Статусы проeктов] не отмечен статус,  являющийся показателем завершения [Проeкта]. "
    "Для исключения не корректного определения статусов, укажите в Вашем справочнике [Статусы проeктов] какой "
    "именно статус является показателем завершения. Закладка  [Справочники][Проeкты][Статусы проeктов].");

namespace {

// the parameters of the listed projects, with their project and counterparty
const QString PropertiesSql = QStringLiteral(
    "SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY      "
    "INNER JOIN LIST_PROJECT_COMPANY ON (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
    "LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY)      "
    "INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY) ");

// Must match the object name given in the column list: the date editor is set through it, and the
// paint handler compares it to decide where a passed date turns red.
const char* const FinishColumn = "DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT1";

// Reads a field of a given record without moving the current row. A missing data set or an unknown
// field yields an invalid QVariant, which PaintCell treats like NULL.
QVariant rowValue(ado::DataSet* Data, int Record, const char* Field)
{
    const int f = Data ? Data->fieldIndex(QLatin1String(Field)) : -1;
    return f < 0 ? QVariant() : Data->value(Record, f);
}

} // namespace

// Turns the index of the date box into a condition on one column: 1 is the finish, 2 the creation,
// and 0 or any other value, including -1 for no selection, the start. The text begins with AND, so
// it has to follow a WHERE clause, and the statement must contain LIST_PROJECT_COMPANY under that
// name. DAT1 is used as bound, while DAT2 is cut to its day first: with DAT2 at 3 March 15:00 the
// upper bound is 4 March 00:00, so a project dated 3 March 23:59 is included.
QString Tfrm_ReportProcess::DateCondition(int DateKind)
{
    const char* column = DateKind == 1 ? "DATE_FINAL_PROJECT" : DateKind == 2 ? "DATE_CREATE_PROGECT" : "DATE_START_PROJECT";
    const QString c = QStringLiteral("LIST_PROJECT_COMPANY.") + QLatin1String(column);
    // from the start of the first day up to, not including, midnight after the last
    return QStringLiteral(" AND (") + c + QStringLiteral(" >= CAST(:DAT1 AS timestamp) AND ") + c
           + QStringLiteral(" < date_trunc('day', CAST(:DAT2 AS timestamp)) + interval '1 day') ");
}

// Changes the colours only where needed and otherwise leaves the caller's values alone. A project
// with the final status keeps both colours; any other gets the tinted background, and its finish
// cell also gets red text when the finish lies before midnight at the start of Today. With Today
// at 10 May, a finish of 9 May 23:59 is red and one of 10 May 00:00 is not.
void Tfrm_ReportProcess::PaintCell(const QVariant& Status, const QVariant& Finish, bool IsFinishColumn,
                                   int FinalStatus, const QDate& Today, QColor& Background, QColor& Text)
{
    // The null test is needed because toInt() turns a NULL status into 0, which would equal a
    // FinalStatus of 0 and make a project without a status look finished.
    if (!Status.isNull() && Status.isValid() && Status.toInt() == FinalStatus)
        return;
    Background = QColor(255, 210, 210);
    if (IsFinishColumn && !Finish.isNull() && Finish.isValid() && Finish.toDateTime() < QDateTime(Today, QTime(0, 0)))
        Text = QColor(255, 0, 0);
}

// Only builds and wires the form; no query is opened here. setupUi comes first because the grids,
// charts and frame are attached to its widgets, and the queries come before the views that are
// bound to their data sources.
Tfrm_ReportProcess::Tfrm_ReportProcess(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportProcess>())
{
    ui->setupUi(this);
    ADOQuery_select_project = reports::NewReportQuery(this, "ADOQuery_select_project", DataSource_select_project,
                                                      "DataSource_select_project", true);
    ADOQuery_SELECT_PROPERTIES = reports::NewReportQuery(this, "ADOQuery_SELECT_PROPERTIES",
                                                         DataSource_SELECT_PROPERTIES, "DataSource_SELECT_PROPERTIES",
                                                         true);
    // Runs on every opening of the project query, whoever opens it, so the parameters and status
    // data follow the project list. It captures this form and is therefore removed in the
    // destructor.
    ADOQuery_select_project->AfterOpen = [this](ado::DataSet&) { ADOQuery_select_projectAfterOpen(); };

    // The order is a contract with DateCondition, which receives the bare index: 0 start, 1
    // finish, 2 created. Reordering or inserting items needs the same change there.
    ui->ComboBox_d_filld_progect->addItems(
        {QStringLiteral("Начало"), QStringLiteral("Завершение"), QStringLiteral("Создан")});
    ui->ComboBox_d_filld_progect->setCurrentIndex(0);

    auto* view = reports::NewReportGrid(ui->cxTabSheet1, ui->tableLayout, DBGrid_PROGECTS,
                                        QStringLiteral("DBGrid_PROGECTS"),
                                        QStringLiteral("DBGrid_PROGECTSDBBandedTableView1"), DataSource_select_project, 3);
    DBGrid_PROGECTSDBBandedTableView1 = view;
    // Each entry gives object name, field, caption and width. The object names are the keys for
    // all later lookups, so a rename must be repeated below. Some fields feed two columns: the
    // start and finish are each shown once as a date and once as a time, and ID_PRIZNAK_PROJECT
    // appears as a bare code and as a status column whose names are filled in after the query
    // opens.
    reports::AddColumns(view, {
        {"DBGrid_PROGECTSDBBandedTableView1ID_CH", "ID_CH", "", 30},
        {"DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1", "ID_LIST_PROJECT_COMPANY", "", 60},
        {"DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT1", "NAME_PROJECT", "Тип заказа", 150},
        {"DBGrid_PROGECTSDBBandedTableView1DATE_START_PROJECT", "DATE_START_PROJECT", "Начало", 80},
        {"DBGrid_PROGECTSDBBandedTableView1TIME_START", "DATE_START_PROJECT", "Время начала", 60},
        {"DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT1", "DATE_FINAL_PROJECT", "Завершение", 80},
        {"DBGrid_PROGECTSDBBandedTableView1TIME_FINAL", "DATE_FINAL_PROJECT", "Время завершения", 60},
        {"DBGrid_PROGECTSDBBandedTableView1ID_COMPANY1", "ID_COMPANY", "", 60},
        {"DBGrid_PROGECTSDBBandedTableView1COMPANY_NAME1", "COMPANY_NAME", "Контрагент", 180},
        {"DBGrid_PROGECTSDBBandedTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо", 140},
        {"DBGrid_PROGECTSDBBandedTableView1DATE_CREATE_PROGECT1", "DATE_CREATE_PROGECT", "Добавлен", 80},
        {"DBGrid_PROGECTSDBBandedTableView1Column1", "SUM_PR", "Выполнено %", 90},
        {"DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME_VED1", "MANAGER_NAME_VED", "Ответственный", 130},
        {"DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME_CREATOR1", "MANAGER_NAME_CREATOR", "Добавил", 130},
        {"DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME1", "MANAGER_NAME", "Ответственный за контрагента", 130},
        {"DBGrid_PROGECTSDBBandedTableView1DATE_CHANCH1", "DATE_CHANCH", "Дата изменения", 80},
        {"DBGrid_PROGECTSDBBandedTableView1Column2", "S_PR", "Стоимость", 100},
        {"DBGrid_PROGECTSDBBandedTableView1Column3", "SS_PR", "С.Стоимость", 100},
        {"DBGrid_PROGECTSDBBandedTableView1Column4", "MARGIN", "Доход", 100},
        {"DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD", "SUMM_PRIHOD", "Оплачено", 100},
        {"DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD_VAL", "SUMM_PRIHOD_VAL", "Оплачено валюта", 100},
        {"DBGrid_PROGECTSDBBandedTableView1PRIM_PROJECT_COMPANY", "PRIM_PROJECT_COMPANY", "Примечания", 200},
        {"DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT", "ID_PRIZNAK_PROJECT", "::", 40},
        {"DBGrid_PROGECTSDBBandedTableView1PRIZNAK_PROJECT1", "ID_PRIZNAK_PROJECT", "Статус", 120},
        {"DBGrid_PROGECTSDBBandedTableView1color_status", "color_status", "::", 30}});
    // The result is used without a check, so a name passed here has to be in the column list
    // above.
    auto col = [view](const char* Name) { return view->columnByName(QLatin1String(Name)); };
    // These five columns have an empty or "::" header, so they get a readable second caption.
    const std::pair<const char*, const char*> alternates[] = {
        {"DBGrid_PROGECTSDBBandedTableView1ID_CH", "Отметить"},
        {"DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1", "ID заказа"},
        {"DBGrid_PROGECTSDBBandedTableView1ID_COMPANY1", "ID контрагента"},
        {"DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT", "Код статуса проекта"},
        {"DBGrid_PROGECTSDBBandedTableView1color_status", "Цветовая метка статуса"}};
    for (const auto& [name, caption] : alternates)
        col(name)->setAlternateCaption(QString::fromUtf8(caption));
    // Starting visibility only: FormShow restores the stored layout later and then applies the
    // prime cost right. The income column, Column4, is not in this list and so starts visible.
    for (const char* hidden : {"DBGrid_PROGECTSDBBandedTableView1ID_CH", "DBGrid_PROGECTSDBBandedTableView1ID_LIST_PROJECT_COMPANY1",
                               "DBGrid_PROGECTSDBBandedTableView1TIME_START", "DBGrid_PROGECTSDBBandedTableView1TIME_FINAL",
                               "DBGrid_PROGECTSDBBandedTableView1ID_COMPANY1", "DBGrid_PROGECTSDBBandedTableView1CONTACT_MAN_NAME",
                               "DBGrid_PROGECTSDBBandedTableView1DATE_CREATE_PROGECT1",
                               "DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME_CREATOR1",
                               "DBGrid_PROGECTSDBBandedTableView1MANAGER_NAME1", "DBGrid_PROGECTSDBBandedTableView1DATE_CHANCH1",
                               "DBGrid_PROGECTSDBBandedTableView1Column2", "DBGrid_PROGECTSDBBandedTableView1Column3",
                               "DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD",
                               "DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD_VAL",
                               "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT"})
        col(hidden)->setVisible(false);
    grid::EditorProperties mark = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    mark.readOnly = true;
    col("DBGrid_PROGECTSDBBandedTableView1ID_CH")->setEditor(mark);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1DATE_START_PROJECT", FinishColumn,
                             "DBGrid_PROGECTSDBBandedTableView1DATE_CREATE_PROGECT1",
                             "DBGrid_PROGECTSDBBandedTableView1DATE_CHANCH1"})
        col(name)->setEditor(date);
    // The time columns share their fields with the date columns; only the editor and format make
    // them show the hour.
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm");
    col("DBGrid_PROGECTSDBBandedTableView1TIME_START")->setEditor(time);
    col("DBGrid_PROGECTSDBBandedTableView1TIME_FINAL")->setEditor(time);
    col("DBGrid_PROGECTSDBBandedTableView1color_status")->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1Column2", "DBGrid_PROGECTSDBBandedTableView1Column3",
                             "DBGrid_PROGECTSDBBandedTableView1Column4", "DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD",
                             "DBGrid_PROGECTSDBBandedTableView1SUMM_PRIHOD_VAL"})
        reports::ShowAsMoney(col(name));
    // Only cost, prime cost and income are totalled, both in the footer and per group; the two
    // paid amounts are formatted as money but get no sum.
    for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1Column2", "DBGrid_PROGECTSDBBandedTableView1Column3",
                             "DBGrid_PROGECTSDBBandedTableView1Column4"}) {
        col(name)->setFooterSummary(grid::SummaryKind::Sum);
        col(name)->setGroupSummary(grid::SummaryKind::Sum);
    }
    col("DBGrid_PROGECTSDBBandedTableView1NAME_PROJECT1")->setFooterSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    // the percentage done as a bar
    col("DBGrid_PROGECTSDBBandedTableView1Column1")->OnCustomDraw = [](grid::Column* c, grid::CellPaint& cell) {
        // A project without a percentage returns before done is set, so the cell is left to the
        // grid's normal drawing instead of showing a bar at 0%.
        const QVariant value = c->view()->value(cell.record, c);
        if (value.isNull() || !value.isValid())
            return;
        // The bar is inset by one pixel and need not cover the whole cell, so the background is
        // filled first.
        cell.painter->fillRect(cell.bounds, cell.background);
        QStyleOptionProgressBar bar;
        bar.rect = cell.contentBounds.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        // The fraction is cut off and the result held within 0 to 100: 45.9 gives 45, 130 gives
        // 100 and -5 gives 0. The label is made from the held value, so it always agrees with the
        // bar.
        bar.progress = qBound(0, int(value.toDouble()), 100);
        bar.text = QString::number(bar.progress) + QLatin1Char('%');
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        // CE_ProgressBar draws groove, contents and label in one call. Setting done afterwards
        // marks the cell as finished, so the grid does not paint its own text over it.
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, cell.painter);
        cell.done = true;
    };
    // unfinished projects tinted, their passed ends in red; the focused cell as it is
    view->OnCustomDrawCell = [](grid::TableView* v, grid::TableView::CellDraw& cell) {
        if (cell.focused || cell.record < 0 || !cell.column)
            return;
        // Qt does not support exceptions passing through its event handling, so none may leave a
        // paint callback.
        try {
            ado::DataSet* data = v->dataSet();
            // Both values come from the data set by field name, not from the columns, so the
            // colouring still works when the status or finish column is hidden. The final status
            // is the one read when the projects were last opened.
            PaintCell(rowValue(data, cell.record, "ID_PRIZNAK_PROJECT"), rowValue(data, cell.record, "DATE_FINAL_PROJECT"),
                      cell.column->objectName() == QLatin1String(FinishColumn), DataModule1->FinalProjectStateId,
                      QDate::currentDate(), cell.background, cell.text);
        } catch (...) {
            // the cell is drawn as far as it got
        }
    };
    // the counterparty column opens the counterparty, any other the project
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        // Set for every double click, also one outside a column, so that no further handling
        // follows; without a column the project card is opened.
        handled = true;
        if (column && column->objectName() == QLatin1String("DBGrid_PROGECTSDBBandedTableView1COMPANY_NAME1"))
            ToolButton1Click();
        else
            dxBarButtonOpenCardClick();
    };

    // the parameters of the focused project, under the projects
    DBGrid_PROPERTIES = new grid::Grid(ui->cxTabSheet1);
    DBGrid_PROPERTIES->setObjectName(QStringLiteral("DBGrid_PROPERTIES"));
    DBGrid_PROPERTIES->setMaximumHeight(170);
    ui->tableLayout->addWidget(DBGrid_PROPERTIES, 1);
    auto* properties = DBGrid_PROPERTIES->addView<grid::TableView>(QStringLiteral("DBGrid_PROGECTSDBTableView1"));
    DBGrid_PROGECTSDBTableView1 = properties;
    properties->setDataSource(DataSource_SELECT_PROPERTIES);
    properties->setEditing(false);
    properties->setEmptyText(QStringLiteral("<Данные отсутствуют>"));
    reports::AddColumns(properties,
                        {{"DBGrid_PROGECTSDBTableView1ID_LIST_PROPERTIES_PROGECT_COMPANY",
                          "ID_LIST_PROPERTIES_PROGECT_COMPANY", "ID", 60},
                         {"DBGrid_PROGECTSDBTableView1ID_LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY", "ID заказа", 60},
                         {"DBGrid_PROGECTSDBTableView1PROPERTIES_PROGECT", "PROPERTIES_PROGECT", "Параметр", 200},
                         {"DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECT", "VALUES_PROPERTIES_PROGECT", "Значение",
                          260},
                         {"DBGrid_PROGECTSDBTableView1MANAGER_NAME_CHANCH_VALUE", "MANAGER_NAME_CHANCH_VALUE", "Изменил",
                          160}});
    for (const char* hidden : {"DBGrid_PROGECTSDBTableView1ID_LIST_PROPERTIES_PROGECT_COMPANY",
                               "DBGrid_PROGECTSDBTableView1ID_LIST_PROJECT_COMPANY"})
        properties->columnByName(QLatin1String(hidden))->setVisible(false);
    grid::Column* name = properties->columnByName(QStringLiteral("DBGrid_PROGECTSDBTableView1PROPERTIES_PROGECT"));
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Всего параметров: %1"));
    properties->setFooter(true);
    // The parameters query loads the rows of all listed projects at once, and this filter narrows
    // the view to the focused project by ID_LIST_PROJECT_COMPANY.
    auto follow = [this] {
        DBGrid_PROGECTSDBTableView1->setRecordFilter(TMainWindowLink::DetailRecordFilter(
            ADOQuery_select_project, ADOQuery_SELECT_PROPERTIES, QStringLiteral("ID_LIST_PROJECT_COMPANY")));
    };
    follow();
    connect(ADOQuery_select_project, &ado::DataSet::currentRowChanged, this, follow);
    // The filter is also rebuilt when the parameters open, because they are loaded after the
    // projects; following only the change of project row could leave a filter made before the new
    // rows arrived.
    connect(ADOQuery_SELECT_PROPERTIES, &ado::DataSet::opened, this, follow);

    // four cuts, each counting the projects per category
    struct TCut {
        const char* caption;
        const char* name;
        const char* field;
        const char* text;
        bool sorted;
    };
    // Each cut groups the rows by its field and counts project IDs: if one responsible person has
    // five projects and another three, the first pie has slices of 5 and 3. The charts read the
    // same data source as the grid, so they need no search of their own.
    const TCut cuts[] = {{"Ответственный", "cxGrid2ChartView1", "MANAGER_NAME_VED", "Ответственный", true},
                         {"Тип проекта", "cxGrid2ChartView2", "NAME_PROJECT", "Тип проекта", true},
                         {"Статус проекта", "cxGrid2ChartView3", "PRIZNAK_PROJECT", "Признак контакта", false},
                         {"Контрагент", "cxGrid2ChartView4", "COMPANY_NAME", "Контрагент", false}};
    for (const TCut& cut : cuts) {
        views::ChartView* chart = ui->cxGrid2->addLevel(QString::fromUtf8(cut.caption), QLatin1String(cut.name));
        chart->setDataSource(DataSource_select_project);
        chart->setCategoryField(QLatin1String(cut.field), QString::fromUtf8(cut.text));
        chart->addSeries(QStringLiteral("Количество"), QStringLiteral("ID_LIST_PROJECT_COMPANY"), views::Summary::Count);
        chart->setDiagramKind(views::DiagramKind::Pie);
        if (cut.sorted)
            chart->setCategoryOrder(views::CategoryOrder::Ascending);
    }

    // The frame works on this form's widgets, so they are handed over before the preset menu is
    // bound and before FormShow uses the frame. Search is its way back to ButtonSearchClick, which
    // alone knows how to build the two statements.
    Frame = new reports::TPeriodReportFrame(
        this, {7, QStringLiteral("Grid7"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [Проeкты]"),
               QStringLiteral("ReportLinkProcessGrid"), QStringLiteral("ReportLinkProcessChart")});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = DBGrid_PROGECTS;
    Frame->ChartGrid = ui->cxGrid2;
    Frame->LevelTree = ui->tv_levels;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->cxButton3);
    // The starting period is a single day, today, which the first search in FormShow uses.
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // Page 0 is the table and any other index counts as the chart page, so a further page would
    // need its own branch.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet1Show();
        else
            cxTabSheet2Show();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    // the report bar and the grid's menu
    QMenu* print = reports::NewPrintMenu(this);
    // The toolbar and the grid's context menu share the same QAction objects and print menu, so
    // enabling or disabling an action affects both places and one connection per action is enough.
    QToolBar* bar = ui->dxBarManager1Bar1;
    bar->addActions({ui->dxBarButtonOpenCard, ui->ToolButton1, ui->dxBarLargeButton2, ui->ToolButton37});
    reports::AddMenuToBar(bar, print);
    bar->addActions({ui->dxBarButton7, ui->dxBarButton4, ui->dxBarButton8});
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu->addActions({ui->dxBarButtonOpenCard, ui->ToolButton1, ui->dxBarLargeButton2, ui->ToolButton37});
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->dxBarButton7, ui->dxBarButton4, ui->dxBarButton8});
    reports::BindGridMenu(view, PopupMenu);
    reports::BuildChartBar(ui->dxBarManager1Bar2, ui->cxGrid2);
    const std::pair<QAction*, void (Tfrm_ReportProcess::*)()> commands[] = {
        {ui->dxBarButtonOpenCard, &Tfrm_ReportProcess::dxBarButtonOpenCardClick},
        {ui->ToolButton1, &Tfrm_ReportProcess::ToolButton1Click},
        {ui->dxBarLargeButton2, &Tfrm_ReportProcess::dxBarLargeButton2Click},
        {ui->ToolButton37, &Tfrm_ReportProcess::MSExcellxls1Click},
        {ui->dxBarButton7, &Tfrm_ReportProcess::dxBarButton7Click},
        {ui->dxBarButton4, &Tfrm_ReportProcess::dxBarButton4Click},
        {ui->dxBarButton8, &Tfrm_ReportProcess::dxBarButton8Click}};
    // The handler is copied through an init capture because a structured binding cannot be
    // captured by plain name before C++20.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportProcess::~Tfrm_ReportProcess()
{
    // The hook calls into this form and uses its members, so it is detached before they are
    // destroyed.
    ADOQuery_select_project->AfterOpen = nullptr;
    // The global may already refer to another instance, which must not be cleared.
    if (frm_ReportProcess == this)
        frm_ReportProcess = nullptr;
}

void Tfrm_ReportProcess::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A dialog can receive several show events, for example after being hidden, but the layout
    // restore and first search must run once per object.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportProcess::done(int Result)
{
    // Accepting, rejecting and closing the dialog all end in done(), so the layout is stored here,
    // before the dialog closes.
    FormCloseQuery();
    QDialog::done(Result);
}

// The order matters. Additional fields are registered before the layout is restored and the search
// runs, and the prime cost right is applied last, so that a stored layout cannot bring a forbidden
// column back.
void Tfrm_ReportProcess::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    ui->cxPageControl1->setCurrentIndex(0);
    Frame->AddCustomFields(
        3, QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Список проeктов] "));
    Frame->RestoreLayout();
    ButtonSearchClick();
    Frame->BindPrintLinks();
    // Called directly because setCurrentIndex(0) emits no signal when page 0 is already current,
    // and the tab handler would then not run.
    Frame->TableTabShown();
    // prime cost and income: hidden and out of the column chooser for a group that may
    // not see prime costs, else offered as the stored layout left them
    const bool hidden = DataModule1->GeneralRights.NotShowPrimeCost;
    for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1Column3", "DBGrid_PROGECTSDBBandedTableView1Column4"}) {
        grid::Column* c = DBGrid_PROGECTSDBBandedTableView1->columnByName(QLatin1String(name));
        if (hidden)
            c->setVisible(false);
        // Set in both cases: hiding a column alone would still let the user bring it back through
        // the column chooser.
        c->setCustomizable(!hidden);
    }
}

void Tfrm_ReportProcess::FormCloseQuery()
{
    // A form that was never shown has not restored its layout, so storing it would replace the
    // user's settings with the defaults. The second flag keeps the layout from being stored twice
    // by the same object.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

// The module's list text with the user's read filter and the chosen date in the period,
// for the projects and for their parameters; a failure is said and the grid shows what
// the queries hold.
void Tfrm_ReportProcess::ButtonSearchClick()
{
    // Commits text that is still being typed, so that date() returns what the user sees in the
    // box.
    ui->DateEdit1->interpretText();
    ui->DateEdit2->interpretText();
    // The filter must bring its own WHERE, since the date condition is appended with AND. The
    // fallback keeps this form: it gives " WHERE (1 = 0) AND (...)", a statement that returns no
    // rows.
    QString filter = DataModule1->ReadFilterOf(3);
    // no filter held: nothing may be read
    if (filter.trimmed().isEmpty())
        filter = QStringLiteral(" WHERE (1 = 0) ");
    const QString condition = DateCondition(ui->ComboBox_d_filld_progect->currentIndex());
    try {
        // The query is closed before its connection and text are replaced.
        ADOQuery_select_project->close();
        ADOQuery_select_project->setConnection(DataModule1->ADOConnection1);
        ADOQuery_select_project->setSql(
            MainWindowLink ? MainWindowLink->LoadModuleMainSql(3, ADOQuery_select_project) : QString());
        // The parameters statement has to be complete before the projects open, because their hook
        // opens this query at once.
        ADOQuery_SELECT_PROPERTIES->close();
        ADOQuery_SELECT_PROPERTIES->setConnection(DataModule1->ADOConnection1);
        ADOQuery_SELECT_PROPERTIES->setSql(PropertiesSql);
        // Both statements get the same filter and date condition, so the parameters belong to the
        // same projects as the list.
        ADOQuery_select_project->SQL() << filter << condition;
        // Sorts by the second column of the SELECT * result, so the order depends on the column
        // order of the parameters table.
        ADOQuery_SELECT_PROPERTIES->SQL() << filter << condition << QStringLiteral(" ORDER BY 2 ");
        // The period is bound after the condition is appended, as that is the text that brings in
        // DAT1 and DAT2, and for both queries before either is opened.
        for (ado::Query* q : {ADOQuery_select_project, ADOQuery_SELECT_PROPERTIES})
            reports::BindPeriod(q, ui->DateEdit1->date(), ui->DateEdit2->date());
        // Opening the projects normally opens the parameters through the hook as well. The check
        // below covers the case where it has not, without loading them a second time.
        ADOQuery_select_project->open();
        if (!ADOQuery_SELECT_PROPERTIES->active())
            ADOQuery_SELECT_PROPERTIES->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
    }
}

// Brings everything that depends on the project list up to date. The parameters are closed and
// reopened so that they are read again along with the projects.
void Tfrm_ReportProcess::ADOQuery_select_projectAfterOpen()
{
    TDataModule1* dm = DataModule1;
    ADOQuery_SELECT_PROPERTIES->close();
    ADOQuery_SELECT_PROPERTIES->open();
    // This query belongs to the data module, so it is closed before use to force a fresh read and
    // closed again afterwards; its connection is set only if it has none.
    ado::Query* final = dm->ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS;
    final->close();
    if (!final->connection())
        final->setConnection(dm->ADOConnection1);
    final->open();
    // Zero stands for no final status. With statuses 3 and 5 and a final status of 5, rows with 5
    // stay plain and rows with 3 are tinted; with 0, both are tinted.
    dm->FinalProjectStateId = final->isEmpty() ? 0 : final->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).asInteger();
    final->close();
    // The notice comes with every opening of the projects, so it repeats at each search until a
    // final status is marked.
    if (dm->FinalProjectStateId == 0)
        dm->ShowInfoMessage(NoFinalStatusText);
    // The status list is reopened so that new or renamed statuses show up, and it must be open
    // before the lookup column turns the codes into names.
    dm->ADOQuery_SELECT_PRIZNAK_PROCESS->close();
    dm->ADOQuery_SELECT_PRIZNAK_PROCESS->open();
    if (MainWindowLink)
        MainWindowLink->FillLookupColumns(DBGrid_PROGECTSDBBandedTableView1,
                                          {{"DBGrid_PROGECTSDBBandedTableView1PRIZNAK_PROJECT1",
                                            dm->ADOQuery_SELECT_PRIZNAK_PROCESS, "ID_PRIZNAK_PROJECT",
                                            "PRIZNAK_PROJECT"}});
}

void Tfrm_ReportProcess::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportProcess::cxTabSheet1Show() { Frame->TableTabShown(); }

void Tfrm_ReportProcess::cxTabSheet2Show() { Frame->ChartTabShown(); }

void Tfrm_ReportProcess::tv_levelsClick() { Frame->LevelClicked(); }

void Tfrm_ReportProcess::dxBarButtonOpenCardClick()
{
    // Without a current row there is no project ID to read, so the command does nothing on a
    // closed or empty list.
    if (!ADOQuery_select_project->active() || ADOQuery_select_project->isEmpty())
        return;
    DataModule1->OpenProjectCard(
        ADOQuery_select_project->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(),
        ADOQuery_select_project, true, DBGrid_PROGECTSDBBandedTableView1);
}

// Reached from the toolbar, the context menu and a double click on the counterparty column.
void Tfrm_ReportProcess::ToolButton1Click() { Frame->OpenCounterparty(DataSource_select_project); }

void Tfrm_ReportProcess::dxBarLargeButton2Click() { Frame->ChooseColumns(); }

void Tfrm_ReportProcess::MSExcellxls1Click()
{
    // The check makes a direct call obey the action's state too; a disabled action does not emit
    // triggered by itself.
    if (ui->ToolButton37->isEnabled())
        Frame->Export();
}

void Tfrm_ReportProcess::dxBarButton7Click() { Frame->CollapseAll(); }

void Tfrm_ReportProcess::dxBarButton4Click() { Frame->ExpandAll(); }

void Tfrm_ReportProcess::dxBarButton8Click()
{
    // Passes the project query with its key field, the same one that ties the parameters to a
    // project. If the query is reopened, its hook reloads the parameters and statuses just as
    // after a search.
    Frame->Refresh(ADOQuery_select_project, QStringLiteral("ID_LIST_PROJECT_COMPANY"));
}
