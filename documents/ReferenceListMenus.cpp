/*
 * Fills a list window's pop-up menu with one QAction per tool bar button, kept in the button's
 * "menuAction" property and clicking that button when triggered, so that both run the same
 * handler.
 */
#include "ReferenceListMenus.h"
#include "TReferenceListWindow.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace documents {

void OrderPopupMenu(TReferenceListWindow* List, const QList<QAbstractButton*>& Buttons)
{
    QMenu* menu = List->PopupMenu1;
    if (!menu)
        return;
    // removeAction detaches without deleting, so actions kept on their buttons can be added again
    // below in the new order.
    for (QAction* a : menu->actions())
        menu->removeAction(a);
    for (QAbstractButton* b : Buttons) {
        if (!b)
            continue;
        auto* a = qobject_cast<QAction*>(b->property("menuAction").value<QObject*>());
        if (!a) {
            // Created once per button; a later rebuild reuses it and connects nothing twice.
            a = new QAction(b->text(), menu);
            a->setObjectName(b->objectName() + QStringLiteral("Menu"));
            QObject::connect(a, &QAction::triggered, b, &QAbstractButton::click);
            b->setProperty("menuAction", QVariant::fromValue<QObject*>(a));
            b->installEventFilter(List);
        }
        a->setEnabled(b->isEnabled());
        menu->addAction(a);
    }
}

void EnableListCommand(QAbstractButton* Button, bool Enabled)
{
    if (!Button)
        return;
    Button->setEnabled(Enabled);
    if (auto* a = qobject_cast<QAction*>(Button->property("menuAction").value<QObject*>()))
        a->setEnabled(Enabled);
}

} // namespace documents
