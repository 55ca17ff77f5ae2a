// The template step and task dialogs, the project history window and the project
// date window, against a real PostgreSQL as the program's restricted login,
// offscreen; each window is grabbed to PNG.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "HistoryMoments.h"
#include "MessageSeam.h"
#include "ProjectTemplateHistoryHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_AddNewStepInTemplate.h"
#include "Tfrm_AddNewTaskInTemplate.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_HistoryProject.h"
#include "Tfrm_PerenosDateEndProgect.h"
#include "Tfrm_SelectListStandartCel.h"
#include "TaskListHooks.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddNewStepInTemplate.h"
#include "ui_Tfrm_AddNewTaskInTemplate.h"
#include "ui_Tfrm_HistoryProject.h"
#include "ui_Tfrm_PerenosDateEndProgect.h"
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QtTest>
#include <memory>

// Drives dialogs by setting their widgets and calling or clicking their handlers, then compares
// the messages shown with the rows the database really holds. init builds a fresh database, points
// the global connection at it and logs in user 10, so the tests share no rows and can run in any
// order. The dialogs work through queries made by steps, tasks and projects on that connection,
// while fixtures and stored values go through the owner's own access. Messages are caught by the
// shared script and nested windows by the testwin hooks, so no test waits for a person.
class TestTemplateHistory : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Filled by init before each test. The global connection takes these settings, and exec and
    // scalar take the database name from them, so both sides look at the same database.
    ado::ConnectionSettings db;

    // Runs outside the dialogs' datasets, so an open list does not see the change until it is
    // requeried. Owner access also lets a test create a function and a trigger, as
    // moveDatesRollback does.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // Reads the stored value past the datasets under test, so a value that was set in a dataset
    // but not written cannot satisfy a check.
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // The folder comes from the environment variable, or else from the temporary directory. Images
    // are overwritten by name, so each caller needs its own file name. QVERIFY in a helper returns
    // from the helper alone: a failed save marks the test as failed, but the caller goes on.
    static void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath() + QStringLiteral("/tavrin-grabs"));
        QDir().mkpath(dir);
        w->adjustSize();
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    }

    // the editor's lists as the template editor opens them
    std::unique_ptr<ado::Query> steps()
    {
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT LIST_SPR_STEPS_PROGECT.*, MANAGERS.MANAGER_NAME FROM LIST_SPR_STEPS_PROGECT "
                                 "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_SPR_STEPS_PROGECT.ID_MANAGER "
                                 "WHERE ID_LIST_SPR_PROJECT = 5 ORDER BY ID_LIST_SPR_STEPS_PROGECT"));
        // The SELECT joins MANAGERS for the display name, so the table to write to and its key are
        // named explicitly. The query is returned open, and the tests hand its bare pointer to a
        // dialog, so the list must outlive that dialog.
        q->setUpdateTable(QStringLiteral("LIST_SPR_STEPS_PROGECT"));
        q->setKeyFields({QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")});
        q->open();
        return q;
    }
    std::unique_ptr<ado::Query> tasks()
    {
        // Step 51 is just a number here: init adds no such step, yet taskAddAndChange stores a
        // task under it. A test that uses another step number would not find its task in this
        // list.
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT LIST_SPR_TASK_PROJECT.*, MANAGERS.MANAGER_NAME FROM LIST_SPR_TASK_PROJECT "
                                 "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = LIST_SPR_TASK_PROJECT.ID_MANAGER "
                                 "WHERE ID_LIST_SPR_STEPS_PROGECT = 51 ORDER BY ID_LIST_SPR_TASK_PROJECT"));
        q->setUpdateTable(QStringLiteral("LIST_SPR_TASK_PROJECT"));
        q->setKeyFields({QStringLiteral("ID_LIST_SPR_TASK_PROJECT")});
        q->open();
        return q;
    }
    std::unique_ptr<ado::Query> projects()
    {
        // Gives projects 70 and 71 from init, in that order. The dialogs work on the current row,
        // so the tests locate the project they want before opening a window.
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT * FROM LIST_PROJECT_COMPANY ORDER BY ID_LIST_PROJECT_COMPANY"));
        q->setUpdateTable(QStringLiteral("LIST_PROJECT_COMPANY"));
        q->setKeyFields({QStringLiteral("ID_LIST_PROJECT_COMPANY")});
        q->open();
        return q;
    }
    static QStringList numbers(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // concat_ws skips nulls, so a bare null column would vanish and shift the fields after it. The
    // nullable times and manager are therefore turned into the word null. The brackets round the
    // name keep its outer blanks visible: a step with no times or manager reads 5|[  Замер
    // ]|1|2|null|null|null|True.
    QString stepRow(int id)
    {
        return scalar(QStringLiteral(
                          "SELECT concat_ws('|', ID_LIST_SPR_PROJECT, '[' || STEPS_PROGECT || ']', N_PP, DURATION, "
                          "coalesce(BEGIN_TIME::text, 'null'), coalesce(END_TIME::text, 'null'), "
                          "coalesce(ID_MANAGER::text, 'null'), USE_TASK_NPP) FROM LIST_SPR_STEPS_PROGECT "
                          "WHERE ID_LIST_SPR_STEPS_PROGECT = %1").arg(id))
            .toString();
    }
    // Works like stepRow for a task, with the same guard against skipped nulls. The goal has no
    // brackets, but the bars on both sides still show its blanks, as in 51| Позвонить |1.
    QString taskRow(int id)
    {
        return scalar(QStringLiteral(
                          "SELECT concat_ws('|', ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, TASK_TARGET, N_PP, "
                          "DURATION, coalesce(BEGIN_TIME::text, 'null'), coalesce(END_TIME::text, 'null'), "
                          "ID_VID_CONTACT, ID_LIST_STATUS_CONTACT, coalesce(ID_MANAGER::text, 'null')) "
                          "FROM LIST_SPR_TASK_PROJECT WHERE ID_LIST_SPR_TASK_PROJECT = %1").arg(id))
            .toString();
    }
    // The table name is joined to the SQL as it stands, so pass a literal. It counts the whole
    // table, which is meaningful because init starts every test from a fresh database.
    int countOf(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        testcore::createGlobalDataModule();
        frm_ConectWindow = new Tfrm_ConectWindow();
        // The window's user has to match the one the connection serves: init adds manager 10 with
        // the same name and logs the connection in as 10. If you change one, change the other too.
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentUserName = QStringLiteral("Анна");
    }
    void cleanupTestCase()
    {
        // Taken down in the reverse order of initTestCase, the window before the data module. The
        // global pointer is cleared so that nothing later reaches the deleted window.
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        db = testdb::freshDatabase();
        // The global connection still points at the previous test's database, so it is closed
        // before it gets the new settings and is opened again.
        DataModule1->ADOConnection1->close();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (10, 'Анна', 'anna', 'True'), "
             "(11, 'Борис', 'boris', 'True')");
        // the connection serves user 10, who edits every task and project
        exec("UPDATE MANAGERS SET ID_GROUP = 7 WHERE ID_MANAGER = 10;"
             "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_EDIT) VALUES (7, 2, 'True'), (7, 3, 'True')");
        // Comes after the inserts above because the login refers to manager 10, whose row, group
        // and edit rights must exist by then.
        testdb::logInAs(DataModule1->ADOConnection1, 10);
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        exec("INSERT INTO LIST_STATUS_CONTACT (ID_LIST_STATUS_CONTACT, STATUS_CONTACT) VALUES (1, 'Обычная'), "
             "(2, 'Срочная')");
        // Template 5 is the one steps() filters on and the tests pass as TemplateId. Both projects
        // below are built on it.
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (5, 'Монтаж окон')");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT) VALUES (1, 'В работе'), "
             "(2, 'Закрыт')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка')");
        // The two projects differ on purpose. Project 70 has both dates, state 1 and manager 11,
        // who is not the logged-in user, so the tests can tell the two people apart. Project 71
        // has no dates and stays without history.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
             "ID_PRIZNAK_PROJECT, ID_MANAGER_VED, DATE_START_PROJECT, DATE_FINAL_PROJECT) VALUES "
             "(70, 1, 5, 1, 11, '2026-03-01 09:30', '2026-03-20 18:00'), (71, 1, 5, 2, 10, NULL, NULL)");
    }
    void cleanup()
    {
        // Hooks and script are global, so they are removed here even when a test has stopped early
        // at a failed check. The next init sets them up again.
        testwin::reset();
        InstallMessageScript(nullptr);
    }

    // Every window of this set opens by its class name.
    void hooks()
    {
        deals_projects::InstallProjectTemplateHistoryWindows();
        for (const char* name : {"Tfrm_AddNewStepInTemplate", "Tfrm_AddNewTaskInTemplate", "Tfrm_HistoryProject",
                                 "Tfrm_PerenosDateEndProgect"}) {
            // The window is made from its name alone, and the class name is read back from the
            // created object. A name registered for the wrong class would therefore fail here, not
            // just a missing one.
            TModalWindow w(QLatin1String(name), true);
            QCOMPARE(QString::fromLatin1(w.Window()->metaObject()->className()), QLatin1String(name));
        }
    }

    // The step dialog refuses, in order, a blank name, no number and a missing, negative
    // or fractional duration, and 0 days ending before they begin; nothing is written.
    void stepRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");
        const QString name = QStringLiteral(" Поле \"Этап\" должно быть заполнено! ");
        const QString number = QStringLiteral(" Поле \"Порядковый номер\" должно быть заполнено! ");
        const QString days = QStringLiteral(" Поле \"Выполнять в течение\" должно быть заполнено! ");
        // This row breaks several rules at once and expects a single message, which pins the order
        // of the checks. The next row repeats this with a good name and no number or duration, so
        // the number has to be reported first.
        QTest::newRow("blanks only, nothing else") << "  \n " << false << "" << "" << "" << name;
        QTest::newRow("no number, no duration") << "Замер" << false << "" << "" << "" << number;
        QTest::newRow("no duration") << "Замер" << true << "" << "" << "" << days;
        QTest::newRow("negative") << "Замер" << true << "-1" << "" << "" << days;
        QTest::newRow("fractional") << "Замер" << true << "1.5" << "" << "" << days;
        // The point and the comma both have rows because the duration is entered as text, and
        // neither spelling of one and a half days may be accepted or rounded.
        QTest::newRow("fractional, comma") << "Замер" << true << "1,5" << "" << "" << days;
        // The times are one minute apart, the smallest step the fields take. taskAddAndChange
        // holds the other side of the limit in the task dialog, where 09:00 to 09:00 passes with 0
        // days.
        QTest::newRow("0 days, end before begin")
            << "Замер" << true << "0" << "10:00" << "09:59"
            << QStringLiteral("При длительности 0 дн. время завершения не может быть раньше времени начала.");
        QTest::newRow("bad time") << "Замер" << true << "1" << "25:00" << ""
                                  << QStringLiteral("Время указано неверно: ожидаются часы и минуты (ЧЧ:ММ).");
    }
    void stepRefusals()
    {
        QFETCH(QString, name);
        QFETCH(bool, number);
        QFETCH(QString, duration);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, said);
        auto list = steps();
        Tfrm_AddNewStepInTemplate w;
        w.AddMode = 1;
        w.TemplateId = 5;
        w.StepsDataSet = list.get();
        // FormShow is called directly, so the dialog fills its fields without being shown. The
        // test values must come after it, or the initial filling would replace them.
        w.FormShow();
        w.ui->cxDBMemo_Step->setPlainText(name);
        // A new step starts with a number already chosen, as stepAddAndChange shows, so the
        // missing number has to be made by clearing the choice.
        if (!number)
            w.ui->cxComboBox_NPP->setCurrentIndex(-1);
        w.ui->cxSpinEdit_Duration->setText(duration);
        w.ui->cxTimeEdit_Begin->setText(begin);
        w.ui->cxTimeEdit_End->setText(end);
        w.Button_AddNewStepInTemplateClick();
        // The whole list of messages is compared, so a second message after the first refusal
        // would fail too.
        QCOMPARE(script.texts(), QStringList{said});
        QCOMPARE(countOf(QStringLiteral("LIST_SPR_STEPS_PROGECT")), 0);
        // The refusal must not leave the caller's list in the middle of an insert or edit, since
        // the template editor goes on using the same dataset.
        QCOMPARE(list->state(), ado::DataSetState::Browse);
    }

    // Adding to an empty template offers 1 only; the name is stored as typed, empty times
    // and no responsible give nulls. The change mode offers the used numbers only, keeps
    // the key and template, and stores the chosen user and times.
    void stepAddAndChange()
    {
        // One list serves the three dialogs of this test, as in the editor. The later ones work on
        // the row that is current when they open.
        auto list = steps();
        {
            Tfrm_AddNewStepInTemplate w;
            w.AddMode = 1;
            w.TemplateId = 5;
            w.StepsDataSet = list.get();
            w.show();
            QCOMPARE(numbers(w.ui->cxComboBox_NPP), QStringList{QStringLiteral("1")});
            QCOMPARE(w.ui->cxComboBox_NPP->currentText(), QStringLiteral("1"));
            QCOMPARE(w.ui->DBEdit_Manager->placeholderText(),
                     QStringLiteral("Ответственным является ответственный за проект"));
            w.ui->cxDBMemo_Step->setPlainText(QStringLiteral("  Замер  "));
            w.ui->cxSpinEdit_Duration->setText(QStringLiteral("2"));
            w.ui->CheckBox_UseTaskNpp->setChecked(true);
            grab(&w, QStringLiteral("template_step_add.png"));
            w.Button_AddNewStepInTemplateClick();
            QVERIFY(script.texts().isEmpty());
        }
        // The table was empty before, so the highest key is that of the step just added. It is
        // kept for the checks after the change.
        const int first = scalar(QStringLiteral("SELECT max(ID_LIST_SPR_STEPS_PROGECT) FROM LIST_SPR_STEPS_PROGECT")).toInt();
        QCOMPARE(stepRow(first), QStringLiteral("5|[  Замер  ]|1|2|null|null|null|True"));
        // This second step is added behind the list's back. The list is therefore read again and
        // put back on the first step, which is the one the next dialog must change.
        exec("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, DURATION) VALUES "
             "(5, 'Монтаж', 3, 1)");
        list->requery();
        QVERIFY(list->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), first));

        // Prepared before the click on Button_SelectManager, because the picker opens inside that
        // click and the test has no chance to answer it afterwards.
        testwin::answerUserPicker(QStringLiteral("Борис"));

        Tfrm_AddNewStepInTemplate w;
        w.AddMode = 0;
        w.TemplateId = 99;   // a change never moves the step to another template
        w.StepCount = 2;
        // The numbers have a gap: 1 and 3 are in use and 2 is free. The box must offer exactly
        // these two, so an implementation that counted from 1 to StepCount would show 1 and 2 and
        // fail.
        w.UsedNumbers = {QStringLiteral("1"), QStringLiteral("3")};
        w.StepsDataSet = list.get();
        w.show();
        QCOMPARE(w.ui->Button_AddNewStepInTemplate->text(), QStringLiteral("Применить"));
        QCOMPARE(numbers(w.ui->cxComboBox_NPP), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        QCOMPARE(w.ui->cxComboBox_NPP->currentText(), QStringLiteral("1"));
        QCOMPARE(w.ui->cxDBMemo_Step->toPlainText(), QStringLiteral("  Замер  "));
        QVERIFY(w.ui->CheckBox_UseTaskNpp->isChecked());
        QCOMPARE(w.ui->cxSpinEdit_Duration->text(), QStringLiteral("2"));
        w.ui->Button_SelectManager->click();
        QCOMPARE(w.ui->DBEdit_Manager->text(), QStringLiteral("Борис"));
        const auto shown = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].hidden.contains(QStringLiteral("CheckBox_check_contact")));
        QCOMPARE(shown[0].fields.value(QStringLiteral("Mode")).toInt(), 20);
        w.ui->cxComboBox_NPP->setCurrentIndex(1);   // side by side with "Монтаж"
        w.ui->cxTimeEdit_Begin->setText(QStringLiteral("09:00"));
        w.ui->cxTimeEdit_End->setText(QStringLiteral("18:30"));
        w.ui->CheckBox_UseTaskNpp->setChecked(false);
        grab(&w, QStringLiteral("template_step_change.png"));
        w.Button_AddNewStepInTemplateClick();
        QVERIFY(script.texts().isEmpty());
        // Number 3 comes from index 1 of the box, and 11 is the key of the user picked by name.
        // The template is still 5 although the dialog was given 99, and the blanks round the name
        // have survived a second save.
        QCOMPARE(stepRow(first), QStringLiteral("5|[  Замер  ]|3|2|09:00:00|18:30:00|11|False"));
        QCOMPARE(countOf(QStringLiteral("LIST_SPR_STEPS_PROGECT")), 2);
        // the responsible cleared again stores null
        Tfrm_AddNewStepInTemplate again;
        // AddMode and TemplateId are left at their defaults, and the dialog still changes the
        // current row. The step now has number 3, so that number has to be among the used ones.
        again.UsedNumbers = {QStringLiteral("3")};
        again.StepsDataSet = list.get();
        again.show();
        QCOMPARE(again.ui->DBEdit_Manager->text(), QStringLiteral("Борис"));
        again.ui->Button_ClearManager->click();
        again.Button_AddNewStepInTemplateClick();
        QCOMPARE(stepRow(first), QStringLiteral("5|[  Замер  ]|3|2|09:00:00|18:30:00|null|False"));
    }

    // The task dialog refuses in its order: goal, number, duration, type, importance.
    void taskRefusals_data()
    {
        QTest::addColumn<QString>("goal");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("said");
        // Each row clears one more obstacle than the row before, and the fields after it stay
        // empty. The message thus shows which check comes next, not just that some check failed.
        QTest::newRow("blank goal") << " " << "" << -1 << QStringLiteral(" Поле \"Цель\" должно быть заполнено! ");
        QTest::newRow("no duration") << "Позвонить" << "" << -1
                                     << QStringLiteral(" Поле \"Выполнять в течение\" должно быть заполнено! ");
        QTest::newRow("no type") << "Позвонить" << "1" << -1 << QStringLiteral(" Поле \"Тип\" должно быть заполнено! ");
        QTest::newRow("no importance") << "Позвонить" << "1" << 0
                                       << QStringLiteral(" Поле \"Важность\" должно быть заполнено! ");
    }
    void taskRefusals()
    {
        QFETCH(QString, goal);
        QFETCH(QString, duration);
        QFETCH(int, type);
        QFETCH(QString, said);
        auto list = tasks();
        Tfrm_AddNewTaskInTemplate w;
        w.AddMode = 1;
        w.TemplateId = 5;
        w.StepTemplateId = 51;
        w.TasksDataSet = list.get();
        w.FormShow();
        // Type and importance must start unchosen, so that the user has to decide. The rows rely
        // on it: importance is not set in this test, which is what the last row is refused for.
        QCOMPARE(w.ui->cxComboBox_Type->currentIndex(), -1);
        QCOMPARE(w.ui->cxComboBox_Type->placeholderText(), QStringLiteral("*"));
        QCOMPARE(w.ui->cxComboBox_Status->currentIndex(), -1);
        w.ui->cxDBMemo_Target->setPlainText(goal);
        w.ui->cxSpinEdit_Duration->setText(duration);
        // The value is a position in the box, not a key: 0 is the first type, Звонок, and -1
        // leaves the box empty.
        w.ui->cxComboBox_Type->setCurrentIndex(type);
        w.Button_AddNewTaskInTemplateClick();
        QCOMPARE(script.texts(), QStringList{said});
        QCOMPARE(countOf(QStringLiteral("LIST_SPR_TASK_PROJECT")), 0);
    }

    // A new task gets its template and step; "Стандартная цель" fills the goal through
    // the goals window; a change keeps the step and template.
    void taskAddAndChange()
    {
        auto list = tasks();
        exec(QStringLiteral("INSERT INTO LIST_STANDART_CEL (STANDART_CEL) VALUES ('Отправить счёт'), "
                            "('Согласовать замер')"));
        // the real goals list: the goal picked with "Выбрать"
        tasks::InstallReferenceListWindows();
        // The goals window opens inside the click on the link, so its part is played by this
        // callback, registered beforehand. The TargetMemo property carries the memo of the calling
        // dialog, and the choice is checked there after the click. A failed QVERIFY returns from
        // the callback alone.
        testwin::watch(QStringLiteral("Tfrm_SelectListStandartCel"), [](QDialog* g) {
            auto* goals = qobject_cast<Tfrm_SelectListStandartCel*>(g);
            QVERIFY(goals);
            QVERIFY(qobject_cast<QPlainTextEdit*>(goals->property("TargetMemo").value<QObject*>()));
            QVERIFY(goals->ADOQuery_SELECT->locate(QStringLiteral("STANDART_CEL"), QStringLiteral("Согласовать замер")));
            QVERIFY(goals->ChoiceButton && goals->ChoiceButton->isEnabled());
            goals->ChoiceButton->click();
        });
        {
            Tfrm_AddNewTaskInTemplate w;
            w.AddMode = 1;
            w.TemplateId = 5;
            w.StepTemplateId = 51;
            w.TaskCount = 0;
            w.TasksDataSet = list.get();
            w.show();
            QCOMPARE(numbers(w.ui->cxComboBox_NPP), QStringList{QStringLiteral("1")});
            QCOMPARE(numbers(w.ui->cxComboBox_Type), (QStringList{QStringLiteral("Звонок"), QStringLiteral("Встреча")}));
            w.ui->LinkStandardGoal->click();
            QCOMPARE(w.ui->cxDBMemo_Target->toPlainText(), QStringLiteral("Согласовать замер"));
            w.ui->cxSpinEdit_Duration->setText(QStringLiteral("0"));
            w.ui->cxTimeEdit_Begin->setText(QStringLiteral("09:00"));
            w.ui->cxTimeEdit_End->setText(QStringLiteral("09:00"));   // equal times pass with 0 days
            // Positions and keys differ by one here: index 1 is Встреча with key 2, and index 1 of
            // the importance box is Срочная, also with key 2. The stored row below must hold the
            // keys, 2|2.
            w.ui->cxComboBox_Type->setCurrentIndex(1);
            w.ui->cxComboBox_Status->setCurrentIndex(1);
            grab(&w, QStringLiteral("template_task_add.png"));
            w.Button_AddNewTaskInTemplateClick();
            QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('\n')));
        }
        const int id = scalar(QStringLiteral("SELECT max(ID_LIST_SPR_TASK_PROJECT) FROM LIST_SPR_TASK_PROJECT")).toInt();
        QCOMPARE(taskRow(id), QStringLiteral("5|51|Согласовать замер|1|0|09:00:00|09:00:00|2|2|null"));
        list->requery();
        QVERIFY(list->locate(QStringLiteral("ID_LIST_SPR_TASK_PROJECT"), id));

        Tfrm_AddNewTaskInTemplate w;
        w.AddMode = 0;
        // Template 6 and step 52 are deliberately wrong for this task. The row must keep 5 and 51,
        // because these two values matter when adding and not when changing.
        w.TemplateId = 6;
        w.StepTemplateId = 52;
        w.UsedNumbers = {QStringLiteral("1")};
        w.TasksDataSet = list.get();
        w.show();
        QCOMPARE(w.ui->cxComboBox_Type->currentText(), QStringLiteral("Встреча"));
        QCOMPARE(w.ui->cxComboBox_Status->currentText(), QStringLiteral("Срочная"));
        QCOMPARE(w.ui->cxTimeEdit_Begin->text(), QStringLiteral("09:00"));
        w.ui->cxDBMemo_Target->setPlainText(QStringLiteral(" Позвонить "));
        w.ui->cxTimeEdit_Begin->clear();
        w.ui->cxComboBox_Type->setCurrentIndex(0);
        w.Button_AddNewTaskInTemplateClick();
        // Only the edited parts differ from the row above: the goal with its blanks, the cleared
        // begin time as null and type 1. The end time 09:00 stays although the begin time is gone,
        // so one time without the other is accepted.
        QCOMPARE(taskRow(id), QStringLiteral("5|51| Позвонить |1|0|null|09:00:00|1|2|null"));

        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectListStandartCel")).size(), 1);
        // without the goals window the user reads why
        testwin::reset();
        // Without the hook the window name can no longer be opened. The check for exactly one
        // message also shows that the change above was saved without any message.
        RemoveWindowHook(QStringLiteral("Tfrm_SelectListStandartCel"));
        w.LinkStandardGoalClick();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts()[0].startsWith(QStringLiteral("Ошибка вызова окна  Tfrm_SelectListStandartCel")));
    }

    // "Перенести": equal moments pass and one minute earlier is refused; the row gets the
    // new moments and one history row with the action text, byte for byte.
    void moveDates_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("moved");
        // One base moment gives both sides of the limit: 10:15 to 10:15 is moved, while an end of
        // 10:14 on the same day is refused. The comparison thus has to use date and time together.
        const QDateTime at(QDate(2026, 3, 3), QTime(10, 15));
        QTest::newRow("equal moments") << at << at << true;
        QTest::newRow("end a minute earlier") << at << at.addSecs(-60) << false;
        QTest::newRow("later end") << at << QDateTime(QDate(2026, 4, 1), QTime(17, 0)) << true;
    }
    void moveDates()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, moved);
        auto list = projects();
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 70));
        Tfrm_PerenosDateEndProgect w;
        // The window reads its starting values from the current row of this query, so the project
        // must be located first. The values it shows are checked before any is replaced.
        w.CallerProjectQuery = list.get();
        w.show();
        QCOMPARE(w.ui->cxDateEdit_Start->date(), QDate(2026, 3, 1));
        QCOMPARE(w.ui->cxTimeEdit_Start->time(), QTime(9, 30));
        QCOMPARE(w.ui->cxDateEdit_End->date(), QDate(2026, 3, 20));
        if (moved)
            grab(&w, QStringLiteral("project_dates.png"));
        w.ui->cxDateEdit_Start->setDate(start.date());
        w.ui->cxTimeEdit_Start->setTime(start.time());
        w.ui->cxDateEdit_End->setDate(end.date());
        w.ui->cxTimeEdit_End->setTime(end.time());
        w.Button_PerenosClick();
        const QString stored = scalar("SELECT DATE_START_PROJECT || '/' || DATE_FINAL_PROJECT FROM LIST_PROJECT_COMPANY "
                                      "WHERE ID_LIST_PROJECT_COMPANY = 70").toString();
        if (!moved) {
            QCOMPARE(script.texts(TMessageScript::Plain),
                     QStringList{QStringLiteral("Время начала проекта не может быть больше времени его окончания")});
            QCOMPARE(stored, QStringLiteral("2026-03-01 09:30:00/2026-03-20 18:00:00"));
            QCOMPARE(countOf(QStringLiteral("LIST_HISTORY_PROJECT_COMPANY")), 0);
            QVERIFY(w.isVisible());
            return;
        }
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('\n')));
        QVERIFY(!w.isVisible());
        // The zeros in the format are literal text: the editors are set to whole minutes, so the
        // stored seconds are expected to be 00.
        QCOMPARE(stored, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")) + QLatin1Char('/')
                             + end.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")));
        // The single letters e and c are Latin, set inside Russian words and kept apart so that
        // the mix stays visible. The uneven blanks before the colons also belong to the expected
        // text. The old moments appear as dates alone and the new ones with their time, for
        // example 01.03.2026 на: 03.03.2026 10:15:00.
        const QString text = QStringLiteral("Изменены даты про") + QLatin1Char('e') + QStringLiteral("кта. Начало ")
            + QLatin1Char('c') + QStringLiteral(" даты: 01.03.2026 на: ") + start.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
            + QStringLiteral(" Завершение ") + QLatin1Char('c') + QStringLiteral(" даты: 20.03.2026 на : ")
            + end.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        // The tail 1|10|8 stands for the project's state, the user who moved the dates and the
        // length of the time text, HH:mm:ss. The user is the logged-in 10, not the project's
        // manager 11.
        QCOMPARE(scalar("SELECT RUN_NAME_CHANCH || '|' || ID_PRIZNAK_PROJECT || '|' || ID_MANAGER || '|' || "
                        "length(TIME_CHENCH_PRIZNAK) FROM LIST_HISTORY_PROJECT_COMPANY").toString(),
                 text + QStringLiteral("|1|10|8"));
        // Checks that the shared text helpers pad to two digits: 7:05:09 becomes 07:05:09, which
        // keeps the length of 8 checked above.
        QCOMPARE(HistoryDateText(QDate(2026, 3, 1)) + QLatin1Char(' ') + HistoryTimeText(QTime(7, 5, 9)),
                 QStringLiteral("01.03.2026 07:05:09"));
    }

    // A failing history row takes the new dates back with it: the stored row is as it
    // was, the caller's row is read again, the user reads why and the window stays.
    void moveDatesRollback()
    {
        // The trigger makes the second of the two writes fail after the dates have been accepted,
        // which can show whether both share one transaction. It lives in this test's database, so
        // nothing has to be dropped afterwards.
        exec("CREATE FUNCTION dbo.REFUSE_HISTORY() RETURNS trigger LANGUAGE plpgsql AS "
             "$$ BEGIN RAISE EXCEPTION 'история недоступна'; END $$");
        exec("CREATE TRIGGER REFUSE_HISTORY BEFORE INSERT ON dbo.LIST_HISTORY_PROJECT_COMPANY "
             "FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_HISTORY()");
        auto list = projects();
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 70));
        Tfrm_PerenosDateEndProgect w;
        w.CallerProjectQuery = list.get();
        w.show();
        w.ui->cxDateEdit_End->setDate(QDate(2026, 5, 1));
        w.Button_PerenosClick();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts()[0].startsWith(QStringLiteral("Не удалось изменить дату завершения ")));
        QVERIFY(script.texts()[0].contains(QStringLiteral("история недоступна")));
        QVERIFY(w.isVisible());
        QCOMPARE(scalar("SELECT DATE_FINAL_PROJECT::text FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 70")
                     .toString(),
                 QStringLiteral("2026-03-20 18:00:00"));
        // The caller keeps using this list, so it must be out of edit mode, still on project 70,
        // and show the old end date and not the rejected 1 May.
        QCOMPARE(list->state(), ado::DataSetState::Browse);
        QCOMPARE(list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 70);
        QCOMPARE(list->fieldByName(QStringLiteral("DATE_FINAL_PROJECT")).value().toDateTime(),
                 QDateTime(QDate(2026, 3, 20), QTime(18, 0)));
    }

    // The history of the master's current project in time order, the focused row's
    // action below, the count in the footer; a project without rows says so.
    void history()
    {
        // Keys, insert order and time order all differ, so the right result cannot come about by
        // chance. By date and then time the keys run 2 (5 March, 11:00), 3 (5 March, 12:00), 1 (7
        // March).
        exec("INSERT INTO LIST_HISTORY_PROJECT_COMPANY (ID_LIST_HISTORY_PROJECT, ID_LIST_PROJECT_COMPANY, "
             "DATE_CHENCH_PRIZNAK, TIME_CHENCH_PRIZNAK, ID_PRIZNAK_PROJECT, ID_MANAGER, RUN_NAME_CHANCH) VALUES "
             "(3, 70, '2026-03-05', '12:00:00', 2, 11, 'Изменен заголовок'), "
             "(1, 70, '2026-03-07', '08:00:00', 1, 10, 'Позже'), "
             "(2, 70, '2026-03-05', '11:00:00', 1, 10, 'Раньше')");
        // The list and its data source are declared before the windows, which hold bare pointers
        // to them, and so they are destroyed last.
        auto list = projects();
        ado::DataSource source(list.get());
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 70));
        {
            Tfrm_HistoryProject w;
            w.MasterDataSource = &source;
            // as the projects page opens it: the header follows the list
            list->addDetail(w.ADOQuery_select_project, {QStringLiteral("ID_LIST_PROJECT_COMPANY")});
            w.show();
            QCOMPARE(w.windowTitle(), QStringLiteral("История проекта"));
            QCOMPARE(w.ui->DBText_Company->text(), QStringLiteral("ООО Ромашка"));
            QCOMPARE(w.ui->DBText_Project->text(), QStringLiteral("Монтаж окон"));
            QCOMPARE(w.ui->DBText_Manager->text(), QStringLiteral("Борис"));
            QList<int> keys;
            // Reads the rows without moving the current one: right after it the memo still shows
            // the first row's action, and next() then leads to the second.
            w.ADOQuery_HISTORY->forEachRow([&](int row) {
                keys << w.ADOQuery_HISTORY->value(row, w.ADOQuery_HISTORY->fieldIndex(QStringLiteral("ID_LIST_HISTORY_PROJECT"))).toInt();
            });
            QCOMPARE(keys, (QList<int>{2, 3, 1}));
            QCOMPARE(w.ui->cxDBMemo_Action->toPlainText(), QStringLiteral("Раньше"));
            w.ADOQuery_HISTORY->next();
            QCOMPARE(w.ui->cxDBMemo_Action->toPlainText(), QStringLiteral("Изменен заголовок"));
            QVERIFY(w.Label_empty->isHidden());
            QCOMPARE(w.cxGrid1DBTableView1->rowCount(), 3);
            grab(&w, QStringLiteral("project_history.png"));
            // the list moves to a project without history
            QVERIFY(list->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 71));
            QVERIFY(!w.Label_empty->isHidden());
            QCOMPARE(w.Label_empty->text(), QStringLiteral("<Нет истории>"));
            QCOMPARE(w.ui->cxDBMemo_Action->toPlainText(), QString());
        }
        // opened on its own, only the master given
        Tfrm_HistoryProject w;
        // The list still stands on project 71 and no detail link is added, so the window has to
        // find the project from the master alone and report the missing history.
        w.MasterDataSource = &source;
        w.show();
        QVERIFY(!w.Label_empty->isHidden());
        grab(&w, QStringLiteral("project_history_empty.png"));
    }
};

// Supplies main with the application object the widgets need and runs the private slots as tests.
// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestTemplateHistory)
#include "tst_templatehistory.moc"
