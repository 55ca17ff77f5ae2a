#include "VerticalGrid.h"
#include "RecordView_p.h"
#include "Editors.h"
#include "ado/DataSource.h"
#include <QTreeView>
#include <QVBoxLayout>

namespace grid {

namespace detail {

class VerticalGridPrivate : public RecordRows {
public:
    VerticalGrid* q = nullptr;
    QPointer<ado::DataSource> source;
    QList<VerticalGridRow*> top;
    QTreeView* tree = nullptr;
    RecordModel* model = nullptr;
    int updating = 0;
    bool pending = false;
    QList<QMetaObject::Connection> connections;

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

    void bind(ado::DataSet* ds)
    {
        for (const QMetaObject::Connection& c : connections)
            QObject::disconnect(c);
        connections.clear();
        model->setDataSet(ds);
        if (ds) {
            const auto changed = [this] { valuesChanged(); };
            connections << QObject::connect(ds, &ado::DataSet::currentRowChanged, q, changed);
            connections << QObject::connect(ds, &ado::DataSet::rowsReset, q, changed);
            connections << QObject::connect(ds, &ado::DataSet::rowChanged, q, changed);
            connections << QObject::connect(ds, &ado::DataSet::stateChanged, q, changed);
        }
        valuesChanged();
    }
    void valuesChanged()
    {
        if (updating > 0) {
            pending = true;
            return;
        }
        model->valuesChanged();
    }
    void rebuild()
    {
        if (updating > 0) {
            pending = true;
            return;
        }
        model->reset();
        applyRowVisibility(tree, model, this);
    }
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

VerticalGrid::VerticalGrid(QWidget* parent) : QWidget(parent), d(std::make_unique<detail::VerticalGridPrivate>())
{
    d->q = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->tree = new QTreeView(this);
    d->model = new detail::RecordModel(d.get(), this);
    detail::setUpRecordTree(d->tree, d->model, this);
    d->tree->setRootIsDecorated(true);
    layout->addWidget(d->tree);
    setFocusProxy(d->tree);
    connect(d->tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        Q_EMIT focusedRowChanged(qobject_cast<VerticalGridRow*>(d->model->rowOf(current)));
    });
}

VerticalGrid::~VerticalGrid()
{
    for (const QMetaObject::Connection& c : d->connections)
        disconnect(c);
    // the tree asks the rows about themselves until it is gone
    delete d->tree;
    d->tree = nullptr;
    delete d->model;
    d->model = nullptr;
}

void VerticalGrid::setDataSource(ado::DataSource* source)
{
    if (d->source)
        disconnect(d->source, nullptr, this, nullptr);
    d->source = source;
    if (source)
        connect(source, &ado::DataSource::dataSetChanged, this, [this](ado::DataSet* ds) { d->bind(ds); });
    d->bind(source ? source->dataSet() : nullptr);
}

ado::DataSource* VerticalGrid::dataSource() const { return d->source; }
ado::DataSet* VerticalGrid::dataSet() const { return d->source ? d->source->dataSet() : nullptr; }

VerticalGridRow* VerticalGrid::addCategory(const QString& caption, Row* parent)
{
    auto* r = new VerticalGridRow(this, VerticalGridRow::Category, parent);
    r->m_caption = caption;
    if (parent)
        parent->m_children.append(r);
    else
        d->top.append(r);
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
        d->top.append(r);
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
    walk(d->top);
    return out;
}

QList<VerticalGridRow*> VerticalGrid::topLevelRows() const { return d->top; }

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

bool VerticalGrid::editing() const { return d->model->editing; }
void VerticalGrid::setEditing(bool on) { d->model->editing = on; d->tree->viewport()->update(); }

void VerticalGrid::beginUpdate()
{
    if (d->updating++ == 0)
        d->tree->setUpdatesEnabled(false);
}

void VerticalGrid::endUpdate()
{
    if (d->updating == 0 || --d->updating > 0)
        return;
    if (d->pending) {
        d->pending = false;
        d->rebuild();
    }
    d->tree->setUpdatesEnabled(true);
}

bool VerticalGrid::isUpdating() const { return d->updating > 0; }

VerticalGrid* VerticalGrid::ownerOfEditor(QObject* editor)
{
    for (QObject* o = editor; o; o = o->parent())
        if (auto* g = qobject_cast<VerticalGrid*>(o))
            return g;
    return qobject_cast<VerticalGrid*>(detail::findOwner(editor));
}

QWidget* VerticalGrid::activeEditor() const { return d->tree->indexWidget(d->tree->currentIndex()); }
QTreeView* VerticalGrid::treeWidget() const { return d->tree; }

void VerticalGrid::rowsChanged() { d->rebuild(); }

} // namespace grid
