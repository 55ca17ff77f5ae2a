/*
 * Registers five windows by name with their classes and global pointers, and adds a factory that
 * builds one of them as card form 5.
 */
#include "NewTaskHooks.h"
#include "CardForms.h"
#include "Tfrm_HistoryRetimeContact.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_PerenosContact.h"
#include "Tfrm_SelectTipRun_Task.h"
#include "Tfrm_SetTipContact.h"
#include "WindowHooks.h"

namespace tasks {

void InstallNewTaskWindows()
{
    InstallWindowHook<Tfrm_InsertContact>(QStringLiteral("Tfrm_InsertContact"), &frm_InsertContact);
    InstallWindowHook<Tfrm_SetTipContact>(QStringLiteral("Tfrm_SetTipContact"), &frm_SetTipContact);
    InstallWindowHook<Tfrm_SelectTipRun_Task>(QStringLiteral("Tfrm_SelectTipRun_Task"), &frm_SelectTipRun_Task);
    InstallWindowHook<Tfrm_PerenosContact>(QStringLiteral("Tfrm_PerenosContact"), &frm_PerenosContact);
    InstallWindowHook<Tfrm_HistoryRetimeContact>(QStringLiteral("Tfrm_HistoryRetimeContact"),
                                                 &frm_HistoryRetimeContact);
    // The assignment's value is returned, so the global pointer and the caller get the same card.
    // It has no Qt parent to delete it.
    InstallCardFormFactory(5, [] { return frm_InsertContact = new Tfrm_InsertContact(nullptr); });
}

} // namespace tasks
