#pragma once
// The KPI sheet's arithmetic: every plan, count, sum, percentage, commission and salary
// is a fixed-point number of four decimals (a count of ten-thousandths). A product is
// taken to the nearest ten-thousandth, halves to even; a quotient is cut toward zero; a
// null counts as 0. The values travel as ado::Decimal of scale 4.
#include "ado/Decimal.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace reports::kpi {

// today's date as the KPI windows take it (the stamps, the working days, the sheets'
// :DATE); tests fix it
extern std::function<QDate()> Today;

// a value of the database or a typed number to four decimals (halves to even); null,
// empty or not a number: 0
ado::Decimal Fixed(const QVariant& Value);
ado::Decimal Fixed(long long Value);
// A × B to the nearest ten-thousandth, halves to even
ado::Decimal Mul(const ado::Decimal& A, const ado::Decimal& B);
// A ÷ B cut toward zero to a ten-thousandth; 0 when B is 0
ado::Decimal Div(const ado::Decimal& A, const ado::Decimal& B);
// Part × 100 ÷ Whole, or 0 when Whole is 0
ado::Decimal Percent(const ado::Decimal& Part, const ado::Decimal& Whole);
// a percent as a bar shows it: at most two decimals (rounded half away from zero),
// the locale's decimal separator, a literal percent sign ("150%", "23,81%")
QString PercentText(const ado::Decimal& Value);
// a number with the format ",0.00": grouped thousands, two decimals (half away from
// zero), the locale's separators
QString NumberText(const ado::Decimal& Value);

// Monday-to-Friday days of Today's month: all of them, and those from the 1st through
// Today (Today counted when it is a weekday)
int CountWorkingDaysInMonth(const QDate& Today);
int CountWorkingDaysToDate(const QDate& Today);

} // namespace reports::kpi
