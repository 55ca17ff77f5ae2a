/*
 * Runs one linphone core for the softphone: creates and configures it, drives it from a Qt timer,
 * registers one account and shuts it down. The stack does its work inside linphone_core_iterate(),
 * and its events come back through free functions that find the listener in the callbacks' user
 * data. start() must succeed before applyAccount() can do anything; stop() undoes both and may be
 * called at any time after, also by the destructor. The core, the callbacks object and the account
 * are each held by a reference that this class releases.
 */
#include "SipEngine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <linphone/core.h>
#include <linphone/logging.h>
#include <bctoolbox/logging.h>

namespace sip {

namespace {

// The C callbacks carry no object of ours, so the listener travels as user data. It is null once
// stop() has detached it, and the event is then dropped.
SipEngineListener *listenerOf(LinphoneCore *lc)
{
    LinphoneCoreCbs *cbs = linphone_core_get_current_callbacks(lc);
    return cbs ? static_cast<SipEngineListener *>(linphone_core_cbs_get_user_data(cbs)) : nullptr;
}

int errorCode(const LinphoneErrorInfo *info)
{
    return info ? linphone_error_info_get_protocol_code(info) : 0;
}

QString errorPhrase(const LinphoneErrorInfo *info)
{
    if (!info)
        return {};
    const char *phrase = linphone_error_info_get_phrase(info);
    // The phrase sent by the server is preferred; without one, the stack's own text for the reason
    // is used.
    if (phrase && *phrase)
        return QString::fromUtf8(phrase);
    return QString::fromUtf8(linphone_reason_to_string(linphone_error_info_get_reason(info)));
}

void onAccountRegistration(LinphoneCore *lc, LinphoneAccount *account, LinphoneRegistrationState state, const char *message)
{
    SipEngineListener *l = listenerOf(lc);
    // The account's user data serves as a mark that it is current: applyAccount() sets it,
    // dropAccount() and stop() clear it.
    auto *engine = l ? static_cast<SipEngine *>(linphone_account_get_user_data(account)) : nullptr;
    if (!engine)
        return; // an account already replaced or removed
    const LinphoneErrorInfo *info = linphone_account_get_error_info(account);
    QString reason = errorPhrase(info);
    // When the error info has nothing useful to say, the message that came with the event takes
    // its place.
    if (reason.isEmpty() || reason == QLatin1String("none"))
        reason = QString::fromUtf8(message ? message : "");
    l->registrationChanged(state, errorCode(info), reason);
}

void onCallState(LinphoneCore *lc, LinphoneCall *call, LinphoneCallState state, const char *message)
{
    if (SipEngineListener *l = listenerOf(lc))
        l->callStateChanged(call, state, QString::fromUtf8(message ? message : ""));
}

void onTransferState(LinphoneCore *lc, LinphoneCall *call, LinphoneCallState state)
{
    if (SipEngineListener *l = listenerOf(lc))
        l->transferStateChanged(call, state);
}

void onDtmf(LinphoneCore *lc, LinphoneCall *call, int tone)
{
    if (SipEngineListener *l = listenerOf(lc))
        l->dtmfReceived(call, tone);
}

} // namespace

SipEngine::SipEngine(SipEngineListener *listener, QObject *parent)
    : QObject(parent), listener_(listener)
{
    // Sets the pace of the whole stack, 50 rounds a second; network input and events wait for the
    // next tick.
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &SipEngine::iterate);
}

SipEngine::~SipEngine()
{
    stop();
}

void SipEngine::configureLog(int level, const QString &folder)
{
    // Static because the stack's log handlers belong to the process, not to one engine.
    static bctbx_log_handler_t *fileHandler = nullptr;
    LinphoneLoggingService *log = linphone_logging_service_get();
    // The previous file handler is taken out first, so that a repeated call does not leave two of
    // them writing.
    if (fileHandler) {
        bctbx_remove_log_handler(fileHandler);
        fileHandler = nullptr;
    }
    // every other handler (standard output among them) is limited to a domain no one
    // logs in: the stack writes nowhere but into the private folder
    for (const bctbx_list_t *it = bctbx_get_log_handlers(); it; it = it->next)
        bctbx_log_handler_set_domain(static_cast<bctbx_log_handler_t *>(it->data), "tavrin-muted");
    if (level <= 0) {
        linphone_logging_service_set_log_level(log, LinphoneLogLevelFatal);
        return;
    }
    QDir().mkpath(folder);
    // Set on each call, because mkpath() leaves the rights of an existing folder as they are.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fileHandler = bctbx_create_file_log_handler(10 * 1024 * 1024, QFile::encodeName(folder).constData(), "sip.log");
    // Added after the loop above, which would otherwise mute this handler along with the rest.
    if (fileHandler)
        bctbx_add_log_handler(fileHandler);
    // Level 1 gives errors, 2 adds warnings, 3 messages, and 4 or more debug output. Zero and
    // below have returned already.
    const LinphoneLogLevel mask = level >= 4 ? LinphoneLogLevelDebug
                                  : level == 3 ? LinphoneLogLevelMessage
                                  : level == 2 ? LinphoneLogLevelWarning
                                               : LinphoneLogLevelError;
    linphone_logging_service_set_log_level(log, mask);
}

QString SipEngine::logFolder() const
{
    return options_.stateFolder.isEmpty() ? QString() : options_.stateFolder + QStringLiteral("/log");
}

QString SipEngine::start(const Options &options)
{
    // A running core counts as success, and the new options are not looked at; call stop() first
    // to apply them.
    if (core_)
        return {};
    if (options.stateFolder.trimmed().isEmpty())
        return tr("Телефон не запущен: не задана личная папка для его состояния.");
    // Made absolute so that a later change of the working directory does not move the phone's
    // files.
    const QString folder = QDir::cleanPath(QDir(options.stateFolder).absolutePath());
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return tr("Телефон не запущен: не удалось создать личную папку %1.").arg(folder);
    // Stored with the cleaned folder, because logFolder() builds its path from this copy.
    options_ = options;
    options_.stateFolder = folder;
    // silent while the core is made: it adds a handler of its own for the standard output
    configureLog(0, QString());

    LinphoneFactory *factory = linphone_factory_get();
    // the stack puts its file names straight after the folder: the separator is ours
    const QByteArray dir = QFile::encodeName(folder + QLatin1Char('/'));
    linphone_factory_set_data_dir(factory, dir.constData());
    linphone_factory_set_config_dir(factory, dir.constData());
    // no configuration file: accounts and credentials stay in the running core's memory
    LinphoneCore *lc = linphone_factory_create_core_3(factory, nullptr, nullptr, nullptr);
    if (!lc)
        return tr("Телефон не запущен: SIP-стек не создан.");
    LinphoneConfig *config = linphone_core_get_config(lc);
    // A second guard beside the missing file: the core is told not to store credentials in its
    // configuration, neither as passwords nor as hashes.
    linphone_config_set_int(config, "sip", "store_auth_info", 0);
    linphone_config_set_int(config, "sip", "store_ha1_passwd", 0);
    linphone_config_set_int(config, "misc", "store_friends", 0);

    // Called again now that the core exists, so that the handler it has just added is muted too.
    configureLog(options.logLevel, logFolder());

    LinphoneCoreCbs *cbs = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_user_data(cbs, listener_);
    linphone_core_cbs_set_account_registration_state_changed(cbs, onAccountRegistration);
    linphone_core_cbs_set_call_state_changed(cbs, onCallState);
    linphone_core_cbs_set_transfer_state_changed(cbs, onTransferState);
    linphone_core_cbs_set_dtmf_received(cbs, onDtmf);
    linphone_core_add_callbacks(lc, cbs);
    // Keeps the reference from creation; adding the callbacks to the core gave the core its own.
    // stop() needs this pointer to detach them.
    cbs_ = cbs;

    // With nullAudio the core works with files instead of sound devices, and as no play file is
    // set there is nothing to send but silence.
    linphone_core_set_use_files(lc, options.nullAudio ? TRUE : FALSE);
    linphone_core_set_play_file(lc, nullptr);
    // Digits travel as telephone events in the media stream and not as SIP INFO messages.
    linphone_core_set_use_rfc2833_for_dtmf(lc, TRUE);
    linphone_core_set_use_info_for_dtmf(lc, FALSE);
    linphone_core_set_max_calls(lc, 8);
    // media on ports the system picks: two phones on one machine never share one
    linphone_core_set_audio_port(lc, -1);
    linphone_core_set_video_port(lc, -1);
    linphone_core_set_text_port(lc, -1);
    linphone_core_set_call_logs_database_path(lc, QFile::encodeName(folder + QStringLiteral("/calls.db")).constData());
    if (!options.userAgent.isEmpty())
        linphone_core_set_user_agent(lc, options.userAgent.toUtf8().constData(), nullptr);

    LinphoneTransports *transports = linphone_factory_create_transports(factory);
    // SIP runs over UDP alone: port 0 turns the other two transports off. A listenPort of 0 or
    // less falls back to 5060.
    linphone_transports_set_udp_port(transports, options.listenPort > 0 ? options.listenPort : 5060);
    linphone_transports_set_tcp_port(transports, 0);
    linphone_transports_set_tls_port(transports, 0);
    linphone_core_set_transports(lc, transports);
    linphone_transports_unref(transports);

    // core_ is not set yet, so stop() would return at once; the callbacks and the core are
    // released here by hand.
    if (linphone_core_start(lc) != 0 || linphone_core_get_global_state(lc) != LinphoneGlobalOn) {
        linphone_core_cbs_unref(cbs_);
        cbs_ = nullptr;
        linphone_core_unref(lc);
        return tr("Телефон не запущен: SIP-стек не смог начать работу.");
    }
    // Has to come before the port check, since boundPort() and stop() both work through core_.
    core_ = lc;
    // The core can report a good start although its UDP port could not be bound, so the port in
    // use is read back. Zero is treated as a port that is taken, and the started core is shut down
    // again.
    if (boundPort() == 0) {
        const int port = options.listenPort > 0 ? options.listenPort : 5060;
        stop();
        return tr("Телефон не запущен: порт %1 занят другой программой.").arg(port);
    }
    timer_.start();
    return {};
}

int SipEngine::boundPort() const
{
    if (!core_)
        return 0;
    LinphoneTransports *used = linphone_core_get_transports_used(core_);
    const int port = used ? linphone_transports_get_udp_port(used) : 0;
    // The getter returned a new reference, which is ours to drop.
    if (used)
        linphone_transports_unref(used);
    return port > 0 ? port : 0;
}

QByteArray SipEngine::configurationText() const
{
    if (!core_)
        return {};
    char *text = linphone_config_dump(linphone_core_get_config(core_));
    // Copies the text, so the C string from the dump can be freed right after.
    const QByteArray out(text ? text : "");
    bctbx_free(text);
    return out;
}

void SipEngine::iterate()
{
    // A listener may open a dialog with its own event loop while handling an event; the timer then
    // fires inside the running iterate, and the flag keeps the stack from being re-entered.
    if (!core_ || iterating_)
        return;
    iterating_ = true;
    linphone_core_iterate(core_);
    iterating_ = false;
}

void SipEngine::dropAccount()
{
    if (!account_)
        return;
    // Cleared before the removal, so that registration events the removal causes are ignored by
    // onAccountRegistration().
    linphone_account_set_user_data(account_, nullptr);
    linphone_core_remove_account(core_, account_);
    linphone_account_unref(account_);
    account_ = nullptr;
    // Credentials are kept by the core apart from the account; left behind, the old ones could
    // answer a challenge meant for the next account.
    linphone_core_clear_all_auth_info(core_);
}

QString SipEngine::applyAccount(const Account &a)
{
    if (!core_)
        return tr("SIP-стек не запущен.");
    // Both fields empty means sign off: registration is switched off but the account stays in the
    // core. If just one is empty, the call goes on and ends in an error below.
    if (a.user.isEmpty() && a.domain.isEmpty()) {
        if (!account_)
            return {};
        // The account's parameters are read-only, so a change is made on a clone and set back as a
        // whole.
        LinphoneAccountParams *p = linphone_account_params_clone(linphone_account_get_params(account_));
        linphone_account_params_set_register_enabled(p, FALSE);
        linphone_account_set_params(account_, p);
        linphone_account_params_unref(p);
        return {};
    }
    // The old account goes before the new data is checked, so a call refused below leaves the
    // phone with no account.
    dropAccount();
    if (a.user.trimmed().isEmpty())
        return tr("Регистрация не выполнена: не задано имя пользователя SIP.");
    if (a.domain.trimmed().isEmpty())
        return tr("Регистрация не выполнена: не задан SIP-домен.");
    const QString identityText = QStringLiteral("sip:%1@%2").arg(a.user, a.domain);
    LinphoneAddress *identity = linphone_factory_create_address(linphone_factory_get(), identityText.toUtf8().constData());
    if (!identity)
        return tr("Регистрация не выполнена: неверный адрес %1.").arg(identityText);
    if (!a.displayName.isEmpty())
        linphone_address_set_display_name(identity, a.displayName.toUtf8().constData());
    // Without a proxy the domain itself is the server. With one, registration is sent to the proxy
    // while the identity keeps the domain.
    const QString serverText = QStringLiteral("sip:%1").arg(a.proxy.trimmed().isEmpty() ? a.domain : a.proxy.trimmed());
    LinphoneAddress *server = linphone_factory_create_address(linphone_factory_get(), serverText.toUtf8().constData());
    if (!server) {
        linphone_address_unref(identity);
        return tr("Регистрация не выполнена: неверный адрес сервера %1.").arg(serverText);
    }
    LinphoneAccountParams *p = linphone_core_create_account_params(core_);
    linphone_account_params_set_identity_address(p, identity);
    linphone_account_params_set_server_address(p, server);
    // Routes other requests, calls among them, through the given server too; left off when the
    // server is just the domain.
    linphone_account_params_set_outbound_proxy_enabled(p, a.proxy.trimmed().isEmpty() ? FALSE : TRUE);
    linphone_account_params_set_expires(p, a.expires);
    linphone_account_params_set_register_enabled(p, TRUE);
    // The parameters hold their own hold on both addresses by now.
    linphone_address_unref(identity);
    linphone_address_unref(server);

    LinphoneFactory *factory = linphone_factory_get();
    const QByteArray user = a.user.toUtf8();
    const QByteArray authId = (a.authId.isEmpty() ? a.user : a.authId).toUtf8();
    const QByteArray password = a.password.toUtf8();
    // The hash, realm and domain are left null, so the password is not tied to one realm and can
    // answer whichever the server names.
    LinphoneAuthInfo *auth = linphone_factory_create_auth_info(factory, user.constData(), authId.constData(),
                                                               password.constData(), nullptr, nullptr, nullptr);
    // Added before the account, so that the credentials are there when the first registration is
    // challenged.
    linphone_core_add_auth_info(core_, auth);
    linphone_auth_info_unref(auth);
    if (!a.proxyUser.isEmpty()) {
        const QByteArray proxyUser = a.proxyUser.toUtf8();
        const QByteArray proxyPassword = a.proxyPassword.toUtf8();
        LinphoneAuthInfo *proxyAuth = linphone_factory_create_auth_info(factory, proxyUser.constData(), proxyUser.constData(),
                                                                        proxyPassword.constData(), nullptr, nullptr, nullptr);
        linphone_core_add_auth_info(core_, proxyAuth);
        linphone_auth_info_unref(proxyAuth);
    }

    account_ = linphone_core_create_account(core_, p);
    linphone_account_params_unref(p);
    // Must precede adding the account, which can already raise registration events; without the
    // mark they would be dropped.
    linphone_account_set_user_data(account_, this);
    if (linphone_core_add_account(core_, account_) != 0) {
        // Releases the refused account and also removes the credentials added above.
        dropAccount();
        return tr("Регистрация не выполнена: SIP-стек не принял учётную запись %1.").arg(identityText);
    }
    linphone_core_set_default_account(core_, account_);
    return {};
}

void SipEngine::stop(int timeoutMs)
{
    if (!core_)
        return;
    // From here the loop below drives the core, so the timer must not.
    timer_.stop();
    LinphoneCore *lc = core_;
    linphone_core_terminate_all_calls(lc);
    // Switching registration off makes the stack send the sign-off, which goes out during the
    // rounds below. The account is also unmarked.
    if (account_) {
        LinphoneAccountParams *p = linphone_account_params_clone(linphone_account_get_params(account_));
        linphone_account_params_set_register_enabled(p, FALSE);
        linphone_account_set_params(account_, p);
        linphone_account_params_unref(p);
        linphone_account_set_user_data(account_, nullptr);
    }
    // no events leave the stack once it is stopping
    linphone_core_cbs_set_user_data(cbs_, nullptr);
    // Detached before the core stops, so the listener hears nothing of calls ended by this
    // shutdown.
    linphone_core_remove_callbacks(lc, cbs_);
    linphone_core_cbs_unref(cbs_);
    cbs_ = nullptr;
    linphone_core_stop_async(lc);
    const QDeadlineTimer deadline(timeoutMs);
    // The asynchronous stop advances only when the core is iterated. Each round sleeps 10 ms, so a
    // timeout of 2000 allows about 200 rounds at most.
    while (linphone_core_get_global_state(lc) != LinphoneGlobalOff && !deadline.hasExpired()) {
        linphone_core_iterate(lc);
        QThread::msleep(10);
    }
    // If the time ran out, the blocking stop finishes the job before the core is released.
    if (linphone_core_get_global_state(lc) != LinphoneGlobalOff)
        linphone_core_stop(lc);
    if (account_) {
        linphone_account_unref(account_);
        account_ = nullptr;
    }
    // Cleared before the last reference goes, so that methods testing core_ find no engine from
    // here on.
    core_ = nullptr;
    linphone_core_unref(lc);
}

} // namespace sip
