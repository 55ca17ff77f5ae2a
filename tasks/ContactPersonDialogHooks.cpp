/*
 * Registers three windows for creation by name, each call pairing the name with the window's class
 * and the global pointer kept for it.
 */
#include "ContactPersonDialogHooks.h"
#include "Tfrm_ContactMan.h"
#include "Tfrm_InsertContactMen.h"
#include "Tfrm_SetFIO.h"
#include "WindowHooks.h"

namespace tasks {

void InstallContactPersonDialogs()
{
    InstallWindowHook<Tfrm_InsertContactMen>(QStringLiteral("Tfrm_InsertContactMen"), &frm_InsertContactMen);
    InstallWindowHook<Tfrm_ContactMan>(QStringLiteral("Tfrm_ContactMan"), &frm_ContactMan);
    InstallWindowHook<Tfrm_SetFIO>(QStringLiteral("Tfrm_SetFIO"), &frm_SetFIO);
}

} // namespace tasks
