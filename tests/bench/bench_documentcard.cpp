// The document card over a document of 2,000 goods lines, each goods item with stock
// documents behind it: the card set up for the document (its lines copied into its own
// table and read with their money and stock), and one line posted and read again, each
// against the bare SELECT of the same lines with the five functions, in the same run:
// at most 2 times.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "DocumentLinesTable.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling a document of 2,000 lines, 2,000 goods, 20,000 stock lines...\n");
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Анна', 'anna', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 4, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'ООО Клиент', 10)"));
    exec(QStringLiteral("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, IS_ROUND4) VALUES (1, 'Счет', false)"));
    exec(QStringLiteral("INSERT INTO LIST_TOVAR (ID_TOVAR, MIN_QNT) SELECT i, i % 7 FROM generate_series(1, 2000) i"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES (1, 'Приход', 1), (2, 'Расход', 2)"));
    // Hours are added to 1 January 2026, so document 1,000 falls on 11 February at 16:00. All of
    // them lie before the 1 June on which the remains are asked, and none drops out by date.
    exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, TRASH) "
                        "SELECT i, 1, 1 + i % 2, 1, timestamp '2026-01-01' + i * interval '1 hour', 0 FROM generate_series(1, 1000) i"));
    // Each goods item gets ten neighbouring stock documents, five of each type: item 1 goes to
    // documents 12 to 21, and item 99 with k = 10 wraps round to document 1.
    exec(QStringLiteral("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
                        "SELECT 1 + (g * 10 + k) % 1000, g, 1 + k FROM generate_series(1, 2000) g, generate_series(1, 10) k"));
    exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, NDS_DIRECTION, ID_VALUTA, "
                        "ID_MANAGER, ID_MANAGER_EXE) VALUES (1, 1, 1, '1', '2026-06-01', true, 1, 10, 10)"));
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, ED_IZM_TOVAR, UNITID, DISCOUNT, PRICE1_NOT_D, NDS) "
                        "SELECT 1, 'Товар ' || i, i, 1 + i % 5, 'шт', 0, i % 3 * 5, 100 + i * 0.37, 20 FROM generate_series(1, 2000) i"));
    // The tables were just filled in bulk, so the planner needs new statistics before it can
    // choose sensible plans for either side.
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    testdb::logInAs(DataModule1->ADOConnection1, 10);
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    // User 10 and group 7 must match the MANAGERS and SETTINGS_ADMIN_USER_MODULE rows inserted
    // above.
    frm_ConectWindow->CurrentUserId = 10;
    frm_ConectWindow->CurrentGroupId = 7;

    ado::Query list(DataModule1->ADOConnection1);
    list.setSql(QStringLiteral("SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT FROM LIST_DOCUMENTS "
                               "LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC"));
    list.open();

    // the bare SELECT: the stored lines with the five functions
    ado::Query bare(DataModule1->ADOConnection1);
    // The discount and price calls are nested again in each column because SQL does not let one
    // output column refer to another's alias in the same SELECT list.
    bare.setSql(QStringLiteral(
        "SELECT t.*, dbo.GET_DISCAUNT_SUM(t.PRICE1_NOT_D, t.DISCOUNT, false) AS DISCAUNT_SUM,\n"
        " dbo.GET_PRICE(t.PRICE1_NOT_D, dbo.GET_DISCAUNT_SUM(t.PRICE1_NOT_D, t.DISCOUNT, false), false) AS PRICE,\n"
        " dbo.GET_SUMMA(dbo.GET_PRICE(t.PRICE1_NOT_D, dbo.GET_DISCAUNT_SUM(t.PRICE1_NOT_D, t.DISCOUNT, false), false), t.KOL_VO, t.NDS, true) AS SUMMA,\n"
        " dbo.GET_SUMMA_WITHOUT_NDS(dbo.GET_PRICE(t.PRICE1_NOT_D, dbo.GET_DISCAUNT_SUM(t.PRICE1_NOT_D, t.DISCOUNT, false), false), t.KOL_VO, t.NDS, true) AS SUMMA_WITHOUT_NDS,\n"
        " dbo.GET_REMAINS_TOVAR_ON_DATE(t.ID_TOVAR, NULL, timestamp '2026-06-01') AS REMAINS_TOVAR\n"
        "FROM LIST_TOVAR_DOC t WHERE t.ID_DOC = 1 ORDER BY t.ID_TOVAR_DOC"));
    int bareRows = 0;
    auto runBare = [&] {
        // Closing first makes every turn run the SELECT anew instead of finding the query already
        // open.
        bare.close();
        bare.open();
        bareRows = bare.recordCount();
    };

    int cardRows = 0;
    QString total;
    const auto [openMs, bareOpenMs] = benchtiming::medianMsInTurns(
        [&] {
            // The card lives only for one turn, so its construction and destruction are timed too.
            // The line count and total are copied out because the card is gone when they are
            // checked and printed.
            Tfrm_InsertDoc card(nullptr);
            card.CompanyId = 1;
            card.ListQuery = &list;
            card.FormShow();
            cardRows = card.ADOQuery_select_tovar_temp->recordCount();
            total = card.DocumentTotalText();
        },
        runBare);

    Tfrm_InsertDoc card(nullptr);
    card.CompanyId = 1;
    card.ListQuery = &list;
    card.FormShow();
    ado::Query* lines = card.ADOQuery_select_tovar_temp;
    int step = 0;
    const auto [postMs, barePostMs] = benchtiming::medianMsInTurns(
        [&] {
            // The record is chosen again on each turn because the lines are read again after every
            // post.
            lines->setRecNo(1000);
            lines->edit();
            // The quantity cycles through 2, 3, 4 and back to 2, so two turns in a row never write
            // the same value.
            lines->fieldByName(QStringLiteral("KOL_VO")).setValue(ado::Decimal(2 + step++ % 3).toVariant());
            lines->post();   // posted, then the lines read again
        },
        runBare);
    const int afterPost = lines->recordCount();

    std::printf("the card set up on the document: %.1f ms, %d lines, total %s (median of 11)\n", openMs, cardRows,
                qPrintable(total));
    std::printf("the bare SELECT of its lines: %.1f ms, %d rows (median of 11)\n", bareOpenMs, bareRows);
    std::printf("one line posted and the lines read again: %.1f ms, %d lines (median of 11)\n", postMs, afterPost);
    std::printf("the bare SELECT in the same turns: %.1f ms (median of 11)\n", barePostMs);
    const bool right = cardRows == 2000 && bareRows == 2000 && afterPost == 2000 && script.said.empty();
    if (!right)
        std::printf("FAIL: the card does not hold the 2,000 lines, or it said something\n");
    bool ok = bench::verdict("document card set-up over 2,000 lines", openMs / bareOpenMs, 2.0);
    // The verdict stands before "&& ok" so that it is still reached when the first one has failed.
    ok = bench::verdict("document line posted and read again", postMs / barePostMs, 2.0) && ok;
    return ok && right ? 0 : 1;
}
