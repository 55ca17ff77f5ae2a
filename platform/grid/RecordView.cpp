/*
 * Shows one record as a tree of captions and values. The model holds no rows itself: it asks a
 * RecordRows object for children and parents on each call and keeps the RecordRow pointer in its
 * indexes. Dataset signals connected in bind() end in dataChanged for the value column, while a
 * changed row property resets the model and sets the tree's hidden, spanned and expanded state
 * again. Both paths stop while the update count is above zero and set one pending flag, which the
 * last endUpdate() answers with a full rebuild. Edits run the other way, through setData() into
 * the dataset's field.
 */
#include "RecordView_p.h"
#include "Editors.h"
#include "TableView_p.h"
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace grid::detail {

QModelIndex RecordModel::index(int row, int column, const QModelIndex& parent) const
{
    // An invalid parent gives a null row, which RecordRows takes as the top level. Both columns of
    // a row carry the same pointer, so rowOf() works from either.
    const QList<RecordRow*> children = m_rows->childrenOf(rowOf(parent));
    if (row < 0 || row >= children.size() || column < 0 || column > 1)
        return {};
    return createIndex(row, column, children[row]);
}

QModelIndex RecordModel::parent(const QModelIndex& child) const
{
    RecordRow* p = m_rows->parentOf(rowOf(child));
    return p ? indexOf(p) : QModelIndex();
}

QModelIndex RecordModel::indexOf(RecordRow* row, int column) const
{
    if (!row)
        return {};
    const QList<RecordRow*> siblings = m_rows->childrenOf(m_rows->parentOf(row));
    // Found by a linear search among the siblings; a row its parent does not list gets an invalid
    // index.
    const int i = int(siblings.indexOf(row));
    return i < 0 ? QModelIndex() : createIndex(i, column, row);
}

int RecordModel::rowCount(const QModelIndex& parent) const
{
    // Children hang below column 0, as Qt's tree views expect; the value cell of a category
    // reports none.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(m_rows->childrenOf(rowOf(parent)).size());
}

int RecordModel::columnCount(const QModelIndex&) const { return 2; }

// Gives an empty value for a category, an unknown field, a closed dataset or one without a current
// record. Painting comes through here, so an exception from the field also becomes an empty value
// and does not travel through Qt's event handling.
QVariant RecordModel::valueOf(RecordRow* row) const
{
    if (!m_ds || !m_ds->active() || !row || m_rows->isCategory(row) || m_ds->recNo() < 0)
        return {};
    const int fi = m_ds->fieldIndex(row->fieldName());
    if (fi < 0)
        return {};
    try {
        return m_ds->field(fi).value();
    } catch (const std::exception&) {
        return {};
    }
}

QVariant RecordModel::data(const QModelIndex& index, int role) const
{
    RecordRow* row = rowOf(index);
    if (!row)
        return {};
    if (index.column() == 0 || m_rows->isCategory(row)) {
        if (index.column() != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole: return row->caption();
        case Qt::BackgroundRole: return QApplication::palette().color(QPalette::Button);
        case Qt::SizeHintRole: return QSize(-1, QFontMetrics(QApplication::font()).height() + 8);
        case Qt::TextAlignmentRole: return QVariant::fromValue(row->captionAlignment());
        case Qt::FontRole:
            if (m_rows->isCategory(row)) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        default: return {};
        }
    }
    const EditorProperties* e = &row->editor();
    // Memo and picture rows give no size hint, which leaves their height to the delegate. Other
    // rows have the font height plus 8: a 16 pixel font gives 24.
    if (role == Qt::SizeHintRole)
        return e->kind == EditorKind::Image || e->kind == EditorKind::Memo ? QVariant()
                                                                          : QVariant(QSize(-1, QFontMetrics(QApplication::font()).height() + 8));
    const QVariant raw = valueOf(row);
    switch (role) {
    // A picture is handed out as the decoration, so its cell has no text; the raw value stays
    // available through the edit role.
    case Qt::DisplayRole: return e->kind == EditorKind::Image ? QVariant() : QVariant(formatValue(raw, *e));
    case Qt::EditRole: return raw;
    case Qt::CheckStateRole: {
        if (e->kind != EditorKind::CheckBox)
            return {};
        return isChecked(raw) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole: return e->kind == EditorKind::Image ? QVariant(pixmapOf(raw)) : QVariant();
    case Qt::ForegroundRole:
        return e->kind == EditorKind::HyperLink ? QVariant(raw.isNull() || !raw.isValid() ? QColor(Qt::gray) : e->linkColor)
                                                : QVariant();
    default: return {};
    }
}

Qt::ItemFlags RecordModel::flags(const QModelIndex& index) const
{
    RecordRow* row = rowOf(index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The value cell can be changed when the view, the row, its editor and the dataset all permit
    // it and the field exists. A check box is made checkable in place of editable, so its toggle
    // reaches setData() with the check state role.
    if (index.column() == 1 && !m_rows->isCategory(row) && editing && !row->readOnly()
        && !row->editor().readOnly && m_ds && m_ds->active() && !m_ds->readOnly()
        && m_ds->fieldIndex(row->fieldName()) >= 0)
        f |= row->editor().kind == EditorKind::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool RecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    RecordRow* row = rowOf(index);
    if (!row || !m_ds || !m_ds->active() || index.column() != 1)
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    try {
        // The dataset is put into edit state before the field is written. If either call throws,
        // the message is kept in lastError and false tells the view that nothing was accepted.
        m_ds->edit();
        m_ds->fieldByName(row->fieldName()).setValue(v);
    } catch (const std::exception& e) {
        lastError = QString::fromUtf8(e.what());
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

// A dataChanged range must lie under one parent, so each group of siblings gets its own signal.
// Captions do not depend on the record, so column 1 alone is announced.
void RecordModel::valuesChanged()
{
    // every value row of every level
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        const int n = rowCount(parent);
        if (n == 0)
            return;
        Q_EMIT dataChanged(index(0, 1, parent), index(n - 1, 1, parent));
        for (int i = 0; i < n; ++i)
            walk(index(i, 0, parent));
    };
    walk({});
}

void setUpRecordTree(QTreeView* tree, RecordModel* model, QObject* owner)
{
    tree->setModel(model);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(true);
    tree->setUniformRowHeights(false);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    tree->header()->setVisible(false);
    tree->header()->setStretchLastSection(true);
    // The model must be set by now: a header without sections ignores the size.
    tree->header()->resizeSection(0, 180);
    tree->setIndentation(12);
    auto* delegate = new EditorDelegate(owner, [model](const QModelIndex& i) -> const EditorProperties* {
        // The delegate receives a pointer, so the default properties for captions and categories
        // are static and outlive the call.
        static const EditorProperties plain;
        if (i.column() != 1)
            return &plain;
        RecordRow* r = model->rowOf(i);
        return r && !model->rows()->isCategory(r) ? &r->editor() : &plain;
    }, tree);
    delegate->gridLines = true;
    tree->setItemDelegate(delegate);
}

// Must run after a model reset, because the tree then forgets which rows were hidden, spanned or
// expanded. Categories are expanded here again, also those the user had collapsed.
void applyRowVisibility(QTreeView* tree, RecordModel* model, const RecordRows* rows)
{
    std::function<void(RecordRow*)> walk = [&](RecordRow* parent) {
        for (RecordRow* r : rows->childrenOf(parent)) {
            const QModelIndex idx = model->indexOf(r);
            tree->setRowHidden(idx.row(), idx.parent(), !r->visible());
            if (rows->isCategory(r)) {
                tree->setFirstColumnSpanned(idx.row(), idx.parent(), true);
                tree->expand(idx);
            }
            walk(r);
        }
    };
    walk(nullptr);
}

void RecordViewPrivate::bind(ado::DataSet* ds)
{
    // The slots are lambdas, which can be disconnected only through their stored connection
    // handles. Without this the previous dataset would go on refreshing the view.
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

void RecordViewPrivate::valuesChanged()
{
    // The flag does not tell a value change from a row change, so either one costs a full rebuild
    // at the end of the update block.
    if (updating > 0) {
        pending = true;
        return;
    }
    model->valuesChanged();
}

void RecordViewPrivate::rebuild()
{
    if (updating > 0) {
        pending = true;
        return;
    }
    model->reset();
    applyRowVisibility(tree, model, this);
}

} // namespace grid::detail

namespace grid {

RecordRow::RecordRow(RecordView* view, const QString& caption) : QObject(view), m_view(view), m_caption(caption) {}

// A removed row has no view any more; its setters then just store the value.
void RecordRow::notify()
{
    if (m_view)
        m_view->rowsChanged();
}

void RecordRow::setFieldName(const QString& name) { m_fieldName = name; notify(); }
void RecordRow::setCaption(const QString& caption) { m_caption = caption; notify(); }
void RecordRow::setCaptionAlignment(Qt::Alignment a) { m_captionAlignment = a; notify(); }
void RecordRow::setEditor(const EditorProperties& editor) { m_editor = editor; notify(); }
void RecordRow::setVisible(bool on) { m_visible = on; notify(); }
void RecordRow::setReadOnly(bool on) { m_readOnly = on; notify(); }
QVariant RecordRow::value() const { return m_view ? m_view->d->model->valueOf(const_cast<RecordRow*>(this)) : QVariant(); }

// The private part arrives complete from the derived class, so it can already answer the model
// when setModel() asks for rows.
RecordView::RecordView(std::unique_ptr<detail::RecordViewPrivate> dd, QWidget* parent)
    : QWidget(parent), d(std::move(dd))
{
    d->q = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->tree = new QTreeView(this);
    d->model = new detail::RecordModel(d.get(), this);
    detail::setUpRecordTree(d->tree, d->model, this);
    layout->addWidget(d->tree);
    setFocusProxy(d->tree);
}

RecordView::~RecordView()
{
    for (const QMetaObject::Connection& c : d->connections)
        disconnect(c);
    // the derived view is gone by now: nothing of the tree may reach its signals
    disconnect(d->tree->selectionModel(), nullptr, this, nullptr);
    // the tree asks the rows about themselves until it is gone
    delete d->tree;
    d->tree = nullptr;
    // Deleted after the tree, which reads it to the end, and before d, which it uses as its source
    // of rows.
    delete d->model;
    d->model = nullptr;
}

void RecordView::setDataSource(ado::DataSource* source)
{
    detail::followDataSource(this, d->source, source, [this](ado::DataSet* ds) { d->bind(ds); });
}

ado::DataSource* RecordView::dataSource() const { return d->source; }
ado::DataSet* RecordView::dataSet() const { return d->source ? d->source->dataSet() : nullptr; }

bool RecordView::editing() const { return d->model->editing; }
// flags() reads the switch on each call, so a repaint is enough and no reset is needed.
void RecordView::setEditing(bool on) { d->model->editing = on; d->tree->viewport()->update(); }

void RecordView::beginUpdate()
{
    if (d->updating++ == 0)
        d->tree->setUpdatesEnabled(false);
}

void RecordView::endUpdate()
{
    // A call without a matching beginUpdate() is ignored, and inner calls just count down.
    if (d->updating == 0 || --d->updating > 0)
        return;
    if (d->pending) {
        d->pending = false;
        // The count is zero here; otherwise rebuild() would only set the flag again. Painting
        // comes back afterwards, so the user sees one change.
        d->rebuild();
    }
    d->tree->setUpdatesEnabled(true);
}

bool RecordView::isUpdating() const { return d->updating > 0; }

// Null when the current cell has no open editor.
QWidget* RecordView::activeEditor() const { return d->tree->indexWidget(d->tree->currentIndex()); }
QTreeView* RecordView::treeWidget() const { return d->tree; }

void RecordView::rowsChanged() { d->rebuild(); }

} // namespace grid
