/*
 * Shows how many tasks fall to each responsible person, task status and task type over a period,
 * as a table and as three charts. Both views read the same ADOQuery1 through DataSource1, so one
 * search refreshes them together. The query gets its connection here but not its SQL text, which
 * has to be set before a search. TPeriodReportFrame holds pointers to the window's widgets and
 * carries out the tab, level, export and grouping commands, calling back into ButtonSearchClick
 * when it needs a search. The opener may hand over a period with rows already loaded, so the first
 * show starts no search of its own.
 */
#include "Tfrm_ReportDay.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportDay.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QMenu>
#include <QTableView>

Tfrm_ReportDay* frm_ReportDay = nullptr;

// The order of the steps matters: the widgets come first, then the query and its data source, then
// the grid and charts bound to them, and last the frame and menus, which take pointers to all of
// these.
Tfrm_ReportDay::Tfrm_ReportDay(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportDay>())
{
    ui->setupUi(this);
    // Without a data module the query is created with a null connection, so the constructor itself
    // does not depend on DataModule1.
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    cxGrid1 = new grid::Grid(ui->cxTabSheet1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->tableLayout->addWidget(cxGrid1);
    auto* view = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1 = view;
    view->setDataSource(DataSource1);
    view->setEditing(false);
    view->setGroupByBox(true);
    // Each entry gives the column's object name, field, caption and width. The object names are
    // looked up again below for C and ID, so renaming one here means changing that lookup as well.
    const std::tuple<const char*, const char*, const char*, int> columns[] = {
        {"cxGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 220},
        {"cxGrid1DBTableView1DISCRIPTION_PRIZNAK_CONTACT", "DISCRIPTION_PRIZNAK_CONTACT", "Статус задачи", 200},
        {"cxGrid1DBTableView1DISCRIPTION_VID_CONTCT", "DISCRIPTION_VID_CONTCT", "Тип задачи", 200},
        {"cxGrid1DBTableView1C", "C", "Кол-во", 80},
        {"cxGrid1DBTableView1ID", "ID", "", 60}};
    for (const auto& [name, field, caption, width] : columns) {
        grid::Column* c = view->addColumn(QLatin1String(name));
        c->setFieldName(QLatin1String(field));
        c->setCaption(QString::fromUtf8(caption));
        c->setWidth(width);
    }
    view->columnByName(QStringLiteral("cxGrid1DBTableView1C"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The ID column has an empty caption, so this alternate one gives it a readable name.
    view->columnByName(QStringLiteral("cxGrid1DBTableView1ID"))->setAlternateCaption(QStringLiteral("Код"));

    // the three cuts, each the number of tasks summed over C
    const std::tuple<const char*, const char*, const char*, bool> levels[] = {
        {"Ответственный", "cxGrid2ChartView1", "MANAGER_NAME", true},
        {"Тип задачи", "cxGrid2ChartView2", "DISCRIPTION_VID_CONTCT", true},
        {"Статус задачи", "cxGrid2ChartView3", "DISCRIPTION_PRIZNAK_CONTACT", false}};
    // Each level groups the same rows by one field and adds up C. If a person has two rows, one
    // per task type, with C of 3 and 5, the chart by person shows a single value of 8.
    for (const auto& [caption, name, field, sorted] : levels) {
        views::ChartView* chart = ui->cxGrid2->addLevel(QString::fromUtf8(caption), QLatin1String(name));
        chart->setDataSource(DataSource1);
        chart->setCategoryField(QLatin1String(field), QString::fromUtf8(caption));
        chart->addSeries(QStringLiteral("Количество контактов"), QStringLiteral("C"), views::Summary::Sum);
        // Persons and types are put in ascending order; the status chart keeps the view's default
        // order.
        if (sorted)
            chart->setCategoryOrder(views::CategoryOrder::Ascending);
    }

    // The frame is created only after the grid and charts exist, and its pointers are filled in
    // before the preset menu is bound and any signal can reach it.
    Frame = new reports::TPeriodReportFrame(
        this, {0, QString(), QStringLiteral("ReportDay.xlsx"), QString(), QStringLiteral("ReportLinkDayGrid"),
               QStringLiteral("ReportLinkDayChart")});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = view;
    Frame->TableGrid = cxGrid1;
    Frame->ChartGrid = ui->cxGrid2;
    Frame->LevelTree = ui->tv_levels;
    // The frame starts a search through this callback, so presets and the search button share one
    // way of binding the period.
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->ButtonPeriod);
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // Page 0 is the table and any other page is treated as the charts; a third page would need its
    // own branch. The signal is emitted only when the index changes.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet1Show();
        else
            cxTabSheet2Show();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    // the table's bar: print, export, the groups, reload; its menu in another order
    auto* print = new QMenu(QStringLiteral("Печать"), this);
    print->setObjectName(QStringLiteral("dxBarSubItemPrint"));
    auto* chartPrint = new QMenu(QStringLiteral("Печать"), this);
    chartPrint->setObjectName(QStringLiteral("dxBarSubItemChartPrint"));
    auto* chartExport = new QMenu(QStringLiteral("Экспорт"), this);
    chartExport->setObjectName(QStringLiteral("dxBarSubItemChartExport"));
    // The shared print actions exist only if frm_PrintUtils was created before this window.
    // Otherwise the menus are still built and attached, but stay empty.
    if (frm_PrintUtils) {
        print->addActions({frm_PrintUtils->actPrint, frm_PrintUtils->actPreview, frm_PrintUtils->actPageSetup});
        // Both print menus hold the same QAction objects, so disabling one of them shows in both
        // places.
        chartPrint->addActions(print->actions());
        chartExport->addAction(frm_PrintUtils->actCopyChartToClipboard);
        QMenu* pictures = chartExport->addMenu(QStringLiteral("Экспорт в формат картинки"));
        pictures->addActions({frm_PrintUtils->actExportChartToJpeg, frm_PrintUtils->actExportChartToPng,
                              frm_PrintUtils->actExportChartToBitmap});
        chartExport->addAction(frm_PrintUtils->actExportChartToHtml);
    }
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print);
    ui->dxBarManager1Bar1->addActions({ui->ToolButton37, ui->dxBarButton3, ui->dxBarButton4, ui->dxBarButton5});
    reports::AddMenuToBar(ui->dxBarManager1Bar2, chartPrint);
    reports::AddMenuToBar(ui->dxBarManager1Bar2, chartExport);
    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenuGrid->addActions({ui->dxBarButton5, ui->ToolButton37, ui->dxBarButton3, ui->dxBarButton4});
    // The bar and the context menu share this one QMenu, so an action added to it appears in both.
    PopupMenuGrid->addMenu(print);
    PopupMenuChart = new QMenu(this);
    PopupMenuChart->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    PopupMenuChart->addMenu(chartPrint);
    PopupMenuChart->addMenu(chartExport);
    for (views::ChartView* chart : ui->cxGrid2->views())
        chart->setContextMenu(PopupMenuChart);
    QTableView* table = view->tableWidget();
    // Qt emits customContextMenuRequested only under this policy; with the default one the menu
    // would not open.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& pos) { PopupMenuGrid->popup(table->mapToGlobal(pos)); });
    const std::pair<QAction*, void (Tfrm_ReportDay::*)()> commands[] = {
        {ui->ToolButton37, &Tfrm_ReportDay::MSExcellxls1Click},
        {ui->dxBarButton3, &Tfrm_ReportDay::dxBarButton3Click},
        {ui->dxBarButton4, &Tfrm_ReportDay::dxBarButton4Click},
        {ui->dxBarButton5, &Tfrm_ReportDay::dxBarButton5Click}};
    // The init-capture copies the member pointer into the lambda, which is needed because the loop
    // variable is gone by the time the action fires.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportDay::~Tfrm_ReportDay()
{
    // Only the registered window clears the global pointer; another instance leaves it as it is.
    if (frm_ReportDay == this)
        frm_ReportDay = nullptr;
}

void Tfrm_ReportDay::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Later shows skip FormShow, so the chosen tab and the loaded rows survive hiding and showing
    // the window again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The period the opener handed stays: the rows it opened are those of that period.
void Tfrm_ReportDay::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    // If the first page is already current, this emits no signal and cxTabSheet1Show does not run,
    // which is why TableTabShown is called directly at the end.
    ui->cxPageControl1->setCurrentIndex(0);
    // saving the report is a right of the group
    ui->ToolButton37->setEnabled(DataModule1->GeneralRights.ReportSave);
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

// Takes the dates from the edits at the moment of the call. The query is closed first so that the
// new period is bound before the rows are fetched again.
void Tfrm_ReportDay::ButtonSearchClick()
{
    ADOQuery1->close();
    reports::BindPeriod(ADOQuery1, ui->DateEdit1->date(), ui->DateEdit2->date());
    ADOQuery1->open();
}

void Tfrm_ReportDay::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportDay::cxTabSheet1Show() { Frame->TableTabShown(); }

void Tfrm_ReportDay::cxTabSheet2Show() { Frame->ChartTabShown(); }

void Tfrm_ReportDay::tv_levelsClick() { Frame->LevelClicked(); }

// The button's state carries the save right set in FormShow. Checking it here keeps the right in
// force when the method is called directly and not through the action.
void Tfrm_ReportDay::MSExcellxls1Click()
{
    if (ui->ToolButton37->isEnabled())
        Frame->Export();
}

void Tfrm_ReportDay::dxBarButton3Click() { Frame->CollapseAll(); }

void Tfrm_ReportDay::dxBarButton4Click() { Frame->ExpandAll(); }

// Reopened for the period of the last search, on the row of the same user, state and
// type (the key of a row is made anew by every run).
void Tfrm_ReportDay::dxBarButton5Click()
{
    // A query that is not open has no previous search to repeat, so the command does nothing.
    if (!ADOQuery1->active())
        return;
    const QStringList keys{QStringLiteral("MANAGER_NAME"), QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT"),
                           QStringLiteral("DISCRIPTION_VID_CONTCT")};
    QVariantList values;
    // The key values must be read before close(), while the current row still exists; an empty
    // result has no row to return to.
    const bool any = !ADOQuery1->isEmpty();
    if (any)
        for (const QString& key : keys)
            values << ADOQuery1->fieldByName(key).value();
    // BindPeriod is deliberately not called. If the search was for March and the edits now say
    // April, this still reloads March.
    ADOQuery1->close();
    ADOQuery1->open();
    // The result is not checked: the row may have vanished since the last run, and that is not
    // treated as an error.
    if (any)
        ADOQuery1->locate(keys, values);
}
