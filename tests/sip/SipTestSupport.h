#pragma once
// Helpers of the phone tests: free loopback ports, a SIPp peer run from a scenario of
// tests/fixtures/sip, a phone in null-audio mode and a record of its events.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "SipPhone.h"

namespace siptest {

int freeUdpPort();

class Sipp
{
public:
    ~Sipp();
    // runs a server scenario on a free port (port() tells it) or, with target set,
    // a client scenario that calls 127.0.0.1:target
    bool start(const QString &scenario, const QStringList &keys = {}, int target = 0);
    bool waitFinished(int ms = 20000);
    bool finished() const { return process_.state() == QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    int port() const { return port_; }
    QString output() const { return output_; }

private:
    QProcess process_;
    QTemporaryDir dir_;
    int port_ = 0;
    mutable QString output_;
};

// every event of a phone, as "Name|arg|arg" lines in order of arrival
class EventLog : public QObject
{
public:
    explicit EventLog(sip::SipPhone *phone);
    QStringList lines;
    bool has(const QString &prefix) const;
    int count(const QString &prefix) const;
    QString first(const QString &prefix) const;
};

struct TestPhone {
    QTemporaryDir dir;
    std::unique_ptr<sip::SipPhone> phone;
    std::unique_ptr<EventLog> log;
    int port = 0;
    QString state() const { return dir.filePath(QStringLiteral("state")); }
    QString uri(const QString &user) const { return QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(port); }
};

// a phone started in null-audio mode on a free port, not registered
// (user: the name in the phone's own address, "phone" when empty)
std::unique_ptr<TestPhone> startPhone(int logLevel = 0, const QString &user = {});

// a mono 16-bit WAV at 8 kHz: a sine of the given frequency, or silence at 0
void writeWav(const QString &path, int hz, int ms);
// the largest absolute sample of a 16-bit WAV, -1 when it is no such file
int peakOfWav(const QString &path);

} // namespace siptest
