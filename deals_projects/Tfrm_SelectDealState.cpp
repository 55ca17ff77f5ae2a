/*
 * Lists the deal statuses in a reference list window and returns the current one to the caller.
 * ListShape() describes the table, its single column and the gestures, and goes to the base
 * constructor. ChooseClick() stores the key in SelectedStatusId before ending the dialog, so the
 * caller can read it by the modal result.
 */
#include "Tfrm_SelectDealState.h"
#include "ado/Query.h"
#include "ui_Tfrm_SelectDealState.h"

Tfrm_SelectDealState* frm_SelectDealState = nullptr;

TReferenceListShape Tfrm_SelectDealState::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Статусы сделок");
    s.SelectSql = QStringLiteral("select * from LIST_STATUS_DEAL");
    s.UpdateTable = QStringLiteral("LIST_STATUS_DEAL");
    s.KeyField = QStringLiteral("ID_STATUS_DEAL");
    s.NameField = QStringLiteral("STATUS_DEAL");
    s.Columns = {{QStringLiteral("STATUS_DEAL"), QStringLiteral("Статус"), 250}};
    s.Search = false;
    s.ChoicePanel = true;
    s.ContextMenu = false;
    s.SaveButton = false;   // an edit is written as the grid leaves the row
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    return s;
}

Tfrm_SelectDealState::Tfrm_SelectDealState(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectDealState>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectDealState::~Tfrm_SelectDealState()
{
    if (frm_SelectDealState == this)
        frm_SelectDealState = nullptr;
}

// With no row the id is 0 and the result 2, distinct from both Accepted (1) and Rejected (0).
void Tfrm_SelectDealState::ChooseClick()
{
    const bool row = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty();
    SelectedStatusId = row ? ADOQuery_SELECT->fieldByName(Shape().KeyField).asInteger() : 0;
    done(row ? QDialog::Accepted : 2);
}
