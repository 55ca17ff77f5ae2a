// The project card's steps page: the step rules as the card applies them (strict order,
// equal numbers, a step already final), the colours of late and unfinished steps, the
// removal of a step with its tasks, the preset layouts of "Вид", "Показывать больше",
// adding a step and the message to a step's responsible; on the real main window logged
// in against a real PostgreSQL as the program's restricted login, offscreen.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProjectCardHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <memory>

namespace {
const QString Password = QStringLiteral("Пароль-1");
// Written over manager 10's name in initTestCase, so the stamps the card leaves on steps and
// binned tasks can be compared with this text.
const QString Me = QStringLiteral("Анна Смирнова");
// Key field of the steps dataset. setStatus, focusStep and paint find a row by it, so the tests
// speak of steps by stored id and not by row position, which moves when steps are added or
// removed.
const QString StepKey = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");
} // namespace

// One database and one logged-in main window serve the whole run, while projects, steps and tasks
// are rebuilt before each test. A test opens a card on project 100 (own) or 101 (read only),
// drives it through its handlers and then checks two things: the rows read back with separate SQL,
// and the messages collected in script. Questions are answered from script.answers, which has to
// be filled before the call that asks.
class TestProjectSteps : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created in initTestCase and released there through testmain::deleteWindows, after the last
    // card is gone.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // The card under test, owned here. At most one exists at a time, and cleanup destroys it
    // before the next init deletes the rows it was showing.
    std::unique_ptr<Tfrm_Project> card;

    // Runs fixture SQL as the database owner, so tables, triggers and rights can be changed
    // whatever the program's own login may do. A failure ends the whole run through qFatal: a
    // QVERIFY here would only return from this helper, and the test would go on with half-built
    // data.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Reads one value straight from the database, so a check sees what was stored and not what the
    // card's dataset still holds in memory.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // Saves a picture for a person to look at; nothing compares it. The test fails only if the
    // file cannot be written. TAVRIN_GRAB_DIR chooses the folder, otherwise it is tavrin-grabs
    // under the temporary directory.
    static void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath() + QStringLiteral("/tavrin-grabs"));
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    }
    // a card shown on a project's steps page
    Tfrm_Project* open(int project)
    {
        // The old card goes first on purpose: assigning the result of make_unique alone would
        // build the new card while the old one was still alive.
        card.reset();
        card = std::make_unique<Tfrm_Project>(nullptr);
        // The project is set before the card is shown, and the steps page is reached by its
        // navigation button as a user would do it, with events processed after each step so that
        // queued work is done before a test looks.
        card->ProjectId = project;
        card->resize(1300, 700);
        card->show();
        QCoreApplication::processEvents();
        card->ui->NavButton_cxTabSheetSteps->click();
        QCoreApplication::processEvents();
        return card.get();
    }
    // the step stored with a new status through the steps list
    void setStatus(int step, int status)
    {
        // Takes the path of an edit in the grid: the row is located, put in edit mode, changed and
        // handed to SaveCardList, where the step rules act. The save must return true even when
        // the rule refuses the new status, since the refused row of stepRules comes through here
        // too; callers therefore check the outcome with statusOf.
        ado::Query* s = card->ADOQueryStepsProject;
        QVERIFY(s->locate(StepKey, step));
        s->edit();
        s->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(status);
        QVERIFY(card->SaveCardList(*card->CardList(s)));
    }
    void focusStep(int step) { QVERIFY(card->ADOQueryStepsProject->locate(StepKey, step)); }
    // The stored status, read past the card. A NULL status comes back as 0, the same number
    // colours uses for "no status".
    int statusOf(int step)
    {
        return scalar(QStringLiteral("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                                     "WHERE ID_LIST_STEP_PROGECT_COMPANY = %1").arg(step)).toInt();
    }
    // Asks the view's draw handler for one cell's look without painting anything. The row is found
    // by step id, the column by its suffix, and the returned cell carries the background the
    // handler chose, or an invalid QColor if it set none.
    grid::TableView::CellDraw paint(int step, const char* column)
    {
        grid::TableView* v = card->cxGridStepsView;
        grid::TableView::CellDraw cell;
        // Walks the rows by index and leaves the dataset's current row alone, so painting does not
        // change which step is focused.
        card->ADOQueryStepsProject->forEachRow([&](int r) {
            if (card->ADOQueryStepsProject->value(r, card->ADOQueryStepsProject->fieldIndex(StepKey)).toInt() == step)
                cell.record = r;
        });
        // Column objects are named with the view's name followed by a suffix, which is mostly the
        // field name; views() strips the same prefix to get short names.
        cell.column = v->findChild<grid::Column*>(v->objectName() + QLatin1String(column));
        v->OnCustomDrawCell(v, cell);
        return cell;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Cards are closed between tests. With Qt's default, closing the last visible window would
        // ask the application to quit.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // With ALL_EDIT off and ONLY_USER_EDIT on, edits depend on who is responsible, which is
        // what makes project 101 refuse changes. An UPDATE only touches rows that exist, so this
        // comes after addGroupRights.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 3");
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        exec(QStringLiteral("UPDATE MANAGERS SET MANAGER_NAME = '%1' WHERE ID_MANAGER = 10").arg(Me));
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', 7)");
        // Company 1 belongs to the logged-in user and company 2 to manager 11. Projects 100 and
        // 101 hang on them, giving the editable and the read-only case.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0)");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')");
        // Two final statuses are needed: finalToFinal moves a step from 2 to 3. Status 1 is the
        // open one.
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) VALUES "
             "(1, 'Идёт', 'False'), (2, 'Готов', 'True'), (3, 'Принят', 'True')");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        // The login comes after the user, rights and reference rows, so what it reads is already
        // in place.
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallProjectCardWindows();
    }
    void cleanupTestCase()
    {
        // Teardown runs from the dependent to the shared: the card, the main window, the message
        // script, and the global data module last.
        card.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        // The trigger is dropped first because removal may stop between creating and dropping it;
        // the DELETE on steps would then raise and exec would end the run. Tasks are deleted
        // before steps and steps before projects, children before parents.
        exec("DROP TRIGGER IF EXISTS REFUSE_STEP_DELETE ON LIST_STEPS_PROGECT_COMPANY; "
             "DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STEPS_PROGECT_COMPANY; DELETE FROM LIST_PROJECT_COMPANY; "
             "DELETE FROM LIST_NOTEPAD_TXT");
        // 100: ours; 101: of a counterparty another user is responsible for (read only)
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, ID_PRIZNAK_PROJECT, "
             "DATE_CREATE_PROGECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, USE_N_PP, TRASH) VALUES "
             "(100, 1, 1, 1, '2026-01-10 10:00', 10, 10, 'False', 0), "
             "(101, 2, 1, 1, '2026-01-10 10:00', 11, 11, 'False', 0)");
        // 61 first; 62 and 63 share the second number
        exec(QStringLiteral("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
                            "N_PP, STEPS_PROGECT, DATE_END_STEP, ID_MANAGER, ID_LIST_PRIZNAK_STEP_PROGECT) VALUES "
                            "(61, 100, 1, 'Замер', '%1 18:00', 11, 1), (62, 100, 2, 'Монтаж', '%2 18:00', 10, 1), "
                            "(63, 100, 2, 'Отделка', '%2 18:00', 10, 1), (64, 101, 1, 'Чужой этап', NULL, 11, 1)")
                 .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate),
                      QDate::currentDate().addDays(3).toString(Qt::ISODate)));
        // Tasks 901 and 902 belong to step 62, 903 to its neighbour 63 and 904 to the read-only
        // step 64, so a removal can be checked both for what it bins and for what it must leave.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_STEP_PROGECT_COMPANY, ID_PRIZNAK_CONTACT, TRASH) VALUES (901, 1, 100, 62, 2, 0), "
             "(902, 1, 100, 62, 2, 0), (903, 1, 100, 63, 2, 0), (904, 2, 101, 64, 2, 0)");
        // removal compares the complete list of messages without clearing it first, so nothing
        // from the setup may remain.
        script.said.clear();
    }
    // Runs after a failed test as well, so a card left open by an early return does not reach the
    // next one.
    void cleanup() { card.reset(); }

    // --- the step rules through the card ---

    void stepRules_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QList<int>>("closedFirst");   // steps closed before, in order
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");              // the step's stored status after
        QTest::addColumn<bool>("refused");
        // Step 61 has number 1 and is open, step 62 has number 2: closing 62 is refused and its
        // status stays 1.
        QTest::newRow("strict: the second while the first is open") << true << QList<int>{} << 62 << 1 << true;
        QTest::newRow("strict: the first") << true << QList<int>{} << 61 << 2 << false;
        QTest::newRow("strict: the second after the first") << true << QList<int>{61} << 62 << 2 << false;
        // Steps 62 and 63 both have number 2. Once 61 is closed either may go first, so this row
        // closes 62 then 63 and the next one 63 then 62; neither may block the other.
        QTest::newRow("strict: equal numbers, one order") << true << QList<int>{61, 62} << 63 << 2 << false;
        QTest::newRow("strict: equal numbers, other order") << true << QList<int>{61, 63} << 62 << 2 << false;
        // The same attempt as in the first row, with only the flag different, so the refusal there
        // comes from strict order and nothing else.
        QTest::newRow("free order: the second first") << false << QList<int>{} << 62 << 2 << false;
    }
    void stepRules()
    {
        QFETCH(bool, strict);
        QFETCH(QList<int>, closedFirst);
        QFETCH(int, step);
        QFETCH(int, expected);
        QFETCH(bool, refused);
        open(100);
        // The project is stored with USE_N_PP 'False', so one click turns strict order on. The
        // free-order row clicks again, which tests switching it off as well as leaving it off.
        card->CheckBoxStrictOrder->click();
        if (!strict)
            card->CheckBoxStrictOrder->click();
        QCOMPARE(card->StrictOrder, strict ? 1 : 0);
        for (int s : closedFirst)
            setStatus(s, 2);
        // Messages from closing the earlier steps are dropped, so the refusal looked for below can
        // only come from the step under test.
        script.said.clear();
        setStatus(step, 2);
        QCOMPARE(statusOf(step), expected);
        QCOMPARE(script.texts().contains(QStringLiteral("Вы не можете завершить этот этап, не завершив предыдущий")),
                 refused);
        // Expected in the refused row too: the step is still saved and stamped with the user's
        // name, only its status stays as it was. The fixture leaves this field empty, so the name
        // must come from the card.
        QCOMPARE(scalar(QStringLiteral("SELECT MANAGER_NAME_CHANCH_VALUE FROM LIST_STEPS_PROGECT_COMPANY "
                                       "WHERE ID_LIST_STEP_PROGECT_COMPANY = %1").arg(step)).toString(), Me);
        // the box writes the project's flag when the card is saved
        card->ToolButton1_SAVEClick();
        QCOMPARE(scalar("SELECT USE_N_PP FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").toString(),
                 strict ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // final to final asks nothing and tells nobody
    void finalToFinal()
    {
        // Set by SQL before the card opens, so the card loads the step as already final and
        // setStatus makes a change from 2 to 3.
        exec("UPDATE LIST_STEPS_PROGECT_COMPANY SET ID_LIST_PRIZNAK_STEP_PROGECT = 2 WHERE ID_LIST_STEP_PROGECT_COMPANY = 62");
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 1 WHERE ID_CONTACT = 901");
        open(100);
        script.said.clear();
        setStatus(62, 3);
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QCOMPARE(statusOf(62), 3);
        // init empties this table, so a count of 0 means the change wrote no note to anyone.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_NOTEPAD_TXT").toInt(), 0);
    }

    // --- colours ---

    void colours_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("row");
        QTest::addColumn<QColor>("end");
        QTest::newRow("ended yesterday, open") << 1 << QColor(255, 210, 210) << QColor(255, 0, 0);
        // An invalid QColor stands for no background set by the handler: a final step is not
        // coloured, however late it is.
        QTest::newRow("ended yesterday, final") << 2 << QColor() << QColor();
        // 0 is stored as NULL below. A step without a status counts as unfinished and gets the
        // same colours as an open one.
        QTest::newRow("ended yesterday, no status") << 0 << QColor(255, 210, 210) << QColor(255, 0, 0);
    }
    void colours()
    {
        QFETCH(int, status);
        QFETCH(QColor, row);
        QFETCH(QColor, end);
        exec(QStringLiteral("UPDATE LIST_STEPS_PROGECT_COMPANY SET ID_LIST_PRIZNAK_STEP_PROGECT = %1 "
                            "WHERE ID_LIST_STEP_PROGECT_COMPANY = 61").arg(status ? QString::number(status) : "NULL"));
        open(100);
        QCOMPARE(paint(61, "STEPS_PROGECT").background, row);
        // the lookups show names
        grid::TableView* v = card->cxGridStepsView;
        // Used only to get the row index of step 61; the "ID" cell's colours are not looked at.
        const int r = paint(61, "ID").record;
        QCOMPARE(v->displayText(r, v->columnByFieldName(QStringLiteral("ID_MANAGER"))), QStringLiteral("Вера Козлова"));
        if (status)
            QCOMPARE(v->displayText(r, v->columnByFieldName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"))),
                     status == 1 ? QStringLiteral("Идёт") : QStringLiteral("Готов"));
        QCOMPARE(paint(61, "DATE_END_STEP").background, end);
        // a step ending later is pink at most
        QCOMPARE(paint(62, "DATE_END_STEP").background, QColor(255, 210, 210));
    }
    void noFinalStatusWarned()
    {
        exec("UPDATE LIST_PRIZNAK_STEP_PROGECT SET FINAL = 'False'");
        open(100);
        // The statuses are restored before the check, because init does not rebuild this table and
        // a failing QVERIFY2 returns at once; later tests would otherwise run with no final
        // status.
        exec("UPDATE LIST_PRIZNAK_STEP_PROGECT SET FINAL = 'True' WHERE ID_LIST_PRIZNAK_STEP_PROGECT IN (2, 3)");
        QVERIFY2(script.texts(TMessageScript::Info).join('\n').startsWith(
                     QStringLiteral("ВНИМАНИЕ в справочнике [Конструктор проeктов] в разделе [Этапы выполнения]"
                                    "[Статусы выполнения] не отмечен статус,  являющийся")),
                 qPrintable(script.texts().join('\n')));
    }

    // --- removing a step ---

    void removal()
    {
        // read only: refused before the question
        open(101);
        // A "yes" is ready although no question is expected. If the rights were checked only after
        // the question, the question would show up in the exact list of messages below.
        script.answers = {true};
        card->StepsDeleteClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("У Вас не достаточно прав на изменения этого проeкта.")});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 64").toInt(), 1);
        // a failing delete leaves the step and its tasks as they were
        exec("CREATE OR REPLACE FUNCTION REFUSE_STEP_DELETE() RETURNS trigger LANGUAGE plpgsql AS "
             "$$BEGIN RAISE EXCEPTION 'удаление запрещено'; END$$; "
             "CREATE TRIGGER REFUSE_STEP_DELETE BEFORE DELETE ON LIST_STEPS_PROGECT_COMPANY "
             "FOR EACH ROW EXECUTE FUNCTION REFUSE_STEP_DELETE()");
        open(100);
        QVERIFY(card->ADOQueryStepsProject->locate(StepKey, 62));
        script.said.clear();
        // The question is accepted, but the trigger raises on the DELETE of the step.
        script.answers = {true};
        card->StepsDeleteClick();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("При удалении этапа проекта все связанные задачи также будут удалены. "
                                            "Вы действительно хотите удалить этап проекта?")});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 62").toInt(), 1);
        // No task of step 62 may stay binned after the failed delete: binning the tasks and
        // deleting the step succeed or fail together.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 62 AND TRASH = 1")
                     .toInt(), 0);
        // Dropped before the accepted removal below, which has to get through the same DELETE.
        exec("DROP TRIGGER REFUSE_STEP_DELETE ON LIST_STEPS_PROGECT_COMPANY");
        // "no": nothing happens
        script.answers = {false};
        card->StepsDeleteClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 62").toInt(), 1);
        // accepted: the tasks binned with their stamps, the step gone, the others kept
        script.answers = {true};
        QVERIFY(card->ADOQueryStepsProject->locate(StepKey, 62));
        card->StepsDeleteClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 62").toInt(), 0);
        // Tasks are not deleted: the rows remain with TRASH = 1, the user's name and today's date.
        // Both tasks of step 62 must have all three, hence 2.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT IN (901, 902) AND TRASH = 1 "
                        "AND MANAGER_TRASH = '" + Me + "' AND DATE_TRASH::date = current_date").toInt(), 2);
        QCOMPARE(scalar("SELECT isnull(TRASH, 0) FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 903").toInt(), 0);
        // Project 100 began with steps 61, 62 and 63, so 2 shows that the card's own list has
        // dropped the removed step as well.
        QCOMPARE(card->ADOQueryStepsProject->recordCount(), 2);
    }

    // the responsible cell's button: the responsible cleared and the step stored at once;
    // refused on a project the user may not change
    void responsibleCleared_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("own project") << 100 << 62 << true;
        QTest::newRow("read-only project") << 101 << 64 << false;
    }
    void responsibleCleared()
    {
        QFETCH(int, project);
        QFETCH(int, step);
        QFETCH(bool, cleared);
        open(project);
        focusStep(step);
        grid::Column* responsible = card->cxGridStepsView->columnByFieldName(QStringLiteral("ID_MANAGER"));
        QCOMPARE(responsible->editor().buttons.value(0).caption, QStringLiteral("X"));
        script.said.clear();
        // The handler is called directly with button index 0, the "X" checked above; no cell
        // editor has to be open, but the step must be focused first because the handler works on
        // the current row.
        responsible->editor().onButtonClick(nullptr, 0);
        // NULL is turned into the text 'null' so that a cleared responsible differs from a kept
        // one: step 62 starts with manager 10, step 64 with 11.
        const QString stored = scalar(QStringLiteral("SELECT coalesce(ID_MANAGER::text, 'null') FROM "
                                                     "LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = %1")
                                          .arg(step)).toString();
        QCOMPARE(stored == QLatin1String("null"), cleared);
        QCOMPARE(script.texts(), cleared ? QStringList{}
                                         : QStringList{QStringLiteral("У Вас не достаточно прав на изменения этого проeкта.")});
    }

    // --- adding ---

    void addStep()
    {
        open(100);
        card->findChild<QAction*>(QStringLiteral("cxGridStepsViewAdd"))->trigger();
        // The fixture steps have no name in this field, so the count of 1 picks out the new step
        // alone and proves it was already stored with the user's stamp.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100 "
                        "AND MANAGER_NAME_CHANCH_VALUE = '" + Me + "'").toInt(), 1);
        QCOMPARE(card->ADOQueryStepsProject->recordCount(), 4);
        // Adding stores the step at once, so nothing is left for the save button to do.
        QVERIFY(!card->dxBarButtonSaveSteps->isEnabled());
        // read only: refused
        open(101);
        script.said.clear();
        // Called directly and not through the action, so the refusal is the handler's own and does
        // not rest on the action being disabled.
        card->StepsAddClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("У Вас не достаточно прав на изменения этого проeкта.")});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 101").toInt(), 1);
    }

    // --- views ---

    void views()
    {
        open(100);
        grid::TableView* v = card->cxGridStepsView;
        // Lists the visible columns from left to right as "suffix/width". Pairing each with its
        // visual index and sorting gives the order on screen, whatever order columns() returns.
        auto shown = [v] {
            QList<std::pair<int, QString>> out;
            for (grid::Column* c : v->columns())
                if (c->visible())
                    out.append({c->visualIndex(), c->objectName().mid(v->objectName().size()) + QLatin1Char('/')
                                                      + QString::number(c->width())});
            std::sort(out.begin(), out.end());
            QStringList names;
            for (const auto& p : out)
                names << p.second;
            return names;
        };
        card->StepsShortViewClick();
        QCOMPARE(shown(), (QStringList{"N_PP/64", "STEPS_PROGECT/141", "ID_LIST_PRIZNAK_STEP_PROGECT/103"}));
        // Third among the visible columns, yet at position 9: hidden columns keep their places in
        // the order, so a layout has to set positions with them counted in.
        QCOMPARE(v->findChild<grid::Column*>(v->objectName() + "ID_LIST_PRIZNAK_STEP_PROGECT")->visualIndex(), 9);
        // the offscreen screen is 800 wide: the panel takes what the steps leave
        QVERIFY(card->TaskPanelWidth() > 500);
        grab(card.get(), QStringLiteral("projectsteps-short.png"));
        card->StepsFullViewClick();
        // Runs on top of the short layout, so the full one has to bring back the columns that the
        // short one hid.
        QCOMPARE(shown(), (QStringList{"ID/60", "N_PP/64", "STEPS_PROGECT/141", "DATE_START_STEP/90", "TIME_START_STEP/50",
                                       "DATE_END_STEP/90", "TIME_END_STEP/50", "ID_MANAGER/103", "MESSAGE/26",
                                       "ID_LIST_PRIZNAK_STEP_PROGECT/103", "USE_TASK_NPP/20"}));
        QCOMPARE(card->TaskPanelWidth(), 500);
        grab(card.get(), QStringLiteral("projectsteps-full.png"));
    }
    void showMore()
    {
        open(100);
        grid::Column* line = card->StepNameColumn;
        grid::Column* memo = card->StepNameMemoColumn;
        // case 3: the memo takes the line's place and width
        line->setWidth(200);
        // Remembered before the click, since the line column is hidden afterwards and the memo
        // must stand in its former place.
        const int at = line->visualIndex();
        card->StepsShowMoreClick();
        QVERIFY(!line->visible() && memo->visible());
        QCOMPARE(memo->width(), 200);
        QCOMPARE(memo->visualIndex(), at);
        // The customizable flag moves together with visibility, so just one of the two columns for
        // the same text can be picked by the user.
        QVERIFY(memo->customizable() && !line->customizable());
        // case 2: both shown
        line->setVisible(true);
        // The memo is still shown from the case before, and the line has been made visible beside
        // it; the click must hide the line again and keep the memo.
        card->StepsShowMoreClick();
        QVERIFY(!line->visible() && memo->visible());
        QVERIFY(memo->customizable() && !line->customizable());
        // case 1: neither shown, the question; "no" leaves them hidden
        memo->setVisible(false);
        script.said.clear();
        // The line has been hidden since the previous case, so hiding the memo too leaves neither
        // shown. The answer is set before the click that asks.
        script.answers = {false};
        card->StepsShowMoreClick();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Данный режим применяется к полю \"Этап выполнения\". Отобразить поле "
                                            "\"Этап выполнения\"?")});
        QVERIFY(!memo->visible());
        script.answers = {true};
        // After "yes" the memo appears directly, without the line column being shown first.
        card->StepsShowMoreClick();
        QVERIFY(memo->visible() && !line->visible());
    }

    // --- the message to the responsible ---

    void messageText()
    {
        // The text builder on its own, with a project name that is not in the database; the date
        // is written as dd.MM.yyyy.
        QCOMPARE(StepAssignedMessage(QStringLiteral("Монтаж"), QStringLiteral("Склад"), 100, QDate(2026, 1, 10)),
                 QStringLiteral("ВНИМАНИЕ: Вам поручен этап выполнения [Монтаж] в проeкте [Склад] №100 добавлен 10.01.2026"));
        open(100);
        QVERIFY(card->ADOQueryStepsProject->locate(StepKey, 62));
        // The same text from stored data: the step name from the focused row 62, "Внедрение" from
        // the project directory, and the creation date of project 100, not a date of the step.
        QCOMPARE(card->StepMessageText(),
                 QStringLiteral("ВНИМАНИЕ: Вам поручен этап выполнения [Монтаж] в проeкте [Внедрение] №100 добавлен 10.01.2026"));
    }
};

QTEST_MAIN(TestProjectSteps)
#include "tst_projectsteps.moc"
