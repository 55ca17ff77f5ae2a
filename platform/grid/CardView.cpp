#include "CardView.h"
#include "RecordView_p.h"
#include "Editors.h"
#include "ado/DataSource.h"
#include <QTreeView>
#include <QVBoxLayout>

namespace grid {

namespace detail {

class CardViewPrivate : public RecordRows {
public:
    CardView* q = nullptr;
    QPointer<ado::DataSource> source;
    QList<CardRow*> rows;
    QTreeView* tree = nullptr;
    RecordModel* model = nullptr;
    int updating = 0;
    bool pending = false;
    QList<QMetaObject::Connection> connections;

    QList<QObject*> childrenOf(QObject* parent) const override
    {
        QList<QObject*> out;
        if (!parent)
            for (CardRow* r : rows)
                out << r;
        return out;
    }
    QObject* parentOf(QObject*) const override { return nullptr; }
    QString captionOf(QObject* r) const override { return static_cast<CardRow*>(r)->caption(); }
    QString fieldOf(QObject* r) const override { return static_cast<CardRow*>(r)->fieldName(); }
    const EditorProperties* editorOf(QObject* r) const override { return &static_cast<CardRow*>(r)->editor(); }
    Qt::Alignment captionAlignmentOf(QObject* r) const override { return static_cast<CardRow*>(r)->captionAlignment(); }
    bool isCategory(QObject*) const override { return false; }
    bool readOnlyOf(QObject* r) const override { return static_cast<CardRow*>(r)->readOnly(); }
    bool visibleOf(QObject* r) const override { return static_cast<CardRow*>(r)->visible(); }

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

CardRow::CardRow(CardView* view) : QObject(view), m_view(view) {}

void CardRow::notify()
{
    if (m_view)
        m_view->rowsChanged();
}

void CardRow::setFieldName(const QString& name) { m_fieldName = name; notify(); }
void CardRow::setCaption(const QString& caption) { m_caption = caption; notify(); }
void CardRow::setCaptionAlignment(Qt::Alignment a) { m_captionAlignment = a; notify(); }
void CardRow::setEditor(const EditorProperties& editor) { m_editor = editor; notify(); }
void CardRow::setVisible(bool on) { m_visible = on; notify(); }
void CardRow::setReadOnly(bool on) { m_readOnly = on; notify(); }
QVariant CardRow::value() const { return m_view ? m_view->d->model->valueOf(const_cast<CardRow*>(this)) : QVariant(); }

CardView::CardView(QWidget* parent) : QWidget(parent), d(std::make_unique<detail::CardViewPrivate>())
{
    d->q = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->tree = new QTreeView(this);
    d->model = new detail::RecordModel(d.get(), this);
    detail::setUpRecordTree(d->tree, d->model, this);
    layout->addWidget(d->tree);
    setFocusProxy(d->tree);
    connect(d->tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Q_EMIT focusedRowChanged(qobject_cast<CardRow*>(d->model->rowOf(current))); });
}

CardView::~CardView()
{
    for (const QMetaObject::Connection& c : d->connections)
        disconnect(c);
    // the tree asks the rows about themselves until it is gone
    delete d->tree;
    d->tree = nullptr;
    delete d->model;
    d->model = nullptr;
}

void CardView::setDataSource(ado::DataSource* source)
{
    if (d->source)
        disconnect(d->source, nullptr, this, nullptr);
    d->source = source;
    if (source)
        connect(source, &ado::DataSource::dataSetChanged, this, [this](ado::DataSet* ds) { d->bind(ds); });
    d->bind(source ? source->dataSet() : nullptr);
}

ado::DataSource* CardView::dataSource() const { return d->source; }
ado::DataSet* CardView::dataSet() const { return d->source ? d->source->dataSet() : nullptr; }

CardRow* CardView::addRow(const QString& objectName)
{
    auto* r = new CardRow(this);
    r->setObjectName(objectName);
    d->rows.append(r);
    rowsChanged();
    return r;
}

QList<CardRow*> CardView::rows() const { return d->rows; }

CardRow* CardView::rowByName(const QString& objectName) const
{
    for (CardRow* r : d->rows)
        if (r->objectName() == objectName)
            return r;
    return nullptr;
}

CardRow* CardView::rowByFieldName(const QString& fieldName) const
{
    for (CardRow* r : d->rows)
        if (r->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

void CardView::removeRow(CardRow* row)
{
    if (!d->rows.removeAll(row))
        return;
    row->m_view = nullptr;
    row->deleteLater();
    rowsChanged();
}

CardRow* CardView::focusedRow() const { return qobject_cast<CardRow*>(d->model->rowOf(d->tree->currentIndex())); }

void CardView::setFocusedRow(CardRow* row)
{
    const QModelIndex idx = d->model->indexOf(row, 1);
    if (idx.isValid())
        d->tree->setCurrentIndex(idx);
}

bool CardView::editing() const { return d->model->editing; }
void CardView::setEditing(bool on) { d->model->editing = on; d->tree->viewport()->update(); }

void CardView::beginUpdate()
{
    if (d->updating++ == 0)
        d->tree->setUpdatesEnabled(false);
}

void CardView::endUpdate()
{
    if (d->updating == 0 || --d->updating > 0)
        return;
    if (d->pending) {
        d->pending = false;
        d->rebuild();
    }
    d->tree->setUpdatesEnabled(true);
}

bool CardView::isUpdating() const { return d->updating > 0; }

CardView* CardView::ownerOfEditor(QObject* editor)
{
    for (QObject* o = editor; o; o = o->parent())
        if (auto* view = qobject_cast<CardView*>(o))
            return view;
    return qobject_cast<CardView*>(detail::findOwner(editor));
}

QWidget* CardView::activeEditor() const
{
    QWidget* w = d->tree->indexWidget(d->tree->currentIndex());
    return w;
}

QTreeView* CardView::treeWidget() const { return d->tree; }

void CardView::rowsChanged() { d->rebuild(); }

} // namespace grid
