// The goods lines of an outgoing stock document of 2,000 lines (200 kits, each with 9
// components), in the same run:
// - a new quantity of a kit (the kit line stored, its components set from the
//   composition, in one transaction, the grid left alone) against one UPDATE of its 9
//   component lines run bare in an open libpq session: at most 2 times;
// - the lines opened with their remains (the lines and the remains after the document)
//   against the same two SELECTs run bare through libpq: at most 1.5 times.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "StockWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    qApp->setQuitOnLastWindowClosed(false);
    testcore::createGlobalDataModule();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    // kits 1..200 of the components 1001..1009; 500 of each came in (final); the outgoing
    // document 2 takes every kit once with its components
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной') ON CONFLICT DO NOTHING;"
        "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
        " (1, 'Приход', 1, 1), (2, 'Расход', 2, 1);"
        "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Черновик', 0), "
        " (2, 'Проведен', 1);"
        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'ООО «Ромашка»', 0);"
        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (1, 'Анна', 'anna', 'True', 7);"
        "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 6, 'True', 'True');"
        "INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7);"
        "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, MIN_QNT, MIN_PRICE) "
        " SELECT g, 'Набор ' || g, 1000, 0, 100 FROM generate_series(1, 200) g;"
        "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, PRICE_TOVAR, MIN_QNT) "
        " SELECT g, 'Деталь ' || g, 10, 5 FROM generate_series(1001, 1009) g;"
        "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD, QNT) "
        " SELECT k, c, 1 + c % 3 FROM generate_series(1, 200) k, generate_series(1001, 1009) c;"
        "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, ID_COMPANY, "
        " NUM_DOC, DATE_DOC) VALUES (1, 1, 1, 2, 1, 'П-1', '2026-01-10'), (2, 1, 2, 1, 1, 'Р-1', '2026-05-10');"
        "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
        " SELECT 1, g, 500 FROM generate_series(1001, 1009) g;"
        "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_TOVAR, PRIM_TOVAR, QNT, "
        " PRICE1_NOT_D, DISCOUNT) SELECT 100000 + k * 10, 2, k, 'Набор ' || k, 1, 1000, 0 FROM generate_series(1, 200) k;"
        "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, PARENT_ID, ID_TOVAR, PRIM_TOVAR, "
        " QNT, PRICE1_NOT_D, DISCOUNT) SELECT 100000 + k * 10 + (c - 1000), 2, 100000 + k * 10, c, 'Деталь ' || c, "
        " 1 + c % 3, 10, 0 FROM generate_series(1, 200) k, generate_series(1001, 1009) c;"
        "ANALYZE LIST_TOVAR, LIST_TOVAR_COMPOSITION, LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR"));

    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    stock::InstallStockWindows();
    // a storekeeper who may edit stock documents
    frm_ConectWindow = new Tfrm_ConectWindow(nullptr);
    frm_ConectWindow->CurrentUserId = 1;
    frm_ConectWindow->CurrentGroupId = 7;

    auto* card = new Tfrm_StockDocCard(nullptr);
    card->StockDocId = 2;
    card->CompanyId = 1;
    card->FormShow();
    ado::Query* lines = card->ADOQueryStockDocTovar;
    const int shown = lines->recordCount();
    if (lines->readOnly())
        qFatal("the card's lines are read-only");
    PGconn* bare = bench::libpqConnect(db);

    // --- a kit's new quantity ---
    int turn = 0, kit = 0;
    auto prepareKit = [&] {
        ++turn;
        kit = 100000 + (1 + turn % 200) * 10;
        lines->locate(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"), kit);
    };
    auto changeKit = [&] {
        lines->edit();
        lines->fieldByName(QStringLiteral("QNT")).setValue(ado::Decimal(2 + turn % 5).toVariant());
        card->KitQuantityChanged();
    };
    auto bareUpdate = [&] {
        const QByteArray sql = QStringLiteral("UPDATE LIST_STOCK_DOC_TOVAR SET QNT = %1 WHERE PARENT_ID = %2")
                                   .arg(3 + turn % 5)
                                   .arg(kit + 1000)   // another kit's components, the same work
                                   .toUtf8();
        PGresult* r = PQexec(bare, sql.constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK || QByteArray(PQcmdTuples(r)) != "9")
            qFatal("bare update: %s %s", PQresultErrorMessage(r), PQcmdTuples(r));
        PQclear(r);
    };
    const auto [kitMs, bareKitMs] = benchtiming::medianMsInTurns(changeKit, bareUpdate, prepareKit);
    // the last kit's components follow its quantity x their composition quantity
    const QString wrong = testdb::scalar(DataModule1->ADOConnection1, QStringLiteral(
        "SELECT count(*) FROM LIST_STOCK_DOC_TOVAR t JOIN LIST_STOCK_DOC_TOVAR k ON k.ID_LIST_STOCK_DOC_TOVAR = t.PARENT_ID "
        "JOIN LIST_TOVAR_COMPOSITION c ON c.ID_TOVAR = k.ID_TOVAR AND c.ID_TOVAR_CHILD = t.ID_TOVAR "
        "WHERE k.ID_LIST_STOCK_DOC_TOVAR = %1 AND t.QNT <> k.QNT * c.QNT").arg(kit)).toString();

    // --- the lines opened with their remains ---
    ado::Query linesText(DataModule1->ADOConnection1);
    linesText.setSql(lines->SQL().text());
    linesText.paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setValue(2);
    const QByteArray linesSql = bench::literalText(linesText);
    const QByteArray remainsSql = bench::literalText(*card->ADOQueryRemainsTovar);
    int remainsRows = 0;
    auto open = [&] {
        card->RefreshLinesClick();
        remainsRows = card->ADOQueryRemainsTovar->recordCount();
    };
    auto bareOpen = [&] {
        bench::readLibpq(bare, linesSql);
        bench::readLibpq(bare, remainsSql);
    };
    const auto [openMs, bareOpenMs] = benchtiming::medianMsInTurns(open, bareOpen);

    for (const QString& said : script.texts())
        std::printf("said: %s\n", said.toUtf8().constData());
    std::printf("the card lists %d lines, %d goods with their remains\n", shown, remainsRows);
    std::printf("  a kit's new quantity: %.2f ms; one UPDATE of 9 components bare: %.2f ms (medians)\n", kitMs,
                bareKitMs);
    std::printf("  the lines opened with remains: %.1f ms; their two SELECTs bare: %.1f ms (medians)\n", openMs,
                bareOpenMs);
    bool right = shown == 2000 && remainsRows == 209 && wrong == QStringLiteral("0") && script.texts().isEmpty();
    if (!right)
        std::printf("FAIL: expected 2000 lines, 209 goods, every component at kit x composition and nothing said\n");
    right = bench::verdict("a kit's quantity in a document of 2,000 lines", kitMs / bareKitMs, 2.0) && right;
    right = bench::verdict("2,000 lines opened with their remains", openMs / bareOpenMs, 1.5) && right;
    PQfinish(bare);
    delete card;
    return right ? 0 : 1;
}
