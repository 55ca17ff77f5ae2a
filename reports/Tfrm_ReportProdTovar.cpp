/*
 * Builds a dialog that shows stock documents and their goods lines for a period as grids and
 * charts. A search gives two queries the same read filter and dates but opens only the documents
 * query; its AfterOpen hook then opens the lines. The grid beneath the documents, the flat list
 * and the charts all read that one lines query, and only the grid beneath narrows it to the
 * focused document. The first show restores the layout, runs the first search and then picks the
 * print link, and closing the dialog stores the layout once. Two frames carry the shared commands,
 * one for the documents with the charts and one for the flat list.
 */
#include "Tfrm_ReportProdTovar.h"
#include "MainWindowLink.h"
#include "StockLineSums.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportProdTovar.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QAbstractButton>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

// The destructor resets it, but only while it still points at the dialog being destroyed.
Tfrm_ReportProdTovar* frm_ReportProdTovar = nullptr;

// The text begins with AND, so a WHERE clause must stand before it. The range is half open: with
// both dates set to 1 March it runs from 1 March 00:00 up to, but not including, 2 March 00:00, so
// documents with a time of day on the last day still count. A start later than the end, say 5 and
// 3 March, matches nothing.
const QString Tfrm_ReportProdTovar::PeriodCondition = QStringLiteral(
    " AND (LIST_STOCK_DOC.DATE_DOC >= CAST(:DAT1 AS date) AND LIST_STOCK_DOC.DATE_DOC < CAST(:DAT2 AS date) + 1) ");
const QString Tfrm_ReportProdTovar::NotActiveText =
    QStringLiteral("Список складских документов не активен, позиция не выбрана.");

namespace {

const QString Title = QStringLiteral("Отчет [Складские документы]");

// one of the amounts of a goods line, exact; empty when an input is missing
QVariant lineAmount(const ado::DataSet& ds, const QVariantList& row, ado::Decimal TStockLineSums::* amount)
{
    // QVariantList::value returns an invalid variant for an index outside the row, so such an
    // index reads as a missing input here.
    auto valueOf = [&](const char* name) { return row.value(ds.fieldIndex(QLatin1String(name))); };
    // All three amounts are worked out together and the member pointer picks the one wanted. An
    // empty result becomes an invalid variant, which leaves the cell blank instead of showing a
    // zero that would look like a real amount.
    const auto sums = StockLineSums(valueOf("QNT"), valueOf("DISCOUNT"), valueOf("PRICE1_NOT_D"));
    return sums ? ((*sums).*amount).toVariant() : QVariant();
}

// The columns must already be in the view, since each is found by name and then used directly.
// Money format is applied whatever the flags say, so a call with both flags false only sets the
// format.
void sumColumns(grid::TableView* View, std::initializer_list<const char*> Names, bool Footer, bool Group)
{
    for (const char* name : Names) {
        grid::Column* c = View->columnByName(QLatin1String(name));
        reports::ShowAsMoney(c);
        if (Footer)
            c->setFooterSummary(grid::SummaryKind::Sum);
        if (Group)
            c->setGroupSummary(grid::SummaryKind::Sum);
    }
}

// The bar and the popup get the same QAction objects, so enabling, text and handler stay the same
// in both. Popup is an output: it holds the new menu only after this call, and Owner deletes it.
// The print menu sits between the two groups of actions in both places.
void bindCommands(QToolBar* Bar, QMenu*& Popup, const char* PopupName, QMenu* Print,
                  std::initializer_list<QAction*> Before, std::initializer_list<QAction*> After, QWidget* Owner)
{
    Bar->addActions(Before);
    reports::AddMenuToBar(Bar, Print);
    Bar->addActions(After);
    Popup = new QMenu(Owner);
    Popup->setObjectName(QLatin1String(PopupName));
    Popup->addActions(Before);
    Popup->addMenu(Print);
    Popup->addActions(After);
}

} // namespace

// Sets up queries, grids, charts, frames and commands without opening a query; data is first read
// when the dialog is shown. The order matters: widgets come first, then the data sources, then the
// grids and charts that read them, then the frames that point at those.
Tfrm_ReportProdTovar::Tfrm_ReportProdTovar(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportProdTovar>())
{
    ui->setupUi(this);
    ADOQueryListStockDoc = reports::NewReportQuery(this, "ADOQueryListStockDoc", DataSourceListStockDoc,
                                                   "DataSourceListStockDoc", true);
    ADOQueryListStockDocTovar = reports::NewReportQuery(this, "ADOQueryListStockDocTovar",
                                                        DataSourceListStockDocTovar, "DataSourceListStockDocTovar", true);
    // Ties the lines to the documents: whenever the documents query opens, the lines are loaded
    // again.
    ADOQueryListStockDoc->AfterOpen = [this](ado::DataSet&) { ADOQueryListStockDocAfterOpen(); };
    // the amounts of every line, in exact decimals
    const std::pair<const char*, ado::Decimal TStockLineSums::*> amounts[] = {
        {"ITOG_PRICE", &TStockLineSums::ItogPrice},
        {"SUMMA", &TStockLineSums::Summa},
        {"ITOG_DISCOUNT", &TStockLineSums::ItogDiscount},
    };
    // The lambdas outlive the local table, so each keeps its own copy of the member pointer. The
    // copy is made in the capture because a structured binding cannot be captured by name before
    // C++20.
    for (const auto& [name, amount] : amounts)
        ADOQueryListStockDocTovar->addCalculatedField(
            QLatin1String(name), QMetaType::Type(qMetaTypeId<ado::Decimal>()),
            [amount = amount](const ado::DataSet& ds, const QVariantList& row) { return lineAmount(ds, row, amount); });

    // the documents
    auto* docs = reports::NewReportGrid(ui->cxTabSheet3, ui->tableLayout, GridStockDoc, QStringLiteral("GridStockDoc"),
                                        QStringLiteral("GridStockDocDBTableViewDocs"), DataSourceListStockDoc, 3);
    GridStockDocDBTableViewDocs = docs;
    reports::AddColumns(docs, {
        {"GridStockDocDBTableViewDocsID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "Код", 60},
        {"GridStockDocDBTableViewDocsDOC_TYPE_NAME", "DOC_TYPE_NAME", "Тип складского документа", 170},
        {"GridStockDocDBTableViewDocsDOC_ENTITY_NAME", "DOC_ENTITY_NAME", "Вид движения", 110},
        {"GridStockDocDBTableViewDocsCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 180},
        {"GridStockDocDBTableViewDocsID_COMPANY", "ID_COMPANY", "ID контрагента", 70},
        {"GridStockDocDBTableViewDocsDATE_DOC", "DATE_DOC", "Дата", 110},
        {"GridStockDocDBTableViewDocsSUMM_FULL", "SUMM_FULL", "Сумма", 100},
        {"GridStockDocDBTableViewDocsSUMM_DISCAUNT", "SUMM_DISCAUNT", "Сумма скидки", 100},
        {"GridStockDocDBTableViewDocsSTOCK1_NAME", "STOCK1_NAME", "Склад", 110},
        {"GridStockDocDBTableViewDocsSTOCK2_NAME", "STOCK2_NAME", "Склад-приемник", 110},
        {"GridStockDocDBTableViewDocsCOMMENT", "COMMENT", "Примечание", 160},
        {"GridStockDocDBTableViewDocsID_STOCK_DOC_STATE", "ID_STOCK_DOC_STATE", "Статус", 110},
        {"GridStockDocDBTableViewDocsCOLOR_SCHLURER", "COLOR_SCHLURER", "", 30},
        {"GridStockDocDBTableViewDocsMANAGER_NAME", "MANAGER_NAME", "Ответственный", 130}});
    // Names must match the table above exactly, as the result is used without a null check.
    auto docCol = [docs](const char* Name) { return docs->columnByName(QLatin1String(Name)); };
    // This narrow column has a blank header, so the alternate caption is what gives it a name.
    docCol("GridStockDocDBTableViewDocsCOLOR_SCHLURER")->setAlternateCaption(QStringLiteral("Отметка цветом признака"));
    docCol("GridStockDocDBTableViewDocsCOLOR_SCHLURER")->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    docCol("GridStockDocDBTableViewDocsCOMMENT")->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    sumColumns(docs, {"GridStockDocDBTableViewDocsSUMM_FULL", "GridStockDocDBTableViewDocsSUMM_DISCAUNT"}, true, true);
    docCol("GridStockDocDBTableViewDocsDOC_TYPE_NAME")->setFooterSummary(grid::SummaryKind::Count);
    docs->setFooter(true);
    // A double click on the counterparty opens that counterparty and one on the document type
    // opens the document. For other cells handled is left as it came. Without a column the name
    // stays empty and matches neither.
    docs->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        const QString name = column ? column->objectName() : QString();
        if (name == QLatin1String("GridStockDocDBTableViewDocsCOMPANY_NAME")) {
            handled = true;
            ToolButton1Click();
        } else if (name == QLatin1String("GridStockDocDBTableViewDocsDOC_TYPE_NAME")) {
            handled = true;
            dxBarButton2Click();
        }
    };

    // the lines of the focused document, beneath the documents
    GridStockDocLines = new grid::Grid(ui->cxTabSheet3);
    GridStockDocLines->setObjectName(QStringLiteral("GridStockDocLines"));
    // Capped so that the documents grid above keeps the rest of the height.
    GridStockDocLines->setMaximumHeight(200);
    ui->tableLayout->addWidget(GridStockDocLines, 1);
    auto* lines = GridStockDocLines->addView<grid::TableView>(QStringLiteral("GridStockDocDBTableViewTovar"));
    GridStockDocDBTableViewTovar = lines;
    // The same source feeds the flat list and the charts, so narrowing to one document must be
    // done on this view and not on the query.
    lines->setDataSource(DataSourceListStockDocTovar);
    lines->setEditing(false);
    lines->setEmptyText(QStringLiteral("<Данные отсутствуют>"));
    reports::AddColumns(lines, {
        {"GridStockDocDBTableViewTovarPRIM_TOVAR", "PRIM_TOVAR", "Наименование", 220},
        {"GridStockDocDBTableViewTovarQNT", "QNT", "Кол-во", 70},
        {"GridStockDocDBTableViewTovarED_IZM_TOVAR", "ED_IZM_TOVAR", "Ед.изм.", 60},
        {"GridStockDocDBTableViewTovarPRICE1_NOT_D", "PRICE1_NOT_D", "Цена", 90},
        {"GridStockDocDBTableViewTovarPRICE1_DISCOUNT", "PRICE1_DISCOUNT", "Цена со скидкой", 100},
        {"GridStockDocDBTableViewTovarDISCOUNT_NAME", "DISCOUNT_NAME", "Тип скидки", 100},
        {"GridStockDocDBTableViewTovarPRICE2_DISCOUNT", "PRICE2_DISCOUNT", "Цена в валюте со скидкой", 110},
        {"GridStockDocDBTableViewTovarDISCOUNT", "DISCOUNT", "[%]", 50},
        {"GridStockDocDBTableViewTovarITOG_PRICE", "ITOG_PRICE", "Цена п.п.", 90},
        {"GridStockDocDBTableViewTovarITOG_DISCOUNT", "ITOG_DISCOUNT", "Скидка", 90},
        {"GridStockDocDBTableViewTovarSUMMA", "SUMMA", "Сумма", 100},
        {"GridStockDocDBTableViewTovarNUMBER_DOC", "NUMBER_DOC", "Документ", 120}});
    // Both flags are false: this column gets the money format but no total.
    sumColumns(lines, {"GridStockDocDBTableViewTovarITOG_PRICE"}, false, false);
    sumColumns(lines, {"GridStockDocDBTableViewTovarITOG_DISCOUNT", "GridStockDocDBTableViewTovarSUMMA"}, true, false);
    // Set apart from sumColumns because a quantity is totalled but must not be shown as money.
    lines->columnByName(QStringLiteral("GridStockDocDBTableViewTovarQNT"))->setFooterSummary(grid::SummaryKind::Sum);
    grid::Column* count = lines->columnByName(QStringLiteral("GridStockDocDBTableViewTovarPRIM_TOVAR"));
    count->setFooterSummary(grid::SummaryKind::Count);
    // The count replaces %1, so 12 lines read "Позиций: 12".
    count->setFooterFormat(QStringLiteral("Позиций: %1"));
    lines->setFooter(true);
    // Rebuilds the filter that keeps only lines whose ID_LIST_STOCK_DOC belongs to the focused
    // document. It is set on this view alone, so the flat list and the charts go on showing the
    // lines of all listed documents.
    auto follow = [this] {
        GridStockDocDBTableViewTovar->setRecordFilter(TMainWindowLink::DetailRecordFilter(
            ADOQueryListStockDoc, ADOQueryListStockDocTovar, QStringLiteral("ID_LIST_STOCK_DOC")));
    };
    follow();
    // Both signals are needed. Moving to another document changes the wanted key, while the lines
    // open after the documents, so the filter must be made again once they have arrived.
    connect(ADOQueryListStockDoc, &ado::DataSet::currentRowChanged, this, follow);
    connect(ADOQueryListStockDocTovar, &ado::DataSet::opened, this, follow);

    // every line of the listed documents
    auto* flat = reports::NewReportGrid(ui->cxTabSheet4, ui->linesLayout, cxGridStockDocTovar,
                                        QStringLiteral("cxGridStockDocTovar"), QStringLiteral("cxGridStockDocTovarDBTableView"),
                                        DataSourceListStockDocTovar, 1);
    cxGridStockDocTovarDBTableView = flat;
    reports::AddColumns(flat, {
        {"cxGridStockDocTovarDBTableViewSTOCK_DOC_TYPE_NAME", "STOCK_DOC_TYPE_NAME", "Тип", 150},
        {"cxGridStockDocTovarDBTableViewDATE_DOC", "DATE_DOC", "Дата", 110},
        {"cxGridStockDocTovarDBTableViewCOMPANY_NAME", "COMPANY_NAME", "Контрагент", 170},
        {"cxGridStockDocTovarDBTableViewID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "Код складского документа", 80},
        {"cxGridStockDocTovarDBTableViewPRIM_TOVAR", "PRIM_TOVAR", "Наименование", 200},
        {"cxGridStockDocTovarDBTableViewQNT", "QNT", "Кол-во", 70},
        {"cxGridStockDocTovarDBTableViewED_IZM_TOVAR", "ED_IZM_TOVAR", "Ед.изм.", 60},
        {"cxGridStockDocTovarDBTableViewPRICE1_NOT_D", "PRICE1_NOT_D", "Цена", 90},
        {"cxGridStockDocTovarDBTableViewDISCOUNT", "DISCOUNT", "[%]", 50},
        {"cxGridStockDocTovarDBTableViewDISCOUNT_NAME", "DISCOUNT_NAME", "Тип скидки", 100},
        {"cxGridStockDocTovarDBTableViewITOG_DISCOUNT", "ITOG_DISCOUNT", "Скидка", 90},
        {"cxGridStockDocTovarDBTableViewITOG_PRICE", "ITOG_PRICE", "Цена п.c.", 90},
        {"cxGridStockDocTovarDBTableViewSUMMA", "SUMMA", "Сумма", 100},
        {"cxGridStockDocTovarDBTableViewNUMBER_DOC", "NUMBER_DOC", "Документ", 120},
        {"cxGridStockDocTovarDBTableViewSTOCK_DOC_STATE_NAME", "STOCK_DOC_STATE_NAME", "Статус складского документа", 140}});
    // Unlike the grid beneath the documents, this list also totals its amounts per group.
    sumColumns(flat, {"cxGridStockDocTovarDBTableViewITOG_DISCOUNT", "cxGridStockDocTovarDBTableViewITOG_PRICE",
                      "cxGridStockDocTovarDBTableViewSUMMA"}, true, true);
    flat->columnByName(QStringLiteral("cxGridStockDocTovarDBTableViewQNT"))->setFooterSummary(grid::SummaryKind::Sum);
    flat->columnByName(QStringLiteral("cxGridStockDocTovarDBTableViewPRIM_TOVAR"))->setFooterSummary(grid::SummaryKind::Count);
    grid::Column* all = flat->columnByName(QStringLiteral("cxGridStockDocTovarDBTableViewCOMPANY_NAME"));
    all->setFooterSummary(grid::SummaryKind::Count);
    all->setFooterFormat(QStringLiteral("Всего в списке: %1"));
    flat->setFooter(true);
    // Works like the double click on the documents, but the commands called take the current row
    // of the lines query.
    flat->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        const QString name = column ? column->objectName() : QString();
        if (name == QLatin1String("cxGridStockDocTovarDBTableViewCOMPANY_NAME")) {
            handled = true;
            dxBarButton4Click();
        } else if (name == QLatin1String("cxGridStockDocTovarDBTableViewSTOCK_DOC_TYPE_NAME")) {
            handled = true;
            dxBarButton3Click();
        }
    };

    // nine cuts over the lines, each summing the line sums and the quantities
    struct TCut {
        const char* caption;
        const char* field;
        const char* text;
        const char* sum;
        const char* qnt;
        bool sorted;
        bool pie;
    };
    // One row per chart. The field gives the categories, while SUMMA and QNT are the two values in
    // every chart, so a row only chooses their captions. Without the sorted flag the category
    // order is left at the chart's default. The document type row, for example, becomes a pie with
    // ascending categories.
    const TCut cuts[] = {
        {"Контрагент", "COMPANY_NAME", "Клиент", "Сумма ", "Количество", true, false},
        {"Тип складского документа", "STOCK_DOC_TYPE_NAME", "Тип/название", "Сумма", "Количество", true, true},
        {"Тип скидки", "DISCOUNT_NAME", "Скидка", "Сумма", "Количество", false, true},
        {"Дата", "DATE_DOC", "Дата", "Сумма", "Количество", false, true},
        {"Наименования", "PRIM_TOVAR", "Наименование", "Сумма", "Количество", false, true},
        {"Страна", "COUNTRY_COMPANY", "Страна", "Сумма", "Кол-во", false, false},
        {"Регион", "REGION", "Регион", "Сумма", "Кол-во", false, false},
        {"Город", "CITY", "Город", "Сумма", "Штук", false, false},
        {"Ответственный", "MANAGER_NAME", "Ответственный", "Сумма", "Штук", false, false}};
    int n = 0;
    for (const TCut& cut : cuts) {
        // The position in the table gives the object name, cxGrid2ChartView1 for the first row to
        // cxGrid2ChartView9 for the last, so a row inserted in the middle renames the charts after
        // it.
        views::ChartView* chart =
            ui->cxGrid2->addLevel(QString::fromUtf8(cut.caption), QStringLiteral("cxGrid2ChartView%1").arg(++n));
        chart->setDataSource(DataSourceListStockDocTovar);
        chart->setCategoryField(QLatin1String(cut.field), QString::fromUtf8(cut.text));
        chart->addSeries(QString::fromUtf8(cut.sum), QStringLiteral("SUMMA"), views::Summary::Sum);
        chart->addSeries(QString::fromUtf8(cut.qnt), QStringLiteral("QNT"), views::Summary::Sum);
        chart->setDiagramKind(cut.pie ? views::DiagramKind::Pie : views::DiagramKind::Column);
        if (cut.sorted)
            chart->setCategoryOrder(views::CategoryOrder::Ascending);
    }

    // The two print link names given here must equal the names used to select a link; the grid one
    // is repeated in cxTabSheet3Show.
    Frame = new reports::TPeriodReportFrame(
        this, {5, QStringLiteral("Grid5"), QStringLiteral("StocDocsReport.xlsx"), Title,
               QStringLiteral("ReportLinkProdTovarGrid"), QStringLiteral("ReportLinkProdTovarChart")});
    Frame->DateEdit1 = ui->DateEdit1;
    Frame->DateEdit2 = ui->DateEdit2;
    Frame->View = docs;
    Frame->TableGrid = GridStockDoc;
    Frame->ChartGrid = ui->cxGrid2;
    Frame->LevelTree = ui->tv_levels;
    // Lets the frame start a search through the same path as the search button.
    Frame->Search = [this] { ButtonSearchClick(); };
    Frame->BindPresetMenu(ui->cxButton3);
    // the flat list: its own export, chooser, groups and print link; its layout is not kept
    FrameLines = new reports::TPeriodReportFrame(
        this, {0, QString(), QStringLiteral("StocDocTovarReports.xlsx"), Title,
               QStringLiteral("ReportLinkProdTovarGridFull"), QString()});
    // This frame gets no date edits, search callback, chart grid or level tree, so work that needs
    // them has to go through Frame.
    FrameLines->View = flat;
    FrameLines->TableGrid = cxGridStockDocTovar;
    // With both ends on today, the first search covers a single day.
    ui->DateEdit1->setDate(QDate::currentDate());
    ui->DateEdit2->setDate(QDate::currentDate());
    connect(ui->ButtonSearch, &QAbstractButton::clicked, this, [this] { ButtonSearchClick(); });
    // Coming back to the first page must select the print link of the inner page that is showing,
    // because the inner control sends no signal when only the outer page changes.
    connect(ui->cxPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) {
            if (ui->cxPageControl2->currentIndex() == 0)
                cxTabSheet3Show();
            else
                cxTabSheet4Show();
        } else {
            cxTabSheet2Show();
        }
    });
    connect(ui->cxPageControl2, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            cxTabSheet3Show();
        else
            cxTabSheet4Show();
    });
    connect(ui->tv_levels, &QTreeWidget::itemClicked, this, [this] { tv_levelsClick(); });

    // the two bars, each repeated by its grid's menu
    bindCommands(ui->dxBarManager1Bar1, PopupMenuDocs, "PopupMenu1", reports::NewPrintMenu(this),
                 {ui->dxBarButton2, ui->ToolButton1, ui->dxBarButton6, ui->ToolButton37},
                 {ui->dxBarButton17, ui->dxBarButton16, ui->dxBarButton8}, this);
    // Must follow bindCommands, which creates the menu.
    reports::BindGridMenu(docs, PopupMenuDocs);
    bindCommands(ui->dxBarManager1Bar3, PopupMenuLines, "PopupMenu2", reports::NewPrintMenu(this),
                 {ui->dxBarButton3, ui->dxBarButton4, ui->dxBarButton7, ui->dxBarButton9},
                 {ui->dxBarButton18, ui->dxBarButton19, ui->dxBarButton10}, this);
    reports::BindGridMenu(flat, PopupMenuLines);
    reports::BuildChartBar(ui->dxBarManager1Bar2, ui->cxGrid2);
    // Each action is connected once, although it appears on a bar and in a menu, so a click in
    // either place runs its handler once.
    const std::pair<QAction*, void (Tfrm_ReportProdTovar::*)()> commands[] = {
        {ui->dxBarButton2, &Tfrm_ReportProdTovar::dxBarButton2Click},
        {ui->ToolButton1, &Tfrm_ReportProdTovar::ToolButton1Click},
        {ui->dxBarButton6, &Tfrm_ReportProdTovar::dxBarButton6Click},
        {ui->ToolButton37, &Tfrm_ReportProdTovar::MSExcellxls1Click},
        {ui->dxBarButton17, &Tfrm_ReportProdTovar::dxBarButton17Click},
        {ui->dxBarButton16, &Tfrm_ReportProdTovar::dxBarButton16Click},
        {ui->dxBarButton8, &Tfrm_ReportProdTovar::dxBarButton8Click},
        {ui->dxBarButton3, &Tfrm_ReportProdTovar::dxBarButton3Click},
        {ui->dxBarButton4, &Tfrm_ReportProdTovar::dxBarButton4Click},
        {ui->dxBarButton7, &Tfrm_ReportProdTovar::dxBarButton7Click},
        {ui->dxBarButton9, &Tfrm_ReportProdTovar::dxBarButton9Click},
        {ui->dxBarButton18, &Tfrm_ReportProdTovar::dxBarButton18Click},
        {ui->dxBarButton19, &Tfrm_ReportProdTovar::dxBarButton19Click},
        {ui->dxBarButton10, &Tfrm_ReportProdTovar::dxBarButton10Click}};
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
}

Tfrm_ReportProdTovar::~Tfrm_ReportProdTovar()
{
    // The query is a child object and is deleted after this destructor body and the members are
    // gone. Without this reset, a late opening would call into a dialog that is already partly
    // destroyed.
    ADOQueryListStockDoc->AfterOpen = nullptr;
    // Another dialog may hold the pointer by now, and its value must then stay.
    if (frm_ReportProdTovar == this)
        frm_ReportProdTovar = nullptr;
}

void Tfrm_ReportProdTovar::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Showing a hidden dialog again keeps its data and pages. The flag is set before FormShow so
    // that a show event arriving during that work does not start it again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ReportProdTovar::done(int Result)
{
    // Accepting, rejecting and closing a QDialog all end here, so one call covers every way out.
    // The layout is stored before the dialog is hidden.
    FormCloseQuery();
    QDialog::done(Result);
}

void Tfrm_ReportProdTovar::FormShow()
{
    if (MainWindowLink)
        MainWindowLink->PrepareReportCharts(this);
    // Setting the page that is already current sends no change signal, which is why
    // cxTabSheet3Show is called outright at the end.
    ui->cxPageControl1->setCurrentIndex(0);
    ui->cxPageControl2->setCurrentIndex(0);
    // The custom columns are added before the layout is restored, so that it can apply to them
    // too, and both steps come before the first rows are loaded.
    Frame->AddCustomFields(
        6, QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Склад] "));
    Frame->RestoreLayout();
    ButtonSearchClick();
    // The links are bound before one of them is selected by name below.
    Frame->BindPrintLinks();
    FrameLines->BindPrintLinks();
    cxTabSheet3Show();
}

void Tfrm_ReportProdTovar::FormCloseQuery()
{
    // A dialog that was never shown has restored no layout, so there is nothing worth storing.
    // Later closings of the same dialog are ignored as well.
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    Frame->StoreLayout();
}

// The documents and the lines of the days of the period under the user's read filter of
// the stock documents; the lines open after the documents.
void Tfrm_ReportProdTovar::ButtonSearchClick()
{
    // Takes over text still being typed, so that a date entered without leaving the field is the
    // one searched for.
    ui->DateEdit1->interpretText();
    ui->DateEdit2->interpretText();
    // The filter has to bring its own WHERE, because the period condition is joined to it with
    // AND. The fallback keeps that shape: "WHERE (1 = 0) AND (...)" is still valid and returns no
    // rows.
    QString filter = DataModule1->ReadFilterOf(6);
    // no filter held: nothing may be read
    if (filter.trimmed().isEmpty())
        filter = QStringLiteral(" WHERE (1 = 0) ");
    // Giving both queries the same filter and dates keeps the lines in step with the documents.
    // Both report texts must therefore expose LIST_STOCK_DOC, which the period condition names.
    const std::pair<ado::Query*, TMainWindowLink::TReportSql> queries[] = {
        {ADOQueryListStockDoc, TMainWindowLink::TReportSql::StockDocs},
        {ADOQueryListStockDocTovar, TMainWindowLink::TReportSql::StockDocGoods}};
    for (const auto& [q, text] : queries) {
        // Both queries are closed before either is opened, so if the documents fail to open, no
        // lines of the previous period stay on screen.
        q->close();
        q->setConnection(DataModule1->ADOConnection1);
        q->setSql(MainWindowLink ? MainWindowLink->ReportSqlText(text) : QString());
        // The parameters DAT1 and DAT2 come in with the period condition, so they can be looked up
        // only after this line.
        q->SQL() << filter << PeriodCondition;
        for (const char* bound : {"DAT1", "DAT2"}) {
            ado::Parameter& p = q->paramByName(QLatin1String(bound));
            // Typed as a date so that the value does not travel as text in some regional format.
            p.setDataType(QMetaType::QDate);
            p.setValue(QLatin1String(bound) == QLatin1String("DAT1") ? ui->DateEdit1->date() : ui->DateEdit2->date());
        }
    }
    // Only the documents are opened here; opening the lines as well would load them twice.
    ADOQueryListStockDoc->open();
}

void Tfrm_ReportProdTovar::ADOQueryListStockDocAfterOpen()
{
    // The status column holds an id, and this lookup turns it into a name. It is renewed at every
    // opening, so a changed list of statuses is picked up.
    Frame->ReopenLookups({{"GridStockDocDBTableViewDocsID_STOCK_DOC_STATE", DataModule1->ADOQueryStockDocState,
                           "ID_STOCK_DOC_STATE", "NAME"}});
    // After a search the lines are already closed, but when the documents are reopened in another
    // way they may still be open, and closing them first forces a fresh read.
    ADOQueryListStockDocTovar->close();
    ADOQueryListStockDocTovar->open();
}

// Makes printing act on the documents grid. The print form may not exist, and then nothing is
// selected.
void Tfrm_ReportProdTovar::cxTabSheet3Show()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkProdTovarGrid"));
}

// Selects the link of the flat list; the name must match the one given to FrameLines in the
// constructor.
void Tfrm_ReportProdTovar::cxTabSheet4Show()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkProdTovarGridFull"));
}

void Tfrm_ReportProdTovar::cxTabSheet2Show() { Frame->ChartTabShown(); }

void Tfrm_ReportProdTovar::tv_levelsClick() { Frame->LevelClicked(); }

// Serves both lists, so each query must supply ID_COMPANY and ID_LIST_STOCK_DOC. A closed query is
// reported to the user, while an open one without rows is passed over silently. Both checks come
// before the current row is read.
void Tfrm_ReportProdTovar::OpenCard(ado::Query* Query)
{
    if (!Query->active()) {
        DataModule1->ShowInfoMessage(NotActiveText);
        return;
    }
    if (Query->isEmpty())
        return;
    DataModule1->OpenStockDocCard(Query, Query->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), false, false, 0,
                                  false, Query->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC")).asInteger());
}

void Tfrm_ReportProdTovar::dxBarButton2Click() { OpenCard(ADOQueryListStockDoc); }

void Tfrm_ReportProdTovar::ToolButton1Click() { Frame->OpenCounterparty(DataSourceListStockDoc); }

void Tfrm_ReportProdTovar::dxBarButton6Click() { Frame->ChooseColumns(); }

void Tfrm_ReportProdTovar::MSExcellxls1Click()
{
    // A disabled action does not trigger by itself, so this check matters when the method is
    // called directly.
    if (ui->ToolButton37->isEnabled())
        Frame->Export();
}

void Tfrm_ReportProdTovar::dxBarButton17Click() { Frame->CollapseAll(); }

void Tfrm_ReportProdTovar::dxBarButton16Click() { Frame->ExpandAll(); }

void Tfrm_ReportProdTovar::dxBarButton8Click()
{
    // If this reopens the documents, the AfterOpen hook loads the lines again too.
    Frame->Refresh(ADOQueryListStockDoc, QStringLiteral("ID_LIST_STOCK_DOC"));
}

// Opens the document that the current line belongs to, not a card of the line itself.
void Tfrm_ReportProdTovar::dxBarButton3Click() { OpenCard(ADOQueryListStockDocTovar); }

void Tfrm_ReportProdTovar::dxBarButton4Click() { FrameLines->OpenCounterparty(DataSourceListStockDocTovar); }

void Tfrm_ReportProdTovar::dxBarButton7Click() { FrameLines->ChooseColumns(); }

void Tfrm_ReportProdTovar::dxBarButton9Click()
{
    if (ui->dxBarButton9->isEnabled())
        FrameLines->Export();
}

void Tfrm_ReportProdTovar::dxBarButton18Click() { FrameLines->CollapseAll(); }

void Tfrm_ReportProdTovar::dxBarButton19Click() { FrameLines->ExpandAll(); }

void Tfrm_ReportProdTovar::dxBarButton10Click()
{
    // Keyed by the line's own id, because several lines can share one ID_LIST_STOCK_DOC and that
    // would not single out a row. The documents query is not touched.
    FrameLines->Refresh(ADOQueryListStockDocTovar, QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"));
}
