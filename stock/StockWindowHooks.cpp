// The creation hooks of the warehouse module's reference lists and dialogs.
#include "StockWindowHooks.h"
#include "Tfrm_AddStockDocOnDocBase.h"
#include "Tfrm_ListDescauntTovar.h"
#include "Tfrm_SelectGoodType.h"
#include "Tfrm_SelectListUnitcodes.h"
#include "Tfrm_SelectStock.h"
#include "Tfrm_SelectStockDocState.h"
#include "Tfrm_SelectStockDocType.h"
#include "Tfrm_SelectTovarGroup.h"
#include "Tfrm_SetDiscount.h"
#include "Tfrm_SetStockDocEntity.h"
#include "Tfrm_StockDocCard.h"
#include "Tfrm_StockDocCardReport.h"
#include "Tfrm_TovarCard.h"
#include "Tfrm_ListTovar.h"
#include "CardForms.h"
#include "WindowHooks.h"

namespace stock {

// Ties window class names to the code that creates them, so that callers can open these windows by
// name. Entries with a second argument also hand over the address of the window's global pointer.
void InstallStockWindows()
{
    InstallWindowHook<Tfrm_SelectStock>(QStringLiteral("Tfrm_SelectStock"), &frm_SelectStock);
    InstallWindowHook<Tfrm_SelectGoodType>(QStringLiteral("Tfrm_SelectGoodType"), &frm_SelectGoodType);
    InstallWindowHook<Tfrm_SelectStockDocState>(QStringLiteral("Tfrm_SelectStockDocState"),
                                                &frm_SelectStockDocState);
    InstallWindowHook<Tfrm_SelectStockDocType>(QStringLiteral("Tfrm_SelectStockDocType"));
    InstallWindowHook<Tfrm_SelectListUnitcodes>(QStringLiteral("Tfrm_SelectListUnitcodes"), &frm_SelectListUnitcodes);
    InstallWindowHook<Tfrm_SelectTovarGroup>(QStringLiteral("Tfrm_SelectTovarGroup"), &frm_SelectTovarGroup);
    InstallWindowHook<Tfrm_SetStockDocEntity>(QStringLiteral("Tfrm_SetStockDocEntity"));
    InstallWindowHook<Tfrm_ListDescauntTovar>(QStringLiteral("Tfrm_ListDescauntTovar"));
    InstallWindowHook<Tfrm_SetDiscount>(QStringLiteral("Tfrm_SetDiscount"), &frm_SetDiscount);
    InstallWindowHook<Tfrm_TovarCard>(QStringLiteral("Tfrm_TovarCard"), &frm_TovarCard);
    // Registers the goods list itself and the PickGoodsFromCatalogue service, which is why
    // Tfrm_ListTovar has no line of its own here.
    InstallGoodsCatalogue();
    // The factory stores the new card in the global pointer and returns the same pointer. The card
    // has no owner widget, so no parent will delete it.
    InstallCardFormFactory(16, [] { return frm_TovarCard = new Tfrm_TovarCard(nullptr); });
    InstallWindowHook<Tfrm_StockDocCard>(QStringLiteral("Tfrm_StockDocCard"), &frm_StockDocCard);
    // Keys 12 and 13 lead to the same class and the same global pointer, so a card made through
    // one key replaces the pointer stored through the other.
    InstallCardFormFactory(12, [] { return frm_StockDocCard = new Tfrm_StockDocCard(nullptr); });
    InstallCardFormFactory(13, [] { return frm_StockDocCard = new Tfrm_StockDocCard(nullptr); });
    // the print window: without a card it makes a hidden one of its own
    TWindowHook report;
    report.Create = [] { return static_cast<QDialog*>(new Tfrm_StockDocCardReport(nullptr)); };
    // The static downcast does no check at run time. It holds because Create above makes exactly
    // this class.
    report.StoreGlobal = [](QDialog* w) { frm_StockDocCardReport = static_cast<Tfrm_StockDocCardReport*>(w); };
    // Reads the global at each call, so the answer follows the window that is current then, or
    // null.
    report.Global = []() -> QDialog* { return frm_StockDocCardReport; };
    // The hook is moved away here, so report must not be used after this line.
    InstallWindowHook(QStringLiteral("Tfrm_StockDocCardReport"), std::move(report));
    InstallWindowHook<Tfrm_AddStockDocOnDocBase>(QStringLiteral("Tfrm_AddStockDocOnDocBase"),
                                                 &frm_AddStockDocOnDocBase);
}

} // namespace stock
