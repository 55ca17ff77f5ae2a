// The project card's steps page on a project with 2,000 steps and 20,000 tasks, in the
// same run:
//  - the steps grid painted runs no statement on the server (the transactions the
//    program's connection ends while the grid paints, counted by the server; a known
//    statement in the same place is counted, which shows the count sees statements);
//  - moving to another step, with its tasks opened in the panel, against the bare task
//    SELECT of one step read whole through an open libpq session: at most 1.5 times.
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
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
constexpr int Steps = 2000;
constexpr int Tasks = 20000;
constexpr int Project = 2;
const QString StepKey = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");

// the transactions the database has ended so far, everything the program's connection
// ran before made visible first; the reading itself counts the same every time
long long endedTransactions()
{
    ado::Query flush(DataModule1->ADOConnection1);
    flush.setSql(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    flush.setReadOnly(true);
    flush.open();
    flush.close();
    ado::Query count(DataModule1->ADOConnection1);
    count.setSql(QStringLiteral("SELECT (xact_commit + xact_rollback)::bigint AS N FROM pg_stat_database "
                                "WHERE datname = current_database()"));
    count.setReadOnly(true);
    count.open();
    return count.fieldByName(QStringLiteral("N")).value().toLongLong();
}

// the statements an action runs on the program's connection: the transactions around
// it less those of an empty action (the fewest of three tries: another session's
// stray transaction only adds)
long long statementsOf(const std::function<void()>& action)
{
    long long fewest = -1;
    for (int i = 0; i < 3; ++i) {
        const long long before = endedTransactions();
        action();
        const long long during = endedTransactions() - before;
        const long long b0 = endedTransactions();
        const long long empty = endedTransactions() - b0;
        const long long n = during - empty;
        if (fewest < 0 || n < fewest)
            fewest = n;
    }
    return fewest;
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
                        "SELECT 7, m, 'True', 'True' FROM unnest(ARRAY[1, 2, 3, 4, 5]) m"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) "
                        "VALUES (1, 'Идёт', 'False'), (2, 'Готов', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО Клиент', 10, 0)"));
    exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
                        "ID_PRIZNAK_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, TRASH) VALUES "
                        "(1, 1, 1, 1, 10, 10, 0), (2, 1, 1, 1, 10, 10, 0)"));
    // every other step done, some late; ten tasks a step
    exec(QStringLiteral("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
                        "STEPS_PROGECT, N_PP, DATE_START_STEP, DATE_END_STEP, ID_MANAGER, ID_LIST_PRIZNAK_STEP_PROGECT) "
                        "SELECT s, %2, 'Этап ' || s, s, '2026-01-01', '2026-01-01'::timestamp + s * interval '1 day', 10, "
                        "1 + (s % 2) FROM generate_series(1, %1) s").arg(Steps).arg(Project));
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_PRIZNAK_CONTACT, ID_LIST_PROJECT_COMPANY, "
                        "ID_LIST_STEP_PROGECT_COMPANY, ID_MANAGER, ID_MANAGER_EXE, DATA_CONTACT, PRIMECHANIE, TRASH) "
                        "SELECT 1, 1 + (t % 2), %3, 1 + (t % %2), 10, 10, '2026-01-01'::timestamp + t * interval '1 minute', "
                        "'Задача ' || t, 0 FROM generate_series(1, %1) t").arg(Tasks).arg(Steps).arg(Project));
    // the count of transactions below is read from the program's own session; no
    // vacuum of the fresh tables runs in between
    for (const char* table : {"LIST_STEPS_PROGECT_COMPANY", "LIST_CONTACT_COMPANY"})
        exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(QLatin1String(table)));
    exec(QStringLiteral("GRANT EXECUTE ON FUNCTION pg_stat_force_next_flush() TO PUBLIC"));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);
    PGconn* pq = bench::libpqConnect(db);

    auto card = std::make_unique<Tfrm_Project>(nullptr);
    card->ProjectId = Project;
    card->resize(1300, 700);
    card->show();
    QCoreApplication::processEvents();
    card->ui->NavButton_cxTabSheetSteps->click();
    QCoreApplication::processEvents();
    ado::Query* steps = card->ADOQueryStepsProject;
    ado::Query* tasks = card->ADOQueryTask;
    bool ok = true;
    if (!steps->active() || !tasks->active() || tasks->recordCount() != Tasks / Steps) {
        std::printf("FAIL: the steps page did not open on the first step's %d tasks\n", Tasks / Steps);
        ok = false;
    }

    // 1. the steps grid painted: no statement
    QAbstractItemView* grid = card->cxGridStepsView->tableWidget();
    auto paint = [grid] { grid->viewport()->repaint(); };
    paint();
    const long long painting = statementsOf(paint);
    const long long known = statementsOf([card = card.get()] { card->ReadProjectPercent(); });
    std::printf("steps grid of %d steps painted: %lld statements on the server; the completion read once in the same "
                "place: %lld\n",
                Steps, painting, known);
    if (painting != 0 || known < 1) {
        std::printf("FAIL: the steps grid paints with statements, or the count sees none\n");
        ok = false;
    }

    // 2. another step focused, its tasks in the panel, against its bare task SELECT
    int next = 1000;
    auto move = [&] {
        next = next == 1000 ? 1001 : 1000;
        steps->locate(StepKey, next);
    };
    tasks->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(Project);
    tasks->paramByName(StepKey).setValue(1000);
    const QByteArray bare = bench::literalText(*tasks);
    move();
    if (tasks->recordCount() != Tasks / Steps
        || tasks->fieldByName(StepKey).asInteger() != next) {
        std::printf("FAIL: the panel lists %d tasks, not the step's %d\n", tasks->recordCount(), Tasks / Steps);
        ok = false;
    }
    const auto [moveMs, libpqMs] = benchtiming::medianMsInTurns(move, [&] { bench::readLibpq(pq, bare); });
    std::printf("another of %d steps focused with its tasks: %.1f ms; the task SELECT of one step through libpq "
                "%.1f ms (medians of 11)\n",
                Steps, moveMs, libpqMs);
    ok = bench::verdict("step moved with its tasks", moveMs / libpqMs, 1.5) && ok;

    if (!script.said.empty()) {
        std::printf("FAIL: messages: %s\n", qPrintable(script.texts().join(QLatin1String("; "))));
        ok = false;
    }
    card->reject();
    card.reset();
    PQfinish(pq);
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
