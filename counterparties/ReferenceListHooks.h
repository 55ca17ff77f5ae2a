#pragma once
namespace counterparties {
// installs the creation hooks of the counterparty reference lists, geography, banks and
// the address dialogs
void InstallReferenceListWindows();
}
