/*
 * Registers the hooks of the group and rights windows and, through InstallUsersAdministration,
 * those of the users. It also holds the check and the refusal text these windows can share; the
 * check asks the database at each call and keeps no answer.
 */
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "Tfrm_AddGroupUsers.h"
#include "Tfrm_AdminUser.h"
#include "Tfrm_HideModules.h"
#include "Tfrm_SelectGroupUser.h"
#include "Tfrm_SelectValueAdminUser.h"
#include "UsersAdministration.h"
#include "WindowHooks.h"
#include "ado/Query.h"

namespace admin {

QString RefusedWindowText() { return QStringLiteral("У Вас недостаточно прав доступа на открытие этого окна."); }

bool SessionAdministersUsers()
{
    // Without a connection there is nobody to ask, and the answer is no.
    if (!DataModule1 || !DataModule1->ADOConnection1)
        return false;
    try {
        ado::Query query(DataModule1->ADOConnection1);
        query.setSql(QStringLiteral("SELECT dbo.SESSION_HAS_GENERAL_RIGHT('USE_ADMIN_USERS_LIST') AS GRANTED"));
        query.open();
        // No row counts as no, the same as a failed query.
        return !query.isEmpty() && query.fieldByName(QStringLiteral("GRANTED")).asBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

void InstallRightsAdministration()
{
    InstallWindowHook<Tfrm_SelectGroupUser>(QStringLiteral("Tfrm_SelectGroupUser"), &frm_SelectGroupUser);
    InstallWindowHook<Tfrm_AddGroupUsers>(QStringLiteral("Tfrm_AddGroupUsers"), &frm_AddGroupUsers);
    InstallWindowHook<Tfrm_AdminUser>(QStringLiteral("Tfrm_AdminUser"), &frm_AdminUser);
    InstallWindowHook<Tfrm_SelectValueAdminUser>(QStringLiteral("Tfrm_SelectValueAdminUser"),
                                                 &frm_SelectValueAdminUser);
    InstallWindowHook<Tfrm_HideModules>(QStringLiteral("Tfrm_HideModules"), &frm_HideModules);
    // One call at start-up thus covers both groups of windows.
    InstallUsersAdministration();
}

} // namespace admin
