// The scheduler over real tasks of a PostgreSQL database: the storage's roles,
// custom fields and resources, binding and reloading, bad rows, the clock-change
// days, moves and stretches made with the mouse (written, handled, refused,
// cancelled, failing), double clicks, the views with their selected days and
// period, the working hours, the export to a workbook, and the look of each view.
//
// The binary runs in the Europe/Berlin time zone, so that its clock changes
// (2024-03-31 and 2024-10-27) are days of the fixture.
#include "SchedulerTaskFields.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "views/ViewsError.h"
#include "views/scheduler/SchedulerExport.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include "xlsx/WorkbookReader.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTimeZone>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace views;

// QTest::addColumn() and QFETCH carry their values as QVariant, so the enum has to be a declared
// meta type before it can be the "kind" column of viewsAndPeriods_data().
Q_DECLARE_METATYPE(views::SchedulerViewKind)

namespace {

// Monday of the fixture's week
const QDate Monday(2024, 3, 11);

// The value is in local time, which main() has set to Europe/Berlin. The fixture's week in March
// has no clock change, so these times all exist. clockChangeDays() builds its values in UTC
// instead, since 02:30 on 2024-03-31 has no local counterpart.
QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// the wall clock of a value as text ("" for null)
QString clock(const QVariant& v)
{
    // The date and the time are read as the value holds them, with no conversion between zones and
    // without seconds. The layout equals the to_char() mask in storedOf(), which lets texts from
    // the dataset, the event and the table be compared directly.
    if (!v.isValid() || v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm"));
}

// Runs before each test, so nothing a test writes reaches the next one. The tasks are deleted
// first because they refer to the rows deleted after them. Statuses 1 and 2 are kept and
// overwritten in place. Manager 98, created in initTestCase(), is in none of the lists here and
// has to stay that way, because the connection is logged in as him.
const char* const Fixture = R"SQL(
DELETE FROM LIST_CONTACT_COMPANY;
DELETE FROM MANAGERS WHERE ID_MANAGER IN (11, 12, 13, 99);
DELETE FROM COMPANY WHERE ID_COMPANY IN (1, 2, 3);
DELETE FROM VID_CONTACT WHERE ID_VID_CONTACT IN (1, 2, 3);
DELETE FROM PRIZNAK_CONTACT WHERE ID_PRIZNAK_CONTACT > 2;
INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME) VALUES
  (11, 'Анна Иванова'), (12, 'Борис Петров'), (13, 'Вера Сидорова'), (99, 'Уволен');
INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES
  (1, 'ООО "Ромашка"'), (2, 'АО <b>Вектор</b> & Ко'), (3, 'ИП Орлов');
INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча'), (3, 'Письмо');
INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL, COLOR_SCHLURER) VALUES
  (1, 'Открыта', 0, 7915775), (2, 'Выполнена', 1, 3960350) ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET DISCRIPTION_PRIZNAK_CONTACT = EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT, IS_FINAL = EXCLUDED.IS_FINAL, COLOR_SCHLURER = EXCLUDED.COLOR_SCHLURER;
INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_MANAGER, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT,
  DATA_CONTACT, DATA_CONTACT_FINAL, PRIMECHANIE, TYPE_SCHLURER, OPTION_SCHLURER, ACTUAL_DATE_START, ACTUAL_DATE_FINISH) VALUES
  (1, 11, 1, 1, 1, '2024-03-11 10:00', '2024-03-11 11:00', 'Обсудить договор', 0, 4, '2024-03-11 10:05', '2024-03-11 10:50'),
  (2, 11, 2, 2, 2, '2024-03-11 10:30', '2024-03-11 12:00', 'Показ', NULL, NULL, NULL, NULL),
  (3, 12, 3, 1, 1, '2024-03-12 09:00', '2024-03-14 18:00', 'Выставка', NULL, NULL, NULL, NULL),
  (4, 12, 1, 3, 1, '2024-03-13 14:00', NULL, 'Без окончания', NULL, NULL, NULL, NULL),
  (5, 13, 2, 1, 1, '2024-03-14 16:00', '2024-03-14 15:00', 'Окончание раньше начала', NULL, NULL, NULL, NULL),
  (6, 13, 3, 2, 1, NULL, '2024-03-15 10:00', 'Без начала', NULL, NULL, NULL, NULL),
  (7, 99, 1, 1, 1, '2024-03-15 11:00', '2024-03-15 12:00', 'Чужой пользователь', NULL, NULL, NULL, NULL),
  (8, 13, 1, 2, 2, '2024-03-15 09:00', '2024-03-15 10:30', 'Итоги недели', NULL, NULL, NULL, NULL),
  (9, 11, 3, 1, 1, '2024-03-13 08:00', '2024-03-13 09:00', 'Перезвонить', NULL, NULL, NULL, NULL),
  (10, 12, 2, 2, 1, '2024-03-16 10:00', '2024-03-16 11:00', 'Суббота', NULL, NULL, NULL, NULL);
)SQL";

// The joined columns supply texts and the colour that the task table itself doesn't have. They are
// left joins, so a task with a missing company, kind or status still gives its row. Writing back
// through such a join works because init() names the table to update and its key.
const char* const TaskSql =
    "SELECT L.*, C.COMPANY_NAME, V.DISCRIPTION_VID_CONTCT, P.COLOR_SCHLURER FROM LIST_CONTACT_COMPANY L "
    "LEFT JOIN COMPANY C ON C.ID_COMPANY = L.ID_COMPANY LEFT JOIN VID_CONTACT V ON V.ID_VID_CONTACT = L.ID_VID_CONTACT "
    "LEFT JOIN PRIZNAK_CONTACT P ON P.ID_PRIZNAK_CONTACT = L.ID_PRIZNAK_CONTACT ORDER BY L.ID_CONTACT";

// a move of the mouse with the left button held
void moveHeld(QWidget* w, const QPoint& p)
{
    // A move event names no button of its own; the held one is passed in the set of pressed
    // buttons, and that is what makes it part of a drag. sendEvent() delivers at once, so the
    // caller can check the effect on the next line.
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The counterpart without a held button. selectionMenuAndMouse() relies on the difference: this
// move raises mouseMoved, while one with the left button held does not.
void moveFree(QWidget* w, const QPoint& p)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// a colour as painted at a point of the scheduler
QColor pixelAt(SchedulerView* view, const QPoint& p)
{
    // The content is painted anew into an image, so what is read is the current state and not what
    // was last on the screen. The point is in the content's coordinates, the same ones slotRect()
    // and eventRect() use.
    return QColor(view->content()->grab().toImage().pixel(p));
}

} // namespace

// One connection and one database serve the whole run, while the queries, sources, storage and
// view are built in init() and dropped in cleanup() around each test and each data row. Data goes
// from query to source to storage to view, and a drag travels the same way back. Tests therefore
// compare three states of a task: the dataset's row (rowOf), the table (storedOf) and the event
// (drawnOf).
class TestScheduler : public QObject {
    Q_OBJECT
    std::unique_ptr<ado::Connection> m_conn;
    // Kept from initTestCase() because execAsOwner() takes the database by name. Such statements
    // do not pass through m_tasks, so a test that changes rows this way has to reopen the query to
    // see them.
    QString m_database;
    // From here down each object is used through a raw pointer by one declared after it. Members
    // are destroyed in reverse order, so users go before what they use; cleanup() keeps to the
    // same rule by hand.
    std::unique_ptr<ado::Query> m_tasks;
    std::unique_ptr<ado::Query> m_users;
    std::unique_ptr<ado::DataSource> m_taskSource;
    std::unique_ptr<ado::DataSource> m_userSource;
    std::unique_ptr<SchedulerStorage> m_storage;
    std::unique_ptr<SchedulerView> m_view;

    QVariant scalar(const QString& sql) { return testdb::scalar(m_conn.get(), sql); }
    // The index is the event's place in the storage, not the task's ID and not a row number. Tasks
    // that are not drawn have one too, as badRows() checks, so a valid index says nothing about
    // whether eventRect() is empty.
    int indexOf(int id) const { return m_storage->indexOfId(id); }
    // A reference into the storage, which a reload empties and fills again. Code that needs the
    // event across a reload has to take a copy, as rolesAndCustomFields() does.
    const SchedulerEvent& eventOf(int id) const { return m_storage->event(indexOf(id)); }
    QWidget* content() const { return m_view->content(); }
    // the dataset's values of a task as "start|finish|user"
    QString rowOf(int id)
    {
        // The event knows which dataset row it came from, so the row is found without searching
        // for the key. The values are the dataset's own, which can differ from the table while an
        // edit is not yet posted.
        const int row = eventOf(id).sourceRow();
        return clock(m_tasks->value(row, m_tasks->fieldIndex("DATA_CONTACT"))) + '|'
               + clock(m_tasks->value(row, m_tasks->fieldIndex("DATA_CONTACT_FINAL"))) + '|'
               + m_tasks->value(row, m_tasks->fieldIndex("ID_MANAGER")).toString();
    }
    // the same as the database holds it
    QString storedOf(int id)
    {
        // Joining with || gives null as soon as one part is null, hence the coalesce around each.
        // Task 4, which has no finish, gives "2024-03-13 14:00||12". The query reads the table
        // itself, past the rows m_tasks holds.
        return scalar(QStringLiteral("SELECT coalesce(to_char(DATA_CONTACT, 'YYYY-MM-DD HH24:MI'), '') || '|' || "
                                     "coalesce(to_char(DATA_CONTACT_FINAL, 'YYYY-MM-DD HH24:MI'), '') || '|' || "
                                     "coalesce(ID_MANAGER::text, '') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = %1")
                          .arg(id))
            .toString();
    }
    // Takes the event by itself and not by ID, so it also serves for the copies handed over by
    // eventModified and afterSizingEvent.
    QString drawnOf(const SchedulerEvent& e)
    {
        return clock(e.start()) + '|' + clock(e.finish()) + '|' + e.resourceId().toString();
    }
    // a drag with the left button: pressed, past the drag distance, to `to`, released
    void dragMouse(const QPoint& from, const QPoint& to)
    {
        // The move of 12 pixels starts the drag before the jump to the target. drags() shows that
        // 3 pixels are not enough and 12 are. It does not shift the result, since the release
        // happens exactly at `to`.
        QTest::mousePress(content(), Qt::LeftButton, {}, from);
        moveHeld(content(), from + QPoint(0, 12));
        moveHeld(content(), to);
        QTest::mouseRelease(content(), Qt::LeftButton, {}, to);
    }
    void showWeek()
    {
        // Selecting Monday alone is enough: the week view widens the period to Monday to Sunday.
        // The scrolling comes last, when the view it applies to is the active one.
        m_view->activateView(SchedulerViewKind::Week);
        m_view->selectDays(Monday, Monday);
        m_view->scrollToTime(QTime(7, 0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ado::registerDecimalType();
        const ado::ConnectionSettings s = testdb::freshDatabase();
        m_database = s.database;
        m_conn = std::make_unique<ado::Connection>();
        m_conn->setSettings(s);
        m_conn->open();
        // the connection serves a user who may change every task, as after a log-in
        testdb::execAsOwner(m_database, QStringLiteral(
            "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP) VALUES (98, 'Планировщик', 98);"
            "INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_EDIT) VALUES (98, 2, 'True')"));
        // ID 98 is left alone by the fixture and is missing from the users query, so this login
        // survives each init() and never appears as a column of the scheduler.
        testdb::logInAs(m_conn.get(), 98);
    }
    void init()
    {
        testenv::isolateConfig();
        // The fixture holds Cyrillic text and has to be read as UTF-8. The rows must be in place
        // before the queries are opened below, because an open query does not see later changes
        // made through the owner's statements.
        testdb::execAsOwner(m_database, QString::fromUtf8(Fixture));
        m_tasks = std::make_unique<ado::Query>(m_conn.get());
        m_tasks->setSql(QString::fromLatin1(TaskSql));
        // The query is a join, so it has to be told which of its tables receives an update. The
        // key then limits the update to one task.
        m_tasks->setUpdateTable("LIST_CONTACT_COMPANY");
        m_tasks->setKeyFields({"ID_CONTACT"});
        m_users = std::make_unique<ado::Query>(m_conn.get());
        // The order fixes the resource indexes used throughout the tests: 0 is user 11, 1 is user
        // 12 and 2 is user 13. User 99 is left out, which makes task 7 a task of an unknown user.
        m_users->setSql("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER IN (11, 12, 13) "
                        "ORDER BY ID_MANAGER");
        m_tasks->open();
        m_users->open();
        m_taskSource = std::make_unique<ado::DataSource>(m_tasks.get());
        m_userSource = std::make_unique<ado::DataSource>(m_users.get());
        m_storage = std::make_unique<SchedulerStorage>();
        // The roles are mapped before the source is bound, so the first load already knows which
        // field feeds which role.
        schedulertest::mapTaskFields(*m_storage);
        m_storage->setDataSource(m_taskSource.get());
        m_storage->setResourceDataSource(m_userSource.get());
        m_view = std::make_unique<SchedulerView>();
        m_view->setStorage(m_storage.get());
        m_view->resize(1280, 760);
        // Fixes the day shown, so that the tests do not depend on the date on which they are run.
        m_view->selectDays(Monday, Monday);
        m_view->show();
        // The tests take rectangles from the view and aim mouse events at them, so the window has
        // to be shown and laid out at its final size first.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->scrollToTime(QTime(7, 0));
    }
    void cleanup()
    {
        // The order matters: the view goes before the storage it shows, the storage before its
        // sources, and the sources before their queries. Dropping the view and the storage also
        // ends the connections a test made to them, whose lambdas refer to locals of that test.
        // The context object of those connections is the test class itself, which lives on.
        m_view.reset();
        m_storage.reset();
        m_taskSource.reset();
        m_userSource.reset();
        m_tasks.reset();
        m_users.reset();
    }

    // ------------------------------------------------------------ the storage

    // Every role from its field, custom fields by name, and events that outlive a reload.
    void rolesAndCustomFields()
    {
        // All ten rows become events, including task 6 without a start and task 7 of an unknown
        // user. Leaving them out is the view's decision, not the storage's.
        QCOMPARE(m_storage->eventCount(), 10);
        // A copy on purpose: the dataset is closed and reopened below, and the last two checks
        // read this copy afterwards.
        const SchedulerEvent e = eventOf(1);
        QCOMPARE(e.id().toInt(), 1);
        QCOMPARE(clock(e.start()), QStringLiteral("2024-03-11 10:00"));
        QCOMPARE(clock(e.finish()), QStringLiteral("2024-03-11 11:00"));
        QCOMPARE(e.resourceId().toInt(), 11);
        QCOMPARE(e.caption(), QStringLiteral("Звонок"));
        QCOMPARE(e.location(), QStringLiteral("ООО \"Ромашка\""));
        QCOMPARE(e.message(), QStringLiteral("Обсудить договор"));
        QCOMPARE(e.eventType().toInt(), 0);
        QCOMPARE(e.options().toInt(), 4);
        QCOMPARE(e.taskComplete().toInt(), 1);
        QCOMPARE(clock(e.actualStart()), QStringLiteral("2024-03-11 10:05"));
        QCOMPARE(clock(e.actualFinish()), QStringLiteral("2024-03-11 10:50"));
        // 7915775 = 0x78C8FF: red in the low byte
        QCOMPARE(e.labelColor(), QColor(255, 200, 120));
        // The text colour follows the brightness of the label. Status 2 has 3960350 = 0x3C6E1E,
        // which read in the same byte order is red 30, green 110, blue 60, dark enough for white
        // text. The light label of status 1 gets black.
        QCOMPARE(e.textColor(), QColor(Qt::black));
        QCOMPARE(eventOf(2).textColor(), QColor(Qt::white));   // on dark green
        QCOMPARE(e.customField("ID_COMPANY").toInt(), 1);
        // Custom fields are found regardless of letter case. A name that is not in the dataset
        // gives an invalid QVariant and no exception, as the check two lines below shows.
        QCOMPARE(e.customField("id_manager").toInt(), 11);
        QCOMPARE(e.customField("COMPANY_NAME").toString(), QStringLiteral("ООО \"Ромашка\""));
        QVERIFY(!e.customField("NO_SUCH").isValid());

        QSignalSpy reset(m_storage.get(), &SchedulerStorage::eventsReset);
        m_tasks->close();
        QCOMPARE(m_storage->eventCount(), 0);
        m_tasks->open();
        // One signal for the close, which empties the list, and one for the open, which fills it.
        // A reload that reported twice for one step would fail here.
        QCOMPARE(reset.count(), 2);
        QCOMPARE(m_storage->eventCount(), 10);
        // the copy taken before keeps its values
        QCOMPARE(e.caption(), QStringLiteral("Звонок"));
        QCOMPARE(e.customField("ID_CONTACT").toInt(), 1);
    }

    // Resources in the source's order, hidden and shown by index at once; a reload
    // shows them all.
    void resourcesByIndex()
    {
        QCOMPARE(m_storage->resourceCount(), 3);
        QCOMPARE(m_storage->resourceName(0), QStringLiteral("Анна Иванова"));
        QCOMPARE(m_storage->resourceName(2), QStringLiteral("Вера Сидорова"));
        QCOMPARE(m_storage->resourceId(1).toInt(), 12);
        QCOMPARE(m_view->shownResources(), (std::vector<int>{0, 1, 2}));
        QVERIFY(!m_view->eventRect(indexOf(1)).isEmpty());

        // Nothing runs the event loop between this call and the checks, so hiding a resource has
        // to take effect on the layout immediately.
        m_storage->setResourceVisible(0, false);
        QVERIFY(!m_storage->isResourceVisible(0));
        // The list holds storage indexes, not positions on the screen: with Anna hidden, the first
        // column belongs to index 1. Index 0 keeps its meaning and simply has no slots.
        QCOMPARE(m_view->shownResources(), (std::vector<int>{1, 2}));
        QVERIFY(m_view->eventRect(indexOf(1)).isEmpty());   // Anna's task is not drawn
        QVERIFY(m_view->slotRect(at(Monday, 10), 0).isEmpty());
        m_storage->setResourceVisible(0, true);
        QVERIFY(!m_view->eventRect(indexOf(1)).isEmpty());

        m_storage->setResourceVisible(1, false);
        m_storage->setResourceVisible(2, false);
        QCOMPARE(m_view->shownResources(), (std::vector<int>{0}));
        // The spy is made after the hiding, so it counts the reload alone. The number of signals
        // is left open here; what matters is that visibility is not carried over a reload and all
        // three are shown again.
        QSignalSpy reset(m_storage.get(), &SchedulerStorage::resourcesReset);
        m_users->close();
        m_users->open();
        QVERIFY(reset.count() >= 1);
        QCOMPARE(m_view->shownResources(), (std::vector<int>{0, 1, 2}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_storage->isResourceVisible(i));
    }

    // Sources bound, swapped and unbound at any time; a reopen drops the selection
    // without a selection signal.
    void bindingAtAnyTime()
    {
        // A second storage beside m_storage, on the same connection but with queries of its own,
        // so binding and unbinding it leaves the fixture's view untouched.
        SchedulerStorage s;
        schedulertest::mapTaskFields(s);
        QCOMPARE(s.eventCount(), 0);
        QVERIFY(!s.hasResources());
        ado::Query closed(m_conn.get());
        closed.setSql(QString::fromLatin1(TaskSql));
        ado::DataSource source(&closed);
        s.setDataSource(&source);
        QCOMPARE(s.eventCount(), 0);
        // The source was bound while the query was still closed, which gave an empty list. Opening
        // the query must fill the list without binding again.
        closed.open();
        QCOMPARE(s.eventCount(), 10);
        ado::Query fewer(m_conn.get());
        fewer.setSql(QStringLiteral("SELECT * FROM (%1) t WHERE ID_CONTACT < 4").arg(QString::fromLatin1(TaskSql)));
        fewer.open();
        // The dataset is exchanged behind a source that stays bound, and the storage has to
        // follow: the narrower query returns tasks 1, 2 and 3, so ten events become three.
        source.setDataSet(&fewer);
        QCOMPARE(s.eventCount(), 3);
        s.setDataSource(nullptr);
        QCOMPARE(s.eventCount(), 0);
        fewer.close();
        fewer.open();
        QCOMPARE(s.eventCount(), 0);   // unbound: the dataset's changes are not followed

        m_view->selectEvent(indexOf(1));
        QVERIFY(m_view->hasSelectedEvent());
        // Made after selectEvent(), so that the signal of that call is not counted. The reload
        // then has to drop the selection silently, and zero signals are expected.
        QSignalSpy selection(m_view.get(), &SchedulerView::eventSelectionChanged);
        m_tasks->close();
        m_tasks->open();
        QVERIFY(!m_view->hasSelectedEvent());
        QCOMPARE(selection.count(), 0);
    }

    // Rows the scheduler cannot place as they are.
    void badRows_data()
    {
        // The columns "at" and "resource" give the slot where a drawn event belongs, the resource
        // as an index and not as a user ID. Rows that are not drawn fill them with a null time and
        // -1, which badRows() never reads.
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("resource");
        QTest::newRow("no finish: at its start, the least size") << 4 << true << at(Monday.addDays(2), 14) << 1;
        QTest::newRow("finish before start: the same") << 5 << true << at(Monday.addDays(3), 16) << 2;
        QTest::newRow("no start: not shown") << 6 << false << QDateTime() << -1;
        QTest::newRow("unknown user: kept, not drawn") << 7 << false << QDateTime() << -1;
    }
    void badRows()
    {
        QFETCH(int, id);
        QFETCH(bool, drawn);
        // This local hides the helper function at() for the rest of the test, so a time cannot be
        // built with it here.
        QFETCH(QDateTime, at);
        QFETCH(int, resource);
        showWeek();
        const int index = indexOf(id);
        QVERIFY(index >= 0);   // every row is kept
        const QRect r = m_view->eventRect(index);
        QCOMPARE(!r.isEmpty(), drawn);
        if (drawn) {
            // A task without a usable length still takes one full slot. Task 5 runs from 16:00 to
            // 15:00 and is drawn in the 16:00 slot, as high as that slot. Its width may be less
            // than the column's, so the sides are checked for lying within it and not for being
            // equal.
            const QRect slot = m_view->slotRect(at, resource);
            QCOMPARE(r.top(), slot.top());
            QCOMPARE(r.height(), slot.height());
            QVERIFY(slot.left() <= r.left() && r.right() <= slot.right());
        }
        // the month view keeps to the same rule
        m_view->activateView(SchedulerViewKind::Month);
        QCOMPARE(!m_view->eventRect(index).isEmpty(), drawn);
    }

    // On the days the clocks change every hour is where the wall clock says, and
    // moving by an hour moves by an hour.
    void clockChangeDays_data()
    {
        // Times are kept as text because a local QDateTime cannot hold each of them: 02:30 on
        // 2024-03-31 does not exist. "moved" is the start plus one hour on the wall clock,
        // whatever the real time between the two.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("moved");
        QTest::newRow("spring, after the change") << "2024-03-31 10:00" << "2024-03-31 11:00";
        QTest::newRow("spring, the hour the clocks skip") << "2024-03-31 02:30" << "2024-03-31 03:30";
        QTest::newRow("spring, into the skipped hour") << "2024-03-31 01:30" << "2024-03-31 02:30";
        QTest::newRow("autumn, the hour that comes twice") << "2024-10-27 02:30" << "2024-10-27 03:30";
        QTest::newRow("autumn, evening") << "2024-10-27 20:00" << "2024-10-27 21:00";
    }
    void clockChangeDays()
    {
        QFETCH(QString, start);
        QFETCH(QString, moved);
        // Both %1 are replaced by the one arg(). The addition is done on a timestamp without a
        // zone, so the task lasts one hour on the wall clock even across a change: 01:30 ends at
        // 02:30 on 2024-03-31.
        testdb::execAsOwner(m_database, QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET DATA_CONTACT = '%1', "
                                                       "DATA_CONTACT_FINAL = timestamp '%1' + interval '1 hour' "
                                                       "WHERE ID_CONTACT = 1").arg(start));
        m_tasks->close();
        m_tasks->open();
        const QDate day = QDate::fromString(start.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(start.mid(11), QStringLiteral("HH:mm"));
        m_view->selectDays(day, day);
        m_view->scrollToTime(QTime(0, 0));
        const QRect r = m_view->eventRect(indexOf(1));
        // UTC has no skipped or repeated hours, so the date and time reach slotRect() unaltered. A
        // local value of 02:30 on the spring day would be shifted, and the comparison would be
        // made with another slot.
        const QRect slot = m_view->slotRect(QDateTime(day, time, QTimeZone::utc()), 0);
        QCOMPARE(r.top(), slot.top());
        // A slot is half an hour, so an event of one hour covers two. In spring the hour from
        // 01:30 to 02:30 keeps that height as well.
        QCOMPARE(r.height(), 2 * slot.height());
        // a whole day of 24 hours: 23:30 is the last slot, as on any day
        QCOMPARE(m_view->slotRect(QDateTime(day, QTime(23, 30), QTimeZone::utc()), 0).bottom()
                     - m_view->slotRect(QDateTime(day, QTime(0, 0), QTimeZone::utc()), 0).top() + 1,
                 48 * slot.height());

        dragMouse(r.center(), r.center() + QPoint(0, 2 * slot.height()));
        const QTime movedTime = QTime::fromString(moved.mid(11), QStringLiteral("HH:mm"));
        // left(11) keeps the date with its trailing space. The finish is computed on a bare QTime,
        // which knows no clock change. For the first row this gives "2024-03-31 11:00|2024-03-31
        // 12:00|11".
        QCOMPARE(storedOf(1), moved + '|' + moved.left(11) + movedTime.addSecs(3600).toString("HH:mm") + "|11");
        QCOMPARE(drawnOf(eventOf(1)), storedOf(1));
    }

    // ------------------------------------------------------------ moving and stretching

    void drags_data()
    {
        // drags() picks its steps from this text. The beginning (down, stretch, to user 12, week,
        // month) chooses the view and the path of the mouse, and an ending of "Escape" or "reload"
        // interrupts the drag. A new row has to use these words or be given a branch there;
        // otherwise its target stays at the null point.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("handling");   // 0 unhandled, 1 handled, 2 refused, 3 the check fails
        QTest::addColumn<QString>("modified");   // eventModified's start|finish|user, "" = not raised
        QTest::addColumn<QString>("stored");     // the row afterwards
        const QString before = "2024-03-11 10:00|2024-03-11 11:00|11";
        QTest::newRow("another hour of the same column") << "down 2 slots" << 0
            << "2024-03-11 11:00|2024-03-11 12:00|11" << "2024-03-11 11:00|2024-03-11 12:00|11";
        QTest::newRow("the end stretched") << "stretch end to 12:00" << 0
            << "2024-03-11 10:00|2024-03-11 12:00|11" << "2024-03-11 10:00|2024-03-11 12:00|11";
        QTest::newRow("the start stretched") << "stretch start to 09:00" << 0
            << "2024-03-11 09:00|2024-03-11 11:00|11" << "2024-03-11 09:00|2024-03-11 11:00|11";
        QTest::newRow("another user's column") << "to user 12" << 0
            << "2024-03-11 10:00|2024-03-11 11:00|12" << "2024-03-11 10:00|2024-03-11 11:00|12";
        QTest::newRow("another day and user in the week view") << "week: Wednesday, user 13" << 0
            << "2024-03-13 10:00|2024-03-13 11:00|13" << "2024-03-13 10:00|2024-03-13 11:00|13";
        QTest::newRow("another day in the month view") << "month: Wednesday" << 0
            << "2024-03-13 10:00|2024-03-13 11:00|11" << "2024-03-13 10:00|2024-03-13 11:00|11";
        QTest::newRow("refused") << "down 2 slots" << 2 << "" << before;
        QTest::newRow("the check fails") << "down 2 slots" << 3 << "" << before;
        QTest::newRow("Escape") << "down 2 slots, Escape" << 0 << "" << before;
        QTest::newRow("the list read again mid-drag") << "down 2 slots, reload" << 0 << "" << before;
        // The one case where the signal is raised and the row stays as it was: a receiver that
        // sets "handled" takes over the saving, and the storage writes nothing itself.
        QTest::newRow("handled: nothing written") << "down 2 slots" << 1
            << "2024-03-11 11:00|2024-03-11 12:00|11" << before;
    }
    void drags()
    {
        QFETCH(QString, how);
        QFETCH(int, handling);
        QFETCH(QString, modified);
        QFETCH(QString, stored);
        // Counts both kinds of question, the one before a move and the one before a stretch. The
        // value 1 further down thus proves that one of them was asked, once, and not both.
        int asked = 0;
        // An exception thrown in here has to be caught by the view, end the drag and come out as
        // errorOccurred. A QCOMPARE that fails inside a lambda marks the test as failed but leaves
        // just the lambda, not the test function.
        connect(m_view.get(), &SchedulerView::beforeDragEvent, this, [&](const SchedulerEvent& e, bool& allow) {
            ++asked;
            QCOMPARE(e.id().toInt(), 1);
            if (handling == 3)
                throw ado::Error(QStringLiteral("нет связи с сервером"));
            allow = handling != 2;
        });
        connect(m_view.get(), &SchedulerView::beforeSizingEvent, this, [&](const SchedulerEvent& e, bool& allow) {
            ++asked;
            QCOMPARE(e.id().toInt(), 1);
            allow = handling != 2;
        });
        QStringList raised;
        SchedulerEvent raisedEvent;
        // Raised before anything is written, with the event already carrying its new times and
        // user. That is why the texts collected here show the target even in the "handled" row,
        // where the table never gets it.
        connect(m_storage.get(), &SchedulerStorage::eventModified, this, [&](const SchedulerEvent& e, bool& handled) {
            raised << drawnOf(e);
            raisedEvent = e;
            handled = handling == 1;
        });
        QStringList errors;
        connect(m_view.get(), &SchedulerView::errorOccurred, this, [&](const QString& m) { errors << m; });
        QSignalSpy sized(m_view.get(), &SchedulerView::afterSizingEvent);

        if (how.startsWith("week"))
            showWeek();
        if (how.startsWith("month"))
            m_view->activateView(SchedulerViewKind::Month);
        const QRect r = m_view->eventRect(indexOf(1));
        QVERIFY(!r.isEmpty());
        const QRect ten = m_view->slotRect(at(Monday, 10), 0);
        // Where the button goes down decides what happens: the middle of the event moves it, while
        // a point one pixel inside its top or bottom edge stretches it from that side.
        QPoint from = r.center();
        // Targets are taken as differences between slot rectangles, so they hold for any font or
        // window size. For a move the pointer keeps its offset within the event. For a stretch it
        // goes to the top of the slot whose time the edge should take, so the end dropped at the
        // top of 12:00 becomes 12:00.
        QPoint to;
        if (how.startsWith("down"))
            to = from + QPoint(0, 2 * ten.height());
        else if (how == "stretch end to 12:00")
            from = QPoint(r.center().x(), r.bottom() - 1), to = QPoint(from.x(), m_view->slotRect(at(Monday, 12), 0).top());
        else if (how == "stretch start to 09:00")
            from = QPoint(r.center().x(), r.top() + 1), to = QPoint(from.x(), m_view->slotRect(at(Monday, 9), 0).top());
        else if (how == "to user 12")
            to = from + QPoint(m_view->slotRect(at(Monday, 10), 1).left() - ten.left(), 0);
        else if (how.startsWith("week"))
            to = from + (m_view->slotRect(at(Monday.addDays(2), 10), 2).topLeft() - ten.topLeft());
        else if (how.startsWith("month"))
            to = from + (m_view->slotRect(at(Monday.addDays(2), 10)).topLeft() - m_view->slotRect(at(Monday, 10)).topLeft());

        QTest::mousePress(content(), Qt::LeftButton, {}, from);
        moveHeld(content(), from + QPoint(0, 3));   // under the drag distance: nothing asked yet
        QCOMPARE(asked, 0);
        moveHeld(content(), from + QPoint(0, 12));
        QCOMPARE(asked, 1);
        moveHeld(content(), to);
        // The key is sent to the content's parent, unlike the mouse events, which go to the
        // content itself. It arrives while the button is still held, and the release that follows
        // must not complete the move.
        if (how.endsWith("Escape"))
            QTest::keyClick(m_view->content()->parentWidget(), Qt::Key_Escape);
        // Rereading the list replaces the events under the drag, so the drag has to be given up.
        // The release further down then finds nothing to finish and changes nothing.
        if (how.endsWith("reload")) {
            m_tasks->close();
            m_tasks->open();
        }
        QTest::mouseRelease(content(), Qt::LeftButton, {}, to);

        // Joining checks the number of signals as well: none gives the empty text that the table
        // uses for "not raised", and two would give a text with a comma that matches no row.
        QCOMPARE(raised.join(','), modified);
        if (!modified.isEmpty()) {
            // the roles nobody draws came along unchanged
            QCOMPARE(raisedEvent.options().toInt(), 4);
            QCOMPARE(clock(raisedEvent.actualStart()), QStringLiteral("2024-03-11 10:05"));
            QCOMPARE(raisedEvent.customField("ID_CONTACT").toInt(), 1);
        }
        // Dataset, table and event have to agree in each row. This also covers the rows where
        // nothing is saved: the event must go back to its old place and not stay where it was
        // dropped.
        QCOMPARE(rowOf(1), stored);
        QCOMPARE(storedOf(1), stored);
        QCOMPARE(drawnOf(eventOf(1)), stored);
        // The text of the thrown error arrives exactly as it was, without the prefix that
        // failingPostPutsTheEventBack() expects when the write itself fails.
        QCOMPARE(errors, handling == 3 ? QStringList{QStringLiteral("нет связи с сервером")} : QStringList());
        QCOMPARE(sized.count(), how.startsWith("stretch") ? 1 : 0);
        if (sized.count() == 1)
            QCOMPARE(drawnOf(sized.at(0).at(0).value<SchedulerEvent>()), modified);
        // the event is drawn where the row says
        if (handling == 0 && !modified.isEmpty() && !how.startsWith("month")) {
            // The expected place is worked out from the stored text: its first part gives the time
            // and its third the user, whose ID is turned into a resource index. The month view is
            // left out, since places there go by day and not by hour.
            const QStringList parts = stored.split('|');
            const QDateTime s = QDateTime::fromString(parts[0], "yyyy-MM-dd HH:mm");
            const int resource = m_storage->resourceIndexOf(parts[2].toInt());
            QCOMPARE(m_view->eventRect(indexOf(1)).top(), m_view->slotRect(s, resource).top());
        }
    }

    // An event of several days, moved by its piece in the all-day strip to another day
    // and another user: its dates move by whole days, its hours stay.
    void stripEventMovesByDays()
    {
        showWeek();
        QStringList raised;
        connect(m_storage.get(), &SchedulerStorage::eventModified, this,
                [&](const SchedulerEvent& e, bool&) { raised << drawnOf(e); });
        const QRect r = m_view->eventRect(indexOf(3));   // its Tuesday piece in Boris' strip
        QVERIFY(!r.isEmpty());
        // The piece ends above the 7:00 slot, to which init() and showWeek() have scrolled, so it
        // lies in the strip over the hours and not among them.
        QVERIFY(r.bottom() < m_view->slotRect(at(Monday, 7), 1).top());
        const QPoint from = r.center();
        // The distance is that from Tuesday in user 12's column to Friday in user 13's; the hour
        // 10 serves just to name a column. Three days later, 12 to 14 March becomes 15 to 17
        // March, with 09:00 and 18:00 kept.
        dragMouse(from, QPoint(from.x() + m_view->slotRect(at(Monday.addDays(4), 10), 2).left()
                                   - m_view->slotRect(at(Monday.addDays(1), 10), 1).left(), from.y()));
        QCOMPARE(raised, QStringList{"2024-03-15 09:00|2024-03-17 18:00|13"});
        QCOMPARE(storedOf(3), QStringLiteral("2024-03-15 09:00|2024-03-17 18:00|13"));
    }

    // A post the server refuses: the event stays where it was, and the error is told.
    void failingPostPutsTheEventBack()
    {
        // A trigger that raises an exception makes the server itself refuse the update, after the
        // view and the storage have let the move through. It fires on updates alone.
        testdb::execAsOwner(m_database,
            "CREATE FUNCTION dbo.REFUSE_TASK_MOVE() RETURNS trigger LANGUAGE plpgsql AS "
            "$$BEGIN RAISE EXCEPTION 'перенос задач запрещён'; END$$; "
            "CREATE TRIGGER REFUSE_TASK_MOVE BEFORE UPDATE ON LIST_CONTACT_COMPANY "
            "FOR EACH ROW EXECUTE FUNCTION dbo.REFUSE_TASK_MOVE()");
        // A failing QCOMPARE returns from the function at once, so the trigger is removed by a
        // guard. If it stayed, the following tests could not save a move.
        auto dropTrigger = qScopeGuard([&] {
            testdb::execAsOwner(m_database, "DROP TRIGGER REFUSE_TASK_MOVE ON LIST_CONTACT_COMPANY; "
                                            "DROP FUNCTION dbo.REFUSE_TASK_MOVE()");
        });
        QStringList errors;
        connect(m_view.get(), &SchedulerView::errorOccurred, this, [&](const QString& m) { errors << m; });
        const QRect before = m_view->eventRect(indexOf(1));
        dragMouse(before.center(), before.center() + QPoint(0, 2 * m_view->slotRect(at(Monday, 10), 0).height()));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Не удалось сохранить изменение события: ")), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(QStringLiteral("перенос задач запрещён")), qPrintable(errors[0]));
        // The failed post must also end the edit. With the dataset still in its edit state,
        // rowOf() would show the new times although the table has the old ones.
        QCOMPARE(m_tasks->state(), ado::DataSetState::Browse);
        const QString unchanged = "2024-03-11 10:00|2024-03-11 11:00|11";
        QCOMPARE(rowOf(1), unchanged);
        QCOMPARE(storedOf(1), unchanged);
        QCOMPARE(m_view->eventRect(indexOf(1)), before);
    }

    // A receiver of eventModified that fails: nothing written, the error told.
    void failingHandlerWritesNothing()
    {
        connect(m_storage.get(), &SchedulerStorage::eventModified, this,
                [](const SchedulerEvent&, bool&) { throw ado::Error(QStringLiteral("процедура недоступна")); });
        QStringList errors;
        connect(m_view.get(), &SchedulerView::errorOccurred, this, [&](const QString& m) { errors << m; });
        const QRect r = m_view->eventRect(indexOf(1));
        // The event is one hour high, so this is a move by two hours, far enough that a write
        // would show in the stored row.
        dragMouse(r.center(), r.center() + QPoint(0, 2 * r.height()));
        QCOMPARE(errors, QStringList{QStringLiteral("процедура недоступна")});
        QCOMPARE(storedOf(1), QStringLiteral("2024-03-11 10:00|2024-03-11 11:00|11"));
    }

    // ------------------------------------------------------------ clicks

    void doubleClicks()
    {
        // A variable can have this name just where Qt's "slots" keyword macro is switched off; the
        // class accordingly declares its tests with Q_SLOTS.
        QSignalSpy slots(m_view.get(), &SchedulerView::slotDoubleClicked);
        QSignalSpy events(m_view.get(), &SchedulerView::eventDoubleClicked);
        // User 12 has no task on this Monday, so the point is surely on an empty slot. The signal
        // has to give the slot's own start and the user's ID 12, not the resource index 1.
        const QRect slot = m_view->slotRect(at(Monday, 14, 30), 1);
        QTest::mouseDClick(content(), Qt::LeftButton, {}, slot.center());
        QCOMPARE(slots.count(), 1);
        QCOMPARE(slots.at(0).at(0).toDateTime().time(), QTime(14, 30));
        QCOMPARE(slots.at(0).at(0).toDateTime().date(), Monday);
        QCOMPARE(slots.at(0).at(1).toInt(), 12);
        // The double click also selects the slot it hit. The end of a selection is the end of its
        // last slot, so one slot at 14:30 runs to 15:00.
        QCOMPARE(m_view->selectionStart().time(), QTime(14, 30));
        QCOMPARE(m_view->selectionFinish().time(), QTime(15, 0));
        QCOMPARE(m_view->selectionResourceId().toInt(), 12);

        QTest::mouseDClick(content(), Qt::LeftButton, {}, m_view->eventRect(indexOf(2)).center());
        QCOMPARE(events.count(), 1);
        const SchedulerEvent e = events.at(0).at(0).value<SchedulerEvent>();
        QCOMPARE(e.customField("ID_CONTACT").toInt(), 2);
        QCOMPARE(e.customField("ID_COMPANY").toInt(), 2);
        QCOMPARE(e.customField("ID_MANAGER").toInt(), 11);
        // The company's name contains markup characters, and they have to come through as plain
        // text, neither interpreted nor escaped.
        QCOMPARE(e.customField("COMPANY_NAME").toString(), QStringLiteral("АО <b>Вектор</b> & Ко"));
        QCOMPARE(slots.count(), 1);
    }

    // Selecting an event or empty slots, the menu on a right click, mouse moves.
    void selectionMenuAndMouse()
    {
        QSignalSpy selection(m_view.get(), &SchedulerView::eventSelectionChanged);
        QTest::mouseClick(content(), Qt::LeftButton, {}, m_view->eventRect(indexOf(1)).center());
        QCOMPARE(selection.count(), 1);
        QCOMPARE(selection.at(0).at(0).value<SchedulerEvent>().id().toInt(), 1);
        QCOMPARE(m_view->selectedEvent().id().toInt(), 1);
        QTest::mouseClick(content(), Qt::LeftButton, {}, m_view->eventRect(indexOf(1)).center());
        QCOMPARE(selection.count(), 1);   // the same event again: no signal
        QTest::mouseClick(content(), Qt::LeftButton, {}, m_view->slotRect(at(Monday, 15), 2).center());
        QCOMPARE(selection.count(), 2);
        QVERIFY(selection.at(1).at(0).value<SchedulerEvent>().isNull());
        QVERIFY(!m_view->hasSelectedEvent());
        // shift extends the selected slots in the same column
        QTest::mouseClick(content(), Qt::LeftButton, Qt::ShiftModifier, m_view->slotRect(at(Monday, 16, 30), 2).center());
        // The first click at 15:00 stays the anchor and the shifted one at 16:30 becomes the last
        // slot. As the end is that slot's end, the selection runs to 17:00 and spans four slots.
        QCOMPARE(m_view->selectionStart().time(), QTime(15, 0));
        QCOMPARE(m_view->selectionFinish().time(), QTime(17, 0));

        QMenu menu;
        menu.addAction(QStringLiteral("Подробнее"));
        m_view->setContextMenu(&menu);
        QSignalSpy shown(&menu, &QMenu::aboutToShow);
        const QPoint on = m_view->eventRect(indexOf(2)).center();
        QTest::mousePress(content(), Qt::RightButton, {}, on);
        // QTest sends a mouse press but not the context menu event that the platform would add to
        // it, so that one is sent by hand. The next lines run only when the delivery returns,
        // which means the menu has to open without waiting for a choice.
        QContextMenuEvent e(QContextMenuEvent::Mouse, on, content()->mapToGlobal(on));
        QApplication::sendEvent(content(), &e);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(m_view->selectedEvent().id().toInt(), 2);   // the right click selected what it was on
        menu.close();

        QSignalSpy moved(m_view.get(), &SchedulerView::mouseMoved);
        moveFree(content(), QPoint(300, 300));
        QCOMPARE(moved.count(), 1);
        // The signal gives the position in the coordinates of the view, while the event was sent
        // in those of its content, hence the mapping.
        QCOMPARE(moved.at(0).at(0).toPoint(), content()->mapTo(m_view.get(), QPoint(300, 300)));
        moveHeld(content(), QPoint(310, 300));
        QCOMPARE(moved.count(), 1);
    }

    // ------------------------------------------------------------ views and periods

    void viewsAndPeriods_data()
    {
        QTest::addColumn<SchedulerViewKind>("kind");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("periodStart");
        QTest::addColumn<QDate>("periodFinish");
        QTest::addColumn<QDate>("firstShown");
        QTest::addColumn<QDate>("lastShown");
        const QDate wed(2024, 3, 13);   // the selection starts on a Wednesday
        // Works out the expected dates for one view. The day view shows just the selection. The
        // week view widens the period itself to whole weeks: 7 days from Wednesday the 13th end on
        // Tuesday the 19th, so the period is 11 to 24 March. The month view fills up the weeks it
        // shows but leaves the period alone: 31 days end on Friday 12 April and the last day shown
        // is the 14th. The year view shows the whole of 2024.
        const auto rows = [&](const char* name, SchedulerViewKind k) {
            for (int n : {1, 7, 31, 32}) {
                QDate ps = wed, pf = wed.addDays(n - 1), fs = ps, ls = pf;
                if (k == SchedulerViewKind::Week) {
                    ps = fs = wed.addDays(-2);
                    pf = ls = pf.addDays(7 - pf.dayOfWeek());
                } else if (k == SchedulerViewKind::Month) {
                    fs = wed.addDays(-2);
                    ls = pf.addDays(7 - pf.dayOfWeek());
                } else if (k == SchedulerViewKind::Year) {
                    fs = QDate(2024, 1, 1);
                    ls = QDate(2024, 12, 31);
                }
                QTest::addRow("%s, %d days", name, n) << k << n << ps << pf << fs << ls;
            }
        };
        rows("day", SchedulerViewKind::Day);
        rows("week", SchedulerViewKind::Week);
        rows("month", SchedulerViewKind::Month);
        rows("year", SchedulerViewKind::Year);
    }
    void viewsAndPeriods()
    {
        QFETCH(SchedulerViewKind, kind);
        QFETCH(int, days);
        QFETCH(QDate, periodStart);
        QFETCH(QDate, periodFinish);
        QFETCH(QDate, firstShown);
        QFETCH(QDate, lastShown);
        // A far-off day is selected first, so that the selection made below is a real change in
        // each of the views. The spy is created after the view is switched and so counts that
        // change alone.
        m_view->selectDays(QDate(2023, 6, 1), QDate(2023, 6, 1));
        m_view->activateView(kind);
        QCOMPARE(m_view->activeView(), kind);
        QSignalSpy period(m_view.get(), &SchedulerView::periodChanged);
        const QDate wed(2024, 3, 13);
        m_view->selectDays(wed, wed.addDays(days - 1));
        QCOMPARE(period.count(), 1);
        QCOMPARE(period.at(0).at(0).toDate(), periodStart);
        QCOMPARE(period.at(0).at(1).toDate(), periodFinish);
        QCOMPARE(m_view->periodStart(), periodStart);
        QCOMPARE(m_view->periodFinish(), periodFinish);
        QCOMPARE(m_view->firstShownDay(), firstShown);
        QCOMPARE(m_view->lastShownDay(), lastShown);
        // the first and last days shown have their places, the days around them none
        QVERIFY(!m_view->slotRect(at(firstShown, 10), 0).isEmpty());
        // A slot of the last day shown must exist and one of the next day must not, so the range
        // shown is checked at its exact ends. The place is asked for by day, hour and resource in
        // all four views, including those without hour rows.
        QVERIFY(!m_view->slotRect(at(lastShown, 10), 0).isEmpty());
        QVERIFY(m_view->slotRect(at(lastShown.addDays(1), 10), 0).isEmpty());
        QVERIFY(m_view->slotRect(at(firstShown.addDays(-1), 10), 0).isEmpty());
        // the navigator marks the period and holds its first day
        QCOMPARE(m_view->navigatorDate(), periodStart);
        QVERIFY(m_view->dateNavigator()->dateTextFormat(periodFinish).background().style() != Qt::NoBrush);
        QVERIFY(m_view->dateNavigator()->dateTextFormat(periodFinish.addDays(1)).background().style() == Qt::NoBrush);
        // selecting the same days again says nothing
        m_view->selectDays(wed, wed.addDays(days - 1));
        QCOMPARE(period.count(), 1);
    }

    // Going to a date and clicking the navigator move the selection keeping its length.
    void goToDateAndNavigator()
    {
        m_view->activateView(SchedulerViewKind::Month);
        m_view->selectDays(Monday, Monday.addDays(30));
        QSignalSpy period(m_view.get(), &SchedulerView::periodChanged);
        m_view->goToDate(Monday.addDays(5));   // selected already: nothing moves
        QCOMPARE(period.count(), 0);
        // The selection is 31 days long, from 11 March to 10 April, and keeps that length: 3 June
        // plus 30 days is 3 July.
        m_view->goToDate(QDate(2024, 6, 3));
        QCOMPARE(m_view->periodStart(), QDate(2024, 6, 3));
        QCOMPARE(m_view->periodFinish(), QDate(2024, 7, 3));
        // The day view cuts the selection down to its first day. From here on its length is one
        // day, and so the click on 20 June selects that day alone.
        m_view->activateView(SchedulerViewKind::Day);
        QCOMPARE(m_view->periodFinish(), QDate(2024, 6, 3));
        m_view->dateNavigator()->setSelectedDate(QDate(2024, 6, 20));   // as a click does
        QCOMPARE(m_view->periodStart(), QDate(2024, 6, 20));
        QCOMPARE(m_view->periodFinish(), QDate(2024, 6, 20));
        m_view->activateView(SchedulerViewKind::Week);
        // 20 June 2024 is a Thursday, so the week around it runs from Monday the 17th to Sunday
        // the 23rd. Switching the view changes the period without a new selection, and the last
        // signal has to report it.
        QCOMPARE(m_view->periodStart(), QDate(2024, 6, 17));
        QCOMPARE(m_view->periodFinish(), QDate(2024, 6, 23));
        QCOMPARE(period.last().at(0).toDate(), QDate(2024, 6, 17));
    }

    // ------------------------------------------------------------ working hours

    void workingHours_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("finish");
        QTest::newRow("9 to 18") << QTime(9, 0) << QTime(18, 0);
        QTest::newRow("7:30 to 12:30") << QTime(7, 30) << QTime(12, 30);
        QTest::newRow("start after finish: nothing shaded") << QTime(18, 0) << QTime(9, 0);
        // Both values are invalid, a null time and an hour out of range, and each end falls back
        // to its built-in value.
        QTest::newRow("no time: built-in hours") << QTime() << QTime(25, 0);
    }
    void workingHours()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, finish);
        m_view->setWorkStart(start);
        m_view->setWorkFinish(finish);
        const QTime s = start.isValid() ? start : SchedulerView::builtInWorkStart();
        const QTime f = finish.isValid() ? finish : SchedulerView::builtInWorkFinish();
        QCOMPARE(m_view->workStart(), s);
        QCOMPARE(m_view->workFinish(), f);
        // Anna's Tuesday in the week view: no events there
        m_view->activateView(SchedulerViewKind::Week);
        m_view->scrollToTime(QTime(6, 0));
        for (int h = 6; h <= 19; ++h)
            for (int m : {0, 30}) {
                // Each half hour from 6:00 to 19:30 is sampled at the centre of its slot, away
                // from the lines between slots.
                const QTime slot(h, m);
                const QColor c = pixelAt(m_view.get(), m_view->slotRect(at(Monday.addDays(1), h, m), 0).center());
                // True stands for the working hours, which are painted white, while slots outside
                // them have another colour. The start is included and the finish is not: with 9 to
                // 18, the slot at 17:30 is white and the one at 18:00 is not. With a start after
                // the finish no slot meets both conditions, so none may be white.
                const bool shaded = slot >= s && slot < f;
                QVERIFY2((c == QColor(Qt::white)) == shaded, qPrintable(slot.toString()));
            }
    }

    // ------------------------------------------------------------ export

    void exportToWorkbook()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(schedulerExportFileName());
        QCOMPARE(schedulerExportFileName(), QStringLiteral("Plan.xlsx"));
        m_storage->setResourceVisible(2, false);   // Vera's tasks are not shown, nor written
        // Both days count as included: task 4 starts on Wednesday at 14:00 and is among the rows
        // expected below.
        exportSchedulerEvents(*m_storage, Monday, Monday.addDays(2), file);
        xlsx::WorkbookReader reader(file);
        const xlsx::SheetData sheet = reader.readSheet(0);
        QCOMPARE(sheet.columnCount(), 13);
        QStringList header;
        for (int c = 0; c < 13; ++c)
            header << sheet.value(0, c).toString();
        QCOMPARE(header, (QStringList{"Subject", "StartDate", "StartTime", "EndDate", "EndTime", "Alldayevent",
                                      "Reminderonoff", "ReminderDate", "ReminderTime", "Categories", "Description",
                                      "Location", "Showtimeas"}));
        // Monday to Wednesday of the shown users, by start: 1, 2, 3 (from Tuesday), 9, 4
        QStringList subjects;
        // Row 0 is the header. The description is compared because the subject is the kind of
        // contact, which repeats: tasks 1, 3 and 9 are all calls.
        for (int r = 1; r < sheet.rowCount(); ++r)
            subjects << sheet.value(r, 10).toString();
        QCOMPARE(subjects, (QStringList{"Обсудить договор", "Показ", "Выставка", "Перезвонить", "Без окончания"}));
        QCOMPARE(sheet.value(1, 0).toString(), QStringLiteral("Звонок"));
        QCOMPARE(sheet.value(1, 1).toDate(), Monday);
        QCOMPARE(sheet.value(1, 2).toTime(), QTime(10, 0));
        QCOMPARE(sheet.value(1, 3).toDate(), Monday);
        QCOMPARE(sheet.value(1, 4).toTime(), QTime(11, 0));
        QCOMPARE(sheet.value(1, 5).toBool(), false);
        QCOMPARE(sheet.value(1, 6).toBool(), true);
        QCOMPARE(sheet.value(1, 7).toDate(), Monday);
        QCOMPARE(sheet.value(1, 8).toTime(), QTime(9, 55));   // five minutes before
        QCOMPARE(sheet.value(1, 11).toString(), QStringLiteral("ООО \"Ромашка\""));
        // The range of days chooses which tasks are written but does not cut them: this one ends a
        // day after the exported range and keeps its real end.
        QCOMPARE(sheet.value(3, 3).toDate(), QDate(2024, 3, 14));   // the exhibition ends on Thursday
        QVERIFY(sheet.cell(5, 3).isEmpty());   // no finish, no end date

        // a file that cannot be written: an error, and no file
        const QString bad = dir.filePath("нет/такой/папки/Plan.xlsx");
        // The folders in the path do not exist, and the export has to report that as an error, not
        // create them. QFAIL returns from the test if no exception comes.
        try {
            exportSchedulerEvents(*m_storage, Monday, Monday, bad);
            QFAIL("no error");
        } catch (const views::Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(bad));
    }

    // ------------------------------------------------------------ the look

    void fixtureWindowInEachView()
    {
        const std::pair<SchedulerViewKind, const char*> views[] = {
            {SchedulerViewKind::Day, "scheduler_day.png"},
            {SchedulerViewKind::Week, "scheduler_week.png"},
            {SchedulerViewKind::Month, "scheduler_month.png"},
            {SchedulerViewKind::Year, "scheduler_year.png"},
        };
        // Sets the hours explicitly, so the images do not depend on the built-in ones.
        m_view->setWorkStart(QTime(9, 0));
        m_view->setWorkFinish(QTime(18, 0));
        for (const auto& [kind, file] : views) {
            m_view->activateView(kind);
            // The day view comes first and is given the Monday; the views after it take over that
            // selection.
            if (kind == SchedulerViewKind::Day)
                m_view->selectDays(Monday, Monday);
            // Task 1 is selected in each view so that the images also show how a selected event
            // looks. Pending layout and paint events are processed before the picture is taken.
            m_view->selectEvent(indexOf(1));
            QApplication::processEvents();
            testenv::grabTo(m_view.get(), QLatin1String(file));
        }
    }
};

int main(int argc, char** argv)
{
    // the clock of this binary changes on 2024-03-31 and 2024-10-27
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the zone just put in the environment. This has to happen before the
    // first local time is computed, since at() and the clock change tests count on the zone being
    // in force.
    tzset();
    QApplication app(argc, argv);
    // Declared after the application object and therefore destroyed before it, as widgets and
    // connections require a living application.
    TestScheduler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheduler.moc"
