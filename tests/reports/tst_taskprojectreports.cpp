// The tasks report and the projects report, each opened by its real command of the main
// window over a real database: the rows of the period by every kind of date, the
// bounds of a day, type and status, the rows each user may read, the open task card
// following the report's rows, the projects' painting, final status and prime cost, the
// layouts and the exports; and the main window's visibility texts run on PostgreSQL.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "TDataModule1.h"
#include "TPeriodReportFrame.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_ReportProcess.h"
#include "Tfrm_ReportZvonVstr.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "grid/RecordView.h"
#include "ui_Tfrm_ReportProcess.h"
#include "ui_Tfrm_ReportZvonVstr.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include "views/TileControl.h"
#include "xlsx/WorkbookReader.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// The account is added to the database and then logged in with this same constant, so the two
// steps in initTestCase cannot drift apart.
const QString Password = QStringLiteral("Secret-77");
// the period of the fixture: 3 to 5 March 2025
const QDate D1(2025, 3, 3);
// The finish is a whole day: a row stamped 5 March 23:59:59.5 is expected in the reports, one
// stamped 6 March 00:00 is not.
const QDate D2(2025, 3, 5);

// Collects the distinct values of one column in ascending order, so a test can compare a result
// whatever its row order. Joined rows collapse too: project 1 has two properties and still yields
// a single 1. A data set that is not open gives an empty list, which looks the same as a query
// that found nothing.
QList<int> keysOf(ado::DataSet* data, const QString& key)
{
    QList<int> out;
    if (!data->active())
        return out;
    // The field is looked up once by name before the walk, and the rows are then read by its
    // index.
    const int k = data->fieldIndex(key);
    data->forEachRow([&](int row) {
        const int id = data->value(row, k).toInt();
        if (!out.contains(id))
            out << id;
    });
    std::sort(out.begin(), out.end());
    return out;
}

// Asks the object by property name, so one check serves editors of different classes. An object
// without a readOnly property returns an invalid variant, and then being disabled counts as
// read-only.
bool isReadOnly(QObject* o)
{
    const QVariant ro = o->property("readOnly");
    return ro.isValid() ? ro.toBool() : !o->property("enabled").toBool();
}

// The main window of the test: the file the export asks for is the test's answer.
class ExportingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // Empty until a test sets it. It has to be set before the export is triggered, because the
    // override below returns whatever it holds at that moment and ignores its argument.
    QString exportAnswer;
    QString ChooseExportFile(const QString&) override { return exportAnswer; }
};

} // namespace

class TestTaskProjectReports : public QObject {
    Q_OBJECT

    TMessageScript script;
    // Filled by initTestCase. exec() takes the database name from here, so no statement can run
    // before that assignment.
    ado::ConnectionSettings db;
    // Created once in initTestCase, shared by all the tests and deleted in cleanupTestCase. The
    // reports are opened through it.
    ExportingWindow* mw = nullptr;
    // Holds the exported workbooks. QTemporaryDir removes the directory and its files when the
    // test object is destroyed.
    QTemporaryDir dir;
    // The rights as they stood right after the login. init() copies them back before each test, so
    // a test may change DataModule1->GeneralRights without restoring it.
    TGeneralRights generalRights;

    // Runs a statement by database name, apart from the connection the windows use. A window that
    // is already open therefore keeps what it has read until it queries again, which taskBoxes()
    // relies on.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }

    // Switches the current user without a new login. The read filters are loaded for the same pair
    // of ids, so that the reports' row restrictions follow the switch. GeneralRights is not
    // touched here.
    void beUser(int user, int group)
    {
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = group;
        DataModule1->LoadReadFilters(user, group);
    }

    // runs `action` on the real window of the class while the command's modal show lasts
    template <class W>
    void whileOpen(const std::function<void()>& command, const std::function<void(W*)>& action)
    {
        // The command blocks in the dialog's own event loop, so the handler has to be registered
        // before the command is called. A failed QVERIFY inside the action leaves just that
        // lambda, and one in this function leaves just this function, so the statements a test
        // places after whileOpen still run.
        bool done = false;
        bool reached = false;
        // The window is recognised by its object name, which must therefore equal the class name
        // of W. That match is also what the cast in the handler depends on.
        const QString name = QLatin1String(W::staticMetaObject.className());
        testenv::whenModalShows([name](QWidget* w) { return w->objectName() == name; },
                                [&](QWidget* w) {
                                    reached = true;
                                    action(qobject_cast<W*>(w));
                                },
                                done);
        command();
        // Keeps the event loop turning until the handler has finished or the timeout passes. On
        // failure it prints the messages the program has said, which often tell why no window came
        // up.
        QTRY_VERIFY2(done, qPrintable(script.texts().join(QLatin1Char('|'))));
        // Shows that the action was really entered. Without this a window that never matched could
        // pass as a test with nothing to complain of.
        QVERIFY(reached);
    }

    // Fills both dates before the click, since the click is what runs the search. Without explicit
    // dates it uses the fixture's period.
    static void search(QDateEdit* start, QDateEdit* finish, QAbstractButton* button, const QDate& from = D1,
                       const QDate& to = D2)
    {
        start->setDate(from);
        finish->setDate(to);
        button->click();
    }

private Q_SLOTS:
    // The order matters: the data module and the message script come first, then the database,
    // then the rows that exec() writes into it, and the login last, so that the windows start over
    // complete data.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Otherwise Qt would ask the application to quit when the last visible primary window
        // closes, and the tests open and close report windows over and over.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // ON CONFLICT DO NOTHING leaves a row that already has this key as it is, so the insert
        // also works where the new database brings its own groups.
        exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (1, 'Продажи'), "
             "(2, 'Снабжение') ON CONFLICT DO NOTHING");
        // rights groups 3 and 4 belong to department 1, group 5 to department 2
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1, ID_GROUP_COMPANY) VALUES (3, 'Менеджеры', 1), "
             "(4, 'Старшие', 1), (5, 'Склад', 2) ON CONFLICT DO NOTHING");
        // 11 reads his own counterparties' rows (group 8); 12 reads every row and edits
        // his own counterparties' rows (group 9); 14 and 15 for the visibility texts
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP, ID_GROUP_COMPANY) VALUES "
             "(11, 'Свой', 'True', 8, 1), (12, 'Редактор', 'True', 9, 1), (14, 'Менеджер', 'True', 3, 1), "
             "(15, 'Кладовщик', 'True', 5, 2)");
        // The same rights are given for three modules, so that groups 8 and 9 are restricted alike
        // in both reports. Module 3 is the one projectWithoutBaseSql() takes the base SELECT from.
        for (int m : {1, 2, 3}) {
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_READ, "
                                "ONLY_USER_EDIT) VALUES (8, %1, 'True', 'True')").arg(m));
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, "
                                "ONLY_USER_EDIT) VALUES (9, %1, 'True', 'True')").arg(m));
        }
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL, REPORT_SAVE) VALUES (8, 'True', 'True'), "
             "(9, 'True', 'True')");
        // counterparties: 301 of user 11, 302 of user 12 (department 1), 303 of user 12 in
        // department 2, curated by 11
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, PUBLIC_COMPANY, TRASH, "
             "YUR_FIZ) VALUES (301, 'Своя', 11, 1, 'False', 0, 1), (302, 'Отдела', 12, 1, 'False', 0, 1), "
             "(303, 'Чужая', 12, 2, 'False', 0, 1)");
        // This row alone lets user 11 see counterparty 303, whose manager is 12 and whose
        // department is 2. The visibility rows for user 11 expect 303 because of it.
        exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) VALUES (303, 11)");
        // The texts are forced even where the ids exist, because the tests choose types by text
        // and compare the whole list of the box. EXCLUDED is the row that was offered for
        // insertion. No task uses type 3, so taskBoxes() can delete it.
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок'), (2, 'Встреча'), "
             "(3, 'Старый тип') ON CONFLICT (ID_VID_CONTACT) DO UPDATE SET DISCRIPTION_VID_CONTCT = "
             "EXCLUDED.DISCRIPTION_VID_CONTCT");
        // As with the types, the status texts are overwritten, since the tests pick "Открыта" and
        // "Выполнена" by text and expect the second to have id 2.
        exec("INSERT INTO PRIZNAK_CONTACT (ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT) VALUES (1, 'Открыта'), "
             "(2, 'Выполнена') ON CONFLICT (ID_PRIZNAK_CONTACT) DO UPDATE SET DISCRIPTION_PRIZNAK_CONTACT = "
             "EXCLUDED.DISCRIPTION_PRIZNAK_CONTACT");
        // tasks around 3 to 5 March 2025
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, ID_PRIZNAK_CONTACT, ID_MANAGER, "
             "DATA_CONTACT, DATA_CONTACT_FINAL, DATA_END_CONTACT, TRASH) VALUES "
             "(1, 301, 1, 1, 11, '2025-03-01 09:00', '2025-03-10 18:00', '2025-03-20 10:00', 0), " // across the period
             "(2, 301, 1, 1, 11, '2025-03-01 09:00', '2025-03-02 23:59:59', NULL, 0), "            // ends the day before
             "(3, 301, 1, 1, 11, '2025-02-25 09:00', '2025-03-03 00:00', NULL, 0), "               // ends at the first midnight
             "(4, 301, 1, 1, 11, '2025-03-05 23:59:59.5', '2025-03-06 01:00', NULL, 0), "          // the last half second
             "(5, 301, 1, 1, 11, '2025-03-06 00:00', '2025-03-06 01:00', '2025-03-04 12:00', 0), " // the next midnight
             "(6, 302, 1, 1, 12, '2025-03-04 10:00', '2025-03-04 11:00', NULL, 0), "               // another's counterparty
             "(7, 301, 2, 2, 11, '2025-03-04 10:00', '2025-03-04 11:00', '2025-03-05 23:59:59.5', 0), "
             "(8, 301, 1, 1, 11, '2025-03-04 10:00', '2025-03-04 11:00', NULL, 1)");                // in the bin
        // projects
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Монтаж'), (2, 'Поставка')");
        // Status 2 is the one marked final, which is why the projects report is expected to set
        // FinalProjectStateId to 2.
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', NULL), (2, 'Завершён', 'True')");
        // Each project has different start, finish and creation dates around the period, so each
        // kind of date selects another set. Project 4 even starts after it finishes: it is found
        // by its finish on 5 March and not by its start on 6 March.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
             "ID_PRIZNAK_PROJECT, DATE_START_PROJECT, DATE_FINAL_PROJECT, DATE_CREATE_PROGECT, ID_MANAGER_VED, "
             "ID_MANAGER_CREATOR, TRASH) VALUES "
             "(1, 301, 1, 1, '2025-03-03 00:00', '2025-03-04 18:00', '2025-02-01', 11, 11, 0), "
             "(2, 301, 1, 2, '2025-03-05 23:59:59', '2025-03-20', '2025-03-05 23:59:59.5', 11, 11, 0), "
             "(3, 301, 2, 1, '2025-03-05 23:59:59.5', '2025-03-06 00:00', '2025-03-06 00:00', 11, 11, 0), "
             "(4, 301, 2, 1, '2025-03-06 00:00', '2025-03-05 10:00', '2025-03-03 00:00', 11, 11, 0), "
             "(5, 302, 1, 1, '2025-03-04 10:00', '2025-03-10', '2025-03-04', 12, 12, 0)");
        // Projects 2 and 3 have no properties on purpose, so the list of projects with properties
        // is shorter than the list of projects. Project 1 has two, which the focused-project check
        // counts.
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY, PROPERTIES_PROGECT, "
             "VALUES_PROPERTIES_PROGECT) VALUES (1, 'Цвет', 'Белый'), (1, 'Адрес', 'Тверь'), (5, 'Размер', 'XL'), "
             "(4, 'Срок', 'Март')");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<ExportingWindow>(db, QStringLiteral("admin"), Password);
        // Has to come after the login, which is when the rights of the account are in place, and
        // before any test changes them.
        generalRights = DataModule1->GeneralRights;
        // A fixed size and a rendered reports page give the report area a definite geometry, which
        // openers() compares with the position of the windows. grab() makes Qt lay the window out
        // and paint it without showing it.
        mw->resize(1280, 860);
        mw->TopMenuReportsClick();
        mw->grab();
        InstallProgramHooks();
    }

    void cleanupTestCase()
    {
        testwin::reset();
        // The windows go before the data module, because they work with its connection and data
        // sets.
        testmain::deleteWindows(mw);
        // The script is a member of this object, so it is uninstalled here and nothing keeps
        // pointing at it once the object is gone.
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }

    // Qt Test calls this before each test function and again before each data row, so every row
    // starts as user 10 of group 7 with the right to open and save all reports.
    void init()
    {
        testcore::beginScriptedTest(script);
        // Assigning the whole structure also undoes fields the next lines do not mention, such as
        // NotShowPrimeCost from projectPrimeCost().
        DataModule1->GeneralRights = generalRights;
        DataModule1->GeneralRights.ReportSave = true;
        DataModule1->GeneralRights.ReportAll = true;
        frm_ConectWindow->DbAdminPrivilege = true;
        beUser(10, 7);
    }

    // --- the main window's visibility texts ---

    void visibility_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("department");
        QTest::addColumn<int>("user");
        QTest::addColumn<QList<int>>("companies");
        QTest::addColumn<QList<int>>("departments");
        QTest::addColumn<QList<int>>("users");
        // {-1}: every row of the table
        const QList<int> all{-1};
        QTest::newRow("group 1") << true << 1 << 1 << 11 << all << all << all;
        // Another department and another user than in the row above, with the same result: for
        // groups 1 and 2 neither of them narrows the lists.
        QTest::newRow("group 2") << true << 2 << 2 << 15 << all << all << all;
        // department 1: its counterparties and those the user curates; its users' groups
        QTest::newRow("department 1") << true << 3 << 1 << 11 << QList<int>{301, 302, 303} << QList<int>{1}
                                      << QList<int>{14};
        // User 14 manages and curates no counterparty, so 303 comes from the department alone.
        // User 15 is listed through group 5. In the row for department 1 users 11 and 12 are
        // absent although their own ID_GROUP_COMPANY is 1, so it is the department of the rights
        // group that counts.
        QTest::newRow("department 2") << true << 5 << 2 << 14 << QList<int>{303} << QList<int>{2} << QList<int>{15};
        // not administered by the database: own and curated counterparties, every list
        QTest::newRow("own, group 1") << false << 1 << 1 << 11 << QList<int>{301, 303} << all << all;
        // User 12 manages both 302 and 303. Counterparty 302 is expected although it lies in
        // department 1 and the current department is 2, so the department plays no part here.
        QTest::newRow("own, group 5") << false << 5 << 2 << 12 << QList<int>{302, 303} << all << all;
    }
    // Sets the four values the texts are built from, then runs the resulting SQL on the real
    // connection and compares the ids, so a text PostgreSQL rejects is noticed as well as a wrong
    // condition. The read filters are not reloaded, unlike in beUser().
    void visibility()
    {
        QFETCH(bool, admin);
        QFETCH(int, group);
        QFETCH(int, department);
        QFETCH(int, user);
        QFETCH(QList<int>, companies);
        QFETCH(QList<int>, departments);
        QFETCH(QList<int>, users);
        frm_ConectWindow->DbAdminPrivilege = admin;
        frm_ConectWindow->CurrentGroupId = group;
        frm_ConectWindow->CurrentDepartmentId = department;
        frm_ConectWindow->CurrentUserId = user;
        const QString where = MainWindowLink->BuildCompanyVisibilityWhere();
        // The condition is empty exactly for an administrator of group 1 or 2. In the other rows
        // an empty text would mean that a restriction was lost.
        QCOMPARE(where.isEmpty(), admin && (group == 1 || group == 2));
        // The query lives for one call only; keysOf() copies the ids out before it is destroyed.
        auto keys = [&](const QString& sql, const char* key) {
            ado::Query q(DataModule1->ADOConnection1);
            q.setSql(sql);
            q.open();
            return keysOf(&q, QLatin1String(key));
        };
        // Replaces the marker {-1} by the ids of the whole table, read at that moment. The
        // expectation therefore holds even if the new database brings rows that the fixture did
        // not insert.
        auto or_all = [&](const QList<int>& expected, const char* table, const char* key) {
            return expected == QList<int>{-1} ? keys(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(key),
                                                                                              QLatin1String(table)),
                                                     key)
                                              : expected;
        };
        // The text is appended directly to the table name, so it must bring its own leading space
        // and WHERE, or be empty.
        QCOMPARE(keys(QStringLiteral("SELECT ID_COMPANY FROM COMPANY") + where, "ID_COMPANY"),
                 or_all(companies, "COMPANY", "ID_COMPANY"));
        // Unlike the counterparty condition, this method and the next return complete statements,
        // which are run as they are.
        QCOMPARE(keys(MainWindowLink->BuildDepartmentWhere(), "id_group_company"),
                 or_all(departments, "GROUPS_COMPANY", "id_group_company"));
        QCOMPARE(keys(MainWindowLink->BuildDepartmentGroupsWhere(), "ID_MANAGER"),
                 or_all(users, "MANAGERS", "ID_MANAGER"));
        // the number and the keyword stay apart
        QVERIFY(!where.contains(QRegularExpression(QStringLiteral("\\dOR"))));
        // the texts the lists extend are the main window's own
        QVERIFY(MainWindowLink->BuildDepartmentWhere().startsWith(mw->DepartmentListSql()));
        QVERIFY(MainWindowLink->BuildDepartmentGroupsWhere().startsWith(mw->UserListSql()));
    }

    // --- the tasks report ---

    void taskRows_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("dateType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("tasks");
        // 1 runs across the period, 3 ends at its first midnight, 4 starts in its last half
        // second, 6 and 7 inside; not 2 (ends 23:59:59 the day before), 5 (the next
        // midnight), 8 (in the bin)
        QTest::newRow("task date") << 10 << 7 << 0 << "ВСЕ" << "ВСЕ" << D1 << D2 << QList<int>{1, 3, 4, 6, 7};
        // Selects by DATA_END_CONTACT: task 5 was saved on 4 March and task 7 on 5 March at
        // 23:59:59.5. Task 1 was saved on 20 March, and the others have NULL there, which no date
        // comparison matches. Task 5 is found here although it begins after the period.
        QTest::newRow("save date") << 10 << 7 << 1 << "ВСЕ" << "ВСЕ" << D1 << D2 << QList<int>{5, 7};
        QTest::newRow("type") << 10 << 7 << 0 << "Встреча" << "ВСЕ" << D1 << D2 << QList<int>{7};
        // The row for all statuses without task 7, which is the single task with status 2.
        QTest::newRow("status") << 10 << 7 << 0 << "ВСЕ" << "Открыта" << D1 << D2 << QList<int>{1, 3, 4, 6};
        // Task 7 is the only completed one and its type is "Встреча", so the two conditions
        // together must leave nothing. If either one were enough, the list would not be empty.
        QTest::newRow("type and status") << 10 << 7 << 0 << "Звонок" << "Выполнена" << D1 << D2 << QList<int>{};
        // Group 8 reads its own counterparties' rows only, so task 6 of counterparty 302 drops out
        // of the first row's list.
        QTest::newRow("own counterparties") << 11 << 8 << 0 << "ВСЕ" << "ВСЕ" << D1 << D2 << QList<int>{1, 3, 4, 7};
        // a start after the finish: only the tasks spanning one of the two bounds
        QTest::newRow("start after finish") << 10 << 7 << 0 << "ВСЕ" << "ВСЕ" << D2 << D1 << QList<int>{1};
        // No single moment is both on or after 5 March and before the end of 3 March, so nothing
        // is found, whereas task 1 in the row above covers both days.
        QTest::newRow("save date, start after finish") << 10 << 7 << 1 << "ВСЕ" << "ВСЕ" << D2 << D1 << QList<int>{};
    }
    void taskRows()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(int, dateType);
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, tasks);
        beUser(user, group);
        whileOpen<Tfrm_ReportZvonVstr>([this] { mw->cxButton3Click(); }, [&](Tfrm_ReportZvonVstr* w) {
            w->ui->ComboBoxDateType->setCurrentIndex(dateType);
            w->ui->ComboBox_tip->setCurrentText(type);
            w->ui->ComboBox_priznak->setCurrentText(status);
            // setCurrentText on a box that is not editable does nothing when the text is missing.
            // These two checks make sure the filter was really chosen before its result is judged.
            QCOMPARE(w->ui->ComboBox_tip->currentText(), type);
            QCOMPARE(w->ui->ComboBox_priznak->currentText(), status);
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch, from, to);
            // The ids are compared as a whole, so a surplus task fails the test just as a missing
            // one does.
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_CONTACT")), tasks);
            // the dates are searched as they stand
            QCOMPARE(w->ui->DateEdit1->date(), from);
            // an id reaches the statement only as a parameter, and only when chosen
            const QString sql = w->ADOQuery1->SQL().text();
            QCOMPARE(sql.contains(QLatin1String(":ID_VID_CONTACT")), type != QStringLiteral("ВСЕ"));
            QCOMPARE(sql.contains(QLatin1String(":ID_PRIZNAK_CONTACT")), status != QStringLiteral("ВСЕ"));
            // The parameter list has to agree with the statement: a type that was not chosen must
            // leave no parameter behind, and a chosen one must have it.
            QCOMPARE(w->ADOQuery1->parameters().findParam(QStringLiteral("ID_VID_CONTACT")) != nullptr,
                     type != QStringLiteral("ВСЕ"));
        });
        // Message boxes go to the script, so an error the report said during the search would show
        // up here.
        QVERIFY(script.texts().isEmpty());
    }

    // the boxes: every type and status, then "ВСЕ" chosen; nothing typed; a type that no
    // longer exists filters nothing
    void taskBoxes()
    {
        whileOpen<Tfrm_ReportZvonVstr>([this] { mw->cxButton3Click(); }, [&](Tfrm_ReportZvonVstr* w) {
            auto items = [](QComboBox* box) {
                QStringList out;
                for (int i = 0; i < box->count(); ++i)
                    out << box->itemText(i);
                return out;
            };
            // The exact list fixes the order as well: the types by their place in the table, with
            // "ВСЕ" added after them.
            QCOMPARE(items(w->ui->ComboBox_tip), QStringList({"Звонок", "Встреча", "Старый тип", "ВСЕ"}));
            QCOMPARE(items(w->ui->ComboBox_priznak).last(), QStringLiteral("ВСЕ"));
            QCOMPARE(w->ui->ComboBox_tip->currentText(), QStringLiteral("ВСЕ"));
            QCOMPARE(items(w->ui->ComboBoxDateType), QStringList({"Дата задачи", "Дата сохранения"}));
            for (QComboBox* box : {w->ui->ComboBox_tip, w->ui->ComboBox_priznak, w->ui->ComboBoxDateType})
                QVERIFY(!box->isEditable());
            // The ids are looked up from the text. Both "ВСЕ" and an unknown text give 0, which
            // stands for no filter.
            QCOMPARE(w->GetTaskTypeId(QStringLiteral("Встреча")), 2);
            QCOMPARE(w->GetTaskStatusId(QStringLiteral("Выполнена")), 2);
            QCOMPARE(w->GetTaskTypeId(QStringLiteral("ВСЕ")), 0);
            QCOMPARE(w->GetTaskTypeId(QStringLiteral("Нет такого")), 0);
            // The type is chosen while it still exists and deleted before the search, so the box
            // holds a text that no longer has an id. The search must then return the same five
            // tasks as without a type filter.
            w->ui->ComboBox_tip->setCurrentText(QStringLiteral("Старый тип"));
            exec("DELETE FROM VID_CONTACT WHERE ID_VID_CONTACT = 3");
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_CONTACT")), QList<int>({1, 3, 4, 6, 7}));
            // Puts the type back with its old id, so that later tests find the table as
            // initTestCase left it.
            exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (3, 'Старый тип')");
        });
    }

    // the grid grouped by type and executor, the hidden columns offered, the lookups and
    // the footer; seven chart cuts listed once each time the chart page shows; the week
    // from Monday
    void taskGridAndCharts()
    {
        whileOpen<Tfrm_ReportZvonVstr>([this] { mw->cxButton3Click(); }, [&](Tfrm_ReportZvonVstr* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Отчет [Задачи]"));
            QVERIFY(w->width() <= 1366 && w->height() <= 768);
            // The program can reach an open window by its name. That entry has to point at the
            // very window now shown.
            QCOMPARE(WindowGlobal(QStringLiteral("Tfrm_ReportZvonVstr")), w);
            grid::TableView* v = w->cxGrid1DBTableView1;
            QStringList grouped;
            // The grouped columns are read in grouping order, so swapping the two levels would
            // fail as well as dropping one.
            for (grid::Column* c : v->groupedColumns())
                grouped << c->caption();
            QCOMPARE(grouped, QStringList({"Тип задачи", "Исполнитель"}));
            // These columns start hidden but stay available to the user. For DOW this also depends
            // on the kept layout, which is why layoutAndExport() hides it again at the end.
            for (const char* name : {"cxGrid1DBTableView1ID_CONTACT", "cxGrid1DBTableView1PRIMECHANIE",
                                     "cxGrid1DBTableView1DOW"}) {
                grid::Column* c = v->columnByName(QLatin1String(name));
                QVERIFY(!c->visible() && c->customizable());
            }
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            // Tasks 1, 3, 4, 6 and 7 make five rows. The count is of the tasks, not of the group
            // headers above them.
            QCOMPARE(v->rowCount(), 5);
            QCOMPARE(v->columnByName(QStringLiteral("cxGrid1DBTableView1COMPANY_NAME"))->footerSummary(),
                     grid::SummaryKind::Count);
            testenv::grabTo(w, QStringLiteral("report_tasks_table.png"));
            // The chart page is shown twice, with the table page between, because switching to the
            // page already shown would raise no change. If the cuts were added on each showing,
            // the list below would hold fourteen entries instead of seven.
            w->ui->cxPageControl1->setCurrentIndex(1);
            w->ui->cxPageControl1->setCurrentIndex(0);
            w->ui->cxPageControl1->setCurrentIndex(1);
            QTreeWidget* tree = w->ui->tv_levels;
            QStringList levels;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                levels << tree->topLevelItem(i)->text(0);
            QCOMPARE(levels, QStringList({"Ответственный", "Тип задачи", "Статус задачи", "Контрагент", "Отдел",
                                          "Дата задачи", "День недели"}));
            // Item 6 is "День недели", the last of the list checked above. Selecting an item from
            // code is not a click, so the click handler is called separately.
            tree->setCurrentItem(tree->topLevelItem(6));
            w->tv_levelsClick();
            auto* week = qobject_cast<views::ChartView*>(w->ui->cxGrid2->focusedView());
            QVERIFY(week);
            QCOMPARE(week->diagramKind(), views::DiagramKind::Line);
            const views::ChartData& data = week->data();
            QVERIFY(!data.categories.isEmpty());
            // the days numbered from Monday, in the week's order: Tuesday 25 February and
            // 4 March, Wednesday 5 March, Saturday 1 March
            QCOMPARE(data.categories, QStringList({"2 - вторник", "3 - среда", "6 - суббота"}));
            // The series is looked at only after the categories are known not to be empty, as
            // front() needs at least one series.
            QCOMPARE(data.series.front().caption, QStringLiteral("Количество контактов"));
            testenv::grabTo(w, QStringLiteral("report_tasks_chart.png"));
            w->ui->cxPageControl1->setCurrentIndex(0);
        });
    }

    // while the task card is open, each move through the report decides again whether the
    // card may edit the row; the card's counterparty button stays disabled; without a
    // card nothing happens
    void taskCardFollowsRows()
    {
        beUser(12, 9);   // reads every row, edits those of his own counterparties (302)
        // Set at the very end of the card's checks. It shows that the innermost handler ran to its
        // last line and did not leave early.
        bool checked = false;
        whileOpen<Tfrm_ReportZvonVstr>([this] { mw->cxButton3Click(); }, [&](Tfrm_ReportZvonVstr* w) {
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            // Two moves with no card open come first: they run the same row-change path and must
            // pass without trouble. The second also leaves task 6 current, so the card opens on a
            // row the user may edit.
            QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_CONTACT"), 1));
            QVERIFY(!DataModule1->TaskCardOpen);
            QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_CONTACT"), 6));   // no card: nothing to do
            bool cardDone = false;
            // The card is a second modal window inside the first. Its handler must be waiting
            // before the button is triggered further down, since that call returns only when the
            // card is closed.
            testenv::whenModalShows(
                [](QWidget* x) { return x->objectName() == QLatin1String("Tfrm_TaskDescript"); },
                [&](QWidget* card) {
                    QVERIFY(DataModule1->TaskCardOpen);
                    // Compares all the card's controls with one expected state. The read-only
                    // notice works the other way round from the editors: it is hidden when the row
                    // may be edited. isHidden() is used because it reports the box's own flag,
                    // independent of its parents' visibility.
                    auto state = [card](bool editable) {
                        auto* box = qobject_cast<QWidget*>(FindComponent(card, QStringLiteral("GroupBox_read_only")));
                        QVERIFY(box);
                        QCOMPARE(box->isHidden(), editable);
                        for (const char* name : {"DBLookupComboBox_tip", "DBLookupComboBox_priznak", "DBLookupComboBox_kl",
                                                 "DBMemo_cel", "DBMemo_rezul"}) {
                            QObject* c = FindComponent(card, QLatin1String(name));
                            QVERIFY2(c, name);
                            QCOMPARE(isReadOnly(c), !editable);
                        }
                        for (const char* name : {"dxBarButton4", "dxBarButton5"})
                            QCOMPARE(FindComponent(card, QLatin1String(name))->property("enabled").toBool(), editable);
                        // The additional fields are checked only where the component is found as a
                        // record view; otherwise this step is passed over.
                        if (auto* fields = qobject_cast<grid::RecordView*>(
                                FindComponent(card, QStringLiteral("GridDBCardView_ADD_FIELD"))))
                            QCOMPARE(fields->editing(), editable);
                        // Checked in both states, because allowing the row to be edited must not
                        // enable this button along with the other controls.
                        QAbstractButton* company = EditorButtonOf(
                            qobject_cast<QWidget*>(FindComponent(card, QStringLiteral("DBButtonEdit_company"))), 0);
                        QVERIFY(company && !company->isEnabled());
                    };
                    // The moves go from a foreign row to an own one and back to a foreign one. So
                    // the test covers unlocking the card as well as locking it again, not just the
                    // state it opened in.
                    QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_CONTACT"), 1));   // 301: not his
                    state(false);
                    QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_CONTACT"), 6));   // 302: his
                    state(true);
                    QVERIFY(w->ADOQuery1->locate(QStringLiteral("ID_CONTACT"), 7));
                    state(false);
                    checked = true;
                },
                cardDone);
            w->ui->dxBarButton1->trigger();
            QTRY_VERIFY(cardDone);
            // The flag must fall when the card closes, or later moves through the report would
            // still try to update a card that is gone.
            QVERIFY(!DataModule1->TaskCardOpen);
        });
        QVERIFY(checked);
    }

    // --- the projects report ---

    void projectRows_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("projects");
        QTest::addColumn<QList<int>>("properties");
        // start: 1 at the first midnight, 2 at 23:59:59 and 3 at 23:59:59.5 of the last
        // day, 5 inside; not 4 (the next midnight)
        QTest::newRow("start") << 10 << 7 << 0 << QList<int>{1, 2, 3, 5} << QList<int>{1, 5};
        // Project 1 finishes on 4 March and project 4 on 5 March. Project 3 finishes on 6 March at
        // 00:00, the first moment outside the period, and projects 2 and 5 finish later still.
        QTest::newRow("finish") << 10 << 7 << 1 << QList<int>{1, 4} << QList<int>{1, 4};
        // Project 4 was created at the first midnight and project 2 in the last half second of 5
        // March, so both edges count. Project 3, created at the next midnight, does not, nor does
        // project 1 from February.
        QTest::newRow("created") << 10 << 7 << 2 << QList<int>{2, 4, 5} << QList<int>{4, 5};
        // User 11 loses project 5, which belongs to counterparty 302, and with it that project's
        // property.
        QTest::newRow("own counterparties") << 11 << 8 << 0 << QList<int>{1, 2, 3} << QList<int>{1};
    }
    void projectRows()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(int, kind);
        QFETCH(QList<int>, projects);
        QFETCH(QList<int>, properties);
        beUser(user, group);
        whileOpen<Tfrm_ReportProcess>([this] { mw->URLLabel_reports_processClick(); }, [&](Tfrm_ReportProcess* w) {
            QCOMPARE(w->ui->ComboBox_d_filld_progect->count(), 3);
            QVERIFY(!w->ui->ComboBox_d_filld_progect->isEditable());
            w->ui->ComboBox_d_filld_progect->setCurrentIndex(kind);
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            QCOMPARE(keysOf(w->ADOQuery_select_project, QStringLiteral("ID_LIST_PROJECT_COMPANY")), projects);
            // The second query has to follow the same period and the same rights as the first: it
            // holds the properties of the projects found and of no others. Projects without
            // properties simply do not appear in it.
            QCOMPARE(keysOf(w->ADOQuery_SELECT_PROPERTIES, QStringLiteral("ID_LIST_PROJECT_COMPANY")), properties);
            // The report looks up the final status itself when it opens the list, so the value is
            // checked after the search.
            QCOMPARE(DataModule1->FinalProjectStateId, 2);
            // the parameters under the focused project only
            if (projects.contains(1)) {
                // Moving the data set moves the focus. The detail view must then show the two
                // properties of project 1, although the query also holds those of the other
                // projects. The finish and own-counterparty rows run this check too, since project
                // 1 is in their lists.
                QVERIFY(w->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 1));
                QCOMPARE(w->DBGrid_PROGECTSDBTableView1->rowCount(), 2);
            }
        });
        QVERIFY(script.texts().isEmpty());
    }

    void projectPainting_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("finishDays");   // the end, in days from today (noon)
        QTest::addColumn<bool>("finishColumn");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor pale(255, 210, 210);
        const QColor red(255, 0, 0);
        // A default QColor is invalid and means that the handler set nothing. The final status
        // wins over the date, even thirty days after the end.
        QTest::newRow("final, ended long ago") << 2 << -30 << true << QColor() << QColor();
        QTest::newRow("ended yesterday") << 1 << -1 << true << pale << red;
        // The project ends today at noon, and the expected colours are the same before and after
        // noon, so the day decides and not the hour. The row is already pale, but the date turns
        // red only from the next day on.
        QTest::newRow("ends today") << 1 << 0 << true << pale << QColor();
        // The background belongs to the whole row, while the red text is kept for the finish date
        // column.
        QTest::newRow("ended yesterday, other column") << 1 << -1 << false << pale << QColor();
        // A project with NULL as its status is treated as unfinished.
        QTest::newRow("no status") << 0 << -1 << true << pale << red;
    }
    void projectPainting()
    {
        QFETCH(int, status);
        QFETCH(int, finishDays);
        QFETCH(bool, finishColumn);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        // Adds project 90 with dates relative to the server's current day, so the rows do not age.
        // Status 0 from the data table is written as NULL, and the twelve hours put the end at
        // noon.
        exec(QStringLiteral("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, "
                            "ID_PRIZNAK_PROJECT, DATE_START_PROJECT, DATE_FINAL_PROJECT, TRASH) VALUES (90, 301, 1, %1, "
                            "current_date - 40, current_date + %2 + interval '12 hours', 0)")
                 .arg(status == 0 ? QStringLiteral("NULL") : QString::number(status))
                 .arg(finishDays));
        whileOpen<Tfrm_ReportProcess>([this] { mw->URLLabel_reports_processClick(); }, [&](Tfrm_ReportProcess* w) {
            // Searches by the finish date. The period from 31 days ago to today then takes in all
            // the ends used, from -30 to 0.
            w->ui->ComboBox_d_filld_progect->setCurrentIndex(1);
            const QDate today = QDate::currentDate();
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch, today.addDays(-31), today);
            grid::TableView* v = w->DBGrid_PROGECTSDBBandedTableView1;
            QVERIFY(w->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 90));
            grid::TableView::CellDraw cell;
            // The cell is described by hand: the record is the one just located, and the column
            // comes from the data row. The handler is then called directly, so its colours can be
            // read without painting anything.
            cell.record = w->ADOQuery_select_project->recNo();
            cell.column = v->columnByName(finishColumn ? QStringLiteral("DBGrid_PROGECTSDBBandedTableView1DATE_FINAL_PROJECT1")
                                                       : QStringLiteral("DBGrid_PROGECTSDBBandedTableView1COMPANY_NAME1"));
            v->OnCustomDrawCell(v, cell);
            QCOMPARE(cell.background, background);
            QCOMPARE(cell.text, text);
            // the focused cell keeps the grid's own colours
            grid::TableView::CellDraw focused = cell;
            focused.background = QColor();
            focused.text = QColor();
            focused.focused = true;
            v->OnCustomDrawCell(v, focused);
            QVERIFY(!focused.background.isValid() && !focused.text.isValid());
            if (status == 1 && finishDays == -1 && finishColumn)
                testenv::grabTo(w, QStringLiteral("report_projects_table.png"));
        });
        // The next data row inserts the same id 90, so the project must be gone by then. It stands
        // outside the lambda and runs even when a check inside has failed.
        exec("DELETE FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 90");
    }

    // no final status: the warning after every opening, and every row unfinished
    void projectNoFinalStatus()
    {
        exec("UPDATE LIST_SPR_PRIZNAK_PROJECT SET FINAL = NULL");
        whileOpen<Tfrm_ReportProcess>([this] { mw->URLLabel_reports_processClick(); }, [&](Tfrm_ReportProcess* w) {
            // Drops what was said while the window was opening, so the list compared below holds
            // the messages of the search alone.
            script.said.clear();
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{Tfrm_ReportProcess::NoFinalStatusText});
            QVERIFY(Tfrm_ReportProcess::NoFinalStatusText.contains(QStringLiteral("[Проeкта]")));
            // With no status marked final the id falls back to 0, which no project of the fixture
            // has, so none of them counts as finished.
            QCOMPARE(DataModule1->FinalProjectStateId, 0);
            // Cleared again, so that exactly one further warning is expected from the refresh and
            // not the sum of both.
            script.said.clear();
            w->ui->dxBarButton8->trigger();   // "Обновить" opens the list again
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{Tfrm_ReportProcess::NoFinalStatusText});
        });
        // Restores the mark on status 2 alone, as it was inserted at the start. The painting and
        // row tests depend on it.
        exec("UPDATE LIST_SPR_PRIZNAK_PROJECT SET FINAL = 'True' WHERE ID_PRIZNAK_PROJECT = 2");
    }

    // a module without its base SELECT: the main window says so, then the report's own
    // message, and the window stays usable
    void projectWithoutBaseSql()
    {
        // The module's SQL is moved to an unused number rather than deleted, so the last statement
        // of the test can bring it back without knowing its text.
        exec("UPDATE SETTING_MODULE_SQL SET ID_MODULE = 1003 WHERE ID_MODULE = 3");
        whileOpen<Tfrm_ReportProcess>([this] { mw->URLLabel_reports_processClick(); }, [&](Tfrm_ReportProcess* w) {
            script.said.clear();
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            // Both the number of messages and their order are fixed. Only the beginnings are
            // compared, because the rest of each text is not the concern of this test.
            const QStringList said = script.texts(TMessageScript::Info);
            QCOMPARE(said.size(), 2);
            QVERIFY2(said[0].startsWith(QStringLiteral("В настройках модуля с кодом № 3 ")), qPrintable(said[0]));
            QVERIFY2(said[1].startsWith(QStringLiteral("Ошибка в тексте запроса SQL: ")), qPrintable(said[1]));
            QVERIFY(w->isVisible());
        });
        exec("UPDATE SETTING_MODULE_SQL SET ID_MODULE = 3 WHERE ID_MODULE = 1003");
    }

    // prime cost and income: hidden and not offered when the group may not see them
    void projectPrimeCost_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("may see") << false;
        QTest::newRow("may not see") << true;
    }
    void projectPrimeCost()
    {
        QFETCH(bool, hidden);
        // Set before the window is opened, since the report decides about the columns on opening.
        // init() restores the right before the next row.
        DataModule1->GeneralRights.NotShowPrimeCost = hidden;
        whileOpen<Tfrm_ReportProcess>([this] { mw->URLLabel_reports_processClick(); }, [&](Tfrm_ReportProcess* w) {
            for (const char* name : {"DBGrid_PROGECTSDBBandedTableView1Column3", "DBGrid_PROGECTSDBBandedTableView1Column4"}) {
                grid::Column* c = w->DBGrid_PROGECTSDBBandedTableView1->columnByName(QLatin1String(name));
                // customizable() tells whether the user is offered the column. Hiding alone would
                // not be enough, as the user could bring the column back.
                QCOMPARE(c->customizable(), !hidden);
                if (hidden)
                    QVERIFY(!c->visible());
            }
            // "Доход" is shown at first where it may be
            if (!hidden)
                QVERIFY(w->DBGrid_PROGECTSDBBandedTableView1
                            ->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Column4"))->visible());
        });
    }

    // four cuts; "Статус проекта" counts the projects of each status
    void projectCharts()
    {
        whileOpen<Tfrm_ReportProcess>([this] { mw->URLLabel_reports_processClick(); }, [&](Tfrm_ReportProcess* w) {
            search(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            w->ui->cxPageControl1->setCurrentIndex(1);
            QTreeWidget* tree = w->ui->tv_levels;
            QCOMPARE(tree->topLevelItemCount(), 4);
            // Item 2 is "Статус проекта". The category field checked below confirms that this
            // chart was opened and not a neighbouring one.
            tree->setCurrentItem(tree->topLevelItem(2));
            w->tv_levelsClick();
            auto* status = qobject_cast<views::ChartView*>(w->ui->cxGrid2->focusedView());
            QVERIFY(status);
            QCOMPARE(status->categoryField(), QStringLiteral("PRIZNAK_PROJECT"));
            const views::ChartData& data = status->data();
            // The date kind is left as the window sets it, and the period holds projects 1, 2, 3
            // and 5 by start: three with status 1 and one with status 2, together 4. By finish
            // there would be 2, by creation 3.
            double total = 0;
            for (const ado::Decimal& v : data.series.front().values)
                total += v.toDouble();
            QCOMPARE(total, 4.0);
            testenv::grabTo(w, QStringLiteral("report_projects_chart.png"));
        });
    }

    // --- both ---

    // the tile or button opens each window over the report area with its export by the
    // right to save reports; without the report's right the refusal is said
    void openers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("rights");
        // Two windows and three levels of rights give six rows, named for example
        // "Tfrm_ReportProcess view".
        for (const char* window : {"Tfrm_ReportZvonVstr", "Tfrm_ReportProcess"})
            for (const char* rights : {"none", "view", "save"})
                QTest::addRow("%s %s", window, rights) << QString::fromLatin1(window) << QString::fromLatin1(rights);
    }
    void openers()
    {
        QFETCH(QString, window);
        QFETCH(QString, rights);
        const bool tasks = window == QLatin1String("Tfrm_ReportZvonVstr");
        // The right to all reports is withdrawn, so that the group's own list of reports decides
        // whether the window opens.
        DataModule1->GeneralRights.ReportAll = false;
        DataModule1->GeneralRights.ReportSave = rights == QLatin1String("save");
        frm_ConectWindow->CurrentGroupId = rights == QLatin1String("none") ? 9 : 7;
        // Group 7 is left with exactly one report, 1 for the tasks or 7 for the projects, so a
        // right to the other report cannot let the window open. Group 9 is given no entry here and
        // serves as the case without rights.
        exec("DELETE FROM LIST_REPORTS_CONFIG_ADMIN_USER WHERE ID_GROUP = 7");
        exec(QStringLiteral("INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_LIST_REPORT_CONFIG, ID_GROUP) "
                            "VALUES (%1, 7)").arg(tasks ? 1 : 7));
        // The projects report is opened by its tile here, while the other tests call the label's
        // handler, so both ways in are covered.
        const auto open = [&] {
            if (tasks)
                mw->cxButton3Click();
            else
                mw->findChild<views::TileItem*>(QStringLiteral("dxTileControl1Item5"))->click();
        };
        if (rights == QLatin1String("none")) {
            // A refusal shows no window, so the call returns at once and no handler is registered.
            // The two refusals differ by a comma, hence the two texts.
            open();
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{tasks ? QStringLiteral("У Вас недостаточно прав доступа, на открытие этого отчета.")
                                       : QStringLiteral("У Вас недостаточно прав доступа на открытие этого отчета.")});
            return;
        }
        // A QPointer turns null when its object is destroyed, so it can be asked about the window
        // safely after closing.
        QPointer<QDialog> shown;
        bool done = false;
        testenv::whenModalShows([window](QWidget* w) { return w->objectName() == window; },
                                [&](QWidget* w) {
                                    shown = qobject_cast<QDialog*>(w);
                                    // The top edge must match the report area exactly; the left
                                    // edge may be off by up to two pixels.
                                    QCOMPARE(w->geometry().top(), mw->ReportArea().top());
                                    QVERIFY(qAbs(w->geometry().left() - mw->ReportArea().left()) <= 2);
                                    QCOMPARE(WindowGlobal(window), shown.data());
                                    // The export action has the same name in both windows. It is
                                    // present with either right, but enabled only with the right
                                    // to save.
                                    auto* e = qobject_cast<QAction*>(FindComponent(w, QStringLiteral("ToolButton37")));
                                    QVERIFY(e);
                                    QCOMPARE(e->isEnabled(), rights == QLatin1String("save"));
                                },
                                done);
        open();
        QTRY_VERIFY(done);
        // Deletion may come a little after the window closes, so this waits for it. A report left
        // in memory after closing would fail here.
        QTRY_VERIFY(!shown);
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join(QLatin1Char('|'))));
    }

    // the layout kept between showings; the export read back
    void layoutAndExport_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("tasks") << "Tfrm_ReportZvonVstr";
        QTest::newRow("projects") << "Tfrm_ReportProcess";
    }
    void layoutAndExport()
    {
        QFETCH(QString, window);
        const bool tasks = window == QLatin1String("Tfrm_ReportZvonVstr");
        // Both columns are hidden in the initial layout, so seeing one of them at the second
        // opening can only come from the kept layout.
        const QString column = tasks ? QStringLiteral("cxGrid1DBTableView1DOW")
                                     : QStringLiteral("DBGrid_PROGECTSDBBandedTableView1CONTACT_MAN_NAME");
        const QString file = dir.filePath(window + QStringLiteral(".xlsx"));
        // Does the work of whileOpen for a window chosen at run time, where the class cannot be a
        // template argument. The casts below rely on the object name having matched, so `tasks`
        // and `window` must agree.
        auto run = [&](const std::function<void(QDialog*, grid::TableView*)>& action) {
            bool done = false;
            testenv::whenModalShows([window](QWidget* w) { return w->objectName() == window; },
                                    [&](QWidget* w) {
                                        auto* d = qobject_cast<QDialog*>(w);
                                        grid::TableView* v =
                                            tasks ? static_cast<Tfrm_ReportZvonVstr*>(d)->cxGrid1DBTableView1
                                                  : static_cast<Tfrm_ReportProcess*>(d)->DBGrid_PROGECTSDBBandedTableView1;
                                        action(d, v);
                                    },
                                    done);
            if (tasks)
                mw->cxButton3Click();
            else
                mw->URLLabel_reports_processClick();
            QTRY_VERIFY(done);
        };
        run([&](QDialog* d, grid::TableView* v) {
            QVERIFY(!v->columnByName(column)->visible());
            // Done before the export, so the column also has to appear in the workbook's header,
            // which is checked at the end.
            v->columnByName(column)->setVisible(true);
            auto* start = d->findChild<QDateEdit*>(QStringLiteral("DateEdit1"));
            auto* finish = d->findChild<QDateEdit*>(QStringLiteral("DateEdit2"));
            search(start, finish, d->findChild<QAbstractButton*>(QStringLiteral("ButtonSearch")));
            // The answer must be in place before the action is triggered, because the export asks
            // for the file name during that call.
            mw->exportAnswer = file;
            qobject_cast<QAction*>(FindComponent(d, QStringLiteral("ToolButton37")))->trigger();
        });
        run([&](QDialog*, grid::TableView* v) {
            // This is a new opening of the report, so a visible column means that the layout was
            // saved on closing and read back.
            QVERIFY(v->columnByName(column)->visible());
            // Returns the kept layout to its initial state, with the column hidden again.
            v->columnByName(column)->setVisible(false);
        });
        QVERIFY(QFile::exists(file));
        xlsx::WorkbookReader reader(file);
        const xlsx::SheetData sheet = reader.readSheet(0);
        QStringList header;
        // Row 0 of the sheet holds the column captions and the data begins at row 1.
        for (int c = 0; c < sheet.columnCount(); ++c)
            header << sheet.value(0, c).toString();
        QVERIFY2(header.contains(tasks ? QStringLiteral("День недели") : QStringLiteral("Контактное лицо")),
                 qPrintable(header.join(QLatin1Char('|'))));
        QVERIFY2(header.contains(QStringLiteral("Контрагент")), qPrintable(header.join(QLatin1Char('|'))));
        QStringList names;
        // The column is found by its caption, because its place depends on the layout. The caption
        // was confirmed just above, so the index is not -1.
        const int company = int(header.indexOf(QStringLiteral("Контрагент")));
        for (int r = 1; r < sheet.rowCount(); ++r)
            names << sheet.value(r, company).toString();
        // Both counterparties have rows in either report: tasks 1 and 6, projects 1 and 5. Other
        // texts in the column do no harm, as only the presence of these two names is asked for.
        QVERIFY2(names.contains(QStringLiteral("Своя")) && names.contains(QStringLiteral("Отдела")),
                 qPrintable(names.join(QLatin1Char('|'))));
    }
};

// Creates the application object the widgets need and runs the slots in the order of their
// declaration. The .moc include that follows is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestTaskProjectReports)
#include "tst_taskprojectreports.moc"
