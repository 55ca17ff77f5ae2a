#pragma once
// A card view: the fields of one record (the dataset's current row) as rows of a
// caption and a value editor.
#include "GridTypes.h"
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <memory>

class QTreeView;

namespace ado { class DataSet; class DataSource; }

namespace grid {

namespace detail { class RecordRowsModel; class CardViewPrivate; }

class CardView;

class CardRow : public QObject {
    Q_OBJECT
public:
    CardView* view() const { return m_view; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    Qt::Alignment captionAlignment() const { return m_captionAlignment; }
    void setCaptionAlignment(Qt::Alignment a);
    const EditorProperties& editor() const { return m_editor; }
    void setEditor(const EditorProperties& editor);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    QVariant value() const;                   // of the current record
private:
    friend class CardView;
    explicit CardRow(CardView* view);
    void notify();
    CardView* m_view;
    QString m_fieldName;
    QString m_caption;
    Qt::Alignment m_captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    EditorProperties m_editor;
    bool m_visible = true;
    bool m_readOnly = false;
};

class CardView : public QWidget {
    Q_OBJECT
public:
    explicit CardView(QWidget* parent = nullptr);
    ~CardView() override;
    void setDataSource(ado::DataSource* source);
    ado::DataSource* dataSource() const;
    ado::DataSet* dataSet() const;

    CardRow* addRow(const QString& objectName = QString());
    QList<CardRow*> rows() const;
    CardRow* rowByName(const QString& objectName) const;
    CardRow* rowByFieldName(const QString& fieldName) const;
    void removeRow(CardRow* row);
    CardRow* focusedRow() const;
    void setFocusedRow(CardRow* row);

    bool editing() const;
    void setEditing(bool on);
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const;

    static CardView* ownerOfEditor(QObject* editor);
    QWidget* activeEditor() const;
    QTreeView* treeWidget() const;

Q_SIGNALS:
    void focusedRowChanged(grid::CardRow* row);

private:
    friend class CardRow;
    void rowsChanged();
    std::unique_ptr<detail::CardViewPrivate> d;
};

} // namespace grid
