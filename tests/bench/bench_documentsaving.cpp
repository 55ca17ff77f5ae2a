// Saving a document of 2,000 goods lines and the number reminder over 100,000 documents:
// the card's store of the lines (the old lines deleted, the new ones priced by the
// server) against a bare INSERT … SELECT of the same lines, both in a transaction that
// is rolled back, at most 1.5 times; the reminder against the indexed maximum of the
// numbers' numeric part, at most 2 times.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "DocumentLinesTable.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdio>

// Measures two separate things on one database: storing the lines of an open card under another
// document, and asking a new card for the last number used. The first card is shown on document 1
// and its lines table feeds both the card's store and the bare INSERT, which write to document 2.
// A second card, marked as new, then has its type, date and requisite set to the same values as
// the WHERE of the maximum query. The exit code depends on the two ratios, the counts, the equal
// numbers and the message script.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling a document of 2,000 lines and 100,000 numbered documents...\n");
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Анна', 'anna', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 4, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'ООО Клиент', 10)"));
    exec(QStringLiteral("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT, IS_ROUND4) VALUES (1, 'Счет', false), (2, 'Акт', false)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_REQUIS (ID_REQUIS, KR_NAME, USE_DEFAULT) VALUES (1, 'ООО Своя', 'True'), (2, 'ИП Свой', 'False')"));
    // Document 1 supplies the goods lines and document 2 only receives them, so storing never
    // touches the lines the card was opened on.
    exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, ID_SPR_REQUIS, NDS_DIRECTION, "
                        "ID_MANAGER, ID_MANAGER_EXE, TRASH) VALUES (1, 1, 1, 'Х-1', '2026-06-01', 1, true, 10, 10, 0), "
                        "(2, 1, 1, 'Х-2', '2026-06-01', 1, true, 10, 10, 0)"));
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, ED_IZM_TOVAR, UNITID, DISCOUNT, PRICE1_NOT_D, NDS) "
                        "SELECT 1, 'Товар ' || i, 1 + i % 5, 'шт', 0, i % 3 * 5, 100 + i * 0.37, 20 FROM generate_series(1, 2000) i"));
    // 100,000 documents over two types, two requisites and three years
    exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, ID_SPR_REQUIS, TRASH) "
                        "SELECT 10 + i, 1, 1 + i % 2, 'N-' || i, timestamp '2024-01-01' + (i % 1000) * interval '1 day', 1 + i / 50000, "
                        "CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END FROM generate_series(1, 100000) i"));
    // Statistics are gathered after the 100,000 documents are in, so that the planner knows the
    // table's real size when it weighs the index.
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    testdb::logInAs(DataModule1->ADOConnection1, 10);
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    frm_ConectWindow->CurrentUserId = 10;
    frm_ConectWindow->CurrentGroupId = 7;
    ado::Connection& connection = *DataModule1->ADOConnection1;

    ado::Query list(DataModule1->ADOConnection1);
    // The table holds 100,002 documents here, so the WHERE narrows the list to the one row the
    // card has to open on.
    list.setSql(QStringLiteral("SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT FROM LIST_DOCUMENTS "
                               "LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC "
                               "WHERE ID_DOC = 1"));
    list.open();
    Tfrm_InsertDoc card(nullptr);
    card.CompanyId = 1;
    card.ListQuery = &list;
    card.FormShow();

    // the card's store: the document's lines deleted and stored again
    int stored = 0;
    auto store = [&] {
        // Nothing commits this transaction, so leaving the block undoes the work and the next
        // turn, of either kind, starts from the same table. The rollback is part of the measured
        // time on both sides.
        ado::Transaction t(connection);
        ado::Command del(&connection);
        del.setCommandText(QStringLiteral("DELETE FROM LIST_TOVAR_DOC WHERE ID_DOC = :ID_DOC"));
        del.paramByName(QStringLiteral("ID_DOC")).setValue(2);
        del.execute();
        stored = card.StoreLines(2);
    };
    // the bare INSERT … SELECT of the same lines
    int bareStored = 0;
    auto bare = [&] {
        ado::Transaction t(connection);
        ado::Command c(&connection);
        // The statement reads the card's own table, so it can run only after FormShow and while
        // the card exists. The table name is put in as text because a query parameter cannot stand
        // for an identifier. PRICE and SUMMA are filled with the plain price, so the same columns
        // are written without any pricing work.
        c.setCommandText(QStringLiteral(
            "INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, ID_TOVAR, KOL_VO, PRICE, SUMMA, ED_IZM_TOVAR, UNITID, DISCOUNT,\n"
            " PRICE1_NOT_D, PRICE1_DISCOUNT, DISCOUNT_NAME, NDS)\n"
            "SELECT 2, TOVAR_DOC, ID_TOVAR, KOL_VO, PRICE1_NOT_D, PRICE1_NOT_D, ED_IZM_TOVAR, UNITID, DISCOUNT, PRICE1_NOT_D,\n"
            " PRICE1_DISCOUNT, DISCOUNT_NAME, NDS FROM %1 ORDER BY ID").arg(card.LinesTableName()));
        // execute gives the number of rows inserted, which is checked against 2,000 below.
        bareStored = c.execute();
    };
    const auto [storeMs, bareMs] = benchtiming::medianMsInTurns(store, bare);

    // the reminder on a new card against the indexed maximum
    Tfrm_InsertDoc fresh(nullptr);
    fresh.CompanyId = 1;
    fresh.IsNew = true;
    fresh.FormShow();
    // Type "Счет" is ID 1, the date gives the year 2025 and the requisite is 1, just as in the
    // maximum query below. Changing one side alone would make the two numbers differ. The
    // requisite is looked up after FormShow because findData finds nothing in a combo that is not
    // filled yet.
    fresh.TypeEditor->setText(QStringLiteral("Счет"));
    fresh.ui->dxDateEdit_date->setDate(QDate(2025, 3, 1));
    fresh.ui->DBLookupComboBox_requis->setCurrentIndex(fresh.ui->DBLookupComboBox_requis->findData(1));
    // From here on the script collects only what is said during the reminder turns, and that is
    // what the final check looks at.
    script.said.clear();
    QString reminded;
    auto remind = [&] {
        // The box is emptied on each turn so that the text read back is known to come from this
        // click.
        fresh.ui->Edit_numb->clear();
        fresh.cxButton_max_nClick();
        reminded = fresh.ui->Edit_numb->text();
    };
    ado::Query max(DataModule1->ADOConnection1);
    // NULLIF turns a number part of '0' into NULL, and NULLS LAST is needed because PostgreSQL
    // puts NULLs first in a descending order. The expected row is i = 49,730: it is even, so type
    // 1; below 50,000, so requisite 1; and 730 days after 1 January 2024 is 31 December 2025. The
    // next even i falls in 2026.
    max.setSql(QStringLiteral(
        "SELECT CAST(NULLIF(dbo.GET_NUMBERDOC(NUMBER_DOC::text), '0') AS numeric) FROM LIST_DOCUMENTS WHERE ID_TIP_DOC = 1 AND ID_SPR_REQUIS = 1\n"
        " AND date_part('year', DATA_DOC) = 2025 AND coalesce(TRASH, 0) = 0\n"
        "ORDER BY CAST(NULLIF(dbo.GET_NUMBERDOC(NUMBER_DOC::text), '0') AS numeric) DESC NULLS LAST LIMIT 1"));
    QString maxValue;
    auto indexedMax = [&] {
        max.close();
        max.open();
        maxValue = max.field(0).asString();
    };
    const auto [remindMs, maxMs] = benchtiming::medianMsInTurns(remind, indexedMax);

    std::printf("the card's store of 2,000 lines (old ones deleted): %.1f ms, %d lines (median)\n", storeMs, stored);
    std::printf("the bare INSERT … SELECT of them in their order: %.1f ms, %d lines (median)\n", bareMs, bareStored);
    std::printf("the number reminder over 100,000 documents: %.1f ms, %s (median)\n", remindMs, qPrintable(reminded));
    std::printf("the indexed maximum: %.1f ms, %s (median)\n", maxMs, qPrintable(maxValue));
    // mid(2) drops the "N-" prefix, so a reminded "N-49730" is compared as "49730" with the
    // maximum.
    const bool right = stored == 2000 && bareStored == 2000 && !reminded.isEmpty()
                       && reminded.mid(2) == maxValue && script.said.empty();
    if (!right)
        std::printf("FAIL: the lines stored, the number reminded or the messages are not as expected\n");
    bool ok = bench::verdict("document lines stored (2,000)", storeMs / bareMs, 1.5);
    ok = bench::verdict("number reminder over 100,000 documents", remindMs / maxMs, 2.0) && ok;
    return ok && right ? 0 : 1;
}
