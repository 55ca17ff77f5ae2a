// The turnover sheet of one warehouse over 100,000 stock lines of 5,000 goods items: the
// sheet built by its apply button against the same statement run bare in a libpq
// session already open (limit 1.5x), every row read.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ReportTurnoverBalanceSheet.h"
#include "ado/Query.h"
#include "ui_Tfrm_ReportTurnoverBalanceSheet.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <cstdio>

namespace {

// Takes the place of the main window behind the global MainWindowLink. There is no main window in
// this program, so the connection handlers have nothing to update and stay empty.
class Link : public TMainWindowLink {
public:
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 5,000 goods, 10,000 stock documents and 100,000 lines...\n");
    auto exec = [&](const char* sql) { testdb::execAsOwner(db.database, QString::fromUtf8(sql)); };
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) SELECT i, 'Контрагент ' || i, 1 FROM "
         "generate_series(1, 100) i");
    exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (71, 'Главный'), (72, 'Второй'), (73, 'Третий')");
    // Documents take both their type and their warehouse from i % 3: receipts (51) fall on 71,
    // issues (52) on 72, and transfers (53) leave 73 for 71 + (i + 1) % 3, which is 71. The
    // measured warehouse 71 therefore has goods coming in by receipt and by transfer.
    exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
         "(51, 'Приходная', 1), (52, 'Расходная', 2), (53, 'Перемещение', 3)");
    exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (2, 'Проведен', 1)");
    exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, SS_PRICE_TOVAR) SELECT i, 'Товар ' || i, 10 + i % 90 "
         "FROM generate_series(1, 5000) i");
    // a document every 52.56 minutes through 2023, on one of three warehouses
    exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
         "ID_STOCK, ID_STOCK_TARGET, DATE_DOC, TRASH) SELECT i, 1 + i % 100, 1, 51 + i % 3, 2, 71 + i % 3, "
         "CASE WHEN i % 3 = 2 THEN 71 + (i + 1) % 3 END, timestamp '2023-01-01' + i * interval '52.56 minutes', 0 "
         "FROM generate_series(0, 9999) i");
    exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRICE1_DISCOUNT) "
         "SELECT i, i / 10, 1 + (i * 7) % 5000, 1 + i % 9, 100 + i % 50 FROM generate_series(0, 99999) i");
    // Planner statistics for the freshly filled tables, so that both sides are planned from real
    // row counts.
    for (const char* table : {"LIST_STOCK_DOC", "LIST_STOCK_DOC_TOVAR", "LIST_TOVAR"})
        testdb::execAsOwner(db.database, QStringLiteral("ANALYZE %1").arg(QLatin1String(table)));
    // The read right has to exist before LoadReadFilters(1, 7) below loads the filters for group
    // 7.
    exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ) VALUES (7, 6, 'True')");

    TMessageScript script;
    InstallMessageScript(&script);
    // Creates the global DataModule1 that the next lines and the window use;
    // deleteGlobalDataModule is its counterpart at the end.
    testcore::createGlobalDataModule();
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    DataModule1->LoadReadFilters(1, 7);
    Link link;
    MainWindowLink = &link;
    // Opened once, ahead of the timing, so that connecting is not counted against the bare
    // statement.
    PGconn* c = bench::libpqConnect(db);
    bool ok = true;
    {
        // The window has a scope of its own so that it and its queries are destroyed before the
        // connection is closed and the data module deleted.
        Tfrm_ReportTurnoverBalanceSheet window;
        window.show();
        QApplication::processEvents();
        // Chosen by warehouse id, not by position, so the order of the list does not matter.
        window.ui->cxLookupComboBoxStock->setCurrentIndex(window.ui->cxLookupComboBoxStock->findData(71));
        window.ui->DateEditPeriodStart->setDate(QDate(2023, 6, 1));
        window.ui->DateEditPeriodFinish->setDate(QDate(2023, 6, 30));
        int rows = 0;
        // Calls the handler of the apply button directly and notes the row count of each run for
        // the comparison below.
        auto report = [&] {
            window.cxButtonApplyPeriodClick();
            rows = window.ADOQueryReportData->recordCount();
        };
        // An untimed run first; the statement text is read from the query after it.
        report();
        QString sql = window.ADOQueryReportData->SQL().text();
        // The libpq side gets literals in place of the named parameters. The end of the period is
        // midnight of 1 July, the day after the finish date, so 30 June is covered whole. The
        // replacement is plain text: it would also hit a longer parameter name beginning the same
        // way.
        sql.replace(QStringLiteral(":ID_STOCK"), QStringLiteral("71"))
            .replace(QStringLiteral(":DATE1"), QStringLiteral("'2023-06-01 00:00:00'"))
            .replace(QStringLiteral(":DATE2"), QStringLiteral("'2023-07-01 00:00:00'"));
        // Converted once here so that the encoding work stays out of the timed part.
        const QByteArray bareSql = sql.toUtf8();
        int bareRows = 0;
        auto select = [&] { bareRows = bench::readLibpq(c, bareSql); };
        const auto [reportMs, bareMs] = benchtiming::medianMsInTurns(report, select);
        std::printf("a month of one warehouse: %d goods items (%d bare), %.1f ms; the statement bare: %.1f ms\n", rows,
                    bareRows, reportMs, bareMs);
        // Equal counts show that both sides did the same work; rows > 0 rules out an empty sheet
        // compared with an empty result.
        const bool same = rows == bareRows && rows > 0;
        if (!same)
            std::printf("the sheet and the bare statement disagree: FAIL\n");
        // The verdict comes first in the chain so that it is evaluated whatever the row check
        // gave.
        ok = bench::verdict("turnover sheet against its statement bare", reportMs / bareMs, 1.5) && same && ok;
        window.hide();
    }
    PQfinish(c);
    // The link is a local object, so the global pointer is cleared before it goes away.
    MainWindowLink = nullptr;
    DataModule1->ADOConnection1->close();
    testcore::deleteGlobalDataModule();
    InstallMessageScript(nullptr);
    return ok ? 0 : 1;
}
