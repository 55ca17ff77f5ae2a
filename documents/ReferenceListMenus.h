#pragma once
// Small helpers of the documents' list windows built on TReferenceListWindow.
#include <QList>

class QAbstractButton;
class TReferenceListWindow;

namespace documents {

// Rebuilds the list's pop-up menu with the commands of these buttons in this order;
// a command follows its button's enabled state.
void OrderPopupMenu(TReferenceListWindow* List, const QList<QAbstractButton*>& Buttons);
// Enables or disables a tool bar button together with its pop-up menu command.
void EnableListCommand(QAbstractButton* Button, bool Enabled);

} // namespace documents
