#pragma once
namespace counterparties {
// The creation hooks of the requisites lists and the requisites row windows.
void InstallRequisitesWindows();
}
