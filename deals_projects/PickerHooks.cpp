/*
 * Registers eight window hooks, each tying a window class and its name to the global pointer of
 * that class.
 */
#include "PickerHooks.h"
#include "Tfrm_SeTipProcess.h"
#include "Tfrm_SelectDealState.h"
#include "Tfrm_SelectDealType.h"
#include "Tfrm_SelectValuePrametrs.h"
#include "Tfrm_SetDeal.h"
#include "Tfrm_SetDealType.h"
#include "Tfrm_SetProcess.h"
#include "Tfrm_SetProjectStepFinalState.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallPickerWindows()
{
    // The string repeats the class name letter for letter, odd spellings such as "Prametrs"
    // included. The compiler can't compare the two, so a new or renamed picker needs its class,
    // string and frm_ pointer checked by eye.
    InstallWindowHook<Tfrm_SelectValuePrametrs>(QStringLiteral("Tfrm_SelectValuePrametrs"), &frm_SelectValuePrametrs);
    InstallWindowHook<Tfrm_SetProcess>(QStringLiteral("Tfrm_SetProcess"), &frm_SetProcess);
    InstallWindowHook<Tfrm_SelectDealType>(QStringLiteral("Tfrm_SelectDealType"), &frm_SelectDealType);
    InstallWindowHook<Tfrm_SelectDealState>(QStringLiteral("Tfrm_SelectDealState"), &frm_SelectDealState);
    InstallWindowHook<Tfrm_SetDeal>(QStringLiteral("Tfrm_SetDeal"), &frm_SetDeal);
    InstallWindowHook<Tfrm_SetDealType>(QStringLiteral("Tfrm_SetDealType"), &frm_SetDealType);
    InstallWindowHook<Tfrm_SeTipProcess>(QStringLiteral("Tfrm_SeTipProcess"), &frm_SeTipProcess);
    InstallWindowHook<Tfrm_SetProjectStepFinalState>(QStringLiteral("Tfrm_SetProjectStepFinalState"),
                                                     &frm_SetProjectStepFinalState);
}

} // namespace deals_projects
