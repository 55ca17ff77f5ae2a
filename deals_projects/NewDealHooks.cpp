/*
 * Registers hooks for two windows and a factory for card form 15, which stores the dialog it
 * creates in frm_AddNewDeal, the same pointer the first hook is given.
 */
#include "NewDealHooks.h"
#include "CardForms.h"
#include "Tfrm_AddNewDeal.h"
#include "Tfrm_ChangeDealDates.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallNewDealWindows()
{
    InstallWindowHook<Tfrm_AddNewDeal>(QStringLiteral("Tfrm_AddNewDeal"), &frm_AddNewDeal);
    InstallWindowHook<Tfrm_ChangeDealDates>(QStringLiteral("Tfrm_ChangeDealDates"), &frm_ChangeDealDates);
    InstallCardFormFactory(15, [] { return frm_AddNewDeal = new Tfrm_AddNewDeal(nullptr); });
}

} // namespace deals_projects
