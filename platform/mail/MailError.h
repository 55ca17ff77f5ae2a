#pragma once
// A failure of the mail layer; message() holds the Russian text for the user.
#include <QString>
#include <stdexcept>

namespace mail {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace mail
