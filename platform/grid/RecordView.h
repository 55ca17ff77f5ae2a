#pragma once
// The common part of the card view and the vertical grid: a tree of a caption and a
// value editor per row, showing the fields of the dataset's current record. The
// derived views own their rows; this class binds the data source, keeps the update
// count and rebuilds the tree when the rows change.
#include <QWidget>
#include <memory>

class QTreeView;

namespace ado { class DataSet; class DataSource; }

namespace grid {

namespace detail { class RecordViewPrivate; }

class RecordView : public QWidget {
    Q_OBJECT
public:
    ~RecordView() override;
    void setDataSource(ado::DataSource* source);
    ado::DataSource* dataSource() const;
    ado::DataSet* dataSet() const;

    bool editing() const;
    void setEditing(bool on);
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const;

    QWidget* activeEditor() const;
    QTreeView* treeWidget() const;

protected:
    RecordView(std::unique_ptr<detail::RecordViewPrivate> dd, QWidget* parent);
    // the nearest view of the given type that an editor (or its popup) belongs to
    static QObject* ownerOfEditor(QObject* editor, const QMetaObject& type);
    void rowsChanged();
    std::unique_ptr<detail::RecordViewPrivate> d;
};

} // namespace grid
