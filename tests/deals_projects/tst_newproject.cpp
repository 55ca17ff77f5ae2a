// The new project dialog: the schedule a template lays out, the rows it writes, its
// checks, one transaction per project, the ticked-counterparty mode and design mode,
// on the real main window logged in against a real PostgreSQL as the program's
// restricted login, offscreen.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewProjectHooks.h"
#include "PickerHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AddNewProject.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SeTipProcess.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddNewProject.h"
#include "ui_Tfrm_SeTipProcess.h"
#include <QCheckBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// Both addUser and logInStill take this one constant, so the account in the fresh database and the
// login cannot drift apart.
const QString Password = QStringLiteral("Пароль-1");
// Seconds are the finest unit kept, so expected strings such as "2026-03-04 03:30:15" can be
// compared as plain text; milliseconds would be dropped unnoticed.
const QString Stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// a Monday
const QDate Monday(2026, 3, 2);

// Maps "-" to the SQL word NULL and passes other text through without quotes, so it suits numbers
// only: "5" goes in as 5. Text or times need quotes and go through sqlTime or a quoted
// placeholder.
QString sqlValue(const QString& v) { return v == QLatin1String("-") ? QStringLiteral("NULL") : v; }
// Same "-" convention as sqlValue, but the value is quoted: "09:00:00" becomes '09:00:00', while
// NULL stays bare so that it is not read as a string.
QString sqlTime(const QString& v) { return v == QLatin1String("-") ? QStringLiteral("NULL") : QLatin1Char('\'') + v + QLatin1Char('\''); }
} // namespace

// One database, one data module and one logged-in main window serve the whole run, because
// building them is the slow part. Templates, projects and ticks are wiped before each test,
// whereas users, counterparties, people and statuses persist. A test drives the dialog's handlers
// directly, then reads the tables back and checks what the message script collected.
class TestNewProject : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created in initTestCase and released through deleteWindows, so no smart pointer owns it.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Owns the dialog under test; the raw pointer that open() returns is valid only until the next
    // open() or cleanup().
    std::unique_ptr<Tfrm_AddNewProject> dlg;

    // Runs SQL with the owner's rights, not through the program's restricted login, so fixtures
    // can create triggers and delete freely. One call may carry several statements separated by
    // semicolons. An SQL error ends the run through qFatal, since later checks would mean nothing
    // on half-made data.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // The table name is pasted straight into the statement, so pass a plain table name.
    int count(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    // rows of a query, each row its columns joined by " | "
    QStringList rows(const QString& sql)
    {
        // Reads over the connection the program itself uses, so the result is what its own session
        // sees after the dialog has finished, not the owner's view.
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c) {
                const QVariant v = q.value(q.recNo(), c);
                // Null becomes the word "null", which keeps it apart from an empty string in the
                // expected rows. Date-times take the fixed Stamp format; other types use their
                // usual text form, so a database boolean prints "true" while a text flag prints as
                // stored, "True".
                cells << (v.isNull() ? QStringLiteral("null")
                          : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Stamp)
                                                                : v.toString());
            }
            out << cells.join(QStringLiteral(" | "));
        }
        return out;
    }

    // a dialog for a counterparty, shown, with status and period set
    Tfrm_AddNewProject* open(int company, int templateId = 1, const QDateTime& start = QDateTime(Monday, QTime(0, 0)))
    {
        // The old dialog is destroyed first; make_unique alone would build the new one while the
        // old was still alive.
        dlg.reset();
        dlg = std::make_unique<Tfrm_AddNewProject>(nullptr);
        // The program's global pointer has to name the dialog under test, as it would when the
        // program opens the window itself.
        frm_AddNewProject = dlg.get();
        // Must be set before show(), because showing the dialog is what loads the counterparty's
        // data.
        dlg->CompanyId = company;
        dlg->show();
        // Lets the work started by show() finish, including the template chooser, before the
        // fields are set below. Without it that late work could overwrite the choices.
        QCoreApplication::processEvents();
        choose(dlg->ui->ComboBox_tip_progect, templateId);
        choose(dlg->ui->ComboBox_status, 1);
        dlg->ui->DateEdit_start->setDate(start.date());
        dlg->ui->TimeEdit_start->setTime(start.time());
        // Thirty days and an evening hour put the end well after the start, so the date check
        // passes by default. From 2 March 2026 this gives 1 April 18:00.
        dlg->ui->DateEdit_end->setDate(start.date().addDays(30));
        dlg->ui->TimeEdit_end->setTime(QTime(18, 0));
        return dlg.get();
    }
    // Selects by the key stored with the entry, not by its text. A key that is not in the list
    // makes findData return -1, which clears the selection instead of failing, so a mistyped key
    // shows up only later as a missing value.
    static void choose(QComboBox* box, int key) { box->setCurrentIndex(box->findData(key)); }

    // the real template chooser, which every showing of the dialog opens: closed unused,
    // so the first template stays
    static void watchTemplateChooser() { testwin::watch(QStringLiteral("Tfrm_SeTipProcess")); }

private Q_SLOTS:
    void initTestCase()
    {
        // Tests close the dialog repeatedly; without this, Qt could end the application when the
        // last visible window closes.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Takes away the right to edit everything and leaves only the user's own counterparties.
        // The bulk test depends on this: counterparty 2 belongs to manager 11 and has to be
        // refused to user 10.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        // This name is expected later both as the creator written into projects and steps and as
        // the default responsible shown in the dialog.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        // Managers 11 and 12 stand for a step's responsible and a task's own executor, so the
        // three levels of the executor choice have different keys.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True'), (12, 'Олег Ким', 'oleg', 'True')");
        // Counterparties 1, 3 and 4 belong to the logged-in user 10, and 2 to manager 11. Several
        // tests count on this split, and init() does not restore it.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0), (3, 'ИП Лес', 10, 0), (4, 'АО Поле', 10, 0)");
        // The second person is in the trash, which lets a later test prove that the contact box
        // leaves such people out.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0), (51, 1, 'Удалённый', 1)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        exec("INSERT INTO LIST_STATUS_CONTACT (ID_LIST_STATUS_CONTACT, STATUS_CONTACT) VALUES (1, 'Важно')");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallNewProjectWindows();
        deals_projects::InstallPickerWindows();
        watchTemplateChooser();
    }
    // Takes things down in the reverse order of their creation: dialog, main window, script, data
    // module. The script must be detached before this object dies, since it is a member here and
    // the message hook would otherwise point at a dead object.
    void cleanupTestCase()
    {
        dlg.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Qt runs this before every test function and also before each data row, so each row of
    // schedules and checks starts with no projects and one template.
    void init()
    {
        testcore::beginScriptedTest(script);
        // Counterparties, people and statuses are not touched here, so a test that adds one of
        // those must remove it itself. Clearing ID_CH matters as much as the deletes: a tick left
        // over would add projects in the next bulk test.
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STEPS_PROGECT_COMPANY; DELETE FROM LIST_PROJECT_COMPANY; "
             "DELETE FROM LIST_PROPERTIES_PROGECT_COMPANY; DELETE FROM LIST_SPR_TASK_PROJECT; "
             "DELETE FROM LIST_SPR_STEPS_PROGECT; DELETE FROM LIST_SPR_PROPERTIES_PROGECT; DELETE FROM LIST_SPR_PROJECT; "
             "UPDATE COMPANY SET ID_CH = 'False'");
        // Template 1 is what open() picks by default. It has no steps, so a test that needs a
        // schedule adds its own.
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT, USE_N_PP) VALUES (1, 'Внедрение', 'True')");
    }
    // Qt calls this even after a failed check has left the test function early, so an open dialog
    // does not leak into the next test.
    void cleanup() { dlg.reset(); }

    // --- the schedule a template lays out ---

    void schedules_data()
    {
        // steps: "N_PP,DURATION,BEGIN_TIME,END_TIME" ("-" = null); tasks: "step,N_PP,DURATION,BEGIN,END,goal"
        // expected: "start > end" per step, then per task (in the order written)
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QStringList>("expectedSteps");
        QTest::addColumn<QStringList>("expectedTasks");
        const QDateTime mon(Monday, QTime(0, 0));
        // Step 1 ends on 4 March, and both steps numbered 2 start there, ending on the 7th and the
        // 9th. Step 3 waits for the longer one and runs from the 9th to the 10th.
        QTest::newRow("1,2,2,3 of 2,3,5,1 days")
            << QStringList{"1,2,-,-", "2,3,-,-", "2,5,-,-", "3,1,-,-"} << QStringList{} << mon
            << QStringList{"2026-03-02 00:00:00 > 2026-03-04 00:00:00", "2026-03-04 00:00:00 > 2026-03-07 00:00:00",
                           "2026-03-04 00:00:00 > 2026-03-09 00:00:00", "2026-03-09 00:00:00 > 2026-03-10 00:00:00"}
            << QStringList{};
        // The longer of the two parallel steps decides, whatever its place: the ends are 5 and 7
        // March, so the step numbered 2 starts on the 7th.
        QTest::newRow("1,1 of 3 and 5 days, then 2")
            << QStringList{"1,3,-,-", "1,5,-,-", "2,1,-,-"} << QStringList{} << mon
            << QStringList{"2026-03-02 00:00:00 > 2026-03-05 00:00:00", "2026-03-02 00:00:00 > 2026-03-07 00:00:00",
                           "2026-03-07 00:00:00 > 2026-03-08 00:00:00"}
            << QStringList{};
        // Begin and end times are added to the start, not put in place of its time of day. The
        // step starts at 10:00 + 9:00 = 19:00 and ends at 10:00 + 1 day + 17:30:15, which is
        // 03:30:15 on 4 March. The task gives 10:00 + 8:00 = 18:00 and, with duration 0, 10:00 +
        // 9:00 = 19:00.
        QTest::newRow("start 10:00, step begin 09:00")
            << QStringList{"1,1,09:00:00,17:30:15"} << QStringList{"0,1,0,08:00:00,09:00:00,Звонок"}
            << QDateTime(Monday, QTime(10, 0))
            << QStringList{"2026-03-02 19:00:00 > 2026-03-04 03:30:15"}
            // the task's group starts at the project's moment, not at the step's begin time
            << QStringList{"2026-03-02 18:00:00 > 2026-03-02 19:00:00 | Звонок"};
        // The begin time shifts only the start: task А starts at 09:00 yet ends at midnight, one
        // day after the group's moment. Task Б ends on 4 March, later than А, so В starts on the
        // 4th.
        QTest::newRow("parallel tasks at 09:00, then the next group")
            << QStringList{"1,5,-,-"}
            << QStringList{"0,1,1,09:00:00,-,А", "0,1,2,09:00:00,-,Б", "0,2,1,-,-,В"} << mon
            << QStringList{"2026-03-02 00:00:00 > 2026-03-07 00:00:00"}
            << QStringList{"2026-03-02 09:00:00 > 2026-03-03 00:00:00 | А", "2026-03-02 09:00:00 > 2026-03-04 00:00:00 | Б",
                           "2026-03-04 00:00:00 > 2026-03-05 00:00:00 | В"};
        // A null time adds nothing, so the 08:15 of the project's start carries through to the
        // ends, two days on for the step and one for the task.
        QTest::newRow("null times keep the group's time of day")
            << QStringList{"1,2,-,-"} << QStringList{"0,1,1,-,-,Т"} << QDateTime(Monday, QTime(8, 15))
            << QStringList{"2026-03-02 08:15:00 > 2026-03-04 08:15:00"}
            << QStringList{"2026-03-02 08:15:00 > 2026-03-03 08:15:00 | Т"};
        // The null-numbered step shares group 0 with the three-day step, so both start on 2 March
        // and the first ends at once. Step 1 starts on the 5th. The expected rows follow the order
        // of writing, not the order of the steps list.
        QTest::newRow("null number counts as 0 and goes first, null duration as 0")
            << QStringList{"1,2,-,-", "-,-,-,-", "0,3,-,-"} << QStringList{} << mon
            << QStringList{"2026-03-02 00:00:00 > 2026-03-02 00:00:00", "2026-03-02 00:00:00 > 2026-03-05 00:00:00",
                           "2026-03-05 00:00:00 > 2026-03-07 00:00:00"}
            << QStringList{};
        // A template with no steps still yields a project; schedules() checks that NewProjectId is
        // set.
        QTest::newRow("empty template") << QStringList{} << QStringList{} << mon << QStringList{} << QStringList{};
        // The task belongs to the second step, so it starts with that step on 3 March; the empty
        // first step still takes its day.
        QTest::newRow("a step without tasks")
            << QStringList{"1,1,-,-", "2,1,-,-"} << QStringList{"1,1,1,-,-,Т"} << mon
            << QStringList{"2026-03-02 00:00:00 > 2026-03-03 00:00:00", "2026-03-03 00:00:00 > 2026-03-04 00:00:00"}
            << QStringList{"2026-03-03 00:00:00 > 2026-03-04 00:00:00 | Т"};
        // A goal of spaces only is replaced by a default text, while a goal with real text keeps
        // its outer spaces. The two tasks also run to 4 March although their step ends on the 3rd:
        // tasks do not stretch the step.
        QTest::newRow("blank goal")
            << QStringList{"1,1,-,-"} << QStringList{"0,1,1,-,-,   ", "0,2,1,-,-, с пробелом "} << mon
            << QStringList{"2026-03-02 00:00:00 > 2026-03-03 00:00:00"}
            << QStringList{"2026-03-02 00:00:00 > 2026-03-03 00:00:00 | задача проекта",
                           "2026-03-03 00:00:00 > 2026-03-04 00:00:00 |  с пробелом "};
    }
    // Writes the row's template into the database, adds one project through the dialog and
    // compares the dates stored for its steps and tasks.
    void schedules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, tasks);
        QFETCH(QDateTime, start);
        QFETCH(QStringList, expectedSteps);
        QFETCH(QStringList, expectedTasks);
        // Steps get the keys 100, 101 and so on by their place in the list, and tasks refer to
        // them by that place.
        for (int i = 0; i < steps.size(); ++i) {
            const QStringList f = steps[i].split(QLatin1Char(','));
            // The first arg() fills both %1 marks, the key and the step's name. The second call
            // fills the remaining four in a single pass.
            exec(QStringLiteral("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_STEPS_PROGECT, ID_LIST_SPR_PROJECT, "
                                "STEPS_PROGECT, N_PP, DURATION, BEGIN_TIME, END_TIME) VALUES (%1, 1, 'Этап %1', %2, %3, %4, %5)")
                     .arg(100 + i).arg(sqlValue(f[0]), sqlValue(f[1]), sqlTime(f[2]), sqlTime(f[3])));
        }
        for (int i = 0; i < tasks.size(); ++i) {
            // The first field is the index of the step, so "1,1,1,-,-,Т" goes to step 101. The
            // goal is the last field and must not hold a comma, as the split would cut it short.
            const QStringList f = tasks[i].split(QLatin1Char(','));
            exec(QStringLiteral("INSERT INTO LIST_SPR_TASK_PROJECT (ID_LIST_SPR_TASK_PROJECT, ID_LIST_SPR_PROJECT, "
                                "ID_LIST_SPR_STEPS_PROGECT, N_PP, DURATION, BEGIN_TIME, END_TIME, TASK_TARGET, "
                                "ID_VID_CONTACT) VALUES (%1, 1, %2, %3, %4, %5, %6, '%7', 1)")
                     .arg(200 + i).arg(100 + f[0].toInt()).arg(sqlValue(f[1]), sqlValue(f[2]), sqlTime(f[3]),
                                                               sqlTime(f[4]), f[5]));
        }
        Tfrm_AddNewProject* d = open(1, 1, start);
        // Declines the offer to open the new project's card, which follows a successful add.
        script.answers = {false};
        d->ToolButtonAddClick();
        // No plain message means that neither a check nor a failed insert stopped the add; the
        // date comparisons below would be harder to read in that case.
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{});
        QVERIFY(d->NewProjectId > 0);
        // Sorting by the generated key gives the order in which the dialog wrote the steps. The
        // separator is swapped only to match the "start > end" form of the expected data.
        QCOMPARE(rows(QStringLiteral("SELECT DATE_START_STEP, DATE_END_STEP FROM LIST_STEPS_PROGECT_COMPANY "
                                     "ORDER BY ID_LIST_STEP_PROGECT_COMPANY"))
                     .replaceInStrings(QStringLiteral(" | "), QStringLiteral(" > ")),
                 expectedSteps);
        // Only the separator between the two dates becomes " > "; the goal stays behind " | ",
        // with its own spaces intact.
        QStringList written;
        for (const QString& r : rows(QStringLiteral("SELECT DATA_CONTACT, DATA_CONTACT_FINAL, PRIMECHANIE "
                                                    "FROM LIST_CONTACT_COMPANY ORDER BY ID_CONTACT"))) {
            QStringList c = r.split(QStringLiteral(" | "));
            written << c[0] + QStringLiteral(" > ") + c[1] + QStringLiteral(" | ") + c[2];
        }
        QCOMPARE(written, expectedTasks);
    }

    // --- the rows written ---

    void writesProjectStepsAndTasks()
    {
        // Property 9 belongs to another template and must not appear in the project.
        exec("INSERT INTO LIST_SPR_PROPERTIES_PROGECT (ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, ID_LIST_SPR_PROJECT) "
             "VALUES (7, 'Адрес доставки', 1), (8, 'Количество', 1), (9, 'Чужой', 99)");
        // Step 100 names a responsible and step 101 does not, so the second has to fall back to
        // the project's manager, 10.
        exec("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_STEPS_PROGECT, ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, "
             "DURATION, ID_MANAGER, USE_TASK_NPP) VALUES (100, 1, 'Анализ', 1, 2, 11, 'True'), "
             "(101, 1, 'Запуск', 2, 1, NULL, 'False')");
        // Task 200 has its own executor, 201 has none in a step that has one, and 202 has none at
        // either level: the expected managers are 12, 11 and 10. Number 5 on task 202 also shows
        // that a gap in numbering does not delay a start.
        exec("INSERT INTO LIST_SPR_TASK_PROJECT (ID_LIST_SPR_TASK_PROJECT, ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, "
             "N_PP, DURATION, TASK_TARGET, ID_VID_CONTACT, ID_LIST_STATUS_CONTACT, ID_MANAGER) VALUES "
             "(200, 1, 100, 1, 1, 'Собрать данные', 2, 1, 12), (201, 1, 100, 2, 1, 'Сверить', NULL, NULL, NULL), "
             "(202, 1, 101, 5, 1, 'Запустить', 1, NULL, NULL)");
        Tfrm_AddNewProject* d = open(1);
        QCOMPARE(d->ui->ComboBox_contact->count(), 1);   // the trashed person is not offered
        choose(d->ui->ComboBox_contact, 50);
        d->ui->Memo_prim->setPlainText(QStringLiteral("Срочно"));
        // Moves the start off midnight, so the same 09:30 must turn up in the project, its steps
        // and its tasks.
        d->ui->TimeEdit_start->setTime(QTime(9, 30));
        script.answers = {true};
        d->ToolButtonAddClick();
        // The expected text has a Latin "e" inside two Cyrillic words. It is joined in separately
        // to keep it visible; a Cyrillic look-alike in its place would make the comparison fail.
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Про") + QLatin1Char('e') + QStringLiteral("кт успешно добавлен. Хотите сразу "
                             "открыть карточку про") + QLatin1Char('e') + QStringLiteral("кта ?")});
        // Answering yes only records the wish here: the flag is set and the dialog closes.
        QVERIFY(d->OpenCardAfterAdd);
        QVERIFY(!d->isVisible());
        const int id = d->NewProjectId;
        // The two last columns are comparisons made by the server, so the test does not need to
        // know the current date or time. They print "true" as booleans, unlike the text flag
        // "True" in USE_N_PP.
        QCOMPARE(rows(QStringLiteral("SELECT ID_COMPANY, ID_CONTACT_MAN, ID_LIST_SPR_PROJECT, ID_PRIZNAK_PROJECT, "
                                     "DATE_START_PROJECT, DATE_FINAL_PROJECT, ID_MANAGER_VED, ID_MANAGER_CREATOR, "
                                     "MANAGER_NAME_CREATOR, PRIM_PROJECT_COMPANY, USE_N_PP, "
                                     "DATE_CHANCH = current_date, DATE_CREATE_PROGECT > localtimestamp - interval '1 hour' "
                                     "FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = %1").arg(id)),
                 QStringList{QStringLiteral("1 | 50 | 1 | 1 | 2026-03-02 09:30:00 | 2026-04-01 18:00:00 | 10 | 10 | "
                                            "Анна Смирнова | Срочно | True | true | true")});
        // The property names are copied from the template and their values start as null, ready to
        // be filled in.
        QCOMPARE(rows(QStringLiteral("SELECT ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT "
                                     "FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = %1 "
                                     "ORDER BY ID_LIST_PROPERTIES_PROGECT").arg(id)),
                 (QStringList{QStringLiteral("7 | Адрес доставки | null"), QStringLiteral("8 | Количество | null")}));
        // Step 1 lasts two days from 2 March 09:30, and step 2 takes over at that end for one day.
        // The second row shows manager 10 where the template step had none.
        QCOMPARE(rows(QStringLiteral("SELECT ID_LIST_PROJECT_COMPANY = %1, STEPS_PROGECT, N_PP, USE_TASK_NPP, ID_MANAGER, "
                                     "ID_LIST_PRIZNAK_STEP_PROGECT, ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, "
                                     "ID_MANAGER_CREATOR, MANAGER_NAME_CREATOR, DATE_START_STEP, DATE_END_STEP "
                                     "FROM LIST_STEPS_PROGECT_COMPANY ORDER BY ID_LIST_STEP_PROGECT_COMPANY").arg(id)),
                 (QStringList{QStringLiteral("true | Анализ | 1 | True | 11 | null | 1 | 100 | 10 | Анна Смирнова | "
                                            "2026-03-02 09:30:00 | 2026-03-04 09:30:00"),
                              QStringLiteral("true | Запуск | 2 | False | 10 | null | 1 | 101 | 10 | Анна Смирнова | "
                                            "2026-03-04 09:30:00 | 2026-03-05 09:30:00")}));
        // executor: the task's own, else the step's responsible, else the project's
        QCOMPARE(rows(QStringLiteral(
                     "SELECT c.ID_COMPANY, c.ID_VID_CONTACT, c.ID_LIST_STATUS_CONTACT, c.ID_PRIZNAK_CONTACT, c.DATE_EXECUTION, "
                     "s.STEPS_PROGECT, c.PRIMECHANIE, c.ID_CONTACT_MAN, c.ID_MANAGER, c.ID_MANAGER_EXE, "
                     "c.ID_LIST_PROJECT_COMPANY = %1, c.N_PP, c.TIME_CONTACT, c.TIME_CONTACT_FINAL, c.REZULTAT_CONTACT, "
                     "c.ID_DEAL, c.DATA_CONTACT, c.DATA_CONTACT_FINAL FROM LIST_CONTACT_COMPANY c "
                     "JOIN LIST_STEPS_PROGECT_COMPANY s ON s.ID_LIST_STEP_PROGECT_COMPANY = c.ID_LIST_STEP_PROGECT_COMPANY "
                     "ORDER BY c.ID_CONTACT").arg(id)),
                 (QStringList{QStringLiteral("1 | 2 | 1 | 1 | null | Анализ | Собрать данные | 50 | 12 | 10 | true | 1 | null | "
                                            "null | null | null | 2026-03-02 09:30:00 | 2026-03-03 09:30:00"),
                              QStringLiteral("1 | null | null | 1 | null | Анализ | Сверить | 50 | 11 | 10 | true | 2 | null | "
                                            "null | null | null | 2026-03-03 09:30:00 | 2026-03-04 09:30:00"),
                              QStringLiteral("1 | 1 | null | 1 | null | Запуск | Запустить | 50 | 10 | 10 | true | 5 | null | "
                                            "null | null | null | 2026-03-04 09:30:00 | 2026-03-05 09:30:00")}));
    }

    // Makes the last of three task inserts fail, at a point where the project, its step and two
    // tasks have already been sent, and checks that the whole project is rolled back.
    void failingTaskLeavesNoRowOfTheProject()
    {
        exec("INSERT INTO LIST_SPR_PROPERTIES_PROGECT (PROPERTIES_PROGECT, ID_LIST_SPR_PROJECT) VALUES ('Адрес', 1)");
        exec("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_STEPS_PROGECT, ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, "
             "DURATION) VALUES (100, 1, 'Анализ', 1, 1)");
        exec("INSERT INTO LIST_SPR_TASK_PROJECT (ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, N_PP, DURATION, "
             "TASK_TARGET) VALUES (1, 100, 1, 1, 'а'), (1, 100, 2, 1, 'б'), (1, 100, 3, 1, 'третья')");
        // The trigger refuses one particular goal, so the failure comes from the server in the
        // middle of the writing and not from a check in the dialog.
        exec("CREATE FUNCTION refuse_third() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.PRIMECHANIE = 'третья' THEN RAISE EXCEPTION 'нельзя'; END IF; RETURN NEW; END $$");
        exec("CREATE TRIGGER refuse_third BEFORE INSERT ON LIST_CONTACT_COMPANY FOR EACH ROW EXECUTE FUNCTION refuse_third()");
        Tfrm_AddNewProject* d = open(1);
        d->ToolButtonAddClick();
        // Removed before the first comparison: a failed QCOMPARE returns at once and would leave
        // the trigger in place for the tests that follow.
        exec("DROP TRIGGER refuse_third ON LIST_CONTACT_COMPANY; DROP FUNCTION refuse_third()");
        QCOMPARE(count(QStringLiteral("LIST_PROJECT_COMPANY")), 0);
        QCOMPARE(count(QStringLiteral("LIST_STEPS_PROGECT_COMPANY")), 0);
        QCOMPARE(count(QStringLiteral("LIST_CONTACT_COMPANY")), 0);
        QCOMPARE(count(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY")), 0);
        // One failure must give exactly one message, and that message has to carry the server's
        // own text.
        const QStringList said = script.texts(TMessageScript::Plain);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral(" Задача не добавлена описание ошибки -   ")), qPrintable(said.first()));
        QVERIFY(said.first().contains(QStringLiteral("нельзя")));
        // no success question, the dialog stays, no project to show
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QVERIFY(d->isVisible());
        QCOMPARE(d->NewProjectId, 0);
    }

    // Two templates share a name. A lookup by name could land on template 3; the steps and flag
    // written must come from template 4, the entry chosen by key.
    void duplicateTemplateNamesUseTheChosenEntry()
    {
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT, USE_N_PP) VALUES "
             "(3, 'Типовой', 'False'), (4, 'Типовой', 'True')");
        exec("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, DURATION) VALUES "
             "(3, 'Третий', 1, 1), (4, 'Четвёртый', 1, 1)");
        Tfrm_AddNewProject* d = open(1, 4);
        // the list in key order, the first entry selected on show
        QCOMPARE(d->ui->ComboBox_tip_progect->itemData(0).toInt(), 1);
        // With keys 1, 3 and 4 in the list, index 2 holds template 4.
        QCOMPARE(d->ui->ComboBox_tip_progect->itemData(2).toInt(), 4);
        d->ToolButtonAddClick();
        QCOMPARE(rows(QStringLiteral("SELECT p.ID_LIST_SPR_PROJECT, p.USE_N_PP, s.STEPS_PROGECT FROM LIST_PROJECT_COMPANY p "
                                     "JOIN LIST_STEPS_PROGECT_COMPANY s USING (ID_LIST_PROJECT_COMPANY)")),
                 QStringList{QStringLiteral("4 | True | Четвёртый")});
    }

    // --- the checks ---

    void checks_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no counterparty") << 0 << QString() << QStringLiteral("Не указан заказчик.");
        QTest::newRow("no template") << 1 << QStringLiteral("template none")
                                     << QStringLiteral("Не указан вид проекта-заказа. Выберите вид проекта из списка.");
        // The entry is still in the box after its row has gone, so a check of the selection alone
        // would let it through; the dialog has to ask the database.
        QTest::newRow("template removed meanwhile")
            << 1 << QStringLiteral("template removed")
            << QStringLiteral("Не указан вид проекта-заказа. Выберите вид проекта из списка.");
        QTest::newRow("no status") << 1 << QStringLiteral("status none")
                                   << QStringLiteral("Укажите состояние вносимого проекта-заказа");
        QTest::newRow("status removed meanwhile") << 1 << QStringLiteral("status removed")
                                                  << QStringLiteral("Укажите состояние вносимого проекта-заказа");
        QTest::newRow("end a minute before the start")
            << 1 << QStringLiteral("end early") << QStringLiteral("Время начала проекта не может быть больше времени его окончания");
        // The boundary case: a start of 10:00 and an end of 10:00 is accepted, and only an earlier
        // end is refused.
        QTest::newRow("end equal to the start") << 1 << QStringLiteral("end equal") << QString();
    }
    void checks()
    {
        QFETCH(int, company);
        QFETCH(QString, change);
        QFETCH(QString, message);
        // A spare status that one row may delete. Statuses outlive init(), so removing one of the
        // two regular ones would harm later tests.
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT) VALUES (3, 'Временный')");
        Tfrm_AddNewProject* d = open(company);
        if (change == QLatin1String("template none"))
            d->ui->ComboBox_tip_progect->setCurrentIndex(-1);
        if (change == QLatin1String("template removed"))
            exec("DELETE FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1");
        if (change == QLatin1String("status none"))
            d->ui->ComboBox_status->setCurrentIndex(-1);
        if (change == QLatin1String("status removed")) {
            // Chosen first and deleted afterwards, so that the box still holds a key the table no
            // longer has.
            choose(d->ui->ComboBox_status, 3);
            exec("DELETE FROM LIST_SPR_PRIZNAK_PROJECT WHERE ID_PRIZNAK_PROJECT = 3");
        }
        // Puts both dates on the same day, which leaves the times to decide. The rows that are not
        // about time get equal ones, so the time check passes and cannot hide the message being
        // tested.
        d->ui->DateEdit_end->setDate(Monday);
        if (change == QLatin1String("end early")) {
            d->ui->TimeEdit_start->setTime(QTime(10, 0));
            d->ui->TimeEdit_end->setTime(QTime(9, 59));
        } else {
            d->ui->TimeEdit_start->setTime(QTime(10, 0));
            d->ui->TimeEdit_end->setTime(QTime(10, 0));
        }
        d->ToolButtonAddClick();
        // Cleaned up before the comparisons, which may leave the function early. Where the row
        // deleted the status itself, this does nothing.
        exec("DELETE FROM LIST_SPR_PRIZNAK_PROJECT WHERE ID_PRIZNAK_PROJECT = 3");
        QCOMPARE(script.texts(TMessageScript::Plain), message.isEmpty() ? QStringList{} : QStringList{message});
        // The outcome is checked three ways: a refusal shows its message, writes nothing and keeps
        // the dialog open, while an accepted project is written and closes it.
        QCOMPARE(count(QStringLiteral("LIST_PROJECT_COMPANY")), message.isEmpty() ? 1 : 0);
        QCOMPARE(d->isVisible(), !message.isEmpty());
    }

    // --- every ticked counterparty ---

    void bulkAddsPerTickedEditableRowInViewOrder()
    {
        exec("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, DURATION) VALUES (1, 'Этап', 1, 1)");
        // ticked: 1, 2 (another user's: refused), 3 (hidden by the view's filter), 4
        exec("UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY IN (1, 2, 3, 4)");
        // Descending order makes the view's order differ from the key order, so the test can tell
        // which one the dialog follows.
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY DESC"));
        ado::DataSet* list = mw->ADOQuery1;
        const int key = list->fieldIndex(QStringLiteral("ID_COMPANY"));
        // Hides counterparty 3 in the view only; it remains ticked in the table and present in the
        // data set. The filter reads values by record number and so leaves the current row alone.
        mw->dxDBGrid1DBBandedTableView1->setRecordFilter([list, key](int r) { return list->value(r, key).toInt() != 3; });
        // Stands on a row that is neither first nor last, to prove at the end that walking the
        // list brings the position back.
        QVERIFY(list->locate(QStringLiteral("ID_COMPANY"), 2));
        Tfrm_AddNewProject* d = open(2);
        // The dialog takes the visible rows and their order from this view, so it must be set
        // before the add.
        d->CompanyView = mw->dxDBGrid1DBBandedTableView1;
        d->ui->CheckBox_check_company->setChecked(true);
        choose(d->ui->ComboBox_contact, 50);
        d->ToolButtonAddClick();
        // The main window is shared by all tests, so the filter is lifted before a comparison can
        // return early.
        mw->dxDBGrid1DBBandedTableView1->setRecordFilter({});
        // Refused counterparties are counted in one closing message and do not stop the others.
        // The count is 1, for number 2; the hidden 3 is not included.
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Проект не назначен контрагентам, которые Вам не разрешено изменять: 1.")});
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QVERIFY(!d->isVisible());
        // Sorting by project key shows the order of creation, and the count proves that every
        // project received its own step.
        QCOMPARE(rows(QStringLiteral("SELECT p.ID_COMPANY, count(s.*) FROM LIST_PROJECT_COMPANY p "
                                     "JOIN LIST_STEPS_PROGECT_COMPANY s USING (ID_LIST_PROJECT_COMPANY) "
                                     "GROUP BY p.ID_LIST_PROJECT_COMPANY ORDER BY p.ID_LIST_PROJECT_COMPANY")),
                 (QStringList{QStringLiteral("4 | 1"), QStringLiteral("1 | 1")}));
        // After a bulk add, NewProjectId holds the project created last.
        QCOMPARE(d->NewProjectId, scalar(QStringLiteral("SELECT max(ID_LIST_PROJECT_COMPANY) FROM LIST_PROJECT_COMPANY")).toInt());
        // the list stands where it stood
        QCOMPARE(list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 2);
    }

    // Each project has its own transaction: when the one for counterparty 3 fails, the project
    // before it stays and the one after it is still created.
    void bulkFailureOfOneProjectLeavesTheOthers()
    {
        exec("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, DURATION) VALUES (1, 'Этап', 1, 1)");
        exec("UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY IN (1, 3, 4)");
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        // The trigger sits on the steps and looks up the project's counterparty, so it fires only
        // after the project row exists in the same transaction. That row must then vanish with the
        // rollback.
        exec("CREATE FUNCTION refuse_three() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF (SELECT ID_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = NEW.ID_LIST_PROJECT_COMPANY) = 3 "
             "THEN RAISE EXCEPTION 'нельзя'; END IF; RETURN NEW; END $$");
        exec("CREATE TRIGGER refuse_three BEFORE INSERT ON LIST_STEPS_PROGECT_COMPANY FOR EACH ROW "
             "EXECUTE FUNCTION refuse_three()");
        Tfrm_AddNewProject* d = open(1);
        d->ui->CheckBox_check_company->setChecked(true);
        d->ToolButtonAddClick();
        // Dropped before the comparisons, so that a failed one cannot leave the trigger behind.
        exec("DROP TRIGGER refuse_three ON LIST_STEPS_PROGECT_COMPANY; DROP FUNCTION refuse_three()");
        // With the list in key order the failure falls in the middle, between 1 and 4, so both
        // results count: earlier work is kept and the loop goes on.
        QCOMPARE(rows(QStringLiteral("SELECT ID_COMPANY FROM LIST_PROJECT_COMPANY ORDER BY 1")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
        QCOMPARE(count(QStringLiteral("LIST_STEPS_PROGECT_COMPANY")), 2);
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral(" Задача не добавлена описание ошибки -   ")));
    }

    // Being on a row is not the same as ticking it: counterparty 1 was passed to the dialog, but
    // with the box checked and no ticks it gets no project. The dialog closes without a message.
    void bulkWithNoneTickedCreatesNothing()
    {
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        Tfrm_AddNewProject* d = open(1);
        d->ui->CheckBox_check_company->setChecked(true);
        d->ToolButtonAddClick();
        QCOMPARE(count(QStringLiteral("LIST_PROJECT_COMPANY")), 0);
        QVERIFY(script.said.empty());
        QVERIFY(!d->isVisible());
    }

    void projectsPageCommandReachesTheDialog()
    {
        // "Назначить всем отмеченным заказ": the question, then the dialog with its box ticked
        exec("UPDATE COMPANY SET ID_CH = 'True' WHERE ID_COMPANY IN (3, 4)");
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        // The current row is deliberately not among the ticked ones, so the test can tell the two
        // apart.
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 1));
        bool done = false;
        QString company;
        // Registered before the command runs, because the command shows the dialog modally and
        // returns only once it has closed.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_AddNewProject*>(w) != nullptr; },
                                [&company](QWidget* w) {
                                    auto* d = static_cast<Tfrm_AddNewProject*>(w);
                                    company = d->ui->DBEdit1->text();
                                    choose(d->ui->ComboBox_status, 1);
                                    // If the box is not ticked and enabled, the dialog is closed
                                    // without adding. The modal call then still returns, and the
                                    // test fails on the missing projects instead of hanging.
                                    if (d->ui->CheckBox_check_company->isChecked()
                                        && d->ui->CheckBox_check_company->isEnabled())
                                        d->ToolButtonAddClick();
                                    else
                                        d->close();
                                },
                                done);
        // Yes to the question that the command asks before it opens the dialog.
        script.answers = {true};
        mw->dxBarButtonAddProjectForAllSelectedCompanyClick();
        QVERIFY(done);
        // The dialog shows the current row's counterparty, while the projects checked next go only
        // to the ticked 3 and 4.
        QCOMPARE(company, QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(rows(QStringLiteral("SELECT ID_COMPANY FROM LIST_PROJECT_COMPANY ORDER BY 1")),
                 (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(script.texts(TMessageScript::Question).size(), 1);   // the command's question only
    }

    // --- show, editors, close ---

    void showsEntriesAndPickers()
    {
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (2, 'Поставка')");
        // the real template chooser: its second entry chosen, "Продолжить"
        testwin::records().clear();
        // Replaces the default watcher for this one showing: index 1 is template 2, as the list is
        // in key order.
        testwin::watch(QStringLiteral("Tfrm_SeTipProcess"), [](QDialog* w) {
            auto* chooser = static_cast<Tfrm_SeTipProcess*>(w);
            chooser->ui->ComboBox_tip_progect->setCurrentIndex(1);
            chooser->ui->ToolButton1->click();
        });
        // Built by hand because open() would overwrite the template, status and dates whose
        // initial values are checked below.
        dlg = std::make_unique<Tfrm_AddNewProject>(nullptr);
        dlg->CompanyId = 1;
        dlg->show();
        QCoreApplication::processEvents();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SeTipProcess")).size(), 1);
        // Puts the plain watcher back at once, so a later dialog has its chooser closed unused
        // even if this test stops early.
        watchTemplateChooser();
        Tfrm_AddNewProject* d = dlg.get();
        QCOMPARE(d->ui->ComboBox_tip_progect->currentText(), QStringLiteral("Поставка"));
        // The template has a preselected entry but the status does not, which forces the user to
        // choose one; the checks above refuse a project without it.
        QCOMPARE(d->ui->ComboBox_status->currentIndex(), -1);
        QCOMPARE(d->ui->ComboBox_status->count(), 2);
        QCOMPARE(d->ui->DBEdit1->text(), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(d->ui->cxButtonEditResponsible->text(), QStringLiteral("Анна Смирнова"));
        QCOMPARE(d->ui->DateEdit_start->date(), QDate::currentDate());
        QCOMPARE(d->ui->TimeEdit_end->time(), QTime(0, 0));
        QVERIFY(d->ui->GroupBoxConig->isHidden());
        QVERIFY(!d->ui->CheckBox_check_company->isHidden());
        QVERIFY(!d->ui->CheckBox_check_company->isChecked());
        QVERIFY(script.said.empty());
        testenv::grabTo(d, QStringLiteral("new_project.png"));
        // The whole window, frame included, has to fit into the usable part of the screen.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(d->frameGeometry()));
        // the responsible from the real user picker in mode 2, its "all ticked" box hidden
        testwin::answerUserPicker(QStringLiteral("Олег Ким"));
        d->ResponsibleClick();
        const QList<testwin::Record> pickers = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        QCOMPARE(pickers.size(), 1);
        QCOMPARE(pickers[0].fields.value(QStringLiteral("Mode")).toInt(), 2);
        QVERIFY(pickers[0].hidden.contains(QStringLiteral("CheckBox_check_contact")));
        QCOMPARE(d->ui->cxButtonEditResponsible->text(), QStringLiteral("Олег Ким"));
        // a long note is warned about on every change, and kept whole
        d->ui->Memo_prim->setPlainText(QString(1001, QLatin1Char('x')));
        d->ui->Memo_prim->appendPlainText(QStringLiteral("y"));
        QCOMPARE(script.texts(TMessageScript::Plain),
                 (QStringList{QStringLiteral(" STOP ! больше чем 1000 знаков .. "),
                              QStringLiteral(" STOP ! больше чем 1000 знаков .. ")}));
        QCOMPARE(d->ui->Memo_prim->toPlainText().size(), 1003);
        // the contact list needs a counterparty
        script.said.clear();
        // Closing the counterparty's query also empties the contact box, which puts the dialog in
        // the state without a counterparty.
        d->ADOQuery_COMPANY->close();
        QCOMPARE(d->ui->ComboBox_contact->count(), 0);
        d->ContactListClick();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Необходимо предварительно указать контрагента.")});
        // the responsible picked becomes the project's
        d->CompanyId = 1;
        // The status was left unset by the checks above and is required for the add below.
        choose(d->ui->ComboBox_status, 1);
        script.said.clear();
        // Reopens the counterparty closed earlier; the parameter has to be set before open().
        d->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
        d->ADOQuery_COMPANY->open();
        d->ToolButtonAddClick();
        // Manager 12 is the person chosen in the picker, not the logged-in default 10. That a row
        // exists at all also shows that the overlong note warns without blocking the add.
        QCOMPARE(scalar(QStringLiteral("SELECT ID_MANAGER_VED FROM LIST_PROJECT_COMPANY")).toInt(), 12);
        // Template 2 came from the chooser at the start and has survived all the steps since.
        QCOMPARE(scalar(QStringLiteral("SELECT ID_LIST_SPR_PROJECT FROM LIST_PROJECT_COMPANY")).toInt(), 2);
    }

    // The caller's query is open and empty beforehand. The test never reopens it, so the new row
    // can appear only if the dialog does that.
    void closeReopensTheCallersList()
    {
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql(QStringLiteral("SELECT ID_LIST_PROJECT_COMPANY FROM LIST_PROJECT_COMPANY ORDER BY 1"));
        caller.open();
        QCOMPARE(caller.recordCount(), 0);
        Tfrm_AddNewProject* d = open(1);
        // The query and the kind of caller are handed over before the add, because closing the
        // dialog is what refreshes the list.
        d->CallerProjectQuery = &caller;
        d->CallerKind = 2;
        d->ToolButtonAddClick();
        QCOMPARE(caller.recordCount(), 1);
        QCOMPARE(caller.fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), d->NewProjectId);
    }

    // Opens the dialog as a form to be configured: the bottom panel is hidden, the settings group
    // is shown, the editors are disabled and the template list is left empty.
    void designMode()
    {
        bool done = false;
        bool checked = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_AddNewProject*>(w) != nullptr; },
                                [&checked](QWidget* w) {
                                    auto* d = static_cast<Tfrm_AddNewProject*>(w);
                                    // The state is gathered into a flag because it exists only
                                    // while the dialog is open, and a QVERIFY inside the lambda
                                    // would leave just the lambda, not the test.
                                    checked = d->DesignMode && d->ui->PanelBottom->isHidden()
                                              && d->ui->GroupBoxConig->isVisible()
                                              && !d->ui->ComboBox_tip_progect->isEnabled()
                                              && !d->ui->ButtonCompanySearch->isEnabled()
                                              && !d->ui->Memo_prim->isEnabled()
                                              && d->ui->ComboBox_tip_progect->count() == 0;
                                    testenv::grabTo(d, QStringLiteral("new_project_design_mode.png"));
                                },
                                done);
        DataModule1->OpenFormInDesignMode(7, QByteArray(), true, QStringLiteral("False"));
        // Checked before the flag, to tell a dialog that never appeared from one that appeared in
        // the wrong state.
        QVERIFY(done);
        QVERIFY(checked);
        QVERIFY(script.said.empty());
    }
};

// The class is declared in a .cpp file, so its generated moc code must be included here, after the
// class; otherwise the program would not link.
QTEST_MAIN(TestNewProject)
#include "tst_newproject.moc"
