#include "NewCounterpartyHooks.h"
#include "Tfrm_Sech_company.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallNewCounterpartyWindows()
{
    InstallWindowHook<Tfrm_Sech_company>(QStringLiteral("Tfrm_Sech_company"), &frm_Sech_company);
}

} // namespace counterparties
