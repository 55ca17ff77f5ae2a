#pragma once
namespace stock {
// The creation hooks of the warehouse module's reference lists and dialogs.
void InstallStockWindows();
}
