#pragma once
// The administration of user groups and their rights: who may open it, and the
// installation of its windows' hooks.
//
// Entry points for the windows that build on it (through WindowHooks.h):
// - "Tfrm_SelectGroupUser": the list of groups, no fields;
// - "Tfrm_AdminUser": the rights editor of one group, field GroupId (int);
// - "Tfrm_HideModules": the signed-in user's hidden modules, no fields.
// Each checks by itself, against the database, what it needs of the signed-in user.
#include <QString>

namespace admin {

// The text a window shows when the signed-in user may not open it.
QString RefusedWindowText();

// Whether the signed-in user's group holds USE_ADMIN_USERS_LIST as the database holds
// it now (not as it was at log-in); a failure to ask counts as no.
bool SessionAdministersUsers();

// The creation hooks of the group list, the new-group dialog, the rights editor, its
// value chooser and the hidden-modules window; with them those of the users
// (UsersAdministration.h).
void InstallRightsAdministration();

} // namespace admin
