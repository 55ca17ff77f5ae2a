/*
 * Gives call tests two kinds of peer: phones running inside the test process and an external sipp
 * process that plays one scenario. Phone signals are flattened into text lines as they arrive, and
 * the queries match those lines by prefix, so a test can poll the log while the event loop runs.
 * Audio is checked through files: one function writes a known sine, another finds the loudest
 * sample of a recording. Both kinds of peer take their ports from the same loopback probe.
 */
#include "SipTestSupport.h"

#include <QDataStream>
#include <QFile>
#include <QTest>
#include <QUdpSocket>
#include <QtMath>

namespace siptest {

int freeUdpPort()
{
    // Binding to port 0 lets the system pick an unused port. The socket closes on return, which
    // leaves the number for the caller to bind.
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

Sipp::~Sipp()
{
    // Runs before the members are destroyed, so the process is stopped while dir_, where it writes
    // its logs, still exists.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool Sipp::start(const QString &scenario, const QStringList &keys, int target)
{
    port_ = freeUdpPort();
    QStringList args{QStringLiteral("-sf"), QStringLiteral(TAVRIN_SIP_SCENARIOS "/") + scenario,
                     QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("-p"), QString::number(port_),
                     QStringLiteral("-mp"), QString::number(freeUdpPort()),
                     QStringLiteral("-m"), QStringLiteral("1"),
                     QStringLiteral("-nostdin"), QStringLiteral("-timeout"), QStringLiteral("30s"),
                     QStringLiteral("-trace_err"), QStringLiteral("-error_file"), dir_.filePath(QStringLiteral("errors.log")),
                     QStringLiteral("-trace_msg"), QStringLiteral("-message_file"), dir_.filePath(QStringLiteral("messages.log"))};
    // keys is a flat list of name and value pairs: user, alice, pass, pw becomes -key user alice
    // -key pass pw. A last name without a value is dropped.
    for (int i = 0; i + 1 < keys.size(); i += 2)
        args << QStringLiteral("-key") << keys.at(i) << keys.at(i + 1);
    if (target)
        args << QStringLiteral("127.0.0.1:%1").arg(target);
    process_.setWorkingDirectory(dir_.path());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("sipp"), args);
    return process_.waitForStarted(5000);
}

bool Sipp::waitFinished(int ms)
{
    QElapsedTimer t;
    t.start();
    // qWait runs the event loop, so phones in this process go on working while sipp plays its
    // part.
    while (process_.state() != QProcess::NotRunning && t.elapsed() < ms)
        QTest::qWait(50);
    // Collected after a timeout too, so a failed run has something to show. Until this point
    // output() is empty.
    output_ = QString::fromLocal8Bit(process_.readAll());
    for (const QString &name : {QStringLiteral("errors.log"), QStringLiteral("messages.log")}) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            output_ += QString::fromLocal8Bit(f.readAll());
    }
    return process_.state() == QProcess::NotRunning;
}

EventLog::EventLog(sip::SipPhone *p)
{
    using sip::SipPhone;
    connect(p, &SipPhone::OnInitialized, this, [this](const QString &m) { lines << QStringLiteral("OnInitialized|") + m; });
    connect(p, &SipPhone::OnRegistered, this, [this](const QString &m) { lines << QStringLiteral("OnRegistered|") + m; });
    connect(p, &SipPhone::OnUnRegistered, this, [this](const QString &m) { lines << QStringLiteral("OnUnRegistered|") + m; });
    connect(p, &SipPhone::OnPhoneNotify, this, [this](const QString &m) { lines << QStringLiteral("OnPhoneNotify|") + m; });
    connect(p, &SipPhone::OnLineSwiched, this, [this](int l) { lines << QStringLiteral("OnLineSwiched|%1").arg(l); });
    connect(p, &SipPhone::OnIncomingCall, this,
            [this](const QString &a, int l) { lines << QStringLiteral("OnIncomingCall|%1|%2").arg(a).arg(l); });
    connect(p, &SipPhone::OnEstablishedCall, this,
            [this](const QString &m, int l) { lines << QStringLiteral("OnEstablishedCall|%1|%2").arg(m).arg(l); });
    connect(p, &SipPhone::OnClearedCall, this, [this](const QString &m, int l, int s) {
        lines << QStringLiteral("OnClearedCall|%1|%2|%3").arg(m).arg(l).arg(s);
    });
}

bool EventLog::has(const QString &prefix) const
{
    return count(prefix) > 0;
}

int EventLog::count(const QString &prefix) const
{
    int n = 0;
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            ++n;
    return n;
}

QString EventLog::first(const QString &prefix) const
{
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            return l;
    return {};
}

std::unique_ptr<TestPhone> startPhone(int logLevel, const QString &user)
{
    auto t = std::make_unique<TestPhone>();
    t->phone = std::make_unique<sip::SipPhone>();
    // The log is connected before Initialize, so events raised during start-up are recorded too.
    t->log = std::make_unique<EventLog>(t->phone.get());
    t->port = freeUdpPort();
    t->phone->SetStateFolder(t->state());
    t->phone->SetNullAudio(true);
    t->phone->Config().ListenPort = t->port;
    t->phone->Config().UserAgent = QStringLiteral("Quillary");
    t->phone->Config().LogLevel = logLevel;
    t->phone->Config().RegUser = user; // no ApplyConfig: the phone's address only, no registration
    t->phone->Config().SetCodecOrder(QStringLiteral("G.711 mu-law|G.711 a-law|RFC4733 DTMF tones"));
    if (!t->phone->Initialize())
        return nullptr;
    return t;
}

void writeWav(const QString &path, int hz, int ms)
{
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // At 1000 Hz a period takes 8 samples, and i = 2 falls on the peak of 12000.
    for (int i = 0; i < samples; ++i)
        out << qint16(hz ? 12000 * std::sin(2 * M_PI * hz * i / rate) : 0);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream h(&f);
    h.setByteOrder(QDataStream::LittleEndian);
    f.write("RIFF");
    // 36 counts the header bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the
    // data tag and size. 1500 ms gives 12000 samples, 24000 data bytes and 24036 here.
    h << quint32(36 + pcm.size());
    f.write("WAVEfmt ");
    h << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    f.write("data");
    h << quint32(pcm.size());
    f.write(pcm);
}

int peakOfWav(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    const int data = all.indexOf("data");
    if (!all.startsWith("RIFF") || data < 0)
        return -1;
    int peak = 0;
    // Steps over the tag and its 4-byte size, then reads low byte first: E0 2E gives 12000.
    for (int i = data + 8; i + 1 < all.size(); i += 2) {
        const qint16 s = qint16(quint8(all[i]) | (quint8(all[i + 1]) << 8));
        // Widened to int first, because -32768 has no positive 16-bit counterpart.
        peak = qMax(peak, qAbs(int(s)));
    }
    return peak;
}

} // namespace siptest
