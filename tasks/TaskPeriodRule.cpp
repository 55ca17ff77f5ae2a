/*
 * Compares start and end as whole moments and, when they are out of order, copies the changed side
 * onto the other, which leaves the two equal.
 */
#include "TaskPeriodRule.h"
#include <QDateTime>
#include <QDateTimeEdit>
#include <QSignalBlocker>

namespace tasks {

void KeepStartBeforeEnd(QDateEdit* StartDate, QTimeEdit* StartTime, QDateEdit* EndDate, QTimeEdit* EndTime,
                        bool StartChanged)
{
    const QDateTime start(StartDate->date(), StartTime->time());
    const QDateTime end(EndDate->date(), EndTime->time());
    // With 14:00 to 12:00 on one day, a changed start makes the end 14:00, a changed end makes the
    // start 12:00.
    if (!start.isValid() || !end.isValid() || start <= end)
        return;
    // the side that did not change follows, without running the rule again
    QDateEdit* date = StartChanged ? EndDate : StartDate;
    QTimeEdit* time = StartChanged ? EndTime : StartTime;
    const QSignalBlocker blockDate(date);
    const QSignalBlocker blockTime(time);
    date->setDate(StartChanged ? start.date() : end.date());
    time->setTime(StartChanged ? start.time() : end.time());
}

} // namespace tasks
