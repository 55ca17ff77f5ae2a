/*
 * Reads an event's dates into wall-clock milliseconds, writes them back, and derives from them how
 * the event is drawn. The role values are the source; m_start, m_drawnFinish and their two flags
 * are computed from them by updateWall(), which setValue() and setTimes() call after touching the
 * start or the finish. The all-day and multi-day tests and the reminder time use these computed
 * fields, while start() and finish() return the stored values.
 */
#include "SchedulerEvent.h"
#include "ado/Decimal.h"
#include <QTimeZone>

namespace views {

namespace wall {

WallTime fromDateTime(const QDateTime& dateTime)
{
    // date() and time() give the clock as stored, also for a local time that the
    // zone skips (QDateTime then calls itself invalid but keeps both parts)
    return fromDate(dateTime.date()) + dateTime.time().msecsSinceStartOfDay();
}

bool fromVariant(const QVariant& value, WallTime& out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.date().isValid() || !dt.time().isValid())
            return false;
        out = fromDateTime(dt);
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid())
            return false;
        out = fromDate(d);
        return true;
    }
    // Other types, text for one, go through QVariant's own conversion; what does not convert has
    // no valid date and is refused, with out left as it was.
    default: {
        const QDateTime dt = value.toDateTime();
        if (!dt.date().isValid())
            return false;
        out = fromDateTime(dt);
        return true;
    }
    }
}

QDateTime toDateTime(WallTime t)
{
    const QDate date = dateOf(t);
    const QTime time = timeOf(t);
    QDateTime local(date, time);
    if (local.isValid() && local.date() == date && local.time() == time)
        return local;
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace wall

namespace {

bool integerOf(const QVariant& v, qint64& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == qMetaTypeId<ado::Decimal>()) {
        out = v.value<ado::Decimal>().toLongLong();
        return true;
    }
    bool ok = false;
    out = v.toLongLong(&ok);
    return ok;
}

} // namespace

QDateTime SchedulerEvent::start() const
{
    return value(SchedulerRole::Start).toDateTime();
}

QDateTime SchedulerEvent::finish() const
{
    return value(SchedulerRole::Finish).toDateTime();
}

QColor SchedulerEvent::labelColor() const
{
    qint64 v = 0;
    // Red sits in the low byte: 255 gives pure red, 0xFF0000 pure blue. Null, negative or larger
    // values give an invalid colour, for which textColor() falls back to black.
    if (!integerOf(value(SchedulerRole::LabelColor), v) || v < 0 || v > 0xFFFFFF)
        return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor SchedulerEvent::textColor() const
{
    const QColor c = labelColor();
    if (!c.isValid())
        return Qt::black;
    // perceived brightness (ITU-R BT.601 weights)
    const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    return luma >= 140 ? QColor(Qt::black) : QColor(Qt::white);
}

QVariant SchedulerEvent::customField(const QString& name) const
{
    for (int i = 0; i < m_customNames.size(); ++i)
        if (m_customNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_custom.value(i);
    return {};
}

bool SchedulerEvent::isMultiDay() const
{
    // A finish exactly on the next midnight does not count: 10:00 to 24:00 is one day, 10:00 to
    // 00:01 of the next day is multi-day.
    return m_hasStart && m_drawnFinish > wall::startOfDay(m_start) + wall::Day;
}

bool SchedulerEvent::isAllDay() const
{
    return m_hasStart && m_finishValid && m_drawnFinish > m_start && wall::msecsOfDay(m_start) == 0
           && wall::msecsOfDay(m_drawnFinish) == 0;
}

QDateTime SchedulerEvent::reminderTime(int minutesBefore) const
{
    if (!m_hasStart)
        return {};
    return wall::toDateTime(m_start - qint64(minutesBefore) * wall::Minute);
}

void SchedulerEvent::setValue(SchedulerRole role, const QVariant& value)
{
    m_values[size_t(role)] = value;
    if (role == SchedulerRole::Start || role == SchedulerRole::Finish)
        updateWall();
}

void SchedulerEvent::setTimes(WallTime start, WallTime finish, bool finishChanged)
{
    m_values[size_t(SchedulerRole::Start)] = wall::toDateTime(start);
    if (finishChanged)
        m_values[size_t(SchedulerRole::Finish)] = wall::toDateTime(finish);
    updateWall();
}

void SchedulerEvent::updateWall()
{
    // Without a start, m_start keeps its former value, so m_hasStart has to be asked before it is
    // used.
    m_hasStart = wall::fromVariant(m_values[size_t(SchedulerRole::Start)], m_start);
    WallTime f = 0;
    // A finish equal to the start is valid; an earlier one, say 09:00 for a start at 10:00, is
    // drawn at 10:00.
    m_finishValid = m_hasStart && wall::fromVariant(m_values[size_t(SchedulerRole::Finish)], f) && f >= m_start;
    m_drawnFinish = m_finishValid ? f : m_start;
}

} // namespace views
