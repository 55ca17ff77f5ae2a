/*
 * Performs one HTTP GET on a short-lived worker thread while the calling thread waits in a local
 * event loop. get() checks its arguments, moves a Request to the new thread and starts it; the
 * request follows its reply's signals, going round again for each redirect, until finish() stores
 * the result and quits the thread. The end of the thread wakes the caller, unless a cancel or the
 * backstop timer does so earlier. The two sides share a mutex-guarded Outcome, and errors travel
 * in it as values until get() throws them on the caller's thread.
 */
#include "net/HttpFetch.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

namespace net {

// The exchange lets only the first call emit, even when several threads cancel at once. The flag
// is already set when handlers run.
void Cancel::cancel()
{
    if (!m_cancelled.exchange(true))
        Q_EMIT cancelled();
}

namespace {

// Counted per thread, so a wait on one thread does not make requests on another Busy.
thread_local int t_waiting = 0;

// what the worker hands back; written in the worker thread, read by the caller
struct Outcome {
    QMutex mutex;
    // Set together with the result under the mutex. Once it is true, an empty error means that
    // body holds the whole document.
    bool done = false;
    QByteArray body;
    std::optional<FetchError> error;
};

QString hostOf(const QUrl& url)
{
    return url.host(QUrl::FullyDecoded);
}

QString sizeText(qint64 bytes)
{
    const qint64 mb = 1024 * 1024;
    // Only whole megabytes are shortened: 5242880 gives 5 МБ, while 5242881 is written out in
    // bytes.
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 МБ").arg(bytes / mb);
    return QStringLiteral("%1 байт").arg(bytes);
}

FetchError unreachable(const QUrl& url, const QString& detail)
{
    return FetchError(FetchError::Kind::Unreachable,
                      QStringLiteral("Не удалось соединиться с сервером «%1»: %2.").arg(hostOf(url), detail));
}

FetchError timedOut(const QUrl& url, std::chrono::milliseconds timeout)
{
    const auto ms = timeout.count();
    // 10000 ms reads as 10 and 1500 ms as 1.5.
    const QString seconds = ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
    return FetchError(FetchError::Kind::Timeout,
                      QStringLiteral("Сервер «%1» не ответил за %2 с.").arg(hostOf(url), seconds));
}

FetchError cancelledError()
{
    return FetchError(FetchError::Kind::Cancelled, QStringLiteral("Загрузка отменена."));
}

FetchError redirectError(const QUrl& url, const QString& detail)
{
    return FetchError(FetchError::Kind::Redirect,
                      QStringLiteral("Сервер «%1» перенаправил запрос %2.").arg(hostOf(url), detail));
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool isRedirect(int status)
{
    // Other 3xx codes, such as 304, are not followed and end as status errors.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The request in the worker thread. Its network manager, reply and timer are
// created there and deleted there when it ends (finish), so that the caller may
// delete the empty shell from its own thread once the worker thread has stopped.
class Request : public QObject {
public:
    Request(std::shared_ptr<Outcome> outcome, const QUrl& url, std::chrono::milliseconds timeout, qint64 maxBytes)
        : m_outcome(std::move(outcome)), m_url(url), m_timeout(timeout), m_maxBytes(maxBytes) {}

    // Runs in the worker thread through QThread::started, so the manager and timer made here
    // belong to that thread.
    void start()
    {
        m_manager = new QNetworkAccessManager(this);
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        m_deadline->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_deadline, &QTimer::timeout, this, [this] { finish(timedOut(m_url, m_timeout)); });
        // Started once and not again in send(), so all redirects share a single time budget.
        m_deadline->start(m_timeout);
        send(m_url);
    }

    // ends the request with `error` unless it has ended already
    void stop(const FetchError& error) { finish(error); }

private:
    static constexpr int maxRedirects = 5;

    // Starts one hop: the first address or the target of a redirect.
    void send(const QUrl& url)
    {
        m_url = url;
        // Paths are normalized so that /a/../b and /b count as the same address when follow()
        // looks for a loop.
        m_visited.insert(url.adjusted(QUrl::NormalizePathSegments));
        m_body.clear();
        QNetworkRequest request(url);
        // Qt must not follow redirects by itself, or the checks in follow() would be bypassed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(),
                                                      QCoreApplication::applicationVersion()));
        m_reply = m_manager->get(request);
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { headersArrived(); });
        QObject::connect(m_reply, &QNetworkReply::readyRead, this, [this] { readBody(); });
        QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
    }

    // Gives 0 while no HTTP status is known, because an invalid QVariant converts to 0.
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    // Settles redirects, error statuses and oversized replies from the headers, before the body is
    // transferred.
    void headersArrived()
    {
        if (m_finished || !m_reply)
            return;
        const int code = status();
        if (code == 0)
            return;
        if (isRedirect(code)) {
            follow();
            return;
        }
        if (code != 200) {
            finish(statusError(code));
            return;
        }
        // A declared length only allows an early refusal; it may be absent, so readBody() counts
        // the real bytes as well.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBytes)
            finish(tooLarge());
    }

    void readBody()
    {
        if (m_finished || !m_reply || status() != 200)
            return;
        // Checked before reading, so the buffer never grows past the limit. With a limit of 100
        // and 60 bytes held, 40 more are accepted and 41 end the request.
        if (m_body.size() + m_reply->bytesAvailable() > m_maxBytes) {
            finish(tooLarge());
            return;
        }
        m_body += m_reply->readAll();
    }

    void replyFinished()
    {
        if (m_finished || !m_reply)
            return;
        // The status is judged before error(), because Qt also reports statuses such as 404 as
        // network errors and the reason would lose the code.
        const int code = status();
        if (code != 0 && code != 200) {
            if (isRedirect(code))
                follow();
            else
                finish(statusError(code));
            return;
        }
        if (m_reply->error() != QNetworkReply::NoError) {
            finish(networkError(m_reply->error()));
            return;
        }
        if (code != 200) {   // no HTTP status at all
            finish(unreachable(m_url, QStringLiteral("ответ сервера не является ответом HTTP")));
            return;
        }
        // Takes what arrived after the last readyRead. This can still pass the limit and end the
        // request, hence the second check of m_finished.
        readBody();
        if (m_finished)
            return;
        QByteArray body = std::move(m_body);
        finish(std::nullopt, std::move(body));
    }

    void follow()
    {
        const QByteArray location = m_reply->rawHeader("Location");
        const QUrl target = m_url.resolved(QUrl::fromEncoded(location.trimmed(), QUrl::StrictMode));
        if (location.trimmed().isEmpty() || !target.isValid() || !isWebScheme(target)) {
            finish(redirectError(m_url, QStringLiteral("на недопустимый адрес")));
            return;
        }
        // Only the step down from https is refused; going from http to https is allowed.
        if (m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            finish(redirectError(m_url, QStringLiteral("с защищённого адреса (https) на незащищённый (http)")));
            return;
        }
        if (m_visited.contains(target.adjusted(QUrl::NormalizePathSegments))) {
            finish(redirectError(m_url, QStringLiteral("по кругу")));
            return;
        }
        // The fifth redirect brings the counter to 5 and passes; the sixth makes it 6 and fails.
        if (++m_redirects > maxRedirects) {
            finish(redirectError(m_url, QStringLiteral("более пяти раз")));
            return;
        }
        // The old reply has to go first, since send() overwrites m_reply and late signals of the
        // old one would be taken for the new one's.
        dropReply();
        send(target);
    }

    FetchError statusError(int code) const
    {
        return FetchError(FetchError::Kind::Status,
                          QStringLiteral("Сервер «%1» ответил ошибкой %2.").arg(hostOf(m_url)).arg(code));
    }

    FetchError tooLarge() const
    {
        return FetchError(FetchError::Kind::TooLarge,
                          QStringLiteral("Ответ сервера «%1» больше допустимых %2.").arg(hostOf(m_url), sizeText(m_maxBytes)));
    }

    // Called with a status of 0 or 200, so a closed connection can also mean a body that was cut
    // short.
    FetchError networkError(QNetworkReply::NetworkError code) const
    {
        switch (code) {
        case QNetworkReply::ConnectionRefusedError:
            return unreachable(m_url, QStringLiteral("соединение отклонено"));
        case QNetworkReply::HostNotFoundError:
            return unreachable(m_url, QStringLiteral("имя сервера не найдено"));
        case QNetworkReply::TimeoutError:
            return timedOut(m_url, m_timeout);
        case QNetworkReply::RemoteHostClosedError:
            return unreachable(m_url, QStringLiteral("сервер закрыл соединение до конца ответа"));
        case QNetworkReply::SslHandshakeFailedError:
            return unreachable(m_url, QStringLiteral("защищённое соединение не установлено (сертификат сервера не прошёл проверку)"));
        case QNetworkReply::UnknownProxyError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
            return unreachable(m_url, QStringLiteral("прокси-сервер недоступен"));
        default:
            return unreachable(m_url, QStringLiteral("ошибка сети"));
        }
    }

    void dropReply()
    {
        if (!m_reply)
            return;
        QNetworkReply* reply = m_reply;
        // Cleared and disconnected before abort(), which emits finished() at once and would
        // otherwise re-enter replyFinished(). deleteLater() is needed because this may run inside
        // a signal of the reply itself.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }

    // The single way out of a request. The first call wins; a later time-out, stop or reply signal
    // finds m_finished set and changes nothing.
    void finish(std::optional<FetchError> error, QByteArray body = {})
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_deadline)
            m_deadline->stop();
        // deleted when the worker thread ends (finish may run inside their own signals)
        dropReply();
        if (m_manager)
            m_manager->deleteLater();
        m_manager = nullptr;
        if (m_deadline)
            m_deadline->deleteLater();
        m_deadline = nullptr;
        m_body.clear();
        {
            QMutexLocker lock(&m_outcome->mutex);
            m_outcome->done = true;
            m_outcome->error = std::move(error);
            if (!m_outcome->error)
                m_outcome->body = std::move(body);
        }
        // Comes after the outcome is written, because the end of the thread wakes the caller, who
        // then reads it. All callers of finish() run in the worker thread, so this quits the right
        // one.
        QThread::currentThread()->quit();
    }

    std::shared_ptr<Outcome> m_outcome;
    QUrl m_url;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxBytes;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_deadline = nullptr;
    QByteArray m_body;
    QSet<QUrl> m_visited;
    int m_redirects = 0;
    bool m_finished = false;
};

// Counts the wait down again however the block is left, an exception included; otherwise the
// thread would stay Busy for good.
struct WaitGuard {
    WaitGuard() { ++t_waiting; }
    ~WaitGuard() { --t_waiting; }
};

} // namespace

bool HttpFetch::isWaiting()
{
    return t_waiting > 0;
}

QByteArray HttpFetch::get(const QUrl& url, std::chrono::milliseconds timeout, qint64 maxBytes, Cancel* cancel)
{
    using namespace std::chrono_literals;
    if (isWaiting())
        throw FetchError(FetchError::Kind::Busy, QStringLiteral("Предыдущая загрузка ещё не закончилась."));
    if (!url.isValid() || !isWebScheme(url))
        throw FetchError(FetchError::Kind::Unreachable,
                         QStringLiteral("Адрес «%1» не является адресом http или https.").arg(url.toDisplayString()));
    if (cancel && cancel->isCancelled())
        throw cancelledError();
    // Zero or a negative value selects the default and does not mean unlimited.
    if (timeout <= 0ms)
        timeout = defaultTimeout;
    if (maxBytes <= 0)
        maxBytes = defaultMaxBytes;

    // Shared by both sides, so a worker that outlives get() still writes into valid memory.
    auto outcome = std::make_shared<Outcome>();
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("net::HttpFetch"));
    auto* request = new Request(outcome, url, timeout, maxBytes);
    request->moveToThread(thread);
    // With the request as context object the call is run in the worker thread, not in the
    // caller's.
    QObject::connect(thread, &QThread::started, request, [request] { request->start(); });

    // the caller's Cancel may go with its window while the request waits
    const QPointer<Cancel> watched(cancel);
    bool cancelled = false;
    {
        WaitGuard waiting;
        QEventLoop loop;
        QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        if (cancel)
            QObject::connect(cancel, &Cancel::cancelled, &loop, [&] {
                cancelled = true;
                loop.quit();
            });
        // the worker keeps the time-out itself; this only guards against a worker that never reports
        QTimer backstop;
        backstop.setSingleShot(true);
        backstop.setTimerType(Qt::PreciseTimer);
        QObject::connect(&backstop, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Runs 300 ms longer than the worker's own timer, so that the worker's more exact report
        // normally comes first.
        backstop.start(timeout + 300ms);
        // Started only after the loop is connected, so the thread's end cannot be missed.
        thread->start();
        loop.exec();
    }
    // Looks at the flag again, since a cancel may have come just as the thread ended, before its
    // signal reached the loop.
    if (watched && watched->isCancelled())
        cancelled = true;

    bool done = false;
    {
        QMutexLocker lock(&outcome->mutex);
        done = outcome->done;
    }
    // The stop is posted to run in the worker thread, where the reply and timer must be handled.
    // If the request has ended meanwhile, finish() ignores it.
    if (!done || cancelled) {
        const FetchError why = cancelled ? cancelledError() : timedOut(url, timeout);
        QMetaObject::invokeMethod(request, [request, why] { request->stop(why); }, Qt::QueuedConnection);
    }
    // Bounds the caller's extra wait: with a time-out of 10 s, get() returns after roughly 10.9 s
    // at worst.
    if (thread->wait(QDeadlineTimer(600ms))) {
        delete request;
        delete thread;
    } else {
        // a worker that does not stop in time is left to end on its own; the caller goes on
        auto once = std::make_shared<std::atomic<bool>>(false);
        // May be reached both from the finished signal and from the direct call below; the flag
        // lets one of them delete the request. The wait() covers the moment between that signal
        // and the thread's real end.
        auto release = [request, thread, once] {
            if (once->exchange(true))
                return;
            thread->wait();
            delete request;
            thread->deleteLater();
        };
        QObject::connect(thread, &QThread::finished, thread, release);
        // The thread may have ended before the connection was made, and then the signal would not
        // come again.
        if (thread->isFinished())
            release();
    }
    // A cancel wins even over a document that has fully arrived.
    if (cancelled)
        throw cancelledError();
    // Locked once more, because a worker left running may still be writing its outcome.
    QMutexLocker lock(&outcome->mutex);
    if (!outcome->done)
        throw timedOut(url, timeout);
    if (outcome->error)
        throw *outcome->error;
    return std::move(outcome->body);
}

} // namespace net
