/*
 * Gives the requisites row window its private-person table and form. setupUi has to run before
 * Build, which is handed the form's grid panel, layout and buttons.
 */
#include "Tfrm_AboutRequisCompanyFiz.h"
#include "ui_Tfrm_AboutRequisCompanyFiz.h"

Tfrm_AboutRequisCompanyFiz* frm_AboutRequisCompanyFiz = nullptr;

Tfrm_AboutRequisCompanyFiz::Tfrm_AboutRequisCompanyFiz(QWidget* Owner)
    : TRequisitesRowWindow(counterparties::PrivateRequisites(), Owner), ui(std::make_unique<Ui::Tfrm_AboutRequisCompanyFiz>())
{
    ui->setupUi(this);
    Build(ui->PanelGrid, ui->verticalLayout, ui->cxButtonSave, ui->cxButtonExport);
}

Tfrm_AboutRequisCompanyFiz::~Tfrm_AboutRequisCompanyFiz()
{
    if (frm_AboutRequisCompanyFiz == this)
        frm_AboutRequisCompanyFiz = nullptr;
}
