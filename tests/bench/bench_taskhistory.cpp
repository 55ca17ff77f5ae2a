// The task history window of a counterparty with 20,000 tasks, of which the user may read
// the half he executes: the window's list shown against the same rows read by the same
// text on its own (the index on the counterparty finds them), in the same run. The window
// may take at most 1.5 times as long.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ContactCompany.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <cstdio>
#include <memory>

// Writes 40,000 tasks, opens the main window as user 10, then times two lambdas in turns:
// openWindow shows a new history window, and readRows runs the text from
// Tfrm_ContactCompany::HistorySql in a query of its own. Each leaves its row count in a variable
// of main, so the run is judged on the rows as well as on the ratio. The read filters have to be
// loaded before that text is built, since the filter of module 2 goes into it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const char* sql) { testdb::execAsOwner(db.database, QString::fromUtf8(sql)); };
    std::printf("writing 20,000 tasks of one counterparty and 20,000 of others...\n");
    exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
         "(10, 'Пользователь', 'u', 'True', 7), (11, 'Другой', 'o', 'True', 7)");
    for (int m : {1, 20})
        testdb::execAsOwner(db.database, QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, "
                                                        "ALL_READ, ALL_EDIT) VALUES (7, %1, 'True', 'True')").arg(m));
    // Module 2 gets the EXECUTER rights without ALL_READ, unlike modules 1 and 20 above. This is
    // what narrows the list: for a user who reads everything, the 10,000 rows expected below would
    // be the wrong number.
    exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, EXECUTER_READ, EXECUTER_EDIT) "
         "VALUES (7, 2, 'True', 'True')");
    exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
    exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок')");
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ) "
         "SELECT i, 'Контрагент ' || i, 10, 1 FROM generate_series(1, 200) i");
    // ID_MANAGER_EXE is 11 on every row, so what sets user 10 apart is ID_MANAGER, which is 10 for
    // even i: 10,000 of the first 20,000 rows. Later rows are spread over counterparties 2 to 200,
    // e.g. i = 20001 gives 2 + 101 = 103.
    exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, ID_MANAGER, "
         "ID_MANAGER_EXE, DATA_CONTACT, PRIMECHANIE, TRASH) SELECT i, CASE WHEN i <= 20000 THEN 1 ELSE 2 + i % 199 END, "
         "1, 1 + i % 2, 10 + i % 2, 11, now() - i * interval '1 hour', 'Задача ' || i, 0 FROM generate_series(1, 40000) i");
    exec("ANALYZE");

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь"));
    DataModule1->LoadReadFilters(10, 7);
    DataModule1->LoadGroupRights(7);

    int shown = 0, read = 0;
    auto openWindow = [&] {
        auto w = std::make_unique<Tfrm_ContactCompany>(nullptr);
        w->CompanyId = 1;
        w->show();   // the list is read on the first show
        shown = w->ADOQuery1->recordCount();
        w->close();
    };
    // Built once, outside the timed part, so readRows pays for the query and not for putting its
    // text together.
    const QString text = Tfrm_ContactCompany::HistorySql(mw->LoadModuleMainSql(2, nullptr), DataModule1->ReadFilterOf(2));
    auto readRows = [&] {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(text);
        q.paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
        q.open();
        read = q.recordCount();
    };
    const auto [windowMs, queryMs] = benchtiming::medianMsInTurns(openWindow, readRows);
    std::printf("the history window of 10,000 readable tasks (of 20,000): %.1f ms (median of 11)\n", windowMs);
    std::printf("the same rows read on their own: %.1f ms (median of 11)\n", queryMs);
    // Both counts come from the last timed turn. They are checked because a ratio between
    // different sets of rows would mean nothing.
    const bool rows = shown == 10000 && read == 10000;
    if (!rows)
        std::printf("FAIL: the window listed %d rows and the query read %d, not 10,000\n", shown, read);
    const bool quiet = script.said.empty();
    if (!quiet)
        std::printf("FAIL: the window said %d things, the first: %s\n", int(script.said.size()),
                    qPrintable(script.said.front().text));
    const bool ok = bench::verdict("the task history of 20,000 tasks", windowMs / queryMs, 1.5) && quiet && rows;
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
