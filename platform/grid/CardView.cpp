/*
 * Keeps a flat list of card rows and answers the shared record view's questions about the row tree
 * from it. Adding or removing a row changes the list first and calls rowsChanged() afterwards.
 * Focus is held by the tree view's current index, which the model translates to and from rows.
 */
#include "CardView.h"
#include "Editors.h"
#include "RecordView_p.h"
#include <QTreeView>

namespace grid {

namespace detail {

class CardViewPrivate : public RecordViewPrivate {
public:
    QList<CardRow*> rows;

    QList<RecordRow*> childrenOf(RecordRow* parent) const override
    {
        QList<RecordRow*> out;
        // A null parent means the root, so it yields the whole list; a real row has no children.
        if (!parent)
            for (CardRow* r : rows)
                out << r;
        return out;
    }
    RecordRow* parentOf(RecordRow*) const override { return nullptr; }
    bool isCategory(RecordRow*) const override { return false; }
};

} // namespace detail

CardRow::CardRow(CardView* view) : RecordRow(view) {}

CardView* CardRow::view() const { return static_cast<CardView*>(m_view); }

CardView::CardView(QWidget* parent) : RecordView(std::make_unique<detail::CardViewPrivate>(), parent)
{
    // The base constructor must already have given the tree its model, because this binds to the
    // selection model that exists now.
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
    // A null row, another view's row or one already removed is not found, so it is left untouched.
    if (!dd()->rows.removeAll(row))
        return;
    // Deletion waits for the event loop, so the detached row outlives this call.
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
    return static_cast<CardView*>(detail::ownerOfType(editor, staticMetaObject));
}

} // namespace grid
