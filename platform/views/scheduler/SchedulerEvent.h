#pragma once
// One event of a scheduler, as a value: the row of a data source it was read from,
// through the storage's map of roles to field names, and the custom fields named by
// the storage. Copies stay valid when the storage reloads (they own their values).
//
// Dates and times are wall-clock values, as the database keeps them: a moment is
// its date and its time of day, never converted between time zones. The scheduler
// computes with the wall clock (WallTime), so a day always has 24 hours, also the
// day the clocks change.
#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <array>

namespace views {

// The roles a storage maps to the fields of its events' rows.
enum class SchedulerRole {
    Id,             // the event's key
    Start,
    Finish,
    ResourceId,     // the resource (column) the event belongs to
    Caption,
    Location,
    Message,
    EventType,      // carried unchanged
    Options,        // carried unchanged
    LabelColor,     // an integer colour, red in the low byte, green, then blue
    TaskComplete,   // carried unchanged
    ActualStart,    // carried unchanged
    ActualFinish,   // carried unchanged
};
inline constexpr int SchedulerRoleCount = 13;

// Wall-clock time in milliseconds: the day number (Julian day) times a day, plus the
// time of day. Adding whole days keeps the time of day, whatever the time zone does.
using WallTime = qint64;
namespace wall {
inline constexpr qint64 Day = 24LL * 60 * 60 * 1000;
inline constexpr qint64 Minute = 60LL * 1000;
// the date and time a value shows (a QDateTime, a QDate); false when it holds none
bool fromVariant(const QVariant& value, WallTime& out);
WallTime fromDateTime(const QDateTime& dateTime);
inline WallTime fromDate(const QDate& date) { return date.toJulianDay() * Day; }
inline QDate dateOf(WallTime t) { return QDate::fromJulianDay(t >= 0 ? t / Day : (t - Day + 1) / Day); }
inline WallTime startOfDay(WallTime t) { return fromDate(dateOf(t)); }
inline int msecsOfDay(WallTime t) { return int(t - startOfDay(t)); }
inline QTime timeOf(WallTime t) { return QTime::fromMSecsSinceStartOfDay(msecsOfDay(t)); }
// The moment as a QDateTime in local time. A wall clock that local time skips (the
// hour lost when clocks go forward) comes back as the same date and time in UTC, so
// that it is still valid and its text is still the wall clock.
QDateTime toDateTime(WallTime t);
} // namespace wall

class SchedulerEvent {
public:
    SchedulerEvent() = default;
    // For the storage: every role as readRoles() returns them (built in place), the
    // custom fields, and the row they come from.
    template <class ReadRoles>
    SchedulerEvent(ReadRoles&& readRoles, const QStringList& customNames, QVariantList&& custom, int row)
        : m_values(readRoles()), m_customNames(customNames), m_custom(std::move(custom)), m_row(row)
    {
        updateWall();
    }

    // an empty event (no event selected, nothing found)
    bool isNull() const { return m_row < 0; }

    QVariant value(SchedulerRole role) const { return m_values[size_t(role)]; }
    QVariant id() const { return value(SchedulerRole::Id); }
    // as the row holds them (start and finish may be null or out of order)
    QDateTime start() const;
    QDateTime finish() const;
    QVariant resourceId() const { return value(SchedulerRole::ResourceId); }
    QString caption() const { return value(SchedulerRole::Caption).toString(); }
    QString location() const { return value(SchedulerRole::Location).toString(); }
    QString message() const { return value(SchedulerRole::Message).toString(); }
    QVariant eventType() const { return value(SchedulerRole::EventType); }
    QVariant options() const { return value(SchedulerRole::Options); }
    QVariant taskComplete() const { return value(SchedulerRole::TaskComplete); }
    QVariant actualStart() const { return value(SchedulerRole::ActualStart); }
    QVariant actualFinish() const { return value(SchedulerRole::ActualFinish); }
    // the label colour; invalid when the row gives none (or a negative number)
    QColor labelColor() const;
    // a readable text colour on the label colour
    QColor textColor() const;

    // a custom field by its name (letter case does not matter); invalid when the
    // storage reads no such field
    QVariant customField(const QString& name) const;
    QStringList customFieldNames() const { return m_customNames; }

    // the row of the storage's data set the event was read from
    int sourceRow() const { return m_row; }

    // --- the wall clock of the drawing ---
    bool hasStart() const { return m_hasStart; }        // events without a start are not shown
    WallTime startWall() const { return m_start; }
    // the finish as drawn: the finish when it is after the start, else the start itself
    // (the event is then drawn at its start with the least size)
    WallTime drawnFinishWall() const { return m_drawnFinish; }
    bool hasValidFinish() const { return m_finishValid; }
    // spans past the midnight after its start (drawn in the all-day strip)
    bool isMultiDay() const;
    // begins and ends at midnight, a day or more apart
    bool isAllDay() const;
    // the moment the reminder is due, `minutesBefore` minutes before the start
    QDateTime reminderTime(int minutesBefore) const;

    // --- for the storage ---
    void setValue(SchedulerRole role, const QVariant& value);
    void setCustomField(int index, const QVariant& value) { m_custom[index] = value; }
    void setSourceRow(int row) { m_row = row; }
    // moves the event: a finish that was drawn at the start (null or before the
    // start) stays as it was
    void setTimes(WallTime start, WallTime finish, bool finishChanged);
    int resourceIndex() const { return m_resourceIndex; }
    void setResourceIndex(int index) { m_resourceIndex = index; }

private:
    void updateWall();
    std::array<QVariant, SchedulerRoleCount> m_values;
    QStringList m_customNames;
    QVariantList m_custom;
    int m_row = -1;
    int m_resourceIndex = -1;
    bool m_hasStart = false;
    bool m_finishValid = false;
    WallTime m_start = 0;
    WallTime m_drawnFinish = 0;
};

} // namespace views
