/*
 * Shows the documents of a period in two grids, the full list and the shipments analysis, with the
 * goods lines of expanded documents beneath the list and chart cuts beside them. ButtonSearchClick
 * gives three queries their text and dates, then opens the list; its opened signal opens the goods
 * query and drops expanded numbers that are no longer listed. The analysis query opens only when
 * its tab is in use. ExpandedDocuments is the shared state behind the arrows, the goods filter and
 * the goods export. A single Frame serves both grids, so its View and TableGrid must follow the
 * inner tab.
 */
#include "Tfrm_ReportDocument.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Export.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportDocument.h"
#include "views/ChartGrid.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QTableView>

namespace {

// Starts with AND, so a WHERE clause must already be open in the text before it. BETWEEN includes
// both end dates, and the outer spaces keep the words apart from the neighbouring text.
const QString PeriodCondition = QStringLiteral(" AND LIST_DOCUMENTS.DATA_DOC between :DAT1 and :DAT2 ");
// Ends after the joins without a WHERE, so the read filter appended next has to open the clause
// that PeriodCondition continues. The joins bring in the document and company tables for these
// conditions, while only goods columns are selected, among them the ID_DOC by which lines are
// matched to documents.
const QString GoodsLinesSql = QStringLiteral(
    " select LIST_TOVAR_DOC.* from LIST_TOVAR_DOC "
    "INNER JOIN LIST_DOCUMENTS ON (LIST_DOCUMENTS.ID_DOC = LIST_TOVAR_DOC.ID_DOC) "
    "INNER JOIN COMPANY ON (LIST_DOCUMENTS.ID_COMPANY = COMPANY.ID_COMPANY) ");
// Used both to restore and to store the analysis grid's layout; with different keys the saved
// columns would never come back.
const QString AnalysisLayoutKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Report3_1");

// The names must belong to columns already added to the view, as the found column is used without
// a check.
void moneyColumns(grid::TableView* View, std::initializer_list<const char*> Names, bool GroupSums)
{
    for (const char* name : Names) {
        grid::Column* c = View->columnByName(QLatin1String(name));
        reports::ShowAsMoney(c);
        c->setFooterSummary(grid::SummaryKind::Sum);
        // Footer sums are set for each name given; sums per group only on request.
        if (GroupSums)
            c->setGroupSummary(grid::SummaryKind::Sum);
    }
}

// "Всего в списке:" and the number of documents under "Документ", their number under "№ док."
void countColumns(grid::TableView* View, const char* Document, const char* Number)
{
    grid::Column* document = View->columnByName(QLatin1String(Document));
    document->setFooterSummary(grid::SummaryKind::Count);
    // The grid puts the count in place of %1, so 12 documents read "Всего в списке: 12".
    document->setFooterFormat(QStringLiteral("Всего в списке: %1"));
    document->setGroupSummary(grid::SummaryKind::Count);
    grid::Column* number = View->columnByName(QLatin1String(Number));
    number->setFooterSummary(grid::SummaryKind::Count);
    number->setGroupSummary(grid::SummaryKind::Count);
}

void dateColumns(grid::TableView* View, std::initializer_list<const char*> Names)
{
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    // Like moneyColumns, this needs the columns to exist already.
    for (const char* name : Names)
        View->columnByName(QLatin1String(name))->setEditor(date);
}

} // namespace

Tfrm_ReportDocument::Tfrm_ReportDocument(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportDocument>())
{
    ui->setupUi(this);
    // Each call also fills in the data source passed to it, which the grids and chart cuts below
    // are then attached to.
    ADOQueryAllDocs = reports::NewReportQuery(this, "ADOQueryAllDocs", DataSourceAllDocs, "DataSourceAllDocs", true);
    ADOQueryAnalyseSales =
        reports::NewReportQuery(this, "ADOQueryAnalyseSales", DataSourceAnalyseSales, "DataSourceAnalyseSales", true);
    ADOQuery_tovar = reports::NewReportQuery(this, "ADOQuery_tovar", DataSource_tovar, "DataSource_tovar", true);
    // Only the document list has such a handler: the goods query depends on it and is opened from
    // there.
    connect(ADOQueryAllDocs, &ado::DataSet::opened, this, [this] { ADOQueryAllDocsAfterOpen(); });

    // all documents, with the goods lines of the expanded ones under them
    auto* docs = reports::NewReportGrid(ui->cxTabSheetAllDocs, ui->allDocsLayout, Grid_DOCS, QStringLiteral("Grid_DOCS"),
                                        QStringLiteral("GridDBBandedTableView_DOCS"), DataSourceAllDocs, 3);
    docs->setFooter(true);
    GridDBBandedTableView_DOCS = docs;
    // Two columns read ID_DOC: the first draws only the arrow but needs the number to know its
    // document, the second shows the number itself. Some column names differ from their field, as
    // ID_PRIZNZK_DOC does from PRIZNAK_DOCUMENT: columnByName goes by the name, the double-click
    // handler by the field.
    reports::AddColumns(docs, {{"GridDBBandedTableView_DOCSExpand", "ID_DOC", "", 24},
                               {"GridDBBandedTableView_DOCSID_DOC", "ID_DOC", "", 50},
                               {"GridDBBandedTableView_DOCSTIP_DOCUMENT", "TIP_DOCUMENT", "Документ", 140},
                               {"GridDBBandedTableView_DOCSNUMBER_DOC", "NUMBER_DOC", "№ док.", 70},
                               {"GridDBBandedTableView_DOCSCOLOR_SCHLURER", "COLOR_SCHLURER", "", 23},
                               {"GridDBBandedTableView_DOCSDATA_DOC", "DATA_DOC", "Дата", 80},
                               {"GridDBBandedTableView_DOCSSUMMA", "SUMMA", "Сумма", 100},
                               {"GridDBBandedTableView_DOCSSUMM_PRIHOD", "SUMM_PRIHOD", "Оплачено", 100},
                               {"GridDBBandedTableView_DOCSSUMM_PRIHOD_VAL", "SUMM_PRIHOD_VAL", "Оплачено валюта", 100},
                               {"GridDBBandedTableView_DOCSSUMM_RASHOD", "SUMM_RASHOD", "Расход", 100},
                               {"GridDBBandedTableView_DOCSPROFIT_RUR", "PROFIT_RUR", "Приход по документу", 110},
                               {"GridDBBandedTableView_DOCSNAME_VALUTA", "NAME_VALUTA", "Валюта", 70},
                               {"GridDBBandedTableView_DOCSTIP_DOCUMENT_NA_OSNOV", "TIP_DOCUMENT_NA_OSNOV", "На основании", 120},
                               {"GridDBBandedTableView_DOCSCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180},
                               {"GridDBBandedTableView_DOCSCONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Контактное лицо контрагента", 150},
                               {"GridDBBandedTableView_DOCSHOLDING_NAME", "HOLDING_NAME", "Холдинг", 120},
                               {"GridDBBandedTableView_DOCSID_PRIZNZK_DOC", "PRIZNAK_DOCUMENT", "Статус док.", 110},
                               {"GridDBBandedTableView_DOCSPRIM_DOC", "PRIM_DOC", "::", 150},
                               {"GridDBBandedTableView_DOCSMANAGER_NAME", "MANAGER_NAME", "Выписал", 130},
                               {"GridDBBandedTableView_DOCSMANAGER_NAME_EXE", "MANAGER_NAME_EXE", "Ответственный", 130},
                               {"GridDBBandedTableView_DOCSDISCRIPT_GROUP_COMPANY", "DISCRIPT_GROUP_COMPANY", "Отдел", 120},
                               {"GridDBBandedTableView_DOCSDATE_CLOSING", "DATE_CLOSING", "Действует до", 90},
                               {"GridDBBandedTableView_DOCSSALDO_RUR", "SALDO_RUR", "Остаток", 100}});
    // The header of this narrow column is blank, so the alternate caption is what gives it a
    // readable name; the same holds for the ID_DOC columns.
    docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSExpand"))->setAlternateCaption(QStringLiteral("Товары"));
    docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSID_DOC"))->setAlternateCaption(QStringLiteral("Код"));
    docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSCOLOR_SCHLURER"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSPRIM_DOC"))
        ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    countColumns(docs, "GridDBBandedTableView_DOCSTIP_DOCUMENT", "GridDBBandedTableView_DOCSNUMBER_DOC");
    moneyColumns(docs, {"GridDBBandedTableView_DOCSSUMMA", "GridDBBandedTableView_DOCSSUMM_PRIHOD",
                        "GridDBBandedTableView_DOCSSUMM_RASHOD", "GridDBBandedTableView_DOCSSALDO_RUR"}, true);
    moneyColumns(docs, {"GridDBBandedTableView_DOCSSUMM_PRIHOD_VAL"}, false);
    moneyColumns(docs, {"GridDBBandedTableView_DOCSPROFIT_RUR"}, false);
    // moneyColumns has just set a footer sum here, so this must come after it: the column keeps
    // the money format but shows no total.
    docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSPROFIT_RUR"))->setFooterSummary(grid::SummaryKind::None);
    dateColumns(docs, {"GridDBBandedTableView_DOCSDATA_DOC", "GridDBBandedTableView_DOCSDATE_CLOSING"});
    // the first column opens and closes the document's goods lines
    grid::Column* expand = docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSExpand"));
    expand->setAlignment(Qt::AlignCenter);
    // The arrow is worked out from ExpandedDocuments each time the text is asked for and is stored
    // nowhere, so a changed set needs just a repaint.
    expand->OnGetDisplayText = [this](grid::Column* c, int record, QString& text) {
        text = ExpandedDocuments.contains(c->view()->value(record, c).toInt()) ? QStringLiteral("▼") : QStringLiteral("▶");
    };
    connect(docs, &grid::TableView::cellClicked, this, [this, expand](int record, grid::Column* column) {
        // Only the arrow column reacts, and a negative record index stands for no document.
        if (column == expand && record >= 0) {
            const int id = GridDBBandedTableView_DOCS->value(record, expand).toInt();
            // Turns the state over: a first click on document 15 adds it to the set, a second one
            // takes it out.
            SetExpanded(id, !ExpandedDocuments.contains(id));
        }
    });
    // The same three fields that GridDBBandedTableView_DOCSCellDblClick acts on; the link look
    // tells the user where a double-click leads, so the two lists should change together.
    for (const char* link : {"GridDBBandedTableView_DOCSTIP_DOCUMENT", "GridDBBandedTableView_DOCSTIP_DOCUMENT_NA_OSNOV",
                             "GridDBBandedTableView_DOCSCOMPANY_NAME"})
        docs->columnByName(QLatin1String(link))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::HyperLink));

    // The goods are not nested in the rows: this is a second grid in the same tab, holding the
    // goods lines of the whole period and narrowed to the expanded documents by a record filter.
    auto* goods = reports::NewReportGrid(ui->cxTabSheetAllDocs, ui->allDocsLayout, Grid_tovar,
                                         QStringLiteral("Grid_tovar"), QStringLiteral("GridDBTableView_tovar"),
                                         DataSource_tovar, 1);
    GridDBTableView_tovar = goods;
    goods->setGroupByBox(false);
    goods->setEmptyText(QStringLiteral("Разверните документ (▶), чтобы увидеть его товары"));
    reports::AddColumns(goods, {{"GridDBTableView_tovarTOVAR_DOC", "TOVAR_DOC", "Наименование", 300},
                                {"GridDBTableView_tovarED_IZM_TOVAR", "ED_IZM_TOVAR", "Ед.изм.", 70},
                                {"GridDBTableView_tovarKOL_VO", "KOL_VO", "Кол-во", 80},
                                {"GridDBTableView_tovarPRICE", "PRICE", "Цена", 100},
                                {"GridDBTableView_tovarSUMMA", "SUMMA", "Сумма", 100}});
    for (const char* amount : {"GridDBTableView_tovarPRICE", "GridDBTableView_tovarSUMMA"})
        reports::ShowAsMoney(goods->columnByName(QLatin1String(amount)));
    // Puts the filter in place before any data arrives; with ExpandedDocuments still empty, no
    // line passes.
    ShowExpandedGoods();

    // the shipments analysis
    auto* sales = reports::NewReportGrid(ui->cxTabSheetAnalySales, ui->salesLayout, Grid_AnalySales,
                                         QStringLiteral("Grid_AnalySales"),
                                         QStringLiteral("GridDBBandedTableView_AnalySales"), DataSourceAnalyseSales);
    sales->setFooter(true);
    GridDBBandedTableView_AnalySales = sales;
    reports::AddColumns(sales, {{"GridDBBandedTableView_AnalySalesID_DOC", "ID_DOC", "", 50},
                                {"GridDBBandedTableView_AnalySalesTIP_DOCUMENT", "TIP_DOCUMENT", "Документ", 140},
                                {"GridDBBandedTableView_AnalySalesNUMBER_DOC", "NUMBER_DOC", "№ док.", 70},
                                {"GridDBBandedTableView_AnalySalesDATA_DOC", "DATA_DOC", "Дата", 80},
                                {"GridDBBandedTableView_AnalySalesDATE_CLOSING", "DATE_CLOSING", "Действует до", 90},
                                {"GridDBBandedTableView_AnalySalesSUMMA", "SUMMA", "Сумма", 100},
                                {"GridDBBandedTableView_AnalySalesSUMM_PRIHOD", "SUMM_PRIHOD", "Оплачено", 100},
                                {"GridDBBandedTableView_AnalySalesSUMM_PRIHOD_VAL", "SUMM_PRIHOD_VAL", "Оплачено валюта", 100},
                                {"GridDBBandedTableView_AnalySalesNAME_VALUTA", "NAME_VALUTA", "Валюта", 70},
                                {"GridDBBandedTableView_AnalySalesSUMM_RASHOD", "SUMM_RASHOD", "Расход", 100},
                                {"GridDBBandedTableView_AnalySalesSALDO_RUR", "SALDO_RUR", "Остаток", 100},
                                {"GridDBBandedTableView_AnalySalesSUMM_SHIPPED_STOCK", "SUMM_SHIPPED_STOCK", "Отгруженно, сумма ", 110},
                                {"GridDBBandedTableView_AnalySalesSUMM_PREPARED_STOCK", "SUMM_PREPARED_STOCK", "Подготовленно, сумма ", 110},
                                {"GridDBBandedTableView_AnalySalesTIP_DOCUMENT_NA_OSNOV", "TIP_DOCUMENT_NA_OSNOV", "На основании", 120},
                                {"GridDBBandedTableView_AnalySalesCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180},
                                {"GridDBBandedTableView_AnalySalesID_PRIZNZK_DOC", "PRIZNAK_DOCUMENT", "Статус док.", 110},
                                {"GridDBBandedTableView_AnalySalesMANAGER_NAME_EXE", "MANAGER_NAME_EXE", "Ответственный", 130},
                                {"GridDBBandedTableView_AnalySalesHOLDING_NAME", "HOLDING_NAME", "Холдинг", 120}});
    sales->columnByName(QStringLiteral("GridDBBandedTableView_AnalySalesID_DOC"))->setAlternateCaption(QStringLiteral("Код"));
    countColumns(sales, "GridDBBandedTableView_AnalySalesTIP_DOCUMENT", "GridDBBandedTableView_AnalySalesNUMBER_DOC");
    moneyColumns(sales, {"GridDBBandedTableView_AnalySalesSUMMA", "GridDBBandedTableView_AnalySalesSUMM_PRIHOD",
                         "GridDBBandedTableView_AnalySalesSUMM_PRIHOD_VAL", "GridDBBandedTableView_AnalySalesSUMM_RASHOD",
                         "GridDBBandedTableView_AnalySalesSALDO_RUR", "GridDBBandedTableView_AnalySalesSUMM_SHIPPED_STOCK",
                         "GridDBBandedTableView_AnalySalesSUMM_PREPARED_STOCK"}, true);
    dateColumns(sales, {"GridDBBandedTableView_AnalySalesDATA_DOC", "GridDBBandedTableView_AnalySalesDATE_CLOSING"});
    // One handler serves both views because it decides by field name, and the three link fields
    // are called the same in each.
    for (grid::TableView* v : {docs, sales})
        v->OnCellDblClick = [this](grid::TableView* view, int, grid::Column* column, bool& handled) {
            handled = true;
            GridDBBandedTableView_DOCSCellDblClick(view, column);
        };

    // The cuts read the document list whichever inner tab is open, which is one reason why each
    // search opens ADOQueryAllDocs.
    reports::AddChartCuts(ui->GridChart, DataSourceAllDocs,
                          {{"Ответственный", "GridChartManager", "MANAGER_NAME_EXE"},
                           {"Тип документа", "GridChartType", "TIP_DOCUMENT"},
                           {"Статус документа", "GridChartState", "PRIZNAK_DOCUMENT"},
                           {"Контрагент", "GridChartCompany", "COMPANY_NAME"},
                           {"Отдел", "GridChartDepartment", "DISCRIPT_GROUP_COMPANY"}},
                          QStringLiteral("Количество"), QStringLiteral("ID_DOC"), views::Summary::Count, 2);

    // The 3 here goes with the layout name Grid3, while the read filter and the custom fields of
    // the documents are asked for with 4; the two numbers are not interchangeable.
    Frame = new reports::TPeriodReportFrame(
        this, {3, QStringLiteral("Grid3"), QStringLiteral("Reports.xlsx"), QStringLiteral("Отчет [Документооборот]"),
               QStringLiteral("ReportLinkDocumentGrid"), QStringLiteral("ReportLinkDocumentChart")});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    // Starts on the document list; the inner tab handlers and several commands later point View at
    // the other grid.
    Frame->View = docs;
    Frame->TableGrid = Grid_DOCS;
    Frame->ChartGrid = ui->GridChart;
    Frame->LevelTree = ui->tv_levels;
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->ButtonPeriod);
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // The outer pages switch between table and charts, the inner ones below between the full list
    // and the analysis.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheetTableShow();
        else
            cxTabSheetChartShow();
    });
    connect(ui->cxPageControl2, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheetAllDocsShow();
        else
            cxTabSheetAnalySalesShow();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    // the bar: card, counterparty, columns, print of the document, print, exports, groups, reload
    QMenu* print = reports::NewPrintMenu(this);
    // The document's own print command stands both in this menu and directly on the bar; being one
    // action, it is connected only once.
    print->addAction(ui->dxBarButtonPrintDoc);
    ui->dxBarButtonExportGoods->setToolTip(QStringLiteral("Экспорт развернутых списков товаров в Excel"));
    ui->dxBarManager1Bar1->addActions({ui->dxBarButtonOpenCardDoc, ui->dxBarButtonOpenCardCompany,
                                       ui->dxBarButtonSelectFields, ui->dxBarButtonPrintDoc});
    reports::AddMenuToBar(ui->dxBarManager1Bar1, print);
    ui->dxBarManager1Bar1->addActions({ui->ToolButton37, ui->dxBarButtonExportGoods, ui->dxBarButtonCollapseAll,
                                       ui->dxBarButtonExpandAll, ui->dxBarButtonRefresh});
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    PopupMenu->addActions({ui->dxBarButtonOpenCardDoc, ui->dxBarButtonOpenCardCompany, ui->dxBarButtonSelectFields});
    PopupMenu->addMenu(print);
    PopupMenu->addActions({ui->ToolButton37, ui->dxBarButtonExportGoods, ui->dxBarButtonCollapseAll,
                           ui->dxBarButtonExpandAll, ui->dxBarButtonRefresh});
    // Both grids share the popup, so its commands find out which grid is meant through
    // CurrentQuery, CurrentSource or CurrentView.
    reports::BindGridMenu(docs, PopupMenu);
    reports::BindGridMenu(sales, PopupMenu);
    reports::BuildChartBar(ui->dxBarManager1Bar2, ui->GridChart);
    const std::pair<QAction*, void (Tfrm_ReportDocument::*)()> commands[] = {
        {ui->dxBarButtonOpenCardDoc, &Tfrm_ReportDocument::dxBarButtonOpenCardDocClick},
        {ui->dxBarButtonOpenCardCompany, &Tfrm_ReportDocument::dxBarButtonOpenCardCompanyClick},
        {ui->dxBarButtonSelectFields, &Tfrm_ReportDocument::dxBarButtonSelectFieldsClick},
        {ui->dxBarButtonPrintDoc, &Tfrm_ReportDocument::dxBarButtonPrintDocClick},
        {ui->ToolButton37, &Tfrm_ReportDocument::MSExcellxls1Click},
        {ui->dxBarButtonExportGoods, &Tfrm_ReportDocument::dxBarButtonExportGoodsClick},
        {ui->dxBarButtonCollapseAll, &Tfrm_ReportDocument::dxBarButtonCollapseAllClick},
        {ui->dxBarButtonExpandAll, &Tfrm_ReportDocument::dxBarButtonExpandAllClick},
        {ui->dxBarButtonRefresh, &Tfrm_ReportDocument::dxBarButtonRefreshClick}};
    // One lambda form serves the whole table; it keeps its own copy of the method pointer, as the
    // table does not outlive the constructor.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

// Defined here, where the generated ui header is included, because unique_ptr needs the complete
// Ui type to delete it.
Tfrm_ReportDocument::~Tfrm_ReportDocument() = default;

void Tfrm_ReportDocument::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The set-up runs on the first show only; the flag goes up before FormShow, which may open
    // message boxes while it works.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportDocument::done(int Result)
{
    // Stored before the base class closes the dialog, whether it is accepted or rejected.
    FormCloseQuery();
    QDialog::done(Result);
}

void Tfrm_ReportDocument::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    // Both tab sets go to their first page before the search, so AllDocsTab is true then and the
    // analysis query stays closed at the start.
    ui->cxPageControl1->setCurrentIndex(0);
    ui->cxPageControl2->setCurrentIndex(0);
    // Must precede RestoreLayout, so that the stored layout finds the custom columns. A failure is
    // reported and the window goes on with its standard columns.
    if (!DataModule1->AddCustomFieldColumns(4, GridDBBandedTableView_DOCS))
        DataModule1->ShowPlainMessage(
            QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Список документов] ")
            + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
    // Frame restores only the view it points at, the document list; the analysis grid is restored
    // separately on the next line.
    Frame->RestoreLayout();
    GridDBBandedTableView_AnalySales->restoreFromRegistry(AnalysisLayoutKey, QStringLiteral("Grid4"));
    // Set after the restore, since a stored layout may bring another width for this colour strip.
    GridDBBandedTableView_DOCS->columnByName(QStringLiteral("GridDBBandedTableView_DOCSCOLOR_SCHLURER"))->setWidth(23);
    // saving the report is a right of the group, as in the other reports
    for (QAction* save : {ui->ToolButton37, ui->dxBarButtonExportGoods})
        save->setEnabled(DataModule1->GeneralRights.ReportSave);
    // There is no direct search call in this method: the period is set through Frame, which holds
    // ButtonSearchClick as its Search.
    TodayPeriodClick();
    Frame->BindPrintLinks();
    Frame->TableTabShown();
}

void Tfrm_ReportDocument::FormCloseQuery()
{
    // Stores once at most, and not for a window that was never shown, whose grids still have the
    // default layout.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    // The analysis tab may have left View on its own grid; without this line that layout would be
    // written under the document list's name.
    Frame->View = GridDBBandedTableView_DOCS;
    Frame->StoreLayout();
    // Failing to write the analysis layout is only logged, so it cannot keep the window from
    // closing.
    try {
        GridDBBandedTableView_AnalySales->storeToRegistry(AnalysisLayoutKey, QStringLiteral("Grid4"));
    } catch (const std::exception& e) {
        qWarning("report layout not stored: %s", qUtf8Printable(ExceptionText(e)));
    }
}

// Looks at the inner tabs only: while the chart page is in front, it still answers for the inner
// tab that was last chosen.
bool Tfrm_ReportDocument::AllDocsTab() const { return ui->cxPageControl2->currentIndex() == 0; }

// This and the next two helpers all rest on AllDocsTab, so query, source and view belong to the
// same grid as long as the tab does not change between the calls.
ado::Query* Tfrm_ReportDocument::CurrentQuery() const { return AllDocsTab() ? ADOQueryAllDocs : ADOQueryAnalyseSales; }

ado::DataSource* Tfrm_ReportDocument::CurrentSource() const
{
    return AllDocsTab() ? DataSourceAllDocs : DataSourceAnalyseSales;
}

grid::TableView* Tfrm_ReportDocument::CurrentView() const
{
    return AllDocsTab() ? GridDBBandedTableView_DOCS : GridDBBandedTableView_AnalySales;
}

// The three queries rebuilt for the period: the documents (twice) and their goods lines,
// each under the user's read filter of the documents.
void Tfrm_ReportDocument::ButtonSearchClick()
{
    Frame->CheckPeriod();
    const QString base = MainWindowLink ? MainWindowLink->ReportSqlText(TMainWindowLink::TReportSql::Documents) : QString();
    const QString filter = DataModule1->ReadFilterOf(4);
    // Closed before their text is replaced. An analysis query left closed here is also the sign
    // for cxTabSheetAnalySalesShow to open it with the new period.
    ADOQueryAllDocs->close();
    ADOQueryAnalyseSales->close();
    for (ado::Query* q : {ADOQueryAllDocs, ADOQueryAnalyseSales, ADOQuery_tovar}) {
        q->setConnection(DataModule1->ADOConnection1);
        // The list and the analysis run the same text; only the goods query has its own. The order
        // is then fixed for all three: base, filter, period, because the period begins with AND.
        q->setSql(q == ADOQuery_tovar ? GoodsLinesSql : base);
        q->SQL() << filter << PeriodCondition;
        // Done after the text is complete, as :DAT1 and :DAT2 first appear in its last part.
        reports::BindPeriod(q, ui->DateEdit1->date(), ui->DateEdit2->date());
    }
    // Opening emits opened, and the handler opens the goods query at once; that is why the loop
    // above has to prepare all three queries first.
    ADOQueryAllDocs->open();
    // The analysis is read now only if its tab is the chosen one; otherwise it waits until the tab
    // is shown.
    if (!AllDocsTab())
        ADOQueryAnalyseSales->open();
}

void Tfrm_ReportDocument::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }

void Tfrm_ReportDocument::ADOQueryAllDocsAfterOpen()
{
    // The goods lines must match the list just opened, so the query is reopened even if it already
    // holds rows.
    ADOQuery_tovar->close();
    // Without SQL text there is nothing to open, as when the list is opened before a search has
    // prepared the goods query.
    if (ADOQuery_tovar->SQL().count() > 0)
        ADOQuery_tovar->open();
    // documents no longer listed are no longer expanded
    QSet<int> listed;
    const int fi = ADOQueryAllDocs->fieldIndex(QStringLiteral("ID_DOC"));
    ADOQueryAllDocs->forEachRow([&](int row) { listed.insert(ADOQueryAllDocs->value(row, fi).toInt()); });
    // With 15 and 22 expanded and a new list holding 15 and 30, only 15 stays. Otherwise 22 would
    // appear expanded again when a later period brings it back.
    ExpandedDocuments.intersect(listed);
    ShowExpandedGoods();
}

// Called after each change to ExpandedDocuments: the filter reads the set itself, but setting it
// anew is what has the view choose its lines again. ExportDetailView also uses it to undo its own
// filter.
void Tfrm_ReportDocument::ShowExpandedGoods()
{
    GridDBTableView_tovar->setRecordFilter([this](int record) {
        // The index is looked up for each record because the filter is set before the query has
        // been opened; a negative index, for a field not found, hides the line.
        const int fi = ADOQuery_tovar->fieldIndex(QStringLiteral("ID_DOC"));
        return fi >= 0 && ExpandedDocuments.contains(ADOQuery_tovar->value(record, fi).toInt());
    });
}

// Adding a number twice or removing an absent one does no harm in a set, so callers need not know
// the current state.
void Tfrm_ReportDocument::SetExpanded(int DocumentId, bool Expanded)
{
    if (Expanded)
        ExpandedDocuments.insert(DocumentId);
    else
        ExpandedDocuments.remove(DocumentId);
    ShowExpandedGoods();
    // The goods grid was updated by its filter, but the arrow is in the document grid, whose data
    // did not change; it has to be repainted explicitly.
    GridDBBandedTableView_DOCS->tableWidget()->viewport()->update();
}

void Tfrm_ReportDocument::cxTabSheetTableShow() { Frame->TableTabShown(); }

void Tfrm_ReportDocument::cxTabSheetAllDocsShow()
{
    // View and TableGrid are switched before BindPrintLinks, so that the links are bound to the
    // grid now in front.
    Frame->View = GridDBBandedTableView_DOCS;
    Frame->TableGrid = Grid_DOCS;
    Frame->BindPrintLinks();
}

void Tfrm_ReportDocument::cxTabSheetAnalySalesShow()
{
    // Opens the analysis on the first visit after a search and keeps its rows on later visits. The
    // count test covers a visit before the first search, when the query has no text.
    if (!ADOQueryAnalyseSales->active() && ADOQueryAnalyseSales->SQL().count() > 0)
        ADOQueryAnalyseSales->open();
    Frame->View = GridDBBandedTableView_AnalySales;
    Frame->TableGrid = Grid_AnalySales;
    Frame->BindPrintLinks();
}

void Tfrm_ReportDocument::cxTabSheetChartShow() { Frame->ChartTabShown(); }

void Tfrm_ReportDocument::tv_levelsClick() { Frame->LevelClicked(); }

void Tfrm_ReportDocument::GridDBBandedTableView_DOCSCellDblClick(grid::TableView* View, grid::Column* Column)
{
    // A double-click may arrive without a column, and then there is no field to decide by.
    if (!Column)
        return;
    // Compared in upper case, so the spelling of the field name in the column does not matter. A
    // double-click on any other field does nothing.
    const QString field = Column->fieldName().toUpper();
    Q_UNUSED(View);
    if (field == QLatin1String("COMPANY_NAME"))
        dxBarButtonOpenCardCompanyClick();
    else if (field == QLatin1String("TIP_DOCUMENT"))
        dxBarButtonOpenCardDocClick();
    else if (field == QLatin1String("TIP_DOCUMENT_NA_OSNOV"))
        OpenBaseDocument();
}

// Finds the document that the current one is based on by its ID_DOC_OSNOV number, through a shared
// query of DataModule1.
void Tfrm_ReportDocument::OpenBaseDocument()
{
    ado::Query* list = CurrentQuery();
    if (!list->active() || list->isEmpty())
        return;
    ado::Query* base = DataModule1->ADOQuery_DOC_NA_OSNOV;
    // The query may still hold the base document of an earlier call; it is closed before the
    // parameter changes so that open reads the new one.
    base->close();
    base->paramByName(QStringLiteral("ID_DOC")).setValue(list->fieldByName(QStringLiteral("ID_DOC_OSNOV")).asInteger());
    base->open();
    // No row means that no base document was found; the user is told and no card is opened.
    if (base->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Графа [Документ на основании] не заполнена."));
        return;
    }
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(base->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), base, false, false,
                                         0, 0);
}

void Tfrm_ReportDocument::dxBarButtonOpenCardDocClick()
{
    ado::Query* list = CurrentQuery();
    if (!list->active() || !MainWindowLink)
        return;
    // An empty but open list still leads to the card, with 0 for company and project instead of
    // reading fields of a missing row.
    const bool row = !list->isEmpty();
    MainWindowLink->OpenDocumentCard(row ? list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0, list, false,
                                     false,
                                     row ? list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger() : 0, 0);
}

void Tfrm_ReportDocument::dxBarButtonOpenCardCompanyClick() { Frame->OpenCounterparty(CurrentSource()); }

void Tfrm_ReportDocument::dxBarButtonPrintDocClick()
{
    ado::Query* list = CurrentQuery();
    if (!list->active() || !MainWindowLink)
        return;
    // The same call as for opening the card, except that the fourth argument is true and the
    // project is passed as 0.
    MainWindowLink->OpenDocumentCard(
        list->isEmpty() ? 0 : list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), list, false, true, 0, 0);
}

void Tfrm_ReportDocument::dxBarButtonSelectFieldsClick()
{
    // ChooseColumns works on Frame's current View, so it is first pointed at the grid in front.
    Frame->View = CurrentView();
    Frame->ChooseColumns();
}

void Tfrm_ReportDocument::MSExcellxls1Click()
{
    // Exports only from the table page, and only with the right to save reports, which FormShow
    // turned into the enabled state of this action.
    if (!ui->ToolButton37->isEnabled() || ui->cxPageControl1->currentIndex() != 0)
        return;
    Frame->View = CurrentView();
    Frame->Export();
}

bool Tfrm_ReportDocument::ExportDetailView(int DocumentId, const QString& FileName)
{
    // the goods view shows this document's lines alone while they are written
    GridDBTableView_tovar->setRecordFilter([this, DocumentId](int record) {
        const int fi = ADOQuery_tovar->fieldIndex(QStringLiteral("ID_DOC"));
        return fi >= 0 && ADOQuery_tovar->value(record, fi).toInt() == DocumentId;
    });
    // Written under a temporary name first, such as View1.xlsx.part, so an export that throws
    // midway leaves an earlier View1.xlsx untouched.
    const QString part = FileName + QStringLiteral(".part");
    bool written = false;
    try {
        // Clears away a piece left by an interrupted run.
        QFile::remove(part);
        grid::exportToXlsx(*GridDBTableView_tovar, part);
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QFile::remove(FileName);
        written = QFile::rename(part, FileName);
        if (!written)
            DataModule1->ShowPlainMessage(QStringLiteral("Экспорт не выполнен: ") + QDir::toNativeSeparators(FileName));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Экспорт не выполнен: ") + ExceptionText(e));
    }
    // After a successful rename there is nothing left under this name; after a failure it removes
    // the unfinished piece.
    QFile::remove(part);
    // Reached after a caught failure too, so the goods grid shows the lines of all expanded
    // documents again and not of this one alone.
    ShowExpandedGoods();
    return written;
}

// The goods lists of the expanded documents, in the order the list shows them, each into
// View<n>.xlsx of a chosen folder; "Отмена" stops between two files.
void Tfrm_ReportDocument::dxBarButtonExportGoodsClick()
{
    if (!ui->dxBarButtonExportGoods->isEnabled())
        return;
    // Expanding belongs to the document list, so from the analysis tab the user is asked first,
    // and a refusal ends the command.
    if (!AllDocsTab()) {
        if (!DataModule1->AskYesNo(QStringLiteral("Для экспорта товаров необходимо чтобы активнвной была закладка ")
                                   + QStringLiteral("\"Все документы\"") + QStringLiteral(". Активировать закладку ?")))
            return;
        ui->cxPageControl1->setCurrentIndex(0);
        // Changing the inner tab runs cxTabSheetAllDocsShow, which also brings Frame back to the
        // document list.
        ui->cxPageControl2->setCurrentIndex(0);
    }
    const QString folder = ChooseFolder(this, QStringLiteral("Выберите папку для сохранения файлов экспорта"),
                                        QCoreApplication::applicationDirPath());
    // An empty path means that no folder was chosen; no file has been touched yet.
    if (folder.isEmpty())
        return;
    grid::TableView* docs = GridDBBandedTableView_DOCS;
    // The numbers are gathered before the first file is written, which fixes the order and gives
    // the progress bar its total.
    QList<int> expanded;
    grid::Column* key = docs->columnByName(QStringLiteral("GridDBBandedTableView_DOCSID_DOC"));
    for (int row = 0; docs->hasRow(row); ++row) {
        // Rows are walked as displayed and turned into records by recordOfRow. With 15 and 22
        // expanded and 22 shown above 15, View1.xlsx gets the goods of 22 and View2.xlsx those of
        // 15.
        const int id = docs->value(docs->recordOfRow(row), key).toInt();
        if (ExpandedDocuments.contains(id))
            expanded << id;
    }
    if (expanded.isEmpty())
        return;
    QProgressDialog progress(QStringLiteral("Экспорт товаров"), QStringLiteral("Отмена"), 0, int(expanded.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    // By default Qt delays this dialog for short jobs; zero shows it at once, so "Отмена" is there
    // from the start.
    progress.setMinimumDuration(0);
    int n = 0;
    for (int id : expanded) {
        // Checked between files, so a file already begun is finished and those written before stay
        // in the folder.
        if (progress.wasCanceled())
            break;
        ++n;
        progress.setLabelText(QStringLiteral("View%1.xlsx").arg(n));
        // Stops at the first failure, already reported by ExportDetailView, instead of repeating
        // the message for each remaining document.
        if (!ExportDetailView(id, QDir(folder).filePath(QStringLiteral("View%1.xlsx").arg(n))))
            break;
        progress.setValue(n);
        // Lets a click on "Отмена" be handled before the next check.
        QCoreApplication::processEvents();
    }
}

void Tfrm_ReportDocument::dxBarButtonCollapseAllClick()
{
    // Groups are collapsed in Frame's View, which has to be the grid the user is looking at;
    // expanding does the same.
    Frame->View = CurrentView();
    Frame->CollapseAll();
}

void Tfrm_ReportDocument::dxBarButtonExpandAllClick()
{
    Frame->View = CurrentView();
    Frame->ExpandAll();
}

// Only the query of the chosen inner tab is refreshed, with ID_DOC as the row key. The SQL text
// and dates stay those of the last search.
void Tfrm_ReportDocument::dxBarButtonRefreshClick() { Frame->Refresh(CurrentQuery(), QStringLiteral("ID_DOC")); }
