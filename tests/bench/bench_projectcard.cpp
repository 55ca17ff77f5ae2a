// The project card opened on a project with 2,000 steps, 20,000 tasks, 5,000 messages
// and 5,000 comments against one opened on an empty project, in the same run: at most
// 1.5 times the empty one.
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
#include <cstdio>
#include <memory>

namespace {
// Tasks are spread evenly over the steps, 20,000 / 2,000 = 10 on each.
constexpr int Steps = 2000;
constexpr int Tasks = 20000;
constexpr int Messages = 5000;
constexpr int Comments = 5000;

// the card as an opener shows it, closed again without a question
int openCard(int project)
{
    // No parent is given, so the unique_ptr is the sole owner and destroys the card on return.
    // That makes construction and destruction part of each timed call.
    auto card = std::make_unique<Tfrm_Project>(nullptr);
    card->ProjectId = project;
    card->show();
    // Lets events queued by show() run, so painting and posted work fall inside the measured time.
    QCoreApplication::processEvents();
    // Tells whether the steps query is open, 1 or 0, and not how many steps it holds. It is read
    // before reject() in case closing the card closes its queries.
    const int rows = card->ADOQueryStepsProject->active() ? 1 : 0;
    card->reject();
    return rows;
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
    // Group 7 is the group of manager 10 above and the one handed to openMainWindow and
    // LoadReadFilters below; the three have to agree for these rights to apply.
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "SELECT 7, m, 'True', 'True' FROM unnest(ARRAY[1, 2, 3, 4, 5]) m"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES (1, 'ООО Клиент', 10, 0)"));
    // Two projects alike in all fields but the id. Project 1 stays empty and project 2 receives
    // all the rows below, so the difference in time comes from the contents.
    exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
                        "ID_PRIZNAK_PROJECT, DATE_START_PROJECT, DATE_FINAL_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, "
                        "TRASH) VALUES (1, 1, 1, 1, '2026-01-01', '2027-01-01', 10, 10, 0), "
                        "(2, 1, 1, 1, '2026-01-01', '2027-01-01', 10, 10, 0)"));
    // Step ids are set explicitly to 1 to 2,000, because the tasks below compute the step they
    // belong to.
    exec(QStringLiteral("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
                        "STEPS_PROGECT, N_PP) SELECT s, 2, 'Этап ' || s, s FROM generate_series(1, %1) s").arg(Steps));
    // The first arg fills %1 with the task count and the second fills %2 with the step count; the
    // lone % is SQL's modulo. Task 1 goes to step 2 and task 2,000 wraps to step 1. As the step
    // count is even, tasks of one step share the same ID_PRIZNAK_CONTACT.
    exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_PRIZNAK_CONTACT, ID_LIST_PROJECT_COMPANY, "
                        "ID_LIST_STEP_PROGECT_COMPANY, ID_MANAGER, TRASH) SELECT 1, 1 + (t % 2), 2, 1 + (t % %2), 10, 0 "
                        "FROM generate_series(1, %1) t").arg(Tasks).arg(Steps));
    exec(QStringLiteral("INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
                        "ID_TIP_LOCAL_MESSAGE, ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY) "
                        "SELECT 10, 10, 'Сообщение ' || m, '2026-01-01'::timestamp + m * interval '1 minute', "
                        "'2026-01-01'::timestamp + m * interval '1 minute', 1, 1, 2 FROM generate_series(1, %1) m")
             .arg(Messages));
    exec(QStringLiteral("INSERT INTO LIST_PRIM_PROGECT (ID_LIST_PROJECT_COMPANY, DATE_PRIM_PROGECT, PRIM_PROGECT, "
                        "MANAGER_NAME_CREATOR) SELECT 2, '2026-01-01'::timestamp + c * interval '1 minute', "
                        "'Примечание ' || c, 'Пользователь 0' FROM generate_series(1, %1) c").arg(Comments));
    // Gives PostgreSQL statistics for the freshly filled tables, so its plans suit the real sizes
    // and do not change midway when autovacuum gets there.
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    DataModule1->LoadReadFilters(10, 7);

    // An untimed opening of the full project that doubles as a warm-up. It must leave the steps
    // query open and raise no message; a failure is printed and the measurement still runs, but
    // the exit code will be 1.
    bool ok = openCard(2) == 1 && script.said.empty();
    if (!ok)
        std::printf("FAIL: the card did not open cleanly: %s\n", qPrintable(script.texts().join(QLatin1String("; "))));
    const auto [fullMs, emptyMs] = benchtiming::medianMsInTurns([] { openCard(2); }, [] { openCard(1); });
    std::printf("project card with %d steps, %d tasks, %d messages, %d comments: %.1f ms; empty project %.1f ms "
                "(medians of 11)\n",
                Steps, Tasks, Messages, Comments, fullMs, emptyMs);
    // The verdict stands on the left of && so that it is evaluated and printed even when the check
    // above has failed.
    ok = bench::verdict("project card on a large project", fullMs / emptyMs, 1.5) && ok;
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
