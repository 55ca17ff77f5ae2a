// A user's session in the main window against a real PostgreSQL server: the
// after-login set-up (version check, login and password checked on the server,
// one session per login, group and department, custom-field columns, commands by
// rights, connection settings), the presence heartbeat and sweep, the messenger
// dock, and the way back to the login window when the server goes away.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "PrivateServer.h"
#include "StoredPassword.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_MessageTimeContact.h"
#include "ui_Tfrm_MessageTimeContact.h"
#include "Tfrm_NewTxtNotePad.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_ConectWindow.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// The capital letter matters: refusedLogIn offers the same text with a small first letter as its
// wrong password. The text is also pasted between single quotes in startPrivateServer, so it must
// not contain a quote.
const QString AdminPassword = QStringLiteral("Секрет-1");
// Compared by whole-text equality in saidCount, so each character, punctuation included, has to
// match what the program says. The tests use it both to require exactly one such message and to
// require none.
const QString LostText = QStringLiteral(
    "ВНИМАНИЕ соединение с базой данных потеряно, повторите подключение для восстановления соединения.");

// Takes a database name and not the program's connection, so the tests can prepare or break tables
// before a log-in, during a session and after the connection was closed.
void exec(const QString& database, const QString& sql) { testdb::execAsOwner(database, sql); }

using testmain::addGroupRights;
using testmain::addUser;

// Expected whenever the user has no group. noGroupOrDepartment also uses this text to tell which
// message kind to expect: this one is Plain, the group and department messages are Info.
const QString NoRightsWarning = QStringLiteral(
    "ВНИМАНИЕ у Вас не определены права доступа к списку [Контрагентов]. Вам будут доступны контрагенты только с "
    "открытым общим доступом. Укажите права доступа [Группе пользователей], к которой принадлежит данный "
    "пользователь. Раздел [Справочники] [Пользователи  системы] [Группы пользователей]. Определить к какой именно "
    "пользователь относится [Группе] можно в [Справочнике пользователей].");

using testmain::scalarOf;
using testmain::storedOf;

// Reads the captions of the login window's progress list from top to bottom, top-level rows only.
// With `images` given, the picture number of row `imageOf` is stored there; when the list is
// shorter than that the caller's value stays as it was, so callers set it beforehand.
QStringList progressLines(int* images = nullptr, int imageOf = -1)
{
    QStringList out;
    QTreeWidget* tree = frm_ConectWindow->ui->TreeView_HI;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        out << tree->topLevelItem(i)->text(0);
        if (images && i == imageOf)
            *images = tree->topLevelItem(i)->data(0, Tfrm_ConectWindow::ProgressImageRole).toInt();
    }
    return out;
}

// everything said, for failure reports
QString allSaid(const TMessageScript& script)
{
    // Joins the messages in the order they were said, so a failed check for silence shows what was
    // said instead.
    QStringList out;
    for (const auto& m : script.said)
        out << m.text;
    return out.join(QStringLiteral(" | "));
}

// Counts messages whose whole text equals `text`. Other messages recorded in between do not
// disturb the count, and 0 is the answer for an empty script.
int saidCount(const TMessageScript& script, const QString& text)
{
    int n = 0;
    for (const auto& m : script.said)
        n += m.text == text ? 1 : 0;
    return n;
}

// Runs `action` inside the modal loop of the first modal window of type T, then
// closes it. `done` turns true afterwards.
template <typename T>
void whenModalShows(std::function<void(T*)> action, bool& done)
{
    // Has to be armed before the call that opens the window, because a modal window keeps that
    // call from returning. The first lambda lets through windows of type T only, which is what
    // makes the static_cast in the second one valid. `done` is held by reference, so it and
    // whatever the action captures by reference must outlive the modal loop.
    testenv::whenModalShows([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                            [action](QWidget* w) { action(static_cast<T*>(w)); }, done);
}

} // namespace

// Qt Test runs init and cleanup around each data row, so a row gets new windows, while the global
// data module and the private server live for the whole run. A typical test creates a database,
// fills it as its owner, logs in through the login window, then compares widgets, DataModule1, the
// recorded messages and the stored rows. What survives between rows has to be reset by init or by
// the test itself.
class TestSession : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Valid from init to cleanup only. The fixture functions create and delete it, so a test must
    // not delete it or keep it for a later row.
    Tfrm_MainWindow* mw = nullptr;
    // Created by the first test that needs it and then shared, so rows written by one test are
    // still there for the next. The tests using it therefore reset the user's row before logging
    // in.
    std::unique_ptr<testdb::PrivateServer> server;   // for the lost-connection cases

    // the private server of the lost-connection cases with its user 10, made once
    bool startPrivateServer()
    {
        // A second call changes nothing: user 10 is already there, and inserting it again is
        // avoided.
        if (server)
            return true;
        // A server that cannot be created becomes a warning and `false`, which the callers turn
        // into a failed check with QVERIFY. `server` stays empty in that case, so the next test
        // tries again.
        try {
            server = std::make_unique<testdb::PrivateServer>();
        } catch (const testdb::PrivateServerError& e) {
            qWarning("%s", qPrintable(e.message()));
            return false;
        }
        // Gives the private server the same user 10 as the other tests have: group 7, department
        // 3, login admin. Cost 4 is the lowest that pgcrypto's blowfish salt accepts, which keeps
        // each password check short.
        server->execAsOwner("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, PASWORD, ENABLED, ID_GROUP, "
                            "ID_GROUP_COMPANY) VALUES (10, 'Пользователь 10', 'admin', public.crypt('"
                            + AdminPassword + "', public.gen_salt('bf', 4)), 'True', 7, 3)");
        return true;
    }

    // These four timers together stand for a running session. Timer_new_message_icon is left out
    // because it depends on unread messages: messengerPoll finds it idle in a session that has
    // none.
    QList<QTimer*> sessionTimers() const
    {
        return {mw->Timer_new_message_notpad_today, mw->Timer_TIME_CONTACT, mw->Timer_user_online, mw->Timer_upd_all};
    }
    // Not the opposite of timersStopped: with two of the four timers active both return false.
    // Tests thus ask for the state they mean, and a half-started or half-stopped session fails
    // either check.
    bool timersRunning() const
    {
        for (QTimer* t : sessionTimers())
            if (!t->isActive())
                return false;
        return true;
    }
    // True only when none of the four timers is active, so one timer forgotten by the clean-up is
    // enough to fail.
    bool timersStopped() const
    {
        for (QTimer* t : sessionTimers())
            if (t->isActive())
                return false;
        return true;
    }
    // Returns no result. Tests read the outcome from frm_ConectWindow->CurrentUserId, which is 10
    // for the usual user and 0 when nobody is logged in.
    void logIn(const ado::ConnectionSettings& s, const QString& login, const QString& password)
    {
        testmain::logIn(s, login, password);
    }
    // The usual starting point: a fresh database with an enabled user 10 in group 7 and department
    // 3, and the rights rows of that group. Without the rights rows the log-in would add a
    // warning, and the tests that require silence would fail. The returned settings serve both for
    // logging in and, through `database`, for exec.
    ado::ConnectionSettings adminDatabase()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        addUser(s.database, 10, QStringLiteral("admin"), AdminPassword);
        addGroupRights(s.database);
        return s;
    }
    // Finds a command by its object name at any depth below the main window. A name that does not
    // exist aborts the whole run, so a misspelt command cannot pass as one that is merely
    // disabled.
    QAction* action(const char* name) const
    {
        auto* a = mw->findChild<QAction*>(QLatin1String(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows are shown, hidden and deleted throughout the run. With Qt's default, closing the
        // last visible one would ask the application to quit while tests are still waiting in
        // event loops.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
    }
    void cleanupTestCase()
    {
        // The data module goes before the private server, so the program's connection is given up
        // while the server object it may have used still exists.
        testcore::deleteGlobalDataModule();
        server.reset();
    }
    void init()
    {
        // The script comes before the windows, so that anything said while they are built is
        // recorded too. cleanup takes the reverse order for the same reason.
        testcore::beginScriptedTest(script);
        // DataModule1 outlives the windows, so its flags would leak from row to row.
        // storedListTextRunsReadOnly changes LoadRam, and CustomFieldsBuilt has to be false for
        // the new main window to receive its custom columns at all.
        DataModule1->LoadRam = false;
        DataModule1->CustomFieldsBuilt = false;
        mw = testmain::newWindows();
        // the connection settings' key exists, as the login window's first show leaves it
        reg::Registry r(reg::Root::CurrentUser);
        // The second argument creates the key. Without it each log-in would say that the settings
        // branch cannot be reached, as missingConnectionKey shows, and the tests that expect no
        // message would fail.
        QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, true));
        r.closeKey();
    }
    void cleanup()
    {
        // The windows are deleted while the message script is still installed, so a message said
        // during their destruction is recorded instead of opening a box that waits for an answer.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
    }

    // A user of a group and a department logs in: the whole session stands, the
    // login window is told to close, and nothing needs saying.
    void sessionStarts()
    {
        const ado::ConnectionSettings s = adminDatabase();
        // The single counterparty belongs to user 10, which is why the list is expected to hold
        // exactly one record after the log-in.
        exec(s.database, "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'ООО Ромашка', 10)");
        {
            // this workstation shows the current projects only
            reg::Registry r(reg::Root::CurrentUser);
            // Opened without creating, since init has left the key in place. The value must be
            // written before logIn, because the set-up reads the options while it runs.
            QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, false));
            r.writeInteger("ShowCurrentProjects", 1);
            r.closeKey();
        }
        logIn(s, "ADMIN", AdminPassword);   // logins are compared without case
        Tfrm_ConectWindow* w = frm_ConectWindow;
        QCOMPARE(w->CurrentUserId, 10);
        QCOMPARE(w->CurrentUserName, QStringLiteral("Пользователь 10"));
        QCOMPARE(w->CurrentGroupId, 7);
        QCOMPARE(w->CurrentDepartmentId, 3);
        QVERIFY(w->UserEnabled);
        QVERIFY(w->DbAdminPrivilege);   // the program's login belongs to the marker role db_owner
        // An active Timer1 is how the login window is told to close. The refused log-ins check the
        // same timer for being idle, and the end of this test lets it run out.
        QVERIFY(w->Timer1->isActive());
        QVERIFY(w->ui->Edit2->text().isEmpty());   // the CRM password does not stay in the window
        QVERIFY(timersRunning());
        // Two of these captions end in a space, and the comparison is exact. The list also fixes
        // the order of the steps: server, login and password, group, department.
        QCOMPARE(progressLines(), (QStringList{"[OK] ВХОД В PostgreSQL", "УСПЕШНО ", "[OK] ЛОГИН И ПАРОЛЬ ",
                                               "[OK] ГРУППА", "[OK] ОТДЕЛ"}));
        QCOMPARE(mw->StatusPanelText(5), QStringLiteral("Пользователь 10"));
        QCOMPARE(mw->ui->UserName1->text(), QStringLiteral("Пользователь 10"));
        QCOMPARE(mw->windowTitle(), QStringLiteral("Tavrin CRM 8.1.0 от 19.05.2016"));
        // presence, the session log row and the counterparty list
        QCOMPARE(scalarOf(s, "SELECT ONLINE FROM MANAGERS WHERE ID_MANAGER = 10").toInt(), 1);
        // LIST_COUNTRY holds the session log here. A log-in adds one row for the user, and
        // failedStepLeavesNoSession shows that DATE_OUT is filled when the session ends.
        QCOMPARE(scalarOf(s, "SELECT count(*) FROM LIST_COUNTRY WHERE ID_MANAGER = 10").toInt(), 1);
        QVERIFY(mw->ADOQuery1->active());
        QCOMPARE(mw->ADOQuery1->recordCount(), 1);
        // No scope is stored for a new user, and 3 is what the session then works with, labelled
        // as all accessible counterparties. lostConnection shows the other case, where a stored 4
        // is read back.
        QCOMPARE(mw->CompanyDataScope, 3);
        QCOMPARE(mw->ui->LabelNameOfFilter->text(), QStringLiteral("Все доступные"));
        QVERIFY(!mw->dxDBGrid1->isHidden());
        QVERIFY(!mw->ui->GroupBoxTopMain->isHidden());
        QCOMPARE(mw->ui->suiPageControl1->currentIndex(), 0);
        // the option read back: ticked, the steps' date-column selector hidden
        QVERIFY(DataModule1->ShowCurrentProjects);
        QVERIFY(mw->ui->cxBarEditItemShowCurrentProjects->isChecked());
        QVERIFY(mw->ui->ComboBox_d_filld_step->isHidden());
        // the read filters of all eight modules were built
        for (const QString& f : DataModule1->ReadFilters)
            QVERIFY(!f.isEmpty());
        // the connection settings went back into the existing key, the password in its stored form
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, false));
        // The login is saved as it was typed, in capitals, and not as the users table spells it.
        QCOMPARE(r.readString("LOGIN"), QStringLiteral("ADMIN"));
        QCOMPARE(r.readString("BASE"), s.database);
        // Two checks are needed: equality alone would also hold if both places contained the plain
        // password, so the next one requires the stored form as well.
        QCOMPARE(r.readString("PAS_USE"), w->SqlPasswordStored);
        QVERIFY(IsProtectedForm(r.readString("PAS_USE")));
        testenv::grabTo(w, QStringLiteral("login_progress.png"));
        QVERIFY2(script.said.empty(), qPrintable(allSaid(script)));
        // the login window closes itself once its progress has run
        w->show();
        // The window is shown only now, because the log-in helper works without it being visible.
        // The macro keeps the event loop running so that Timer1 can fire, and gives up after five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
    }

    // Step 27: the scheduler's working day from this workstation's registry; without
    // the key, or for a value that is no time, the scheduler's built-in hours.
    void schedulerWorkingDay_data()
    {
        // The two text columns mark absence differently: "-" for the start means that the key is
        // not created, while an empty finish means that the key exists without a work_finish
        // value.
        QTest::addColumn<QString>("start");    // "-": no key at all
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QTime>("workStart");
        QTest::addColumn<QTime>("workFinish");
        QTest::newRow("no key") << "-" << "" << QTime(8, 0) << QTime(17, 0);
        QTest::newRow("times") << "09:30:00" << "18:15:00" << QTime(9, 30) << QTime(18, 15);
        // Numbers are read as days with a fraction, and only the fraction counts: 0.375 of 24
        // hours is 9:00, and 45362.75 drops its 45362 days and leaves 0.75, which is 18:00.
        QTest::newRow("date-time numbers") << "0.375" << "45362.75" << QTime(9, 0) << QTime(18, 0);
        // The two values are taken as they are, neither swapped nor replaced by the built-in
        // hours.
        QTest::newRow("start after finish") << "19:00:00" << "07:00:00" << QTime(19, 0) << QTime(7, 0);
        // The start is a word and the finish is missing, so both fall back, to 8:00 and 17:00.
        QTest::newRow("no times") << "вечер" << "" << QTime(8, 0) << QTime(17, 0);
        // Each value falls back on its own: 25:61 is no time and gives 17:00, while the valid
        // start of 10:00 is kept.
        QTest::newRow("one of them") << "10:00" << "25:61" << QTime(10, 0) << QTime(17, 0);
    }
    void schedulerWorkingDay()
    {
        QFETCH(QString, start);
        QFETCH(QString, finish);
        QFETCH(QTime, workStart);
        QFETCH(QTime, workFinish);
        // The values are written before the log-in, since the scheduler's hours are set during it
        // and are not expected to follow later changes here.
        if (start != "-") {
            reg::Registry r(reg::Root::CurrentUser);
            QVERIFY(r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SCHEDULER"), true));
            r.writeString("work_start", start);
            // Leaves work_finish out altogether for an empty column, which is a different case
            // from a value that cannot be read as a time.
            if (!finish.isEmpty())
                r.writeString("work_finish", finish);
            r.closeKey();
        }
        const ado::ConnectionSettings s = adminDatabase();
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QCOMPARE(mw->ui->cxScheduler1->workStart(), workStart);
        QCOMPARE(mw->ui->cxScheduler1->workFinish(), workFinish);
    }

    // Version of the database against the client's 8.1.0: a message at most, and the
    // log-in goes on in every case.
    void versionCheck_data()
    {
        // The set-up statement runs before the log-in. Only the beginning of the message is
        // compared, so the wording after it may change without touching this table.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("message");   // start of the message, empty for none
        QTest::newRow("same") << "" << "";
        // The number decides and the string is only shown: 811 is above the client's 810, so the
        // user is told that the program is the older side, with 8.1.1 quoted from
        // VERSION_NUBB_STR.
        QTest::newRow("database newer") << "UPDATE LIST_VERSION SET VERSION_NUMB = 811, VERSION_NUBB_STR = '8.1.1'"
                                        << "Внимание, очевидно Вы используете более раннюю версию программы. Ваша "
                                           "версия приложения 8.1.0. База предназначена для работы с версией 8.1.1 ";
        QTest::newRow("database older") << "UPDATE LIST_VERSION SET VERSION_NUMB = 800, VERSION_NUBB_STR = '8.0.0'"
                                        << "Внимание, очевидно Вы используете более позднюю версию программы. Ваша "
                                           "версия приложения 8.1.0. База предназначена для работы с версией 8.0.0 ";
        // With no row the database counts as older than the client, and the version shown is
        // blank. That is why the expected text ends in two spaces.
        QTest::newRow("empty table") << "DELETE FROM LIST_VERSION"
                                     << "Внимание, очевидно Вы используете более позднюю версию программы. Ваша "
                                        "версия приложения 8.1.0. База предназначена для работы с версией  ";
        // A missing table has a wording of its own, separate from the empty table above, and it
        // does not stop the log-in either.
        QTest::newRow("no table") << "DROP TABLE LIST_VERSION"
                                  << "Внимание, в базе данных не найдена информация о соответствии Базы данных и "
                                     "Клиентской части приложения. Очевидно Вы подключаетесь к базе данных для "
                                     "работы с более ренними версиями. Версия Вашего приложения 8.1.0. ";
    }
    void versionCheck()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, message);
        const ado::ConnectionSettings s = adminDatabase();
        if (!setUp.isEmpty())
            exec(s.database, setUp);
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QVERIFY(timersRunning());
        if (message.isEmpty()) {
            QVERIFY2(script.said.empty(), qPrintable(allSaid(script)));
        } else {
            // The size is compared first because QCOMPARE leaves the test on failure, so front()
            // is not reached for an empty script.
            QCOMPARE(int(script.said.size()), 1);
            QCOMPARE(script.said.front().kind, TMessageScript::Info);
            QVERIFY2(script.said.front().text.startsWith(message), qPrintable(script.said.front().text));
        }
        // The third part does not enter the number: 10.2.7 gives 10 * 100 + 2 * 10 = 1020 and not
        // 1027. With 8.1.0 the difference cannot be seen, since its third part is zero.
        QCOMPARE(Tfrm_MainWindow::VersionNumber("8.1.0"), 810);
        QCOMPARE(Tfrm_MainWindow::VersionNumber("10.2.7"), 1020);
    }

    // A log-in the user check refuses: the reason in the progress list, the connection
    // left open for another try, nothing of a session started.
    void refusedLogIn_data()
    {
        // `enabled` is a piece of SQL and not a plain value: texts carry their own quotes, so that
        // NULL can be given without any.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QColor>("colour");
        // An unknown login and a wrong password share the same two lines, so the answer does not
        // tell which of the two was wrong. A disabled user gets lines and a colour of their own,
        // and only after giving the right password.
        const QStringList wrong{"ЛОГИН ИЛИ ПАРОЛЬ", "УКАЗАН НЕВЕРНО."};
        const QStringList disabled{"ПОЛЬЗОВАТЕЛЬ НЕ АКТИВИРОВАН", "НЕ УКАЗАН ПАРАМЕТР АКТИВАЦИИ"};
        // Differs from the real password in the case of its first letter only: logins are compared
        // without case, passwords with it.
        QTest::newRow("wrong password") << "admin" << "секрет-1" << "'True'" << wrong << QColor(Qt::white);
        QTest::newRow("empty password") << "admin" << "" << "'True'" << wrong << QColor(Qt::white);
        QTest::newRow("unknown login") << "nobody" << AdminPassword << "'True'" << wrong << QColor(Qt::white);
        // Pasted into a statement these texts would make its condition true for each row. The
        // expected refusal shows that they are compared as ordinary values.
        QTest::newRow("quotes and keywords") << "admin' OR '1'='1" << "x' OR '1'='1" << "'True'" << wrong
                                             << QColor(Qt::white);
        QTest::newRow("disabled") << "admin" << AdminPassword << "'False'" << disabled << QColor(Qt::red);
        QTest::newRow("activation not set") << "admin" << AdminPassword << "NULL" << disabled << QColor(Qt::red);
        // Activation requires the exact text True. Other letter case together with a trailing
        // space counts as not activated, just like NULL.
        QTest::newRow("lower-case true") << "admin" << AdminPassword << "'true '" << disabled << QColor(Qt::red);
    }
    void refusedLogIn()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, enabled);
        QFETCH(QStringList, lines);
        QFETCH(QColor, colour);
        const ado::ConnectionSettings s = testdb::freshDatabase();
        addUser(s.database, 10, QStringLiteral("admin"), AdminPassword, enabled);
        // User 11 is enabled in each row, also where user 10 is not, so the user list checked
        // below has a name that must be in it.
        addUser(s.database, 11, QStringLiteral("other"), QStringLiteral("x"));
        logIn(s, login, password);
        Tfrm_ConectWindow* w = frm_ConectWindow;
        // This refusal keeps the connection, unlike the one in secondSession, which closes it. The
        // second attempt at the end of this test relies on that.
        QVERIFY(DataModule1->ADOConnection1->connected());
        QCOMPARE(w->CurrentUserId, 0);
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(timersStopped());
        QCOMPARE(w->ui->Edit2->text(), password);   // kept for another try
        // Row 2 is the third line, the first of the two that give the reason. The start value 0
        // remains if the list is too short, and the comparison of the lines then fails first.
        int image = 0;
        const QStringList shown = progressLines(&image, 2);
        QCOMPARE(shown, (QStringList{"[OK] ВХОД В PostgreSQL", "УСПЕШНО "} + lines));
        QCOMPARE(image, int(Tfrm_ConectWindow::ProgressImageError));
        QCOMPARE(w->ProgressTextColor(), colour);
        // The data tag makes the picture's name, with spaces turned into underscores, so that the
        // rows do not overwrite each other's file.
        testenv::grabTo(w, QStringLiteral("login_refused_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY2(script.said.empty(), qPrintable(allSaid(script)));   // no message box
        QCOMPARE(scalarOf(s, "SELECT count(*) FROM LIST_COUNTRY").toInt(), 0);
        QCOMPARE(scalarOf(s, "SELECT count(*) FROM MANAGERS WHERE ONLINE = 1").toInt(), 0);
        QVERIFY(mw->ADOQuery1->isEmpty());
        // the login window's user list now holds the enabled users, its box empty
        QStringList users;
        for (int i = 0; i < w->ui->ComboBox_SelectUsers->count(); ++i)
            users << w->ui->ComboBox_SelectUsers->itemText(i);
        QVERIFY(users.contains(QStringLiteral("Пользователь 11")));
        // The list is filled but nobody is preselected, so the user has to choose or type a login.
        QCOMPARE(w->ui->ComboBox_SelectUsers->currentText(), QString());
        // a new attempt with the right values succeeds on the same run
        exec(s.database, "UPDATE MANAGERS SET ENABLED = 'True' WHERE ID_MANAGER = 10");
        script.said.clear();
        logIn(s, "admin", AdminPassword);
        QCOMPARE(w->CurrentUserId, 10);
        QVERIFY(timersRunning());
    }

    // One session per login: refused while the other session's heartbeat is current
    // (less than 15 s old by the server's clock), accepted once it has gone stale.
    void secondSession_data()
    {
        // The limit lies between the rows of 14 and 15 seconds: a heartbeat of exactly 15 seconds
        // already counts as stale and lets the new session in.
        QTest::addColumn<QString>("heartbeatAge");
        QTest::addColumn<bool>("refused");
        QTest::newRow("just now") << "0 seconds" << true;
        QTest::newRow("14 s ago") << "14 seconds" << true;
        QTest::newRow("15 s ago") << "15 seconds" << false;
        QTest::newRow("16 s ago") << "16 seconds" << false;
        QTest::newRow("an hour ago") << "1 hour" << false;
    }
    void secondSession()
    {
        QFETCH(QString, heartbeatAge);
        QFETCH(bool, refused);
        const ado::ConnectionSettings s = adminDatabase();
        // Makes user 10 look like someone logged in elsewhere. The age is counted back from the
        // server's own clock, so a difference between the two machines' clocks does not matter.
        exec(s.database, QStringLiteral("UPDATE MANAGERS SET ONLINE = 1, REGONLINE = GETDATE() - interval '%1' "
                                        "WHERE ID_MANAGER = 10").arg(heartbeatAge));
        // Puts another name into the panel first, so the check below looks at a panel that was in
        // use before and not at an empty one.
        mw->SetStatusPanelText(5, QStringLiteral("Прежний пользователь"));
        logIn(s, "admin", AdminPassword);
        Tfrm_ConectWindow* w = frm_ConectWindow;
        if (refused) {
            QCOMPARE(w->CurrentUserId, 0);
            // the refused user's name never reaches the status bar
            QVERIFY(mw->StatusPanelText(5) != QStringLiteral("Пользователь 10"));
            // Here the connection is closed again, since the login and password were right and
            // only the second session is refused. No timer runs and no session-log row is left
            // behind.
            QVERIFY(!DataModule1->ADOConnection1->connected());
            QVERIFY(timersStopped());
            QVERIFY(!w->Timer1->isActive());
            QCOMPARE(int(script.said.size()), 1);
            QCOMPARE(script.said.front().kind, TMessageScript::Plain);
            QCOMPARE(script.said.front().text,
                     QStringLiteral("ВНИМАНИЕ: пользователь Пользователь 10 уже в данный момент подключен к базе "
                                    "данных CRM, одновременное подключение под одним логином недопустимо. Если "
                                    "сеанс работы с CRM был завершен аварийно, то выдержите паузу  15 секунд перед "
                                    "следующим подключением.[support@tavrindesk.local]"));
            QCOMPARE(scalarOf(s, "SELECT count(*) FROM LIST_COUNTRY").toInt(), 0);
        } else {
            QCOMPARE(w->CurrentUserId, 10);
            QCOMPARE(mw->StatusPanelText(5), QStringLiteral("Пользователь 10"));
            QVERIFY(timersRunning());
            QVERIFY2(script.said.empty(), qPrintable(allSaid(script)));
        }
    }

    // The stale-presence sweep compares the heartbeat's exact age with 15 seconds.
    void stalePresenceSweep()
    {
        // Runs the sweep's own statement without any log-in, so no heartbeat of this program can
        // change the rows in between.
        const ado::ConnectionSettings s = testdb::freshDatabase();
        // The position gives the user number, 1 to 7. 14.5 seconds would be swept if ages were
        // rounded up to 15, and 2 minutes would be missed if only the seconds part were compared,
        // since that part is 0.
        const QStringList ages{"0 seconds", "5 seconds", "14.5 seconds", "15 seconds", "16 seconds", "59 seconds",
                               "2 minutes"};
        // one client statement: GETDATE() is the same instant for the heartbeats and the
        // sweep, however slowly the server runs them
        QString block = QStringLiteral("DO $$ BEGIN\n");
        for (int i = 0; i < ages.size(); ++i)
            block += QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, ONLINE, REGONLINE) VALUES "
                                    "(%1, 1, GETDATE() - interval '%2');\n").arg(i + 1).arg(ages[i]);
        // User 100 is online without any heartbeat. An ordinary comparison with NULL is not true
        // in SQL, so the sweep has to treat this case explicitly for the user to be marked
        // offline.
        block += QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, ONLINE, REGONLINE) VALUES (100, 1, NULL);\n")
                 + TDataModule1::StalePresenceSql + QStringLiteral(";\nEND $$");
        exec(s.database, block);
        // Folds the table into one string in user order: 1 is online and 2 is offline. Users 1 to
        // 3, at 0, 5 and 14.5 seconds, stay online; from exactly 15 seconds on they do not.
        QCOMPARE(scalarOf(s, "SELECT string_agg(ID_MANAGER::text || ':' || ONLINE::text, ' ' ORDER BY ID_MANAGER) "
                             "FROM MANAGERS").toString(),
                 QStringLiteral("1:1 2:1 3:1 4:2 5:2 6:2 7:2 100:2"));
    }

    // Without group or department the session still starts, after a message each.
    void noGroupOrDepartment_data()
    {
        // `group` and `department` are pieces of SQL, so NULL can be passed next to numbers. The
        // rows mix NULL and 0 because both mean that nothing is assigned.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        const QString groupText = QStringLiteral(
            "Внимание у пользователя не определена [Группа пользователей системы].После подключения к базе данных, для "
            "исключения некорректной работы, укажите в  [Справочнике пользователей] графу [Группа пользователей] к "
            "которой отнесен данный пользователь.");
        const QString departmentText = QStringLiteral(
            "Внимание данному пользователя не назначен [Отдел внутри Вашей компании].После подключения к базе данных, "
            "для исключения некорректной работы, укажите в  [Справочнике пользователей] графу [Отдел внутри Вашей "
            "компании].");
        // A missing group brings two messages: the one about the group, and later the warning that
        // no rights to the counterparty list are defined, as rights belong to groups.
        QTest::newRow("no group (NULL)") << "NULL" << "3"
                                         << QStringList{"ГРУППА ПОЛЬЗОВАТЕЛЯ", "НЕ ОПРЕДЕЛЕНА", "[OK] ОТДЕЛ"}
                                         << QStringList{groupText, NoRightsWarning};
        // A missing department has no effect on rights, so a single message is expected.
        QTest::newRow("no department (0)") << "7" << "0"
                                           << QStringList{"[OK] ГРУППА", "ОТДЕЛ", "ОТДЕЛ НЕ ОПРЕДЕЛЕН"}
                                           << QStringList{departmentText};
        // Fixes the order of all three messages: group, department, and the rights warning last.
        QTest::newRow("neither") << "0" << "NULL"
                                 << QStringList{"ГРУППА ПОЛЬЗОВАТЕЛЯ", "НЕ ОПРЕДЕЛЕНА", "ОТДЕЛ", "ОТДЕЛ НЕ ОПРЕДЕЛЕН"}
                                 << QStringList{groupText, departmentText, NoRightsWarning};
    }
    void noGroupOrDepartment()
    {
        QFETCH(QString, group);
        QFETCH(QString, department);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        const ado::ConnectionSettings s = testdb::freshDatabase();
        addUser(s.database, 10, QStringLiteral("admin"), AdminPassword, QStringLiteral("'True'"), group, department);
        addGroupRights(s.database);
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QVERIFY(timersRunning());
        QVERIFY(frm_ConectWindow->Timer1->isActive());
        // Skips the three lines that are the same in each row, for the server and for the login
        // with its password, and compares what the group and department steps added.
        QCOMPARE(progressLines().mid(3), lines);
        QStringList said;
        for (const auto& m : script.said) {
            QCOMPARE(m.kind, m.text == NoRightsWarning ? TMessageScript::Plain : TMessageScript::Info);
            said << m.text;
        }
        QCOMPARE(said, messages);
    }

    // Custom-field columns are added by the first log-in of a run only.
    void customFieldColumnsOnce()
    {
        const ado::ConnectionSettings s = adminDatabase();
        // A custom field consists of two things: a real column in COMPANY and a row in the
        // settings table that describes it. Both must exist before the first log-in, when the
        // columns are built.
        exec(s.database, "ALTER TABLE COMPANY ADD COLUMN ADD_REGION_CODE citext");
        exec(s.database, "INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, "
                         "ADD_FIELD_CAPTION, ADD_FIELD_SIZE, ENABLED_FILED) VALUES (1, 'ADD_REGION_CODE', 'nvarchar', "
                         "'Код региона', 90, 'True')");
        // Counts without regard to case, because PostgreSQL turns unquoted names into lower case
        // and the grid may carry the name in either form.
        auto count = [this] {
            int n = 0;
            for (grid::Column* c : mw->dxDBGrid1DBBandedTableView1->columns())
                n += c->fieldName().compare(QLatin1String("ADD_REGION_CODE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            return n;
        };
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QCOMPARE(count(), 1);
        // The same main window logs in a second time. If the columns were built again, the count
        // would be 2.
        DataModule1->ADOConnection1->close();
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QCOMPARE(count(), 1);
        QVERIFY2(script.said.empty(), qPrintable(allSaid(script)));
    }

    // Commands follow the rights of the user's group.
    void commandsByRights_data()
    {
        // `table` is the ending of the rights table's name. MODULE has a row for each group and
        // module, while for OTHER the module number is unused and given as 0. `enabledWhenTrue` is
        // false for rights that forbid something, where True switches the command off.
        QTest::addColumn<QString>("table");   // MODULE or OTHER
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("enabledWhenTrue");
        QTest::newRow("new field, counterparties") << "MODULE" << 1 << "USE_CREATE_FIELDS"
                                                   << QStringList{"dxBarButtonCompanyTableAddFields"} << true;
        QTest::newRow("new field, stock") << "MODULE" << 6 << "USE_CREATE_FIELDS"
                                          << QStringList{"dxBarButtonStocDocAddField"} << true;
        QTest::newRow("export, projects") << "MODULE" << 3 << "EXPORT_DATA_OTHER_FORMAT"
                                          << QStringList{"BarButton_excel3", "BarButton_excel3_1"} << true;
        QTest::newRow("export, deals") << "MODULE" << 20 << "EXPORT_DATA_OTHER_FORMAT"
                                       << QStringList{"dxBarButtonDealExportToExcel"} << true;
        QTest::newRow("trash, documents") << "MODULE" << 4 << "SEND_TRASH"
                                          << QStringList{"BarButton_trash4", "dxBarButton108", "BarButton_trash4_1"}
                                          << true;
        QTest::newRow("trash, counterparties") << "MODULE" << 1 << "SEND_TRASH"
                                               << QStringList{"BarButton_trash1", "BarButton_all_send_trash"} << true;
        QTest::newRow("add blocked, finance") << "MODULE" << 5 << "BLOCK_ADD_BUTTON"
                                              << QStringList{"BarLargeButton_ADD_FINANS"} << false;
        QTest::newRow("add blocked, deals") << "MODULE" << 20 << "BLOCK_ADD_BUTTON"
                                            << QStringList{"ToolButtonAddNewDeal"} << false;
        QTest::newRow("merge blocked") << "MODULE" << 1 << "BLOCK_MERGE_BUTTON"
                                       << QStringList{"dxBarButtonMergeCompany"} << false;
        QTest::newRow("users") << "OTHER" << 0 << "USE_ADMIN_USERS_LIST" << QStringList{"BarSubItem_USERS_LIST"} << true;
        QTest::newRow("sql") << "OTHER" << 0 << "USE_RUN_SQL"
                             << QStringList{"BarLargeButtonSQL", "BarLargeButton_MasterForm"} << true;
        QTest::newRow("reference lists") << "OTHER" << 0 << "USE_SPR"
                                         << QStringList{"BarSubItem_spr1", "BarSubItem_spr6",
                                                        "dxBarSubItemDealDirectories"} << true;
        QTest::newRow("goods") << "OTHER" << 0 << "USE_ADMIN_TOVAR_LIST"
                               << QStringList{"BarLargeButton_LIST_TOVAR", "dxBarButtonGoodDirectory"} << true;
        QTest::newRow("olap export") << "OTHER" << 0 << "OLAP_SAVE"
                                     << QStringList{"ExportReportBarSubItem", "ExportGraphBarSubItem"} << true;
        QTest::newRow("olap closed") << "OTHER" << 0 << "OLAP_DISABLED" << QStringList{"dxBarLargeButton97"} << false;
        QTest::newRow("voip") << "OTHER" << 0 << "USE_ADMIN_VOIP" << QStringList{"BarLargeButton_SIPLIST"} << true;
        QTest::newRow("import") << "OTHER" << 0 << "USE_IMPORT_FROM_EXCEL" << QStringList{"BarLargeButton_IMP_EXCEL"}
                                << true;
    }
    // Each pass writes one right, logs in anew and compares the commands, because rights are
    // applied to the commands during the log-in.
    void commandsByRights()
    {
        QFETCH(QString, table);
        QFETCH(int, module);
        QFETCH(QString, column);
        QFETCH(QStringList, commands);
        QFETCH(bool, enabledWhenTrue);
        const ado::ConnectionSettings s = adminDatabase();
        // The order matters: the loop ends with False, and the check of another module's right
        // below starts from that state.
        for (const char* value : {"True", "False"}) {
            // Only the module table is narrowed to a module; the other one is addressed by group
            // alone.
            const QString where = table == QLatin1String("MODULE") ? QStringLiteral(" AND ID_MODULE = %1").arg(module)
                                                                    : QString();
            exec(s.database, QStringLiteral("UPDATE SETTINGS_ADMIN_USER_%1 SET %2 = '%3' WHERE ID_GROUP = 7%4")
                                 .arg(table, column, QLatin1String(value), where));
            // The first pass has no session to close. On the second the connection is still open
            // from the pass before and has to be closed for a new log-in.
            if (DataModule1->ADOConnection1->connected())
                DataModule1->ADOConnection1->close();
            logIn(s, "admin", AdminPassword);
            QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
            // Holds when both sides agree. For a blocking right with the value True this is true
            // == false, so the command must be disabled; with False it is false == false, so it
            // must be enabled.
            const bool expected = (qstrcmp(value, "True") == 0) == enabledWhenTrue;
            for (const QString& name : commands)
                QVERIFY2(action(name.toLatin1().constData())->isEnabled() == expected,
                         qPrintable(name + " with " + column + " = " + value));
        }
        // a right of another module leaves these alone
        if (table == QLatin1String("MODULE")) {
            // Picks a module different from the tested one. The same right becomes True there
            // while the tested module keeps False, so the commands must stay in the state that
            // False gives: disabled for a granting right, enabled for a blocking one.
            const int other = module == 2 ? 3 : 2;
            exec(s.database, QStringLiteral("UPDATE SETTINGS_ADMIN_USER_MODULE SET %1 = 'True' WHERE ID_GROUP = 7 AND "
                                            "ID_MODULE = %2").arg(column).arg(other));
            DataModule1->ADOConnection1->close();
            logIn(s, "admin", AdminPassword);
            for (const QString& name : commands)
                QVERIFY2(action(name.toLatin1().constData())->isEnabled() == !enabledWhenTrue, qPrintable(name));
        }
    }

    // The export of the counterparty list follows the user row, not the group.
    void exportRightOfUser()
    {
        // A new user row grants no export, so the first log-in shows the command disabled and the
        // second shows that the user's own columns switched it on.
        const ado::ConnectionSettings s = adminDatabase();
        logIn(s, "admin", AdminPassword);
        QVERIFY(!action("ToolButton27")->isEnabled());
        QVERIFY(!frm_ConectWindow->CanExportCompanyList);
        DataModule1->ADOConnection1->close();
        // Works without a condition because user 10 is the only one in this database. The group's
        // rights are left alone, so the change can only come from here.
        exec(s.database, "UPDATE MANAGERS SET EXCEL_SAVE_LIST_COMPANY = 'True', SAVE_REPORT_COMPANY = 'True'");
        logIn(s, "admin", AdminPassword);
        QVERIFY(action("ToolButton27")->isEnabled());
        QVERIFY(frm_ConectWindow->CanExportCompanyList);
        QVERIFY(frm_ConectWindow->CanSaveCompanyReport);
        // Stays false because its right was not granted: the flags are read separately, and one
        // does not switch on another.
        QVERIFY(!frm_ConectWindow->CanExportReport);
    }

    // Without the connection settings' key the set-up says so and writes nothing
    // there; the options step creates the key.
    void missingConnectionKey()
    {
        const ado::ConnectionSettings s = adminDatabase();
        // init has created the key for each test, so this case has to remove it again before
        // logging in.
        reg::Registry(reg::Root::CurrentUser).deleteKey(Tfrm_MainWindow::ConstantKey);
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QCOMPARE(int(script.said.size()), 1);
        QCOMPARE(script.said.front().kind, TMessageScript::Plain);
        QVERIFY(script.said.front().text.startsWith("Не могу получить доступ к ветке в настройках "
                                                    "[HKEY_CURRENT_USER\\SOFTWARE\\Quillary TessoraBASE\\Constant]"));
        reg::Registry r(reg::Root::CurrentUser);
        // The key exists again although LOGIN was not written: the connection settings were
        // skipped while it was missing, and a later step made it.
        QVERIFY(r.keyExists(Tfrm_MainWindow::ConstantKey));
        QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, false));
        QVERIFY(!r.valueExists("LOGIN"));
    }

    // A step that fails after the user was found leaves no half-built session: the
    // timers are off, nobody is logged in or online, and the login window says why.
    void failedStepLeavesNoSession()
    {
        const ado::ConnectionSettings s = adminDatabase();
        // Breaks the step that reads the rights. By then the user has been found and marked
        // online, so the log-in has something to undo.
        exec(s.database, "DROP TABLE SETTINGS_ADMIN_USER_MODULE");
        logIn(s, "admin", AdminPassword);
        Tfrm_ConectWindow* w = frm_ConectWindow;
        QCOMPARE(w->CurrentUserId, 0);
        QVERIFY(timersStopped());
        QVERIFY(!w->Timer1->isActive());
        // value(0) gives an empty string for an empty list, so a missing line shows up as a failed
        // comparison and not as an invalid access.
        QCOMPARE(progressLines().value(0), QStringLiteral("ОШИБКА АВТОРИЗАЦИЯ НА PostgreSQL  "));
        // The user is set back to 2, offline. Left at 1, the user could be refused as a second
        // session on the next try.
        QCOMPARE(scalarOf(s, "SELECT ONLINE FROM MANAGERS WHERE ID_MANAGER = 10").toInt(), 2);
        QVERIFY(mw->dxDBGrid1->isHidden());
        QCOMPARE(mw->StatusPanelText(5), QString());
        // the connection is closed again, and the session-log row the log-in opened is ended
        QVERIFY(!DataModule1->ADOConnection1->connected());
        // Zero means that no session-log row is open. The two counts below belong together: the
        // row is still there, but none lacks DATE_OUT, so it was ended and not deleted.
        QCOMPARE(DataModule1->SessionRowId, 0);
        QCOMPARE(scalarOf(s, "SELECT count(*) FROM LIST_COUNTRY WHERE ID_MANAGER = 10").toInt(), 1);
        QCOMPARE(scalarOf(s, "SELECT count(*) FROM LIST_COUNTRY WHERE ID_MANAGER = 10 AND DATE_OUT IS NULL").toInt(), 0);
    }

    // The counterparty list's base SELECT is kept in the database: a second statement,
    // a write or a function that writes is refused with a message naming the setting,
    // read whole or on demand, nothing changes, and the session starts all the same.
    void storedListTextRunsReadOnly_data()
    {
        QTest::addColumn<QString>("mainSql");
        QTest::addColumn<bool>("onDemand");
        QTest::addColumn<QString>("failure");
        const QString second = "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME FROM COMPANY; DELETE FROM COMPANY";
        const QString update = "UPDATE COMPANY SET COMPANY_NAME = 'изменено'";
        // Reads like a harmless SELECT, yet calling the function inserts a row. It is refused for
        // what it does when it runs, and so has the same failure text as the plain UPDATE.
        const QString writes = "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME, dbo.T_WRITES() AS W FROM COMPANY";
        // Each of the three texts is tried with the list read whole and with it fetched on demand,
        // six rows in all, since the refusal must not depend on the way of reading.
        for (bool onDemand : {false, true}) {
            const QString mode = onDemand ? QStringLiteral(", on demand") : QString();
            QTest::newRow(qPrintable("a second statement" + mode)) << second << onDemand << "больше одного оператора";
            QTest::newRow(qPrintable("an UPDATE" + mode)) << update << onDemand << "пытается изменить данные";
            QTest::newRow(qPrintable("a function that writes" + mode)) << writes << onDemand << "пытается изменить данные";
        }
    }
    void storedListTextRunsReadOnly()
    {
        QFETCH(QString, mainSql);
        QFETCH(bool, onDemand);
        QFETCH(QString, failure);
        const ado::ConnectionSettings s = adminDatabase();
        // This row is the witness: a DELETE would remove it and an UPDATE would rename it, and the
        // comparison at the end would notice either.
        exec(s.database, "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'ООО Ромашка', 10)");
        // T_WRITTEN starts empty and is filled only by T_WRITES, so a single row in it proves that
        // the function's write was kept.
        exec(s.database, "CREATE TABLE dbo.T_WRITTEN (X integer); CREATE FUNCTION dbo.T_WRITES() RETURNS integer "
                         "LANGUAGE sql AS 'INSERT INTO dbo.T_WRITTEN VALUES (1) RETURNING 1'");
        // The dollar quotes let the stored text contain single quotes, as the UPDATE does, without
        // doubling them.
        exec(s.database, "UPDATE SETTING_MODULE_SQL SET MAIN_SQL = $$" + mainSql + "$$ WHERE ID_MODULE = 1");
        DataModule1->LoadRam = onDemand;   // as the workstation's setting gives it
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QCOMPARE(mw->ADOQuery1->fetchOnDemand(), onDemand);
        const QStringList infos = script.texts(TMessageScript::Info);
        QVERIFY2(infos.size() == 1, qPrintable(infos.join("\n")));
        QVERIFY2(infos.first().startsWith(QStringLiteral("Ошибка загрузки списка контрагентов. Запрос из настройки "
                                                         "SETTING_MODULE_SQL.MAIN_SQL (модуль 1) не выполнен"))
                     && infos.first().contains(failure),
                 qPrintable(infos.first()));
        // Number and name are joined into one string. After a DELETE the aggregate would be NULL
        // and the string empty; after the UPDATE the name would differ.
        QCOMPARE(scalarOf(s, "SELECT string_agg(ID_COMPANY || COMPANY_NAME, ',') FROM COMPANY").toString(),
                 QStringLiteral("1ООО Ромашка"));
        QCOMPARE(scalarOf(s, "SELECT count(*) FROM T_WRITTEN").toInt(), 0);
        QVERIFY(timersRunning());
    }

    // A scope of the counterparty list that cannot be stored for the user is said; the
    // list goes by it all the same.
    void scopeThatCannotBeStoredIsSaid()
    {
        const ado::ConnectionSettings s = adminDatabase();
        logIn(s, "admin", AdminPassword);
        script.said.clear();
        // Only the scope 4 is rejected, and the NULL already stored is allowed. The constraint's
        // name is part of the server's error text, which is how the check below recognises that
        // text in the message.
        exec(s.database, "ALTER TABLE MANAGERS ADD CONSTRAINT refused CHECK (COMPANY_DATA_ID IS DISTINCT FROM 4) NOT VALID");
        mw->SaveCompanyDataScope(4);
        const QStringList infos = script.texts(TMessageScript::Info);
        QCOMPARE(infos.size(), 1);
        QVERIFY2(infos.first().startsWith(QStringLiteral("Не удалось сохранить выбранный фильтр списка контрагентов: "))
                     && infos.first().contains(QStringLiteral("refused")),
                 qPrintable(infos.first()));
        // Memory and database differ on purpose here: the session works with 4, while the user's
        // row still has no scope stored.
        QCOMPARE(mw->CompanyDataScope, 4);
        QVERIFY(scalarOf(s, "SELECT COMPANY_DATA_ID FROM MANAGERS WHERE ID_MANAGER = 10").isNull());
    }

    // The heartbeat's tree lists the enabled users with their presence; the count
    // takes every user online.
    void usersOnline()
    {
        const ado::ConnectionSettings s = adminDatabase();
        // Three kinds of users besides user 10: enabled and online, disabled but online, enabled
        // and offline. The disabled one belongs in the count but not in the tree.
        exec(s.database, "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ONLINE, REGONLINE) VALUES "
                         "(20, 'Онлайн', 'True', 1, GETDATE()), (21, 'Отключенный', 'False', 1, GETDATE()), "
                         "(22, 'Вне сети', 'True', 2, GETDATE() - interval '1 hour')");
        logIn(s, "admin", AdminPassword);
        QTreeWidget* tree = mw->ui->TreeView_user_onlien;
        QStringList names;
        QList<int> images;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            names << tree->topLevelItem(i)->text(0);
            // Each tree row carries the user's number under UserRole and the presence picture
            // under the role after it, 1 for online and 2 for offline.
            images << tree->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt();
        }
        QCOMPARE(names, (QStringList{"Пользователь 10", "Онлайн", "Вне сети"}));
        QCOMPARE(images, (QList<int>{1, 1, 2}));
        QCOMPARE(tree->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 20);
        // Users 10, 20 and 21 are online, although the tree shows a row for 22 and none for 21.
        QCOMPARE(mw->ui->Label_online2->text(), QStringLiteral("3"));
        // a second user comes online: the next heartbeat rebuilds the tree
        exec(s.database, "UPDATE MANAGERS SET ONLINE = 1, REGONLINE = GETDATE() WHERE ID_MANAGER = 22");
        // Calls the timer's handler directly, so the test need not wait for the interval. User 22
        // now counts as well, which makes 4. The rows are fetched from the tree again, as those of
        // the previous fill may be gone.
        mw->Timer_user_onlineTimer();
        QCOMPARE(mw->ui->Label_online2->text(), QStringLiteral("4"));
        QCOMPARE(tree->topLevelItem(2)->data(0, Qt::UserRole + 1).toInt(), 1);
        // the forgotten-counterparty marker follows the count the list drawing found, and shows it
        mw->ForgottenCompanyCount = 2;
        mw->Timer_user_onlineTimer();
        // The marker is shown and hidden through its maximum width, 46 or 0, so visibility alone
        // would not tell its state.
        QCOMPARE(mw->ui->GroupBoxFogotenCompany->maximumWidth(), 46);
        QCOMPARE(mw->ui->LabelFogotenCompany->text(), QStringLiteral("2"));
        // With the marker switched off the width becomes 0 although the count is still 2.
        mw->ForgottenMarkerEnabled = false;
        mw->Timer_user_onlineTimer();
        QCOMPARE(mw->ui->GroupBoxFogotenCompany->maximumWidth(), 0);
    }

    // A message focused in the dock is marked read once, with one history row; a
    // message the user sent stays unread.
    void messageMarkedReadOnFocus()
    {
        const ado::ConnectionSettings s = adminDatabase();
        exec(s.database, "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (20, 'Коллега', 'True')");
        // Message 1 goes from the colleague to user 10 and message 2 the other way. State 2 is
        // unread and 1 is read.
        exec(s.database, "INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, "
                         "DATA_TXT, TIME_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES "
                         "(1, 10, 20, 'Вам письмо', CAST(GETDATE() AS date), GETDATE(), 2), "
                         "(2, 20, 10, 'От меня', CAST(GETDATE() AS date), GETDATE(), 2)");
        logIn(s, "admin", AdminPassword);
        // the dock opens on the unread list (its label is shown), standing on message 1:
        // the user has not opened it, it stays unread
        mw->dxStart_CommunityClick();
        QVERIFY(!mw->ui->DockPanel_Community->isHidden());
        // Only message 1 is listed: message 2 is unread too, but it is not addressed to this user.
        QCOMPARE(mw->ADOQuery_SELECT_LIST_NOTEPAD->recordCount(), 1);
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").toInt(), 2);
        QVERIFY(storedOf(s, "SELECT DATE_READ FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").isNull());
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), 0);
        // a click on it opens it: read
        Q_EMIT mw->dxDBGrid_notepadDBBandedTableView1->cellClicked(mw->ADOQuery_SELECT_LIST_NOTEPAD->recNo(), nullptr);
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").toInt(), 1);
        QVERIFY(!storedOf(s, "SELECT DATE_READ FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").isNull());
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD WHERE ID_NOTEPAD_TXT = 1 AND "
                             "ID_PRIZNAK_NOTEPAD_MESSAGE = 1").toInt(), 1);
        // focusing it again changes nothing
        mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), 1);
        // today's list has both; the message the user sent keeps its state
        mw->MenuItem28Click();
        QCOMPARE(mw->ADOQuery_SELECT_LIST_NOTEPAD->recordCount(), 2);
        QVERIFY(mw->ADOQuery_SELECT_LIST_NOTEPAD->locate("ID_NOTEPAD_TXT", 2));
        mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 2").toInt(), 2);
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), 1);
        // an empty list: nothing happens
        exec(s.database, "DELETE FROM LIST_NOTEPAD_TXT");
        mw->ToolButton71Click();
        mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), 1);
    }

    // Marking read writes the message's state and its history row together: when the
    // server refuses the history row, the message stays unread there and in the list,
    // and the next focus marks it read once.
    void messageMarkedReadWholeOrNot()
    {
        const ado::ConnectionSettings s = adminDatabase();
        exec(s.database, "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (20, 'Коллега', 'True')");
        // No message number is below zero, so the server refuses each history row, while the
        // change of the message itself would be accepted. A state stored on its own would
        // therefore be noticed.
        exec(s.database, "ALTER TABLE LIST_HISTORY_NOTEPAD ADD CONSTRAINT refused CHECK (ID_NOTEPAD_TXT < 0)");
        exec(s.database, "INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, "
                         "DATA_TXT, TIME_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES "
                         "(1, 10, 20, 'Вам письмо', CAST(GETDATE() AS date), GETDATE(), 2)");
        logIn(s, "admin", AdminPassword);
        mw->ui->DockPanel_Community->show();
        // Opening the list can already focus the message and raise the error. Whether it does is
        // left open here, since the refusal is checked by the explicit call below.
        try {
            mw->MenuItem28Click();   // the list focuses the message: its marking is refused
        } catch (const std::exception&) {
        }
        ado::Query* list = mw->ADOQuery_SELECT_LIST_NOTEPAD;
        QVERIFY(list->locate("ID_NOTEPAD_TXT", 1));
        QVERIFY_THROWS_EXCEPTION(std::exception, mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged());
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").toInt(), 2);
        QVERIFY(storedOf(s, "SELECT DATE_READ FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").isNull());
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), 0);
        // The list's own copy is checked as well as the server's. It must show the message as
        // unread and be back in Browse, not stuck in an edit that was begun but not stored.
        QCOMPARE(list->fieldByName("ID_PRIZNAK_NOTEPAD_MESSAGE").asInteger(), 2);
        QVERIFY(list->fieldByName("DATE_READ").isNull());
        QCOMPARE(list->state(), ado::DataSetState::Browse);

        exec(s.database, "ALTER TABLE LIST_HISTORY_NOTEPAD DROP CONSTRAINT refused");
        // Two calls in a row: the first marks the message and writes its history row, the second
        // finds it read, so one row is expected.
        mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
        mw->dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
        QCOMPARE(storedOf(s, "SELECT ID_PRIZNAK_NOTEPAD_MESSAGE FROM LIST_NOTEPAD_TXT WHERE ID_NOTEPAD_TXT = 1").toInt(), 1);
        QCOMPARE(storedOf(s, "SELECT count(*) FROM LIST_HISTORY_NOTEPAD").toInt(), 1);
    }

    // The reply to today's message quotes it, several lines kept, to its sender.
    void replyQuotesTheMessage()
    {
        const ado::ConnectionSettings s = adminDatabase();
        exec(s.database, "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (20, 'Коллега', 'True')");
        // The doubled backslash reaches the server as \n inside an E'' string and is stored there
        // as a real line break, so the message has two lines.
        exec(s.database, "INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, "
                         "TIME_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) VALUES (10, 20, E'Первая строка\\nВторая строка', "
                         "CAST(GETDATE() AS date), GETDATE(), 2)");
        logIn(s, "admin", AdminPassword);
        QCOMPARE(mw->UnreadMessageCount, 1);
        QString recipient, memo;
        // `choose` starts as true so that the false expected below can only have come from the
        // window.
        bool choose = true, done = false;
        // Armed before the click, because ToolButton219Click returns only after the modal window
        // is closed. The values are copied out while the window exists.
        whenModalShows<Tfrm_NewTxtNotePad>([&](Tfrm_NewTxtNotePad* w) {
            recipient = w->RecipientName;
            choose = w->ChooseRecipients;
            memo = w->Memo_notepad()->toPlainText();
        }, done);
        mw->ToolButton219Click();
        QVERIFY(done);
        QCOMPARE(recipient, QStringLiteral("Коллега"));
        QVERIFY(!choose);
        QCOMPARE(memo, QStringLiteral("Вы писали:\nПервая строка\nВторая строка\nОтвет:"));
        // The global pointer is empty again once the reply window is gone, so later code does not
        // use a deleted window.
        QVERIFY(frm_NewTxtNotePad == nullptr);
    }

    // The messenger poll counts the unread messages and alerts a new one of today.
    void messengerPoll()
    {
        const ado::ConnectionSettings s = adminDatabase();
        logIn(s, "admin", AdminPassword);
        // The first poll, without messages, gives the base line: count 0, an idle icon timer and
        // no alert.
        QCOMPARE(mw->UnreadMessageCount, 0);
        mw->Timer_new_message_notpad_todayTimer();
        QCOMPARE(mw->ui->ButtonInMessage->text(), QStringLiteral("0"));
        QVERIFY(!mw->Timer_new_message_icon->isActive());
        QVERIFY(mw->AlertMsg->windows().isEmpty());
        exec(s.database, "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (20, 'Коллега', 'True')");
        // One statement creates 25 unread messages of today, which makes the numbering and the
        // count predictable for the checks below.
        exec(s.database, "INSERT INTO LIST_NOTEPAD_TXT (ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, DATA_TXT, TIME_TXT, "
                         "ID_PRIZNAK_NOTEPAD_MESSAGE) SELECT 10, 20, 'Сообщение ' || g, CAST(GETDATE() AS date), "
                         "GETDATE(), 2 FROM generate_series(1, 25) g");
        mw->Timer_new_message_notpad_todayTimer();
        QCOMPARE(mw->ui->ButtonInMessage->text(), QStringLiteral("25"));
        // 25 unread messages give icon 21, and the 7 left later give icon 7, so the index follows
        // a small count but is not simply the count.
        QCOMPARE(mw->TrayIconIndex, 21);
        QVERIFY(mw->Timer_new_message_icon->isActive());
        // 25 new messages raise a single alert, and it shows the last of them.
        QCOMPARE(mw->AlertMsg->windows().size(), 1);
        views::AlertWindow* alert = mw->AlertMsg->windows().first();
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->caption(), QStringLiteral("Вам сообщение"));
        QCOMPARE(alert->lines(), (QStringList{QStringLiteral("От: Коллега"), QStringLiteral("Сообщение 25")}));
        QCOMPARE(alert->findChild<QLabel*>("AlertText")->text(), QStringLiteral("От: Коллега\nСообщение 25"));
        QCOMPARE(mw->UnreadMessageCount, 25);
        testenv::grabTo(alert, QStringLiteral("message_alert.png"));
        // Leaves the messages 1 to 7 unread. The alert is closed before the next poll, so a window
        // found afterwards could only be a new one.
        exec(s.database, "UPDATE LIST_NOTEPAD_TXT SET ID_PRIZNAK_NOTEPAD_MESSAGE = 1 WHERE ID_NOTEPAD_TXT > 7");
        mw->AlertMsg->closeAll();
        mw->Timer_new_message_notpad_todayTimer();
        QCOMPARE(mw->TrayIconIndex, 7);
        QVERIFY(mw->AlertMsg->windows().isEmpty());   // no new message
    }

    // The reminder lists the user's open tasks of today whose hour and minute are
    // past by the server's clock, and comes up once while it is closed and not silenced.
    void dueTaskReminder()
    {
        const ado::ConnectionSettings s = adminDatabase();
        // The time comes from the server because the tasks are placed and judged by its clock;
        // this machine's clock may differ.
        const QTime serverNow = scalarOf(s, "SELECT CAST(GETDATE() AS time)").toTime();
        // Tasks lie one minute before and after the current one and all have to fall on today. The
        // margins also leave a little time for the test itself to run before the date changes.
        if (serverNow < QTime(0, 2) || serverNow > QTime(23, 58))
            QSKIP("the server's clock is at the turn of a day: the tasks of today cannot be placed around now");
        exec(s.database, "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка')");
        exec(s.database, "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED) VALUES (20, 'Коллега', 'True')");
        // (id, due, state, trash, user)
        exec(s.database, "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, DATA_CONTACT, ID_PRIZNAK_CONTACT, "
                         "TRASH, ID_MANAGER) VALUES "
                         "(1, 1, date_trunc('minute', GETDATE()), 1, NULL, 10), "                      // this minute
                         "(2, 1, date_trunc('minute', GETDATE()) - interval '1 minute', 1, NULL, 10), "  // a minute ago
                         "(3, 1, date_trunc('minute', GETDATE()) + interval '1 minute', 1, 0, 10), "     // a minute ahead
                         "(4, 1, date_trunc('minute', GETDATE()) - interval '1 minute', 2, NULL, 10), "  // done
                         "(5, 1, date_trunc('minute', GETDATE()) - interval '1 minute', 1, 1, 10), "     // recycle bin
                         "(6, 1, GETDATE() - interval '1 day', 1, NULL, 10), "                         // yesterday
                         "(7, 1, date_trunc('minute', GETDATE()) - interval '1 minute', 1, 0, 20)");     // not mine
        // At 10:20 this task is at 9:59: its minute is larger than the current one although its
        // hour is past, so hours and minutes must be compared together. Before 1:00 the previous
        // hour would belong to yesterday, so the row is left out.
        if (serverNow >= QTime(1, 0))
            exec(s.database, "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, DATA_CONTACT, ID_PRIZNAK_CONTACT, "
                             "ID_MANAGER) VALUES (8, 1, date_trunc('hour', GETDATE()) - interval '1 minute', 1, 10)");
        // The reminder window exists before the log-in, reached by the program through the global
        // pointer and owned here by the unique_ptr. Its destruction clears the global, as the end
        // of the test checks.
        frm_MessageTimeContact = new Tfrm_MessageTimeContact(nullptr);
        std::unique_ptr<Tfrm_MessageTimeContact> reminder(frm_MessageTimeContact);
        logIn(s, "admin", AdminPassword);
        mw->Timer_TIME_CONTACTTimer();
        QList<int> due;
        for (mw->ADOQuery_WHERE_TIME->first(); !mw->ADOQuery_WHERE_TIME->eof(); mw->ADOQuery_WHERE_TIME->next())
            due << mw->ADOQuery_WHERE_TIME->fieldByName("ID_CONTACT").asInteger();
        // The order of the rows does not matter for this check, so the numbers are sorted before
        // the comparison.
        std::sort(due.begin(), due.end());
        QCOMPARE(due, serverNow >= QTime(1, 0) ? (QList<int>{2, 8}) : (QList<int>{2}));
        QVERIFY(reminder->isVisible());
        // shown, it is not shown again; closed and silenced, it stays away
        const QRect where = reminder->geometry();
        // Another tick with the same tasks leaves the open window where it is, so it does not jump
        // while the user reads it.
        mw->Timer_TIME_CONTACTTimer();
        QCOMPARE(reminder->geometry(), where);
        reminder->hide();
        // The check box silences the reminder. Task 2 is still due at this tick, so the window
        // stays away because of the box alone.
        reminder->ui->cxCheckBox1->setChecked(true);
        mw->Timer_TIME_CONTACTTimer();
        QVERIFY(!reminder->isVisible());
        // nothing due: nothing shown
        reminder->ui->cxCheckBox1->setChecked(false);
        // Finishes all tasks with the box cleared again, which leaves the empty result as the only
        // reason for not showing the window.
        exec(s.database, "UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 2");
        mw->Timer_TIME_CONTACTTimer();
        QVERIFY(!reminder->isVisible());
        reminder.reset();
        QVERIFY(frm_MessageTimeContact == nullptr);
    }

    // The reminder goes by the server's clock, set here to chosen moments: a task of
    // 10:30 today is due from 10:31, not during 10:30 itself; yesterday's never.
    void dueTaskByServerClock_data()
    {
        // The moments are fixed texts, so the limits of a minute can be hit exactly, which
        // dueTaskReminder cannot do with a running clock.
        QTest::addColumn<QString>("serverNow");
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("due");
        QTest::newRow("10:30 at 10:30:00") << "2026-03-02 10:30:00" << "2026-03-02 10:30:00" << false;
        QTest::newRow("10:30 at 10:30:59") << "2026-03-02 10:30:59" << "2026-03-02 10:30:00" << false;
        QTest::newRow("10:30 at 10:31") << "2026-03-02 10:31:00" << "2026-03-02 10:30:00" << true;
        // The minute 50 is larger than 5, yet the task is past, because the hour decides first.
        // The row after it has the same hour and a later minute and is not due.
        QTest::newRow("10:50 at 11:05") << "2026-03-02 11:05:00" << "2026-03-02 10:50:00" << true;
        QTest::newRow("11:10 at 11:05") << "2026-03-02 11:05:00" << "2026-03-02 11:10:00" << false;
        // By time of day alone this task would be due, at 10:31 for 10:30; the date is what keeps
        // it out.
        QTest::newRow("yesterday's") << "2026-03-02 10:31:00" << "2026-03-01 10:30:00" << false;
    }
    void dueTaskByServerClock()
    {
        QFETCH(QString, serverNow);
        QFETCH(QString, task);
        QFETCH(bool, due);
        const ado::ConnectionSettings s = adminDatabase();
        // the server's clock of this database stands at the chosen moment
        exec(s.database, "CREATE TABLE TEST_CLOCK (NOW_AT timestamp); INSERT INTO TEST_CLOCK VALUES ('" + serverNow
                             + "'); CREATE OR REPLACE FUNCTION dbo.getdate() RETURNS timestamp LANGUAGE sql STABLE "
                               "AS $$ SELECT NOW_AT FROM dbo.TEST_CLOCK $$");
        exec(s.database, "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка')");
        exec(s.database, "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, DATA_CONTACT, ID_PRIZNAK_CONTACT, "
                         "ID_MANAGER) VALUES (1, 1, '" + task + "', 1, 10)");
        // Created before the log-in like in dueTaskReminder, and owned by the unique_ptr for the
        // length of the test.
        frm_MessageTimeContact = new Tfrm_MessageTimeContact(nullptr);
        std::unique_ptr<Tfrm_MessageTimeContact> reminder(frm_MessageTimeContact);
        logIn(s, "admin", AdminPassword);
        mw->Timer_TIME_CONTACTTimer();
        // The query and the window are checked separately: a due task must be found and shown, and
        // with none found the window has to stay hidden.
        QCOMPARE(mw->ADOQuery_WHERE_TIME->recordCount(), due ? 1 : 0);
        QCOMPARE(reminder->isVisible(), due);
        // shown in front for a moment, then an ordinary window again (offscreen: raised)
        QVERIFY(!(reminder->windowFlags() & Qt::WindowStaysOnTopHint));
        reminder.reset();
    }

    // A double click on a reminded task brings the tasks page forward, listed, standing
    // on that task, and hides the reminder.
    void reminderDoubleClickStandsOnTask()
    {
        const ado::ConnectionSettings s = adminDatabase();
        const QTime serverNow = scalarOf(s, "SELECT CAST(GETDATE() AS time)").toTime();
        // The earliest task lies four minutes back, so the test needs at least five minutes of the
        // day to have passed for both tasks to be of today.
        if (serverNow < QTime(0, 5) || serverNow > QTime(23, 58))
            QSKIP("the server's clock is at the turn of a day: the tasks of today cannot be placed before now");
        exec(s.database, "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'ООО Ромашка'), (2, 'ИП Лютиков')");
        // Both tasks are due, four and two minutes ago, and belong to different counterparties, so
        // standing on the right one is distinguishable from merely opening the list.
        exec(s.database, "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, DATA_CONTACT, DATA_CONTACT_FINAL, "
                         "ID_PRIZNAK_CONTACT, ID_MANAGER) VALUES "
                         "(31, 1, date_trunc('minute', GETDATE()) - interval '4 minute', "
                         "date_trunc('minute', GETDATE()) - interval '3 minute', 1, 10), "
                         "(32, 2, date_trunc('minute', GETDATE()) - interval '2 minute', "
                         "date_trunc('minute', GETDATE()) - interval '1 minute', 1, 10)");
        frm_MessageTimeContact = new Tfrm_MessageTimeContact(nullptr);
        std::unique_ptr<Tfrm_MessageTimeContact> reminder(frm_MessageTimeContact);
        logIn(s, "admin", AdminPassword);
        // Starts from the counterparties page, so that page 1 at the end is the work of the double
        // click.
        mw->ui->suiPageControl1->setCurrentIndex(0);
        mw->Timer_TIME_CONTACTTimer();
        QVERIFY(reminder->isVisible());
        // the reminder's second row (by time): the later task
        ado::DataSet* due = mw->ADOQuery_WHERE_TIME;
        // Moves the reminder's query off its first row, so the double click has to follow the
        // current record.
        QVERIFY(due->locate(QStringLiteral("ID_CONTACT"), 32));
        reminder->dxDBGrid2DblClick();
        QVERIFY(!reminder->isVisible());
        QCOMPARE(mw->ui->suiPageControl1->currentIndex(), 1);
        QVERIFY(mw->ADOQuery_plan->active());
        // The page lists both tasks and stands on number 32; it is not narrowed down to the task
        // that was clicked.
        QVERIFY(mw->ADOQuery_plan->recordCount() >= 2);
        QCOMPARE(mw->ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 32);
        reminder.reset();
    }

    // The server goes away under a running session: the next tick of a timer stops
    // the four timers, says so once and shows the login window; the heartbeat and
    // the poll also clean the window up first. Once the server is back, logging in
    // again works and what was saved before is there.
    void lostConnection_data()
    {
        // `cleanUp` says whether the handler empties the window before the login window opens,
        // which the test reads from the user name in the status bar.
        QTest::addColumn<QString>("timer");
        QTest::addColumn<bool>("cleanUp");
        QTest::newRow("heartbeat") << "heartbeat" << true;
        QTest::newRow("messenger poll") << "poll" << true;
        QTest::newRow("sweep") << "sweep" << false;
        QTest::newRow("reminder") << "reminder" << false;
    }
    void lostConnection()
    {
        QFETCH(QString, timer);
        QFETCH(bool, cleanUp);
        QVERIFY(startPrivateServer());
        // The private server keeps its data between rows. Marking the user offline avoids a
        // refusal as a second session, and clearing the scope makes sure that the 4 found at the
        // end was saved by this row.
        server->execAsOwner("UPDATE MANAGERS SET ONLINE = 2, COMPANY_DATA_ID = NULL");
        const ado::ConnectionSettings s = server->settings();
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QVERIFY(timersRunning());
        // a record saved during the session
        mw->SaveCompanyDataScope(4);

        // Stops the server while the program's connection is open, so the loss is first noticed by
        // the statement of the next tick.
        server->stop();
        bool timersOffWhenShown = false, userNameKept = false, loggedInAgain = false, done = false;
        int messagesWhenShown = 0;
        // Runs inside the login window's modal loop. It first records the timers, the status bar
        // and the messages, because the log-in at its end starts the timers and fills the status
        // bar again.
        auto relogin = [&] {
            timersOffWhenShown = timersStopped();
            userNameKept = !mw->StatusPanelText(5).isEmpty();
            messagesWhenShown = saidCount(script, LostText);
            // The same server object comes back with its data, and the settings taken before the
            // stop are used unchanged for the new log-in.
            server->start();
            // the lost session's heartbeat is stale by then (driven through the server's clock)
            server->execAsOwner("UPDATE MANAGERS SET REGONLINE = REGONLINE - interval '1 minute'");
            logIn(s, "admin", AdminPassword);
            loggedInAgain = frm_ConectWindow->CurrentUserId == 10;
        };
        // Armed before the tick, since the handler may not return until the login window is
        // closed.
        whenModalShows<Tfrm_ConectWindow>([&](Tfrm_ConectWindow*) { relogin(); }, done);
        if (timer == QLatin1String("heartbeat"))
            mw->Timer_user_onlineTimer();
        else if (timer == QLatin1String("poll"))
            mw->Timer_new_message_notpad_todayTimer();
        else if (timer == QLatin1String("sweep"))
            mw->Timer_upd_allTimer();
        else
            mw->Timer_TIME_CONTACTTimer();
        // The login window may open only after the handler has returned, so the test keeps the
        // event loop running until the new log-in is through, at most 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QVERIFY(timersOffWhenShown);
        QCOMPARE(messagesWhenShown, 1);
        // Heartbeat and poll clear the name, sweep and reminder leave it in place.
        QCOMPARE(userNameKept, !cleanUp);
        QVERIFY(loggedInAgain);
        // Counted again after the new log-in: none of the ticks in between may have repeated the
        // message.
        QCOMPARE(saidCount(script, LostText), 1);
        QVERIFY(timersRunning());
        // The scope was stored before the server stopped and is read back from it by the new
        // session, together with its label.
        QCOMPARE(mw->CompanyDataScope, 4);
        QCOMPARE(mw->ui->LabelNameOfFilter->text(), QStringLiteral("Мои компании"));
    }

    // A window holding a typed, unsaved row when the connection is lost: the user is
    // told which window's changes were not stored, before the login window opens.
    void lostConnectionNamesUnsavedWindows()
    {
        QVERIFY(startPrivateServer());
        server->execAsOwner("UPDATE MANAGERS SET ONLINE = 2, COMPANY_DATA_ID = NULL");
        const ado::ConnectionSettings s = server->settings();
        logIn(s, "admin", AdminPassword);
        script.said.clear();
        QWidget card;
        card.setWindowTitle(QStringLiteral("Карточка проверки"));
        // The query uses the program's own connection, which links its unsaved row to the loss.
        // The window is its parent, so it is deleted with the window.
        auto* row = new ado::Query(DataModule1->ADOConnection1, &card);
        row->setSql(QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = 10"));
        row->setUpdateTable(QStringLiteral("MANAGERS"));
        row->setKeyFields({QStringLiteral("ID_MANAGER")});
        row->open();
        // After edit and setValue without a post, the row exists only in this window, which is the
        // state the user has to be told about.
        row->edit();
        row->fieldByName(QStringLiteral("MANAGER_NAME")).setValue(QStringLiteral("набранное"));
        QWidget browsing;   // a window whose rows are only shown is not named
        browsing.setWindowTitle(QStringLiteral("Просмотр"));
        auto* shown = new ado::Query(DataModule1->ADOConnection1, &browsing);
        shown->setSql(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS"));
        shown->open();
        card.show();
        browsing.show();

        server->stop();
        QStringList saidWhenShown;
        bool done = false;
        // Messages are copied as the login window appears, which proves that the user was told
        // before it. The pending edit is then dropped, so that it is not carried into the new
        // session.
        whenModalShows<Tfrm_ConectWindow>([&](Tfrm_ConectWindow*) {
            saidWhenShown = script.texts(TMessageScript::Info);
            row->cancel();
            server->start();
            // Ages the lost session's heartbeat by a minute, past the 15-second limit, so the same
            // login is accepted without waiting.
            server->execAsOwner("UPDATE MANAGERS SET REGONLINE = REGONLINE - interval '1 minute'");
            logIn(s, "admin", AdminPassword);
        }, done);
        mw->Timer_user_onlineTimer();
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        const QString expected = QStringLiteral("Изменения не сохранены: «Карточка проверки». После повторного "
                                                "подключения внесите их снова.");
        QVERIFY2(saidWhenShown.contains(expected), qPrintable(saidWhenShown.join('|')));
        QVERIFY(!saidWhenShown.join('|').contains(QStringLiteral("Просмотр")));
    }

    // A statement of the heartbeat or the poll that the server refuses on a live
    // connection is said with the server's text, once while it repeats; the session
    // goes on (timers, user, connection), and the next good tick clears it.
    void timerErrorKeepsTheSession_data()
    {
        // `refuse` makes the server reject the handler's statement and `allow` undoes exactly
        // that, so a test can switch the failure on and off within one session.
        QTest::addColumn<QString>("timer");
        QTest::addColumn<QString>("refuse");
        QTest::addColumn<QString>("allow");
        QTest::addColumn<QString>("serverText");
        // The logged-in user already has ONLINE = 1, so the constraint can only be added as NOT
        // VALID, which skips existing rows. The heartbeat's next write of 1 is then refused.
        QTest::newRow("heartbeat") << "heartbeat"
            << "ALTER TABLE MANAGERS ADD CONSTRAINT refused CHECK (ONLINE IS DISTINCT FROM 1) NOT VALID"
            << "ALTER TABLE MANAGERS DROP CONSTRAINT refused" << "refused";
        // The table is missing under its usual name while it is renamed. The expected text is in
        // lower case because PostgreSQL folds unquoted names that way.
        QTest::newRow("messenger poll") << "poll" << "ALTER TABLE LIST_NOTEPAD_TXT RENAME TO LIST_NOTEPAD_AWAY"
                                        << "ALTER TABLE LIST_NOTEPAD_AWAY RENAME TO LIST_NOTEPAD_TXT"
                                        << "list_notepad_txt";
    }
    void timerErrorKeepsTheSession()
    {
        QFETCH(QString, timer);
        QFETCH(QString, refuse);
        QFETCH(QString, allow);
        QFETCH(QString, serverText);
        const ado::ConnectionSettings s = adminDatabase();
        logIn(s, "admin", AdminPassword);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        script.said.clear();
        auto tick = [&] {
            if (timer == QLatin1String("heartbeat"))
                mw->Timer_user_onlineTimer();
            else
                mw->Timer_new_message_notpad_todayTimer();
        };
        exec(s.database, refuse);
        // Two failing ticks in a row may produce one message only; otherwise a lasting failure
        // would bring a new one at each interval.
        tick();
        tick();
        const QStringList infos = script.texts(TMessageScript::Info);
        QCOMPARE(infos.size(), 1);
        QVERIFY2(infos.first().startsWith(QStringLiteral("Ошибка обращения к базе данных: "))
                     && infos.first().contains(serverText),
                 qPrintable(infos.first()));
        // A refused statement must not be taken for a lost connection: no such message, no login
        // window, and user, timers and connection as before.
        QCOMPARE(saidCount(script, LostText), 0);
        QVERIFY(timersRunning());
        QVERIFY(DataModule1->ADOConnection1->connected());
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        QVERIFY(!frm_ConectWindow->isVisible());

        exec(s.database, allow);
        // The good tick ends the silence about the repeated error, so the failure after it is said
        // again, which makes two messages in total.
        tick();
        exec(s.database, refuse);
        tick();   // a failure after a good tick is said again
        exec(s.database, allow);
        QCOMPARE(script.texts(TMessageScript::Info).size(), 2);
        QCOMPARE(saidCount(script, LostText), 0);
        QVERIFY(timersRunning());
    }

};

// Supplies main with an application object and runs the private slots as tests. The generated moc
// code has to be included below, because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
