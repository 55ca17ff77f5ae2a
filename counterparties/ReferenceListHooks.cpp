// The creation hooks of the reference-list windows of the counterparties.
#include "ReferenceListHooks.h"
#include "Tfrm_AddAdress.h"
#include "Tfrm_BuildAddress.h"
#include "Tfrm_ListBank.h"
#include "Tfrm_ListSprInformInCompany.h"
#include "Tfrm_ListSprRodDeayt.h"
#include "Tfrm_SelectCity.h"
#include "Tfrm_SelectCountry.h"
#include "Tfrm_SelectFormSoobstCompany.h"
#include "Tfrm_SelectGroupCompany.h"
#include "Tfrm_SelectListTipTel.h"
#include "Tfrm_SelectRegion.h"
#include "Tfrm_SelectSprStatusCompany.h"
#include "Tfrm_SelectTimeZone.h"
#include "Tfrm_SelectTipCompany.h"
#include "WindowHooks.h"

namespace counterparties {

// Makes one registration for each of fourteen windows, joining a class, its name as text and the
// address of the global pointer for that window. The function itself creates no window. A new
// reference window needs its header included above and its own line here.
void InstallReferenceListWindows()
{
    // The text repeats the class name letter for letter. The compiler cannot compare the two, so
    // renaming a class means changing its string by hand as well.
    InstallWindowHook<Tfrm_SelectTipCompany>(QStringLiteral("Tfrm_SelectTipCompany"), &frm_SelectTipCompany);
    InstallWindowHook<Tfrm_SelectSprStatusCompany>(QStringLiteral("Tfrm_SelectSprStatusCompany"),
                                                   &frm_SelectSprStatusCompany);
    InstallWindowHook<Tfrm_ListSprInformInCompany>(QStringLiteral("Tfrm_ListSprInformInCompany"),
                                                   &frm_ListSprInformInCompany);
    InstallWindowHook<Tfrm_SelectFormSoobstCompany>(QStringLiteral("Tfrm_SelectFormSoobstCompany"),
                                                    &frm_SelectFormSoobstCompany);
    // The pointer is passed by address, so its value at this moment plays no part.
    InstallWindowHook<Tfrm_SelectGroupCompany>(QStringLiteral("Tfrm_SelectGroupCompany"), &frm_SelectGroupCompany);
    InstallWindowHook<Tfrm_SelectListTipTel>(QStringLiteral("Tfrm_SelectListTipTel"), &frm_SelectListTipTel);
    InstallWindowHook<Tfrm_SelectCountry>(QStringLiteral("Tfrm_SelectCountry"), &frm_SelectCountry);
    InstallWindowHook<Tfrm_SelectRegion>(QStringLiteral("Tfrm_SelectRegion"), &frm_SelectRegion);
    InstallWindowHook<Tfrm_SelectCity>(QStringLiteral("Tfrm_SelectCity"), &frm_SelectCity);
    InstallWindowHook<Tfrm_ListSprRodDeayt>(QStringLiteral("Tfrm_ListSprRodDeayt"), &frm_ListSprRodDeayt);
    // The address windows are registered the same way as the lists, although they build an address
    // instead of offering rows to pick.
    InstallWindowHook<Tfrm_AddAdress>(QStringLiteral("Tfrm_AddAdress"), &frm_AddAdress);
    InstallWindowHook<Tfrm_BuildAddress>(QStringLiteral("Tfrm_BuildAddress"), &frm_BuildAddress);
    InstallWindowHook<Tfrm_ListBank>(QStringLiteral("Tfrm_ListBank"), &frm_ListBank);
    InstallWindowHook<Tfrm_SelectTimeZone>(QStringLiteral("Tfrm_SelectTimeZone"), &frm_SelectTimeZone);
}

} // namespace counterparties
