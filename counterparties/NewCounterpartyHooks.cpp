/*
 * Registers the three windows of the new counterparty dialog under their class names and adds a
 * card factory for number 3.
 */
#include "NewCounterpartyHooks.h"
#include "CardForms.h"
#include "Tfrm_InsertCompany.h"
#include "Tfrm_Sech_company.h"
#include "Tfrm_SelectTipRun.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallNewCounterpartyWindows()
{
    InstallWindowHook<Tfrm_InsertCompany>(QStringLiteral("Tfrm_InsertCompany"), &frm_InsertCompany);
    InstallWindowHook<Tfrm_SelectTipRun>(QStringLiteral("Tfrm_SelectTipRun"), &frm_SelectTipRun);
    InstallWindowHook<Tfrm_Sech_company>(QStringLiteral("Tfrm_Sech_company"), &frm_Sech_company);
    // The factory also stores the form in frm_InsertCompany; with a null parent, no Qt parent
    // deletes it.
    InstallCardFormFactory(3, [] { return frm_InsertCompany = new Tfrm_InsertCompany(nullptr); });
}

} // namespace counterparties
