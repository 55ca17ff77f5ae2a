/*
 * Joins the stock name list to its generated form; the list's behaviour is inherited, and only the
 * caption, table, key field and the context commands to keep are given here.
 */
#include "Tfrm_SelectStock.h"
#include "ui_Tfrm_SelectStock.h"

Tfrm_SelectStock* frm_SelectStock = nullptr;

TReferenceListShape Tfrm_SelectStock::ListShape()
{
    return NameListShape(QStringLiteral("Список складов"), QStringLiteral("LIST_SPR_STOCK"), QStringLiteral("ID_STOCK"));
}

Tfrm_SelectStock::Tfrm_SelectStock(QWidget* Owner) : TStockNameList(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectStock>())
{
    ui->setupUi(this);
    BindControls();
    KeepContextCommands({QStringLiteral("BarButton_save"), QStringLiteral("dxBarButton4"), QStringLiteral("dxBarButton3")});
}

Tfrm_SelectStock::~Tfrm_SelectStock()
{
    // Another instance's pointer must survive this destructor.
    if (frm_SelectStock == this)
        frm_SelectStock = nullptr;
}
