#pragma once
// The tree of the program's modules an administration window chooses from: one folder
// node per row of its modules query (ID_MODULE in the node's user role, MODULE_NAME shown).
class QTreeWidget;
namespace ado { class Query; }

namespace admin {

// Reopens Modules and adds its rows to Tree (which the caller clears); errors reach the caller.
void FillModuleTree(QTreeWidget* Tree, ado::Query* Modules);

} // namespace admin
