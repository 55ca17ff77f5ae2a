#pragma once
namespace finance {
// The creation hooks of the finance windows.
void InstallFinanceWindows();
}
