/*
 * Handles row marks, the current row across a requery, and view layouts in the registry. Mark
 * calls come in row and record forms: the row forms translate through recordOfRow, and the marks
 * are finally read and written by IsRecordMarkedInColumn and MarkRecordInColumn. Both ignore a
 * negative index, so the -1 of a view without a mark column passes through harmlessly. Keeping the
 * position is a Begin and End pair around the requery, which also holds the view's update state.
 */
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "ado/Connection.h"
#include "ado/DataSet.h"
#include "grid/Column.h"
#include "grid/RecordView.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include <QScopeGuard>

namespace {

const QString kMarkField = QStringLiteral("ischeck");
const QString kAutoWidth = QStringLiteral("AutoWidth");

// the table view (banded ones included) behind a view, when it is bound to a dataset
grid::TableView* boundTableView(QObject* view)
{
    auto* table = qobject_cast<grid::TableView*>(view);
    return table && table->dataSet() ? table : nullptr;
}

// the update state of any grid view (table, card, vertical grid); none for other objects
void beginViewUpdate(QObject* view)
{
    if (auto* t = qobject_cast<grid::TableView*>(view))
        t->beginUpdate();
    else if (auto* r = qobject_cast<grid::RecordView*>(view))
        r->beginUpdate();
}

void endViewUpdate(QObject* view)
{
    if (auto* t = qobject_cast<grid::TableView*>(view))
        t->endUpdate();
    else if (auto* r = qobject_cast<grid::RecordView*>(view))
        r->endUpdate();
}

// Without a data module the message is dropped, so the functions here also run before it exists.
void showInfo(const QString& text)
{
    if (DataModule1)
        DataModule1->ShowInfoMessage(text);
}

// Declared early for DeleteMarkedRows; the definition follows below, in the same unnamed
// namespace.
void requeryShowingFailure(ado::DataSet* dataSet);

} // namespace

// ---------------------------------------------------------------- marks

grid::Column* FindMarkColumn(QObject* view)
{
    grid::TableView* table = boundTableView(view);
    return table ? table->columnByFieldName(kMarkField) : nullptr;
}

// The index is looked up anew on each call, since a column's position can change; loops fetch it
// once and use the InColumn forms.
int MarkColumnIndex(QObject* view)
{
    grid::Column* c = FindMarkColumn(view);
    return c ? c->index() : -1;
}

bool IsRecordMarkedInColumn(QObject* view, int record, int columnIndex)
{
    grid::TableView* table = boundTableView(view);
    if (columnIndex < 0 || record < 0 || !table)
        return false;
    grid::Column* c = table->column(columnIndex);
    return c && grid::isChecked(table->value(record, c));
}

bool IsRowMarkedInColumn(QObject* view, int rowIndex, int columnIndex)
{
    grid::TableView* table = boundTableView(view);
    return table && IsRecordMarkedInColumn(view, table->recordOfRow(rowIndex), columnIndex);
}

bool IsRowMarked(QObject* view, int rowIndex) { return IsRowMarkedInColumn(view, rowIndex, MarkColumnIndex(view)); }

bool IsRecordMarked(QObject* view, int record) { return IsRecordMarkedInColumn(view, record, MarkColumnIndex(view)); }

void MarkRecordInColumn(QObject* view, int record, int columnIndex, bool value)
{
    grid::TableView* table = boundTableView(view);
    if (columnIndex < 0 || record < 0 || !table)
        return;
    if (grid::Column* c = table->column(columnIndex))
        table->setValue(record, c, value);   // in the client only
}

void MarkRowInColumn(QObject* view, int rowIndex, int columnIndex, bool value)
{
    grid::TableView* table = boundTableView(view);
    if (table)
        MarkRecordInColumn(view, table->recordOfRow(rowIndex), columnIndex, value);
}

void MarkRow(QObject* view, int rowIndex, bool value) { MarkRowInColumn(view, rowIndex, MarkColumnIndex(view), value); }

void MarkRecord(QObject* view, int record, bool value) { MarkRecordInColumn(view, record, MarkColumnIndex(view), value); }

void MarkFocusedRow(QObject* view, bool value)
{
    if (grid::TableView* table = boundTableView(view))
        MarkRow(view, table->focusedRowIndex(), value);
}

// The mark column is checked first because without one IsRowMarked reads false for every row.
void ToggleRowMark(QObject* view, int rowIndex)
{
    if (rowIndex < 0 || MarkColumnIndex(view) < 0)
        return;
    MarkRow(view, rowIndex, !IsRowMarked(view, rowIndex));
}

void ToggleRecordMark(QObject* view, int record)
{
    if (record < 0)
        return;
    MarkRecord(view, record, !IsRecordMarked(view, record));
}

// Returns the number of rows visited, whether or not their mark changed: 0 for an empty list, -1
// when there is no mark column.
int MarkAllRows(QObject* view, bool value)
{
    const int column = MarkColumnIndex(view);
    if (column < 0)
        return -1;
    // Not null here: a column index from 0 up is found only in a bound table view.
    grid::TableView* table = boundTableView(view);
    ado::DataSet* ds = table->dataSet();
    const int rows = table->rowCount();
    // one repaint for the whole list
    table->beginUpdate();
    ds->disableControls();
    // Runs on every way out, an exception included, and undoes the two calls in reverse order;
    // otherwise the view and the dataset's controls would stay frozen.
    auto restore = qScopeGuard([&] {
        ds->enableControls();
        table->endUpdate();
    });
    for (int row = 0; row < rows; ++row)
        MarkRowInColumn(view, row, column, value);
    return rows;
}

void MarkCellClick(QObject* view, int record, grid::Column* column)
{
    grid::Column* mark = FindMarkColumn(view);
    if (mark && column == mark)
        ToggleRecordMark(view, record);
}

// Acts only while the mark column itself has the focus, so the key keeps its meaning in other
// columns.
void MarkKeyPress(QObject* view, int key)
{
    if (key != 32)
        return;
    grid::TableView* table = boundTableView(view);
    grid::Column* mark = FindMarkColumn(view);
    if (table && mark && table->focusedColumn() == mark)
        ToggleRowMark(view, table->focusedRowIndex());
}

// Walks displayed rows but returns dataset records: if rows 0, 1, 2 show records 5, 2, 9 and the
// first and last are marked, the result is 5, 9.
QList<int> GetMarkedRecords(QObject* view)
{
    QList<int> out;
    grid::TableView* table = boundTableView(view);
    const int column = MarkColumnIndex(view);
    if (!table || column < 0)
        return out;
    const int rows = table->rowCount();
    for (int row = 0; row < rows; ++row)
        if (IsRowMarkedInColumn(view, row, column))
            out << table->recordOfRow(row);
    return out;
}

// Deletes the marked rows in one transaction: written whole or not at all. A failure
// is reported and the list read again, so that it shows what the table holds.
void DeleteMarkedRows(QObject* view, bool confirm)
{
    // Collected before the selection is touched. A non-empty list also proves that the view is a
    // bound table, so table needs no null check below.
    const QList<int> marked = GetMarkedRecords(view);
    if (marked.isEmpty()) {
        if (confirm)
            showInfo(QStringLiteral("Позиции не отмечены. Укажите позицию и повторите попытку."));
        return;
    }
    // A missing data module counts as "no". With confirm false neither the question nor the
    // "nothing marked" message appears, but a failure is still reported.
    if (confirm && !(DataModule1 && DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить все отмеченные позиции ?"))))
        return;
    grid::TableView* table = boundTableView(view);
    ado::DataSet* ds = table->dataSet();
    table->setMultiSelect(true);
    table->clearSelection();
    for (int record : marked)
        table->selectRecord(record);
    QString error;
    try {
        if (!ds->connection())
            throw ado::Error(QStringLiteral("The dataset has no connection"));
        // The commit is reached only when the whole selection was deleted; an exception leaves the
        // block before it.
        ado::Transaction transaction(*ds->connection());
        table->deleteSelection();
        transaction.commit();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    table->clearSelection();
    table->setMultiSelect(false);
    // Null means that no exception was caught. An exception with an empty text gives an empty but
    // non-null string, so it still counts as a failure.
    if (error.isNull())
        return;
    showInfo(QStringLiteral("ВНИМАНИЕ не удалось удалить отмеченные позиции, ни одна позиция не удалена.\n") + error);
    // the rows removed from the list before the failure are back in the table
    table->beginUpdate();
    requeryShowingFailure(ds);
    table->endUpdate();
}

// ---------------------------------------------------------------- kept position

int BeginKeepPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName)
{
    int key = -1;
    try {
        beginViewUpdate(view);
        if (!dataSet)
            throw ado::Error(QStringLiteral("No dataset"));
        if (dataSet->active()) {
            const ado::Field f = dataSet->fieldByName(keyFieldName);
            key = f.isNull() ? 0 : f.asInteger();
        } else {
            key = 0;
        }
    } catch (const std::exception&) {
        key = -1;
    }
    return key;
}

void EndKeepPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName, int key)
{
    // Only keys above 0 are searched for, so the 0 and -1 of BeginKeepPosition leave the row where
    // the requery put it.
    if (key > 0 && dataSet) {
        try {
            dataSet->locate(keyFieldName, key, ado::LocateCaseInsensitive | ado::LocatePartialKey);
        } catch (const std::exception&) {
            // not found: the dataset stays where it is
        }
    }
    endViewUpdate(view);
}

namespace {
// The rows read again; a failure is said, and the rows shown stay as they were.
void requeryShowingFailure(ado::DataSet* dataSet)
{
    // The exception stops here so that callers go on to end the view update they began.
    try {
        dataSet->requery();
    } catch (const std::exception& e) {
        showInfo(QStringLiteral("ВНИМАНИЕ не удалось обновить список.\n") + QString::fromUtf8(e.what()));
    }
}
} // namespace

void RefreshKeepPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName)
{
    const int key = BeginKeepPosition(view, dataSet, keyFieldName);
    if (dataSet)
        requeryShowingFailure(dataSet);
    EndKeepPosition(view, dataSet, keyFieldName, key);
}

// Keeps the row after the current one. With keys 7, 8, 9 and the current row at 8, key becomes 9;
// at 9, next runs past the end and prior steps back, so 9 is kept.
void RefreshKeepNextPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName)
{
    int key = 0;
    // A failure leaves key at 0: the list is still read again, just without a search for the row.
    try {
        beginViewUpdate(view);
        if (dataSet && dataSet->active()) {
            dataSet->next();
            if (dataSet->eof())
                dataSet->prior();
            key = dataSet->fieldByName(keyFieldName).asInteger();
        }
    } catch (const std::exception&) {
    }
    if (dataSet)
        requeryShowingFailure(dataSet);
    EndKeepPosition(view, dataSet, keyFieldName, key);
}

// ---------------------------------------------------------------- layouts

void SaveGridLayout(grid::TableView* view, const QString& registryKey, const QString& viewName)
{
    if (!view)
        return;
    view->storeToRegistry(registryKey, viewName);
    // The flag goes into the subkey named after the view, where RestoreGridLayout looks for it.
    const QString key = registryKey + QLatin1Char('\\') + viewName;
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (!r.openKey(key, true))
            throw reg::RegistryError(key);
        r.writeBool(kAutoWidth, view->columnAutoWidth());
        r.closeKey();
    } catch (const std::exception&) {
        showInfo(QStringLiteral("ВНИМАНИЕ не удалось сохранить авторазмер таблицы. Ключ настроек [HKEY_CURRENT_USER\\")
                 + key + QStringLiteral("] "));
    }
}

void RestoreGridLayout(grid::TableView* view, const QString& registryKey, const QString& viewName)
{
    if (!view)
        return;
    try {
        view->restoreFromRegistry(registryKey, viewName);
    } catch (const std::exception&) {
    }
    // Stays true when the key is absent or reading it throws, so a view that was never saved
    // starts with automatic width.
    bool autoWidth = true;
    const QString key = registryKey + QLatin1Char('\\') + viewName;
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.keyExists(key) && r.openKey(key, false))
            autoWidth = r.readBool(kAutoWidth);
    } catch (const std::exception&) {
    }
    // Set after the stored layout is applied, so this flag has the last word. The one stored value
    // drives both column width and cell height.
    view->setColumnAutoWidth(autoWidth);
    view->setCellAutoHeight(autoWidth);
    // columns not offered in the column chooser stay hidden, whatever the stored layout said
    for (grid::Column* c : view->columns())
        if (!c->customizable())
            c->setVisible(false);
}

void FillLookupColumn(grid::Column* column, ado::DataSet* list, const QString& keyField, const QString& textField)
{
    // A copy: the new items reach the column only through setEditor at the end. A closed list
    // therefore clears the old items instead of keeping them.
    grid::EditorProperties p = column->editor();
    p.lookupItems.clear();
    if (list->active()) {
        const int key = list->fieldIndex(keyField);
        const int text = list->fieldIndex(textField);
        list->forEachRow([&](int row) {
            p.lookupItems.append(views::LookupItem{list->value(row, key), list->value(row, text).toString()});
        });
    }
    column->setEditor(p);
}
