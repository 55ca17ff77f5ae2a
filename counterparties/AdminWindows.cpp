#include "AdminWindows.h"
#include "Tfrm_DriveCompanyHistory.h"
#include "Tfrm_ListCuratorsCompany.h"
#include "Tfrm_ListHoldings.h"
#include "Tfrm_MergeCompanies.h"
#include "Tfrm_SendClient.h"
#include "Tfrm_InsertManagerAsCompany.h"
#include "Tfrm_UpdGroupCompany.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallCounterpartyAdminWindows()
{
    InstallWindowHook<Tfrm_MergeCompanies>(QStringLiteral("Tfrm_MergeCompanies"), &frm_MergeCompanies);
    InstallWindowHook<Tfrm_SendClient>(QStringLiteral("Tfrm_SendClient"), &frm_SendClient);
    InstallWindowHook<Tfrm_DriveCompany>(QStringLiteral("Tfrm_DriveCompany"), &frm_DriveCompany);
    InstallWindowHook<Tfrm_ListCuratorsCompany>(QStringLiteral("Tfrm_ListCuratorsCompany"), &frm_ListCuratorsCompany);
    InstallWindowHook<Tfrm_SetCuratorClient>(QStringLiteral("Tfrm_SetCuratorClient"), &frm_SetCuratorClient);
    InstallWindowHook<Tfrm_UpdGroupCompany>(QStringLiteral("Tfrm_UpdGroupCompany"), &frm_UpdGroupCompany);
    InstallWindowHook<Tfrm_ListHoldings>(QStringLiteral("Tfrm_ListHoldings"), &frm_ListHoldings);
    // opened by the project card's expense to its responsible user and by the users list
    InstallWindowHook<Tfrm_InsertManagerAsCompany>(QStringLiteral("Tfrm_InsertManagerAsCompany"),
                                                   &frm_InsertManagerAsCompany);
    // no menu of the program opens the period log yet; its hook is ready for the one that will
    InstallWindowHook<Tfrm_ListHistorySendClient>(QStringLiteral("Tfrm_ListHistorySendClient"),
                                                  &frm_ListHistorySendClient);
}

} // namespace counterparties
