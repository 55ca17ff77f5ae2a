/*
 * Asks for a phone number in a modal answer: result 1 comes with PhoneNumber filled, and result 2
 * means the field was blank and PhoneNumber was left as it was.
 */
#include "Tfrm_GetPhoneNumber.h"
#include "ui_Tfrm_GetPhoneNumber.h"
#include <QRegularExpressionValidator>

Tfrm_GetPhoneNumber* frm_GetPhoneNumber = nullptr;

Tfrm_GetPhoneNumber::Tfrm_GetPhoneNumber(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_GetPhoneNumber>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral(" "));
    // The pattern needs at least one character, so QLineEdit does not emit returnPressed for an
    // empty field.
    ui->cxMaskEditPhoneNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9,+]+")), ui->cxMaskEditPhoneNumber));
    connect(ui->ToolButton1, &QPushButton::clicked, this, &Tfrm_GetPhoneNumber::ToolButton1Click);
    connect(ui->cxMaskEditPhoneNumber, &QLineEdit::returnPressed, this, &Tfrm_GetPhoneNumber::ToolButton1Click);
    setFixedSize(320, 138);
}

Tfrm_GetPhoneNumber::~Tfrm_GetPhoneNumber()
{
    if (frm_GetPhoneNumber == this)
        frm_GetPhoneNumber = nullptr;
}

void Tfrm_GetPhoneNumber::ToolButton1Click()
{
    const QString number = ui->cxMaskEditPhoneNumber->text().trimmed();
    if (number.isEmpty()) {
        done(2);
        return;
    }
    PhoneNumber = number;
    done(1);
}
