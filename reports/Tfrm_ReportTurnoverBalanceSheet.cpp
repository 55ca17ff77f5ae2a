/*
 * Shows a stock turnover sheet for a period and a warehouse: per goods item the opening remains,
 * receipts, issues and closing remains, with a second page listing the documents behind one item.
 * Applying the period puts the user's read filter into the sheet statement, binds dates and
 * warehouse and opens ADOQueryReportData. The second page then takes its item from the current row
 * of that open query, so the sheet has to be loaded first. ShowPage moves between the pages and
 * keeps the print link and the movements query in step. Window size and grid layouts are read from
 * the registry on first show and written back on closing.
 */
#include "Tfrm_ReportTurnoverBalanceSheet.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "Tfrm_PrintUtils.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ReportTurnoverBalanceSheet.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

Tfrm_ReportTurnoverBalanceSheet* frm_ReportTurnoverBalanceSheet = nullptr;

// Both grids keep their layouts under this key, told apart by the names GridTurnoverBalanceSheet
// and GridStockDocs. Changing the key makes the window lose the layouts users have already stored.
const QString Tfrm_ReportTurnoverBalanceSheet::LayoutKey =
    QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\ReportTurnoverBalanceSheet");
const QString Tfrm_ReportTurnoverBalanceSheet::FormsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");

namespace {

// the parameters once, for every part of a statement: W the warehouse (NULL: all), D1 the
// start of the first day, D2 the midnight after the last day (not included)
const QString Parameters = QStringLiteral(
    "WITH p AS (SELECT CAST(:ID_STOCK AS integer) AS W, CAST(:DATE1 AS timestamp) AS D1, "
    "CAST(:DATE2 AS timestamp) AS D2) ");

// The final documents outside the bin the user may read, of the warehouse or towards it,
// dated before the end of the period; the read filter of the stock documents follows.
const QString SheetDocs = QStringLiteral(
    ", d AS (SELECT LIST_STOCK_DOC.ID_LIST_STOCK_DOC, LIST_STOCK_DOC.ID_STOCK, LIST_STOCK_DOC.ID_STOCK_TARGET, "
    "LIST_STOCK_DOC.DATE_DOC, e.ID_STOCK_DOC_ENTITY AS KIND, coalesce(e.STOCK1_FACTORY, 0) AS F1, "
    "coalesce(e.STOCK2_FACTORY, 0) AS F2, p.W, p.D1, p.D2 "
    "FROM p CROSS JOIN LIST_STOCK_DOC "
    "LEFT JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_STOCK_DOC.ID_COMPANY "
    "JOIN LIST_SPR_STOCK_DOC_TYPE ty ON ty.ID_STOCK_DOC_TYPE = LIST_STOCK_DOC.ID_STOCK_DOC_TYPE "
    "JOIN LIST_SPR_STOCK_DOC_ENTITY e ON e.ID_STOCK_DOC_ENTITY = ty.ID_STOCK_DOC_ENTITY "
    "JOIN LIST_SPR_STOCK_DOC_STATE st ON st.ID_STOCK_DOC_STATE = LIST_STOCK_DOC.ID_STOCK_DOC_STATE ");
// Opens with AND because a WHERE clause is put in just before it, and its last bracket closes the
// "d AS (" begun in SheetDocs. A null IS_FINAL counts as not final, a null TRASH as not in the
// bin. There is no lower date limit here: the opening remains need the documents before D1, and
// SheetBody separates the two by comparing DATE_DOC with D1.
const QString SheetDocsTail = QStringLiteral(
    " AND coalesce(st.IS_FINAL, 0) = 1 AND coalesce(LIST_STOCK_DOC.TRASH, 0) = 0 "
    "AND (p.W IS NULL OR LIST_STOCK_DOC.ID_STOCK = p.W OR LIST_STOCK_DOC.ID_STOCK_TARGET = p.W) "
    "AND LIST_STOCK_DOC.DATE_DOC < p.D2) ");

// One row per goods item and unit among the lines counted in the period: receipts and
// issues (transfers only for one warehouse); the remains before the period and at its
// end from every movement of those documents, valued at the cost price.
const QString SheetBody = QStringLiteral(
    ", m AS (SELECT l.ID_TOVAR, l.UNITID, coalesce(l.QNT, 0) AS Q, coalesce(l.QNT, 0) * coalesce(l.PRICE1_DISCOUNT, 0) AS A, "
    "d.DATE_DOC, d.D1, d.W, d.ID_STOCK, d.ID_STOCK_TARGET, d.F1, "
    "(d.DATE_DOC >= d.D1 AND (d.KIND IN (1, 2) OR (d.KIND = 3 AND d.W IS NOT NULL))) AS COUNTED, "
    "((CASE WHEN d.W IS NULL OR d.ID_STOCK = d.W THEN d.F1 ELSE 0 END) "
    "+ (CASE WHEN d.W IS NULL OR d.ID_STOCK_TARGET = d.W THEN d.F2 ELSE 0 END)) AS EFFECT "
    "FROM d JOIN LIST_STOCK_DOC_TOVAR l ON l.ID_LIST_STOCK_DOC = d.ID_LIST_STOCK_DOC) "
    "SELECT t.ID_TOVAR, t.DISCRIPTION_TOVAT, t.CODE, u.UNITSmbNat AS ED_IZM_TOVAR, "
    "coalesce(sum(m.Q) FILTER (WHERE m.COUNTED AND (((m.W IS NULL OR m.ID_STOCK = m.W) AND m.F1 = 1) "
    "OR (m.W IS NOT NULL AND m.ID_STOCK_TARGET = m.W))), 0) AS DEBIT_QNT, "
    "coalesce(sum(m.Q) FILTER (WHERE m.COUNTED AND (m.W IS NULL OR m.ID_STOCK = m.W) AND m.F1 = -1), 0) AS CREDIT_QNT, "
    "coalesce(sum(m.A) FILTER (WHERE m.COUNTED AND (((m.W IS NULL OR m.ID_STOCK = m.W) AND m.F1 = 1) "
    "OR (m.W IS NOT NULL AND m.ID_STOCK_TARGET = m.W))), 0) AS DEBIT_SUMM, "
    "coalesce(sum(m.A) FILTER (WHERE m.COUNTED AND (m.W IS NULL OR m.ID_STOCK = m.W) AND m.F1 = -1), 0) AS CREDIT_SUMM, "
    "coalesce(sum(m.Q * m.EFFECT) FILTER (WHERE m.DATE_DOC < m.D1), 0) AS REMAINS_BEGIN_QNT, "
    "coalesce(sum(m.Q * m.EFFECT), 0) AS REMAINS_END_QNT, "
    "coalesce(sum(m.Q * m.EFFECT) FILTER (WHERE m.DATE_DOC < m.D1), 0) * coalesce(t.SS_PRICE_TOVAR, 0) "
    "AS REMAINS_BEGIN_SUMM, "
    "coalesce(sum(m.Q * m.EFFECT), 0) * coalesce(t.SS_PRICE_TOVAR, 0) AS REMAINS_END_SUMM "
    "FROM m JOIN LIST_TOVAR t ON t.ID_TOVAR = m.ID_TOVAR "
    "LEFT JOIN LIST_UNITCODES u ON u.UNITID = m.UNITID "
    "GROUP BY t.ID_TOVAR, t.DISCRIPTION_TOVAT, t.CODE, t.SS_PRICE_TOVAR, u.UNITSmbNat "
    "HAVING bool_or(m.COUNTED) ");

// The lines of one goods item in final documents outside the bin the user may read,
// dated in the period, of any receipt, issue or transfer of the warehouse or towards it.
const QString MovementsHead = QStringLiteral(
    "WITH p AS (SELECT CAST(:ID_STOCK AS integer) AS W, CAST(:ID_TOVAR AS integer) AS T, "
    "CAST(:DATE1 AS timestamp) AS D1, CAST(:DATE2 AS timestamp) AS D2) "
    "SELECT LIST_STOCK_DOC.ID_LIST_STOCK_DOC, LIST_STOCK_DOC.DATE_DOC, s1.NAME AS STOCK_NAME, s2.NAME AS STOCK2_NAME, "
    "ty.NAME AS STOCK_DOC_TYPE_NAME, e.NAME AS STOCK_DOC_ENTITY_NAME, st.NAME AS STOCK_DOC_STATE_NAME, "
    "l.ID_LIST_STOCK_DOC_TOVAR, l.COMMENT, l.QNT, l.QNT * l.PRICE1_DISCOUNT AS SUMM "
    "FROM p CROSS JOIN LIST_STOCK_DOC "
    "JOIN LIST_STOCK_DOC_TOVAR l ON l.ID_LIST_STOCK_DOC = LIST_STOCK_DOC.ID_LIST_STOCK_DOC "
    "LEFT JOIN COMPANY ON COMPANY.ID_COMPANY = LIST_STOCK_DOC.ID_COMPANY "
    "LEFT JOIN LIST_SPR_STOCK s1 ON s1.ID_STOCK = LIST_STOCK_DOC.ID_STOCK "
    "LEFT JOIN LIST_SPR_STOCK s2 ON s2.ID_STOCK = LIST_STOCK_DOC.ID_STOCK_TARGET "
    "LEFT JOIN LIST_SPR_STOCK_DOC_TYPE ty ON ty.ID_STOCK_DOC_TYPE = LIST_STOCK_DOC.ID_STOCK_DOC_TYPE "
    "LEFT JOIN LIST_SPR_STOCK_DOC_ENTITY e ON e.ID_STOCK_DOC_ENTITY = ty.ID_STOCK_DOC_ENTITY "
    "LEFT JOIN LIST_SPR_STOCK_DOC_STATE st ON st.ID_STOCK_DOC_STATE = LIST_STOCK_DOC.ID_STOCK_DOC_STATE ");
// Unlike the sheet's tail this one has the lower limit D1, since no remains are worked out from
// these lines. Transfers are listed with no warehouse chosen as well, though the sheet leaves them
// out of its receipts and issues in that case. Document and line numbers in the ORDER BY keep the
// order steady when several lines share one DATE_DOC.
const QString MovementsTail = QStringLiteral(
    " AND l.ID_TOVAR = p.T AND coalesce(LIST_STOCK_DOC.TRASH, 0) = 0 AND coalesce(st.IS_FINAL, 0) = 1 "
    "AND LIST_STOCK_DOC.DATE_DOC >= p.D1 AND LIST_STOCK_DOC.DATE_DOC < p.D2 "
    "AND e.ID_STOCK_DOC_ENTITY IN (1, 2, 3) "
    "AND (p.W IS NULL OR LIST_STOCK_DOC.ID_STOCK = p.W OR LIST_STOCK_DOC.ID_STOCK_TARGET = p.W) "
    "ORDER BY LIST_STOCK_DOC.DATE_DOC, LIST_STOCK_DOC.ID_LIST_STOCK_DOC, l.ID_LIST_STOCK_DOC_TOVAR ");

const QString SheetTitle = QStringLiteral("Оборотно-сальдовая ведомость");
const QString DocsTitle = QStringLiteral("Движение по товару");

// the read filter of the stock documents; nothing when none is held
QString stockFilter()
{
    const QString filter = DataModule1->ReadFilterOf(6);
    // Both tails continue with AND, so the text put in must be a whole WHERE clause; an empty one
    // would break the statement. The (1 = 0) condition keeps the SQL valid while matching no
    // document, so a user without a filter gets an empty sheet and an empty movements list rather
    // than all documents.
    return filter.trimmed().isEmpty() ? QStringLiteral(" WHERE (1 = 0) ") : filter;
}

} // namespace

// Statics of one file are initialised from top to bottom, so the pieces must stay above this line.
// Example for one warehouse: 10 received before the period, then 4 received and 3 issued in it,
// give 10, 4, 3 and 11. At a cost price of 20 the remains are worth 200 and 220, while receipts
// and issues take each line's PRICE1_DISCOUNT, so the four sums need not balance. With no
// warehouse a transfer whose F1 is -1 and F2 is 1 has effect 0 and leaves the remains unchanged.
const QString Tfrm_ReportTurnoverBalanceSheet::SheetSql = Parameters + SheetDocs + QStringLiteral("%1") + SheetDocsTail
                                                          + SheetBody;
// %1 takes the WHERE clause from stockFilter, as in SheetSql. Any further percent sign followed by
// a digit in these pieces would be taken by QString::arg as a place marker too.
const QString Tfrm_ReportTurnoverBalanceSheet::MovementsSql = MovementsHead + QStringLiteral("%1") + MovementsTail;

// Builds the window without opening a query: the form first, then the queries, the two views on
// their data sources, the frames that need those views, and last the tool bars. Loading waits for
// FormShow and for the period to be applied.
Tfrm_ReportTurnoverBalanceSheet::Tfrm_ReportTurnoverBalanceSheet(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ReportTurnoverBalanceSheet>())
{
    ui->setupUi(this);
    // The three queries get no connection here; each place that opens one sets ADOConnection1 just
    // before. They have to exist before the views below, which take their data sources.
    ADOQueryStock = reports::NewReportQuery(this, "ADOQueryStock", DataSourceStock, "DataSourceStock", true);
    ADOQueryReportData = reports::NewReportQuery(this, "ADOQueryReportData", DataSourceReportData,
                                                 "DataSourceReportData", true);
    ADOQueryStockDocs = reports::NewReportQuery(this, "ADOQueryStockDocs", DataSourceStockDocs, "DataSourceStockDocs",
                                                true);
    // The added row -1 means all warehouses, and StockParameter turns it into a null. N is 0 for
    // it and 1 for the real warehouses, so sorting by the third column and then the first puts it
    // on top and the rest in order of ID_STOCK.
    ADOQueryStock->setSql(QStringLiteral(
        "SELECT -1 AS ID_STOCK, CAST('ВСЕ' AS citext) AS NAME, 0 AS N "
        "UNION ALL SELECT ID_STOCK, NAME, 1 FROM LIST_SPR_STOCK ORDER BY 3, 1"));
    ui->cxButtonApplyPeriod->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->cxButtonApplyPeriod->setAutoRaise(true);
    // Page 0 is the sheet and page 1 the movements; ShowPage relies on these numbers.
    ui->cxPageControlReport->setCurrentIndex(0);

    // the sheet
    cxGridTurnoverBalanceSheet = new grid::Grid(ui->cxTabSheetTurnoverBalanceSheet);
    cxGridTurnoverBalanceSheet->setObjectName(QStringLiteral("cxGridTurnoverBalanceSheet"));
    ui->sheetLayout->addWidget(cxGridTurnoverBalanceSheet, 1);
    auto* sheet = cxGridTurnoverBalanceSheet->addView<grid::BandedTableView>(
        QStringLiteral("cxGridTurnoverBalanceSheetDBTableView"));
    cxGridTurnoverBalanceSheetDBTableView = sheet;
    sheet->setDataSource(DataSourceReportData);
    sheet->setEditing(false);
    sheet->setGroupByBox(false);
    sheet->setColumnAutoWidth(true);
    sheet->setCellAutoHeight(true);
    sheet->setEmptyText(QStringLiteral("<Ведомость пуста>"));
    struct TBandSpec {
        const char* caption;
        int width;
    };
    // The band number in the column table below is the position in this list, from 0 for the goods
    // to 4 for the closing remains. Moving an entry means renumbering the columns.
    const TBandSpec bands[] = {{"Товар", 288}, {"Остаток на начало", 171}, {"Приход", 168}, {"Расход", 174},
                               {"Остаток на конец", 168}};
    for (const TBandSpec& b : bands)
        sheet->addBand(QString::fromUtf8(b.caption));
    struct TSheetColumn {
        const char* field;
        const char* caption;
        const char* alternate;
        int band;
        bool shown;
    };
    // The field names must match the result columns of SheetSql. "Кол-во" and "Сумма" repeat under
    // four bands, so those columns also carry an alternate caption that tells them apart without
    // the band heading. Columns marked false start hidden but still exist in the view.
    const TSheetColumn columns[] = {
        {"ID_TOVAR", "Код", "", 0, false},
        {"CODE", "Артикул", "", 0, false},
        {"DISCRIPTION_TOVAT", "Наименование", "", 0, true},
        {"ED_IZM_TOVAR", "Ед.изм.", "", 0, false},
        {"REMAINS_BEGIN_QNT", "Кол-во", "Количество на начало периода", 1, true},
        {"REMAINS_BEGIN_SUMM", "Сумма", "Сумма на начало периода", 1, true},
        {"DEBIT_QNT", "Кол-во", "Количество приход", 2, true},
        {"DEBIT_SUMM", "Сумма", "Сумма приход", 2, true},
        {"CREDIT_QNT", "Кол-во", "Количество расход", 3, true},
        {"CREDIT_SUMM", "Сумма", "Сумма расход", 3, true},
        {"REMAINS_END_QNT", "Кол-во", "Количество на конец периода", 4, true},
        {"REMAINS_END_SUMM", "Сумма", "Сумма на конец периода", 4, true}};
    const std::pair<const char*, const char*> groupTexts[] = {{"REMAINS_BEGIN_SUMM", "Остаток(начало): %1"},
                                                              {"DEBIT_SUMM", "Приход: %1"},
                                                              {"CREDIT_SUMM", "Расход: %1"},
                                                              {"REMAINS_END_SUMM", "Остаток(конец):%1"}};
    for (const TSheetColumn& c : columns) {
        grid::Column* column = sheet->addColumn(QStringLiteral("cxGridTurnoverBalanceSheetDBTableView") + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setBand(c.band);
        column->setVisible(c.shown);
        if (*c.alternate)
            column->setAlternateCaption(QString::fromUtf8(c.alternate));
        // Bands above 0 hold the figures. Quantities and sums are both totalled per group, but the
        // money format and the footer total go to the SUMM fields alone, since a grand total of
        // quantities would add up different goods. DEBIT_SUMM, for instance, also finds its text
        // in groupTexts and shows its group total as "Приход: %1".
        if (c.band > 0) {
            column->setGroupSummary(grid::SummaryKind::Sum);
            if (QByteArray(c.field).endsWith("SUMM")) {
                reports::ShowAsMoney(column);
                column->setFooterSummary(grid::SummaryKind::Sum);
                for (const auto& [field, text] : groupTexts)
                    if (qstrcmp(field, c.field) == 0)
                        column->setGroupSummaryFormat(QString::fromUtf8(text));
            }
        }
    }
    sheet->setFooter(true);
    // A double click runs the same command as the tool bar button, including its check that the
    // sheet has a row. It is marked as handled before the page changes.
    sheet->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        dxBarButtonShowStockDocsClick();
    };

    // the movements of one goods item
    cxGridStockDocs = new grid::Grid(ui->cxTabSheetStockDocs);
    cxGridStockDocs->setObjectName(QStringLiteral("cxGridStockDocs"));
    ui->docsLayout->addWidget(cxGridStockDocs, 1);
    auto* docs = cxGridStockDocs->addView<grid::TableView>(QStringLiteral("cxGridStockDocsDBTableView"));
    cxGridStockDocsDBTableView = docs;
    docs->setDataSource(DataSourceStockDocs);
    docs->setEditing(false);
    docs->setFilterRow(true);
    docs->setFilterRowHint(QStringLiteral("Фильтр по первым символам"));
    // DATE_DOC is a timestamp shown as a plain day, so the filter has to leave out the time:
    // otherwise a typed day would miss a document written at 14:30.
    docs->setDateFilterIgnoresTime(true);
    docs->setEmptyText(QStringLiteral("<Нет движений>"));
    reports::AddColumns(docs, {
        {"cxGridStockDocsDBTableViewID_LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", "Код", 60},
        {"cxGridStockDocsDBTableViewSTOCK_DOC_TYPE_NAME", "STOCK_DOC_TYPE_NAME", "Тип", 160},
        {"cxGridStockDocsDBTableViewSTOCK_DOC_ENTITY_NAME", "STOCK_DOC_ENTITY_NAME", "Движение", 110},
        {"cxGridStockDocsDBTableViewDATE_DOC", "DATE_DOC", "Дата", 90},
        {"cxGridStockDocsDBTableViewSTOCK_DOC_STATE_NAME", "STOCK_DOC_STATE_NAME", "Статус", 110},
        {"cxGridStockDocsDBTableViewQNT", "QNT", "Кол-во", 80},
        {"cxGridStockDocsDBTableViewSTOCK_NAME", "STOCK_NAME", "Склад", 130},
        {"cxGridStockDocsDBTableViewSTOCK2_NAME", "STOCK2_NAME", "Склад", 130},
        {"cxGridStockDocsDBTableViewCOMMENT", "COMMENT", "Примечание", 200}});
    // columnByName is used without a null check here and below, so these names must stay equal to
    // those given to AddColumns.
    for (const char* hidden : {"cxGridStockDocsDBTableViewID_LIST_STOCK_DOC", "cxGridStockDocsDBTableViewCOMMENT"})
        docs->columnByName(QLatin1String(hidden))->setVisible(false);
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    docs->columnByName(QStringLiteral("cxGridStockDocsDBTableViewDATE_DOC"))->setEditor(date);
    grid::Column* qnt = docs->columnByName(QStringLiteral("cxGridStockDocsDBTableViewQNT"));
    // A footer total of quantities makes sense on this page because its lines belong to a single
    // goods item.
    qnt->setFooterSummary(grid::SummaryKind::Sum);
    qnt->setGroupSummary(grid::SummaryKind::Sum);
    docs->setFooter(true);

    // The link name given to each frame is the one the page's show method passes to
    // SetCurrentLink; the two must be changed together. The Search callback lets the frame run the
    // sheet by the same path as the apply button.
    Frame = new reports::TPeriodReportFrame(
        this, {0, QString(), QStringLiteral("TurnoverBalanceSheet.xlsx"), SheetTitle,
               QStringLiteral("ReportLinkTurnoverBalanceSheet"), QString()});
    Frame->DateEdit1 = ui->DateEditPeriodStart;
    Frame->DateEdit2 = ui->DateEditPeriodFinish;
    Frame->View = sheet;
    Frame->TableGrid = cxGridTurnoverBalanceSheet;
    Frame->Search = [this] { cxButtonApplyPeriodClick(); };
    Frame->BindPresetMenu(ui->cxButtonPeriod);
    // This frame gets no date edits and no Search: the movements use the sheet's period and are
    // loaded by their own refresh method.
    FrameDocs = new reports::TPeriodReportFrame(
        this, {0, QString(), QStringLiteral("StockDocsForGood.xlsx"), DocsTitle,
               QStringLiteral("ReportLinkTurnoverBalanceSheetDocs"), QString()});
    FrameDocs->View = docs;
    FrameDocs->TableGrid = cxGridStockDocs;
    connect(ui->cxButtonApplyPeriod, &QAbstractButton::clicked, this, [this] { cxButtonApplyPeriodClick(); });

    // the two bars; the movements grid has no menu of its own
    QToolBar* bar = ui->dxBarManager1Bar1;
    bar->addActions({ui->dxBarButtonShowStockDocs, ui->dxBarButtonSelectFields});
    reports::AddMenuToBar(bar, reports::NewPrintMenu(this));
    bar->addActions({ui->dxBarButtonExport, ui->dxBarButtonRefresh});
    QToolBar* bar2 = ui->dxBarManager1Bar2;
    bar2->addActions({ui->dxBarButtonShowReport, ui->dxBarButtonStockDocsSelectFields});
    reports::AddMenuToBar(bar2, reports::NewPrintMenu(this));
    bar2->addActions({ui->dxBarButtonStockDocsExport, ui->dxBarButtonStockDocsRefresh});
    const std::pair<QAction*, void (Tfrm_ReportTurnoverBalanceSheet::*)()> commands[] = {
        {ui->dxBarButtonShowStockDocs, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonShowStockDocsClick},
        {ui->dxBarButtonSelectFields, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonSelectFieldsClick},
        {ui->dxBarButtonExport, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonExportClick},
        {ui->dxBarButtonRefresh, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonRefreshClick},
        {ui->dxBarButtonShowReport, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonShowReportClick},
        {ui->dxBarButtonStockDocsSelectFields, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonStockDocsSelectFieldsClick},
        {ui->dxBarButtonStockDocsExport, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonStockDocsExportClick},
        {ui->dxBarButtonStockDocsRefresh, &Tfrm_ReportTurnoverBalanceSheet::dxBarButtonStockDocsRefreshClick}};
    // The handler is captured as "handler = handler" because a name from a structured binding
    // cannot be captured directly in C++17. It also gives the lambda its own copy, which outlives
    // the local table.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    // no one may save reports: no export here either
    const bool mayExport = DataModule1->GeneralRights.ReportSave;
    ui->dxBarButtonExport->setEnabled(mayExport);
    ui->dxBarButtonStockDocsExport->setEnabled(mayExport);
}

// The global pointer is cleared only when it refers to this window, so destroying one instance
// does not lose the pointer to another.
Tfrm_ReportTurnoverBalanceSheet::~Tfrm_ReportTurnoverBalanceSheet()
{
    if (frm_ReportTurnoverBalanceSheet == this)
        frm_ReportTurnoverBalanceSheet = nullptr;
}

// Qt may send several show events to one window, for example after it was hidden. The flag limits
// FormShow to the first, so a later show does not reset the dates, warehouse and size. It is set
// before the call, so a show event raised during FormShow does not start it again.
void Tfrm_ReportTurnoverBalanceSheet::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Accepting, rejecting and the window's close button all end in done for a visible dialog, so
// storing the layout here covers them. It comes before QDialog::done, which hides the window and
// may lead to its deletion.
void Tfrm_ReportTurnoverBalanceSheet::done(int Result)
{
    FormCloseQuery();
    QDialog::done(Result);
}

// Gives the chosen warehouse number, say 7, or a null when the choice is -1 or there is none. The
// null still has the type int, and the statements read "W IS NULL" as all warehouses.
QVariant Tfrm_ReportTurnoverBalanceSheet::StockParameter() const
{
    const QVariant id = ui->cxLookupComboBoxStock->currentData();
    if (!id.isValid() || id.isNull() || id.toInt() == -1)
        return QVariant(QMetaType::fromType<int>());
    return id.toInt();
}

// The sheet page with today's dates and the warehouses, the sheet empty until a period
// is applied; the size and the layouts as they were left, each value on its own.
void Tfrm_ReportTurnoverBalanceSheet::FormShow()
{
    ShowPage(0);
    ui->DateEditPeriodStart->setDate(QDate::currentDate());
    ui->DateEditPeriodFinish->setDate(QDate::currentDate());
    // A failure here does not stop the window from opening. If the list stays empty,
    // StockParameter finds no choice and the sheet covers all warehouses.
    try {
        ADOQueryStock->close();
        ADOQueryStock->setConnection(DataModule1->ADOConnection1);
        ADOQueryStock->open();
        // Clearing and filling the box would signal a change of choice at each step; the blocker
        // holds these back until the list is complete and "ВСЕ" is selected.
        const QSignalBlocker quiet(ui->cxLookupComboBoxStock);
        ui->cxLookupComboBoxStock->clear();
        const int id = ADOQueryStock->fieldIndex(QStringLiteral("ID_STOCK"));
        const int name = ADOQueryStock->fieldIndex(QStringLiteral("NAME"));
        ADOQueryStock->forEachRow([&](int row) {
            ui->cxLookupComboBoxStock->addItem(ADOQueryStock->value(row, name).toString(),
                                               ADOQueryStock->value(row, id).toInt());
        });
        ui->cxLookupComboBoxStock->setCurrentIndex(ui->cxLookupComboBoxStock->findData(-1));
    } catch (const std::exception&) {
        // the list stays as it came
    }
    Frame->BindPrintLinks();
    FrameDocs->BindPrintLinks();
    // ShowPage(0) chose the sheet's print link before BindPrintLinks had run, so the choice is
    // made again now.
    cxTabSheetTurnoverBalanceSheetShow();
    try {
        reg::Registry r;
        if (r.openKey(FormsKey, true)) {
            const std::pair<const char*, int> defaults[] = {{"ReportTurnoverBalanceSheet_width", width()},
                                                            {"ReportTurnoverBalanceSheet_height", height()}};
            int size[2] = {width(), height()};
            // Each size has its own try: with the width missing and a height of 700 stored, the
            // width stays as designed and 700 is still used.
            for (int i = 0; i < 2; ++i) {
                try {
                    size[i] = r.readInteger(QLatin1String(defaults[i].first));
                } catch (const std::exception&) {
                    size[i] = defaults[i].second;
                }
            }
            int state = 0;
            try {
                state = r.readInteger(QStringLiteral("ReportTurnoverBalanceSheet_state"));
            } catch (const std::exception&) {
                state = 0;
            }
            r.closeKey();
            // The lower limits keep the window usable, so a stored width of 120 becomes 400. The
            // size is set before the state, which leaves a maximized window a normal size to
            // return to. State 2 is maximized and 1 minimized, as FormCloseQuery writes them.
            resize(qMax(400, size[0]), qMax(300, size[1]));
            if (state == 2)
                setWindowState(windowState() | Qt::WindowMaximized);
            else if (state == 1)
                setWindowState(windowState() | Qt::WindowMinimized);
        }
    } catch (const std::exception&) {
        // the design size
    }
    // A try of its own, so trouble with the size values does not cost the layouts. Key and names
    // must match those in FormCloseQuery.
    try {
        cxGridTurnoverBalanceSheetDBTableView->restoreFromRegistry(LayoutKey, QStringLiteral("GridTurnoverBalanceSheet"));
        cxGridStockDocsDBTableView->restoreFromRegistry(LayoutKey, QStringLiteral("GridStockDocs"));
    } catch (const std::exception&) {
        // the design layouts
    }
}

// Stores at most once, and nothing if the window was never shown, since its untouched design
// layout would then replace the user's stored one. The flag is set before writing, so a failed
// attempt is not repeated.
void Tfrm_ReportTurnoverBalanceSheet::FormCloseQuery()
{
    if (m_stored || !m_shown)
        return;
    m_stored = true;
    try {
        cxGridTurnoverBalanceSheetDBTableView->storeToRegistry(LayoutKey, QStringLiteral("GridTurnoverBalanceSheet"));
        cxGridStockDocsDBTableView->storeToRegistry(LayoutKey, QStringLiteral("GridStockDocs"));
        reg::Registry r;
        if (r.openKey(FormsKey, true)) {
            const Qt::WindowStates s = windowState();
            // A maximized or minimized window does not have its normal width and height, so just
            // the state is written then. After a stored 900 by 600, closing maximized keeps these
            // numbers and writes state 2.
            if (!(s & (Qt::WindowMaximized | Qt::WindowMinimized))) {
                r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_width"), width());
                r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_height"), height());
            }
            // Maximized is tested first: a window minimized from the maximized state carries both
            // flags and is stored as 2.
            r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_state"),
                           s & Qt::WindowMaximized ? 2 : s & Qt::WindowMinimized ? 1 : 0);
            r.closeKey();
        }
    } catch (const std::exception&) {
        // closing goes on
    }
}

// Serves both statements, which therefore must both name ID_STOCK, DATE1 and DATE2. Call it after
// setSql, as the parameters belong to the statement text. The integer type is set explicitly
// because the warehouse value may be null.
void Tfrm_ReportTurnoverBalanceSheet::BindSheetParameters(ado::Query* Query)
{
    ado::Parameter& stock = Query->paramByName(QStringLiteral("ID_STOCK"));
    stock.setDataType(QMetaType::Int);
    stock.setValue(StockParameter());
    Query->paramByName(QStringLiteral("DATE1")).setValue(ui->DateEditPeriodStart->date().startOfDay());
    // The statements compare with "less than", so the limit is midnight after the last day: for
    // the 1st to the 31st a document of the 31st at 18:40 is still counted. If the start lies
    // after the finish no line falls in the period and the result is empty.
    Query->paramByName(QStringLiteral("DATE2")).setValue(ui->DateEditPeriodFinish->date().addDays(1).startOfDay());
}

// The sheet of the period and warehouse as they stand; a long statement may run for up
// to 200 seconds.
void Tfrm_ReportTurnoverBalanceSheet::cxButtonApplyPeriodClick()
{
    // Takes over text still being typed in the date edits; without it the sheet could run for the
    // previous dates when the command comes while an edit has the focus.
    ui->DateEditPeriodStart->interpretText();
    ui->DateEditPeriodFinish->interpretText();
    ADOQueryReportData->close();
    ADOQueryReportData->setConnection(DataModule1->ADOConnection1);
    // The statement is put together anew on each run, so the read filter is the one in force now.
    ADOQueryReportData->setSql(SheetSql.arg(stockFilter()));
    BindSheetParameters(ADOQueryReportData);
    ado::Connection* connection = DataModule1->ADOConnection1;
    // The connection is shared through DataModule1, so its own time limit is put back both after
    // success and before an error is passed on. Otherwise later queries of the program would run
    // with 200 seconds.
    const int timeout = connection->commandTimeout();
    connection->setCommandTimeout(200);
    try {
        ADOQueryReportData->open();
    } catch (...) {
        connection->setCommandTimeout(timeout);
        throw;
    }
    connection->setCommandTimeout(timeout);
}

void Tfrm_ReportTurnoverBalanceSheet::TodayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Today); }
void Tfrm_ReportTurnoverBalanceSheet::TomorrowPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Tomorrow); }
void Tfrm_ReportTurnoverBalanceSheet::YesterdayPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Yesterday); }
void Tfrm_ReportTurnoverBalanceSheet::WeekPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Week); }
void Tfrm_ReportTurnoverBalanceSheet::MonthPeriodClick() { Frame->ApplyPreset(reports::TPeriodPreset::Month); }

void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonRefreshClick() { cxButtonApplyPeriodClick(); }

// Needs a loaded sheet with at least one row, because the movements take their item from its
// current row. ShowPage(1) then loads them by way of cxTabSheetStockDocsShow.
void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonShowStockDocsClick()
{
    if (!ADOQueryReportData->active() || ADOQueryReportData->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбран товар."));
        return;
    }
    ShowPage(1);
}

// Going to the movements while they are already shown does nothing, so the query is not run twice.
// Leaving them closes their query before the page turns. Page 0 runs its show method even when it
// is current, which FormShow uses to set the print link at the start.
void Tfrm_ReportTurnoverBalanceSheet::ShowPage(int Page)
{
    const int was = ui->cxPageControlReport->currentIndex();
    if (was == Page && m_shown && Page == 1)
        return;
    if (was == 1 && Page == 0)
        cxTabSheetStockDocsHide();
    ui->cxPageControlReport->setCurrentIndex(Page);
    if (Page == 0)
        cxTabSheetTurnoverBalanceSheetShow();
    else
        cxTabSheetStockDocsShow();
}

void Tfrm_ReportTurnoverBalanceSheet::cxTabSheetTurnoverBalanceSheetShow()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkTurnoverBalanceSheet"));
}

// Points printing at the movements grid and then loads it, so each arrival on this page reads the
// lines for the current row again.
void Tfrm_ReportTurnoverBalanceSheet::cxTabSheetStockDocsShow()
{
    if (frm_PrintUtils)
        frm_PrintUtils->SetCurrentLink(QStringLiteral("ReportLinkTurnoverBalanceSheetDocs"));
    dxBarButtonStockDocsRefreshClick();
}

// Closing drops the lines of the old item, so they cannot appear beside the next item chosen in
// the sheet.
void Tfrm_ReportTurnoverBalanceSheet::cxTabSheetStockDocsHide() { ADOQueryStockDocs->close(); }

void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonShowReportClick() { ShowPage(0); }

// The lines of the sheet's current goods item for the dates and warehouse as they stand now.
void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonStockDocsRefreshClick()
{
    // Title and lines are cleared before the check, so with no sheet row the page stays blank
    // instead of showing the previous item.
    ui->cxLabelStockDocTitleTovar->clear();
    ADOQueryStockDocs->close();
    if (!ADOQueryReportData->active() || ADOQueryReportData->isEmpty())
        return;
    const QLocale locale;
    ui->cxLabelStockDocTitleTovar->setText(
        ADOQueryReportData->fieldByName(QStringLiteral("DISCRIPTION_TOVAT")).asString() + QStringLiteral(" за период с ")
        + locale.toString(ui->DateEditPeriodStart->date(), QLocale::ShortFormat) + QStringLiteral(" по ")
        + locale.toString(ui->DateEditPeriodFinish->date(), QLocale::ShortFormat));
    // Lays out the page for the new title at once, before the query below holds up the event loop.
    ui->docsLayout->activate();
    ADOQueryStockDocs->setConnection(DataModule1->ADOConnection1);
    ADOQueryStockDocs->setSql(MovementsSql.arg(stockFilter()));
    BindSheetParameters(ADOQueryStockDocs);
    ado::Parameter& item = ADOQueryStockDocs->paramByName(QStringLiteral("ID_TOVAR"));
    item.setDataType(QMetaType::Int);
    item.setValue(ADOQueryReportData->fieldByName(QStringLiteral("ID_TOVAR")).asInteger());
    ADOQueryStockDocs->open();
}

void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonSelectFieldsClick() { Frame->ChooseColumns(); }

void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonStockDocsSelectFieldsClick() { FrameDocs->ChooseColumns(); }

// The check is repeated here so that a direct call also respects the ReportSave right, which set
// the button's state in the constructor.
void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonExportClick()
{
    if (ui->dxBarButtonExport->isEnabled())
        Frame->Export();
}

void Tfrm_ReportTurnoverBalanceSheet::dxBarButtonStockDocsExportClick()
{
    if (ui->dxBarButtonStockDocsExport->isEnabled())
        FrameDocs->Export();
}
