#pragma once
// Export of a scheduler's events to an .xlsx workbook: a row per event that overlaps
// the period (whole days from `first` to `last`), in the order of their start, under
// the columns Subject, StartDate, StartTime, EndDate, EndTime, Alldayevent,
// Reminderonoff, ReminderDate, ReminderTime, Categories, Description, Location and
// Showtimeas, captioned as the "scheduler" texts give them. Only the events the
// scheduler shows are written (those with a start, of a visible resource).
#include <QDate>
#include <QString>

namespace views {

class SchedulerStorage;

// the name the save dialog offers
inline QString schedulerExportFileName() { return QStringLiteral("Plan.xlsx"); }

// writes the file whole or not at all; throws views::Error with a Russian message
void exportSchedulerEvents(const SchedulerStorage& storage, const QDate& first, const QDate& last,
                           const QString& fileName);

} // namespace views
