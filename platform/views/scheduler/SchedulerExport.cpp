/*
 * Writes the shown events of a period to a workbook, one row each. exportSchedulerEvents() asks
 * the storage for the indexes of the overlapping events, wraps them in an EventTable and hands
 * that to xlsx::exportTable(), which gets the cells through value(). The table holds a reference
 * to the storage and indexes into its events, so the storage must not be reloaded before the
 * export returns.
 */
#include "SchedulerExport.h"
#include "SchedulerStorage.h"
#include "views/ViewTexts.h"
#include "views/ViewsError.h"
#include "xlsx/TableExport.h"
#include <QDir>

namespace views {

namespace {

// The order is tied to the case numbers in value(); each name is also the key under which
// headerText() looks up its caption.
const char* const Columns[] = {"Subject",      "StartDate",     "StartTime",   "EndDate",     "EndTime",
                               "Alldayevent",  "Reminderonoff", "ReminderDate", "ReminderTime", "Categories",
                               "Description",  "Location",      "Showtimeas"};
constexpr int ColumnCount = int(sizeof(Columns) / sizeof(Columns[0]));

class EventTable : public xlsx::TableSource {
public:
    EventTable(const SchedulerStorage& storage, std::vector<int> events)
        : m_storage(storage), m_events(std::move(events)), m_busy(views::plainText(area::Scheduler, "&Busy"))
    {
    }
    int columnCount() const override { return ColumnCount; }
    QString headerText(int column) const override { return views::text(area::Scheduler, Columns[column]); }
    int rowCount() const override { return int(m_events.size()); }
    QVariant value(int row, int column) const override
    {
        const SchedulerEvent& e = m_storage.event(m_events[size_t(row)]);
        const bool reminder = m_storage.remindersEnabled();
        const QDateTime remindAt = e.reminderTime(m_storage.reminderMinutesBeforeStart());
        switch (column) {
        case 0: return e.caption();
        case 1: return wall::dateOf(e.startWall());
        case 2: return wall::timeOf(e.startWall());
        // A finish that is null or before the start leaves both cells empty, though
        // drawnFinishWall() would give the start.
        case 3: return e.hasValidFinish() ? QVariant(wall::dateOf(e.drawnFinishWall())) : QVariant();
        case 4: return e.hasValidFinish() ? QVariant(wall::timeOf(e.drawnFinishWall())) : QVariant();
        case 5: return e.isAllDay();
        case 6: return reminder;
        case 7: return reminder ? QVariant(remindAt.date()) : QVariant();
        case 8: return reminder ? QVariant(remindAt.time()) : QVariant();
        case 9: return QVariant();
        case 10: return e.message();
        case 11: return e.location();
        case 12: return m_busy;
        }
        return {};
    }
    QString sheetName() const override { return QStringLiteral("Plan"); }

private:
    const SchedulerStorage& m_storage;
    std::vector<int> m_events;
    QString m_busy;
};

} // namespace

void exportSchedulerEvents(const SchedulerStorage& storage, const QDate& first, const QDate& last,
                           const QString& fileName)
{
    if (!first.isValid() || !last.isValid())
        throw Error(QStringLiteral("Не задан период выгрузки"));
    const QDate a = std::min(first, last);
    const QDate b = std::max(first, last);
    // The end is the midnight after the last day and is exclusive: for 5 to 5 May the span runs
    // from 00:00 on the 5th up to 00:00 on the 6th.
    const EventTable table(storage, storage.eventsOverlapping(wall::fromDate(a), wall::fromDate(b) + wall::Day));
    try {
        xlsx::exportTable(table, fileName);
    } catch (const xlsx::Error& e) {
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(fileName), e.message()));
    }
}

} // namespace views
