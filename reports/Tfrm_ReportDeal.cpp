/*
 * Builds the deal report window: one query feeds both the grid and the chart cuts. The constructor
 * only wires things up; the first show restores the stored layout and runs the search.
 * ButtonSearchClick joins the SQL text, binds the dates and opens ADOQuery_Deal, whose opened
 * signal then refills the lookups of the type and status columns. Commands from the bar, the popup
 * menu and double-clicks act on that query's current row or go through Frame, which holds the
 * shared period, layout, print and export work. Closing stores the layout once.
 */
#include "Tfrm_ReportDeal.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportDeal.h"
#include "views/ChartGrid.h"
#include <QMenu>

// The destructor clears this only while it still points at the window being destroyed.
Tfrm_ReportDeal* frm_ReportDeal = nullptr;

// A number outside 1 to 3 gives an invalid QColor, which the drawing code tests with isValid: 2
// gives the green (0, 107, 0), while 7 leaves the cell's background alone.
QColor Tfrm_ReportDeal::StatusColour(int Status)
{
    switch (Status) {
    case 1: return QColor(81, 114, 174);
    case 2: return QColor(0, 107, 0);
    case 3: return QColor(179, 33, 16);
    default: return {};
    }
}

Tfrm_ReportDeal::Tfrm_ReportDeal(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportDeal>())
{
    ui->setupUi(this);
    // DataSource_Deal is filled in by this call and DBGridDeal by the next one, so the query has
    // to be made before the grid, and both before the cuts and Frame that use them.
    ADOQuery_Deal = reports::NewReportQuery(this, "ADOQuery_Deal", DataSource_Deal, "DataSource_Deal", false);
    // Connected before any search can run, so the lookups follow the first opening as well as
    // later ones.
    connect(ADOQuery_Deal, &ado::DataSet::opened, this, [this] { ADOQuery_DealAfterOpen(); });

    auto* view = reports::NewReportGrid(ui->cxTabSheetTable, ui->tableLayout, DBGridDeal, QStringLiteral("DBGridDeal"),
                                        QStringLiteral("DBGridDealDBBandedTableView"), DataSource_Deal);
    DBGridDealDBBandedTableView = view;
    // Each entry gives column name, field, caption and width. The name is the key for columnByName
    // below and for the lookups in ADOQuery_DealAfterOpen, so a renamed column must be renamed
    // there too.
    reports::AddColumns(view, {{"DBGridDealID_CH", "ID_CH", "Отметить", 60},
                               {"DBGridDealID_DEAL", "ID_DEAL", "Код сделки", 80},
                               {"DBGridDealID_TYPE_DEAL", "ID_TYPE_DEAL", "Сделка", 150},
                               {"DBGridDealDATE_START", "DATE_START", "Начало", 90},
                               {"DBGridDealDATE_FINISH", "DATE_FINISH", "Завершение", 90},
                               {"DBGridDealCHANCE", "CHANCE", "Вероятность %", 90},
                               {"DBGridDealSUMMA", "SUMMA", "Сумма", 100},
                               {"DBGridDealCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 200},
                               {"DBGridDealID_STATUS_DEAL", "ID_STATUS_DEAL", "Статус", 110},
                               {"DBGridDealMANAGER_NAME", "MANAGER_NAME", "Ответственный", 140},
                               {"DBGridDealMANAGER_NAME_ADD", "MANAGER_NAME_ADD", "Добавил", 140},
                               {"DBGridDealID_COMPANY", "ID_COMPANY", "Код контрагента", 90},
                               {"DBGridDealNOTE", "NOTE", "Примечания", 220}});
    grid::EditorProperties mark = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    // The mark is for display only; the report does not let the user tick it.
    mark.readOnly = true;
    view->columnByName(QStringLiteral("DBGridDealID_CH"))->setEditor(mark);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    view->columnByName(QStringLiteral("DBGridDealDATE_START"))->setEditor(date);
    view->columnByName(QStringLiteral("DBGridDealDATE_FINISH"))->setEditor(date);
    view->columnByName(QStringLiteral("DBGridDealNOTE"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    view->columnByName(QStringLiteral("DBGridDealCHANCE"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reports::ShowAsMoney(view->columnByName(QStringLiteral("DBGridDealSUMMA")));

    // the status cell in its colour with white text, unless it holds the focus
    grid::Column* status = view->columnByName(QStringLiteral("DBGridDealID_STATUS_DEAL"));
    view->OnCustomDrawCell = [status](grid::TableView* v, grid::TableView::CellDraw& cell) {
        // The focused cell is left to the grid's own drawing, so the selection stays visible on
        // it.
        if (cell.column != status || cell.focused)
            return;
        // This runs while the grid paints, and Qt does not support exceptions leaving an event
        // handler; a failing cell simply keeps its usual look.
        try {
            // The colour needs the status number held in the record, not the status text that the
            // lookup supplies for it.
            const QVariant value = v->value(cell.record, status);
            if (value.isNull() || !value.isValid())
                return;
            const QColor colour = StatusColour(value.toInt());
            if (colour.isValid())
                cell.background = colour;
            cell.text = QColor(255, 255, 255);
        } catch (const std::exception&) {
        }
    };
    // the counterparty column opens the counterparty, any other the deal
    grid::Column* company = view->columnByName(QStringLiteral("DBGridDealCOMPANY_NAME"));
    view->OnCellDblClick = [this, company](grid::TableView*, int, grid::Column* column, bool& handled) {
        // Set before the choice, so the grid takes the double-click as dealt with whichever card
        // is opened.
        handled = true;
        if (column == company)
            dxBarButtonOpenCompanyCardClick();
        else
            dxBarButtonOpenCardClick();
    };

    // These ten cuts count deals by ID_DEAL; the two added after them sum SUMMA instead, so a deal
    // without an amount still counts here.
    reports::AddChartCuts(ui->GridChart, DataSource_Deal,
                          {{"Ответственный", "GridChartManager", "MANAGER_NAME"},
                           {"Тип сделки", "GridChartType", "TYPE_DEAL"},
                           {"Статус сделки", "GridChartStatus", "STATUS_DEAL"},
                           {"Отдел", "GridChartDepartment", "DISCRIPT_GROUP_COMPANY"},
                           {"Дата начала", "GridChartStart", "DATE_START"},
                           {"Дата завершения", "GridChartFinish", "DATE_FINISH"},
                           {"Город контрагента", "GridChartCity", "COMPANY_CITY"},
                           {"Тип контрагента", "GridChartCompanyType", "COMPANY_TYPE"},
                           {"Статус контрагента", "GridChartCompanyState", "COMPANY_STATE"},
                           {"Категория контрагента", "GridChartCompanyCategory", "COMPANY_CATEGORY"}},
                          QStringLiteral("Количество"), QStringLiteral("ID_DEAL"), views::Summary::Count, 2);
    reports::AddChartCuts(ui->GridChart, DataSource_Deal,
                          {{"Сумма по типам", "GridChartSumType", "TYPE_DEAL"},
                           {"Сумма по ответственным", "GridChartSumManager", "MANAGER_NAME"}},
                          QStringLiteral("Сумма"), QStringLiteral("SUMMA"), views::Summary::Sum, 0);

    // The 20 is the same module number that the search passes for its SQL text and read filter and
    // FormShow for the custom fields; they have to stay in step.
    Frame = new reports::TPeriodReportFrame(
        this, {20, QStringLiteral("Grid20"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [Сделки]"),
               QStringLiteral("ReportLinkDeal"), QStringLiteral("ReportLinkDealChart")});
    Frame->DateEdit1 = ui->DateEditPeriodStart;
    Frame->DateEdit2 = ui->DateEditPeriodFinish;
    Frame->View = view;
    Frame->TableGrid = DBGridDeal;
    Frame->ChartGrid = ui->GridChart;
    Frame->LevelTree = ui->TreeViewLevels;
    // Gives Frame a way to run this window's search, since it knows the dates and the view but not
    // the query.
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->ButtonPeriod);
    ui->DateEditPeriodStart->setDate(QDate::currentDate());
    ui->DateEditPeriodFinish->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // currentChanged fires only when the page really changes, so FormShow calls TableTabShown
    // itself for the page that is already in front.
    connect(ui->cxPageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheetTableShow();
        else
            cxTabSheetChartShow();
    });
    connect(ui->TreeViewLevels, &QTreeWidget::itemClicked, this, [this] { TreeViewLevelsClick(); });

    // the report bar and the grid's menu: card, counterparty, columns, export, print, groups, reload
    QMenu* print = reports::NewPrintMenu(this);
    ui->dxBarManagerBarReport->addActions({ui->dxBarButtonOpenCard, ui->dxBarButtonOpenCompanyCard,
                                           ui->dxBarButtonSelectFields, ui->dxBarButtonExportToExcel});
    reports::AddMenuToBar(ui->dxBarManagerBarReport, print);
    ui->dxBarManagerBarReport->addActions(
        {ui->dxBarButtonCollapseAll, ui->dxBarButtonExpandAll, ui->dxBarButtonRefresh});
    // The popup holds the same QAction objects as the bar, so disabling one or connecting its
    // handler takes effect in both places.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenu->addActions({ui->dxBarButtonOpenCard, ui->dxBarButtonOpenCompanyCard, ui->dxBarButtonSelectFields,
                           ui->dxBarButtonExportToExcel});
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->dxBarButtonCollapseAll, ui->dxBarButtonExpandAll, ui->dxBarButtonRefresh});
    reports::BindGridMenu(view, PopupMenu);
    reports::BuildChartBar(ui->dxBarManagerBarChart, ui->GridChart);
    const std::pair<QAction*, void (Tfrm_ReportDeal::*)()> commands[] = {
        {ui->dxBarButtonOpenCard, &Tfrm_ReportDeal::dxBarButtonOpenCardClick},
        {ui->dxBarButtonOpenCompanyCard, &Tfrm_ReportDeal::dxBarButtonOpenCompanyCardClick},
        {ui->dxBarButtonSelectFields, &Tfrm_ReportDeal::dxBarButtonSelectFieldsClick},
        {ui->dxBarButtonExportToExcel, &Tfrm_ReportDeal::dxBarButtonExportToExcelClick},
        {ui->dxBarButtonCollapseAll, &Tfrm_ReportDeal::dxBarButtonCollapseAllClick},
        {ui->dxBarButtonExpandAll, &Tfrm_ReportDeal::dxBarButtonExpandAllClick},
        {ui->dxBarButtonRefresh, &Tfrm_ReportDeal::dxBarButtonRefreshClick}};
    // The handler is copied by an init-capture because C++17 lambdas cannot capture a structured
    // binding by name, and because the table is gone once the constructor ends.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportDeal::~Tfrm_ReportDeal()
{
    // Another window may have taken the global pointer meanwhile; its address must not be wiped.
    if (frm_ReportDeal == this)
        frm_ReportDeal = nullptr;
}

void Tfrm_ReportDeal::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Show events also arrive when a hidden or minimised window comes back. The flag is raised
    // before FormShow, so a message box inside it cannot start the set-up twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// QDialog sends accept, reject and the close button through done, so the layout is stored on each
// of these ways out, before the window hides.
void Tfrm_ReportDeal::done(int Result)
{
    FormCloseQuery();
    QDialog::done(Result);
}

// The order matters: the custom field columns are added first so that the stored layout meets
// them, the search follows on the restored grid, and the print links are bound last.
void Tfrm_ReportDeal::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    ui->cxPageControl->setCurrentIndex(0);
    Frame->AddCustomFields(
        20, QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Список сделок] "));
    Frame->RestoreLayout();
    ButtonSearchClick();
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportDeal::FormCloseQuery()
{
    // A window that was never shown has not restored its layout, and storing it would replace the
    // user's saved one with the defaults.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

// The module's list text with the user's read filter and the overlap of the deal's own
// period with the chosen one; a text that fails is said and leaves the report empty.
void Tfrm_ReportDeal::ButtonSearchClick()
{
    // Comes before the dates are read for binding, so the query gets the values as they stand
    // after the check.
    Frame->CheckPeriod();
    try {
        // The old rows are dropped first, so a failure further down cannot leave them on screen
        // under the new dates.
        ADOQuery_Deal->close();
        ADOQuery_Deal->setConnection(DataModule1->ADOConnection1);
        const QString base = MainWindowLink ? MainWindowLink->LoadModuleMainSql(20, ADOQuery_Deal) : QString();
        ADOQuery_Deal->setSql(base);
        // The filter and the period condition are appended after the module's text, which
        // therefore has to end where further conditions may follow.
        ADOQuery_Deal->SQL() << DataModule1->ReadFilterOf(20)
                             << (MainWindowLink ? MainWindowLink->ReportSqlText(TMainWindowLink::TReportSql::DealPeriod)
                                                : QString());
        // Bound only after the text is complete, since the period condition is its last part.
        reports::BindPeriod(ADOQuery_Deal, ui->DateEditPeriodStart->date(), ui->DateEditPeriodFinish->date());
        ADOQuery_Deal->open();
    } catch (const std::exception& e) {
        ADOQuery_Deal->close();
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
    }
}

void Tfrm_ReportDeal::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportDeal::cxTabSheetTableShow() { Frame->TableTabShown(); }

void Tfrm_ReportDeal::cxTabSheetChartShow() { Frame->ChartTabShown(); }

void Tfrm_ReportDeal::TreeViewLevelsClick() { Frame->LevelClicked(); }

void Tfrm_ReportDeal::ADOQuery_DealAfterOpen()
{
    // Each entry names a column, its lookup query, the key field and the field to show: a deal
    // with ID_STATUS_DEAL 2 displays the STATUS_DEAL text of row 2.
    Frame->ReopenLookups(
        {{"DBGridDealID_TYPE_DEAL", DataModule1->ADOQuery_LIST_TYPE_DEAL, "ID_TYPE_DEAL", "TYPE_DEAL"},
         {"DBGridDealID_STATUS_DEAL", DataModule1->ADOQuery_LIST_STATUS_DEAL, "ID_STATUS_DEAL", "STATUS_DEAL"}});
}

void Tfrm_ReportDeal::dxBarButtonOpenCardClick()
{
    // active is tested first so that isEmpty is not asked of a closed query; with no current row
    // the deal number is 0 and the card call is still made.
    const int deal = ADOQuery_Deal->active() && !ADOQuery_Deal->isEmpty()
                         ? ADOQuery_Deal->fieldByName(QStringLiteral("ID_DEAL")).asInteger()
                         : 0;
    DataModule1->OpenDealCard(deal, ADOQuery_Deal);
}

void Tfrm_ReportDeal::dxBarButtonOpenCompanyCardClick() { Frame->OpenCounterparty(DataSource_Deal); }

void Tfrm_ReportDeal::dxBarButtonSelectFieldsClick() { Frame->ChooseColumns(); }

void Tfrm_ReportDeal::dxBarButtonExportToExcelClick()
{
    // A disabled action does not trigger, but this method is public and can also be called
    // directly.
    if (ui->dxBarButtonExportToExcel->isEnabled())
        Frame->Export();
}

void Tfrm_ReportDeal::dxBarButtonCollapseAllClick() { Frame->CollapseAll(); }

void Tfrm_ReportDeal::dxBarButtonExpandAllClick() { Frame->ExpandAll(); }

void Tfrm_ReportDeal::dxBarButtonRefreshClick()
{
    // Reopens with the text and dates of the last search, so dates edited since then wait for the
    // search button. ID_DEAL is the key for finding the current row again.
    if (ADOQuery_Deal->active())
        RefreshKeepPosition(DBGridDealDBBandedTableView, ADOQuery_Deal, QStringLiteral("ID_DEAL"));
}
