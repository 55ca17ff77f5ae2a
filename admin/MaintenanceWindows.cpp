/*
 * Registers the creation hooks of the recycle bin and the script runner under the names callers
 * open them by.
 */
#include "MaintenanceWindows.h"
#include "Tfrm_ExScriptSQL.h"
#include "Tfrm_ListTrash.h"
#include "WindowHooks.h"

namespace admin {

void InstallMaintenanceWindows()
{
    InstallWindowHook<Tfrm_ListTrash>(QStringLiteral("Tfrm_ListTrash"), &frm_ListTrash);
    InstallWindowHook<Tfrm_ExScriptSQL>(QStringLiteral("Tfrm_ExScriptSQL"), &frm_ExScriptSQL);
}

} // namespace admin
