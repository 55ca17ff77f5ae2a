/*
 * Works out the first and last day of a named period by calendar arithmetic on the day passed in,
 * and corrects a pair of date editors whose start lies after their end.
 */
#include "PeriodDates.h"
#include "TDataModule1.h"
#include <QDateTimeEdit>

std::pair<QDate, QDate> NamedPeriodDates(NamedPeriod period, const QDate& today)
{
    switch (period) {
    case NamedPeriod::Today:
        return {today, today};
    case NamedPeriod::Tomorrow:
        return {today.addDays(1), today.addDays(1)};
    case NamedPeriod::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case NamedPeriod::Week: {
        const int sinceMonday = today.dayOfWeek() - 1;   // Qt counts Monday 1 .. Sunday 7
        // On a Wednesday sinceMonday is 2, so the week runs from two days back to four days ahead;
        // on a Sunday it is 6, so it ends today.
        return {today.addDays(-sinceMonday), today.addDays(6 - sinceMonday)};
    }
    case NamedPeriod::Month: {
        const QDate first(today.year(), today.month(), 1);
        return {first, QDate(today.year(), today.month(), first.daysInMonth())};
    }
    }
    return {today, today};
}

void CheckPeriodDates(QDateTimeEdit* start, QDateTimeEdit* end)
{
    if (start->date() <= end->date())
        return;
    // Without the data module the message is skipped, but the start date is still corrected below.
    if (DataModule1)
        DataModule1->ShowPlainMessage(QStringLiteral("Начальная дата не должна быть больше конечной!"));
    start->setDateTime(QDateTime(end->date(), QTime(0, 0)));
}
