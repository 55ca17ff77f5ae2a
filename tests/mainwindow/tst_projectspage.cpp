// The projects page against a real PostgreSQL: the steps list's percentage done, the
// money columns of the projects list on a fixture, the warning while no project state
// closes a project, the state history of edits in the grid, the steps grid's save under
// the step rules and its drawing, the page's commands on empty lists, and the changes of
// every ticked counterparty.
#include "AdminWindows.h"
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "ProjectCardHooks.h"
#include "ReferenceListHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectTipCompany.h"
#include "FixtureWindows.h"
#include "TestEnv.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Filter.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// Each case sets a period, runs one of the window's commands directly and compares the datasets,
// the recorded messages and the rows stored in the database. Qt Test runs the slots in the order
// they are declared, and they share one window, one database and one message script, so what a
// case stores is still there for the next. That order matters: projectsList needs a moment with no
// final project state, and projectsGridDrawing relies on state 12 having been made final by
// stateHistory. Fixture rows are written and results read as the database owner, while the window
// works over its own connection as manager 10.
class TestProjectsPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Settings of the database made for this run. The window's connection uses them in full, the
    // two helpers below only the database name.
    ado::ConnectionSettings db;
    // One window serves all the cases, so its open queries, dates and filters carry over from one
    // case to the next.
    Tfrm_MainWindow* mw = nullptr;

    // Goes by database name and not through the window's connection, so a list that is already
    // open has to be built again before it shows the change.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // Reads what is really stored, where a dataset field could still hold a value that was never
    // posted.
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // the panel laid out at a working size on its own, then grabbed
    void grabPanel(QWidget* panel, const QString& fileName)
    {
        QWidget* parent = panel->parentWidget();
        QLayout* home = parent->layout();
        // The place in the layout is taken before the panel leaves its parent; afterwards indexOf
        // would find nothing.
        const int at = home ? home->indexOf(panel) : -1;
        // Without a parent the panel is a window of its own, so the parent's layout no longer
        // decides its size.
        panel->setParent(nullptr);
        panel->resize(1280, 320);
        panel->show();
        // Lets the pending layout and paint events run, so that the picture is taken at the new
        // size.
        QApplication::processEvents();
        testenv::grabTo(panel, fileName);
        panel->hide();
        panel->setParent(parent);
        // setParent does not bring back the layout entry, so the panel is inserted again at its
        // old index; a negative index would append it.
        if (auto* box = qobject_cast<QBoxLayout*>(home))
            box->insertWidget(at, panel);
        // Changing the parent hides a widget, so it has to be shown again explicitly.
        panel->show();
    }

    void openCompanies()
    {
        // The query is prepared first, given its connection next and opened last, so each caller
        // starts from counterparties freshly read from the database.
        mw->ReloadCompanyList(mw->ADOQuery1, 3);
        mw->ADOQuery1->setConnection(DataModule1->ADOConnection1);
        mw->ADOQuery1->open();
    }

    void setPeriod(QDateEdit* start, QDateEdit* end, QDate from, QDate to)
    {
        // The callers follow this with the matching show command, which builds the list for these
        // dates.
        start->setDate(from);
        end->setDate(to);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Panels and dialogs are shown and closed while the main window may not be visible;
        // closing the last visible one must not end the application in the middle of a run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        // The order matters from here: the database has to exist before the connection gets its
        // settings, and the connection has to be open before the window and its queries use it.
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        testmain::addGroupRights(db.database);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH) VALUES (1, 'Альфа', 0)");
        // Step state 1 leaves a step open and state 2 finishes it; the cases below use these two
        // ids as plain numbers.
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, FINAL) VALUES (1, 'False'), "
             "(2, 'True')");
        // 71: two steps without tasks, one finished (50); 72: one step whose task is done
        // (100); 73: the same with the task open (0)
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, DATE_START_PROJECT, "
             "DATE_FINAL_PROJECT, NDS_DIRECTION, COM_RATE1, COM_RATE2, COM_RATE3) VALUES "
             "(71, 1, '2024-03-01', '2024-03-31', true, 10, NULL, 50), (72, 1, '2024-03-01', '2024-03-31', NULL, "
             "NULL, NULL, NULL), (73, 1, '2024-03-01', '2024-03-31', NULL, NULL, NULL, NULL)");
        // Step 1 of project 71 is the only step that starts finished. Step 3 of project 72 is
        // itself open, so a 100 there can come only from its task.
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP, "
             "ID_LIST_PRIZNAK_STEP_PROGECT) VALUES (1, 71, 1, 2), (2, 71, 2, 1), (3, 72, 1, 1), (4, 73, 1, 1)");
        // Task state 2 means done and 1 open. Each task is tied to a step as well as to a project,
        // because the percentage is worked out by step.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_STEP_PROGECT_COMPANY, ID_PRIZNAK_CONTACT) VALUES (801, 1, 72, 3, 2), (802, 1, 73, 4, 1)");
        // goods of 71: 3 x 100 less 10 % with VAT 20 % on top = 324; cost 3 x 50 = 150
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, PRICE_TOVAR, SS_PRICE_TOVAR, KOLVO, DISCOUNT, "
             "NDS) VALUES (71, 100, 50, 3, 10, 20)");
        // states of the history cases: 11 open, 12 closing; project 91 with one open task
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(11, 'Новый', 'False'), (12, 'Сдан', 'False')");
        // Both states above start as not final, the closing one too: projectsList has to see the
        // warning first, and stateHistory makes 12 final later.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, DATE_START_PROJECT, "
             "DATE_FINAL_PROJECT, ID_PRIZNAK_PROJECT) VALUES (91, 1, '2024-03-01', '2024-03-31', 11)");
        // This task belongs to the project but to no step; stateHistory watches whether it gets
        // closed together with the project.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_PRIZNAK_CONTACT) "
             "VALUES (901, 1, 91, 1)");
        // the steps of a strict project: step 1 open, step 2 to be closed
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, DATE_START_PROJECT, "
             "DATE_FINAL_PROJECT, USE_N_PP) VALUES (95, 1, '2024-03-01', '2024-03-31', 'True')");
        // Step 51 ended in the past and step 52 ends far in the future, so the drawing check can
        // tell a passed date from one still to come.
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP, "
             "STEPS_PROGECT, ID_LIST_PRIZNAK_STEP_PROGECT, DATE_END_STEP) VALUES "
             "(51, 95, 1, 'Замер', 1, '2024-03-05'), (52, 95, 2, 'Монтаж', 1, '2099-03-05')");
        // counterparties for the changes of ticked rows: 203 is another user's, 204 is
        // hidden by the view's filter, 205 is not ticked
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME) VALUES (10, 'Иванов'), (11, 'Петров') "
             "ON CONFLICT DO NOTHING");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, TRASH, ID_MANAGER, ID_CH, ID_VID_COMPANY) VALUES "
             "(201, 'К1', 0, 10, 'True', 1), (202, 'К2', 0, 10, 'True', 1), (203, 'К3', 0, 11, 'True', 1), "
             "(204, 'К4', 0, 10, 'True', 1), (205, 'К5', 0, 10, 'False', 1)");
        // Group 8 may read all counterparties but edit only the user's own. bulkTypeChange
        // switches to this group, which is why 203, owned by manager 11, keeps its type.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT, ONLY_USER_EDIT) "
             "VALUES (8, 1, 'True', 'False', 'True')");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        // The name and id must agree with manager 10 in MANAGERS: the change stamps are checked
        // against the name and the history rows against the id.
        frm_ConectWindow->CurrentUserName = QStringLiteral("Иванов");
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentGroupId = 7;
        // the database knows the connection's user, as after a log-in
        exec("UPDATE MANAGERS SET ID_GROUP = 7 WHERE ID_MANAGER = 10");
        testdb::logInAs(DataModule1->ADOConnection1, 10);
        // Comes after the group rights are stored and the user is logged in, since it loads the
        // filters for that same user and group.
        DataModule1->LoadReadFilters(10, 7);
        // These queries get the open connection before any command opens them; openCompanies does
        // the same for the counterparties query.
        for (ado::Query* q : {mw->ADOQuery_select_project, mw->ADOQuery_StepsProjects, mw->ADOQuery_SELECT_PROPERTIES})
            q->setConnection(DataModule1->ADOConnection1);
    }
    void cleanupTestCase()
    {
        // The window goes before the data module because its queries use that module's connection.
        // The message script is taken out only after the window, so a message raised while it
        // closes still reaches the script.
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls this before each test function and again before each data row. stepsPercent
    // and projectsList rely on it for an empty message log, as they do not clear it first.
    void init() { testcore::beginScriptedTest(script); }

    void stepsPercent()
    {
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project_steps, u->DateEdit2_project_steps, QDate(2024, 3, 10), QDate(2024, 3, 12));
        mw->cxButtonShowProjectStepsFromPeriodClick();
        QVERIFY(script.said.empty());
        ado::Query* steps = mw->ADOQuery_StepsProjects;
        // Keyed by project, so the steps of one project fall together and the last row read gives
        // the value.
        QMap<int, int> percent;
        for (steps->first(); !steps->eof(); steps->next())
            percent.insert(steps->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(),
                           steps->fieldByName(QStringLiteral("SUM_PR")).asInteger());
        // For 71 one of two steps is finished, 1 / 2 = 50. The step of 72 is still in state 1 but
        // its single task is done, so the task decides and gives 100. Project 91 has no steps and
        // therefore does not appear.
        QCOMPARE(percent, (QMap<int, int>{{71, 50}, {72, 100}, {73, 0}, {95, 0}}));
        // Steps, not projects: 2 of project 71, 1 each of 72 and 73, and 2 of 95.
        QCOMPARE(steps->recordCount(), 6);
        QVERIFY(u->Label_plan_pr->text().startsWith(QStringLiteral("Показаны этапы выполнения проeктов за период c: ")));
    }

    // The money columns, exact; the warning after each build while no state is final.
    void projectsList()
    {
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project, u->DateEdit2_project, QDate(2024, 3, 10), QDate(2024, 3, 12));
        // Built twice to show that the warning comes back with each build and is not given just
        // once.
        for (int build = 1; build <= 2; ++build)
            mw->cxButtonShowProjectFromPeriodClick();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 2);
        QVERIFY(script.texts(TMessageScript::Info).first().startsWith(QStringLiteral("ВНИМАНИЕ в справочнике")));
        // Zero stands for no final state found.
        QCOMPARE(DataModule1->FinalProjectStateId, 0);
        ado::Query* list = mw->ADOQuery_select_project;
        // The money helper below reads the current row, so the list has to stand on 71 first.
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 71));
        // Taken as decimals and compared as text with two places, so no binary rounding can hide
        // or cause a difference.
        const auto money = [&](const char* f) { return list->fieldByName(QLatin1String(f)).asDecimal().toString(2); };
        // 3 x 100 = 300, less 10 % is 270, plus 20 % VAT is 324.
        QCOMPARE(money("S_PR"), QStringLiteral("324.00"));
        QCOMPARE(money("SS_PR"), QStringLiteral("150.00"));
        // Sale less cost: 324 - 150 = 174.
        QCOMPARE(money("MARGIN"), QStringLiteral("174.00"));
        QCOMPARE(money("SALDO_RUR"), QStringLiteral("324.00"));
        // The first rate takes 10 % of the sale of 324, the second is NULL and counts as 0 instead
        // of making the total NULL, the third takes 50 % of the margin of 174.
        QCOMPARE(money("TOTAL_COMMISSION"), QStringLiteral("119.40"));   // 32.4 + 0 + 87
        // Building the projects list also changes the label of the steps, which stepsPercent had
        // left naming a period.
        QCOMPARE(u->Label_plan_pr->text(),
                 QStringLiteral("Показаны этапы по проeктам, находящимся в закладке [Список проeктов]"));
        // State 5 stays in the database, so from here on the later cases build their lists without
        // this warning.
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (5, 'Закрыт', 'True')");
        script.said.clear();
        mw->cxButtonShowProjectFromPeriodClick();
        QVERIFY(script.said.empty());
        QCOMPARE(DataModule1->FinalProjectStateId, 5);
    }

    // A state change in the grid: one history row from the state at the start of the
    // edit to the final one, then the offer to close the project's open tasks.
    void stateHistory_data()
    {
        // The states are set one after another in a single edit, so only the first and the last
        // value should count; an empty list leaves the state alone.
        QTest::addColumn<QList<int>>("states");       // the states set within one edit
        QTest::addColumn<bool>("note");               // the note changed too
        QTest::addColumn<bool>("closeTasks");         // the answer to the close question
        // An empty text means that no history row is expected.
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("asked");
        // The state of task 901 afterwards: 1 still open, 2 closed.
        QTest::addColumn<int>("taskState");
        // The Latin e and c inside the Russian words are joined on separately because they look
        // just like the Cyrillic letters; typed in Cyrillic the comparison would fail.
        const QString aToB = QStringLiteral("Изменен статус про") + QLatin1Char('e') + QStringLiteral("кта ")
                             + QLatin1Char('c') + QStringLiteral(": Новый на: Сдан");
        QTest::newRow("open to closing, tasks closed") << QList<int>{12} << false << true << aToB << true << 2;
        QTest::newRow("open to closing, tasks kept") << QList<int>{12} << false << false << aToB << true << 1;
        QTest::newRow("note only") << QList<int>{} << true << true << QString() << false << 1;
        // 11 to 12 and back to 11 leaves the start and the end equal, so there is neither a
        // history row nor a question, although the note is saved.
        QTest::newRow("there and back") << QList<int>{12, 11} << true << true << QString() << false << 1;
        // State 99 is not in the list of states, so the history shows its number in place of a
        // name, and with no final mark to find the tasks are not asked about.
        QTest::newRow("vanished state")
            << QList<int>{99} << false << true
            << QStringLiteral("Изменен статус про") + QLatin1Char('e') + QStringLiteral("кта ") + QLatin1Char('c')
                   + QStringLiteral(": Новый на: #99")
            << false << 1;
    }
    void stateHistory()
    {
        QFETCH(QList<int>, states);
        QFETCH(bool, note);
        QFETCH(bool, closeTasks);
        QFETCH(QString, history);
        QFETCH(bool, asked);
        QFETCH(int, taskState);
        // Final from here on, for the later cases as well.
        exec("UPDATE LIST_SPR_PRIZNAK_PROJECT SET FINAL = 'True' WHERE ID_PRIZNAK_PROJECT = 12");
        // Emptied so that the count below covers this data row alone.
        exec("DELETE FROM LIST_HISTORY_PROJECT_COMPANY");
        // The data row before may have left another state or a note. This has to run before the
        // list is built, or the edit would start from old values.
        exec("UPDATE LIST_PROJECT_COMPANY SET ID_PRIZNAK_PROJECT = 11, PRIM_PROJECT_COMPANY = NULL "
             "WHERE ID_LIST_PROJECT_COMPANY = 91");
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 1 WHERE ID_CONTACT = 901");
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project, u->DateEdit2_project, QDate(2024, 3, 10), QDate(2024, 3, 12));
        mw->cxButtonShowProjectFromPeriodClick();
        ado::Query* list = mw->ADOQuery_select_project;
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 91));
        script.said.clear();
        // One answer is laid ready even where no question is expected; the count of questions
        // below shows whether it was asked for.
        script.answers = {closeTasks};
        // Starting an edit is what enables the save button, and a completed save disables it
        // again.
        list->edit();
        QVERIFY(mw->dxBarLargeButtonSaveProject->isEnabled());
        for (int state : states)
            list->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).setValue(state);
        if (note)
            list->fieldByName(QStringLiteral("PRIM_PROJECT_COMPANY")).setValue(QStringLiteral("заметка"));
        mw->dxBarLargeButtonSaveProjectClick();
        QVERIFY(!mw->dxBarLargeButtonSaveProject->isEnabled());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_PROJECT_COMPANY").toInt(), history.isEmpty() ? 0 : 1);
        if (!history.isEmpty()) {
            QCOMPARE(scalar("SELECT RUN_NAME_CHANCH FROM LIST_HISTORY_PROJECT_COMPANY").toString().toUtf8(),
                     history.toUtf8());
            QCOMPARE(scalar("SELECT ID_MANAGER FROM LIST_HISTORY_PROJECT_COMPANY").toInt(), 10);
            // last() is fine here, as each data row that expects history sets at least one state.
            QCOMPARE(scalar("SELECT ID_PRIZNAK_PROJECT FROM LIST_HISTORY_PROJECT_COMPANY").toInt(), states.last());
        }
        QCOMPARE(script.texts(TMessageScript::Question).size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(script.texts(TMessageScript::Question).first().startsWith(
                QStringLiteral("Вы хотите закрыть ВСЕ задачи этого проекта? ")));
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 901").toInt(), taskState);
    }

    // A parameter's post stamps who changed it; who added it stays.
    void parameterStamps()
    {
        // The creator is a different manager from the one logged in, so a stamp in the wrong
        // column would show.
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT, MANAGER_NAME_CREATOR) VALUES (61, 91, 'Цвет', 'синий', "
             "'Петров')");
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project, u->DateEdit2_project, QDate(2024, 3, 10), QDate(2024, 3, 12));
        mw->cxButtonShowProjectFromPeriodClick();
        // The parameters follow the project the list stands on, so 91 has to be current before its
        // parameter can be found.
        QVERIFY(mw->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 91));
        ado::Query* p = mw->ADOQuery_SELECT_PROPERTIES;
        QVERIFY(p->locate(QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"), 61));
        p->edit();
        p->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(QStringLiteral("красный"));
        p->post();
        // In SQL a NULL part makes the whole joined text NULL, so a stamp that was not written
        // fails the check too.
        QCOMPARE(scalar("SELECT VALUES_PROPERTIES_PROGECT || '|' || MANAGER_NAME_CHANCH_VALUE || '|' || "
                        "MANAGER_NAME_CREATOR FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE "
                        "ID_LIST_PROPERTIES_PROGECT_COMPANY = 61").toString(),
                 QStringLiteral("красный|Иванов|Петров"));
    }

    // The steps grid: a strict project refuses to close step 2 while step 1 is open and
    // stores the step's other change with its old state; "no" to the scroll question
    // leaves the step as it was; the rows are tinted by state and finish date.
    void stepsGrid()
    {
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project_steps, u->DateEdit2_project_steps, QDate(2024, 3, 10), QDate(2024, 3, 12));
        mw->cxButtonShowProjectStepsFromPeriodClick();
        ado::Query* steps = mw->ADOQuery_StepsProjects;
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"), 52));
        script.said.clear();
        steps->edit();
        // Two changes in one edit: the state has to be refused while the new name is still stored.
        steps->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(2);
        steps->fieldByName(QStringLiteral("STEPS_PROGECT")).setValue(QStringLiteral("Монтаж окон"));
        mw->BarButton_SAVE_STEPClick();
        QVERIFY(script.texts().contains(QStringLiteral("Вы не можете завершить этот этап, не завершив предыдущий")));
        // The new name and the user's stamp are saved, while the state is back at 1.
        QCOMPARE(scalar("SELECT STEPS_PROGECT || '|' || ID_LIST_PRIZNAK_STEP_PROGECT || '|' || MANAGER_NAME_CHANCH_VALUE "
                        "FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 52").toString(),
                 QStringLiteral("Монтаж окон|1|Иванов"));

        // the state picked in the grid, then "Нет"
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"), 51));
        script.answers = {false};
        steps->edit();
        steps->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(2);
        // Called directly in place of a pick in the grid. The "no" cancels the whole edit, so the
        // dataset is browsing again and both it and the database hold 1.
        mw->cxGridDBBandedTableView1StateChosen();
        QCOMPARE(steps->state(), ado::DataSetState::Browse);
        QCOMPARE(steps->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).asInteger(), 1);
        QCOMPARE(scalar("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                        "WHERE ID_LIST_STEP_PROGECT_COMPANY = 51").toInt(), 1);

        // drawing: an open step pink, its passed finish date red; a done step as it is
        grid::TableView* view = mw->cxGridDBBandedTableView1;
        // Puts the dataset on the step and hands the drawing handler a blank cell for that record.
        // An invalid colour in the result means the handler set none.
        auto draw = [&](int stepId, const char* column) {
            steps->locate(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"), stepId);
            grid::TableView::CellDraw cell;
            cell.record = steps->recNo();
            cell.column = view->columnByName(QLatin1String(column));
            mw->cxGridDBBandedTableView1CustomDrawCell(view, cell);
            return cell.background;
        };
        // Step 51 was due on 2024-03-05 and is still open, so its date is red; step 52 is due in
        // 2099 and gets only the pink of an open step.
        QCOMPARE(draw(51, "cxGridDBBandedTableView1DATE_END_STEP"), QColor(255, 0, 0));
        QCOMPARE(draw(52, "cxGridDBBandedTableView1DATE_END_STEP"), QColor(255, 210, 210));
        QCOMPARE(draw(51, "cxGridDBBandedTableView1STEPS_PROGECT"), QColor(255, 210, 210));
        QVERIFY(!draw(1, "cxGridDBBandedTableView1STEPS_PROGECT").isValid());   // step 1 of 71 is done
        grabPanel(u->PanelGridProjectStep, QStringLiteral("projects_steps_grid.png"));
    }

    // The projects grid's drawing: the state of an open project in dark red, its passed
    // finish date pink; a closed project drawn as it is.
    void projectsGridDrawing()
    {
        // State 12 counts as closed here because stateHistory made it final.
        exec("UPDATE LIST_PROJECT_COMPANY SET ID_PRIZNAK_PROJECT = 12 WHERE ID_LIST_PROJECT_COMPANY = 72");
        // The last data row of stateHistory leaves project 91 in state 99, so it is put back to an
        // open one.
        exec("UPDATE LIST_PROJECT_COMPANY SET ID_PRIZNAK_PROJECT = 11 WHERE ID_LIST_PROJECT_COMPANY = 91");
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project, u->DateEdit2_project, QDate(2024, 3, 10), QDate(2024, 3, 12));
        mw->cxButtonShowProjectFromPeriodClick();
        ado::Query* list = mw->ADOQuery_select_project;
        grid::TableView* view = mw->DBGrid_PROGECTSDBBandedTableView1;
        // Returns the whole cell, as both the text colour and the background are checked.
        auto draw = [&](int projectId, const char* column) {
            list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), projectId);
            grid::TableView::CellDraw cell;
            cell.record = list->recNo();
            cell.column = view->columnByName(QLatin1String(column));
            mw->DBGrid_PROGECTSDBBandedTableView1CustomDrawCell(view, cell);
            return cell;
        };
        QCOMPARE(draw(91, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT").text, QColor(128, 0, 0));
        QCOMPARE(draw(91, "DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT").background, QColor(255, 210, 210));
        QVERIFY(!draw(72, "DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT").background.isValid());
        QVERIFY(!draw(72, "DBGrid_PROGECTSDBBandedTableView1ID_PRIZNAK_PROJECT").text.isValid());
        // The footer adds up the listed projects; only 71 has goods, so the total equals its own
        // 324.
        QCOMPARE(view->footerText(view->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1S_PR"))),
                 QStringLiteral("324.00"));
        grabPanel(u->PanelGridProject, QStringLiteral("projects_grid.png"));
        grabPanel(u->BarDockProject, QStringLiteral("projects_bar.png"));
    }

    // Commands on lists that cannot give a counterparty.
    void commandsOnEmptyLists()
    {
        testwin::reset();
        // the real task dialog, its type answered, closed unused
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        testwin::watch(QStringLiteral("Tfrm_InsertContact"));
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        u->PageControl_progects->setCurrentIndex(0);
        // With the query closed there is no current project to take a counterparty from. The next
        // case that needs the list builds it again.
        mw->ADOQuery_select_project->close();
        script.said.clear();
        // The message only informs: the task dialog still opens, with project id 0, and the user
        // picks the counterparty there.
        mw->dxBarLargeButtonOpenTaskFromProjectClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Список [про") + QLatin1Char('e')
                             + QStringLiteral("ктов] не заполнен, не удалось определить контрагента в задаче, укажите "
                                              "про")
                             + QLatin1Char('e') + QStringLiteral("кт, либо выберите контрагента в ручную.")});
        const QList<testwin::Record> opened = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().shown);
        QCOMPARE(opened.first().fields.value(QStringLiteral("ProjectId")).toInt(), 0);
        script.said.clear();
        // Unlike the task command, this one and the next stop at their message.
        mw->dxBarLargeButton40Click();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Список пуст, или позиция не выбрана.")});
        script.said.clear();
        mw->dxBarLargeButton50Click();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("ВНИМАНИЕ список проектов не сформирована, сформируйте список на период и "
                                            "повторите попытку.")});
        testwin::reset();
    }

    // The type of every ticked counterparty the view shows and the user may edit.
    void bulkTypeChange_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("types");   // of 201..205 afterwards
        // How many times the counterparties query is opened while the command runs.
        QTest::addColumn<int>("reopened");
        // 201 and 202 change. 203 belongs to another user, 204 is filtered out of the view and 205
        // is not ticked, so these three keep type 1.
        QTest::newRow("a type chosen") << 3 << QStringLiteral("3,3,1,1,1") << 2;
        QTest::newRow("nothing chosen") << 0 << QStringLiteral("1,1,1,1,1") << 0;
    }
    void bulkTypeChange()
    {
        QFETCH(int, chosen);
        QFETCH(QString, types);
        QFETCH(int, reopened);
        // The data row before may have set type 3, so all five start from 1 again, before the list
        // is read.
        exec("UPDATE COMPANY SET ID_VID_COMPANY = 1 WHERE ID_COMPANY BETWEEN 201 AND 205");
        frm_ConectWindow->CurrentGroupId = 8;
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (3, 'Партнёр') ON CONFLICT DO NOTHING");
        testwin::reset();
        counterparties::InstallReferenceListWindows();
        // the real types list: the type picked with "Выбрать", or the list closed unused
        testwin::watch(QStringLiteral("Tfrm_SelectTipCompany"), [chosen](QDialog* w) {
            // A failed check in here leaves only this function, not the test; the checks after the
            // command still run.
            auto* list = qobject_cast<Tfrm_SelectTipCompany*>(w);
            QVERIFY(list);
            if (!chosen)
                return;
            QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("ID_VID_COMPANY"), chosen));
            QVERIFY(list->ChoiceButton && list->ChoiceButton->isEnabled());
            list->ChoiceButton->click();
        });
        openCompanies();
        grid::TableView* view = mw->dxDBGrid1DBBandedTableView1;
        // The filter sits on the view and not on the query: 204 stays in the dataset, ticked, and
        // is left out only because the view does not show it.
        view->filter()->addCondition(QStringLiteral("ID_COMPANY"), views::FilterOperator::NotEqual, 204);
        // Attached after openCompanies, so that first opening is not counted.
        QSignalSpy opens(mw->ADOQuery1, &ado::DataSet::opened);
        script.said.clear();
        script.answers = {true};
        mw->dxBarButtonCompanyTypeForAllClick();
        // The filter and the group are put back before the checks, because a failed check returns
        // at once and would leave them to the cases that follow.
        view->filter()->clear();
        frm_ConectWindow->CurrentGroupId = 7;
        QCOMPARE(script.texts(TMessageScript::Question).size(), 1);
        QVERIFY(script.texts(TMessageScript::Question).first().endsWith(QStringLiteral("контрагентам [Тип] ?")));
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList());
        // value(0) gives an empty record if the window did not open, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_SelectTipCompany")).value(0).shown);
        QCOMPARE(scalar("SELECT string_agg(ID_VID_COMPANY::text, ',' ORDER BY ID_COMPANY) FROM COMPANY "
                        "WHERE ID_COMPANY BETWEEN 201 AND 205").toString(),
                 types);
        QCOMPARE(opens.count(), reopened);
        testwin::reset();
    }

    // With the merge blocked for the group nothing opens and nothing is said.
    void mergeBlocked()
    {
        testwin::reset();
        counterparties::InstallCounterpartyAdminWindows();
        testwin::watch(QStringLiteral("Tfrm_MergeCompanies"));
        DataModule1->ModuleRights[1].BlockMergeButton = true;
        script.said.clear();
        mw->dxBarButtonMergeCompanyClick();
        // Unblocked before the checks, so that a failure here does not leave the merge blocked.
        DataModule1->ModuleRights[1].BlockMergeButton = false;
        QVERIFY(testwin::records().isEmpty());
        QVERIFY(script.said.empty());
        // unblocked: the ticked ids go to the window
        openCompanies();
        mw->dxBarButtonMergeCompanyClick();
        const QList<testwin::Record> merge = testwin::recordsOf(QStringLiteral("Tfrm_MergeCompanies"));
        QCOMPARE(merge.size(), 1);
        QList<int> ids = merge.first().fields.value(QStringLiteral("SourceCompanyList")).value<QList<int>>();
        // Sorted because the order of the ids is not part of the check.
        std::sort(ids.begin(), ids.end());
        // Ownership does not matter here as it does for the type change: 203 is included. 204 is
        // back because the filter was cleared, and 205 is not ticked.
        QCOMPARE(ids, (QList<int>{201, 202, 203, 204}));
        testwin::reset();
    }
    // The forgotten-projects box: open projects (outside the recycle bin) that end
    // before the period's first day.
    void forgottenProjects_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("shown");
        // Projects 96 and 97 end on 2024-02-10, the first in a final state and the second in the
        // recycle bin.
        QTest::newRow("closed and binned ones end on the first day") << QDate(2024, 2, 10) << false;
        QTest::newRow("closed and binned ones ended the day before") << QDate(2024, 2, 11) << false;
        // Project 93 ends on 2024-02-29 at 23:00, which is not before that day; one day later,
        // with the period starting on 2024-03-01, it counts as forgotten.
        QTest::newRow("an open one ends late on the first day") << QDate(2024, 2, 29) << false;
        QTest::newRow("an open one ended the day before") << QDate(2024, 3, 1) << true;
    }
    void forgottenProjects()
    {
        QFETCH(QDate, start);
        QFETCH(bool, shown);
        // The slot runs once per data row, and a second insert would repeat the ids 93, 96 and 97.
        static bool filled = false;
        if (!filled) {
            filled = true;
            exec("UPDATE LIST_SPR_PRIZNAK_PROJECT SET FINAL = 'True' WHERE ID_PRIZNAK_PROJECT = 12");
            exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, DATE_START_PROJECT, "
                 "DATE_FINAL_PROJECT, ID_PRIZNAK_PROJECT, TRASH) VALUES "
                 "(93, 1, '2024-02-01', '2024-02-29 23:00', 11, 0), (96, 1, '2024-02-01', '2024-02-10', 12, 0), "
                 "(97, 1, '2024-02-01', '2024-02-10', 11, 1)");
        }
        Ui::Tfrm_MainWindow* u = mw->ui.get();
        setPeriod(u->DateEdit1_project, u->DateEdit2_project, start, start.addDays(1));
        mw->cxButtonShowProjectFromPeriodClick();
        // isHidden looks at the box's own setting, while isVisible would also need all its parents
        // to be on screen.
        QCOMPARE(!u->GroupBoxFogotenProject->isHidden(), shown);
    }
    // A step closed from the tasks page while no project card is open (a hidden card posts
    // it): the project's strict order still refuses it, and nobody is asked about the
    // step's tasks.
    void stepClosedWithoutOpenCard()
    {
        deals_projects::InstallProjectCardWindows();
        // Both steps are opened again, whatever the earlier cases left in them.
        exec("UPDATE LIST_STEPS_PROGECT_COMPANY SET ID_LIST_PRIZNAK_STEP_PROGECT = 1 WHERE ID_LIST_PROJECT_COMPANY = 95");
        // an open task of step 1, which the card's rules would offer to close
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_STEP_PROGECT_COMPANY, ID_PRIZNAK_CONTACT) VALUES (951, 1, 95, 51, 1)");
        script.said.clear();
        // Step 51 comes before 52 and is still open, so the refusal is expected. The whole message
        // list is compared, which also rules out a question.
        mw->PostStepFinalState(mw->ADOQuery_plan, 52, 95, 2);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Вы не можете завершить этот этап, не завершив предыдущий")});
        QCOMPARE(scalar("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                        "WHERE ID_LIST_STEP_PROGECT_COMPANY = 52").toInt(), 1);
        script.said.clear();
        // Nothing comes before step 51, so it closes; its open task 951 stays as it was and no
        // question is asked.
        mw->PostStepFinalState(mw->ADOQuery_plan, 51, 95, 2);
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QCOMPARE(scalar("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                        "WHERE ID_LIST_STEP_PROGECT_COMPANY = 51").toInt(), 2);
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 951").toInt(), 1);
    }
};

// Makes the QApplication the widgets need and runs the slots. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestProjectsPage)
#include "tst_projectspage.moc"
