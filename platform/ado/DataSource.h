#pragma once
// Binds a dataset to Qt item views: a table model over the dataset's rows and
// fields, with the view's current row and the dataset's current row kept in step.
#include "DataSet.h"
#include <QAbstractTableModel>
#include <QPointer>

class QAbstractItemView;

namespace ado {

// Roles besides Qt's: the raw value (an ado::Decimal for numerics, QDateTime, ...)
// and the field name of a column.
enum DataRole { RawValueRole = Qt::UserRole + 1, FieldNameRole };

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    DataSet* dataSet() const { return m_ds; }
private:
    // rows to announce when `wanted` are asked for (all rows of an in-memory source)
    int announced(int wanted) const;
    DataSet* m_ds;
    int m_shown = 0;   // rows announced to views (grows by fetchMore for lazy sources)
};

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* ds = nullptr, QObject* parent = nullptr);
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return m_ds; }
    DataSetModel* model() const { return m_model; }
    // sets the view's model and keeps its current row and the dataset's current row in step
    void attach(QAbstractItemView* view);
Q_SIGNALS:
    // the data source now gives another dataset (or none)
    void dataSetChanged(ado::DataSet* dataSet);
private:
    void syncViews(int row);
    QPointer<DataSet> m_ds;
    DataSetModel* m_model = nullptr;
    QList<QPointer<QAbstractItemView>> m_views;
    bool m_syncing = false;
};

} // namespace ado
