#pragma once
namespace counterparties {
// The creation hook of a counterparty's task history window.
void InstallTaskHistoryWindow();
}
