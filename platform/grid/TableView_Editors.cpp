// Table views: the in-place editors' owner, the editor open in a cell and the rows
// typed in that could not be written.
#include "TableView.h"
#include "Editors.h"
#include "TableView_p.h"

namespace grid {

namespace detail {

// The owner is kept as a dynamic property on the editor itself, stored as a plain QObject pointer,
// which is the type findOwner() asks for when it reads it back.
void markEditor(QObject* editor, QObject* owner)
{
    if (editor)
        editor->setProperty(ownerProperty(), QVariant::fromValue(owner));
}

// Walks from the editor up its parents, so a child widget inside a marked editor finds the owner
// too. The nearest mark holding a non-null owner wins; a null mark is passed over and the walk
// goes on.
QObject* findOwner(QObject* editor)
{
    for (QObject* o = editor; o; o = o->parent()) {
        const QVariant v = o->property(ownerProperty());
        if (v.isValid())
            if (QObject* owner = v.value<QObject*>())
                return owner;
    }
    return nullptr;
}

// The parent chain is tried first and the mark second, which covers an editor that is not a child
// of its view. A marked owner of another type gives null, because the cast fails.
QObject* ownerOfType(QObject* editor, const QMetaObject& type)
{
    for (QObject* o = editor; o; o = o->parent())
        if (QObject* view = type.cast(o))
            return view;
    return type.cast(findOwner(editor));
}

std::function<void(TableView*, const QString&)>& editErrorHandler()
{
    static std::function<void(TableView*, const QString&)> handler;
    return handler;
}

void TableViewPrivate::reportEditError(const QString& message)
{
    model->editError = message;
    Q_EMIT q->editError(message);
    // told once the cell's editor has closed, outside the model's update
    if (ownEditErrorHandler)
        QTimer::singleShot(0, q, [view = QPointer<TableView>(q), message] {
            // The handler is looked up again when the timer fires: by then the view may be gone or
            // its handler cleared.
            if (view && view->d->ownEditErrorHandler)
                view->d->ownEditErrorHandler(message);
        });
    else if (editErrorHandler())
        QTimer::singleShot(0, q, [view = QPointer<TableView>(q), message] {
            if (view && editErrorHandler())
                editErrorHandler()(view, message);
        });
}

} // namespace detail

void TableView::setEditErrorHandler(std::function<void(TableView* view, const QString& message)> handler)
{
    detail::editErrorHandler() = std::move(handler);
}

void TableView::setOwnEditErrorHandler(std::function<void(const QString& message)> handler)
{
    d->ownEditErrorHandler = std::move(handler);
}

// --- editors

TableView* TableView::ownerOfEditor(QObject* editor)
{
    return static_cast<TableView*>(detail::ownerOfType(editor, staticMetaObject));
}

QWidget* TableView::activeEditor() const
{
    if (!d->table->isEditing())
        return nullptr;
    return d->table->indexWidget(d->table->currentIndex());
}

int TableView::editorRecord() const { return activeEditor() ? focusedRecord() : -1; }
Column* TableView::editorColumn() const { return activeEditor() ? focusedColumn() : nullptr; }

void TableView::showEditor()
{
    const QModelIndex idx = d->table->currentIndex();
    if (idx.isValid())
        d->table->edit(idx);
}

// Writes the editor's value into the model but leaves the editor open; hideEditor(true) calls this
// before it closes the editor, while there is still a value to read.
void TableView::postEditor()
{
    QWidget* editor = activeEditor();
    if (!editor)
        return;
    d->table->itemDelegate()->setModelData(editor, d->model, d->table->currentIndex());
}

void TableView::hideEditor(bool accept)
{
    QWidget* editor = activeEditor();
    if (!editor)
        return;
    if (accept)
        postEditor();
    d->table->closeOpenEditor(editor);
}

} // namespace grid
