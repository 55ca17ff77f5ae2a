/*
 * Sets up the legal-entity requisites list by handing the shared list window its requisites
 * description, a window name and the grid columns.
 */
#include "Tfrm_ListRequisCompanyYur.h"
#include "ui_Tfrm_ListRequisCompanyYur.h"

Tfrm_ListRequisCompanyYur* frm_ListRequisCompanyYur = nullptr;

Tfrm_ListRequisCompanyYur::Tfrm_ListRequisCompanyYur(QWidget* Owner)
    : TRequisitesListWindow(counterparties::LegalRequisites(), QStringLiteral("Tfrm_AboutRequisCompanyYur"), Owner), ui(std::make_unique<Ui::Tfrm_ListRequisCompanyYur>())
{
    ui->setupUi(this);
    Build(ui->PanelGrid, ui->verticalLayout, ui->ButtonClose, {{"KR_NAME", "Краткое наименование"}, {"INN", "ИНН"}, {"KPP", "КПП"}, {"BANK_NAME", "Банк"}}, "KR_NAME", "BANK_NAME", true);
}

Tfrm_ListRequisCompanyYur::~Tfrm_ListRequisCompanyYur()
{
    // Cleared only when it points at this window, so destroying another instance leaves it alone.
    if (frm_ListRequisCompanyYur == this)
        frm_ListRequisCompanyYur = nullptr;
}
