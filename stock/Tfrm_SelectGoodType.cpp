/*
 * Sets up the goods types window by giving TStockNameList its caption, table and key field and
 * then binding the controls of its own form.
 */
#include "Tfrm_SelectGoodType.h"
#include "ui_Tfrm_SelectGoodType.h"

Tfrm_SelectGoodType* frm_SelectGoodType = nullptr;

TReferenceListShape Tfrm_SelectGoodType::ListShape()
{
    return NameListShape(QStringLiteral("Типы номенклатуры"), QStringLiteral("LIST_SPR_GOOD_TYPE"), QStringLiteral("ID_GOOD_TYPE"));
}

Tfrm_SelectGoodType::Tfrm_SelectGoodType(QWidget* Owner) : TStockNameList(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectGoodType>())
{
    ui->setupUi(this);
    // The controls exist only after setupUi, so binding comes second.
    BindControls();
    KeepContextCommands({QStringLiteral("BarButton_save"), QStringLiteral("dxBarButton4"), QStringLiteral("dxBarButton3")});
}

Tfrm_SelectGoodType::~Tfrm_SelectGoodType()
{
    if (frm_SelectGoodType == this)
        frm_SelectGoodType = nullptr;
}
