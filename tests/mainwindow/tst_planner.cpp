// The tasks page's scheduler at work, logged in against a real PostgreSQL as a user who
// may edit the tasks of his own counterparties only, with three users as its columns:
// tasks moved, stretched and dropped into other users' columns with the mouse (what the
// procedure was given, what the database holds, the message the new user gets, the
// reload and the task grid's row), the hand-over alone, the rescheduling procedure, the
// remembered event, the working-hours dialog and the checklist of visible users.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectVisibleManagerSchluder.h"
#include "Tfrm_SetWorkTime.h"
#include "BarStaticItem.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_SelectVisibleManagerSchluder.h"
#include "ui_Tfrm_SetWorkTime.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>

namespace {

const QString Password = QStringLiteral("Пароль-1");
// All baseline tasks lie on this day, and the planner is opened on it alone. perenosContact moves
// to the following day, so a change of date shows in its results.
const QDate Monday(2024, 3, 11);
// The letter between the two literals is a Latin c, not the Cyrillic one that looks the same. The
// stored message is compared character by character, so typing it as Cyrillic would fail the
// tests. The counterparty's name follows the trailing ": "; without a name the text ends there.
const QString HandedOver = QStringLiteral("ВНИМАНИЕ  Вам поручен контакт ") + QLatin1Char('c')
                           + QStringLiteral(" клиентом: ");
// Compared whole with what the message window said, so the line break, the tab and the brackets
// count too.
const QString SaveQuestion = QStringLiteral(
    "Вы хотите сохранить установленное рабочее время по умолчанию?\n \t[В этом случае программа запомнит часы, "
    "и при следующей загрузке будет устанавливать их по умолчанию.]");
// Path below the CurrentUser root. workingHours looks here to see whether the hours were kept: the
// key exists only when they were.
const QString SchedulerKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SCHEDULER");

// The tasks of Monday: user 10 (the one logged in) 101, 103, 105; user 11 102, 106;
// user 12 104. Counterparty 1 and 3 are the user's own (3 has no name), 2 another's.
const char* const BaselineTasks = R"SQL(
DELETE FROM LIST_CONTACT_COMPANY;
INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_PRIZNAK_CONTACT, DATA_CONTACT, DATA_CONTACT_FINAL) VALUES
 (101, 1, 10, 1, '2024-03-11 10:00', '2024-03-11 11:00'),
 (102, 2, 11, 1, '2024-03-11 10:00', '2024-03-11 11:00'),
 (103, 3, 10, 1, '2024-03-11 13:00', '2024-03-11 14:00'),
 (104, 1, 12, 1, '2024-03-11 15:00', '2024-03-11 16:00'),
 (105, 1, 10, 1, '2024-03-11 16:00', '2024-03-11 17:00'),
 (106, 1, 11, 1, '2024-03-11 08:00', '2024-03-11 09:00');
DELETE FROM LIST_HISTORY_RETIME_CONTACT;
DELETE FROM LIST_HISTORY_NOTEPAD;
DELETE FROM LIST_NOTEPAD_TXT;
DELETE FROM TEST_PERENOS_CALLS;
)SQL";

// PERENOS_CONTACT as the test sees it: each call logged, then the real one; task 105
// cannot be moved. A hand-over of task 106 is refused by the table.
const char* const CallLog = R"SQL(
ALTER FUNCTION dbo.PERENOS_CONTACT(integer, timestamp, timestamp) RENAME TO PERENOS_CONTACT_REAL;
CREATE TABLE dbo.TEST_PERENOS_CALLS (N serial, ID_CONTACT integer, DATA_CONTACT timestamp, DATA_CONTACT_FINAL timestamp);
CREATE FUNCTION dbo.PERENOS_CONTACT(ID_CONTACT integer, DATA_CONTACT timestamp, DATA_CONTACT_FINAL timestamp)
RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    IF PERENOS_CONTACT.ID_CONTACT = 105 THEN
        RAISE EXCEPTION 'перенос задачи запрещён';
    END IF;
    INSERT INTO dbo.TEST_PERENOS_CALLS (ID_CONTACT, DATA_CONTACT, DATA_CONTACT_FINAL) VALUES ($1, $2, $3);
    RETURN dbo.PERENOS_CONTACT_REAL($1, $2, $3);
END $$;
CREATE FUNCTION dbo.TEST_REFUSE_HAND_OVER() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.ID_CONTACT = 106 AND NEW.ID_MANAGER IS DISTINCT FROM OLD.ID_MANAGER THEN
        RAISE EXCEPTION 'передача задачи запрещена';
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER TEST_REFUSE_HAND_OVER BEFORE UPDATE ON dbo.LIST_CONTACT_COMPANY
    FOR EACH ROW EXECUTE FUNCTION dbo.TEST_REFUSE_HAND_OVER();
)SQL";

// The main window with its reloads recorded: the task the list and the task grid stood
// on when the reload began.
class PlannerWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // One entry per reload, "list task/grid task". init empties it after openPlanner, so that only
    // reloads set off by the test itself are counted.
    QStringList reloads;
    void box_menu_refreshClick() override
    {
        // Read before the base class reloads, because the reload may leave the list and the grid
        // on other rows. A negative record means no focused row; the empty QVariant then gives 0,
        // so such an entry would read "104/0".
        const int record = dxDBGrid2DBBandedTableView1->focusedRecord();
        const QVariant gridTask = record >= 0
                                      ? dxDBGrid2DBBandedTableView1->value(
                                            record, dxDBGrid2DBBandedTableView1->columnByFieldName("ID_CONTACT"))
                                      : QVariant();
        // asInteger and toInt bring both sides to plain numbers, so list and grid can be compared
        // as text: "104/104" says both stood on task 104.
        reloads << QStringLiteral("%1/%2")
                       .arg(ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger())
                       .arg(gridTask.toInt());
        Tfrm_MainWindow::box_menu_refreshClick();
    }
};

// Sends a mouse move with the left button down. A move event has no button of its own, hence
// NoButton; the held one goes into the buttons mask, which is how a widget tells dragging from
// hovering. sendEvent delivers it at once, so the effect is there when the function returns.
void moveHeld(QWidget* w, const QPoint& p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QString clock(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

// One database, one logged-in window and one message script serve all the tests. initTestCase
// builds them once; init puts the rows back, opens the list again and clears the records before
// every test and every data row, so a test may change tasks freely. The mouse goes to the
// planner's content widget, and the results are read back from the database through the owner
// helpers, from the planner's storage and from the script.
class TestPlanner : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Null until initTestCase has created and logged in the window. The small helpers below
    // dereference it without a check, so they can be used only after that.
    PlannerWindow* mw = nullptr;
    // Settings of the fresh database. Its name serves the owner helpers, and the whole is used
    // again when workingHoursAtNextLogIn logs in a second time.
    ado::ConnectionSettings db;

    // Takes the database by name and works as its owner, so that preparing and checking rows does
    // not go through the window or its user's edit rights.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    QStringList column(const QString& sql)
    {
        // The query is wrapped as q(x), so it must return exactly one column, and of a text type,
        // as string_agg demands; that is why callers cast with ::text. coalesce turns "no rows"
        // into an empty string, and SkipEmptyParts turns that into an empty list. Empty values
        // vanish the same way, and a value holding ';' would be split in two.
        return scalar(QStringLiteral("SELECT coalesce(string_agg(x, ';'), '') FROM (%1) AS q(x)").arg(sql))
            .toString()
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    views::SchedulerView* planner() const { return mw->ui->cxScheduler1; }
    views::SchedulerStorage* storage() const { return mw->cxSchedulerDBStorage1; }
    QWidget* content() const { return planner()->content(); }
    // Takes the user's id, not the column: resourceIndexOf turns 10, 11, 12 into columns 0, 1, 2.
    // The rectangle is used as coordinates of content(), the widget dragMouse sends its events to,
    // and it depends on the current scroll position.
    QRect slot(int hour, int minute, int user) const
    {
        return planner()->slotRect(QDateTime(Monday, QTime(hour, minute)), storage()->resourceIndexOf(user));
    }
    // Looked up by task id each time, since a reload may change both an event's index and its
    // place. Take it afresh after a move instead of keeping the old rectangle.
    QRect eventRect(int task) const { return planner()->eventRect(storage()->indexOfId(task)); }
    // start|finish|user of a task as the database holds it
    QString stored(int task)
    {
        // For example "10:00|11:00|10". The date is not part of it; in moves the full dates are
        // checked through the call log. In SQL, || with a NULL gives NULL, so a task lacking a
        // date or a user has no such text at all.
        return scalar(QStringLiteral("SELECT to_char(DATA_CONTACT, 'HH24:MI') || '|' || to_char(DATA_CONTACT_FINAL, "
                                     "'HH24:MI') || '|' || ID_MANAGER FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = %1")
                          .arg(task))
            .toString();
    }
    // the same as the planner draws it
    QString drawn(int task) const
    {
        // Same format as stored(), so that the two can be compared with one expected text. "-"
        // stands for a task the storage does not hold.
        const int i = storage()->indexOfId(task);
        if (i < 0)
            return QStringLiteral("-");
        const views::SchedulerEvent& e = storage()->event(i);
        return e.start().toString(QStringLiteral("HH:mm")) + QLatin1Char('|') + e.finish().toString(QStringLiteral("HH:mm"))
               + QLatin1Char('|') + e.resourceId().toString();
    }
    // Press, two moves, release, all sent to the content widget even when the target lies outside
    // it, as happens with a grabbed mouse. The first step of 12 pixels is longer than Qt's default
    // drag distance of 10, so the planner sees a drag under way before the pointer reaches its
    // target.
    void dragMouse(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(content(), Qt::LeftButton, {}, from);
        moveHeld(content(), from + QPoint(0, 12));
        moveHeld(content(), to);
        QTest::mouseRelease(content(), Qt::LeftButton, {}, to);
    }
    // the task list as the tasks page opens it, the planner on Monday's day view
    void openPlanner()
    {
        testmain::openModuleList(mw, mw->ADOQuery_plan, 2, QStringLiteral("LIST_CONTACT_COMPANY.ID_CONTACT"));
        // The users' query belongs to the data module and feeds the planner's columns. It is
        // narrowed to the three users of the test, and ORDER BY fixes the columns: 10 is column 0,
        // 11 is column 1, 12 is column 2. The query is closed first because its SQL is replaced.
        ado::Query* users = DataModule1->ADOQuery_SELECT_ALL_USERS;
        users->close();
        users->setSql(QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER IN (10, 11, 12) "
                                     "ORDER BY ID_MANAGER"));
        users->open();
        storage()->setDataSource(mw->DataSource_plan);
        planner()->activateView(views::SchedulerViewKind::Day);
        // A single day leaves one column per user, so the distance between two users' slots is the
        // distance between two columns.
        planner()->selectDays(Monday, Monday);
        // The baseline tasks run from 08:00 to 17:00. Starting the view at 07:00 brings them into
        // the visible part, where the mouse can reach them.
        planner()->scrollToTime(QTime(7, 0));
        planner()->refresh();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Dialogs and windows open and close during the tests; without this, closing the last
        // visible one would ask the application to quit.
        qApp->setQuitOnLastWindowClosed(false);
        // Fixed so that texts and formats that follow the default locale do not depend on the
        // machine running the test.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Comes before the windows: they take the users and the connection from the data module.
        // cleanupTestCase takes things down in the opposite order.
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // every task readable; editable only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        // User 10 gets a name of her own, as the planner's column headings and the lines of the
        // visibility dialog are compared by name.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        // The two colleagues whose columns tasks are dropped into. Nobody logs in as them, so they
        // get no password here.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(11, 'Борис Петров', 'boris', 'True'), (12, 'Вера Козлова', 'vera', 'True')");
        // The owner of the counterparty decides whether user 10 may edit a task: 1 and 3 are hers,
        // 2 is not, so task 102 is refused. Counterparty 3 has a NULL name for the row in which
        // the message ends without one.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES "
             "(1, 'ООО «Ромашка»', 10), (2, 'ЗАО «Чужая»', 11), (3, NULL, 10)");
        // Must run before BaselineTasks, which empties the TEST_PERENOS_CALLS table created here.
        // It can run only once per database, since it renames the real function and creates
        // objects under fixed names; hence its place here and not in init.
        exec(QString::fromUtf8(CallLog));
        exec(QString::fromUtf8(BaselineTasks));

        mw = testmain::newWindows<PlannerWindow>();
        // The user, the group's rights and the tasks are in place by now, so the log-in meets the
        // finished database.
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The tests take user 10 for granted: as the sender of messages ("10/2") and as the owner
        // of counterparties 1 and 3.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        mw->resize(1366, 860);
        // Both page controls must stand on the planner's page and the window must be exposed
        // before slots and events have rectangles that a mouse position can be taken from.
        mw->ui->suiPageControl1->setCurrentWidget(mw->ui->cxTabSheetTask);
        mw->ui->PageControl_contacts->setCurrentWidget(mw->ui->TabSheetContactsPlan);
        mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        // Windows go first, while the data module they use still exists. The script is uninstalled
        // because it is a member of this test object and must not be called once the object is
        // gone.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Starts the message script afresh, so a message from the previous row cannot be taken for
        // one of this row.
        testcore::beginScriptedTest(script);
        // The rows are put back before the list is opened, otherwise the planner would show what
        // the previous test left. The call log is emptied by the same statement.
        exec(QString::fromUtf8(BaselineTasks));
        openPlanner();
        mw->reloads.clear();
        // The "Read Only" mark set by the refused move of task 102 would otherwise still stand in
        // the rows after it, where moves expects an empty caption.
        mw->ResetReadOnlyIndicator(mw->dxBarStatic2_1);
    }

    // The planner's members: the field map is the scheduler issue's; here the users of
    // the data module are its columns, and the procedure and the bar commands exist.
    void plannerMembers()
    {
        QCOMPARE(storage()->resourceDataSource(), DataModule1->DataSource_SELECT_ALL_USERS);
        QCOMPARE(storage()->resourceCount(), 3);
        QCOMPARE(storage()->resourceName(2), QStringLiteral("Вера Козлова"));
        // Indexes of columns, not ids of users; nobody is hidden to begin with.
        QCOMPARE(planner()->shownResources(), (std::vector<int>{0, 1, 2}));
        // The component's name carries a ";1", while the function in the database is plain
        // PERENOS_CONTACT. That the call still arrives there is shown by the log checked in moves.
        QCOMPARE(mw->ADOStoredProc_ChangeActivityDates->procedureName(), QStringLiteral("PERENOS_CONTACT;1"));
        auto* bar = mw->findChild<QToolBar*>(QStringLiteral("dxBarTaskPlanner"));
        QVERIFY(bar && mw->ui->BarDockTask->isAncestorOf(bar));
        // The whole list is compared, so an added button or another order fails too.
        QCOMPARE(bar->actions(), (QList<QAction*>{mw->ui->dxBarButton135, mw->ui->dxBarButton185}));
        QCOMPARE(mw->ui->dxBarButton135->text(), QStringLiteral("ВРЕМЯ"));
        QCOMPARE(mw->ui->dxBarButton135->toolTip(), QStringLiteral("Изменить рабочие часы"));
        QCOMPARE(mw->ui->dxBarButton327->text(), QStringLiteral("Рабочее время"));
        QCOMPARE(mw->ui->dxBarButton185->text(), QStringLiteral("ДРУГИЕ"));
        auto* ribbon = mw->findChild<QToolBar*>(QStringLiteral("dxBarPlanner"));
        QVERIFY(ribbon && ribbon->actions().contains(mw->ui->dxBarButton327));
        // The planner agrees with the baseline before anything is moved; the expected texts of
        // moves start from here.
        QCOMPARE(drawn(101), QStringLiteral("10:00|11:00|10"));
        testenv::grabTo(mw->ui->cxTabSheetTask, QStringLiteral("planner_three_users.png"));
    }

    // Tasks moved with the mouse. Each row: what PERENOS_CONTACT was given, what the task
    // is afterwards in the database and in the planner, the message the new user got, the
    // reloads (the list's task / the task grid's task when the reload began), what was
    // said. The task grid stands on task 104 throughout.
    void moves_data()
    {
        // The gesture is named in words and turned into mouse positions by moves(). An empty
        // "calls" means that the procedure must not have been logged, an empty "message" that
        // nobody was written to.
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("calls");      // id|start|finish of each call
        QTest::addColumn<QString>("after");      // start|finish|user stored
        QTest::addColumn<QString>("message");    // recipient: text
        QTest::addColumn<int>("reloads");
        QTest::addColumn<QString>("said");       // a part of what the message window said

        QTest::newRow("another hour of the same column")
            << 101 << "down an hour" << "101|2024-03-11 11:00|2024-03-11 12:00" << "11:00|12:00|10" << "" << 1 << "";
        QTest::newRow("end stretched, start unchanged")
            << 101 << "end to 12:30" << "101|2024-03-11 10:00|2024-03-11 12:30" << "10:00|12:30|10" << "" << 1 << "";
        // Only the user changes, yet the procedure is still called, with the unchanged hours. It
        // then has nothing to move, and no history row is expected.
        QTest::newRow("another user's column")
            << 101 << "to user 12" << "101|2024-03-11 10:00|2024-03-11 11:00" << "10:00|11:00|12"
            << "12: " + HandedOver + "ООО «Ромашка»" << 1 << "";
        QTest::newRow("another user's column and hour")
            << 101 << "to user 11, down an hour" << "101|2024-03-11 11:00|2024-03-11 12:00" << "11:00|12:00|11"
            << "11: " + HandedOver + "ООО «Ромашка»" << 1 << "";
        // Counterparty 3 has a NULL name, so the message is the fixed text alone, up to its final
        // ": ".
        QTest::newRow("no counterparty name")
            << 103 << "to user 11" << "103|2024-03-11 13:00|2024-03-11 14:00" << "13:00|14:00|11"
            << "11: " + HandedOver << 1 << "";
        // Task 102 belongs to counterparty 2, which is user 11's. The refusal comes before the
        // procedure: no call, no reload, no message window, only the "Read Only" mark in the
        // status bar.
        QTest::newRow("edit right refused") << 102 << "down an hour" << "" << "10:00|11:00|11" << "" << 0 << "";
        QTest::newRow("dropped on the time ruler") << 101 << "to the ruler" << "" << "10:00|11:00|10" << "" << 0 << "";
        QTest::newRow("dropped outside the planner") << 101 << "outside" << "" << "10:00|11:00|10" << "" << 0 << "";
        // The test's PERENOS_CONTACT raises for task 105 before it writes to the log, so "calls"
        // stays empty. The hand-over that would follow does not happen either: the task keeps user
        // 10 and nobody gets a message.
        QTest::newRow("the procedure fails") << 105 << "to user 12" << "" << "16:00|17:00|10" << "" << 0
                                             << "перенос задачи запрещён";
        // Here the first step succeeds and the second fails: the call with the old hours is
        // logged, then the trigger refuses the new user. The task stays with user 11, no message
        // is stored, and the list is not read again.
        QTest::newRow("the hand-over fails")
            << 106 << "to user 12" << "106|2024-03-11 08:00|2024-03-11 09:00" << "08:00|09:00|11" << "" << 0
            << "передача задачи запрещена";
    }
    void moves()
    {
        QFETCH(int, task);
        QFETCH(QString, how);
        QFETCH(QString, calls);
        QFETCH(QString, after);
        QFETCH(QString, message);
        QFETCH(int, reloads);
        QFETCH(QString, said);
        // Kept from before the drag, to decide further down whether the start or the end changed
        // and a history row is due.
        const QString before = stored(task);
        // Puts the list on a task that is not dragged in any row. If the window left the list on
        // the dragged task, the reload would record that one instead of "104/104".
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 104));
        bool handled = false;
        // The signal carries a bool by reference, so the connection must be direct for the lambda
        // to look at the emitter's own variable. Slots run in the order they were connected; this
        // one comes last and reads h after the earlier handlers have set it.
        const QMetaObject::Connection seen = connect(storage(), &views::SchedulerStorage::eventModified, this,
                                                     [&](const views::SchedulerEvent&, bool& h) { handled = h; },
                                                     Qt::DirectConnection);
        // The lambda writes to a local variable, while the storage lives on after the test.
        // QVERIFY and QCOMPARE leave the function early on failure, so the connection is cut by a
        // guard and not by a last line.
        auto disconnect = qScopeGuard([&] { QObject::disconnect(seen); });

        const QRect r = eventRect(task);
        // An empty rectangle means the task is not drawn, and the mouse would press somewhere
        // meaningless.
        QVERIFY(!r.isEmpty());
        const QPoint from = r.center();
        const int user = storage()->event(storage()->indexOfId(task)).resourceId().toInt();
        const int hour = slot(9, 0, user).height() * 2;   // two slots of 30 minutes
        // Starts as a drop on the spot; the branches below change it according to the words in
        // "how". The stretch is the exception: it presses just inside the lower edge and drags at
        // once to the top of the 12:30 slot, which is the moment 12:30 itself.
        QPoint to = from;
        if (how == "down an hour")
            to = from + QPoint(0, hour);
        else if (how == "end to 12:30")
            dragMouse(QPoint(from.x(), r.bottom() - 1), QPoint(from.x(), slot(12, 30, user).top()));
        else if (how.startsWith("to user")) {
            // In "to user 12" the digits begin at position 8: "to user " has eight characters. "to
            // user 11, down an hour" gives 11 by the same cut.
            const int target = how.mid(8, 2).toInt();
            // Shifts by the distance between the two columns' left edges, so the pointer lands at
            // the same place within the other column. The height changes only when the words also
            // say "down"; otherwise the hour must come out unchanged.
            to = from + QPoint(slot(10, 0, target).left() - slot(10, 0, user).left(), how.contains("down") ? hour : 0);
        } else if (how == "to the ruler")
            to = QPoint(5, from.y() + hour);
        else if (how == "outside")
            to = QPoint(content()->width() + 40, from.y());
        // The stretch has already been dragged in its own branch. A second drag would move the
        // task as well.
        if (how != "end to 12:30")
            dragMouse(from, to);

        // Checks what the procedure was given, with full dates. Two calls for one drop would give
        // two entries joined by a comma and fail, so this also proves the procedure ran once.
        QCOMPARE(column("SELECT ID_CONTACT || '|' || to_char(DATA_CONTACT, 'YYYY-MM-DD HH24:MI') || '|' || "
                        "to_char(DATA_CONTACT_FINAL, 'YYYY-MM-DD HH24:MI') FROM TEST_PERENOS_CALLS ORDER BY N")
                     .join(','),
                 calls);
        // Read from the table itself. For a refused or failed move the expected text is the
        // baseline, so a half-done change would show here.
        QCOMPARE(stored(task), after);
        // Without conditions on the recipient, so a message to anybody else fails as well. The
        // list is empty for moves that keep the user.
        QCOMPARE(column("SELECT ID_MANAGER || ': ' || TEXT_MESSAGE FROM LIST_NOTEPAD_TXT ORDER BY ID_NOTEPAD_TXT"),
                 message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            // sent by the user, unread, its history started with state 2
            QCOMPARE(scalar("SELECT ID_MANAGER_SEND || '/' || ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT").toString(),
                     QStringLiteral("10/2"));
            QCOMPARE(column("SELECT h.ID_PRIZNAK_NOTEPAD_MESSAGE::text FROM LIST_HISTORY_NOTEPAD h "
                            "JOIN LIST_NOTEPAD_TXT m ON m.ID_NOTEPAD_TXT = h.ID_NOTEPAD_TXT"),
                     QStringList{"2"});
        }
        // a move in time leaves a history row with the new end
        QCOMPARE(column("SELECT to_char(DATA_CONTACT_FINAL, 'HH24:MI') FROM LIST_HISTORY_RETIME_CONTACT"),
                 after.section('|', 0, 1) != before.section('|', 0, 1) ? QStringList{after.section('|', 1, 1)}
                                                                        : QStringList());
        // the list read again on the grid's row, which the look-up of the user left alone
        QCOMPARE(mw->reloads, QStringList(reloads, QStringLiteral("104/104")));
        // The window marks the change as handled exactly when it went through and the list was
        // read again. In the refused and failed rows it stays false.
        QCOMPARE(handled, reloads > 0);
        // After a success this shows the reload brought the new place; after a refusal or a
        // failure it shows that the planner has put the event back where the database has it.
        QCOMPARE(drawn(task), after);
        // Exactly one message is allowed, and it must contain the database's own words. The rest
        // of its text is left open.
        if (said.isEmpty())
            QCOMPARE(script.texts(), QStringList());
        else
            QVERIFY2(script.texts().size() == 1 && script.texts().constFirst().contains(said),
                     qPrintable(script.texts().join('\n')));
        // Task 102 is the one the user may not edit. A failing procedure or hand-over does not
        // count as read-only, so the caption stays empty there.
        QCOMPARE(mw->dxBarStatic2_1->caption(), task == 102 ? QStringLiteral("Read Only") : QString());
    }

    // An event that is no task (no ID_CONTACT) is left to the storage: nothing reaches the
    // database through the procedure or the hand-over, and nothing is reloaded.
    void eventWithoutTask()
    {
        // The list is replaced by one made-up row without a task id, in user 11's column from
        // 12:00 to 13:00. The next init opens the usual list again.
        mw->ADOQuery_plan->close();
        mw->ADOQuery_plan->setSql(QStringLiteral(
            "SELECT NULL::integer AS ID_CONTACT, 1 AS ID_COMPANY, 11 AS ID_MANAGER, "
            "timestamp '2024-03-11 12:00' AS DATA_CONTACT, timestamp '2024-03-11 13:00' AS DATA_CONTACT_FINAL, "
            "'ООО «Ромашка»'::text AS COMPANY_NAME"));
        mw->ADOQuery_plan->open();
        planner()->refresh();
        // Starts as true, unlike in moves: false at the end then proves both that the signal came
        // and that no handler claimed the change.
        bool handled = true;
        const QMetaObject::Connection seen = connect(storage(), &views::SchedulerStorage::eventModified, this,
                                                     [&](const views::SchedulerEvent&, bool& h) { handled = h; },
                                                     Qt::DirectConnection);
        auto disconnect = qScopeGuard([&] { QObject::disconnect(seen); });
        QCOMPARE(storage()->eventCount(), 1);
        // Addressed by index 0, since without an ID_CONTACT there is no id to look it up by.
        const QRect r = planner()->eventRect(0);
        QVERIFY(!r.isEmpty());
        // From user 11's column to user 12's at the same hour, which for a real task would call
        // the procedure and send a message.
        dragMouse(r.center(), r.center() + QPoint(slot(12, 0, 12).left() - slot(12, 0, 11).left(), 0));
        QVERIFY(!handled);
        QVERIFY(mw->reloads.isEmpty());
        QCOMPARE(scalar("SELECT count(*) FROM TEST_PERENOS_CALLS").toInt(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_NOTEPAD_TXT").toInt(), 0);
        // The users of tasks 101 to 106 in that order, as BaselineTasks set them.
        QCOMPARE(column("SELECT ID_MANAGER::text FROM LIST_CONTACT_COMPANY ORDER BY ID_CONTACT"),
                 (QStringList{"10", "11", "10", "12", "10", "11"}));
    }

    // The event the user selected last, or stretched, is remembered by its custom fields;
    // an empty selection forgets it.
    void rememberedEvent()
    {
        QTest::mouseClick(content(), Qt::LeftButton, {}, eventRect(101).center());
        QVERIFY(mw->SelectedSchedulerEvent);
        // The whole map is compared, so the remembered event must hold these four fields and no
        // others; the dates are not among them.
        QCOMPARE(*mw->SelectedSchedulerEvent,
                 (QVariantMap{{"ID_CONTACT", 101}, {"ID_COMPANY", 1}, {"ID_MANAGER", 10}, {"COMPANY_NAME", "ООО «Ромашка»"}}));
        // User 12 has a task at 15:00 only, so the 12:00 slot is empty and the click ends the
        // selection.
        QTest::mouseClick(content(), Qt::LeftButton, {}, slot(12, 0, 12).center());
        QVERIFY(!mw->SelectedSchedulerEvent);
        // stretched: the list was read again meanwhile, the stretched event is remembered
        const QRect r = eventRect(103);
        // Drags the lower edge of 13:00 to 14:00 down to the top of the 15:00 slot. User 10's next
        // task begins at 16:00, so the two do not touch.
        dragMouse(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), slot(15, 0, 10).top()));
        QCOMPARE(stored(103), QStringLiteral("13:00|15:00|10"));
        QVERIFY(mw->SelectedSchedulerEvent);
        // Nothing was selected before the stretch, so the id can only come from the stretched
        // event.
        QCOMPARE(mw->SelectedSchedulerEvent->value("ID_CONTACT").toInt(), 103);
    }

    // ReassignTask on its own, as the user picker calls it.
    void reassignTask_data()
    {
        // The steps are expected in the order update, message, history. A failed update throws and
        // ends it; a failure after that is only shown to the user, and the task stays handed over.
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("failing");     // what the database refuses
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("manager");     // the task's user afterwards
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("histories");
        QTest::addColumn<QString>("said");        // kind: the start of the text
        QTest::newRow("handed over") << 101 << "" << false << "12" << 1 << 1 << "";
        // Refused by the trigger that CallLog put on the table, so "failing" stays empty and no
        // further trigger is needed.
        QTest::newRow("the update fails: nothing sent") << 106 << "" << true << "11" << 0 << 0 << "";
        // The message was stored before its history was refused, and it stays: one message, no
        // history row, and the task is with user 12.
        QTest::newRow("the history fails: said in the box") << 101 << "history" << false << "12" << 1 << 0
                                                             << "plain: Ошибка добавления в историю сообщений ";
        // Without a stored message there is nothing for a history row to belong to, so both counts
        // are 0. The hand-over itself still stands.
        QTest::newRow("the message is not stored: no history") << 101 << "message" << false << "12" << 0 << 0
                                                                << "info: Ошибка отправки сообщения. ";
    }
    void reassignTask()
    {
        QFETCH(int, task);
        QFETCH(QString, failing);
        QFETCH(bool, throws);
        QFETCH(QString, manager);
        QFETCH(int, messages);
        QFETCH(int, histories);
        QFETCH(QString, said);
        const QString table = failing == "history" ? "LIST_HISTORY_NOTEPAD" : "LIST_NOTEPAD_TXT";
        // Makes the database refuse inserts into one of the two tables. The function only raises,
        // so it needs no RETURN, and existing rows stay readable for the checks below.
        if (!failing.isEmpty())
            exec(QStringLiteral("CREATE FUNCTION dbo.TEST_REFUSE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "RAISE EXCEPTION 'запись запрещена'; END $$; CREATE TRIGGER TEST_REFUSE BEFORE INSERT "
                                "ON dbo.%1 FOR EACH ROW EXECUTE FUNCTION dbo.TEST_REFUSE()")
                     .arg(table));
        // Runs even when a check leaves the function early. A trigger left behind would refuse the
        // messages of later tests and make the next CREATE under the same name fail.
        auto restore = qScopeGuard([&] {
            if (!failing.isEmpty())
                exec(QStringLiteral("DROP TRIGGER TEST_REFUSE ON dbo.%1; DROP FUNCTION dbo.TEST_REFUSE()").arg(table));
        });
        // Set apart from the expected value, so that an exception that should have come but did
        // not is noticed as well as one that should not.
        bool thrown = false;
        try {
            mw->ReassignTask(task, 12, QStringLiteral("ООО «Ромашка»"));
        } catch (const std::exception& e) {
            thrown = true;
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("передача задачи запрещена")));
        }
        QCOMPARE(thrown, throws);
        QCOMPARE(scalar(QStringLiteral("SELECT ID_MANAGER FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = %1").arg(task))
                     .toString(),
                 manager);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_NOTEPAD_TXT").toInt(), messages);
        QCOMPARE(scalar("SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), histories);
        if (messages)
            QCOMPARE(scalar("SELECT TEXT_MESSAGE FROM LIST_NOTEPAD_TXT").toString(), HandedOver + "ООО «Ромашка»");
        QStringList saidNow;
        // Puts the kind of window before its text, so one string checks both. Everything that is
        // not Plain is labelled "info: ", a question included; its text would then not match.
        for (const TMessageScript::Said& s : script.said)
            saidNow << (s.kind == TMessageScript::Plain ? "plain: " : "info: ") + s.text;
        if (said.isEmpty()) {
            QCOMPARE(saidNow, QStringList());
        } else {
            QCOMPARE(saidNow.size(), 1);
            // The fixed start and the database's words are checked separately, since the text
            // between and after them is not laid down here.
            QVERIFY2(saidNow[0].startsWith(said) && saidNow[0].contains("запись запрещена"), qPrintable(saidNow[0]));
        }
    }

    // The rescheduling procedure itself, called as the program calls it.
    void perenosContact_data()
    {
        QTest::addColumn<QVariant>("task");
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("finish");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("after");       // 101 afterwards
        QTest::addColumn<QString>("history");     // ends it was moved to
        // Null but typed: the parameter is a missing date-time, not a QVariant without a type.
        // noTask does the same for the integer id.
        const QVariant none = QVariant(QMetaType::fromType<QDateTime>());
        const QVariant noTask = QVariant(QMetaType::fromType<int>());
        // The day after the baseline, so that a kept date (03-11) and a moved one (03-12) can be
        // told apart in the expected texts.
        auto at = [](int h, int m) { return QVariant(QDateTime(QDate(2024, 3, 12), QTime(h, m))); };
        QTest::newRow("moved") << QVariant(101) << at(9, 0) << at(9, 45) << 1 << "03-12 09:00|03-12 09:45" << "03-12 09:45";
        // A null date leaves the stored one as it is: the start goes to 03-12 while the end stays
        // 03-11 11:00. The end before the start is accepted, and the history row records the end
        // although it did not change.
        QTest::newRow("start only") << QVariant(101) << at(9, 0) << none << 1 << "03-12 09:00|03-11 11:00" << "03-11 11:00";
        QTest::newRow("end only") << QVariant(101) << none << at(18, 0) << 1 << "03-11 10:00|03-12 18:00" << "03-12 18:00";
        // Equal dates are no move: the result is 0 and no history row is written. The same goes
        // for two null dates, a null task and an id that is not in the table.
        QTest::newRow("the same dates") << QVariant(101) << QVariant(QDateTime(Monday, QTime(10, 0)))
                                        << QVariant(QDateTime(Monday, QTime(11, 0))) << 0 << "03-11 10:00|03-11 11:00" << "";
        QTest::newRow("no dates") << QVariant(101) << none << none << 0 << "03-11 10:00|03-11 11:00" << "";
        QTest::newRow("no task") << noTask << at(9, 0) << at(10, 0) << 0 << "03-11 10:00|03-11 11:00" << "";
        QTest::newRow("unknown task") << QVariant(999) << at(9, 0) << at(10, 0) << 0 << "03-11 10:00|03-11 11:00" << "";
    }
    void perenosContact()
    {
        QFETCH(QVariant, task);
        QFETCH(QVariant, start);
        QFETCH(QVariant, finish);
        QFETCH(int, result);
        QFETCH(QString, after);
        QFETCH(QString, history);
        // Uses the program's connection and stored-procedure class, but calls
        // PERENOS_CONTACT_REAL, so neither the call log nor the ban on task 105 comes in between.
        ado::StoredProc proc(DataModule1->ADOConnection1);
        proc.setProcedureName(QStringLiteral("PERENOS_CONTACT_REAL"));
        proc.paramByName(QStringLiteral("ID_CONTACT")).setValue(task);
        proc.paramByName(QStringLiteral("DATA_CONTACT")).setValue(start);
        proc.paramByName(QStringLiteral("DATA_CONTACT_FINAL")).setValue(finish);
        proc.execProc();
        // The function's result comes back as the parameter @RETURN_VALUE: 1 when the task was
        // moved, 0 when there was nothing to do.
        QCOMPARE(proc.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger(), result);
        QCOMPARE(scalar("SELECT to_char(DATA_CONTACT, 'MM-DD HH24:MI') || '|' || to_char(DATA_CONTACT_FINAL, "
                        "'MM-DD HH24:MI') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101")
                     .toString(),
                 after);
        // All history rows are read, not only those of task 101, so a row written for task 999
        // would be found too.
        QCOMPARE(column("SELECT ID_CONTACT || ' ' || to_char(DATA_CONTACT_FINAL, 'MM-DD HH24:MI') "
                        "FROM LIST_HISTORY_RETIME_CONTACT"),
                 history.isEmpty() ? QStringList() : QStringList{"101 " + history});
        // the list's count of moves reads the history
        QCOMPARE(scalar("SELECT dbo.GET_COUNT_RETIME_CONTACT(101)").toInt(), history.isEmpty() ? 0 : 1);
    }

    // "ВРЕМЯ" and "Рабочее время": the dialog shows the scheduler's hours; "Принять" applies
    // the typed ones at once, asks, keeps them on yes and says so without seconds, and closes.
    void workingHours_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("finish");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        // "no" runs through "Рабочее время", the others through "ВРЕМЯ"
        QTest::newRow("yes") << QTime(9, 30) << QTime(18, 15) << true << false
                             << "Рабочее время для плана задач по умолчанию изменено на:\r\n09:30 - 18:15" << true;
        // The typed hours still apply to the planner; only the storing and the information message
        // are missing.
        QTest::newRow("no") << QTime(7, 0) << QTime(12, 45) << false << false << "" << false;
        // The dialog does not compare the two times: 19:05 to 07:00 is applied, stored and
        // reported just as it was typed.
        QTest::newRow("a start after the end, as entered") << QTime(19, 5) << QTime(7, 0) << true << false
                             << "Рабочее время для плана задач по умолчанию изменено на:\r\n19:05 - 07:00" << true;
        // The user says yes, but writing fails, so the message that the hours were changed must
        // not appear. The hours still apply to the planner.
        QTest::newRow("the key cannot be written") << QTime(6, 0) << QTime(15, 0) << true << true << "" << false;
    }
    void workingHours()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, finish);
        QFETCH(bool, yes);
        QFETCH(bool, unwritable);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        // Known hours that differ from those of every row, so that it can be seen the dialog
        // starts from the scheduler's values and not from stored ones.
        planner()->setWorkStart(QTime(8, 0));
        planner()->setWorkFinish(QTime(17, 0));
        // Creates a directory under the very name of the registry's file. A directory cannot be
        // opened as a file for writing, so keeping the hours fails.
        if (unwritable)
            QVERIFY(QDir().mkpath(reg::Registry::fileName(reg::Root::CurrentUser)));
        // The single answer for the question whether to keep the hours.
        script.answers = {yes};
        // The values seen in the dialog are only collected while it is open and compared
        // afterwards: a failing QCOMPARE inside the lambda would leave just the lambda, not the
        // test.
        QTime shownStart;
        QTime shownFinish;
        QSize client;
        bool inside = false;
        bool globalSet = false;
        bool done = false;
        // Set up before the button is triggered, because a modal dialog holds up the caller until
        // it is closed; everything done to the dialog has to happen in this callback.
        testenv::whenModalShows(
            [](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_SetWorkTime"); },
            [&](QWidget* w) {
                auto* d = static_cast<Tfrm_SetWorkTime*>(w);
                // The global pointer must name the dialog while it is open; after the call it is
                // checked to be null again.
                globalSet = frm_SetWorkTime == d;
                shownStart = d->ui->cxTimeEditStartTime->time();
                shownFinish = d->ui->cxTimeEditEndTime->time();
                client = d->size();
                inside = d->screen()->availableGeometry().contains(d->frameGeometry());
                if (QTest::currentDataTag() == QByteArray("yes"))
                    testenv::grabTo(d, QStringLiteral("set_work_time.png"));
                // After the shown times have been read above, as this overwrites them.
                d->ui->cxTimeEditStartTime->setTime(start);
                d->ui->cxTimeEditEndTime->setTime(finish);
                // Applying, asking and storing all happen within this click, the script answering
                // the question, so the dialog is already hidden on the next line.
                QTest::mouseClick(d->ui->SetTimeButton, Qt::LeftButton);
                QVERIFY(!d->isVisible());
            },
            done);
        (QTest::currentDataTag() == QByteArray("no") ? mw->ui->dxBarButton327 : mw->ui->dxBarButton135)->trigger();
        QVERIFY(done);
        QVERIFY(!frm_SetWorkTime);
        QVERIFY(globalSet);
        QCOMPARE(shownStart, QTime(8, 0));
        QCOMPARE(shownFinish, QTime(17, 0));
        QCOMPARE(client, QSize(304, 119));
        QVERIFY(inside);
        // Applied in every row, whatever the answer and whether or not the key could be written.
        QCOMPARE(planner()->workStart(), start);
        QCOMPARE(planner()->workFinish(), finish);
        // Asked exactly once in each row, with this text, also where writing then fails.
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{SaveQuestion});
        QCOMPARE(script.texts(TMessageScript::Info), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(script.texts(TMessageScript::Plain).isEmpty());
        // The registry's file is a directory in this row, so there is nothing to read back.
        if (unwritable)
            return;
        reg::Registry r(reg::Root::CurrentUser);
        // The "no" row follows one that writes the key, so this needs a registry that starts empty
        // for each row.
        QCOMPARE(r.keyExists(SchedulerKey), stored);
        if (stored) {
            QVERIFY(r.openKey(SchedulerKey, false));
            // Compared as QVariant, so the value has to come back as a time and not as text.
            QCOMPARE(r.readValue("work_start"), QVariant(start));
            QCOMPARE(r.readValue("work_finish"), QVariant(finish));
        }
    }

    // The kept hours come back at the next log-in; hours applied without keeping them do not.
    void workingHoursAtNextLogIn()
    {
        // Opens the dialog, types the hours, accepts and answers the question with keep. The
        // callback is registered before the dialog opens, and done shows that it really ran.
        auto setHours = [&](QTime start, QTime finish, bool keep) {
            script.answers = {keep};
            bool done = false;
            testenv::whenModalShows(
                [](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_SetWorkTime"); },
                [&](QWidget* w) {
                    auto* d = static_cast<Tfrm_SetWorkTime*>(w);
                    d->ui->cxTimeEditStartTime->setTime(start);
                    d->ui->cxTimeEditEndTime->setTime(finish);
                    d->ui->SetTimeButton->click();
                },
                done);
            mw->dxBarButton135Click();
            QVERIFY(done);
        };
        setHours(QTime(9, 30), QTime(18, 15), true);
        // The second pair is applied but not kept, so the planner's current hours and the stored
        // ones now differ. Without this step the log-in could not be seen to restore anything.
        setHours(QTime(7, 0), QTime(12, 0), false);
        QCOMPARE(planner()->workStart(), QTime(7, 0));
        // The window stays the same; the connection is closed so that it can be logged in again.
        DataModule1->ADOConnection1->close();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // 09:30 to 18:15 comes from the registry and replaces the 07:00 to 12:00 that the planner
        // still had.
        QCOMPARE(planner()->workStart(), QTime(9, 30));
        QCOMPARE(planner()->workFinish(), QTime(18, 15));
    }

    // "ДРУГИЕ": a line per user in the scheduler's order, ticked while the column shows;
    // a tick or a click sets the user's visibility at once; no users, no lines.
    void visibleUsers()
    {
        // Hides user 11's column before the dialog opens, so that one line has to come up without
        // a tick.
        storage()->setResourceVisible(1, false);
        QStringList lines;
        QList<bool> ticks;
        QStringList header;
        QSize client;
        QString caption;
        // One record of the shown columns after each action, taken while the dialog is still open.
        // This proves that a tick works at once and not only when the dialog is closed.
        std::vector<int> afterUntick, afterTick, afterClick;
        bool done = false;
        testenv::whenModalShows(
            [](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_SelectVisibleManagerSchluder"); },
            [&](QWidget* w) {
                auto* d = static_cast<Tfrm_SelectVisibleManagerSchluder*>(w);
                QCOMPARE(d, frm_SelectVisibleManagerSchluder);
                QCOMPARE(d->cxSchedulerDBStorage1, storage());
                client = d->size();
                caption = d->windowTitle();
                header << d->ui->Label1->text() << d->ui->Label2->text() << d->ui->Label3->text();
                QListWidget* list = d->ui->CheckListBox_fields;
                for (int i = 0; i < list->count(); ++i) {
                    lines << list->item(i)->text();
                    ticks << (list->item(i)->checkState() == Qt::Checked);
                }
                testenv::grabTo(d, QStringLiteral("select_visible_users.png"));
                // the first user unticked with the keyboard
                list->setFocus();
                // The space key acts on the current line, so the first line is made current before
                // the key is sent.
                list->setCurrentRow(0);
                QTest::keyClick(list, Qt::Key_Space);
                afterUntick = planner()->shownResources();
                // the second ticked with the mouse on its box
                const QRect row = list->visualItemRect(list->item(1));
                // The box sits at the left end of the line. Half the line's height in from the
                // left edge falls on it: with a height of 20 that is 10 pixels.
                const QPoint box(row.left() + row.height() / 2, row.center().y());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
                afterTick = planner()->shownResources();
                // a click on the third line's text leaves it as it is
                storage()->setResourceVisible(2, false);
                // User 12's column has just been hidden behind the dialog's back, while the line
                // still has its tick. The click on the text must not switch the tick, but it
                // passes the tick's state on again, so the column comes back.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
                afterClick = planner()->shownResources();
                QTest::mouseClick(d->ui->cxButton2, Qt::LeftButton);
                QVERIFY(!d->isVisible());
            },
            done);
        mw->ui->dxBarButton185->trigger();
        QVERIFY(done);
        QVERIFY(!frm_SelectVisibleManagerSchluder);
        QCOMPARE(caption, QStringLiteral("Ответственные"));
        QCOMPARE(client, QSize(410, 540));
        QCOMPARE(header, (QStringList{"Список ответственных лиц, у которых есть активные задачи в ",
                                      "указанный период. Список заполнен согласно Вашему уровню",
                                      "доступа к данным"}));
        QCOMPARE(lines, (QStringList{"Анна Смирнова", "Борис Петров", "Вера Козлова"}));
        QCOMPARE(ticks, (QList<bool>{true, false, true}));
        // Column 0 was unticked and column 1 hidden from the start, which leaves 2. Ticking the
        // second line then gives 1 and 2, and the click on the third line brings back column 2, so
        // the last record is the same again.
        QCOMPARE(afterUntick, (std::vector<int>{2}));
        QCOMPARE(afterTick, (std::vector<int>{1, 2}));
        QCOMPARE(afterClick, (std::vector<int>{1, 2}));
        // nothing is stored: the users read again all show
        DataModule1->ADOQuery_SELECT_ALL_USERS->close();
        // Reading the users again builds the columns anew with all of them visible, so the choice
        // lasts only as long as the data stays open.
        DataModule1->ADOQuery_SELECT_ALL_USERS->open();
        QCOMPARE(planner()->shownResources(), (std::vector<int>{0, 1, 2}));

        // no users: an empty list
        DataModule1->ADOQuery_SELECT_ALL_USERS->close();
        // Starts at -1, so the 0 expected below can only come from the dialog's own list.
        int count = -1;
        testenv::whenModalShows(
            [](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_SelectVisibleManagerSchluder"); },
            [&](QWidget* w) { count = static_cast<Tfrm_SelectVisibleManagerSchluder*>(w)->ui->CheckListBox_fields->count(); },
            done);
        // Calls the button's handler directly; the first half of the test already went through the
        // button itself.
        mw->dxBarButton185Click();
        QVERIFY(done);
        QCOMPARE(count, 0);
    }
};

int main(int argc, char** argv)
{
    // a screen that holds the whole main window (the offscreen screen is 800 x 600 by default)
    testenv::useOffscreenScreens({{"wide", 0, 0, 1920, 1080}});
    // The screens are laid down before the application is created, because the platform plugin
    // sets them up at that point. The test object comes after the application, since its windows
    // and widgets need one.
    QApplication app(argc, argv);
    TestPlanner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_planner.moc"
