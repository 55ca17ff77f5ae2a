/*
 * Registers the creation hooks of the forms master and its access dialog, each under the name
 * callers open it by and with the address of its global pointer.
 */
#include "FormConfigAdministration.h"
#include "Tfrm_FormConfigMaster.h"
#include "Tfrm_SelectUserFormConfig.h"
#include "WindowHooks.h"

namespace admin {

void InstallFormConfigAdministration()
{
    InstallWindowHook<Tfrm_FormConfigMaster>(QStringLiteral("Tfrm_FormConfigMaster"), &frm_FormConfigMaster);
    InstallWindowHook<Tfrm_SelectUserFormConfig>(QStringLiteral("Tfrm_SelectUserFormConfig"),
                                                 &frm_SelectUserFormConfig);
}

} // namespace admin
