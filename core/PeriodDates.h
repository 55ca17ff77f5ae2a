#pragma once
// Periods of the lists: the named periods ("Сегодня" ... "Месяц") and the check of a
// period's two date editors that every period list and report runs before it loads.
#include <QDate>
#include <utility>

class QDateTimeEdit;

// The named periods of the period lists, in the order their menus and drop-down lists
// offer them.
enum class NamedPeriod { Today, Tomorrow, Yesterday, Week, Month };

// The first and the last day of a named period around `today`: today; the day after;
// the day before; the week from Monday to Sunday that holds today (also on a Sunday);
// the calendar month that holds today (its length by the Gregorian rule).
std::pair<QDate, QDate> NamedPeriodDates(NamedPeriod period, const QDate& today);

// When the start editor's date lies after the end editor's, says "Начальная дата не
// должна быть больше конечной!" in the plain message box and gives the start editor the
// end editor's date (at midnight). Equal dates pass without a word. The caller goes on
// with its search either way.
void CheckPeriodDates(QDateTimeEdit* start, QDateTimeEdit* end);
