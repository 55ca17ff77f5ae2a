// The mailings page on PostgreSQL: the mailings of a period (whole days), the
// recipients of the focused one, deleting a mailing or a recipient (its author only),
// "ПОЛУЧАТЕЛЬ" under the read right, and the page as it looks.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
// Runs the mailings page of the main window against a fresh database, with mailings and recipients
// inserted as the owner and then read back through the page's own datasets. The window, connection
// and log-in are made once and shared by the tests, while init() restarts the message script and
// puts user 10 back before each one. A test picks a user with actAs(), loads a period with list(),
// calls a page command, and then compares the datasets, the recorded messages and the rows the
// owner sees. Deleting is checked twice for a stranger: through the page and by a direct
// statement.
const QString Password = QStringLiteral("Пароль-1");

// Routes both handlers to Tfrm_MainWindow's own code, past whatever RecordingWindow does with
// them; list() depends on the first to really load the period.
class PageWindow : public testmain::RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void Button_list_sending_emailsClick() override { Tfrm_MainWindow::Button_list_sending_emailsClick(); }
    void dxBarButton267Click() override { Tfrm_MainWindow::dxBarButton267Click(); }
};

// Gives the key column in the dataset's row order, so comparisons check sorting too. A closed
// dataset also gives an empty list, so isEmpty() alone does not prove that a query ran.
QList<int> idsOf(ado::DataSet* list, const char* key)
{
    QList<int> out;
    if (!list->active())
        return out;
    for (int r = 0; r < list->recordCount(); ++r)
        out << list->value(r, list->fieldIndex(QLatin1String(key))).toInt();
    return out;
}
} // namespace

class TestMailingsPage : public QObject {
    Q_OBJECT
    TMessageScript script;
    PageWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    // Both dates must be set before the handler is called. Callers read the datasets right after
    // this returns, without waiting for events.
    void list(const QDate& from, const QDate& to)
    {
        mw->ui->DateEdit_SENDING_MAILS1->setDate(from);
        mw->ui->DateEdit_SENDING_MAILS2->setDate(to);
        mw->Button_list_sending_emailsClick();
    }
    // the user the connection and the session work for
    void actAs(int user, int group)
    {
        // The connection's user and the session's ids have to change together, otherwise the page
        // and the server would judge different people. The group must fit the user: 10 goes with
        // 7, 11 with 8.
        testdb::logInAs(DataModule1->ADOConnection1, user);
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = group;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Closing the last visible window must not end the application while tests are still to
        // run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("reader"), Password, QStringLiteral("'True'"),
                          QStringLiteral("8"));
        testmain::addGroupRights(db.database);
        // group 8 reads every counterparty and edits none
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (8, 1, 'True', 'False')");
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (8)");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ) VALUES (1, 'Альфа', 10, 1)");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES (10, 1, 'Иванов Иван')");
        // Address 100 belongs to contact person 10 and address 101 to no person, so only 100 can
        // lead to a person's window.
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(100, 'ivanov@alfa.ru', 1, 10), (101, 'info@alfa.ru', 1, NULL)");
        // 1 at 18:00 of the day, 2 the day before, 3 the day after; all by user 10
        exec("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, DATA_SENDING, ID_MANAGER_CREATOR, "
             "PRIM_SENDING) VALUES (1, 'Вечерняя', '2026-03-10 18:00', 10, 'Примечание вечерней'), "
             "(2, 'Вчерашняя', '2026-03-09 12:00', 10, NULL), (3, 'Завтрашняя', '2026-03-11 00:00', 10, NULL)");
        // The recipient sets differ so that a stale list shows up: mailing 1 has two, mailing 2
        // only address 100, mailing 3 none.
        exec("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL, STATUS_SEND_MAIL) VALUES "
             "(1, 100, 'True'), (1, 101, 'False'), (2, 100, 'False')");
        mw = testmain::newWindows<PageWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        InstallProgramHooks();
    }
    void cleanupTestCase()
    {
        // The windows go before the data module they work with, the reverse of the order in
        // initTestCase().
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        // A test may have ended as user 11, so the author's session is restored here.
        actAs(10, 7);
    }

    // a one-day period lists that day's mailing at 18:00; the recipients follow the focus
    void periodAndRecipients()
    {
        // The end date counts as a whole day: 18:00 on 10 March is inside, while mailing 3 at
        // 00:00 on 11 March is already outside.
        list(QDate(2026, 3, 10), QDate(2026, 3, 10));
        QCOMPARE(idsOf(mw->ADOQuery_SELECT_LIST_SENDING_MAILS, "ID_LIST_SENDING_EMAILS"), QList<int>{1});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(idsOf(mw->ADOQuery_SELECT_LIST_DETAILS_SENDING, "ID_EMAIL"), (QList<int>{100, 101}));
        QCOMPARE(mw->Memo_PRIM_SENDING->toPlainText(), QStringLiteral("Примечание вечерней"));
        QVERIFY(mw->CheckBox_using_fio->isChecked());
        list(QDate(2026, 3, 9), QDate(2026, 3, 11));
        // The order is by date, not by id: 9, 10, then 11 March. The focus lands on the first row,
        // mailing 2, hence the single recipient 100 below.
        QCOMPARE(idsOf(mw->ADOQuery_SELECT_LIST_SENDING_MAILS, "ID_LIST_SENDING_EMAILS"), (QList<int>{2, 1, 3}));
        QCOMPARE(idsOf(mw->ADOQuery_SELECT_LIST_DETAILS_SENDING, "ID_EMAIL"), QList<int>{100});
        // Moving the record is enough to reload the recipients; no handler is called here.
        mw->ADOQuery_SELECT_LIST_SENDING_MAILS->locate(QStringLiteral("ID_LIST_SENDING_EMAILS"), 3);
        QVERIFY(idsOf(mw->ADOQuery_SELECT_LIST_DETAILS_SENDING, "ID_EMAIL").isEmpty());
        QVERIFY(script.said.empty());

        // the page as a user sees it
        mw->resize(1366, 768);
        mw->ui->suiPageControl1->setCurrentWidget(mw->ui->cxTabSheetDirectMail);
        mw->ADOQuery_SELECT_LIST_SENDING_MAILS->locate(QStringLiteral("ID_LIST_SENDING_EMAILS"), 1);
        mw->show();
        // Grabbing before the window is exposed could catch it unpainted.
        QVERIFY(QTest::qWaitForWindowExposed(mw));
        testenv::grabTo(mw, QStringLiteral("mailings_page.png"));
        mw->hide();
    }

    // the author deletes a mailing (its recipients go with it) and a recipient; another
    // user is refused before the question, and the server refuses him too
    void deleteByAuthorOnly_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the author") << 10 << true;
        QTest::newRow("another user") << 11 << false;
    }
    void deleteByAuthorOnly()
    {
        QFETCH(int, user);
        QFETCH(bool, allowed);
        // Each data row needs mailing 9 with both recipients. ON CONFLICT lets the insert pass
        // over rows left by a run that stopped at a failed check.
        exec("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, DATA_SENDING, ID_MANAGER_CREATOR) "
             "VALUES (9, 'Удаляемая', '2026-04-01 10:00', 10) ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL) VALUES (9, 100), (9, 101) "
             "ON CONFLICT DO NOTHING");
        actAs(user, user == 10 ? 7 : 8);
        list(QDate(2026, 4, 1), QDate(2026, 4, 1));
        // Confirms that a stranger sees the recipients as well, and that 100 comes first: it is
        // the one the author's delete removes, leaving 101.
        QCOMPARE(idsOf(mw->ADOQuery_SELECT_LIST_DETAILS_SENDING, "ID_EMAIL"), (QList<int>{100, 101}));

        script.answers = {true};
        mw->ToolButton_delete_receiverClick();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 9").toInt(),
                 allowed ? 1 : 2);
        // For user 11 the count is 0, so the refusal comes before any question and the prepared
        // answer stays unused.
        QCOMPARE(script.texts(TMessageScript::Question).size(), allowed ? 1 : 0);
        if (allowed)
            QCOMPARE(idsOf(mw->ADOQuery_SELECT_LIST_DETAILS_SENDING, "ID_EMAIL"), QList<int>{101});

        // Drops the messages of the recipient command, so that the full comparisons below see only
        // those of the mailing command.
        script.said.clear();
        script.answers = {true};
        mw->ToolButton63Click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 9").toInt(),
                 allowed ? 0 : 1);
        // The author had one recipient left, which goes with the mailing; after a refusal both are
        // still there.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 9").toInt(),
                 allowed ? 0 : 2);
        if (allowed) {
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Удалить рассылку?")});
            QVERIFY(idsOf(mw->ADOQuery_SELECT_LIST_SENDING_MAILS, "ID_LIST_SENDING_EMAILS").isEmpty());
        } else {
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Удалить рассылку может только её автор.")});
            // the server says the same to a statement that skips the page's check
            try {
                // Uses the application's connection, still logged in as user 11; exec() would run
                // as the owner and prove nothing about the refusal.
                testdb::exec(DataModule1->ADOConnection1,
                             QStringLiteral("DELETE FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 9"));
                // QFAIL leaves the function, so the owner's clean-up below is skipped in that
                // case.
                QFAIL("the server let another user delete the mailing");
            } catch (const std::exception& e) {
                // Only a fragment is matched, since the driver may wrap the server's text in its
                // own.
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("только её автор")), e.what());
            }
            exec("DELETE FROM LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = 9");
        }
    }

    // "ПОЛУЧАТЕЛЬ" opens the person for a user who may only read the counterparty;
    // "КОНТРАГЕНТ" on an empty list says so
    void recipientCommands()
    {
        actAs(11, 8);
        list(QDate(2026, 3, 10), QDate(2026, 3, 10));
        // Has to be set up before the click, so that the opening of the person's window is
        // recorded and can be counted.
        testwin::standInOrWatch(QStringLiteral("Tfrm_ContactManDiscript"));
        mw->MailRecipientPersonClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join(QLatin1Char('|'))));
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_ContactManDiscript")).size(), 1);

        // Mailing 3 is listed for this day but has no recipients, so the command meets an empty
        // recipient list under a focused mailing.
        list(QDate(2026, 3, 11), QDate(2026, 3, 11));
        mw->MailRecipientCompanyClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Список пуст или позиция не выбрана.")});
    }
};

QTEST_MAIN(TestMailingsPage)
#include "tst_mailingspage.moc"
