#pragma once
// A scheduler: the events of a SchedulerStorage in a day, week, month or year view,
// with a date navigator (a Russian calendar) beside them.
//
// - Day and week views show a time scale: a column per visible resource within each
//   day, the working hours shaded, events of more than one day in an all-day strip
//   above the scale. The week view shows whole weeks, Monday to Sunday.
// - The month view shows the days in weeks, the year view a timeline of a row per
//   month and a cell per day; neither has resource columns.
// - Events are drawn in their label colour with their caption and location, as
//   plain text.
// - The user selects an event or empty slots (start, finish, resource), double
//   clicks either, moves an event (to another time, another day, another resource's
//   column) or stretches it by either end. Moving and stretching ask first
//   (beforeDragEvent / beforeSizingEvent) and start only when allowed; the result
//   goes to the storage (SchedulerStorage::modifyEvent). Escape, or the storage
//   reading its rows again, cancels a move under way.
//
// The selected days and the period: activateView() and selectDays() choose what is
// shown; periodChanged(first, last) reports the period of the navigator: the
// selected days, whole weeks in the week view.
#include "SchedulerEvent.h"
#include "SchedulerStorage.h"
#include <QMenu>
#include <QPointer>
#include <QTime>
#include <QWidget>

class QCalendarWidget;

namespace views {

namespace detail { class SchedulerCanvas; }

enum class SchedulerViewKind { Day, Week, Month, Year };

class SchedulerView : public QWidget {
    Q_OBJECT
public:
    explicit SchedulerView(QWidget* parent = nullptr);
    ~SchedulerView() override;

    void setStorage(SchedulerStorage* storage);   // not owned; null shows nothing
    SchedulerStorage* storage() const { return m_storage; }

    // --- views and dates ---
    // Activating a view shows: the day view the first selected day; the week view
    // its week; the month view its month; the year view its year.
    void activateView(SchedulerViewKind kind);
    SchedulerViewKind activeView() const { return m_kind; }
    // Selects the days from..to (in either order); the week view widens them to
    // whole weeks.
    void selectDays(const QDate& from, const QDate& to);
    QDate firstSelectedDay() const { return m_first; }
    QDate lastSelectedDay() const { return m_last; }
    // Moves the scheduler to a date: nothing changes when the date is selected
    // already; otherwise the selection moves there keeping its length (the week view:
    // to the date's week; the year view: to the date's year).
    void goToDate(const QDate& date);
    QDate date() const { return m_first; }
    // the period of the navigator
    QDate periodStart() const;
    QDate periodFinish() const;
    // the first and last day the view shows (whole weeks in the week and month views,
    // whole months in the year view)
    QDate firstShownDay() const;
    QDate lastShownDay() const;

    QCalendarWidget* dateNavigator() const { return m_navigator; }
    QDate navigatorDate() const;

    // --- time scale and working hours ---
    int timeScaleMinutes() const { return m_scaleMinutes; }
    // a divisor of 60 from 5 to 60; other values are refused (false)
    bool setTimeScaleMinutes(int minutes);
    // Working hours, shaded in the day and week views and applied at once. Any pair
    // is taken (a start after the finish shades nothing); a value that is no time
    // gives the built-in hour.
    QTime workStart() const { return m_workStart; }
    QTime workFinish() const { return m_workFinish; }
    void setWorkStart(const QTime& time);
    void setWorkFinish(const QTime& time);
    static QTime builtInWorkStart() { return QTime(8, 0); }
    static QTime builtInWorkFinish() { return QTime(17, 0); }
    // scrolls the day and week views so that this time of day is at the top
    void scrollToTime(const QTime& time);

    // --- selection ---
    bool hasSelectedEvent() const { return !m_selected.isNull(); }
    SchedulerEvent selectedEvent() const { return m_selected; }   // null when none
    // selects the storage's event at `index` (-1: none); signals a change
    void selectEvent(int index);
    // the selected empty slots: start, finish and the resource of their column
    // (invalid in the month and year views and without resources)
    QDateTime selectionStart() const;
    QDateTime selectionFinish() const;
    QVariant selectionResourceId() const;
    // selects [start, finish) in the column of the resource at resourceIndex (-1: none)
    void selectSlots(const QDateTime& start, const QDateTime& finish, int resourceIndex);

    // the caller's pop-up menu, shown on a right click (not owned)
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return m_contextMenu; }

    // lays the events out again and repaints
    void refresh();

    // --- geometry, in the coordinates of content() ---
    QWidget* content() const;
    // where the event at the storage's `index` is drawn (its first piece); empty when
    // it is not drawn
    QRect eventRect(int index) const;
    // the time views: the slot holding `moment` in the column of the resource at
    // resourceIndex (-1 without resources); the month and year views: its day
    QRect slotRect(const QDateTime& moment, int resourceIndex = -1) const;
    // the visible resources' columns in order (storage indexes; {-1} without resources)
    std::vector<int> shownResources() const;

Q_SIGNALS:
    // another event was selected, or none (a null event); the storage reading its
    // rows again drops the selection without this signal
    void eventSelectionChanged(const views::SchedulerEvent& event);
    // before a move / a stretch starts; `allow` comes true, set it false to refuse.
    // Connect directly.
    void beforeDragEvent(const views::SchedulerEvent& event, bool& allow);
    void beforeSizingEvent(const views::SchedulerEvent& event, bool& allow);
    // a stretch was made (the event as stretched)
    void afterSizingEvent(const views::SchedulerEvent& event);
    void eventDoubleClicked(const views::SchedulerEvent& event);
    // a double click on empty slots: the selection's start and resource
    void slotDoubleClicked(const QDateTime& start, const QVariant& resourceId);
    // the mouse moved over the scheduler with no button held (position in this widget)
    void mouseMoved(const QPoint& position);
    void periodChanged(const QDate& first, const QDate& last);
    void activeViewChanged(views::SchedulerViewKind kind);
    // A change made with the mouse failed (the event stays where it was) or a check
    // before it failed. Unconnected, the view says it in a message box.
    void errorOccurred(const QString& message);

private:
    friend class detail::SchedulerCanvas;
    void setSelection(QDate first, QDate last);
    void syncNavigator();
    void storageReset();
    void storageEventChanged(int index);
    void report(const QString& message);
    void emitPeriodIfChanged();
    void layoutChanged();

    QPointer<SchedulerStorage> m_storage;
    std::vector<QMetaObject::Connection> m_storageConnections;
    SchedulerViewKind m_kind = SchedulerViewKind::Day;
    QDate m_first;
    QDate m_last;
    QDate m_reportedStart;
    QDate m_reportedFinish;
    int m_scaleMinutes = 30;
    QTime m_workStart = builtInWorkStart();
    QTime m_workFinish = builtInWorkFinish();

    int m_selectedIndex = -1;
    SchedulerEvent m_selected;
    WallTime m_slotStart = 0;
    WallTime m_slotFinish = 0;
    int m_slotResource = -1;
    bool m_hasSlots = false;

    QPointer<QMenu> m_contextMenu;
    QCalendarWidget* m_navigator = nullptr;
    detail::SchedulerCanvas* m_canvas = nullptr;
    bool m_syncingNavigator = false;
};

} // namespace views
