#pragma once
// Keeping a task's start no later than its end in a pair of date and time editors:
// after a change of the start (StartChanged) a start later than the end moves the end
// to the start; after a change of the end it pulls the start back to the end.
class QDateEdit;
class QTimeEdit;

namespace tasks {
void KeepStartBeforeEnd(QDateEdit* StartDate, QTimeEdit* StartTime, QDateEdit* EndDate, QTimeEdit* EndTime,
                        bool StartChanged);
}
