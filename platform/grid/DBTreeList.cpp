/*
 * Keeps a tree model and a dataset's current row in step. rebuild() recreates the whole model in
 * answer to the dataset's open, close, reset and row change signals. Focus flows both ways: a
 * newly chosen node goes through onCurrentChanged() to locate(), and a moved current row comes
 * back through syncFromDataSet(). Both rebuild() and syncFromDataSet() set m_building while they
 * change the tree, so that the handlers do not take those changes for the user's. m_focused holds
 * a key rather than an index, because a rebuild destroys the items.
 */
#include "DBTreeList.h"
#include "GridTypes.h"
#include "ado/DataSet.h"
#include "registry/Registry.h"
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace grid {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int ParentRole = Qt::UserRole + 2;
constexpr int RowRole = Qt::UserRole + 3;
} // namespace

DBTreeList::DBTreeList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_model = new QStandardItemModel(this);
    m_model->setColumnCount(1);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setModel(m_model);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::SelectedClicked);
    m_tree->header()->setStretchLastSection(true);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setContentsMargins(6, 2, 6, 2);
    m_footer->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_footer);
    // This has to follow setModel(), which gives the view a new selection model.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { onCurrentChanged(); });
    connect(m_model, &QStandardItemModel::itemChanged, this, &DBTreeList::onItemChanged);
    m_footer->setText(QStringLiteral("0"));
}

void DBTreeList::setDataSet(ado::DataSet* dataSet, const QString& keyField, const QString& parentField,
                            const QString& displayField)
{
    // Dropping the old connections first also keeps a second call with the same dataset from
    // connecting it twice. The pointer is null if the dataset has been destroyed meanwhile.
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    m_data = dataSet;
    m_key = keyField;
    m_parent = parentField;
    m_display = displayField;
    if (m_data) {
        connect(m_data, &ado::DataSet::opened, this, &DBTreeList::rebuild);
        connect(m_data, &ado::DataSet::closed, this, &DBTreeList::rebuild);
        connect(m_data, &ado::DataSet::rowsReset, this, &DBTreeList::rebuild);
        connect(m_data, &ado::DataSet::rowChanged, this, &DBTreeList::rebuild);
        connect(m_data, &ado::DataSet::currentRowChanged, this, &DBTreeList::syncFromDataSet);
    }
    rebuild();
}

void DBTreeList::setCaption(const QString& caption)
{
    m_caption = caption;
    m_model->setHorizontalHeaderLabels(m_check.isEmpty() ? QStringList{caption} : QStringList{caption, m_checkCaption});
}

void DBTreeList::setCheckField(const QString& field, const QString& caption)
{
    m_check = field;
    m_checkCaption = caption;
    // Setting header labels can add columns but never removes one, so the count is cut back here
    // when the check field is cleared.
    m_model->setColumnCount(field.isEmpty() ? 1 : 2);
    setCaption(m_caption);
    rebuild();
}

namespace {
const QString TreeLayoutValue = QStringLiteral("TreeLayout");
}

void DBTreeList::storeToRegistry(const QString& storageName, const QString& viewName) const
{
    const QString key = storageName + QLatin1Char('\\') + viewName;
    try {
        reg::Registry r;
        if (!r.openKey(key, true))
            throw GridError(QStringLiteral("Cannot create the registry key %1").arg(key));
        // The header state is binary, so it is stored as base64 text in a string value.
        r.writeString(TreeLayoutValue, QString::fromLatin1(m_tree->header()->saveState().toBase64()));
        r.closeKey();
    } catch (const reg::RegistryError& e) {
        // Callers get registry failures as GridError, whereas restoreFromRegistry() turns the same
        // failures into false.
        throw GridError(e.message());
    }
}

bool DBTreeList::restoreFromRegistry(const QString& storageName, const QString& viewName)
{
    const QString key = storageName + QLatin1Char('\\') + viewName;
    QString text;
    try {
        reg::Registry r;
        if (!r.keyExists(key) || !r.openKeyReadOnly(key) || !r.valueExists(TreeLayoutValue))
            return false;
        text = r.readString(TreeLayoutValue);
        r.closeKey();
    } catch (const reg::RegistryError&) {
        return false;
    }
    return m_tree->header()->restoreState(QByteArray::fromBase64(text.toLatin1()));
}

// The editable flags sit on the items and are set while these are built, hence the rebuild.
void DBTreeList::setEditable(bool on) { m_editable = on; rebuild(); }

int DBTreeList::columnCount() const { return m_check.isEmpty() ? 1 : 2; }

QString DBTreeList::columnCaption(int column) const
{
    if (column == 0)
        return m_caption;
    return column == 1 && !m_check.isEmpty() ? m_checkCaption : QString();
}

QString DBTreeList::columnName(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[column].name : QString();
}

void DBTreeList::setColumnName(int column, const QString& name)
{
    // The limit is 2 and not columnCount(), so the check column can be named before
    // setCheckField() creates it. Until then columnName(1) returns an empty string.
    if (column >= 0 && column < 2)
        m_columns[column].name = name;
}

QString DBTreeList::columnStatusHint(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[column].statusHint : QString();
}

void DBTreeList::setColumnStatusHint(int column, const QString& hint)
{
    if (column >= 0 && column < 2)
        m_columns[column].statusHint = hint;
}

bool DBTreeList::columnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !m_tree->isColumnHidden(column);
}

void DBTreeList::setColumnVisible(int column, bool visible)
{
    if (column >= 0 && column < columnCount())
        m_tree->setColumnHidden(column, !visible);
}

int DBTreeList::nodeCount() const
{
    int n = 0;
    std::function<void(const QModelIndex&)> count = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            ++n;
            // Children hang under the cell in column 0, so the count descends through that column
            // and takes a row with a check box as one node.
            count(m_model->index(r, 0, parent));
        }
    };
    count(QModelIndex());
    return n;
}

QStandardItem* DBTreeList::itemOfKey(const QVariant& key) const
{
    // Null keys are refused up front, since nodes built without a key field all carry an invalid
    // key and none of them could be meant.
    if (!key.isValid() || key.isNull())
        return nullptr;
    // The search stays in column 0, so it never returns the check cell, which carries the same
    // key. With duplicate keys the first node in tree order wins.
    const QModelIndexList hits = m_model->match(m_model->index(0, 0), KeyRole, key, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    return hits.isEmpty() ? nullptr : m_model->itemFromIndex(hits.first());
}

QVariant DBTreeList::focusedKey() const
{
    const QModelIndex i = m_tree->currentIndex();
    return i.isValid() ? i.data(KeyRole) : QVariant();
}

bool DBTreeList::focusKey(const QVariant& key)
{
    QStandardItem* item = itemOfKey(key);
    if (!item)
        return false;
    // m_building is not set here, so onCurrentChanged() runs and moves the dataset as well.
    m_tree->setCurrentIndex(item->index());
    return true;
}

QVariant DBTreeList::parentKeyOf(const QVariant& key) const
{
    QStandardItem* item = itemOfKey(key);
    return item ? item->data(ParentRole) : QVariant();
}

QList<QVariant> DBTreeList::childKeysOf(const QVariant& key) const
{
    QList<QVariant> out;
    if (QStandardItem* item = itemOfKey(key))
        for (int r = 0; r < item->rowCount(); ++r)
            out << item->child(r)->data(KeyRole);
    return out;
}

void DBTreeList::rebuild()
{
    m_building = true;
    // The key is copied before the rows go, so that the same node can be found again among the new
    // items.
    const QVariant keep = m_focused;
    m_model->removeRows(0, m_model->rowCount());
    if (m_data && m_data->active()) {
        // A field the dataset lacks gives a negative index. The rows are still added, with an
        // empty text, key or parent, or without a check box.
        const int ki = m_data->fieldIndex(m_key), pi = m_data->fieldIndex(m_parent), di = m_data->fieldIndex(m_display);
        const int ci = m_check.isEmpty() ? -1 : m_data->fieldIndex(m_check);
        QHash<QString, QStandardItem*> byKey;
        QHash<QStandardItem*, QStandardItem*> checkOf;
        QList<std::pair<QStandardItem*, QString>> items;
        // The first pass only creates the items and the second one links them, because a child may
        // come before its parent. A row with key 5 and parent 2 can be read before the row with
        // key 2.
        m_data->forEachRow([&](int row) {
            const QVariant key = ki >= 0 ? m_data->value(row, ki) : QVariant();
            auto* item = new QStandardItem(di >= 0 ? m_data->value(row, di).toString() : QString());
            item->setData(key, KeyRole);
            item->setData(pi >= 0 ? m_data->value(row, pi) : QVariant(), ParentRole);
            item->setData(row, RowRole);
            item->setEditable(m_editable && !m_data->readOnly());
            if (ci >= 0) {
                auto* check = new QStandardItem;
                // The check cell carries the key too, so focusing or ticking it leads to the same
                // row as the text cell.
                check->setData(key, KeyRole);
                check->setData(row, RowRole);
                check->setEditable(false);
                check->setCheckable(m_editable && !m_data->readOnly());
                check->setData(m_data->value(row, ci).toBool() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                checkOf.insert(item, check);
            }
            if (NodeBackground) {
                const QColor colour = NodeBackground(row);
                if (colour.isValid()) {
                    item->setBackground(colour);
                    if (QStandardItem* check = checkOf.value(item))
                        check->setBackground(colour);
                }
            }
            // Keys are compared as text, so a parent value of 7 finds its row whether the fields
            // hold numbers or strings. If two rows share a key, the later one receives the
            // children.
            byKey.insert(key.toString(), item);
            items.append({item, pi >= 0 ? m_data->value(row, pi).toString() : QString()});
        });
        for (const auto& [item, parentKey] : items) {
            QStandardItem* parent = byKey.value(parentKey);
            // a node never hangs under itself or under one of its own descendants
            for (QStandardItem* p = parent; p; p = byKey.value(p->data(ParentRole).toString())) {
                if (p == item) {
                    parent = nullptr;
                    break;
                }
                if (p->data(ParentRole).toString() == p->data(KeyRole).toString())
                    break;
            }
            QList<QStandardItem*> cells{item};
            if (QStandardItem* check = checkOf.value(item))
                cells << check;
            (parent && parent != item ? parent : m_model->invisibleRootItem())->appendRow(cells);
        }
    }
    m_footer->setText(QString::number(nodeCount()));
    // New items start collapsed, so the tree is opened again after each rebuild.
    m_tree->expandAll();
    m_building = false;
    if (QStandardItem* item = itemOfKey(keep)) {
        // The kept node gets its focus back silently: no hook, no locate() and no signal, since
        // the focused key has not changed.
        m_building = true;
        m_tree->setCurrentIndex(item->index());
        m_building = false;
    } else {
        // The kept key is gone or there was none, so the focus follows the dataset's current row
        // instead.
        syncFromDataSet();
    }
}

void DBTreeList::syncFromDataSet()
{
    if (!m_data || !m_data->active() || m_data->isEmpty())
        return;
    const int ki = m_data->fieldIndex(m_key);
    if (ki < 0)
        return;
    const QVariant key = m_data->value(m_data->recNo(), ki);
    QStandardItem* item = itemOfKey(key);
    // This also ends the round trip: when locate() in onCurrentChanged() reports the new row back
    // here, the node's first cell is normally current already and nothing more happens.
    if (!item || m_tree->currentIndex() == item->index())
        return;
    m_building = true;
    m_tree->setCurrentIndex(item->index());
    // The key is recorded by hand because m_building keeps onCurrentChanged() from doing it.
    // BeforeFocusedNodeChange does not run on this path.
    m_focused = key;
    m_building = false;
    Q_EMIT focusedNodeChanged();
}

void DBTreeList::onCurrentChanged()
{
    if (m_building || !m_data)
        return;
    const QVariant key = focusedKey();
    // Moving between the text and the check cell of one node leaves the key as it was and is no
    // change of focus.
    if (key == m_focused)
        return;
    // The hook runs while the dataset still stands on the old row, although focusedKey() already
    // returns the new key. Moving it below locate() would make it act on the wrong row.
    if (BeforeFocusedNodeChange)
        BeforeFocusedNodeChange();
    m_focused = key;
    if (m_data->active() && key.isValid())
        m_data->locate(m_key, key);
    Q_EMIT focusedNodeChanged();
}

void DBTreeList::onItemChanged(QStandardItem* item)
{
    if (m_building || !m_data || !m_data->active())
        return;
    const QVariant key = item->data(KeyRole);
    // The dataset must stand on the changed item's row before edit(), or the value would go into
    // whichever row is current. If the key is not found, nothing is written.
    if (!m_data->locate(m_key, key))
        return;
    m_data->edit();
    if (item->column() == 1 && !m_check.isEmpty())
        m_data->fieldByName(m_check).setValue(item->checkState() == Qt::Checked);
    else
        m_data->fieldByName(m_display).setValue(item->text());
}

} // namespace grid
