// A task moved in the tasks page's planner over 5,000 tasks of 20 users, from the drop
// (the storage told of the move) to the repainted planner: the procedure, the look-up of
// the task's user, the list read again and painted. Against the same list reopened and
// painted alone, in the same run: at most 1.3 times, so the move adds no work that grows
// with the list beyond the reload it needs.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QApplication>
#include <QImage>
#include <cstdio>

namespace {

// the task list the planner shows: the fields its storage maps
const char* const TaskList =
    "SELECT t.ID_CONTACT, t.ID_COMPANY, t.ID_MANAGER, t.DATA_CONTACT, t.DATA_CONTACT_FINAL, "
    "'Звонок' AS DISCRIPTION_VID_CONTCT, c.COMPANY_NAME AS company_name, c.COMPANY_NAME, t.PRIMECHANIE, "
    "NULL::integer AS TYPE_SCHLURER, NULL::integer AS OPTION_SCHLURER, NULL::integer AS COLOR_SCHLURER, "
    "t.ID_PRIZNAK_CONTACT, NULL::timestamp AS ACTUAL_DATE_START, NULL::timestamp AS ACTUAL_DATE_FINISH "
    "FROM LIST_CONTACT_COMPANY t LEFT JOIN COMPANY c ON c.ID_COMPANY = t.ID_COMPANY ORDER BY t.ID_CONTACT";

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    std::printf("filling 5,000 tasks of 20 users...\n");
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) "
                        "SELECT 10 + i, 'Пользователь ' || i, 'user' || i, 'True' FROM generate_series(0, 19) i"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) "
                        "SELECT i, 'ООО Клиент ' || i, 10 FROM generate_series(1, 500) i"));
    // 250 days from 4 March 2024, each user a task an hour from 8:00 on each day
    exec(QStringLiteral(
        "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_PRIZNAK_CONTACT, DATA_CONTACT, "
        "DATA_CONTACT_FINAL, PRIMECHANIE) "
        "SELECT i, 1 + i % 500, 10 + i % 20, 1, ts, ts + interval '1 hour', 'Цель задачи ' || i FROM ("
        "SELECT i, timestamp '2024-03-04 08:00' + (i / 20 % 250) * interval '1 day' "
        "+ (i / 5000) * interval '1 hour' AS ts FROM generate_series(0, 4999) i) q"));
    exec(QStringLiteral("ANALYZE LIST_CONTACT_COMPANY"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    mw->ADOCommand_all->setConnection(DataModule1->ADOConnection1);
    mw->ADOStoredProc_ChangeActivityDates->setConnection(DataModule1->ADOConnection1);
    mw->ui->suiPageControl1->setCurrentWidget(mw->ui->cxTabSheetTask);
    mw->ui->PageControl_contacts->setCurrentWidget(mw->ui->TabSheetContactsPlan);
    mw->resize(1366, 860);

    ado::Query* users = DataModule1->ADOQuery_SELECT_ALL_USERS;
    users->setConnection(DataModule1->ADOConnection1);
    users->setSql(QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS ORDER BY ID_MANAGER"));
    users->open();
    mw->ADOQuery_plan->setConnection(DataModule1->ADOConnection1);
    mw->ADOQuery_plan->setSql(QString::fromUtf8(TaskList));
    mw->ADOQuery_plan->open();
    views::SchedulerStorage* storage = mw->cxSchedulerDBStorage1;
    storage->setResourceDataSource(DataModule1->DataSource_SELECT_ALL_USERS);
    storage->setDataSource(mw->DataSource_plan);
    views::SchedulerView* planner = mw->ui->cxScheduler1;
    const QDate day(2024, 3, 4);
    planner->activateView(views::SchedulerViewKind::Day);
    planner->selectDays(day, day);
    planner->scrollToTime(QTime(7, 0));
    mw->show();
    std::printf("tasks: %d, users: %d\n", mw->ADOQuery_plan->recordCount(), storage->resourceCount());

    auto paint = [planner] { (void)planner->grab(); };
    // task 0 of user 10 at 8:00 moved an hour on and back again, turn by turn
    int hour = 0;
    const auto [moveMs, reopenMs] = benchtiming::medianMsInTurns(
        [&] {
            const int index = storage->indexOfId(0);
            hour = hour == 0 ? 1 : 0;
            const views::WallTime start = views::wall::fromDateTime(QDateTime(day, QTime(8 + hour, 0)));
            storage->modifyEvent(index, start, start + 60 * views::wall::Minute, true, 10);
            paint();
        },
        [&] {
            mw->ADOQuery_plan->close();
            mw->ADOQuery_plan->open();
            paint();
        });
    const QString stored = testdb::scalarAsOwner(db.database, QStringLiteral(
        "SELECT to_char(DATA_CONTACT, 'HH24:MI') || '/' || (SELECT count(*) FROM LIST_HISTORY_RETIME_CONTACT) "
        "FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 0")).toString();
    std::printf("a move from drop to repaint: %.1f ms (median of 11)\n", moveMs);
    std::printf("the list reopened and painted: %.1f ms (median of 11)\n", reopenMs);
    // twelve moves, the last one back to 8:00
    const bool right = stored == QStringLiteral("08:00/12") && script.said.empty();
    if (!right)
        std::printf("FAIL: task 0 stored as %s, %d messages\n", qPrintable(stored), int(script.said.size()));
    const bool ok = bench::verdict("a move in a planner of 5,000 tasks", moveMs / reopenMs, 1.3) && right;

    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
