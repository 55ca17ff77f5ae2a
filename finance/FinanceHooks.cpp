// The creation hooks of the finance windows.
#include "FinanceHooks.h"
#include "Tfrm_ActiveCurrency.h"
#include "CardForms.h"
#include "NeighbourServices.h"
#include "Tfrm_ImportExchange.h"
#include "Tfrm_InsertMany.h"
#include "Tfrm_ListExchange.h"
#include "Tfrm_SelectFormsOplat.h"
#include "Tfrm_SelectNDS.h"
#include "Tfrm_SelectPriznakOpl.h"
#include "Tfrm_SetSchetMony.h"
#include "Tfrm_SetStatMony.h"
#include "Tfrm_SetTipMony.h"
#include "Tfrm_SumFinans.h"
#include "Tfrm_UpdateMany.h"
#include "WindowHooks.h"

namespace finance {

// Each line names one window three times: as a type, as text and as the address of its global
// pointer. All three must agree, and the compiler does not check the text, so a misspelt name
// shows up only at run time.
void InstallFinanceWindows()
{
    InstallWindowHook<Tfrm_SelectFormsOplat>(QStringLiteral("Tfrm_SelectFormsOplat"), &frm_SelectFormsOplat);
    InstallWindowHook<Tfrm_SelectPriznakOpl>(QStringLiteral("Tfrm_SelectPriznakOpl"), &frm_SelectPriznakOpl);
    InstallWindowHook<Tfrm_ActiveCurrency>(QStringLiteral("Tfrm_ActiveCurrency"), &frm_ActiveCurrency);
    InstallWindowHook<Tfrm_ListExchange>(QStringLiteral("Tfrm_ListExchange"), &frm_ListExchange);
    InstallWindowHook<Tfrm_SelectNDS>(QStringLiteral("Tfrm_SelectNDS"), &frm_SelectNDS);
    InstallWindowHook<Tfrm_SetSchetMony>(QStringLiteral("Tfrm_SetSchetMony"), &frm_SetSchetMony);
    InstallWindowHook<Tfrm_SetStatMony>(QStringLiteral("Tfrm_SetStatMony"), &frm_SetStatMony);
    // the payment cards, the type chooser and the totals
    InstallWindowHook<Tfrm_InsertMany>(QStringLiteral("Tfrm_InsertMany"), &frm_InsertMany);
    InstallWindowHook<Tfrm_UpdateMany>(QStringLiteral("Tfrm_UpdateMany"), &frm_UpdateMany);
    InstallWindowHook<Tfrm_SetTipMony>(QStringLiteral("Tfrm_SetTipMony"), &frm_SetTipMony);
    InstallWindowHook<Tfrm_SumFinans>(QStringLiteral("Tfrm_SumFinans"), &frm_SumFinans);
    // The payment cards are also registered under numbers, 10 for the update card and 11 for the
    // insert card. Each call creates a new card without a parent and stores it in the global,
    // which therefore points to the latest card made here.
    InstallCardFormFactory(10, [] { return frm_UpdateMany = new Tfrm_UpdateMany(nullptr); });
    InstallCardFormFactory(11, [] { return frm_InsertMany = new Tfrm_InsertMany(nullptr); });
    // the rates of today after every log-in, on the long-lived import window
    NeighbourServices().ImportTodayRates = [] {
        // The window is created on the first call and reused while the global stays set. The
        // lambda captures nothing and works on the global alone, so it can run long after this
        // function has returned.
        if (!frm_ImportExchange)
            frm_ImportExchange = new Tfrm_ImportExchange(nullptr);
        frm_ImportExchange->ImportTodayRates();
    };
}

} // namespace finance
