// The project card's payments and documents pages opened on a project with 5,000
// payments and 5,000 documents holding 50,000 goods lines, against the same SELECTs read
// whole through an open libpq session, in the same run: each page at most 1.5 times
// its bare SELECTs. The program's own query opened bare is printed beside them.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QApplication>
#include <functional>
#include <cstdio>
#include <memory>

namespace {
// Rows of the one measured project. The inserts below double these counts and split them between
// two projects.
constexpr int Payments = 5000;
constexpr int Documents = 5000;
constexpr int LinesPerDocument = 10;
constexpr int Project = 1;

int bareAdo(ado::Query* list)
{
    // A fresh query with the list's SQL and the same parameter, but none of what the card has
    // attached to its own query. Comparing the two shows how much of a page's time is the query
    // layer and how much is the page.
    ado::Query bare(DataModule1->ADOConnection1);
    bare.setSql(list->SQL().text());
    bare.setReadOnly(true);
    bare.paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(Project);
    bare.open();
    return bare.recordCount();
}

// Times openPage against reading the same SELECTs through libpq and returns whether the page kept
// within its limit. The first of lists is the one whose row count must equal expected; a mismatch
// returns false before anything is timed, since a page showing the wrong rows has no meaningful
// time.
bool measure(const char* what, Tfrm_Project* card, std::vector<ado::Query*> lists, std::function<void()> openPage,
             int expected, PGconn* pq)
{
    std::vector<QByteArray> texts;
    for (ado::Query* q : lists) {
        // The value is set before the text is taken, because readLibpq receives bare text with no
        // parameters beside it.
        q->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(Project);
        texts.push_back(bench::literalText(*q));
    }
    // Captures the vector by value, which copies pointers: the card still owns the queries and
    // must outlive this lambda.
    auto close = [lists] {
        for (ado::Query* q : lists)
            q->close();
    };
    // Closed first, so that the rows counted below come from openPage and not from an earlier
    // opening by the card.
    close();
    openPage();
    if (lists.front()->recordCount() != expected) {
        std::printf("FAIL: %s lists %d rows, not %d\n", what, lists.front()->recordCount(), expected);
        return false;
    }
    const auto [pageMs, libpqMs] = benchtiming::medianMsInTurns(openPage, [&] {
        for (const QByteArray& t : texts)
            bench::readLibpq(pq, t);
    }, close);
    // A series of its own with an empty second side. Its median is printed for reading alongside
    // and has no part in the verdict.
    const auto [adoMs, unused] = benchtiming::medianMsInTurns([&] {
        for (ado::Query* q : lists)
            bareAdo(q);
    }, [] {});
    (void)unused;
    (void)card;
    std::printf("%s of a project with %d rows: %.1f ms; its SELECTs through libpq %.1f ms, through the program's "
                "query bare %.1f ms (medians of 11)\n",
                what, expected, pageMs, libpqMs, adoMs);
    const bool ok = bench::verdict(what, pageMs / libpqMs, 1.5);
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
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) "
                        "VALUES (10, 'Пользователь 0', 'user0', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "SELECT 7, m, 'True', 'True' FROM unnest(ARRAY[1, 2, 3, 4, 5, 12]) m"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')"));
    exec(QStringLiteral("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО Клиент', 10, 0)"));
    exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
                        "ID_PRIZNAK_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, TRASH) VALUES "
                        "(1, 1, 1, 1, 10, 10, 0), (2, 1, 1, 1, 10, 10, 0)"));
    // the other project holds as much again
    exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_COMPANY, ID_MANAGER, SUM_RUB, SUM_VALUTA, DATE_MANY, ID_NAPR, "
                        "ID_SUB_PRIZNAK_MANY, ID_LIST_PROJECT_COMPANY, TRASH) SELECT 1, 10, m, m, '2026-01-01', "
                        "1 + (m % 2), 1, 1 + (m % 2), 0 FROM generate_series(1, %1) m").arg(2 * Payments));
    // Even ids go to project 1 and odd ids to project 2, so of 10,000 documents each project holds
    // 5,000.
    exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_PRIZNZK_DOC, NUMBER_DOC, SUMMA, "
                        "ID_LIST_PROJECT_COMPANY, TRASH) SELECT d, 1, 10, 1, 'N' || d, d, 1 + (d % 2), 0 "
                        "FROM generate_series(1, %1) d").arg(2 * Documents));
    exec(QStringLiteral("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA) SELECT 1 + (l % %1), "
                        "'Товар ' || l, 1, l, l FROM generate_series(1, %2) l").arg(2 * Documents).arg(2 * Documents * LinesPerDocument));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);
    // Connected once, ahead of the measurements, so the baseline holds reading time and no
    // connection time.
    PGconn* pq = bench::libpqConnect(db);

    auto card = std::make_unique<Tfrm_Project>(nullptr);
    card->ProjectId = Project;
    card->show();
    // Lets the card finish the work its showing has queued, so that this does not land in the
    // first page's timing.
    QCoreApplication::processEvents();
    // A plain pointer for the lambdas below, valid until card.reset().
    Tfrm_Project* c = card.get();
    bool ok = measure("payments page", c, {c->ADOQuery_many}, [c] { c->RefreshPaymentsList(); }, Payments, pq);
    // measure() comes before && ok, so the documents page is measured even when the payments page
    // has failed.
    ok = measure("documents page", c, {c->ADOQuery_LIST_DOCUMENTS, c->ADOQuery_tovar_to_docs},
                 [c] { c->cxTabSheet2Show(); }, Documents, pq)
         && ok;
    // measure() checks the row count of its first list alone, so the goods lines are checked here.
    // This relies on the query still being open from the last time the page was opened.
    if (c->ADOQuery_tovar_to_docs->recordCount() != Documents * LinesPerDocument) {
        std::printf("FAIL: the documents' lines: %d, not %d\n", c->ADOQuery_tovar_to_docs->recordCount(),
                    Documents * LinesPerDocument);
        ok = false;
    }
    // Looked at once, after both pages, so a message raised at any point since the script was
    // installed fails the run.
    if (!script.said.empty()) {
        std::printf("FAIL: messages: %s\n", qPrintable(script.texts().join(QLatin1String("; "))));
        ok = false;
    }
    card->reject();
    // The card goes before the main window is closed, and after the last use of the pointer c.
    card.reset();
    PQfinish(pq);
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
