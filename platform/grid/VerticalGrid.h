/*
 * Declares a tree of rows on top of RecordView: each row keeps its kind, its parent and its
 * children. The row constructor is private and open to VerticalGrid as a friend, so other code
 * gets rows from addCategory and addEditorRow and walks the tree through the read accessors.
 */
#pragma once
// A data-aware vertical grid (property grid): categories and editor rows showing the
// fields of the dataset's current row, one row per field.
#include "RecordView.h"

namespace grid {

namespace detail { class VerticalGridPrivate; }

class VerticalGrid;

class VerticalGridRow : public RecordRow {
    Q_OBJECT
public:
    enum Kind { Category, Editor };
    Kind kind() const { return m_kind; }
    VerticalGrid* grid() const;
    VerticalGridRow* parentRow() const { return m_parent; }
    // Returns the list by value, so a caller can walk it while rows are being added to the grid.
    QList<VerticalGridRow*> childRows() const { return m_children; }
    Qt::Alignment headerAlignment() const { return captionAlignment(); }
    void setHeaderAlignment(Qt::Alignment a) { setCaptionAlignment(a); }
private:
    friend class VerticalGrid;
    VerticalGridRow(VerticalGrid* grid, Kind kind, VerticalGridRow* parent, const QString& caption = QString());
    Kind m_kind;
    VerticalGridRow* m_parent;
    QList<VerticalGridRow*> m_children;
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
    // The argument type carries its namespace because moc stores the signature as written, and
    // string-based connects compare that text.
    void focusedRowChanged(grid::VerticalGridRow* row);

private:
    detail::VerticalGridPrivate* dd() const;
    Row* append(Row* row, Row* parent);
};

} // namespace grid
