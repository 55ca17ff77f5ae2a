#pragma once
// Values of report expressions: what a field, a literal or a function gives. Numbers
// are exact (ado::Decimal; integers and floating columns are read as decimals), texts
// are QString, dates QDate/QDateTime/QTime, and null is an invalid or null QVariant.
// Operations that meet a value they cannot use throw ValueError, which the engine
// turns into a report::RuntimeError naming the expression and the rows.
#include "ado/Decimal.h"
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace report {

class ValueError : public std::runtime_error {
public:
    explicit ValueError(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    QString reason() const { return m_reason; }
private:
    QString m_reason;
};

// How a value is printed: the part after "|" in [expr | format].
struct Format {
    enum class Kind { None, Number, Text, Money, DateTime };
    Kind kind = Kind::None;
    QChar conversion;        // d f n g s (Number/Text)
    int precision = -1;      // digits after "." in the conversion, -1 when not given
    QString prefix, suffix;  // literal text around the conversion
    QString pattern;         // DateTime: the date/time pattern (dd.MM.yyyy hh:mm, MMMM, ...)

    // parses a format text; throws ValueError with the reason when it is malformed
    static Format parse(const QString& text);
};

namespace value {

bool isNull(const QVariant& v);
// a number the value holds or stands for (texts are read with "," or "." and spaces
// dropped); nullopt for null and for texts that are no number; throws on other kinds
std::optional<ado::Decimal> number(const QVariant& v);
// the same, throwing ValueError "текст «x» не является числом" for a text that is no number
ado::Decimal requireNumber(const QVariant& v);
bool isNumberKind(const QVariant& v);      // Decimal, integer, floating or bool
bool isDateKind(const QVariant& v);        // QDate, QDateTime, QTime
bool truth(const QVariant& v);             // conditions: true, non-zero, "True"; null is false

// the value as printed without a format: numbers keep their decimals with "," as
// separator, dates dd.MM.yyyy (with the time when it is not midnight), null empty
QString text(const QVariant& v);
QString format(const QVariant& v, const Format& f);

QVariant add(const QVariant& a, const QVariant& b);
QVariant subtract(const QVariant& a, const QVariant& b);
QVariant multiply(const QVariant& a, const QVariant& b);
QVariant divide(const QVariant& a, const QVariant& b);
QVariant negate(const QVariant& a);
// three-way comparison; nulls sort first and equal each other; throws when a text
// is compared with a number and is no number
int compare(const QVariant& a, const QVariant& b);
bool equal(const QVariant& a, const QVariant& b);

QVariant fromDecimal(const ado::Decimal& d);

} // namespace value
} // namespace report
