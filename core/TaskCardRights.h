#pragma once
// The rights display of the task card: what the user may change of the task the card
// shows, for the current row of the list the card edits. The card applies it when it
// is shown; every list that opens the card applies it from its after-scroll reaction.
namespace ado { class DataSet; }
class QWidget;

// The open task card (frm_TaskDescript while TaskCardOpen) shown for List's current
// row; nothing when no card is open or the card edits another list. Errors are said
// by the card.
void ApplyRightsDisplay(ado::DataSet* List);

// The display itself on Card's controls (found by name) for List's current row;
// returns whether the user may edit the task. A list with the read-only lock type
// never allows. Throws what the rights check throws.
bool ApplyTaskCardRights(QWidget* Card, ado::DataSet* List);
