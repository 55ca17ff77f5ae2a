#pragma once
// The context menu of an administration list: the toolbar's commands again, over the
// rows of the list's grid.
#include <QString>
#include <initializer_list>

class QMenu;
class QPushButton;
class QWidget;
namespace grid { class TableView; }

namespace admin {

// A menu named Name, owned by Owner, with one item per button (named "<button>Item"):
// the item clicks its button and is enabled as the button is when the menu opens; it
// opens on a right click in the rows of View.
QMenu* NewListCommandMenu(QWidget* Owner, const QString& Name, grid::TableView* View,
                          std::initializer_list<QPushButton*> Buttons);

} // namespace admin
