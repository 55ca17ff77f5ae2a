#pragma once
// Errors of the data layer. Every failure of the server or of the layer itself
// is thrown as ado::Error; its message is the server's own text where there is one.
#include <QString>
#include <stdexcept>

namespace ado {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, bool connectionLost = false, const QString& sqlState = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_connectionLost(connectionLost),
          m_sqlState(sqlState) {}
    QString message() const { return m_message; }
    // true when the failure came from a connection that is no longer usable
    bool connectionLost() const { return m_connectionLost; }
    // the server's five-character error code ("" when the failure was not the server's)
    QString sqlState() const { return m_sqlState; }
private:
    QString m_message;
    bool m_connectionLost;
    QString m_sqlState;
};

} // namespace ado
