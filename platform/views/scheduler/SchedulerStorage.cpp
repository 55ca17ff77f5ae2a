/*
 * Keeps the events and resources of two data sources in memory, finds the events that overlap a
 * span of time, and writes moved events back. A SourceLink follows each source and its current
 * data set and reports changes, which lead to readEvents(), rowChanged() or readResources().
 * Events refer to resources by index, so these indexes are resolved again whenever the resources
 * are read, and the search index is rebuilt whenever events are read. modifyEvent() changes the
 * data set, not the events held here; they follow when the data set reports the change.
 */
#include "SchedulerStorage.h"
#include "views/ViewsError.h"
#include "ado/AdoError.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include <algorithm>

namespace views {

namespace {

// events longer than this are searched apart from the others (see m_long)
constexpr WallTime ShortSpan = 7 * wall::Day;

void disconnectAll(std::vector<QMetaObject::Connection>& connections)
{
    for (const auto& c : connections)
        QObject::disconnect(c);
    connections.clear();
}

} // namespace

SchedulerStorage::SchedulerStorage(QObject* parent) : QObject(parent) {}

SchedulerStorage::~SchedulerStorage() = default;

// ---------------------------------------------------------------- map

void SchedulerStorage::setFieldName(SchedulerRole role, const QString& fieldName)
{
    m_fields[size_t(role)] = fieldName;
    readEvents();
}

QString SchedulerStorage::fieldName(SchedulerRole role) const
{
    return m_fields[size_t(role)];
}

void SchedulerStorage::setCustomFieldNames(const QStringList& names)
{
    m_customNames = names;
    readEvents();
}

void SchedulerStorage::setResourceFieldNames(const QString& idField, const QString& nameField)
{
    m_resourceIdField = idField;
    m_resourceNameField = nameField;
    readResources();
}

// ---------------------------------------------------------------- binding

SchedulerStorage::SourceLink::~SourceLink()
{
    // The connected lambdas capture this link, but their context object is the one given to
    // bind(), which can outlive it; Qt would not drop them by itself when the link goes.
    disconnectAll(m_sourceConnections);
    disconnectAll(m_dataSetConnections);
}

void SchedulerStorage::SourceLink::bind(QObject* context, ado::DataSource* source, std::function<void(int)> changed)
{
    disconnectAll(m_sourceConnections);
    m_changed = std::move(changed);
    m_source = source;
    if (source) {
        m_sourceConnections.push_back(QObject::connect(source, &ado::DataSource::dataSetChanged, context,
                                                       [this](ado::DataSet* ds) { follow(ds); }));
        m_sourceConnections.push_back(QObject::connect(source, &QObject::destroyed, context, [this] {
            disconnectAll(m_sourceConnections);
            m_source = nullptr;
            follow(nullptr);
        }));
    }
    // Both m_context and m_changed have to be set before follow(), which connects with the one and
    // ends by calling the other. follow() also cuts the connections to the former data set.
    m_context = context;
    follow(source ? source->dataSet() : nullptr);
}

void SchedulerStorage::SourceLink::follow(ado::DataSet* dataSet)
{
    disconnectAll(m_dataSetConnections);
    m_dataSet = dataSet;
    if (dataSet) {
        m_dataSetConnections.push_back(QObject::connect(dataSet, &ado::DataSet::rowsReset, m_context,
                                                        [this] { m_changed(-1); }));
        m_dataSetConnections.push_back(QObject::connect(dataSet, &ado::DataSet::rowChanged, m_context,
                                                        [this](int row) { m_changed(row); }));
        m_dataSetConnections.push_back(QObject::connect(dataSet, &QObject::destroyed, m_context, [this] {
            disconnectAll(m_dataSetConnections);
            // Cleared before the report, so that the reading it starts finds no data set and
            // empties the list instead of asking an object that is being destroyed.
            m_dataSet = nullptr;
            m_changed(-1);
        }));
    }
    // -1 stands for "everything may have changed"; a row number of 0 or more means that this row
    // alone did.
    m_changed(-1);
}

void SchedulerStorage::setDataSource(ado::DataSource* source)
{
    m_eventLink.bind(this, source, [this](int row) { row < 0 ? readEvents() : rowChanged(row); });
}

void SchedulerStorage::setResourceDataSource(ado::DataSource* source)
{
    // The row is ignored: a change to one resource can alter the key maps, so all resources are
    // read again and the events matched anew.
    m_resourceLink.bind(this, source, [this](int) { readResources(); });
}

void SchedulerStorage::reload()
{
    // Resources come first because readRow() looks up each event's resource in the maps that
    // readResources() fills.
    readResources();
    readEvents();
}

// ---------------------------------------------------------------- events

SchedulerStorage::Columns SchedulerStorage::columnsOf(const ado::DataSet& ds) const
{
    Columns c;
    for (int r = 0; r < SchedulerRoleCount; ++r)
        c.roles[size_t(r)] = m_fields[size_t(r)].isEmpty() ? -1 : ds.fieldIndex(m_fields[size_t(r)]);
    for (const QString& name : m_customNames) {
        const int column = ds.fieldIndex(name);
        // a custom field that is also a role's field is read once
        const auto role = std::find(c.roles.begin(), c.roles.end(), column);
        c.custom.push_back(column);
        // An unmapped role holds -1 as well, so a column of -1 could match it; the test for column
        // >= 0 keeps the two apart. The number stored is the role's position, not the column: a
        // custom field in column 2 that is also the Caption field gets 4.
        c.customRole.push_back(column >= 0 && role != c.roles.end() ? int(role - c.roles.begin()) : -1);
    }
    return c;
}

namespace {

// the values of the roles of one row, each built where it is returned
template <size_t... I>
std::array<QVariant, SchedulerRoleCount> roleValues(const ado::DataSet& ds, const std::array<int, SchedulerRoleCount>& columns,
                                                     int row, std::index_sequence<I...>)
{
    return {{(columns[I] >= 0 ? ds.value(row, columns[I]) : QVariant())...}};
}

} // namespace

void SchedulerStorage::readRow(const ado::DataSet& ds, const Columns& columns, int row, SchedulerEvent* place)
{
    const auto roles = [&] { return roleValues(ds, columns.roles, row, std::make_index_sequence<SchedulerRoleCount>()); };
    QVariantList custom;
    custom.reserve(qsizetype(columns.custom.size()));
    // A field shared with a role gets an empty value here, so that the positions still match
    // m_customNames; the loop after the event is built fills it in.
    for (size_t i = 0; i < columns.custom.size(); ++i)
        custom.append(columns.customRole[i] < 0 ? ds.value(row, columns.custom[i]) : QVariant());
    // With a place the event is replaced where it stands and keeps its index; without one it is
    // appended. The pointer from emplace_back() holds only until the next append.
    SchedulerEvent* e = place;
    if (e)
        *e = SchedulerEvent(roles, m_customNames, std::move(custom), row);
    else
        e = &m_events.emplace_back(roles, m_customNames, std::move(custom), row);
    // a custom field read from a role's field takes the role's value
    for (size_t i = 0; i < columns.customRole.size(); ++i)
        if (columns.customRole[i] >= 0)
            e->setCustomField(int(i), e->value(SchedulerRole(columns.customRole[i])));
    e->setResourceIndex(resourceIndexOf(e->resourceId()));
}

void SchedulerStorage::readEvents()
{
    m_events.clear();
    m_rowToEvent.clear();
    // With no open data set the lists stay empty, but the index is still rebuilt and the reset
    // still announced, so that views drop what they showed.
    if (const ado::DataSet* ds = m_eventLink.dataSet(); ds && ds->active()) {
        const Columns columns = columnsOf(*ds);   // field indexes once, not per row
        m_events.reserve(size_t(ds->knownRecordCount()));
        m_rowToEvent.reserve(size_t(ds->knownRecordCount()));
        ds->forEachRow([&](int row) {
            readRow(*ds, columns, row, nullptr);
            // The position in this vector is the row number, so the rows have to arrive in order
            // starting from 0.
            m_rowToEvent.push_back(int(m_events.size()) - 1);
        });
    }
    // The index is rebuilt before the signal, since a receiver may call eventsOverlapping() at
    // once and the old index would point into the former list.
    rebuildIndex();
    ++m_generation;
    Q_EMIT eventsReset();
}

void SchedulerStorage::rowChanged(int row)
{
    const int index = indexOfRow(row);
    // A row not read before, or one that is gone, shifts the row numbers and event indexes, so
    // everything is read again. Only a change within a known row is handled in place.
    if (index < 0 || !m_eventLink.dataSet() || !m_eventLink.dataSet()->hasRecord(row)) {
        readEvents();
        return;
    }
    SchedulerEvent& e = m_events[size_t(index)];
    readRow(*m_eventLink.dataSet(), columnsOf(*m_eventLink.dataSet()), row, &e);
    // The new values may have moved the start or carried the length across ShortSpan, which
    // changes the event's place in the index.
    rebuildIndex();
    Q_EMIT eventChanged(index);
}

int SchedulerStorage::indexOfRow(int row) const
{
    return row >= 0 && row < int(m_rowToEvent.size()) ? m_rowToEvent[size_t(row)] : -1;
}

int SchedulerStorage::indexOfId(const QVariant& id) const
{
    if (!id.isValid() || id.isNull())
        return -1;
    for (size_t i = 0; i < m_events.size(); ++i) {
        const QVariant v = m_events[i].id();
        // Keys are compared as text, so an integer 7 finds an event whose key is the string "7".
        // Null keys match nothing, and of equal keys the first event wins.
        if (!v.isNull() && v.toString() == id.toString())
            return int(i);
    }
    return -1;
}

bool SchedulerStorage::isEventShown(const SchedulerEvent& event) const
{
    if (!event.hasStart())
        return false;
    if (!hasResources())
        return true;
    // An event whose resource is null or unknown has index -1 and is therefore hidden as long as
    // resources are bound.
    const int r = event.resourceIndex();
    return r >= 0 && r < int(m_resources.size()) && m_resources[size_t(r)].visible;
}

void SchedulerStorage::rebuildIndex()
{
    m_byStart.clear();
    m_long.clear();
    m_byStart.reserve(m_events.size());
    for (size_t i = 0; i < m_events.size(); ++i) {
        const SchedulerEvent& e = m_events[i];
        if (!e.hasStart())
            continue;
        // An event of exactly seven days still goes to m_byStart. eventsOverlapping() relies on
        // nothing longer being there when it chooses where to begin its search.
        if (e.drawnFinishWall() - e.startWall() > ShortSpan)
            m_long.push_back(int(i));
        else
            m_byStart.emplace_back(e.startWall(), int(i));
    }
    // The stable sort keeps events with the same start in the order of their rows.
    std::stable_sort(m_byStart.begin(), m_byStart.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<int> SchedulerStorage::eventsOverlapping(WallTime from, WallTime to) const
{
    std::vector<int> out;
    // The span is half-open: an event that finishes exactly at `from` or starts exactly at `to` is
    // left out, while one without length at `from` counts, since its end is taken as one
    // millisecond later.
    const auto covers = [&](const SchedulerEvent& e) {
        // an event drawn at its start alone covers that moment
        const WallTime end = std::max(e.drawnFinishWall(), e.startWall() + 1);
        return e.startWall() < to && end > from && isEventShown(e);
    };
    // An event that started more than ShortSpan before `from` has ended by then, so it can be
    // skipped. For a span from the 15th at 00:00 the search begins at the 8th at 00:00; a
    // seven-day event from the 7th at 23:00 is over on the 14th at 23:00.
    auto it = std::lower_bound(m_byStart.begin(), m_byStart.end(), from - ShortSpan,
                               [](const auto& a, WallTime t) { return a.first < t; });
    for (; it != m_byStart.end() && it->first < to; ++it)
        if (covers(m_events[size_t(it->second)]))
            out.push_back(it->second);
    bool anyLong = false;
    // Long events may have started at any distance before the span, so each of them is tested.
    for (int i : m_long)
        if (covers(m_events[size_t(i)])) {
            out.push_back(i);
            anyLong = true;
        }
    // The short events are already in order of start, so sorting is needed only when long ones
    // were appended behind them. At equal starts the short ones stay in front.
    if (anyLong)
        std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
            return m_events[size_t(a)].startWall() < m_events[size_t(b)].startWall();
        });
    return out;
}

// ---------------------------------------------------------------- resources

bool SchedulerStorage::keyOf(const QVariant& id, ResourceKey& key)
{
    // Brings ids of different types to one form, so that an event's resource field matches the
    // resource's id even when the columns differ in type: an integer 5, a double 5.0 and the text
    // " 5 " all become the number 5. Null has no key.
    if (!id.isValid() || id.isNull())
        return false;
    const int type = id.metaType().id();
    if (type == qMetaTypeId<ado::Decimal>()) {
        key.numeric = true;
        key.number = id.value<ado::Decimal>().toLongLong();
        return true;
    }
    switch (type) {
    case QMetaType::Int:
        key.numeric = true;
        key.number = *static_cast<const int*>(id.constData());
        return true;
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        key.numeric = true;
        key.number = id.toLongLong();
        return true;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = id.toDouble();
        // A whole number is keyed as an integer; 2.5 is not, and ends up as a text key.
        if (d == double(qint64(d))) {
            key.numeric = true;
            key.number = qint64(d);
            return true;
        }
        break;
    }
    default: {
        bool ok = false;
        // Spaces are trimmed only for this test; an id that is not a number keeps them in its text
        // key.
        const qint64 n = id.toString().trimmed().toLongLong(&ok);
        if (ok) {
            key.numeric = true;
            key.number = n;
            return true;
        }
        break;
    }
    }
    key.numeric = false;
    key.text = id.toString();
    return true;
}

void SchedulerStorage::readResources()
{
    m_resources.clear();
    m_resourceByNumber.clear();
    m_resourceByText.clear();
    ado::DataSet* ds = m_resourceLink.dataSet();
    if (ds && ds->active()) {
        const int idColumn = ds->fieldIndex(m_resourceIdField);
        const int nameColumn = ds->fieldIndex(m_resourceNameField);
        ds->forEachRow([&](int row) {
            Resource r;
            r.id = ds->value(row, idColumn);
            r.name = ds->value(row, nameColumn).toString();
            const int index = int(m_resources.size());
            ResourceKey key;
            // A resource with a null id keeps its place in m_resources, so the indexes still
            // follow the rows, but no event can be matched to it. When an id occurs twice, the
            // later row replaces the earlier one in the map.
            if (keyOf(r.id, key)) {
                if (key.numeric)
                    m_resourceByNumber.insert(key.number, index);
                else
                    m_resourceByText.insert(key.text, index);
            }
            m_resources.push_back(std::move(r));
        });
    }
    // The events already held carry indexes into the former list, so they are matched again before
    // resourcesReset() lets anyone use them.
    resolveResources();
    Q_EMIT resourcesReset();
}

void SchedulerStorage::resolveResources()
{
    for (SchedulerEvent& e : m_events)
        e.setResourceIndex(resourceIndexOf(e.resourceId()));
    rebuildIndex();
}

int SchedulerStorage::resourceIndexOf(const QVariant& id) const
{
    ResourceKey key;
    if (!keyOf(id, key))
        return -1;
    return key.numeric ? m_resourceByNumber.value(key.number, -1) : m_resourceByText.value(key.text, -1);
}

QVariant SchedulerStorage::resourceId(int index) const
{
    return index >= 0 && index < resourceCount() ? m_resources[size_t(index)].id : QVariant();
}

QString SchedulerStorage::resourceName(int index) const
{
    return index >= 0 && index < resourceCount() ? m_resources[size_t(index)].name : QString();
}

bool SchedulerStorage::isResourceVisible(int index) const
{
    return index >= 0 && index < resourceCount() && m_resources[size_t(index)].visible;
}

void SchedulerStorage::setResourceVisible(int index, bool visible)
{
    if (index < 0 || index >= resourceCount())
        return;
    // The search index needs no rebuilding, because isEventShown() reads this flag at each query.
    m_resources[size_t(index)].visible = visible;
    Q_EMIT resourceVisibilityChanged(index);
}

std::vector<int> SchedulerStorage::visibleResources() const
{
    std::vector<int> out;
    for (size_t i = 0; i < m_resources.size(); ++i)
        if (m_resources[i].visible)
            out.push_back(int(i));
    return out;
}

// ---------------------------------------------------------------- changes

void SchedulerStorage::modifyEvent(int index, WallTime start, WallTime finish, bool finishChanged,
                                   const QVariant& resourceId)
{
    if (index < 0 || index >= eventCount())
        return;
    // Copies, not references: a receiver of eventModified() or the write itself can cause the
    // events to be read again, which empties m_events.
    const SchedulerEvent original = m_events[size_t(index)];
    SchedulerEvent modified = original;
    modified.setTimes(start, finish, finishChanged);
    modified.setValue(SchedulerRole::ResourceId, resourceId);
    modified.setResourceIndex(resourceIndexOf(resourceId));
    bool handled = false;
    // A receiver that sets handled to true takes over the saving, and nothing is written here.
    // This needs a direct connection, as the flag is read as soon as the signal returns.
    Q_EMIT eventModified(modified, handled);
    if (!handled)
        write(original, modified);
}

void SchedulerStorage::write(const SchedulerEvent& original, const SchedulerEvent& modified)
{
    ado::DataSet* ds = m_eventLink.dataSet();
    const QString prefix = QStringLiteral("Не удалось сохранить изменение события: ");
    if (!ds || !ds->active())
        throw Error(prefix + QStringLiteral("список событий закрыт"));
    // the row the event came from, or the row of its id when the list changed since
    int row = original.sourceRow();
    const QString& idField = m_fields[size_t(SchedulerRole::Id)];
    const int idColumn = idField.isEmpty() ? -1 : ds->fieldIndex(idField);
    // Without a mapped Id field there is nothing to compare, so the source row is accepted as long
    // as it exists.
    const auto sameId = [&](int r) {
        return idColumn < 0 || ds->value(r, idColumn).toString() == original.id().toString();
    };
    if (!ds->hasRecord(row) || !sameId(row)) {
        row = -1;
        // The first row with the event's id is taken. A null id identifies no row, so then the
        // search is skipped and the error below is thrown.
        if (idColumn >= 0 && !original.id().isNull())
            for (int r = 0; ds->hasRecord(r); ++r)
                if (sameId(r)) {
                    row = r;
                    break;
                }
    }
    if (row < 0)
        throw Error(prefix + QStringLiteral("событие не найдено в списке"));

    const int previous = ds->recNo();
    try {
        ds->setRecNo(row);
        ds->edit();
        const auto set = [&](SchedulerRole role) {
            const QString& name = m_fields[size_t(role)];
            // Roles that are unmapped or whose field the data set lacks are passed over. An
            // unchanged finish is written back with its stored value, so a null one stays null.
            if (!name.isEmpty() && ds->fieldIndex(name) >= 0)
                ds->fieldByName(name).setValue(modified.value(role));
        };
        set(SchedulerRole::Start);
        set(SchedulerRole::Finish);
        set(SchedulerRole::ResourceId);
        ds->post();
    } catch (const std::exception& e) {
        // A failure between edit() and post() would leave the data set in edit mode, so the
        // pending change is dropped before the error is passed on.
        if (ds->state() == ado::DataSetState::Edit || ds->state() == ado::DataSetState::Insert)
            ds->cancel();
        const auto* ae = dynamic_cast<const ado::Error*>(&e);
        const QString why = ae ? ae->message() : QString::fromUtf8(e.what());
        throw Error(prefix + why);
    }
    // The data set returns to the row that was current before; the row is checked again because
    // posting may have changed the list.
    if (previous >= 0 && previous != row && ds->hasRecord(previous))
        ds->setRecNo(previous);
}

} // namespace views
