#pragma once
// Errors of the workbook layer: a file that cannot be written or read, a sheet
// name the format does not allow, rows written out of order. The message carries
// the library's own text where there is one.
#include <QString>
#include <stdexcept>

namespace xlsx {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

} // namespace xlsx
