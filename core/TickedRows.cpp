/*
 * Collects the ticked rows of a list as record numbers or as key values, and restores the list's
 * position after a walk. The keys are built from the collected records, so both results have the
 * same rows in the same order.
 */
#include "TickedRows.h"
#include "Gridselectunit.h"
#include "ado/DataSet.h"
#include "grid/TableView.h"
#include <exception>

QList<int> TickedRecords(grid::TableView* View, ado::DataSet* List)
{
    QList<int> records;
    const int tick = List->fieldIndex(QStringLiteral("ID_CH"));
    if (tick < 0)
        return records;
    // only 'True' itself is a tick, as everywhere in the program
    auto take = [&](int record) {
        if (List->value(record, tick).toString() == QLatin1String("True"))
            records << record;
    };
    if (View && View->dataSource()) {
        // A view row is not a record number: if record 4 is shown first and ticked, row 0 adds 4.
        for (int row = 0; View->hasRow(row); ++row)
            take(View->recordOfRow(row));
    } else {
        List->forEachRow(take);
    }
    return records;
}

QList<int> TickedRowKeys(grid::TableView* View, ado::DataSet* List, const QString& KeyField)
{
    QList<int> keys;
    const int key = List->fieldIndex(KeyField);
    if (key < 0)
        return keys;
    for (int record : TickedRecords(View, List))
        keys << List->value(record, key).toInt();
    return keys;
}

TKeepListPosition::TKeepListPosition(grid::TableView* View, ado::DataSet* List, const QString& KeyField)
    : m_view(View), m_list(List), m_key(KeyField), m_kept(BeginKeepPosition(View, List, KeyField))
{
}

TKeepListPosition::~TKeepListPosition()
{
    // An exception leaving a destructor ends the program, so a failed restore is dropped here.
    try {
        EndKeepPosition(m_view, m_list, m_key, m_kept);
    } catch (const std::exception&) {
    }
}
