// The deals page on PostgreSQL: which deals a period lists, and the finish date
// stamped when a deal leaves the open state.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QDateEdit>
#include <QTest>
#include <QTimeEdit>

namespace {
// Both users are created with this password and the login in initTestCase passes it again, so the
// uses must agree. The Cyrillic letters also take non-ASCII text through the login.
const QString Password = QStringLiteral("Пароль-1");

// the deals list runs for real; the other pages' commands are recorded
class DealsWindow : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    // The qualified name skips the recording version in RecordingWindow, so listPeriod below
    // reaches the real query. Without this override the list would not be filled by the command.
    void cxButtonShowDealFromPeriodClick() override { Tfrm_MainWindow::cxButtonShowDealFromPeriodClick(); }
};
} // namespace

// One database and one logged-in window serve every slot, and Qt Test runs the slots in the order
// they are declared. Deals 1 to 8 are the fixed stock that the filter test counts on; the later
// slots work on deals 50 and 60 of their own and remove them again. SQL run by the helpers goes
// past the window, so a list shows such a change only after listPeriod has queried again.
class TestDealsPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Null until initTestCase has built the window; ui(), listed() and listPeriod() all
    // dereference it unchecked.
    DealsWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    QList<int> listed() const
    {
        QList<int> out;
        for (int r = 0; r < mw->ADOQuery_Deal->recordCount(); ++r)
            out << mw->ADOQuery_Deal->value(r, mw->ADOQuery_Deal->fieldIndex(QStringLiteral("ID_DEAL"))).toInt();
        // Sorted so that the comparison judges which deals are listed and not the order the page
        // shows them in.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Filter and dates are put in place first because the command takes no arguments and has to
    // find them in the window.
    void listPeriod(QDate start, QDate finish, int filter)
    {
        mw->DealListFilter = filter;
        ui()->cxDateEditDealStartDate->setDate(start);
        ui()->cxDateEditDealFinishDate->setDate(finish);
        mw->cxButtonShowDealFromPeriodClick();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Otherwise closing the last visible window could end the application in the middle of the
        // run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("other"), Password);
        testmain::addGroupRights(db.database);
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Клиент', 10)");
        // the period is 10.03.2026 .. 12.03.2026
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_START, DATE_FINISH, "
             "MARKER_ON, ID_MANAGER_MARKER) VALUES "
             "(1, 1, 10, 1, '2026-03-10 12:00', '2026-03-11 12:00', NULL, NULL),"   // inside
             "(2, 1, 10, 2, '2026-03-01', '2026-03-20', 1, 11),"                     // around, marked by another user
             "(3, 1, 10, 3, '2026-03-12 23:59:59', '2026-03-25', NULL, NULL),"       // starts on the last second
             "(4, 1, 10, 1, '2026-03-01', '2026-03-10 00:00:00', 1, 10),"            // ends on the first midnight
             "(5, 1, 10, 1, NULL, NULL, NULL, NULL),"                                // no dates
             "(6, 1, 10, 2, NULL, '2026-03-11', NULL, NULL),"                        // only the finish, inside
             "(7, 1, 10, 1, '2026-03-13 00:00:00', '2026-03-20', NULL, NULL),"       // the day after
             "(8, 1, 10, 1, '2026-03-01', '2026-03-09 23:59:59', NULL, NULL)");      // the day before
        mw = testmain::newWindows<DealsWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
    }
    void cleanupTestCase()
    {
        // Windows go before the data module, the reverse of the order they were made in.
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls init before each data row as well, so every row begins its own script.
    void init() { testcore::beginScriptedTest(script); }

    void overlapAndFilters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<int>>("deals");
        QTest::newRow("0 all") << 0 << QList<int>{1, 2, 3, 4, 6};
        QTest::newRow("1 open") << 1 << QList<int>{1, 4};
        QTest::newRow("2 paid") << 2 << QList<int>{2, 6};
        QTest::newRow("3 denial") << 3 << QList<int>{3};
        // Deal 2 carries the mark of user 11 and deal 4 that of the logged-in user 10; both are
        // expected, so the filter must not look at who set the mark.
        QTest::newRow("4 marked by anyone") << 4 << QList<int>{2, 4};
    }
    void overlapAndFilters()
    {
        QFETCH(int, filter);
        QFETCH(QList<int>, deals);
        listPeriod(QDate(2026, 3, 10), QDate(2026, 3, 12), filter);
        QCOMPARE(listed(), deals);
        QVERIFY(script.said.empty());
    }

    // Posting a deal: leaving the open state stamps today's date, whatever finish the
    // same edit typed; the other changes keep the finish. Through the page's list and
    // through a deal list of its own (as the cards run it).
    void finishStamp_data()
    {
        QTest::addColumn<bool>("ownList");
        QTest::addColumn<int>("stored");    // 0: a new row
        QTest::addColumn<int>("posted");
        QTest::addColumn<bool>("stamped");
        for (bool own : {false, true}) {
            const char* where = own ? "own list: " : "page: ";
            QTest::addRow("%s1 to 2", where) << own << 1 << 2 << true;
            QTest::addRow("%s1 to 3", where) << own << 1 << 3 << true;
            QTest::addRow("%s2 to 3", where) << own << 2 << 3 << false;
            QTest::addRow("%s3 to 1", where) << own << 3 << 1 << false;
        }
        // There is no page twin of this row: with stored 0 nothing is inserted, and the page
        // branch has to find deal 50 in its list. A new row never was open, so posting it in state
        // 3 keeps the typed finish.
        QTest::addRow("own list: new row in 3") << true << 0 << 3 << false;
    }
    void finishStamp()
    {
        QFETCH(bool, ownList);
        QFETCH(int, stored);
        QFETCH(int, posted);
        QFETCH(bool, stamped);
        // The hour matters: a stamped finish is a midnight, so 10:00 can't be mistaken for one
        // even if the test runs on that very date.
        const QDateTime typed(QDate(2026, 5, 5), QTime(10, 0));
        // A failed check returns from the slot before the delete at its end, so a row 50 left that
        // way is cleared here.
        exec("DELETE FROM LIST_DEAL WHERE ID_DEAL = 50");
        if (stored > 0)
            exec(QStringLiteral("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_START, "
                                "DATE_FINISH) VALUES (50, 1, 10, %1, '2026-03-10', '2026-03-11')")
                     .arg(stored));
        // Declared outside the branch because list may point to it until the post below.
        ado::Query own(DataModule1->ADOConnection1);
        ado::Query* list = mw->ADOQuery_Deal;
        if (ownList) {
            own.setSql(QStringLiteral("SELECT * FROM LIST_DEAL WHERE ID_DEAL = 50"));
            own.setUpdateTable(QStringLiteral("LIST_DEAL"));
            own.setKeyFields({QStringLiteral("ID_DEAL")});
            // The window's handler is hung on a query that is not the page's own, so it has to
            // work on the data set it is handed and not on ADOQuery_Deal.
            own.BeforePost = [this](ado::DataSet& d) { mw->ADOQuery_DealBeforePost(d); };
            own.open();
            list = &own;
        } else {
            listPeriod(QDate(2026, 3, 10), QDate(2026, 3, 12), 0);
            // Deal 50 runs from 10 to 11 March and so falls in the listed period. The check also
            // guards the edit: without a match the post could change another deal.
            QVERIFY(list->locate(QStringLiteral("ID_DEAL"), 50));
        }
        if (stored > 0) {
            list->edit();
        } else {
            list->append();
            list->fieldByName(QStringLiteral("ID_DEAL")).setValue(50);
            list->fieldByName(QStringLiteral("ID_COMPANY")).setValue(1);
        }
        list->fieldByName(QStringLiteral("ID_STATUS_DEAL")).setValue(posted);
        // Set after the state, so a stamp made when the state field changes would be overwritten
        // here; only one made at the post survives.
        list->fieldByName(QStringLiteral("DATE_FINISH")).setValue(typed);
        list->post();
        // Read back over the owner's connection, so the check sees the stored row and not the
        // values held by the list.
        const QDateTime finish = scalar("SELECT DATE_FINISH FROM LIST_DEAL WHERE ID_DEAL = 50").toDateTime();
        QCOMPARE(finish, stamped ? QDateTime(QDate::currentDate(), QTime(0, 0)) : typed);
        QCOMPARE(scalar("SELECT ID_STATUS_DEAL FROM LIST_DEAL WHERE ID_DEAL = 50").toInt(), posted);
        exec("DELETE FROM LIST_DEAL WHERE ID_DEAL = 50");
    }

    // open deals ending before the period's first day show the box; the start day
    // itself and trashed deals do not count
    void forgottenCount_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::addColumn<int>("trash");
        QTest::addColumn<int>("width");
        // 23:00 on 9 June lies before 10 June 00:00, so the deal counts and the box opens to 46; a
        // finish at exactly that midnight leaves it at 0.
        QTest::newRow("the day before") << "2026-06-09 23:00" << 0 << 46;
        QTest::newRow("the start day") << "2026-06-10 00:00" << 0 << 0;
        QTest::newRow("the day before, trashed") << "2026-06-09 23:00" << 1 << 0;
    }
    void forgottenCount()
    {
        QFETCH(QString, finish);
        QFETCH(int, trash);
        QFETCH(int, width);
        // only deal 60 is open and ends before June
        exec("UPDATE LIST_DEAL SET TRASH = 1 WHERE ID_DEAL <> 60");
        exec(QStringLiteral("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_START, "
                            "DATE_FINISH, TRASH) VALUES (60, 1, 10, 1, '2026-06-01', '%1', %2)")
                 .arg(finish)
                 .arg(trash));
        listPeriod(QDate(2026, 6, 10), QDate(2026, 6, 10), 0);
        // The box is shown and hidden through its maximum width, so the width stands for
        // visibility here.
        QCOMPARE(ui()->GroupBoxFogotenDeals->maximumWidth(), width);
        exec("DELETE FROM LIST_DEAL WHERE ID_DEAL = 60");
        exec("UPDATE LIST_DEAL SET TRASH = NULL");
    }
};

// The widgets need the QApplication that this macro's main() creates. The moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDealsPage)
#include "tst_dealspage.moc"
