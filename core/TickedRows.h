#pragma once
// The ticked rows of a list (ID_CH = 'True') as the commands for "every ticked row"
// walk them: in the view's order and through its filter, the list's current row kept.
#include <QList>
#include <QString>

namespace ado { class DataSet; }
namespace grid { class TableView; }

// the records (row numbers of the list) of the ticked rows, in the view's order and
// filter (every row of the list in its own order without a view); a list read on demand
// is read page by page, never counted
QList<int> TickedRecords(grid::TableView* View, ado::DataSet* List);
// the KeyField values of the ticked rows, in the same order
QList<int> TickedRowKeys(grid::TableView* View, ado::DataSet* List, const QString& KeyField);

// keeps the list's current row (and the view's repainting) from construction to
// destruction, also when the walk in between fails
class TKeepListPosition {
public:
    TKeepListPosition(grid::TableView* View, ado::DataSet* List, const QString& KeyField);
    ~TKeepListPosition();
    TKeepListPosition(const TKeepListPosition&) = delete;
    TKeepListPosition& operator=(const TKeepListPosition&) = delete;
private:
    grid::TableView* m_view;
    ado::DataSet* m_list;
    QString m_key;
    int m_kept;
};
