/*
 * Rereads a modules query and turns each row into a top-level folder node that carries the
 * module's id.
 */
#include "ModuleTree.h"
#include "ado/Query.h"
#include <QStyle>
#include <QTreeWidget>

namespace admin {

void FillModuleTree(QTreeWidget* Tree, ado::Query* Modules)
{
    // Closed first, so that an already open query is read afresh and not shown from its old rows.
    Modules->close();
    Modules->open();
    const int id = Modules->fieldIndex(QStringLiteral("ID_MODULE"));
    const int name = Modules->fieldIndex(QStringLiteral("MODULE_NAME"));
    const QIcon icon = Tree->style()->standardIcon(QStyle::SP_DirIcon);
    Modules->forEachRow([&](int row) {
        auto* node = new QTreeWidgetItem(Tree, QStringList{Modules->value(row, name).toString()});
        node->setData(0, Qt::UserRole, Modules->value(row, id));
        node->setIcon(0, icon);
    });
}

} // namespace admin
