/*
 * Lists the signatory bases of the counterparty in CompanyId and limits changes to users with the
 * edit right on it. CompanyId must be set before the window is shown, as showing it binds the
 * query parameter. CompanyEditAllowed is the common gate for the buttons, for saving and for
 * deleting.
 */
#include "Tfrm_SelectListSprOsnovDocCompany.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_SelectListSprOsnovDocCompany.h"
#include <QShowEvent>

Tfrm_SelectListSprOsnovDocCompany* frm_SelectListSprOsnovDocCompany = nullptr;

namespace {
const QString NoRightText =
    QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
}

Tfrm_SelectListSprOsnovDocCompany::Tfrm_SelectListSprOsnovDocCompany(QWidget* Owner)
    : TBasisListWindow(BasisShape(false), false, Owner), ui(std::make_unique<Ui::Tfrm_SelectListSprOsnovDocCompany>())
{
    ui->setupUi(this);
    BindBasisControls();
    ADOQuery_SELECT->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
}

Tfrm_SelectListSprOsnovDocCompany::~Tfrm_SelectListSprOsnovDocCompany()
{
    if (frm_SelectListSprOsnovDocCompany == this)
        frm_SelectListSprOsnovDocCompany = nullptr;
}

void Tfrm_SelectListSprOsnovDocCompany::showEvent(QShowEvent* Event)
{
    // the counterparty's rows: the list is opened anew for CompanyId
    if (!Event->spontaneous()) {
        // Closed before the base class handles the event, so rows of a previously shown
        // counterparty are not kept.
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    }
    TBasisListWindow::showEvent(Event);
    // Opens the list if the base handler has left it closed.
    if (!Event->spontaneous() && !ADOQuery_SELECT->active())
        FormShow();
}

bool Tfrm_SelectListSprOsnovDocCompany::CompanyEditAllowed()
{
    if (m_rightFor != CompanyId) {
        // The answer is kept until CompanyId changes. It is marked as asked before the call, so a
        // failing check is reported once and then counts as no right. A CompanyId of 0 gives no
        // right without asking.
        m_rightFor = CompanyId;
        const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
        const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
        try {
            m_right = CompanyId > 0 && DataModule1->CanEditRecord(1, user, group, CompanyId, CompanyId);
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
            m_right = false;
        }
    }
    return m_right;
}

void Tfrm_SelectListSprOsnovDocCompany::ApplyGate(bool Allowed)
{
    // The counterparty's right can only narrow the general permission, never widen it.
    TBasisListWindow::ApplyGate(Allowed && CompanyEditAllowed());
}

void Tfrm_SelectListSprOsnovDocCompany::CheckRow(ado::DataSet& Row)
{
    if (!CompanyEditAllowed()) {
        DataModule1->ShowInfoMessage(NoRightText);
        Row.cancel();
        return;
    }
    // Overwrites whatever the row held, so a row cannot be stored under another counterparty.
    Row.fieldByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
}

bool Tfrm_SelectListSprOsnovDocCompany::BeforeDelete()
{
    if (CompanyEditAllowed())
        return true;
    DataModule1->ShowInfoMessage(NoRightText);
    return false;
}
