#pragma once
// Errors of the report layer. Every failure is thrown as report::Error (or one of
// its kinds below); what() and message() carry the Russian text the user sees.
#include "MessageError.h"

namespace report {

class Error : public MessageError {
public:
    using MessageError::MessageError;
};

// A template that cannot be used: a bad first paragraph, unbalanced or misplaced
// markers, a bad expression, an unknown name, a file that is not UTF-8. Names the
// file, the line (the paragraph number as the editor counts it, or the line of the
// file for encoding faults) and the marker or expression at fault.
class TemplateError : public Error {
public:
    TemplateError(const QString& file, int line, const QString& marker, const QString& reason);
    QString file() const { return m_file; }
    int line() const { return m_line; }
    QString marker() const { return m_marker; }
    QString reason() const { return m_reason; }
private:
    QString m_file;
    int m_line;
    QString m_marker;
    QString m_reason;
};

// A fault found while the pages are made (division by zero, a text that is no
// number, a barcode the library refuses): names the expression, its line and the
// data rows being printed. Nothing prepared is kept.
class RuntimeError : public Error {
public:
    RuntimeError(const QString& expression, int line, const QString& rows, const QString& reason);
    QString expression() const { return m_expression; }
    int line() const { return m_line; }
    QString rows() const { return m_rows; }
    QString reason() const { return m_reason; }
private:
    QString m_expression;
    int m_line;
    QString m_rows;
    QString m_reason;
};

// The user cancelled a preparation or an export.
class Cancelled : public Error {
public:
    Cancelled() : Error(QStringLiteral("Операция отменена пользователем.")) {}
};

} // namespace report
