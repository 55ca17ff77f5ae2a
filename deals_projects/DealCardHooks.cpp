/*
 * Ties the deal card window to frm_DealCard, so the window hook and the card factory share one
 * pointer.
 */
#include "DealCardHooks.h"
#include "CardForms.h"
#include "Tfrm_DealCard.h"
#include "WindowHooks.h"

namespace deals_projects {

void InstallDealCardWindows()
{
    InstallWindowHook<Tfrm_DealCard>(QStringLiteral("Tfrm_DealCard"), &frm_DealCard);
    InstallCardFormFactory(14, [] { return frm_DealCard = new Tfrm_DealCard(nullptr); });
}

} // namespace deals_projects
