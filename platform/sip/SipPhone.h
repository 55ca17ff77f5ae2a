#pragma once
// The softphone's phone object: four lines over the SIP stack, the operations and
// configuration the softphone window uses, and its eight events. Events are queued
// and raised on the main thread one at a time, never from inside the stack: a handler
// that opens a modal box gets the events that arrive meanwhile after it returns.
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include "SipConfig.h"
#include "SipEngine.h"

struct _LinphoneCallParams;

namespace sip {

class SipPhone : public QObject, private SipEngineListener
{
    Q_OBJECT
public:
    static constexpr int kLines = 4;

    explicit SipPhone(QObject *parent = nullptr);
    ~SipPhone() override;

    // the private folder of the stack's state and of recordings in progress (mode 0700)
    void SetStateFolder(const QString &folder) { stateFolder_ = folder; }
    QString StateFolder() const { return stateFolder_; }
    // no sound card: calls send silence or the played file, received audio is only recorded
    void SetNullAudio(bool on) { nullAudio_ = on; }

    SipConfig &Config() { return config_; }
    void ApplyConfig();
    bool Initialize();
    bool IsInitialized() const { return engine_.isRunning(); }
    bool IsRegistered() const { return registered_; }

    void SetCurrentLine(int line);
    int CurrentLine() const { return currentLine_; }
    bool IsLineOccupied(int line) const;
    void StartCall(const QString &uri);
    void AnswerCall();
    void RejectCall();
    void HangUpLastCall();
    void HoldRetrieveCurrentCall();
    void TransferCall(const QString &uri);
    void SendTone(const QString &key);
    void StartRecording(const QString &path);
    void StopRecording();
    void PlayFile(const QString &path);
    void StopPlayback();

    int PlaybackVolume() const { return playbackVolume_; }
    void SetPlaybackVolume(int volume);
    int RecordVolume() const { return recordVolume_; }
    void SetRecordVolume(int volume);
    bool PlaybackMuted() const { return playbackMuted_; }
    void SetPlaybackMuted(bool muted);
    bool RecordMuted() const { return recordMuted_; }
    void SetRecordMuted(bool muted);

    // codec names of the last ApplyConfig that the stack does not have
    QStringList UnavailableCodecs() const { return unavailableCodecs_; }
    SipEngine &Engine() { return engine_; }

Q_SIGNALS:
    void OnInitialized(const QString &message);
    void OnRegistered(const QString &message);
    void OnUnRegistered(const QString &message);
    void OnPhoneNotify(const QString &message);
    void OnLineSwiched(int line);
    void OnIncomingCall(const QString &address, int line);
    void OnEstablishedCall(const QString &message, int line);
    void OnClearedCall(const QString &message, int line, int status);

private:
    enum class Kind { Initialized, Registered, UnRegistered, Notify, LineSwitched, Incoming, Established, Cleared };
    struct Event {
        Kind kind;
        QString text;
        int line = 0;
        int status = 0;
    };
    struct Line {
        struct _LinphoneCall *call = nullptr;
        QString privateRecording; // the file the stack records this call into
        QString recordingTarget;  // where StartRecording asked the recording to go
        bool recording = false;
        bool remoteHeld = false;
    };

    // SipEngineListener: inside the stack's iteration, only queue
    void registrationChanged(int state, int code, const QString &reason) override;
    void callStateChanged(_LinphoneCall *call, int state, const QString &message) override;
    void transferStateChanged(_LinphoneCall *call, int state) override;
    void dtmfReceived(_LinphoneCall *call, int tone) override;

    void post(Kind kind, const QString &text = {}, int line = 0, int status = 0);
    void notify(const QString &text) { post(Kind::Notify, text); }
    void dispatch();
    void applyNow();
    void applyAudio();
    int lineOf(const _LinphoneCall *call) const;
    Line *current();
    struct _LinphoneCallParams *paramsWithRecording(_LinphoneCall *call, Line &line);
    void finishRecording(Line &line);
    void releaseLine(Line &line);

    SipConfig config_;
    SipEngine engine_;
    QString stateFolder_;
    bool nullAudio_ = false;
    bool applyPending_ = false;
    bool registered_ = false;
    int currentLine_ = 1;
    int pendingLine_ = 0;
    Line lines_[kLines];
    int playbackVolume_ = 100;
    int recordVolume_ = 100;
    bool playbackMuted_ = false;
    bool recordMuted_ = false;
    QStringList unavailableCodecs_;

    QQueue<Event> events_;
    bool dispatchScheduled_ = false;
    bool dispatching_ = false;
};

} // namespace sip
