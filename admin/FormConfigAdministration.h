#pragma once
// The layout configurations: the installation of the hooks of the forms master and of
// its access dialog.
//
// Entry points (through WindowHooks.h):
// - "Tfrm_FormConfigMaster": the forms master, no fields; opened by the main window's
//   "Мастер форм" for groups with the right to it;
// - "Tfrm_SelectUserFormConfig": the access dialog, field ConfigId.
// The form configurator (Tfrm_DockConfig) is created once at start-up instead.

namespace admin {

void InstallFormConfigAdministration();

} // namespace admin
