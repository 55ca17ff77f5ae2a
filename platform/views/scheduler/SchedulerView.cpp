/*
 * Holds the state of the scheduler widget (active view, selected days, selected event or slots,
 * time scale) and passes drawing and geometry to the canvas. A date change from activateView,
 * selectDays or goToDate ends in setSelection, which cancels a drag, stores the days, invalidates
 * the layout, marks the navigator and only then reports the period. Storage signals come in
 * through connections kept in a list, so they can be dropped when the storage is replaced or the
 * view goes away. The navigator both drives the dates and is driven by them, and
 * m_syncingNavigator keeps the two from calling each other in a loop.
 */
#include "SchedulerView.h"
#include "SchedulerCanvas_p.h"
#include "SchedulerStorage.h"
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace views {

namespace {

// Qt numbers Monday 1 and Sunday 7, so a Wednesday (3) goes back 2 days and a Monday stays where
// it is.
QDate mondayOf(const QDate& d)
{
    return d.addDays(1 - d.dayOfWeek());
}

QDate sundayOf(const QDate& d)
{
    return d.addDays(7 - d.dayOfWeek());
}

const QColor NavigatorPeriod(0xC5, 0xDC, 0xFB);

} // namespace

SchedulerView::SchedulerView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_canvas = new detail::SchedulerCanvas(this);
    layout->addWidget(m_canvas, 1);

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    m_navigator = new QCalendarWidget(this);
    m_navigator->setObjectName(QStringLiteral("DateNavigator"));
    m_navigator->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    m_navigator->setFirstDayOfWeek(Qt::Monday);
    m_navigator->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_navigator->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    side->addWidget(m_navigator);
    side->addStretch(1);
    layout->addLayout(side);
    connect(m_navigator, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_syncingNavigator)
            goToDate(m_navigator->selectedDate());
    });

    // The reported period starts out equal to today's selection, so periodChanged is first raised
    // when the days really move.
    m_first = m_last = QDate::currentDate();
    m_reportedStart = periodStart();
    m_reportedFinish = periodFinish();
    syncNavigator();
}

// The lambdas use the canvas and members of the view. Qt would drop the connections by itself only
// in the QObject destructor, after those are gone, so they are cut here first.
SchedulerView::~SchedulerView()
{
    for (const auto& c : m_storageConnections)
        disconnect(c);
}

// Dropping the old connections first also makes it harmless to set the same storage twice: each
// signal still arrives once.
void SchedulerView::setStorage(SchedulerStorage* storage)
{
    for (const auto& c : m_storageConnections)
        disconnect(c);
    m_storageConnections.clear();
    m_storage = storage;
    if (storage) {
        m_storageConnections.push_back(connect(storage, &SchedulerStorage::eventsReset, this, [this] { storageReset(); }));
        m_storageConnections.push_back(connect(storage, &SchedulerStorage::eventChanged, this,
                                               [this](int index) { storageEventChanged(index); }));
        m_storageConnections.push_back(connect(storage, &SchedulerStorage::resourcesReset, this, [this] {
            m_canvas->cancelDrag();
            // Selected slots remember their column as an index into the storage's resources, which
            // means nothing once the resources are read again. The selected event may stay, as it
            // is held by event index and copy.
            m_hasSlots = false;
            layoutChanged();
        }));
        m_storageConnections.push_back(connect(storage, &SchedulerStorage::resourceVisibilityChanged, this,
                                               [this] { layoutChanged(); }));
        // QPointer is cleared before destroyed is emitted, so m_storage already reads null when
        // this runs.
        m_storageConnections.push_back(connect(storage, &QObject::destroyed, this, [this] { storageReset(); }));
    }
    storageReset();
}

void SchedulerView::storageReset()
{
    // a move under way and the selected event belong to rows that are gone
    m_canvas->cancelDrag();
    m_selectedIndex = -1;
    m_selected = SchedulerEvent();
    layoutChanged();
}

// The selection holds a copy of the event, which has to be fetched again after a post. The
// selected index is the same, so eventSelectionChanged is not raised.
void SchedulerView::storageEventChanged(int index)
{
    if (index == m_selectedIndex && m_storage)
        m_selected = m_storage->event(index);
    layoutChanged();
}

void SchedulerView::layoutChanged()
{
    m_canvas->invalidate();
}

void SchedulerView::refresh()
{
    m_canvas->invalidate();
    m_canvas->ensureLayout();
    m_canvas->viewport()->update();
}

// ---------------------------------------------------------------- views and dates

void SchedulerView::activateView(SchedulerViewKind kind)
{
    if (kind == m_kind)
        return;
    m_canvas->cancelDrag();
    // Set before setSelection, so that receivers of periodChanged already see the new view.
    // activeViewChanged follows later, after the scroll.
    m_kind = kind;
    // The first selected day decides: from a week starting Monday 29 April the month view opens
    // April, even though most of that week lies in May.
    const QDate a = m_first;
    switch (kind) {
    case SchedulerViewKind::Day: setSelection(a, a); break;
    case SchedulerViewKind::Week: setSelection(mondayOf(a), sundayOf(a)); break;
    case SchedulerViewKind::Month: setSelection(QDate(a.year(), a.month(), 1), QDate(a.year(), a.month(), a.daysInMonth())); break;
    case SchedulerViewKind::Year: setSelection(QDate(a.year(), 1, 1), QDate(a.year(), 12, 31)); break;
    }
    // setSelection returns early when the days stay the same, yet another view of the same days
    // still needs a new layout.
    layoutChanged();
    if (kind == SchedulerViewKind::Day || kind == SchedulerViewKind::Week)
        scrollToTime(m_workStart);
    Q_EMIT activeViewChanged(kind);
}

void SchedulerView::selectDays(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return;
    QDate a = std::min(from, to);
    QDate b = std::max(from, to);
    // Thursday 6 June 2024 to Tuesday 11 June becomes Monday 3 to Sunday 16 June, two whole weeks.
    if (m_kind == SchedulerViewKind::Week) {
        a = mondayOf(a);
        b = sundayOf(b);
    }
    setSelection(a, b);
}

void SchedulerView::goToDate(const QDate& date)
{
    if (!date.isValid())
        return;
    if (date < m_first || date > m_last) {
        // Days between the ends, one less than the number of days selected: 10 to 12 June gives 2,
        // so going to 20 June selects 20 to 22. Two whole weeks give 13, which counted from a
        // Monday ends on a Sunday again.
        const qint64 length = m_first.daysTo(m_last);
        switch (m_kind) {
        case SchedulerViewKind::Week:
            setSelection(mondayOf(date), mondayOf(date).addDays(length));
            break;
        case SchedulerViewKind::Year:
            setSelection(QDate(date.year(), 1, 1), QDate(date.year(), 12, 31));
            break;
        case SchedulerViewKind::Day:
        case SchedulerViewKind::Month:
            setSelection(date, date.addDays(length));
            break;
        }
    }
    // syncNavigator may have put the navigator on the first selected day, so the requested date is
    // set afterwards, under the guard that stops selectionChanged from coming back here.
    m_syncingNavigator = true;
    m_navigator->setSelectedDate(date);
    m_syncingNavigator = false;
}

// Expects first not after last and, in the week view, whole weeks; the callers see to both. The
// signal goes out last, when the layout is invalidated and the navigator agrees with the new days.
void SchedulerView::setSelection(QDate first, QDate last)
{
    if (first == m_first && last == m_last)
        return;
    m_canvas->cancelDrag();
    m_first = first;
    m_last = last;
    layoutChanged();
    syncNavigator();
    emitPeriodIfChanged();
}

QDate SchedulerView::periodStart() const
{
    return m_first;
}

QDate SchedulerView::periodFinish() const
{
    return m_last;
}

QDate SchedulerView::firstShownDay() const
{
    switch (m_kind) {
    case SchedulerViewKind::Day:
    case SchedulerViewKind::Week: return m_first;
    case SchedulerViewKind::Month: return mondayOf(m_first);
    case SchedulerViewKind::Year: return QDate(m_first.year(), 1, 1);
    }
    return m_first;
}

// A selection in the year view may run past December: 10 December 2024 to 15 January 2025 shows
// days up to 31 January 2025, the later of the two ends.
QDate SchedulerView::lastShownDay() const
{
    switch (m_kind) {
    case SchedulerViewKind::Day:
    case SchedulerViewKind::Week: return m_last;
    case SchedulerViewKind::Month: return sundayOf(m_last);
    case SchedulerViewKind::Year: {
        const QDate endOfYear(m_first.year(), 12, 31);
        const QDate endOfMonth(m_last.year(), m_last.month(), m_last.daysInMonth());
        return std::max(endOfYear, endOfMonth);
    }
    }
    return m_last;
}

QDate SchedulerView::navigatorDate() const
{
    return m_navigator->selectedDate();
}

void SchedulerView::syncNavigator()
{
    m_syncingNavigator = true;
    // A null date clears the formats of all dates, which removes the marks of the previous period.
    m_navigator->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat period;
    period.setBackground(NavigatorPeriod);
    // the period is marked in the navigator (a few months at most are on its pages)
    const QDate last = std::min(periodFinish(), periodStart().addDays(400));
    for (QDate d = periodStart(); d <= last; d = d.addDays(1))
        m_navigator->setDateTextFormat(d, period);
    const QDate current = m_navigator->selectedDate();
    if (current < m_first || current > m_last)
        m_navigator->setSelectedDate(m_first);
    m_syncingNavigator = false;
}

void SchedulerView::emitPeriodIfChanged()
{
    if (periodStart() == m_reportedStart && periodFinish() == m_reportedFinish)
        return;
    // Stored before the signal, so a receiver that changes the days again is compared with the
    // period just reported.
    m_reportedStart = periodStart();
    m_reportedFinish = periodFinish();
    Q_EMIT periodChanged(m_reportedStart, m_reportedFinish);
}

// ---------------------------------------------------------------- time scale

bool SchedulerView::setTimeScaleMinutes(int minutes)
{
    // The range test comes first and keeps zero away from the remainder. 15 passes, 7 does not (60
    // % 7 is 4), so slots always fill an hour exactly.
    if (minutes < 5 || minutes > 60 || 60 % minutes != 0)
        return false;
    m_scaleMinutes = minutes;
    layoutChanged();
    return true;
}

void SchedulerView::setWorkStart(const QTime& time)
{
    m_workStart = time.isValid() ? time : builtInWorkStart();
    m_canvas->viewport()->update();
}

void SchedulerView::setWorkFinish(const QTime& time)
{
    m_workFinish = time.isValid() ? time : builtInWorkFinish();
    m_canvas->viewport()->update();
}

void SchedulerView::scrollToTime(const QTime& time)
{
    m_canvas->scrollToTime(time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

// ---------------------------------------------------------------- selection

void SchedulerView::selectEvent(int index)
{
    if (!m_storage || index < 0 || index >= m_storage->eventCount())
        index = -1;
    if (index >= 0)
        m_hasSlots = false;
    // Repaints even without a change of event, because the slots may just have been dropped.
    if (index == m_selectedIndex) {
        m_canvas->viewport()->update();
        return;
    }
    m_selectedIndex = index;
    m_selected = index >= 0 ? m_storage->event(index) : SchedulerEvent();
    m_canvas->viewport()->update();
    Q_EMIT eventSelectionChanged(m_selected);
}

QDateTime SchedulerView::selectionStart() const
{
    return m_hasSlots ? wall::toDateTime(m_slotStart) : QDateTime();
}

QDateTime SchedulerView::selectionFinish() const
{
    return m_hasSlots ? wall::toDateTime(m_slotFinish) : QDateTime();
}

QVariant SchedulerView::selectionResourceId() const
{
    if (!m_hasSlots || !m_storage || m_slotResource < 0)
        return {};
    return m_storage->resourceId(m_slotResource);
}

// Both times are converted before anything is stored, so an unusable one leaves the earlier slots
// selected. The ends may come in either order.
void SchedulerView::selectSlots(const QDateTime& start, const QDateTime& finish, int resourceIndex)
{
    WallTime a = 0;
    WallTime b = 0;
    if (!wall::fromVariant(start, a) || !wall::fromVariant(finish, b))
        return;
    m_slotStart = std::min(a, b);
    m_slotFinish = std::max(a, b);
    m_slotResource = resourceIndex;
    m_hasSlots = true;
    m_canvas->viewport()->update();
}

void SchedulerView::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
}

// The message box appears only when nobody listens to errorOccurred, so a connected receiver has
// to show the message itself.
void SchedulerView::report(const QString& message)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&SchedulerView::errorOccurred)))
        Q_EMIT errorOccurred(message);
    else
        QMessageBox::warning(this, QStringLiteral("Ошибка"), message);
}

// ---------------------------------------------------------------- geometry

QWidget* SchedulerView::content() const
{
    return m_canvas->viewport();
}

QRect SchedulerView::eventRect(int index) const
{
    return m_canvas->eventRect(index);
}

QRect SchedulerView::slotRect(const QDateTime& moment, int resourceIndex) const
{
    WallTime t = 0;
    if (!wall::fromVariant(moment, t))
        return {};
    return m_canvas->slotRect(t, resourceIndex);
}

std::vector<int> SchedulerView::shownResources() const
{
    return m_canvas->shownResources();
}

} // namespace views
