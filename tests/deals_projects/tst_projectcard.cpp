// The project card: rights, saving with the status history and the project rule, the
// bell and the progress, reassignment and moved dates, a step closed through a hidden
// card, the parameters, comments and messages pages and closing; on the real main
// window logged in against a real PostgreSQL as the program's restricted login,
// offscreen. Every page and design mode are grabbed to PNG.
#include "ContactCardHooks.h"
#include "ContactPersonDialogHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "PickerHooks.h"
#include "ProjectCardHooks.h"
#include "ProjectTemplateHistoryHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_HistoryProject.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "Tfrm_PerenosDateEndProgect.h"
#include "Tfrm_Project.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/TableView.h"
#include "ui_Tfrm_PerenosDateEndProgect.h"
#include "ui_Tfrm_Project.h"
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// The same string is stored by addUser and typed by logInStill in initTestCase, so both must keep
// using this constant or the login of the whole run fails.
const QString Password = QStringLiteral("Пароль-1");
// The name given to user 10, who is logged in for the run. The tests look for it in history texts
// and in the stamps of changed rows. It is put into SQL between single quotes, so it must hold no
// apostrophe.
const QString Me = QStringLiteral("Анна Смирнова");
} // namespace

// One database and one logged-in main window serve the whole run, while the project rows are
// rebuilt before each test and the card is made anew by each open(). User 10 is at the keyboard
// and user 11 is the other person. Project 100 belongs to the counterparty of user 10 and project
// 101 to that of user 11, so the two stand for the editable and the read-only card.
class TestProjectCard : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Made in initTestCase and destroyed in cleanupTestCase, after the card. Only the hidden-card
    // test calls it directly.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    std::unique_ptr<Tfrm_Project> card;

    // Runs as the owner of the database and not as the restricted login, so fixtures can write
    // rows that the card itself may not. One call may hold several statements separated by
    // semicolons.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            // A fixture that failed halfway would make the later checks meaningless, so the whole
            // run is aborted here with the statement and the server's message.
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Asks the database itself and not the card's datasets, so a check sees what was stored and
    // not what the card merely shows.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // The history texts of one project, oldest first. Ordering by the key makes last() the newest
    // row, which save() relies on. A project without history gives an empty list.
    QStringList history(int project)
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT RUN_NAME_CHANCH FROM LIST_HISTORY_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = %1 "
                                "ORDER BY ID_LIST_HISTORY_PROJECT").arg(project));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("RUN_NAME_CHANCH")).asString();
        return out;
    }
    // A failed check leaves this helper only: the test is marked as failed, but its caller goes on
    // to the next page. The folder can be set through the environment variable, otherwise a folder
    // under the temporary path is made.
    static void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath() + QStringLiteral("/tavrin-grabs"));
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    }

    // a card shown on a project, as the openers show it
    Tfrm_Project* open(int project, ado::DataSet* caller = nullptr)
    {
        // The old card is destroyed before the new one is built. With the assignment alone, the
        // new card would be constructed while the old one still lived, and tests that look a card
        // up through WindowGlobal need a single one.
        card.reset();
        card = std::make_unique<Tfrm_Project>(nullptr);
        // The constructor takes just a parent, so the project and the caller's list have to be set
        // before show(), after which the tests expect the card to be filled.
        card->ProjectId = project;
        card->CallerDataSet = caller;
        card->show();
        // Lets events queued by showing the window run, so that a test starts with a settled card.
        QCoreApplication::processEvents();
        return card.get();
    }
    void chooseStatus(int status)
    {
        QComboBox* box = card->ui->ComboBox_status;
        // The items are found by the status key they carry and not by their text, because two of
        // the statuses differ only in letter case.
        box->setCurrentIndex(box->findData(status));
        // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
        // signal is sent by hand to make this count as a user's choice.
        Q_EMIT box->activated(box->currentIndex());
    }
    // the card closed as its window's close does; true when it closed
    bool closeCard()
    {
        card->reject();
        // A refused close leaves the window shown, so its visibility tells whether reject() went
        // through. The object itself stays in the member until it is reset.
        return card->isHidden();
    }

private Q_SLOTS:
    // The order matters: the data module and the message script come first, then the database with
    // its users, rights and reference rows, then the login, which needs those users. Rows written
    // here are not restored by init(), so a test that changes them has to put them back.
    void initTestCase()
    {
        // The tests close windows again and again. By Qt's default, closing the last visible one
        // would ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // projects: editable when the user is responsible for the counterparty
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 3");
        // The group name is seen later behind the user names, as in "Вера Козлова, Продажи", both
        // in the card and in the history texts.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи')");
        exec(QStringLiteral("UPDATE MANAGERS SET MANAGER_NAME = '%1', SIP_LOGIN = '701' WHERE ID_MANAGER = 10").arg(Me));
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP, SIP_LOGIN) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', 7, '702')");
        // One counterparty for each user. With ALL_EDIT off and ONLY_USER_EDIT on, this ownership
        // alone separates the editable project from the read-only one.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ЗАО «Чужая»', 11, 0)");
        // Persons 50 and 51 share a name on purpose, so a lookup by name could land on the wrong
        // one. Person 52 is marked as deleted, which leaves two to be offered.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0), (51, 1, 'Иванов Пётр', 0), (52, 1, 'Удалённый', 1)");
        // Statuses 1 and 4 differ only in case, and 2 and 3 are both final. That gives save_data
        // its rows for a change of case and for a move from one final status to another.
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True'), (3, 'Отменён', 'True'), (4, 'в работе', 'False')");
        // State 2 is the final one, and it is the state that the hidden-card test passes to
        // PostStepFinalState.
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (ID_LIST_PRIZNAK_STEP_PROGECT, PRIZNAK_STEP_PROGECT, FINAL) VALUES "
             "(1, 'Идёт', 'False'), (2, 'Готов', 'True')");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // Set after the login and before the first card is opened. It has to match the key of the
        // status "Закрыт" inserted above.
        DataModule1->FinalProjectStateId = 2;
        // The tests below let the card open real pickers, history, message and contact windows, so
        // their hooks are put in place before any card exists.
        deals_projects::InstallProjectCardWindows();
        deals_projects::InstallProjectTemplateHistoryWindows();
        deals_projects::InstallPickerWindows();
        tasks::InstallMessageWindows();
        tasks::InstallContactCardWindows();
        tasks::InstallContactPersonDialogs();
    }
    void cleanupTestCase()
    {
        // Destroyed in the reverse order of creation: the card first, then the main window, and
        // the global data module with its connection last.
        card.reset();
        testmain::deleteWindows(mw);
        // Takes the script out of use before the test object that owns it goes away.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls this before every test function and before every data row, so each row starts
    // from the same two projects and a fresh message script.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        // The trigger is dropped as well, because a failingSave() row that stopped at a failed
        // check would leave it behind, and it would refuse the updates of later tests. Tables not
        // named here, such as LIST_MANYS or LIST_CONTACT_MAN, are cleaned by the tests that fill
        // them.
        exec("DELETE FROM LIST_CONTACT_COMPANY; DELETE FROM LIST_STEPS_PROGECT_COMPANY; DELETE FROM LIST_PROJECT_COMPANY; "
             "DELETE FROM LIST_PROPERTIES_PROGECT_COMPANY; DELETE FROM LIST_PRIM_PROGECT; DELETE FROM LIST_NOTEPAD_TXT; "
             "DELETE FROM LIST_HISTORY_PROJECT_COMPANY; DROP TRIGGER IF EXISTS REFUSE_PROJECT ON LIST_PROJECT_COMPANY");
        // 100: ours, ended yesterday; 101: of a counterparty another user is responsible for
        exec(QStringLiteral(
                 "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_CONTACT_MAN, ID_LIST_SPR_PROJECT, "
                 "ID_PRIZNAK_PROJECT, DATE_CREATE_PROGECT, DATE_START_PROJECT, DATE_FINAL_PROJECT, ID_MANAGER_VED, "
                 "ID_MANAGER_CREATOR, PRIM_PROJECT_COMPANY, USE_N_PP, TRASH) VALUES "
                 "(100, 1, 51, 1, 1, '2026-01-10 10:00', '2026-01-12 09:00', '%1 18:00', 10, 11, 'Срочно', 'False', 0), "
                 "(101, 2, NULL, 1, 1, '2026-01-10 10:00', '2026-01-12 09:00', '%1 18:00', 11, 11, '', 'False', 0)")
                 .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
        // Both rows name user 11 as their creator, so a test can tell whether a save keeps the
        // creator and puts the logged-in user in the field for the last change.
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT, MANAGER_NAME_CREATOR) VALUES "
             "(9001, 100, 7, 'Площадь', '20', 'Вера Козлова'), (9002, 101, 7, 'Площадь', '30', 'Вера Козлова')");
        // The one comment that exists at the start, and it is on the read-only project. This is
        // why counts for project 101 are one higher than for project 100.
        exec("INSERT INTO LIST_PRIM_PROGECT (ID_LIST_PRIM_PROJECT, ID_LIST_PROJECT_COMPANY, DATE_PRIM_PROGECT, PRIM_PROGECT, "
             "MANAGER_NAME_CREATOR) VALUES (9001, 101, '2026-01-11 10:00', 'чужое', 'Вера Козлова')");
    }
    // Runs after a failed test too. The card is destroyed without going through reject(), so that
    // no test leaves a card open on rows which the next init() deletes.
    void cleanup() { card.reset(); }

    // --- rights ---

    void rights_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<bool>("editable");
        QTest::newRow("the user's counterparty") << 100 << true;
        QTest::newRow("another user's counterparty") << 101 << false;
    }
    void rights()
    {
        QFETCH(int, project);
        QFETCH(bool, editable);
        open(project);
        // The label is hidden exactly when the card is editable, so the flag is compared directly
        // and not negated.
        QCOMPARE(card->ui->LabelReadOnly->isHidden(), editable);
        QCOMPARE(card->ui->LabelReadOnly->text(), QStringLiteral("[Read only] "));
        QCOMPARE(card->ADOQueryProject->readOnly(), !editable);
        // The commands here follow the edit right, deleting comments and messages included,
        // although a reader may add both. The object name is printed because the line of the check
        // is the same for each action.
        for (QAction* a : {card->dxBarButton4, card->dxBarButton5, card->PropertiesAdd, card->PropertiesDelete,
                           card->CommentsDelete, card->MessagesDelete, card->AttachOpenLink})
            QVERIFY2(a->isEnabled() == editable, qPrintable(a->objectName()));
        QCOMPARE(card->cxGridPropertiesView->editing(), editable);
        QCOMPARE(card->ui->ComboBox_status->isEnabled(), editable);
        // comments and messages stay open to readers
        for (QAction* a : {card->CommentsAdd, card->MessagesAdd, card->MessagesAnswer})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        card->CommentsAddClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('\n'))));
        // Proves that a reader's comment is really stored. Project 101 starts with one comment and
        // ends with two, project 100 starts with none and ends with one.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = %1")
                            .arg(project)).toInt(), project == 101 ? 2 : 1);
        // The title holds a Latin "e" inside a Cyrillic word. It is joined from pieces to keep
        // that visible, since the two letters look alike and a retyped title would no longer
        // match.
        QCOMPARE(card->windowTitle(), QStringLiteral("Про") + QLatin1Char('e') + QStringLiteral("кт ID: ")
                                          + QString::number(project));
    }
    // the right is asked again after every save
    void rightsReappliedAfterSave()
    {
        open(100);
        // The right is still there when the card opens, so the refusal below can come only from
        // the save.
        QVERIFY(card->CanEdit());
        // the counterparty handed to another user while the card is open: the database
        // refuses the save and the refusal is said; the typed text stays in the card
        exec("UPDATE COMPANY SET ID_MANAGER = 11 WHERE ID_COMPANY = 1");
        card->ui->Memo_prim->setPlainText(QStringLiteral("новое"));
        card->ToolButton1_SAVEClick();
        // Given back before the checks and not after them: a failed check leaves the test at once,
        // and later tests would then find project 100 read-only.
        exec("UPDATE COMPANY SET ID_MANAGER = 10 WHERE ID_COMPANY = 1");
        QVERIFY2(script.texts(TMessageScript::Info).join('|').contains(QStringLiteral("Недостаточно прав")),
                 qPrintable(script.texts(TMessageScript::Info).join('|')));
        QVERIFY(scalar("SELECT PRIM_PROJECT_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100")
                    .toString() != QStringLiteral("новое"));
        QCOMPARE(card->ui->Memo_prim->toPlainText(), QStringLiteral("новое"));
        // given back, the save goes through
        card->ToolButton1_SAVEClick();
        QCOMPARE(scalar("SELECT PRIM_PROJECT_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").toString(),
                 QStringLiteral("новое"));
    }

    // --- saving ---

    void save_data()
    {
        // The answers are those prepared for the message script, and questions is how many the
        // save may ask. taskState is the state of task 900 afterwards, with 0 meaning that there
        // is no such task.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("openTask");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("taskState");
        // The stored history text has a Latin "e" and a Latin "c" among Cyrillic letters. They are
        // kept apart here so that nobody replaces them with the letters that look the same.
        const QString e = QStringLiteral("e"), c = QStringLiteral("c");
        auto status = [&](const char* from, const char* to) {
            return QStringLiteral("Изменен статус про") + e + QStringLiteral("кта ") + c + QStringLiteral(": ")
                   + QString::fromUtf8(from) + QStringLiteral(" на: ") + QString::fromUtf8(to);
        };
        // With the status untouched, the note is what changes. The history then gets the general
        // text, nothing is asked although a task is open, and the task stays in state 1.
        QTest::newRow("same status") << 1 << 1 << true << QList<bool>{} << QStringLiteral("Изменен заголовок") << 0 << 1;
        // A change from "В работе" to "в работе" is still recorded as a change of status, so the
        // comparison behind the history text must not ignore case.
        QTest::newRow("names differ only in case") << 1 << 4 << true << QList<bool>{} << status("В работе", "в работе") << 0 << 1;
        // Moving from an open status to a final one while a task is open asks one question. The
        // answer yes takes the task from state 1 to 2, and the answer no in the next row leaves it
        // at 1.
        QTest::newRow("to final, tasks closed") << 1 << 2 << true << QList<bool>{true} << status("В работе", "Закрыт") << 1 << 2;
        QTest::newRow("to final, tasks kept") << 1 << 2 << true << QList<bool>{false} << status("В работе", "Закрыт") << 1 << 1;
        // Without an open task there is nothing to ask about. The 0 comes from the coalesce in the
        // check, as task 900 does not exist.
        QTest::newRow("to final, no open task") << 1 << 2 << false << QList<bool>{} << status("В работе", "Закрыт") << 0 << 0;
        // The project was already final, so the question is not asked again and the open task
        // keeps its state.
        QTest::newRow("final to final") << 2 << 3 << true << QList<bool>{} << status("Закрыт", "Отменён") << 0 << 1;
    }
    void save()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, openTask);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, text);
        QFETCH(int, questions);
        QFETCH(int, taskState);
        // The moment of the last change is emptied so that the check for it after the save proves
        // that this save wrote it.
        exec(QStringLiteral("UPDATE LIST_PROJECT_COMPANY SET ID_PRIZNAK_PROJECT = %1, DATE_CHANCH = NULL "
                            "WHERE ID_LIST_PROJECT_COMPANY = 100").arg(from));
        if (openTask)
            exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_PRIZNAK_CONTACT, TRASH) "
                 "VALUES (900, 1, 100, 1, 0)");
        open(100);
        QVERIFY(!card->ui->ToolButton1_SAVE->isEnabled());
        chooseStatus(to);
        // Choosing the status the project already has changes nothing, so the note is edited to
        // give the card something to save.
        if (from == to)
            card->ui->Memo_prim->setPlainText(QStringLiteral("другое"));
        QVERIFY(card->ui->ToolButton1_SAVE->isEnabled());
        for (bool a : answers)
            script.answers.push_back(a);
        // What was said while the card opened is dropped, so the count of questions covers the
        // save alone.
        script.said.clear();
        card->ToolButton1_SAVEClick();
        QVERIFY(!card->ui->ToolButton1_SAVE->isEnabled());
        // Exactly one history row for one save. A second row, or a general text beside the status
        // text, would fail here.
        QCOMPARE(history(100), QStringList{text});
        QCOMPARE(script.texts(TMessageScript::Question).size(), questions);
        QCOMPARE(scalar("SELECT ID_PRIZNAK_PROJECT FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").toInt(), to);
        QVERIFY(!scalar("SELECT DATE_CHANCH FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").isNull());
        QCOMPARE(scalar("SELECT coalesce(max(ID_PRIZNAK_CONTACT), 0) FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 900").toInt(),
                 taskState);
        QVERIFY(card->projectChanged());
        // The card has to take over the new status as its stored one. If it still held the old
        // status, the next save would report the same change of status again.
        QCOMPARE(card->StoredStatusId, to);
        // the next save compares with the stored status
        card->ui->Memo_prim->setPlainText(QStringLiteral("ещё"));
        card->ToolButton1_SAVEClick();
        // Only the note changed since the last save, so the newest row is the general text, even
        // where the first save had moved the project to a final status.
        QCOMPARE(history(100).last(), QStringLiteral("Изменен заголовок"));
    }
    // Two ways for a save to fail: the database raises an error of its own, or the row to be
    // updated is gone. Each row carries a piece of the message the user has to see.
    void failingSave_data()
    {
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused by the database")
            << QStringLiteral("CREATE FUNCTION dbo.REFUSE_PROJECT() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN RAISE EXCEPTION 'проект заблокирован'; END$$; "
                              "CREATE TRIGGER REFUSE_PROJECT BEFORE UPDATE ON LIST_PROJECT_COMPANY "
                              "FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_PROJECT()")
            << QStringLiteral("проект заблокирован");
        QTest::newRow("removed meanwhile") << QStringLiteral("DELETE FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100")
                                           << QStringLiteral("Row cannot be located");
    }
    void failingSave()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, reason);
        // CREATE FUNCTION fails if the function exists, and the same statement at the end of the
        // test is not reached after a failed check. CASCADE takes the trigger along with the
        // function.
        exec("DROP FUNCTION IF EXISTS dbo.REFUSE_PROJECT() CASCADE");
        open(100);
        card->ui->Memo_prim->setPlainText(QStringLiteral("не сохранится"));
        // Broken after the card was opened and edited but before the save, so that loading and
        // typing succeed and the failure falls on the update itself.
        exec(breakIt);
        script.said.clear();
        card->ToolButton1_SAVEClick();
        QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QVERIFY2(script.texts().first().contains(reason), qPrintable(script.texts().first()));
        // The dataset stays in edit after the refusal. The typed text is therefore kept, and the
        // user can try again or give it up.
        QCOMPARE(card->ADOQueryProject->state(), ado::DataSetState::Edit);
        QVERIFY(card->ui->ToolButton1_SAVE->isEnabled());
        // A save that did not go through must leave no history row claiming a change.
        QVERIFY(history(100).isEmpty());
        // closing asks, the save fails again: the card stays open with the edit
        script.answers = {true};
        QVERIFY(!closeCard());
        QCOMPARE(card->ADOQueryProject->state(), ado::DataSetState::Edit);
        QCOMPARE(card->ui->Memo_prim->toPlainText(), QStringLiteral("не сохранится"));
        // "Нет" lets it go
        script.answers = {false};
        // The same failing row can be left once the user declines to save, because nothing is then
        // sent to the database.
        QVERIFY(closeCard());
        exec("DROP FUNCTION IF EXISTS dbo.REFUSE_PROJECT() CASCADE");
    }

    // --- the bell and the progress ---

    void bell_data()
    {
        // Days between the end of the project and today: 1 is yesterday, 0 is today, and a
        // negative number stands for no end date, which bell() writes as NULL.
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("blinks");
        QTest::newRow("ended yesterday") << 1 << 1 << true;
        // The end is stored as today at 00:00, a moment already past while the test runs. The bell
        // must still be quiet, so the end is compared by day and not by time.
        QTest::newRow("ends today") << 0 << 1 << false;
        // The same end date as in the first row, but with a final status: a finished project is
        // not overdue.
        QTest::newRow("ended yesterday, final") << 1 << 2 << false;
        QTest::newRow("no end") << -1 << 1 << false;
    }
    void bell()
    {
        QFETCH(int, daysAgo);
        QFETCH(int, status);
        QFETCH(bool, blinks);
        exec(QStringLiteral("UPDATE LIST_PROJECT_COMPANY SET ID_PRIZNAK_PROJECT = %1, DATE_FINAL_PROJECT = %2 "
                            "WHERE ID_LIST_PROJECT_COMPANY = 100")
                 .arg(status)
                 .arg(daysAgo < 0 ? QStringLiteral("NULL")
                                  : QLatin1Char('\'') + QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate)
                                        + QStringLiteral(" 00:00'")));
        open(100);
        QCOMPARE(card->TimerBell->isActive(), blinks);
        QCOMPARE(card->TimerBell->interval(), 1000);
        if (blinks) {
            const bool shown = card->ui->Image_bell->isVisible();
            // The tick is triggered directly, so the test need not wait a second. One tick has to
            // turn the picture to the opposite of what it was, whichever that is.
            QMetaObject::invokeMethod(card->TimerBell, "timeout");
            QCOMPARE(card->ui->Image_bell->isVisible(), !shown);
        } else {
            QVERIFY(card->ui->Image_bell->isHidden());
        }
    }
    void progress()
    {
        // Two of the four tasks are in state 2, which the card counts as done: 2 of 4 gives 50
        // percent.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, ID_PRIZNAK_CONTACT, TRASH) "
             "VALUES (901, 1, 100, 2, 0), (902, 1, 100, 1, 0), (903, 1, 100, 2, 0), (904, 1, 100, 1, 0)");
        open(100);
        QCOMPARE(card->ui->cxProgressBar1->value(), 50);
    }

    // --- reassignment and moved dates ---

    void reassign()
    {
        // Stands in for the list the card was opened from. The card keeps a pointer to it and
        // reopens it on closing, so it has to live until closeCard() has returned.
        auto list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT ID_LIST_PROJECT_COMPANY, ID_MANAGER_VED FROM LIST_PROJECT_COMPANY "
                                    "ORDER BY ID_LIST_PROJECT_COMPANY"));
        list->open();
        list->last();
        // the real picker, the new responsible chosen in it
        testwin::answerUserPicker(QStringLiteral("Вера Козлова"));
        open(100, list.get());
        card->ui->Memo_prim->setPlainText(QStringLiteral("не сохранять"));
        // The answer no to saving first. The unsaved note is then given up when the card reloads
        // its row after the reassignment.
        script.answers = {false};
        card->dxBarButton5Click();
        QCOMPARE(script.texts(TMessageScript::Question),
                 QStringList{QStringLiteral("Сохранить предварительно изменения в карточке?")});
        // value(0) gives an empty record if the picker was not opened, so the next check fails
        // plainly instead of reading past the end of the list.
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact")).value(0);
        QVERIFY(r.shown);
        QCOMPARE(r.fields.value(QStringLiteral("Mode")).toInt(), 3);
        QCOMPARE(r.fields.value(QStringLiteral("ProjectId")).toInt(), 100);
        QCOMPARE(r.fields.value(QStringLiteral("PreviousManagerName")).toString(), Me + QStringLiteral(", Продажи"));
        QCOMPARE(r.fields.value(QStringLiteral("CompanyName")).toString(), QStringLiteral("ООО «Ромашка»"));
        // The picker works on the card's own project query and not on the outer list, which is why
        // the card can show the new responsible at once.
        QCOMPARE(r.fields.value(QStringLiteral("CallerDataSet")).value<QObject*>(), card->ADOQueryProject);
        QVERIFY(r.hidden.contains(QStringLiteral("CheckBox_check_contact")));
        // the row reloaded: the new responsible shows, the unsaved note was dropped
        QCOMPARE(card->ui->cxButtonEditResponsible->findChild<QLineEdit*>()->text(), QStringLiteral("Вера Козлова, Продажи"));
        // The reassignment was stored by the picker, yet the card must count as changed, because
        // that is what makes it refresh the caller's list on closing.
        QVERIFY(card->projectChanged());
        // the one history row is the picker's: the card adds none of its own
        QCOMPARE(history(100), QStringList{QStringLiteral("Проект передан другому ответственному, был : ") + Me
                                           + QStringLiteral(", Продажи поручено пользователю: Вера Козлова")});
        // the caller's list is reopened on the project without a main save
        list->first();
        QVERIFY(closeCard());
        QCOMPARE(list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 100);
        // The list was read while user 10 was still responsible, so the 11 shows that it was read
        // again.
        QCOMPARE(list->fieldByName(QStringLiteral("ID_MANAGER_VED")).asInteger(), 11);
    }
    void moveDates()
    {
        open(100);
        // The click below does not return until the dates window is closed. The timer fires inside
        // that window's event loop and works it from there, so it has to be armed before the
        // click.
        QTimer::singleShot(0, this, [] {
            auto* dates = qobject_cast<Tfrm_PerenosDateEndProgect*>(WindowGlobal(QStringLiteral("Tfrm_PerenosDateEndProgect")));
            QVERIFY(dates);
            dates->ui->cxDateEdit_End->setDate(QDate(2026, 12, 31));
            dates->ui->Button_Perenos->click();
        });
        card->dxBarButton4Click();
        QCOMPARE(scalar("SELECT DATE_FINAL_PROJECT::date FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").toDate(),
                 QDate(2026, 12, 31));
        const QStringList rows = history(100);
        // Moving the dates leaves two rows: the general text of a saved card and one for the move
        // itself. The order is not fixed by this test, hence contains() below.
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.contains(QStringLiteral("Изменен заголовок")));
        QVERIFY(card->projectChanged());
        // The project had ended yesterday when the card opened, so the bell was running. The card
        // has to judge the new end date after the move without being reopened.
        QVERIFY(!card->TimerBell->isActive());
        QCOMPARE(card->ui->cxDBDateEdit_end->date(), QDate(2026, 12, 31));
        // "История" shows the card's project with both rows
        int shownRows = -1;
        // The counter is captured by reference, which holds because the click below returns only
        // after the window is closed. Its start value of -1 tells a window that did not appear
        // from one with no rows.
        QTimer::singleShot(0, this, [&shownRows] {
            auto* window = qobject_cast<Tfrm_HistoryProject*>(WindowGlobal(QStringLiteral("Tfrm_HistoryProject")));
            if (!window)
                return;
            shownRows = window->ADOQuery_HISTORY->recordCount();
            // Without this the history window would stay open and the click that showed it would
            // not return.
            window->reject();
        });
        card->dxBarButton6Click();
        QCOMPARE(shownRows, 2);
    }

    // --- main tab commands ---

    void mainCommands()
    {
        // the real windows, read while they are up and closed unused
        testwin::watch(QStringLiteral("Tfrm_NewTxtNotePad"));
        open(100);
        // the contact person is opened by its key: two persons share the name
        QCOMPARE(card->ui->ComboBox_contact->currentData().toInt(), 51);
        // The third person of this counterparty is marked as deleted and must not be offered.
        QCOMPARE(card->ui->ComboBox_contact->count(), 2);
        testwin::watch(QStringLiteral("Tfrm_ContactManDiscript"));
        card->ContactCardClick();
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_ContactManDiscript")).value(0).fields.value(
                     QStringLiteral("ContactManId")).toInt(), 51);
        // "..": the counterparty's whole list, then the persons offered read again
        // the real list; a person is added while it is up
        testwin::watch(QStringLiteral("Tfrm_ContactMan"), [this](QDialog*) {
            exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
                 "(53, 1, 'Новый Человек', 0)");
        });
        card->ContactListClick();
        // The person added while the list was up makes three. The choice stays on 51, and the save
        // button stays off, so filling the box again must not count as an edit.
        QCOMPARE(card->ui->ComboBox_contact->count(), 3);
        QCOMPARE(card->ui->ComboBox_contact->currentData().toInt(), 51);
        QVERIFY(!card->ui->ToolButton1_SAVE->isEnabled());
        // init() does not clear the contact persons, and a third one would upset the count at the
        // start of this test.
        exec("DELETE FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = 53");
        // the responsible's and the creator's message buttons
        card->UserMessageClick(false);
        // The project's responsible is user 10 and its creator user 11. The recipient "Вера
        // Козлова" therefore shows that the argument false means the creator.
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_NewTxtNotePad")).value(0);
        QCOMPARE(r.fields.value(QStringLiteral("RecipientName")).toString(), QStringLiteral("Вера Козлова"));
        QCOMPARE(r.fields.value(QStringLiteral("ChooseRecipients")).toInt(), 0);
        // a note over 1000 characters is warned about and kept
        script.said.clear();
        // One character over the limit of 1000, the shortest text that has to bring up the
        // warning.
        card->ui->Memo_prim->setPlainText(QString(1001, QLatin1Char('x')));
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral(" STOP ! больше чем 1000 знаков .. ")});
        // The warning does not cut the text: all 1001 characters have reached the dataset.
        QCOMPARE(card->ADOQueryProject->fieldByName(QStringLiteral("PRIM_PROJECT_COMPANY")).asString().size(), 1001);
        // the counterparty is shown to whoever may read it
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False' WHERE ID_GROUP = 7 AND ID_MODULE = 1");
        script.said.clear();
        card->CompanyButtonClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral(
                                     "У Вас недостаточно прав доступа для просмотра карточки данного контрагента")});
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True' WHERE ID_GROUP = 7 AND ID_MODULE = 1");
        // The long note is still unsaved, so an answer of no is kept ready should the card ask
        // about it.
        script.answers = {false};
    }

    // --- steps through a hidden card, and the payments refresh ---

    void stepClosedThroughHiddenCard()
    {
        // Two steps in order, both in the first state. Step 61 is the one to be closed and step 62
        // the one that follows it.
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, STEPS_PROGECT, "
             "N_PP, ID_LIST_PRIZNAK_STEP_PROGECT) VALUES (61, 100, 'Замер', 1, 1), (62, 100, 'Монтаж', 2, 1)");
        // Gives the next step a responsible other than the logged-in user, so there is somebody to
        // tell, and somebody to remove later in the test.
        exec("UPDATE LIST_STEPS_PROGECT_COMPANY SET ID_MANAGER = 11 WHERE ID_LIST_STEP_PROGECT_COMPANY = 62");
        // an open task of the step, which a shown card would offer to close
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_STEP_PROGECT_COMPANY, ID_PRIZNAK_CONTACT, TRASH) VALUES (905, 1, 100, 61, 1, 0)");
        script.said.clear();
        // Called the way the main window does it, with the step, its project and the new state. No
        // card is shown to the user, so nothing may be asked and the step's open task must stay as
        // it is.
        mw->PostStepFinalState(mw->ADOQuery_plan, 61, 100, 2);
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        QCOMPARE(scalar("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                        "WHERE ID_LIST_STEP_PROGECT_COMPANY = 61").toInt(), 2);
        QCOMPARE(scalar("SELECT MANAGER_NAME_CHANCH_VALUE FROM LIST_STEPS_PROGECT_COMPANY "
                        "WHERE ID_LIST_STEP_PROGECT_COMPANY = 61").toString(), Me);
        // Closing tasks needs the user's consent, and a hidden card cannot ask for it, so task 905
        // remains in state 1.
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 905").toInt(), 1);
        // the next step's responsible and the project's are told
        QVERIFY(testmain::storedOf(db, "SELECT count(*) FROM LIST_NOTEPAD_TXT").toInt() >= 1);
        // The card used for the work must be gone afterwards. One left behind would be found by
        // others that look a card up by this name.
        QVERIFY(!WindowGlobal(QStringLiteral("Tfrm_Project")));
        // the steps grid's clear button: the responsible removed, the row stamped at once
        exec("UPDATE LIST_STEPS_PROGECT_COMPANY SET MANAGER_NAME_CHANCH_VALUE = NULL");
        open(100);
        // The steps are loaded when their page is shown, so this has to come before a step can be
        // located.
        card->cxTabSheetStepsShow();
        QVERIFY(card->ADOQueryStepsProject->locate(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"), 62));
        card->StepResponsibleClearClick();
        // In PostgreSQL, joining text with NULL gives NULL. The coalesce therefore makes the
        // removed responsible readable as "null", while a missing stamp would still turn the whole
        // value into NULL and fail the check.
        QCOMPARE(scalar("SELECT coalesce(ID_MANAGER::text, 'null') || '|' || MANAGER_NAME_CHANCH_VALUE "
                        "FROM LIST_STEPS_PROGECT_COMPANY WHERE ID_LIST_STEP_PROGECT_COMPANY = 62").toString(),
                 QStringLiteral("null|") + Me);
        QVERIFY(card->projectChanged());
    }
    void refreshPaymentsThroughGlobal()
    {
        open(100);
        QCOMPARE(WindowGlobal(QStringLiteral("Tfrm_Project")), card.get());
        // One payment for each project. Finding just number 300 proves that the list is limited to
        // the card's project.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_LIST_PROJECT_COMPANY, TRASH) VALUES (300, 1, 100, 0), "
             "(301, 1, 101, 0)");
        // The card is reached by name and the method is called through Qt's meta-object, without
        // knowing the type. Renaming the method, or making it one that Qt cannot invoke, would
        // break such callers without a compile error.
        QVERIFY(QMetaObject::invokeMethod(WindowGlobal(QStringLiteral("Tfrm_Project")), "RefreshPaymentsList"));
        QVERIFY(card->ADOQuery_many->active());
        QCOMPARE(card->ADOQuery_many->recordCount(), 1);
        QCOMPARE(card->ADOQuery_many->fieldByName(QStringLiteral("ID_MANY")).asInteger(), 300);
        exec("DELETE FROM LIST_MANYS");
        QVERIFY(closeCard());
        // Closing must take the card out of the global lookup, even though the object itself still
        // lives in the member.
        QVERIFY(!WindowGlobal(QStringLiteral("Tfrm_Project")));
    }

    // --- parameters ---

    void parameters()
    {
        open(100);
        ado::Query* list = card->ADOQuery_PROPERTIES;
        QCOMPARE(list->recordCount(), 1);
        QVERIFY(card->LabelPropertiesEmpty->isHidden());
        list->edit();
        list->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(QStringLiteral("25"));
        QVERIFY(card->PropertiesSave->isEnabled());
        QVERIFY(card->PropertiesSaveClick());
        QVERIFY(!card->PropertiesSave->isEnabled());
        // The value goes from 20 to 25, the creator remains user 11, and the logged-in user is
        // named as the one who changed it.
        QCOMPARE(scalar("SELECT VALUES_PROPERTIES_PROGECT || '|' || MANAGER_NAME_CREATOR || '|' || MANAGER_NAME_CHANCH_VALUE "
                        "FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 9001").toString(),
                 QStringLiteral("25|Вера Козлова|") + Me);
        QVERIFY(card->projectChanged());
        // a new row names its creator
        card->PropertiesAddClick();
        list->fieldByName(QStringLiteral("PROPERTIES_PROGECT")).setValue(QStringLiteral("Цвет"));
        QVERIFY(card->PropertiesSaveClick());
        QCOMPARE(scalar("SELECT ID_LIST_PROJECT_COMPANY || '|' || MANAGER_NAME_CREATOR FROM LIST_PROPERTIES_PROGECT_COMPANY "
                        "WHERE PROPERTIES_PROGECT = 'Цвет'").toString(), QStringLiteral("100|") + Me);
        // a value over 255 characters: said, the row stays in edit
        list->edit();
        // One character more than the column's 255. The message must name the limit, so that the
        // user knows what to shorten.
        list->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(QString(256, QLatin1Char('z')));
        script.said.clear();
        QVERIFY(!card->PropertiesSaveClick());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Ошибка  сохранения: ")));
        QVERIFY(script.texts().first().contains(QStringLiteral("255")));
        QCOMPARE(list->state(), ado::DataSetState::Edit);
        // The refused row is still in edit. The change is dropped here so that moving to another
        // row does not try to store it again.
        list->cancel();
        // the value window is given the parameter of the focused row
        testwin::watch(QStringLiteral("Tfrm_SelectValuePrametrs"));   // closed unused
        // The value window has to receive the parameter key 7 of this row, so the focus is put
        // back on it. The row added above has no such key.
        list->locate(QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"), 9001);
        card->PropertiesValueButtonClick();
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_SelectValuePrametrs")).value(0);
        QCOMPARE(r.fields.value(QStringLiteral("ParameterId")).toInt(), 7);
        QCOMPARE(r.fields.value(QStringLiteral("CallerKind")).toInt(), 1);
        QVERIFY(r.globalNamedIt);
        // delete asks first
        script.answers = {true};
        card->PropertiesDeleteClick();
        // There were two parameters, the one from the fixture and "Цвет", so one is left after the
        // delete.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").toInt(), 1);
    }
    void deleteOnEmptyListsAsksNothing()
    {
        // Project 100 starts with no comments and no messages, so removing the parameters is
        // enough to make all three lists empty.
        exec("DELETE FROM LIST_PROPERTIES_PROGECT_COMPANY");
        open(100);
        QVERIFY(!card->LabelPropertiesEmpty->isHidden());
        QVERIFY(!card->LabelPrimEmpty->isHidden());
        QVERIFY(!card->LabelMessagesEmpty->isHidden());
        script.said.clear();
        card->PropertiesDeleteClick();
        card->CommentsDeleteClick();
        card->MessagesDeleteClick();
        QVERIFY(script.said.empty());
    }

    // --- comments ---

    void comments()
    {
        open(100);
        ado::Query* list = card->ADOQuery_PRIM;
        // One second of slack, in case the stored moment has lost its fraction: an add at
        // 10:00:05.7 may read back as 10:00:05, which would otherwise seem earlier than the start
        // of the test.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        card->CommentsAddClick();
        // stored at once, empty, with its creator and moment
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = 100 AND "
                        "coalesce(PRIM_PROGECT, '') = ''").toInt(), 1);
        QCOMPARE(scalar("SELECT MANAGER_NAME_CREATOR FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = 100").toString(), Me);
        QVERIFY(scalar("SELECT DATE_PRIM_PROGECT FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = 100").toDateTime() >= before);
        QVERIFY(card->LabelPrimEmpty->isHidden());
        // typed, then saved when the card closes, without a question
        list->edit();
        list->fieldByName(QStringLiteral("PRIM_PROGECT")).setValue(QStringLiteral("позвонить"));
        QVERIFY(card->CommentsSave->isEnabled());
        script.said.clear();
        // Unlike a changed project, a typed comment is posted on closing without a question.
        QVERIFY(closeCard());
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
        const QString stamp = scalar("SELECT MANAGER_NAME_LAST_CHANCH FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = 100")
                                  .toString();
        QCOMPARE(scalar("SELECT PRIM_PROGECT FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = 100").toString(),
                 QStringLiteral("позвонить"));
        // The stamp holds the date in the short format of the current locale, followed by a space
        // and the name. It is matched in parts because the time within it cannot be known
        // beforehand.
        QVERIFY2(stamp.endsWith(QLatin1Char(' ') + Me) && stamp.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)),
                 qPrintable(stamp));
    }
    void readerAndComments()
    {
        open(101);
        ado::Query* list = card->ADOQuery_PRIM;
        // another user's comment: no editing in the grid, and a post is refused
        QVERIFY(list->locate(QStringLiteral("ID_LIST_PRIM_PROJECT"), 9001));
        // Starts as true so that only a refusal by the handler can turn it to false. Further down
        // it starts as false for the opposite reason.
        bool allow = true;
        card->cxGridPrimView->OnEditing(card->cxGridPrimView, nullptr, allow);
        QVERIFY(!allow);
        // Goes past the grid and edits the dataset directly, to prove that the refusal also holds
        // at the post and not just in the grid.
        list->edit();
        list->fieldByName(QStringLiteral("PRIM_PROGECT")).setValue(QStringLiteral("исправил"));
        script.said.clear();
        QVERIFY(!card->CommentsSaveClick());
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Ошибка  сохранения: ")));
        // Drops the refused text. The row would otherwise stay in edit and stand in the way of
        // adding a comment.
        list->cancel();
        QCOMPARE(scalar("SELECT PRIM_PROGECT FROM LIST_PRIM_PROGECT WHERE ID_LIST_PRIM_PROJECT = 9001").toString(),
                 QStringLiteral("чужое"));
        // his own: added, edited and saved
        card->CommentsAddClick();
        allow = false;
        card->cxGridPrimView->OnEditing(card->cxGridPrimView, nullptr, allow);
        QVERIFY(allow);
        list->edit();
        list->fieldByName(QStringLiteral("PRIM_PROGECT")).setValue(QStringLiteral("моё"));
        QVERIFY(card->CommentsSaveClick());
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PRIM_PROGECT WHERE PRIM_PROGECT = 'моё'").toInt(), 1);
        // deleting needs the edit right
        script.said.clear();
        card->CommentsDeleteClick();
        QVERIFY(script.said.empty());
        // The other user's comment and his own new one. Without the edit right he can write
        // comments but not delete even his own.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_PRIM_PROGECT WHERE ID_LIST_PROJECT_COMPANY = 101").toInt(), 2);
        // parameters cannot be added
        card->PropertiesAddClick();
        // An ignored click leaves the list browsing. Had a row been started, the state would be an
        // insert.
        QCOMPARE(card->ADOQuery_PROPERTIES->state(), ado::DataSetState::Browse);
    }

    // --- messages ---

    void messages()
    {
        // Message 1 is from user 11 to user 10, and message 2 goes the other way. Their keys are
        // written by hand, which does not advance the key sequence. It is therefore moved to 100
        // below, so that the messages sent in this test cannot collide with them.
        exec(QStringLiteral(
            "INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
            "ID_TIP_LOCAL_MESSAGE, ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY) VALUES "
            "(1, 10, 11, 'от Веры', '2026-01-11', '2026-01-11 10:00', 1, 2, 100), "
            "(2, 11, 10, 'от меня', '2026-01-12', '2026-01-12 11:00', 1, 1, 100)"));
        // the real message window: "новое" typed to the preset recipient (or to the first
        // user chosen with "Выбрать") and sent
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_notepad_txt', 'id_notepad_txt'), 100)");
        // Runs for each message window opened in this test, so it serves both the answer, where
        // the recipient is preset, and the new message, where one has to be chosen.
        testwin::watch(QStringLiteral("Tfrm_NewTxtNotePad"), [](QDialog* w) {
            auto* text = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo_notepad"));
            auto* users = w->findChild<QListWidget*>(QStringLiteral("ListBox_1"));
            auto* recipients = w->findChild<QListWidget*>(QStringLiteral("ListBox_2"));
            auto* choose = w->findChild<QAbstractButton*>(QStringLiteral("ToolButton1"));
            auto* send = w->findChild<QAbstractButton*>(QStringLiteral("ToolButton2"));
            QVERIFY(text && users && recipients && choose && send);
            if (recipients->count() == 0) {
                QVERIFY(users->count() > 0);
                users->setCurrentRow(0);
                choose->click();
            }
            text->setPlainText(QStringLiteral("новое"));
            send->click();
        });
        open(100);
        ado::Query* list = card->ADOQuery_MESSAGES;
        QCOMPARE(list->recordCount(), 2);
        // The list opens on its first row, and its text is shown at once without a click.
        QCOMPARE(card->MemoMessageText->toPlainText(), QStringLiteral("от Веры"));
        // the first message, Вера's to the user, was read when the list opened on it
        QCOMPARE(card->cxGridMessagesView->displayText(0, card->cxGridMessagesView->columnByFieldName(
                                                               QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE"))),
                 QStringLiteral("Прочитано"));
        QCOMPARE(list->fieldByName(QStringLiteral("MANAGER_NAME_SENDER")).asString(), QStringLiteral("Вера Козлова"));
        // a message the user received but did not send is not his to delete
        script.said.clear();
        card->MessagesDeleteClick();
        // The refusal comes before any question. The focus is on message 1, which user 11 sent.
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Удалить запись может только автор сообщения.")});
        QCOMPARE(testmain::storedOf(db, "SELECT count(*) FROM LIST_NOTEPAD_TXT").toInt(), 2);
        // the answer goes to the sender, with the three lines
        card->MessagesAnswerClick();
        testwin::Record answer = testwin::recordsOf(QStringLiteral("Tfrm_NewTxtNotePad")).value(0);
        QCOMPARE(answer.fields.value(QStringLiteral("RecipientName")).toString(), QStringLiteral("Вера Козлова"));
        // The answer refers to the message it replies to, and the recipient cannot be changed.
        QCOMPARE(answer.fields.value(QStringLiteral("ReplyToMessageId")).toInt(), 1);
        QCOMPARE(answer.fields.value(QStringLiteral("ChooseRecipients")).toInt(), 0);
        // "Добавить": any recipient, then the last row
        card->MessagesAddClick();
        // The second record, because the answer above already opened this window once.
        testwin::Record added = testwin::recordsOf(QStringLiteral("Tfrm_NewTxtNotePad")).value(1);
        QCOMPARE(added.fields.value(QStringLiteral("ChooseRecipients")).toInt(), 1);
        QCOMPARE(added.fields.value(QStringLiteral("ProjectId")).toInt(), 100);
        // Record numbers start at 0 here, so the last of n rows is n - 1. The focus has to end on
        // the message just added.
        QCOMPARE(list->recNo(), list->recordCount() - 1);
        // the author deletes his own after the question
        QVERIFY(list->locate(QStringLiteral("ID_NOTEPAD_TXT"), 2));
        script.said.clear();
        script.answers = {true};
        card->MessagesDeleteClick();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись?")});
        QCOMPARE(testmain::storedOf(db, "SELECT count(*) FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 2").toInt(), 0);
    }

    // --- custom fields ---

    void customFieldsPage_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable") << 100 << true;
        QTest::newRow("read only") << 101 << false;
    }
    void customFieldsPage()
    {
        QFETCH(int, project);
        QFETCH(bool, editable);
        open(project);
        // The custom fields are not read until their page is opened, so a card that is never
        // turned to it does not pay for the query.
        QVERIFY(!card->ADOQuery_ADD_FIELD->active());
        card->ui->NavButton_cxTabSheetCustomFields->click();
        QCOMPARE(card->ui->cxPageControl1->currentWidget(), card->ui->cxTabSheetCustomFields);
        QVERIFY(card->ADOQuery_ADD_FIELD->active());
        QCOMPARE(card->ADOQuery_ADD_FIELD->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), project);
        // The page has a query of its own on the project row, so the edit right must be applied to
        // it separately from the main query.
        QCOMPARE(card->ADOQuery_ADD_FIELD->readOnly(), !editable);
        QCOMPARE(card->cxGridDBCardView_ADD_FIELD->isEnabled(), editable);
        if (editable) {
            // a stored edit of the row marks the project changed
            card->ADOQuery_ADD_FIELD->edit();
            card->ADOQuery_ADD_FIELD->fieldByName(QStringLiteral("COM_RATE1")).setValue(5);
            card->CustomFieldsPost();
            // The value was stored from this page and not by the main save, and the card must
            // still tell its caller that the project has changed.
            QVERIFY(card->projectChanged());
            QCOMPARE(scalar("SELECT COM_RATE1::int FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 100").toInt(), 5);
        }
    }

    // --- the link of an attached file ---

    void openByLink()
    {
        // An executable that exists on common Unix systems, so the refusal is due to its kind and
        // not to a missing file.
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_LIST_PROJECT_COMPANY, DIR_DOC, TRASH) VALUES "
             "(1, 100, '/usr/bin/env', 0)");
        open(100);
        script.said.clear();
        card->AttachOpenLinkClick();
        // a program is never run: the shared routine refuses it with a message
        QCOMPARE(script.said.size(), size_t(1));
        // init() does not clear the attachments, so the row is removed here.
        exec("DELETE FROM LIST_ATACH_DOCUMENTS");
    }

    // --- the window ---

    void grabs()
    {
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
             "ID_TIP_LOCAL_MESSAGE, ID_PRIZNAK_NOTEPAD_MESSAGE, ID_LIST_PROJECT_COMPANY) VALUES "
             "(1, 10, 11, 'Проверьте смету', '2026-01-11', '2026-01-11 10:00', 1, 2, 100)");
        exec("INSERT INTO LIST_PRIM_PROGECT (ID_LIST_PRIM_PROJECT, ID_LIST_PROJECT_COMPANY, DATE_PRIM_PROGECT, PRIM_PROGECT, "
             "MANAGER_NAME_CREATOR) VALUES (9002, 100, '2026-01-11 10:00', 'Клиент просит перенести монтаж', 'Вера Козлова')");
        open(100);
        // A fixed size, so that the pictures of different runs can be compared.
        card->resize(1000, 680);
        // File names in the order of the pages in the control. The check below compares the number
        // only, so after reordering pages this list has to be changed by hand or the pictures get
        // wrong names.
        const QStringList pages = {QStringLiteral("common"), QStringLiteral("custom_fields"), QStringLiteral("parameters"),
                                   QStringLiteral("goods"), QStringLiteral("steps"), QStringLiteral("documents"),
                                   QStringLiteral("money"), QStringLiteral("messages"), QStringLiteral("files"),
                                   QStringLiteral("comments")};
        QCOMPARE(card->ui->cxPageControl1->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            card->ui->cxPageControl1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            grab(card.get(), QStringLiteral("project_card_") + pages[i] + QStringLiteral(".png"));
        }
        QVERIFY(closeCard());
        // design mode: only the first page, nothing to edit
        card = std::make_unique<Tfrm_Project>(nullptr);
        // Set before show(), like the project key in open(), because the card decides at showing
        // what to load. No project is given here.
        card->DesignMode = true;
        card->show();
        QCoreApplication::processEvents();
        QVERIFY(!card->ui->GroupBoxConig->isHidden());
        QVERIFY(!card->ui->ComboBox_status->isEnabled());
        QVERIFY(!card->ui->ToolButton1_SAVE->isEnabled());
        QVERIFY(!card->ui->dxNavBar1->isEnabled());
        // Design mode works on the layout alone, so the project query must stay closed.
        QVERIFY(!card->ADOQueryProject->active());
        grab(card.get(), QStringLiteral("project_card_design_mode.png"));
    }
};

// Supplies main() with the application object and runs the slots above. The moc include after it
// is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestProjectCard)
#include "tst_projectcard.moc"
