// The new project dialog's "Добавить" for 200 ticked counterparties with a template of
// 10 steps and 100 tasks, against the same rows inserted bare (plain INSERTs, a
// transaction per project), in the same run: at most 2 times the bare inserts.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_AddNewProject.h"
#include "Tfrm_MainWindow.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddNewProject.h"
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {
// Stores a project template and a list of counterparties, then has the dialog and a hand-written
// loop create the same number of projects, steps and tasks from them. These constants size the
// template, the loop and the expected counts alike, so the two sides stay comparable when one is
// changed. An untimed click first proves that the dialog stores everything; only then are both
// sides timed, with the tables emptied and a new dialog built by the prepare step. The main
// window's counterparty list has to be open before the first click.
constexpr int Companies = 200;
constexpr int Steps = 10;
constexpr int TasksPerStep = 10;
// Shared by the dialog's start editors and the bare loop; a fixed moment keeps the schedule the
// same whatever day the benchmark runs.
const QDateTime Start(QDate(2026, 3, 2), QTime(9, 0));

// Runs an INSERT ... RETURNING as a query, because the new key comes back as the first column of a
// result row. Closing first lets the same query run again with new parameter values. Returns 0
// when no row comes back.
int insertReturning(ado::Query& q)
{
    q.close();
    q.open();
    const int id = q.isEmpty() ? 0 : q.value(0, 0).toInt();
    q.close();
    return id;
}

// the same rows as plain INSERTs, the schedule computed as the dialog does
void bareInserts(const QList<int>& companies)
{
    // The three queries live outside the loops, so their SQL is set once and only the parameter
    // values change from row to row.
    ado::Query project(DataModule1->ADOConnection1), step(DataModule1->ADOConnection1),
        task(DataModule1->ADOConnection1);
    project.setSql(QStringLiteral(
        "INSERT INTO LIST_PROJECT_COMPANY (ID_COMPANY, ID_LIST_SPR_PROJECT, ID_PRIZNAK_PROJECT, DATE_CREATE_PROGECT, "
        "DATE_CHANCH, DATE_START_PROJECT, DATE_FINAL_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, MANAGER_NAME_CREATOR, "
        "PRIM_PROJECT_COMPANY, USE_N_PP, TRASH) VALUES (:C, 1, 1, :NOW, :TODAY, :S, :E, 10, 10, 'Пользователь 0', '', "
        "'False', 0) RETURNING ID_LIST_PROJECT_COMPANY"));
    // T is the key of the template step and N its place in the order: s = 0 gives key 0 and place
    // 1, matching the rows main seeds in LIST_SPR_STEPS_PROGECT.
    step.setSql(QStringLiteral(
        "INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, "
        "STEPS_PROGECT, N_PP, ID_MANAGER, DATE_START_STEP, DATE_END_STEP, ID_MANAGER_CREATOR, MANAGER_NAME_CREATOR, "
        "DATE_CREATE_PROJECT) VALUES (:P, 1, :T, 'Этап', :N, 10, :S, :E, 10, 'Пользователь 0', :NOW) "
        "RETURNING ID_LIST_STEP_PROGECT_COMPANY"));
    task.setSql(QStringLiteral(
        "INSERT INTO LIST_CONTACT_COMPANY (ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATA_CONTACT, PRIMECHANIE, "
        "ID_MANAGER, DATA_CONTACT_FINAL, ID_MANAGER_EXE, ID_LIST_PROJECT_COMPANY, N_PP, ID_LIST_STEP_PROGECT_COMPANY, "
        "IS_HOT) VALUES (:C, 1, 1, :S, 'Задача', 10, :E, 10, :P, :N, :ST, 0) RETURNING ID_CONTACT"));
    for (int company : companies) {
        // One transaction covers 1 project, 10 steps and 100 tasks, so 111 INSERTs share a commit
        // and the whole run makes 200 commits.
        ado::Transaction t(*DataModule1->ADOConnection1);
        project.paramByName(QStringLiteral("C")).setValue(company);
        project.paramByName(QStringLiteral("NOW")).setValue(QDateTime::currentDateTime());
        project.paramByName(QStringLiteral("TODAY")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        project.paramByName(QStringLiteral("S")).setValue(Start);
        project.paramByName(QStringLiteral("E")).setValue(Start.addDays(60));
        const int projectId = insertReturning(project);
        for (int s = 0; s < Steps; ++s) {
            // With a duration of one day each step begins where the one before ends: step 0 runs
            // from 2 March 9:00 to 3 March 9:00, step 9 from 11 to 12 March. The tasks of a step
            // all take its start and end.
            const QDateTime g = Start.addDays(s);
            step.paramByName(QStringLiteral("P")).setValue(projectId);
            step.paramByName(QStringLiteral("T")).setValue(s);
            step.paramByName(QStringLiteral("N")).setValue(s + 1);
            step.paramByName(QStringLiteral("S")).setValue(g);
            step.paramByName(QStringLiteral("E")).setValue(g.addDays(1));
            step.paramByName(QStringLiteral("NOW")).setValue(QDateTime::currentDateTime());
            const int stepId = insertReturning(step);
            for (int k = 0; k < TasksPerStep; ++k) {
                task.paramByName(QStringLiteral("C")).setValue(company);
                task.paramByName(QStringLiteral("S")).setValue(g);
                task.paramByName(QStringLiteral("E")).setValue(g.addDays(1));
                task.paramByName(QStringLiteral("P")).setValue(projectId);
                task.paramByName(QStringLiteral("N")).setValue(k + 1);
                task.paramByName(QStringLiteral("ST")).setValue(stepId);
                // The key is dropped, since no further row refers to a task; project and step keys
                // are kept above because their children store them.
                insertReturning(task);
            }
        }
        t.commit();
    }
}

// Builds a dialog ready for the click without showing it. The global frm_AddNewProject only points
// at it, while the caller owns it through the returned pointer and must keep it alive during the
// click.
std::unique_ptr<Tfrm_AddNewProject> newDialog()
{
    auto d = std::make_unique<Tfrm_AddNewProject>(nullptr);
    frm_AddNewProject = d.get();
    d->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
    d->ADOQuery_COMPANY->open();
    d->ADOQuery_USERS->paramByName(QStringLiteral("ID_MANAGER")).setValue(10);
    d->ADOQuery_USERS->open();
    // The item data 1 is the key of the seeded project type, and below of the seeded status, the
    // same two values bareInserts writes. Index 0 is the added item only as long as the box was
    // empty before.
    d->ui->ComboBox_tip_progect->addItem(QStringLiteral("Внедрение"), 1);
    d->ui->ComboBox_tip_progect->setCurrentIndex(0);
    d->ui->ComboBox_status->addItem(QStringLiteral("В работе"), 1);
    d->ui->ComboBox_status->setCurrentIndex(0);
    d->ui->DateEdit_start->setDate(Start.date());
    d->ui->TimeEdit_start->setTime(Start.time());
    d->ui->DateEdit_end->setDate(Start.date().addDays(60));
    d->ui->CheckBox_check_company->setChecked(true);
    return d;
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
                        "VALUES (7, 1, 'True', 'True'), (7, 3, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
                        "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')"));
    exec(QStringLiteral("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')"));
    // The keys run from 0 to Steps - 1 while N_PP starts at 1; bareInserts counts the same way, so
    // a change here has to be made there too.
    exec(QStringLiteral("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_STEPS_PROGECT, ID_LIST_SPR_PROJECT, STEPS_PROGECT, "
                        "N_PP, DURATION) SELECT s, 1, 'Этап ' || s, s + 1, 1 FROM generate_series(0, %1) s").arg(Steps - 1));
    // The two series are cross joined: 10 steps times 10 values of k give the 100 template tasks,
    // numbered 1 to 10 within each step.
    exec(QStringLiteral("INSERT INTO LIST_SPR_TASK_PROJECT (ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, N_PP, DURATION, "
                        "TASK_TARGET, ID_VID_CONTACT) SELECT 1, s, k, 1, 'Задача', 1 "
                        "FROM generate_series(0, %1) s, generate_series(1, %2) k").arg(Steps - 1).arg(TasksPerStep));
    // Every counterparty is stored with ID_CH 'True', and the check below expects a project for
    // each of the 200.
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_CH, TRASH) "
                        "SELECT i, 'ООО Клиент ' || i, 10, 'True', 0 FROM generate_series(1, %1) i").arg(Companies));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    // The filters are loaded before ReadFilterOf(1) is asked for its piece of SQL. That piece and
    // the ORDER BY are appended to the module's statement, each on a new line so that the parts
    // cannot run together.
    DataModule1->LoadReadFilters(10, 7);
    mw->ADOQuery1->setConnection(DataModule1->ADOConnection1);
    mw->ADOQuery1->setSql(mw->LoadModuleMainSql(1, mw->ADOQuery1) + QLatin1Char('\n') + DataModule1->ReadFilterOf(1)
                          + QStringLiteral("\nORDER BY COMPANY.ID_COMPANY"));
    mw->ADOQuery1->open();
    std::printf("counterparties listed: %d\n", mw->ADOQuery1->recordCount());

    QList<int> companies;
    for (int i = 1; i <= Companies; ++i)
        companies << i;
    // Tasks go first, then steps, then projects, so no row is left pointing at a deleted parent in
    // between.
    auto clear = [&] {
        exec(QStringLiteral("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STEPS_PROGECT_COMPANY; "
                            "DELETE FROM LIST_PROJECT_COMPANY"));
    };
    auto stored = [&](const char* table) {
        return testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    };

    bool ok = true;
    clear();
    // The temporary dialog lives until the end of this statement, so it is already gone when the
    // rows are counted.
    newDialog()->ToolButtonAddClick();
    // The expected counts are 200 projects, 200 * 10 = 2,000 steps and 2,000 * 10 = 20,000 tasks.
    // A failure is remembered and the timing still runs.
    if (stored("LIST_PROJECT_COMPANY") != Companies || stored("LIST_STEPS_PROGECT_COMPANY") != Companies * Steps
        || stored("LIST_CONTACT_COMPANY") != Companies * Steps * TasksPerStep || !script.said.empty()) {
        std::printf("FAIL: the dialog stored %d projects, %d steps, %d tasks\n", stored("LIST_PROJECT_COMPANY"),
                    stored("LIST_STEPS_PROGECT_COMPANY"), stored("LIST_CONTACT_COMPANY"));
        ok = false;
    }
    std::unique_ptr<Tfrm_AddNewProject> dialog;
    // The dialog pointer is null until the prepare step, the third function, has run. Emptying the
    // tables there keeps rows from piling up over the rounds.
    const auto [dialogMs, bareMs] = benchtiming::medianMsInTurns(
        [&] { dialog->ToolButtonAddClick(); }, [&] { bareInserts(companies); },
        [&] {
            clear();
            dialog = newDialog();
        });
    std::printf("%d projects of %d steps and %d tasks through \"Добавить\": %.1f ms; bare inserts %.1f ms (medians of 11)\n",
                Companies, Steps, Steps * TasksPerStep, dialogMs, bareMs);
    ok = bench::verdict("new projects for ticked counterparties", dialogMs / bareMs, 2.0) && ok;
    // Destroys the last dialog before the main window is closed.
    dialog.reset();
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
