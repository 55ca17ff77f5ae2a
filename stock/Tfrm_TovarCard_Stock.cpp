// The goods card: the pages that show where the good stands in the warehouses — remains
// and reserve per warehouse ("ОСТАТКИ"), the reserve documents that hold it ("РЕЗЕРВЫ")
// and its stock document lines of a period ("ДВИЖЕНИЯ"). They only read.
#include "Tfrm_TovarCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_TovarCard.h"
#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// Fills three read-only lists about one good: remains per warehouse, reserve documents and
// movements. BuildStockPages creates the queries, grids and menus and must run first;
// StockPageShow loads a list when its page is first shown. Remains and reserves use the card's
// common open and refresh helpers. Movements also depend on a period, so they take their own path:
// a preset fills the two date editors, and ShowMovementsClick reads them back and reruns the
// query. The reserve list is also the starting point for opening the stock document or the sales
// document of its current row.
const QString GoodKey = QStringLiteral("ID_TOVAR");
// Fits the reserve list as a row key because its query returns one row per document.
const QString StockDocKey = QStringLiteral("ID_LIST_STOCK_DOC");

// Without a connection window the id is 0, and the rights check is then asked about user 0.
int currentUser() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroup() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

} // namespace

void Tfrm_TovarCard::BuildStockPages()
{
    // --- remains and reserve per warehouse, "Вне склада" for documents without one
    ADOQueryRemains = NewCardQuery(this, "ADOQueryRemains", QStringLiteral(
        "SELECT R.ID_STOCK, R.NAME, R.REMAINS_TOVAR, R.RESERVE_TOVAR FROM dbo.GET_REMAINS_TOVAR_BY_STOCK(:ID_TOVAR) R"));
    // ID_STOCK is selected but has no column in the grid; RemainsRefreshClick needs it to find the
    // current row again.
    ADOQueryRemains->paramByName(GoodKey).setDataType(QMetaType::Int);
    cxGridDBTableViewRemains = AddPageGrid(ui->cxTabSheetRemains, QStringLiteral("cxGridDBTableViewRemains"),
                                               ADOQueryRemains,
                                               {{"NAME", "Склад", 250, false, false},
                                                {"REMAINS_TOVAR", "Остаток", 110, false, true},
                                                {"RESERVE_TOVAR", "Резерв", 110, false, true}},
                                               QStringLiteral("<Нет остатков>"));
    connect(ui->dxBarButtonRemainsRefresh, &QAbstractButton::clicked, this, [this] { RemainsRefreshClick(); });

    // --- final reserve documents outside the bin whose lines of the good sum to non-zero,
    // with the sales document each serves
    ADOQueryReserveDocs = NewCardQuery(this, "ADOQueryReserveDocs", QStringLiteral(
        "SELECT D.NUM_DOC, D.DATE_DOC AS DATE_STOCK_DOC, D.ID_LIST_STOCK_DOC, ST.NAME AS STOCK_NAME,\n"
        " M.MANAGER_NAME AS STOCK_MANAGER, TY.NAME AS STOCK_DOC_TYPE_NAME, SS.NAME AS STOCK_DOC_STATE_NAME,\n"
        " D.ID_COMPANY, C.COMPANY_NAME,\n"
        " CASE WHEN LD.ID_DOC IS NULL THEN NULL ELSE concat(TD.TIP_DOCUMENT, ' ', LD.NUMBER_DOC) END AS NUMBER_DOC_FULL,\n"
        " PD.PRIZNAK_DOCUMENT, LD.DATA_DOC, LD.ID_DOC, LD.ID_COMPANY AS ID_COMPANY_DOC, DM.MANAGER_NAME AS DOC_MANAGER,\n"
        " Q.QNT\n"
        "FROM (SELECT T.ID_LIST_STOCK_DOC, sum(T.QNT) AS QNT FROM LIST_STOCK_DOC_TOVAR T\n"
        "       WHERE T.ID_TOVAR = :ID_TOVAR GROUP BY T.ID_LIST_STOCK_DOC) Q\n"
        " JOIN LIST_STOCK_DOC D ON (D.ID_LIST_STOCK_DOC = Q.ID_LIST_STOCK_DOC)\n"
        " JOIN LIST_SPR_STOCK_DOC_TYPE TY ON (TY.ID_STOCK_DOC_TYPE = D.ID_STOCK_DOC_TYPE)\n"
        " JOIN LIST_SPR_STOCK_DOC_STATE SS ON (SS.ID_STOCK_DOC_STATE = D.ID_STOCK_DOC_STATE)\n"
        " LEFT JOIN LIST_SPR_STOCK ST ON (ST.ID_STOCK = D.ID_STOCK)\n"
        " LEFT JOIN MANAGERS M ON (M.ID_MANAGER = D.ID_MANAGER)\n"
        " LEFT JOIN COMPANY C ON (C.ID_COMPANY = D.ID_COMPANY)\n"
        " LEFT JOIN LIST_DOCUMENTS LD ON (LD.ID_DOC = D.ID_DOC)\n"
        " LEFT JOIN TIP_DOCUMENTS TD ON (TD.ID_TIP_DOCUMENT = LD.ID_TIP_DOC)\n"
        " LEFT JOIN PRIZNAK_DOCUMENTS PD ON (PD.ID_PRIZNAK_DOCUMENT = LD.ID_PRIZNZK_DOC)\n"
        " LEFT JOIN MANAGERS DM ON (DM.ID_MANAGER = LD.ID_MANAGER)\n"
        "WHERE TY.ID_STOCK_DOC_ENTITY = 5 AND coalesce(D.TRASH, 0) = 0 AND SS.IS_FINAL = 1\n"
        " AND coalesce(Q.QNT, 0) <> 0\n"
        "ORDER BY D.DATE_DOC, D.ID_LIST_STOCK_DOC"));
    // The inner select sums the good's lines per document first, so a document with several lines
    // gives one row, and lines of +5 and -5 cancel out and drop it. Type and state are inner joins
    // because the filter depends on them; warehouse, managers, company and sales document are left
    // joins, so a reserve without one of them still shows. The CASE keeps the number null when
    // there is no sales document, where concat alone would return a lone space.
    ADOQueryReserveDocs->paramByName(GoodKey).setDataType(QMetaType::Int);
    // ID_COMPANY and ID_COMPANY_DOC are fetched without a column: the two card commands below read
    // them from the current row, so they must stay in the SELECT.
    cxGridDBTableViewReserveDocs = AddPageGrid(ui->cxTabSheetReserves, QStringLiteral("cxGridDBTableViewReserveDocs"),
                                                   ADOQueryReserveDocs,
                                                   {{"NUM_DOC", "Номер движения", 100, false, false},
                                                    {"DATE_STOCK_DOC", "Дата резерва", 100, false, false},
                                                    {"ID_LIST_STOCK_DOC", "Код документа резерва", 80, false, false},
                                                    {"STOCK_NAME", "Склад", 120, false, false},
                                                    {"STOCK_MANAGER", "Ответственный резерва", 140, false, false},
                                                    {"STOCK_DOC_TYPE_NAME", "Тип резерва", 110, false, false},
                                                    {"STOCK_DOC_STATE_NAME", "Статус резерва", 110, false, false},
                                                    {"COMPANY_NAME", "Контрагент", 160, false, false},
                                                    {"NUMBER_DOC_FULL", "№ документа", 130, false, false},
                                                    {"PRIZNAK_DOCUMENT", "Состояние документа", 120, false, false},
                                                    {"DATA_DOC", "Дата документа", 100, false, false},
                                                    {"ID_DOC", "Код документа", 80, false, false},
                                                    {"DOC_MANAGER", "Ответственный документа", 140, false, false},
                                                    {"QNT", "Кол-во в резерве", 100, false, true}},
                                                   QStringLiteral("<Нет документов резерва>"));
    cxGridDBTableViewReserveDocs->setFilterBox(true);
    connect(ui->dxBarButtonReservesRefresh, &QAbstractButton::clicked, this, [this] { ReservesRefreshClick(); });
    connect(ui->dxBarButtonStockDocCard, &QAbstractButton::clicked, this, [this] { StockDocCardClick(); });
    connect(ui->dxBarButtonDocumentCard, &QAbstractButton::clicked, this, [this] { DocumentCardClick(); });
    connect(ui->dxBarButtonGroupBox, &QAbstractButton::clicked, this, [this] { ReserveGroupBoxClick(); });
    // The button is made the menu's parent because setMenu does not take ownership; the parent is
    // what deletes the menu.
    auto* view = new QMenu(ui->dxBarSubItemView);
    view->setObjectName(QStringLiteral("dxBarSubItemViewMenu"));
    QAction* columns = view->addAction(QStringLiteral("Выбрать поля таблицы"));
    columns->setObjectName(QStringLiteral("dxBarButtonReserveColumns"));
    connect(columns, &QAction::triggered, this, [this] { ReserveColumnsClick(); });
    QAction* autoWidth = view->addAction(QStringLiteral("Авторазмер таблицы"));
    autoWidth->setObjectName(QStringLiteral("dxBarButtonReserveAutoWidth"));
    connect(autoWidth, &QAction::triggered, this, [this] { ReserveAutoWidthClick(); });
    ui->dxBarSubItemView->setMenu(view);

    // --- the good's lines of stock documents of a period, every state, outside the bin
    ADOQueryStockDocs = NewCardQuery(this, "ADOQueryStockDocs", QStringLiteral(
        "SELECT D.ID_LIST_STOCK_DOC, D.DATE_DOC, ST.NAME AS STOCK_NAME, ST2.NAME AS STOCK2_NAME,\n"
        " TY.NAME AS STOCK_DOC_TYPE_NAME, E.NAME AS STOCK_DOC_ENTITY_NAME, SS.NAME AS STOCK_DOC_STATE_NAME,\n"
        " D.COMMENT, T.QNT, T.ID_LIST_STOCK_DOC_TOVAR\n"
        "FROM LIST_STOCK_DOC_TOVAR T\n"
        " JOIN LIST_STOCK_DOC D ON (D.ID_LIST_STOCK_DOC = T.ID_LIST_STOCK_DOC)\n"
        " LEFT JOIN LIST_SPR_STOCK ST ON (ST.ID_STOCK = D.ID_STOCK)\n"
        " LEFT JOIN LIST_SPR_STOCK ST2 ON (ST2.ID_STOCK = D.ID_STOCK_TARGET)\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_TYPE TY ON (TY.ID_STOCK_DOC_TYPE = D.ID_STOCK_DOC_TYPE)\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_ENTITY E ON (E.ID_STOCK_DOC_ENTITY = TY.ID_STOCK_DOC_ENTITY)\n"
        " LEFT JOIN LIST_SPR_STOCK_DOC_STATE SS ON (SS.ID_STOCK_DOC_STATE = D.ID_STOCK_DOC_STATE)\n"
        "WHERE T.ID_TOVAR = :ID_TOVAR AND coalesce(D.TRASH, 0) = 0\n"
        // the whole last second of the end date, its fractions included
        " AND D.DATE_DOC >= :DATE1 AND D.DATE_DOC < :DATE2 + interval '1 second'\n"
        "ORDER BY D.DATE_DOC, D.ID_LIST_STOCK_DOC, T.ID_LIST_STOCK_DOC_TOVAR"));
    // This query returns one row per document line, so a document holding the good in two lines
    // appears twice and ID_LIST_STOCK_DOC is not unique here; the line's own key settles the
    // order. All lookups are left joins, so a line is not lost when its document's type or state
    // is missing.
    ADOQueryStockDocs->paramByName(GoodKey).setDataType(QMetaType::Int);
    ADOQueryStockDocs->paramByName(QStringLiteral("DATE1")).setDataType(QMetaType::QDateTime);
    ADOQueryStockDocs->paramByName(QStringLiteral("DATE2")).setDataType(QMetaType::QDateTime);
    // Two columns carry the caption "Склад": the first is the document's warehouse, the second its
    // target warehouse, from ID_STOCK_TARGET.
    cxGridDBTableViewStockDocs = AddPageGrid(ui->cxTabSheetMovements, QStringLiteral("cxGridDBTableViewStockDocs"),
                                                 ADOQueryStockDocs,
                                                 {{"ID_LIST_STOCK_DOC", "Код", 70, false, false},
                                                  {"DATE_DOC", "Дата", 120, false, false},
                                                  {"STOCK_NAME", "Склад", 120, false, false},
                                                  {"STOCK2_NAME", "Склад", 120, false, false},
                                                  {"STOCK_DOC_TYPE_NAME", "Тип", 120, false, false},
                                                  {"STOCK_DOC_ENTITY_NAME", "Движение", 110, false, false},
                                                  {"STOCK_DOC_STATE_NAME", "Статус", 110, false, false},
                                                  {"COMMENT", "Примечание", 200, false, false},
                                                  {"QNT", "Кол-во", 90, false, true}},
                                                 QStringLiteral("<Нет движений>"));
    cxGridDBTableViewStockDocs->setFilterBox(true);
    const QDate today = QDate::currentDate();
    // Gives both editors a valid date from the start; the first show of the page sets them again
    // through PeriodClick.
    ui->cxDateEditStart->setDate(today);
    ui->cxDateEditEnd->setDate(today);
    auto* period = new QMenu(ui->dxBarSubItemPeriod);
    period->setObjectName(QStringLiteral("dxBarSubItemPeriodMenu"));
    // The order here is the order in the menu. Each text is tied to its enum value, so the lines
    // can be moved without changing what they do.
    const std::pair<const char*, int> presets[] = {
        {"Сегодня", Today}, {"Завтра", Tomorrow}, {"Вчера", Yesterday}, {"Неделя", Week}, {"Месяц", Month}};
    for (const auto& [text, preset] : presets) {
        QAction* a = period->addAction(QString::fromUtf8(text));
        // The object name ends in the enum's number, "dxBarButtonPeriod3" for the week, so
        // renumbering Period renames the actions.
        a->setObjectName(QStringLiteral("dxBarButtonPeriod") + QString::number(preset));
        // The preset is copied into the lambda, since it runs long after the loop variable is
        // gone.
        connect(a, &QAction::triggered, this, [this, p = preset] { PeriodClick(p); });
    }
    ui->dxBarSubItemPeriod->setMenu(period);
    connect(ui->dxBarButtonShow, &QAbstractButton::clicked, this, [this] { ShowMovementsClick(); });
}

void Tfrm_TovarCard::StockPageShow(int Index)
{
    // Every index that is neither movements nor remains falls to the reserves, so only the three
    // stock pages may be passed.
    if (Index != MovementsPage) {
        OpenPageList(Index == RemainsPage ? ADOQueryRemains : ADOQueryReserveDocs);
        return;
    }
    // the first show lists today's lines
    if (!m_movementsShown) {
        // Set before the query runs and not taken back if it fails. Later visits therefore keep
        // the dates the user chose and the rows shown, and another attempt is made with the show
        // button or a preset.
        m_movementsShown = true;
        PeriodClick(Today);
    }
}

void Tfrm_TovarCard::RemainsRefreshClick()
{
    ado::Query* q = ADOQueryRemains;
    const QString key = QStringLiteral("ID_STOCK");
    // Read before the refresh, which reopens the list and moves its current row. A closed or empty
    // list gives 0, and then nothing is looked up afterwards.
    const int current = !q->active() || q->isEmpty() ? 0 : q->fieldByName(key).asInteger();
    RefreshPageList(cxGridDBTableViewRemains, q, key);
    // "Вне склада" (-1) is kept too, which the common refresh leaves to positive keys
    if (current < 0)
        quietly([&] { q->locate(key, current); });
}

void Tfrm_TovarCard::ReservesRefreshClick() { RefreshPageList(cxGridDBTableViewReserveDocs, ADOQueryReserveDocs, StockDocKey); }

void Tfrm_TovarCard::StockDocCardClick()
{
    ado::Query* q = ADOQueryReserveDocs;
    // Without a current row both ids stay 0 and the rights check is skipped, but the opener is
    // still called, as it is the one that reports the missing row.
    const bool row = q->active() && !q->isEmpty() && q->recNo() >= 0;
    const int doc = row ? q->fieldByName(StockDocKey).asInteger() : 0;
    const int company = row ? q->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0;
    // reading is enough to open the card; it shows read-only where editing is refused
    if (row && !DataModule1->CanReadRecord(6, currentUser(), currentGroup(), company, doc)) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данного движения."));
        return;
    }
    // an empty or closed list is said by the opener
    DataModule1->OpenStockDocCard(q, company, false, false, 0, false, doc);
}

void Tfrm_TovarCard::DocumentCardClick()
{
    ado::Query* q = ADOQueryReserveDocs;
    const bool row = q->active() && !q->isEmpty() && q->recNo() >= 0;
    const int doc = row ? q->fieldByName(QStringLiteral("ID_DOC")).asInteger() : 0;
    // No current row leaves the id at 0 too, so one message serves for that case as well.
    if (doc == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Документ не определен! "));
        return;
    }
    // Without a main window the command ends silently. The company passed is that of the sales
    // document, ID_COMPANY_DOC, and not the reserve's own ID_COMPANY, as the two are separate
    // columns and can differ.
    if (MainWindowLink)
        MainWindowLink->OpenDocumentCard(q->fieldByName(QStringLiteral("ID_COMPANY_DOC")).asInteger(), q, false, false,
                                         0, 0);
}

void Tfrm_TovarCard::ReserveColumnsClick()
{
    ChooseColumnsOf(cxGridDBTableViewReserveDocs, QStringLiteral("Список документов резерва"));
}

void Tfrm_TovarCard::ReserveAutoWidthClick() { DataModule1->ToggleColumnAutoWidth(cxGridDBTableViewReserveDocs); }

void Tfrm_TovarCard::ReserveGroupBoxClick() { DataModule1->ToggleGroupByBox(cxGridDBTableViewReserveDocs); }

// Both days returned belong to the period. The result depends only on the arguments and not on the
// clock, which PeriodClick reads.
QPair<QDate, QDate> Tfrm_TovarCard::PeriodDays(int Preset, const QDate& Day)
{
    switch (Preset) {
    case Tomorrow:
        // addDays carries over month and year ends, so the 31st of December gives the 1st of
        // January.
        return {Day.addDays(1), Day.addDays(1)};
    case Yesterday:
        return {Day.addDays(-1), Day.addDays(-1)};
    case Week: {
        // days since Monday: 0 on a Monday, 6 on a Sunday
        const int a = Day.dayOfWeek() - 1;
        // On Wednesday the 15th dayOfWeek() is 3, so a is 2 and the week runs from the 13th to the
        // 19th. On a Sunday a is 6 and that Sunday is the last day.
        return {Day.addDays(-a), Day.addDays(6 - a)};
    }
    case Month:
        // The last day comes from the month's real length, so any day of a leap year's February
        // gives the 1st to the 29th.
        return {QDate(Day.year(), Day.month(), 1), QDate(Day.year(), Day.month(), Day.daysInMonth())};
    // Today lands here, and so does any number outside the enum: the period is the given day
    // alone.
    default:
        return {Day, Day};
    }
}

void Tfrm_TovarCard::PeriodClick(int Preset)
{
    const QPair<QDate, QDate> days = PeriodDays(Preset, QDate::currentDate());
    // The editors must be filled before the call below, because ShowMovementsClick takes its
    // period from them and not from a parameter. The user also sees which days the preset stands
    // for and can adjust them.
    ui->cxDateEditStart->setDate(days.first);
    ui->cxDateEditEnd->setDate(days.second);
    ShowMovementsClick();
}

void Tfrm_TovarCard::ShowMovementsClick()
{
    ado::Query* q = ADOQueryStockDocs;
    try {
        // Closed first so that open() runs the query again with the new values.
        q->close();
        q->paramByName(GoodKey).setValue(GoodId);
        // The start is the first moment of the chosen day, and the query includes it. A start
        // later than the end matches no line, and the grid shows its empty text.
        q->paramByName(QStringLiteral("DATE1")).setValue(ui->cxDateEditStart->date().startOfDay());
        // The time must stay 23:59:59, because the SQL adds one second to it and compares with
        // "less than". An end on the 5th becomes everything before the 6th at 00:00:00, so a
        // document at 23:59:59.7 on the 5th is still listed.
        q->paramByName(QStringLiteral("DATE2")).setValue(QDateTime(ui->cxDateEditEnd->date(), QTime(23, 59, 59)));
        q->open();
    } catch (const std::exception& e) {
        // By now the earlier list has been closed, so after an error its rows are no longer shown.
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}
