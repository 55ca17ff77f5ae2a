// The users over a real PostgreSQL, offscreen, logged in as the program's login: what
// the database refuses to a user who does not administer users, the phone rows the list
// makes, the list's edit rules, the card's save with and without a new password, the
// new-user window's checks, and the user picker's modes; grabs of the four windows.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "MainWindowLink.h"
#include "RightsAdministration.h"
#include "Sendmessagetools.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_NewUser.h"
#include "Tfrm_SelectUserToContact.h"
#include "Tfrm_SelectUsers.h"
#include "Tfrm_UserDiscript.h"
#include "UsersAdministration.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_NewUser.h"
#include "ui_Tfrm_SelectUserToContact.h"
#include "ui_Tfrm_SelectUsers.h"
#include "ui_Tfrm_UserDiscript.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// users: 50 administers users (group 1), 51 and 53 are members of group 2, 52 is not
// activated
constexpr int Admin = 50, Member = 51, Off = 52, Quoted = 53;

// the main window's part in a hand-over, as the program has it
struct HandOverLink : testcore::MenuRecorder {
    // While empty, the history row is written. init() clears it before each test, since some tests
    // leave it set.
    QString failState;     // AddMessageStateHistory throws this when set
    // Three steps in a row: the task gets its new user, the user gets a message, and the message
    // gets state 2. It opens no transaction of its own, so after false or an exception it is the
    // caller who must undo the first steps; pickerTaskStateRefused checks that this happens.
    bool ReassignTask(int TaskId, int NewManagerId, const QString& CompanyName) override
    {
        ado::Command c(DataModule1->ADOConnection1);
        c.setCommandText(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET ID_MANAGER = :M WHERE ID_CONTACT = :C"));
        c.paramByName(QStringLiteral("M")).setValue(NewManagerId);
        c.paramByName(QStringLiteral("C")).setValue(TaskId);
        c.execute();
        const int message =
            SendUserMessage(NewManagerId, QStringLiteral("ВНИМАНИЕ  Вам поручен контакт c клиентом: ") + CompanyName);
        // A negative number instead of a message id means that the message was not sent.
        if (message < 0)
            return false;
        // Only the state step is caught and turned into a message and false; an error from the
        // UPDATE above goes straight on to the caller.
        try {
            AddMessageStateHistory(message, 2);
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления в историю сообщений ") + e.what());
            return false;
        }
        return true;
    }
    void AddMessageStateHistory(int MessageId, int StateId) override
    {
        // Thrown before anything is written, so a failed state leaves no history row of its own to
        // undo.
        if (!failState.isEmpty())
            throw ado::Error(failState);
        ado::Command c(DataModule1->ADOConnection1);
        c.setCommandText(QStringLiteral("INSERT INTO LIST_HISTORY_NOTEPAD (ID_NOTEPAD_TXT, ID_PRIZNAK_NOTEPAD_MESSAGE) "
                                        "VALUES (:M, :S)"));
        c.paramByName(QStringLiteral("M")).setValue(MessageId);
        c.paramByName(QStringLiteral("S")).setValue(StateId);
        c.execute();
    }
};

// a softphone of its own: a number editor and the dial command
class FixturePhone : public QDialog {
    Q_OBJECT
public:
    // A child of the dialog, which deletes it. The picker is handed this editor alone, not the
    // dialog.
    QLineEdit* Number = new QLineEdit(this);
    QStringList dialled;
public Q_SLOTS:
    // As a public slot it can be invoked by name from code that knows nothing of this class. Each
    // call adds the number standing in the editor at that moment, so a second dial or one made too
    // early would show.
    void FBtnDialClick() { dialled << Number->text(); }
};
} // namespace

// Users 50 to 53 are shared by all the tests. A test that depends on a particular value sets it at
// its start, and the hand-over tests clear the tables they count in, so the counts they expect are
// absolute.
class TestUsers : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    HandOverLink m_main;

    // A NULL reads as an empty text here, which the tests rely on when they compare with "".
    QString text(const QString& sql) { return scalar(sql).toString(); }
    // runs Sql on the program's connection; the error text, empty when it passed
    static QString failureOf(const QString& Sql)
    {
        try {
            ado::Command c(DataModule1->ADOConnection1);
            c.setCommandText(Sql);
            c.execute();
        } catch (const std::exception& e) {
            // The text is read as UTF-8, since the messages to compare are Russian.
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // Moves both the query's current row and the grid's focused record, so that the pick and the
    // grid agree on the user. A failing QVERIFY leaves only this helper; the calling test is
    // marked as failed but goes on.
    static void focusUser(Tfrm_SelectUserToContact* p, int user)
    {
        QVERIFY(p->ADOQuery_users->locate(QStringLiteral("ID_MANAGER"), user));
        p->cxGrid1DBTableView1->setFocusedRecord(p->ADOQuery_users->recNo());
    }
    // Reads the ids by row number and sorts them, so a comparison does not depend on the order in
    // which the window lists its users.
    static QList<int> listed(ado::DataSet* d)
    {
        QList<int> ids;
        const int key = d->fieldIndex(QStringLiteral("ID_MANAGER"));
        d->forEachRow([&](int row) { ids << d->value(row, key).toInt(); });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The window comes back not yet shown, so that the caller can set the task, deal or project
    // and the query it came from before it opens.
    std::unique_ptr<TModalWindow> picker(int mode)
    {
        auto w = std::make_unique<TModalWindow>(QStringLiteral("Tfrm_SelectUserToContact"), true);
        w->Set("Mode", mode);
        return w;
    }
    static Tfrm_SelectUserToContact* pick(const TModalWindow& w)
    {
        return qobject_cast<Tfrm_SelectUserToContact*>(w.Window());
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(admin::InstallRightsAdministration);
        exec("INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы'), (2, 'Менеджеры');"
             "SELECT setval(pg_get_serial_sequence('dbo.groups', 'id_group'), 10);"
             "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(g) FROM unnest(ARRAY[1, 2]) g;"
             "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True' WHERE ID_GROUP = 1;"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'True' WHERE ID_GROUP = 1 AND ID_MODULE IN (2, 3);"
             "UPDATE SETTINGS_ADMIN_USER_MODULE SET EXECUTER_EDIT = 'True' WHERE ID_GROUP = 1 AND ID_MODULE = 20;"
             "INSERT INTO GROUPS_COMPANY (ID_GROUP_COMPANY, DISCRIPT_GROUP_COMPANY) VALUES (7, 'Продажи');"
             "INSERT INTO LIST_SIP_CHANEL (ID_LIST_SIP_CHANEL, SIP_DOMAIN, SIP_USERNAME, SIP_LOGIN, SIP_PASSWORD, "
             "INSIDE_NUMBER) VALUES (3, 'sip.local', '201', 'l201', 'секрет', NULL), (4, 'sip.local', '202', 'l202', "
             "'x', ' 77 ');"
             "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ID_GROUP_COMPANY, ENABLED, HIDDEN_MODULES, "
             "ID_LIST_SIP_CHANEL) VALUES (50, 'Администратор', 1, 7, 'True', 0, 3), (51, 'Менеджер', 2, 7, 'True', 0, 4), "
             "(52, 'Отключённый', 2, 7, 'False', 0, NULL), (53, 'О''Брайен', 2, 7, 'True', 0, 3);"
             "SELECT setval(pg_get_serial_sequence('dbo.managers', 'id_manager'), 100);"
             "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME) VALUES (1, 'Альфа'), (2, 'Бета')");
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
        m_login->CurrentUserId = Admin;
        // In mode 1 the picker hands tasks over through this global, which leads to ReassignTask
        // above. The object is a member of the test class and so outlives every window.
        MainWindowLink = &m_main;
    }
    void cleanupTestCase()
    {
        // Both globals are cleared before the login window is deleted and the database closed, so
        // that nothing reaches through them afterwards.
        MainWindowLink = nullptr;
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    void init()
    {
        beginTest();
        // databaseGuard and windowsRefused log in as an ordinary member, and the second ends that
        // way; each test therefore starts by taking the administrator's login again.
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
        m_main.failState.clear();
    }
    void cleanup() { endTest(); }

    // What decides a user's rights and telephony is written only by an administrator of
    // users, also past the windows; adding a user likewise.
    void databaseGuard_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("group") << "UPDATE MANAGERS SET ID_GROUP = 1 WHERE ID_MANAGER = 52";
        QTest::newRow("department") << "UPDATE MANAGERS SET ID_GROUP_COMPANY = NULL WHERE ID_MANAGER = 52";
        QTest::newRow("activation") << "UPDATE MANAGERS SET ENABLED = 'True' WHERE ID_MANAGER = 52";
        QTest::newRow("login") << "UPDATE MANAGERS SET LOGIN = 'x' WHERE ID_MANAGER = 52";
        QTest::newRow("type") << "UPDATE MANAGERS SET TIP = 2 WHERE ID_MANAGER = 52";
        QTest::newRow("sip line") << "UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = 3 WHERE ID_MANAGER = 51";
        QTest::newRow("sip account") << "UPDATE MANAGERS SET SIP_LOGIN = 'y' WHERE ID_MANAGER = 51";
        QTest::newRow("recording") << "UPDATE MANAGERS SET SAVE_ALL_CALL = 'False' WHERE ID_MANAGER = 51";
        QTest::newRow("add") << "SELECT add_new_managers('Новый', now()::timestamp, NULL, '', '', '', 'pw', "
                                "'guard_login', '', 2, 7, 0, '0', '0', '0')";
    }
    void databaseGuard()
    {
        QFETCH(QString, sql);
        // The same statement runs twice: refused for the member, then passed for the
        // administrator. The second run proves that the refusal came from the missing right and
        // not from an error in the SQL.
        testdb::logInAs(DataModule1->ADOConnection1, Member);
        const QString refused = failureOf(sql);
        QVERIFY2(refused.contains(QStringLiteral("Недостаточно прав")), qPrintable(refused));
        testdb::logInAs(DataModule1->ADOConnection1, Admin);
        // It is never committed, so what the administrator may change does not stay for the other
        // tests.
        ado::Transaction undone(*DataModule1->ADOConnection1);
        QCOMPARE(failureOf(sql), QString());
    }

    // Opening the list makes the missing phone rows, one per user, and none again.
    void phoneRowsOnce()
    {
        // Leaves one phone row, with a port of its own. Opening the list must add rows for the
        // other users and leave this one as it is.
        exec("DELETE FROM LIST_SIP_PHONE_CONFIG; INSERT INTO LIST_SIP_PHONE_CONFIG (ID_SIP_MANAGER, SIP_IP_PORT) "
             "VALUES (51, 6000)");
        // The first round creates the missing rows, the second must find nothing to add. An equal
        // total and an equal number of distinct users together mean exactly one row for each user.
        for (int round = 0; round < 2; ++round) {
            TModalWindow list(QStringLiteral("Tfrm_SelectUsers"), true);
            list.Window()->show();
            QCOMPARE(text("SELECT count(*) FROM LIST_SIP_PHONE_CONFIG"), text("SELECT count(*) FROM MANAGERS"));
            QCOMPARE(text("SELECT count(DISTINCT ID_SIP_MANAGER) FROM LIST_SIP_PHONE_CONFIG"),
                     text("SELECT count(*) FROM MANAGERS"));
            QCOMPARE(text("SELECT SIP_IP_PORT FROM LIST_SIP_PHONE_CONFIG WHERE ID_SIP_MANAGER = 51"), "6000");
            auto* w = qobject_cast<Tfrm_SelectUsers*>(list.Window());
            // every row of the list has its phone row now
            QVERIFY(!w->ADOQuery_users->fieldByName(QStringLiteral("ID_SIP_PHONE_CONFIG")).isNull());
            if (round == 0)
                testenv::grabTo(w, "Tfrm_SelectUsers.png");
            list.Window()->reject();
        }
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{});
    }

    // The edit rules of the grid: which change asks, what yes and no leave stored.
    void editRules_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("stored");       // after the rule ran
        QTest::addColumn<QString>("question");     // start of the question, empty: none asked
        QTest::addColumn<bool>("pending");         // the change waits for "Сохранить"
        const QString row = QStringLiteral("Сохранить изменения в строке ?");
        const QString off = QStringLiteral("Снятие значка [Активировать]");
        // In these two rows the answer alone decides: yes stores group 1, no leaves 2. Either way
        // the change is settled, so nothing waits for the save button.
        QTest::newRow("group yes") << Member << "ID_GROUP" << QVariant(1) << true << "1" << row << false;
        QTest::newRow("group no") << Member << "ID_GROUP" << QVariant(1) << false << "2" << row << false;
        QTest::newRow("cleared yes") << Member << "ENABLED" << QVariant("False") << true << "False" << off << false;
        QTest::newRow("cleared no") << Member << "ENABLED" << QVariant("False") << false << "True" << off << false;
        // Activating a user is stored without a question, so the answer goes unused. The row
        // leaves user 52 enabled; the reset at the start of editRules disables him again for the
        // next row, and pickerSearch expects him to be off.
        QTest::newRow("ticked") << Off << "ENABLED" << QVariant("True") << false << "True" << "" << false;
        // The empty stored value is the NULL before saving. Since this change is pending, the test
        // saves it and then expects True instead.
        QTest::newRow("recording") << Member << "SAVE_ALL_CALL" << QVariant("True") << false << "" << "" << true;
    }
    void editRules()
    {
        QFETCH(int, user);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, answer);
        QFETCH(QString, stored);
        QFETCH(QString, question);
        QFETCH(bool, pending);
        // Resets both users before each data row, so the result of one row is not the starting
        // point of the next.
        exec("UPDATE MANAGERS SET ID_GROUP = 2, ENABLED = 'True', SAVE_ALL_CALL = NULL WHERE ID_MANAGER = 51;"
             "UPDATE MANAGERS SET ENABLED = 'False' WHERE ID_MANAGER = 52");
        TModalWindow list(QStringLiteral("Tfrm_SelectUsers"), true);
        list.Window()->show();
        auto* w = qobject_cast<Tfrm_SelectUsers*>(list.Window());
        grid::BandedTableView* v = w->cxGrid1DBBandedTableView1;
        QVERIFY(w->ADOQuery_users->locate(QStringLiteral("ID_MANAGER"), user));
        v->setFocusedRecord(w->ADOQuery_users->recNo());
        grid::Column* column = v->columnByFieldName(field);
        bool allow = true, post = true;
        script.answers = {answer};
        // The handlers are called by hand in the order of a real edit: permission first, then the
        // value goes into the query's field, then the posting rule. The posting rule needs the
        // query in edit state with the new value already in it.
        v->OnEditing(v, column, allow);
        w->ADOQuery_users->edit();
        w->ADOQuery_users->fieldByName(field).setValue(value);
        QVERIFY(w->ui->dxBarButtonSave->isEnabled());
        v->OnEditValuePosting(v, column, post);
        // The rule stores, drops or holds the change by itself, so in every case it tells the grid
        // not to post.
        QVERIFY(!post);
        const QStringList asked = script.texts(TMessageScript::Question);
        QCOMPARE(asked.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty())
            QVERIFY(asked.first().startsWith(question));
        // Enabled afterwards only for the recording flag. After a yes, a no or a silent store, no
        // change is left to save.
        QCOMPARE(w->ui->dxBarButtonSave->isEnabled(), pending);
        if (pending) {
            QVERIFY(script.texts(TMessageScript::Info).value(0).startsWith(
                QStringLiteral("ВНИМАНИЕ изменения параметра [обязательной записи разговоров пользователя]")));
            w->ui->dxBarButtonSave->click();
            // Replaces the expected value from the data row, because the save has now written the
            // change.
            stored = value.toString();
        }
        QCOMPARE(text(QStringLiteral("SELECT %1 FROM MANAGERS WHERE ID_MANAGER = %2").arg(field).arg(user)), stored);
        // the grid shows what is stored
        QCOMPARE(w->ADOQuery_users->fieldByName(field).asString(), stored);
    }

    // The card writes the row; a typed password goes to the server's hash, an empty box
    // keeps the stored one; the users list stands on the user again.
    void cardSave_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("kept") << "";
        QTest::newRow("new") << "новый1";
    }
    void cardSave()
    {
        QFETCH(QString, password);
        // Starts from a known password, login and birth date. Cost 4 is the lowest bcrypt accepts
        // and keeps the test quick.
        exec("UPDATE MANAGERS SET PASWORD = crypt('old', gen_salt('bf', 4)), LOGIN = 'u53', DATA_HAPY = NULL "
             "WHERE ID_MANAGER = 53");
        TModalWindow list(QStringLiteral("Tfrm_SelectUsers"), true);
        list.Window()->show();
        auto* users = qobject_cast<Tfrm_SelectUsers*>(list.Window());
        TModalWindow card(QStringLiteral("Tfrm_UserDiscript"), true);
        card.Set("ManagerId", Quoted);
        // The card receives the list's own query, which is how it can put the list back on the
        // edited user after saving.
        card.SetObject("UsersQuery", users->ADOQuery_users);
        card.Window()->show();
        auto* c = qobject_cast<Tfrm_UserDiscript*>(card.Window());
        QCOMPARE(c->ui->DBEdit_name->text(), QStringLiteral("О'Брайен"));
        // The box starts empty although a hash is stored. That is what allows an empty box to mean
        // that the password is kept.
        QVERIFY(c->ui->DBEdit_password->text().isEmpty());
        QCOMPARE(c->ui->DBEdit_sip_user->text(), QStringLiteral("201"));
        QCOMPARE(c->ui->DBEdit_sip_password->echoMode(), QLineEdit::Password);
        QVERIFY(!c->ui->ButtonSave->isEnabled());
        c->ui->DBEdit_phone_job->setText(QStringLiteral("+7 000"));
        // setText does not emit textEdited, which Qt keeps for typing, so the test sends the
        // signal that real input would cause.
        Q_EMIT c->ui->DBEdit_phone_job->textEdited(c->ui->DBEdit_phone_job->text());
        c->ui->DBEdit_password->setText(password);
        // Day first: 01.02.1990 has to arrive in the database as 1990-02-01, not as the second of
        // January.
        c->ui->DBDateEdit_hapy->setText(QStringLiteral("01.02.1990"));
        if (password.isEmpty())
            testenv::grabTo(c, "Tfrm_UserDiscript.png");
        QVERIFY(c->ui->ButtonSave->isEnabled());
        c->ui->ButtonSave->click();
        QCOMPARE(script.texts(), QStringList{});
        QVERIFY(!c->isVisible());
        QCOMPARE(text("SELECT TELEPHON_JOB FROM MANAGERS WHERE ID_MANAGER = 53"), "+7 000");
        QCOMPARE(text("SELECT DATA_HAPY::date::text FROM MANAGERS WHERE ID_MANAGER = 53"), "1990-02-01");
        const bool newOne = !password.isEmpty();
        // crypt() hashes the given text with the salt held in the stored value, so the result
        // equals the stored value only for the right password. With an empty box "old" still fits
        // and "новый1" does not; with a typed one it is the other way round.
        QCOMPARE(scalar("SELECT PASWORD = crypt('новый1', PASWORD) FROM MANAGERS WHERE ID_MANAGER = 53").toBool(), newOne);
        QCOMPARE(scalar("SELECT PASWORD = crypt('old', PASWORD) FROM MANAGERS WHERE ID_MANAGER = 53").toBool(), !newOne);
        QCOMPARE(users->ADOQuery_users->fieldByName(QStringLiteral("ID_MANAGER")).asInteger(), Quoted);
    }

    // Texts over their widths and a bad birth date are refused with a clear message;
    // nothing is written.
    void cardRefusesBadInput_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("message");
        // Sixteen characters, one more than the field takes.
        QTest::newRow("long login") << QString(16, 'x') << "" << "Поле [LOGIN] длиннее 15 знаков: сократите его.";
        // The text has the right form, but February has no 31st, so checking the pattern alone
        // would let it through.
        QTest::newRow("bad date") << "u53" << "31.02.1990" << "Дата рождения указана неверно: введите её как ДД.ММ.ГГГГ.";
    }
    void cardRefusesBadInput()
    {
        QFETCH(QString, login);
        QFETCH(QString, birth);
        QFETCH(QString, message);
        exec("UPDATE MANAGERS SET LOGIN = 'u53' WHERE ID_MANAGER = 53");
        TModalWindow card(QStringLiteral("Tfrm_UserDiscript"), true);
        card.Set("ManagerId", Quoted);
        card.Window()->show();
        auto* c = qobject_cast<Tfrm_UserDiscript*>(card.Window());
        c->ui->DBEdit_login->setText(login);
        c->ui->DBDateEdit_hapy->setText(birth);
        // Called directly and not through the button, so that its result can be checked. No users
        // query was given to this card, so the refusal must not depend on one.
        QVERIFY(!c->Save());
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(text("SELECT LOGIN FROM MANAGERS WHERE ID_MANAGER = 53"), "u53");
    }

    // The new user's four checks in their order, then the add on the server.
    void newUserChecks_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Each row gets everything right up to the check it is meant for. This one has nothing
        // right, yet must report the group alone, because the checks stop at the first failure. A
        // name that is not in the list counts as not filled in.
        QTest::newRow("no group") << "Нет такой" << "" << "" << "" << "Вы не заполнили поле [Группа пользователей системы]";
        QTest::newRow("no department") << "Менеджеры" << "Нет такого" << "" << ""
                                       << "Вы не заполнили поле [Отдел внутри Вашей компании]";
        QTest::newRow("no login") << "Менеджеры" << "Продажи" << "" << "" << "Вы не заполнили поле [LOGIN]";
        QTest::newRow("no password") << "Менеджеры" << "Продажи" << "new1" << "" << "Вы не заполнили поле [PASSWORD]";
        // All fields are filled in, so only the length is left to refuse: 16 characters against a
        // limit of 15.
        QTest::newRow("long password") << "Менеджеры" << "Продажи" << "new1" << QString(16, 'p')
                                       << "Поле [PASSWORD] длиннее 15 знаков: сократите его.";
    }
    void newUserChecks()
    {
        QFETCH(QString, group);
        QFETCH(QString, department);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const QString before = text("SELECT count(*) FROM MANAGERS");
        TModalWindow dialog(QStringLiteral("Tfrm_NewUser"), true);
        dialog.Window()->show();
        auto* d = qobject_cast<Tfrm_NewUser*>(dialog.Window());
        // The window opens with a group already chosen, so the test has to type a wrong name to
        // reach the first check.
        QCOMPARE(d->ui->ComboBox_group->currentText(), QStringLiteral("Администраторы"));
        // setEditText changes the text without choosing an item, so the window has to find the
        // group and the department by what is typed.
        d->ui->ComboBox_group->setEditText(group);
        d->ui->ComboBox_department->setEditText(department);
        d->ui->Edit_login->setText(login);
        d->ui->Edit_password->setText(password);
        d->ui->ButtonAdd->click();
        QCOMPARE(script.texts(), QStringList{message});
        // A refused dialog stays open, so the user can correct the field and try again.
        QVERIFY(d->isVisible());
        QCOMPARE(text("SELECT count(*) FROM MANAGERS"), before);
    }
    void newUserAdded()
    {
        // The list is open beneath the dialog because adding a user must also refresh it and move
        // it to the new row.
        TModalWindow list(QStringLiteral("Tfrm_SelectUsers"), true);
        list.Window()->show();
        auto* users = qobject_cast<Tfrm_SelectUsers*>(list.Window());
        TModalWindow dialog(QStringLiteral("Tfrm_NewUser"), true);
        dialog.Window()->show();
        auto* d = qobject_cast<Tfrm_NewUser*>(dialog.Window());
        d->ui->Edit_name->setText(QStringLiteral("Новый сотрудник"));
        d->ui->ComboBox_group->setEditText(QStringLiteral("Менеджеры"));
        d->ui->ComboBox_department->setEditText(QStringLiteral("Продажи"));
        d->ui->Edit_login->setText(QStringLiteral("novy"));
        d->ui->Edit_password->setText(QStringLiteral("пароль-1"));
        testenv::grabTo(d, "Tfrm_NewUser.png");
        d->ui->ButtonAdd->click();
        QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Пользователь успешно добавлен")});
        QVERIFY(!d->isVisible());
        const QString id = text("SELECT ID_MANAGER FROM MANAGERS WHERE LOGIN = 'novy'");
        // concat_ws skips NULLs, so the 0 in the expected text shows that "no line" is stored as a
        // number. The final t says that the birth date was left NULL.
        QCOMPARE(text("SELECT concat_ws('|', MANAGER_NAME, ID_GROUP, ID_GROUP_COMPANY, ENABLED, ID_LIST_SIP_CHANEL, "
                      "DATA_HAPY IS NULL) FROM MANAGERS WHERE LOGIN = 'novy'"),
                 QStringLiteral("Новый сотрудник|2|7|True|0|t"));
        // The first half shows that the typed password fits the stored value, the second that the
        // stored value is not the password itself.
        QVERIFY(scalar("SELECT PASWORD = crypt('пароль-1', PASWORD) AND PASWORD <> 'пароль-1' FROM MANAGERS "
                       "WHERE LOGIN = 'novy'").toBool());
        // the list stands on its last row, the new user
        QCOMPARE(users->ADOQuery_users->fieldByName(QStringLiteral("ID_MANAGER")).asString(), id);
        // Removes the new user again; pickerSearch expects exactly three enabled users.
        exec("DELETE FROM MANAGERS WHERE LOGIN = 'novy'");
    }

    // The picker lists enabled users only, narrowed by the typed text taken literally.
    void pickerSearch_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QList<int>>("users");
        QTest::newRow("all") << "" << QList<int>{Admin, Member, Quoted};
        // The typed part is in lower case and the name begins with a capital, so the search
        // ignores case.
        QTest::newRow("part") << "менедж" << QList<int>{Member};
        // The apostrophe has to reach the search as a character and must not end a text literal.
        QTest::newRow("quote") << "О'" << QList<int>{Quoted};
        // As a wildcard this sign would match every user; taken literally it matches none, since
        // no name contains it.
        QTest::newRow("pattern") << "%" << QList<int>{};
        // The text fits user 52 by name, but he is disabled and must not come up.
        QTest::newRow("disabled") << "Отключ" << QList<int>{};
    }
    void pickerSearch()
    {
        QFETCH(QString, find);
        QFETCH(QList<int>, users);
        auto w = picker(2);
        w->Window()->show();
        Tfrm_SelectUserToContact* p = pick(*w);
        // Setting the text is enough: the list is read right after it, with no key press or button
        // in between. Clearing the box has to bring all three users back.
        p->ui->ButtonEdit_find->setText(find);
        QCOMPARE(listed(p->ADOQuery_users), users);
        p->ui->ButtonEdit_find->clear();
        QCOMPARE(listed(p->ADOQuery_users), (QList<int>{Admin, Member, Quoted}));
        QCOMPARE(script.texts(), QStringList{});
    }

    // Mode 2 fills the caller's users query; Enter and a double click act as "Выбрать";
    // a mode outside the table and an empty list only close.
    void pickerPicks()
    {
        // The query is handed over unopened and with its parameter unset; the picker has to fill
        // in the chosen user and open it, or no name could be read below.
        ado::Query users(DataModule1->ADOConnection1);
        users.setSql(QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
        auto w = picker(2);
        w->SetObject("CallerDataSet", &users);
        w->Window()->show();
        Tfrm_SelectUserToContact* p = pick(*w);
        QVERIFY(p->ui->CheckBox_check_contact->isHidden() == false);
        focusUser(p, Quoted);
        // The key goes to the table itself, as when the user presses Enter on a row, and must do
        // what the button does.
        QTest::keyClick(p->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        QCOMPARE(users.fieldByName(QStringLiteral("MANAGER_NAME")).asString(), QStringLiteral("О'Брайен"));
        QCOMPARE(w->Get("SelectedManagerId").toInt(), Quoted);
        QCOMPARE(p->result(), int(QDialog::Accepted));
        testenv::grabTo(p, "Tfrm_SelectUserToContact.png");

        // Remembers who holds the tasks, so that the last check can show that neither window below
        // handed anything over.
        const QString tasks = text("SELECT string_agg(ID_MANAGER::text, ',') FROM LIST_CONTACT_COMPANY");
        auto other = picker(99);
        other->Window()->show();
        focusUser(pick(*other), Member);
        pick(*other)->ui->cxButton2->click();
        QVERIFY(!other->Window()->isVisible());
        // A deal is set, so this mode would have something to hand over, but the search text
        // matches nobody. With no user to pick, the id stays 0, and the window closes without a
        // message.
        auto empty = picker(20);
        empty->Set("DealId", 1);
        empty->Window()->show();
        pick(*empty)->ui->ButtonEdit_find->setText(QStringLiteral("никого"));
        pick(*empty)->ui->cxButton2->click();
        QCOMPARE(empty->Get("SelectedManagerId").toInt(), 0);
        QVERIFY(!empty->Window()->isVisible());
        QCOMPARE(text("SELECT string_agg(ID_MANAGER::text, ',') FROM LIST_CONTACT_COMPANY"), tasks);
        QCOMPARE(script.texts(), QStringList{});
    }

    // Mode 3: the project handed over with one history row and one message in state 2;
    // a failed message state undoes the whole hand-over and says so.
    void pickerProject_data()
    {
        QTest::addColumn<QString>("failState");
        QTest::newRow("handed over") << "";
        QTest::newRow("state refused") << "нет связи";
    }
    void pickerProject()
    {
        QFETCH(QString, failState);
        // Empties the history and message tables so that the counts below can be exactly 1 or 0,
        // and puts project 5 back with user 50.
        exec("DELETE FROM LIST_HISTORY_PROJECT_COMPANY; DELETE FROM LIST_NOTEPAD_TXT; DELETE FROM LIST_HISTORY_NOTEPAD;"
             "DELETE FROM LIST_PROJECT_COMPANY;"
             "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_PRIZNAK_PROJECT, ID_MANAGER_VED) "
             "VALUES (5, 1, 2, 50)");
        m_main.failState = failState;
        ado::Query project(DataModule1->ADOConnection1);
        // The picker takes the project's state and type name from this row; 'Внедрение' turns up
        // again in the message to the new user.
        project.setSql(QStringLiteral("SELECT ID_LIST_PROJECT_COMPANY, ID_PRIZNAK_PROJECT, 'Внедрение' AS NAME_PROJECT "
                                      "FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 5"));
        project.open();
        auto w = picker(3);
        w->Set("ProjectId", 5).Set("CompanyName", QStringLiteral("Альфа"))
            .Set("PreviousManagerName", QStringLiteral("Администратор")).SetObject("CallerDataSet", &project);
        w->Window()->show();
        focusUser(pick(*w), Member);
        pick(*w)->ui->cxButton2->click();
        QVERIFY(!w->Window()->isVisible());
        const bool ok = failState.isEmpty();
        // On failure the project is with user 50 again, and neither the history row nor the
        // message remains, although the state is the step that failed. All of them therefore have
        // to share one transaction.
        QCOMPARE(text("SELECT ID_MANAGER_VED FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = 5"),
                 ok ? "51" : "50");
        QCOMPARE(text("SELECT count(*) FROM LIST_HISTORY_PROJECT_COMPANY"), ok ? "1" : "0");
        QCOMPARE(text("SELECT count(*) FROM LIST_NOTEPAD_TXT"), ok ? "1" : "0");
        QCOMPARE(text("SELECT count(*) FROM LIST_HISTORY_NOTEPAD WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = 2"), ok ? "1" : "0");
        if (ok) {
            // The 2 is the project's own ID_PRIZNAK_PROJECT, carried into the history row, and the
            // text names the previous user and then the new one.
            QCOMPARE(text("SELECT concat_ws('|', RUN_NAME_CHANCH, ID_PRIZNAK_PROJECT, ID_MANAGER) "
                          "FROM LIST_HISTORY_PROJECT_COMPANY"),
                     QStringLiteral("Проект передан другому ответственному, был : Администратор поручено "
                                    "пользователю: Менеджер|2|50"));
            QVERIFY(text("SELECT TEXT_MESSAGE FROM LIST_NOTEPAD_TXT WHERE ID_MANAGER = 51")
                        .startsWith(QStringLiteral("ВНИМАНИЕ  Вам поручен проект. Тип: Внедрение №: 5 Контрагент: Альфа Дата: ")));
            QCOMPARE(script.texts(), QStringList{});
        } else {
            // The text of the exception is appended to a fixed beginning, so the user sees the
            // cause as well.
            QCOMPARE(script.texts(TMessageScript::Plain), QStringList{QStringLiteral("Запись не добавлена нет связи")});
        }
    }

    // Mode 20 walks the ticked deals; a deal the user may not edit is refused by the
    // database, said, and ends the walk with the deals before it handed over. Without a
    // deal the mode only picks.
    void pickerDeals()
    {
        // Deals 1 and 3 belong to the logged-in user 50, while deal 2 belongs to user 51 and is
        // the one that will be refused.
        exec("DELETE FROM LIST_NOTEPAD_TXT; DELETE FROM LIST_DEAL;"
             "INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER) VALUES (1, 1, 50), (2, 2, 51), (3, 2, 50)");
        ado::Query deals(DataModule1->ADOConnection1);
        deals.setSql(QStringLiteral("SELECT d.ID_DEAL, c.COMPANY_NAME FROM LIST_DEAL d JOIN COMPANY c ON c.ID_COMPANY = "
                                    "d.ID_COMPANY ORDER BY d.ID_DEAL"));
        deals.open();
        auto w = picker(20);
        w->Set("DealId", 1).Set("ApplyToChecked", 1).SetObject("CallerDataSet", &deals);
        w->Set("CheckedDealIds", QVariantList{1, 2, 3});
        pick(*w)->ui->CheckBox_check_contact->setChecked(true);
        w->Window()->show();
        focusUser(pick(*w), Quoted);
        pick(*w)->ui->cxButton2->click();
        // Deal 1 went to user 53, deal 2 was refused and stays with 51, and deal 3 was not reached
        // and stays with 50. The refusal does not take back deal 1.
        QCOMPARE(text("SELECT string_agg(ID_MANAGER::text, ',' ORDER BY ID_DEAL) FROM LIST_DEAL"), "53,51,50");
        // One message, for the only deal handed over. No company name was set on the window, so
        // the name must come from the deal's row in the caller's query.
        QCOMPARE(text("SELECT string_agg(TEXT_MESSAGE, '|') FROM LIST_NOTEPAD_TXT"),
                 QStringLiteral("ВНИМАНИЕ  Вам поручена сделка c клиентом: Альфа"));
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).value(0).startsWith(QStringLiteral("Сделка не передана: ")));
        // The chosen user is reported to the caller even though the walk ended early.
        QCOMPARE(w->Get("SelectedManagerId").toInt(), Quoted);

        // a pick only: no deal, no message
        script.said.clear();
        auto only = picker(20);
        only->Window()->show();
        focusUser(pick(*only), Member);
        pick(*only)->ui->cxButton2->click();
        QCOMPARE(only->Get("SelectedManagerId").toInt(), Member);
        // Still the one message from deal 1; picking alone sends nothing.
        QCOMPARE(text("SELECT count(*) FROM LIST_NOTEPAD_TXT"), "1");
        QCOMPARE(script.texts(), QStringList{});
    }

    // Mode 1 with the box ticked walks only the ticked tasks the caller gave, each with
    // its own counterparty; the box shows in mode 1 whatever the caller did.
    void pickerTasks()
    {
        // Task 1 belongs to Альфа, 2 and 3 to Бета. With 1 and 3 ticked, a walk that reused the
        // first counterparty or took task 2 along would show in the results.
        exec("DELETE FROM LIST_NOTEPAD_TXT; DELETE FROM LIST_CONTACT_COMPANY;"
             "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER) VALUES (1, 1, 50), (2, 2, 50), "
             "(3, 2, 50)");
        ado::Query tasks(DataModule1->ADOConnection1);
        // Without an ORDER BY the position of a row means nothing; a ticked id has to be matched
        // through ID_CONTACT.
        tasks.setSql(QStringLiteral("SELECT t.ID_CONTACT, c.COMPANY_NAME AS company_name FROM LIST_CONTACT_COMPANY t "
                                    "JOIN COMPANY c ON c.ID_COMPANY = t.ID_COMPANY"));
        tasks.open();
        auto w = picker(1);
        w->Set("ContactId", 1).Set("ApplyToChecked", 1).SetObject("CallerDataSet", &tasks);
        w->Set("CheckedTaskIds", QVariantList{1, 3});
        pick(*w)->ui->CheckBox_check_contact->hide();
        w->Window()->show();
        QVERIFY(pick(*w)->ui->CheckBox_check_contact->isVisible());
        pick(*w)->ui->CheckBox_check_contact->setChecked(true);
        focusUser(pick(*w), Member);
        pick(*w)->ui->cxButton2->click();
        // Joined into one text, so that a failure prints what the window said.
        QCOMPARE(script.texts().join(QLatin1Char('|')), QString());
        // Task 2 was not ticked and keeps user 50.
        QCOMPARE(text("SELECT string_agg(ID_MANAGER::text, ',' ORDER BY ID_CONTACT) FROM LIST_CONTACT_COMPANY"),
                 "51,50,51");
        // The messages are sorted by their text, so the order of the walk does not matter here.
        QCOMPARE(text("SELECT string_agg(TEXT_MESSAGE, '|' ORDER BY TEXT_MESSAGE) FROM LIST_NOTEPAD_TXT"),
                 QStringLiteral("ВНИМАНИЕ  Вам поручен контакт c клиентом: Альфа|"
                                "ВНИМАНИЕ  Вам поручен контакт c клиентом: Бета"));
    }

    // Mode 1: a task whose message state is refused keeps its user and no message; the
    // hand-over is one transaction
    void pickerTaskStateRefused()
    {
        exec("DELETE FROM LIST_HISTORY_NOTEPAD; DELETE FROM LIST_NOTEPAD_TXT; DELETE FROM LIST_CONTACT_COMPANY;"
             "INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER) VALUES (1, 1, 50)");
        // ReassignTask will change the user and send the message before the state step fails, so
        // there is something to undo.
        m_main.failState = QStringLiteral("нет связи");
        auto w = picker(1);
        // No query and no ticked list here: the single task and its company name come straight
        // from the window's parameters.
        w->Set("ContactId", 1).Set("CompanyName", QStringLiteral("Альфа"));
        w->Window()->show();
        focusUser(pick(*w), Member);
        pick(*w)->ui->cxButton2->click();
        m_main.failState.clear();
        QCOMPARE(text("SELECT ID_MANAGER FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 1"), "50");
        QCOMPARE(text("SELECT count(*) FROM LIST_NOTEPAD_TXT"), "0");
        // This text comes from ReassignTask, which has already told the user; the picker must not
        // add a second message of its own.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Ошибка добавления в историю сообщений нет связи")});
    }

    // Mode 4 puts the user's internal number into the softphone and dials it: the line's
    // own internal number, else the line's user name.
    void pickerCallsUser_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("number");
        QTest::newRow("line user name") << Quoted << "201";
        QTest::newRow("internal number") << Member << "77";
    }
    void pickerCallsUser()
    {
        QFETCH(int, user);
        QFETCH(QString, number);
        // Declared before the picker, so it is destroyed after it and the editor stays valid for
        // as long as the window can use it.
        FixturePhone phone;
        auto w = picker(4);
        w->SetObject("PhoneNumberEdit", phone.Number);
        w->Window()->show();
        focusUser(pick(*w), user);
        pick(*w)->ui->cxButton2->click();
        QCOMPARE(phone.Number->text(), number);
        // Exactly one dial, made after the number was put into the editor; dialling first would
        // have recorded an empty text.
        QCOMPARE(phone.dialled, QStringList{number});
    }

    // Only an administrator of users opens the users windows, whoever calls them.
    void windowsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("list") << "Tfrm_SelectUsers";
        QTest::newRow("card") << "Tfrm_UserDiscript";
        QTest::newRow("new user") << "Tfrm_NewUser";
    }
    void windowsRefused()
    {
        QFETCH(QString, window);
        // The windows are created by name, with no menu or button in between, so the refusal has
        // to come from the window itself.
        testdb::logInAs(DataModule1->ADOConnection1, Member);
        TModalWindow w(window, true);
        w.Window()->show();
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{admin::RefusedWindowText()});
        // The window may close only once the event loop runs again, so the check is repeated for a
        // while and not made just once.
        QTRY_VERIFY(!w.Window()->isVisible());
    }

    void sipLineKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::newRow("line") << "ID[12]  host 201" << 12;
        // Empty brackets are a valid choice of no line and give 0, the value newUserAdded finds
        // stored.
        QTest::newRow("empty") << "ID[]  host" << 0;
        // Without brackets, or with something other than a number inside them, there is no key to
        // read; -1 keeps that apart from the 0 for no line.
        QTest::newRow("no bracket") << "host" << -1;
        QTest::newRow("no number") << "ID[x]  host" << -1;
    }
    void sipLineKey()
    {
        // Inside this method the fetched variable hides the class's text() helper.
        QFETCH(QString, text);
        QFETCH(int, key);
        QCOMPARE(admin::SipLineKeyOf(text), key);
    }
};

// This file declares two Q_OBJECT classes, the softphone and the test class, and both need the moc
// output included below.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
