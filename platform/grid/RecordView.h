#pragma once
// The common part of the card view and the vertical grid: a tree of a caption and a
// value editor per row, showing the fields of the dataset's current record. The
// derived views own their rows; this class binds the data source, keeps the update
// count and rebuilds the tree when the rows change.
#include "GridTypes.h"
#include <QVariant>
#include <QWidget>
#include <memory>

class QTreeView;

namespace ado { class DataSet; class DataSource; }

namespace grid {

namespace detail { class RecordViewPrivate; class RecordModel; }

class RecordView;

// A row of a record view: a caption and the editor of one field of the current
// record. The derived rows name the caption's alignment in their own terms.
class RecordRow : public QObject {
    Q_OBJECT
public:
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    const EditorProperties& editor() const { return m_editor; }
    void setEditor(const EditorProperties& editor);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    QVariant value() const;                   // of the current record (none for a category)
protected:
    explicit RecordRow(RecordView* view, const QString& caption = QString());
    Qt::Alignment captionAlignment() const { return m_captionAlignment; }
    void setCaptionAlignment(Qt::Alignment a);
    RecordView* m_view;                       // null once the row is removed
private:
    friend class detail::RecordModel;
    void notify();
    QString m_fieldName;
    QString m_caption;
    Qt::Alignment m_captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    EditorProperties m_editor;
    bool m_visible = true;
    bool m_readOnly = false;
};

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
    friend class RecordRow;
    RecordView(std::unique_ptr<detail::RecordViewPrivate> dd, QWidget* parent);
    void rowsChanged();
    std::unique_ptr<detail::RecordViewPrivate> d;
};

} // namespace grid
