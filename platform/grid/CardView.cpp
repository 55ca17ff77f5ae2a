#include "CardView.h"
#include "RecordView_p.h"
#include <QTreeView>

namespace grid {

namespace detail {

class CardViewPrivate : public RecordViewPrivate {
public:
    QList<CardRow*> rows;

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

CardView::CardView(QWidget* parent) : RecordView(std::make_unique<detail::CardViewPrivate>(), parent)
{
    connect(d->tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Q_EMIT focusedRowChanged(qobject_cast<CardRow*>(d->model->rowOf(current))); });
}

detail::CardViewPrivate* CardView::dd() const { return static_cast<detail::CardViewPrivate*>(d.get()); }

CardRow* CardView::addRow(const QString& objectName)
{
    auto* r = new CardRow(this);
    r->setObjectName(objectName);
    dd()->rows.append(r);
    rowsChanged();
    return r;
}

QList<CardRow*> CardView::rows() const { return dd()->rows; }

CardRow* CardView::rowByName(const QString& objectName) const
{
    for (CardRow* r : dd()->rows)
        if (r->objectName() == objectName)
            return r;
    return nullptr;
}

CardRow* CardView::rowByFieldName(const QString& fieldName) const
{
    for (CardRow* r : dd()->rows)
        if (r->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

void CardView::removeRow(CardRow* row)
{
    if (!dd()->rows.removeAll(row))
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

CardView* CardView::ownerOfEditor(QObject* editor)
{
    return static_cast<CardView*>(RecordView::ownerOfEditor(editor, staticMetaObject));
}

} // namespace grid
