// The deal card's pages of tasks, documents and payments opened on a deal with 20,000
// rows of each, against the same SELECT opened bare on a query of its own, in the same
// run: each page at most 1.5 times its bare SELECT.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TDealDocumentsTab.h"
#include "TDealPaymentsTab.h"
#include "TDealTasksTab.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {
// Rows expected on each page. The fixture inserts twice as many and gives half of them to a second
// deal.
constexpr int Rows = 20000;
constexpr int Deal = 1;

// the page as the card shows it: the deal row opened, then the page shown
template <class T>
int openPage()
{
    // A new page object for each call, so no run finds rows loaded by the one before.
    T tab;
    tab.DealOpened(Deal, 1, true);
    tab.PageShown();
    return tab.List->recordCount();
}

// the page's SELECT on a query of its own
template <class T>
int openBare()
{
    // This page is never shown; it only supplies the SQL text, so the bare SELECT follows any
    // change to the page's own. Creating it and opening the deal cost time here as in openPage,
    // which leaves showing the page against running the query as the difference.
    T tab;
    tab.DealOpened(Deal, 1, true);
    ado::Query bare(DataModule1->ADOConnection1);
    bare.setSql(tab.List->SQL().text());
    bare.setReadOnly(true);
    // Only the text was taken over from the page's query, so the deal has to be set again.
    bare.paramByName(QStringLiteral("ID_DEAL")).setValue(Deal);
    bare.open();
    return bare.recordCount();
}

// Opens the page once untimed to check its row count, then times both ways. A wrong count ends the
// measurement, since the times would then describe another amount of data.
template <class T>
bool measure(const char* what)
{
    const int rows = openPage<T>();
    if (rows != Rows) {
        std::printf("FAIL: %s lists %d rows, not %d\n", what, rows, Rows);
        return false;
    }
    const auto [pageMs, bareMs] = benchtiming::medianMsInTurns([] { openPage<T>(); }, [] { openBare<T>(); });
    std::printf("%s of a deal with %d rows: %.1f ms; its SELECT bare %.1f ms (medians of 11)\n", what, Rows, pageMs,
                bareMs);
    // For example, 30 ms against 24 ms gives 1.25, within the limit.
    const bool ok = bench::verdict(what, pageMs / bareMs, 1.5);
    // Sends out this page's figures now, so they are not lost if a later page crashes.
    std::fflush(stdout);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    // Manager 10 and group 7 must match the ids given to openMainWindow and LoadReadFilters below.
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) "
                        "VALUES (10, 'Пользователь 0', 'user0', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "SELECT 7, m, 'True', 'True' FROM unnest(ARRAY[1, 2, 3, 4, 5, 12, 20]) m"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО Клиент', 10, 0)"));
    exec(QStringLiteral("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, ID_TYPE_DEAL, SUMMA) "
                        "VALUES (1, 1, 10, 1, 1, 1000), (2, 1, 10, 1, 1, 10)"));
    // Even t goes to deal 1 and odd t to deal 2, so 40,000 tasks leave 20,000 on the measured
    // deal. Documents and payments are split the same way.
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_PRIZNAK_CONTACT, ID_MANAGER, DATA_CONTACT, "
                        "PRIMECHANIE, ID_DEAL, TRASH) SELECT 1, 1 + (t % 2), 10, now(), 'Задача ' || t, 1 + (t % 2), 0 "
                        "FROM generate_series(1, %1) t").arg(2 * Rows));
    exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_COMPANY, ID_MANAGER, ID_PRIZNZK_DOC, NUMBER_DOC, SUMMA, ID_DEAL, "
                        "TRASH) SELECT 1, 10, 1, 'N' || d, d, 1 + (d % 2), 0 FROM generate_series(1, %1) d").arg(2 * Rows));
    exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_COMPANY, ID_MANAGER, SUM_RUB, SUM_VALUTA, DATE_MANY, ID_NAPR, "
                        "ID_SUB_PRIZNAK_MANY, ID_DEAL, TRASH) SELECT 1, 10, m, m, '2026-01-01', 1 + (m % 2), 1, "
                        "1 + (m % 2), 0 FROM generate_series(1, %1) m").arg(2 * Rows));
    // Gives the planner statistics for the newly filled tables, so its plans do not rest on
    // default guesses.
    exec(QStringLiteral("ANALYZE"));

    // Installed before the window opens, so messages shown from then on are collected and checked
    // at the end.
    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);

    bool ok = measure<TDealTasksTab>("tasks page");
    // measure stands before && so that a page is still measured after an earlier one has failed.
    ok = measure<TDealDocumentsTab>("documents page") && ok;
    ok = measure<TDealPaymentsTab>("payments page") && ok;
    // Any message fails the run, even when all three pages are quick enough.
    if (!script.said.empty()) {
        std::printf("FAIL: messages: %s\n", qPrintable(script.texts().join(QLatin1String("; "))));
        ok = false;
    }
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
