#pragma once
// Failures of the view widgets that go back to the caller (a picture that cannot be
// written, a clipboard that is not there). The message is Russian and says what
// failed; the caller puts its own prefix in front.
#include <QString>
#include <stdexcept>

namespace views {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

} // namespace views
