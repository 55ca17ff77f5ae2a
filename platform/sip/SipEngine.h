#pragma once
// The SIP stack (liblinphone) behind the phone: a core that keeps its state in a
// private folder, runs on the UI thread from a 20 ms timer and stops within a bound.
#include <QObject>
#include <QString>
#include <QTimer>

struct _LinphoneCore;
struct _LinphoneCall;
struct _LinphoneAccount;
struct _LinphoneCoreCbs;

namespace sip {

// what the stack reports, called from inside its iteration: receivers only record it
class SipEngineListener
{
public:
    virtual ~SipEngineListener() = default;
    virtual void registrationChanged(int state, int code, const QString &reason) = 0;
    virtual void callStateChanged(_LinphoneCall *call, int state, const QString &message) = 0;
    virtual void transferStateChanged(_LinphoneCall *call, int state) = 0;
    virtual void dtmfReceived(_LinphoneCall *call, int tone) = 0;
};

class SipEngine : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString stateFolder;  // required; made with mode 0700
        bool nullAudio = false; // no sound card: calls play and record files
        int logLevel = 0;       // 0: off; 1 errors .. 4 everything, into stateFolder/log
        int listenPort = 5060;
        QString userAgent;
    };

    explicit SipEngine(SipEngineListener *listener, QObject *parent = nullptr);
    ~SipEngine() override;

    // starts the core; the text of the failure, empty on success
    QString start(const Options &options);
    // ends the calls, unregisters and stops the core, waiting at most timeoutMs
    void stop(int timeoutMs = 3000);
    bool isRunning() const { return core_ != nullptr; }
    _LinphoneCore *core() const { return core_; }
    QString stateFolder() const { return options_.stateFolder; }
    QString logFolder() const;
    // the UDP port the core listens on, 0 when none
    int boundPort() const;

    // registers (an account with identity, server and credentials) or, with an empty
    // user and domain, removes the registration; the text of a refused configuration
    struct Account {
        QString domain, user, authId, displayName, password, proxy, proxyUser, proxyPassword;
        int expires = 300;
    };
    QString applyAccount(const Account &account);
    bool hasAccount() const { return account_ != nullptr; }
    // forgets the account and its credentials at once, without waiting for the registrar
    void dropAccount();

    // the stack's configuration as it would write it: holds no account and no credential
    QByteArray configurationText() const;

    // runs one iteration of the stack (the timer does it every 20 ms)
    void iterate();

    static void configureLog(int level, const QString &folder);

private:

    SipEngineListener *listener_;
    Options options_;
    _LinphoneCore *core_ = nullptr;
    _LinphoneAccount *account_ = nullptr;
    _LinphoneCoreCbs *cbs_ = nullptr;
    QTimer timer_;
    bool iterating_ = false;
};

} // namespace sip
