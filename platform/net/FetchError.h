#pragma once
// Errors of the network layer: a request that did not bring a document (the server
// unreachable, the time-out, the user's cancel, a status other than 200, a reply too
// large, a refused redirect) and a document that is not the one asked for (not XML,
// not the rates service's document, a value that does not read). Each carries its
// kind, for the caller's decisions, and a Russian reason the caller shows as it
// stands. A reason never quotes the reply: nothing the server sent reaches a message,
// a log or the disk except the values the caller parsed.
#include <QString>
#include <stdexcept>

namespace net {

class FetchError : public std::runtime_error {
public:
    enum class Kind {
        Unreachable,   // no connection: refused, name not found, no route, certificate refused, bad address
        Timeout,       // the time-out passed (connecting, a stalled transfer or the whole request)
        Cancelled,     // the caller's Cancel
        Busy,          // a request is already waiting on this thread (a handler run while it waits)
        Status,        // a status other than 200 (and not a redirect that was followed)
        TooLarge,      // the reply passed the size limit
        Redirect,      // more than five redirects, a loop, or a redirect to a weaker or unknown scheme
        NotXml,        // the bytes are not a well-formed XML document
        NotService,    // well-formed, but not the rates service's document (its root is not ValCurs)
        BadValue,      // a rate or date text that does not read (or a rate not above zero)
    };

    FetchError(Kind kind, const QString& reason, bool notPositive = false)
        : std::runtime_error(reason.toStdString()), m_kind(kind), m_reason(reason), m_notPositive(notPositive) {}
    Kind kind() const { return m_kind; }
    QString reason() const { return m_reason; }
    // BadValue only: the text is a number, but zero or negative (a caller that skips
    // such records tells them from a text that is no number at all)
    bool notPositive() const { return m_notPositive; }

private:
    Kind m_kind;
    QString m_reason;
    bool m_notPositive;
};

} // namespace net
