#pragma once
namespace counterparties {
// installs the creation hooks of the new counterparty dialog's windows
void InstallNewCounterpartyWindows();
}
