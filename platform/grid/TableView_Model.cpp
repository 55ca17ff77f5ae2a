// Table views: the model of the rows as the view shows them (the order of sorting,
// filter and grouping over the dataset, the group rows, the rows of a list read on
// demand) and the texts and pictures of raw values in its cells.
#include "TableView.h"
#include "TableView_p.h"
#include "ado/Decimal.h"

#include <QDateTime>
#include <algorithm>

namespace grid {

namespace detail {

QString plainText(const QVariant& v)
{
    if (isNull(v))
        return {};
    const int id = v.metaType().id();
    if (id == qMetaTypeId<ado::Decimal>())
        return v.value<ado::Decimal>().toString();
    switch (id) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        // Shown in local time, and the midnight test below also uses the local time. A value that
        // falls on local midnight shows as a bare date.
        const QDateTime dt = v.toDateTime().toLocalTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    case QMetaType::Double: case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

int compareRaw(const QVariant& a, const QVariant& b)
{
    const bool na = isNull(a);
    const bool nb = isNull(b);
    // Nulls sort before values and equal each other, so they lead an ascending sort, end a
    // descending one, and form one group.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    // One text side makes the whole comparison textual and blind to case: the number 10 comes
    // before the text "9", and "abc" equals "ABC", which also puts them in one group.
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const int dec = qMetaTypeId<ado::Decimal>();
    if (ta == dec || tb == dec) {
        // If either side cannot become a Decimal, the comparison falls through to the general one
        // below.
        if (ado::Decimal::canConvert(a) && ado::Decimal::canConvert(b)) {
            const ado::Decimal x = ado::Decimal::fromVariant(a);
            const ado::Decimal y = ado::Decimal::fromVariant(b);
            return x < y ? -1 : (x == y ? 0 : 1);
        }
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Values QVariant cannot order are compared by their shown text, so the sort still gets a
    // definite answer.
    return plainText(a).compare(plainText(b), Qt::CaseInsensitive);
}

QString formatValue(const QVariant& raw, const EditorProperties& e)
{
    // A matching lookup text wins over the editor kind, so even a check box column shows it; a
    // value without a match goes on to the switch.
    if (!e.lookupItems.isEmpty() && !isNull(raw))
        if (const auto text = views::lookupText(e.lookupItems, raw))
            return *text;
    switch (e.kind) {
    case EditorKind::CheckBox:
    case EditorKind::Image:
    case EditorKind::Color:
        return {};
    case EditorKind::HyperLink: {
        const QString text = plainText(raw);
        return text.isEmpty() ? e.emptyText : text;
    }
    case EditorKind::DateTime:
    case EditorKind::Date:
    case EditorKind::Time: {
        if (isNull(raw))
            return {};
        QString format = e.displayFormat;
        if (format.isEmpty())
            format = e.kind == EditorKind::DateTime ? QStringLiteral("dd.MM.yyyy HH:mm")
                   : e.kind == EditorKind::Date     ? QStringLiteral("dd.MM.yyyy")
                                                    : QStringLiteral("HH:mm");
        const int id = raw.metaType().id();
        if (id == QMetaType::QTime)
            return raw.toTime().toString(format);
        if (id == QMetaType::QDate)
            return raw.toDate().toString(format);
        if (id == QMetaType::QDateTime)
            return raw.toDateTime().toLocalTime().toString(format);
        // Dates kept as text are read as ISO; what does not parse is shown as it stands instead of
        // vanishing.
        const QDateTime dt = QDateTime::fromString(raw.toString(), Qt::ISODate);
        return dt.isValid() ? dt.toString(format) : raw.toString();
    }
    case EditorKind::Memo: {
        return plainText(raw);
    }
    default:
        return plainText(raw);
    }
}

QPixmap pixmapOf(const QVariant& raw)
{
    if (isNull(raw))
        return {};
    QPixmap pm;
    // Bytes that are no readable picture leave pm null, the same result as for a null value.
    if (raw.metaType().id() == QMetaType::QByteArray)
        pm.loadFromData(raw.toByteArray());
    else if (raw.canConvert<QPixmap>())
        pm = raw.value<QPixmap>();
    return pm;
}

void followDataSource(QObject* view, QPointer<ado::DataSource>& current, ado::DataSource* source,
                      const std::function<void(ado::DataSet*)>& bind)
{
    if (current)
        QObject::disconnect(current, nullptr, view, nullptr);
    current = source;
    if (source)
        QObject::connect(source, &ado::DataSource::dataSetChanged, view, bind);
    // Called at once, since no signal comes for the dataset the source already has; without a
    // source it receives null.
    bind(source ? source->dataSet() : nullptr);
}

// ====================================================================== ViewModel

ado::DataSet* ViewModel::ds() const
{
    ado::DataSet* d = m_view->d->ds();
    // An inactive dataset counts as none, so callers test one pointer for both cases.
    return d && d->active() ? d : nullptr;
}

int ViewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // m_entries holds group rows and visible data rows together. A value of 0 or more is a
    // position in m_order; a negative value e stands for group -e - 1.
    if (m_grouped)
        return int(m_entries.size());
    return m_identity ? m_shown : int(m_order.size());
}

int ViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fieldIdx.size());
}

void ViewModel::refreshFieldIndexes()
{
    const QList<Column*>& cols = m_view->d->columns;
    ado::DataSet* d = ds();
    // Columns without a field, or without an active dataset, get -1, which rawValue() and flags()
    // treat as nothing to read or edit.
    for (int i = 0; i < int(m_fieldIdx.size()) && i < cols.size(); ++i)
        m_fieldIdx[size_t(i)] = d && !cols[i]->fieldName().isEmpty() ? d->fieldIndex(cols[i]->fieldName()) : -1;
}

QVariant ViewModel::rawValue(int record, int column) const
{
    ado::DataSet* d = ds();
    const int fi = fieldIndexOf(column);
    if (!d || fi < 0 || record < 0)
        return {};
    // the row being edited shows the typed values
    if (record == d->recNo() && d->state() == ado::DataSetState::Edit) {
        try {
            return d->field(fi).value();
        } catch (const std::exception&) {
            return {};
        }
    }
    return d->value(record, fi);
}

// exact: a list read on demand in the dataset's order is counted here (when asked)
int ViewModel::dataRowCount() const
{
    if (m_grouped)
        return int(m_dataRowEntry.size());
    if (lazyIdentity())
        return ds()->recordCount();
    return m_identity ? m_total : int(m_order.size());
}

bool ViewModel::lazyIdentity() const
{
    ado::DataSet* d = ds();
    return m_identity && d && d->isLazy();
}

// whether the data row exists; a lazy list reads the page holding it, never counts
bool ViewModel::hasDataRow(int row) const
{
    if (row < 0)
        return false;
    if (lazyIdentity())
        return ds()->hasRecord(row);
    return row < dataRowCount();
}

// rows of a lazy list to announce when `wanted` are asked for: fewer only at its end
// (a missing row means the dataset has reached its end, so its count is at hand)
int ViewModel::lazyRowsUpTo(int wanted) const
{
    ado::DataSet* d = ds();
    return d ? d->recordCountUpTo(wanted) : 0;
}

int ViewModel::recordOfDataRow(int row) const
{
    if (!hasDataRow(row))
        return -1;
    // Three steps: the data row gives its entry, the entry a position in m_order, and that the
    // record.
    if (m_grouped)
        return m_order[size_t(m_entries[size_t(m_dataRowEntry[size_t(row)])])];
    return m_identity ? row : m_order[size_t(row)];
}

int ViewModel::dataRowOfRecord(int record) const
{
    if (record < 0)
        return -1;
    if (m_identity)
        return hasDataRow(record) ? record : -1;
    // m_positionOf covers the records known at the last rebuild; later numbers have no row yet.
    if (record >= int(m_positionOf.size()))
        return -1;
    const int pos = m_positionOf[size_t(record)];
    if (pos < 0)
        return -1;
    // Gives -1 for a record inside a collapsed group, although it is part of m_order.
    return m_grouped ? m_orderDataRow[size_t(pos)] : pos;
}

int ViewModel::modelRowOfDataRow(int row)
{
    if (!hasDataRow(row))
        return -1;
    if (m_grouped)
        return m_dataRowEntry[size_t(row)];
    if (m_identity && row >= m_shown) {
        // Rounded up to whole blocks of 500: row 499 asks for 500 rows, row 500 for 1000 and row
        // 730 also for 1000.
        const int wanted = (row / 500 + 1) * 500;
        const int upTo = lazyIdentity() ? lazyRowsUpTo(wanted) : std::min(m_total, wanted);
        // Row numbers here are inclusive, hence upTo - 1. The insertion must be announced before
        // m_shown grows, as rowCount() reads it.
        beginInsertRows({}, m_shown, upTo - 1);
        m_shown = upTo;
        endInsertRows();
    }
    return row;
}

int ViewModel::dataRowOfModelRow(int modelRow) const
{
    if (modelRow < 0 || modelRow >= rowCount())
        return -1;
    if (!m_grouped)
        return modelRow;
    const int e = m_entries[size_t(modelRow)];
    // Group rows give -1; the data row number of the others comes from their position in m_order.
    return e < 0 ? -1 : m_orderDataRow[size_t(e)];
}

int ViewModel::recordOfModelRow(int modelRow) const
{
    if (modelRow < 0 || modelRow >= rowCount())
        return -1;
    if (m_grouped) {
        const int e = m_entries[size_t(modelRow)];
        return e < 0 ? -1 : m_order[size_t(e)];
    }
    return m_identity ? modelRow : m_order[size_t(modelRow)];
}

const ViewModel::GroupRow* ViewModel::groupRowAt(int modelRow) const
{
    if (!m_grouped || modelRow < 0 || modelRow >= int(m_entries.size()))
        return nullptr;
    const int e = m_entries[size_t(modelRow)];
    // Entry -1 is group 0 and -3 is group 2. The pointer leads into m_groups and holds until the
    // next rebuild().
    return e < 0 ? &m_groups[size_t(-e - 1)] : nullptr;
}

void ViewModel::forEachRecord(const std::function<void(int record)>& visit) const
{
    if (m_identity) {
        ado::DataSet* d = ds();
        // On a lazy list only the announced rows are visited, so that a visit does not read the
        // whole result. Otherwise it covers all records that pass the filter, including those in
        // collapsed groups.
        const int n = d && d->isLazy() ? m_shown : m_total;
        for (int r = 0; r < n; ++r)
            visit(r);
        return;
    }
    for (int r : m_order)
        visit(r);
}

void ViewModel::forEachGroupRecord(const GroupRow& g, const std::function<void(int record)>& visit) const
{
    // The records of a group lie side by side in m_order because grouping columns are the first
    // sort keys; a start and a count are enough to describe them.
    for (int pos = g.firstOrder; pos < g.firstOrder + g.count && pos < int(m_order.size()); ++pos)
        visit(m_order[size_t(pos)]);
}

// Grouping a list read on demand (or sorting it where the server does not) walks all
// its rows once through the dataset's row source: pages are read and dropped again, so
// memory holds only the display order and the sort keys, never the whole result. Such
// a list is never filtered (the view offers no filter on it). A list without order,
// filter or grouping keeps the dataset's own order and reads only the pages it shows.
void ViewModel::rebuild()
{
    // Everything up to endResetModel() may leave the arrays out of step with each other, so each
    // path out of this function must end the reset. m_collapsed is left alone, which is how groups
    // stay collapsed across rebuilds.
    beginResetModel();
    refreshFieldIndexes();
    m_order.clear();
    m_positionOf.clear();
    m_entries.clear();
    m_groups.clear();
    m_view->d->groupSummaries.clear();
    m_dataRowEntry.clear();
    m_orderDataRow.clear();
    m_pixmaps.clear();
    ado::DataSet* d = ds();
    TableViewPrivate* p = m_view->d.get();
    const QList<Column*>& group = p->grouped;
    // Grouping columns come first, or a group's records would be scattered. A column that is both
    // grouped and sorted is used once, in its grouping place.
    QList<Column*> keys = group;
    for (Column* c : p->sorted)
        if (!keys.contains(c))
            keys << c;
    const bool filtered = p->filtering();
    if (p->serverOrdered())
        keys.clear();   // the server gave the rows in the sort's order
    m_grouped = !group.isEmpty() && d;
    // Identity means that row and record numbers are the same; m_order and m_positionOf then stay
    // empty and cost no memory.
    m_identity = !d || (keys.isEmpty() && !filtered);
    if (m_identity) {
        // a list read on demand shows its first rows without being counted: a
        // screenful (the view asks for more while its rows do not fill it)
        if (d && d->isLazy()) {
            m_total = 0;
            m_shown = lazyRowsUpTo(ado::kFirstLazyRows);
        } else {
            m_total = m_shown = d ? d->recordCount() : 0;
        }
        endResetModel();
        return;
    }
    // ordering or filtering walks every row anyway
    const int n = d->recordCount();
    // The full count also sizes the arrays indexed by record number.
    m_total = n;
    m_shown = 0;
    // filter
    const std::function<bool(int)> accepts = filtered ? p->filterPredicate() : std::function<bool(int)>();
    m_order.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        if (accepts && !accepts(r))
            continue;
        m_order.push_back(r);
    }
    // sort: grouping columns first, then the sort columns; keys read once per record
    if (!keys.isEmpty()) {
        // Indexed by key, then by record number rather than position, so the comparison can look
        // up a and b directly while the sort moves them about. Records outside the filter keep an
        // empty slot that is not compared.
        std::vector<std::vector<QVariant>> values(size_t(keys.size()));
        std::vector<int> dir(size_t(keys.size()));
        for (int k = 0; k < keys.size(); ++k) {
            const int fi = d->fieldIndex(keys[k]->fieldName());
            dir[size_t(k)] = keys[k]->sortOrder() == SortOrder::Descending ? -1 : 1;
            std::vector<QVariant>& col = values[size_t(k)];
            col.resize(size_t(n));
            // A key without a field leaves equal values everywhere and so does not affect the
            // order.
            if (fi < 0)
                continue;
            for (int r : m_order)
                col[size_t(r)] = d->value(r, fi);
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (size_t k = 0; k < values.size(); ++k) {
                const int c = compareRaw(values[k][size_t(a)], values[k][size_t(b)]);
                // The first key that differs decides. Descending, 3 against 5 gives c = -1, times
                // -1 is 1, so 3 does not go before 5. Nulls end up last in that direction.
                if (c != 0)
                    return c * dir[k] < 0;
            }
            // Ties are left to the stable sort, which keeps them in the dataset's order.
            return false;
        });
        // Must follow the sort, since groups are found by comparing neighbours in m_order.
        if (m_grouped)
            buildEntries();
    }
    // Records the filter dropped keep -1.
    m_positionOf.assign(size_t(n), -1);
    for (size_t pos = 0; pos < m_order.size(); ++pos)
        m_positionOf[size_t(m_order[pos])] = int(pos);
    endResetModel();
}

void ViewModel::buildEntries()
{
    ado::DataSet* d = ds();
    const QList<Column*>& group = m_view->d->grouped;
    std::vector<int> fis;
    for (Column* c : group)
        fis.push_back(d->fieldIndex(c->fieldName()));
    // Worked example with one grouping column, values A, A, B and A collapsed: the entries become
    // -1, -2, 2; m_orderDataRow is -1, -1, 0 and m_dataRowEntry is 2. Group A still counts two
    // records.
    m_orderDataRow.assign(m_order.size(), -1);
    std::vector<QVariant> current(fis.size());
    std::vector<int> open(fis.size(), -1);   // group index open at each level
    std::vector<QString> path(fis.size());
    int collapsedLevel = -1;                  // rows below this level are hidden
    for (size_t pos = 0; pos < m_order.size(); ++pos) {
        const int r = m_order[pos];
        size_t level = 0;
        // the first level whose value differs starts new groups from there down
        for (; level < fis.size(); ++level) {
            const QVariant v = fis[level] >= 0 ? d->value(r, fis[level]) : QVariant();
            // Compared with the values that opened the groups. A change at an upper level also
            // restarts the levels below it, even if their own values are the same. When no level
            // differs, the record joins the open groups.
            if (open[level] < 0 || compareRaw(v, current[level]) != 0)
                break;
        }
        for (size_t l = level; l < fis.size(); ++l) {
            const QVariant v = fis[l] >= 0 ? d->value(r, fis[l]) : QVariant();
            current[l] = v;
            // The path holds the texts of the upper levels too, so equal values under different
            // parents collapse separately.
            path[l] = (l > 0 ? path[l - 1] + QChar(0x1f) : QString()) + plainText(v);
            // A new group at or above the collapsed level ends the hiding; a deeper one is still
            // inside the collapsed parent.
            if (collapsedLevel >= 0 && int(l) > collapsedLevel)
                ;  // hidden inside a collapsed parent
            else
                collapsedLevel = -1;
            const bool expanded = !m_collapsed.value(path[l], false);
            // Hidden groups are recorded as well, without an entry, so their counts stay right and
            // setAllExpanded() can reach them.
            m_groups.push_back({int(l), v, 0, int(pos), expanded});
            open[l] = int(m_groups.size()) - 1;
            if (collapsedLevel < 0) {
                // Taken after the push, so the size is the new group's index plus one; this keeps
                // group 0 distinct from order position 0.
                m_entries.push_back(-int(m_groups.size()));
                if (!expanded)
                    collapsedLevel = int(l);
            }
        }
        // Counted at each level, so a parent's count covers its subgroups, and counted even for
        // hidden records.
        for (size_t l = 0; l < fis.size(); ++l)
            ++m_groups[size_t(open[l])].count;
        if (collapsedLevel < 0) {
            // Both numbers are taken before the pushes that follow, as each is the index the new
            // element is about to get.
            m_orderDataRow[pos] = int(m_dataRowEntry.size());
            m_dataRowEntry.push_back(int(m_entries.size()));
            m_entries.push_back(int(pos));
        }
    }
}

void ViewModel::toggleGroup(int modelRow)
{
    const GroupRow* g = groupRowAt(modelRow);
    if (!g)
        return;
    // The map holds "collapsed", so storing the present "expanded" flips the state. It has to be
    // done before rebuild(), which clears the group g points to.
    m_collapsed[groupPath(*g)] = g->expanded;
    rebuild();
}

// the group's path: values of its level and the levels above at its first row
QString ViewModel::groupPath(const GroupRow& g) const
{
    ado::DataSet* d = ds();
    const int r = m_order[size_t(g.firstOrder)];
    QString path;
    for (int l = 0; l <= g.level; ++l) {
        const int fi = d->fieldIndex(m_view->d->grouped[l]->fieldName());
        // Separator and texts must stay the same as in buildEntries(), which looks the collapsed
        // state up under this key.
        path = (l > 0 ? path + QChar(0x1f) : QString()) + plainText(fi >= 0 ? d->value(r, fi) : QVariant());
    }
    return path;
}

void ViewModel::setAllExpanded(bool on)
{
    // A path missing from the map counts as expanded, so an empty map opens everything. The paths
    // are collected before rebuild() because they are read from the old groups and order.
    m_collapsed.clear();
    if (!on)
        for (const GroupRow& g : m_groups)
            m_collapsed[groupPath(g)] = true;
    rebuild();
}

QVariant ViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int record = recordOfModelRow(index.row());
    // Group rows carry no cell data; the table paints them itself.
    if (record < 0)
        return {};
    const int column = index.column();
    Column* c = m_view->d->columns.value(column);
    if (!c)
        return {};
    const EditorProperties& e = c->editor();
    switch (role) {
    case Qt::DisplayRole: {
        if (e.kind == EditorKind::Image)
            return {};
        QString text = formatValue(rawValue(record, column), e);
        // Runs after formatting, so the handler receives the finished text and may replace it.
        if (c->OnGetDisplayText)
            c->OnGetDisplayText(c, record, text);
        return text;
    }
    case Qt::EditRole:
    case ado::RawValueRole:
        return rawValue(record, column);
    case ado::FieldNameRole:
        return c->fieldName();
    case Qt::CheckStateRole:
        if (e.kind != EditorKind::CheckBox)
            return {};
        return isChecked(rawValue(record, column)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c->alignment());
    case Qt::ForegroundRole:
        if (e.kind != EditorKind::HyperLink)
            return {};
        return isNull(rawValue(record, column)) ? QColor(Qt::gray) : e.linkColor;
    case Qt::FontRole:
        if (e.kind == EditorKind::HyperLink && !isNull(rawValue(record, column))) {
            QFont f = m_view->font();
            f.setUnderline(true);
            return f;
        }
        return {};
    case Qt::DecorationRole: {
        if (e.kind != EditorKind::Image)
            return {};
        // Record and column share one key: record 3, column 2 gives 3 * 65536 + 2 = 196610.
        // dataRowChanged() builds the same key to drop a row's pictures, so the two must change
        // together.
        const qint64 key = (qint64(record) << 16) | column;
        if (QPixmap* cached = m_pixmaps.object(key))
            return *cached;
        const QPixmap pm = pixmapOf(rawValue(record, column));
        // A null picture is stored too, so bytes that cannot be decoded are not tried again at
        // each paint. The local copy is returned, because the cache owns the inserted one and may
        // drop it.
        m_pixmaps.insert(key, new QPixmap(pm));
        return pm;
    }
    case Qt::ToolTipRole:
        if (e.kind == EditorKind::Memo)
            return formatValue(rawValue(record, column), e);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows are enabled but not selectable, so they can still become current and take the
    // keys that open and close them.
    if (recordOfModelRow(index.row()) < 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Column* c = m_view->d->columns.value(index.column());
    ado::DataSet* d = ds();
    const int fi = fieldIndexOf(index.column());
    // In a read-only dataset, columns without a table behind them stay editable, because setData()
    // keeps their values in the client.
    const bool editable = c && d && fi >= 0 && m_view->d->editing && !c->readOnly() && !c->editor().readOnly
                          && (!d->readOnly() || d->fieldDefs()[size_t(fi)].tableOid == 0);
    if (editable) {
        // A check box is checkable instead of editable, so no editor opens over it; the table's
        // handling of the space bar relies on this flag.
        if (c->editor().kind == EditorKind::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int record = recordOfModelRow(index.row());
    ado::DataSet* d = ds();
    const int fi = fieldIndexOf(index.column());
    // This also turns away group rows and invalid indexes, both of which have no record.
    if (record < 0 || !d || fi < 0)
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        v = value.toInt() == Qt::Checked;
        // a yes/no text column holds 'True' or 'False'
        if (d->fieldDefs()[size_t(fi)].type == QMetaType::QString)
            v = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    } else if (role != Qt::EditRole)
        return false;
    // a colour is stored as the column holds colours: "#RRGGBB" text or an integer
    if (v.metaType().id() == QMetaType::QColor)
        v = colorToValue(v.value<QColor>(), d->fieldDefs()[size_t(fi)].type == QMetaType::QString);
    // computed columns (no table behind them) live in the client only
    Column* c = m_view->column(index.column());
    if (d->fieldDefs()[size_t(fi)].tableOid == 0) {
        // Neither moves the dataset nor starts an edit, and OnEditValuePosting is not asked.
        d->setClientValue(record, fi, v);
        if (m_view->OnEditValueChanged)
            m_view->OnEditValueChanged(m_view, c);
        return true;
    }
    try {
        // edit() works on the dataset's current record, so the dataset must stand on this row
        // first. The move may throw, and is then reported like a failed post.
        if (d->recNo() != record)
            d->setRecNo(record);
        d->edit();
        d->field(fi).setValue(v);
        // the page may store the change its own way, ask first, or leave it pending
        bool post = true;
        if (m_view->OnEditValuePosting)
            m_view->OnEditValuePosting(m_view, c, post);
        // The state is looked at again because the handler may have posted or cancelled the edit
        // itself; a second post() would then have nothing to write.
        if (post && (d->state() == ado::DataSetState::Edit || d->state() == ado::DataSetState::Insert))
            d->post();
    } catch (const std::exception& e) {
        // the row stays in edit with what was typed: the user may correct it or cancel
        m_view->d->reportEditError(QString::fromUtf8(e.what()));
        // rawValue() goes on showing the typed text as long as the dataset remains in edit on this
        // record.
        return false;
    }
    // Also sent when the handler left the change pending, so it does not prove that the row was
    // written.
    if (m_view->OnEditValueChanged)
        m_view->OnEditValueChanged(m_view, c);
    return true;
}

QVariant ViewModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    // value() gives null for a section out of range, which ends in an empty header.
    Column* c = m_view->d->columns.value(section);
    if (!c)
        return {};
    if (role == Qt::DisplayRole)
        return c->headerText();
    if (role == Qt::ToolTipRole && !c->hint().isEmpty())
        return c->hint();
    if (role == ado::FieldNameRole)
        return c->fieldName();
    return {};
}

// a lazy list: more rows known than announced, or its end not reached yet
bool ViewModel::canFetchMore(const QModelIndex& parent) const
{
    // Sorted, filtered and grouped lists have all their rows from rebuild(), so they have nothing
    // to fetch.
    if (parent.isValid() || !m_identity)
        return false;
    if (lazyIdentity()) {
        ado::DataSet* d = ds();
        return m_shown < d->knownRecordCount() || !d->recordCountKnown();
    }
    return m_shown < m_total;
}

void ViewModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // From 40 shown rows the target is 500, from 500 it is 1000.
    const int wanted = (m_shown / 500 + 1) * 500;
    const int upTo = lazyIdentity() ? lazyRowsUpTo(wanted)   // reads the rest of a page, or the next one
                                    : std::min(m_total, wanted);
    // Happens when the end of a lazy list turns out to lie exactly at the last shown row; an empty
    // range must not be announced as an insertion.
    if (upTo <= m_shown)
        return;
    beginInsertRows({}, m_shown, upTo - 1);
    m_shown = upTo;
    endInsertRows();
    // forEachRecord() covers just the shown rows of a lazy list, so totals formed in the client
    // are out of date once more rows appear.
    if (!m_view->d->serverSummaries())
        m_view->d->invalidateSummaries();
}

void ViewModel::columnDataChanged(int column)
{
    // Drops the pictures of the other columns as well; they are simply decoded again when next
    // painted.
    m_pixmaps.clear();
    // An empty model has no last row to name in the signal.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void ViewModel::dataRowChanged(int record)
{
    const int row = dataRowOfRecord(record);
    // Records that are filtered out or inside a collapsed group have no row to refresh.
    if (row < 0)
        return;
    const int modelRow = m_grouped ? m_dataRowEntry[size_t(row)] : row;
    // In a lazy list the record may exist beyond the rows announced so far, and views must not
    // hear of a row they do not know.
    if (modelRow >= rowCount())
        return;
    // The pictures go before the signal, otherwise the repaint it causes would find the old ones
    // in the cache.
    for (int c = 0; c < columnCount(); ++c)
        m_pixmaps.remove((qint64(record) << 16) | c);
    Q_EMIT dataChanged(index(modelRow, 0), index(modelRow, std::max(0, columnCount() - 1)));
}

} // namespace detail

} // namespace grid
