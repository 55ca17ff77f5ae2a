// 500 goods marked in the catalogue (100 of them kits of 4 components) picked into a
// stock document: 900 lines, each kit with its components in one transaction, the
// card's lines read again; against the same 900 calls of the line procedure made bare
// through the data layer in the same run: at most 1.5 times.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "Gridselectunit.h"
#include "MessageSeam.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ListTovar.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/DBTreeList.h"
#include "grid/TableView.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    qApp->setQuitOnLastWindowClosed(false);
    testcore::createGlobalDataModule();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    // goods 1..500 are picked, the first 100 of them kits of four of goods 1001..1400
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES (-1, NULL, "
        " 'Все товары') ON CONFLICT DO NOTHING;"
        "INSERT INTO LIST_TOVAR_GROUPS (ID_LIST_TOVAR_GROUPS, PARENT_ID, TOVAR_GROUP_NAME) VALUES (1, NULL, 'Детали'), "
        " (2, NULL, 'Товары');"
        "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, UNITID, ID_LIST_TOVAR_GROUPS) "
        " SELECT g, 'Товар ' || g, 1 + g % 90, 5, 2 FROM generate_series(1, 500) g;"
        "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, UNITID, ID_LIST_TOVAR_GROUPS) "
        " SELECT g, 'Деталь ' || g, 1 + g % 40, 5, 1 FROM generate_series(1001, 1400) g;"
        "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) "
        " SELECT 1 + (g - 1001) / 4, g, 1 + g % 3 FROM generate_series(1001, 1400) g;"
        "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной') ON CONFLICT DO NOTHING;"
        "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES (1, 'Приход', 1);"
        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'ООО «Ромашка»', 0);"
        "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_COMPANY, NUM_DOC, DATE_DOC) "
        " VALUES (1, 1, 1, 1, '1', '2026-05-10');"
        "ANALYZE LIST_TOVAR, LIST_TOVAR_COMPOSITION"));

    // Installed before any window exists, so that messages from the whole run are collected; a
    // single one fails the bench at the end.
    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    stock::InstallStockWindows();

    auto* card = new Tfrm_StockDocCard(nullptr);
    // Document 1 and company 1 are the rows filled in above. The fields are set before FormShow(),
    // which is called directly here.
    card->StockDocId = 1;
    card->CompanyId = 1;
    card->Entity = 1;
    card->FormShow();
    auto* w = new Tfrm_ListTovar;
    w->PickMode = 5;
    // The catalogue is given the card's own lines query, so the count taken from that query after
    // a pick shows what the card itself lists.
    w->TargetQuery = card->ADOQueryStockDocTovar;
    w->CallerCard = card;
    w->resize(1280, 720);
    w->show();
    QApplication::processEvents();
    // the 500 goods of their group (the parts are in a group of their own)
    w->cxDBTreeList1->focusKey(2);
    // Pending events are handled before the rows are counted and marked.
    QApplication::processEvents();
    const int shown = w->ADOQueryTovar->recordCount();

    ado::Query goods(DataModule1->ADOConnection1);
    goods.setSql(QStringLiteral("SELECT ID_TOVAR FROM LIST_TOVAR WHERE ID_TOVAR <= 500 ORDER BY ID_TOVAR"));
    goods.open();
    ado::StoredProc bare(DataModule1->ADOConnection1);
    bare.setProcedureName(QStringLiteral("ADD_STOCK_DOC_TOVAR_FROM_DIRECTORY"));
    const QVariant one = ado::Decimal(1).toVariant();
    // Returns the procedure's @RETURN_VALUE, which the caller passes back as the parent of a kit's
    // components. All five parameters are set on each call, so nothing is left over from the
    // previous line.
    auto call = [&](int good, const QVariant& qnt, const QVariant& parent) {
        bare.paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setValue(1);
        bare.paramByName(QStringLiteral("PARENT_ID")).setValue(parent);
        bare.paramByName(QStringLiteral("ID_TOVAR")).setValue(good);
        bare.paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
        bare.paramByName(QStringLiteral("QNT")).setValue(qnt);
        bare.execProc();
        return bare.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
    };
    // Repeats by hand what the pick should write. Kit g owns parts 1001 + (g - 1) * 4 and the next
    // three: kit 2 has 1005 to 1008, as in the fill. Quantities follow the fill's formula too, so
    // part 1001 gets 1 + 1001 % 3 = 3. That makes 500 + 100 * 4 = 900 calls. A null parent marks a
    // line of its own.
    auto bareCalls = [&] {
        for (int g = 1; g <= 500; ++g) {
            const int line = call(g, one, QVariant());
            if (g <= 100)
                for (int p = 1001 + (g - 1) * 4; p < 1005 + (g - 1) * 4; ++p)
                    call(p, ado::Decimal(1 + p % 3).toVariant(), line);
        }
    };
    // Puts each turn back to the same start: no lines in the document and all the shown goods
    // marked. Without the delete, lines would pile up from turn to turn and the counts checked
    // below would not hold.
    auto emptyDocument = [&] {
        testdb::execAsOwner(db.database, QStringLiteral("DELETE FROM LIST_STOCK_DOC_TOVAR"));
        MarkAllRows(w->cxGridItemsDBTableView, true);
    };
    int picked = 0, pickedKitLines = 0;
    // The count is taken inside the pick, before the bare calls add their own 900 lines to the
    // same document, so it must be 900 and not 1,800.
    auto pick = [&] {
        w->AddCheckedGoodsToTarget();
        picked = card->ADOQueryStockDocTovar->recordCount();
    };
    // The order matters to the checks: emptying, then the pick, then the bare calls, with no
    // emptying after the last turn.
    const auto [pickMs, bareMs] = benchtiming::medianMsInTurns(pick, bareCalls, emptyDocument);
    // the last turn's lines: the pick's 900 then the bare 900
    pickedKitLines = testdb::scalar(DataModule1->ADOConnection1,
                                    QStringLiteral("SELECT count(*) FROM LIST_STOCK_DOC_TOVAR WHERE PARENT_ID IS NOT NULL"))
                         .toInt();
    for (const QString& said : script.texts())
        std::printf("said: %s\n", said.toUtf8().constData());
    std::printf("%d goods shown, 500 marked; the card lists %d lines after the pick\n", shown, picked);
    std::printf("  the pick: %.1f ms; the same 900 procedure calls bare: %.1f ms (medians)\n", pickMs, bareMs);
    // 800 is 400 component lines from the pick plus 400 from the bare calls of the last turn. A
    // pick that stored components without their kit's line as parent would fall short of it, even
    // with 900 lines listed.
    bool right = shown == 500 && picked == 900 && pickedKitLines == 800 && script.texts().isEmpty();
    if (!right)
        std::printf("FAIL: expected 500 goods shown, 900 lines picked and 800 component lines in all\n");
    // Called before && so that the ratio is printed even when the contents were wrong.
    right = bench::verdict("500 goods (100 kits of 4) picked into a stock document", pickMs / bareMs, 1.5) && right;
    // The catalogue goes first because it holds pointers to the card and to the card's query.
    delete w;
    delete card;
    return right ? 0 : 1;
}
