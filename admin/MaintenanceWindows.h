#pragma once
// The recycle bin and the SQL script runner: the installation of their windows' hooks.
//
// Entry points (through WindowHooks.h):
// - "Tfrm_ListTrash": the recycle bin, no fields; its PurgeTrashRows also serves a
//   window created and never shown;
// - "Tfrm_ExScriptSQL": the SQL script runner, no fields.
// Each checks by itself what it needs of the signed-in user.

namespace admin {

void InstallMaintenanceWindows();

} // namespace admin
