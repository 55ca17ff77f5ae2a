/*
 * A plain-text dialog that keeps Text in the memo widget alone, so a read returns what the memo
 * holds now; destruction clears the global pointer only if it names this window.
 */
#include "Tfrm_ViewEmailPriview.h"
#include "ui_Tfrm_ViewEmailPriview.h"

Tfrm_ViewEmailPriview* frm_ViewEmailPriview = nullptr;

Tfrm_ViewEmailPriview::Tfrm_ViewEmailPriview(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ViewEmailPriview>())
{
    ui->setupUi(this);
}

Tfrm_ViewEmailPriview::~Tfrm_ViewEmailPriview()
{
    if (frm_ViewEmailPriview == this)
        frm_ViewEmailPriview = nullptr;
}

QString Tfrm_ViewEmailPriview::Text() const { return ui->Memo_text->toPlainText(); }
void Tfrm_ViewEmailPriview::SetText(const QString& Value) { ui->Memo_text->setPlainText(Value); }
