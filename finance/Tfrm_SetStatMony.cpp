/*
 * Describes the table of budget articles to the shared tree window, with one text column and a
 * note field. Unlike the accounts tree, this shape sets no usage query or refusal text.
 */
#include "Tfrm_SetStatMony.h"
#include "ui_Tfrm_SetStatMony.h"

Tfrm_SetStatMony* frm_SetStatMony = nullptr;

TMoneyTreeShape Tfrm_SetStatMony::TreeShape()
{
    TMoneyTreeShape s;
    s.Caption = QStringLiteral("Список статей");
    s.Table = QStringLiteral("LIST_SPR_STAT_MONY");
    s.KeyField = QStringLiteral("ID_LIST_SPR_STAT_MONY");
    s.NoteField = QStringLiteral("PRIM_STAT");
    s.Columns = {{QStringLiteral("STAT_NAME_MONY"), QStringLiteral("Наименование статьи финансовых движений"),
                  TMoneyTreeShape::Kind::Text, 360}};
    // Set for articles only; the accounts shape leaves this option at its default.
    s.CreateInPopup = true;
    return s;
}

Tfrm_SetStatMony::Tfrm_SetStatMony(QWidget* Owner)
    : TMoneyTreeWindow(TreeShape(), Owner), ui(std::make_unique<Ui::Tfrm_SetStatMony>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SetStatMony::~Tfrm_SetStatMony()
{
    if (frm_SetStatMony == this)
        frm_SetStatMony = nullptr;
}
