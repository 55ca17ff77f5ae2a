/*
 * Registers the list and row windows of the requisites, one pair for legal entities and one for
 * private persons, each under its class name with its global pointer.
 */
#include "RequisitesWindowHooks.h"
#include "Tfrm_AboutRequisCompanyFiz.h"
#include "Tfrm_AboutRequisCompanyYur.h"
#include "Tfrm_ListRequisCompanyFiz.h"
#include "Tfrm_ListRequisCompanyYur.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallRequisitesWindows()
{
    InstallWindowHook<Tfrm_ListRequisCompanyYur>(QStringLiteral("Tfrm_ListRequisCompanyYur"), &frm_ListRequisCompanyYur);
    InstallWindowHook<Tfrm_ListRequisCompanyFiz>(QStringLiteral("Tfrm_ListRequisCompanyFiz"), &frm_ListRequisCompanyFiz);
    // The name strings differ in their last three letters, Yur or Fiz; each must match the class
    // and pointer on its own line.
    InstallWindowHook<Tfrm_AboutRequisCompanyYur>(QStringLiteral("Tfrm_AboutRequisCompanyYur"), &frm_AboutRequisCompanyYur);
    InstallWindowHook<Tfrm_AboutRequisCompanyFiz>(QStringLiteral("Tfrm_AboutRequisCompanyFiz"), &frm_AboutRequisCompanyFiz);
}

} // namespace counterparties
