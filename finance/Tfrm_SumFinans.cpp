/*
 * Builds the totals window from its form and keeps the global pointer valid; it calculates nothing
 * itself.
 */
#include "Tfrm_SumFinans.h"
#include "ui_Tfrm_SumFinans.h"

Tfrm_SumFinans* frm_SumFinans = nullptr;

Tfrm_SumFinans::Tfrm_SumFinans(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SumFinans>())
{
    ui->setupUi(this);
}

Tfrm_SumFinans::~Tfrm_SumFinans()
{
    if (frm_SumFinans == this)
        frm_SumFinans = nullptr;
}
