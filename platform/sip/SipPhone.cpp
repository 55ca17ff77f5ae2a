/*
 * Turns the softphone's operations into liblinphone calls on four numbered lines, and the stack's
 * reports into queued signals. Most operations act on the current line; what becomes of the call
 * arrives later through callStateChanged, which attaches calls to lines, frees the lines and posts
 * the events. Messages go through post() and dispatch(), so signal handlers run from the event
 * loop and not inside the stack's iteration. Settings may be made before Initialize, which starts
 * the engine and then hands them over. A line owns one reference to its call from the moment the
 * call is stored until releaseLine.
 */
#include "SipPhone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtMath>

#include <linphone/core.h>

#include "SipCodecs.h"
#include "SipDevices.h"

namespace sip {

namespace {

// Copies the stack's text into a QString and frees the original with bctbx_free, since
// linphone_address_as_string allocates it for the caller. A null address gives an empty string.
QString addressText(const LinphoneAddress *address)
{
    if (!address)
        return {};
    char *text = linphone_address_as_string(address);
    const QString out = QString::fromUtf8(text);
    bctbx_free(text);
    return out;
}

// Judges by content, not by extension: a WAV file starts with "RIFF", four bytes of size and then
// "WAVE" at offset 8. A file shorter than 12 bytes, or one that cannot be opened, is refused.
bool isWav(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// Converts a percentage of amplitude to decibels: 100 gives 0 dB, 50 about -6 dB, 10 gives -20 dB.
// Zero needs its own branch because its logarithm is minus infinity; -96 dB stands for silence.
float gainDb(int volume)
{
    return volume <= 0 ? -96.0f : float(20.0 * std::log10(volume / 100.0));
}

} // namespace

// Asks the stack for the names on each call, so the count can change between calls. Without an
// engine it is 0.
int SipConfig::PlaybackDeviceCount() const
{
    return engine_ ? SipDevices::playbackNames(engine_->core()).size() : 0;
}

// The index counts from 0; value() turns one out of range into an empty string, so a list that
// shrank since the count was taken does no harm.
QString SipConfig::PlaybackDevice(int index) const
{
    return engine_ ? SipDevices::playbackNames(engine_->core()).value(index) : QString();
}

int SipConfig::RecordDeviceCount() const
{
    return engine_ ? SipDevices::captureNames(engine_->core()).size() : 0;
}

QString SipConfig::RecordDevice(int index) const
{
    return engine_ ? SipDevices::captureNames(engine_->core()).value(index) : QString();
}

SipPhone::SipPhone(QObject *parent)
    : QObject(parent), engine_(this)
{
    // Gives the configuration access to the engine for its device queries; until this is set they
    // report no devices.
    config_.engine_ = &engine_;
}

// Saves recordings and frees the lines before the engine stops, because both need live calls. With
// the lines already empty, the call states reported during stop() find no line and are ignored.
SipPhone::~SipPhone()
{
    for (Line &line : lines_)
        if (line.call) {
            // Stopped first, so that the stack has finished with the file before finishRecording
            // moves it.
            if (line.recording)
                linphone_call_stop_recording(line.call);
            finishRecording(line);
            releaseLine(line);
        }
    engine_.stop();
}

// ---- events ----

void SipPhone::post(Kind kind, const QString &text, int line, int status)
{
    // The event joins the queue even when a dispatch is already scheduled; five events posted in a
    // row need one queued invocation, and dispatch() drains them in order.
    events_.enqueue({kind, text, line, status});
    if (!dispatchScheduled_) {
        dispatchScheduled_ = true;
        QMetaObject::invokeMethod(this, &SipPhone::dispatch, Qt::QueuedConnection);
    }
}

void SipPhone::dispatch()
{
    // Cleared before anything else, so an event posted by a handler can schedule a dispatch of its
    // own. If that one runs inside the handler's nested loop it returns below, and the outer loop
    // delivers the event.
    dispatchScheduled_ = false;
    // a handler inside a nested event loop: the events wait until it returns
    if (dispatching_)
        return;
    dispatching_ = true;
    // A handler may delete the phone. The guard is tested before each further event and before the
    // flag is reset, so no member is touched after that.
    QPointer<SipPhone> alive(this);
    while (alive && !events_.isEmpty()) {
        // Taken out by value before the signal is raised: handlers may post more events, which
        // changes the queue.
        const Event e = events_.dequeue();
        switch (e.kind) {
        case Kind::Initialized: Q_EMIT OnInitialized(e.text); break;
        case Kind::Registered: Q_EMIT OnRegistered(e.text); break;
        case Kind::UnRegistered: Q_EMIT OnUnRegistered(e.text); break;
        case Kind::Notify: Q_EMIT OnPhoneNotify(e.text); break;
        case Kind::LineSwitched: Q_EMIT OnLineSwiched(e.line); break;
        case Kind::Incoming: Q_EMIT OnIncomingCall(e.text, e.line); break;
        case Kind::Established: Q_EMIT OnEstablishedCall(e.text, e.line); break;
        case Kind::Cleared: Q_EMIT OnClearedCall(e.text, e.line, e.status); break;
        }
    }
    if (alive)
        dispatching_ = false;
}

// ---- configuration ----

void SipPhone::ApplyConfig()
{
    if (!engine_.isRunning()) {
        applyPending_ = true; // Initialize applies it
        return;
    }
    applyNow();
}

// Starts the engine and then sends it the settings stored so far. Calling it while running only
// reports so again. When the start fails, applyPending_ stays set, and a later successful call
// still applies the configuration.
bool SipPhone::Initialize()
{
    if (engine_.isRunning()) {
        post(Kind::Initialized, tr("Телефон уже запущен"));
        return true;
    }
    SipEngine::Options options;
    options.stateFolder = stateFolder_;
    options.nullAudio = nullAudio_;
    options.logLevel = config_.LogLevel;
    options.listenPort = config_.ListenPort;
    options.userAgent = config_.UserAgent;
    const QString error = engine_.start(options);
    if (!error.isEmpty()) {
        notify(error);
        return false;
    }
    // The folder paramsWithRecording places its files in; it must exist before the first call.
    QDir(engine_.stateFolder()).mkpath(QStringLiteral("rec"));
    // volumes and the microphone as set before the start
    SetPlaybackVolume(playbackVolume_);
    SetRecordVolume(recordVolume_);
    SetRecordMuted(recordMuted_);
    post(Kind::Initialized, tr("Телефон запущен, порт SIP %1").arg(engine_.boundPort()));
    // A configuration applied before the start is applied now, account included. Otherwise only
    // the audio, codec and network part is set and no registration is attempted.
    if (applyPending_) {
        applyPending_ = false;
        applyNow();
    } else {
        applyAudio();
    }
    return true;
}

// Sets all of the configuration that is not the account: contact, codecs, ringing, NAT and
// devices. The engine must be running. Codecs and devices that cannot be used are reported, and
// the rest is still applied.
void SipPhone::applyAudio()
{
    LinphoneCore *lc = engine_.core();
    // calls placed without an account go out under the user's own name, not the stack's
    const QString contactUser = config_.RegUser.trimmed().isEmpty() ? QStringLiteral("phone") : config_.RegUser.trimmed();
    LinphoneAddress *contact = linphone_factory_create_address(
        linphone_factory_get(), QStringLiteral("sip:%1@127.0.0.1").arg(contactUser).toUtf8().constData());
    if (contact) {
        if (!config_.CallerId.isEmpty())
            linphone_address_set_display_name(contact, config_.CallerId.toUtf8().constData());
        // The core takes the contact as text, so the address is built only to format and escape
        // it, then released together with its string.
        char *text = linphone_address_as_string(contact);
        linphone_core_set_primary_contact(lc, text);
        bctbx_free(text);
        linphone_address_unref(contact);
    }
    unavailableCodecs_ = SipCodecs::apply(lc, config_.CodecOrder());
    if (!unavailableCodecs_.isEmpty())
        notify(tr("Кодеки недоступны: %1").arg(unavailableCodecs_.join(QStringLiteral(", "))));

    const QString ring = config_.RingToneFile;
    // A missing ring file counts as no ring tone. The encoded name is a temporary that lives until
    // the end of this statement, long enough for the call.
    linphone_core_set_ring(lc, config_.RingToneEnabled && !ring.isEmpty() && QFileInfo::exists(ring)
                                   ? QFile::encodeName(ring).constData() : nullptr);
    if (!config_.DialToneEnabled)
        linphone_core_set_ringback(lc, nullptr);

    LinphoneNatPolicy *nat = linphone_core_create_nat_policy(lc);
    // Kept in a named variable because its pointer is passed on below; the pointer of a temporary
    // would dangle after its statement.
    const QByteArray stun = config_.StunServer.trimmed().toUtf8();
    linphone_nat_policy_set_stun_server(nat, stun.isEmpty() ? nullptr : stun.constData());
    linphone_nat_policy_enable_stun(nat, stun.isEmpty() ? FALSE : TRUE);
    // ICE is enabled only together with a STUN server: ICEEnabled with a blank StunServer leaves
    // it off.
    linphone_nat_policy_enable_ice(nat, !stun.isEmpty() && config_.ICEEnabled ? TRUE : FALSE);
    linphone_core_set_nat_policy(lc, nat);
    // Drops only the reference from creation; the core holds its own to the policy it was given.
    linphone_nat_policy_unref(nat);

    if (!config_.ActivePlaybackDevice.isEmpty() && !SipDevices::setPlayback(lc, config_.ActivePlaybackDevice))
        notify(tr("Нет устройства воспроизведения «%1»").arg(config_.ActivePlaybackDevice));
    if (!config_.ActiveRecordDevice.isEmpty() && !SipDevices::setCapture(lc, config_.ActiveRecordDevice))
        notify(tr("Нет устройства записи «%1»").arg(config_.ActiveRecordDevice));
    // Writes back the devices really in use, so a requested name that was not found is replaced by
    // the active one. This has to follow the attempts above, which read the requested names.
    config_.ActivePlaybackDevice = SipDevices::activePlayback(lc);
    config_.ActiveRecordDevice = SipDevices::activeCapture(lc);
}

// Applies everything but the account first, then registers, or unregisters when user and domain
// are both blank. A registration accepted for sending gets no event here; its outcome comes
// through registrationChanged.
void SipPhone::applyNow()
{
    applyAudio();
    SipEngine::Account a;
    a.domain = config_.RegDomain.trimmed();
    a.user = config_.RegUser.trimmed();
    a.authId = config_.RegAuthId.trimmed();
    a.displayName = config_.CallerId;
    a.password = config_.RegPass;
    a.proxy = config_.ProxyDomain;
    a.proxyUser = config_.ProxyUser;
    a.proxyPassword = config_.ProxyPass;
    // Zero or a negative value falls back to 300 seconds.
    a.expires = config_.RegExpire > 0 ? config_.RegExpire : 300;
    const bool unregister = a.user.isEmpty() && a.domain.isEmpty();
    // Read before applyAccount, which can change the answer.
    const bool hadAccount = engine_.hasAccount();
    if (unregister && hadAccount && !registered_) {
        // never registered (or already removed): nothing to wait for from the registrar
        engine_.dropAccount();
        post(Kind::UnRegistered, tr("Регистрация снята"));
        return;
    }
    const QString error = engine_.applyAccount(a);
    if (!error.isEmpty()) {
        registered_ = false;
        // A refused configuration is reported through the same event as a failed registration,
        // with the reason as its text.
        post(Kind::Registered, error);
    } else if (unregister && !hadAccount) {
        // With no account there was no registration to remove, so no reply will come from a
        // registrar and the event is posted at once.
        registered_ = false;
        post(Kind::UnRegistered, tr("Регистрация снята"));
    }
}

// Success, removal and failure all go out as Kind::Registered and differ by text. Intermediate
// states, such as a registration in progress, are ignored and leave registered_ as it was.
void SipPhone::registrationChanged(int state, int code, const QString &reason)
{
    switch (state) {
    case LinphoneRegistrationOk:
        registered_ = true;
        post(Kind::Registered, QStringLiteral("Registration success"));
        break;
    case LinphoneRegistrationCleared:
        registered_ = false;
        post(Kind::Registered, QStringLiteral("Registration removed: 200 OK"));
        break;
    case LinphoneRegistrationFailed:
        registered_ = false;
        // The code is shown only when there is one: 403 with "Forbidden" ends in "403 Forbidden",
        // while a failure without a SIP reply shows the reason alone.
        post(Kind::Registered, code > 0 ? tr("Регистрация не выполнена: %1 %2").arg(code).arg(reason)
                                        : tr("Регистрация не выполнена: %1").arg(reason));
        break;
    default:
        break;
    }
}

// ---- lines ----

int SipPhone::lineOf(const LinphoneCall *call) const
{
    for (int i = 0; i < kLines; ++i)
        if (lines_[i].call == call)
            return i + 1;
    return 0;
}

// Gives the current line only if it has a call, otherwise null. The index is valid because
// SetCurrentLine keeps currentLine_ between 1 and kLines.
SipPhone::Line *SipPhone::current()
{
    Line &line = lines_[currentLine_ - 1];
    return line.call ? &line : nullptr;
}

// Only selects the line that later operations act on; calls on the old and the new line keep their
// state.
void SipPhone::SetCurrentLine(int line)
{
    if (line < 1 || line > kLines) {
        notify(tr("Нет линии %1: линии с 1 по %2").arg(line).arg(kLines));
        return;
    }
    currentLine_ = line;
    post(Kind::LineSwitched, {}, line);
}

bool SipPhone::IsLineOccupied(int line) const
{
    return line >= 1 && line <= kLines && lines_[line - 1].call != nullptr;
}

// The stack must know the record file before the call is set up, so each call gets one even if
// recording is never started. The random name keeps simultaneous calls apart. Pass null for an
// outgoing call; the caller must unref the result.
LinphoneCallParams *SipPhone::paramsWithRecording(LinphoneCall *call, Line &line)
{
    LinphoneCallParams *params = linphone_core_create_call_params(engine_.core(), call);
    line.privateRecording = QDir(engine_.stateFolder()).filePath(
        QStringLiteral("rec/%1.wav").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    linphone_call_params_set_record_file(params, QFile::encodeName(line.privateRecording).constData());
    return params;
}

void SipPhone::StartCall(const QString &uri)
{
    if (!engine_.isRunning()) {
        notify(tr("Can't call. Телефон не запущен"));
        return;
    }
    Line &line = lines_[currentLine_ - 1];
    if (line.call) {
        notify(tr("Can't call. Линия %1 занята").arg(currentLine_));
        return;
    }
    const QString target = uri.trimmed();
    // Blank text and an address without a user part, such as "@example.org", are refused before
    // the stack interprets them.
    LinphoneAddress *address = target.isEmpty() || target.startsWith(QLatin1Char('@'))
                                   ? nullptr
                                   : linphone_core_interpret_url(engine_.core(), target.toUtf8().constData());
    if (!address || !linphone_address_get_domain(address)) {
        if (address)
            linphone_address_unref(address);
        notify(tr("Can't call. Неверный адрес: %1").arg(target));
        return;
    }
    LinphoneCallParams *params = paramsWithRecording(nullptr, line);
    // The stack can report OutgoingInit from inside the invite, before the call pointer is
    // returned. pendingLine_ tells callStateChanged which line that call belongs to, and is valid
    // only during the invite.
    pendingLine_ = currentLine_;
    LinphoneCall *call = linphone_core_invite_address_with_params(engine_.core(), address, params);
    pendingLine_ = 0;
    linphone_call_params_unref(params);
    linphone_address_unref(address);
    if (!call) {
        line.privateRecording.clear();
        notify(tr("Can't call. SIP-стек не начал звонок на %1").arg(target));
        return;
    }
    // The reference is taken here only if callStateChanged has not already stored the call; a
    // second one would never be released.
    if (!line.call)
        line.call = linphone_call_ref(call);
}

// Answers only a call that is still ringing. The parameters are based on the call itself, and from
// here on the line has a private recording file, which StartRecording requires.
void SipPhone::AnswerCall()
{
    Line *line = current();
    if (!line || linphone_call_get_state(line->call) != LinphoneCallIncomingReceived) {
        notify(tr("На линии %1 нет входящего звонка").arg(currentLine_));
        return;
    }
    LinphoneCallParams *params = paramsWithRecording(line->call, *line);
    linphone_call_accept_with_params(line->call, params);
    linphone_call_params_unref(params);
}

void SipPhone::RejectCall()
{
    Line *line = current();
    if (!line || linphone_call_get_state(line->call) != LinphoneCallIncomingReceived) {
        notify(tr("На линии %1 нет входящего звонка").arg(currentLine_));
        return;
    }
    // The line stays occupied until the stack reports the end of the call and callStateChanged
    // releases it.
    linphone_call_decline(line->call, LinphoneReasonDeclined);
}

void SipPhone::HangUpLastCall()
{
    Line *line = current();
    if (!line) {
        notify(tr("На линии %1 нет звонка").arg(currentLine_));
        return;
    }
    linphone_call_terminate(line->call);
}

void SipPhone::HoldRetrieveCurrentCall()
{
    Line *line = current();
    if (!line) {
        notify(tr("На линии %1 нет звонка").arg(currentLine_));
        return;
    }
    // Toggles the hold. A call the other side has put on hold can be held from here as well; only
    // our own hold is resumed. In states between these, such as ringing or pausing, the request is
    // refused.
    switch (linphone_call_get_state(line->call)) {
    case LinphoneCallStreamsRunning:
    case LinphoneCallPausedByRemote:
        linphone_call_pause(line->call);
        break;
    case LinphoneCallPaused:
        linphone_call_resume(line->call);
        break;
    default:
        notify(tr("Звонок на линии %1 нельзя удержать сейчас").arg(currentLine_));
        break;
    }
}

// Asks the other side to call the new address itself. A zero status means only that the request
// was started; the outcome is reported by transferStateChanged.
void SipPhone::TransferCall(const QString &uri)
{
    Line *line = current();
    if (!line) {
        notify(tr("Redirect Failed: на линии %1 нет звонка").arg(currentLine_));
        return;
    }
    LinphoneAddress *address = linphone_core_interpret_url(engine_.core(), uri.trimmed().toUtf8().constData());
    if (!address) {
        notify(tr("Redirect Failed: неверный адрес %1").arg(uri));
        return;
    }
    const LinphoneStatus status = linphone_call_transfer_to(line->call, address);
    linphone_address_unref(address);
    if (status != 0)
        notify(tr("Redirect Failed: SIP-стек не начал перевод на %1").arg(uri));
}

// The state is that of the new call the other side makes: Connected means the target answered,
// Error that the transfer failed. Steps in between are not reported.
void SipPhone::transferStateChanged(LinphoneCall *call, int state)
{
    const int line = lineOf(call);
    if (state == LinphoneCallConnected)
        notify(QStringLiteral("Redirect Success"));
    else if (state == LinphoneCallError)
        notify(tr("Redirect Failed: перевод звонка на линии %1 отклонён").arg(line));
}

void SipPhone::SendTone(const QString &key)
{
    static const QString kKeys = QStringLiteral("0123456789*#");
    // Exactly one key per call: "5" is accepted, "12" and "A" are not. This also makes the
    // conversion to a Latin-1 character below lossless.
    if (key.size() != 1 || !kKeys.contains(key.at(0))) {
        notify(tr("Неверная клавиша тона: «%1»").arg(key));
        return;
    }
    Line *line = current();
    if (!line || linphone_call_get_state(line->call) != LinphoneCallStreamsRunning) {
        notify(tr("Тон не отправлен: на линии %1 нет разговора").arg(currentLine_));
        return;
    }
    linphone_call_send_dtmf(line->call, key.at(0).toLatin1());
}

void SipPhone::dtmfReceived(LinphoneCall *call, int tone)
{
    // The tone arrives as a character code, so 53 is shown as 5.
    notify(tr("Тон %1 принят на линии %2").arg(QChar(tone)).arg(lineOf(call)));
}

// ---- recording and playback ----

void SipPhone::StartRecording(const QString &path)
{
    Line *line = current();
    if (!line || line->privateRecording.isEmpty()) {
        notify(tr("Запись не начата: на линии %1 нет звонка").arg(currentLine_));
        return;
    }
    if (path.trimmed().isEmpty()) {
        notify(tr("Запись не начата: не задан файл"));
        return;
    }
    line->recordingTarget = path;
    line->recording = true;
    linphone_call_start_recording(line->call);
}

void SipPhone::StopRecording()
{
    Line *line = current();
    if (!line || !line->recording) {
        notify(tr("Запись не ведётся на линии %1").arg(currentLine_));
        return;
    }
    linphone_call_stop_recording(line->call);
    finishRecording(*line);
}

// Moves the private file to the requested path. It does nothing unless recording is on, so the end
// of a call can invoke it unconditionally. It must run before releaseLine, which deletes the
// private file.
void SipPhone::finishRecording(Line &line)
{
    if (!line.recording)
        return;
    line.recording = false;
    const QString target = line.recordingTarget;
    line.recordingTarget.clear();
    if (!QFileInfo::exists(line.privateRecording)) {
        notify(tr("Запись не сохранена: SIP-стек не создал файл"));
        return;
    }
    // Neither QFile::rename nor QFile::copy overwrites an existing file, so the target has to go
    // first.
    QFile::remove(target);
    bool moved = QFile::rename(line.privateRecording, target);
    // A second attempt by plain copy; the private file is removed only once the copy has
    // succeeded.
    if (!moved && QFile::copy(line.privateRecording, target)) {
        QFile::remove(line.privateRecording);
        moved = true;
    }
    if (!moved)
        notify(tr("Запись не сохранена в %1").arg(target));
}

void SipPhone::PlayFile(const QString &path)
{
    Line *line = current();
    if (!line || linphone_call_get_state(line->call) != LinphoneCallStreamsRunning) {
        notify(tr("Файл не проигран: на линии %1 нет разговора").arg(currentLine_));
        return;
    }
    if (!isWav(path)) {
        notify(tr("Файл не проигран: %1 не является файлом WAV").arg(path));
        return;
    }
    LinphonePlayer *player = linphone_call_get_player(line->call);
    // The tests run in order and stop at the first failure, so a file that did not open is never
    // started.
    if (!player || linphone_player_open(player, QFile::encodeName(path).constData()) != 0
        || linphone_player_start(player) != 0)
        notify(tr("Файл не проигран: SIP-стек не открыл %1").arg(path));
}

void SipPhone::StopPlayback()
{
    Line *line = current();
    if (!line)
        return;
    if (LinphonePlayer *player = linphone_call_get_player(line->call))
        linphone_player_close(player);
}

// The value is clamped to 0..100 and kept even while the engine is off; Initialize calls this
// again with the stored value to send it. SetRecordVolume works the same way.
void SipPhone::SetPlaybackVolume(int volume)
{
    playbackVolume_ = qBound(0, volume, 100);
    if (engine_.isRunning())
        linphone_core_set_playback_gain_db(engine_.core(), gainDb(playbackVolume_));
}

void SipPhone::SetRecordVolume(int volume)
{
    recordVolume_ = qBound(0, volume, 100);
    if (engine_.isRunning())
        linphone_core_set_mic_gain_db(engine_.core(), gainDb(recordVolume_));
}

// The speaker is muted per call, not for the core, so this covers existing calls and
// callStateChanged applies the stored flag to new ones.
void SipPhone::SetPlaybackMuted(bool muted)
{
    playbackMuted_ = muted;
    for (Line &line : lines_)
        if (line.call)
            linphone_call_set_speaker_muted(line.call, muted ? TRUE : FALSE);
}

// The microphone is switched for the whole core, so unlike the speaker it needs no handling per
// call.
void SipPhone::SetRecordMuted(bool muted)
{
    recordMuted_ = muted;
    if (engine_.isRunning())
        linphone_core_enable_mic(engine_.core(), muted ? FALSE : TRUE);
}

// ---- call states ----

void SipPhone::releaseLine(Line &line)
{
    if (!line.privateRecording.isEmpty())
        QFile::remove(line.privateRecording);
    linphone_call_unref(line.call);
    line = Line();
}

// Finds or assigns the line of the call, then handles its state. It runs inside the stack's
// iteration, so signals are only queued here.
void SipPhone::callStateChanged(LinphoneCall *call, int state, const QString &message)
{
    int n = lineOf(call);
    if (!n && state == LinphoneCallOutgoingInit && pendingLine_) {
        n = pendingLine_;
        lines_[n - 1].call = linphone_call_ref(call);
        if (playbackMuted_)
            linphone_call_set_speaker_muted(call, TRUE);
    }
    if (state == LinphoneCallIncomingReceived) {
        const QString from = addressText(linphone_call_get_remote_address(call));
        // The lowest free line gets the call; the loop is skipped if the call already has one.
        for (int i = 0; i < kLines && !n; ++i)
            if (!lines_[i].call) {
                n = i + 1;
                lines_[i].call = linphone_call_ref(call);
            }
        if (!n) {
            // With all four lines taken, a fifth caller gets a busy answer. That call is never
            // stored, so its later states end at the test below.
            linphone_call_decline(call, LinphoneReasonBusy);
            notify(tr("Входящий звонок от %1 отклонён: все линии заняты").arg(from));
            return;
        }
        if (playbackMuted_)
            linphone_call_set_speaker_muted(call, TRUE);
        post(Kind::Incoming, from, n);
        return;
    }
    if (!n)
        return; // a call refused above, or one of no line
    Line &line = lines_[n - 1];
    switch (state) {
    case LinphoneCallConnected:
        post(Kind::Established, tr("Соединение установлено"), n);
        break;
    case LinphoneCallPausedByRemote:
        line.remoteHeld = true;
        notify(tr("Линия %1: собеседник поставил звонок на удержание").arg(n));
        break;
    case LinphoneCallStreamsRunning:
        // StreamsRunning also follows the first answer and our own resume; the flag limits the
        // message to the end of a hold by the other side.
        if (line.remoteHeld) {
            line.remoteHeld = false;
            notify(tr("Линия %1: собеседник снял звонок с удержания").arg(n));
        }
        break;
    case LinphoneCallEnd:
    case LinphoneCallError: {
        const LinphoneErrorInfo *info = linphone_call_get_error_info(call);
        const int code = info ? linphone_error_info_get_protocol_code(info) : 0;
        // Only codes from 300 count as failures: 200 becomes 0 and 486 stays 486. An error without
        // such a code is given 500, so a failed call never reports 0.
        int status = code >= 300 ? code : 0;
        if (state == LinphoneCallError && status == 0)
            status = 500;
        QString text = message;
        // The stack's phrase is preferred for a failure, then its message, then a text of our own.
        // It is copied here, while the line still holds the call that owns the error information.
        if (status && info && linphone_error_info_get_phrase(info))
            text = QString::fromUtf8(linphone_error_info_get_phrase(info));
        if (text.isEmpty())
            text = status ? tr("Звонок не состоялся") : tr("Звонок завершён");
        finishRecording(line);
        releaseLine(line);
        post(Kind::Cleared, text, n, status);
        break;
    }
    default:
        break;
    }
}

} // namespace sip
