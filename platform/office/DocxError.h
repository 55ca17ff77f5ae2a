#pragma once
// Errors of the document layer: a template that is missing, unreadable, in the old
// binary format, encrypted, damaged or too large, a cell that is not in a table, a
// file that cannot be written or opened. The message is Russian and names the file.
#include <QString>
#include <stdexcept>

namespace office {

class DocxError : public std::runtime_error {
public:
    explicit DocxError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

} // namespace office
