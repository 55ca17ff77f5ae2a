// The sub-pages of the list pages and their chart tabs: the boxes of the search bar
// that switch between list, scheduler, files and chart, the rules that run when the
// counterparties, deals and finance pages change sub-page, the chart grids with one
// chart per cut of the list, their level trees, and the chart the shared printer
// exports while a chart tab is shown.
#include "EventHook.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include "views/menu/MenuBox.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using views::DiagramKind;
using views::Summary;

// one cut of a list: the level's caption, its chart view, the field its categories
// group by, the series (caption, field, count or sum) and the diagram
struct Level {
    const char* caption;
    const char* category;
    const char* seriesCaption;
    const char* field;
    Summary summary;
    DiagramKind kind;
};

const std::vector<Level>& levelsOf(int page)
{
    constexpr Summary Count = Summary::Count;
    constexpr Summary Sum = Summary::Sum;
    constexpr DiagramKind Column = DiagramKind::Column;
    constexpr DiagramKind Bar = DiagramKind::Bar;
    constexpr DiagramKind Pie = DiagramKind::Pie;
    static const std::vector<Level> levels[6] = {
        // counterparties
        {{"Тип контрагента", "DISCRIPTION", "Кол-во", "ID_COMPANY", Count, Column},
         {"Статус контрагента", "STATUS_COMPANY", "Кол-во", "ID_COMPANY", Count, Column},
         {"Страна", "COUNTRY_COMPANY", "Кол-во", "ID_COMPANY", Count, Column},
         {"Город", "CITY", "Кол-во", "ID_COMPANY", Count, Column},
         {"Отдел", "DISCRIPT_GROUP_COMPANY", "Кол-во", "ID_COMPANY", Count, Column},
         {"Ответственный", "MANAGER_NAME", "Кол-во", "ID_COMPANY", Count, Column},
         {"Источник", "INFORM_IN_COMPANY", "Кол-во", "ID_COMPANY", Count, Column},
         {"Род деятельности", "ROD_DEYATEL", "Кол-во", "ID_COMPANY", Count, Column},
         {"Форма", "FORM_SOBST_COMPANY", "Кол-во", "ID_COMPANY", Count, Column},
         {"Регион", "REGION", "Кол-во", "ID_COMPANY", Count, Column},
         {"Категория контрагента", "CATEGORY", "Кол-во", "ID_COMPANY", Count, Column}},
        // tasks
        {{"Ответственный", "MANAGER_NAME", "Количество контактов", "ID_CONTACT", Count, Column},
         {"Тип задачи", "DISCRIPTION_VID_CONTCT", "Количество контактов", "ID_CONTACT", Count, Column},
         {"Статус задачи", "DISCRIPTION_PRIZNAK_CONTACT", "Количество контактов", "ID_CONTACT", Count, Column},
         {"Контрагент", "COMPANY_NAME", "Количество контактов", "ID_CONTACT", Count, Column},
         {"Отдел", "DISCRIPT_GROUP_COMPANY", "Количество контактов", "ID_CONTACT", Count, Column},
         {"Дата задачи", "DateContact", "Количество контактов", "ID_CONTACT", Count, Column},
         {"День недели", "dn", "Количество контактов", "ID_CONTACT", Count, DiagramKind::Line}},
        // deals
        {{"Ответственный", "MANAGER_NAME", "Количество", "ID_DEAL", Count, Bar},
         {"Тип сделки", "TYPE_DEAL", "Количество", "ID_DEAL", Count, Bar},
         {"Статус сделки", "STATUS_DEAL", "Количество", "ID_DEAL", Count, Bar},
         {"Отдел", "DISCRIPT_GROUP_COMPANY", "Количество", "ID_DEAL", Count, Bar},
         {"Дата начала", "DATE_START", "Количество", "ID_DEAL", Count, Bar},
         {"Дата завершения", "DATE_FINISH", "Количество", "ID_DEAL", Count, Bar},
         {"Город контрагента", "COMPANY_CITY", "Количество", "ID_DEAL", Count, Bar},
         {"Тип контрагента", "COMPANY_TYPE", "Количество", "ID_DEAL", Count, Bar},
         {"Статус контрагента", "COMPANY_STATE", "Количество", "ID_DEAL", Count, Bar},
         {"Категория контрагента", "COMPANY_CATEGORY", "Количество", "ID_DEAL", Count, Bar},
         {"Сумма по типам", "TYPE_DEAL", "Сумма", "SUMMA", Sum, Bar},
         {"Сумма по ответственным", "MANAGER_NAME", "Сумма", "SUMMA", Sum, Bar}},
        // projects
        {{"Ответственный", "MANAGER_NAME_VED", "Количество", "ID_LIST_PROJECT_COMPANY", Count, Pie},
         {"Тип проекта", "NAME_PROJECT", "Количество", "ID_LIST_PROJECT_COMPANY", Count, Pie},
         {"Статус проекта", "PRIZNAK_PROJECT", "Количество", "ID_CONTACT", Count, Pie},
         {"Контрагент", "COMPANY_NAME", "Количество", "ID_LIST_PROJECT_COMPANY", Count, Pie}},
        // documents
        {{"Ответственный", "MANAGER_NAME_EXE", "Количество", "ID_CONTACT", Count, Column},
         {"Тип документа", "TIP_DOCUMENT", "Количество", "ID_CONTACT", Count, Column},
         {"Статус документа", "PRIZNAK_DOCUMENT", "Количество", "ID_DOC", Count, Column},
         {"Контрагент", "COMPANY_NAME", "Количество", "ID_DOC", Count, Column},
         {"Отдел", "DISCRIPT_GROUP_COMPANY", "Количество", "ID_DOC", Count, Column}},
        // finance
        {{"Направление средств", "NAPR_MONY", "Сумма", "SUM_RUB", Sum, Column},
         {"Ответственный", "MANAGER_NAME", "Сумма", "SUMM_RESULT_RUB", Sum, Pie},
         {"Форма оплаты", "DISCRIPTION", "Сумма", "SUMM_RESULT_RUB", Sum, Pie},
         {"Признак оплаты", "DISCRIPTION_SUB_MANY", "Сумма", "SUMM_RESULT_RUB", Sum, Pie},
         {"Отдел", "DISCRIPT_GROUP_COMPANY", "Сумма", "SUMM_RESULT_RUB", Sum, Column},
         {"Дата", "date_money", "Сумма", "SUMM_RESULT_RUB", Sum, Column},
         {"Месяц", "month", "Сумма", "SUMM_RESULT_RUB", Sum, Column},
         {"Контрагент", "COMPANY_NAME", "Сумма", "SUMM_RESULT_RUB", Sum, Column},
         {"Счет", "NAME_SCHET", "Сумма", "SUMM_RESULT_RUB", Sum, Pie},
         {"Статья", "STAT_NAME_MONY", "Сумма", "SUMM_RESULT_RUB", Sum, Pie},
         {"Агент", "AGENT_NAME", "Сумма", "SUMM_RESULT_RUB", Sum, Pie},
         {"Страна", "COUNTRY_COMPANY", "Сумма", "SUMM_RESULT_RUB", Sum, Bar},
         {"Регион", "REGION", "Сумма", "SUMM_RESULT_RUB", Sum, Bar},
         {"Город", "CITY", "Сумма", "SUMM_RESULT_RUB", Sum, Bar}}};
    return levels[page];
}

// the object names of the chart views of a page's levels: <prefix><level + 1>
const char* const ViewPrefix[6] = {"GridForChartCompanysView", "cxGrid2DBChartView", "cxGridDealChartView",
                                   "cxGridDBChartView", "GridChartDocView", "GridChartFinView"};

// how many views of the page's chart the list sub-page unbinds (the deals' last view
// stays bound to its list)
const int UnboundOnList[6] = {11, 0, 11, 0, 0, 14};

} // namespace

Tfrm_MainWindow::TChartTab Tfrm_MainWindow::ChartTab(int Page) const
{
    switch (Page) {
    case 0:
        return {ui->TabSheetChartCompanys, ui->GridForChartCompanys, ui->tv_levels, DataSource1,
                QStringLiteral("ReportLinkFullClientsChart")};
    case 1:
        return {ui->TabSheetChartTask, ui->GridForChartTask, ui->tv_levels_task, DataSource_plan,
                QStringLiteral("ReportLinkZvonVstrChart")};
    case 2:
        return {ui->TabSheetChartDeal, ui->cxGridDealChart, ui->TreeViewLevelsDeals, DataSource_Deal,
                QStringLiteral("ReportLinkDealChart")};
    case 3:
        return {ui->TabSheetChartProject, ui->cxGridCharProcess, ui->TreeViewLevelsProcess, DataSource_select_project,
                QStringLiteral("ReportLinkProcessChart")};
    case 4:
        return {ui->TabSheetChartDoc, ui->GridChartDoc, ui->TreeViewLevelsDoc, DataSource_LIST_DOCUMENTS,
                QStringLiteral("ReportLinkDocumentChart")};
    case 5:
        return {ui->TabSheetChartFin, ui->GridChartFin, ui->TreeViewLevelsFin, DataSource_LIST_MONY,
                QStringLiteral("ReportLinkPlatiChart")};
    default:
        return {};
    }
}

void Tfrm_MainWindow::BuildChartTabs()
{
    // the levels: one chart view per cut, the diagram selector on, the first two levels
    // in ascending order; a list without the category field gives an empty chart
    for (int page = 0; page < 6; ++page) {
        const TChartTab tab = ChartTab(page);
        const std::vector<Level>& levels = levelsOf(page);
        for (size_t i = 0; i < levels.size(); ++i) {
            const Level& l = levels[i];
            views::ChartView* view = tab.grid->addLevel(
                QString::fromUtf8(l.caption), QLatin1String(ViewPrefix[page]) + QString::number(int(i) + 1));
            view->setCategoryField(QLatin1String(l.category));
            view->setCategoryFieldRequired(true);
            view->addSeries(QString::fromUtf8(l.seriesCaption), QLatin1String(l.field), l.summary);
            view->setDiagramKind(l.kind);
            view->setToolboxVisible(true);
            if (i < 2)
                view->setCategoryOrder(views::CategoryOrder::Ascending);
        }
    }
    // "Сумма по ответственным" of the deals follows its list from the start
    ui->cxGridDealChart->levelView(11)->setDataSource(DataSource_Deal);

    // a chart tab shown binds its views; a level tree clicked activates its level
    auto* shown = new TEventHook(this, [this](QObject* watched, QEvent* event) {
        if (event->type() != QEvent::Show)
            return;
        for (int page = 0; page < 6; ++page)
            if (ChartTab(page).sheet == watched)
                ShowChartTab(page);
    });
    m_chartTabHook = shown;
    using Handler = void (Tfrm_MainWindow::*)();
    const Handler treeClicks[6] = {&Tfrm_MainWindow::tv_levelsClick,          &Tfrm_MainWindow::tv_levels_taskClick,
                                   &Tfrm_MainWindow::TreeViewLevelsDealsClick, &Tfrm_MainWindow::TreeViewLevelsProcessClick,
                                   &Tfrm_MainWindow::TreeViewLevelsDocClick,   &Tfrm_MainWindow::TreeViewLevelsFinClick};
    for (int page = 0; page < 6; ++page) {
        const TChartTab tab = ChartTab(page);
        shown->Watch(tab.sheet);
        const Handler click = treeClicks[page];
        connect(tab.tree, &QTreeWidget::itemClicked, this, [this, click] { (this->*click)(); });
        connect(tab.tree, &QTreeWidget::itemActivated, this, [this, click] { (this->*click)(); });
    }

    // the sub-page boxes of the search bars
    const std::tuple<views::MenuBox*, QTabWidget*, int> boxes[] = {
        {ui->box_menu_tab1, ui->PageControlSubCompanys, 0}, {ui->box_menu_chart1, ui->PageControlSubCompanys, 1},
        {ui->box_menu_tab2, ui->PageControl_contacts, 0},   {ui->box_menu_chart2, ui->PageControl_contacts, 2},
        {ui->box_menu_chartCalendar, ui->PageControl_contacts, 1},
        {ui->box_menu_tab3, ui->PageControlSubDeals, 0},    {ui->box_menu_chart3, ui->PageControlSubDeals, 1},
        {ui->box_menu_tab4, ui->PageControl_progects, 0},   {ui->box_menu_chart4, ui->PageControl_progects, 2},
        {ui->box_menu_tab5, ui->PageControl_documents, 0},  {ui->box_menu_tab_file, ui->PageControl_documents, 0},
        {ui->box_menu_chart5, ui->PageControl_documents, 2}, {ui->box_menu_chartFile, ui->PageControl_documents, 1},
        {ui->box_menu_tab6, ui->PageControlSubFin, 0},      {ui->box_menu_chart6, ui->PageControlSubFin, 1}};
    for (const auto& [box, pages, index] : boxes)
        connect(box, &QAbstractButton::clicked, pages, [pages = pages, index = index] { pages->setCurrentIndex(index); });
    connect(ui->PageControlSubCompanys, &QTabWidget::currentChanged, this, [this] { PageControlSubCompanysChange(); });
    connect(ui->PageControlSubDeals, &QTabWidget::currentChanged, this, [this] { PageControlSubDealsChange(); });
    connect(ui->PageControlSubFin, &QTabWidget::currentChanged, this, [this] { PageControlSubFinChange(); });

    // the search boxes run their page's list
    const std::pair<views::MenuBox*, Handler> searches[] = {
        {ui->box_menu_search2, &Tfrm_MainWindow::suiButton1Click},
        {ui->box_menu_search3, &Tfrm_MainWindow::cxButtonShowDealFromPeriodClick},
        {ui->box_menu_search4, &Tfrm_MainWindow::cxButtonShowProjectFromPeriodClick},
        {ui->box_menu_search4_1, &Tfrm_MainWindow::cxButtonShowProjectStepsFromPeriodClick},
        {ui->box_menu_search5, &Tfrm_MainWindow::Button_list_docsClick},
        {ui->box_menu_search5_1, &Tfrm_MainWindow::Button_list_attach_fileClick},
        {ui->box_menu_search6, &Tfrm_MainWindow::Button_list_monyClick},
        {ui->box_menu_search8, &Tfrm_MainWindow::Button_list_sending_emailsClick}};
    for (const auto& [box, handler] : searches)
        connect(box, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });

    // the mouse over the first charts of the counterparties and of the tasks closes the tile panel
    for (views::ChartView* view : {ui->GridForChartCompanys->levelView(0), ui->GridForChartCompanys->levelView(10),
                                   ui->GridForChartTask->levelView(0)})
        connect(view, &views::ChartView::mouseMoved, this, [this] { HideFilterPanel(); });
}

// --- chart tabs and level trees ---

void Tfrm_MainWindow::ShowChartTab(int Page)
{
    const TChartTab tab = ChartTab(Page);
    tab.grid->fillLevelTree(tab.tree);
    for (views::ChartView* view : tab.grid->views())
        if (view->dataSource() != tab.source)
            view->setDataSource(tab.source);
    SetPrintChartView(tab.printLink, tab.grid->focusedView());
}

void Tfrm_MainWindow::LevelTreeClick(int Page)
{
    const TChartTab tab = ChartTab(Page);
    if (views::ChartView* view = tab.grid->activateFromTree(tab.tree))
        SetPrintChartView(QString(), view);
}

// The shared printer (the print holder's window, frm_PrintUtils) takes the chart
// through its properties: the holder's "ChartView" names the chart that the chart
// export commands save or copy, and its component dxComponentPrinter's "CurrentLink"
// names the link component it prints. Without the holder nothing is set.
void Tfrm_MainWindow::SetPrintChartView(const QString& Link, QWidget* View)
{
    QDialog* printUtils = WindowGlobal(QStringLiteral("Tfrm_PrintUtils"));
    if (!printUtils)
        return;
    if (!Link.isEmpty()) {
        QObject* printer = FindComponent(printUtils, QStringLiteral("dxComponentPrinter"));
        QObject* link = FindComponent(printUtils, Link);
        if (printer && link)
            printer->setProperty("CurrentLink", QVariant::fromValue<QObject*>(link));
    }
    printUtils->setProperty("ChartView", QVariant::fromValue<QObject*>(View));
}

void Tfrm_MainWindow::TabSheetChartCompanysShow() { ShowChartTab(0); }
void Tfrm_MainWindow::TabSheetChartTaskShow() { ShowChartTab(1); }
void Tfrm_MainWindow::TabSheetChartDealShow() { ShowChartTab(2); }
void Tfrm_MainWindow::TabSheetChartProjectShow() { ShowChartTab(3); }
void Tfrm_MainWindow::TabSheetChartDocShow() { ShowChartTab(4); }
void Tfrm_MainWindow::TabSheetChartFinShow() { ShowChartTab(5); }
void Tfrm_MainWindow::tv_levelsClick() { LevelTreeClick(0); }
void Tfrm_MainWindow::tv_levels_taskClick() { LevelTreeClick(1); }
void Tfrm_MainWindow::TreeViewLevelsDealsClick() { LevelTreeClick(2); }
void Tfrm_MainWindow::TreeViewLevelsProcessClick() { LevelTreeClick(3); }
void Tfrm_MainWindow::TreeViewLevelsDocClick() { LevelTreeClick(4); }
void Tfrm_MainWindow::TreeViewLevelsFinClick() { LevelTreeClick(5); }

// --- the sub-page change rules ---

void Tfrm_MainWindow::SubPageChanged(int Page, QTabWidget* SubPages, QWidget* ListBox, QWidget* ChartBox)
{
    const bool list = SubPages->currentIndex() == 0;
    if (list) {
        // the charts let go of the list while it is edited and reloaded
        const QList<views::ChartView*> charts = ChartTab(Page).grid->views();
        for (int i = 0; i < UnboundOnList[Page] && i < charts.size(); ++i)
            charts[i]->setDataSource(nullptr);
    }
    // the bar offers the way to the other sub-page only
    ListBox->setFixedWidth(list ? 0 : 112);
    ChartBox->setFixedWidth(list ? 112 : 0);
}

void Tfrm_MainWindow::PageControlSubCompanysChange()
{
    SubPageChanged(0, ui->PageControlSubCompanys, ui->box_menu_tab1, ui->box_menu_chart1);
    const bool list = ui->PageControlSubCompanys->currentIndex() == 0;
    ui->suiComboBox1->setVisible(list);
    ui->suiEdit1->setVisible(list);
}

void Tfrm_MainWindow::PageControlSubDealsChange()
{
    SubPageChanged(2, ui->PageControlSubDeals, ui->box_menu_tab3, ui->box_menu_chart3);
    HideFilterPanel();
}

void Tfrm_MainWindow::PageControlSubFinChange()
{
    SubPageChanged(5, ui->PageControlSubFin, ui->box_menu_tab6, ui->box_menu_chart6);
    HideFilterPanel();
}
