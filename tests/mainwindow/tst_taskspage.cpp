// The tasks page against a real PostgreSQL, logged in as the program's restricted login:
// the rules every task list runs around a save (on the page's list and on a card-like
// list of the task table), the list of the period and filter, the scheduler as its
// view, and the page's commands on the current task.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "ProgramHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SetProjectStepFinalState.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/PreparedReport.h"
#include "report/Report.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_SetProjectStepFinalState.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString StepBlocked = QStringLiteral(
    "Вы не можете завершить эту задачу, т.к. она принадлежит к к этапу проекта ID:%1, у которого есть невыполненные "
    "задачи перед текущей.");
const QString NoStepStatus = QStringLiteral("Не был выбран статус этапа. Этап не закрыт.");

// States 1 open, 2 done (final), 3 cancelled (final), 4 in progress. Counterparty 1 and 3
// are the user's own, 2 belongs to user 11 (the user may not edit its tasks).
const char* const Baseline = R"SQL(
DELETE FROM LIST_CONTACT_COMPANY;
DELETE FROM LIST_STEPS_PROGECT_COMPANY;
DELETE FROM LIST_PROJECT_COMPANY;
DELETE FROM LIST_IMAGES_CONTACT;
DELETE FROM LIST_HISTORY_NOTEPAD;
DELETE FROM LIST_NOTEPAD_TXT;
DELETE FROM LIST_PRIZNAK_STEP_PROGECT;
DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT > 2;
INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL, COLOR_SCHLURER) VALUES
 (1, 'Открыта', 0, 255), (2, 'Выполнена', 1, 65280), (3, 'Отменена', 1, 0), (4, 'В работе', NULL, 16711680) ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET DISCRIPTION_PRIZNAK_CONTACT = EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL = EXCLUDED.IS_FINAL, COLOR_SCHLURER = EXCLUDED.COLOR_SCHLURER;
INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) VALUES
 (1, 'В работе', 'False'), (2, 'Завершен', 'True');
INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (5, 'Внедрение')
 ON CONFLICT (ID_LIST_SPR_PROJECT) DO NOTHING;
INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT) VALUES (70, 1, 5);
INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, STEPS_PROGECT, N_PP,
 ID_LIST_PRIZNAK_STEP_PROGECT) VALUES (80, 70, 'Монтаж', 3, 1), (81, 70, 'Сдача', 4, 2);
INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, DATA_CONTACT,
 DATA_CONTACT_FINAL, ID_CH, IS_HOT, ID_LIST_PROJECT_COMPANY, ID_LIST_STEP_PROGECT_COMPANY, N_PP, REZULTAT_CONTACT) VALUES
 (201, 1, 10, 1, 1, '2024-03-11 10:00', '2024-03-11 11:00', 'False', 1, NULL, NULL, NULL, NULL),
 (202, 2, 11, 1, 1, '2024-03-11 12:00', '2024-03-11 13:00', 'False', 0, NULL, NULL, NULL, NULL),
 (203, 1, 12, 2, 2, '2024-03-11 14:00', '2024-03-11 15:00', 'False', NULL, NULL, NULL, NULL, NULL),
 (204, 3, 10, 1, 1, '2024-03-08 09:00', '2024-03-20 18:00', 'False', NULL, NULL, NULL, NULL, NULL),
 (205, 1, 10, 1, 1, '2024-03-17 23:30', '2024-03-18 00:30', 'False', NULL, NULL, NULL, NULL, NULL),
 (206, 1, 10, 1, 1, '2024-03-05 09:00', '2024-03-05 10:00', 'False', NULL, NULL, NULL, NULL, NULL),
 (207, 1, 10, 1, 2, '2024-03-04 09:00', '2024-03-04 10:00', 'False', NULL, NULL, NULL, NULL, NULL),
 (301, 1, 10, 1, 1, '2024-03-12 09:00', '2024-03-12 10:00', 'False', NULL, 70, 80, 1, NULL),
 (302, 1, 10, 1, 1, '2024-03-12 11:00', '2024-03-12 12:00', 'False', NULL, 70, 80, 2, NULL),
 (303, 1, 10, 1, 1, '2024-03-12 13:00', '2024-03-12 14:00', 'False', NULL, 70, 81, 1, NULL);
)SQL";

// The main window with the commands it hands elsewhere recorded.
class TasksWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QStringList dialled;
    QString photoFile;
    int stepStatusChoice = -1;   // -1: the window's own choice
    void DialPhoneNumber(int CompanyId, int ContactManId, int UserId, const QString& Number) override
    {
        dialled << QStringLiteral("%1|%2|%3|%4").arg(CompanyId).arg(ContactManId).arg(Number).arg(UserId);
    }
    QString ChoosePhotoFile() override { return photoFile; }
};

} // namespace

class TestTasksPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    TasksWindow* mw = nullptr;
    ado::ConnectionSettings db;
    QTemporaryDir tmp;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    QString stored(int task, const QString& expr)
    {
        return scalar(QStringLiteral("SELECT coalesce(%1::text, '-') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = %2")
                          .arg(expr)
                          .arg(task))
            .toString();
    }
    ado::Query* plan() const { return mw->ADOQuery_plan; }
    QList<int> listed()
    {
        QList<int> ids;
        const int k = plan()->fieldIndex(QStringLiteral("ID_CONTACT"));
        plan()->forEachRow([&](int r) { ids << plan()->value(r, k).toInt(); });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void period(const QDate& from, const QDate& to)
    {
        mw->ui->DateTimePicker3->setDate(from);
        mw->ui->DateTimePicker4->setDate(to);
    }
    // the page's list for the week of 11 March 2024 (the 17th included)
    void openWeek()
    {
        mw->TaskListFilter = 0;
        period(QDate(2024, 3, 11), QDate(2024, 3, 17));
        mw->suiButton1Click();
    }
    // the task rules on a list of the task table alone, as the cards' task lists run them
    std::unique_ptr<ado::Query> cardList(const QString& where)
    {
        auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        q->setSql(QStringLiteral("SELECT * FROM LIST_CONTACT_COMPANY WHERE ") + where + QStringLiteral(" ORDER BY ID_CONTACT"));
        q->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
        q->setKeyFields({QStringLiteral("ID_CONTACT")});
        q->BeforePost = [this](ado::DataSet& d) { mw->ApplyTaskCompletion(&d); };
        q->AfterPost = [this](ado::DataSet& d) { mw->ChangeTaskState(&d, 0, 0); };
        q->open();
        return q;
    }
    // the windows the rules and commands open: the program's own, the task dialog and the
    // next-task offer answered through their controls
    QStringList probes;   // what each task dialog held once up: counterparty|date|start|end
    void installFixtures()
    {
        testwin::reset();
        InstallProgramHooks();
        // the type the task dialog asks first answered; the dialog read and closed unused
        testwin::answerTaskTypePicker();
        probes.clear();
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [this](QDialog* w) {
            auto* d = qobject_cast<Tfrm_InsertContact*>(w);
            auto* date = w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
            auto* start = w->findChild<QTimeEdit*>(QStringLiteral("dxTimeEdit1"));
            auto* end = w->findChild<QTimeEdit*>(QStringLiteral("dxTimeEdit2"));
            QVERIFY(d && date && start && end);
            probes << QStringLiteral("%1|%2|%3|%4")
                          .arg(d->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value().toString(),
                               date->date().toString(QStringLiteral("dd.MM.yyyy")),
                               start->time().toString(QStringLiteral("HH:mm")),
                               end->time().toString(QStringLiteral("HH:mm")));
        });
        // "Просто закрыть форму"
        testwin::answerNextTaskOffer();
        // the final step status: with none defined it offers nothing and is closed unused
        testwin::watch(QStringLiteral("Tfrm_SetProjectStepFinalState"), [](QDialog* d) {
            auto* w = qobject_cast<Tfrm_SetProjectStepFinalState*>(d);
            QVERIFY(w);
            QCOMPARE(w->ui->cxLookupComboBox1->count(), 0);
        });
    }
    // the windows shown, the type picker the task dialog asks first aside
    QStringList shownClasses() const
    {
        QStringList out;
        for (const testwin::Record& r : testwin::records())
            if (r.shown && r.className != QLatin1String("Tfrm_SetTipContact"))
                out << r.className;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qApp->setQuitOnLastWindowClosed(false);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // every task readable; editable only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(11, 'анна смирнова', 'anna2', 'True'), (12, 'Вера Козлова', 'vera', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES "
             "(1, 'ООО «Ромашка»', 10), (2, 'ЗАО «Чужая»', 11), (3, 'ИП Лес', 10)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        exec(QString::fromUtf8(Baseline));
        mw = testmain::newWindows<TasksWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        mw->resize(1366, 860);
        mw->ui->suiPageControl1->setCurrentWidget(mw->ui->cxTabSheetTask);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        exec(QString::fromUtf8(Baseline));
        installFixtures();
        mw->ui->PageControl_contacts->setCurrentIndex(0);
        openWeek();
    }

    // --- the rules of a save ---

    // Each row changes one task and saves it, on the page's list and on a card-like list;
    // what is stored afterwards: state, completion stamp ("now" or "-"), save stamp.
    void saveRules_data()
    {
        QTest::addColumn<bool>("pageList");
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("change");       // field=value
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("execution");    // "now", "-" or "kept"
        QTest::addColumn<QStringList>("windows");  // fixture windows shown
        for (bool page : {true, false}) {
            const char* where = page ? "page list: " : "card list: ";
            QTest::addRow("%sopen -> done stamps the completion", where)
                << page << 201 << "ID_PRIZNAK_CONTACT=2" << 2 << "now" << QStringList{};
            QTest::addRow("%sdone -> open clears it", where)
                << page << 203 << "ID_PRIZNAK_CONTACT=1" << 1 << "-" << QStringList{};
            QTest::addRow("%sdone saved again keeps it", where)
                << page << 203 << "PRIMECHANIE=снова" << 2 << "kept" << QStringList{};
            QTest::addRow("%sa result completes an open task", where)
                << page << 201 << "REZULTAT_CONTACT=договорились" << 2 << "now"
                << QStringList{QStringLiteral("Tfrm_SelectTipRun_Task")};
            // task 201 is still open after it: no next task offered
            QTest::addRow("%sa result on another open state", where)
                << page << 206 << "ID_PRIZNAK_CONTACT=4;REZULTAT_CONTACT=готово" << 2 << "now" << QStringList{};
        }
    }
    void saveRules()
    {
        QFETCH(bool, pageList);
        QFETCH(int, task);
        QFETCH(QString, change);
        QFETCH(int, state);
        QFETCH(QString, execution);
        QFETCH(QStringList, windows);
        exec("UPDATE LIST_CONTACT_COMPANY SET DATE_EXECUTION = '2024-03-11 15:05' WHERE ID_CONTACT = 203");
        if (task == 206) {
            period(QDate(2024, 3, 4), QDate(2024, 3, 17));
            mw->suiButton1Click();
        }
        std::unique_ptr<ado::Query> card;
        ado::DataSet* list = plan();
        if (!pageList) {
            card = cardList(QStringLiteral("ID_CONTACT = %1").arg(task));
            list = card.get();
        }
        plan()->close();
        if (pageList) {
            mw->dxBarButton142Click();
            QVERIFY(list->locate(QStringLiteral("ID_CONTACT"), task));
        }
        // a counterparty whose only open task is this one: the next task is offered
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 3 WHERE ID_COMPANY = 1 AND ID_CONTACT NOT IN (201, 206, 203)");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        list->edit();
        for (const QString& part : change.split(QLatin1Char(';'))) {
            const QStringList kv = part.split(QLatin1Char('='));
            list->fieldByName(kv[0]).setValue(kv[1]);
        }
        list->post();
        QCOMPARE(stored(task, "ID_PRIZNAK_CONTACT").toInt(), state);
        const QString done = stored(task, "DATE_EXECUTION");
        if (execution == QLatin1String("now"))
            QVERIFY2(QDateTime::fromString(done.left(19), Qt::ISODate) >= before, qPrintable(done));
        else if (execution == QLatin1String("kept"))
            QCOMPARE(done, QStringLiteral("2024-03-11 15:05:00"));
        else
            QCOMPARE(done, QStringLiteral("-"));
        QVERIFY(QDateTime::fromString(stored(task, "DATA_END_CONTACT").left(19), Qt::ISODate) >= before);
        QCOMPARE(shownClasses(), windows);
        QVERIFY(script.texts().isEmpty());
        QVERIFY(!mw->ui->ToolButton46->isEnabled());
    }

    // A new row stored in state 2 gets the save stamp only: there is no stored state yet.
    void newRowInDoneState()
    {
        auto card = cardList(QStringLiteral("ID_CONTACT = 0"));
        card->insert();
        card->fieldByName(QStringLiteral("ID_COMPANY")).setValue(1);
        card->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        card->fieldByName(QStringLiteral("DATA_CONTACT")).setValue(QDateTime(QDate(2024, 3, 13), QTime(9, 0)));
        card->post();
        const int id = card->fieldByName(QStringLiteral("ID_CONTACT")).asInteger();
        QCOMPARE(stored(id, "DATE_EXECUTION"), QStringLiteral("-"));
        QVERIFY(stored(id, "DATA_END_CONTACT") != QLatin1String("-"));
        QCOMPARE(stored(id, "ID_PRIZNAK_CONTACT"), QStringLiteral("2"));
        QVERIFY(script.texts().isEmpty());
    }

    // Task 302 stands after the unfinished 301 in step 80: one message naming the
    // project, the old state kept, also when a result asks for the completion.
    void earlierTaskOfTheStepBlocks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("state set to done") << "ID_PRIZNAK_CONTACT" << "2";
        QTest::newRow("a result typed") << "REZULTAT_CONTACT" << "сделано";
    }
    void earlierTaskOfTheStepBlocks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        auto card = cardList(QStringLiteral("ID_CONTACT = 302"));
        card->edit();
        card->fieldByName(field).setValue(value);
        card->post();
        QCOMPARE(stored(302, "ID_PRIZNAK_CONTACT"), QStringLiteral("1"));
        QCOMPARE(stored(302, "DATE_EXECUTION"), QStringLiteral("-"));
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{StepBlocked.arg(70)});
        // the earlier task done: 302 may be completed now
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 2 WHERE ID_CONTACT = 301");
        script.said.clear();
        card->edit();
        card->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        card->post();
        QCOMPARE(stored(302, "ID_PRIZNAK_CONTACT"), QStringLiteral("2"));
        // the question about the step follows (answered no)
        QCOMPARE(script.texts(TMessageScript::Question).size(), 1);
    }

    // The earlier task in the recycle bin, or of a later number, does not block.
    void stepOrderIgnoresTrashAndLaterTasks()
    {
        exec("UPDATE LIST_CONTACT_COMPANY SET TRASH = 1 WHERE ID_CONTACT = 301");
        QCOMPARE(scalar("SELECT count_prev_task FROM GetCountPreviousTask(302, 2)").toInt(), 0);
        exec("UPDATE LIST_CONTACT_COMPANY SET TRASH = 0 WHERE ID_CONTACT = 301");
        QCOMPARE(scalar("SELECT count_prev_task FROM GetCountPreviousTask(302, 2)").toInt(), 1);
        QCOMPARE(scalar("SELECT count_prev_task FROM GetCountPreviousTask(301, 2)").toInt(), 0);
        QCOMPARE(scalar("SELECT count_prev_task FROM GetCountPreviousTask(201, 2)").toInt(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM GetCountPreviousTask(999, 2)").toInt(), 1);
    }

    // A failing step check refuses the completion and says why (it allowed it before).
    void failingStepCheckRefuses()
    {
        exec("ALTER FUNCTION dbo.GetCountPreviousTask(integer, integer) RENAME TO GetCountPreviousTask_real");
        auto card = cardList(QStringLiteral("ID_CONTACT = 301"));
        card->edit();
        card->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        card->post();
        exec("ALTER FUNCTION dbo.GetCountPreviousTask_real(integer, integer) RENAME TO GetCountPreviousTask");
        QCOMPARE(stored(301, "ID_PRIZNAK_CONTACT"), QStringLiteral("1"));
        const QStringList said = script.texts(TMessageScript::Info);
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0].startsWith(QStringLiteral("Не удалось проверить задачи этапа проекта")));
    }

    // The last unfinished task of step 80: the question; exactly one final status is
    // taken without a dialog; the step status written through the step rules. None
    // defined: the dialog offers nothing and the step stays. A final step asks nothing.
    void lastTaskOfAStep_data()
    {
        QTest::addColumn<QString>("finals");   // the final step statuses defined
        QTest::addColumn<int>("task");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("stepStatus");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("windows");
        const QString q = QStringLiteral("Сменить статус  этапа №3 \"Монтаж\" в про") + QLatin1Char('e')
                          + QStringLiteral("кте №70, \"Внедрение\" на окончательный?");
        QTest::newRow("one final status") << "2" << 302 << 1 << 2 << QStringList{q} << QStringList{};
        QTest::newRow("none defined") << "" << 302 << 1 << 1 << QStringList{q, NoStepStatus}
                                      << QStringList{QStringLiteral("Tfrm_SetProjectStepFinalState")};
        QTest::newRow("step already final") << "2" << 303 << 0 << 2 << QStringList{} << QStringList{};
    }
    void lastTaskOfAStep()
    {
        QFETCH(QString, finals);
        QFETCH(int, task);
        QFETCH(int, questions);
        QFETCH(int, stepStatus);
        QFETCH(QStringList, said);
        QFETCH(QStringList, windows);
        if (finals.isEmpty())
            exec("UPDATE LIST_PRIZNAK_STEP_PROGECT SET FINAL = 'False'");
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 2 WHERE ID_CONTACT = 301");
        exec("UPDATE LIST_STEPS_PROGECT_COMPANY SET MANAGER_NAME_CHANCH_VALUE = NULL");
        script.answers = {true};
        auto card = cardList(QStringLiteral("ID_CONTACT = %1").arg(task));
        card->edit();
        card->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(2);
        card->post();
        QCOMPARE(stored(task, "ID_PRIZNAK_CONTACT"), QStringLiteral("2"));
        QCOMPARE(script.texts(TMessageScript::Question).size(), questions);
        QCOMPARE(script.texts(), said);
        const int step = task == 303 ? 81 : 80;
        QCOMPARE(scalar(QStringLiteral("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                                       "WHERE ID_LIST_STEP_PROGECT_COMPANY = %1").arg(step)).toInt(), stepStatus);
        // the step rule ran on the posted step (it stamps the row)
        QCOMPARE(scalar(QStringLiteral("SELECT MANAGER_NAME_CHANCH_VALUE IS NOT NULL FROM LIST_STEPS_PROGECT_COMPANY "
                                       "WHERE ID_LIST_STEP_PROGECT_COMPANY = %1").arg(step)).toBool(),
                 stepStatus == 2 && task == 302);
        QCOMPARE(shownClasses(), windows);
    }

    // The next task is offered only when the counterparty has no open task from the
    // task's start on; one in the recycle bin does not count.
    void nextTaskOffer_data()
    {
        QTest::addColumn<QString>("other");   // another task of counterparty 1: start|state|trash
        QTest::addColumn<bool>("offered");
        QTest::newRow("open task later") << "2024-03-20 09:00|1|0" << false;
        QTest::newRow("open task at the same start") << "2024-03-11 10:00|1|0" << false;
        QTest::newRow("open task before") << "2024-03-10 09:00|1|0" << true;
        QTest::newRow("later task done") << "2024-03-20 09:00|2|0" << true;
        QTest::newRow("later open task in the bin") << "2024-03-20 09:00|1|1" << true;
    }
    void nextTaskOffer()
    {
        QFETCH(QString, other);
        QFETCH(bool, offered);
        const QStringList o = other.split(QLatin1Char('|'));
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 3 WHERE ID_COMPANY = 1");
        exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_PRIZNAK_CONTACT, "
                            "DATA_CONTACT, TRASH) VALUES (250, 1, 10, %1, '%2', %3)")
                 .arg(o[1], o[0], o[2]));
        QCOMPARE(mw->AskNextTaskWhenNoneOpen(1, QDateTime(QDate(2024, 3, 11), QTime(10, 0))), false);
        QCOMPARE(shownClasses(), offered ? QStringList{QStringLiteral("Tfrm_SelectTipRun_Task")} : QStringList{});
    }

    // A done state not marked final: the completion runs once, no second save, no loop.
    void doneStateNotFinalDoesNotLoop()
    {
        exec("UPDATE PRIZNAK_CONTACT SET IS_FINAL = 0 WHERE ID_PRIZNAK_CONTACT = 2");
        int posts = 0;
        auto card = cardList(QStringLiteral("ID_CONTACT = 201"));
        card->AfterPost = [&](ado::DataSet& d) {
            QVERIFY(++posts < 5);
            mw->ChangeTaskState(&d, 0, 0);
        };
        card->edit();
        card->fieldByName(QStringLiteral("REZULTAT_CONTACT")).setValue(QStringLiteral("сделано"));
        card->post();
        QCOMPARE(posts, 2);
        QCOMPARE(stored(201, "ID_PRIZNAK_CONTACT"), QStringLiteral("2"));
        // saved again in state 2: not completed again
        posts = 0;
        card->edit();
        card->fieldByName(QStringLiteral("PRIMECHANIE")).setValue(QStringLiteral("ещё"));
        card->post();
        QCOMPARE(posts, 1);
    }

    // --- the list ---

    void listOfThePeriod_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<int>>("tasks");
        QTest::addColumn<QList<int>>("users");
        // 204 spans the week; 205 starts at 23:30 on its last day; 206/207 lie before it
        QTest::newRow("0 all") << 0 << QList<int>{201, 202, 203, 204, 205, 301, 302, 303} << QList<int>{10, 11, 12};
        QTest::newRow("1 not done") << 1 << QList<int>{201, 202, 204, 205, 301, 302, 303} << QList<int>{10, 11};
        QTest::newRow("2 done") << 2 << QList<int>{203} << QList<int>{12};
        QTest::newRow("3 hot") << 3 << QList<int>{201} << QList<int>{10};
    }
    void listOfThePeriod()
    {
        QFETCH(int, filter);
        QFETCH(QList<int>, tasks);
        QFETCH(QList<int>, users);
        mw->ApplyTaskListFilter(filter);
        QCOMPARE(listed(), tasks);
        QList<int> u;
        ado::Query* q = DataModule1->ADOQuery_SELECT_ALL_USERS;
        q->forEachRow([&](int r) { u << q->value(r, q->fieldIndex(QStringLiteral("ID_MANAGER"))).toInt(); });
        std::sort(u.begin(), u.end());
        QCOMPARE(u, users);
        // the forgotten box: task 206 ended before the week and is open
        QCOMPARE(mw->ui->GroupBoxFogotenTask->width(), 46);
        QVERIFY(mw->ui->Panel_filtr_task->isHidden());
    }

    void periodChoosesTheView_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("view");
        QTest::newRow("0 days") << 0 << int(views::SchedulerViewKind::Day);
        QTest::newRow("7 days") << 7 << int(views::SchedulerViewKind::Week);
        QTest::newRow("8 days") << 8 << int(views::SchedulerViewKind::Month);
        QTest::newRow("31 days") << 31 << int(views::SchedulerViewKind::Month);
        QTest::newRow("32 days") << 32 << int(views::SchedulerViewKind::Year);
    }
    void periodChoosesTheView()
    {
        QFETCH(int, days);
        QFETCH(int, view);
        const QDate from(2024, 2, 1);
        period(from, from.addDays(days));
        mw->suiButton1Click();
        QCOMPARE(int(mw->ui->cxScheduler1->activeView()), view);
        QCOMPARE(mw->ui->cxScheduler1->date() <= from, true);
    }

    // A start after the end: the message, the start corrected, the list of that day.
    void startAfterEnd()
    {
        period(QDate(2024, 3, 20), QDate(2024, 3, 11));
        mw->suiButton1Click();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Начальная дата не должна быть больше конечной!")});
        QCOMPARE(mw->ui->DateTimePicker3->date(), QDate(2024, 3, 11));
        QCOMPARE(listed(), (QList<int>{201, 202, 203, 204}));
    }

    // The presets drive the list: a week asked on a Sunday, a month in a leap February.
    void presetsDriveTheList_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("week on a Sunday") << QDate(2024, 3, 17) << "week" << QDate(2024, 3, 11) << QDate(2024, 3, 17);
        QTest::newRow("week on a Monday") << QDate(2024, 3, 11) << "week" << QDate(2024, 3, 11) << QDate(2024, 3, 17);
        QTest::newRow("leap February") << QDate(2024, 2, 10) << "month" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("tomorrow") << QDate(2024, 3, 10) << "tomorrow" << QDate(2024, 3, 11) << QDate(2024, 3, 11);
    }
    void presetsDriveTheList()
    {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_PRIZNAK_CONTACT, DATA_CONTACT, "
             "DATA_CONTACT_FINAL) VALUES (260, 1, 10, 1, '2024-02-29 18:00', '2024-02-29 19:00')");
        mw->Today = [today] { return today; };
        if (preset == QLatin1String("week"))
            mw->WeekPeriodClick();
        else if (preset == QLatin1String("month"))
            mw->MonthPeriodClick();
        else
            mw->TomorrowPeriodClick();
        mw->Today = [] { return QDate::currentDate(); };
        QCOMPARE(mw->ui->DateTimePicker3->date(), from);
        QCOMPARE(mw->ui->DateTimePicker4->date(), to);
        QCOMPARE(listed().contains(260), preset == QLatin1String("month"));
        QCOMPARE(listed().contains(204), preset != QLatin1String("month"));
    }

    // Ticking a row's box is saved at once without the rules and leaves "СОХРАНИТЬ" off.
    void tickColumnSkipsTheRules()
    {
        grid::TableView* view = mw->dxDBGrid2DBBandedTableView1;
        // a result pending in the stored row would be completed by the rules
        exec("UPDATE LIST_CONTACT_COMPANY SET REZULTAT_CONTACT = 'готово' WHERE ID_CONTACT = 201");
        mw->dxBarButton142Click();
        // the row is looked up in the list as read again: the list has no fixed order, and
        // the update above may have moved the task to another place in it
        const int k = plan()->fieldIndex(QStringLiteral("ID_CONTACT"));
        const int record = [&] {
            for (int r = 0; r < view->rowCount(); ++r)
                if (plan()->value(view->recordOfRow(r), k).toInt() == 201)
                    return view->recordOfRow(r);
            return -1;
        }();
        QVERIFY(record >= 0);
        QAbstractItemModel* m = view->viewModel();
        grid::Column* tick = view->columnByName(QStringLiteral("dxDBGrid2ID_CH"));
        const QModelIndex cell = m->index(view->rowOfRecord(record), view->columns().indexOf(tick));
        QVERIFY(m->setData(cell, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(plan()->value(plan()->recNo(), k).toInt(), 201);
        QCOMPARE(stored(201, "ID_CH").toLower(), QStringLiteral("true"));
        QCOMPARE(stored(201, "ID_PRIZNAK_CONTACT"), QStringLiteral("1"));
        QCOMPARE(stored(201, "DATA_END_CONTACT"), QStringLiteral("-"));
        QVERIFY(!mw->ui->ToolButton46->isEnabled());
        QVERIFY(!mw->CheckColumnPosting);
        QVERIFY(shownClasses().isEmpty());
    }

    // Open tasks are tinted in the state column, or across the row with "Окрасить все".
    void openTaskTint()
    {
        grid::TableView* view = mw->dxDBGrid2DBBandedTableView1;
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 201));
        const int open = plan()->recNo();
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 203));
        const int done = plan()->recNo();
        auto paint = [&](int record, const char* column, bool focused) {
            grid::TableView::CellDraw c;
            c.record = record;
            c.column = view->columnByName(QLatin1String(column));
            c.focused = focused;
            view->OnCustomDrawCell(view, c);
            return c.background;
        };
        const QColor tint(253, 214, 214);
        for (bool whole : {false, true}) {
            mw->PaintWholeTaskRow = whole;
            QCOMPARE(paint(open, "dxDBGrid2ID_PRIZNAK_CONTACT", false), tint);
            QCOMPARE(paint(open, "dxDBGrid2company_name", false) == tint, whole);
            QVERIFY(paint(open, "dxDBGrid2ID_PRIZNAK_CONTACT", true) != tint);
            QVERIFY(paint(done, "dxDBGrid2ID_PRIZNAK_CONTACT", false) != tint);
        }
        mw->PaintWholeTaskRow = false;
    }

    // The views switch binds the scheduler to the list only while it shows; the grid
    // keeps its binding (the scheduler's menu acts on its row).
    void viewSwitch()
    {
        auto* storage = mw->cxSchedulerDBStorage1;
        mw->ui->PageControl_contacts->setCurrentIndex(1);
        QCOMPARE(storage->dataSource(), mw->DataSource_plan);
        QVERIFY(!mw->ui->dxBarLargeButton69->isEnabled());
        QVERIFY(mw->ui->dxBarButton135->isEnabled());
        QCOMPARE(mw->ui->box_menu_tab2->width(), 112);
        mw->ui->PageControl_contacts->setCurrentIndex(0);
        QVERIFY(!storage->dataSource());
        QCOMPARE(mw->dxDBGrid2DBBandedTableView1->dataSource(), mw->DataSource_plan);
        QVERIFY(mw->ui->dxBarLargeButton69->isEnabled());
        QVERIFY(!mw->ui->dxBarButton135->isEnabled());
        QCOMPARE(mw->ui->box_menu_chart2->width(), 112);
    }

    // --- the scheduler ---

    void schedulerOnTheList()
    {
        period(QDate(2024, 3, 11), QDate(2024, 3, 11));
        mw->suiButton1Click();
        mw->ui->PageControl_contacts->setCurrentIndex(1);
        auto* storage = mw->cxSchedulerDBStorage1;
        QCOMPARE(storage->resourceCount(), 3);
        QCOMPARE(mw->ui->cxScheduler1->activeView(), views::SchedulerViewKind::Day);
        mw->ui->cxScheduler1->scrollToTime(QTime(8, 0));
        const int i = storage->indexOfId(201);
        QVERIFY(i >= 0);
        QCOMPARE(storage->event(i).caption(), QStringLiteral("Звонок"));
        testenv::grabTo(mw->ui->cxTabSheetTask, QStringLiteral("tasks_scheduler_three_users.png"));
        // "ТОЛЬКО МОИ": the name exactly, letter case too
        mw->dxBarButton184Click();
        QCOMPARE(mw->ui->cxScheduler1->shownResources().size(), size_t(1));
        QCOMPARE(storage->resourceName(mw->ui->cxScheduler1->shownResources()[0]), QStringLiteral("Анна Смирнова"));
        // "Этот день полностью" is off in the day view and in the grid
        mw->dxBarPopupMenu2Popup();
        QVERIFY(!mw->ui->dxBarButton224->isEnabled());
        mw->ui->cxScheduler1->activateView(views::SchedulerViewKind::Week);
        mw->dxBarPopupMenu2Popup();
        QVERIFY(mw->ui->dxBarButton224->isEnabled());
        mw->ui->PageControl_contacts->setCurrentIndex(0);
        mw->dxBarPopupMenu2Popup();
        QVERIFY(!mw->ui->dxBarButton224->isEnabled());
    }

    // An empty slot at 14:30 opens the new task at that date and time, no counterparty.
    void emptySlotPresetsTheDialog()
    {
        mw->cxScheduler1SlotDblClick(QDateTime(QDate(2024, 3, 12), QTime(14, 30)));
        const QList<testwin::Record> r = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].shown);
        QCOMPARE(r[0].fields.value(QStringLiteral("RefreshMainTaskList")).toInt(), 1);
        QCOMPARE(probes, QStringList{QStringLiteral("0|12.03.2024|14:30|14:30")});
    }

    // A task dropped into another user's column through the page's own list.
    void dropOnAnotherUser()
    {
        period(QDate(2024, 3, 11), QDate(2024, 3, 11));
        mw->suiButton1Click();
        mw->ui->PageControl_contacts->setCurrentIndex(1);
        auto* storage = mw->cxSchedulerDBStorage1;
        views::SchedulerEvent e = storage->event(storage->indexOfId(201));
        bool allowed = true;
        mw->cxScheduler1BeforeDragEvent(e, allowed);
        QVERIFY(allowed);
        e.setValue(views::SchedulerRole::ResourceId, 12);
        bool handled = false;
        mw->cxSchedulerDBStorage1EventModified(e, handled);
        QVERIFY(handled);
        QCOMPARE(stored(201, "ID_MANAGER"), QStringLiteral("12"));
        QCOMPARE(scalar("SELECT TEXT_MESSAGE || '|' || ID_MANAGER FROM LIST_NOTEPAD_TXT").toString(),
                 QStringLiteral("ВНИМАНИЕ  Вам поручен контакт ") + QLatin1Char('c')
                     + QStringLiteral(" клиентом: ООО «Ромашка»|12"));
        QCOMPARE(scalar("SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_HISTORY_NOTEPAD").toInt(), 2);
        QCOMPARE(storage->event(storage->indexOfId(201)).resourceId().toInt(), 12);
        // another user's task may not be dragged
        const views::SchedulerEvent other = storage->event(storage->indexOfId(202));
        mw->cxScheduler1BeforeDragEvent(other, allowed);
        QVERIFY(!allowed);
        mw->ui->PageControl_contacts->setCurrentIndex(0);
    }

    // --- the commands ---

    void blockedAddDoesNothing()
    {
        DataModule1->ModuleRights[2].BlockAddButton = true;
        mw->ui->ToolButton46->setEnabled(true);
        mw->ToolButton39Click();
        DataModule1->ModuleRights[2].BlockAddButton = false;
        mw->ui->ToolButton46->setEnabled(false);
        QVERIFY(script.said.empty());
        QVERIFY(testwin::records().isEmpty());
        mw->ToolButton39Click();
        QCOMPARE(shownClasses(), QStringList{QStringLiteral("Tfrm_InsertContact")});
    }

    // "Поручить все отмеченные": the picker gets the ticked rows the user may change; the
    // one of another user's counterparty stays; the list read again on the same task.
    void handOverTicked()
    {
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_CH = 'True' WHERE ID_CONTACT IN (201, 202, 204)");
        mw->dxBarButton142Click();
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 204));
        // the real picker hands the ticked tasks to the user chosen
        testwin::answerUserPicker(QStringLiteral("Вера Козлова"), true);
        mw->ToolButton_send_contactClick(true);
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).value(0);
        QCOMPARE(r.fields.value(QStringLiteral("Mode")).toInt(), 1);
        QCOMPARE(r.fields.value(QStringLiteral("ContactId")).toInt(), 204);
        QCOMPARE(r.fields.value(QStringLiteral("CheckedTaskIds")).toList(), (QVariantList{201, 204}));
        QCOMPARE(stored(201, "ID_MANAGER"), QStringLiteral("12"));
        QCOMPARE(stored(204, "ID_MANAGER"), QStringLiteral("12"));
        QCOMPARE(stored(202, "ID_MANAGER"), QStringLiteral("11"));
        QCOMPARE(scalar("SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE ID_MANAGER = 12").toInt(), 2);
        QCOMPARE(plan()->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 204);
        // the focused task of another user's counterparty is refused before any window
        testwin::records().clear();
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 202));
        mw->ToolButton_send_contactClick(false);
        QVERIFY(testwin::records().isEmpty());
        QCOMPARE(script.texts(TMessageScript::Info).last(),
                 QStringLiteral("У Вас нету прав на редактирование данного контакта!"));
    }

    // "Печать" of a view the user filtered: the viewer prints the held rows and the
    // dates; the list's filter is cleared afterwards, also after a failure.
    void printDayPlan()
    {
        grid::TableView* view = mw->dxDBGrid2DBBandedTableView1;
        view->setRecordFilter([this](int record) {
            const int k = plan()->fieldIndex(QStringLiteral("ID_CONTACT"));
            const int id = plan()->value(record, k).toInt();
            return id == 201 || id == 204;
        });
        QStringList seen;
        QStringList printed;
        testwin::watch(QStringLiteral("Tfrm_ReportPlanDay"), [&](QDialog* w) {
            seen << frm_MainWindow->PlanPrintFilter;
            auto* report = qobject_cast<report::Report*>(FindComponent(w, QStringLiteral("frxReport1")));
            QVERIFY(QTest::qWaitFor([report] { return report->prepared() != nullptr; }, 10000));
            QStringList lines;
            for (const report::PageContents& page : report->prepared()->contents())
                for (const report::Piece& piece : page.body)
                    if (piece.kind == report::Piece::Kind::Paragraph)
                        lines << piece.paragraph.text();
            printed << lines.join(u'\n');
        });
        // no template where the machine-wide setting points
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, QStringLiteral("ReportPlanDay"),
                                  tmp.filePath(QStringLiteral("missing.tdr")));
        mw->ToolButton142Click();
        QVERIFY(seen.isEmpty());
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain)[0].startsWith(QStringLiteral("Ошибка вызова отчета ")));
        QVERIFY(mw->PlanPrintFilter.isEmpty());
        QCOMPARE(plan()->property("Filtered").toBool(), false);
        // a template: the held rows and the period
        const QString file = tmp.filePath(QStringLiteral("plan.tdr"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<p>[#report 1 A4 portrait 10 10 10 10]</p><p>С [frxDBDataset_DATES.\"DAT1\"]</p>"
                                   "<p>[#each frxDBDataset1]</p><p>Задача [frxDBDataset1.\"ID_CONTACT\"]</p><p>[#end]</p>")
                        .toUtf8());
        }
        testenv::writeSystemValue(Tfrm_MainWindow::HelpKey, QStringLiteral("ReportPlanDay"), file);
        script.said.clear();
        mw->ToolButton142Click();
        view->setRecordFilter({});
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(seen.size(), 1);
        QStringList parts = seen[0].split(QStringLiteral(" or "));
        QCOMPARE(parts.takeFirst(), QStringLiteral("ID_CONTACT=0"));
        parts.sort();
        QCOMPARE(parts, (QStringList{QStringLiteral("ID_CONTACT=201"), QStringLiteral("ID_CONTACT=204")}));
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].count(QStringLiteral("Задача ")), 2);
        QVERIFY2(printed[0].contains(QStringLiteral("Задача 201")) && printed[0].contains(QStringLiteral("Задача 204")),
                 qPrintable(printed[0]));
        QVERIFY(printed[0].startsWith(QStringLiteral("С ")));
        QVERIFY(mw->PlanPrintFilter.isEmpty());
        QCOMPARE(plan()->property("Filtered").toBool(), false);
        // an empty view gives the filter of no task and a plan without task rows; a
        // closed list says so
        view->setRecordFilter([](int) { return false; });
        seen.clear();
        printed.clear();
        mw->ToolButton142Click();
        view->setRecordFilter({});
        QCOMPARE(seen, QStringList{QStringLiteral("ID_CONTACT=0")});
        QCOMPARE(printed.size(), 1);
        QVERIFY(!printed[0].contains(QStringLiteral("Задача ")));
        QCOMPARE(plan()->property("Filtered").toBool(), false);
        plan()->close();
        script.said.clear();
        mw->ToolButton142Click();
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("ВНИМАНИЕ  план контактов не сформирован, сформируйте план и повторите "
                                            "попытку.")});
    }

    // "Звонок" in the scheduler calls the counterparty of the selected event's task,
    // whatever row the grid stands on; without a list the softphone opens with nothing.
    void callTheSelectedTask()
    {
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_CONTACT_MAN = NULL");
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 201));
        mw->ui->PageControl_contacts->setCurrentIndex(1);
        mw->SelectedSchedulerEvent = QVariantMap{{QStringLiteral("ID_CONTACT"), 204}};
        mw->BarLargeButton_call_taskClick();
        QCOMPARE(mw->dialled.takeLast(), QStringLiteral("3|0||10"));
        mw->ui->PageControl_contacts->setCurrentIndex(0);
        plan()->close();
        mw->BarLargeButton_call_taskClick();
        QCOMPARE(mw->dialled.takeLast(), QStringLiteral("0|0||10"));
    }

    // A photo: a file that is no JPEG stores nothing; a JPEG is stored and counted.
    void attachPhoto()
    {
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 201));
        const QString bad = tmp.filePath(QStringLiteral("note.jpg"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        mw->photoFile = bad;
        mw->Button_Add_PhotoClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_IMAGES_CONTACT").toInt(), 0);
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain)[0].startsWith(QStringLiteral("Ошибка добавления ")));
        const QString good = tmp.filePath(QStringLiteral("photo.jpg"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(good, "JPEG"));
        mw->photoFile = good;
        mw->Button_Add_PhotoClick();
        QCOMPARE(scalar("SELECT count(*) || '|' || min(ID_CONTACT) FROM LIST_IMAGES_CONTACT").toString(),
                 QStringLiteral("1|201"));
        QCOMPARE(mw->ADOQuery_select_count_foto->fieldByName(QStringLiteral("COUNT_FOTO")).asInteger(), 1);
        // a new task not saved yet
        script.said.clear();
        plan()->close();
        mw->Button_Add_PhotoClick();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Задача не выбрана")});
    }

    // The reschedule history of a task never moved says so and opens nothing.
    void rescheduleHistory()
    {
        testwin::watch(QStringLiteral("Tfrm_HistoryRetimeContact"));
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 201));
        mw->dxDBGrid2DBBandedTableView1Column1PropertiesButtonClick();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{QStringLiteral("Информация о переносах даты и времени задачи отсутствует.")});
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_HistoryRetimeContact")).isEmpty());
        exec("INSERT INTO LIST_HISTORY_RETIME_CONTACT (ID_CONTACT, DATA_CONTACT_FINAL) VALUES (201, '2024-03-11 12:00')");
        mw->dxBarButton142Click();
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 201));
        mw->dxDBGrid2DBBandedTableView1Column1PropertiesButtonClick();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_HistoryRetimeContact")).size(), 1);
    }

    // "  Забытые": the open tasks that ended before the period, whatever their period.
    void forgottenTasks()
    {
        period(QDate(2024, 3, 11), QDate(2024, 3, 11));
        mw->suiButton1Click();
        mw->ToolButton66Click();
        QCOMPARE(listed(), QList<int>{206});
        QCOMPARE(mw->dxDBGrid2DBBandedTableView1->bandCaption(0), QStringLiteral("Список забытых контактов "));
        QVERIFY(mw->ui->Panel_filtr_task->isVisible());
        QVERIFY(mw->ui->CheckBox_filtr_task->isChecked());
        QCOMPARE(mw->ui->CheckBox_filtr_task->text(), QStringLiteral("Внимание показаны только забытые задачи"));
        QCOMPARE(mw->Label_date_interval->text(), QStringLiteral("05.03.2024 - 05.03.2024"));
        testenv::grabTo(mw->ui->cxTabSheetTask, QStringLiteral("tasks_forgotten.png"));
        // unticked: back to the period's list
        mw->ui->CheckBox_filtr_task->click();
        QCOMPARE(listed(), (QList<int>{201, 202, 203, 204}));
        mw->dxDBGrid2DBBandedTableView1->setBandCaption(0, QStringLiteral("Список задач"));
    }

    // The openers of the current task's windows: what each window is given.
    void taskOpeners()
    {
        // the real windows, read while they are up and closed unused
        for (const char* window : {"Tfrm_PerenosContact", "Tfrm_ContactMan", "Tfrm_ContactCompany",
                                   "Tfrm_SelectPictureContact"})
            testwin::watch(QLatin1String(window));
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_CH = 'True' WHERE ID_CONTACT IN (202, 205)");
        mw->dxBarButton142Click();
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 204));
        mw->ToolButton38Click(false);
        mw->ToolButton38Click(true);
        mw->dxBarButton155Click();
        mw->dxBarButton154Click();
        mw->Button_view_fotoClick();
        const QList<testwin::Record>& r = testwin::records();
        QCOMPARE(shownClasses(), (QStringList{QStringLiteral("Tfrm_PerenosContact"), QStringLiteral("Tfrm_PerenosContact"),
                                              QStringLiteral("Tfrm_ContactMan"), QStringLiteral("Tfrm_ContactCompany"),
                                              QStringLiteral("Tfrm_SelectPictureContact")}));
        QCOMPARE(r[0].fields.value(QStringLiteral("TaskId")).toInt(), 204);
        QCOMPARE(r[0].fields.value(QStringLiteral("FromMainTaskList")).toBool(), true);
        QCOMPARE(r[1].fields.value(QStringLiteral("FromMainTaskList")).toBool(), true);
        QVERIFY(r[2].disabled.contains(QStringLiteral("ToolButton1")) && r[2].disabled.contains(QStringLiteral("ToolButton2")));
        QCOMPARE(r[3].fields.value(QStringLiteral("CompanyId")).toInt(), 3);
        QVERIFY(script.said.empty());
        // an empty list refuses the reschedule before any window
        plan()->close();
        mw->ToolButton38Click(false);
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Список задач пуст, добавьте сначала новую задачу")});
        QCOMPARE(testwin::records().size(), 5);
    }

    // A double click on an event without a remembered task says so and opens nothing.
    void eventDoubleClickUnmatched()
    {
        mw->SelectedSchedulerTaskId = 0;
        mw->cxScheduler1EventDblClick();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(script.texts(TMessageScript::Info)[0].startsWith(
            QStringLiteral("Не удалось синхронизировать список задач, с табличной формой списка, снимите курсор")));
        mw->SelectedSchedulerTaskId = 999;
        mw->cxScheduler1EventDblClick();
        QVERIFY(script.texts(TMessageScript::Info)[1].endsWith(QStringLiteral("[Подробней о задаче] еще раз.")));
        QVERIFY(testwin::records().isEmpty());
    }

    void gridGrab()
    {
        testenv::grabTo(mw->ui->cxTabSheetTask, QStringLiteral("tasks_grid.png"));
        QVERIFY(mw->dxDBGrid2DBBandedTableView1->rowCount() > 0);
    }
};

QTEST_MAIN(TestTasksPage)
#include "tst_taskspage.moc"
