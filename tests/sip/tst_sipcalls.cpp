// Phones calling one another on the loopback: tones, hold, a played file heard on
// the other side, transfers between three phones, four lines, events in order while a
// handler shows a modal box, and a window showing what the phone reports.
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include "SipTestSupport.h"

using namespace siptest;

namespace {

// the incoming call's line as the callee's last OnIncomingCall tells it
int lastIncomingLine(const EventLog &log)
{
    // Searches from the end because the log keeps the events of earlier calls. A line such as
    // OnIncomingCall|address|2 yields 2; with no such event the result is 0, which is no valid
    // line since lines count from 1.
    for (int i = log.lines.size() - 1; i >= 0; --i)
        if (log.lines.at(i).startsWith(QStringLiteral("OnIncomingCall|")))
            return log.lines.at(i).section(QLatin1Char('|'), 2).toInt();
    return 0;
}

// a window of the kind the softphone shows: registration state, four lines, last events
class PhoneFixtureWindow : public QWidget
{
public:
    // Each connected signal ends in the add lambda, which appends a text and then rereads the
    // whole phone state. The window keeps a plain pointer to the phone, so the phone must outlive
    // it.
    explicit PhoneFixtureWindow(sip::SipPhone *phone)
        : phone_(phone)
    {
        setWindowTitle(QStringLiteral("Телефон"));
        auto *layout = new QVBoxLayout(this);
        state_ = new QLabel(this);
        layout->addWidget(state_);
        lines_ = new QTableWidget(sip::SipPhone::kLines, 2, this);
        lines_->setHorizontalHeaderLabels({QStringLiteral("линия"), QStringLiteral("статус")});
        lines_->horizontalHeader()->setStretchLastSection(true);
        lines_->verticalHeader()->hide();
        layout->addWidget(lines_);
        events_ = new QListWidget(this);
        layout->addWidget(events_);
        auto add = [this](const QString &text) {
            events_->addItem(text);
            refresh();
        };
        connect(phone, &sip::SipPhone::OnRegistered, this, add);
        connect(phone, &sip::SipPhone::OnPhoneNotify, this, add);
        connect(phone, &sip::SipPhone::OnIncomingCall, this,
                [add](const QString &a, int l) { add(QStringLiteral("Входящий: %1, линия %2").arg(a).arg(l)); });
        connect(phone, &sip::SipPhone::OnEstablishedCall, this,
                [add](const QString &m, int l) { add(QStringLiteral("%1, линия %2").arg(m).arg(l)); });
        connect(phone, &sip::SipPhone::OnClearedCall, this, [add](const QString &m, int l, int s) {
            add(QStringLiteral("Завершён: %1, линия %2, код %3").arg(m).arg(l).arg(s));
        });
        resize(520, 360);
        refresh();
    }

    // Asks the phone for its state instead of deriving it from event texts, so it may be called at
    // any moment, also when no event has come.
    void refresh()
    {
        state_->setText(phone_->IsRegistered() ? QStringLiteral("Линия зарегистрирована")
                                               : QStringLiteral("Линия не зарегистрирована"));
        for (int i = 0; i < sip::SipPhone::kLines; ++i) {
            lines_->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
            lines_->setItem(i, 1, new QTableWidgetItem(phone_->IsLineOccupied(i + 1) ? QStringLiteral("занята")
                                                                                     : QStringLiteral("свободна")));
        }
    }

private:
    sip::SipPhone *phone_;
    QLabel *state_;
    QTableWidget *lines_;
    QListWidget *events_;
};

} // namespace

class TestSipCalls : public QObject
{
    Q_OBJECT

private:
    // a calls b; b answers; both see the call established. Returns b's line.
    static int connectCall(TestPhone &a, TestPhone &b)
    {
        // The counts are taken before dialling because a phone may already have calls in its log.
        // For the second call of one caller the established count starts at 1 and the wait is for
        // 2; a plain has() would succeed at once on the old event.
        const int incomingBefore = b.log->count(QStringLiteral("OnIncomingCall|"));
        const int establishedBefore = a.log->count(QStringLiteral("OnEstablishedCall|"));
        a.phone->StartCall(b.uri(QStringLiteral("b")));
        // A timeout returns 0, which callers pass to QVERIFY as a failure. QVERIFY itself cannot
        // stand here, since it leaves the function with a bare return and this one returns an int.
        if (!QTest::qWaitFor([&] { return b.log->count(QStringLiteral("OnIncomingCall|")) > incomingBefore; }, 10000))
            return 0;
        const int line = lastIncomingLine(*b.log);
        // AnswerCall takes no line number, so the ringing line has to be made current first.
        b.phone->SetCurrentLine(line);
        b.phone->AnswerCall();
        if (!QTest::qWaitFor([&] { return a.log->count(QStringLiteral("OnEstablishedCall|")) > establishedBefore; }, 10000))
            return 0;
        QTest::qWait(300); // media running on both sides
        return line;
    }

private Q_SLOTS:
    void tonesArriveInOrder();
    void holdIsSeenByThePeer();
    void playedFileIsHeardByThePeer();
    void threePartyTransfer();
    void twoLinesWithHoldAndSwitching();
    void fifthCallIsRefused();
    void eventsWaitForAModalHandler();
    void shutdownIsBounded();
    void fixtureWindow();
};

void TestSipCalls::tonesArriveInOrder()
{
    auto a = startPhone();
    auto b = startPhone();
    QVERIFY(a && b);
    QVERIFY(connectCall(*a, *b));
    const QStringList keys{QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("*"), QStringLiteral("0"), QStringLiteral("#")};
    for (const QString &k : keys) {
        a->phone->SendTone(k);
        QTest::qWait(250);
    }
    // Waits for the number of notices before looking at their order. The trailing space in the
    // prefix is part of the match.
    QTRY_COMPARE_WITH_TIMEOUT(b->log->count(QStringLiteral("OnPhoneNotify|Тон ")), keys.size(), 5000);
    QStringList received;
    for (const QString &l : b->log->lines)
        if (l.startsWith(QStringLiteral("OnPhoneNotify|Тон ")))
            received << l.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(received, keys);
}

void TestSipCalls::holdIsSeenByThePeer()
{
    auto a = startPhone();
    auto b = startPhone();
    QVERIFY(a && b);
    QVERIFY(connectCall(*a, *b));
    // The same call both holds and retrieves: this first one puts the call on hold, the next one
    // takes it back.
    a->phone->HoldRetrieveCurrentCall();
    // The line number in the notice is b's own, not the caller's.
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник поставил звонок на удержание")), 5000);
    QTest::qWait(500); // b has answered the hold; a takes the answer
    // a held call sends no tones
    a->phone->SendTone(QStringLiteral("5"));
    a->phone->HoldRetrieveCurrentCall();
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник снял звонок с удержания")), 5000);
    // The notice dates from the attempt during the hold; the log is cumulative, so it can be
    // checked after the retrieve.
    QVERIFY(a->log->has(QStringLiteral("OnPhoneNotify|Тон не отправлен")));
    QTest::qWait(500);
    a->phone->SendTone(QStringLiteral("6"));
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Тон 6")), 3000);
    // Checked only after tone 6 has arrived. Tone 5 was requested earlier, so by now it has had
    // its time to show up.
    QVERIFY(!b->log->has(QStringLiteral("OnPhoneNotify|Тон 5")));
}

void TestSipCalls::playedFileIsHeardByThePeer()
{
    auto a = startPhone();
    auto b = startPhone();
    QVERIFY(a && b);
    const int line = connectCall(*a, *b);
    QVERIFY(line);
    const QString tone = a->dir.filePath(QStringLiteral("tone.wav"));
    // The sine peaks at 12000, far above both limits used below: under 500 counts as silence, over
    // 2000 as heard.
    writeWav(tone, 1000, 1500);
    const QString heard = b->dir.filePath(QStringLiteral("heard.wav"));
    const QString quiet = b->dir.filePath(QStringLiteral("quiet.wav"));
    // nothing played: the recording is silence
    b->phone->StartRecording(quiet);
    QTest::qWait(800);
    b->phone->StopRecording();
    QVERIFY(QFileInfo::exists(quiet));
    // The lower bound matters: peakOfWav returns -1 for a file it cannot read as WAV, and that
    // would otherwise pass as very quiet.
    QVERIFY2(peakOfWav(quiet) >= 0 && peakOfWav(quiet) < 500, qPrintable(QString::number(peakOfWav(quiet))));
    // The recording starts before the playback, and the wait of 2000 ms is longer than the 1500 ms
    // tone, so the tone falls inside the recording.
    b->phone->StartRecording(heard);
    a->phone->PlayFile(tone);
    QTest::qWait(2000);
    b->phone->StopRecording();
    QVERIFY2(!a->log->has(QStringLiteral("OnPhoneNotify|Файл не проигран")), qPrintable(a->log->lines.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(heard));
    QVERIFY2(peakOfWav(heard) > 2000, qPrintable(QString::number(peakOfWav(heard))));
    // the private recording is gone from the state folder once moved
    QVERIFY(QDir(b->state() + QStringLiteral("/rec")).entryList(QDir::Files).isEmpty()
            || !QDir(b->state() + QStringLiteral("/rec")).entryList(QDir::Files).contains(QFileInfo(heard).fileName()));

    // a recording still running when the call ends is moved to its path
    const QString atEnd = b->dir.filePath(QStringLiteral("at-end.wav"));
    // StopRecording is deliberately not called for this one; the end of the call has to finish the
    // file.
    b->phone->StartRecording(atEnd);
    a->phone->PlayFile(tone);
    QTest::qWait(800);
    // Hung up 800 ms into a 1500 ms tone, so both playback and recording are still in progress.
    a->phone->HangUpLastCall();
    // The file is looked for only once b has reported the end of the call.
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnClearedCall|")), 5000);
    QVERIFY(QFileInfo::exists(atEnd));
    QVERIFY(peakOfWav(atEnd) > 2000);
}

void TestSipCalls::threePartyTransfer()
{
    auto a = startPhone();
    auto b = startPhone();
    auto c = startPhone();
    QVERIFY(a && b && c);
    QVERIFY(connectCall(*a, *b));
    // a asks for the transfer while its call with b is up; c then rings as for an ordinary call
    // and has to be answered by the test.
    a->phone->TransferCall(c->uri(QStringLiteral("c")));
    QTRY_VERIFY_WITH_TIMEOUT(c->log->has(QStringLiteral("OnIncomingCall|")), 10000);
    c->phone->SetCurrentLine(lastIncomingLine(*c->log));
    c->phone->AnswerCall();
    // These two waits do not depend on which event comes first, as each looks in the log of a
    // different phone.
    QTRY_VERIFY_WITH_TIMEOUT(a->log->has(QStringLiteral("OnPhoneNotify|Redirect Success")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(c->log->has(QStringLiteral("OnEstablishedCall|")), 10000);
    // the transferring phone is out of the call: its line ends (by itself or hung up)
    if (a->phone->IsLineOccupied(1))
        a->phone->HangUpLastCall();
    QTRY_VERIFY_WITH_TIMEOUT(!a->phone->IsLineOccupied(1), 5000);
    // c must still be in its call after a has left, which tells a completed transfer from one that
    // ended everything.
    QVERIFY(c->phone->IsLineOccupied(1));
}

void TestSipCalls::twoLinesWithHoldAndSwitching()
{
    auto a = startPhone();
    auto b = startPhone();
    auto c = startPhone();
    QVERIFY(a && b && c);
    QVERIFY(connectCall(*a, *b));
    a->phone->SetCurrentLine(2);
    QVERIFY(connectCall(*a, *c));
    QVERIFY(a->phone->IsLineOccupied(1));
    QVERIFY(a->phone->IsLineOccupied(2));
    QTRY_VERIFY(a->log->has(QStringLiteral("OnLineSwiched|2")));
    QVERIFY(a->log->first(QStringLiteral("OnEstablishedCall|")).endsWith(QStringLiteral("|1")));
    // value(1) is the second established event and gives an empty string when there is none, so
    // the comparison fails cleanly. Field 2 of the line is the line number on a.
    QCOMPARE(a->log->lines.filter(QStringLiteral("OnEstablishedCall|")).value(1).section(QLatin1Char('|'), 2), QStringLiteral("2"));
    // the first call went on hold when the second began
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник поставил звонок на удержание")), 5000);
    // hold line 2, switch to line 1 and take it back
    a->phone->HoldRetrieveCurrentCall();
    QTRY_VERIFY_WITH_TIMEOUT(c->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник поставил звонок на удержание")), 5000);
    a->phone->SetCurrentLine(1);
    a->phone->HoldRetrieveCurrentCall();
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Линия 1: собеседник снял звонок с удержания")), 5000);
    QTest::qWait(500);
    // tones on line 1 reach b only
    a->phone->SendTone(QStringLiteral("7"));
    QTRY_VERIFY2_WITH_TIMEOUT(b->log->has(QStringLiteral("OnPhoneNotify|Тон 7")),
                              qPrintable(a->log->lines.join(QLatin1Char('\n')) + QStringLiteral("\n---\n") + b->log->lines.join(QLatin1Char('\n')) + QStringLiteral("\n---\n") + c->log->lines.join(QLatin1Char('\n'))), 5000);
    // Meaningful only after b has received the tone, when a copy sent to c would have had time to
    // arrive too.
    QVERIFY(!c->log->has(QStringLiteral("OnPhoneNotify|Тон 7")));
    // ending line 1 leaves line 2
    a->phone->HangUpLastCall();
    QTRY_VERIFY_WITH_TIMEOUT(!a->phone->IsLineOccupied(1), 5000);
    QVERIFY(a->phone->IsLineOccupied(2));
}

void TestSipCalls::fifthCallIsRefused()
{
    // four callers of their own: the stack refuses a second call from an address it
    // already talks to, whatever the lines
    std::vector<std::unique_ptr<TestPhone>> callers;
    // One caller for each line and one more. With four lines these are caller1 to caller5, and the
    // last is kept for the call that must be refused.
    for (int i = 1; i <= sip::SipPhone::kLines + 1; ++i) {
        callers.push_back(startPhone(0, QStringLiteral("caller%1").arg(i)));
        QVERIFY(callers.back());
    }
    auto b = startPhone();
    QVERIFY(b);
    for (int line = 1; line <= sip::SipPhone::kLines; ++line)
        QCOMPARE(connectCall(*callers.at(line - 1), *b), line);
    for (int line = 1; line <= sip::SipPhone::kLines; ++line)
        QVERIFY(b->phone->IsLineOccupied(line));
    // the fifth call: refused as busy, and b says so
    TestPhone &fifth = *callers.back();
    fifth.phone->StartCall(b->uri(QStringLiteral("b")));
    QTRY_VERIFY_WITH_TIMEOUT(fifth.log->has(QStringLiteral("OnClearedCall|")), 10000);
    // The log line ends with the status code, and 486 is the SIP answer Busy Here.
    QVERIFY(fifth.log->first(QStringLiteral("OnClearedCall|")).endsWith(QStringLiteral("|486")));
    QTRY_VERIFY(b->log->has(QStringLiteral("OnPhoneNotify|Входящий звонок от")));
    // The refused call shows up on b as a notice only; it must not add an incoming event to those
    // of the accepted calls.
    QCOMPARE(b->log->count(QStringLiteral("OnIncomingCall|")), sip::SipPhone::kLines);
}

void TestSipCalls::eventsWaitForAModalHandler()
{
    auto a = startPhone();
    auto b = startPhone();
    QVERIFY(a && b);
    QStringList order;
    int depth = 0;
    int deepest = 0;
    bool boxShown = false;
    // Counts the handlers now running and keeps the highest number. A handler entered while
    // another is still inside its dialog would raise deepest to 2.
    auto enter = [&](const QString &what) {
        ++depth;
        deepest = qMax(deepest, depth);
        order << what;
    };
    connect(b->phone.get(), &sip::SipPhone::OnLineSwiched, this, [&](int line) {
        enter(QStringLiteral("line %1").arg(line));
        --depth;
    });
    connect(b->phone.get(), &sip::SipPhone::OnIncomingCall, this, [&](const QString &, int) {
        enter(QStringLiteral("incoming"));
        --depth;
    });
    connect(b->phone.get(), &sip::SipPhone::OnPhoneNotify, this, [&](const QString &text) {
        enter(QStringLiteral("notice"));
        // Only the first notice with this beginning opens the box, so later notices cannot block
        // the test again.
        if (!boxShown && text.startsWith(QStringLiteral("На линии"))) {
            boxShown = true;
            // while the box is open: the stack keeps running (a call arrives) and the
            // phone is asked to switch lines twice
            QDialog box;
            // Fires inside the event loop of box.exec(). With the box as context, a timer still
            // pending is dropped when the box goes away.
            QTimer::singleShot(50, &box, [&] {
                b->phone->SetCurrentLine(2);
                b->phone->SetCurrentLine(3);
                a->phone->StartCall(b->uri(QStringLiteral("b")));
            });
            // Leaves the box open well past the 50 ms step above, so the new events come up while
            // the handler is busy.
            QTimer::singleShot(1500, &box, &QDialog::accept);
            box.exec();
            // Recorded before the handler returns. Events held back until then must therefore come
            // after this entry in the order.
            order << QStringLiteral("box closed");
        }
        --depth;
    });
    b->phone->HangUpLastCall(); // nothing to hang up: a notice
    QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("incoming")), 10000);
    // No handler ran inside another, although the dialog kept the event loop going.
    QCOMPARE(deepest, 1);
    // The expected run: the notice opens the box, the box closes, then the two line switches and
    // the call arrive in the order they were caused. Only five entries are compared, so later
    // notices do not matter.
    QCOMPARE(order.mid(0, 5), (QStringList{QStringLiteral("notice"), QStringLiteral("box closed"), QStringLiteral("line 2"),
                                           QStringLiteral("line 3"), QStringLiteral("incoming")}));
}

void TestSipCalls::shutdownIsBounded()
{
    auto a = startPhone();
    auto b = startPhone();
    QVERIFY(a && b);
    QVERIFY(connectCall(*a, *b));
    // a registrar that never answers: the removal of the registration is not waited for
    a->phone->Config().RegDomain = QStringLiteral("127.0.0.1:%1").arg(freeUdpPort());
    a->phone->Config().RegUser = QStringLiteral("a");
    // startPhone leaves the phone unregistered; applying the configuration is what makes it turn
    // to the registrar.
    a->phone->ApplyConfig();
    QElapsedTimer timer;
    timer.start();
    // Destroys only the phone and keeps the rest of a, so the timer measures the phone's own
    // shutdown.
    a->phone.reset();
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    // the call was ended, not dropped: the other side hears the end
    QTRY_VERIFY_WITH_TIMEOUT(b->log->has(QStringLiteral("OnClearedCall|")), 5000);
}

void TestSipCalls::fixtureWindow()
{
    Sipp registrar;
    // No target is given, so sipp waits as a server. The user and pass values must equal the ones
    // set in the phone's configuration below.
    QVERIFY(registrar.start(QStringLiteral("register.xml"),
                            {QStringLiteral("user"), QStringLiteral("alice"), QStringLiteral("pass"), QStringLiteral("pw")}));
    auto a = startPhone();
    auto b = startPhone();
    QVERIFY(a && b);
    // Declared after the phones, so it is destroyed before the phone it points to.
    PhoneFixtureWindow window(a->phone.get());
    window.show();
    sip::SipConfig &cfg = a->phone->Config();
    cfg.RegDomain = QStringLiteral("127.0.0.1:%1").arg(registrar.port());
    cfg.RegUser = QStringLiteral("alice");
    cfg.RegPass = QStringLiteral("pw");
    // The port comes from the running registrar, so registration can only be asked for after
    // start() has chosen it.
    a->phone->ApplyConfig();
    QTRY_VERIFY_WITH_TIMEOUT(a->phone->IsRegistered(), 10000);
    b->phone->StartCall(a->uri(QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(a->log->has(QStringLiteral("OnIncomingCall|")), 10000);
    a->phone->AnswerCall();
    QTRY_VERIFY_WITH_TIMEOUT(a->log->has(QStringLiteral("OnEstablishedCall|")), 10000);
    a->phone->SetCurrentLine(2);
    a->phone->StartCall(QStringLiteral("sip:nobody@127.0.0.1:%1").arg(freeUdpPort()));
    QTest::qWait(300);
    // The table changes only in refresh, and the outgoing call need not have raised an event yet,
    // so the state is read once more before the picture is taken.
    window.refresh();
    const QString shot = QStringLiteral(TAVRIN_BUILD_ROOT "/tests/sip/phone_fixture.png");
    // Only the saving is checked, not what the picture shows. The target folder must exist, as
    // save does not create it.
    QVERIFY(window.grab().save(shot));
}

// The test class is declared in this source, so its moc output has to be included after it. Tests
// run in the order in which the slots are declared.
QTEST_MAIN(TestSipCalls)
#include "tst_sipcalls.moc"
