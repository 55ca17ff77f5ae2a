/*
 * Locks or unlocks the controls of a task card to match the rights on the current row of a data
 * set. ApplyRightsDisplay finds the open card and leaves it alone when it is bound to another
 * list; otherwise it calls the card's own method of the same name or, if there is none,
 * ApplyTaskCardRights. That function works out one flag from the row and the data module and
 * spreads it over controls found by name.
 */
#include "TaskCardRights.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/DataSet.h"
#include "grid/RecordView.h"
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMetaObject>
#include <QVariant>

namespace {

// the ones that know read-only take it, the others are disabled
void setReadOnly(QObject* control, bool readOnly)
{
    if (!control)
        return;
    if (control->metaObject()->indexOfProperty("readOnly") >= 0)
        control->setProperty("readOnly", readOnly);
    else
        control->setProperty("enabled", !readOnly);
}

void setEnabled(QObject* control, bool enabled)
{
    if (control)
        control->setProperty("enabled", enabled);
}

// QWidget and QAction share no base with setVisible, so each is cast for separately; a null
// control fails both casts and is skipped.
void setVisible(QObject* control, bool visible)
{
    if (auto* w = qobject_cast<QWidget*>(control))
        w->setVisible(visible);
    else if (auto* a = qobject_cast<QAction*>(control))
        a->setVisible(visible);
}

} // namespace

bool ApplyTaskCardRights(QWidget* Card, ado::DataSet* List)
{
    // Without a list, or with a closed or empty one, no field is read and the card ends up locked.
    const bool hasRow = List && List->active() && !List->isEmpty();
    bool allowed = false;
    // A read-only list skips the rights check altogether. While there is no connection window,
    // user and group are passed as 0.
    if (hasRow && !List->readOnly())
        allowed = DataModule1->CanEditRecord(2, frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0,
                                             frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                             List->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                             List->fieldByName(QStringLiteral("ID_CONTACT")).asInteger());
    auto control = [Card](const char* name) { return FindComponent(Card, QLatin1String(name)); };
    setVisible(control("GroupBox_read_only"), !allowed);
    for (const char* name : {"DBLookupComboBox_tip", "DBLookupComboBox_priznak", "DBLookupComboBox_kl", "DBMemo_cel",
                             "DBMemo_rezul", "cxMemoResultAlgorithm"})
        setReadOnly(control(name), !allowed);
    setEnabled(EditorButtonOf(qobject_cast<QWidget*>(control("DBButtonEdit_company")), 0), allowed);
    for (const char* name : {"cxButtonCopyToResult", "dxBarButton4", "dxBarButton5", "N2", "Gjhexbnm1", "TypeCaption",
                             "ButtonProjectPick", "ButtonStepPick"})
        setEnabled(control(name), allowed);
    if (auto* fields = qobject_cast<grid::RecordView*>(control("GridDBCardView_ADD_FIELD")))
        fields->setEditing(allowed);
    QObject* toDeal = control("cxButtonToDeal");
    setEnabled(toDeal, allowed && !DataModule1->ModuleRights.value(20).BlockAddButton);
    bool noDeal = true;
    if (hasRow) {
        const ado::Field deal = List->fieldByName(QStringLiteral("ID_DEAL"));
        // ID_DEAL 0, negative or null offers cxButtonToDeal; 15 offers cxButtonOpenDeal instead.
        noDeal = deal.isNull() || deal.asInteger() <= 0;
    }
    setVisible(control("cxButtonOpenDeal"), !noDeal);
    setVisible(toDeal, noDeal);
    return allowed;
}

void ApplyRightsDisplay(ado::DataSet* List)
{
    if (!DataModule1 || !DataModule1->TaskCardOpen)
        return;
    QDialog* card = WindowGlobal(QStringLiteral("Tfrm_TaskDescript"));
    if (!card)
        return;
    // the card that edits another list is not moved by this one
    const QVariant edited = card->property("CallerDataSet");
    // A missing or null CallerDataSet does not stop the update.
    if (edited.isValid() && edited.value<QObject*>() && edited.value<QObject*>() != List)
        return;
    if (card->metaObject()->indexOfMethod("ApplyRightsDisplay()") >= 0)
        QMetaObject::invokeMethod(card, "ApplyRightsDisplay", Qt::DirectConnection);
    else
        ApplyTaskCardRights(card, List);
}
