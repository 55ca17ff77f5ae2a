#pragma once
// The failure the platform layers throw: what() and message() carry the Russian text
// for the user. Each layer derives its own kind, so a caller catches only the layer it
// talks to.
#include <QString>
#include <stdexcept>

class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};
