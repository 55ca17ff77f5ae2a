#pragma once
// The events and resources of a scheduler, read from two data sources.
//
// Events come from the rows of the first source's dataset, each role read from the
// field the map names (a role without a field, or a field the dataset lacks, reads
// null), plus custom fields read by name. Resources (the columns of the scheduler:
// one per user) come from the second source: an id and a name per row, each
// visible or hidden by its index in the source's order. Either source may be bound
// or unbound at any time; whenever a dataset opens, closes or changes its rows the
// storage reads it again and says so (eventsReset / resourcesReset), and a reload of
// the resources shows them all.
//
// When the user moves or stretches an event, the view calls modifyEvent(): the
// storage first raises eventModified with the event as it now stands and a handled
// flag. A receiver that sets the flag has taken care of the change and nothing is
// written; otherwise the storage writes the start, the finish and the resource to
// the event's row of the dataset (edit, post). A failed write leaves the event where
// it was and throws views::Error.
#include "SchedulerEvent.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace views {

class SchedulerStorage : public QObject {
    Q_OBJECT
public:
    explicit SchedulerStorage(QObject* parent = nullptr);
    ~SchedulerStorage() override;

    // --- the map of roles to fields ---
    void setFieldName(SchedulerRole role, const QString& fieldName);
    QString fieldName(SchedulerRole role) const;
    void setCustomFieldNames(const QStringList& names);
    QStringList customFieldNames() const { return m_customNames; }
    void setResourceFieldNames(const QString& idField, const QString& nameField);
    QString resourceIdFieldName() const { return m_resourceIdField; }
    QString resourceNameFieldName() const { return m_resourceNameField; }

    // --- sources (null unbinds) ---
    void setDataSource(ado::DataSource* source);
    ado::DataSource* dataSource() const { return m_eventLink.source(); }
    void setResourceDataSource(ado::DataSource* source);
    ado::DataSource* resourceDataSource() const { return m_resourceLink.source(); }

    // --- events ---
    int eventCount() const { return int(m_events.size()); }
    // references are good until the next reload; copy to keep
    const SchedulerEvent& event(int index) const { return m_events.at(size_t(index)); }
    const std::vector<SchedulerEvent>& events() const { return m_events; }
    // the index of the event read from `row` of the dataset, or -1
    int indexOfRow(int row) const;
    // the index of the event with this id, or -1 (a null id finds nothing)
    int indexOfId(const QVariant& id) const;
    // The shown events with a start that overlap [from, to), in the order of their
    // start. An event without a valid finish covers its start.
    std::vector<int> eventsOverlapping(WallTime from, WallTime to) const;
    // whether the scheduler draws the event: it has a start and its resource is a
    // visible one (any event when no resources are bound)
    bool isEventShown(const SchedulerEvent& event) const;
    // counts up at every reload of the events
    int generation() const { return m_generation; }

    // --- resources ---
    // a resource source is bound (events then belong to its resources)
    bool hasResources() const { return m_resourceLink.source() != nullptr; }
    int resourceCount() const { return int(m_resources.size()); }
    QVariant resourceId(int index) const;
    QString resourceName(int index) const;
    bool isResourceVisible(int index) const;
    void setResourceVisible(int index, bool visible);   // applied at once
    // the index of the resource with this id, or -1
    int resourceIndexOf(const QVariant& id) const;
    // indexes of the visible resources in order
    std::vector<int> visibleResources() const;

    // --- reminders (the export reads them) ---
    bool remindersEnabled() const { return m_reminders; }
    void setRemindersEnabled(bool on) { m_reminders = on; }
    int reminderMinutesBeforeStart() const { return m_reminderMinutes; }
    void setReminderMinutesBeforeStart(int minutes) { m_reminderMinutes = minutes; }

    // --- changes made in the view ---
    // The event at `index` moved to [start, finish) of the resource `resourceId`
    // (finishChanged false leaves a finish that was drawn at the start as it was).
    // Raises eventModified, then writes unless handled. Throws views::Error when the
    // write fails (the event stays as it was) and lets through what a receiver of
    // eventModified throws.
    void modifyEvent(int index, WallTime start, WallTime finish, bool finishChanged, const QVariant& resourceId);

    // reads both sources again
    void reload();

Q_SIGNALS:
    // the events were read again (a dataset opened, closed, or changed its rows)
    void eventsReset();
    // one event was read again from its row (after a post)
    void eventChanged(int index);
    // the resources were read again, all visible
    void resourcesReset();
    void resourceVisibilityChanged(int index);
    // An event was moved, stretched or put into another resource's column; `event`
    // holds the new start, finish and resource. Set `handled` to write nothing. Connect
    // directly: the receiver runs before the storage writes.
    void eventModified(const views::SchedulerEvent& event, bool& handled);

private:
    struct Resource {
        QVariant id;
        QString name;
        bool visible = true;
    };
    struct ResourceKey {
        bool numeric = false;
        qint64 number = 0;
        QString text;
    };
    static bool keyOf(const QVariant& id, ResourceKey& key);
    void readEvents();
    void readResources();
    // the dataset's field indexes of the roles and custom fields (-1: none)
    struct Columns {
        std::array<int, SchedulerRoleCount> roles;
        std::vector<int> custom;
        std::vector<int> customRole;   // the role read from the same field, or -1
    };
    Columns columnsOf(const ado::DataSet& ds) const;
    // reads a row into `place`, or into a new event at the end when null
    void readRow(const ado::DataSet& ds, const Columns& columns, int row, SchedulerEvent* place);
    void resolveResources();
    void rebuildIndex();
    void rowChanged(int row);
    void write(const SchedulerEvent& original, const SchedulerEvent& modified);

    std::array<QString, SchedulerRoleCount> m_fields;
    QStringList m_customNames;
    QString m_resourceIdField;
    QString m_resourceNameField;

    // A data source followed through the datasets it gives: `changed(row)` runs when a
    // row changed, and with -1 when all rows did (the dataset opened, closed, was
    // replaced or went away).
    class SourceLink {
    public:
        ~SourceLink();
        void bind(QObject* context, ado::DataSource* source, std::function<void(int)> changed);
        ado::DataSource* source() const { return m_source; }
        ado::DataSet* dataSet() const { return m_dataSet; }
    private:
        void follow(ado::DataSet* dataSet);
        QObject* m_context = nullptr;
        std::function<void(int)> m_changed;
        QPointer<ado::DataSource> m_source;
        QPointer<ado::DataSet> m_dataSet;
        std::vector<QMetaObject::Connection> m_sourceConnections;
        std::vector<QMetaObject::Connection> m_dataSetConnections;
    };
    SourceLink m_eventLink;
    SourceLink m_resourceLink;

    std::vector<SchedulerEvent> m_events;
    std::vector<int> m_rowToEvent;                  // dataset row -> event index
    // shown-or-not aside, events with a start by their start; those longer than
    // ShortSpan are kept apart so that a search looks back no further than ShortSpan
    std::vector<std::pair<WallTime, int>> m_byStart;
    std::vector<int> m_long;
    std::vector<Resource> m_resources;
    QHash<qint64, int> m_resourceByNumber;
    QHash<QString, int> m_resourceByText;
    int m_generation = 0;
    bool m_reminders = true;
    int m_reminderMinutes = 5;
};

} // namespace views
