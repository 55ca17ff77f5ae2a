/*
 * Reads typed amounts and rates as decimals and works out totals, unpaid rests and repeat days for
 * payments. ReadAmount does the parsing; ReadRate adds the demand for a positive value, and
 * StoredAmount turns a refusal into an exception and rounds. The functions share no changing state
 * and can be called in any order.
 */
#include "PaymentRules.h"
#include "views/filter/FilterFields.h"
#include <algorithm>
#include <stdexcept>

namespace finance {

const QString WrongRateText = QStringLiteral("Вы ввели неправильное значение курса валюты!");
const QString SaveFailedText =
    QStringLiteral("Ошибка выполнения запись не добавлена, возможно вы не указали один из параметров  ");

// Empty text counts as zero, while nullopt means the text is not a number, so callers must keep
// the two apart.
std::optional<ado::Decimal> ReadAmount(const QString& Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return ado::Decimal();
    const std::optional<QVariant> value = views::parseValue(text, views::FieldKind::Number);
    if (!value || !ado::Decimal::canConvert(*value))
        return std::nullopt;
    return ado::Decimal::fromVariant(*value);
}

std::optional<ado::Decimal> ReadRate(const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<ado::Decimal> rate = ReadAmount(Text);
    // Zero and negative rates are refused just like text that is no number.
    if (!rate || *rate <= ado::Decimal())
        return std::nullopt;
    return rate;
}

ado::Decimal StoredAmount(const QString& Text)
{
    const auto amount = ReadAmount(Text);
    if (!amount)
        throw std::runtime_error(QStringLiteral("«%1» не является числом.").arg(Text).toStdString());
    return amount->rounded(2);
}

QString NoteLines(const QString& Text)
{
    if (Text.isEmpty())
        return {};
    QString out;
    // Every part gets a line end, the last one too: "a\nb" becomes "a\nb\n", and text already
    // ending in a line end gains another.
    for (const QString& line : Text.split(QLatin1Char('\n')))
        out += line + QLatin1Char('\n');
    return out;
}

QString AmountText(const ado::Decimal& Amount) { return Amount.toString(2); }

ado::Decimal TotalOf(const ado::Decimal& Amount, const ado::Decimal& Rate) { return Amount * Rate; }

ado::Decimal UnpaidRest(const ado::Decimal& Sum, const ado::Decimal& Paid)
{
    // An overpayment leaves no negative rest: 100 with 120 paid gives 0.
    const ado::Decimal rest = Sum - Paid;
    return rest < ado::Decimal() ? ado::Decimal() : rest;
}

QList<QDate> RepeatDays(const QDate& Start, const QDate& End, int Day)
{
    QList<QDate> days;
    if (!Start.isValid() || !End.isValid() || End < Start || Day < 1 || Day > 31)
        return days;
    // Steps through first days of months, so addMonths never meets a missing day. Day is cut to
    // each month's length afresh: with Day 31, from 31 January to 30 April, the result is the last
    // day of February, 31 March and 30 April. Start itself is left out, End is included.
    for (QDate month(Start.year(), Start.month(), 1); month <= End; month = month.addMonths(1)) {
        const QDate day(month.year(), month.month(), std::min(Day, month.daysInMonth()));
        if (day > Start && day <= End)
            days << day;
    }
    return days;
}

} // namespace finance
