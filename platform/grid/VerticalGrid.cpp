#include "VerticalGrid.h"
#include "RecordView_p.h"
#include <QTreeView>

namespace grid {

namespace detail {

class VerticalGridPrivate : public RecordViewPrivate {
public:
    QList<VerticalGridRow*> top;

    static VerticalGridRow* rowOf(QObject* o) { return static_cast<VerticalGridRow*>(o); }
    QList<QObject*> childrenOf(QObject* parent) const override
    {
        QList<QObject*> out;
        for (VerticalGridRow* r : parent ? rowOf(parent)->childRows() : top)
            out << r;
        return out;
    }
    QObject* parentOf(QObject* r) const override { return r ? rowOf(r)->parentRow() : nullptr; }
    QString captionOf(QObject* r) const override { return rowOf(r)->caption(); }
    QString fieldOf(QObject* r) const override { return rowOf(r)->fieldName(); }
    const EditorProperties* editorOf(QObject* r) const override { return &rowOf(r)->editor(); }
    Qt::Alignment captionAlignmentOf(QObject* r) const override { return rowOf(r)->headerAlignment(); }
    bool isCategory(QObject* r) const override { return rowOf(r)->kind() == VerticalGridRow::Category; }
    bool readOnlyOf(QObject* r) const override { return rowOf(r)->readOnly(); }
    bool visibleOf(QObject* r) const override { return rowOf(r)->visible(); }
};

} // namespace detail

VerticalGridRow::VerticalGridRow(VerticalGrid* grid, Kind kind, VerticalGridRow* parent)
    : QObject(grid), m_grid(grid), m_kind(kind), m_parent(parent)
{
}

void VerticalGridRow::notify()
{
    if (m_grid)
        m_grid->rowsChanged();
}

void VerticalGridRow::setFieldName(const QString& name) { m_fieldName = name; notify(); }
void VerticalGridRow::setCaption(const QString& caption) { m_caption = caption; notify(); }
void VerticalGridRow::setHeaderAlignment(Qt::Alignment a) { m_headerAlignment = a; notify(); }
void VerticalGridRow::setEditor(const EditorProperties& editor) { m_editor = editor; notify(); }
void VerticalGridRow::setVisible(bool on) { m_visible = on; notify(); }
void VerticalGridRow::setReadOnly(bool on) { m_readOnly = on; notify(); }

QVariant VerticalGridRow::value() const
{
    return m_grid && m_kind == Editor ? m_grid->d->model->valueOf(const_cast<VerticalGridRow*>(this)) : QVariant();
}

VerticalGrid::VerticalGrid(QWidget* parent) : RecordView(std::make_unique<detail::VerticalGridPrivate>(), parent)
{
    d->tree->setRootIsDecorated(true);
    connect(d->tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        Q_EMIT focusedRowChanged(qobject_cast<VerticalGridRow*>(d->model->rowOf(current)));
    });
}

detail::VerticalGridPrivate* VerticalGrid::dd() const { return static_cast<detail::VerticalGridPrivate*>(d.get()); }

VerticalGridRow* VerticalGrid::addCategory(const QString& caption, Row* parent)
{
    auto* r = new VerticalGridRow(this, VerticalGridRow::Category, parent);
    r->m_caption = caption;
    if (parent)
        parent->m_children.append(r);
    else
        dd()->top.append(r);
    rowsChanged();
    return r;
}

VerticalGridRow* VerticalGrid::addEditorRow(Row* parent, const QString& objectName)
{
    auto* r = new VerticalGridRow(this, VerticalGridRow::Editor, parent);
    r->setObjectName(objectName);
    if (parent)
        parent->m_children.append(r);
    else
        dd()->top.append(r);
    rowsChanged();
    return r;
}

QList<VerticalGridRow*> VerticalGrid::rows() const
{
    QList<Row*> out;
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
    const QModelIndex idx = d->model->indexOf(row, row && row->kind() == Row::Editor ? 1 : 0);
    if (idx.isValid())
        d->tree->setCurrentIndex(idx);
}

VerticalGrid* VerticalGrid::ownerOfEditor(QObject* editor)
{
    return static_cast<VerticalGrid*>(RecordView::ownerOfEditor(editor, staticMetaObject));
}

} // namespace grid
