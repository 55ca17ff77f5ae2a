/*
 * Builds a grid of rows arranged as a tree, in which categories and editor rows can nest under one
 * another. The add methods create a row and pass it to append(), which links it into its parent's
 * children or the top-level list and then calls rowsChanged(). The private class presents that
 * same tree to the base record view through its overrides, while the lookups walk it depth first.
 */
#include "VerticalGrid.h"
#include "Editors.h"
#include "RecordView_p.h"
#include <QTreeView>

namespace grid {

namespace detail {

class VerticalGridPrivate : public RecordViewPrivate {
public:
    QList<VerticalGridRow*> top;

    // The unchecked cast relies on each row of this view being a VerticalGridRow.
    static VerticalGridRow* rowOf(RecordRow* r) { return static_cast<VerticalGridRow*>(r); }
    QList<RecordRow*> childrenOf(RecordRow* parent) const override
    {
        // Copied one by one because a QList of derived pointers does not convert to a QList of
        // base pointers; a null parent stands for the top level.
        QList<RecordRow*> out;
        for (VerticalGridRow* r : parent ? rowOf(parent)->childRows() : top)
            out << r;
        return out;
    }
    RecordRow* parentOf(RecordRow* r) const override { return r ? rowOf(r)->parentRow() : nullptr; }
    bool isCategory(RecordRow* r) const override { return rowOf(r)->kind() == VerticalGridRow::Category; }
};

} // namespace detail

VerticalGridRow::VerticalGridRow(VerticalGrid* grid, Kind kind, VerticalGridRow* parent, const QString& caption)
    : RecordRow(grid, caption), m_kind(kind), m_parent(parent)
{
}

VerticalGrid* VerticalGridRow::grid() const { return static_cast<VerticalGrid*>(m_view); }

VerticalGrid::VerticalGrid(QWidget* parent) : RecordView(std::make_unique<detail::VerticalGridPrivate>(), parent)
{
    d->tree->setRootIsDecorated(true);
    connect(d->tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        Q_EMIT focusedRowChanged(qobject_cast<VerticalGridRow*>(d->model->rowOf(current)));
    });
}

// The cast holds because the constructor hands the base a VerticalGridPrivate.
detail::VerticalGridPrivate* VerticalGrid::dd() const { return static_cast<detail::VerticalGridPrivate*>(d.get()); }

VerticalGridRow* VerticalGrid::addCategory(const QString& caption, Row* parent)
{
    return append(new VerticalGridRow(this, VerticalGridRow::Category, parent, caption), parent);
}

VerticalGridRow* VerticalGrid::addEditorRow(Row* parent, const QString& objectName)
{
    auto* r = new VerticalGridRow(this, VerticalGridRow::Editor, parent);
    // Named before append(), so the name is already set when rowsChanged() runs.
    r->setObjectName(objectName);
    return append(r, parent);
}

VerticalGridRow* VerticalGrid::append(Row* row, Row* parent)
{
    // The constructor stored only the upward link; this adds the downward one, and both must
    // agree.
    if (parent)
        parent->m_children.append(row);
    else
        dd()->top.append(row);
    rowsChanged();
    return row;
}

QList<VerticalGridRow*> VerticalGrid::rows() const
{
    QList<Row*> out;
    // A std::function, so that the lambda can call itself. Parents precede their children: A with
    // children A1 and A2, then B, gives A, A1, A2, B.
    std::function<void(const QList<Row*>&)> walk = [&](const QList<Row*>& level) {
        for (Row* r : level) {
            out << r;
            walk(r->childRows());
        }
    };
    walk(dd()->top);
    return out;
}

QList<VerticalGridRow*> VerticalGrid::topLevelRows() const { return dd()->top; }

VerticalGridRow* VerticalGrid::rowByName(const QString& objectName) const
{
    for (Row* r : rows())
        if (r->objectName() == objectName)
            return r;
    return nullptr;
}

VerticalGridRow* VerticalGrid::rowByFieldName(const QString& fieldName) const
{
    // Categories are skipped, and of several rows on one field the first in tree order wins.
    for (Row* r : rows())
        if (r->kind() == Row::Editor && r->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

VerticalGridRow* VerticalGrid::focusedRow() const
{
    return qobject_cast<VerticalGridRow*>(d->model->rowOf(d->tree->currentIndex()));
}

void VerticalGrid::setFocusedRow(Row* row)
{
    // An editor row is focused at 1, a category at 0; an invalid index leaves the focus where it
    // was.
    const QModelIndex idx = d->model->indexOf(row, row && row->kind() == Row::Editor ? 1 : 0);
    if (idx.isValid())
        d->tree->setCurrentIndex(idx);
}

VerticalGrid* VerticalGrid::ownerOfEditor(QObject* editor)
{
    return static_cast<VerticalGrid*>(detail::ownerOfType(editor, staticMetaObject));
}

} // namespace grid
