#pragma once
// The windows that administer counterparties: merging, hand-over and its log,
// curators, departments, holdings.
namespace counterparties {
// installs their creation hooks
void InstallCounterpartyAdminWindows();
}
