// The status lists of project steps, projects and documents over a real PostgreSQL,
// offscreen: ticking "Это финал" asks first and stores only on yes, a list without a
// final status says so after a post and cannot be closed, and the documents' list
// hands a status back in its pick mode. The project templates list: the strict order
// asked for, a template in use kept, a copy with its parts, the editor opened on the
// current template.
#include "CoreFixtures.h"
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "MessageSeam.h"
#include "StatusListHooks.h"
#include "TDataModule1.h"
#include "TFinalStatusListWindow.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_SelectPriznakDocuments.h"
#include "Tfrm_SelectTipProject.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QtTest>
#include <memory>

// Drives the status list windows and the project template list through their real grid models and
// buttons, then compares both the messages shown and the rows stored. The database is opened once,
// and init() lays down fresh rows before each test function and each data row, so cases don't
// depend on one another. Inside a case the order matters: the answer is queued in script before
// the action that asks, the recorded texts are read after it, and one window carries its state
// from stage to stage. Stored results are read back with SQL of their own, not from the grid.
class TestStatusLists : public DataModuleTestBase {
    Q_OBJECT
    // ticks or clears the final mark of the row with `name`, as the grid's check box does
    static void setFinal(TFinalStatusListWindow* list, const QString& name, bool on)
    {
        // Goes through the view's model rather than the query, so the window's own handling of a
        // tick runs, question included. QVERIFY returns only from this helper: after a failure
        // here the calling test still goes on to its next line.
        grid::TableView* v = list->cxGrid1DBTableView1;
        QVERIFY(list->ADOQuery_SELECT->locate(list->Shape().NameField, name));
        QAbstractItemModel* m = v->viewModel();
        // locate() has just moved the query to the wanted record, and recNo() reads that position.
        // The view row is asked for separately, because a record number is not assumed to be a row
        // index.
        const int row = v->rowOfRecord(list->ADOQuery_SELECT->recNo());
        const QModelIndex cell = m->index(row, v->columnByFieldName(QStringLiteral("FINAL"))->index());
        // setData has to return true even when the question is answered "no": finalMark makes this
        // call with a refusal queued and still expects this check to pass.
        QVERIFY(m->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(deals_projects::InstallStatusListWindows); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // Each table gets one row with FINAL 'False' and one with NULL, and none with 'True', so
        // every list starts without a final status. The finalMark rows tick the NULL one, which
        // covers a mark that was never set.
        exec("DELETE FROM LIST_PRIZNAK_STEP_PROGECT; DELETE FROM LIST_SPR_PRIZNAK_PROJECT; DELETE FROM PRIZNAK_DOCUMENTS;"
             "INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Начат', 'False'), ('Готов', NULL);"
             "INSERT INTO LIST_SPR_PRIZNAK_PROJECT (PRIZNAK_PROJECT, FINAL) VALUES ('Новый', 'False'), ('Сдан', NULL);"
             "INSERT INTO PRIZNAK_DOCUMENTS (PRIZNAK_DOCUMENT, FINAL) VALUES ('Выставлен', 'False'), ('Оплачен', NULL)");
    }

    void finalMark_data()
    {
        // The column names must match the QFETCH names in finalMark(), and the values below are
        // streamed in this same order. The texts are compared whole, to the last character.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("noFinalOnClose");
        QTest::newRow("step statuses")
            << "Tfrm_SelectListStatusStepsProgect" << "LIST_PRIZNAK_STEP_PROGECT" << "Готов"
            << "Список статусов этапов заказов"
            << "Установка данной отметки означает: статус является показателем того что этап [Выполнен]. Установить "
               "данную отметку?"
            << "Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной "
               "работы [ПРОЕКТОВ].";
        // The question here ends with a space after the question mark, as does the one for
        // documents, while the one for steps does not. Trimming it would break the comparison.
        QTest::newRow("project statuses")
            << "Tfrm_SelectPriznalProject" << "LIST_SPR_PRIZNAK_PROJECT" << "Сдан" << "Список признаков заказов"
            << "Установка данной отметки означает: статус является показателем того что проект [Выполнен]. Установить "
               "данную отметку? "
            << "Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной "
               "работы [ПРОЕКТОВ].";
        QTest::newRow("document statuses")
            << "Tfrm_SelectPriznakDocuments" << "PRIZNAK_DOCUMENTS" << "Оплачен" << "Список признаков документов"
            << "Установка данной отметки означает: Показатель статуса документа [Закрыт]. Установить данную отметку? "
            << "Не найден статус являющийся показателем закрытия документа, укажите данный статус во избежание не "
               "корректной работы [ДОКУМЕНТЫ].";
    }
    void finalMark()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, question);
        QFETCH(QString, noFinalOnClose);
        auto w = std::make_unique<TModalWindow>(window, true);
        // The cast gives null if the name produced no window or one of another class, and the
        // check then stops the case before the pointer is used.
        auto* list = qobject_cast<TFinalStatusListWindow*>(w->Window());
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), caption);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QCOMPARE(list->cxGrid1DBTableView1->rowCount(), 2);
        // Counts the literal 'True' only, so the seeded 'False' and NULL rows both count as not
        // final and the result starts at 0.
        const QString finals = QStringLiteral("SELECT count(*) FROM %1 WHERE FINAL = 'True'").arg(table);

        // no final status: the window stays open and says why
        list->ChoiceButton->click();
        QVERIFY(list->isVisible());
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{noFinalOnClose});
        // The comparisons take the whole list of recorded texts, so it is emptied before a stage
        // whose messages are checked. Otherwise the earlier text would be counted again.
        script.said.clear();

        // a tick asks; "no" leaves the row as it was
        script.answers = {false};
        setFinal(list, name, true);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{question});
        QCOMPARE(scalar(finals).toInt(), 0);
        // "yes" stores it
        script.said.clear();
        script.answers = {true};
        setFinal(list, name, true);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{question});
        QCOMPARE(scalar(finals).toInt(), 1);
        // The window's own count must agree with the table: one row is stored as 'True', so both
        // give 1.
        QCOMPARE(list->FinalCount(), 1);

        // clearing it asks nothing, and the list without a final status says so
        script.said.clear();
        setFinal(list, name, false);
        QCOMPARE(script.texts(TMessageScript::Question), QStringList());
        QCOMPARE(scalar(finals).toInt(), 0);
        // The expected text is taken from the window's own rules, so this checks that the message
        // appears after the post, not how it is worded.
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{list->Rules().NoFinalAfterPost});

        // with a final status the window closes
        script.answers = {true};
        setFinal(list, name, true);
        // The picture is taken before the click, since the click closes the window.
        testenv::grabTo(list, window + QStringLiteral(".png"));
        list->ChoiceButton->click();
        QVERIFY(!list->isVisible());
    }

    // Defined below the class, but still a private slot, so Qt Test runs it in its declared place,
    // between finalMark and documentStatusPicked.
    void projectTemplates();

    // "Сменить статус" of the documents page: the list picks a status
    void documentStatusPicked()
    {
        // Gives the list a final status, so the message about a missing one plays no part here.
        // The row picked below is the other one, which shows that a status need not be final to be
        // chosen.
        exec("UPDATE PRIZNAK_DOCUMENTS SET FINAL = 'True' WHERE PRIZNAK_DOCUMENT = 'Оплачен'");
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectPriznakDocuments"), true);
        auto* list = qobject_cast<Tfrm_SelectPriznakDocuments*>(w->Window());
        QVERIFY(list);
        // Set by name and before show(), so the window is already in pick mode when the button
        // caption is read.
        w->Set("ChangeStateMode", true);
        list->show();
        QCOMPARE(list->ChoiceButton->text(), QStringLiteral("Выбрать"));
        QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("PRIZNAK_DOCUMENT"), QStringLiteral("Выставлен")));
        list->ChoiceButton->click();
        QCOMPARE(list->result(), 1);
        // The seed leaves this key to the database, so the expected id is looked up by name
        // instead of being written as a number.
        QCOMPARE(list->SelectedStatusId,
                 scalar("SELECT ID_PRIZNAK_DOCUMENT FROM PRIZNAK_DOCUMENTS WHERE PRIZNAK_DOCUMENT = 'Выставлен'").toInt());
    }
};

// The stages share one window and one set of rows and build on each other: the copy is expected to
// carry the 'True' stored by the second tick, and the row count goes from 2 to 3.
void TestStatusLists::projectTemplates()
{
    // Template 1 has two steps, a task on the second only, and one parameter with one value;
    // template 2 has just a project that uses it. Explicit keys do not advance a PostgreSQL
    // sequence, so without the setval calls a copied row could be given a key already taken. After
    // setval to 100 the next step gets 101, clear of 10 and 11.
    exec("DELETE FROM LIST_SPR_PROJECT; DELETE FROM LIST_SPR_STEPS_PROGECT; DELETE FROM LIST_SPR_TASK_PROJECT;"
         "DELETE FROM LIST_SPR_PROPERTIES_PROGECT; DELETE FROM LIST_SPR_VALUES_PROPERTIES_PROGECT;"
         "DELETE FROM LIST_PROJECT_COMPANY;"
         "INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT, USE_N_PP) VALUES (1, 'Монтаж', 'False'),"
         " (2, 'Поставка', 'False');"
         "INSERT INTO LIST_SPR_STEPS_PROGECT (ID_LIST_SPR_STEPS_PROGECT, ID_LIST_SPR_PROJECT, STEPS_PROGECT, N_PP) "
         "VALUES (10, 1, 'Замер', 1), (11, 1, 'Установка', 2);"
         "INSERT INTO LIST_SPR_TASK_PROJECT (ID_LIST_SPR_PROJECT, ID_LIST_SPR_STEPS_PROGECT, N_PP, TASK_TARGET) "
         "VALUES (1, 11, 1, 'Привезти');"
         "INSERT INTO LIST_SPR_PROPERTIES_PROGECT (ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, ID_LIST_SPR_PROJECT) "
         "VALUES (20, 'Адрес', 1);"
         "INSERT INTO LIST_SPR_VALUES_PROPERTIES_PROGECT (VALUES_PROPERTIES_PROGECT, ID_LIST_PROPERTIES_PROGECT) "
         "VALUES ('Склад', 20);"
         "INSERT INTO LIST_PROJECT_COMPANY (ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (1, 2);"
         // keys given above: the rows added later get keys after them
         "SELECT setval(pg_get_serial_sequence('dbo.list_spr_project', 'id_list_spr_project'), 100);"
         "SELECT setval(pg_get_serial_sequence('dbo.list_spr_steps_progect', 'id_list_spr_steps_progect'), 100);"
         "SELECT setval(pg_get_serial_sequence('dbo.list_spr_properties_progect', 'id_list_properties_progect'), 100)");
    auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectTipProject"), true);
    auto* list = qobject_cast<Tfrm_SelectTipProject*>(w->Window());
    QVERIFY(list);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QCOMPARE(list->windowTitle(), QStringLiteral("Шаблоны процессов"));
    QCOMPARE(list->cxGrid1DBTableView1->rowCount(), 2);

    // the strict order of steps: a tick asks, "no" leaves it clear
    grid::TableView* v = list->cxGrid1DBTableView1;
    // Does for USE_N_PP what setFinal does for FINAL. A failed check leaves only the lambda, and
    // the test body continues.
    auto tick = [&](const QString& name, bool on) {
        QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("NAME_PROJECT"), name));
        QAbstractItemModel* m = v->viewModel();
        const QModelIndex cell = m->index(v->rowOfRecord(list->ADOQuery_SELECT->recNo()),
                                          v->columnByFieldName(QStringLiteral("USE_N_PP"))->index());
        QVERIFY(m->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    };
    script.answers = {false};
    tick(QStringLiteral("Монтаж"), true);
    QCOMPARE(script.texts(TMessageScript::Question).size(), 1);
    QCOMPARE(scalar("SELECT USE_N_PP FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1").toString(),
             QStringLiteral("False"));
    script.answers = {true};
    tick(QStringLiteral("Монтаж"), true);
    QCOMPARE(scalar("SELECT USE_N_PP FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = 1").toString(),
             QStringLiteral("True"));

    // a template a project is made from stays
    script.said.clear();
    QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("NAME_PROJECT"), QStringLiteral("Поставка")));
    // Works on the current record, hence the locate just before. The row in LIST_PROJECT_COMPANY
    // points at template 2, so the deletion is refused and both templates remain.
    list->DeleteClick();
    QCOMPARE(script.texts(TMessageScript::Info),
             QStringList{"Невозможно удалить шаблон, так как имеются связанные с ним проекты. Удалите проекты и "
                         "попробуйте еще раз."});
    QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_PROJECT").toInt(), 2);

    // a copy brings the steps, their tasks, the parameters and their values along
    script.said.clear();
    script.answers = {true};
    QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("NAME_PROJECT"), QStringLiteral("Монтаж")));
    list->CopyClick();
    QCOMPARE(script.texts(TMessageScript::Question), QStringList{"Хотите сделать копию шаблона данного проекта ?"});
    QCOMPARE(script.texts(TMessageScript::Plain), QStringList());
    // The third row has to appear in the window that is already open, so the list must show the
    // copy without being reopened.
    QCOMPARE(list->cxGrid1DBTableView1->rowCount(), 3);
    // The left join keeps a step without a task and prints it as '-', giving 'Замер:-' and then
    // 'Установка:Привезти'. Tasks are joined by the copied step's new key: a task still pointing
    // at step 11 would turn the second part into 'Установка:-'.
    QCOMPARE(scalar("SELECT string_agg(s.STEPS_PROGECT || ':' || coalesce(t.TASK_TARGET, '-'), ',' ORDER BY s.N_PP) "
                    "FROM LIST_SPR_PROJECT p JOIN LIST_SPR_STEPS_PROGECT s ON s.ID_LIST_SPR_PROJECT = p.ID_LIST_SPR_PROJECT "
                    "LEFT JOIN LIST_SPR_TASK_PROJECT t ON t.ID_LIST_SPR_STEPS_PROGECT = s.ID_LIST_SPR_STEPS_PROGECT "
                    "WHERE p.NAME_PROJECT = 'Монтаж (копия)' AND p.USE_N_PP = 'True'").toString(),
             QStringLiteral("Замер:-,Установка:Привезти"));
    // Inner joins, so the value shows up only if it hangs on the copied parameter's new key and
    // not on 20. There is no ORDER BY because one pair is expected; a second seeded parameter
    // would need one.
    QCOMPARE(scalar("SELECT string_agg(r.PROPERTIES_PROGECT || '=' || v.VALUES_PROPERTIES_PROGECT, ',') "
                    "FROM LIST_SPR_PROJECT p JOIN LIST_SPR_PROPERTIES_PROGECT r ON r.ID_LIST_SPR_PROJECT = p.ID_LIST_SPR_PROJECT "
                    "JOIN LIST_SPR_VALUES_PROPERTIES_PROGECT v ON v.ID_LIST_PROPERTIES_PROGECT = r.ID_LIST_PROPERTIES_PROGECT "
                    "WHERE p.NAME_PROJECT = 'Монтаж (копия)'").toString(),
             QStringLiteral("Адрес=Склад"));
    // The source template must keep both its steps, which tells a copy from a move.
    QCOMPARE(scalar("SELECT count(*) FROM LIST_SPR_STEPS_PROGECT WHERE ID_LIST_SPR_PROJECT = 1").toInt(), 2);

    // "Подробнее" hands the current template to the editor
    script.said.clear();
    testwin::reset();
    // Watching starts before DetailsClick, so the editor's opening is recorded and can be read
    // afterwards.
    testwin::watch(QStringLiteral("Tfrm_ProjectTemplate"));
    QVERIFY(list->ADOQuery_SELECT->locate(QStringLiteral("NAME_PROJECT"), QStringLiteral("Монтаж")));
    list->DetailsClick();
    QCOMPARE(script.texts(), QStringList());
    QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_ProjectTemplate")).size(), 1);
    // 1 is the key seeded for 'Монтаж', so the original was passed and not its copy of a similar
    // name. The size check above comes first because first() needs a non-empty list.
    QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_ProjectTemplate")).first().fields.value("TemplateId").toInt(), 1);
    // The list must still stand on the same record once the editor has been dealt with.
    QCOMPARE(list->ADOQuery_SELECT->fieldByName(QStringLiteral("NAME_PROJECT")).asString(), QStringLiteral("Монтаж"));
    testenv::grabTo(list, QStringLiteral("project_templates.png"));
    list->close();
}

// Supplies main() with the application object the windows need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStatusLists)
#include "tst_statuslists.moc"
