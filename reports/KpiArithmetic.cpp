/*
 * Turns database and typed values into whole counts of ten-thousandths and calculates on those
 * integers, so no binary fraction takes part in the sums. Fixed is the way in, Mul, Div and
 * Percent work on its results, and PercentText and NumberText round to two decimals only for
 * display. The weekday counters are separate and depend on nothing but the date they are given.
 */
#include "KpiArithmetic.h"
#include <QDate>
#include <QLocale>

namespace reports::kpi {

std::function<QDate()> Today = [] { return QDate::currentDate(); };

namespace {

using ado::Decimal;
using ado::DecimalUnits;

constexpr int Scale = 4;

// 10 to the power n; n of 0 or less gives 1.
DecimalUnits pow10(int n)
{
    DecimalUnits r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// units / divisor to the nearest integer, halves to even (divisor > 0)
DecimalUnits divHalfEven(DecimalUnits units, DecimalUnits divisor)
{
    DecimalUnits q = units / divisor;
    const DecimalUnits r = units % divisor;
    // Twice the remainder is compared with the divisor, so the half needs no fraction: 25/10
    // leaves 5, a tie, and q = 2 is even and stays; 35/10 goes from 3 to 4. The step takes its
    // sign from units, because q may be 0: -7/10 gives -1.
    const DecimalUnits twice = (r < 0 ? -r : r) * 2;
    if (twice > divisor || (twice == divisor && q % 2 != 0))
        q += units < 0 ? -1 : 1;
    return q;
}

// the value's count of ten-thousandths, halves to even
DecimalUnits tenThousandths(const Decimal& d)
{
    // Few decimals are scaled up exactly: 1.50 (150 units, scale 2) becomes 15000. Only longer
    // values lose digits.
    if (d.scale() <= Scale)
        return d.units() * pow10(Scale - d.scale());
    return divHalfEven(d.units(), pow10(d.scale() - Scale));
}

Decimal make(DecimalUnits units) { return Decimal::fromUnits(units, Scale); }

} // namespace

Decimal Fixed(const QVariant& Value)
{
    if (!Value.isValid() || Value.isNull())
        return make(0);
    if (Value.canConvert<Decimal>() && Value.metaType() == QMetaType::fromType<Decimal>())
        return make(tenThousandths(Value.value<Decimal>()));
    // Ten decimals drop the binary noise before the half is judged: the double nearest 1.00005 is
    // read as 1.0000500000, a true tie, and gives 1.0000.
    if (Value.metaType().id() == QMetaType::Double || Value.metaType().id() == QMetaType::Float) {
        // a floating value: its shortest exact text, then to four decimals
        const std::optional<Decimal> d = Decimal::fromString(QString::number(Value.toDouble(), 'f', 10));
        return make(d ? tenThousandths(*d) : 0);
    }
    if (!Decimal::canConvert(Value))
        return make(0);
    return make(tenThousandths(Decimal::fromVariant(Value)));
}

Decimal Fixed(long long Value) { return make(DecimalUnits(Value) * pow10(Scale)); }

Decimal Mul(const Decimal& A, const Decimal& B)
{
    // The product of two counts has eight decimals, so one division by 10000 brings it back to
    // four: 1.5 × 0.3333 is 49995000, then 4999.5, then 5000, which is 0.5000.
    return make(divHalfEven(tenThousandths(A) * tenThousandths(B), pow10(Scale)));
}

Decimal Div(const Decimal& A, const Decimal& B)
{
    // Zero is tested after rounding to four decimals, so a divisor of 0.00004 also gives 0. The
    // dividend is scaled up before dividing to keep its decimals: 1 ÷ 3 is 100000000 / 30000 =
    // 3333, or 0.3333.
    const DecimalUnits b = tenThousandths(B);
    if (b == 0)
        return make(0);
    // integer division cuts toward zero
    return make(tenThousandths(A) * pow10(Scale) / b);
}

// Multiplying first keeps two more digits: 5 of 21 gives 23.8095, while dividing first would give
// 23.80.
Decimal Percent(const Decimal& Part, const Decimal& Whole) { return Div(Mul(Part, Fixed(100)), Whole); }

QString PercentText(const Decimal& Value)
{
    const Decimal shown = Value.rounded(2);
    QString text = shown.toShortString();
    const QString separator = QLocale().decimalPoint();
    text.replace(QLatin1Char('.'), separator);
    return text + QLatin1Char('%');
}

QString NumberText(const Decimal& Value)
{
    const QLocale locale;
    QString text = Value.rounded(2).toString();   // "-12345.60"
    // The sign is taken off before grouping, or it would count as a digit and -123 would become
    // "-,123".
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = text.left(point);
    const QString fraction = text.mid(point + 1);
    // Separators go in from the right, so the positions still to come do not shift: 1234567
    // becomes 1234,567, then 1,234,567.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, locale.groupSeparator());
    return (negative ? QStringLiteral("-") : QString()) + whole + locale.decimalPoint() + fraction;
}

namespace {

// The parameter hides the Today function of the namespace. Qt numbers Monday as 1, so 5 is Friday;
// a 30-day month that starts on a Saturday has 20 such days. Public holidays are not taken out.
int countWeekdays(const QDate& Today, int LastDay)
{
    int n = 0;
    for (int day = 1; day <= LastDay; ++day)
        if (QDate(Today.year(), Today.month(), day).dayOfWeek() <= 5)
            ++n;
    return n;
}

} // namespace

int CountWorkingDaysInMonth(const QDate& Today) { return Today.isValid() ? countWeekdays(Today, Today.daysInMonth()) : 0; }

int CountWorkingDaysToDate(const QDate& Today) { return Today.isValid() ? countWeekdays(Today, Today.day()) : 0; }

} // namespace reports::kpi
