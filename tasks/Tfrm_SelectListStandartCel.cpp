/*
 * Describes the standard goals list to the shared text-list window: its caption, table, key, text
 * column and empty-list wording.
 */
#include "Tfrm_SelectListStandartCel.h"
#include "ui_Tfrm_SelectListStandartCel.h"

Tfrm_SelectListStandartCel* frm_SelectListStandartCel = nullptr;

// Static because the constructor calls it for the base class argument, before ui or any other
// member exists.
TReferenceListShape Tfrm_SelectListStandartCel::ListShape()
{
    return TextListShape(QStringLiteral("Список стандартных целей"), QStringLiteral("LIST_STANDART_CEL"),
                         QStringLiteral("ID_LIST_STANDART_CEL"),
                         QStringLiteral("STANDART_CEL"), QStringLiteral("<Нет целей в списке>"));
}

Tfrm_SelectListStandartCel::Tfrm_SelectListStandartCel(QWidget* Owner)
    : TTaskTextListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectListStandartCel>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectListStandartCel::~Tfrm_SelectListStandartCel()
{
    if (frm_SelectListStandartCel == this)
        frm_SelectListStandartCel = nullptr;
}
