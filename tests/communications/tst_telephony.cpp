// Telephony over a real PostgreSQL, offscreen, as the program's login: the passwords of the
// SIP accounts (hidden from the program, stored encrypted, given only to the account's own
// user), the telephony settings window, the account dialog, and the softphone's engine:
// its configuration rules, its registration results, its trace, and registering against a
// SIPp registrar; grabs of the windows.
#include "DataModuleTestBase.h"
#include "SipPhone.h"
#include "SipTestSupport.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ListSipChanel.h"
#include "Tfrm_SIPAccount.h"
#include "Tfrm_SoftPhone.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListSipChanel.h"
#include "ui_Tfrm_SIPAccount.h"
#include "ui_Tfrm_SoftPhone.h"
#include <QDirIterator>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUdpSocket>

namespace {
// users: 60 administers telephony (group 1) and dials through account 1; 61 (group 2)
// through account 2; 62 (group 2) has no account
constexpr int VoipAdmin = 60, Member = 61, NoLine = 62;
// Mixes Latin, Cyrillic and digits so that a hit in a search for it can only be this password.
// secrets() looks for its Latin part in the stored columns, and registerAgainstSipp() looks for
// its UTF-8 bytes in the phone's files.
const QString Marker = QStringLiteral("marker-Пароль-7731");
} // namespace

// The test functions share one database, one login window and the accounts 1 and 2, and what a
// test writes stays for the next one: the rows of configuration() count on it. Two connections are
// in play. The program's own is DataModule1->ADOConnection1, bound by the rights of the signed-in
// user, while exec, scalar and text go past those rights and serve to prepare and inspect rows.
class TestTelephony : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // Becomes XDG_DATA_HOME in initTestCase(), so the phone's private folder is made inside it.
    // registerAgainstSipp() can therefore search the whole tree for a leaked password, and the
    // tree is deleted together with the test object.
    QTemporaryDir m_data;

    // Reads around the program's rights, which is how secrets() can look at the stored form of a
    // password column. A NULL comes back as an empty string, so a query that must tell the two
    // apart has to do so in its SQL.
    QString text(const QString& sql) { return scalar(sql).toString(); }
    // Runs the statement on the program's connection and returns the text of the exception, or an
    // empty string when the statement went through. A contains() check on the result therefore
    // also fails when a forbidden statement succeeds.
    static QString failureOf(const QString& Sql)
    {
        try {
            testdb::exec(DataModule1->ADOConnection1, Sql);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // The identity lives in three places that must agree: the database session, by which the
    // server picks the account and checks rights; the login window's CurrentUserId; and the
    // client-side right to administer telephony. Changing only one of them would test a mixture of
    // two users.
    void signIn(int user, bool voipAdmin)
    {
        testdb::logInAs(DataModule1->ADOConnection1, user);
        m_login->CurrentUserId = user;
        DataModule1->GeneralRights.UseAdminVoip = voipAdmin;
    }
    // Goes through the server function on the program's connection, so the signed-in user must be
    // an administrator of telephony. Leaving out the proxy argument sends NULL, which keeps the
    // proxy password already stored.
    static void setSecret(int account, const QString& password, const QVariant& proxy = QVariant())
    {
        testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT SET_SIP_CHANEL_SECRETS(:A, :P, :X)"),
                       {account, password, proxy});
    }
    // Finds the status bar label by its object name. The number must belong to an existing panel,
    // because findChild() gives null for an unknown name and the result is used at once.
    static QString panel(Tfrm_SoftPhone* p, int i)
    {
        return p->findChild<QLabel*>(QStringLiteral("FStatusBarPanel%1").arg(i))->text();
    }
    // Lines count from 1 and the state stands in column 2 of the line's item. A line without an
    // item, as when the phone is not registered, gives an empty string.
    static QString lineState(Tfrm_SoftPhone* p, int line) { return p->GetLineItem(line) ? p->GetLineItem(line)->text(2) : QString(); }
    // Null audio is set before anything can start the engine, so the tests need no sound device.
    // The caller owns the phone; the global frm_SoftPhone only points at it for code that looks
    // the window up there.
    std::unique_ptr<Tfrm_SoftPhone> newPhone()
    {
        auto p = std::make_unique<Tfrm_SoftPhone>();
        p->CAbtoPhone1->SetNullAudio(true);
        frm_SoftPhone = p.get();
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // the phone's private folder inside the test's own
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        openDatabase(communications::InstallCommunicationWindows);
        // The order matters: the groups come first, then their rights rows, and only then the
        // UPDATE that gives group 1 the telephony right, since an UPDATE makes no row. Inserting
        // accounts with explicit ids does not move the sequence, so setval puts it at 10: the next
        // account added by the window gets 11 and cannot collide with 1, 2 or the 7 that
        // accountDialog() inserts.
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (2, 'Менеджеры');"
             "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(g) FROM unnest(ARRAY[1, 2]) g;"
             "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_VOIP = 'True' WHERE ID_GROUP = 1;"
             "INSERT INTO LIST_SIP_CHANEL (ID_LIST_SIP_CHANEL, NAME_SIP_CHANEL, SIP_DOMAIN, SIP_USERNAME, SIP_LOGIN) "
             "VALUES (1, 'Офис', 'sip.local', '201', '201'), (2, 'Склад', 'sip.local', '202', '202');"
             "SELECT setval(pg_get_serial_sequence('dbo.list_sip_chanel', 'id_list_sip_chanel'), 10);"
             "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES, ID_LIST_SIP_CHANEL) "
             "VALUES (60, 'Связист', 1, 'True', 0, 1), (61, 'Менеджер', 2, 'True', 0, 2), (62, 'Без линии', 2, 'True', 0, NULL)");
        // Has to exist before the first init(), because signIn() writes CurrentUserId into it.
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
    }
    // The global is cleared before the window is deleted, so nothing can reach the window through
    // it while it is being destroyed. The database is closed last.
    void cleanupTestCase()
    {
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    // Runs before each test function and also before each data row, so a test that signed in as
    // another user does not pass that identity on. Setup that needs setSecret() relies on user 60
    // being signed in here.
    void init()
    {
        beginTest();
        signIn(VoipAdmin, true);
    }
    void cleanup() { endTest(); }

    // ---- the passwords on the server ----

    // The program's login neither reads nor writes the passwords; what is stored is
    // encrypted; each user gets only his own account's password; only an administrator
    // of telephony writes them, and an empty one keeps what is stored.
    void secrets()
    {
        // The text of the refusal is checked, not just that there was one, so a misspelt column or
        // a missing table cannot pass for a denied right.
        QVERIFY(failureOf("SELECT SIP_PASSWORD FROM LIST_SIP_CHANEL").contains(QStringLiteral("permission denied")));
        QVERIFY(failureOf("SELECT PROXY_PWD FROM LIST_SIP_CHANEL").contains(QStringLiteral("permission denied")));
        QVERIFY(!failureOf("UPDATE LIST_SIP_CHANEL SET SIP_PASSWORD = 'x' WHERE ID_LIST_SIP_CHANEL = 1").isEmpty());
        QVERIFY(failureOf("SELECT * FROM SIP_SECRET_KEY").contains(QStringLiteral("permission denied")));

        // The proxy password contains the marker too, so one search serves both columns, but it
        // differs from the SIP password, so an exchange of the two would show. The second account
        // gets another text to prove later that each user receives his own.
        setSecret(1, Marker, QStringLiteral("proxy-") + Marker);
        setSecret(2, QStringLiteral("второй"));
        // Both columns are read as stored, past the program's rights. The prefix alone would not
        // prove encryption, so the clear part of the marker must also be absent.
        for (const char* column : {"SIP_PASSWORD", "PROXY_PWD"}) {
            const QString stored = text(QStringLiteral("SELECT %1::text FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = 1")
                                            .arg(QLatin1String(column)));
            QVERIFY2(stored.startsWith(QStringLiteral("enc1:")), qPrintable(stored));
            QVERIFY(!stored.contains(QStringLiteral("marker")));
        }
        // No account is passed: the function finds it from the user of the session. For user 60
        // that is account 1, and after signing in as 61 the same call gives account 2.
        auto own = [] {
            return testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT SIP_PASSWORD FROM GET_SIP_CHANEL_SECRETS()"));
        };
        QCOMPARE(own().toString(), Marker);
        QCOMPARE(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT PROXY_PWD FROM GET_SIP_CHANEL_SECRETS()"))
                     .toString(),
                 QStringLiteral("proxy-") + Marker);
        // NULL and '' keep the stored password
        setSecret(1, QString());
        QCOMPARE(own().toString(), Marker);

        // another user's connection: his own account only, and no writing
        signIn(Member, false);
        QCOMPARE(own().toString(), QStringLiteral("второй"));
        // The statements are sent straight to the server, so these refusals come from the database
        // and not from a disabled control in a window. Reading his own password in the check above
        // still works for the same user.
        QVERIFY(failureOf("SELECT SET_SIP_CHANEL_SECRETS(1, 'x', NULL)").contains(QStringLiteral("Недостаточно прав")));
        QVERIFY(failureOf("UPDATE LIST_SIP_CHANEL SET SIP_DOMAIN = 'x' WHERE ID_LIST_SIP_CHANEL = 1")
                    .contains(QStringLiteral("Недостаточно прав")));
        signIn(NoLine, false);
        // An invalid QVariant means that no value came back. Comparing strings instead would not
        // tell this from an account whose password is empty.
        QVERIFY(!own().isValid());
        // a connection nobody logged in on gets nothing
        auto fresh = testdb::openConnection(db);
        // own() is tied to the program's connection, so the query is repeated on the new one. The
        // sign-in belongs to the connection: the login made a moment ago on the other one gives
        // nothing here.
        QVERIFY(!testdb::scalar(fresh.get(), QStringLiteral("SELECT SIP_PASSWORD FROM GET_SIP_CHANEL_SECRETS()")).isValid());

        // a clear value written past the function (the owner role) is stored encrypted too
        exec("UPDATE LIST_SIP_CHANEL SET PROXY_PWD = 'clear-proxy' WHERE ID_LIST_SIP_CHANEL = 2");
        // Checks both directions: the clear text is encrypted on its way into the table, and user
        // 61, whose account this is, gets the original text back below.
        QVERIFY(text("SELECT PROXY_PWD::text FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = 2").startsWith("enc1:"));
        signIn(Member, false);
        QCOMPARE(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT PROXY_PWD FROM GET_SIP_CHANEL_SECRETS()"))
                     .toString(),
                 QStringLiteral("clear-proxy"));
    }

    // ---- the settings window ----

    void codecLists_data()
    {
        // The stored text is a list separated by '|', in the order of preference. The first row
        // traced: XYZ is not a known codec and the second GSM is a repeat, so GSM and G.711 a-law
        // remain, in that order, and the same two names are written back.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<bool>("disableAll");
        QTest::addColumn<QString>("saved");
        QTest::newRow("unknown and repeated names dropped")
            << "GSM|G.711 a-law|XYZ|GSM" << QStringList{"GSM", "G.711 a-law"} << false << "GSM|G.711 a-law";
        QTest::newRow("empty pieces skipped") << "|G.729A||" << QStringList{"G.729A"} << false << "G.729A";
        QTest::newRow("every codec disabled") << "GSM|G.711 a-law" << QStringList{"GSM", "G.711 a-law"} << true << "";
    }
    void codecLists()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, active);
        QFETCH(bool, disableAll);
        QFETCH(QString, saved);
        // The function makes the user's row if it is missing, so that the UPDATE has something to
        // change. Without it the UPDATE would touch no row and the window would show its initial
        // codecs.
        exec(QStringLiteral("SELECT INSERT_INITIAL_SIP_PHONE_CONFIG(60); UPDATE LIST_SIP_PHONE_CONFIG SET "
                            "SIP_AUDIO_CODECS = '%1' WHERE ID_SIP_MANAGER = 60").arg(stored));
        TModalWindow window(QStringLiteral("Tfrm_ListSipChanel"), true);
        window.Window()->show();
        auto* w = qobject_cast<Tfrm_ListSipChanel*>(window.Window());
        auto texts = [](QListWidget* l) {
            QStringList out;
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
            return out;
        };
        QCOMPARE(texts(w->ui->listActiveCodecs), active);
        // The inactive list must hold what is left of the full list in its original order. With
        // two codecs active, 20 - 2 = 18 names are expected there.
        QStringList rest = w->Codecs;
        for (const QString& a : active)
            rest.removeOne(a);
        QCOMPARE(texts(w->ui->listInActiveCodecs), rest);
        QCOMPARE(w->Codecs.size(), 20);
        // Moving the whole selection leaves the active list empty. That is allowed: it is saved as
        // an empty text and is not replaced by a default set.
        if (disableAll) {
            w->ui->listActiveCodecs->selectAll();
            w->ui->btn_right->click();
            QVERIFY(w->ui->btnSave->isEnabled());
            QCOMPARE(w->ui->listInActiveCodecs->count(), 20);
        }
        // The handler is called directly because click() does nothing on a disabled button, and
        // the first two rows change nothing in the window. They show that a save writes the
        // cleaned list even so.
        w->btnSaveClick();
        QVERIFY(script.said.empty());
        // coalesce makes NULL and an empty text equal here, so the test does not fix which of them
        // stands for no codecs.
        QCOMPARE(text("SELECT coalesce(SIP_AUDIO_CODECS::text, '') FROM LIST_SIP_PHONE_CONFIG WHERE ID_SIP_MANAGER = 60"),
                 saved);
    }

    // Up, down and the buttons' rules as the lists are entered.
    void codecButtons()
    {
        exec("SELECT INSERT_INITIAL_SIP_PHONE_CONFIG(60); UPDATE LIST_SIP_PHONE_CONFIG SET "
             "SIP_AUDIO_CODECS = 'GSM|G.729A|G.711 a-law' WHERE ID_SIP_MANAGER = 60");
        TModalWindow window(QStringLiteral("Tfrm_ListSipChanel"), true);
        window.Window()->show();
        auto* w = qobject_cast<Tfrm_ListSipChanel*>(window.Window());
        w->ui->cxPageControl1->setCurrentWidget(w->ui->cxTabSheetSound);
        // The buttons follow the list that was entered last. The event is sent directly and
        // handled before sendEvent() returns, so the checks can follow at once and do not depend
        // on the offscreen window being active.
        auto enter = [](QWidget* list) {
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(list, &in);
        };
        enter(w->ui->listInActiveCodecs);
        // From the inactive list a codec can only be moved into the active one; the order has a
        // meaning only among the active codecs, so up is off here.
        QVERIFY(w->ui->btn_left->isEnabled() && !w->ui->btn_right->isEnabled() && !w->ui->btn_up->isEnabled());
        enter(w->ui->listActiveCodecs);
        QVERIFY(!w->ui->btn_left->isEnabled() && w->ui->btn_right->isEnabled() && w->ui->btn_down->isEnabled());
        // Traced from GSM, G.729A, G.711 a-law: up changes nothing, the first down gives G.729A,
        // GSM, G.711 a-law, the second G.729A, G.711 a-law, GSM, and the third changes nothing.
        // This works only because the current row moves along with the codec. The codec activated
        // afterwards is appended at the end.
        w->ui->listActiveCodecs->setCurrentRow(0);
        w->ui->btn_up->click();   // already first: stays
        w->ui->btn_down->click();
        w->ui->btn_down->click();
        w->ui->btn_down->click(); // already last: stays
        enter(w->ui->listInActiveCodecs);
        w->ui->listInActiveCodecs->setCurrentRow(0);   // "AMRWB_ALIGNED"
        w->ui->btn_left->click();
        window.Window()->close();   // closing saves what waits
        QCOMPARE(text("SELECT SIP_AUDIO_CODECS::text FROM LIST_SIP_PHONE_CONFIG WHERE ID_SIP_MANAGER = 60"),
                 QStringLiteral("G.729A|G.711 a-law|GSM|AMRWB_ALIGNED"));
    }

    // The user's row is made at the first showing and never twice; the other settings
    // are written and shown again; a device no longer present keeps its text.
    void settingsRow()
    {
        // Earlier tests have made this row already, so it is deleted to let the window itself
        // create it at the first showing.
        exec("DELETE FROM LIST_SIP_PHONE_CONFIG WHERE ID_SIP_MANAGER = 60");
        // Round 0 changes and saves the settings, round 1 opens a new window that can only know
        // them from the database. The row count is 1 in both, so showing the window again adds no
        // second row.
        for (int round = 0; round < 2; ++round) {
            TModalWindow window(QStringLiteral("Tfrm_ListSipChanel"), true);
            window.Window()->show();
            auto* w = qobject_cast<Tfrm_ListSipChanel*>(window.Window());
            QCOMPARE(scalar("SELECT count(*) FROM LIST_SIP_PHONE_CONFIG WHERE ID_SIP_MANAGER = 60").toInt(), 1);
            if (round == 0) {
                QCOMPARE(w->ui->cxDBLookupComboBoxLogLevel->currentText(), QStringLiteral("Не вести лог"));
                w->ui->cxDBLookupComboBoxLogLevel->setCurrentText(QStringLiteral("Отладка"));
                // This device is not in the list of the machine running the test. Its name must
                // survive the save and the next showing, or a user who unplugs a headset would
                // lose his choice.
                w->ui->cbAudioDevices->setCurrentText(QStringLiteral("Давно снятые колонки - USB"));
                w->ui->cxDBCheckBoxLogForm->setChecked(true);
                // The answer is laid ready before the click, because the choice of the folder is
                // made while the click is being handled.
                script.files = {QStringLiteral("/tmp/записи")};
                w->ui->btnRecordFolder->click();
                w->ui->cxDBCheckBoxVAD->setChecked(true);
                QVERIFY(w->ui->btnSave->isEnabled());
                w->ui->btnSave->click();
                // A save uses up the pending change, so the button goes off until the next edit.
                QVERIFY(!w->ui->btnSave->isEnabled());
            } else {
                QCOMPARE(w->ui->cxDBLookupComboBoxLogLevel->currentText(), QStringLiteral("Отладка"));
                QCOMPARE(w->ui->cbAudioDevices->currentText(), QStringLiteral("Давно снятые колонки - USB"));
                QCOMPARE(w->ui->cxDBButtonEditRecordFolder->text(), QStringLiteral("/tmp/записи"));
                QVERIFY(w->ui->cxDBCheckBoxLogForm->isChecked());
                QVERIFY(w->ui->PanelHidden->isHidden());
            }
        }
        // Shows how each value is stored: the level "Отладка" as 10, the form log as the text
        // True, the voice detection as 1. The music on hold was not touched and must be 0 and not
        // NULL, because concat_ws leaves NULLs out and the list would end after the third value.
        QCOMPARE(text("SELECT concat_ws(',', SIP_LOG_LEVEL, IS_LOG_FORM, SIP_VAD_ENABLED, SIP_MOH_ENABLED) "
                      "FROM LIST_SIP_PHONE_CONFIG WHERE ID_SIP_MANAGER = 60"),
                 QStringLiteral("10,True,1,0"));
        // The row outlives this test, and a phone reads the setting when it is created, so the
        // trace is switched off again for the tests that follow.
        exec("UPDATE LIST_SIP_PHONE_CONFIG SET IS_LOG_FORM = 'False' WHERE ID_SIP_MANAGER = 60");
    }

    // Who sees the accounts: an administrator of telephony, not opened from the phone.
    void accountsTab_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("voipAdmin");
        QTest::addColumn<bool>("fromPhone");
        QTest::addColumn<bool>("accounts");
        QTest::newRow("administrator") << VoipAdmin << true << false << true;
        // The right alone is not enough: the same administrator who sees the accounts in the first
        // row does not see them when the phone opened the window.
        QTest::newRow("administrator from the phone") << VoipAdmin << true << true << false;
        QTest::newRow("no telephony right") << Member << false << false << false;
    }
    void accountsTab()
    {
        QFETCH(int, user);
        QFETCH(bool, voipAdmin);
        QFETCH(bool, fromPhone);
        QFETCH(bool, accounts);
        signIn(user, voipAdmin);
        TModalWindow window(QStringLiteral("Tfrm_ListSipChanel"), true);
        // Set between making the window and showing it, so that the value is already there when
        // show() builds the pages.
        window.Set("OpenedFromPhone", fromPhone);
        window.Window()->show();
        auto* w = qobject_cast<Tfrm_ListSipChanel*>(window.Window());
        // The page has to be gone from the tab control, not merely disabled, and the query behind
        // it must stay closed, so no account data is read for a user who may not see it.
        QCOMPARE(w->ui->cxPageControl1->indexOf(w->ui->cxTabSheetAccounts) >= 0, accounts);
        QCOMPARE(w->ADOQuery_SELECT_SIP_CHANEL->active(), accounts);
        if (!accounts)
            QCOMPARE(w->ui->cxPageControl1->currentWidget(), w->ui->cxTabSheetSound);
        QVERIFY(script.said.empty());
        if (fromPhone)
            testenv::grabTo(w, QStringLiteral("Tfrm_ListSipChanel_phone.png"));
    }

    // Add, a password typed into the grid, the mask, delete.
    void accountsGrid()
    {
        TModalWindow window(QStringLiteral("Tfrm_ListSipChanel"), true);
        window.Window()->show();
        auto* w = qobject_cast<Tfrm_ListSipChanel*>(window.Window());
        // Counts are compared with this starting value and not with a fixed number, so the test
        // does not depend on how many accounts others have left behind.
        const int before = scalar("SELECT count(*) FROM LIST_SIP_CHANEL").toInt();
        w->ui->btnAdd->click();
        QVERIFY(script.said.empty());
        // The new account has the highest id, because the sequence was set above the ids inserted
        // by hand.
        const int id = scalar("SELECT max(ID_LIST_SIP_CHANEL) FROM LIST_SIP_CHANEL").toInt();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SIP_CHANEL").toInt(), before + 1);
        // The values a new account starts with: port 5060, four lines, the name "Новый" and an
        // expiry of 300 seconds. The empty SIP fields are left for the account dialog.
        QCOMPARE(text(QStringLiteral("SELECT concat_ws(',', LISTEN_PORT, COUNT_LINE, NAME_SIP_CHANEL, SIP_EXPIRE) FROM "
                                     "LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = %1").arg(id)),
                 QStringLiteral("5060,4,Новый,300"));
        // the password typed in the grid goes through the function; the grid shows a mask
        grid::TableView* view = w->gridAccounts;
        // After adding, the focus has to be on the new record, since the buttons of the window act
        // on the focused one. Column 0 of the query is the id.
        const int record = view->focusedRecord();
        QCOMPARE(w->ADOQuery_SELECT_SIP_CHANEL->value(record, 0).toInt(), id);
        // The column is found by its caption and the row by its id, so the test holds when columns
        // are rearranged or the rows are sorted differently. Both start at -1 so that a missing
        // one is reported instead of used as an index.
        int passwordColumn = -1;
        for (int c = 0; c < view->viewModel()->columnCount(); ++c)
            if (view->viewModel()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Пароль"))
                passwordColumn = c;
        QVERIFY(passwordColumn >= 0);
        QAbstractItemModel* model = view->viewModel();
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == id)
                row = r;
        QVERIFY(row >= 0);
        // An account without a password shows an empty cell, which sets it apart from one with the
        // mask.
        QVERIFY(model->index(row, passwordColumn).data().toString().isEmpty());
        QVERIFY(model->setData(model->index(row, passwordColumn), Marker, Qt::EditRole));
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        // The mask has a fixed length: 8 asterisks stand for a password of 18 characters, so not
        // even its length is shown.
        QCOMPARE(model->index(row, passwordColumn).data().toString(), QStringLiteral("********"));
        QVERIFY(text(QStringLiteral("SELECT SIP_PASSWORD::text FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = %1").arg(id))
                    .startsWith(QStringLiteral("enc1:")));
        testenv::grabTo(w, QStringLiteral("Tfrm_ListSipChanel_accounts.png"));
        w->ui->cxPageControl1->setCurrentWidget(w->ui->cxTabSheetSound);
        testenv::grabTo(w, QStringLiteral("Tfrm_ListSipChanel_sound.png"));
        w->ui->cxPageControl1->setCurrentWidget(w->ui->cxTabSheetOther);
        testenv::grabTo(w, QStringLiteral("Tfrm_ListSipChanel_other.png"));
        // delete asks first: no keeps the row, yes deletes it
        script.answers = {false, true};
        w->ui->btnDelete->click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SIP_CHANEL").toInt(), before + 1);
        w->ui->btnDelete->click();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_SIP_CHANEL").toInt(), before);
        QCOMPARE(script.texts(TMessageScript::Question), (QStringList{"Удалить запись ?", "Удалить запись ?"}));
    }

    // ---- the account dialog ----

    void accountDialog_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("storedPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");   // SIP_USERNAME,SIP_LOGIN after the save
        QTest::addColumn<QString>("port");     // typed, then stored
        // The missing one of number and login is filled from the other: number 301 without a login
        // is stored as 301,301, and login l301 without a number as l301,l301. The port column
        // holds the typed and the expected text: "abc" is typed and 5060 stored.
        QTest::newRow("number only") << "pbx.local" << "301" << "" << "p1" << false << "" << "301,301"
                                     << "abc,5060";
        QTest::newRow("login only") << "pbx.local" << "" << "l301" << "p1" << false << "" << "l301,l301"
                                    << "5070,5070";
        // A port of "," means that nothing is typed and nothing stored. The empty password is
        // accepted only because the account already has one; the last row is the same case without
        // it and is refused.
        QTest::newRow("stored password kept") << "pbx.local" << "302" << "l302" << "" << true << "" << "302,l302"
                                              << ",";
        // In the refused rows the expected stored text is empty because nothing is saved: both
        // columns stay NULL and concat_ws leaves NULLs out.
        QTest::newRow("no domain") << "" << "301" << "" << "p1" << false
                                   << "Вы не указали название домена. Без указания домена sip-аккаунт работать не будет." << "" << ",";
        QTest::newRow("neither number nor login")
            << "pbx.local" << "" << "" << "p1" << false
            << "Укажите sip-номер либо логин. Без указания номера либо логина sip-аккаунт работать не будет." << "" << ",";
        QTest::newRow("no password stored or typed")
            << "pbx.local" << "301" << "" << "" << false
            << "Укажите пароль для sip-аккаунта. Без указания пароля(PIN-кода) sip-аккаунт работать не будет." << "" << ",";
    }
    void accountDialog()
    {
        QFETCH(QString, domain);
        QFETCH(QString, number);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, storedPassword);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(QString, port);
        // Only the name is given, so the dialog meets an account with empty fields. The id is
        // below the sequence's start and cannot be handed out to another account. The row is
        // deleted at the end, so each data row starts afresh.
        exec("INSERT INTO LIST_SIP_CHANEL (ID_LIST_SIP_CHANEL, NAME_SIP_CHANEL) VALUES (7, 'Новый')");
        if (storedPassword)
            setSecret(7, Marker);
        // the settings window is open behind the dialog and shows the saved values after it
        TModalWindow settings(QStringLiteral("Tfrm_ListSipChanel"), true);
        settings.Window()->show();
        auto* list = qobject_cast<Tfrm_ListSipChanel*>(settings.Window());
        {
            // The inner block destroys the dialog before the results are checked, while the
            // settings window stays open to be checked for the new values.
            TModalWindow dialog(QStringLiteral("Tfrm_SIPAccount"), true);
            dialog.Set("AccountId", 7);
            dialog.Window()->show();
            auto* d = qobject_cast<Tfrm_SIPAccount*>(dialog.Window());
            QCOMPARE(d->ui->cxDBLabelId->text(), QStringLiteral("7"));
            QCOMPARE(d->ui->cxDBSpinEditExpire->value(), 300);   // empty shows 300
            QCOMPARE(d->ui->cxDBSpinEditExpire->minimum(), 60);
            QCOMPARE(d->ui->cxDBSpinEditExpire->maximum(), 7200);
            QCOMPARE(d->ui->cxDBSpinEditExpire->singleStep(), 10);
            QCOMPARE(d->ui->cxDBComboBoxStun->count(), 6);
            QVERIFY(d->ui->cxDBTextEditPassword->text().isEmpty());
            // The stored password never reaches the dialog: the field stays empty and only the
            // placeholder tells that there is one. That is why an empty field on saving must mean
            // "keep" and not "clear".
            QCOMPARE(d->ui->cxDBTextEditPassword->placeholderText(), storedPassword ? QStringLiteral("задан") : QString());
            QVERIFY(!d->ui->btnSave->isEnabled());
            // Besides filling in the first host, the button must count as a change by the user and
            // enable saving, which was off until now.
            d->ui->btnDefaultStun->click();
            QCOMPARE(d->ui->cxDBComboBoxStun->currentText(), Tfrm_SIPAccount::StunHosts.first());
            QVERIFY(d->ui->btnSave->isEnabled());
            d->ui->cxDBTextEditDomain->setText(domain);
            // Takes the part before the comma: "abc,5060" types "abc". The part after it is
            // compared with the table below.
            d->ui->cxDBTextEditPort->setText(port.section(QLatin1Char(','), 0, 0));
            d->ui->cxDBTextEditNumber->setText(number);
            d->ui->cxDBTextEditLogin->setText(login);
            d->ui->cxDBTextEditPassword->setText(password);
            d->ui->cxDBCheckBoxStun->setChecked(true);
            d->ui->cbShowPassword->setChecked(true);
            QCOMPARE(d->ui->cxDBTextEditPassword->echoMode(), QLineEdit::Normal);
            d->ui->cbShowPassword->setChecked(false);
            QCOMPARE(d->ui->cxDBTextEditPassword->echoMode(), QLineEdit::Password);
            if (QTest::currentDataTag() == QByteArray("number only"))
                testenv::grabTo(d, QStringLiteral("Tfrm_SIPAccount.png"));
            d->ui->btnSave->click();
            // A refused save says exactly one thing and leaves the dialog's result at 0, so the
            // user can go on and correct the input. A successful one says nothing and accepts the
            // dialog.
            QCOMPARE(script.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
            QCOMPARE(d->result(), message.isEmpty() ? int(QDialog::Accepted) : 0);
        }
        const QString row = text("SELECT concat_ws(',', SIP_USERNAME, SIP_LOGIN) FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = 7");
        QCOMPARE(row, stored);
        if (message.isEmpty()) {
            // coalesce keeps the last place for a port that is NULL, which concat_ws would drop
            // together with its comma. For the row with nothing typed the text ends in
            // ",True,300," and for "5070,5070" in ",True,300,5070".
            QCOMPARE(text("SELECT concat_ws(',', SIP_DOMAIN, STUN_SEVER, ENABLED_STRUN, SIP_EXPIRE, "
                          "coalesce(LISTEN_PORT::text, '')) FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = 7"),
                     domain + QLatin1Char(',') + Tfrm_SIPAccount::StunHosts.first() + QStringLiteral(",True,300,")
                         + port.section(QLatin1Char(','), 1, 1));
            // the password typed, or the one stored when none was typed
            exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = 7 WHERE ID_MANAGER = 60");
            // The function gives only the account of the signed-in user, so user 60 is moved to
            // account 7 for this one query and back to account 1 afterwards. Account 1 is what the
            // later tests expect, and account 7 is about to be deleted.
            QCOMPARE(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT SIP_PASSWORD FROM GET_SIP_CHANEL_SECRETS()"))
                         .toString(),
                     password.isEmpty() ? Marker : password);
            exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = 1 WHERE ID_MANAGER = 60");
            // the settings window read the account again
            QVERIFY(list->ADOQuery_SELECT_SIP_CHANEL->locate(QStringLiteral("ID_LIST_SIP_CHANEL"), 7));
            QCOMPARE(list->ADOQuery_SELECT_SIP_CHANEL->fieldByName(QStringLiteral("SIP_DOMAIN")).asString(), domain);
        }
        settings.Window()->close();
        exec("DELETE FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL = 7");
    }

    // ---- the softphone's engine ----

    void portRule_data()
    {
        // Text that is no number and text that gives no port both end at 5060; only the flag tells
        // them apart. "abc" gives 5060 with false, while "" and "0" give 5060 with true.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("converted");
        QTest::newRow("empty") << "" << 5060 << true;
        QTest::newRow("not a number") << "abc" << 5060 << false;
        QTest::newRow("zero") << "0" << 5060 << true;
        QTest::newRow("a port") << "5070" << 5070 << true;
    }
    void portRule()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QFETCH(bool, converted);
        // Starts as the opposite of the expected value, so the comparison fails if the function
        // does not write the flag at all.
        bool ok = !converted;
        QCOMPARE(Tfrm_SoftPhone::ListenPortOf(text, &ok), port);
        QCOMPARE(ok, converted);
    }

    // The configuration made of the stored account and settings (the engine not started).
    void configuration_data()
    {
        // The rows build on each other: each one updates only the columns it names, and the rest
        // stays as the rows before left it. "expire 3600" names no port and expects the 5070 set
        // by "expire 60", so the rows have to run together and in this order.
        QTest::addColumn<QString>("columns");   // an UPDATE's SET list of account 1
        QTest::addColumn<int>("expire");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<bool>("ice");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("proxyPass");
        const QString off = "ENABLED_STRUN = 'False', PROXY_ENABLED = 'False'";
        // The rule for the expiry over the four rows: 0 counts as not set and gives 300, 30 is
        // raised to the minimum of 60, 60 and 3600 pass unchanged. A port of NULL or 0 gives 5060.
        QTest::newRow("expire 0") << "SIP_EXPIRE = 0, LISTEN_PORT = NULL, " + off << 300 << 5060 << "" << false << "" << "";
        QTest::newRow("expire 30") << "SIP_EXPIRE = 30, LISTEN_PORT = 0, " + off << 60 << 5060 << "" << false << "" << "";
        QTest::newRow("expire 60") << "SIP_EXPIRE = 60, LISTEN_PORT = 5070, " + off << 60 << 5070 << "" << false << "" << "";
        QTest::newRow("expire 3600") << "SIP_EXPIRE = 3600, " + off << 3600 << 5070 << "" << false << "" << "";
        QTest::newRow("stun on, ice off")
            << "ENABLED_STRUN = 'True', STUN_SEVER = 'stun.example:3478', ENABLED_ICE = 'False', PROXY_ENABLED = 'False'"
            << 3600 << 5070 << "stun.example:3478" << false << "" << "";
        QTest::newRow("stun and ice on")
            << "ENABLED_STRUN = 'True', ENABLED_ICE = 'True'" << 3600 << 5070 << "stun.example:3478" << true << "" << "";
        // The server's name and the ICE flag are still in the table, but without STUN neither gets
        // into the configuration.
        QTest::newRow("stun off clears the server")
            << "ENABLED_STRUN = 'False', ENABLED_ICE = 'True'" << 3600 << 5070 << "" << false << "" << "";
        // A server of blanks counts as no proxy, and the login and password are then left out as
        // well. The next row shows that a real name is taken as it is stored, with its leading
        // blank, and uses the login "px" left by this row.
        QTest::newRow("proxy on, blank server")
            << "PROXY_ENABLED = 'True', OUTBOUNT_PROXY = '  ', PROXY_LOGIN = 'px'" << 3600 << 5070 << "" << false << "" << "";
        QTest::newRow("proxy on") << "PROXY_ENABLED = 'True', OUTBOUNT_PROXY = ' proxy.local'" << 3600 << 5070 << ""
                                  << false << " proxy.local" << "proxy-pw";
        QTest::newRow("proxy off") << "PROXY_ENABLED = 'False'" << 3600 << 5070 << "" << false << "" << "";
    }
    void configuration()
    {
        QFETCH(QString, columns);
        QFETCH(int, expire);
        QFETCH(int, port);
        QFETCH(QString, stun);
        QFETCH(bool, ice);
        QFETCH(QString, proxy);
        QFETCH(QString, proxyPass);
        exec(QStringLiteral("UPDATE LIST_SIP_CHANEL SET %1 WHERE ID_LIST_SIP_CHANEL = 1").arg(columns));
        exec("SELECT INSERT_INITIAL_SIP_PHONE_CONFIG(60); UPDATE LIST_SIP_PHONE_CONFIG SET SIP_AUDIO_CODECS = "
             "'GSM|G.711 a-law', SIP_LOG_LEVEL = -1 WHERE ID_SIP_MANAGER = 60");
        setSecret(1, QStringLiteral("pw-1"), QStringLiteral("proxy-pw"));
        auto phone = newPhone();
        // Claims that the engine is already running, so InitSIPServer() fills in the configuration
        // and skips the start. The check of IsInitialized() below makes sure that it really did
        // not start.
        phone->SdkInitialized = true;   // the engine is not started
        phone->InitSIPServer(VoipAdmin);
        // A reference and not a copy: after FreeSIPServer() the same name shows the emptied
        // configuration.
        const sip::SipConfig& c = phone->CAbtoPhone1->Config();
        QVERIFY(!phone->CAbtoPhone1->IsInitialized());
        QCOMPARE(c.RegExpire, expire);
        QCOMPARE(c.ListenPort, port);
        QCOMPARE(c.StunServer, stun);
        QCOMPARE(c.ICEEnabled, ice);
        QCOMPARE(c.ProxyDomain, proxy);
        QCOMPARE(c.ProxyPass, proxyPass);
        // The proxy's login must be there exactly when a proxy is, so the two are compared for
        // being empty.
        QCOMPARE(c.ProxyUser.isEmpty(), proxy.isEmpty());
        QCOMPARE(c.RegDomain, QStringLiteral("sip.local"));
        QCOMPARE(c.RegUser, QStringLiteral("201"));
        QCOMPARE(c.RegAuthId, QStringLiteral("201"));
        // The name shown to the other side is the user's, not the account's, which is "Офис".
        QCOMPARE(c.CallerId, QStringLiteral("Связист"));
        QCOMPARE(c.RegPass, QStringLiteral("pw-1"));
        QCOMPARE(c.UserAgent, QStringLiteral("Quillary"));
        QCOMPARE(c.CodecOrder(), QStringLiteral("GSM|G.711 a-law"));
        QCOMPARE(c.LogLevel, 0);   // "Не вести лог"
        QCOMPARE(c.RingToneFile, QStringLiteral("ring.wav"));
        // the secrets are in no dataset of the window
        for (ado::DataSet* d : phone->findChildren<ado::DataSet*>())
            for (const QString& f : d->fieldNames())
                QVERIFY2(!f.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) && f.compare("PROXY_PWD", Qt::CaseInsensitive),
                         qPrintable(f));
        // switching off forgets them
        phone->FreeSIPServer();
        QVERIFY(c.RegPass.isEmpty() && c.ProxyPass.isEmpty() && c.RegDomain.isEmpty());
        QCOMPARE(c.RegExpire, 0);
        // Switching off expects an answer to the unregistering. The flag lets the handler keep
        // quiet about a refusal that arrives in its place; failureAfterUnregistering() covers
        // that.
        QVERIFY(phone->UnregisterPending);
    }

    // A line that cannot be connected: said in the status bar and the phone's log, the
    // phone stays off.
    void connectFailures_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("error");
        QTest::newRow("no account") << NoLine << false << "пользователю не назначена линия SIP";
        QTest::newRow("port taken") << VoipAdmin << true << "SIP-стек не запущен";
    }
    void connectFailures()
    {
        QFETCH(int, user);
        QFETCH(bool, portTaken);
        QFETCH(QString, error);
        // Binding to port 0 lets the system choose a free port, and the socket stays bound until
        // the end of the test. When the account is given that same port the engine cannot listen
        // on it. In the other row the failure comes earlier, as user 62 has no account at all.
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::Any, 0));
        exec(QStringLiteral("UPDATE LIST_SIP_CHANEL SET LISTEN_PORT = %1 WHERE ID_LIST_SIP_CHANEL = 1")
                 .arg(portTaken ? holder.localPort() : 5070));
        signIn(user, false);
        auto phone = newPhone();
        QVERIFY(!phone->CONECT_LINE(user));
        QCOMPARE(panel(phone.get(), 5), QStringLiteral("Ошибка подключения SIPActiveXLib.ocx модуля VoIP"));
        const QString log = phone->ui->Memo_LOG->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Звонок невозможен, не удалось подключить к VoIP линии, текст ошибки: ")
                              + error),
                 qPrintable(log));
        QCOMPARE(phone->ui->cxPageControl1->currentIndex(), 1);
        // A failed connection must not leave the phone half on: both signs of being on are false,
        // and the button still offers to switch it on.
        QVERIFY(!phone->PhoneOn && !phone->IsPhoneConnected());
        QCOMPARE(phone->ui->BarButton_SHUT_DOWN->text(), QStringLiteral("Включить"));
    }

    // What each registration text does to the window.
    void registrationTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("on");
        // The texts are what the engine reports, and the window decides by comparing them. The
        // last row shows that case counts: a success written with a small r is treated as a
        // refusal.
        QTest::newRow("success") << "Registration success" << 4 << "зарегистрирована" << true;
        QTest::newRow("removed") << "Registration removed: 200 OK" << 0 << "отключена" << false;
        QTest::newRow("refused") << "Регистрация не выполнена: 403 Forbidden" << 0 << "Ошибка регистрации" << false;
        QTest::newRow("other case is no success") << "registration success" << 0 << "Ошибка регистрации" << false;
    }
    void registrationTexts()
    {
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(QString, status);
        QFETCH(bool, on);
        auto phone = newPhone();
        // The handler is called directly, so no engine, registrar or account is needed to see what
        // a text does to the window.
        phone->CAbtoPhone1Registered(message);
        QCOMPARE(phone->ui->FLvCallList->topLevelItemCount(), lines);
        QCOMPARE(panel(phone.get(), 5), status);
        QCOMPARE(phone->PhoneOn, on);
        QCOMPARE(phone->IsPhoneConnected(), on);
        QCOMPARE(phone->ui->FLvCallList->isEnabled(), on);
        QCOMPARE(phone->ui->FBtnDial->isEnabled(), on);
        QCOMPARE(phone->ui->BarButton_SHUT_DOWN->text(), on ? QStringLiteral("Выключить") : QStringLiteral("Включить"));
        if (on) {
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(phone->GetLineItem(i + 1)->text(1), QString::number(i));
                QCOMPARE(lineState(phone.get(), i + 1), QStringLiteral("свободна"));
            }
            QCOMPARE(phone->ui->FLvCallList->currentItem(), phone->GetLineItem(1));
        } else if (status == QStringLiteral("Ошибка регистрации")) {
            QVERIFY(phone->ui->Memo_LOG->toPlainText().contains(message));
            QCOMPARE(phone->ui->cxPageControl1->currentIndex(), 1);
        } else {
            // Unregistering does not shut the engine down, which allows switching on again without
            // a new start. The caption goes back to the form without a number.
            QVERIFY(phone->SdkInitialized);
            QCOMPARE(phone->windowTitle(), QStringLiteral("VoIP телефон звонки по SIP каналу."));
        }
    }

    // A refusal that follows our own unregistering is swallowed once, and only then.
    void failureAfterUnregistering()
    {
        auto phone = newPhone();
        // FreeSIPServer() sets this flag; here it is set by hand. The first refusal clears it and
        // shows nothing, so the second one with the same text does reach the status bar.
        phone->UnregisterPending = true;
        phone->CAbtoPhone1Registered(QStringLiteral("Регистрация не выполнена: 408"));
        QVERIFY(panel(phone.get(), 5).isEmpty());
        QVERIFY(!phone->UnregisterPending);
        phone->CAbtoPhone1Registered(QStringLiteral("Регистрация не выполнена: 408"));
        QCOMPARE(panel(phone.get(), 5), QStringLiteral("Ошибка регистрации"));
        // once the unregistering has ended, a later refusal is shown
        phone->UnregisterPending = true;
        phone->CAbtoPhone1UnRegistered(QString());
        QVERIFY(!phone->UnregisterPending);
    }

    // "Can't call." ends the current line's call with status 100500.
    void cantCall()
    {
        auto phone = newPhone();
        phone->CAbtoPhone1Registered(QStringLiteral("Registration success"));
        phone->CAbtoPhone1LineSwiched(2);
        phone->UpdateLineStatus(2, QStringLiteral("набор"), QStringLiteral("sip:300@sip.local"), QStringLiteral("300"));
        // The item keeps the full address beside the short number, and it is the address that
        // comes back.
        QCOMPARE(Tfrm_SoftPhone::GetPhoneNumberFromList(phone->GetLineItem(2)), QStringLiteral("sip:300@sip.local"));
        phone->CAbtoPhone1PhoneNotify(QStringLiteral("Can't call. Линия 2 занята"));
        QCOMPARE(phone->EventLine, 2);
        QCOMPARE(phone->EventStatus, 100500);
        QCOMPARE(lineState(phone.get(), 2), QStringLiteral("свободна"));
        QVERIFY(Tfrm_SoftPhone::GetPhoneNumberFromList(phone->GetLineItem(2)).isEmpty());
        QCOMPARE(lineState(phone.get(), 1), QStringLiteral("свободна"));
        QCOMPARE(panel(phone.get(), 3), QStringLiteral("100500"));
        phone->CAbtoPhone1PhoneNotify(QStringLiteral("Redirect Success"));
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("Переведен"));
    }

    // The window's trace: none at all when the settings say so, else one private file a run.
    void formLog_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void formLog()
    {
        QFETCH(bool, on);
        // Traces of earlier runs are removed, so the existence of the folder afterwards tells only
        // about this phone.
        QDir(Tfrm_SoftPhone::PrivateFolder()).removeRecursively();
        exec(QStringLiteral("SELECT INSERT_INITIAL_SIP_PHONE_CONFIG(60); UPDATE LIST_SIP_PHONE_CONFIG SET IS_LOG_FORM = "
                            "'%1' WHERE ID_SIP_MANAGER = 60").arg(on ? "True" : "False"));
        m_login->CurrentUserId = VoipAdmin;
        auto phone = newPhone();
        // The setting is read while the window is being created, which is why the UPDATE has to
        // come before newPhone().
        QCOMPARE(phone->FormLogEnabled, on);
        phone->SdkInitialized = true;
        // Connecting and then switching off by ChangePhoneState() passes through the functions
        // whose Begin and End lines are looked for below. SdkInitialized is set first, so all this
        // happens without an engine.
        QVERIFY(phone->CONECT_LINE(VoipAdmin));
        phone->ChangePhoneState(false, true);
        const QString folder = QDir(Tfrm_SoftPhone::PrivateFolder()).filePath(QStringLiteral("PhoneLog"));
        QCOMPARE(QDir(folder).exists(), on);
        if (on) {
            QFile log(phone->LogFilePath);
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString lines = QString::fromUtf8(log.readAll());
            for (const char* expected : {"InitSIPServer: Begin", "InitSIPServer: End", "ChangePhoneState: Begin",
                                         "FreeSIPServer: Begin", "FreeSIPServer: End", "ChangePhoneState: End"})
                QVERIFY2(lines.contains(QLatin1String(expected)), expected);
            // Masks the permissions with the read bits of group and others; an empty result means
            // that neither may read the folder of traces.
            QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
        }
        exec("UPDATE LIST_SIP_PHONE_CONFIG SET IS_LOG_FORM = 'False' WHERE ID_SIP_MANAGER = 60");
    }

    // Against a SIPp registrar: on registers (the number in the caption), off unregisters,
    // on again with a wrong password is refused without starting the engine again; the
    // password is in no file of the phone's folder, its traces among them.
    void registerAgainstSipp()
    {
        // Started before the account is written, because its port becomes part of the account's
        // domain. It expects the user alice with the marker as password.
        siptest::Sipp good;
        QVERIFY(good.start(QStringLiteral("register.xml"),
                           {QStringLiteral("user"), QStringLiteral("alice"), QStringLiteral("pass"), Marker}));
        const int port = siptest::freeUdpPort();
        exec(QStringLiteral("UPDATE LIST_SIP_CHANEL SET SIP_DOMAIN = '127.0.0.1:%1', SIP_USERNAME = 'alice', SIP_LOGIN = "
                            "'alice', LISTEN_PORT = %2, SIP_EXPIRE = 300, ENABLED_STRUN = 'False', PROXY_ENABLED = 'False' "
                            "WHERE ID_LIST_SIP_CHANEL = 1").arg(good.port()).arg(port));
        // The window's trace is on and the engine's log is at 10, the level stored for "Отладка".
        // With little or no logging, the search for the password at the end would prove much less.
        exec("SELECT INSERT_INITIAL_SIP_PHONE_CONFIG(60); UPDATE LIST_SIP_PHONE_CONFIG SET IS_LOG_FORM = 'True', "
             "SIP_LOG_LEVEL = 10, SIP_AUDIO_CODECS = 'G.711 a-law' WHERE ID_SIP_MANAGER = 60");
        setSecret(1, Marker);
        m_login->CurrentUserId = VoipAdmin;
        auto phone = newPhone();
        phone->show();
        testenv::grabTo(phone.get(), QStringLiteral("Tfrm_SoftPhone_created.png"));
        phone->ui->BarButton_SHUT_DOWN->click();
        // The answer comes through the event loop, which the waiting comparison keeps running. It
        // ends as soon as the text appears and fails after 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(panel(phone.get(), 5), QStringLiteral("зарегистрирована"), 15000);
        QVERIFY(phone->PhoneOn);
        QCOMPARE(phone->windowTitle(), QStringLiteral("VoIP телефон звонки по SIP каналу. Ваш номер [alice]"));
        QTRY_COMPARE(phone->CurrentLine, 1);
        testenv::grabTo(phone.get(), QStringLiteral("Tfrm_SoftPhone_on.png"));
        phone->ui->BarButton_SHUT_DOWN->click();
        QTRY_COMPARE_WITH_TIMEOUT(panel(phone.get(), 5), QStringLiteral("отключена"), 10000);
        QVERIFY(!phone->PhoneOn);
        // Off means unregistered, not shut down: the engine stays initialized, and the second
        // switching on below depends on that.
        QVERIFY(phone->SdkInitialized);
        testenv::grabTo(phone.get(), QStringLiteral("Tfrm_SoftPhone_off.png"));
        QVERIFY2(good.waitFinished(), qPrintable(good.output()));

        // on again, against a registrar that wants another password
        siptest::Sipp refusing;
        // The phone keeps sending the marker as its password, while this registrar accepts only
        // "other", so the registration must end in a refusal.
        QVERIFY(refusing.start(QStringLiteral("register.xml"),
                               {QStringLiteral("user"), QStringLiteral("alice"), QStringLiteral("pass"), QStringLiteral("other")}));
        // Only the domain is changed in the table and the phone is not told. Switching on has to
        // read the account again, or it would go on addressing the first registrar.
        exec(QStringLiteral("UPDATE LIST_SIP_CHANEL SET SIP_DOMAIN = '127.0.0.1:%1' WHERE ID_LIST_SIP_CHANEL = 1")
                 .arg(refusing.port()));
        // The log notes each start of the engine. The count is 1 before the second switching on
        // and must still be 1 after it, which proves that the running engine was used again.
        const int started = phone->ui->Memo_LOG->toPlainText().count(QStringLiteral("Телефон запущен"));
        QCOMPARE(started, 1);
        phone->ui->BarButton_SHUT_DOWN->click();
        QTRY_COMPARE_WITH_TIMEOUT(panel(phone.get(), 5), QStringLiteral("Ошибка регистрации"), 15000);
        QVERIFY(!phone->PhoneOn);
        QVERIFY(phone->ui->Memo_LOG->toPlainText().contains(QStringLiteral("403")));
        QCOMPARE(phone->ui->Memo_LOG->toPlainText().count(QStringLiteral("Телефон запущен")), 1);
        // Copied now, because the phone that holds the path is destroyed on the next line.
        const QString traceFile = phone->LogFilePath;
        phone.reset();   // the engine stops: what it keeps is on disk now
        frm_SoftPhone = nullptr;

        QVERIFY(QFile::exists(traceFile));
        int files = 0;
        // Takes in hidden and system files and all subfolders, so a password cannot escape the
        // search by lying in an unusual place. The comparison is made on raw UTF-8 bytes, which
        // also covers binary files.
        QDirIterator it(m_data.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(Marker.toUtf8()), qPrintable(f.fileName()));
            ++files;
        }
        // Guards the loop above: with no files to read it would have passed without checking
        // anything.
        QVERIFY(files >= 2);
        // Both logs are switched off again in the shared row, with -1 as the stored level for no
        // logging.
        exec("UPDATE LIST_SIP_PHONE_CONFIG SET IS_LOG_FORM = 'False', SIP_LOG_LEVEL = -1 WHERE ID_SIP_MANAGER = 60");
    }
};

// Supplies main() with the application object that the windows need. The class with Q_OBJECT is
// defined in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestTelephony)
#include "tst_telephony.moc"
