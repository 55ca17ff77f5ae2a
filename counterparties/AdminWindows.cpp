#include "AdminWindows.h"
#include "Tfrm_MergeCompanies.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallCounterpartyAdminWindows()
{
    InstallWindowHook<Tfrm_MergeCompanies>(QStringLiteral("Tfrm_MergeCompanies"), &frm_MergeCompanies);
}

} // namespace counterparties
