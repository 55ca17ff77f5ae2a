// The step completion rules against a real PostgreSQL: the strict order (refusal,
// the state put back, other edits and the stamp kept; a failing check refuses too),
// the close-tasks question of a step and of a project, and who is told when a step of
// the numbers 1, 2, 2, 3 finishes.
#include "Checkprojectstep.h"
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include <QtTest>

class TestStepRules : public QObject {
    Q_OBJECT
    TMessageScript script;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // the messages sent, "recipient: text", oldest first
    QStringList messages()
    {
        QStringList out;
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT ID_MANAGER, TEXT_MESSAGE FROM LIST_NOTEPAD_TXT ORDER BY ID_NOTEPAD_TXT"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("ID_MANAGER")).asString() + QStringLiteral(": ")
                       + q.fieldByName(QStringLiteral("TEXT_MESSAGE")).asString();
        return out;
    }

    // the step row of the rules, in edit state with the new state and note
    std::unique_ptr<ado::Query> stepRow(int StepId)
    {
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT * FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = :ID"));
        q->paramByName(QStringLiteral("ID")).setValue(StepId);
        q->setUpdateTable(QStringLiteral("LIST_STEPS_PROGECT_COMPANY"));
        q->setKeyFields({QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")});
        q->open();
        return q;
    }

    // finishes the step through the rule and posts it; the row's stored state after
    int finish(int StepId, bool Strict, const QString& Note = QString())
    {
        auto q = stepRow(StepId);
        q->edit();
        q->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(2);
        if (!Note.isEmpty())
            q->fieldByName(QStringLiteral("STEPS_PROGECT")).setValue(Note);
        CheckStepStatusChange(*q, false, QStringLiteral("Монтаж"), 12, {}, Strict ? QVariant(QStringLiteral("True"))
                                                                                   : QVariant());
        q->post();
        return scalar(QStringLiteral("SELECT coalesce(ID_LIST_PRIZNAK_STEP_PROGECT, 0) FROM LIST_STEPS_PROGECT_COMPANY "
                                     "WHERE ID_LIST_STEP_PROGECT_COMPANY = %1").arg(StepId)).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testcore::createGlobalDataModule();
        frm_ConectWindow = new Tfrm_ConectWindow();
        frm_ConectWindow->CurrentUserId = 10;
        frm_ConectWindow->CurrentUserName = QStringLiteral("Анна");
    }
    void cleanupTestCase()
    {
        delete frm_ConectWindow;
        frm_ConectWindow = nullptr;
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->close();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (10, 'Анна', 'anna', 'True'), "
             "(11, 'Борис', 'boris', 'True'), (12, 'Вера', 'vera', 'True'), (13, 'Глеб', 'gleb', 'True'), "
             "(14, 'Дина', 'dina', 'True')");
        // the user edits every task and project
        exec("UPDATE MANAGERS SET ID_GROUP = 7 WHERE ID_MANAGER = 10;"
             "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_EDIT) VALUES (7, 2, 'True'), (7, 3, 'True')");
        // notices are stored in the name of the user the connection serves
        testdb::logInAs(DataModule1->ADOConnection1, 10);
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, FINAL) VALUES (1, 'False'), "
             "(2, 'True'), (3, 'True')");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY) VALUES (70, 1)");
        // steps numbered 1, 2, 2, 3 and one without a number
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, N_PP, "
             "STEPS_PROGECT, ID_LIST_PRIZNAK_STEP_PROGECT, ID_MANAGER) VALUES (1, 70, 1, 'Замер', 1, 10), "
             "(2, 70, 2, 'Заказ', 1, 11), (3, 70, 2, 'Оплата', NULL, 13), (4, 70, 3, 'Сборка', 1, 14)");
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // Strict order: a later step is refused while an earlier one is open; the state goes
    // back, the other edit and the stamp are stored; nobody is told.
    void strictRefusal()
    {
        QCOMPARE(finish(4, true, QStringLiteral("Сборка мебели")), 1);
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Вы не можете завершить этот этап, не завершив предыдущий")});
        QCOMPARE(scalar("SELECT STEPS_PROGECT || '/' || MANAGER_NAME_CHANCH_VALUE FROM LIST_STEPS_PROGECT_COMPANY "
                        "WHERE ID_LIST_STEP_PROGECT_COMPANY = 4").toString(),
                 QStringLiteral("Сборка мебели/Анна"));
        QVERIFY(messages().isEmpty());
    }

    // A step without a number counts as 0: nothing blocks it.
    void nullNumber()
    {
        exec("UPDATE LIST_STEPS_PROGECT_COMPANY SET N_PP = NULL WHERE ID_LIST_STEP_PROGECT_COMPANY = 4");
        QCOMPARE(finish(4, true), 2);
        QVERIFY(script.texts(TMessageScript::Info).isEmpty());
    }

    // The order check that fails says so (the rule refuses on it) instead of "none open".
    void failingCheckRefuses()
    {
        exec("ALTER TABLE LIST_PRIZNAK_STEP_PROGECT RENAME COLUMN FINAL TO FINAL_GONE");
        QString error;
        QVERIFY(!HasUnfinishedEarlierSteps(70, 2, &error));
        QVERIFY(!error.isEmpty());
        exec("ALTER TABLE LIST_PRIZNAK_STEP_PROGECT RENAME COLUMN FINAL_GONE TO FINAL");
    }

    // Strict order, steps 1, 2, 2, 3: who is told as each finishes.
    void strictMessages()
    {
        const QString project = QStringLiteral("12: Вы являетесь ответственным за проeкт №70, наименование: Монтаж. "
                                               "В этом проeкте завершился этап №%1, наименование:%2.");
        const QString next = QStringLiteral("%1: Завершился предыдущий этап. Проeкт №70, наименование: Монтаж.");
        QCOMPARE(finish(1, true), 2);
        QCOMPARE(messages(), (QStringList{next.arg(11), next.arg(13), project.arg(1).arg(QStringLiteral("Замер"))}));
        exec("DELETE FROM LIST_NOTEPAD_TXT");
        QCOMPARE(finish(2, true), 2);
        QCOMPARE(messages(), QStringList{project.arg(2).arg(QStringLiteral("Заказ"))});
        exec("DELETE FROM LIST_NOTEPAD_TXT");
        QCOMPARE(finish(3, true), 2);
        QCOMPARE(messages(), (QStringList{next.arg(14), project.arg(2).arg(QStringLiteral("Оплата"))}));
    }

    // Without strict order every other open step's responsible is told; open tasks are
    // offered for closing, and yes closes them with the step's key and name.
    void closeQuestion()
    {
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_STEP_PROGECT_COMPANY, "
             "ID_PRIZNAK_CONTACT) VALUES (501, 1, 4, 1), (502, 1, 4, NULL)");
        script.answers = {true};
        QCOMPARE(finish(4, false), 2);
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Вы хотите закрыть ВСЕ задачи этого этапа?")});
        QCOMPARE(scalar("SELECT string_agg(ID_CONTACT || ':' || coalesce(ID_PRIZNAK_CONTACT, 0) || ':' || "
                        "coalesce(REZULTAT_CONTACT, ''), '|' ORDER BY ID_CONTACT) FROM LIST_CONTACT_COMPANY")
                     .toString(),
                 QStringLiteral("501:2:задача закрыта в момент закрытия этапа № 4 \"Сборка\"|502:0:"));
        QCOMPARE(messages().size(), 4);   // 10, 11, 13 and the project's responsible
    }

    // The project rule: only from a non-final to a final state, and only with open tasks.
    void projectTasks_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("open");
        QTest::newRow("open to closed, yes") << 1 << 2 << true << true << 0;
        QTest::newRow("open to closed, no") << 1 << 2 << false << true << 1;
        QTest::newRow("closed to closed") << 2 << 3 << true << false << 1;
        QTest::newRow("open to open") << 1 << 4 << true << false << 1;
        QTest::newRow("none to closed") << 0 << 2 << true << true << 0;
    }
    void projectTasks()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(int, open);
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True'), (3, 'Отменен', 'True'), (4, 'Пауза', NULL)");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_PRIZNAK_CONTACT) "
             "VALUES (601, 1, 70, 1), (602, 1, 70, 2)");
        script.answers = {answer};
        OfferCloseProjectTasks(70, from, to);
        const QStringList question{QStringLiteral("Вы хотите закрыть ВСЕ задачи этого проекта? \n Задачи будут "
                                                  "закрыты текущим временем с результатом \"проект закрыт досрочно\".")};
        QCOMPARE(script.texts(TMessageScript::Question), asked ? question : QStringList{});
        QCOMPARE(scalar("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_PRIZNAK_CONTACT <> 2").toInt(), open);
    }
};

QTEST_MAIN(TestStepRules)
#include "tst_steprules.moc"
