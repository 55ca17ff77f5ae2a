#pragma once

namespace tasks {
// the task card's window hook (into frm_TaskDescript) and its card form factory (id 4)
void InstallTaskCardWindows();
} // namespace tasks
