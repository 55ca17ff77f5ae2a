#pragma once
namespace deals {
// The creation hooks of the new deal dialog and the deal dates window, and card
// form 15's factory (the new deal dialog in design mode).
void InstallNewDealWindows();
}
