// Opening the task card: on a task of a counterparty with 20,000 tasks and 5,000 phones
// against one of a counterparty with no other task and no phone, in the same run. The
// card's lists follow the counterparty, so the load may take at most 1.5 times as long.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_TaskDescript.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <cstdio>
#include <memory>

// Fills a fresh database, opens the main window as user 10, then opens and closes the same card
// form in turns on two tasks and judges the ratio of the median times. Task 1 belongs to the
// loaded counterparty and task 20001 to the empty one; openCard runs the same code for both, so
// only the data behind the counterparty differs. The main window has to exist first, because
// openCard takes the text of the task list from it. A message raised on the way fails the run as
// well.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const char* sql) { testdb::execAsOwner(db.database, QString::fromUtf8(sql)); };
    std::printf("writing 20,000 tasks and 5,000 phones...\n");
    exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES (10, 'Пользователь', 'u', 'True', 7)");
    for (int m : {1, 2, 20})
        testdb::execAsOwner(db.database, QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, "
                                                        "ALL_READ, ALL_EDIT) VALUES (7, %1, 'True', 'True')").arg(m));
    exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)");
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, CITY) VALUES "
         "(1, 'Большая', 10, 1, 'Москва'), (2, 'Пустая', 10, 1, 'Москва')");
    exec("INSERT INTO S_CITY (NAME, TIMEZONE_OFFSET) VALUES ('Москва', 3)");
    // Row 20001 alone goes to counterparty 2, rows 1 to 20000 to counterparty 1. The ids given to
    // openCard below rest on this split.
    exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE, DATA_CONTACT, "
         "PRIMECHANIE) SELECT i, CASE WHEN i = 20001 THEN 2 ELSE 1 END, 10, 10, now() - i * interval '1 hour', "
         "'Задача ' || i FROM generate_series(1, 20001) i");
    exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE, FAX) "
         "SELECT 1, '7495' || lpad(i::text, 7, '0'), 'Рабочий' FROM generate_series(1, 5000) i");
    exec("INSERT INTO LIST_CONTACT_MAN (ID_COMPANY, CONTACT_MAN_NAME) SELECT 1, 'Лицо ' || i FROM generate_series(1, 50) i");
    exec("ANALYZE");

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь"));
    DataModule1->LoadReadFilters(10, 7);
    DataModule1->LoadGroupRights(7);

    auto openCard = [&](int taskId) {
        // Locals are destroyed in reverse order, so the card goes before source and list, to which
        // it holds pointers. Keep the card declared last.
        ado::Query list(DataModule1->ADOConnection1);
        // WHERE is put straight after the main text, so that text must not end in a WHERE clause
        // of its own. Reading this one task costs both sides alike.
        list.setSql(mw->LoadModuleMainSql(2, &list)
                    + QStringLiteral(" WHERE LIST_CONTACT_COMPANY.ID_CONTACT = %1").arg(taskId));
        list.open();
        ado::DataSource source(&list);
        auto card = std::make_unique<Tfrm_TaskDescript>(nullptr);
        card->CallerDataSource = &source;
        card->CallerDataSet = &list;
        card->show();   // binds and opens its lists on the first show
        card->close();
    };
    const auto [fullMs, emptyMs] = benchtiming::medianMsInTurns([&] { openCard(1); }, [&] { openCard(20001); });
    std::printf("the card of a task of a counterparty with 20,000 tasks and 5,000 phones: %.1f ms (median of 11)\n", fullMs);
    std::printf("the card of a task of a counterparty with none: %.1f ms (median of 11)\n", emptyMs);
    const bool quiet = script.said.empty();
    if (!quiet)
        std::printf("FAIL: the cards said %d things, the first: %s\n", int(script.said.size()),
                    qPrintable(script.said.front().text));
    // verdict stands to the left of && so that the ratio is judged even when a message has already
    // failed the run.
    const bool ok = bench::verdict("a task card of 20,000 tasks and 5,000 phones", fullMs / emptyMs, 1.5) && quiet;
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
