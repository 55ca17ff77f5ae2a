// The recycle bin of the ten entity tables (one row sent or taken back), the two
// bulk commands over the rows ticked in a list (each row under the user's edit
// right, each row's statement committing on its own), and the user's marker colour.
#include "Gridselectunit.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_ConectWindow.h"
#include "grid/TableView.h"
#include <QDateTime>

namespace {

struct TTrashTable {
    int module;
    const char* table;
    const char* key;
};

// the tables rows are sent to the recycle bin from, by module
constexpr TTrashTable TrashTables[] = {
    {0, "LIST_CONTACT_MAN", "ID_CONTACT_MAN"},
    {1, "COMPANY", "ID_COMPANY"},
    {2, "LIST_CONTACT_COMPANY", "ID_CONTACT"},
    {3, "LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY"},
    {4, "LIST_DOCUMENTS", "ID_DOC"},
    {5, "LIST_MANYS", "ID_MANY"},
    {6, "LIST_STOCK_DOC", "ID_LIST_STOCK_DOC"},
    {12, "LIST_ATACH_DOCUMENTS", "ID_LIST_ATACH_DOC"},
    {13, "LIST_MSOUTLOOK_MESSAGES", "ID_LIST_MSOUTLOOK_MESSAGES"},
    {20, "LIST_DEAL", "ID_DEAL"},
};

const TTrashTable* trashTable(int moduleId)
{
    for (const TTrashTable& t : TrashTables)
        if (t.module == moduleId)
            return &t;
    return nullptr;
}

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

} // namespace



bool TDataModule1::SendToTrash(int moduleId, int key)
{
    const TTrashTable* t = trashTable(moduleId);
    if (!t)
        return false;   // no table of the recycle bin: nothing is run
    try {
        const QString keyColumn = QLatin1String(t->key);
        ADOCommand_all->setCommandText(
            QStringLiteral("UPDATE %1 SET TRASH = 1,MANAGER_TRASH =:MANAGER_TRASH, DATE_TRASH =:DATE_TRASH WHERE %2 =:%2")
                .arg(QLatin1String(t->table), keyColumn));
        ADOCommand_all->paramByName(keyColumn).setValue(key);
        ADOCommand_all->paramByName(QStringLiteral("MANAGER_TRASH"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
        // the workstation's clock, not the server's
        ADOCommand_all->paramByName(QStringLiteral("DATE_TRASH")).setValue(QDateTime::currentDateTime());
        ADOCommand_all->execute();
        return true;
    } catch (const std::exception& e) {
        ShowInfoMessage(QStringLiteral("Ошибка перемещения записи в корзину: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TDataModule1::RestoreFromTrash(int moduleId, int key)
{
    const TTrashTable* t = trashTable(moduleId);
    if (!t)
        return false;
    try {
        const QString keyColumn = QLatin1String(t->key);
        ADOCommand_all->setCommandText(
            QStringLiteral("UPDATE %1 SET TRASH = 0 WHERE %2 =:%2").arg(QLatin1String(t->table), keyColumn));
        ADOCommand_all->paramByName(keyColumn).setValue(key);
        ADOCommand_all->execute();
        return true;
    } catch (const std::exception& e) {
        ShowInfoMessage(QStringLiteral("Ошибка восстановления записи из корзины: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TDataModule1::SendMarkedRowsToTrash(ado::Query* ListQuery, grid::Column* KeyColumn, int ModuleId,
                                         grid::TableView* GridView, grid::Column* CompanyColumn)
{
    if (ListQuery->recordCount() < 1) {
        ShowPlainMessage(QStringLiteral("Список пуст, нет записей для удаления."));
        return;
    }
    if (!AskYesNo(QStringLiteral(
            "Данная операция может занять несколько минут.Вы сможете изменить значения только у тех записей,к "
            "которым у Вас есть права на редактирование значений.Отправить все отмеченные позиции в корзину ?")))
        return;
    // a tick set last in the grid and not stored yet is stored now
    try {
        ListQuery->edit();
        ListQuery->post();
    } catch (const std::exception&) {
    }
    const QString keyFieldName = KeyColumn->fieldName();
    const int savedKey = ListQuery->fieldByName(keyFieldName).asInteger();
    // the ticks as stored
    ListQuery->close();
    ListQuery->open();
    BeginKeepPosition(GridView, ListQuery, keyFieldName);
    try {
        // the rows as the view shows them: its order and its own filter
        TRightsReadOnce rights;
        for (int record : TickedRecords(GridView, ListQuery)) {
            const int companyId = GridView->value(record, CompanyColumn).toInt();
            const int key = GridView->value(record, KeyColumn).toInt();
            // refused rows are skipped without a word; a failed send says so itself
            if (CanEditRecord(ModuleId, currentUserId(), currentGroupId(), companyId, key))
                SendToTrash(ModuleId, key);
        }
        ListQuery->close();
        ListQuery->open();
    } catch (const std::exception&) {
        // the walk ends quietly; the rows done so far stay done
    }
    EndKeepPosition(GridView, ListQuery, keyFieldName, savedKey);
}

void TDataModule1::SetFieldForMarkedRows(int ModuleId, ado::Query* ListQuery, const QVariant& Value,
                                         const QString& FieldName, const QString& CompanyKeyField,
                                         const QString& RecordKeyField, grid::TableView* GridView)
{
    if (ListQuery->recordCount() < 1) {
        ShowPlainMessage(QStringLiteral("Список пуст, нет записей для изменения."));
        return;
    }
    try {
        ListQuery->edit();
        ListQuery->post();
    } catch (const std::exception&) {
    }
    const int savedKey = BeginKeepPosition(GridView, ListQuery, RecordKeyField);
    try {
        // the ticked rows as the view shows them, taken before any of them changes
        TRightsReadOnce rights;
        for (int record : TickedRecords(GridView, ListQuery)) {
            ListQuery->setRecNo(record);
            const int companyId = ListQuery->fieldByName(CompanyKeyField).asInteger();
            const int recordId = ListQuery->fieldByName(RecordKeyField).asInteger();
            if (CanEditRecord(ModuleId, currentUserId(), currentGroupId(), companyId, recordId)) {
                ListQuery->edit();
                ListQuery->fieldByName(FieldName).setValue(Value);
                ListQuery->post();
            }
        }
        ListQuery->close();
        ListQuery->open();
    } catch (const std::exception&) {
        // a refused post ends the walk quietly; the rows posted before keep their value,
        // and the refused row shows again what is stored
        ListQuery->cancel();
    }
    EndKeepPosition(GridView, ListQuery, RecordKeyField, savedKey);
}

int TDataModule1::GetUserMarkerColor(int userId)
{
    ado::Query& q = *ADOQuery_GET_COLOR_MARKER;
    q.close();
    q.paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
    q.open();
    const int colour = q.fieldByName(QStringLiteral("COLOR_SCHLURER_MARKER")).asInteger();   // no row, NULL: 0
    q.close();
    return colour;
}
