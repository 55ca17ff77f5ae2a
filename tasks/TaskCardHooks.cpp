/*
 * Offers two ways to get a task card, a window hook under its class name and a factory for id 4,
 * both tied to frm_TaskDescript.
 */
#include "TaskCardHooks.h"
#include "CardForms.h"
#include "Tfrm_TaskDescript.h"
#include "WindowHooks.h"

namespace tasks {

void InstallTaskCardWindows()
{
    InstallWindowHook<Tfrm_TaskDescript>(QStringLiteral("Tfrm_TaskDescript"), &frm_TaskDescript);
    InstallCardFormFactory(4, [] {
        auto* card = new Tfrm_TaskDescript(nullptr);
        frm_TaskDescript = card;
        return static_cast<QWidget*>(card);
    });
}

} // namespace tasks
