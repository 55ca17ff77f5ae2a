// The phone against SIPp peers on the loopback: registration, calls, transfers, the
// bad input it must report, and SIP passwords that never reach a file.
#include <QDirIterator>
#include <QTest>
#include <QUdpSocket>

#include "SipCodecs.h"
#include "SipDevices.h"
#include "SipTestSupport.h"

using namespace siptest;

// Drives sip::SipPhone through its public calls and checks the events it reports as text. Most
// tests start a Sipp peer on a scenario file, start a phone with startPhone(), act on it, then
// poll the event log until a line with the wanted prefix appears. A log line is an event name and
// its arguments joined by '|', so the checks match prefixes, split the line or look at its end.
// For outgoing traffic the peer starts first, because its port goes into the address; an incoming
// call needs the phone's port, so there the order is reversed. The class has no data members:
// phones and peers are locals of one test run.
class TestSipPhone : public QObject
{
    Q_OBJECT

private:
    // Only fills in the settings. Nothing is sent until the caller runs ApplyConfig(), so a test
    // can still change fields in between, as passwordNeverWritten() does with ProxyPass.
    static void configureAccount(sip::SipPhone &phone, int registrarPort, const QString &user, const QString &pass)
    {
        sip::SipConfig &c = phone.Config();
        // The port is part of the domain because the peer does not listen on SIP's default 5060.
        c.RegDomain = QStringLiteral("127.0.0.1:%1").arg(registrarPort);
        c.RegUser = user;
        c.RegAuthId = user;
        c.CallerId = QStringLiteral("Тестовый пользователь");
        c.RegPass = pass;
        // A non-zero expiry asks for a registration; registration() sets it to 0 to switch the
        // account off.
        c.RegExpire = 300;
    }

private Q_SLOTS:
    // Qt Test runs each of these private slots as a test, except those ending in _data: they
    // supply rows, and the test of the same name runs once per row.
    void registration_data();
    void registration();
    void unreachableRegistrar();
    void outgoingCallAnsweredAndEnded();
    void outgoingCallRefused_data();
    void outgoingCallRefused();
    void incomingCallWithDisplayName();
    void transferOutcome_data();
    void transferOutcome();
    void badInputIsReported();
    void startRefusals();
    void passwordNeverWritten();
    void codecNames();
    void deviceMatching_data();
    void deviceMatching();
};

// The password is the one the phone sends; the registrar is given right-pass in both rows, so this
// column alone decides the outcome.
void TestSipPhone::registration_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << QStringLiteral("right-pass") << true;
    QTest::newRow("wrong password") << QStringLiteral("wrong-pass") << false;
}

// Both rows go on to switch the account off, but the expected event differs: after a success the
// registrar has to confirm the removal, after a refusal there is nothing to remove and
// OnUnRegistered comes instead.
void TestSipPhone::registration()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    Sipp registrar;
    QVERIFY(registrar.start(QStringLiteral("register.xml"),
                            {QStringLiteral("user"), QStringLiteral("alice"), QStringLiteral("pass"), QStringLiteral("right-pass")}));
    auto t = startPhone();
    QVERIFY(t);
    configureAccount(*t->phone, registrar.port(), QStringLiteral("alice"), password);
    t->phone->ApplyConfig();
    // Waits for the bare prefix, so a refusal ends the wait too instead of running into the 15 s
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnRegistered|")), 15000);
    const QString result = t->log->first(QStringLiteral("OnRegistered|"));
    if (accepted) {
        QCOMPARE(result, QStringLiteral("OnRegistered|Registration success"));
        QVERIFY(t->phone->IsRegistered());
        QCOMPARE(t->phone->Config().RegAuthId, QStringLiteral("alice"));
        // empty credentials and no expiry: the registration is removed
        sip::SipConfig &c = t->phone->Config();
        c.RegExpire = 0;
        c.RegDomain.clear();
        c.RegUser.clear();
        c.RegPass.clear();
        c.RegAuthId.clear();
        // Domain and user are already empty here, yet a 200 OK is expected, so the removal has to
        // be sent for the account that was registered before and not for the new settings.
        t->phone->ApplyConfig();
        // The full text is needed: the earlier success line is still in the log and would satisfy
        // the prefix at once.
        QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnRegistered|Registration removed: 200 OK")), 10000);
        QVERIFY(!t->phone->IsRegistered());
        // SIPp exits with 0 when its calls went as the scenario says, so this confirms the
        // exchange from the registrar's side as well.
        QVERIFY2(registrar.waitFinished(), qPrintable(registrar.output()));
        QVERIFY2(registrar.exitCode() == 0, qPrintable(registrar.output()));
    } else {
        QVERIFY2(!result.contains(QStringLiteral("success")), qPrintable(result));
        // The event has to carry the SIP status, so a timeout or a local error does not pass for a
        // refusal.
        QVERIFY2(result.contains(QStringLiteral("403")), qPrintable(result));
        QVERIFY(!t->phone->IsRegistered());
        // switching off after a refusal: answered at once, nothing waits for the registrar
        sip::SipConfig &c = t->phone->Config();
        c.RegExpire = 0;
        c.RegDomain.clear();
        c.RegUser.clear();
        c.RegPass.clear();
        t->phone->ApplyConfig();
        QTRY_VERIFY(t->log->has(QStringLiteral("OnUnRegistered|")));
    }
}

// No peer is started on the chosen port, so no SIP answer comes. With the standard T1 of 500 ms a
// REGISTER transaction gives up after 64 * T1 = 32 s, and the 40 s wait leaves room for that.
void TestSipPhone::unreachableRegistrar()
{
    auto t = startPhone();
    QVERIFY(t);
    configureAccount(*t->phone, freeUdpPort(), QStringLiteral("alice"), QStringLiteral("x"));
    t->phone->ApplyConfig();
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnRegistered|")), 40000);
    const QString result = t->log->first(QStringLiteral("OnRegistered|"));
    // A line longer than its own prefix means that some error text follows the '|'.
    QVERIFY2(!result.contains(QStringLiteral("success")) && result.size() > QStringLiteral("OnRegistered|").size(),
             qPrintable(result));
}

void TestSipPhone::outgoingCallAnsweredAndEnded()
{
    Sipp peer;
    QVERIFY(peer.start(QStringLiteral("answer.xml")));
    auto t = startPhone();
    QVERIFY(t);
    t->phone->StartCall(QStringLiteral("sip:peer@127.0.0.1:%1").arg(peer.port()));
    // Checked without waiting: StartCall() has to take the line before it returns, not when the
    // peer answers.
    QVERIFY(t->phone->IsLineOccupied(1));
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnEstablishedCall|")), 10000);
    QVERIFY(t->log->first(QStringLiteral("OnEstablishedCall|")).endsWith(QStringLiteral("|1")));
    t->phone->HangUpLastCall();
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnClearedCall|")), 10000);
    // Field 2 is the line and field 3 the end code, 0 for a normal end. value() gives an empty
    // string for a missing field, so a short line fails the comparison instead of stopping the
    // program.
    const QStringList cleared = t->log->first(QStringLiteral("OnClearedCall|")).split(QLatin1Char('|'));
    QCOMPARE(cleared.value(2), QStringLiteral("1"));
    QCOMPARE(cleared.value(3), QStringLiteral("0"));
    QVERIFY(!t->phone->IsLineOccupied(1));
    QVERIFY2(peer.waitFinished() && peer.exitCode() == 0, qPrintable(peer.output()));
}

// The code serves twice: 486 picks the scenario refuse486.xml and is also the end code expected in
// the event.
void TestSipPhone::outgoingCallRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("busy") << QStringLiteral("486");
    QTest::newRow("not found") << QStringLiteral("404");
}

void TestSipPhone::outgoingCallRefused()
{
    QFETCH(QString, code);
    Sipp peer;
    QVERIFY(peer.start(QStringLiteral("refuse%1.xml").arg(code)));
    auto t = startPhone();
    QVERIFY(t);
    t->phone->SetCurrentLine(2);
    t->phone->StartCall(QStringLiteral("sip:peer@127.0.0.1:%1").arg(peer.port()));
    QTRY_VERIFY2_WITH_TIMEOUT(t->log->has(QStringLiteral("OnClearedCall|")),
                              qPrintable(t->log->lines.join(QLatin1Char('\n')) + peer.output()), 10000);
    const QStringList cleared = t->log->first(QStringLiteral("OnClearedCall|")).split(QLatin1Char('|'));
    QCOMPARE(cleared.value(2), QStringLiteral("2"));
    QCOMPARE(cleared.value(3), code);
    // OnClearedCall has already arrived, so the call is over and an absent OnEstablishedCall is
    // final, not merely late.
    QVERIFY(!t->log->has(QStringLiteral("OnEstablishedCall|")));
    QVERIFY(!t->phone->IsLineOccupied(2));
}

void TestSipPhone::incomingCallWithDisplayName()
{
    auto t = startPhone();
    QVERIFY(t);
    Sipp caller;
    // The phone must already be listening, as the caller is told its port.
    QVERIFY(caller.start(QStringLiteral("call_in.xml"), {}, t->port));
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnIncomingCall|")), 10000);
    const QStringList incoming = t->log->first(QStringLiteral("OnIncomingCall|")).split(QLatin1Char('|'));
    QCOMPARE(incoming.value(1), QStringLiteral("\"Ivan Petrov\" <sip:ivan@127.0.0.1:%1>").arg(caller.port()));
    QCOMPARE(incoming.value(2), QStringLiteral("1"));
    t->phone->AnswerCall();
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnEstablishedCall|")), 10000);
    // the caller hangs up: a normal end
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnClearedCall|")), 10000);
    QVERIFY(t->log->first(QStringLiteral("OnClearedCall|")).endsWith(QStringLiteral("|1|0")));
    QVERIFY2(caller.waitFinished() && caller.exitCode() == 0, qPrintable(caller.output()));
}

// Code and reason are handed to the peer's scenario; success is what the phone should make of
// them.
void TestSipPhone::transferOutcome_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("success");
    QTest::newRow("connected") << QStringLiteral("200") << QStringLiteral("OK") << true;
    QTest::newRow("refused") << QStringLiteral("503") << QStringLiteral("Service Unavailable") << false;
}

void TestSipPhone::transferOutcome()
{
    QFETCH(QString, code);
    QFETCH(QString, reason);
    QFETCH(bool, success);
    Sipp peer;
    QVERIFY(peer.start(QStringLiteral("refer.xml"), {QStringLiteral("code"), code, QStringLiteral("reason"), reason}));
    auto t = startPhone();
    QVERIFY(t);
    t->phone->StartCall(QStringLiteral("sip:peer@127.0.0.1:%1").arg(peer.port()));
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnEstablishedCall|")), 10000);
    // The target is a free port with no peer behind it: the result under test comes from the code
    // and reason given to the first peer.
    t->phone->TransferCall(QStringLiteral("sip:third@127.0.0.1:%1").arg(freeUdpPort()));
    // on failure the peer's messages tell what it saw
    if (!QTest::qWaitFor([&] { return t->log->has(QStringLiteral("OnPhoneNotify|Redirect")) || peer.finished(); }, 10000)
        || !t->log->has(QStringLiteral("OnPhoneNotify|Redirect"))) {
        // Reached on a timeout, but also when the peer finished without a notice, which is why the
        // condition looks at the log again after the wait. These 100 ms let a running peer add to
        // its output; the result does not matter.
        peer.waitFinished(100);
        QFAIL(qPrintable(t->log->lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + peer.output()));
    }
    const QString notice = t->log->first(QStringLiteral("OnPhoneNotify|Redirect"));
    // Compares two booleans, so the refused row accepts any Redirect notice other than the success
    // text.
    QCOMPARE(notice == QStringLiteral("OnPhoneNotify|Redirect Success"), success);
    // The line may already be free after the transfer. Either way OnClearedCall has to turn up
    // below.
    if (t->phone->IsLineOccupied(1))
        t->phone->HangUpLastCall();
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnClearedCall|")), 10000);
    QVERIFY2(peer.waitFinished(), qPrintable(peer.output()));
}

void TestSipPhone::badInputIsReported()
{
    auto t = startPhone();
    QVERIFY(t);
    // no call: each operation says why it did nothing
    t->phone->StopRecording();
    t->phone->SendTone(QStringLiteral("5"));
    t->phone->HoldRetrieveCurrentCall();
    t->phone->StartCall(QStringLiteral("sip:bad uri@@"));
    t->phone->StartCall(QStringLiteral("@127.0.0.1"));
    t->phone->SetCurrentLine(5);
    // One notice each from StopRecording, SendTone, HoldRetrieveCurrentCall and SetCurrentLine,
    // and two from StartCall, make 6. A new operation above changes this number.
    QTRY_VERIFY2(t->log->count(QStringLiteral("OnPhoneNotify|")) == 6, qPrintable(t->log->lines.join(QLatin1Char('\n'))));
    QCOMPARE(t->log->count(QStringLiteral("OnPhoneNotify|Can't call.")), 2);
    QVERIFY(!t->phone->IsLineOccupied(1));

    // an empty user in the account is refused with a text, not registered
    configureAccount(*t->phone, freeUdpPort(), QString(), QStringLiteral("x"));
    t->phone->ApplyConfig();
    QTRY_VERIFY(t->log->has(QStringLiteral("OnRegistered|")));
    QVERIFY(!t->log->first(QStringLiteral("OnRegistered|")).contains(QStringLiteral("success")));

    // during a call: a file that is no WAV is not played, a bad key is not sent
    Sipp peer;
    QVERIFY(peer.start(QStringLiteral("answer.xml")));
    t->phone->StartCall(QStringLiteral("sip:peer@127.0.0.1:%1").arg(peer.port()));
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnEstablishedCall|")), 10000);
    // Events are still handled during this pause, so a notice that follows the call setup falls
    // into the count taken below.
    QTest::qWait(300);
    // The name ends in .wav, so the refusal has to come from the content.
    const QString notWav = t->dir.filePath(QStringLiteral("notes.wav"));
    QFile f(notWav);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a sound file");
    // Closing flushes the buffered text to disk before PlayFile() opens the file.
    f.close();
    // The log still holds the notices from the first part, so the new ones are counted from here.
    const int before = t->log->count(QStringLiteral("OnPhoneNotify|"));
    t->phone->PlayFile(notWav);
    t->phone->SendTone(QStringLiteral("x"));
    QTRY_COMPARE(t->log->count(QStringLiteral("OnPhoneNotify|")), before + 2);
    // a second call on the busy line is refused
    t->phone->StartCall(QStringLiteral("sip:peer@127.0.0.1:%1").arg(peer.port()));
    // Two "Can't call." notices are already in the log; the line number in the text tells this one
    // apart.
    QTRY_VERIFY(t->log->has(QStringLiteral("OnPhoneNotify|Can't call. Линия 1")));
    t->phone->HangUpLastCall();
    QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnClearedCall|")), 10000);
}

// The two refused phones are built by hand, since startPhone() is for phones that are expected to
// start. Each EventLog is attached before Initialize(), or a notice sent during the start would be
// missed.
void TestSipPhone::startRefusals()
{
    // no state folder
    sip::SipPhone phone;
    EventLog log(&phone);
    QVERIFY(!phone.Initialize());
    QTRY_VERIFY(log.has(QStringLiteral("OnPhoneNotify|")));
    QVERIFY(log.first(QStringLiteral("OnPhoneNotify|")).contains(QStringLiteral("личная папка")));

    // the listen port is held by another program
    QUdpSocket holder;
    // Port 0 lets the system pick a free one. The socket lives to the end of the test, so the port
    // stays taken while the phone tries it.
    QVERIFY(holder.bind(QHostAddress::Any, 0));
    QTemporaryDir dir;
    sip::SipPhone busy;
    EventLog busyLog(&busy);
    busy.SetStateFolder(dir.filePath(QStringLiteral("state")));
    busy.SetNullAudio(true);
    busy.Config().ListenPort = holder.localPort();
    QVERIFY(!busy.Initialize());
    QTRY_VERIFY(busyLog.has(QStringLiteral("OnPhoneNotify|")));
    // The notice has to name the port, so that the user can tell what is in the way.
    QVERIFY2(busyLog.first(QStringLiteral("OnPhoneNotify|")).contains(QString::number(holder.localPort())),
             qPrintable(busyLog.lines.join(QLatin1Char('\n'))));
    QVERIFY(!busy.IsInitialized());

    // a started phone keeps its state in a folder only its owner can enter
    auto t = startPhone();
    QVERIFY(t);
    // In Qt's permission bits 0x0070 is the group and 0x0007 all others. Mode 0700 leaves 0 under
    // this mask, while 0750 would leave 0x0050 and fail.
    QCOMPARE(QFile::permissions(t->state()) & 0x0077, QFileDevice::Permissions());
}

// Registers with a distinctive password, stops the phone and searches the files in its temporary
// folder for that text. The registration has to succeed first, otherwise the password might never
// have been used.
void TestSipPhone::passwordNeverWritten()
{
    const QString marker = QStringLiteral("Marker-Pass-7719");
    Sipp registrar;
    QVERIFY(registrar.start(QStringLiteral("register.xml"),
                            {QStringLiteral("user"), QStringLiteral("bob"), QStringLiteral("pass"), marker}));
    {
        auto t = startPhone(4); // the stack's log at its most detailed level
        QVERIFY(t);
        configureAccount(*t->phone, registrar.port(), QStringLiteral("bob"), marker);
        t->phone->Config().ProxyPass = marker;
        t->phone->ApplyConfig();
        QTRY_VERIFY_WITH_TIMEOUT(t->log->has(QStringLiteral("OnRegistered|")), 15000);
        QCOMPARE(t->log->first(QStringLiteral("OnRegistered|")), QStringLiteral("OnRegistered|Registration success"));
        // Taken while the phone still exists, as the engine goes away with it. The check for empty
        // text keeps the search from passing on nothing.
        const QByteArray configuration = t->phone->Engine().configurationText();
        QVERIFY(!configuration.isEmpty());
        QVERIFY2(!configuration.contains(marker.toUtf8()), configuration.constData());
        const QString root = t->dir.path();
        const QString state = t->state();
        // Only the phone is destroyed; t lives on to the closing brace, so its folder is still
        // there to be searched.
        t->phone.reset(); // stops the stack: whatever it keeps is on disk now
        // the log holds the digest exchange, so the search below had something to search
        QFile stackLog(state + QStringLiteral("/log/sip.log"));
        QVERIFY(stackLog.open(QIODevice::ReadOnly));
        QVERIFY(stackLog.readAll().contains("Authorization: "));
        int files = 0;
        // Starts at the root of the temporary folder, not just the state folder, and includes
        // hidden files, which a plain QDir::Files filter leaves out.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // A file that can't be read fails the test instead of being skipped unsearched.
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray content = f.readAll();
            ++files;
            QVERIFY2(!content.contains(marker.toUtf8()), qPrintable(path));
        }
        QVERIFY(files > 0);
    }
}

void TestSipPhone::codecNames()
{
    const QStringList names = sip::SipCodecs::names();
    // Adding or removing a codec name means changing this count.
    QCOMPARE(names.size(), 20);
    // Order is kept, Opus is dropped as unknown, the second GSM as a duplicate, and the empty
    // parts after the last names are ignored.
    QCOMPARE(sip::SipCodecs::parseOrder(QStringLiteral("GSM|G.711 a-law|Opus|GSM||")),
             (QStringList{QStringLiteral("GSM"), QStringLiteral("G.711 a-law")}));
    auto t = startPhone();
    QVERIFY(t);
    // Asks for the whole list of names, so that codecs the stack lacks are among those requested.
    t->phone->Config().SetCodecOrder(names.join(QLatin1Char('|')));
    t->phone->ApplyConfig();
    const QStringList unavailable = t->phone->UnavailableCodecs();
    // the video codecs, AMR and iLBC are not in the stack; the G.711 pair and DTMF tones are
    for (const QString &name : {QStringLiteral("H.264-BP10"), QStringLiteral("AMR_ALIGNED"), QStringLiteral("iLBC 20ms RFC3951")})
        QVERIFY2(unavailable.contains(name), qPrintable(name));
    for (const QString &name : {QStringLiteral("G.711 a-law"), QStringLiteral("G.711 mu-law"), QStringLiteral("RFC4733 DTMF tones")})
        QVERIFY2(!unavailable.contains(name), qPrintable(name));
    QTRY_VERIFY(t->log->has(QStringLiteral("OnPhoneNotify|Кодеки недоступны")));
}

// Expected is an index into devices, or -1 for no match.
void TestSipPhone::deviceMatching_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    // Up to its last dash the second device reads "Headset -", and the stored name starts the same
    // way, so the result is 1 although the endings differ.
    QTest::newRow("differ after last dash")
        << QStringList{QStringLiteral("Speakers - Realtek"), QStringLiteral("Headset - USB Audio")}
        << QStringLiteral("Headset - Other") << 1;
    // The device name has 26 + 10 = 36 characters. Its first 32 end at "012345", and the stored
    // name matches that far before its own "xx".
    QTest::newRow("no dash: first 32 characters")
        << QStringList{QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")}
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345xx") << 0;
    // an empty prefix would take any stored name: a device of that name matches nothing
    QTest::newRow("only dash first matches nothing")
        << QStringList{QStringLiteral("-device")} << QStringLiteral("whatever") << -1;
    // A device without a usable prefix is passed over and the search goes on to the next.
    QTest::newRow("only dash first, then a prefix")
        << QStringList{QStringLiteral("-device"), QStringLiteral("Headset - USB")} << QStringLiteral("Headset - X") << 1;
    // The first device would match by prefix, so an exact name has to be looked for through the
    // whole list before prefixes count.
    QTest::newRow("exact name among prefixes")
        << QStringList{QStringLiteral("Headset - USB"), QStringLiteral("Headset - X")} << QStringLiteral("Headset - X") << 1;
    QTest::newRow("blank stored name") << QStringList{QStringLiteral("Speakers")} << QStringLiteral("  ") << -1;
    // Equal endings are not enough; the part before the dash decides.
    QTest::newRow("no match") << QStringList{QStringLiteral("Speakers - A")} << QStringLiteral("Mic - A") << -1;
}

void TestSipPhone::deviceMatching()
{
    QFETCH(QStringList, devices);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QCOMPARE(sip::SipDevices::match(devices, stored), expected);
}

QTEST_MAIN(TestSipPhone)
#include "tst_sipphone.moc"
