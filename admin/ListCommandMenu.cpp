/*
 * Builds a context menu that holds no command logic: each item clicks its toolbar button, so the
 * button's own handler does the work.
 */
#include "ListCommandMenu.h"
#include "grid/TableView.h"
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace admin {

QMenu* NewListCommandMenu(QWidget* Owner, const QString& Name, grid::TableView* View,
                          std::initializer_list<QPushButton*> Buttons)
{
    auto* menu = new QMenu(Owner);
    menu->setObjectName(Name);
    for (QPushButton* button : Buttons) {
        QAction* item = menu->addAction(button->text());
        item->setObjectName(button->objectName() + QStringLiteral("Item"));
        QObject::connect(item, &QAction::triggered, button, &QPushButton::click);
        // The state is copied at each opening, so the buttons have to live as long as the menu.
        QObject::connect(menu, &QMenu::aboutToShow, item, [item, button] { item->setEnabled(button->isEnabled()); });
    }
    QTableView* table = View->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table reports the point in viewport coordinates, hence the viewport's mapping.
    QObject::connect(table, &QWidget::customContextMenuRequested, menu,
                     [menu, table](const QPoint& at) { menu->popup(table->viewport()->mapToGlobal(at)); });
    return menu;
}

} // namespace admin
