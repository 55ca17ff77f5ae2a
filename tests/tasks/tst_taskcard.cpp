// The task card on the real main window's task list, logged in against a real
// PostgreSQL as the program's restricted login, offscreen: the save through the
// caller's reactions, the close, the rights display per row, the commands, the deal,
// the links and the channel lists.
#include "CoreFixtures.h"
#include "DealCardHooks.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewDealHooks.h"
#include "NewTaskHooks.h"
#include "PickerHooks.h"
#include "TDataModule1.h"
#include "TaskCardHooks.h"
#include "TaskCardRights.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SetDealType.h"
#include "Tfrm_TaskDescript.h"
#include "UserPickerDriver.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "layout/DataEditor.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_SetDealType.h"
#include "ui_Tfrm_TaskDescript.h"
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {
// The user is created and logged in with this same constant, so the two stay in step.
const QString Password = QStringLiteral("Пароль-1");
// Just the beginning of the message: the checks use filter() and startsWith(), so the error text
// that follows is not pinned.
const QString SaveFailed = QStringLiteral("Не удается сохранить данные:");

// Counterparty 1 (city Лима, -5) is the user's own, 2 (city Москва, +3) user 11's, 3 has
// no city. Tasks are editable by their executor only.
const char* const Baseline = R"SQL(
DELETE FROM LIST_CONTACT_COMPANY;
DELETE FROM LIST_CONTACT_MAN;
DELETE FROM LIST_TELEPHONES;
DELETE FROM LIST_EMAIL_CLIENT;
DELETE FROM LIST_SKYPE_NUMBERS;
INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES
 (50, 1, 'Иванов Пётр', 0), (51, 1, 'Удалённый Сидор', 1), (52, 1, 'Иванов Пётр', 0), (53, 2, 'Чужой', 0);
INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE, ID_VID_CONTACT,
 ID_PRIZNAK_CONTACT, DATA_CONTACT, DATA_CONTACT_FINAL, IS_HOT, ID_CONTACT_MAN, ID_DEAL, PRIMECHANIE) VALUES
 (101, 1, 10, 11, 1, 1, '2024-03-11 10:00', '2024-03-11 11:00', NULL, 51, NULL, 'Позвонить'),
 (102, 2, 11, 10, 1, 2, '2024-03-11 12:00', '2024-03-11 13:00', 1, 53, 0, NULL),
 (103, 1, 10, 10, 1, 1, '2024-03-11 14:00', '2024-03-11 15:00', 0, 52, 77, NULL),
 (104, 3, 10, 10, 1, 1, '2024-03-11 16:00', '2024-03-11 17:00', 0, NULL, NULL, NULL);
INSERT INTO LIST_TELEPHONES (ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN) VALUES (1, '74951234567', 'Рабочий', 50);
)SQL";

// the main window with its calls and page switches recorded
struct CardWindow : Tfrm_MainWindow {
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // One entry per call, as "counterparty|person|user|number", so a test can compare a whole call
    // with a single string.
    QStringList dialled;
    QList<int> personCards;
    // The base method is not called, so a call ends in the list instead of reaching a phone.
    void DialPhoneNumber(int CompanyId, int ContactManId, int UserId, const QString& Number) override
    {
        dialled << QStringLiteral("%1|%2|%3|%4").arg(CompanyId).arg(ContactManId).arg(UserId).arg(Number);
    }
    // Left empty so that the base class's own handling does not run during the tests.
    void CloseSoftPhone() override {}
    // Keeps the person's id alone and opens no window; a test can then tell which of two namesakes
    // was meant.
    void OpenContactPersonCard(int ContactManId, int, bool) override { personCards << ContactManId; }
};
} // namespace

// The test methods share one database, one logged-in main window and one global data module, made
// once in initTestCase(). init() puts the table rows, the window watchers and the add right back
// before a test; open() then places a card on a row of the main window's task list. The card edits
// that list directly, so a test reads the list for what is pending and scalar() for what was
// stored, and moves the card by moving the list. Dialogs opened by a command are driven by testwin
// watchers, and messages are answered from script.
class TestTaskCard : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created once in initTestCase() and deleted in cleanupTestCase(), after the last card is
    // gone, because cards point at its list, data source and view.
    CardWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // At most one card at a time. It is destroyed in cleanup(), or earlier by the next open().
    std::unique_ptr<Tfrm_TaskDescript> card;

    // Runs as the database owner, so the fixtures are not held to the restricted login's rights.
    // An error stops the whole run through qFatal, since results on half-made data would mean
    // nothing.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Asks the database and not the list, so an edit that is still pending does not show up here.
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    // The very data set the card works on: locate() here moves an open card to another task, and
    // its state tells whether an edit is pending.
    ado::Query* plan() const { return mw->ADOQuery_plan; }
    // the card, shown without a modal loop, on the main list standing on a task
    Tfrm_TaskDescript* open(int task, bool withView = true, ado::DataSet* list = nullptr,
                            ado::DataSource* source = nullptr)
    {
        // The previous card goes before the list under it is reopened and moved.
        card.reset();
        // A list passed in is used as it stands: the caller has to open it and supply its data
        // source. Without one, the main window's task list is reopened.
        if (!list) {
            testmain::openModuleList(mw, plan(), 2, QStringLiteral("ID_CONTACT"));
            list = plan();
            source = mw->DataSource_plan;
        }
        // The card takes its task from the list's current row, so the list has to stand on it
        // before the card is shown.
        list->locate(QStringLiteral("ID_CONTACT"), task);
        card = std::make_unique<Tfrm_TaskDescript>(nullptr);
        // The program's opener is bypassed here, so the global pointer to the open card is set by
        // hand.
        frm_TaskDescript = card.get();
        card->CallerDataSource = source;
        card->CallerDataSet = list;
        // Without a view the card has nothing to step through, and its previous and next commands
        // stay disabled.
        card->CallerView = withView ? mw->dxDBGrid2DBBandedTableView1 : nullptr;
        // show() returns at once, unlike a modal loop; processEvents() then lets events queued by
        // the showing run before the test looks at the card.
        card->show();
        QCoreApplication::processEvents();
        return card.get();
    }
    QPlainTextEdit* memo(const char* name) { return card->findChild<QPlainTextEdit*>(QLatin1String(name)); }
    // isHidden() tells whether the badge itself was hidden. isVisible() would also be false when
    // just a parent, such as a page that is not current, is not shown.
    bool badgeShown() { return !card->ui->GroupBox_read_only->isHidden(); }
    QAction* action(const char* name) { return card->findChild<QAction*>(QLatin1String(name)); }
    // Replacing the text signals a change as typing does, which is what puts the list into edit
    // and enables the save.
    void typeResult(const QString& text) { memo("DBMemo_rezul")->setPlainText(text); }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests close cards over and over; by default Qt would quit the application once the
        // last visible window closes.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Counterparties may be edited by their own user only. This is what refuses user 10 a
        // channel entry on counterparty 2, which belongs to user 11.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 1");
        // Module 2 is the task list that open() loads. The executor is the user in ID_MANAGER:
        // user 10 may edit task 101, but not 102, where 10 stands in ID_MANAGER_EXE.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', EXECUTER_EDIT = 'True' "
             "WHERE ID_GROUP = 7 AND ID_MODULE = 2");
        exec("UPDATE MANAGERS SET SIP_LOGIN = '201' WHERE ID_MANAGER = 10");
        // An upsert, because a group with this id may already be there; either way it ends up with
        // the name the executor's caption is checked against.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (7, 'Продажи') "
             "ON CONFLICT (ID_GROUP) DO UPDATE SET DISCRIPT_GROUP1 = EXCLUDED.DISCRIPT_GROUP1");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, SIP_LOGIN) VALUES "
             "(11, 'Вера Козлова', 'vera', 'True', '202')");
        // The insert above does not name the group, so this makes it null whatever the column's
        // default is. User 11 is the case of a caption without a group.
        exec("UPDATE MANAGERS SET ID_GROUP = NULL WHERE ID_MANAGER = 11");
        // The city ' лима ' differs from 'Лима' in the city table by its spaces and case on
        // purpose, so the time zone is found only if both are ignored. Counterparty 3 has no city,
        // for the fallback to the workstation's time.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, CITY, URL_COMPANY) VALUES "
             "(1, 'ООО «Ромашка»', 10, ' лима ', 'romashka.example'), (2, 'ЗАО «Чужая»', 11, 'Москва', NULL), "
             "(3, 'ИП Лес', 10, NULL, NULL)");
        exec("INSERT INTO S_CITY (NAME, TIMEZONE_OFFSET) VALUES ('Лима', -5), ('москва', 3)");
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча')");
        exec("INSERT INTO LIST_TIP_TELEPHONES (TIP_TELEPHONES) VALUES ('Рабочий'), ('Мобильный')");
        // a save of the result "сбой" fails on the server
        exec("CREATE FUNCTION dbo.test_refuse_task() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF NEW.REZULTAT_CONTACT = 'сбой' THEN RAISE EXCEPTION 'запись отклонена'; END IF; RETURN NEW; END $$; "
             "CREATE TRIGGER test_refuse_task BEFORE UPDATE ON dbo.LIST_CONTACT_COMPANY "
             "FOR EACH ROW EXECUTE FUNCTION dbo.test_refuse_task()");
        mw = testmain::newWindows<CardWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The rights in the fixtures are worked out for user 10. If this fails, Qt Test does not
        // run the test methods at all.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        tasks::InstallTaskCardWindows();
    }
    void cleanupTestCase()
    {
        // The card is released first and the data module last, because the card uses the main
        // window's list and the windows use the data module. The message script is taken out in
        // between, as it is a member of this object.
        card.reset();
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        // Deletes and inserts the same rows with fixed ids, so a test can change tasks 101 to 104
        // freely. Tables not named there, such as LIST_DEAL and the reschedule history, keep their
        // rows from test to test.
        exec(QString::fromUtf8(Baseline));
        testwin::reset();
        tasks::InstallTaskCardWindows();
        tasks::InstallNewTaskWindows();
        // the real next-task offer, answered "Просто закрыть форму"
        testwin::answerNextTaskOffer();
        mw->dialled.clear();
        mw->personCards.clear();
        // Element 20 is the right to add deals. The data module lives through the whole run, so a
        // data row that blocks it would otherwise affect the tests after it.
        DataModule1->ModuleRights[20].BlockAddButton = false;
    }
    void cleanup()
    {
        // Destroyed before the cancel below, so that no card is left to react to the list
        // changing.
        card.reset();
        // A test that stops at a failed check may leave its card unclosed; the flag is put back so
        // the next test does not start with it set.
        DataModule1->TaskCardOpen = false;
        // An edit left pending on the shared list is dropped here; the active() check leaves a
        // closed list alone.
        if (plan()->state() != ado::DataSetState::Browse && plan()->active())
            plan()->cancel();
    }

    // --- opening ---

    void openerShowsTheCardOnTheCallerRow()
    {
        testmain::openModuleList(mw, plan(), 2, QStringLiteral("ID_CONTACT"));
        QVERIFY(plan()->locate(QStringLiteral("ID_CONTACT"), 103));
        QString seen;
        // OpenTaskCard() returns only after the card is closed. The timer is queued before the
        // call, so it fires inside the card's own event loop, where it reads the card and closes
        // it.
        QTimer::singleShot(0, [&] {
            auto* c = frm_TaskDescript;
            // Gathered into one string because the checks have to wait until the opener has
            // returned. The flags come out as 1 or 0.
            seen = QStringLiteral("%1|%2|%3|%4")
                       .arg(c ? c->TaskId() : -1)
                       .arg(DataModule1->TaskCardOpen)
                       .arg(EditorButtonOf(c->findChild<QWidget*>(QStringLiteral("DBButtonEdit_company")), 0)->isVisible())
                       .arg(c->findChild<layout::DataEditor*>(QStringLiteral("DBButtonEdit_company"))->value().toString());
            // Without this close the opener would not return and the test would hang.
            c->close();
        });
        DataModule1->OpenTaskCard(mw->DataSource_plan, plan(), 1, false, mw->dxDBGrid2DBBandedTableView1);
        // Task 103, the open flag set while the card is up, the company editor's first button not
        // visible, and the name of counterparty 1.
        QCOMPARE(seen, QStringLiteral("103|1|0|ООО «Ромашка»"));
        QVERIFY(!DataModule1->TaskCardOpen);
        QVERIFY(!frm_TaskDescript);
        QVERIFY(script.said.empty());
    }

    // --- save and close ---

    void saveRunsTheCallerRules()
    {
        Tfrm_TaskDescript* c = open(101);
        QVERIFY(!c->ui->ToolButton1_SAVE->isEnabled());
        // Setting the index from code does not make a combo box emit activated(), which a user's
        // choice would, so the signal is sent by hand on the next line.
        c->ui->DBLookupComboBox_priznak->setCurrentIndex(c->ui->DBLookupComboBox_priznak->findData(2));
        Q_EMIT c->ui->DBLookupComboBox_priznak->activated(c->ui->DBLookupComboBox_priznak->currentIndex());
        typeResult(QStringLiteral("Договорились"));
        QVERIFY(c->ui->ToolButton1_SAVE->isEnabled());   // the caller's after-edit
        c->ui->ToolButton1_SAVE->click();
        QVERIFY(!c->isVisible());
        QCOMPARE(scalar("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toInt(), 2);
        QCOMPARE(scalar("SELECT REZULTAT_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toString(),
                 QStringLiteral("Договорились"));
        // Baseline leaves the execution date out and the test does not touch it, so a value here
        // comes from saving the task as done.
        QVERIFY(!scalar("SELECT DATE_EXECUTION FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").isNull());
        // The list's scroll handler must still be attached after a save, or the main window would
        // stop following the current row.
        QVERIFY(plan()->AfterScroll);
    }

    // The result text "сбой" makes the trigger from initTestCase() raise an error, so the update
    // fails on the server while the edit stays pending in the list.
    void failedSaveKeepsTheCardOpenInEdit()
    {
        Tfrm_TaskDescript* c = open(101);
        typeResult(QStringLiteral("сбой"));
        c->ui->ToolButton1_SAVE->click();
        QVERIFY(c->isVisible());
        QCOMPARE(plan()->state(), ado::DataSetState::Edit);
        // Exactly one message: the failure must not be reported twice.
        QCOMPARE(int(script.texts(TMessageScript::Info).filter(SaveFailed).size()), 1);
        QVERIFY(plan()->AfterScroll);   // reattached whatever happened
        // the close question's "yes" with the same failure keeps the card open too
        script.said.clear();
        script.answers = {true};
        c->close();
        QVERIFY(c->isVisible());
        // The last text is checked because the close question itself was said before the failure.
        QVERIFY(script.texts().last().startsWith(SaveFailed));
        QCOMPARE(plan()->state(), ado::DataSetState::Edit);
        // "no" drops the edit and closes
        script.answers = {false};
        c->close();
        QVERIFY(!c->isVisible());
        QCOMPARE(plan()->state(), ado::DataSetState::Browse);
        // Baseline stores no result for task 101, so null shows that neither failed save left
        // anything behind.
        QVERIFY(scalar("SELECT REZULTAT_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").isNull());
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("stored");
        // The "-" stands for a null result, as the query in the test replaces null with it. The
        // answer in this row is not used, because no question is asked.
        QTest::newRow("nothing changed: no question") << false << false << 0 << QStringLiteral("-");
        QTest::newRow("yes saves") << true << true << 1 << QStringLiteral("Готово");
        QTest::newRow("no cancels") << true << false << 1 << QStringLiteral("-");
    }
    void closeQuestion()
    {
        QFETCH(bool, edit);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(QString, stored);
        Tfrm_TaskDescript* c = open(103);
        if (edit)
            typeResult(QStringLiteral("Готово"));
        script.answers = {answer};
        // An ordinary close() is what raises the question; it returns after the scripted answer
        // has been acted on.
        c->close();
        QVERIFY(!c->isVisible());
        QCOMPARE(int(script.texts(TMessageScript::Question).size()), questions);
        QCOMPARE(scalar("SELECT coalesce(REZULTAT_CONTACT, '-') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 103")
                     .toString(),
                 stored);
        QVERIFY(!DataModule1->TaskCardOpen);
    }

    void sizeKeptFromOneCardToTheNext()
    {
        Tfrm_TaskDescript* c = open(103);
        c->resize(640, 560);
        const QSize closedAt = c->size();   // no smaller than the layout allows
        QVERIFY(closedAt != QSize(951, 657));
        c->close();
        Tfrm_TaskDescript* next = open(101);
        // open() has already destroyed the first card, so the size must have been kept somewhere
        // outside it.
        QCOMPARE(next->size(), closedAt);
    }

    // User 10 is the executor of task 103 and could edit it from the main list, so the lock seen
    // here comes from the list being read-only and not from the row.
    void readOnlyCallerForbids()
    {
        ado::Query list(DataModule1->ADOConnection1);
        // The same SQL the main window uses for the module, so the card finds the fields it
        // expects. The ordering is simply added at the end, which needs that SQL to have none of
        // its own.
        list.setSql(mw->LoadModuleMainSql(2, &list) + QStringLiteral(" ORDER BY ID_CONTACT"));
        list.setReadOnly(true);
        list.open();
        ado::DataSource source(&list);
        Tfrm_TaskDescript* c = open(103, false, &list, &source);
        QVERIFY(badgeShown());
        QVERIFY(!c->Editable());
        QVERIFY(memo("DBMemo_rezul")->isReadOnly());
        QVERIFY(!c->ui->DBLookupComboBox_priznak->isEnabled());
        QVERIFY(!action("dxBarButton4")->isEnabled());
        // no view: no moves
        QVERIFY(!action("dxBarButtonPrior")->isEnabled());
        QVERIFY(!action("dxBarButtonNext")->isEnabled());
        // the save only closes
        c->ToolButton1_SAVEClick();
        // The save handler was called directly, so it ran whether or not the button was enabled.
        // It must close the card without an edit, a question or an error.
        QVERIFY(!c->isVisible());
        QVERIFY(script.said.empty());
        testenv::grabTo(c, QStringLiteral("task_card_read_only.png"));
    }

    void designModeRunsNoQuery()
    {
        // Built without open(), since a card in design mode has no caller list and must manage
        // without one.
        card = std::make_unique<Tfrm_TaskDescript>(nullptr);
        // Has to be set before show(), because showing is when the card would otherwise start its
        // queries and its clock.
        card->DesignMode = true;
        card->show();
        QCoreApplication::processEvents();
        QVERIFY(!DataModule1->TaskCardOpen);
        // Goes through the queries the card owns instead of a list of names, so one added later is
        // covered as well.
        for (ado::Query* q : card->findChildren<ado::Query*>())
            QVERIFY2(!q->active(), qPrintable(q->objectName()));
        QVERIFY(!card->ui->GroupBoxConig->isHidden());
        QVERIFY(card->ui->ADD_PANEL->isHidden());
        QVERIFY(!card->ui->ButtonPageAdd->isEnabled());
        QVERIFY(!card->ui->ButtonManage->isEnabled());
        QVERIFY(!card->ui->DBLookupComboBox_tip->isEnabled());
        QVERIFY(!card->TimerCompanyTime->isActive());
        // the configurator can take over the main page's arrangement
        auto* arrangement = card->findChild<layout::LayoutControl*>(QStringLiteral("dxLayoutControl1"));
        QVERIFY(arrangement->isAdopted());
        testenv::grabTo(card.get(), QStringLiteral("task_card_design.png"));
        card->close();
        QVERIFY(script.texts(TMessageScript::Question).isEmpty());
    }

    // --- rights per row ---

    void rightsFollowTheRow()
    {
        // Task 101 is user 10's own and not done, 102 is user 11's, done and marked hot. Going
        // there and back shows that the display is worked out again per row, and not just locked
        // once.
        Tfrm_TaskDescript* c = open(101);
        QVERIFY(c->Editable());
        QVERIFY(!badgeShown());
        QVERIFY(!memo("DBMemo_rezul")->isReadOnly());
        QVERIFY(!c->ui->ButtonProjectPick->isHidden() && c->ui->ButtonProjectPick->isEnabled());
        // The state box is tinted while the task is open (state 1) and white once it is done
        // (state 2, checked below for task 102).
        QVERIFY(c->ui->DBLookupComboBox_priznak->property("stateColour").value<QColor>() == QColor(255, 210, 210));
        testenv::grabTo(c, QStringLiteral("task_card_general.png"));
        action("dxBarButtonNext")->trigger();   // 102: user 11's task, done
        QCOMPARE(c->TaskId(), 102);
        QVERIFY(!c->Editable());
        QVERIFY(badgeShown());
        QVERIFY(memo("DBMemo_rezul")->isReadOnly());
        QVERIFY(!c->ui->ButtonProjectPick->isEnabled());
        QVERIFY(!c->ui->TypeCaption->isEnabled());
        QVERIFY(c->ui->DBLookupComboBox_priznak->property("stateColour").value<QColor>() == QColor(Qt::white));
        QCOMPARE(c->ui->TypeCaption->property("hotImage").toInt(), 1);
        action("dxBarButtonPrior")->trigger();
        QCOMPARE(c->TaskId(), 101);
        QVERIFY(c->Editable());
        QVERIFY(!badgeShown());
        // IS_HOT is null for task 101 and counts as not marked.
        QCOMPARE(c->ui->TypeCaption->property("hotImage").toInt(), 0);
        QVERIFY(script.said.empty());
    }

    void dealButtonsByRow_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("toDealShown");
        QTest::addColumn<bool>("toDealEnabled");
        QTest::newRow("no deal, editable") << 101 << false << true << true;
        QTest::newRow("no deal, deals blocked") << 101 << true << true << false;
        // An ID_DEAL of 0 counts as no deal, just like null, so the create button is still
        // offered; it is disabled because the task is not user 10's.
        QTest::newRow("ID_DEAL 0, not editable") << 102 << false << true << false;
        // Task 103 carries deal 77, so the create button is hidden. It still reports enabled, as
        // that depends on the rights and not on the deal.
        QTest::newRow("a deal") << 103 << false << false << true;
    }
    void dealButtonsByRow()
    {
        QFETCH(int, task);
        QFETCH(bool, blocked);
        QFETCH(bool, toDealShown);
        QFETCH(bool, toDealEnabled);
        // Set before the card is opened, so that the first display already sees the right.
        DataModule1->ModuleRights[20].BlockAddButton = blocked;
        Tfrm_TaskDescript* c = open(task);
        QCOMPARE(!c->ui->cxButtonToDeal->isHidden(), toDealShown);
        // Exactly one of the two buttons is on offer, hence the negated expectation.
        QCOMPARE(!c->ui->cxButtonOpenDeal->isHidden(), !toDealShown);
        QCOMPARE(c->ui->cxButtonToDeal->isEnabled(), toDealEnabled);
    }

    // --- commands ---

    void handOverAlwaysCloses()
    {
        // the real picker, closed unused
        testwin::answerUserPicker();
        Tfrm_TaskDescript* c = open(101);
        action("dxBarButton5")->trigger();
        // The picker was closed without a choice, and the card closes all the same, unlike after a
        // cancelled reschedule.
        QVERIFY(!c->isVisible());
        const QList<testwin::Record> r = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().fields.value(QStringLiteral("Mode")).toInt(), 11);
        QCOMPARE(r.first().fields.value(QStringLiteral("ContactId")).toInt(), 101);
        QVERIFY(r.first().hidden.contains(QStringLiteral("CheckBox_check_contact")));
        // Closing must leave the caller's list on the task the card was showing.
        QCOMPARE(plan()->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 101);
    }

    void rescheduleClosesOnlyWhenMoved_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("cancelled") << false;
        QTest::newRow("moved") << true;
    }
    void rescheduleClosesOnlyWhenMoved()
    {
        QFETCH(bool, move);
        // the real reschedule dialog: new moments typed and "Перенести" clicked, or closed unused
        tasks::InstallNewTaskWindows();
        // The handler runs while the dialog is up. The QVERIFY in it returns from the lambda
        // alone, so the test function goes on after a failure there.
        testwin::watch(QStringLiteral("Tfrm_PerenosContact"), [move](QDialog* w) {
            if (!move)
                return;
            auto* startDate = w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
            auto* startTime = w->findChild<QTimeEdit*>(QStringLiteral("dxTimeEdit1"));
            auto* endDate = w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"));
            auto* endTime = w->findChild<QTimeEdit*>(QStringLiteral("dxTimeEdit2"));
            auto* moveButton = w->findChild<QAbstractButton*>(QStringLiteral("dxBarLargeButton1"));
            QVERIFY(startDate && startTime && endDate && endTime && moveButton);
            // the end first: the dialog keeps the start before the end as either is typed
            endDate->setDate(QDate(2024, 3, 12));
            endTime->setTime(QTime(11, 0));
            startDate->setDate(QDate(2024, 3, 12));
            startTime->setTime(QTime(10, 0));
            moveButton->click();
        });
        Tfrm_TaskDescript* c = open(101);
        action("dxBarButton4")->trigger();
        // A moved task closes its card; a cancelled dialog leaves it open.
        QCOMPARE(c->isVisible(), !move);
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_PerenosContact")).first();
        QCOMPARE(r.fields.value(QStringLiteral("TaskId")).toInt(), 101);
        QVERIFY(r.fields.value(QStringLiteral("ReopenFromTaskCard")).toBool());
        QVERIFY(r.hidden.contains(QStringLiteral("CheckBox_check_company")));
        const QString moments = scalar("SELECT to_char(DATA_CONTACT, 'YYYY-MM-DD HH24:MI') || '/' || "
                                       "to_char(DATA_CONTACT_FINAL, 'YYYY-MM-DD HH24:MI') FROM LIST_CONTACT_COMPANY "
                                       "WHERE ID_CONTACT = 101").toString();
        // One check for both rows: after a move the new moments must match, and after a cancel the
        // stored ones are still 2024-03-11 10:00 and 11:00, so the comparison is false and equals
        // move.
        QVERIFY2((moments == QLatin1String("2024-03-12 10:00/2024-03-12 11:00")) == move, qPrintable(moments));
    }

    void newTaskForTheCounterparty()
    {
        // the real task dialog, its type answered, read while it is up and closed unused
        tasks::InstallNewTaskWindows();
        testwin::answerTaskTypePicker();
        // Stays -1 if the handler does not get to the dialog, which no counterparty id matches.
        int company = -1;
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&company](QDialog* w) {
            auto* dialog = qobject_cast<Tfrm_InsertContact*>(w);
            QVERIFY(dialog);
            // The preset is read from the parameter of the dialog's company query while the dialog
            // is up, since it may be gone once the command returns.
            company = dialog->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value().toInt();
        });
        Tfrm_TaskDescript* c = open(104);
        action("dxBarButton32")->trigger();
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).first();
        QVERIFY(r.shown);
        QCOMPARE(company, 3);
        for (const char* field : {"TaskId", "DealId", "ProjectId", "ProjectStepId"})   // nothing else preset
            QCOMPARE(r.fields.value(QLatin1String(field)).toInt(), 0);
        // A new task does not replace the current one: the card stays open, on the same task.
        QVERIFY(c->isVisible());
        QCOMPARE(c->TaskId(), 104);
    }

    // Task 101 starts with a null mark, which counts as off: the first click gives 1, the second
    // 0. Nothing is saved; the pending edit is dropped in cleanup().
    void hotMarkTwice()
    {
        Tfrm_TaskDescript* c = open(101);
        c->TypeCaptionClick();
        QCOMPARE(plan()->fieldByName(QStringLiteral("IS_HOT")).asInteger(), 1);
        QCOMPARE(c->ui->TypeCaption->property("hotImage").toInt(), 1);
        c->TypeCaptionClick();
        QCOMPARE(plan()->fieldByName(QStringLiteral("IS_HOT")).asInteger(), 0);
        QCOMPARE(c->ui->TypeCaption->property("hotImage").toInt(), 0);
        QVERIFY(c->ui->ToolButton1_SAVE->isEnabled());
    }

    // --- the deal ---

    void convertToDeal_data()
    {
        QTest::addColumn<bool>("blocked");
        // Used as a yes or no: nonzero picks type 4 in the chooser, 0 closes it unused.
        QTest::addColumn<int>("typeResult");
        QTest::addColumn<bool>("made");       // "Добавить" clicked in the real dialog, else closed unused
        QTest::addColumn<bool>("openCard");   // the dialog's question about the card answered
        QTest::addColumn<QString>("said");
        const QString added = QStringLiteral("Сделка успешно добавлена. Хотите сразу открыть карточку сделки ?");
        QTest::newRow("blocked") << true << 1 << false << false
                                 << QStringLiteral(" У Вас недостаточно прав доступа для создания сделок. ");
        QTest::newRow("cancelled at the type") << false << 0 << false << false << QString();
        QTest::newRow("cancelled at the dialog") << false << 1 << false << false << QString();
        QTest::newRow("made, deals page") << false << 1 << true << false << added;
        QTest::newRow("made, its card") << false << 1 << true << true << added;
    }
    void convertToDeal()
    {
        QFETCH(bool, blocked);
        // Hides the typeResult() helper of this class inside this function.
        QFETCH(int, typeResult);
        QFETCH(bool, made);
        QFETCH(bool, openCard);
        QFETCH(QString, said);
        // the real deal type chooser: the type 4 chosen with "Продолжить" or closed unused
        deals_projects::InstallPickerWindows();
        testwin::watch(QStringLiteral("Tfrm_SetDealType"), [typeResult](QDialog* d) {
            if (!typeResult)
                return;
            auto* w = qobject_cast<Tfrm_SetDealType*>(d);
            QVERIFY(w);
            // findData() gives -1 when the type is not on the list; the row for type 4 is inserted
            // further down, before the chooser opens.
            const int type = w->ui->cxLookupComboBox1->findData(4);
            QVERIFY(type >= 0);
            w->ui->cxLookupComboBox1->setCurrentIndex(type);
            w->ui->ToolButton1->click();
        });
        // the real new deal dialog with its presets: "Добавить" clicked or closed unused; the
        // real card of the deal
        deals_projects::InstallNewDealWindows();
        deals_projects::InstallDealCardWindows();
        // LIST_TYPE_DEAL is not cleared between data rows, so the insert has to tolerate the type
        // being there already.
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (4, 'Поставка') ON CONFLICT DO NOTHING");
        testwin::watch(QStringLiteral("Tfrm_AddNewDeal"), [this, made, openCard](QDialog* w) {
            if (!made)
                return;
            auto* add = w->findChild<QAbstractButton*>(QStringLiteral("Button_AddNewDeal"));
            QVERIFY(add);
            // The answer is queued right before the click that raises the question about opening
            // the deal's card, so it is there when the question comes.
            script.answers.push_back(openCard);
            add->click();
        });
        // Watched without a handler: the deal card is merely recorded, so the test can see whether
        // it opened and for which deal.
        testwin::watch(QStringLiteral("Tfrm_DealCard"));
        // Deals made by earlier data rows stay in the table, so a new one is recognised by a
        // higher id than the highest before.
        const int lastDeal = scalar("SELECT coalesce(max(ID_DEAL), 0) FROM LIST_DEAL").toInt();
        // Start from the first page, so that a switch to the deals page (index 2) can be told
        // apart from no switch.
        mw->ui->suiPageControl1->setCurrentIndex(0);
        DataModule1->ModuleRights[20].BlockAddButton = blocked;
        Tfrm_TaskDescript* c = open(101);
        c->ToDealClick();
        // Joining the texts checks their number as well as their wording: an extra message would
        // change the string, and the cancelled rows expect it empty.
        QCOMPARE(script.texts().join(QLatin1Char('|')), said);
        const int newDeal = scalar("SELECT coalesce(max(ID_DEAL), 0) FROM LIST_DEAL").toInt();
        QCOMPARE(newDeal > lastDeal, made);
        const int storedDeal = made ? newDeal : 0;
        QCOMPARE(scalar("SELECT coalesce(ID_DEAL, 0) FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toInt(),
                 storedDeal);
        // The card closes only when the task got a deal; a refusal or a cancelled dialog leaves it
        // open.
        QCOMPARE(c->isVisible(), storedDeal == 0);
        if (typeResult && !blocked) {
            const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_AddNewDeal")).first();
            QCOMPARE(r.fields.value(QStringLiteral("CompanyId")).toInt(), 1);
            QCOMPARE(r.fields.value(QStringLiteral("ManagerId")).toInt(), 10);
            QCOMPARE(r.fields.value(QStringLiteral("DealTypeId")).toInt(), 4);
        }
        card.reset();   // the deal card opens as the task card goes
        const QList<testwin::Record> cards = testwin::recordsOf(QStringLiteral("Tfrm_DealCard"));
        QCOMPARE(cards.size(), openCard ? 1 : 0);
        if (openCard)
            QCOMPARE(cards.first().fields.value(QStringLiteral("DealId")).toInt(), newDeal);
        // With a deal made, the program shows either the deals page or the deal's own card: when
        // the card is asked for, the page stays at 0.
        QCOMPARE(mw->ui->suiPageControl1->currentIndex(), storedDeal && !openCard ? 2 : 0);
    }

    // --- links ---

    void localTime_data()
    {
        QTest::addColumn<int>("utcHour");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("hour");
        // 2 - 5 = -3, which wraps to 21 o'clock of the day before.
        QTest::newRow("-5 at 02 UTC") << 2 << -5 << 21;
        // 22 + 3 = 25, which wraps to 1 o'clock of the next day.
        QTest::newRow("+3 at 22 UTC") << 22 << 3 << 1;
        QTest::newRow("0 at 00 UTC") << 0 << 0 << 0;
    }
    void localTime()
    {
        QFETCH(int, utcHour);
        QFETCH(int, offset);
        QFETCH(int, hour);
        const QDateTime utc(QDate(2024, 3, 11), QTime(utcHour, 17, 5), Qt::UTC);
        // The result is a time without a date, so the wrap over midnight shows in the hour alone;
        // the 17 minutes and 5 seconds must pass unchanged.
        QCOMPARE(Tfrm_TaskDescript::CompanyLocalTime(utc, offset), QTime(hour, 17, 5));
    }

    void localTimeSource()
    {
        // a city found trimmed and in any case gives the offset; none gives the workstation's time
        Tfrm_TaskDescript* c = open(101);
        QVERIFY(c->TimerCompanyTime->isActive());
        QCOMPARE(c->TimerCompanyTime->interval(), 30000);
        QCOMPARE(c->CompanyTimeZoneOffset, std::optional<int>(-5));
        const int expected = Tfrm_TaskDescript::CompanyLocalTime(QDateTime::currentDateTimeUtc(), -5).hour();
        QCOMPARE(c->ui->cxTimeEdit_company_time->time().hour(), expected);
        // Moving the list is enough: the open card looks up the city again for the new row. Task
        // 104 belongs to counterparty 3, which has no city.
        plan()->locate(QStringLiteral("ID_CONTACT"), 104);
        QVERIFY(!c->CompanyTimeZoneOffset);
        QCOMPARE(c->ui->cxTimeEdit_company_time->time().hour(), QTime::currentTime().hour());
    }

    void retimeBorder()
    {
        // Baseline does not clear the history, so earlier rows are removed here to make the counts
        // exact.
        exec("DELETE FROM LIST_HISTORY_RETIME_CONTACT");
        // generate_series(1, 4) yields four rows, that is, four reschedules of task 101; the next
        // insert makes two for task 103.
        exec("INSERT INTO LIST_HISTORY_RETIME_CONTACT (ID_CONTACT) SELECT 101 FROM generate_series(1, 4)");
        exec("INSERT INTO LIST_HISTORY_RETIME_CONTACT (ID_CONTACT) SELECT 103 FROM generate_series(1, 2)");
        Tfrm_TaskDescript* c = open(101);
        auto* retime = c->findChild<layout::DataEditor*>(QStringLiteral("DBEdit_retime"));
        QCOMPARE(retime->value().toInt(), 4);
        // Four reschedules draw the red border and two do not. The test leaves open where between
        // them the limit lies.
        QVERIFY(retime->property("redBorder").toBool());
        plan()->locate(QStringLiteral("ID_CONTACT"), 103);
        QCOMPARE(retime->value().toInt(), 2);
        QVERIFY(!retime->property("redBorder").toBool());
        // none: the message and no window
        plan()->locate(QStringLiteral("ID_CONTACT"), 104);
        c->RetimeHistoryClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Информация о переносах даты и времени задачи отсутствует.")});
    }

    // Baseline gives task 101 no project, so the command has to answer with a message.
    void projectCardWithoutProject()
    {
        // the card's own text, every letter Cyrillic, and no window
        Tfrm_TaskDescript* c = open(101);
        c->ProjectCardClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Данная задача не является частью проекта.")});
    }

    void trashedPersonOnlyOnItsTask()
    {
        Tfrm_TaskDescript* c = open(101);
        // Reads the box afresh on each call, because its list changes with the task.
        auto names = [c] {
            QStringList out;
            for (int i = 0; i < c->ui->DBLookupComboBox_kl->count(); ++i)
                out << c->ui->DBLookupComboBox_kl->itemText(i);
            return out;
        };
        // Person 51 is in the trash but is the one named in task 101, so the list has to keep him
        // here or the box would show nothing.
        QVERIFY(names().contains(QStringLiteral("Удалённый Сидор")));
        QCOMPARE(c->ui->DBLookupComboBox_kl->currentText(), QStringLiteral("Удалённый Сидор"));
        plan()->locate(QStringLiteral("ID_CONTACT"), 103);
        QVERIFY(!names().contains(QStringLiteral("Удалённый Сидор")));
        // Person 53 belongs to counterparty 2, so he must not appear for a task of counterparty 1.
        QVERIFY(!names().contains(QStringLiteral("Чужой")));
        // the card of the task's own person, not the first namesake (50)
        c->ContactCardClick();
        QCOMPARE(mw->personCards, QList<int>{52});
    }

    void usersAndWeb()
    {
        Tfrm_TaskDescript* c = open(101);
        // the user with the group's name; one without a group by name alone
        QCOMPARE(c->ui->EditExecutor->text(), QStringLiteral("Пользователь 10, Продажи"));
        QCOMPARE(c->ui->EditAssigner->text(), QStringLiteral("Вера Козлова"));
        // With false the call goes to the assigner, user 11, at 202. The counterparty and person
        // are 0 because a colleague is dialled, and 10 is the user calling.
        c->CallUser(false);
        QCOMPARE(mw->dialled, QStringList{QStringLiteral("0|0|10|202")});
        QCOMPARE(c->findChild<layout::DataEditor*>(QStringLiteral("DBHyperLinkEdit_web"))->value().toString(),
                 QStringLiteral("romashka.example"));
    }

    // --- channels ---

    void channelWritesAskTheCounterpartyRight()
    {
        Tfrm_TaskDescript* c = open(101);
        Tfrm_TaskDescript::TChannel* phones = c->Channel(QStringLiteral("phones"));
        QCOMPARE(phones->List->recordCount(), 1);
        // Counterparty 1 is user 10's own, so the row is allowed. It is written to the database at
        // once, as the count of 2 shows, without saving the card.
        phones->AddButton->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_TELEPHONES WHERE ID_COMPANY = 1").toInt(), 2);
        QVERIFY(script.said.empty());
        phones->ExtraButton->trigger();
        // the new, empty row is the focused one; dial the stored number
        phones->List->first();
        phones->ExtraButton->trigger();
        // Counterparty 1, person 50 from the stored phone row, calling user 10, then the number.
        // last() looks at the latest call alone.
        QCOMPARE(mw->dialled.last(), QStringLiteral("1|50|10|74951234567"));
        // user 11's counterparty: refused, nothing written
        plan()->locate(QStringLiteral("ID_CONTACT"), 102);
        c->Channel(QStringLiteral("skype"))->AddButton->trigger();
        QCOMPARE(script.texts().last(),
                 QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента."));
        // Baseline empties the table, so a count of 0 proves that the refusal came before any
        // insert.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SKYPE_NUMBERS").toInt(), 0);
    }
};

// Supplies main() with an application object for widgets. The include below is needed because the
// class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestTaskCard)
#include "tst_taskcard.moc"
