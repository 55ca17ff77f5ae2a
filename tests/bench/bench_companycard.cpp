// Opening a counterparty card: the card of a counterparty with 20,000 tasks, 20,000
// deals and 20,000 documents against the card of one with none, in the same run. The
// tab lists open with their pages, so the load may take at most 1.5 times as long.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_Company_discript.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <cstdio>
#include <memory>

// Opens and closes two cards in turns, one over 20,000 rows in each of three tables and one over
// none, and compares the medians. Both go through the same openCard, so the difference comes from
// the data of the counterparty alone. The main window and the rights of the user are set up once
// beforehand and stay outside the timing. Any message shown fails the run, even when the ratio
// holds.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const char* sql) { testdb::execAsOwner(db.database, QString::fromUtf8(sql)); };
    std::printf("writing 20,000 tasks, deals and documents...\n");
    exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Пользователь', 'u', 'True', 7)");
    // Group 7 gets full read and edit rights on these modules.
    for (int m : {1, 2, 3, 4, 5, 6, 13, 20})
        testdb::execAsOwner(db.database, QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, "
                                                        "ALL_READ, ALL_EDIT) VALUES (7, %1, 'True', 'True')").arg(m));
    exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
    // The two counterparties share manager and YUR_FIZ and differ, apart from the name, only in
    // the rows that are attached to the first one below.
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ) VALUES (1, 'Большая', 10, 1), "
         "(2, 'Пустая', 10, 1)");
    // The tasks go back one hour each, so all of them lie in the past, the oldest some 833 days
    // ago.
    exec("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_MANAGER, DATA_CONTACT, PRIMECHANIE) "
         "SELECT 1, 10, now() - i * interval '1 hour', 'Задача ' || i FROM generate_series(1, 20000) i");
    exec("INSERT INTO LIST_DEAL (ID_COMPANY, ID_MANAGER) SELECT 1, 10 FROM generate_series(1, 20000) i");
    exec("INSERT INTO LIST_DOCUMENTS (ID_COMPANY, ID_MANAGER, NUMBER_DOC) "
         "SELECT 1, 10, i::text FROM generate_series(1, 20000) i");
    exec("ANALYZE");

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь"));
    DataModule1->LoadReadFilters(10, 7);
    DataModule1->LoadGroupRights(7);

    auto openCard = [&](int companyId) {
        // A query of one row stands in for the list from which a card is opened, and its
        // ID_COMPANY selects the counterparty. Its cost is the same for both cards.
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(companyId));
        list.open();
        ado::DataSource source(&list);
        // The card is declared after the query and the source, so it is destroyed first and its
        // link to the source never dangles.
        auto card = std::make_unique<Tfrm_Company_discript>(nullptr);
        card->ADOQuery1->setProperty("DataSource", QVariant::fromValue<QObject*>(&source));
        card->show();   // the load runs on the first show
        // The card is closed without running the event loop, so work it merely posts for later is
        // not part of the time.
        card->reject();
    };
    const auto [fullMs, emptyMs] = benchtiming::medianMsInTurns([&] { openCard(1); }, [&] { openCard(2); });
    std::printf("the card of a counterparty with 20,000 tasks, deals and documents: %.1f ms (median of 11)\n", fullMs);
    std::printf("the card of a counterparty with none: %.1f ms (median of 11)\n", emptyMs);
    // Taken before the main window is closed, so only messages up to this point count.
    const bool quiet = script.said.empty();
    if (!quiet)
        std::printf("FAIL: the cards said %d things, the first: %s\n", int(script.said.size()),
                    qPrintable(script.said.front().text));
    // The card without rows is the base. A tab list read in full on opening would add its 20,000
    // rows to the first card only and push the ratio up.
    const bool ok = bench::verdict("a card of 20,000 tasks, deals and documents", fullMs / emptyMs, 1.5) && quiet;
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
