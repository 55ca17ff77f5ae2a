#pragma once
// The arithmetic of the payment cards, apart from their windows: amounts and rates as
// the user types them (exact decimals in the workstation's format), the total in the
// base currency, the unpaid rest of a document and the days of a monthly repetition.
#include "ado/Decimal.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace finance {

// "Вы ввели неправильное значение курса валюты!"
extern const QString WrongRateText;
// what a failed save of a payment card says before the reason
extern const QString SaveFailedText;

// An amount as typed: a point or a comma, blanks between digit groups; an empty text is
// 0; nothing for a text that is no number.
std::optional<ado::Decimal> ReadAmount(const QString& Text);
// A rate as typed: a number greater than 0; nothing for anything else (an empty text,
// "abc", "0", a negative number).
std::optional<ado::Decimal> ReadRate(const QString& Text);
// An amount editor's text as stored: two decimals; throws, naming the text, when it
// is no number.
ado::Decimal StoredAmount(const QString& Text);
// A note as stored: each of its lines followed by a line break ("" stays "").
QString NoteLines(const QString& Text);
// How an amount editor shows an amount: two decimals ("0.00").
QString AmountText(const ado::Decimal& Amount);
// The total in the base currency: amount times rate.
ado::Decimal TotalOf(const ado::Decimal& Amount, const ado::Decimal& Rate);
// What is left to pay of a document: its sum less what was paid, 0 when more was paid.
ado::Decimal UnpaidRest(const ado::Decimal& Sum, const ado::Decimal& Paid);

// The days of a monthly repetition from Start to End (both included, Start itself
// skipped: it has the first row): in every month the chosen day, shortened to the
// month's own length (31 gives 29 February in a leap year). No days when Day is not
// 1 to 31 or End lies before Start.
QList<QDate> RepeatDays(const QDate& Start, const QDate& End, int Day);

} // namespace finance
