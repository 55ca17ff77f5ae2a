// ABC classification and the inventory sheet at scale. 200,000 counterparties and
// 1,000,000 payments: one calculation of the window (its own connection, the server
// function, every row read) against the same grouping with window functions run bare
// in a libpq session already open (limit 2x). 100,000 goods with 300,000 stock lines:
// the inventory's apply against the remains rule's set query run bare (limit 2x).
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "ReportCalculation.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ReportInventory.h"
#include "ado/Query.h"
#include "ui_Tfrm_ReportInventory.h"
#include <QApplication>
#include <cstdio>

// Fills a fresh database, then times two pairs, each an application path against equivalent SQL
// read through one libpq session that stays open throughout. Both pairs go through
// medianMsInTurns, and each lambda leaves its row count in a local of main, so the checks can tell
// a fast answer from an incomplete one. The message script is installed before the data module and
// the window exist and is read at the very end, so a message raised at any point in between fails
// the run. The exit code is 0 only when both ratios and the row checks hold.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const char* sql) { testdb::execAsOwner(db.database, QLatin1String(sql)); };
    std::printf("filling 200,000 counterparties, 1,000,000 payments, 100,000 goods and 300,000 stock lines...\n");
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) SELECT i, 'Контрагент ' || i FROM generate_series(1, 200000) i");
    // The cast to bigint is needed because 1,000,000 * 7919 is about 7.9 billion, beyond a 32-bit
    // integer. 7919 shares no factor with 200,000, so each counterparty gets exactly five
    // payments. Rows with i % 5 = 0 get ID_NAPR 2 and always land on the same 40,000
    // counterparties, which leaves 160,000 with income to classify. The last payment falls in
    // October 2024, inside the window asked for below.
    exec("INSERT INTO LIST_MANYS (ID_COMPANY, ID_NAPR, ID_SUB_PRIZNAK_MANY, DATE_MANY, SUM_RUB, TRASH) "
         "SELECT 1 + (i::bigint * 7919) % 200000, 1 + (i % 5 = 0)::int, 1 + (i % 7 = 0)::int, "
         "timestamp '2021-01-01' + i * interval '2 minutes', 100 + i % 9000, (i % 50 = 0)::int "
         "FROM generate_series(1, 1000000) i");
    exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
         "(91, 'Приход', 1), (92, 'Расход', 2) ON CONFLICT DO NOTHING");
    exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (92, 'Проведён', 1) "
         "ON CONFLICT DO NOTHING");
    exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) SELECT i, 'Склад ' || i FROM generate_series(1, 5) i");
    exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, CODE, SS_PRICE_TOVAR) "
         "SELECT i, 'Товар ' || i, 'A-' || i, 1 + i % 100 FROM generate_series(1, 100000) i");
    // Even i gives type 91 and odd i type 92. 30,000 steps of five minutes end in April 2023, so
    // every document lies before the inventory's date.
    exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, ID_STOCK, ID_COMPANY, "
         "DATE_DOC) SELECT i, 91 + i % 2, 92, 1 + i % 5, 1 + i % 200000, timestamp '2023-01-01' + i * interval '5 minutes' "
         "FROM generate_series(1, 30000) i");
    // 31 shares no factor with 100,000, so the 300,000 lines give every good exactly three, and
    // every document gets ten.
    exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRICE1_DISCOUNT) "
         "SELECT 1 + i % 30000, 1 + (i * 31) % 100000, 1 + i % 9, 10 FROM generate_series(1, 300000) i");
    // Fresh statistics after the bulk inserts let the planner choose its plans by the real row
    // counts on both sides of each comparison.
    for (const char* t : {"ANALYZE COMPANY", "ANALYZE LIST_MANYS", "ANALYZE LIST_TOVAR", "ANALYZE LIST_STOCK_DOC",
                          "ANALYZE LIST_STOCK_DOC_TOVAR"})
        exec(t);

    TMessageScript script;
    InstallMessageScript(&script);
    testcore::createGlobalDataModule();
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    PGconn* c = bench::libpqConnect(db);
    bool ok = true;

    // --- ABC over paid income ---
    int rows = 0, bareRows = 0;
    auto calculation = [&] {
        auto result = reports::RunCancellable(
            nullptr, QStringLiteral("Расчёт"), db,
            QStringLiteral("SELECT * FROM dbo.CALCULATE_ABC_CLASS(CAST(:IDS AS integer[]), CAST(:D1 AS timestamp), "
                           "CAST(:D2 AS timestamp), CAST(:A AS numeric), CAST(:B AS numeric))"),
            {{QStringLiteral("IDS"), QStringLiteral("{}")},
             {QStringLiteral("D1"), QDateTime(QDate(2021, 1, 1), QTime(0, 0))},
             {QStringLiteral("D2"), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))},
             {QStringLiteral("A"), 70},
             {QStringLiteral("B"), 20}});
        rows = int(result->Rows.size());
    };
    // A row's class depends on the running total before it, R - SUMMA, so the row that crosses a
    // limit still belongs to the better class. With sums 60, 25, 10 and 5 the totals before them
    // are 0, 60, 85 and 95, which gives A, A, B and C. The 90 here is A plus B of the call above,
    // 70 + 20. The name breaks ties between equal sums, so the order is fixed.
    const QByteArray bareAbc =
        "WITH g AS (SELECT m.ID_COMPANY, sum(m.SUM_RUB) AS SUMMA FROM LIST_MANYS m "
        "WHERE m.ID_NAPR = 1 AND m.ID_SUB_PRIZNAK_MANY = 1 AND coalesce(m.TRASH, 0) <> 1 "
        "AND m.DATE_MANY BETWEEN '2021-01-01' AND '2024-12-31 23:59:59' GROUP BY m.ID_COMPANY), "
        "r AS (SELECT g.ID_COMPANY, c.COMPANY_NAME, g.SUMMA, sum(g.SUMMA) OVER () AS T, "
        "sum(g.SUMMA) OVER (ORDER BY g.SUMMA DESC, c.COMPANY_NAME ROWS UNBOUNDED PRECEDING) AS R "
        "FROM g JOIN COMPANY c ON c.ID_COMPANY = g.ID_COMPANY) "
        "SELECT ID_COMPANY, COMPANY_NAME, SUMMA, SUMMA * 100 / T, R * 100 / T, "
        "CASE WHEN (R - SUMMA) * 100 < 70 * T THEN 'A' WHEN (R - SUMMA) * 100 < 90 * T THEN 'B' ELSE 'C' END "
        "FROM r ORDER BY SUMMA DESC, COMPANY_NAME";
    const auto [abcMs, abcBareMs] =
        benchtiming::medianMsInTurns(calculation, [&] { bareRows = bench::readLibpq(c, bareAbc); });
    std::printf("ABC of the counterparties: %d rows (%d bare), %.1f ms; the grouping bare: %.1f ms\n", rows, bareRows,
                abcMs, abcBareMs);
    // The verdict stands first in the chain so that it is evaluated whatever the other conditions
    // say. Equal row counts show that both sides classified the same set, and rows > 0 keeps two
    // empty results from passing.
    ok = bench::verdict("ABC calculation against its grouping bare", abcMs / abcBareMs, 2.0) && rows == bareRows
         && rows > 0 && ok;

    // --- the inventory sheet over every good ---
    Tfrm_ReportInventory window;
    // The handlers are called directly and the window is never shown, so no painting enters the
    // measurement.
    window.FormShow();
    window.ui->cxDateEdit->setDate(QDate(2024, 6, 30));
    int sheetRows = 0;
    auto apply = [&] {
        window.cxButtonApplyPeriodClick();
        sheetRows = window.ADOQueryInventory->recordCount();
    };
    // The time 23:59:59 takes in the whole of the day set in the window. The sum per good folds
    // the function's rows to one for each good it returns.
    const QByteArray bareRemains = "SELECT ID_TOVAR, sum(REMAINS_TOVAR) FROM STOCK_REMAINS(NULL, NULL, "
                                   "'2024-06-30 23:59:59', NULL) GROUP BY ID_TOVAR";
    const auto [sheetMs, remainsMs] =
        benchtiming::medianMsInTurns(apply, [&] { bareRows = bench::readLibpq(c, bareRemains); });
    std::printf("inventory of %d goods, %.1f ms; the remains rule's set query bare (%d rows): %.1f ms\n", sheetRows,
                sheetMs, bareRows, remainsMs);
    // Every good has to be on the sheet, whereas the bare query's row count is only printed.
    ok = bench::verdict("inventory against the remains rule bare", sheetMs / remainsMs, 2.0) && sheetRows == 100000
         && script.said.empty() && ok;

    PQfinish(c);
    DataModule1->ADOConnection1->close();
    testcore::deleteGlobalDataModule();
    // The script is a local of main, so it is uninstalled before it goes out of scope.
    InstallMessageScript(nullptr);
    return ok ? 0 : 1;
}
