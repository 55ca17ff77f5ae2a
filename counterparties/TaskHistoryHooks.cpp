/*
 * Registers Tfrm_ContactCompany's creation hook under its class name, together with its global
 * pointer.
 */
#include "TaskHistoryHooks.h"
#include "Tfrm_ContactCompany.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallTaskHistoryWindow()
{
    InstallWindowHook<Tfrm_ContactCompany>(QStringLiteral("Tfrm_ContactCompany"), &frm_ContactCompany);
}

} // namespace counterparties
