// The login window: connection strings, stored settings, the settings panel and
// the log-in command against a real PostgreSQL server.
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "StoredPassword.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "secret/SecretBox.h"
#include "ui_Tfrm_ConectWindow.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString UserKey = QStringLiteral("\\SOFTWARE\\Quillary TessoraBASE\\Constant");
const QString MachineKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");
const QString RamKey = QStringLiteral("\\SOFTWARE\\Quillary TessoraRAM");

QString userString(const QString& key, const QString& name)
{
    reg::Registry r(reg::Root::CurrentUser);
    if (!r.keyExists(key))
        return QStringLiteral("<no key>");
    r.openKey(key, false);
    if (!r.valueExists(name))
        return QStringLiteral("<no value>");
    return r.readValue(name).toString();
}

void writeUser(const QString& key, const QVariantMap& values)
{
    reg::Registry r(reg::Root::CurrentUser);
    QVERIFY(r.openKey(key, true));
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.value().typeId() == QMetaType::Int)
            r.writeInteger(it.key(), it.value().toInt());
        else
            r.writeString(it.key(), it.value().toString());
    }
    r.closeKey();
}

QScreen* screenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    qFatal("no screen %s", name);
}

QStringList treeLines(Tfrm_ConectWindow* w)
{
    QStringList out;
    for (int i = 0; i < w->ui->TreeView_HI->topLevelItemCount(); ++i)
        out << w->ui->TreeView_HI->topLevelItem(i)->text(0);
    return out;
}

} // namespace

class TestLoginWindow : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_ConectWindow* w = nullptr;

    // the boxes and session fields of a database log-in to `s`, its password stored protected
    void useDatabaseLogin(const ado::ConnectionSettings& s)
    {
        w->ui->Edit_ServerName->setText(s.host + "," + QString::number(s.port));
        w->ui->Edit_base_name->setText(s.database);
        w->AuthMode = 2;
        w->SqlLogin = s.user;
        w->SqlPasswordStored = ProtectPassword(s.password);
    }

private Q_SLOTS:
    void initTestCase() { testcore::createGlobalDataModule(); }
    void cleanupTestCase() { testcore::deleteGlobalDataModule(); }
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->ADOConnection1->close();
        DataModule1->LoadRam = false;
        w = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = w;
    }
    void cleanup()
    {
        InstallMessageScript(nullptr);
        delete w;
        w = nullptr;
        frm_ConectWindow = nullptr;
    }

    void connectionString_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows") << 1
            << "provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=crm;"
               "Data Source=db1,5433;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
               "Workstation ID=NONE;Use Encryption for Data=False;Tag with column collation when possible=False";
        const QString sql =
            "Provider=SQLOLEDB.1;Password=p@ss;Persist Security Info=True;User ID=crm_user;Initial Catalog=crm;"
            "Data Source=db1,5433;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
            "Workstation ID=NONE;Use Encryption for Data=False;Tag with column collation when possible=False;";
        QTest::newRow("sql login") << 2 << sql;
        QTest::newRow("never stored mode counts as sql login") << 0 << sql;
    }
    void connectionString()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(w->BuildConnectionString(mode, "db1,5433", "crm", "crm_user", "p@ss"), expected);
    }

    // What a show of the window loads from the registry, case by case.
    void loadSettings_data()
    {
        QTest::addColumn<QVariantMap>("user");      // values of the current-user key (absent: no key)
        QTest::addColumn<QVariantMap>("machine");   // values of the machine-wide key (absent: no key)
        QTest::addColumn<bool>("showGoesOn");
        QTest::addColumn<int>("authMode");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("plainPassword");
        QTest::addColumn<QString>("copiedMode");    // TIP_CONECT of the user key afterwards
        QTest::addColumn<QString>("message");       // start of what was said, empty = nothing

        const QVariantMap full{{"SERVER", "srv,5433"}, {"BASE", "crm"}, {"LOGIN", "ivanov"},
                               {"TIP_CONECT", 2}, {"USER_USE", "crm_user"}, {"PAS_USE", "plain-secret"}};
        QTest::newRow("user key") << full << QVariantMap{} << true << 2 << "srv,5433" << "plain-secret"
                                  << "2" << "";
        QVariantMap windowsDefaults = full;
        windowsDefaults["TIP_CONECT"] = 1;
        QTest::newRow("first start, defaults in windows mode")
            << QVariantMap{{"-", "-"}} << windowsDefaults << true << 1 << "srv,5433" << "plain-secret" << "2" << "";
        QVariantMap legacy = full;
        legacy["PAS_USE"] = StoredPasswordMarker + ScramblePassword("old-secret");
        QTest::newRow("first start, legacy password")
            << QVariantMap{{"-", "-"}} << legacy << true << 2 << "srv,5433" << "old-secret" << "2" << "";
        QTest::newRow("no keys at all")
            << QVariantMap{{"-", "-"}} << QVariantMap{{"-", "-"}} << false << 0 << "" << "" << "<no key>"
            << "Не могу получить доступ к ветке в настройках [HKEY_LOCAL_MACHINE";
        QVariantMap broken = full;
        broken.remove("TIP_CONECT");
        QTest::newRow("user key without mode")
            << broken << QVariantMap{} << true << 0 << "srv,5433" << "" << "<no value>"
            << "ВНИМАНИЕ не удается получить доступ к настройкам проверьте права доступа к ветке: "
               "[HKEY_CURRENT_USER";
    }
    void loadSettings()
    {
        QFETCH(QVariantMap, user);
        QFETCH(QVariantMap, machine);
        QFETCH(bool, showGoesOn);
        QFETCH(int, authMode);
        QFETCH(QString, server);
        QFETCH(QString, plainPassword);
        QFETCH(QString, copiedMode);
        QFETCH(QString, message);
        if (!user.contains("-"))
            writeUser(UserKey, user);
        if (!machine.contains("-") && !machine.isEmpty())
            for (auto it = machine.begin(); it != machine.end(); ++it)
                testenv::writeSystemValue(MachineKey, it.key(), it.value());

        QCOMPARE(w->LoadConnectionSettings(), showGoesOn);
        QCOMPARE(w->AuthMode, authMode);
        QCOMPARE(w->ui->Edit_ServerName->text(), server);
        QCOMPARE(userString(UserKey, "TIP_CONECT"), copiedMode);
        if (!plainPassword.isEmpty()) {
            QCOMPARE(RecoverPassword(w->SqlPasswordStored), plainPassword);
            if (!machine.isEmpty() && !machine.contains("-")) {
                // the copy keeps the password only in the protected form
                QVERIFY(IsProtectedForm(w->SqlPasswordStored));
                QCOMPARE(userString(UserKey, "PAS_USE"), w->SqlPasswordStored);
            }
        }
        if (message.isEmpty()) {
            QVERIFY2(script.said.empty(), qPrintable(script.said.empty() ? QString() : script.said[0].text));
        } else {
            QCOMPARE(int(script.said.size()), 1);
            QVERIFY2(script.said[0].text.startsWith(message), qPrintable(script.said[0].text));
        }
    }

    void showSetsRadioButtons()
    {
        QVariantMap values{{"SERVER", "srv"}, {"BASE", "crm"}, {"LOGIN", "ivanov"}, {"TIP_CONECT", 1},
                           {"USER_USE", "u"}, {"PAS_USE", "p"}};
        writeUser(UserKey, values);
        w->DbAdminPrivilege = true;
        w->FormShow();
        QVERIFY(!w->DbAdminPrivilege);
        QVERIFY(w->ui->suiRadioButton1->isChecked());
        QVERIFY(w->ui->suiEdit_user_use->isHidden());
        QCOMPARE(w->ui->Edit1->text(), QStringLiteral("ivanov"));
        QCOMPARE(w->ui->suiEdit_pas_use->text(), QStringLiteral("p"));

        // no keys at all: the radio buttons stay unset
        testenv::isolateConfig();
        auto* fresh = new Tfrm_ConectWindow(nullptr);
        fresh->FormShow();
        QVERIFY(!fresh->ui->suiRadioButton1->isChecked());
        QVERIFY(!fresh->ui->suiRadioButton2->isChecked());
        delete fresh;
    }

    void memoryMode_data()
    {
        QTest::addColumn<int>("stored");   // -2 no key, -1 key without value, else LOAD_RAM
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("new machine") << -2 << true << false << "0";
        QTest::newRow("value missing keeps the mode") << -1 << true << true << "<no value>";
        QTest::newRow("on") << 1 << false << true << "1";
        QTest::newRow("off") << 0 << true << false << "0";
    }
    void memoryMode()
    {
        QFETCH(int, stored);
        QFETCH(bool, before);
        QFETCH(bool, after);
        QFETCH(QString, storedAfter);
        writeUser(UserKey, {{"SERVER", "s"}, {"TIP_CONECT", 2}});
        if (stored == -1)
            writeUser(RamKey, {});
        else if (stored >= 0)
            writeUser(RamKey, {{"LOAD_RAM", stored}});
        DataModule1->LoadRam = before;
        w->LoadConnectionSettings();
        QCOMPARE(DataModule1->LoadRam, after);
        QCOMPARE(userString(RamKey, "LOAD_RAM"), storedAfter);
    }

    void applyPanel()
    {
        const QString stored = ProtectPassword("kept-secret");
        writeUser(UserKey, {{"SERVER", "srv"}, {"BASE", "crm"}, {"LOGIN", "ivanov"}, {"TIP_CONECT", 2},
                            {"USER_USE", "crm_user"}, {"PAS_USE", stored}});
        w->FormShow();
        w->CheckBox_setingsClick();
        QVERIFY(!w->ui->GroupBox2->isHidden());

        // untouched password box: the stored password stays
        w->ui->Edit_ServerName->setText("other,5434");
        w->ui->Edit1->setText("typed-login");
        w->Button_applyClick();
        QVERIFY(w->ui->GroupBox2->isHidden());
        QCOMPARE(w->SqlPasswordStored, stored);
        QCOMPARE(userString(UserKey, "PAS_USE"), stored);
        QCOMPARE(userString(UserKey, "SERVER"), QStringLiteral("other,5434"));
        QCOMPARE(userString(UserKey, "LOGIN"), QStringLiteral("ivanov"));   // never written by apply

        // a new password typed: stored protected
        w->ui->suiEdit_pas_use->setText("new-secret");
        w->Button_applyClick();
        QVERIFY(IsProtectedForm(w->SqlPasswordStored));
        QCOMPARE(RecoverPassword(userString(UserKey, "PAS_USE")), QStringLiteral("new-secret"));

        // a password typed with the stored forms' prefixes is a password like any other
        for (const QString& typed : {QStringLiteral("XXXsecret"), QStringLiteral("TDP1:secret"),
                                     QStringLiteral("TDP1:") + QString::fromLatin1(QByteArray("abc").toBase64())}) {
            w->ui->suiEdit_pas_use->setText(typed);
            w->Button_applyClick();
            QVERIFY(IsProtectedForm(w->SqlPasswordStored));
            QCOMPARE(RecoverPassword(w->SqlPasswordStored), typed);
            QCOMPARE(RecoverPassword(userString(UserKey, "PAS_USE")), typed);
            // applied again untouched, it stays that password
            w->Button_applyClick();
            QCOMPARE(RecoverPassword(w->SqlPasswordStored), typed);
        }

        // windows mode keeps the stored login and password
        const QString before = userString(UserKey, "PAS_USE");
        w->ui->suiRadioButton1->setChecked(true);
        w->ui->suiEdit_user_use->setText("ignored");
        w->ui->suiEdit_pas_use->setText("ignored");
        w->Button_applyClick();
        QCOMPARE(w->AuthMode, 1);
        QCOMPARE(userString(UserKey, "TIP_CONECT"), QStringLiteral("1"));
        QCOMPARE(userString(UserKey, "USER_USE"), QStringLiteral("crm_user"));
        QCOMPARE(userString(UserKey, "PAS_USE"), before);
    }

    void logInFailures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("wrongPassword");
        const ado::ConnectionSettings s = testdb::programSettings();
        const QString good = s.host + "," + QString::number(s.port);
        QTest::newRow("wrong password") << good << s.database << true;
        QTest::newRow("wrong database") << good << "no_such_database" << false;
        QTest::newRow("unreachable server") << "127.0.0.1,1" << s.database << false;
        // a ';' in a box stays part of the value: it cannot name another database
        QTest::newRow("settings smuggled into the server box")
            << s.host + ";Initial Catalog=postgres" << "no_such_database" << false;
    }
    void logInFailures()
    {
        QFETCH(QString, server);
        QFETCH(QString, base);
        QFETCH(bool, wrongPassword);
        const ado::ConnectionSettings s = testdb::programSettings();
        w->ui->Edit_ServerName->setText(server);
        w->ui->Edit_base_name->setText(base);
        w->AuthMode = 2;
        w->SqlLogin = s.user;
        w->SqlPasswordStored = ProtectPassword(wrongPassword ? "wrong" : s.password);
        // on a screen that holds the window with its settings
        w->move(screenNamed("wide")->availableGeometry().topLeft());
        w->ToolButton1Click();
        QVERIFY(!DataModule1->ADOConnection1->connected());
        const QStringList lines = treeLines(w);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("ОШИБКА АВТОРИЗАЦИЯ НА PostgreSQL  "));
        QVERIFY(!lines[1].isEmpty());
        QVERIFY(!w->ui->GroupBox2->isHidden());   // the panel opened
        QCOMPARE(w->width(), 1230);
        QVERIFY(!w->Timer1->isActive());

        // with the panel already open, a second failure closes it
        w->ToolButton1Click();
        QVERIFY(w->ui->GroupBox2->isHidden());
        QCOMPARE(w->width(), 805);
    }

    void logIn()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        // the installation left a plain password: it is used and kept protected from now on
        w->ui->Edit_ServerName->setText(s.host + "," + QString::number(s.port));
        w->ui->Edit_base_name->setText(s.database);
        w->AuthMode = 0;
        w->SqlLogin = s.user;
        w->SqlPasswordStored = s.password;
        // what is typed in the panel without "Принять настройки" does not count
        w->ui->suiEdit_user_use->setText("nobody");
        w->ui->suiEdit_pas_use->setText("nothing");
        int connects = 0;
        DataModule1->ADOConnection1->AfterConnect = [&] { ++connects; };

        QTest::keyClick(w->ui->Edit1, Qt::Key_Return);   // Enter in the login box does nothing
        QVERIFY(!DataModule1->ADOConnection1->connected());
        QTest::keyClick(w->ui->Edit2, Qt::Key_Return);   // Enter in the password box logs in
        QVERIFY2(DataModule1->ADOConnection1->connected(), qPrintable(treeLines(w).join("\n")));
        QCOMPARE(connects, 1);
        QVERIFY(IsProtectedForm(w->SqlPasswordStored));
        QCOMPARE(RecoverPassword(w->SqlPasswordStored), s.password);
        QCOMPARE(w->DatabaseName, s.database);
        QVERIFY(w->ConnectionString.startsWith("Provider=SQLOLEDB.1;Password="));
        QVERIFY(!w->ConnectionString.contains(s.password));
        QVERIFY(w->ui->GroupBox2->isHidden());

        // a second log-in closes the open connection first, with Reconnecting set
        bool sawReconnecting = false;
        DataModule1->ADOConnection1->BeforeDisconnect = [&] { sawReconnecting = w->Reconnecting; };
        w->ToolButton1Click();
        QVERIFY(sawReconnecting);
        QVERIFY(!w->Reconnecting);
        QCOMPARE(connects, 2);

        // the hidden user list puts the chosen user's login into the login box
        testdb::execAsOwner(s.database, "INSERT INTO MANAGERS (MANAGER_NAME, LOGIN, ENABLED) "
                                        "VALUES ('Иванов Иван', 'ivanov', 'True')");
        w->ui->ComboBox_SelectUsers->setCurrentText(QStringLiteral("Иванов Иван"));
        QCOMPARE(w->ui->Edit1->text(), QStringLiteral("ivanov"));

        DataModule1->ADOConnection1->AfterConnect = [] {};
        DataModule1->ADOConnection1->BeforeDisconnect = [] {};
        DataModule1->ADOConnection1->close();
        w->ui->ComboBox_SelectUsers->setCurrentText(QStringLiteral("Петров"));
        QCOMPARE(w->ui->ComboBox_SelectUsers->currentText(), QStringLiteral("* в случае не опознания *"));
    }

    // Return pressed again while a log-in runs (its set-up shows a message) starts no
    // second log-in.
    void returnDuringLogInStartsNoOther()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        useDatabaseLogin(s);
        int connects = 0, disconnects = 0;
        DataModule1->ADOConnection1->AfterConnect = [&] {
            ++connects;
            QTest::keyClick(w->ui->Edit2, Qt::Key_Return);
            w->ToolButton1Click();
        };
        DataModule1->ADOConnection1->BeforeDisconnect = [&] { ++disconnects; };
        QTest::keyClick(w->ui->Edit2, Qt::Key_Return);
        QCOMPARE(connects, 1);
        QCOMPARE(disconnects, 0);
        QVERIFY(DataModule1->ADOConnection1->connected());
        DataModule1->ADOConnection1->AfterConnect = [] {};
        DataModule1->ADOConnection1->BeforeDisconnect = [] {};
        DataModule1->ADOConnection1->close();
        // once it has ended, Return logs in again
        QTest::keyClick(w->ui->Edit2, Qt::Key_Return);
        QVERIFY(DataModule1->ADOConnection1->connected());
        DataModule1->ADOConnection1->close();
    }

    // The connection's encryption comes from the stored settings: a mode the test
    // server cannot meet makes the log-in fail there; none stored connects (prefer).
    void storedSslModeIsUsed()
    {
        const ado::ConnectionSettings s = testdb::programSettings();
        for (const QString& mode : {QStringLiteral("require"), QString()}) {
            writeUser(UserKey, {{"SERVER", s.host + "," + QString::number(s.port)}, {"BASE", s.database},
                                {"TIP_CONECT", 2}, {"USER_USE", s.user}, {"PAS_USE", ProtectPassword(s.password)},
                                {"SSLMODE", mode}});
            w->FormShow();
            QCOMPARE(w->SslMode, mode);
            w->ToolButton1Click();
            QCOMPARE(DataModule1->ADOConnection1->connected(), mode.isEmpty());
            if (!mode.isEmpty())
                QVERIFY2(treeLines(w).value(1).contains(QStringLiteral("SSL")), qPrintable(treeLines(w).join('\n')));
            DataModule1->ADOConnection1->close();
        }
    }

    // A key file that others may read is refused at log-in, with what to do about it;
    // the server is not reached.
    void keyFileReadableByOthers()
    {
        const ado::ConnectionSettings s = testdb::programSettings();
        useDatabaseLogin(s);
        QVERIFY(QFile::setPermissions(secret::keyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ReadOther));
        int connects = 0;
        DataModule1->ADOConnection1->BeforeConnect = [&] { ++connects; };
        w->ToolButton1Click();
        DataModule1->ADOConnection1->BeforeConnect = nullptr;
        QCOMPARE(connects, 0);
        QVERIFY(!DataModule1->ADOConnection1->connected());
        const QStringList lines = treeLines(w);
        QCOMPARE(lines.value(0), QStringLiteral("ОШИБКА АВТОРИЗАЦИЯ НА PostgreSQL  "));
        QVERIFY2(lines.value(1).contains(QStringLiteral("chmod 600")), qPrintable(lines.value(1)));
        QVERIFY(!w->ui->GroupBox2->isHidden());
        testenv::grabTo(w, QStringLiteral("login_key_file_refused.png"));
    }

    // Windows mode: the operating-system user over the local socket (peer authentication)
    void logInAsOperatingSystemUser()
    {
        const ado::ConnectionSettings s = testdb::freshDatabase();
        const QString socket = qEnvironmentVariable("TAVRIN_TEST_PGSOCKET");
        QVERIFY2(!socket.isEmpty(), "the test command names the server's socket folder");
        const passwd* pw = getpwuid(geteuid());
        QVERIFY(pw);
        const QString osUser = QString::fromLocal8Bit(pw->pw_name);
        // a login of the operating system's account, with the program's rights
        testdb::execAsSuperuser(s.database, QStringLiteral(
            "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
            "CREATE ROLE \"%1\" LOGIN; END IF; END $$; GRANT tavrindesk_program TO \"%1\"").arg(osUser));
        w->ui->Edit_ServerName->setText(socket + "," + QString::number(s.port));
        w->ui->Edit_base_name->setText(s.database);
        w->AuthMode = 1;
        w->SqlLogin = s.user;                       // not used in this mode
        w->SqlPasswordStored = ProtectPassword("not used");
        w->ToolButton1Click();
        QVERIFY2(DataModule1->ADOConnection1->connected(), qPrintable(treeLines(w).join("\n")));
        QCOMPARE(DataModule1->ADOConnection1->serverUser(), osUser);
        QVERIFY(w->ConnectionString.startsWith("provider=SQLOLEDB.1;Integrated Security=SSPI;"));
        DataModule1->ADOConnection1->close();
    }

    void progressTimerClosesWindow()
    {
        w->show();
        QSignalSpy accepted(w, &QDialog::accepted);
        w->Timer1->start();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 5000);
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(w->ui->ProgressBar1->value(), 100);
        // the bar is never reset: a second log-in closes the window at the first tick
        w->show();
        w->Timer1->start();
        QTest::qWait(30);
        QCOMPARE(accepted.count(), 2);
    }

    // A settings folder that cannot be written: the first-run copy says so, and the
    // apply command's failure reaches the exception box with the panel still open.
    void unwritableSettingsFolder()
    {
        for (auto [name, value] : {std::pair<const char*, QVariant>{"SERVER", "srv"}, {"BASE", "crm"},
                                   {"LOGIN", "ivanov"}, {"TIP_CONECT", 2}, {"USER_USE", "u"}, {"PAS_USE", "p"}})
            testenv::writeSystemValue(MachineKey, name, value);
        QFile blocker(QDir(testenv::userConfigDir()).filePath("TavrinDesk"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        w->show();
        QCOMPARE(script.texts(TMessageScript::Info),
                 QStringList{"ВНИМАНИЕ не удается скопировать реквизиты подключения по умолчанию в новую ветку "
                             "настроек : [HKEY_CURRENT_USER\\Software\\Quillary TessoraBASE\\Constant] "
                             "укажите реквизиты подключений в ручную"});
        QCOMPARE(w->ui->Edit_ServerName->text(), QStringLiteral("srv"));   // what was read stays

        w->CheckBox_setingsClick();
        w->ui->Edit_ServerName->setText("other");
        QTest::mouseClick(w->ui->Label3, Qt::LeftButton);
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);            // the exception box
        QVERIFY(!w->ui->GroupBox2->isHidden());
    }

    // The widths of the window with the settings closed and open, on a wide screen and
    // on a small one, after the toggle and after a failed connection: never past the
    // screen's available area, moved left rather than cut.
    void geometryOnScreens_data()
    {
        QTest::addColumn<int>("screen");      // 0: "wide", 1600 x 1000 at x 0; 1: "small", 1024 x 768 at x 1600
        QTest::addColumn<bool>("byFailure");  // the panel opened by a failed connection
        QTest::addColumn<int>("openWidth");
        QTest::newRow("1600 x 1000, toggle") << 0 << false << 1230;
        QTest::newRow("1600 x 1000, failed connection") << 0 << true << 1230;
        QTest::newRow("1024 x 768, toggle") << 1 << false << 1024;
        QTest::newRow("1024 x 768, failed connection") << 1 << true << 1024;
    }
    void geometryOnScreens()
    {
        QFETCH(int, screen);
        QFETCH(bool, byFailure);
        QFETCH(int, openWidth);
        const QRect area = screenNamed(screen == 0 ? "wide" : "small")->availableGeometry();
        QCOMPARE(area.width(), screen == 0 ? 1600 : 1024);
        writeUser(UserKey, {{"SERVER", "127.0.0.1,1"}, {"BASE", "crm"}, {"TIP_CONECT", 2}, {"USER_USE", "u"},
                            {"PAS_USE", ProtectPassword("p")}});
        // the window stands in the middle of its screen, as it starts
        w->move(area.center() - QPoint(805 / 2, w->height() / 2));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->width(), 805);
        QVERIFY(area.contains(w->frameGeometry()));
        const int closedLeft = w->x();

        if (byFailure)
            w->ToolButton1Click();   // the server does not answer: the panel opens
        else
            QTest::mouseClick(w->ui->Image_set_right, Qt::LeftButton);
        QVERIFY(!w->ui->GroupBox2->isHidden());
        // the window's frame counts against the screen too
        const int frame = w->frameGeometry().width() - w->width();
        QCOMPARE(w->width(), std::min(openWidth, area.width() - frame));
        QVERIFY2(area.contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
        QVERIFY(w->x() <= closedLeft);   // moved left, not cut at the right edge
        QCOMPARE(w->ui->GroupBox2->width(), 408);
        if (screen == 1)
            testenv::grabTo(w, byFailure ? "login_window_1024_failed.png" : "login_window_1024.png");

        // closed again: the width of the Part, still inside
        w->CheckBox_setingsClick();
        QCOMPARE(w->width(), 805);
        QVERIFY(area.contains(w->frameGeometry()));
    }

    // The controls that act on a click are buttons: Tab reaches them, Space presses them,
    // screen readers read their captions. The caption of the settings toggle follows it.
    void controlsAreButtons()
    {
        writeUser(UserKey, {{"SERVER", "127.0.0.1,1"}, {"BASE", "crm"}, {"TIP_CONECT", 2}, {"USER_USE", "u"},
                            {"PAS_USE", ProtectPassword("p")}});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        const QList<QPair<QWidget*, QString>> buttons = {
            {w->ui->ButtonLogIn, QStringLiteral("Войти")},
            {w->ui->box_menu_set_right, QStringLiteral("Показать настройки авторизации")},
            {w->ui->box_menu_set_left, QStringLiteral("Скрыть настройки авторизации")},
            {w->ui->cxGroupBox3, QStringLiteral("Принять настройки")},
        };
        for (const auto& [widget, caption] : buttons) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            QVERIFY2(button, qPrintable(widget->objectName()));
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            QCOMPARE(button->text(), caption);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QCOMPARE(a->text(QAccessible::Name), caption);
        }
        // no label of the window acts on a click any more
        for (QLabel* label : w->findChildren<QLabel*>())
            QVERIFY2(label->cursor().shape() != Qt::PointingHandCursor || qobject_cast<QAbstractButton*>(label->parent()),
                     qPrintable(label->objectName()));

        // Tab from the password to the log-in button, then to the toggle
        w->ui->Edit2->setFocus();
        QTest::keyClick(w->ui->Edit2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->ui->ButtonLogIn);
        QTest::keyClick(w->ui->ButtonLogIn, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->ui->box_menu_set_right);
        // Space opens the settings; the toggle now reads as what it does, and keeps the focus
        QTest::keyClick(w->ui->box_menu_set_right, Qt::Key_Space);
        QVERIFY(!w->ui->GroupBox2->isHidden());
        QVERIFY(w->ui->box_menu_set_right->isHidden());
        QVERIFY(w->ui->box_menu_set_left->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->ui->box_menu_set_left);
        QTest::keyClick(w->ui->box_menu_set_left, Qt::Key_Space);
        QVERIFY(w->ui->GroupBox2->isHidden());
        QCOMPARE(w->ui->cxLabel6->text(), QStringLiteral("Показать настройки авторизации"));
        QVERIFY(w->ui->cxLabel6->isVisible());
        // Space on "Войти" logs in (here the server does not answer)
        QTest::keyClick(w->ui->ButtonLogIn, Qt::Key_Space);
        QCOMPARE(treeLines(w).value(0), QStringLiteral("ОШИБКА АВТОРИЗАЦИЯ НА PostgreSQL  "));
        // a click on the caption inside the button is the button's click
        w->ClearProgress();
        QTest::mouseClick(w->ui->Label2, Qt::LeftButton);
        QCOMPARE(treeLines(w).value(0), QStringLiteral("ОШИБКА АВТОРИЗАЦИЯ НА PostgreSQL  "));
    }

    void grabWithPanel()
    {
        writeUser(UserKey, {{"SERVER", "127.0.0.1,5432"}, {"BASE", "tavrindesk"}, {"LOGIN", "admin"},
                            {"TIP_CONECT", 2}, {"USER_USE", "tavrindesk_app"}, {"PAS_USE", ProtectPassword("x")}});
        w->show();
        w->CheckBox_setingsClick();
        QTest::qWait(20);
        testenv::grabTo(w, "login_window.png");
    }
};

int main(int argc, char** argv)
{
    // two screens side by side: "wide", 1600 x 1000, and "small", 1024 x 768
    testenv::useOffscreenScreens({{"wide", 0, 0, 1600, 1000}, {"small", 1600, 0, 1024, 768}});
    TApplication app(argc, argv);
    TestLoginWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_loginwindow.moc"
