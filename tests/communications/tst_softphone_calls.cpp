// The softphone's calls over a real PostgreSQL, offscreen, as the program's login: the
// caller's address taken apart, the number matched to a counterparty through the index of
// the phones' keys, the button rules, the number history, the incoming-calls list and the
// transfer prompt; and calls against a second phone and SIPp: the call log's row, a busy
// callee, a missed call, "Не беспокоить", automatic recording, tones, hold and transfer.
#include "DataModuleTestBase.h"
#include "FixtureWindows.h"
#include "SipPhone.h"
#include "SipTestSupport.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_GetPhoneNumber.h"
#include "Tfrm_ListIncomingCalls.h"
#include "Tfrm_SoftPhone.h"
#include "UsersAdministration.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_GetPhoneNumber.h"
#include "ui_Tfrm_ListIncomingCalls.h"
#include "ui_Tfrm_SoftPhone.h"
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace softphone;

namespace {
// The id of the MANAGERS row that initTestCase inserts. The SQL there spells 60 out as a literal,
// as does the check in idleWindow, so a change here has to be made in those places too.
constexpr int User = 60;
const QString Codecs = QStringLiteral("G.711 mu-law|G.711 a-law|RFC4733 DTMF tones");
} // namespace

// The login window, the incoming-calls list and the database rows are made once and shared by the
// tests, while each test builds its own softphone through newPhone or runningPhone. The softphone
// reaches the shared windows through the program's global pointers, so these are set in
// initTestCase before the first phone exists. Tests without a call drive the window's methods
// directly. The call tests need runningPhone, which also opens a SIP port, and they wait on the
// other phone's event log or on the line's state.
class TestSoftPhoneCalls : public DataModuleTestBase {
    Q_OBJECT
    Tfrm_ConectWindow* m_login = nullptr;
    // One list serves the whole run, so a test that counts its rows or looks at them by index
    // clears it first.
    Tfrm_ListIncomingCalls* m_incoming = nullptr;
    // Both directories are temporary and are deleted with the test object: this one takes the
    // program's data files, m_records the recordings.
    QTemporaryDir m_data;
    QTemporaryDir m_records;

    // Finds the label by its object name, so i has to be a panel that exists: findChild gives null
    // for an unknown name. The tests read the status text from panel 1 and the end code from panel
    // 3.
    static QString panel(Tfrm_SoftPhone* p, int i)
    {
        return p->findChild<QLabel*>(QStringLiteral("FStatusBarPanel%1").arg(i))->text();
    }
    // Lines count from 1. The line's item must already exist, which means CAbtoPhone1Registered
    // has run.
    static QString state(Tfrm_SoftPhone* p, int line) { return p->GetLineItem(line)->text(ColState); }
    // Tests take this count before a call and compare with before or before + 1, so rows already
    // in the log do not matter.
    int calls() { return scalar(QStringLiteral("SELECT count(*) FROM LIST_LOG_CALL")).toInt(); }
    // the first row of a SELECT, as the program reads it
    static QVariantList firstRow(const QString& sql)
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(sql);
        q.open();
        QVariantList out;
        // With no row the loop does not start and the list stays empty. The tests then read it
        // with value(i), which gives an invalid QVariant past the end, so a missing row fails a
        // comparison and does not crash.
        for (int i = 0; !q.isEmpty() && i < q.fieldCount(); ++i)
            out << q.field(i).value();
        return out;
    }
    // Builds a window without starting its SIP side, which is enough for the matching, button and
    // list tests. The caller owns the window; the global frm_SoftPhone only points at the one
    // built last.
    std::unique_ptr<Tfrm_SoftPhone> newPhone()
    {
        auto p = std::make_unique<Tfrm_SoftPhone>();
        // Set before anyone can call Initialize(), so the phone does not depend on a sound device.
        p->CAbtoPhone1->SetNullAudio(true);
        frm_SoftPhone = p.get();
        return p;
    }
    // a window whose phone runs on its own port, its lines built as registration builds
    // them, its settings row read with the domain given
    std::unique_ptr<Tfrm_SoftPhone> runningPhone(const QString& domain, int* port = nullptr)
    {
        // Has to come before ADOQuery_SELECT_LINE is opened below, because the window takes the
        // domain of a bare number from that row. Row 1 is the channel of User.
        exec(QStringLiteral("UPDATE LIST_SIP_CHANEL SET SIP_DOMAIN = '%1' WHERE ID_LIST_SIP_CHANEL = 1").arg(domain));
        auto p = newPhone();
        // A fresh port for each window lets the softphone and the test phones run on one machine
        // side by side. It is passed out through port for the tests in which the other phone must
        // call this one.
        const int listen = siptest::freeUdpPort();
        if (port)
            *port = listen;
        // The port, user and codec order are written into the configuration first, since
        // Initialize() starts the phone with them.
        p->CAbtoPhone1->Config().ListenPort = listen;
        p->CAbtoPhone1->Config().RegUser = QStringLiteral("softphone");
        p->CAbtoPhone1->Config().SetCodecOrder(Codecs);
        // A null result means that the phone did not start or its lines did not appear; callers
        // check it with QVERIFY before using the window.
        if (!p->CAbtoPhone1->Initialize())
            return nullptr;
        p->ADOQuery_SELECT_LINE->paramByName(QStringLiteral("ID_MANAGER")).setValue(User);
        p->ADOQuery_SELECT_LINE->open();
        p->CAbtoPhone1Registered(QStringLiteral("Registration success"));
        if (!QTest::qWaitFor([&] { return p->CurrentLine == 1; }, 5000))
            return nullptr;
        return p;
    }
    // Takes the field after the last "|" of the newest incoming-call entry, so an entry ending in
    // "|2" gives 2. The log must hold at least one such entry, as constLast() needs a non-empty
    // list; callers wait for it first.
    static int lastIncomingLine(const siptest::EventLog& log)
    {
        const QString last = log.lines.filter(QStringLiteral("OnIncomingCall|")).constLast();
        return last.section(QLatin1Char('|'), -1).toInt();
    }
    // Waits until the log holds more incoming calls than before, then answers the newest. Pass 0
    // for a phone that has had no call yet. It returns once the answer is given, not when the call
    // is connected, so callers still wait for "разговор".
    static bool answer(siptest::TestPhone& b, int before)
    {
        if (!QTest::qWaitFor([&] { return b.log->count(QStringLiteral("OnIncomingCall|")) > before; }, 10000))
            return false;
        // AnswerCall() takes no line number and works on the current line, so the ringing line is
        // selected first.
        b.phone->SetCurrentLine(lastIncomingLine(*b.log));
        b.phone->AnswerCall();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any window is created, so that files the program keeps under its data
        // directory go to the temporary one and not into the user's home.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        openDatabase([] {
            communications::InstallCommunicationWindows();
            admin::InstallUsersAdministration();
        });
        // Each row serves a case. The channels have an inside number that is NULL, blank or 555,
        // for transferToResponsible. Counterparties 101 and 102 share one number in two spellings,
        // and 103 has a three-digit extension. The phone of 104 belongs to a contact person. 105
        // has no responsible user and shares its number with a contact of 106. Rows are inserted
        // before the ones that refer to their ids, so keep the order when adding to them.
        exec(QStringLiteral(
                 "INSERT INTO GROUPS (ID_GROUP, DISCRIPT_GROUP1) VALUES (1, 'Администраторы');"
                 "SELECT dbo.ADD_MISSING_GROUP_RIGHTS(1);"
                 "INSERT INTO LIST_SIP_CHANEL (ID_LIST_SIP_CHANEL, NAME_SIP_CHANEL, SIP_DOMAIN, SIP_USERNAME, SIP_LOGIN, "
                 "INSIDE_NUMBER) VALUES (1, 'Офис', 'sip.local', '201', '201', NULL), (2, 'Склад', 'sip.local', '202', "
                 "'202', '  '), (3, 'Директор', 'sip.local', '203', '203', '555');"
                 "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ID_GROUP, ENABLED, HIDDEN_MODULES, ID_LIST_SIP_CHANEL, "
                 "SHOW_PHONE_PANEL) VALUES (60, 'Связист', 1, 'True', 0, 1, 'False'), (61, 'Кладовщик', 1, 'True', 0, 2, "
                 "'False'), (62, 'Директор', 1, 'True', 0, 3, 'False');"
                 "SELECT INSERT_INITIAL_SIP_PHONE_CONFIG(60);"
                 "UPDATE LIST_SIP_PHONE_CONFIG SET SIP_AUDIO_RECORD_FOLDER = '%1' WHERE ID_SIP_MANAGER = 60;"
                 "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (101, 'Ромашка', 61), "
                 "(102, 'Лютик', 62), (103, 'Василёк', 60), (104, 'Пион', 60), (105, 'Астра', NULL), (106, 'Мак', 60);"
                 "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES "
                 "(201, 104, 'Иванов Иван'), (202, 106, 'Петров Пётр');"
                 "INSERT INTO LIST_TELEPHONES (ID_COMPANY, ID_CONTACT_MAN, TELEPHONE) VALUES "
                 "(101, NULL, '+7 (495) 123-45-67'), (102, NULL, '4951234567'), (103, NULL, '123'), "
                 "(104, 201, '8 916 555-44-33'), (104, NULL, '+7 812 000-00-01'), (105, NULL, '+7 903 777-88-99'), "
                 "(106, 202, '8(903)7778899')")
                 .arg(m_records.path()));
        // Created without a parent, so cleanupTestCase deletes both windows by hand.
        m_login = new Tfrm_ConectWindow(nullptr);
        frm_ConectWindow = m_login;
        m_incoming = new Tfrm_ListIncomingCalls(nullptr);
        frm_ListIncomingCalls = m_incoming;
    }
    void cleanupTestCase()
    {
        // Both windows go before closeDatabase(), while the connection is still open.
        delete m_incoming;
        frm_ConectWindow = nullptr;
        delete m_login;
        closeDatabase();
    }
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts with the same user and settings.
    void init()
    {
        beginTest();
        testdb::logInAs(DataModule1->ADOConnection1, User);
        m_login->CurrentUserId = User;
        m_login->CurrentUserName = QStringLiteral("Связист");
        // buttonRules, incomingCalls and idleWindow switch automatic recording on in the shared
        // login window; this puts it back for the next test.
        m_login->SaveAllCalls = false;
    }
    void cleanup()
    {
        // Runs after a failed test as well, so the dialog watches set in transfers do not reach
        // into the next one.
        testwin::reset();
        endTest();
    }

    // ---- the caller's address ----

    void callerAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caller");
        // The name and user part come out in lower case, while the host, port and tag are dropped.
        // "ivan" differs from "ivan petrov", so the caller text shows both, with the user part in
        // brackets.
        QTest::newRow("quoted name, another user part")
            << "\"Ivan Petrov\" <sip:IVAN@10.0.0.1:5060>;tag=1" << true << "ivan petrov" << "(ivan) ivan petrov";
        // When the name and the user part agree, the caller text holds the value once, without
        // brackets.
        QTest::newRow("quoted name equal to the user part") << "\"201\" <sip:201@pbx>" << true << "201" << "201";
        QTest::newRow("no quotes") << "sip:84951234567@pbx.local" << true << "84951234567" << "84951234567";
        // The name ends where " via " begins; what is left equals the user part, so again no
        // brackets appear.
        QTest::newRow("a via after the name")
            << "84951234567 via trunk <sip:84951234567@pbx>" << true << "84951234567" << "84951234567";
        // Without "@" no user part is found. A quoted name is still enough for success and also
        // serves as the caller text; in the next row there is no name either, and parsing fails.
        QTest::newRow("no @: the name only") << "\"Офис\" <sip:office>" << true << "офис" << "офис";
        QTest::newRow("no @, no name") << "sip:office" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
        QTest::newRow("garbled") << "@@@" << false << "" << "";
        // The user part is what stands between the first ":" and the "@". Here the first colon is
        // inside the name, so the part is c" <sip:77 and it lands in the brackets. recordingPath
        // below uses the same kind of text as a file name.
        QTest::newRow("a name with a backslash and a colon")
            << "\"a\\b:c\" <sip:77@pbx>" << true << "a\\b:c" << "(c\" <sip:77) a\\b:c";
    }
    void callerAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, parsed);
        QFETCH(QString, name);
        QFETCH(QString, caller);
        // Both start empty, so the rows that fail to parse also check that nothing was put into
        // them.
        QString n, c;
        QCOMPARE(Tfrm_SoftPhone::ParseCallerAddress(address, n, c), parsed);
        QCOMPARE(n, name);
        QCOMPARE(c, caller);
    }

    // the recording's name holds no character a file name may not, and no way up
    void recordingPath()
    {
        QString folder, file;
        // Single-digit values, to show the padding: 5 March 2026, 09:07:02 gives the folder
        // 20260305, DAT_050326 and TIME_090702. The folder is written year first, the file name
        // day first with a two-digit year.
        const QDateTime at(QDate(2026, 3, 5), QTime(9, 7, 2));
        // A base folder that does not exist gives false. Callers must look at the result before
        // using folder and file.
        QVERIFY(!Tfrm_SoftPhone::RecordingPath(m_records.filePath(QStringLiteral("absent")), QString(), QStringLiteral("1"),
                                               at, folder, file));
        QVERIFY(Tfrm_SoftPhone::RecordingPath(m_records.path(), QString(), QStringLiteral("(c\" <sip:77) a\\b/../x*?<>|"),
                                              at, folder, file));
        QCOMPARE(folder, QDir(m_records.path()).filePath(QStringLiteral("20260305")));
        // The day folder was not there before: RecordingPath creates it under the base folder.
        QVERIFY(QDir(folder).exists());
        // Replacement goes one character for one underscore: "/../" becomes four, and "*?<>|"
        // becomes five, followed by the one that belongs to "_DAT". Brackets and blanks stay. An
        // empty counterparty id is written as 0.
        QCOMPARE(file, QStringLiteral("ID_0_TEL_(c_ _sip_77) a_b____x______DAT_050326_TIME_090702.wav"));
        QVERIFY(Tfrm_SoftPhone::RecordingPath(m_records.path(), QStringLiteral("101"), QStringLiteral("84951234567"), at,
                                              folder, file));
        QCOMPARE(file, QStringLiteral("ID_101_TEL_84951234567_DAT_050326_TIME_090702.wav"));
    }

    // ---- the counterparty of a number ----

    void numberMatch_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("contact");
        // This and the next two rows are spellings of one number: +7, 8 and no prefix have to lead
        // to the same key. A preferred id of -1 stands for no preference.
        QTest::newRow("+7 and brackets") << "+7 (495) 123-45-67" << -1 << "Ромашка" << "";
        QTest::newRow("8 and blanks") << "8 495 1234567" << -1 << "Ромашка" << "";
        QTest::newRow("ten digits") << "4951234567" << -1 << "Ромашка" << "";
        // 4951234567 belongs to both 101 and 102. Without a preference the match gives 101; naming
        // 102 turns it to "Лютик". An id that owns no such number, 999 in the next row, changes
        // nothing.
        QTest::newRow("shared number: the preferred one") << "4951234567" << 102 << "Лютик" << "";
        QTest::newRow("preferred id not among them") << "4951234567" << 999 << "Ромашка" << "";
        // A short number is compared whole, so 1234 in the next row does not find the owner of
        // 123.
        QTest::newRow("an extension") << "123" << -1 << "Василёк" << "";
        QTest::newRow("another extension") << "1234" << -1 << "" << "";
        QTest::newRow("a name without digits") << "ivan petrov" << -1 << "" << "";
        QTest::newRow("empty") << "" << -1 << "" << "";
        // The phone is stored with contact 201 under counterparty 104, so the match fills both
        // edits.
        QTest::newRow("the contact person's phone") << "89165554433" << -1 << "Пион" << "Иванов Иван";
        // The number is stored for 105 itself and for contact 202 of 106. With no preference 105
        // wins, and the contact edit stays empty: a contact is shown only with its own
        // counterparty. The next row prefers 106 and gets both.
        QTest::newRow("a contact under another counterparty") << "+7 903 777-88-99" << -1 << "Астра" << "";
        QTest::newRow("that counterparty preferred") << "+7 903 777-88-99" << 106 << "Мак" << "Петров Пётр";
    }
    void numberMatch()
    {
        QFETCH(QString, number);
        QFETCH(int, preferred);
        QFETCH(QString, company);
        QFETCH(QString, contact);
        // A new window for each row, so an expected empty edit cannot be a leftover of the row
        // before.
        auto phone = newPhone();
        phone->FoundContragent(number, preferred);
        QCOMPARE(phone->ui->cxDBButtonEditContragent->text(), company);
        QCOMPARE(phone->ui->cxDBButtonEditContact->text(), contact);
    }

    // the database's own comparison, and the match served by the index of the keys
    void matchUsesTheIndex()
    {
        QCOMPARE(scalar("SELECT dbo.ComparePhoneNumbers('+7 (495) 123-45-67', '8 495 1234567')").toInt(), 1);
        // Two texts without digits do not count as equal, nor do two empty ones in the next line;
        // otherwise callers without a number would match each other.
        QCOMPARE(scalar("SELECT dbo.ComparePhoneNumbers('ivan', 'petr')").toInt(), 0);
        QCOMPARE(scalar("SELECT dbo.ComparePhoneNumbers('', '')").toInt(), 0);
        // A leading zero is part of the number. It is not dropped the way +7 and 8 are in a long
        // one.
        QCOMPARE(scalar("SELECT dbo.ComparePhoneNumbers('123', '0123')").toInt(), 0);
        // Without digits the key is null, and in SQL null equals nothing, so such a caller finds
        // no row through the index.
        QVERIFY(scalar("SELECT dbo.PHONE_KEY('без цифр')").isNull());
        // the window's two statements, planned as the server plans them
        auto phone = newPhone();
        for (ado::Query* q : {phone->ADOQuery_SELECT_COMPANY_IN, phone->ADOQuery_CL_LIST_IN}) {
            QString sql = q->SQL().text();
            // The typed number has to go through the same key function as the stored phones. The
            // cast gives the parameter a definite type.
            QVERIFY2(sql.contains(QStringLiteral("dbo.PHONE_KEY(CAST(:TELEPHONE AS text))")), qPrintable(sql));
            // The text is run under EXPLAIN with nothing bound, so literals take the place of the
            // parameters.
            sql.replace(QStringLiteral(":TELEPHONE"), QStringLiteral("'84951234567'"))
                .replace(QStringLiteral(":ID_COMPANY"), QStringLiteral("101"));
            // The table holds only seven phones, and on so few rows the planner would rather read
            // them all. With sequential scans discouraged, the plan shows whether the index can
            // serve the condition.
            testdb::exec(DataModule1->ADOConnection1, QStringLiteral("SET enable_seqscan = off"));
            ado::Query plan(DataModule1->ADOConnection1);
            plan.setSql(QStringLiteral("EXPLAIN ") + sql);
            plan.open();
            QStringList lines;
            // EXPLAIN returns its plan as rows of text, one line in each; they are joined for the
            // search and for the failure message.
            for (plan.first(); !plan.eof(); plan.next())
                lines << plan.field(0).asString();
            plan.close();
            // Put back before the check, because a failing QVERIFY2 leaves the function at once
            // and the setting would stay on the shared connection.
            testdb::exec(DataModule1->ADOConnection1, QStringLiteral("SET enable_seqscan = on"));
            QVERIFY2(lines.join('\n').contains(QStringLiteral("list_telephones_phone_key")), qPrintable(lines.join('\n')));
        }
    }

    // ---- the buttons ----

    void buttonRules_data()
    {
        QTest::addColumn<QString>("lineState");
        QTest::addColumn<bool>("autoRecord");
        QTest::addColumn<QString>("enabled");   // the enabled buttons, in order
        const QString free = QStringLiteral("FBtnDial BarLargeButton_MANAGER");
        QTest::newRow("free") << "свободна" << false << free;
        QTest::newRow("dialling") << "набор" << false
                                  << "FBtnStartRecording FBtnStopRecording FBtnStartPlay FBtnStopPlaying btnHungUp";
        // btnAcceptCall appears in this row alone: only a ringing line can be accepted.
        QTest::newRow("ringing") << "входящий" << false
                                 << "FBtnStartRecording FBtnStopRecording btnAcceptCall FBtnStartPlay FBtnStopPlaying "
                                    "btnHungUp";
        QTest::newRow("talking") << "разговор" << false
                                 << "FBtnStartRecording FBtnStopRecording FBtnHold FBtnTransfer FBtnStartPlay "
                                    "FBtnStopPlaying btnHungUp";
        // Same state as the row above. With automatic recording the two recording buttons go off,
        // and the rest stays as it was.
        QTest::newRow("talking, recording automatic")
            << "разговор" << true << "FBtnHold FBtnTransfer FBtnStartPlay FBtnStopPlaying btnHungUp";
    }
    void buttonRules()
    {
        QFETCH(QString, lineState);
        QFETCH(bool, autoRecord);
        QFETCH(QString, enabled);
        m_login->SaveAllCalls = autoRecord;
        auto phone = newPhone();
        phone->CAbtoPhone1Registered(QStringLiteral("Registration success"));
        // Switched on beforehand, so that the rules have something to switch off: no expected row
        // lists FBtnUnhold.
        phone->ui->FBtnUnhold->setEnabled(true);
        phone->UpdateLineStatus(2, lineState, QString(), QString());
        phone->UpdateCallManagementButtons(2);
        QStringList on;
        // The order of these names fixes the order in the expected strings of buttonRules_data. A
        // button added here has to be added to those strings in the same place.
        for (const char* name : {"FBtnStartRecording", "FBtnStopRecording", "btnAcceptCall", "FBtnHold", "FBtnUnhold",
                                 "FBtnTransfer", "FBtnStartPlay", "FBtnStopPlaying", "btnHungUp", "FBtnDial",
                                 "BarLargeButton_MANAGER"})
            if (phone->findChild<QWidget*>(QLatin1String(name))->isEnabled())
                on << QLatin1String(name);
        QCOMPARE(on.join(' '), enabled);
    }

    // choosing a number from the history runs the match, as dialling it would
    void historyChoiceMatches()
    {
        auto phone = newPhone();
        // Only the number column is filled, so the names checked below can come only from a new
        // match and not from the history row. The tree owns the item.
        auto* row = new QTreeWidgetItem(phone->FLvCallListHistory, {QStringLiteral("89165554433")});
        phone->FLvCallListHistory->setCurrentItem(row);
        phone->FLvCallListHistoryClick();
        QCOMPARE(phone->ui->FEdtSipUri->text(), QStringLiteral("89165554433"));
        QCOMPARE(phone->ui->cxDBButtonEditContragent->text(), QStringLiteral("Пион"));
        QCOMPARE(phone->ui->cxDBButtonEditContact->text(), QStringLiteral("Иванов Иван"));
    }

    // the incoming-calls list: a row's status, and a row taken back into the softphone
    void incomingList()
    {
        auto phone = newPhone();
        QTreeWidget* list = m_incoming->ui->FLvCallListHistory;
        list->clear();
        // AddCall returns the index of the new row. This caller has no match, so the names are
        // empty and both ids are "0".
        const int first = m_incoming->AddCall(QStringLiteral("(ivan) ivan petrov"), QString(), QString(), QTime(10, 0),
                                              QStringLiteral("0"), QStringLiteral("0"));
        const int second = m_incoming->AddCall(QStringLiteral("89165554433"), QStringLiteral("Пион"),
                                               QStringLiteral("Иванов Иван"), QTime(10, 5), QStringLiteral("104"),
                                               QStringLiteral("201"));
        QCOMPARE(second, first + 1);
        // The index tells btnAcceptCallClick which row to mark. No call is running here; the
        // handler changes just that row, and the other keeps "пропущен", the status a row starts
        // with.
        phone->IncomingHistoryIndex = second;
        phone->btnAcceptCallClick();
        QCOMPARE(list->topLevelItem(first)->text(6), QStringLiteral("пропущен"));
        QCOMPARE(list->topLevelItem(second)->text(6), QStringLiteral("принят"));
        QCOMPARE(list->topLevelItem(second)->text(3), QStringLiteral("10:05:00"));
        // no row selected: nothing happens, the window stays open
        m_incoming->show();
        // In Qt the current item and the selection are separate, so both are cleared.
        list->setCurrentItem(nullptr);
        list->clearSelection();
        m_incoming->FLvCallListHistoryDblClick();
        QVERIFY(m_incoming->isVisible());
        QVERIFY(phone->ui->FEdtSipUri->text().isEmpty());
        testenv::grabTo(m_incoming, QStringLiteral("Tfrm_ListIncomingCalls.png"));
        // Enter on a row: its caption and its match in the softphone, the list closed
        list->setCurrentItem(list->topLevelItem(second));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!m_incoming->isVisible());
        QCOMPARE(phone->ui->FEdtSipUri->text(), QStringLiteral("89165554433"));
        QCOMPARE(phone->ui->cxDBButtonEditContragent->text(), QStringLiteral("Пион"));
    }

    // The dialog result is 1 when a number was given and 2 when the field is empty or holds only
    // blanks.
    void numberPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("number");
        QTest::newRow("blank") << "   " << 2 << "";
        QTest::newRow("empty") << "" << 2 << "";
        // Blanks at the ends are cut off, while "+" and "," stay in the number.
        QTest::newRow("a number") << " +7495,12 " << 1 << "+7495,12";
    }
    void numberPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, number);
        Tfrm_GetPhoneNumber prompt;
        prompt.show();
        // setText() goes past the keyboard filter, which is how the blanks of two rows get into
        // the field.
        prompt.ui->cxMaskEditPhoneNumber->setText(typed);
        // The keyboard check runs in the row that starts with an empty field. The refused keys
        // leave it empty, so the result expected for that row still holds.
        if (typed.isEmpty()) {
            // only digits, "+" and "," are taken from the keyboard
            QTest::keyClicks(prompt.ui->cxMaskEditPhoneNumber, QStringLiteral("ab#*"));
            QVERIFY(prompt.ui->cxMaskEditPhoneNumber->text().isEmpty());
            testenv::grabTo(&prompt, QStringLiteral("Tfrm_GetPhoneNumber.png"));
        }
        prompt.ui->ToolButton1->click();
        QCOMPARE(prompt.result(), result);
        QCOMPARE(prompt.PhoneNumber, number);
    }

    // "на ответственного": the responsible user's inside number, else his SIP user; no
    // counterparty or no line: the message, nothing transferred
    void transferToResponsible()
    {
        auto phone = newPhone();
        phone->CAbtoPhone1Registered(QStringLiteral("Registration success"));
        // With no line selected there is no counterparty to ask about, so the handler stops at the
        // message. The comparison also requires that it was the only one.
        phone->ui->FLvCallList->setCurrentItem(nullptr);
        phone->dxBarButtonTransferToManagerClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Контрагент и ответственный не определен")});
        // Runs the window's own query for one counterparty. It is closed first so that the new
        // parameter takes effect, and "-" tells a missing row from an empty number.
        auto number = [&](int company) {
            phone->ADOQuery_SELECT_ID_MANAGER->close();
            phone->ADOQuery_SELECT_ID_MANAGER->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            phone->ADOQuery_SELECT_ID_MANAGER->open();
            return phone->ADOQuery_SELECT_ID_MANAGER->isEmpty()
                       ? QStringLiteral("-")
                       : phone->ADOQuery_SELECT_ID_MANAGER->fieldByName(QStringLiteral("SIP_AUTHORIZATION_NAME")).asString();
        };
        // 101 belongs to user 61 on channel 2, whose inside number is two blanks, so the SIP user
        // 202 is used. 102 leads to channel 3 and its 555, and 103 to channel 1, where the inside
        // number is NULL and 201 steps in.
        QCOMPARE(number(101), QStringLiteral("202"));   // blank inside number
        QCOMPARE(number(102), QStringLiteral("555"));
        QCOMPARE(number(103), QStringLiteral("201"));
        QCOMPARE(number(105), QStringLiteral("-"));     // nobody responsible
        // a counterparty without a responsible user: nothing transferred
        phone->FoundContragentByNumber(QStringLiteral("+7 903 777-88-99"));
        phone->GetLineItem(1)->setText(ColCompanyId, QStringLiteral("105"));
        // With the signals blocked, choosing the row does not run the window's own handlers for a
        // change of line, so the id set above is what the transfer finds.
        phone->ui->FLvCallList->blockSignals(true);
        phone->ui->FLvCallList->setCurrentItem(phone->GetLineItem(1));
        phone->ui->FLvCallList->blockSignals(false);
        phone->dxBarButtonTransferToManagerClick();
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("перевод неудачен"));
    }

    // ---- calls ----

    // An outgoing call answered, held and retrieved, with tones, then ended: one row of
    // the call log, column by column.
    void outgoingCallLogged()
    {
        auto b = siptest::startPhone(0, QStringLiteral("b"));
        QVERIFY(b);
        // The line's domain is the address of the second phone, so any bare number dialled here
        // rings there.
        auto phone = runningPhone(QStringLiteral("127.0.0.1:%1").arg(b->port));
        QVERIFY(phone);
        phone->show();
        const int before = calls();
        // a bare number: "@" and the line's domain
        QCOMPARE(phone->GetSipUri(QStringLiteral("100")), QStringLiteral("100@127.0.0.1:%1").arg(b->port));
        QCOMPARE(phone->GetSipUri(QStringLiteral("x@y")), QStringLiteral("x@y"));
        phone->ui->FEdtSipUri->setText(QStringLiteral("84951234567"));
        QTest::keyClick(phone->ui->FEdtSipUri, Qt::Key_Return);   // Enter dials
        // Compared without waiting: the line's state, the match and the history row are all set
        // while the key press is handled, before the other side answers.
        QCOMPARE(state(phone.get(), 1), QStringLiteral("набор"));
        QCOMPARE(phone->GetLineItem(1)->text(ColCompany), QStringLiteral("Ромашка"));
        QVERIFY(phone->ui->FEdtSipUri->text().isEmpty());
        QCOMPARE(phone->FLvCallListHistory->topLevelItemCount(), 1);
        QCOMPARE(phone->FLvCallListHistory->topLevelItem(0)->text(1), QStringLiteral("Ромашка"));
        QCOMPARE(phone->FLvCallListHistory->topLevelItem(0)->text(4), QStringLiteral("101"));
        QVERIFY(answer(*b, 0));
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("разговор"), 10000);
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("разговор"));
        QVERIFY(phone->ui->FBtnHold->isEnabled() && !phone->ui->FBtnUnhold->isEnabled());
        QTest::qWait(500);
        testenv::grabTo(phone.get(), QStringLiteral("Tfrm_SoftPhone_talking.png"));

        // tones: "*" and "#" without a sound, a digit with its file beside the program
        const QString wav = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("5.wav"));
        // The sound file for "5" is made here, and removed once the source has been checked. "*"
        // and "#" have none, so they must send their tones without creating the KeySound child.
        siptest::writeWav(wav, 440, 100);
        for (const QString key : {QStringLiteral("*"), QStringLiteral("#")}) {
            phone->SET_NUMBER_TEL(key);
            QTest::qWait(250);
        }
        QVERIFY(!phone->findChild<QSoundEffect*>(QStringLiteral("KeySound")));
        phone->ui->FBtn5->click();
        auto* sound = phone->findChild<QSoundEffect*>(QStringLiteral("KeySound"));
        QVERIFY(sound);
        QCOMPARE(sound->source(), QUrl::fromLocalFile(wav));
        QFile::remove(wav);
        // The keys are also written into the dial field, both through SET_NUMBER_TEL and through
        // the button.
        QCOMPARE(phone->ui->FEdtSipUri->text(), QStringLiteral("*#5"));
        // The other phone must have heard three tones: "*", "#" and "5". They arrive over the
        // network, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(b->log->count(QStringLiteral("OnPhoneNotify|Тон ")), 3, 5000);
        phone->ui->FEdtSipUri->clear();

        // hold and retrieve
        phone->ui->FBtnHold->click();
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("удержание"));
        QVERIFY(phone->ui->FBtnUnhold->isEnabled() && phone->ui->FBtnTransfer->isEnabled());
        // The panel shows only this side's view. The entry in the other phone's log proves that
        // the hold reached it, and the same is done for the retrieval below.
        QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник поставил звонок на удержание")), 5000);
        QTest::qWait(500);
        phone->ui->FBtnUnhold->click();
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("разговор"));
        QVERIFY(phone->ui->FBtnHold->isEnabled() && !phone->ui->FBtnTransfer->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник снял звонок с удержания")), 5000);
        QCOMPARE(state(phone.get(), 1), QStringLiteral("разговор"));
        // Together with the pauses above this keeps the call going for more than a second, which
        // the check of TIME_FINAL needs.
        QTest::qWait(1100);

        // Read before hanging up, as the line is freed when the call ends. The log row must carry
        // this same moment.
        const QDateTime connected = MomentOf(phone->GetLineItem(1)->text(ColStart));
        QVERIFY(connected.isValid());
        phone->ui->btnHungUp->click();
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("свободна"), 10000);
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("завершён"));
        QCOMPARE(panel(phone.get(), 3), QStringLiteral("0"));
        QVERIFY(phone->ui->cxDBButtonEditContragent->text().isEmpty());
        QCOMPARE(calls(), before + 1);
        const QVariantList row = firstRow(
            QStringLiteral("SELECT DATE_CAL, TIME_START, TIME_FINAL, TEL_NUMBER::text, ID_COMPANY, ID_CONTACT_MAN, "
                           "ID_CONTACT, PRIM::text, ID_MANAGER, MANAGER_NAME::text, ID_TIP, SAVE_FILE::text, IS_CANCEL "
                           "FROM LIST_LOG_CALL ORDER BY ID DESC LIMIT 1"));
        // DATE_CAL holds the day alone, with the time at midnight; TIME_START and TIME_FINAL hold
        // full moments.
        QCOMPARE(row.value(0).toDateTime(), QDateTime(connected.date(), QTime(0, 0)));
        QCOMPARE(row.value(1).toDateTime(), connected);
        QVERIFY(row.value(2).toDateTime() >= connected.addSecs(1));
        QCOMPARE(row.value(3).toString(), QStringLiteral("84951234567"));
        QCOMPARE(row.value(4).toInt(), 101);
        // No contact person was matched, so ID_CONTACT_MAN is 0, whereas ID_CONTACT and ID_TIP are
        // left null. Keep the two apart: they are checked differently.
        QCOMPARE(row.value(5).toInt(), 0);
        QVERIFY(row.value(6).isNull());
        QCOMPARE(row.value(7).toString(), QStringLiteral("Исходящий"));
        QCOMPARE(row.value(8).toInt(), User);
        QCOMPARE(row.value(9).toString(), QStringLiteral("Связист"));
        QVERIFY(row.value(10).isNull());
        QCOMPARE(row.value(11).toString(), QString());
        QCOMPARE(row.value(12).toInt(), 0);
    }

    // A busy callee: its status in the panels, no row; a recording stops with any end.
    void busyCallee()
    {
        siptest::Sipp busy;
        QVERIFY(busy.start(QStringLiteral("refuse486.xml")));
        auto phone = runningPhone(QStringLiteral("127.0.0.1:%1").arg(busy.port()));
        QVERIFY(phone);
        const int before = calls();
        phone->ui->FEdtSipUri->setText(QStringLiteral("486"));
        phone->ui->FBtnDial->click();
        // Panel 3 shows the SIP status, and 486 is the one for a busy callee. Panel 1 has its own
        // wording for it, while the 503 below shows the text that came with the event.
        QTRY_COMPARE_WITH_TIMEOUT(panel(phone.get(), 3), QStringLiteral("486"), 10000);
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("№ Занят "));
        QCOMPARE(state(phone.get(), 1), QStringLiteral("свободна"));
        QCOMPARE(calls(), before);
        busy.waitFinished();

        // a recording running when a call ends with a refusal stops too
        phone->UpdateLineStatus(1, QStringLiteral("разговор"), QStringLiteral("100"), QStringLiteral("100"));
        phone->RecordingActive = true;
        phone->CAbtoPhone1ClearedCall(QStringLiteral("Service Unavailable"), 1, 503);
        QVERIFY(!phone->RecordingActive);
        QVERIFY(phone->ui->Memo_prim->toPlainText().contains(QStringLiteral("Запись остановлена: ")));
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("Service Unavailable"));
        QCOMPARE(calls(), before);
        // a line cleared with no start noted: logged as ending when it started
        phone->UpdateLineStatus(1, QStringLiteral("разговор"), QStringLiteral("101"), QStringLiteral("101"));
        // Code 0 is a normal end, so this call is logged, unlike the 486 and the 503 above. The
        // line has no start moment, which makes both times equal.
        phone->CAbtoPhone1ClearedCall(QStringLiteral("ok"), 1, 0);
        QCOMPARE(calls(), before + 1);
        QVERIFY(scalar("SELECT TIME_START = TIME_FINAL FROM LIST_LOG_CALL ORDER BY ID DESC LIMIT 1").toBool());
    }

    // Incoming calls: "Не беспокоить" leaves no trace; a missed call is logged as
    // cancelled, started when it ended; an answered one is recorded by itself when the
    // user's settings say so, into the day folder.
    void incomingCalls()
    {
        auto b = siptest::startPhone(0, QStringLiteral("ivan"));
        QVERIFY(b);
        int port = 0;
        auto phone = runningPhone(QStringLiteral("127.0.0.1:%1").arg(b->port), &port);
        QVERIFY(phone);
        // The softphone's own address, with the port that runningPhone chose, for the second phone
        // to call.
        const QString me = QStringLiteral("sip:softphone@127.0.0.1:%1").arg(port);
        QTreeWidget* list = m_incoming->ui->FLvCallListHistory;
        list->clear();
        int before = calls();

        // not now
        phone->ui->cxCheckBoxDND->setChecked(true);
        QVERIFY(!phone->ui->cxCheckBoxDND->styleSheet().isEmpty());
        b->phone->StartCall(me);
        QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnClearedCall|")), 10000);
        // The checks below look for things that must not appear, so the window first gets time to
        // show them if it were going to.
        QTest::qWait(300);
        QCOMPARE(state(phone.get(), 1), QStringLiteral("свободна"));
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(phone->ui->cxButtonEditIncomingPhone->text().isEmpty());
        QCOMPARE(calls(), before);
        phone->ui->cxCheckBoxDND->setChecked(false);
        QVERIFY(phone->ui->cxCheckBoxDND->styleSheet().isEmpty());

        // missed
        b->log->lines.clear();
        b->phone->StartCall(me);
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("входящий"), 10000);
        // This test has not shown the window itself; the incoming call did.
        QVERIFY(phone->isVisible());
        QCOMPARE(phone->ui->cxButtonEditIncomingPhone->text(), QStringLiteral("ivan"));
        QVERIFY(phone->ui->btnAcceptCall->isEnabled());
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(6), QStringLiteral("пропущен"));
        testenv::grabTo(phone.get(), QStringLiteral("Tfrm_SoftPhone_ringing.png"));
        // The phone rings for over a second, so TIME_START could not equal TIME_FINAL if the start
        // were noted when the ringing began.
        QTest::qWait(1100);
        b->phone->HangUpLastCall();
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("свободна"), 10000);
        QCOMPARE(calls(), before + 1);
        QVariantList row = firstRow(QStringLiteral("SELECT IS_CANCEL, TIME_START = TIME_FINAL, PRIM::text, "
                                                             "TEL_NUMBER::text FROM LIST_LOG_CALL ORDER BY ID DESC LIMIT 1"));
        QCOMPARE(row.value(0).toInt(), 1);
        QVERIFY(row.value(1).toBool());
        QCOMPARE(row.value(2).toString(), QStringLiteral("Входящий"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("ivan"));

        // answered, recorded by itself
        m_login->SaveAllCalls = true;
        before = calls();
        b->log->lines.clear();
        b->phone->StartCall(me);
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("входящий"), 10000);
        // A ringing line normally allows recording by hand; automatic recording takes the button
        // away.
        QVERIFY(!phone->ui->FBtnStartRecording->isEnabled());
        phone->ui->btnAcceptCall->click();
        // Row 0 is the missed call from before and keeps its status. Accepting marks only the row
        // of the current call, row 1.
        QCOMPARE(list->topLevelItem(0)->text(6), QStringLiteral("пропущен"));
        QCOMPARE(list->topLevelItem(1)->text(6), QStringLiteral("принят"));
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("разговор"), 10000);
        QVERIFY(phone->RecordingActive);
        // Read while the call is on, since the line is freed when it ends; the file and the log
        // row are compared with it afterwards.
        const QString path = phone->GetLineItem(1)->text(ColPath);
        // "ivan" has no digits and so matches no counterparty, which gives ID_0 in the name. The
        // folder is the current day under the one set in the user's phone settings.
        QVERIFY2(path.startsWith(QDir(m_records.path()).filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                                 + QStringLiteral("/ID_0_TEL_ivan_DAT_")),
                 qPrintable(path));
        // More than a second of talk, so that TIME_FINAL comes out strictly later than TIME_START.
        QTest::qWait(1200);
        b->phone->HangUpLastCall();
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("свободна"), 10000);
        QVERIFY(!phone->RecordingActive);
        // Polled, because the file may appear slightly after the line is shown as free.
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(calls(), before + 1);
        row = firstRow(QStringLiteral("SELECT IS_CANCEL, SAVE_FILE::text, TIME_FINAL > TIME_START "
                                                             "FROM LIST_LOG_CALL ORDER BY ID DESC LIMIT 1"));
        QCOMPARE(row.value(0).toInt(), 0);
        QCOMPARE(row.value(1).toString(), path);
        QVERIFY(row.value(2).toBool());
    }

    // Transfer: through the number prompt to a third phone; a cancelled user pick and a
    // blank number transfer nothing.
    void transfers()
    {
        auto b = siptest::startPhone(0, QStringLiteral("b"));
        auto c = siptest::startPhone(0, QStringLiteral("c"));
        QVERIFY(b && c);
        auto phone = runningPhone(QStringLiteral("127.0.0.1:%1").arg(b->port));
        QVERIFY(phone);
        phone->ui->FEdtSipUri->setText(QStringLiteral("200"));
        phone->FBtnDialClick();
        QVERIFY(answer(*b, 0));
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("разговор"), 10000);
        QTest::qWait(300);

        // the user picker closed without a choice
        testwin::watch(QStringLiteral("Tfrm_SelectUserToContact"));
        // Text in the dial field must neither be used as the target nor stay there: after the
        // failed transfer the field is empty.
        phone->ui->FEdtSipUri->setText(QStringLiteral("777"));
        phone->FBtnTransferClick();
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("перевод неудачен"));
        QVERIFY(phone->ui->FEdtSipUri->text().isEmpty());
        // the prompt left blank
        testwin::watch(QStringLiteral("Tfrm_GetPhoneNumber"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("ToolButton1"))->click();
        });
        phone->dxBarButtonTransferToPhoneNumberClick();
        // Gives a wrongly sent transfer time to show up in the other phone's log before its
        // absence is checked.
        QTest::qWait(500);
        QVERIFY(!b->log->has(QStringLiteral("OnPhoneNotify|Redirect")));
        QCOMPARE(state(phone.get(), 1), QStringLiteral("разговор"));

        // to a number: the line's domain now leads to the third phone
        exec(QStringLiteral("UPDATE LIST_SIP_CHANEL SET SIP_DOMAIN = '127.0.0.1:%1' WHERE ID_LIST_SIP_CHANEL = 1").arg(c->port));
        // The domain is held in the opened row, so the query has to be run again to see the
        // update. The user parameter set in runningPhone stays bound. The number 300 then goes to
        // the address of c.
        phone->ADOQuery_SELECT_LINE->close();
        phone->ADOQuery_SELECT_LINE->open();
        // Drops the watch that answers this same dialog with a blank number, so that the one set
        // next is the one that acts.
        testwin::reset();
        testwin::watch(QStringLiteral("Tfrm_GetPhoneNumber"), [](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("cxMaskEditPhoneNumber"))->setText(QStringLiteral("300"));
            d->findChild<QPushButton*>(QStringLiteral("ToolButton1"))->click();
        });
        phone->dxBarButtonTransferToPhoneNumberClick();
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("перевод"));
        QTRY_VERIFY_WITH_TIMEOUT(c->log->has(QStringLiteral("OnIncomingCall|")), 10000);
        c->phone->SetCurrentLine(lastIncomingLine(*c->log));
        c->phone->AnswerCall();
        // the transfer's success hangs up this side; the cleared call then says so
        QTRY_VERIFY_WITH_TIMEOUT(phone->ui->Memo_LOG->toPlainText().contains(QStringLiteral("Redirect Success")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(state(phone.get(), 1), QStringLiteral("свободна"), 10000);
        QCOMPARE(panel(phone.get(), 1), QStringLiteral("завершён"));
        // The softphone is out of the call, but c still has its line: the transferred call goes on
        // without this side.
        QVERIFY(c->phone->IsLineOccupied(1));
    }

    // the idle window, with its history drop-down
    void idleWindow()
    {
        auto phone = newPhone();
        phone->show();
        QVERIFY(phone->ui->cxDBCheckBoxAutomaticShowPhone->isEnabled());
        QCOMPARE(phone->ui->CheckBox_mute_spiker->checkState(), Qt::PartiallyChecked);
        QVERIFY(!phone->ui->Panel_filtr->isVisible());
        // the auto-start box is posted at once
        phone->ui->cxDBCheckBoxAutomaticShowPhone->setChecked(true);
        // Read straight from the table, with no save step in between. The column holds the words
        // "True" and "False", not a boolean.
        QCOMPARE(scalar("SELECT SHOW_PHONE_PANEL::text FROM MANAGERS WHERE ID_MANAGER = 60").toString(),
                 QStringLiteral("True"));
        phone->ui->cxDBCheckBoxAutomaticShowPhone->setChecked(false);
        QCOMPARE(scalar("SELECT SHOW_PHONE_PANEL::text FROM MANAGERS WHERE ID_MANAGER = 60").toString(),
                 QStringLiteral("False"));
        // slider 7 gives 70
        phone->ui->TrackBar_SPIKER->setValue(7);
        QCOMPARE(phone->CAbtoPhone1->PlaybackVolume(), 70);
        QVERIFY(phone->width() <= 1366 && phone->height() <= 768);
        testenv::grabTo(phone.get(), QStringLiteral("Tfrm_SoftPhone_idle.png"));
        // The panel depends on the automatic-recording setting and is decided when the window is
        // shown, so the window is hidden before the setting changes and then shown again.
        phone->hide();
        m_login->SaveAllCalls = true;
        phone->show();
        QVERIFY(phone->ui->Panel_filtr->isVisible());
    }
};

// Generates main(), which creates the application object and runs the private slots as tests. The
// class with Q_OBJECT is defined in this source file, so the moc output has to be included after
// it.
QTEST_MAIN(TestSoftPhoneCalls)
#include "tst_softphone_calls.moc"
