/*
 * Gives the requisites row window its legal-entity table and form. Build uses widgets made by
 * setupUi, and the destructor clears the global pointer only while it names this window.
 */
#include "Tfrm_AboutRequisCompanyYur.h"
#include "ui_Tfrm_AboutRequisCompanyYur.h"

Tfrm_AboutRequisCompanyYur* frm_AboutRequisCompanyYur = nullptr;

Tfrm_AboutRequisCompanyYur::Tfrm_AboutRequisCompanyYur(QWidget* Owner)
    : TRequisitesRowWindow(counterparties::LegalRequisites(), Owner), ui(std::make_unique<Ui::Tfrm_AboutRequisCompanyYur>())
{
    ui->setupUi(this);
    Build(ui->PanelGrid, ui->verticalLayout, ui->cxButtonSave, ui->cxButtonExport);
}

Tfrm_AboutRequisCompanyYur::~Tfrm_AboutRequisCompanyYur()
{
    if (frm_AboutRequisCompanyYur == this)
        frm_AboutRequisCompanyYur = nullptr;
}
