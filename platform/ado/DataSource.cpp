/*
 * Presents a dataset to Qt item views as a table that grows in steps, and passes moves of the
 * current row between the dataset and the views. The model copies no values: it reads them from
 * the dataset when a view asks, and keeps just m_shown, the number of rows the views have been
 * told of. A data source builds a model for its dataset, hands it to the attached views and
 * replaces it when the dataset changes. While one side is following the other, m_syncing stops the
 * move from coming back as a new one.
 */
#include "DataSource.h"
#include "AdoInternal.h"
#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace ado {

namespace {
constexpr int kFetchStep = 500;
}

// ---------------------------------------------------------------- DataSetModel

// A lazy source is announced page by page and never counted here: the model asks
// whether rows exist (which reads their page) and how many are known so far.
DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds)
{
    m_shown = announced(kFirstLazyRows);
    if (!ds)
        return;
    connect(ds, &DataSet::rowsReset, this, [this] {
        beginResetModel();
        m_shown = announced(kFirstLazyRows);
        endResetModel();
    });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_shown)
            Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    });
    connect(ds, &DataSet::currentRowChanged, this, [this](int row) {
        // a row a lazy view has not reached yet becomes current: show up to it
        if (row >= m_shown && m_ds->hasRecord(row)) {
            // Rounded up to a whole step above the row: for row 1234 a lazy source is asked for
            // (1234 / 500 + 1) * 500 = 1500 rows, and gives fewer if it ends sooner. The count is
            // taken before beginInsertRows because that call must name the exact last row.
            const int upTo = announced((row / kFetchStep + 1) * kFetchStep);
            beginInsertRows({}, m_shown, upTo - 1);
            m_shown = upTo;
            endInsertRows();
        }
    });
}

int DataSetModel::announced(int wanted) const
{
    if (!m_ds)
        return 0;
    return m_ds->isLazy() ? m_ds->recordCountUpTo(wanted) : m_ds->recordCount();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds || index.row() >= m_shown)
        return {};
    if (role == FieldNameRole)
        return m_ds->fieldDefs().at(size_t(index.column())).name;
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawValueRole)
        return {};
    QVariant v;
    // Views call this while painting, and Qt does not support exceptions passing through its event
    // handling, so a failed read is logged and gives an empty cell.
    try {
        v = m_ds->value(index.row(), index.column());
    } catch (const std::exception& e) {
        qWarning("data layer: %s", e.what());
        return {};
    }
    if (role == Qt::DisplayRole)
        return detail::displayText(v);
    return v;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && m_ds && section >= 0 && section < m_ds->fieldCount()
        && (role == Qt::DisplayRole || role == FieldNameRole))
        return m_ds->fieldDefs().at(size_t(section)).name;
    return QAbstractTableModel::headerData(section, o, role);
}

// more rows known than announced, or a lazy source that has not reached its end
bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_ds && (m_shown < m_ds->knownRecordCount() || !m_ds->recordCountKnown());
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int upTo = announced((m_shown / kFetchStep + 1) * kFetchStep);   // reads the rest of a page, or the next one
    // At the end of the source nothing new comes, and beginInsertRows must not be given an empty
    // range.
    if (upTo <= m_shown)
        return;
    beginInsertRows({}, m_shown, upTo - 1);
    m_shown = upTo;
    endInsertRows();
}

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(DataSet* ds, QObject* parent) : QObject(parent)
{
    setDataSet(ds);
}

void DataSource::setDataSet(DataSet* ds)
{
    if (ds == m_ds && (m_model || !ds))
        return;
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    DataSetModel* old = m_model;
    m_ds = ds;
    // The model makes its own connections first, in its constructor, and Qt calls slots in the
    // order of connection: on a move to a row not shown yet, the model has grown before syncViews
    // looks for that row.
    m_model = ds ? new DataSetModel(ds, this) : nullptr;
    if (ds) {
        connect(ds, &DataSet::currentRowChanged, this, [this](int row) { syncViews(row); });
        connect(ds, &DataSet::rowsReset, this, [this] { syncViews(m_ds ? m_ds->recNo() : -1); });
    }
    // attach() appends to m_views, so the loop runs over a copy, and views destroyed meanwhile
    // drop out. The old model is deleted after the loop, when the live views have taken the new
    // one.
    const QList<QPointer<QAbstractItemView>> views = m_views;
    m_views.clear();
    for (const QPointer<QAbstractItemView>& v : views)
        if (v)
            attach(v);
    delete old;
    Q_EMIT dataSetChanged(ds);
}

void DataSource::attach(QAbstractItemView* view)
{
    if (!view)
        return;
    if (m_views.contains(view) && view->model() == m_model && m_model) {
        syncViews(m_ds ? m_ds->recNo() : -1);
        return;
    }
    if (!m_views.contains(view))
        m_views.append(view);
    view->setModel(m_model);
    if (!m_model)
        return;
    // Connected after setModel(), which gives the view a new selection model. A view attached
    // while there is no dataset stays in m_views and gets here when setDataSet() attaches it
    // again.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, view = QPointer<QAbstractItemView>(view)](const QModelIndex& current) {
                if (m_syncing || !m_ds || !current.isValid() || !m_ds->active())
                    return;
                if (current.row() == m_ds->recNo())
                    return;
                m_syncing = true;
                try {
                    m_ds->setRecNo(current.row());
                } catch (const std::exception& e) {
                    // the pending edit could not be written (or an event refused the move):
                    // the dataset stays where it was and the view follows it back
                    qWarning("data layer: %s", e.what());
                }
                m_syncing = false;
                if (m_ds->recNo() != current.row())
                    syncViews(m_ds->recNo());
            });
    syncViews(m_ds ? m_ds->recNo() : -1);
}

void DataSource::syncViews(int row)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    for (const QPointer<QAbstractItemView>& v : m_views) {
        if (!v || v->model() != m_model)
            continue;
        QItemSelectionModel* sel = v->selectionModel();
        // Without a current row (-1), or with one not announced, nothing stays current in the
        // view.
        if (row < 0 || row >= m_model->rowCount()) {
            sel->clearCurrentIndex();
            continue;
        }
        // The view's column is kept while the row changes; a view without a current cell has
        // column -1, which becomes 0.
        const int column = std::max(0, v->currentIndex().column());
        const QModelIndex idx = m_model->index(row, std::min(column, std::max(0, m_model->columnCount() - 1)));
        if (v->currentIndex() != idx) {
            sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            v->scrollTo(idx);
        }
    }
    m_syncing = false;
}

} // namespace ado
