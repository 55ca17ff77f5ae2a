/*
 * Registers one window's creation hook, tying its name to its class and global pointer.
 */
#include "ContactCardHooks.h"
#include "Tfrm_ContactManDiscript.h"
#include "WindowHooks.h"

namespace tasks {

void InstallContactCardWindows()
{
    InstallWindowHook<Tfrm_ContactManDiscript>(QStringLiteral("Tfrm_ContactManDiscript"), &frm_ContactManDiscript);
}

} // namespace tasks
