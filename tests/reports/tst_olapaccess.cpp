// User pivot reports over a real database: the server's rules of the access list
// (creator's admin row, duplicate grants, only admins grant, remove others or set
// marks, nobody changes his own mark, the last admin stays, no direct writes), saving
// a report with its layout in one go, the access window (own row, marks, drops, search,
// removal of one's own access) and the connection history window over a given dataset.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "RowsDataSet.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AddOLAPReport.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_HistoryConnectDay.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_OLAPUserReportAccess.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddOLAPReport.h"
#include "ui_Tfrm_OLAPUserReportAccess.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTableView>
#include <QTest>

namespace {

// addUser stores this password and newLoggedInWindows logs in with it, so both calls must keep
// using the same constant.
const QString Password = QStringLiteral("Secret-77");

// Pictures are taken only when TAVRIN_GRAB_DIR is set, so an ordinary run writes nothing. The
// result of save is not checked: a folder that does not exist costs the picture but does not fail
// the test.
void grabTo(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(QLatin1String(name)));
}

// what a statement answers, or the server's refusal
QString answer(ado::Connection* c, const QString& sql)
{
    // A refusal becomes an ordinary string, so serverRules can hold results and refusals in one
    // table and compare both the same way. Only ado::Error is turned into text; any other
    // exception leaves the function.
    try {
        return testdb::scalar(c, sql).toString();
    } catch (const ado::Error& e) {
        // Only the first line of the server's message is kept: "X\nmore" answers "refused: X". The
        // expected texts in serverRules therefore hold one line each.
        return QStringLiteral("refused: ") + e.message().section(QLatin1Char('\n'), 0, 0);
    }
}

// typed into a control key by key, as a user types (any alphabet)
void typeText(QWidget* w, const QString& text)
{
    // The key code is 0 and the character travels in the event's text, so Cyrillic letters need no
    // key of their own. sendEvent delivers at once, so the control has handled the whole text when
    // the function returns.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

// The tests share one database and one main window, logged in as manager 10, and run in the order
// they are declared. Reports made by one test stay for the next ones, so a test either compares
// with a count taken beforehand, as saveReport does, or works on report ids of its own, as
// accessWindow does with 501 to 503.
class TestOlapAccess : public QObject {
    Q_OBJECT

    TMessageScript script;
    // Filled by freshDatabase in initTestCase; exec, stored and the connections of serverRules
    // read it, so none of them can run earlier.
    ado::ConnectionSettings db;
    Tfrm_MainWindow* mw = nullptr;

    // exec and its pair stored work as the owner of the database, not as a manager. That lets a
    // test write access rows directly, which serverRules shows being refused to a logged-in
    // manager.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QString stored(const QString& sql) { return testdb::scalarAsOwner(db.database, sql).toString(); }

    // the access window of a report shown modally; `action` runs on it while shown
    void withAccessWindow(int report, const QString& name, const std::function<void(Tfrm_OLAPUserReportAccess*)>& action)
    {
        // The two flags answer different questions: the helper sets done, while reached is set
        // here once the window was really found. The handler has to be registered before
        // ShowModal, and it captures locals by reference, so the function must not return before
        // it has finished.
        bool done = false;
        bool reached = false;
        testenv::whenModalShows([](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_OLAPUserReportAccess"); },
                                [&](QWidget* w) {
                                    reached = true;
                                    // A failed QVERIFY inside action returns from action alone.
                                    // The rest of this function and the checks after it still run,
                                    // so one failure in the window may be followed by others in
                                    // the caller.
                                    action(qobject_cast<Tfrm_OLAPUserReportAccess*>(w));
                                },
                                done);
        TModalWindow window(QStringLiteral("Tfrm_OLAPUserReportAccess"), true);
        window.Window()->setWindowTitle(QStringLiteral("Доступ к пользовательскому OLAP-отчету [") + name + "]");
        window.Set("ReportName", name).Set("ReportId", report);
        window.ShowModal();
        // The event loop is kept running until the handler reports its end or the macro's timeout
        // passes.
        QTRY_VERIFY(done);
        QVERIFY(reached);
    }

    QStringList accessRows(int report)
    {
        // The text is ordered by manager so that the comparison does not depend on how rows are
        // stored. A NULL mark is written as "-", because NULL joined to the id would give NULL and
        // string_agg would drop the row: (10, True) and (11, NULL) give "10:True,11:-". A report
        // without rows yields NULL, and skipping empty parts turns that into an empty list instead
        // of a list with one empty string.
        return stored(QStringLiteral("SELECT string_agg(ID_MANAGER || ':' || coalesce(IS_ADMIN::text, '-'), ',' "
                                     "ORDER BY ID_MANAGER) FROM LIST_MANAGER_OLAP_REPORTS WHERE ID_REPORT = %1")
                          .arg(report))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests open and close windows one after another; without this, closing the last
        // visible one would ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        // The default locale applies to QLocale objects made afterwards, so it is set before any
        // window is built. cleanupTestCase puts the C locale back.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Only the displayed name changes; the log-in below still uses "admin". The new name is
        // the one quoted by the question about removing access in accessWindow.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Андреев' WHERE ID_MANAGER = 10");
        // Managers 11 and 12 are the other parties of the access rules. Manager 13 is disabled and
        // has an apostrophe in his name, doubled here for SQL: he proves that the users list holds
        // disabled people too and that the search takes a quote as text.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (11, 'Борисов', 'True'), "
             "(12, 'Власов', 'True'), (13, 'О''Брайен', 'False')");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // Everything called "own" in accessWindow means manager 10, so the log-in is checked
        // before any test relies on it.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        InstallProgramHooks();
    }

    void cleanupTestCase()
    {
        // Teardown runs against the order of construction: the windows go first, then the message
        // script, and the data module they were built over goes last.
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
        QLocale::setDefault(QLocale::c());
    }

    // The script is begun anew before each test function. saveReport rests on this when it checks
    // that nothing was said.
    void init() { testcore::beginScriptedTest(script); }

    void cleanup()
    {
        // The hooks are installed after the reset, so the next test meets the same ones that
        // initTestCase put in place.
        testwin::reset();
        InstallProgramHooks();
    }

    // The access list as the server keeps it, each step by the user who takes it.
    void serverRules()
    {
        // Each manager has a connection of his own, because the functions called below take the
        // report and the manager concerned but not the caller. Who is asking is known to the
        // server only from the log-in of the connection.
        auto andreev = testdb::openConnection(db);
        auto borisov = testdb::openConnection(db);
        auto vlasov = testdb::openConnection(db);
        testdb::logInAs(andreev.get(), 10);
        testdb::logInAs(borisov.get(), 11);
        testdb::logInAs(vlasov.get(), 12);
        const QString id = answer(andreev.get(), "SELECT INSERT_OLAP_REPORT('Продажи', 'SELECT 1', 10, 'A;Поле;')");
        // A new report answers with its number. A refusal would read "refused: ..." and convert to
        // 0, so this one check covers both a failed call and a missing id.
        QVERIFY(id.toInt() > 0);
        QCOMPARE(accessRows(id.toInt()), QStringList{"10:True"});
        // The steps build on one another and cannot be reordered. Manager 11 starts as "11:False"
        // and is refused three times, becomes admin through 10, then lets 12 in and removes
        // himself. Manager 12 leaves without being an admin, which shows that one's own access may
        // go, and the list is back at "10:True" for the two direct writes.
        const struct {
            ado::Connection* who;
            const char* sql;     // %1: the report
            const char* answer;  // "" : refused with any text
            const char* rows;    // the access list afterwards
        } steps[] = {
            {andreev.get(), "SELECT INSERT_OLAP_REPORT('Чужой', 'SELECT 1', 11, NULL)",
             "refused: Отчёт можно сохранить только от своего имени.", "10:True"},
            {andreev.get(), "SELECT INSERT_MANAGER_OLAP_REPORT(%1, 11)", "1", "10:True,11:False"},
            {andreev.get(), "SELECT INSERT_MANAGER_OLAP_REPORT(%1, 11)", "0", "10:True,11:False"},
            {borisov.get(), "SELECT INSERT_MANAGER_OLAP_REPORT(%1, 12)",
             "refused: У Вас нет прав на администрирование данного отчета!", "10:True,11:False"},
            {borisov.get(), "SELECT SET_MANAGER_OLAP_REPORT_ADMIN(%1, 11, 'True')",
             "refused: У Вас нет прав на администрирование данного отчета!", "10:True,11:False"},
            {borisov.get(), "SELECT DELETE_MANAGER_OLAP_REPORT(%1, 10)",
             "refused: У Вас нет прав на администрирование данного отчета!", "10:True,11:False"},
            {andreev.get(), "SELECT SET_MANAGER_OLAP_REPORT_ADMIN(%1, 10, 'False')",
             "refused: Свою отметку администратора изменить нельзя.", "10:True,11:False"},
            {andreev.get(), "SELECT DELETE_MANAGER_OLAP_REPORT(%1, 10)", "", "10:True,11:False"},
            {andreev.get(), "SELECT SET_MANAGER_OLAP_REPORT_ADMIN(%1, 11, 'True')", "1", "10:True,11:True"},
            {borisov.get(), "SELECT INSERT_MANAGER_OLAP_REPORT(%1, 12)", "1", "10:True,11:True,12:False"},
            {borisov.get(), "SELECT DELETE_MANAGER_OLAP_REPORT(%1, 11)", "1", "10:True,12:False"},
            {vlasov.get(), "SELECT DELETE_MANAGER_OLAP_REPORT(%1, 12)", "1", "10:True"},
            {vlasov.get(), "INSERT INTO LIST_MANAGER_OLAP_REPORTS (ID_REPORT, ID_MANAGER, IS_ADMIN) VALUES (%1, 12, 'True')",
             "", "10:True"},
            {vlasov.get(), "UPDATE LIST_OLAP_USER_REPORTS SET NAME_REPORT = 'Моё' WHERE ID_USER_REPORT = %1 RETURNING 1",
             "", "10:True"},
        };
        for (const auto& s : steps) {
            QString sql = QString::fromUtf8(s.sql);
            // The first step names no report. QString::arg on a text without a place marker prints
            // a warning, so the id is put in only where "%1" stands.
            if (sql.contains(QLatin1String("%1")))
                sql = sql.arg(id);
            const QString got = answer(s.who, sql);
            // An empty expected answer accepts any refusal, whatever its wording, but not a
            // result. The direct UPDATE ends with RETURNING 1, so if it went through the failure
            // would show "-> 1".
            if (*s.answer)
                QCOMPARE(got, QString::fromUtf8(s.answer));
            else
                QVERIFY2(got.startsWith(QLatin1String("refused")), qPrintable(QString::fromUtf8(s.sql) + " -> " + got));
            // The list is compared after refused steps as well, so a call that answers with a
            // refusal and still changes a row is caught.
            QCOMPARE(accessRows(id.toInt()).join(QLatin1Char(',')), QString::fromUtf8(s.rows));
        }
        // The access list cannot show the effect of the refused UPDATE, so the name is read
        // separately: it has to be the one given at creation.
        QCOMPARE(stored("SELECT NAME_REPORT FROM LIST_OLAP_USER_REPORTS WHERE ID_USER_REPORT = " + id),
                 QStringLiteral("Продажи"));
    }

    // "Добавить" with an empty name stores the row, the creator's admin row and the
    // pivot's layout; the window closes.
    void saveReport()
    {
        // serverRules has already left a report in the table, so the test compares with the count
        // before it and not with a fixed number.
        const int before = stored("SELECT count(*) FROM LIST_OLAP_USER_REPORTS").toInt();
        bool done = false;
        testenv::whenModalShows([](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_AddOLAPReport"); },
                                [&](QWidget* w) {
                                    auto* add = qobject_cast<Tfrm_AddOLAPReport*>(w);
                                    grabTo(add, "AddOLAPReport.png");
                                    // The name is left empty and Return is pressed in its field.
                                    // The click is handled at once, so the window must already be
                                    // hidden on the next line.
                                    QTest::keyClick(add->ui->EditName, Qt::Key_Return);
                                    QVERIFY(!add->isVisible());
                                },
                                done);
        TModalWindow window(QStringLiteral("Tfrm_AddOLAPReport"), false);
        window.Set("QueryText", QStringLiteral("SELECT 1 AS N"));
        window.ShowModal();
        QTRY_VERIFY(done);
        QVERIFY(script.said.empty());
        QCOMPARE(stored("SELECT count(*) FROM LIST_OLAP_USER_REPORTS").toInt(), before + 1);
        // The highest id is the new report only while larger ids are absent. accessWindow inserts
        // 501 to 503 by hand, so moving that test before this one could make the query find 503
        // instead.
        const QString id = stored("SELECT max(ID_USER_REPORT) FROM LIST_OLAP_USER_REPORTS");
        // Joining with NULL gives NULL in SQL, so the comparison also proves that the empty name
        // is stored as an empty string and that a layout exists. Of the layout only a length above
        // zero is checked, not its content.
        QCOMPARE(stored("SELECT NAME_REPORT || '|' || REPORT_QUERY_TEXT || '|' || (octet_length(REPORT_LAYOUT) > 0)::text "
                        "FROM LIST_OLAP_USER_REPORTS WHERE ID_USER_REPORT = " + id),
                 QStringLiteral("|SELECT 1 AS N|true"));
        QCOMPARE(accessRows(id.toInt()), QStringList{"10:True"});
    }

    void accessWindow()
    {
        // User 10 is an admin of report 501 and a plain reader of 502. The NULL mark of manager 11
        // in 501 is deliberate: it must behave as another's open mark and survive the drops below
        // as "-".
        exec("INSERT INTO LIST_OLAP_USER_REPORTS (ID_USER_REPORT, NAME_REPORT) VALUES (501, 'Общий'), (502, 'Чужой')");
        exec("INSERT INTO LIST_MANAGER_OLAP_REPORTS (ID_REPORT, ID_MANAGER, IS_ADMIN) VALUES "
             "(501, 10, 'True'), (501, 11, NULL), (502, 11, 'True'), (502, 10, 'False')");
        withAccessWindow(501, QStringLiteral("Общий"), [&](Tfrm_OLAPUserReportAccess* w) {
            QVERIFY(w);
            QVERIFY(w->IsAdmin && w->ui->dxBarButtonDelete->isEnabled());
            QVERIFY(w->UsersPanelFolded());
            QCOMPARE(w->ADOQueryUsers->recordCount(), 4);   // enabled or not
            grid::TableView* access = w->cxGridAccessDBTableView1;
            grid::Column* mark = access->columnByName(QStringLiteral("cxGridAccessIS_ADMIN"));
            // A column can count as visible and still be squeezed to nothing, so the table's own
            // hidden flag and its real width are checked too. The message prints the width.
            QVERIFY2(mark->visible() && !access->tableWidget()->isColumnHidden(mark->index())
                         && access->tableWidget()->columnWidth(mark->index()) > 20,
                     qPrintable(QString::number(access->tableWidget()->columnWidth(mark->index()))));
            // Diagnostic output only: the columns' state goes to the log and nothing is compared.
            for (grid::Column* c : access->columns())
                qDebug() << c->objectName() << c->visible() << c->width() << c->visualIndex()
                         << access->tableWidget()->columnWidth(c->index()) << access->tableWidget()->isColumnHidden(c->index());
            // the own row in pale green, its mark closed; another's mark open
            QVERIFY(w->ADOQueryAccess->locate(QStringLiteral("ID_MANAGER"), 10));
            grid::TableView::CellDraw own;
            own.record = w->ADOQueryAccess->recNo();
            own.column = mark;
            // The drawing handler is called directly with the record number found by locate, so
            // the colour is checked without painting or scrolling to the row.
            access->OnCustomDrawCell(access, own);
            QCOMPARE(own.background, QColor(192, 220, 192));
            // The flag starts as true, so the refusal must come from the handler. It is not reset
            // afterwards: it enters the call for manager 11 as false, and the handler has to set
            // it back to true to pass.
            bool allow = true;
            access->OnEditing(access, mark, allow);
            QVERIFY(!allow);
            QVERIFY(w->ADOQueryAccess->locate(QStringLiteral("ID_MANAGER"), 11));
            grid::TableView::CellDraw other;
            other.record = w->ADOQueryAccess->recNo();
            other.column = mark;
            access->OnCustomDrawCell(access, other);
            QVERIFY(!other.background.isValid());
            access->OnEditing(access, mark, allow);
            QVERIFY(allow);
            grid::Column* name = access->columnByName(QStringLiteral("cxGridAccessMANAGER_NAME"));
            // The flag is true here from the previous call. The name stays closed even on
            // another's row, which shows that the permission belongs to the mark column and not to
            // the row.
            access->OnEditing(access, name, allow);
            QVERIFY(!allow);

            // the users panel unfolds at least 230 wide; a quote in the search is text
            w->ui->ButtonUsers->click();
            QVERIFY(!w->UsersPanelFolded());
            QVERIFY(w->ui->PanelUsers->width() >= 230);
            typeText(w->ui->EditSearch, QStringLiteral("О'Б"));
            // Records count from 0, so record 3 is the fourth user, the one with the apostrophe.
            // The filter moves him to the first visible row, and record 0, filtered out, answers
            // -1.
            QCOMPARE(w->cxGridUsersDBTableView1->rowOfRecord(3), 0);
            QCOMPARE(w->cxGridUsersDBTableView1->rowOfRecord(0), -1);
            w->ui->EditSearch->clear();
            QCOMPARE(w->cxGridUsersDBTableView1->rowOfRecord(0), 0);
            grabTo(w, "OLAPUserReportAccess.png");

            // a drop from anywhere but the users list is refused
            QMimeData data;
            data.setData(QStringLiteral("application/x-tavrindesk-manager-id"), "12");
            // The event is built by hand while no drag is running, so it has no source widget
            // although its data carries a manager id. It goes to the viewport, which is where a
            // table receives its drag events.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(access->tableWidget()->viewport(), &enter);
            QVERIFY(!enter.isAccepted());

            // a drop of a user who has access already changes nothing
            w->AccessDrop(11);
            QCOMPARE(script.texts(), QStringList{"У этого пользователя уже есть доступ к данному отчету!"});
            // Clearing the messages lets the next check prove that granting access to a new user
            // says nothing.
            script.said.clear();
            w->AccessDrop(12);
            QVERIFY(script.said.empty());
            // After the drop the dataset stands on the row just added. The stored list then shows
            // manager 12 without admin rights and the NULL mark of 11 untouched.
            QCOMPARE(w->ADOQueryAccess->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(), 12);
            QCOMPARE(accessRows(501), (QStringList{"10:True", "11:-", "12:False"}));

            // a mark set on another's row is saved by "Сохранить"
            QVERIFY(w->ADOQueryAccess->locate(QStringLiteral("ID_MANAGER"), 11));
            // The mark is written straight into the dataset, past the grid's editor, so the test
            // sets Changed itself. Saving has to clear it and store the value.
            w->ADOQueryAccess->edit();
            w->ADOQueryAccess->fieldByName(QStringLiteral("IS_ADMIN")).setValue(QStringLiteral("True"));
            w->Changed = true;
            w->ui->ButtonSave->click();
            QVERIFY(!w->Changed);
            QCOMPARE(accessRows(501), (QStringList{"10:True", "11:True", "12:False"}));

            // with a second admin one's own access may go: asked, said, closed
            script.answers = {true};
            QVERIFY(w->ADOQueryAccess->locate(QStringLiteral("ID_MANAGER"), 10));
            // This works only because manager 11 was made admin and saved a few steps earlier; the
            // case of report 503 shows the refusal when there is no second admin. One scripted
            // answer, yes, meets the one question asked.
            QTest::keyClick(access->tableWidget(), Qt::Key_Delete);
            QCOMPARE(script.texts(),
                     (QStringList{"Вы действительно хотите удалить доступ пользователя Андреев к конфигурации [Общий]?",
                                  "Ваш доступ к данному отчёту был удалён."}));
            QVERIFY(!w->isVisible());
        });
        // Read after the window has closed: the row of 10 is gone and the two others are
        // unchanged.
        QCOMPARE(accessRows(501), (QStringList{"11:True", "12:False"}));

        // not an admin: no removal, a drop is refused with the message
        script.said.clear();
        withAccessWindow(502, QStringLiteral("Чужой"), [&](Tfrm_OLAPUserReportAccess* w) {
            QVERIFY(!w->IsAdmin && !w->ui->dxBarButtonDelete->isEnabled());
            // The drop is called directly, without going through the disabled button, so the
            // refusal must come from the drop itself.
            w->AccessDrop(12);
            QCOMPARE(script.texts(), QStringList{"У Вас нет прав на администрирование данного отчета!\n"
                                                 "Запросите права у владельца или администратора отчета!"});
        });
        QCOMPARE(accessRows(502), (QStringList{"10:False", "11:True"}));

        // the last admin keeps his access
        exec("INSERT INTO LIST_OLAP_USER_REPORTS (ID_USER_REPORT, NAME_REPORT) VALUES (503, 'Один')");
        exec("INSERT INTO LIST_MANAGER_OLAP_REPORTS (ID_REPORT, ID_MANAGER, IS_ADMIN) VALUES (503, 10, 'True')");
        script.said.clear();
        withAccessWindow(503, QStringLiteral("Один"), [&](Tfrm_OLAPUserReportAccess* w) {
            // No answer is scripted, and the only text expected is the explanation: the check for
            // a second admin comes before any question. The window stays open, unlike after a
            // successful removal of one's own access.
            w->dxBarButtonDeleteClick();
            QCOMPARE(script.texts(),
                     QStringList{"У данного отчёта нету другого администратора, поэтому Вы не можете удалить свои "
                                 "права доступа. Назначьте другого администратора или удалите отчёт полностью в "
                                 "панели [Сохранённые отчёты]."});
            QVERIFY(w->isVisible());
        });
        QCOMPARE(accessRows(503), QStringList{"10:True"});
    }

    // The history shows the rows it is given: an open connection has no exit; the count.
    void connectionHistory()
    {
        using ado::FieldDef;
        const std::vector<FieldDef> fields{{"ID", QMetaType::Int}, {"ID_MANAGER", QMetaType::Int},
                                           {"DATE_IN", QMetaType::QDateTime}, {"DATE_OUT", QMetaType::QDateTime},
                                           {"ALL_TIME", QMetaType::QString}};
        // The first connection lasts from 9:00 to 12:30 and is closed. The second has neither an
        // exit nor a total time, as a connection still open would have.
        testenv::RowsDataSet rows(fields, {{1, 10, QDateTime(QDate(2024, 3, 15), QTime(9, 0)),
                                            QDateTime(QDate(2024, 3, 15), QTime(12, 30)), QStringLiteral("03:30:00")},
                                           {2, 10, QDateTime(QDate(2024, 3, 15), QTime(14, 0)), QVariant(), QVariant()}});
        // It has the same fields but no rows, so that the window can be switched to it while it is
        // shown.
        testenv::RowsDataSet none(fields, {});
        rows.open();
        none.open();
        // The sources hold pointers to the datasets, and the window is given a pointer to a
        // source. All of them are declared before the window and so are destroyed after it.
        ado::DataSource source(&rows), empty(&none);
        bool done = false;
        testenv::whenModalShows([](QWidget* w) { return w->objectName() == QLatin1String("Tfrm_HistoryConnectDay"); },
                                [&](QWidget* w) {
                                    auto* h = qobject_cast<Tfrm_HistoryConnectDay*>(w);
                                    grid::TableView* v = h->cxGrid1DBTableView1;
                                    grid::Column* in = v->columnByName(QStringLiteral("cxGrid1DBTableView1DATE_IN"));
                                    grid::Column* out = v->columnByName(QStringLiteral("cxGrid1DBTableView1DATE_OUT"));
                                    QCOMPARE(v->footerText(in), QStringLiteral("Всего подключений: 2"));
                                    // The total time stays hidden although the first row brings a
                                    // value for it.
                                    QVERIFY(!v->columnByName(QStringLiteral("cxGrid1DBTableView1ALL_TIME"))->visible());
                                    const QAbstractItemModel* m = v->viewModel();
                                    QCOMPARE(m->data(m->index(0, out->index())).toString(),
                                             QStringLiteral("15.03.2024 12:30:00"));
                                    QCOMPARE(m->data(m->index(1, out->index())).toString(), QString());
                                    QCOMPARE(h->size(), QSize(527, 463));
                                    grabTo(h, "HistoryConnectDay.png");
                                    // The source is replaced in the open window. The footer must
                                    // go from 2 to 0 without the window being shown again.
                                    h->SetConnectionSource(&empty);
                                    QCOMPARE(v->footerText(in), QStringLiteral("Всего подключений: 0"));
                                },
                                done);
        TModalWindow window(QStringLiteral("Tfrm_HistoryConnectDay"), true);
        // The source is handed over before the show, so the handler above already finds the rows
        // in place.
        window.SetObject("ConnectionSource", &source);
        window.ShowModal();
        QTRY_VERIFY(done);
    }
};

// QTEST_MAIN creates the application and runs the private slots in their declared order. The class
// with Q_OBJECT lives in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestOlapAccess)
#include "tst_olapaccess.moc"
