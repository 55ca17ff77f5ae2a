/*
 * Registers the phone and e-mail pickers as window hooks, pairing a class name with the address of
 * its window variable.
 */
#include "ChannelPickerHooks.h"
#include "Tfrm_SelectEmail.h"
#include "Tfrm_SelectTelephone.h"
#include "WindowHooks.h"

namespace counterparties {

void InstallChannelPickers()
{
    InstallWindowHook<Tfrm_SelectTelephone>(QStringLiteral("Tfrm_SelectTelephone"), &frm_SelectTelephone);
    InstallWindowHook<Tfrm_SelectEmail>(QStringLiteral("Tfrm_SelectEmail"), &frm_SelectEmail);
}

} // namespace counterparties
