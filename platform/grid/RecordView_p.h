#pragma once
// The model behind card views and vertical grids: one row per card row or grid row
// (categories hold their rows), column 0 the caption, column 1 the value of the
// dataset's current record. Edits go into the dataset's edit buffer; the window that
// owns the dataset posts it.
#include "GridTypes.h"
#include "RecordView.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

class QTreeView;

namespace grid::detail {

// how a view's rows are arranged; what a row shows it tells itself (RecordRow)
class RecordRows {
public:
    virtual ~RecordRows() = default;
    virtual QList<RecordRow*> childrenOf(RecordRow* parent) const = 0;   // null: top level
    virtual RecordRow* parentOf(RecordRow* row) const = 0;
    virtual bool isCategory(RecordRow* row) const = 0;
};

class RecordModel : public QAbstractItemModel {
public:
    RecordModel(const RecordRows* rows, QObject* parent) : QAbstractItemModel(parent), m_rows(rows) {}
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex indexOf(RecordRow* row, int column = 0) const;
    RecordRow* rowOf(const QModelIndex& index) const { return index.isValid() ? static_cast<RecordRow*>(index.internalPointer()) : nullptr; }
    QVariant valueOf(RecordRow* row) const;
    void reset() { beginResetModel(); endResetModel(); }
    void valuesChanged();
    void setDataSet(ado::DataSet* ds) { m_ds = ds; }
    ado::DataSet* dataSet() const { return m_ds; }
    const RecordRows* rows() const { return m_rows; }
    bool editing = true;
    QString lastError;
private:
    const RecordRows* m_rows;
    QPointer<ado::DataSet> m_ds;
};

// wires a tree view, its model and the delegate; binds dataset signals
void setUpRecordTree(QTreeView* tree, RecordModel* model, QObject* owner);
void applyRowVisibility(QTreeView* tree, RecordModel* model, const RecordRows* rows);

// The state every record view has; the derived views add their rows and answer
// the RecordRows questions about them.
class RecordViewPrivate : public RecordRows {
public:
    RecordView* q = nullptr;
    QPointer<ado::DataSource> source;
    QTreeView* tree = nullptr;
    RecordModel* model = nullptr;
    int updating = 0;
    bool pending = false;
    QList<QMetaObject::Connection> connections;

    void bind(ado::DataSet* ds);
    void valuesChanged();
    void rebuild();
};

} // namespace grid::detail
