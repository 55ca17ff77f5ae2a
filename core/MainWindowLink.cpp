// The helpers of the main window's link that need no main window: the pages and the
// counterparty cards' tab lists share them.
#include "MainWindowLink.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"

namespace {

QString currentUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

bool holdsRows(ado::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }

} // namespace

std::function<bool(int)> TMainWindowLink::DetailRecordFilter(ado::DataSet* Master, ado::DataSet* Detail,
                                                             const QString& Key)
{
    return [Master, Detail, Key](int record) {
        if (!Master->active() || Master->isEmpty())
            return false;
        const int fi = Detail->fieldIndex(Key);
        return fi >= 0 && Detail->value(record, fi).toInt() == Master->fieldByName(Key).asInteger();
    };
}

QList<views::LookupItem> TMainWindowLink::LookupItemsOf(ado::DataSet* List, const QString& Key, const QString& Text)
{
    QList<views::LookupItem> items;
    if (!List || !List->active())
        return items;
    const int k = List->fieldIndex(Key);
    const int t = List->fieldIndex(Text);
    if (k < 0 || t < 0)
        return items;
    List->forEachRow([&](int row) { items.append({List->value(row, k), List->value(row, t).toString()}); });
    return items;
}

// the key (0: none) and the stored path of a files list's current row
std::pair<int, QString> TMainWindowLink::FocusedStoredFile(ado::Query* Files)
{
    if (!Files->active() || Files->isEmpty())
        return {0, QString()};
    return {Files->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger(),
            Files->fieldByName(QStringLiteral("DIR_DOC")).asString()};
}

void TMainWindowLink::StampProjectParameter(ado::DataSet* Parameters, ado::DataSet* Projects)
{
    try {
        ado::DataSet* p = Parameters;
        if (holdsRows(Projects))
            p->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY"))
                .setValue(Projects->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value());
        p->fieldByName(QStringLiteral("MANAGER_NAME_CHANCH_VALUE")).setValue(currentUserName());
        // who added the parameter is written once, when it is added
        if (p->state() == ado::DataSetState::Insert)
            p->fieldByName(QStringLiteral("MANAGER_NAME_CREATOR")).setValue(currentUserName());
    } catch (...) {
        // the parameter is stored without the stamps
    }
}
