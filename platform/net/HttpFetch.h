#pragma once
// One bounded, cancellable GET. The request runs on a worker thread with a network
// manager of its own; the caller's thread waits in a local event loop, so that its
// windows (a progress window with Cancel) stay responsive while the request runs.
//
// Bounds: the time-out covers connecting, a transfer that stalls and the whole
// request, redirects included; the reply may not pass maxBytes (declared or sent).
// Only a status of 200 gives a document. Redirects are followed by hand: at most five,
// never in a loop, never from https to http nor to a scheme other than http/https.
// https certificates are verified (Qt's default; a failed check ends the request).
//
// For the caller: no statement of its own may be open while get() waits (the event
// loop runs the program's timers and windows meanwhile); a handler that runs during
// the wait and asks for another request gets FetchError::Kind::Busy at once.
#include "net/FetchError.h"
#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <atomic>
#include <chrono>

namespace net {

// The caller's Cancel: connect a progress window's cancel signal to cancel().
// A request waiting on it ends at once with FetchError::Kind::Cancelled; once
// cancelled, every later get() with it ends so too.
class Cancel : public QObject {
    Q_OBJECT
public:
    explicit Cancel(QObject* parent = nullptr) : QObject(parent) {}
    bool isCancelled() const { return m_cancelled.load(); }
public Q_SLOTS:
    void cancel();
Q_SIGNALS:
    void cancelled();
private:
    std::atomic<bool> m_cancelled{false};
};

class HttpFetch {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    static constexpr qint64 defaultMaxBytes = 5 * 1024 * 1024;

    // The body of the reply to a GET of url (http or https). Throws FetchError;
    // nothing half-read is ever returned.
    static QByteArray get(const QUrl& url, std::chrono::milliseconds timeout = defaultTimeout,
                          qint64 maxBytes = defaultMaxBytes, Cancel* cancel = nullptr);
    // true while a get() waits on the calling thread
    static bool isWaiting();
};

} // namespace net
