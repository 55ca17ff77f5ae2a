/*
 * Sets up the shared requisites list window for private persons: the base class gets the field
 * description and the card's name, then Build receives the widgets and four columns.
 */
#include "Tfrm_ListRequisCompanyFiz.h"
#include "ui_Tfrm_ListRequisCompanyFiz.h"

Tfrm_ListRequisCompanyFiz* frm_ListRequisCompanyFiz = nullptr;

Tfrm_ListRequisCompanyFiz::Tfrm_ListRequisCompanyFiz(QWidget* Owner)
    : TRequisitesListWindow(counterparties::PrivateRequisites(), QStringLiteral("Tfrm_AboutRequisCompanyFiz"), Owner), ui(std::make_unique<Ui::Tfrm_ListRequisCompanyFiz>())
{
    ui->setupUi(this);
    // Must follow setupUi, which creates the panel, layout and button passed here.
    Build(ui->PanelGrid, ui->verticalLayout, ui->ButtonClose, {{"FIO_REQUIS_FIZ", "Ф.И.О."}, {"INN_REQUIS_FIZ", "ИНН"}, {"BANK_NAME_REQUIS_FIZ", "Банк"}, {"PASPORT_NUMBER", "Паспорт №"}}, "FIO_REQUIS_FIZ", "BANK_NAME_REQUIS_FIZ", false);
}

Tfrm_ListRequisCompanyFiz::~Tfrm_ListRequisCompanyFiz()
{
    if (frm_ListRequisCompanyFiz == this)
        frm_ListRequisCompanyFiz = nullptr;
}
