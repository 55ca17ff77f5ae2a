#pragma once
namespace deals_projects {
// The creation hooks of the new deal dialog and the deal dates window, and card
// form 15's factory (the new deal dialog in design mode).
void InstallNewDealWindows();
}
