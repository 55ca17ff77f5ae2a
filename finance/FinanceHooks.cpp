// The creation hooks of the finance windows.
#include "FinanceHooks.h"
#include "Tfrm_ActiveCurrency.h"
#include "Tfrm_SelectFormsOplat.h"
#include "Tfrm_SelectNDS.h"
#include "Tfrm_SelectPriznakOpl.h"
#include "WindowHooks.h"

namespace finance {

void InstallFinanceWindows()
{
    InstallWindowHook<Tfrm_SelectFormsOplat>(QStringLiteral("Tfrm_SelectFormsOplat"), &frm_SelectFormsOplat);
    InstallWindowHook<Tfrm_SelectPriznakOpl>(QStringLiteral("Tfrm_SelectPriznakOpl"), &frm_SelectPriznakOpl);
    InstallWindowHook<Tfrm_ActiveCurrency>(QStringLiteral("Tfrm_ActiveCurrency"), &frm_ActiveCurrency);
    InstallWindowHook<Tfrm_SelectNDS>(QStringLiteral("Tfrm_SelectNDS"), &frm_SelectNDS);
}

} // namespace finance
