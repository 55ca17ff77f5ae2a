/*
 * Runs the base list window over VID_CONTACT in two modes, selected by ReturnChoice. Editing mode
 * leaves the gate to the base class; choosing mode forces it shut and sends the button, a double
 * click and Enter through ChooseClick. The caller has to set ReturnChoice before the gate is
 * applied, and reads SelectedTypeId after the window closes with 1.
 */
#include "Tfrm_SelectTipContact.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectTipContact.h"

Tfrm_SelectTipContact* frm_SelectTipContact = nullptr;

TReferenceListShape Tfrm_SelectTipContact::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Справочник типов задач");
    s.SelectSql = QStringLiteral("SELECT * FROM VID_CONTACT");
    s.UpdateTable = QStringLiteral("VID_CONTACT");
    s.KeyField = QStringLiteral("ID_VID_CONTACT");
    s.NameField = QStringLiteral("DISCRIPTION_VID_CONTCT");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 25},
                 {QStringLiteral("IMAGE_VID_CONTCT"), QStringLiteral("Icon 16X16"), 60, 0, false, true}};
    s.EmptyText = QStringLiteral("<Нет типов в списке>");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_SelectTipContact::Tfrm_SelectTipContact(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectTipContact>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectTipContact::~Tfrm_SelectTipContact()
{
    if (frm_SelectTipContact == this)
        frm_SelectTipContact = nullptr;
}

void Tfrm_SelectTipContact::ApplyGate(bool Allowed)
{
    if (ReturnChoice != 1) {
        TReferenceListWindow::ApplyGate(Allowed);
        return;
    }
    // The base gate still runs, but with false in place of Allowed, so a user with editing rights
    // gets none while choosing.
    TReferenceListWindow::ApplyGate(false);
    if (ChoiceButton)
        ChoiceButton->setText(QStringLiteral("Выбрать"));
    if (ToolBarPanel)
        ToolBarPanel->hide();
    for (QWidget* spacer : {static_cast<QWidget*>(ui->Panel_spacer1), static_cast<QWidget*>(ui->Panel_spacer2)})
        spacer->hide();
}

void Tfrm_SelectTipContact::ChooseClick()
{
    if (ReturnChoice == 1) {
        // With no row to take, the window stays open and SelectedTypeId keeps its earlier value.
        if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
            return;
        SelectedTypeId = ADOQuery_SELECT->fieldByName(QStringLiteral("ID_VID_CONTACT")).asInteger();
    }
    done(1);
}

void Tfrm_SelectTipContact::OnDoubleClick()
{
    // In editing mode a double click does nothing here, so it cannot close the list by accident.
    if (ReturnChoice == 1)
        ChooseClick();
}

void Tfrm_SelectTipContact::OnEnterOnRow()
{
    if (ReturnChoice == 1)
        ChooseClick();
}
