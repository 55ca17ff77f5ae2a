/*
 * Describes the list of task results to the shared text-list window: its caption, table, key, text
 * column and empty-list wording.
 */
#include "Tfrm_SelectListStandartOtvet.h"
#include "ui_Tfrm_SelectListStandartOtvet.h"

Tfrm_SelectListStandartOtvet* frm_SelectListStandartOtvet = nullptr;

TReferenceListShape Tfrm_SelectListStandartOtvet::ListShape()
{
    return TextListShape(QStringLiteral("Список результатов задач"), QStringLiteral("LIST_STANDART_OTVET"),
                         QStringLiteral("ID_LIST_STANDART_OTVET"),
                         QStringLiteral("STANDART_OTVET"), QStringLiteral("<Нет ответов в списке>"));
}

Tfrm_SelectListStandartOtvet::Tfrm_SelectListStandartOtvet(QWidget* Owner)
    : TTaskTextListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectListStandartOtvet>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectListStandartOtvet::~Tfrm_SelectListStandartOtvet()
{
    // The global is cleared only by the window it points to, so destroying another instance leaves
    // it intact.
    if (frm_SelectListStandartOtvet == this)
        frm_SelectListStandartOtvet = nullptr;
}
