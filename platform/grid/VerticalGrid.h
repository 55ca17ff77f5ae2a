#pragma once
// A data-aware vertical grid (property grid): categories and editor rows showing the
// fields of the dataset's current row, one row per field.
#include "GridTypes.h"
#include "RecordView.h"
#include <QObject>
#include <QVariant>

namespace grid {

namespace detail { class VerticalGridPrivate; }

class VerticalGrid;

class VerticalGridRow : public QObject {
    Q_OBJECT
public:
    enum Kind { Category, Editor };
    Kind kind() const { return m_kind; }
    VerticalGrid* grid() const { return m_grid; }
    VerticalGridRow* parentRow() const { return m_parent; }
    QList<VerticalGridRow*> childRows() const { return m_children; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    Qt::Alignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(Qt::Alignment a);
    const EditorProperties& editor() const { return m_editor; }
    void setEditor(const EditorProperties& editor);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    QVariant value() const;                   // of the current record (editor rows)
private:
    friend class VerticalGrid;
    VerticalGridRow(VerticalGrid* grid, Kind kind, VerticalGridRow* parent);
    void notify();
    VerticalGrid* m_grid;
    Kind m_kind;
    VerticalGridRow* m_parent;
    QList<VerticalGridRow*> m_children;
    QString m_fieldName;
    QString m_caption;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    EditorProperties m_editor;
    bool m_visible = true;
    bool m_readOnly = false;
};

class VerticalGrid : public RecordView {
    Q_OBJECT
public:
    using Row = VerticalGridRow;
    explicit VerticalGrid(QWidget* parent = nullptr);

    Row* addCategory(const QString& caption, Row* parent = nullptr);
    Row* addEditorRow(Row* parent = nullptr, const QString& objectName = QString());
    QList<Row*> rows() const;                 // every row, parents before children
    QList<Row*> topLevelRows() const;
    Row* rowByName(const QString& objectName) const;
    Row* rowByFieldName(const QString& fieldName) const;
    Row* focusedRow() const;
    void setFocusedRow(Row* row);

    static VerticalGrid* ownerOfEditor(QObject* editor);

Q_SIGNALS:
    void focusedRowChanged(grid::VerticalGridRow* row);

private:
    friend class VerticalGridRow;
    detail::VerticalGridPrivate* dd() const;
};

} // namespace grid
