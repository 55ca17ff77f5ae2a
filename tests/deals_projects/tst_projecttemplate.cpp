// The project template editor over a real PostgreSQL, offscreen: opening with and
// without parameters and steps, the caption after a rename, the order numbers handed to
// the step and task dialogs, the row checks whoever posts, page changes stopped by a
// refused row, steps kept while they have tasks, the responsible placeholders and their
// clearing, the standard goal; the database's own rules for deleting templates and
// parameters; and the templates list: a copy equal to its original, a usage check that
// fails keeping the template, "Добавить" opening the editor, the list without the right.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MessageSeam.h"
#include "ProjectTemplateHistoryHooks.h"
#include "StatusListHooks.h"
#include "TaskListHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AddNewStepInTemplate.h"
#include "Tfrm_ProjectTemplate.h"
#include "Tfrm_SelectListStandartCel.h"
#include "Tfrm_SelectTipProject.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddNewStepInTemplate.h"
#include "ui_Tfrm_ProjectTemplate.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>
#include <memory>

// Drives Tfrm_ProjectTemplate and Tfrm_SelectTipProject through their click methods and query
// objects, then checks each outcome both in the window and with a query of its own against the
// database. initTestCase opens the one connection the windows share, and init refills the template
// tables, so a test may rely on the rows of fill but not on those of another test. Questions and
// messages go through script, whose answers must be set before the click that asks. Windows opened
// by a click are recorded by testwin, so a watch must be set before that click and the records
// read after it.
class TestProjectTemplate : public QObject {
    Q_OBJECT
    TMessageScript script;
    ado::ConnectionSettings db;
    // Keys of an existing task kind, importance and user, which fill writes into step 11 and task
    // 30. They stay 0 until initTestCase has read them, so fill must not run earlier.
    int kind = 0, importance = 0, manager = 0;

    // Works by database name as the owner, apart from the connection the windows use. One string
    // may hold several statements separated by semicolons, as fill does.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // Reads past the window's datasets, so an edit that is still pending in a window does not show
    // up here. The tests use that to tell "shown" from "stored".
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // template 1 "Монтаж": parameter 20 "Адрес" with the value "Склад"; steps 10 "Замер" (N_PP 1)
    // and 11 "Установка" (N_PP 2, a responsible user) with the task 30 of step 11.
    // Template 2 "Пустой" has nothing.
    void fill()
    {
        // Rows go children first: projects before the templates they hold, tasks before steps,
        // values before parameters. The inserts name their keys, which does not advance
        // PostgreSQL's sequences, so setval moves them to 100. The next generated key is then 101
        // and cannot collide with 1, 2, 10, 11, 20 or 30. The arguments fill %1 with the user, %2
        // with the kind and %3 with the importance.
        exec(QStringLiteral(
                 "DELETE FROM LIST_PROJECT_COMPANY; DELETE FROM LIST_SPR_TASK_PROJECT; DELETE FROM LIST_SPR_STEPS_PROGECT;"
                 "DELETE FROM LIST_SPR_VALUES_PROPERTIES_PROGECT; DELETE FROM LIST_SPR_PROPERTIES_PROGECT;"
                 "DELETE FROM LIST_SPR_PROJECT;"
                 "INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT, USE_N_PP) VALUES (1, 'Монтаж', 'False'),"
                 " (2, 'Пустой', NULL);"
                 "INSERT INTO LIST_SPR_PROPERTIES_PROGECT (ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, ID_LIST_SPR_PROJECT)"
                 " VALUES (20, 'Адрес', 1);"
                 "INSERT INTO LIST_SPR_VALUES_PROPERTIES_PROGECT (VALUES_PROPERTIES_PROGECT, ID_LIST_PROPERTIES_PROGECT)"
                 " VALUES ('Склад', 20);"
                 "INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_STEPS_PROGECT, ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP,"
                 " DURATION, ID_MANAGER, USE_TASK_NPP) VALUES (10, 1, 'Замер', 1, 2, NULL, 'False'),"
                 " (11, 1, 'Установка', 2, 3, %1, 'True');"
                 "INSERT INTO LIST_SPR_TASK_PROJECT (ID_LIST_SPR_TASK_PROJECT, ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT,"
                 " N_PP, DURATION, ID_VID_CONTACT, ID_LIST_STATUS_CONTACT, TASK_TARGET, ID_MANAGER)"
                 " VALUES (30, 1, 11, 1, 1, %2, %3, 'Привезти', NULL);"
                 "SELECT setval(pg_get_serial_sequence('dbo.list_spr_project', 'id_list_spr_project'), 100);"
                 "SELECT setval(pg_get_serial_sequence('dbo.list_spr_steps_progect', 'id_list_spr_steps_progect'), 100);"
                 "SELECT setval(pg_get_serial_sequence('dbo.list_spr_task_project', 'id_list_spr_task_project'), 100);"
                 "SELECT setval(pg_get_serial_sequence('dbo.list_spr_properties_progect', 'id_list_properties_progect'), 100)")
                 .arg(manager)
                 .arg(kind)
                 .arg(importance));
    }

    // Sets TemplateId before show, so the window already knows its template when it appears. The
    // caller owns the window and must check for null before using it.
    std::unique_ptr<Tfrm_ProjectTemplate> open(int templateId)
    {
        auto w = std::make_unique<Tfrm_ProjectTemplate>();
        w->TemplateId = templateId;
        w->show();
        // A window that is not exposed in time is reported as null, because QVERIFY contains a
        // plain return and does not compile in a function that returns a value. The callers run
        // QVERIFY on the result instead.
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests close their windows one after another; without this, closing the last one
        // would ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        // Has to come before the first use of DataModule1, whose ADOConnection1 is set up and
        // opened next.
        testcore::createGlobalDataModule();
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        deals_projects::InstallStatusListWindows();
        deals_projects::InstallProjectTemplateHistoryWindows();
        tasks::InstallReferenceListWindows();
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (501, 'Петров', 'True');"
             "INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (501, 'Звонок');"
             "INSERT INTO LIST_STATUS_CONTACT (ID_LIST_STATUS_CONTACT, STATUS_CONTACT) VALUES (501, 'Срочно')");
        // Takes the lowest key present rather than 501, so rows that a fresh database may already
        // hold serve as well. If there are none, min returns the 501 inserted above.
        kind = scalar("SELECT min(ID_VID_CONTACT) FROM VID_CONTACT").toInt();
        importance = scalar("SELECT min(ID_LIST_STATUS_CONTACT) FROM LIST_STATUS_CONTACT").toInt();
        manager = scalar("SELECT min(ID_MANAGER) FROM MANAGERS").toInt();
        // min over an empty table is null and toInt makes that 0, so this stops the run before
        // fill writes a key that does not exist.
        QVERIFY(kind > 0 && importance > 0 && manager > 0);
    }
    void cleanupTestCase()
    {
        // The connection is reached through DataModule1, so it is closed while the module still
        // exists.
        DataModule1->ADOConnection1->close();
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Qt Test calls init before each data row too, not just once per test function, so every
        // row of a data-driven test gets fresh messages, window records and tables.
        testcore::beginScriptedTest(script);
        testwin::reset();
        // templatesList switches this right off and leaves it so; setting it here keeps the order
        // of the tests free.
        DataModule1->GeneralRights.UseSpr = true;
        fill();
    }

    void opening_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("values");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("tasks");
        // The tasks column is 0 although the template has a task: the editor opens on the first
        // step, "Замер", while task 30 belongs to "Установка". The single value is "Склад" of the
        // parameter "Адрес".
        QTest::newRow("parameters and steps") << 1 << "Адрес" << 1 << "Замер" << 0;
        QTest::newRow("nothing yet") << 2 << "" << 0 << "" << 0;
    }
    void opening()
    {
        QFETCH(int, templateId);
        QFETCH(QString, property);
        QFETCH(int, values);
        QFETCH(QString, step);
        QFETCH(int, tasks);
        auto w = open(templateId);
        QVERIFY(w);
        QCOMPARE(w->CurrentPage(), 0);
        QVERIFY(w->ui->cxPageControl1->tabBar()->isHidden());
        // isHidden tells whether the button itself was hidden, regardless of its parents. The
        // first page has nowhere to go back to and is not the last, so "next" alone is offered.
        QVERIFY(w->ui->ButtonBack->isHidden() && w->ui->ButtonDone->isHidden() && !w->ui->ButtonNext->isHidden());
        QCOMPARE(w->cxDBTextEditName->placeholderText(), QStringLiteral("*"));
        QCOMPARE(w->ui->cxLookupComboBoxProperty->currentText(), property);
        QCOMPARE(w->ui->cxLookupComboBoxStep->currentText(), step);
        // A query that is not open counts as no rows, so the empty template passes whether the
        // editor leaves the detail query closed or opens it on nothing.
        QCOMPARE(w->ADOQuery_SPR_VALUES_PROPERTIES->active() ? w->ADOQuery_SPR_VALUES_PROPERTIES->recordCount() : 0,
                 values);
        QCOMPARE(w->ADOQuery_SPR_TASKS_PROGECT->active() ? w->ADOQuery_SPR_TASKS_PROGECT->recordCount() : 0, tasks);
        // without a parameter or a step the adds only say why; with a step the real task
        // dialog opens (closed unused)
        script.said.clear();
        // Set before the clicks because the dialog opens inside AddTaskClick, and its record is
        // read as soon as that call returns.
        testwin::watch(QStringLiteral("Tfrm_AddNewTaskInTemplate"));
        w->AddValueClick();
        w->AddTaskClick();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_AddNewTaskInTemplate")).size(), step.isEmpty() ? 0 : 1);
        // Template 2 lacks both a parameter and a step, so both refusals arrive, in the order of
        // the two clicks: first the one for the value, then the one for the task.
        if (property.isEmpty())
            QCOMPARE(script.texts(TMessageScript::Plain),
                     (QStringList{"Выберите параметр, чтобы добавить его возможные значения. Добавить новый параметр "
                                  "можно на предыдущем шаге. ",
                                  "Выберите этап, чтобы добавить для него задачу. Добавить новый этап можно на "
                                  "предыдущем шаге. "}));
        w->CancelClick();
    }

    void captionAndPages()
    {
        auto w = open(1);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Шаблон проeкта \"Монтаж\""));
        // typed into the name box
        w->cxDBTextEditName->setText(QStringLiteral("Монтаж и наладка"));
        // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand
        // to stand for the user's input.
        Q_EMIT w->cxDBTextEditName->textEdited(w->cxDBTextEditName->text());
        // Leaving the page posts the name: right after this call the caption, the stored row and
        // the page number have all moved on.
        w->NextClick();
        QCOMPARE(w->windowTitle(), QStringLiteral("Шаблон проeкта \"Монтаж и наладка\""));
        QCOMPARE(scalar("SELECT NAME_PROJECT FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1").toString(),
                 QStringLiteral("Монтаж и наладка"));
        QCOMPARE(w->CurrentPage(), 1);
        QVERIFY(!w->ui->ButtonBack->isHidden());
        // a parameter added is stamped with the template
        w->AddPropertyClick();
        // Two rows are "Адрес" and the new one, which is already stored with its template key
        // while its name is still to be typed.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_PROPERTIES_PROGECT WHERE ID_LIST_SPR_PROJECT = 1").toInt(), 2);
        // its name typed in the cell's editor; Enter stores it
        auto* cellEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The add must leave the new row's name cell open with the keyboard focus in it. Otherwise
        // the focus widget is no QLineEdit, the cast gives null and the test stops here.
        QVERIFY(cellEditor);
        cellEditor->setText(QStringLiteral("Цвет"));
        QTest::keyClick(cellEditor, Qt::Key_Return);
        // Lets the events that follow Enter run before the state of the dataset is read.
        QTest::qWait(50);
        QCOMPARE(w->ADOQuery_SPR_PROPERTIES->state(), ado::DataSetState::Browse);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_PROPERTIES_PROGECT WHERE PROPERTIES_PROGECT = 'Цвет'").toInt(), 1);
        // Puts the row back into edit with an unchanged name, so that the next page change meets a
        // pending edit. The row must come out of it still tied to template 1.
        w->ADOQuery_SPR_PROPERTIES->edit();
        w->ADOQuery_SPR_PROPERTIES->fieldByName(QStringLiteral("PROPERTIES_PROGECT")).setValue(QStringLiteral("Цвет"));
        // Indexed by page number. The picture of page 0 is taken last, once the four steps back
        // have returned there.
        const char* pages[] = {"template_name.png", "template_parameters.png", "template_values.png",
                               "template_steps.png", "template_tasks.png"};
        testenv::grabTo(w.get(), QString::fromLatin1(pages[1]));
        w->NextClick();
        QCOMPARE(scalar("SELECT ID_LIST_SPR_PROJECT FROM LIST_SPR_PROPERTIES_PROGECT WHERE PROPERTIES_PROGECT = 'Цвет'")
                     .toInt(),
                 1);
        // a value row is stored at once, empty, under the chosen parameter
        w->AddValueClick();
        // "Склад" and the new empty value. Counting under key 20 also shows that "Адрес" is the
        // chosen parameter although "Цвет" now exists beside it.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_VALUES_PROPERTIES_PROGECT WHERE ID_LIST_PROPERTIES_PROGECT = 20")
                     .toInt(),
                 2);
        testenv::grabTo(w.get(), QString::fromLatin1(pages[2]));
        w->NextClick();
        testenv::grabTo(w.get(), QString::fromLatin1(pages[3]));
        w->NextClick();
        QCOMPARE(w->CurrentPage(), 4);
        QVERIFY(w->ui->ButtonNext->isHidden() && !w->ui->ButtonDone->isHidden());
        // Index 1 is the second step, "Установка", the one with a task. StepChosen is called
        // directly afterwards so that the tasks are read for it.
        w->ui->cxLookupComboBoxStep->setCurrentIndex(1);
        w->StepChosen();
        QCOMPARE(w->ADOQuery_SPR_TASKS_PROGECT->recordCount(), 1);
        testenv::grabTo(w.get(), QString::fromLatin1(pages[4]));
        w->BackClick();
        w->BackClick();
        w->BackClick();
        w->BackClick();
        QCOMPARE(w->CurrentPage(), 0);
        testenv::grabTo(w.get(), QString::fromLatin1(pages[0]));
        w->CancelClick();
    }

    void orderNumbers_data()
    {
        QTest::addColumn<QString>("numbers");   // N_PP of the steps, "-" for null
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("highest");
        QTest::newRow("no steps") << "" << QStringList{} << 0;
        // A number used twice is offered once, and the highest is the highest number, not the
        // count of steps: three steps here, but 2.
        QTest::newRow("1, 2, 2") << "1,2,2" << QStringList{"1", "2"} << 2;
        // A step without a number adds nothing to the offer, and the numbers come sorted whatever
        // the order of the steps: 3, null, 1 gives 1 and 3.
        QTest::newRow("3, null, 1") << "3,-,1" << QStringList{"1", "3"} << 3;
    }
    void orderNumbers()
    {
        QFETCH(QString, numbers);
        QFETCH(QStringList, offered);
        QFETCH(int, highest);
        // The steps of fill would mix with those of the data row. Tasks go first because they hang
        // on the steps.
        exec("DELETE FROM LIST_SPR_TASK_PROJECT; DELETE FROM LIST_SPR_STEPS_PROGECT");
        int n = 0;
        // SkipEmptyParts matters for the "no steps" row: splitting an empty string would otherwise
        // give one empty part and an INSERT without a number. The counter n just makes the names
        // differ: "Этап 1", "Этап 2" and so on.
        for (const QString& number : numbers.split(QLatin1Char(','), Qt::SkipEmptyParts))
            exec(QStringLiteral("INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP, DURATION) "
                                "VALUES (1, 'Этап %1', %2, 1)")
                     .arg(++n)
                     .arg(number == QLatin1String("-") ? QStringLiteral("NULL") : number));
        // the real step dialog, read as it is shown and closed unused
        testwin::watch(QStringLiteral("Tfrm_AddNewStepInTemplate"));
        auto w = open(1);
        QVERIFY(w);
        w->AddStepClick();
        QList<testwin::Record> opened = testwin::recordsOf(QStringLiteral("Tfrm_AddNewStepInTemplate"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].fields.value("NewMode").toInt(), 1);
        QCOMPARE(opened[0].fields.value("TemplateId").toInt(), 1);
        QCOMPARE(opened[0].fields.value("HighestOrderNumber").toInt(), highest);
        QCOMPARE(opened[0].fields.value("OrderNumbers").toStringList(), offered);
        // The dialog gets the very dataset of the editor, not a copy, so it works on the rows the
        // editor shows.
        QCOMPARE(opened[0].fields.value("StepsDataSet").value<QObject*>(), w->ADOQuery_SPR_STEPS_PROGECT);

        // the real dialog offers those numbers and proposes the next one
        Tfrm_AddNewStepInTemplate add;
        add.AddMode = 1;
        add.StepsDataSet = w->ADOQuery_SPR_STEPS_PROGECT;
        // Fills the dialog by hand the way AddStepClick is expected to, and before show, since the
        // list of numbers is read right after it.
        w->CollectStepOrderNumbers(add.UsedNumbers, add.StepCount);
        add.show();
        QStringList items;
        for (int i = 0; i < add.ui->cxComboBox_NPP->count(); ++i)
            items << add.ui->cxComboBox_NPP->itemText(i);
        // The offer is the used numbers plus one new number at the end. For 1, 2, 2 that is 1, 2,
        // 3 with 3 preselected; without steps it is just 1.
        QCOMPARE(items, offered + QStringList{QString::number(highest + 1)});
        QCOMPARE(add.ui->cxComboBox_NPP->currentText(), QString::number(highest + 1));
        add.close();
        // editing preselects the row's own number
        if (!numbers.isEmpty()) {
            // The check compares with the N_PP of whichever row comes last, so it does not depend
            // on how the steps are sorted.
            w->ADOQuery_SPR_STEPS_PROGECT->last();
            Tfrm_AddNewStepInTemplate change;
            // 0 changes the current row of the dataset, 1 adds a new one.
            change.AddMode = 0;
            change.StepsDataSet = w->ADOQuery_SPR_STEPS_PROGECT;
            w->CollectStepOrderNumbers(change.UsedNumbers, change.StepCount);
            change.show();
            QCOMPARE(change.ui->cxComboBox_NPP->currentText(),
                     w->ADOQuery_SPR_STEPS_PROGECT->fieldByName(QStringLiteral("N_PP")).asString());
            change.close();
        }
        w->CancelClick();
    }

    void rowChecks_data()
    {
        QTest::addColumn<bool>("step");
        QTest::addColumn<QStringList>("emptied");   // fields set to null (or blanks, or -1 for "neg:")
        QTest::addColumn<QString>("message");
        // The order of the fields in each list is the order in which the checks are expected to
        // run: name, number, duration for a step; goal, number, days, kind, importance for a task.
        const QString step = QStringLiteral("STEPS_PROGECT"), npp = QStringLiteral("N_PP"),
                      days = QStringLiteral("DURATION"), goal = QStringLiteral("TASK_TARGET"),
                      kind = QStringLiteral("ID_VID_CONTACT"), imp = QStringLiteral("ID_LIST_STATUS_CONTACT");
        // each case breaks its field and every later one: only the first is said
        QTest::newRow("step name blank") << true << QStringList{step, npp, days}
                                         << " Поле \"Этап выполнения\" должно быть заполнено! ";
        QTest::newRow("step number") << true << QStringList{npp, days} << " Поле \"№ П.П.\" должно быть заполнено! ";
        QTest::newRow("step duration") << true << QStringList{days}
                                       << " Поле \"Продолжительность(дней)\" должно быть заполнено! ";
        // A negative duration is refused with the same message as a missing one. The "neg:" prefix
        // is a mark for rowChecks and no part of the field name.
        QTest::newRow("step duration negative") << true << QStringList{"neg:" + days}
                                                << " Поле \"Продолжительность(дней)\" должно быть заполнено! ";
        QTest::newRow("task goal blank") << false << QStringList{goal, npp, days, kind, imp}
                                         << " Поле \"Цель\" должно быть заполнено! ";
        QTest::newRow("task number") << false << QStringList{npp, days, kind, imp}
                                     << " Поле \"№ П.П.\" должно быть заполнено! ";
        QTest::newRow("task number negative") << false << QStringList{"neg:" + npp}
                                              << " Поле \"№ П.П.\" должно быть заполнено! ";
        // Days, kind and importance are all missing here, yet one message is expected, the one for
        // the days. DURATION is "Кол-во дней" for a task but "Продолжительность(дней)" for a step.
        QTest::newRow("task days") << false << QStringList{days, kind, imp}
                                   << " Поле \"Кол-во дней\" должно быть заполнено! ";
        QTest::newRow("task kind") << false << QStringList{kind, imp} << " Поле \"Тип\" должно быть заполнено! ";
        QTest::newRow("task importance") << false << QStringList{imp} << " Поле \"Важность\" должно быть заполнено! ";
    }
    void rowChecks()
    {
        QFETCH(bool, step);
        QFETCH(QStringList, emptied);
        QFETCH(QString, message);
        auto w = open(1);
        QVERIFY(w);
        // Chooses "Установка" so that the task query holds task 30; the step opened by default has
        // no tasks, and the locate below would fail.
        w->ui->cxLookupComboBoxStep->setCurrentIndex(1);
        w->StepChosen();
        ado::Query* rows = step ? w->ADOQuery_SPR_STEPS_PROGECT : w->ADOQuery_SPR_TASKS_PROGECT;
        const QString table = step ? QStringLiteral("LIST_SPR_STEPS_PROGECT") : QStringLiteral("LIST_SPR_TASK_PROJECT");
        const QString key = step ? QStringLiteral("ID_LIST_SPR_STEPS_PROGECT = 11")
                                 : QStringLiteral("ID_LIST_SPR_TASK_PROJECT = 30");
        // Casting the whole row to text puts every column into one string, so comparing it before
        // and after catches a change in any column, not just in the emptied ones.
        const QString stored = QStringLiteral("SELECT row(t.*)::text FROM %1 t WHERE %2").arg(table, key);
        const QString before = scalar(stored).toString();
        QVERIFY(rows->locate(step ? QStringLiteral("ID_LIST_SPR_STEPS_PROGECT") : QStringLiteral("ID_LIST_SPR_TASK_PROJECT"),
                             step ? 11 : 30));
        rows->edit();
        // Three ways to break a field: mid(4) cuts off "neg:" and the rest gets -1; the two text
        // fields get blanks with a line break, which must count as empty; the others get a null
        // QVariant of type int.
        for (const QString& f : emptied) {
            if (f.startsWith(QLatin1String("neg:")))
                rows->fieldByName(f.mid(4)).setValue(-1);
            else if (f == QLatin1String("STEPS_PROGECT") || f == QLatin1String("TASK_TARGET"))
                rows->fieldByName(f).setValue(QStringLiteral("  \n "));
            else
                rows->fieldByName(f).setValue(QVariant(QMetaType(QMetaType::Int)));
        }
        // as the page change posts: refused, said once, the row as stored
        QVERIFY(!w->PostPendingEdits());
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(rows->state(), ado::DataSetState::Browse);
        QCOMPARE(scalar(stored).toString(), before);
        // The row in memory must be restored as well as the stored one. In the rows that emptied
        // N_PP, a value here shows that the refused edit was dropped.
        QCOMPARE(rows->fieldByName(QStringLiteral("N_PP")).isNull(), false);
        // the next attempt proceeds
        QVERIFY(w->PostPendingEdits());
        // a new row refused disappears
        script.said.clear();
        const int count = rows->recordCount();
        rows->insert();
        // Posted on the dataset itself rather than through PostPendingEdits, so the check has to
        // sit on the dataset's own post. The new row is blank, and one message is expected for it,
        // not one for each missing field.
        rows->post();
        QCOMPARE(script.texts().size(), 1);
        QCOMPARE(rows->recordCount(), count);
        w->CancelClick();
    }

    void refusedPageChange()
    {
        auto w = open(1);
        QVERIFY(w);
        // Three steps lead from page 0 to page 3, the steps of the template.
        for (int i = 0; i < 3; ++i)
            w->NextClick();
        QCOMPARE(w->CurrentPage(), 3);
        ado::Query* steps = w->ADOQuery_SPR_STEPS_PROGECT;
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 10));
        // a duration cleared in the grid, the cell left pending
        grid::TableView* v = w->cxGridStepsView;
        QAbstractItemModel* m = v->viewModel();
        // The model is addressed by view row and column position, so the record number and the
        // field name are translated first; a sorted or filtered view may place a record in another
        // row.
        const QModelIndex cell = m->index(v->rowOfRecord(steps->recNo()),
                                          v->columnByFieldName(QStringLiteral("DURATION"))->index());
        // Writing through the view's model is what a cell editor does: the dataset goes into edit,
        // and nothing is posted yet.
        QVERIFY(m->setData(cell, QVariant(), Qt::EditRole));
        QCOMPARE(steps->state(), ado::DataSetState::Edit);
        w->NextClick();
        QCOMPARE(script.texts(), QStringList{" Поле \"Продолжительность(дней)\" должно быть заполнено! "});
        QCOMPARE(w->CurrentPage(), 3);
        // The refusal has put back the stored 2. That is why the next attempt below gets through
        // and the count of messages stays at one.
        QCOMPARE(steps->fieldByName(QStringLiteral("DURATION")).asInteger(), 2);
        w->NextClick();
        QCOMPARE(w->CurrentPage(), 4);
        QCOMPARE(script.texts().size(), 1);

        // "Отмена" drops only the edit not yet posted
        w->BackClick();
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 10));
        QVERIFY(m->setData(m->index(v->rowOfRecord(steps->recNo()), v->columnByFieldName(QStringLiteral("N_PP"))->index()),
                           5, Qt::EditRole));
        // Posts the 5; the 7 written next stays pending. After "Отмена" the database must hold 5:
        // a 1 would mean that the posted change was undone too, a 7 that the pending one was
        // stored.
        steps->post();
        QVERIFY(m->setData(m->index(v->rowOfRecord(steps->recNo()), v->columnByFieldName(QStringLiteral("N_PP"))->index()),
                           7, Qt::EditRole));
        w->CancelClick();
        QCOMPARE(scalar("SELECT N_PP FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_STEPS_PROGECT = 10").toInt(), 5);
    }

    // The parts build on one another in a single window: step 11 cannot go while it has task 30,
    // its responsible is cleared and picked again, the task gets a goal, and at the end the task
    // and then the step are deleted. Moving a part changes what the later ones find.
    void stepsAndResponsibles()
    {
        auto w = open(1);
        QVERIFY(w);
        ado::Query* steps = w->ADOQuery_SPR_STEPS_PROGECT;
        // a step with tasks stays
        script.answers = {true, true, true};
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 11));
        w->DeleteStepClick();
        // Comparing the full list of messages also shows that no question came first: the refusal
        // is given before the user is asked to confirm.
        QCOMPARE(script.texts(), QStringList{" В этапе есть задачи. Удалите все задачи этапи и поробуйте еще раз. "});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_STEPS_PROGECT = 11").toInt(), 1);

        // placeholders for no responsible; the named one otherwise
        grid::TableView* sv = w->cxGridStepsView;
        grid::Column* responsible = sv->columnByFieldName(QStringLiteral("MANAGER_NAME"));
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 10));
        // displayText gives what the grid shows, not what is stored: ID_MANAGER of step 10 is
        // null, and the placeholder exists in the view alone.
        QCOMPARE(sv->displayText(steps->recNo(), responsible), QStringLiteral("Ответственным является ответственный за проeкт"));
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 11));
        QCOMPARE(sv->displayText(steps->recNo(), responsible),
                 scalar(QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = %1").arg(manager)).toString());
        // cleared: stored as null at once
        w->ClearStepManagerClick();
        QVERIFY(scalar("SELECT ID_MANAGER FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_STEPS_PROGECT = 11").isNull());
        QCOMPARE(sv->displayText(steps->recNo(), responsible), QStringLiteral("Ответственным является ответственный за проeкт"));

        // picked in the real user picker, which stores the responsible and reads the caller's rows again
        testwin::answerUserPicker(
            scalar(QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = %1").arg(manager)).toString());
        w->PickStepManagerClick();
        QList<testwin::Record> opened = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        QCOMPARE(opened.size(), 1);
        // The mode tells the picker what to store the user on: 6 goes with the step's key in
        // StepTemplateId, 5 further down with the task's key in TaskTemplateId.
        QCOMPARE(opened[0].fields.value("Mode").toInt(), 6);
        QCOMPARE(opened[0].fields.value("StepTemplateId").toInt(), 11);
        QVERIFY(opened[0].hidden.contains(QStringLiteral("CheckBox_check_contact")));
        // The picker makes the editor read its steps again, which could move the cursor to the
        // first row; the step worked on must stay the current one.
        QCOMPARE(steps->fieldByName(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")).asInteger(), 11);
        QCOMPARE(scalar("SELECT ID_MANAGER FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_STEPS_PROGECT = 11").toInt(),
                 manager);

        // the task's responsible: mode 5 with the task's key; the step's placeholder when none
        w->ui->cxLookupComboBoxStep->setCurrentIndex(w->ui->cxLookupComboBoxStep->findData(11));
        w->StepChosen();
        grid::TableView* tv = w->cxGridTasksView;
        QCOMPARE(tv->displayText(0, tv->columnByFieldName(QStringLiteral("MANAGER_NAME"))),
                 QStringLiteral("Ответственным является ответственный за этап"));
        w->PickTaskManagerClick();
        opened = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        // Records add up until testwin::reset, so the step's picker is still the first and the
        // task's is the second.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].fields.value("Mode").toInt(), 5);
        QCOMPARE(opened[1].fields.value("TaskTemplateId").toInt(), 30);

        // a standard goal lands in the task's goal and waits there, in edit, for the post
        exec("INSERT INTO LIST_STANDART_CEL (STANDART_CEL) VALUES ('Позвонить'), ('Собрать')");
        QObject* taskRows = w->ADOQuery_SPR_TASKS_PROGECT;
        // The callback runs while the dialog is open inside PickTaskGoalClick, so it has to make
        // the choice itself. A QVERIFY that fails in here returns from the callback only; the
        // checks after the click still run.
        testwin::watch(QStringLiteral("Tfrm_SelectListStandartCel"), [taskRows](QDialog* p) {
            auto* goals = qobject_cast<Tfrm_SelectListStandartCel*>(p);
            QVERIFY(goals);
            QCOMPARE(goals->property("TargetFieldDataSet").value<QObject*>(), taskRows);
            QVERIFY(goals->ADOQuery_SELECT->locate(QStringLiteral("STANDART_CEL"), QStringLiteral("Собрать")));
            QVERIFY(goals->ChoiceButton && goals->ChoiceButton->isEnabled());
            goals->ChoiceButton->click();
        });
        w->PickTaskGoalClick();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectListStandartCel")).size(), 1);
        // From here to the post the two sides differ on purpose: the grid shows "Собрать" while
        // the database still has "Привезти". PostPendingEdits then brings them together.
        QCOMPARE(w->ADOQuery_SPR_TASKS_PROGECT->state(), ado::DataSetState::Edit);
        QCOMPARE(tv->displayText(0, tv->columnByFieldName(QStringLiteral("TASK_TARGET"))), QStringLiteral("Собрать"));
        QCOMPARE(scalar("SELECT TASK_TARGET FROM LIST_SPR_TASK_PROJECT WHERE ID_LIST_SPR_TASK_PROJECT = 30").toString(),
                 QStringLiteral("Привезти"));
        QVERIFY(w->PostPendingEdits());
        QCOMPARE(scalar("SELECT TASK_TARGET FROM LIST_SPR_TASK_PROJECT WHERE ID_LIST_SPR_TASK_PROJECT = 30").toString(),
                 QStringLiteral("Собрать"));
        // "Показать больше" swaps the one-line goal for the multi-line one, and back
        auto goalColumns = [tv] {
            QStringList shown;
            // Both goal columns are bound to TASK_TARGET, so the editor kind tells them apart.
            // Collecting a list rather than one value also catches both being visible at once, or
            // neither.
            for (int i = 0; i < tv->columnCount(); ++i)
                if (tv->column(i)->fieldName() == QLatin1String("TASK_TARGET") && tv->column(i)->visible())
                    shown << (tv->column(i)->editorKind() == grid::EditorKind::Memo ? "memo" : "line");
            return shown;
        };
        QCOMPARE(goalColumns(), QStringList{"line"});
        w->MoreTasksClick();
        QCOMPARE(goalColumns(), QStringList{"memo"});
        w->MoreTasksClick();
        QCOMPARE(goalColumns(), QStringList{"line"});

        // the task removed, the step goes too
        script.said.clear();
        // This and the step's delete below each ask once, taking their answers from the list set
        // at the start of the test; hence two equal questions.
        w->DeleteTaskClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_TASK_PROJECT WHERE ID_LIST_SPR_STEPS_PROGECT = 11").toInt(), 0);
        QVERIFY(steps->locate(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 11));
        w->DeleteStepClick();
        QCOMPARE(script.texts(TMessageScript::Question), (QStringList{"Удалить запись ?", "Удалить запись ?"}));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_STEPS_PROGECT = 11").toInt(), 0);
        // findData gives -1 for a missing key: the step has left the box on the tasks page too,
        // not just the grid.
        QCOMPARE(w->ui->cxLookupComboBoxStep->findData(11), -1);
        w->CancelClick();
    }

    // the database's rules: a parameter takes its values along, a template all its parts;
    // a template a project uses is kept, whoever deletes it
    void deletesInTheDatabase()
    {
        // Uses the program's own connection with plain SQL and no window, so what is refused or
        // deleted along here is the work of the database alone.
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("DELETE FROM LIST_SPR_PROPERTIES_PROGECT WHERE ID_LIST_PROPERTIES_PROGECT = 20"));
        q.execSql();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_VALUES_PROPERTIES_PROGECT").toInt(), 0);

        // a project being saved by another user holds its template: a delete meanwhile
        // waits for it (here: gives up waiting) and then sees the project
        {
            // The wait needs two sessions: the insert stays uncommitted on this second connection
            // while q tries the delete on the first.
            ado::Connection other;
            other.setSettings(db);
            other.open();
            ado::Transaction saving(other);
            ado::Query insert(&other);
            insert.setSql(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (1, 1)"));
            insert.execSql();
            // Without a limit the delete would wait for a commit that comes later on this same
            // thread, and the test would hang.
            q.setSql(QStringLiteral("SET lock_timeout = '300ms'"));
            q.execSql();
            q.setSql(QStringLiteral("DELETE FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1"));
            QVERIFY_THROWS_EXCEPTION(ado::Error, q.execSql());
            // Once committed, the project is visible to the other session, so the next delete
            // fails because of the project and no longer because of the lock.
            saving.commit();
        }
        // 0 means no limit in PostgreSQL. The setting belongs to the session, which the later
        // tests share, so it must not stay at 300 ms.
        q.setSql(QStringLiteral("SET lock_timeout = 0"));
        q.execSql();
        q.setSql(QStringLiteral("DELETE FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1"));
        try {
            q.execSql();
            QFAIL("a used template was deleted");
        } catch (const ado::Error& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral(
                "Невозможно удалить шаблон, так как имеются связанные с ним проекты. Удалите проекты и попробуйте еще раз.")));
        }
        // The refused delete must leave the parts alone as well: steps 10 and 11 are both still
        // there.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_PROJECT = 1").toInt(), 2);

        // With the project gone the delete may pass. Parameter 20 was deleted at the start of the
        // test, so 21 and its value are added to give the template parameters and values to take
        // along.
        exec("DELETE FROM LIST_PROJECT_COMPANY;"
             "INSERT INTO LIST_SPR_PROPERTIES_PROGECT (ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, ID_LIST_SPR_PROJECT)"
             " VALUES (21, 'Цвет', 1);"
             "INSERT INTO LIST_SPR_VALUES_PROPERTIES_PROGECT (VALUES_PROPERTIES_PROGECT, ID_LIST_PROPERTIES_PROGECT)"
             " VALUES ('Белый', 21)");
        // q still holds the delete of template 1 set before the refused attempt, now run again.
        q.execSql();
        // Adds the template itself, if it is still there, to the rows of four tables whose parent
        // is missing. Counts cannot be negative, so a sum of 0 means that each part is 0.
        QCOMPARE(scalar("SELECT (SELECT count(*) FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1)"
                        " + (SELECT count(*) FROM LIST_SPR_PROPERTIES_PROGECT p WHERE NOT EXISTS (SELECT 1 FROM"
                        "   LIST_SPR_PROJECT t WHERE t.ID_LIST_SPR_PROJECT = p.ID_LIST_SPR_PROJECT))"
                        " + (SELECT count(*) FROM LIST_SPR_VALUES_PROPERTIES_PROGECT v WHERE NOT EXISTS (SELECT 1 FROM"
                        "   LIST_SPR_PROPERTIES_PROGECT p WHERE p.ID_LIST_PROPERTIES_PROGECT = v.ID_LIST_PROPERTIES_PROGECT))"
                        " + (SELECT count(*) FROM LIST_SPR_STEPS_PROGECT s WHERE NOT EXISTS (SELECT 1 FROM"
                        "   LIST_SPR_PROJECT t WHERE t.ID_LIST_SPR_PROJECT = s.ID_LIST_SPR_PROJECT))"
                        " + (SELECT count(*) FROM LIST_SPR_TASK_PROJECT k WHERE NOT EXISTS (SELECT 1 FROM"
                        "   LIST_SPR_STEPS_PROGECT s WHERE s.ID_LIST_SPR_STEPS_PROGECT = k.ID_LIST_SPR_STEPS_PROGECT))")
                     .toInt(),
                 0);
    }

    // the list: a copy equals its original keys aside; "Добавить" opens the editor on a
    // stored row; without the right the list is read-only and its filter still works
    void templatesList()
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectTipProject"), true);
        auto* list = qobject_cast<Tfrm_SelectTipProject*>(w->Window());
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // Copying asks once; the answer has to be in place before the click.
        script.answers = {true};
        QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("ID_LIST_SPR_PROJECT"), 1));
        list->CopyClick();
        // Builds one comparable text for a template and leaves out its name and keys. For template
        // 1 it begins with False|Адрес=Склад|Замер:1:2. The last item compares the task's template
        // key with that of its step, so a copied task still pointing at the original gives false
        // where the original gives true.
        const QString shape = QStringLiteral(
            "SELECT (SELECT USE_N_PP FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = %1)"
            " || '|' || (SELECT string_agg(PROPERTIES_PROGECT || '=' || coalesce(v.VALUES_PROPERTIES_PROGECT, ''), ','"
            "   ORDER BY PROPERTIES_PROGECT, v.VALUES_PROPERTIES_PROGECT) FROM LIST_SPR_PROPERTIES_PROGECT p LEFT JOIN"
            "   LIST_SPR_VALUES_PROPERTIES_PROGECT v USING (ID_LIST_PROPERTIES_PROGECT) WHERE p.ID_LIST_SPR_PROJECT = %1)"
            " || '|' || (SELECT string_agg(concat_ws(':', s.STEPS_PROGECT, s.N_PP, s.DURATION, s.BEGIN_TIME, s.END_TIME,"
            "   s.ID_MANAGER, s.USE_TASK_NPP, k.N_PP, k.ID_VID_CONTACT, k.ID_LIST_STATUS_CONTACT, k.DURATION,"
            "   k.ID_MANAGER, k.TASK_TARGET, k.ID_LIST_SPR_PROJECT = s.ID_LIST_SPR_PROJECT), ',' ORDER BY s.N_PP, k.N_PP)"
            "   FROM LIST_SPR_STEPS_PROGECT s LEFT JOIN LIST_SPR_TASK_PROJECT k USING (ID_LIST_SPR_STEPS_PROGECT)"
            "   WHERE s.ID_LIST_SPR_PROJECT = %1)");
        // The copy is the newest row and has the highest key, as generated keys start above those
        // of fill. Anything up to 2 would mean that no row was added.
        const int copy = scalar("SELECT max(ID_LIST_SPR_PROJECT) FROM LIST_SPR_PROJECT").toInt();
        QVERIFY(copy > 2);
        QCOMPARE(scalar(shape.arg(copy)).toString(), scalar(shape.arg(1)).toString());
        // Joining with || gives null as soon as one part is null, and two nulls would compare as
        // equal empty strings. Finding the task's goal in the text shows that real content was
        // compared.
        QVERIFY(scalar(shape.arg(1)).toString().contains(QStringLiteral("Привезти")));

        // a usage check that cannot be read keeps the template, and says why
        script.said.clear();
        script.answers = {true};
        // Makes the usage check fail with an SQL error. An answer of yes is ready, so if the list
        // took the error for "not used" and asked, the template would be deleted and the count
        // below would be 0.
        list->ADOQueryCheckRemove->setSql(QStringLiteral("SELECT no_such_column FROM LIST_PROJECT_COMPANY"));
        QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("ID_LIST_SPR_PROJECT"), copy));
        list->DeleteClick();
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList());
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = %1").arg(copy))
                     .toInt(),
                 1);

        // "Добавить": stored with strict order off, then handed to the real editor
        testwin::watch(QStringLiteral("Tfrm_ProjectTemplate"));
        list->dxBarButton1->click();
        QList<testwin::Record> opened = testwin::recordsOf(QStringLiteral("Tfrm_ProjectTemplate"));
        QCOMPARE(opened.size(), 1);
        // The key passed to the editor has to lead to a stored row. Its name is still empty, which
        // leaves nothing before the slash in the text compared below.
        const int added = opened[0].fields.value("TemplateId").toInt();
        QCOMPARE(scalar(QStringLiteral("SELECT coalesce(NAME_PROJECT, '') || '/' || USE_N_PP FROM LIST_SPR_PROJECT "
                                       "WHERE ID_LIST_SPR_PROJECT = %1").arg(added)).toString(),
                 QStringLiteral("/False"));
        list->close();
        w.reset();

        // without the right: nothing changes the list, the filter and "Обновить" still work
        DataModule1->GeneralRights.UseSpr = false;
        // The window is built anew after the right was taken away, and list is fetched from it
        // again, since the old pointer went with the old window.
        w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectTipProject"), true);
        list = qobject_cast<Tfrm_SelectTipProject*>(w->Window());
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        for (QAbstractButton* b : {list->dxBarButton1, list->dxBarButtonDetails, list->dxBarButtonCopy, list->dxBarButton3})
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        QVERIFY(list->dxBarButton4->isEnabled());
        QVERIFY(!list->cxGrid1DBTableView1->editing());
        const int rows = list->cxGrid1DBTableView1->rowCount();
        // A part of the name is enough for the filter: "Пуст" leaves just "Пустой".
        list->cxGrid1DBTableView1->setFilterRowText(list->cxGrid1DBTableView1->columnByFieldName(QStringLiteral("NAME_PROJECT")),
                                                    QStringLiteral("Пуст"));
        QCOMPARE(list->cxGrid1DBTableView1->rowCount(), 1);
        // An empty text lifts the filter, so that the count after "Обновить" can be compared with
        // the full one.
        list->cxGrid1DBTableView1->setFilterRowText(list->cxGrid1DBTableView1->columnByFieldName(QStringLiteral("NAME_PROJECT")),
                                                    QString());
        list->dxBarButton4->click();
        QCOMPARE(list->cxGrid1DBTableView1->rowCount(), rows);
        // Drops the record of the editor opened by "Добавить" above, so the 0 expected below
        // speaks for the next two clicks alone.
        testwin::reset();
        // click() does nothing on a disabled button, as with a real mouse click. The final count
        // of templates confirms that no row was stored.
        list->dxBarButton1->click();
        list->dxBarButtonDetails->click();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_ProjectTemplate")).size(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_PROJECT").toInt(), rows);
        list->close();
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TestProjectTemplate)
#include "tst_projecttemplate.moc"
