#include "TableView.h"
#include "Editors.h"
#include "TableView_p.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "views/filter/FilterBox.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace grid {

using detail::ViewModel;

namespace {

QString trGrid(const char* text) { return QCoreApplication::translate("grid", text); }

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

// ====================================================================== helpers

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
        const QDateTime dt = v.toDateTime().toLocalTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

int compareRaw(const QVariant& a, const QVariant& b)
{
    const bool na = isNull(a);
    const bool nb = isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const int dec = qMetaTypeId<ado::Decimal>();
    if (ta == dec || tb == dec) {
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
    return plainText(a).compare(plainText(b), Qt::CaseInsensitive);
}

QString formatValue(const QVariant& raw, const EditorProperties& e)
{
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
    if (raw.metaType().id() == QMetaType::QByteArray)
        pm.loadFromData(raw.toByteArray());
    else if (raw.canConvert<QPixmap>())
        pm = raw.value<QPixmap>();
    return pm;
}

void markEditor(QObject* editor, QObject* owner)
{
    if (editor)
        editor->setProperty(ownerProperty(), QVariant::fromValue(owner));
}

QObject* findOwner(QObject* editor)
{
    for (QObject* o = editor; o; o = o->parent()) {
        const QVariant v = o->property(ownerProperty());
        if (v.isValid())
            if (QObject* owner = v.value<QObject*>())
                return owner;
    }
    return nullptr;
}

void followDataSource(QObject* view, QPointer<ado::DataSource>& current, ado::DataSource* source,
                      const std::function<void(ado::DataSet*)>& bind)
{
    if (current)
        QObject::disconnect(current, nullptr, view, nullptr);
    current = source;
    if (source)
        QObject::connect(source, &ado::DataSource::dataSetChanged, view, bind);
    bind(source ? source->dataSet() : nullptr);
}

QObject* ownerOfType(QObject* editor, const QMetaObject& type)
{
    for (QObject* o = editor; o; o = o->parent())
        if (QObject* view = type.cast(o))
            return view;
    return type.cast(findOwner(editor));
}

// ====================================================================== ViewModel

ado::DataSet* ViewModel::ds() const
{
    ado::DataSet* d = m_view->d->ds();
    return d && d->active() ? d : nullptr;
}

int ViewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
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
    if (record >= int(m_positionOf.size()))
        return -1;
    const int pos = m_positionOf[size_t(record)];
    if (pos < 0)
        return -1;
    return m_grouped ? m_orderDataRow[size_t(pos)] : pos;
}

int ViewModel::modelRowOfDataRow(int row)
{
    if (!hasDataRow(row))
        return -1;
    if (m_grouped)
        return m_dataRowEntry[size_t(row)];
    if (m_identity && row >= m_shown) {
        const int wanted = (row / 500 + 1) * 500;
        const int upTo = lazyIdentity() ? lazyRowsUpTo(wanted) : std::min(m_total, wanted);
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
    return e < 0 ? &m_groups[size_t(-e - 1)] : nullptr;
}

void ViewModel::forEachRecord(const std::function<void(int record)>& visit) const
{
    if (m_identity) {
        ado::DataSet* d = ds();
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
    QList<Column*> keys = group;
    for (Column* c : p->sorted)
        if (!keys.contains(c))
            keys << c;
    const bool filtered = p->filtering();
    if (p->serverOrdered())
        keys.clear();   // the server gave the rows in the sort's order
    m_grouped = !group.isEmpty() && d;
    m_identity = !d || (keys.isEmpty() && !filtered);
    if (m_identity) {
        // a list read on demand shows its first page without being counted
        if (d && d->isLazy()) {
            m_total = 0;
            m_shown = lazyRowsUpTo(500);
        } else {
            m_total = m_shown = d ? d->recordCount() : 0;
        }
        endResetModel();
        return;
    }
    // ordering or filtering walks every row anyway
    const int n = d->recordCount();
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
        std::vector<std::vector<QVariant>> values(size_t(keys.size()));
        std::vector<int> dir(size_t(keys.size()));
        for (int k = 0; k < keys.size(); ++k) {
            const int fi = d->fieldIndex(keys[k]->fieldName());
            dir[size_t(k)] = keys[k]->sortOrder() == SortOrder::Descending ? -1 : 1;
            std::vector<QVariant>& col = values[size_t(k)];
            col.resize(size_t(n));
            if (fi < 0)
                continue;
            for (int r : m_order)
                col[size_t(r)] = d->value(r, fi);
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (size_t k = 0; k < values.size(); ++k) {
                const int c = compareRaw(values[k][size_t(a)], values[k][size_t(b)]);
                if (c != 0)
                    return c * dir[k] < 0;
            }
            return false;
        });
        if (m_grouped)
            buildEntries();
    }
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
            if (open[level] < 0 || compareRaw(v, current[level]) != 0)
                break;
        }
        for (size_t l = level; l < fis.size(); ++l) {
            const QVariant v = fis[l] >= 0 ? d->value(r, fis[l]) : QVariant();
            current[l] = v;
            path[l] = (l > 0 ? path[l - 1] + QChar(0x1f) : QString()) + plainText(v);
            if (collapsedLevel >= 0 && int(l) > collapsedLevel)
                ;  // hidden inside a collapsed parent
            else
                collapsedLevel = -1;
            const bool expanded = !m_collapsed.value(path[l], false);
            m_groups.push_back({int(l), v, 0, int(pos), expanded});
            open[l] = int(m_groups.size()) - 1;
            if (collapsedLevel < 0) {
                m_entries.push_back(-int(m_groups.size()));
                if (!expanded)
                    collapsedLevel = int(l);
            }
        }
        for (size_t l = 0; l < fis.size(); ++l)
            ++m_groups[size_t(open[l])].count;
        if (collapsedLevel < 0) {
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
        path = (l > 0 ? path + QChar(0x1f) : QString()) + plainText(fi >= 0 ? d->value(r, fi) : QVariant());
    }
    return path;
}

void ViewModel::setAllExpanded(bool on)
{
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
        const qint64 key = (qint64(record) << 16) | column;
        if (QPixmap* cached = m_pixmaps.object(key))
            return *cached;
        const QPixmap pm = pixmapOf(rawValue(record, column));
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
    if (recordOfModelRow(index.row()) < 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Column* c = m_view->d->columns.value(index.column());
    ado::DataSet* d = ds();
    const int fi = fieldIndexOf(index.column());
    const bool editable = c && d && fi >= 0 && m_view->d->editing && !c->readOnly() && !c->editor().readOnly
                          && (!d->readOnly() || d->fieldDefs()[size_t(fi)].tableOid == 0);
    if (editable) {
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
        d->setClientValue(record, fi, v);
        if (m_view->OnEditValueChanged)
            m_view->OnEditValueChanged(m_view, c);
        return true;
    }
    try {
        if (d->recNo() != record)
            d->setRecNo(record);
        d->edit();
        d->field(fi).setValue(v);
        // the page may store the change its own way, ask first, or leave it pending
        bool post = true;
        if (m_view->OnEditValuePosting)
            m_view->OnEditValuePosting(m_view, c, post);
        if (post && (d->state() == ado::DataSetState::Edit || d->state() == ado::DataSetState::Insert))
            d->post();
    } catch (const std::exception& e) {
        // the row stays in edit with what was typed: the user may correct it or cancel
        m_view->d->reportEditError(QString::fromUtf8(e.what()));
        return false;
    }
    if (m_view->OnEditValueChanged)
        m_view->OnEditValueChanged(m_view, c);
    return true;
}

std::function<void(TableView*, const QString&)>& editErrorHandler()
{
    static std::function<void(TableView*, const QString&)> handler;
    return handler;
}

void TableViewPrivate::reportEditError(const QString& message)
{
    model->editError = message;
    Q_EMIT q->editError(message);
    // told once the cell's editor has closed, outside the model's update
    if (ownEditErrorHandler)
        QTimer::singleShot(0, q, [view = QPointer<TableView>(q), message] {
            if (view && view->d->ownEditErrorHandler)
                view->d->ownEditErrorHandler(message);
        });
    else if (editErrorHandler())
        QTimer::singleShot(0, q, [view = QPointer<TableView>(q), message] {
            if (view && editErrorHandler())
                editErrorHandler()(view, message);
        });
}

QVariant ViewModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    Column* c = m_view->d->columns.value(section);
    if (!c)
        return {};
    if (role == Qt::DisplayRole)
        return c->headerText();
    if (role == ado::FieldNameRole)
        return c->fieldName();
    return {};
}

// a lazy list: more rows known than announced, or its end not reached yet
bool ViewModel::canFetchMore(const QModelIndex& parent) const
{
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
    const int upTo = lazyIdentity() ? lazyRowsUpTo(m_shown + 500)   // reads the next page
                                    : std::min(m_total, m_shown + 500);
    if (upTo <= m_shown)
        return;
    beginInsertRows({}, m_shown, upTo - 1);
    m_shown = upTo;
    endInsertRows();
    if (!m_view->d->serverSummaries())
        m_view->d->invalidateSummaries();
}

void ViewModel::columnDataChanged(int column)
{
    m_pixmaps.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void ViewModel::dataRowChanged(int record)
{
    const int row = dataRowOfRecord(record);
    if (row < 0)
        return;
    const int modelRow = m_grouped ? m_dataRowEntry[size_t(row)] : row;
    if (modelRow >= rowCount())
        return;
    for (int c = 0; c < columnCount(); ++c)
        m_pixmaps.remove((qint64(record) << 16) | c);
    Q_EMIT dataChanged(index(modelRow, 0), index(modelRow, std::max(0, columnCount() - 1)));
}

// ====================================================================== BandHeader

BandHeader::BandHeader(TableView* view) : QHeaderView(Qt::Horizontal), m_view(view)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSortIndicatorShown(true);
    setSortIndicator(-1, Qt::AscendingOrder);
    setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int BandHeader::bandHeight() const
{
    auto* banded = qobject_cast<BandedTableView*>(m_view);
    if (!banded || banded->bandCount() == 0 || !banded->bandHeadersVisible())
        return 0;
    return fontMetrics().height() + 10;
}

QSize BandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(std::max(s.height(), fontMetrics().height() + 10) + bandHeight() + filterRowHeight());
    return s;
}

void BandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QRect r = rect;
    r.setTop(rect.top() + bandHeight());
    r.setBottom(rect.bottom() - filterRowHeight());
    QHeaderView::paintSection(painter, r, logicalIndex);
}

void BandHeader::paintEvent(QPaintEvent* e)
{
    QHeaderView::paintEvent(e);
    QPainter p(viewport());
    if (filterRowHeight() > 0) {
        // the filter row's editor follows its column (resized, moved, scrolled)
        if (m_filterEditor && m_filterColumn)
            m_filterEditor->setGeometry(filterCellRect(m_filterColumn->index()));
        paintFilterRow(p);
    }
    auto* banded = qobject_cast<BandedTableView*>(m_view);
    const int bh = bandHeight();
    if (!banded || bh == 0)
        return;
    // runs of neighbouring visible sections that belong to the same band
    struct Run { int band; int left; int right; };
    QList<Run> runs;
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        Column* c = m_view->column(logical);
        const int band = c ? c->band() : -1;
        const int left = sectionViewportPosition(logical);
        const int right = left + sectionSize(logical);
        if (!runs.isEmpty() && runs.last().band == band && band >= 0)
            runs.last().right = right;
        else
            runs.append({band, left, right});
    }
    for (const Run& run : runs) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(run.left, 0, run.right - run.left, bh);
        opt.section = 0;
        opt.position = QStyleOptionHeader::Middle;
        opt.textAlignment = Qt::AlignCenter;
        opt.text = run.band >= 0 && banded->bandVisible(run.band) ? banded->bandCaption(run.band) : QString();
        opt.sortIndicator = QStyleOptionHeader::None;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

void BandHeader::mousePressEvent(QMouseEvent* e)
{
    if (e->position().y() < bandHeight())
        return;   // bands are captions only
    if (inFilterRow(e->position().toPoint())) {
        // a click into the filter row opens its editor on that column
        if (e->button() == Qt::LeftButton)
            if (Column* c = m_view->column(logicalIndexAt(e->position().toPoint())))
                openFilterEditor(c);
        m_pressed = -1;
        return;
    }
    m_pressed = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint()) : -1;
    m_orderAtPress.clear();
    for (int v = 0; v < count(); ++v)
        m_orderAtPress << logicalIndex(v);
    QHeaderView::mousePressEvent(e);
}

// a header dropped on the group-by panel groups by its column; the columns keep
// their places
void BandHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (inFilterRow(e->position().toPoint()) && m_pressed < 0)
        return;
    QLabel* panel = m_view->d->groupPanel;
    const QPoint global = e->globalPosition().toPoint();
    const bool onPanel = m_pressed >= 0 && e->button() == Qt::LeftButton && panel->isVisible()
                         && panel->rect().contains(panel->mapFromGlobal(global));
    const int pressed = m_pressed;
    m_pressed = -1;
    QHeaderView::mouseReleaseEvent(e);
    if (!onPanel)
        return;
    m_view->d->headerSync = true;
    for (int v = 0; v < m_orderAtPress.size() && v < count(); ++v) {
        const int from = visualIndex(m_orderAtPress[v]);
        if (from != v)
            moveSection(from, v);
    }
    m_view->d->headerSync = false;
    if (Column* c = m_view->column(pressed))
        m_view->groupBy(c);
}

// ====================================================================== InnerTable

InnerTable::InnerTable(TableView* view) : QTableView(view), m_view(view)
{
    m_adjust.setSingleShot(true);
    m_adjust.setInterval(0);
    QObject::connect(&m_adjust, &QTimer::timeout, [this] { adjustRowHeights(); });
}

void InnerTable::scheduleAdjust()
{
    if (m_view->d->autoHeight)
        m_adjust.start();
}

// rows on screen take the height of their content; rows elsewhere keep the default
// height, so that long lists stay cheap
void InnerTable::adjustRowHeights()
{
    if (!m_view->d->autoHeight || !model())
        return;
    const int base = verticalHeader()->defaultSectionSize();
    int row = rowAt(0);
    if (row < 0)
        return;
    int y = rowViewportPosition(row);
    const int rows = model()->rowCount();
    while (row < rows && y < viewport()->height()) {
        const int h = std::max(base, sizeHintForRow(row));
        if (rowHeight(row) != h)
            verticalHeader()->resizeSection(row, h);
        y += h;
        ++row;
    }
}

void InnerTable::keyPressEvent(QKeyEvent* e)
{
    Q_EMIT m_view->keyPressed(e->key());
    if (e->key() == Qt::Key_Space && state() != EditingState) {
        // the space bar belongs to the view's handlers (marks); a check box that may
        // be edited toggles through its delegate
        const QModelIndex idx = currentIndex();
        if (!idx.isValid() || !(model()->flags(idx) & Qt::ItemIsUserCheckable))
            return;
    }
    const QModelIndex idx = currentIndex();
    if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Plus
         || e->key() == Qt::Key_Minus) && idx.isValid()) {
        if (const ViewModel::GroupRow* g = m_view->d->model->groupRowAt(idx.row())) {
            const bool expand = e->key() == Qt::Key_Right || e->key() == Qt::Key_Plus;
            if (g->expanded != expand)
                m_view->d->model->toggleGroup(idx.row());
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void InnerTable::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && m_view->d->model->groupRowAt(idx.row()) && e->button() == Qt::LeftButton) {
        setCurrentIndex(idx);
        m_view->d->model->toggleGroup(idx.row());
        return;
    }
    QTableView::mousePressEvent(e);
}

void InnerTable::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_view->OnCellDblClick && e->button() == Qt::LeftButton) {
        const QModelIndex idx = indexAt(e->position().toPoint());
        const int record = idx.isValid() ? m_view->d->model->recordOfModelRow(idx.row()) : -1;
        if (record >= 0) {
            bool handled = false;
            m_view->OnCellDblClick(m_view, record, m_view->column(idx.column()), handled);
            if (handled) {
                e->accept();
                return;
            }
        }
    }
    QTableView::mouseDoubleClickEvent(e);
}

void InnerTable::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    m_view->paintEmptyText(viewport());
    ViewModel* m = m_view->d->model;
    if (!m || m_view->d->grouped.isEmpty())
        return;
    // group rows span the whole width
    QPainter p(viewport());
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height());
    if (last < 0)
        last = m->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const ViewModel::GroupRow* g = m->groupRowAt(row);
        if (!g)
            continue;
        const QRect r(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        p.fillRect(r, palette().alternateBase());
        const bool current = currentIndex().row() == row;
        if (current)
            p.fillRect(r, palette().highlight());
        p.setPen(palette().mid().color());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        const int indent = 18 * g->level + 4;
        // expand button
        const QRect box(r.left() + indent, r.center().y() - 5, 10, 10);
        p.setPen(current ? palette().highlightedText().color() : palette().text().color());
        p.drawRect(box);
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        if (!g->expanded)
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.drawText(r.adjusted(indent + 16, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_view->d->groupRowText(row));
    }
}

void InnerTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    TableViewPrivate* d = m_view->d.get();
    if (current.row() != previous.row() && current.isValid()) {
        const int record = d->model->recordOfModelRow(current.row());
        if (!d->syncing && record >= 0 && d->ds() && d->ds()->active() && d->ds()->recNo() != record) {
            d->syncing = true;
            try {
                d->ds()->setRecNo(record);
            } catch (const std::exception& e) {
                // the pending edit could not be written (or an event refused the move):
                // the dataset stays where it was, the view follows it back, and the user
                // is told why
                d->reportEditError(QString::fromUtf8(e.what()));
                QTimer::singleShot(0, m_view, [d] { d->syncCurrentFromDataSet(); });
            }
            d->syncing = false;
        }
        Q_EMIT m_view->focusedRecordChanged(record);
    }
    if (current.row() != previous.row() && d->grouped.size() > 0)
        viewport()->update();
}

void InnerTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && m_view->d->footerBar)
        m_view->d->footerBar->update();
    if (dy != 0)
        scheduleAdjust();
}

void InnerTable::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    scheduleAdjust();
}

// ====================================================================== FooterBar

FooterBar::FooterBar(TableView* view) : QWidget(view), m_view(view)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize FooterBar::sizeHint() const { return QSize(100, fontMetrics().height() + 10); }

void FooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TableViewPrivate* d = m_view->d.get();
    const int x0 = d->table->frameWidth() + (d->table->verticalHeader()->isVisible() ? d->table->verticalHeader()->width() : 0);
    p.setPen(palette().mid().color());
    p.drawLine(0, 0, width(), 0);
    for (int v = 0; v < d->header->count(); ++v) {
        const int logical = d->header->logicalIndex(v);
        if (d->header->isSectionHidden(logical))
            continue;
        const QRect cell(x0 + d->header->sectionViewportPosition(logical), 2, d->header->sectionSize(logical), height() - 4);
        if (cell.right() < 0 || cell.left() > width())
            continue;
        Column* c = m_view->column(logical);
        if (!c || c->footerSummary() == SummaryKind::None)
            continue;
        p.setPen(palette().mid().color());
        p.drawRect(cell.adjusted(1, 0, -2, -1));
        p.setPen(palette().buttonText().color());
        Qt::Alignment align = c->alignment() & Qt::AlignHorizontal_Mask;
        if (c->footerSummary() != SummaryKind::Min && c->footerSummary() != SummaryKind::Max)
            align = Qt::AlignRight;
        if (d->summaryPending(c))
            continue;   // painted once computed
        p.drawText(cell.adjusted(4, 0, -5, 0), int(align | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(m_view->footerText(c), Qt::ElideRight, cell.width() - 9));
    }
}

// ====================================================================== TableViewPrivate

int TableViewPrivate::defaultRowHeight() const
{
    return q->fontMetrics().height() + 8;
}

void TableViewPrivate::bindDataSet(ado::DataSet* ds)
{
    for (const QMetaObject::Connection& c : dsConnections)
        QObject::disconnect(c);
    dsConnections.clear();
    dataSet = ds;
    if (ds) {
        dsConnections << QObject::connect(ds, &ado::DataSet::rowsReset, q, [this] { onRowsReset(); });
        dsConnections << QObject::connect(ds, &ado::DataSet::rowChanged, q, [this](int row) {
            if (updating > 0) {
                pendingRebuild = true;
                return;
            }
            model->dataRowChanged(row);
            invalidateSummaries();
        });
        dsConnections << QObject::connect(ds, &ado::DataSet::currentRowChanged, q, [this](int row) { onCurrentRowChanged(row); });
        dsConnections << QObject::connect(ds, &ado::DataSet::stateChanged, q, [this] {
            if (table)
                table->viewport()->update();
        });
        // a dataset that goes away leaves an empty view
        dsConnections << QObject::connect(ds, &QObject::destroyed, q, [this] {
            dataSet = nullptr;
            rebuildRows();
        });
    }
    onRowsReset();
}

void TableViewPrivate::onRowsReset()
{
    updateFilterControls();
    if (updating > 0) {
        pendingRebuild = true;
        return;
    }
    rebuildRows();
}

QList<ado::ServerSortTerm> TableViewPrivate::wantedServerOrder() const
{
    QList<ado::ServerSortTerm> terms;
    if (!grouped.isEmpty() || filtering())
        return terms;
    for (Column* c : sorted)
        terms.append({c->fieldName(), c->sortOrder() == SortOrder::Descending});
    return terms;
}

bool TableViewPrivate::serverOrdered() const
{
    auto* query = qobject_cast<ado::Query*>(ds());
    if (!query || !query->active() || !query->fetchOnDemand())
        return false;
    const QList<ado::ServerSortTerm> wanted = wantedServerOrder();
    return !wanted.isEmpty() && query->serverOrder() == wanted;
}

bool TableViewPrivate::applyServerOrder()
{
    auto* query = qobject_cast<ado::Query*>(ds());
    if (!query || !query->active() || !query->fetchOnDemand())
        return false;
    const QList<ado::ServerSortTerm> wanted = wantedServerOrder();
    if (wanted == query->serverOrder())
        return false;
    // a sort the server cannot give (a name shared by two columns): the view sorts,
    // on the dataset's own order
    return query->setServerOrder(wanted) || (!query->serverOrder().isEmpty() && query->setServerOrder({}));
}

void TableViewPrivate::rebuildRows()
{
    if (applyServerOrder())
        return;   // the dataset's new rows rebuilt the view
    pendingRebuild = false;
    syncing = true;
    model->rebuild();
    syncing = false;
    invalidateSummaries();
    syncCurrentFromDataSet();
    table->scheduleAdjust();
}

void TableViewPrivate::onCurrentRowChanged(int record)
{
    Q_UNUSED(record);
    if (updating > 0) {
        pendingCurrent = true;
        return;
    }
    syncCurrentFromDataSet();
}

void TableViewPrivate::syncCurrentFromDataSet()
{
    pendingCurrent = false;
    if (syncing)
        return;
    ado::DataSet* d = ds();
    const int record = d && d->active() ? d->recNo() : -1;
    const int row = model->dataRowOfRecord(record);
    syncing = true;
    if (row < 0) {
        table->selectionModel()->clearCurrentIndex();
    } else {
        const QModelIndex idx = cellInRow(model->modelRowOfDataRow(row));
        if (idx.isValid() && table->currentIndex() != idx) {
            table->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            table->scrollTo(idx);
        }
    }
    syncing = false;
}

// the cell of a model row in the current column (the first one when there is none)
QModelIndex TableViewPrivate::cellInRow(int modelRow) const
{
    const int column = std::max(0, table->currentIndex().column());
    return model->index(modelRow, std::min(column, std::max(0, model->columnCount() - 1)));
}

void TableViewPrivate::applyColumnToHeader(Column* c)
{
    const int section = columns.indexOf(c);
    if (section < 0)
        return;
    headerSync = true;
    header->setSectionHidden(section, !c->visible());
    header->setSectionResizeMode(section, c->sizingAllowed() ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (!autoWidth || !c->sizingAllowed())
        header->resizeSection(section, c->width());
    headerSync = false;
}

void TableViewPrivate::fitColumns()
{
    if (!autoWidth || fitting)
        return;
    const int available = table->viewport()->width();
    if (available <= 0)
        return;
    // the columns that may not be sized keep their widths; the others share the rest
    int total = 0;
    int fixed = 0;
    QList<int> visible;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i]->visible())
            continue;
        if (!columns[i]->sizingAllowed()) {
            fixed += columns[i]->width();
            continue;
        }
        visible << i;
        total += std::max(1, columns[i]->width());
    }
    fitting = true;
    headerSync = true;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i]->visible() && !columns[i]->sizingAllowed())
            header->resizeSection(i, columns[i]->width());
    const int shared = std::max(0, available - fixed);
    int used = 0;
    for (int k = 0; k < visible.size(); ++k) {
        const int i = visible[k];
        int w = k + 1 == visible.size() ? shared - used
                                        : int(qint64(std::max(1, columns[i]->width())) * shared / total);
        w = std::max(w, 16);
        header->resizeSection(i, w);
        used += w;
    }
    headerSync = false;
    fitting = false;
}

void TableViewPrivate::updateGroupPanel()
{
    groupPanel->setVisible(groupByBox);
    if (grouped.isEmpty()) {
        groupPanel->setText(TableView::groupByBoxText());
        groupPanel->setEnabled(false);
    } else {
        QStringList names;
        for (Column* c : grouped)
            names << QStringLiteral("[ %1 ]").arg(c->headerText());
        groupPanel->setText(names.join(QStringLiteral("  \u2192  ")));
        groupPanel->setEnabled(true);
    }
}

void TableViewPrivate::updateFooter()
{
    bool any = false;
    for (Column* c : columns)
        any = any || c->footerSummary() != SummaryKind::None;
    footerBar->setVisible(footer || any);
    footerBar->update();
}

void TableViewPrivate::invalidateSummaries()
{
    summaries.clear();
    groupSummaries.clear();
    if (footerBar && updating == 0)
        footerBar->update();
}

// One summary of a column's values over the records a walk visits: nulls are skipped,
// decimals are exact.
static QVariant aggregate(SummaryKind kind, const std::function<void(const std::function<void(int)>&)>& walk,
                          const std::function<QVariant(int record)>& valueOf)
{
    ado::Decimal sum;
    bool anyNumber = false;
    int count = 0;
    QVariant best;
    walk([&](int record) {
        const QVariant v = valueOf(record);
        if (isNull(v))
            return;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) {
            if (ado::Decimal::canConvert(v)) {
                sum += ado::Decimal::fromVariant(v);
                anyNumber = true;
            }
        } else if (kind == SummaryKind::Min || kind == SummaryKind::Max) {
            const int cmp = isNull(best) ? 0 : compareRaw(v, best);
            if (isNull(best) || (kind == SummaryKind::Min ? cmp < 0 : cmp > 0))
                best = v;
        }
    });
    switch (kind) {
    case SummaryKind::Sum: return sum.toVariant();
    case SummaryKind::Count: return count;
    case SummaryKind::Min:
    case SummaryKind::Max: return best;
    case SummaryKind::Average:
        if (count == 0 || !anyNumber)
            return {};
        return sum.divided(ado::Decimal(count), std::max(sum.scale(), 2)).toVariant();
    default: return {};
    }
}

// a summary's value as the footer and the group rows show it, in the column's pattern
static QString summaryText(Column* c, SummaryKind kind, const QString& format, const QVariant& v)
{
    QString text = kind == SummaryKind::Min || kind == SummaryKind::Max ? formatValue(v, c->editor()) : plainText(v);
    if (c->OnGetSummaryText)
        c->OnGetSummaryText(c, v, text);
    return format.isEmpty() ? text : format.arg(text);
}

// Summaries cover the rows the view shows (filtered; all groups, expanded or not),
// with exact decimals. A query read on demand without a client-side order or filter
// is summed by the server (see serverSummary); another lazy source sums the rows
// fetched so far: the view never reads a whole server result for a footer.
QVariant TableViewPrivate::computeSummary(Column* c) const
{
    const SummaryKind kind = c->footerSummary();
    const int column = columns.indexOf(c);
    if (kind == SummaryKind::None || column < 0 || model->fieldIndexOf(column) < 0)
        return {};
    if (serverSummaries()) {
        try {
            return serverSummary(model->fieldIndexOf(column), kind);
        } catch (const std::exception& e) {
            qWarning("grid: footer summary: %s", e.what());
        }
    }
    return aggregate(
        kind, [this](const std::function<void(int)>& visit) { model->forEachRecord(visit); },
        [this, column](int record) { return model->rawValue(record, column); });
}

// The text of a group row: the grouping column's caption and the group's value, then
// the group summaries of the columns that have one, or the number of rows when none has.
QString TableViewPrivate::groupRowText(int modelRow) const
{
    const ViewModel::GroupRow* g = model->groupRowAt(modelRow);
    if (!g)
        return {};
    Column* c = grouped.value(g->level);
    const QString caption = c ? c->headerText() : QString();
    const QString value = c ? formatValue(g->value, c->editor()) : plainText(g->value);
    QStringList items;
    for (Column* s : columns) {
        const int column = columns.indexOf(s);
        if (s->groupSummary() == SummaryKind::None || model->fieldIndexOf(column) < 0)
            continue;
        const QPair<int, Column*> key(model->groupIndexOf(g), s);
        auto it = groupSummaries.constFind(key);
        if (it == groupSummaries.constEnd())
            it = groupSummaries.insert(
                key, aggregate(
                         s->groupSummary(),
                         [this, g](const std::function<void(int)>& visit) { model->forEachGroupRecord(*g, visit); },
                         [this, column](int record) { return model->rawValue(record, column); }));
        items << summaryText(s, s->groupSummary(), s->groupSummaryFormat(), *it);
    }
    const QString summary = items.isEmpty() ? QString::number(g->count) : items.join(QStringLiteral(", "));
    return QStringLiteral("%1 : %2 (%3)").arg(caption, value, summary);
}

// The footer of a list read on demand is not computed while the list is being painted
// (a summary over the whole result, the row count included, may take as long as reading
// it): its first paint leaves the summary cells empty and a zero-timer computes them
// right after, then paints the footer again. footerValue() called directly computes at
// once, as for any list.
bool TableViewPrivate::summaryPending(Column* c)
{
    ado::DataSet* d = ds();
    if (!d || !d->active() || !d->isLazy() || summaries.contains(c))
        return false;
    if (!summaryTimerPending) {
        summaryTimerPending = true;
        QTimer::singleShot(0, q, [this] {
            summaryTimerPending = false;
            if (updating > 0)
                return;   // endUpdate repaints the footer
            for (Column* col : columns)
                if (col->footerSummary() != SummaryKind::None)
                    q->footerValue(col);
            footerBar->update();
        });
    }
    return true;
}

bool TableViewPrivate::serverSummaries() const
{
    ado::DataSet* d = ds();
    return d && d->active() && d->isLazy() && model->identity() && qobject_cast<ado::Query*>(d);
}

// A query read on demand sums on the server: the same text and parameters wrapped in
// an aggregate, so the footer covers every row without the client reading them.
QVariant TableViewPrivate::serverSummary(int fieldIndex, SummaryKind kind) const
{
    auto* source = qobject_cast<ado::Query*>(ds());
    QString name = source->fieldDefs()[size_t(fieldIndex)].name;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString column = QLatin1Char('"') + name + QLatin1Char('"');
    QString aggregate;
    switch (kind) {
    case SummaryKind::Sum: aggregate = QStringLiteral("sum(%1)"); break;
    case SummaryKind::Count: aggregate = QStringLiteral("count(%1)"); break;
    case SummaryKind::Min: aggregate = QStringLiteral("min(%1)"); break;
    case SummaryKind::Max: aggregate = QStringLiteral("max(%1)"); break;
    case SummaryKind::Average: aggregate = QStringLiteral("sum(%1), count(%1)"); break;
    default: return {};
    }
    QString text = source->SQL().text().trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    ado::Query q(source->connection());
    q.setReadOnlyText(source->readOnlyText());
    q.setSql(QStringLiteral("select ") + aggregate.arg(column) + QStringLiteral(" from (\n") + text
             + QStringLiteral("\n) as grid_rows"));
    ado::Parameters& from = source->parameters();
    for (int i = 0; i < from.count(); ++i) {
        ado::Parameter& p = q.paramByName(from.at(i).name());
        p.setDataType(from.at(i).dataType());
        p.setValue(from.at(i).value());
    }
    q.open();
    const QVariant v = q.field(0).value();
    if (kind == SummaryKind::Count)
        return v.toInt();
    if (kind == SummaryKind::Sum)
        return ado::Decimal::fromVariant(v).toVariant();
    if (kind == SummaryKind::Average) {
        const long long count = q.field(1).asLargeInt();
        if (count == 0)
            return {};
        const ado::Decimal sum = ado::Decimal::fromVariant(v);
        return sum.divided(ado::Decimal(count), std::max(sum.scale(), 2)).toVariant();
    }
    return v;
}

void TableViewPrivate::updateSortIndicator()
{
    headerSync = true;
    if (sorted.isEmpty()) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        Column* c = sorted.first();
        header->setSortIndicator(columns.indexOf(c), c->sortOrder() == SortOrder::Descending ? Qt::DescendingOrder
                                                                                              : Qt::AscendingOrder);
    }
    headerSync = false;
}

void TableViewPrivate::showHeaderMenu(const QPoint& pos)
{
    const int section = header->logicalIndexAt(pos);
    Column* c = q->column(section);
    QMenu menu(q);
    if (c) {
        menu.addAction(trGrid("Sort Ascending"), q, [this, c] { q->sortBy(c, SortOrder::Ascending); });
        menu.addAction(trGrid("Sort Descending"), q, [this, c] { q->sortBy(c, SortOrder::Descending); });
        menu.addAction(trGrid("Clear Sorting"), q, [this] { q->clearSorting(); });
        menu.addSeparator();
        if (grouped.contains(c))
            menu.addAction(trGrid("Ungroup"), q, [this, c] { q->ungroup(c); });
        else
            menu.addAction(trGrid("Group By This Field"), q, [this, c] { q->groupBy(c); });
    }
    menu.addAction(groupByBox ? trGrid("Hide Group By Box") : trGrid("Group By Box"), q,
                   [this] { q->setGroupByBox(!groupByBox); });
    if (c) {
        addFilterMenuItems(menu, c);
        menu.addSeparator();
        if (c->customizable())
            menu.addAction(trGrid("Remove This Column"), q, [c] { c->setVisible(false); });
        menu.addAction(trGrid("Best Fit"), q, [this, c] { q->applyBestFit(c); });
        menu.addAction(trGrid("Best Fit (all columns)"), q, [this] { q->applyBestFit(); });
    }
    menu.addSeparator();
    menu.addAction(trGrid("Customization"), q, [this] { showColumnChooser(); });
    menu.exec(header->mapToGlobal(pos));
}

void TableViewPrivate::showColumnChooser()
{
    QDialog dialog(q);
    dialog.setWindowTitle(trGrid("Customization"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (Column* c : q->visibleColumns() + columns) {
        if (!c->customizable() || !list->findItems(c->objectName(), Qt::MatchExactly).isEmpty())
            continue;
        bool listed = false;
        for (int i = 0; i < list->count() && !listed; ++i)
            listed = list->item(i)->data(Qt::UserRole).value<QObject*>() == c;
        if (listed)
            continue;
        auto* item = new QListWidgetItem(c->caption().isEmpty() ? c->fieldName() : c->caption(), list);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(c));
        item->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < list->count(); ++i)
        if (auto* c = qobject_cast<Column*>(list->item(i)->data(Qt::UserRole).value<QObject*>()))
            c->setVisible(list->item(i)->checkState() == Qt::Checked);
}

} // namespace detail

// ====================================================================== TableView

TableView::TableView(QWidget* parent) : QWidget(parent), d(std::make_unique<detail::TableViewPrivate>())
{
    d->q = this;
    d->filter = new Filter(this);
    d->filterRowHint = QStringLiteral("Фильтр по первым символам");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // the filter box stands at the top, shown while the view has a filter
    d->filterBox = new views::FilterBox(this);
    d->filterBox->setVisible(false);
    connect(d->filterBox, &views::FilterBox::enabledToggled, this, [this](bool on) { d->filter->setActive(on); });
    connect(d->filterBox, &views::FilterBox::clearClicked, this, [this] { d->filter->clear(); });
    connect(d->filterBox, &views::FilterBox::customizeClicked, this, [this] { showFilterBuilder(); });
    layout->addWidget(d->filterBox);

    d->groupPanel = new QLabel(this);
    d->groupPanel->setObjectName(QStringLiteral("GroupByBox"));
    d->groupPanel->setMargin(8);
    d->groupPanel->setAutoFillBackground(true);
    d->groupPanel->setBackgroundRole(QPalette::Mid);
    d->groupPanel->setForegroundRole(QPalette::BrightText);
    d->groupPanel->setVisible(false);
    d->groupPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->groupPanel, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        for (Column* c : d->grouped)
            menu.addAction(trGrid("Ungroup") + QStringLiteral(" «") + c->headerText() + QStringLiteral("»"), this,
                           [this, c] { ungroup(c); });
        if (!d->grouped.isEmpty()) {
            menu.addSeparator();
            menu.addAction(trGrid("Full Expand"), this, [this] { fullExpand(); });
            menu.addAction(trGrid("Full Collapse"), this, [this] { fullCollapse(); });
            menu.addAction(trGrid("Clear Grouping"), this, [this] { clearGrouping(); });
        }
        menu.addAction(trGrid("Hide Group By Box"), this, [this] { setGroupByBox(false); });
        menu.exec(d->groupPanel->mapToGlobal(pos));
    });
    layout->addWidget(d->groupPanel);

    d->model = new detail::ViewModel(this);
    d->table = new detail::InnerTable(this);
    d->header = new detail::BandHeader(this);
    d->table->setHorizontalHeader(d->header);
    d->table->setModel(d->model);
    auto* delegate = new detail::EditorDelegate(this, [this](const QModelIndex& i) -> const EditorProperties* {
        Column* c = column(i.column());
        return c ? &c->editor() : nullptr;
    }, this);
    // the program's handlers: editing allowed, keys of an open editor, cell backgrounds
    delegate->canEdit = [this](const QModelIndex& i) {
        bool allow = true;
        if (OnEditing)
            OnEditing(this, column(i.column()), allow);
        return allow;
    };
    delegate->editKey = [this](QWidget*, int key) {
        if (OnEditKeyDown)
            OnEditKeyDown(this, focusedColumn(), key);
    };
    delegate->cellStyle = [this](const QModelIndex& i, bool focused) -> detail::EditorDelegate::CellStyle {
        if (!OnCustomDrawCell)
            return {};
        CellDraw cell;
        cell.record = d->model->recordOfModelRow(i.row());
        if (cell.record < 0)
            return {};
        cell.column = column(i.column());
        cell.focused = focused;
        OnCustomDrawCell(this, cell);
        return {cell.background, cell.text, cell.bold};
    };
    // a column's own drawing of its cells
    delegate->customPaint = [this](QPainter* painter, const QModelIndex& i, const QRect& bounds,
                                   const QBrush& background) {
        Column* c = column(i.column());
        if (!c || !c->OnCustomDraw)
            return false;
        CellPaint cell;
        cell.record = d->model->recordOfModelRow(i.row());
        if (cell.record < 0)
            return false;
        cell.painter = painter;
        cell.bounds = bounds;
        cell.contentBounds = bounds.adjusted(1, 1, -1, -1);
        cell.background = background;
        painter->save();
        c->OnCustomDraw(c, cell);
        painter->restore();
        return cell.done;
    };
    d->table->setItemDelegate(delegate);
    d->table->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->table->setSelectionMode(QAbstractItemView::SingleSelection);
    d->table->verticalHeader()->setVisible(false);
    d->table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    d->table->verticalHeader()->setMinimumSectionSize(8);
    d->table->verticalHeader()->setDefaultSectionSize(d->defaultRowHeight());
    d->table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    d->table->setWordWrap(false);
    d->table->setTabKeyNavigation(false);
    d->table->setAlternatingRowColors(false);
    d->table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
    d->table->viewport()->installEventFilter(this);   // its width changes with the scroll bar too
    layout->addWidget(d->table, 1);

    d->footerBar = new detail::FooterBar(this);
    d->footerBar->setVisible(false);
    layout->addWidget(d->footerBar);

    d->hscroll = new QScrollBar(Qt::Horizontal, this);
    d->hscroll->setVisible(false);
    layout->addWidget(d->hscroll);
    QScrollBar* inner = d->table->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        d->hscroll->setRange(min, max);
        d->hscroll->setPageStep(d->table->horizontalScrollBar()->pageStep());
        d->hscroll->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, d->hscroll, &QScrollBar::setValue);
    connect(d->hscroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(d->header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        d->footerBar->update();
        if (d->headerSync || d->fitting)
            return;
        if (Column* c = column(section)) {
            if (size > 0) {
                c->m_width = size;
                if (d->autoWidth)
                    QTimer::singleShot(0, this, [this] { d->fitColumns(); });
            }
            Q_EMIT layoutChanged();
        }
        d->table->scheduleAdjust();
    });
    connect(d->header, &QHeaderView::sectionMoved, this, [this] {
        d->footerBar->update();
        d->header->viewport()->update();
        if (!d->headerSync)
            Q_EMIT layoutChanged();
    });
    connect(d->header, &QHeaderView::sectionClicked, this, [this](int section) {
        Column* c = column(section);
        if (!c || !c->sortingAllowed())
            return;
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        if (ctrl) {
            sortBy(c, SortOrder::None);
            return;
        }
        sortBy(c, c->sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending);
    });
    connect(d->header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { d->showHeaderMenu(pos); });
    connect(d->filter, &Filter::changed, this, [this] { d->filterChanged(); });
    connect(d->table, &QAbstractItemView::clicked, this, [this](const QModelIndex& idx) {
        const int record = d->model->recordOfModelRow(idx.row());
        if (record >= 0)
            Q_EMIT cellClicked(record, column(idx.column()));
    });
    connect(d->table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& idx) {
        const int record = d->model->recordOfModelRow(idx.row());
        if (record >= 0)
            Q_EMIT cellDoubleClicked(record, column(idx.column()));
    });
    connect(d->table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT selectionChanged(); });
    d->updateGroupPanel();
    setFocusProxy(d->table);
}

TableView::~TableView()
{
    for (const QMetaObject::Connection& c : d->dsConnections)
        disconnect(c);
    // the inner widgets ask the view about columns until they are gone
    d->filter->disconnect(this);
    d->table->viewport()->removeEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    delete d->model;
    d->model = nullptr;
}

// --- data binding

void TableView::setDataSource(ado::DataSource* source)
{
    detail::followDataSource(this, d->source, source, [this](ado::DataSet* ds) { d->bindDataSet(ds); });
}

ado::DataSource* TableView::dataSource() const { return d->source; }
ado::DataSet* TableView::dataSet() const { return d->source ? d->source->dataSet() : nullptr; }

// --- columns

Column* TableView::addColumn(const QString& objectName)
{
    auto* c = new Column(this);
    c->setObjectName(objectName);
    const int index = int(d->columns.size());
    d->columns.append(c);
    d->model->insertColumnAt(index);
    d->applyColumnToHeader(c);
    d->fitColumns();
    columnsChanged();
    return c;
}

QList<Column*> TableView::columns() const { return d->columns; }
int TableView::columnCount() const { return int(d->columns.size()); }
Column* TableView::column(int index) const { return d->columns.value(index); }

Column* TableView::columnByName(const QString& objectName) const
{
    for (Column* c : d->columns)
        if (c->objectName() == objectName)
            return c;
    return nullptr;
}

Column* TableView::columnByFieldName(const QString& fieldName) const
{
    for (Column* c : d->columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TableView::removeColumn(Column* column)
{
    const int index = d->columns.indexOf(column);
    if (index < 0)
        return;
    const bool reorder = d->sorted.contains(column) || d->grouped.contains(column);
    d->sorted.removeAll(column);
    d->grouped.removeAll(column);
    d->columns.removeAt(index);
    d->model->removeColumnAt(index);
    d->summaries.remove(column);
    d->groupSummaries.clear();
    column->m_view = nullptr;
    column->deleteLater();
    if (reorder)
        d->onRowsReset();
    d->updateSortIndicator();
    d->updateGroupPanel();
    d->updateFooter();
    d->fitColumns();
    columnsChanged();
}

QList<Column*> TableView::visibleColumns() const
{
    QList<Column*> out;
    for (int v = 0; v < d->header->count(); ++v) {
        Column* c = column(d->header->logicalIndex(v));
        if (c && c->visible())
            out << c;
    }
    return out;
}

void TableView::createColumnsForFields()
{
    ado::DataSet* ds = dataSet();
    if (!ds)
        return;
    for (const QString& name : ds->fieldNames()) {
        Column* c = addColumn(objectName() + name);
        c->setFieldName(name);
        c->setCaption(name);
    }
}

int Column::visualIndex() const
{
    return m_view ? m_view->d->header->visualIndex(index()) : -1;
}

void TableView::columnChanged(Column* c, int what)
{
    const int index = d->columns.indexOf(c);
    if (index < 0)
        return;
    switch (what) {
    case Column::ChangeBinding:
        d->model->refreshFieldIndexes();
        d->model->columnDataChanged(index);
        if (d->sorted.contains(c) || d->grouped.contains(c) || d->filtering())
            d->onRowsReset();
        d->invalidateSummaries();
        d->updateFilterControls();
        break;
    case Column::ChangeCaption:
        Q_EMIT d->model->headerDataChanged(Qt::Horizontal, index, index);
        d->header->viewport()->update();
        d->updateGroupPanel();
        d->updateFilterControls();
        break;
    case Column::ChangeWidth:
        if (d->autoWidth)
            d->fitColumns();
        else
            d->applyColumnToHeader(c);
        Q_EMIT layoutChanged();
        break;
    case Column::ChangeVisible:
        d->applyColumnToHeader(c);
        d->fitColumns();
        d->header->viewport()->update();
        d->footerBar->update();
        Q_EMIT layoutChanged();
        break;
    case Column::ChangeBand:
        d->header->viewport()->update();
        columnsChanged();
        break;
    case Column::ChangeEditor:
        // a lookup list changes what text operators read
        if (d->filtering())
            d->onRowsReset();
        d->updateFilterControls();
        [[fallthrough]];
    case Column::ChangeAlignment:
        d->model->columnDataChanged(index);
        if (c->editor().kind == EditorKind::ButtonEdit && c->editor().alwaysShowButton)
            d->table->viewport()->update();
        break;
    case Column::ChangeOptions:
        d->applyColumnToHeader(c);
        d->fitColumns();
        d->updateFilterControls();
        break;
    case Column::ChangeSummary:
        d->invalidateSummaries();
        d->updateFooter();
        if (!d->grouped.isEmpty())
            d->table->viewport()->update();   // the group rows' summaries
        break;
    default:
        break;
    }
}

void TableView::columnsChanged()
{
    d->header->updateGeometry();
    d->header->viewport()->update();
}

// --- options

bool TableView::groupByBox() const { return d->groupByBox; }

void TableView::setGroupByBox(bool on)
{
    d->groupByBox = on;
    d->updateGroupPanel();
}

QString TableView::groupByBoxText() { return trGrid("Drag a column header here to group by that column"); }

bool TableView::columnAutoWidth() const { return d->autoWidth; }

void TableView::setColumnAutoWidth(bool on)
{
    if (on == d->autoWidth)
        return;
    d->autoWidth = on;
    if (on) {
        d->fitColumns();
    } else {
        for (Column* c : d->columns)
            d->applyColumnToHeader(c);
    }
}

bool TableView::cellAutoHeight() const { return d->autoHeight; }

void TableView::setCellAutoHeight(bool on)
{
    if (on == d->autoHeight)
        return;
    d->autoHeight = on;
    d->table->setWordWrap(on);
    if (on) {
        d->table->scheduleAdjust();
    } else {
        // back to the uniform height
        const int h = d->table->verticalHeader()->defaultSectionSize();
        d->table->verticalHeader()->setDefaultSectionSize(h + 1);
        d->table->verticalHeader()->setDefaultSectionSize(h);
    }
}

bool TableView::editing() const { return d->editing; }

void TableView::setEditing(bool on)
{
    d->editing = on;
    if (!on && d->table->isEditing())
        d->table->closePersistentEditor(d->table->currentIndex());
    d->table->viewport()->update();
}

bool TableView::multiSelect() const { return d->multiSelect; }

void TableView::setMultiSelect(bool on)
{
    d->multiSelect = on;
    d->table->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TableView::dataRowHeight() const { return d->table->verticalHeader()->defaultSectionSize(); }

void TableView::setDataRowHeight(int height)
{
    d->table->verticalHeader()->setDefaultSectionSize(height > 0 ? height : d->defaultRowHeight());
    d->table->scheduleAdjust();
}

bool TableView::footer() const { return d->footer; }

void TableView::setFooter(bool on)
{
    d->footer = on;
    d->updateFooter();
}

bool TableView::headerVisible() const { return d->header->isVisible(); }
void TableView::setHeaderVisible(bool on) { d->header->setVisible(on); }

// --- rows

int TableView::rowCount() const { return d->model->dataRowCount(); }
bool TableView::hasRow(int rowIndex) const { return d->model->hasDataRow(rowIndex); }
bool TableView::rowCountKnown() const
{
    const ado::DataSet* ds = dataSet();
    return !d->model->lazyIdentity() || !ds || ds->recordCountKnown();
}
int TableView::recordOfRow(int rowIndex) const { return d->model->recordOfDataRow(rowIndex); }
int TableView::rowOfRecord(int record) const { return d->model->dataRowOfRecord(record); }

int TableView::focusedRowIndex() const
{
    const QModelIndex idx = d->table->currentIndex();
    return idx.isValid() ? d->model->dataRowOfModelRow(idx.row()) : -1;
}

void TableView::setFocusedRowIndex(int rowIndex)
{
    const int modelRow = d->model->modelRowOfDataRow(rowIndex);
    if (modelRow < 0)
        return;
    const QModelIndex idx = d->cellInRow(modelRow);
    d->table->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->table->scrollTo(idx);
}

int TableView::focusedRecord() const
{
    const QModelIndex idx = d->table->currentIndex();
    return idx.isValid() ? d->model->recordOfModelRow(idx.row()) : -1;
}

void TableView::setFocusedRecord(int record) { setFocusedRowIndex(rowOfRecord(record)); }

Column* TableView::focusedColumn() const
{
    const QModelIndex idx = d->table->currentIndex();
    return idx.isValid() ? column(idx.column()) : nullptr;
}

void TableView::setFocusedColumn(Column* c)
{
    const int section = d->columns.indexOf(c);
    QModelIndex idx = d->table->currentIndex();
    if (section < 0 || !idx.isValid())
        return;
    d->table->selectionModel()->setCurrentIndex(d->model->index(idx.row(), section), QItemSelectionModel::NoUpdate);
}

QVariant TableView::value(int record, Column* c) const { return d->model->rawValue(record, d->columns.indexOf(c)); }

QString TableView::displayText(int record, Column* c) const
{
    if (!c)
        return {};
    QString text = detail::formatValue(value(record, c), c->editor());
    if (c->OnGetDisplayText)
        c->OnGetDisplayText(c, record, text);
    return text;
}

void TableView::setValue(int record, Column* c, const QVariant& v)
{
    ado::DataSet* ds = dataSet();
    const int fi = d->model->fieldIndexOf(d->columns.indexOf(c));
    if (!ds || !ds->active() || fi < 0 || !ds->hasRecord(record))
        return;
    ds->setClientValue(record, fi, v);
}

void TableView::removeLoadedRecord(int record)
{
    ado::DataSet* ds = dataSet();
    if (ds && ds->active() && ds->hasRecord(record))
        ds->removeClientRow(record);
}

void TableView::setEditErrorHandler(std::function<void(TableView* view, const QString& message)> handler)
{
    detail::editErrorHandler() = std::move(handler);
}

void TableView::setOwnEditErrorHandler(std::function<void(const QString& message)> handler)
{
    d->ownEditErrorHandler = std::move(handler);
}

void TableView::setRecordFilter(std::function<bool(int record)> accepts)
{
    d->recordFilter = std::move(accepts);
    d->onRowsReset();
}

bool TableView::hasRecordFilter() const { return bool(d->recordFilter); }

// --- sorting, filtering, grouping

void TableView::sortBy(Column* c, SortOrder order)
{
    if (!c || c->m_view != this)
        return;
    for (Column* other : d->sorted)
        if (other != c && !d->grouped.contains(other))
            other->m_sortOrder = SortOrder::None;
    d->sorted.clear();
    c->m_sortOrder = order;
    if (order != SortOrder::None)
        d->sorted << c;
    d->updateSortIndicator();
    d->onRowsReset();
    Q_EMIT layoutChanged();
}

void TableView::clearSorting()
{
    for (Column* c : d->sorted)
        if (!d->grouped.contains(c))
            c->m_sortOrder = SortOrder::None;
    d->sorted.clear();
    d->updateSortIndicator();
    d->onRowsReset();
    Q_EMIT layoutChanged();
}

QList<Column*> TableView::sortedColumns() const { return d->sorted; }
Filter* TableView::filter() const { return d->filter; }
QList<Column*> TableView::groupedColumns() const { return d->grouped; }

void TableView::groupBy(Column* c, int groupIndex)
{
    if (!c || c->m_view != this)
        return;
    d->grouped.removeAll(c);
    if (groupIndex < 0 || groupIndex > d->grouped.size())
        groupIndex = int(d->grouped.size());
    d->grouped.insert(groupIndex, c);
    for (int i = 0; i < d->grouped.size(); ++i) {
        d->grouped[i]->m_groupIndex = i;
        if (d->grouped[i]->m_sortOrder == SortOrder::None)
            d->grouped[i]->m_sortOrder = SortOrder::Ascending;
    }
    d->updateGroupPanel();
    d->onRowsReset();
    d->table->viewport()->update();
    Q_EMIT layoutChanged();
}

void TableView::ungroup(Column* c)
{
    if (!d->grouped.removeAll(c))
        return;
    c->m_groupIndex = -1;
    if (!d->sorted.contains(c))
        c->m_sortOrder = SortOrder::None;
    for (int i = 0; i < d->grouped.size(); ++i)
        d->grouped[i]->m_groupIndex = i;
    d->updateGroupPanel();
    d->onRowsReset();
    Q_EMIT layoutChanged();
}

void TableView::clearGrouping()
{
    const QList<Column*> grouped = d->grouped;
    for (Column* c : grouped)
        ungroup(c);
}

void TableView::fullExpand() { d->model->setAllExpanded(true); d->syncCurrentFromDataSet(); }
void TableView::fullCollapse() { d->model->setAllExpanded(false); d->syncCurrentFromDataSet(); }

// --- footer

QVariant TableView::footerValue(Column* c) const
{
    if (!c || c->footerSummary() == SummaryKind::None)
        return {};
    auto it = d->summaries.find(c);
    if (it == d->summaries.end())
        it = d->summaries.insert(c, d->computeSummary(c));
    return it.value();
}

QString TableView::footerText(Column* c) const
{
    if (!c || c->footerSummary() == SummaryKind::None)
        return {};
    return detail::summaryText(c, c->footerSummary(), c->footerFormat(), footerValue(c));
}

QString TableView::groupRowText(int modelRow) const { return d->groupRowText(modelRow); }

// --- updates

void TableView::beginUpdate()
{
    if (d->updating++ == 0)
        d->table->setUpdatesEnabled(false);
}

void TableView::endUpdate()
{
    if (d->updating == 0)
        return;
    if (--d->updating > 0)
        return;
    if (d->pendingRebuild)
        d->rebuildRows();
    else if (d->pendingCurrent)
        d->syncCurrentFromDataSet();
    d->table->setUpdatesEnabled(true);
    d->footerBar->update();
}

bool TableView::isUpdating() const { return d->updating > 0; }

void TableView::refresh() { d->rebuildRows(); }

// --- selection

void TableView::selectRecord(int record, bool select)
{
    const int modelRow = d->model->modelRowOfDataRow(rowOfRecord(record));
    if (modelRow < 0)
        return;
    d->table->selectionModel()->select(d->model->index(modelRow, 0),
                                       (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                           | QItemSelectionModel::Rows);
}

void TableView::selectAll()
{
    if (d->model->identity())
        d->model->modelRowOfDataRow(rowCount() - 1);
    d->table->selectAll();
}

void TableView::clearSelection() { d->table->selectionModel()->clearSelection(); }

QList<int> TableView::selectedRecords() const
{
    QList<int> rows;
    for (const QModelIndex& idx : d->table->selectionModel()->selectedRows()) {
        const int row = d->model->dataRowOfModelRow(idx.row());
        if (row >= 0)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    QList<int> out;
    for (int row : rows)
        out << recordOfRow(row);
    return out;
}

void TableView::deleteSelection()
{
    ado::DataSet* ds = dataSet();
    QList<int> records = selectedRecords();
    if (!ds || !ds->active() || records.isEmpty())
        return;
    std::sort(records.begin(), records.end(), std::greater<int>());
    beginUpdate();
    ds->disableControls();
    auto restore = qScopeGuard([&] {
        ds->enableControls();
        endUpdate();
    });
    // from the last record down, so that the records still to delete keep their indexes
    for (int record : records) {
        ds->setRecNo(record);
        ds->deleteRecord();
    }
}

// --- widths

void TableView::applyBestFit(Column* c)
{
    const QList<Column*> targets = c ? QList<Column*>{c} : visibleColumns();
    const bool autoWidth = d->autoWidth;
    for (Column* col : targets) {
        const int section = d->columns.indexOf(col);
        if (section < 0 || !col->sizingAllowed())
            continue;
        const int content = d->table->sizeHintForColumn(section);
        const int head = d->header->sectionSizeHint(section);
        col->m_width = std::max({content, head, 20});
        if (!autoWidth)
            d->applyColumnToHeader(col);
    }
    d->fitColumns();
    Q_EMIT layoutChanged();
}

// --- layout storage

QByteArray TableView::saveLayout() const
{
    QJsonArray cols;
    for (Column* c : d->columns) {
        QJsonObject o;
        o[QStringLiteral("name")] = c->objectName();
        o[QStringLiteral("field")] = c->fieldName();
        o[QStringLiteral("position")] = c->visualIndex();
        o[QStringLiteral("width")] = c->width();
        o[QStringLiteral("visible")] = c->visible();
        o[QStringLiteral("sort")] = int(c->sortOrder());
        o[QStringLiteral("sortIndex")] = int(d->sorted.indexOf(c));
        o[QStringLiteral("group")] = c->groupIndex();
        cols.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("version")] = 1;
    root[QStringLiteral("columns")] = cols;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool TableView::restoreLayout(const QByteArray& layout)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(layout, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonArray cols = doc.object().value(QStringLiteral("columns")).toArray();
    struct Stored { Column* column; int position; int sortIndex; int sort; int group; };
    QList<Stored> stored;
    for (const QJsonValue& value : cols) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        Column* c = name.isEmpty() ? columnByFieldName(o.value(QStringLiteral("field")).toString()) : columnByName(name);
        if (!c)
            continue;   // a column the view no longer has
        stored.append({c, o.value(QStringLiteral("position")).toInt(-1), o.value(QStringLiteral("sortIndex")).toInt(-1),
                       o.value(QStringLiteral("sort")).toInt(0), o.value(QStringLiteral("group")).toInt(-1)});
        c->m_width = std::max(0, o.value(QStringLiteral("width")).toInt(c->m_width));
        c->m_visible = o.value(QStringLiteral("visible")).toBool(c->m_visible);
    }
    beginUpdate();
    // order: the stored columns take the stored positions among themselves
    QList<Stored> byPosition = stored;
    std::stable_sort(byPosition.begin(), byPosition.end(), [](const Stored& a, const Stored& b) { return a.position < b.position; });
    d->headerSync = true;
    // the stored columns first, in their stored order; columns the layout does not know
    // keep their order after them
    int to = 0;
    for (const Stored& s : byPosition) {
        if (s.position < 0)
            continue;
        const int from = d->header->visualIndex(d->columns.indexOf(s.column));
        if (from != to)
            d->header->moveSection(from, to);
        ++to;
    }
    d->headerSync = false;
    for (Column* c : d->columns)
        d->applyColumnToHeader(c);
    // sorting and grouping as stored
    for (Column* c : d->columns) {
        c->m_sortOrder = SortOrder::None;
        c->m_groupIndex = -1;
    }
    d->sorted.clear();
    d->grouped.clear();
    QList<Stored> sorts = stored;
    std::stable_sort(sorts.begin(), sorts.end(), [](const Stored& a, const Stored& b) { return a.sortIndex < b.sortIndex; });
    for (const Stored& s : sorts) {
        if (s.sort > 0 && s.sort <= 2) {
            s.column->m_sortOrder = SortOrder(s.sort);
            if (s.sortIndex >= 0)
                d->sorted << s.column;
        }
    }
    QList<Stored> groups = stored;
    std::stable_sort(groups.begin(), groups.end(), [](const Stored& a, const Stored& b) { return a.group < b.group; });
    for (const Stored& s : groups)
        if (s.group >= 0) {
            s.column->m_groupIndex = int(d->grouped.size());
            if (s.column->m_sortOrder == SortOrder::None)
                s.column->m_sortOrder = SortOrder::Ascending;
            d->grouped << s.column;
        }
    d->updateSortIndicator();
    d->updateGroupPanel();
    d->fitColumns();
    d->pendingRebuild = true;
    endUpdate();
    d->header->viewport()->update();
    Q_EMIT layoutChanged();
    return true;
}

void TableView::storeToRegistry(const QString& storageName, const QString& viewName) const
{
    const QString key = storageName + QLatin1Char('\\') + viewName;
    try {
        reg::Registry r;
        if (r.keyExists(key))
            r.deleteKey(key);
        if (!r.openKey(key, true))
            throw GridError(QStringLiteral("Cannot create the registry key %1").arg(key));
        r.writeString(layoutValueName(), QString::fromUtf8(saveLayout()));
        r.closeKey();
    } catch (const reg::RegistryError& e) {
        throw GridError(e.message());
    }
}

bool TableView::restoreFromRegistry(const QString& storageName, const QString& viewName)
{
    const QString key = storageName + QLatin1Char('\\') + viewName;
    QString text;
    try {
        reg::Registry r;
        if (!r.keyExists(key) || !r.openKeyReadOnly(key) || !r.valueExists(layoutValueName()))
            return false;
        text = r.readString(layoutValueName());
        r.closeKey();
    } catch (const reg::RegistryError&) {
        return false;
    }
    return restoreLayout(text.toUtf8());
}

// --- editors

TableView* TableView::ownerOfEditor(QObject* editor)
{
    return static_cast<TableView*>(detail::ownerOfType(editor, staticMetaObject));
}

QWidget* TableView::activeEditor() const
{
    if (!d->table->isEditing())
        return nullptr;
    return d->table->indexWidget(d->table->currentIndex());
}

int TableView::editorRecord() const { return activeEditor() ? focusedRecord() : -1; }
Column* TableView::editorColumn() const { return activeEditor() ? focusedColumn() : nullptr; }

void TableView::showEditor()
{
    const QModelIndex idx = d->table->currentIndex();
    if (idx.isValid())
        d->table->edit(idx);
}

void TableView::postEditor()
{
    QWidget* editor = activeEditor();
    if (!editor)
        return;
    d->table->itemDelegate()->setModelData(editor, d->model, d->table->currentIndex());
}

QTableView* TableView::tableWidget() const { return d->table; }
QAbstractItemModel* TableView::viewModel() const { return d->model; }

void TableView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    QTimer::singleShot(0, this, [this] { d->fitColumns(); });
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (d->table && watched == d->table->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { d->fitColumns(); });
    return QWidget::eventFilter(watched, event);
}

// ====================================================================== BandedTableView

BandedTableView::BandedTableView(QWidget* parent) : TableView(parent) {}
BandedTableView::~BandedTableView() = default;

int BandedTableView::addBand(const QString& caption)
{
    m_bands.append({caption, true});
    columnsChanged();
    return int(m_bands.size()) - 1;
}

int BandedTableView::bandCount() const { return int(m_bands.size()); }
QString BandedTableView::bandCaption(int band) const { return band >= 0 && band < m_bands.size() ? m_bands[band].caption : QString(); }

void BandedTableView::setBandCaption(int band, const QString& caption)
{
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].caption = caption;
    columnsChanged();
}

bool BandedTableView::bandVisible(int band) const { return band >= 0 && band < m_bands.size() && m_bands[band].visible; }

void BandedTableView::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].visible = visible;
    for (Column* c : columns())
        if (c->band() == band)
            tableWidget()->horizontalHeader()->setSectionHidden(c->index(), !visible || !c->visible());
    columnsChanged();
}

void BandedTableView::setBandHeadersVisible(bool visible)
{
    if (m_bandHeaders == visible)
        return;
    m_bandHeaders = visible;
    columnsChanged();
}

QList<Column*> BandedTableView::columnsOfBand(int band) const
{
    QList<Column*> out;
    for (Column* c : visibleColumns())
        if (c->band() == band)
            out << c;
    return out;
}

void BandedTableView::columnsChanged()
{
    TableView::columnsChanged();
    // the header's height follows the bands
    QHeaderView* h = tableWidget()->horizontalHeader();
    h->setFixedHeight(h->sizeHint().height());
}

} // namespace grid
