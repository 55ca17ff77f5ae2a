#include "TickedRows.h"
#include "Gridselectunit.h"
#include "ado/DataSet.h"
#include "grid/TableView.h"
#include <exception>

QList<int> TickedRowKeys(grid::TableView* View, ado::DataSet* List, const QString& KeyField)
{
    QList<int> keys;
    const int tick = List->fieldIndex(QStringLiteral("ID_CH"));
    const int key = List->fieldIndex(KeyField);
    if (tick < 0 || key < 0)
        return keys;
    auto take = [&](int record) {
        if (List->value(record, tick).toString() == QLatin1String("True"))
            keys << List->value(record, key).toInt();
    };
    if (View && View->dataSource()) {
        for (int row = 0; row < View->rowCount(); ++row)
            take(View->recordOfRow(row));
    } else {
        List->forEachRow(take);
    }
    return keys;
}

TKeepListPosition::TKeepListPosition(grid::TableView* View, ado::DataSet* List, const QString& KeyField)
    : m_view(View), m_list(List), m_key(KeyField), m_kept(BeginKeepPosition(View, List, KeyField))
{
}

TKeepListPosition::~TKeepListPosition()
{
    try {
        EndKeepPosition(m_view, m_list, m_key, m_kept);
    } catch (const std::exception&) {
    }
}
