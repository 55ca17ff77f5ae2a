#pragma once
// Row marks of lists with the client-side mark column "ischeck", keeping the current
// row across a reopen of a list, and storing grid view layouts in the registry.
// Free functions over grid views; they keep no state of their own.
//
// A view is any grid view; only table views (banded ones included) bound to a dataset
// have a mark column. A record is a dataset row index (-1 = none); a row index counts
// the rows as the view displays them, from 0; a column index is a position in
// TableView::columns().
#include <QList>
#include <QString>

class QObject;

namespace ado { class DataSet; }
namespace grid { class Column; class TableView; class BandedTableView; }

grid::Column* FindMarkColumn(QObject* view);
int MarkColumnIndex(QObject* view);
bool IsRecordMarkedInColumn(QObject* view, int record, int columnIndex);
bool IsRowMarkedInColumn(QObject* view, int rowIndex, int columnIndex);
bool IsRowMarked(QObject* view, int rowIndex);
bool IsRecordMarked(QObject* view, int record);
void MarkRecordInColumn(QObject* view, int record, int columnIndex, bool value);
void MarkRowInColumn(QObject* view, int rowIndex, int columnIndex, bool value);
void MarkRow(QObject* view, int rowIndex, bool value);
void MarkRecord(QObject* view, int record, bool value);
void MarkFocusedRow(QObject* view, bool value);
void ToggleRowMark(QObject* view, int rowIndex);
void ToggleRecordMark(QObject* view, int record);
int MarkAllRows(QObject* view, bool value);
// the clicked cell as TableView::cellClicked gives it (view = the signal's sender)
void MarkCellClick(QObject* view, int record, grid::Column* column);
void MarkKeyPress(QObject* view, int key);
QList<int> GetMarkedRecords(QObject* view);     // in row order
void DeleteMarkedRows(QObject* view, bool confirm);

int BeginKeepPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName);
void EndKeepPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName, int key);
void RefreshKeepPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName);
void RefreshKeepNextPosition(QObject* view, ado::DataSet* dataSet, const QString& keyFieldName);

void SaveGridLayout(grid::TableView* view, const QString& registryKey, const QString& viewName);
void RestoreGridLayout(grid::TableView* view, const QString& registryKey, const QString& viewName);

// A lookup column's items from an open list: each row's key field shown as its text field;
// no items when the list is not open.
void FillLookupColumn(grid::Column* column, ado::DataSet* list, const QString& keyField, const QString& textField);
