/*
 * Computes a pivot table by grouping source rows under the members of the row and column fields,
 * and answers cell lookups. Changes that affect values call invalidate(), which runs recalculate()
 * at once or, between beginUpdate() and endUpdate(), once at the end. recalculate() fills a Build
 * with the finest groups, from client rows or through PivotSql; finish() rolls them up into totals
 * and moves them into m_rows, m_columns, m_cellKeys and m_accs. An item is known by its index on
 * its axis, 0 being the root and grand total, and an index holds until the next calculation.
 */
#include "PivotEngine_p.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "views/ChartData.h"
#include "views/ViewsError.h"
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <malloc.h>

namespace views {

// ====================================================================== values

namespace {

// Decimal is a custom metatype whose id is assigned at run time, so it cannot be a case label of
// the switch.
bool isNumberType(int id)
{
    if (id == qMetaTypeId<ado::Decimal>())
        return true;
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

const QChar KeyMark(0x02);   // starts every key that is not a plain text

// Built once, on first use, and shared by all comparisons. It ignores case, so a caller that needs
// a definite order between "abc" and "ABC" has to break the tie itself.
const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return c;
}

} // namespace

// The key decides which values form one member. Numbers pass through Decimal, so 5 as an int and 5
// as a long long share a key, while the text "5" stays apart because it carries no mark.
QString PivotEngine::valueKey(const QVariant& value)
{
    if (isNull(value))
        return QString(KeyMark) + QStringLiteral("null");
    const int id = value.metaType().id();
    if (id == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(value.constData());
        // A text that happens to begin with the mark gets a prefix of its own, so it cannot
        // collide with the key of a null or a number.
        return s.startsWith(KeyMark) ? QString(KeyMark) + QStringLiteral("s:") + s : s;   // shared, not copied
    }
    if (isNumberType(id))
        return QString(KeyMark) + QStringLiteral("n:") + ado::Decimal::fromVariant(value).toShortString();
    switch (id) {
    case QMetaType::QDate:
        return QString(KeyMark) + QStringLiteral("d:") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // The key holds the instant, so equal instants given in different time zones are one
        // member.
        return QString(KeyMark) + QStringLiteral("t:") + QString::number(value.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QTime:
        return QString(KeyMark) + QStringLiteral("h:") + QString::number(value.toTime().msecsSinceStartOfDay());
    case QMetaType::Bool:
        return QString(KeyMark) + (value.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0"));
    default:
        return QString(KeyMark) + QStringLiteral("x:") + value.toString();
    }
}

// Defines the order of members: nulls come first and equal each other, texts go by the collator,
// numbers by decimal value. It must stay a strict ordering, since the sorts here rely on it.
bool PivotEngine::valueLess(const QVariant& a, const QVariant& b)
{
    const bool aNull = isNull(a);
    const bool bNull = isNull(b);
    if (aNull || bNull)
        return aNull && !bNull;
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        const QString& sa = *static_cast<const QString*>(a.constData());
        const QString& sb = *static_cast<const QString*>(b.constData());
        const int c = collator().compare(sa, sb);
        // Texts that the collator holds equal, such as "abc" and "ABC", are separate members by
        // key, so the plain comparison gives them a fixed order.
        return c != 0 ? c < 0 : sa < sb;
    }
    if (isNumberType(ta) && isNumberType(tb))
        return ado::Decimal::fromVariant(a) < ado::Decimal::fromVariant(b);
    // A date compared with a date-time counts as the start of its day.
    if ((ta == QMetaType::QDate || ta == QMetaType::QDateTime) && (tb == QMetaType::QDate || tb == QMetaType::QDateTime))
        return a.toDateTime() < b.toDateTime();
    if (ta == tb) {
        // Types without an order of their own come back as unordered and fall through to the
        // comparison by text.
        const QPartialOrdering o = QVariant::compare(a, b);
        if (o == QPartialOrdering::Less || o == QPartialOrdering::Greater || o == QPartialOrdering::Equivalent)
            return o == QPartialOrdering::Less;
    }
    return collator().compare(categoryText(a), categoryText(b)) < 0;
}

// ====================================================================== accumulators

void PivotEngine::Acc::addValue(const QVariant& v, bool wantSum, bool wantRange)
{
    if (isNull(v))
        return;   // NULL adds nothing
    // Only values that are not null are counted, which makes this both the result of Count and the
    // divisor of Average.
    ++count;
    if (wantSum) {
        if (v.metaType().id() == qMetaTypeId<ado::Decimal>())
            sum += *static_cast<const ado::Decimal*>(v.constData());
        else if (ado::Decimal::canConvert(v))
            sum += ado::Decimal::fromVariant(v);
    }
    if (wantRange)
        addRange(v, v);
}

// Either end may be null and is then skipped. The range is allocated at the first value, so
// accumulators that never need a minimum or maximum carry only a null pointer.
void PivotEngine::Acc::addRange(const QVariant& least, const QVariant& greatest)
{
    if (isNull(least) && isNull(greatest))
        return;
    if (!range)
        range = std::make_unique<Range>();
    if (!isNull(least) && (isNull(range->min) || PivotEngine::valueLess(least, range->min)))
        range->min = least;
    if (!isNull(greatest) && (isNull(range->max) || PivotEngine::valueLess(range->max, greatest)))
        range->max = greatest;
}

// Count, sum and range can be merged in any order, which a finished average cannot. Groups with
// sum 10 of 1 value and sum 20 of 4 values give 30 / 5 = 6, whereas averaging 10 and 5 would give
// 7.5.
void PivotEngine::Acc::merge(const Acc& other)
{
    count += other.count;
    sum += other.sum;
    if (other.range)
        addRange(other.range->min, other.range->max);
}

// ====================================================================== axis

void PivotEngine::Axis::clear()
{
    // Item 0 is the root. The three vectors run in parallel, one entry per item, so they have to
    // grow together while an axis is being built.
    items.assign(1, PivotItem{});
    keys.assign(1, QString());
    lookup.assign(1, {});
}

// Finds the child of a parent by key or appends a new one. Members are looked up per parent, so
// May under 2023 and May under 2024 are different items. A new id is the position in items, so a
// parent has a lower id than its children.
int PivotEngine::Axis::child(int parent, const QVariant& value, const QString& key)
{
    {
        // The reference is confined to this block, since growing the vector below can move what it
        // refers to.
        const QHash<QString, int>& l = lookup[size_t(parent)];
        auto it = l.constFind(key);
        if (it != l.constEnd())
            return it.value();
    }
    const int id = int(items.size());
    PivotItem item;
    item.parent = parent;
    item.level = items[size_t(parent)].level + 1;
    if (value.metaType().id() == QMetaType::QString) {
        // a copy of its own: the rows it came from are freed whole after the calculation
        const QString& s = *static_cast<const QString*>(value.constData());
        item.value = QString(s.constData(), s.size());
    } else {
        item.value = value;
    }
    item.text = categoryText(item.value);
    const QString ownKey = PivotEngine::valueKey(item.value);   // shares the copy, not the row
    items.push_back(std::move(item));
    keys.push_back(ownKey);
    lookup.emplace_back();
    items[size_t(parent)].children.push_back(id);
    lookup[size_t(parent)].insert(ownKey, id);   // after the growth of the vector above
    return id;
}

// Gives the accumulators of one finest group, one per data field in a row, creating them at the
// first call. The pointer holds only until the next call, which may grow accs and move them.
PivotEngine::Acc* PivotEngine::Build::group(int rowLeaf, int columnLeaf)
{
    const quint64 key = cellKey(rowLeaf, columnLeaf);
    auto it = finest.constFind(key);
    if (it != finest.constEnd())
        return &accs[size_t(it.value())];
    const int first = int(accs.size());
    // Without data fields a group still takes one slot, the same minimum that finish() and
    // cellValue() count with.
    accs.resize(accs.size() + size_t(std::max(1, dataCount())));
    finest.insert(key, first);
    finestKeys.push_back(key);
    return &accs[size_t(first)];
}

// ====================================================================== fields

int PivotField::index() const
{
    const QList<PivotField*> all = m_engine->fields();
    return int(all.indexOf(const_cast<PivotField*>(this)));
}

// A caption alters no values, so listeners are notified without a new calculation.
void PivotField::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_engine->fieldChanged(this, false);
}

// Moves the field to the end of another area. The largest int sorts behind every real place, and
// normalizePlaces() then turns it into the next number: in an area with places 0, 1 and 2 the
// field gets 3. Renumbering the old area closes the gap it left.
void PivotField::setArea(PivotArea area)
{
    if (area == m_area)
        return;
    const PivotArea old = m_area;
    m_area = area;
    m_areaIndex = std::numeric_limits<int>::max();   // last
    m_engine->normalizePlaces(old);
    m_engine->normalizePlaces(area);
    m_engine->fieldChanged(this, true);
}

void PivotField::setAreaIndex(int index)
{
    if (index == m_areaIndex)
        return;
    // the others of the area keep their order around the new place
    QList<PivotField*> area = m_engine->allFieldsInArea(m_area);
    area.removeOne(this);
    // Clamped after the field is taken out, so the highest place is the last one. With A, B, C,
    // moving A to 9 gives B, C, A with places 0, 1, 2.
    index = std::clamp(index, 0, int(area.size()));
    area.insert(index, this);
    for (int i = 0; i < area.size(); ++i)
        area[i]->m_areaIndex = i;
    m_engine->fieldChanged(this, true);
}

// A hidden field keeps its area and its place, so showing it again puts it back among the same
// neighbours.
void PivotField::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_engine->fieldChanged(this, true);
}

void PivotField::setSortOrder(PivotSortOrder order)
{
    if (order == m_sort)
        return;
    m_sort = order;
    m_engine->fieldChanged(this, true);
}

void PivotField::toggleSortOrder()
{
    setSortOrder(m_sort == PivotSortOrder::Ascending ? PivotSortOrder::Descending : PivotSortOrder::Ascending);
}

// Until a summary is chosen, the answer depends on the source's type for the field and can change
// along with the source.
PivotSummary PivotField::summaryType() const
{
    if (m_summarySet)
        return m_summary;
    return isNumeric() ? PivotSummary::Sum : PivotSummary::Count;
}

void PivotField::setSummaryType(PivotSummary summary)
{
    // The flag is tested too, so that choosing the value m_summary already holds still turns an
    // implied summary into an explicit one.
    if (m_summarySet && summary == m_summary)
        return;
    m_summary = summary;
    m_summarySet = true;
    m_engine->fieldChanged(this, true);
}

// A field that the source lacks counts as not numeric, so its implied summary is Count.
bool PivotField::isNumeric() const
{
    const ado::FieldDef* def = m_engine->sourceFieldDef(m_fieldName);
    return def && isNumberType(def->type);
}

bool PivotField::isInSource() const { return m_engine->sourceFieldDef(m_fieldName) != nullptr; }

// Drops duplicates by key and keeps the order of first appearance. The comparison is between key
// sets, so the same values in another order cause no recalculation.
void PivotField::setExcludedValues(const QVariantList& values)
{
    QVariantList list;
    QSet<QString> keys;
    for (const QVariant& v : values) {
        const QString key = PivotEngine::valueKey(v);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        list.append(isNull(v) ? QVariant() : v);
    }
    if (keys == m_excludedKeys)
        return;
    m_excluded = list;
    m_excludedKeys = keys;
    m_engine->fieldChanged(this, true);
}

// The check for an empty set saves building a key for a field that filters nothing.
bool PivotField::isExcluded(const QVariant& value) const
{
    return !m_excludedKeys.isEmpty() && m_excludedKeys.contains(PivotEngine::valueKey(value));
}

void PivotField::setWidth(int width)
{
    width = std::max(0, width);
    if (width == m_width)
        return;
    m_width = width;
    m_engine->fieldChanged(this, false);
}

// ====================================================================== engine

PivotEngine::PivotEngine(QObject* parent)
    : QObject(parent), m_rows(std::make_unique<Axis>()), m_columns(std::make_unique<Axis>())
{
}

// Cut here, before the members are destroyed; the base class would disconnect only after that, and
// a source signal could reach an engine without its members.
PivotEngine::~PivotEngine()
{
    for (const QMetaObject::Connection& c : m_sourceConnections)
        disconnect(c);
}

const PivotEngine::Axis& PivotEngine::axisOf(PivotAxis axis) const
{
    return axis == PivotAxis::Rows ? *m_rows : *m_columns;
}

PivotEngine::Axis& PivotEngine::axisOf(PivotAxis axis)
{
    return axis == PivotAxis::Rows ? *m_rows : *m_columns;
}

// Replaces the connections to the former source. A null source ends at the cast, with the old
// connections gone and none made.
void PivotEngine::bindSignals(QObject* source)
{
    for (const QMetaObject::Connection& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_sourceFieldsKnown = false;
    auto* ds = qobject_cast<ado::DataSet*>(source);
    if (!ds)
        return;
    // an opening emits rowsReset (at once, or when the controls are enabled again)
    m_sourceConnections.push_back(connect(ds, &ado::DataSet::rowsReset, this, &PivotEngine::sourceReopened));
    // Only a client source is recalculated for a changed row, since a server source is computed
    // from the query's text.
    m_sourceConnections.push_back(connect(ds, &ado::DataSet::rowChanged, this, [this] {
        if (m_kind == SourceKind::Client)
            sourceReopened();
    }));
    m_sourceConnections.push_back(connect(ds, &ado::DataSet::closed, this, &PivotEngine::sourceClosed));
    // By the time destroyed is emitted the object is no longer a dataset, so the state is reset
    // here without calling it.
    m_sourceConnections.push_back(connect(ds, &QObject::destroyed, this, [this] {
        m_kind = SourceKind::None;
        m_sourceFields.clear();
        m_sourceFieldsKnown = false;
        clearResults();
        Q_EMIT dataChanged();
    }));
}

// Sets a source whose own rows are read and grouped in memory. A query given here is treated like
// any dataset, whereas setQuery() uses its SQL text and leaves the grouping to the server.
void PivotEngine::setDataSet(ado::DataSet* dataSet)
{
    m_dataSet = dataSet;
    m_kind = dataSet ? SourceKind::Client : SourceKind::None;
    bindSignals(dataSet);
    invalidate();
}

void PivotEngine::setQuery(ado::Query* query)
{
    m_dataSet = query;
    m_kind = query ? SourceKind::Server : SourceKind::None;
    bindSignals(query);
    invalidate();
}

ado::DataSet* PivotEngine::dataSet() const { return m_dataSet; }

ado::Query* PivotEngine::query() const
{
    return m_kind == SourceKind::Server ? qobject_cast<ado::Query*>(m_dataSet.data()) : nullptr;
}

QString PivotEngine::serverSourceText() const
{
    ado::Query* q = query();
    if (!q)
        return {};
    QString text = q->SQL().text().trimmed();
    // A text ending in a semicolon could not be nested in another statement. The loop handles
    // several of them with blanks between: "select 1 ; ;" becomes "select 1".
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

// The source's fields: a client source's while it is open; a query's as it was
// opened, or described (prepared, never run) when it is closed. Kept until the
// source signals a change or a recalculation starts.
void PivotEngine::refreshSourceFields() const
{
    // Marked as known before the attempt, so a failed description is not repeated at each field
    // lookup but waits for the next refresh.
    m_sourceFieldsKnown = true;
    if (m_kind == SourceKind::Client) {
        m_sourceFields = m_dataSet && m_dataSet->active() ? m_dataSet->fieldDefs() : std::vector<ado::FieldDef>{};
        return;
    }
    if (m_kind != SourceKind::Server || !m_dataSet) {
        m_sourceFields.clear();
        m_describedText.clear();
        return;
    }
    const QString text = serverSourceText();
    if (m_dataSet->active()) {
        m_sourceFields = m_dataSet->fieldDefs();
        m_describedText = text;
        return;
    }
    // The same text was described before, so its fields are kept and the server is not asked
    // again.
    if (!text.isEmpty() && text == m_describedText)
        return;
    m_sourceFields.clear();
    // Left empty when there is no connection or the description fails, so the next refresh tries
    // again.
    m_describedText.clear();
    ado::Query* q = query();
    if (text.isEmpty() || !q->connection() || !q->connection()->connected())
        return;
    try {
        m_sourceFields = q->describeFields();
        m_describedText = text;
    } catch (const std::exception&) {
        m_sourceFields.clear();
    }
}

QStringList PivotEngine::sourceFieldNames() const
{
    // The SQL text of a query can change without a signal reaching the engine, so a server source
    // is checked at each call; for a closed query with the same text that costs only a comparison.
    if (!m_sourceFieldsKnown || m_kind == SourceKind::Server)
        refreshSourceFields();
    QStringList names;
    for (const ado::FieldDef& f : m_sourceFields)
        names << f.name;
    return names;
}

// Looks only at the list as it stands, so callers refresh it first. Case is ignored, the first
// match wins, and -1 means the source has no such field.
int PivotEngine::sourceFieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_sourceFields.size(); ++i)
        if (m_sourceFields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The pointer refers into m_sourceFields and holds only until the next refresh of that list, so it
// is not to be kept.
const ado::FieldDef* PivotEngine::sourceFieldDef(const QString& name) const
{
    if (!m_sourceFieldsKnown)
        refreshSourceFields();
    const int i = sourceFieldIndex(name);
    return i >= 0 ? &m_sourceFields[size_t(i)] : nullptr;
}

PivotField* PivotEngine::createField(const QString& fieldName, const QString& caption)
{
    auto f = std::unique_ptr<PivotField>(new PivotField(this, fieldName, caption));
    PivotField* field = f.get();
    // Counted before the new field joins m_fields, so the count is the first free place behind the
    // existing filter fields.
    field->m_areaIndex = int(allFieldsInArea(PivotArea::Filter).size());
    m_fields.push_back(std::move(f));
    fieldChanged(field, true);
    return field;
}

void PivotEngine::deleteAllFields()
{
    if (m_fields.empty())
        return;
    m_fields.clear();
    invalidate();
    m_layoutDirty = true;
    if (!isUpdating())
        Q_EMIT layoutChanged();
}

void PivotEngine::deleteField(PivotField* field)
{
    auto it = std::find_if(m_fields.begin(), m_fields.end(), [field](const auto& f) { return f.get() == field; });
    if (it == m_fields.end())
        return;
    // Read before the erase, which destroys the field. A pointer that is not among the engine's
    // fields was turned away above.
    const PivotArea area = field->area();
    m_fields.erase(it);
    normalizePlaces(area);
    invalidate();
    m_layoutDirty = true;
    if (!isUpdating())
        Q_EMIT layoutChanged();
}

PivotField* PivotEngine::field(int index) const
{
    return index >= 0 && index < int(m_fields.size()) ? m_fields[size_t(index)].get() : nullptr;
}

QList<PivotField*> PivotEngine::fields() const
{
    QList<PivotField*> out;
    out.reserve(qsizetype(m_fields.size()));
    for (const auto& f : m_fields)
        out.append(f.get());
    return out;
}

PivotField* PivotEngine::fieldByName(const QString& fieldName) const
{
    for (const auto& f : m_fields)
        if (f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// Includes hidden fields, because they hold places too. Fields with equal places keep the order in
// which they were created.
QList<PivotField*> PivotEngine::allFieldsInArea(PivotArea area) const
{
    QList<PivotField*> out;
    for (const auto& f : m_fields)
        if (f->area() == area)
            out.append(f.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const PivotField* a, const PivotField* b) { return a->areaIndex() < b->areaIndex(); });
    return out;
}

// A position in this list can be lower than the field's areaIndex(), since hidden fields are left
// out here but counted there.
QList<PivotField*> PivotEngine::fieldsInArea(PivotArea area) const
{
    QList<PivotField*> out = allFieldsInArea(area);
    out.removeIf([](const PivotField* f) { return !f->visible(); });
    return out;
}

// Hidden fields and data fields do not filter, even when they have excluded values.
QList<PivotField*> PivotEngine::filteringFields() const
{
    QList<PivotField*> out;
    for (const auto& f : m_fields)
        if (f->visible() && f->area() != PivotArea::Data && f->isFiltered())
            out.append(f.get());
    return out;
}

// Sorted by caption for display, with the exact text deciding between captions that differ only in
// case.
QList<PivotField*> PivotEngine::hiddenFields() const
{
    QList<PivotField*> out;
    for (const auto& f : m_fields)
        if (!f->visible())
            out.append(f.get());
    std::stable_sort(out.begin(), out.end(), [](const PivotField* a, const PivotField* b) {
        const int c = collator().compare(a->caption(), b->caption());
        return c != 0 ? c < 0 : a->caption() < b->caption();
    });
    return out;
}

void PivotEngine::normalizePlaces(PivotArea area)
{
    const QList<PivotField*> list = allFieldsInArea(area);
    for (int i = 0; i < list.size(); ++i)
        list[i]->m_areaIndex = i;
}

// Puts a field at a visible place of an area and shows it. The members are written directly inside
// one update, so the move leads to a single layout signal and a single calculation.
void PivotEngine::moveField(PivotField* field, PivotArea area, int place)
{
    if (!field || field->engine() != this)
        return;
    beginUpdate();
    // the place counts the visible fields of the target area (the moved one left out)
    QList<PivotField*> all = allFieldsInArea(area);
    all.removeOne(field);
    QList<PivotField*> visible = all;
    visible.removeIf([](const PivotField* f) { return !f->visible(); });
    // With A, a hidden H and B in the area, place 1 means before B, which is position 2 of the
    // full list, giving A, H, field, B. A negative place or one past the visible fields appends at
    // the end.
    int at = int(all.size());
    if (place >= 0 && place < visible.size())
        at = int(all.indexOf(visible[place]));
    all.insert(at, field);
    const PivotArea old = field->m_area;
    field->m_area = area;
    field->m_visible = true;
    for (int i = 0; i < all.size(); ++i)
        all[i]->m_areaIndex = i;
    if (old != area)
        normalizePlaces(old);
    fieldChanged(field, true);
    endUpdate();
}

// Common end of the field setters. Inside an update it only sets flags for endUpdate(). Otherwise
// invalidate() has already emitted dataChanged() through the calculation, so the signal is sent
// here only when no calculation was needed.
void PivotEngine::fieldChanged(PivotField*, bool needsRecalculation)
{
    m_layoutDirty = true;
    if (needsRecalculation)
        invalidate();
    if (!isUpdating()) {
        m_layoutDirty = false;
        Q_EMIT layoutChanged();
        if (!needsRecalculation)
            Q_EMIT dataChanged();   // captions and widths are drawn from here too
    }
}

void PivotEngine::beginUpdate() { ++m_updateDepth; }

// Updates nest, and only the outermost call acts. A call without a matching beginUpdate() is
// ignored, so the depth never goes below zero.
void PivotEngine::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    if (m_layoutDirty) {
        m_layoutDirty = false;
        Q_EMIT layoutChanged();
    }
    if (m_dirty)
        recalculate();
}

// Inside an update the flag stays set, and endUpdate() calculates once for however many changes
// came in.
void PivotEngine::invalidate()
{
    m_dirty = true;
    if (!isUpdating())
        recalculate();
}

void PivotEngine::sourceReopened()
{
    m_sourceFieldsKnown = false;
    // The signal can also come from a source that is not open, which is then handled like a
    // closing.
    if (!(m_dataSet && m_dataSet->active())) {
        sourceClosed();
        return;
    }
    invalidate();
}

// A closed client source leaves the pivot empty at once, without a calculation; a
// closed query changes nothing (the server source reads its text, not its rows).
void PivotEngine::sourceClosed()
{
    m_sourceFieldsKnown = false;
    if (m_kind != SourceKind::Client)
        return;
    if (isUpdating()) {
        // The calculation at the end of the update finds the source closed and leaves the pivot
        // empty.
        m_dirty = true;
    } else if (m_hasData) {
        clearResults();
        Q_EMIT dataChanged();
    }
}

// Each axis is left with its root alone, so item(), lines() and columns() keep working on an empty
// pivot and show just the grand total.
void PivotEngine::clearResults()
{
    m_rows->clear();
    m_columns->clear();
    m_cellKeys = {};
    m_accs = std::vector<Acc>();
    m_dataFields.clear();
    m_hasData = false;
}

// Replaces all results. It returns false only when the calculation threw; without a usable source
// it succeeds with an empty pivot. dataChanged() is emitted in either case, after
// calculationFailed() if there was an error.
bool PivotEngine::recalculate()
{
    // Cleared at the start, so a failed calculation is not repeated until something changes again.
    m_dirty = false;
    ++m_calculations;
    m_lastError.clear();
    clearResults();
    refreshSourceFields();
    m_dataInfo.clear();

    Build build;
    build.rowFields = fieldsInArea(PivotArea::Row);
    build.columnFields = fieldsInArea(PivotArea::Column);
    build.dataFields = fieldsInArea(PivotArea::Data);
    build.filtered = filteringFields();
    // cellValue() numbers its data index by this list, taken at the start of the calculation, so
    // it stays in step with the accumulators.
    m_dataFields = build.dataFields;
    // Each field's summary and source facts are noted once, which spares cellValue() a search by
    // field name for every cell.
    for (const PivotField* f : build.dataFields)
        m_dataInfo.push_back({f->summaryType(), f->isInSource(), f->isNumeric()});

    bool ok = true;
    try {
        if (m_kind == SourceKind::Client && m_dataSet && m_dataSet->active()) {
            computeClient(build);
            m_hasData = true;
        } else if (m_kind == SourceKind::Server && m_dataSet && !serverSourceText().isEmpty()
                   && query()->connection() && query()->connection()->connected()) {
            computeServer(build);
            m_hasData = true;
        }
        if (m_hasData)
            finish(build);
    } catch (const std::exception& e) {
        // The error may have come from finish(), with part of the results already in place, so
        // everything is emptied. The data fields are put back so that columns() still lists one
        // column for each.
        clearResults();
        m_dataFields = build.dataFields;
        m_lastError = QString::fromUtf8(e.what());
        if (auto* ve = dynamic_cast<const views::Error*>(&e))
            m_lastError = ve->message();
        ok = false;
    }
    // the rows and groups of the calculation are freed; give their pages back
    malloc_trim(0);
    if (!ok)
        Q_EMIT calculationFailed(m_lastError);
    Q_EMIT dataChanged();
    return ok;
}

// Groups the rows of a client dataset into the finest groups.
void PivotEngine::computeClient(Build& build)
{
    // Column numbers are looked up once, before the loop over the rows. A field that the source
    // lacks has -1 and puts every row under one empty member.
    const ado::DataSet& ds = *m_dataSet;
    std::vector<int> rowCols;
    std::vector<int> colCols;
    std::vector<int> dataCols;
    struct FilterCol { int column; const PivotField* field; };
    std::vector<FilterCol> filterCols;
    for (PivotField* f : build.rowFields)
        rowCols.push_back(ds.fieldIndex(f->fieldName()));
    for (PivotField* f : build.columnFields)
        colCols.push_back(ds.fieldIndex(f->fieldName()));
    std::vector<bool> wantSum;
    std::vector<bool> wantRange;
    for (PivotField* f : build.dataFields) {
        dataCols.push_back(ds.fieldIndex(f->fieldName()));
        // Sums and ranges are gathered only where the summary uses them; the count is kept
        // regardless.
        wantSum.push_back(summaryWantsSum(f->summaryType()) && f->isNumeric());
        wantRange.push_back(summaryWantsRange(f->summaryType()));
    }
    for (PivotField* f : build.filtered)
        filterCols.push_back({ds.fieldIndex(f->fieldName()), f});

    const int nData = build.dataCount();
    ds.forEachRow([&](int row) {
        // Filters are applied before the row touches an axis, so members that occur only in
        // excluded rows do not appear.
        for (const FilterCol& fc : filterCols) {
            const QVariant v = fc.column >= 0 ? ds.value(row, fc.column) : QVariant();
            if (fc.field->isExcludedKey(valueKey(v)))
                return;
        }
        // Steps down one level per field: for 2024 and May, r goes from the root to the item 2024
        // and on to May beneath it. Without row fields it stays 0, and the rows all fall under the
        // grand total.
        int r = 0;
        for (int c : rowCols)
            r = build.rows.child(r, c >= 0 ? ds.value(row, c) : QVariant());
        int col = 0;
        for (int c : colCols)
            col = build.columns.child(col, c >= 0 ? ds.value(row, c) : QVariant());
        // Fetched again for each row, because a new group can move the accumulators.
        Acc* accs = build.group(r, col);
        for (int d = 0; d < nData; ++d)
            if (dataCols[size_t(d)] >= 0)
                accs[d].addValue(ds.value(row, dataCols[size_t(d)]), wantSum[size_t(d)], wantRange[size_t(d)]);
    });
}

// The query's side fills the same Build as computeClient(), so finish() treats both sources alike.
void PivotEngine::computeServer(Build& build) { PivotSql::aggregate(*this, build); }

// Rolls the finest groups up into every subtotal and grand total, sorts the members
// and takes over the results.
void PivotEngine::finish(Build& build)
{
    const int nData = std::max(1, build.dataCount());
    // Lists an item and everything above it up to the root, whose negative parent ends the loop.
    auto ancestors = [](const Axis& axis, int id) {
        std::vector<int> out;
        for (int i = id; i >= 0; i = axis.items[size_t(i)].parent)
            out.push_back(i);
        return out;
    };
    std::vector<std::vector<int>> rowAnc(build.rows.items.size());
    std::vector<std::vector<int>> colAnc(build.columns.items.size());
    QHash<quint64, int> cells;
    std::vector<Acc> accs;
    // Each finest group is merged into every pair of a row ancestor and a column ancestor. For May
    // under 2024 and the column Web these are three rows (May, 2024, root) times two columns (Web,
    // root), so six cells, the group's own among them. Every cell is thus built from finest groups
    // directly, and nothing is counted twice.
    for (quint64 key : build.finestKeys) {
        // The row item is in the upper 32 bits of the key and the column item in the lower 32.
        const int r = int(key >> 32);
        const int c = int(key & 0xffffffffu);
        // Many groups share a leaf, so its chain of ancestors is worked out once. An empty entry
        // means not done yet, as a real chain has at least the root.
        if (rowAnc[size_t(r)].empty())
            rowAnc[size_t(r)] = ancestors(build.rows, r);
        if (colAnc[size_t(c)].empty())
            colAnc[size_t(c)] = ancestors(build.columns, c);
        const Acc* from = &build.accs[size_t(build.finest.value(key))];
        for (int ra : rowAnc[size_t(r)])
            for (int ca : colAnc[size_t(c)]) {
                const quint64 k = cellKey(ra, ca);
                auto it = cells.constFind(k);
                int first;
                if (it == cells.constEnd()) {
                    first = int(accs.size());
                    accs.resize(accs.size() + size_t(nData));
                    cells.insert(k, first);
                } else {
                    first = it.value();
                }
                for (int d = 0; d < nData; ++d)
                    accs[size_t(first + d)].merge(from[d]);
            }
    }
    // Released as soon as the rollup is done, so the finest groups do not take up memory beside
    // the copies made below.
    build.finest.clear();
    build.accs = std::vector<Acc>();
    build.rows.lookup = {};
    build.columns.lookup = {};
    // Sorting reorders only the lists of children. Item ids stay as they are, so the keys of the
    // cells remain valid.
    sortAxis(build.rows, build.rowFields);
    sortAxis(build.columns, build.columnFields);
    *m_rows = std::move(build.rows);
    *m_columns = std::move(build.columns);
    // kept as sorted keys beside their accumulators, exactly sized: a million rows give
    // tens of thousands of cells
    std::vector<std::pair<quint64, int>> order;
    order.reserve(size_t(cells.size()));
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        order.emplace_back(it.key(), it.value());
    cells = {};
    // cellValue() finds a cell by binary search, which needs the keys in ascending order.
    std::sort(order.begin(), order.end());
    m_cellKeys.clear();
    m_cellKeys.reserve(order.size());
    m_accs.clear();
    m_accs.reserve(order.size() * size_t(nData));
    // Accumulators follow the order of the keys, nData for each, so the position of a key gives
    // the position of its values.
    for (const auto& [key, first] : order) {
        m_cellKeys.push_back(key);
        for (int d = 0; d < nData; ++d)
            m_accs.push_back(std::move(accs[size_t(first + d)]));
    }
    // Comes after the axes are moved in, because it works on m_rows and m_columns.
    applyCollapsed(PivotAxis::Rows);
    applyCollapsed(PivotAxis::Columns);
}

void PivotEngine::sortAxis(Axis& axis, const QList<PivotField*>& fields)
{
    for (PivotItem& item : axis.items) {
        // Nothing to sort, which also spares leaves the lookup of a field.
        if (item.children.size() < 2)
            continue;
        const PivotField* f = fields.value(item.level);   // the children's field
        const bool descending = f && f->sortOrder() == PivotSortOrder::Descending;
        std::stable_sort(item.children.begin(), item.children.end(), [&](int a, int b) {
            const QVariant& va = axis.items[size_t(a)].value;
            const QVariant& vb = axis.items[size_t(b)].value;
            // Descending swaps the arguments instead of negating the result, so equal members
            // still compare as equal. Nulls then come last.
            return descending ? valueLess(vb, va) : valueLess(va, vb);
        });
    }
}

// ---------------------------------------------------------------- results

const PivotItem& PivotEngine::item(PivotAxis axis, int id) const
{
    const Axis& a = axisOf(axis);
    // An unknown id, perhaps one kept from an earlier calculation, yields the root instead of
    // reading outside the vector.
    if (id < 0 || id >= int(a.items.size()))
        return a.items.front();
    return a.items[size_t(id)];
}

int PivotEngine::itemCount(PivotAxis axis) const { return int(axisOf(axis).items.size()); }

QList<PivotField*> PivotEngine::axisFields(PivotAxis axis) const
{
    return fieldsInArea(axis == PivotAxis::Rows ? PivotArea::Row : PivotArea::Column);
}

PivotField* PivotEngine::levelField(PivotAxis axis, int level) const
{
    // Level 1 is the first field of the axis. The root's level and levels beyond the last field
    // give null.
    return level >= 1 ? axisFields(axis).value(level - 1) : nullptr;
}

QVariant PivotEngine::cellValue(int rowItem, int columnItem, int dataIndex) const
{
    if (dataIndex < 0 || dataIndex >= m_dataFields.size())
        return {};
    const quint64 key = cellKey(rowItem, columnItem);
    const auto it = std::lower_bound(m_cellKeys.begin(), m_cellKeys.end(), key);
    // Cells without any source row are not stored, so a missing key means an empty cell.
    if (it == m_cellKeys.end() || *it != key)
        return {};
    // With two data fields the cell at position 3 starts at 6, and data index 1 reads accumulator
    // 7.
    const size_t first = size_t(it - m_cellKeys.begin()) * size_t(std::max<qsizetype>(1, m_dataFields.size()));
    const DataInfo& info = m_dataInfo[size_t(dataIndex)];
    if (!info.inSource)
        return {};   // a field the source does not have shows no values
    const Acc& acc = m_accs[first + size_t(dataIndex)];
    switch (info.summary) {
    case PivotSummary::Count:
        // A cell whose rows hold only nulls shows 0 here, while Sum and Average are empty for it.
        return QVariant::fromValue(acc.count);
    case PivotSummary::Sum:
        if (acc.count == 0 || !info.numeric)
            return {};
        return acc.sum.toVariant();
    case PivotSummary::Average:
        if (acc.count == 0 || !info.numeric)
            return {};
        // The scale is at least 2, so whole numbers get a fractional average: 10 over 4 values is
        // divided with scale 2, giving 2.50.
        return acc.sum.divided(ado::Decimal(acc.count), std::max(acc.sum.scale(), 2)).toVariant();
    case PivotSummary::Min:
        return acc.min();
    case PivotSummary::Max:
        return acc.max();
    }
    return {};
}

QString PivotEngine::cellText(int rowItem, int columnItem, int dataIndex) const
{
    const QVariant v = cellValue(rowItem, columnItem, dataIndex);
    if (isNull(v))
        return {};
    // Whole numbers of this type, counts among them, are written as plain digits and bypass
    // categoryText().
    if (v.metaType().id() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    return categoryText(v);
}

// Lists the member values from the first level down to the item. The root and an id out of range
// both give an empty list, which a drill-down reads as no restriction on this axis.
QVariantList PivotEngine::itemPath(PivotAxis axis, int id) const
{
    const Axis& a = axisOf(axis);
    QVariantList path;
    for (int i = id; i > 0 && i < int(a.items.size()); i = a.items[size_t(i)].parent)
        path.prepend(a.items[size_t(i)].value);
    return path;
}

// An item without children is never an expanded parent. The root counts as expanded whatever its
// flag says, since it cannot be collapsed.
bool PivotEngine::isExpandedParent(PivotAxis axis, int id, bool allExpanded) const
{
    const PivotItem& it = item(axis, id);
    return !it.children.empty() && (allExpanded || it.expanded || it.isRoot());
}

// A parent's line comes before those of its children, so row subtotals stand above their details.
void PivotEngine::addLines(std::vector<PivotLine>& out, int id, bool allExpanded) const
{
    out.push_back({id});
    if (isExpandedParent(PivotAxis::Rows, id, allExpanded))
        for (int c : m_rows->items[size_t(id)].children)
            addLines(out, c, allExpanded);
}

std::vector<PivotLine> PivotEngine::lines(bool allExpanded) const
{
    std::vector<PivotLine> out;
    // Starts from the root's children because the root's own line is the grand total, added last.
    // An empty pivot therefore has that one line.
    for (int c : m_rows->items.front().children)
        addLines(out, c, allExpanded);
    out.push_back({0});
    return out;
}

// Here the children come before their total, the reverse of the rows: Q1 and Q2 under 2024 give
// Q1, Q2, 2024 and then the grand total, each repeated for every data field.
void PivotEngine::addColumns(std::vector<PivotColumn>& out, int id, bool totalsForSingle, bool allExpanded) const
{
    const PivotItem& it = m_columns->items[size_t(id)];
    const int nData = int(m_dataFields.size());
    auto add = [&](int item) {
        // Without data fields an item still gets one column; its index -1 makes cellValue() return
        // an empty value.
        if (nData == 0)
            out.push_back({item, -1});
        for (int d = 0; d < nData; ++d)
            out.push_back({item, d});
    };
    if (isExpandedParent(PivotAxis::Columns, id, allExpanded)) {
        for (int c : it.children)
            addColumns(out, c, totalsForSingle, allExpanded);
        // The total of a parent with one child would repeat that child's figures, so it is left
        // out unless asked for. The root's total is kept even then.
        if (it.isRoot() || it.children.size() > 1 || totalsForSingle)
            add(id);
    } else {
        add(id);
    }
}

std::vector<PivotColumn> PivotEngine::columns(bool totalsForSingleValues, bool allExpanded) const
{
    std::vector<PivotColumn> out;
    addColumns(out, 0, totalsForSingleValues, allExpanded);
    return out;
}

// ---------------------------------------------------------------- expanding

QString PivotEngine::pathKey(PivotAxis axis, int id) const
{
    // Names an item by the keys along its path, each with a separator in front. Ids are handed out
    // anew by each calculation, whereas this name stays the same, so collapsed items can be found
    // again.
    const Axis& a = axisOf(axis);
    QString key;
    for (int i = id; i > 0; i = a.items[size_t(i)].parent) {
        key.prepend(a.keys[size_t(i)]);
        key.prepend(QChar(0x1f));
    }
    return key;
}

// Carries the collapsed state over to freshly built items. Only collapsed paths are remembered,
// and they stay remembered while a member is absent, so one that returns after a filter is lifted
// is still collapsed.
void PivotEngine::applyCollapsed(PivotAxis axis)
{
    const int a = axis == PivotAxis::Rows ? 0 : 1;
    QStringList names;
    for (const PivotField* f : axisFields(axis))
        names << f->fieldName();
    // Paths recorded for other fields, or for the same ones in another order, no longer name the
    // same items and are dropped.
    if (names != m_collapsedFor[a]) {
        m_collapsedFor[a] = names;
        m_collapsed[a].clear();
    }
    Axis& ax = axisOf(axis);
    if (m_collapsed[a].isEmpty())
        return;
    for (int i = 1; i < int(ax.items.size()); ++i)
        ax.items[size_t(i)].expanded = !m_collapsed[a].contains(pathKey(axis, i));
}

void PivotEngine::setExpanded(PivotAxis axis, int id, bool expanded)
{
    Axis& ax = axisOf(axis);
    // The root, unknown ids and items already in the wanted state are passed over without a
    // signal.
    if (id <= 0 || id >= int(ax.items.size()) || ax.items[size_t(id)].expanded == expanded)
        return;
    ax.items[size_t(id)].expanded = expanded;
    const int a = axis == PivotAxis::Rows ? 0 : 1;
    if (expanded)
        m_collapsed[a].remove(pathKey(axis, id));
    else
        m_collapsed[a].insert(pathKey(axis, id));
    // No values change, so this has a signal of its own and needs no calculation.
    Q_EMIT expansionChanged();
}

// Level 0 stands for all levels, level 1 for the items of the first field. The signal goes out
// once at the end, even if no item changed.
void PivotEngine::expandAll(PivotAxis axis, int level)
{
    Axis& ax = axisOf(axis);
    const int a = axis == PivotAxis::Rows ? 0 : 1;
    for (int i = 1; i < int(ax.items.size()); ++i) {
        PivotItem& it = ax.items[size_t(i)];
        if (level == 0 || it.level == level) {
            it.expanded = true;
            m_collapsed[a].remove(pathKey(axis, i));
        }
    }
    Q_EMIT expansionChanged();
}

void PivotEngine::collapseAll(PivotAxis axis, int level)
{
    Axis& ax = axisOf(axis);
    const int a = axis == PivotAxis::Rows ? 0 : 1;
    // Items of the last field have no children to hide, so they are neither marked nor remembered
    // as collapsed.
    const int deepest = int(axisFields(axis).size());
    for (int i = 1; i < int(ax.items.size()); ++i) {
        PivotItem& it = ax.items[size_t(i)];
        if ((level == 0 || it.level == level) && it.level < deepest) {
            it.expanded = false;
            m_collapsed[a].insert(pathKey(axis, i));
        }
    }
    Q_EMIT expansionChanged();
}

// ---------------------------------------------------------------- values of a field

QVariantList PivotEngine::fieldValues(const PivotField* field)
{
    QVariantList out;
    if (!field)
        return out;
    refreshSourceFields();
    const int column = sourceFieldIndex(field->fieldName());
    try {
        if (m_kind == SourceKind::Client && m_dataSet && m_dataSet->active()) {
            QSet<QString> seen;
            const ado::DataSet& ds = *m_dataSet;
            ds.forEachRow([&](int row) {
                const QVariant v = column >= 0 ? ds.value(row, column) : QVariant();
                // Values are told apart by the same key as the members of an axis, and the first
                // value found stands for its key.
                const QString key = valueKey(v);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    out.append(v);
                }
            });
        } else if (m_kind == SourceKind::Server && column >= 0 && m_hasData) {
            out = PivotSql::distinctValues(*this, m_sourceFields[size_t(column)].name);
        } else if (m_hasData) {
            out.append(QVariant());   // a field the source lacks has one empty member
        }
    } catch (const std::exception& e) {
        // A failure gives an empty list and leaves its message in m_lastError; no signal is sent
        // and the results of the pivot stay as they are.
        m_lastError = QString::fromUtf8(e.what());
        out.clear();
    }
    std::stable_sort(out.begin(), out.end(), valueLess);
    return out;
}

} // namespace views
