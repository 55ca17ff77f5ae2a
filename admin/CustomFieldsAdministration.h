#pragma once
// Custom fields and extra reference lists: the installation of their windows' hooks and
// the rule their typed technical names follow.
//
// Entry points (through WindowHooks.h):
// - "Tfrm_AdminAddFieldModule": the custom fields of each module, no fields;
// - "Tfrm_CreateNewFieldModule": a new custom field, field ModuleId (int);
// - "Tfrm_AdminAddSpr": the reference lists, fields Mode (1 pick, 2 administration) and
//   TargetQuery (a query with a parameter ID, reopened on the chosen list);
// - "Tfrm_CreateNewAddSpr": a new extra list, field CallerQuery (the list of lists);
// - "Tfrm_UpdateAddSpr": the registry row of an extra list, current in frm_AdminAddSpr.
// The database makes the columns and tables itself, for a user whose right it checks.
#include <QString>

class QWidget;

namespace admin {

// Whether a typed technical name can make an identifier of at most 63 bytes behind a
// prefix of PrefixBytes bytes: a Latin letter, then Latin letters, digits or "_".
bool IsValidTechnicalName(const QString& Name, int PrefixBytes);
// The longest technical name behind a prefix of PrefixBytes bytes.
int MaxTechnicalNameLength(int PrefixBytes);

// The signed-in user's name and id as the log-in window holds them (empty, 0 without it).
QString SignedInUserName();
int SignedInUserId();

// Installs the hooks of the five windows above.
void InstallCustomFieldsAdministration();

} // namespace admin
