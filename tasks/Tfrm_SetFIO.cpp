/*
 * Passes three typed name parts to the calling dialog purely through Qt's property system, so this
 * dialog needs no knowledge of the caller's class. Without a CallerDialog it just closes as
 * accepted.
 */
#include "Tfrm_SetFIO.h"
#include "ui_Tfrm_SetFIO.h"

Tfrm_SetFIO* frm_SetFIO = nullptr;

Tfrm_SetFIO::Tfrm_SetFIO(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetFIO>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &Tfrm_SetFIO::Button1Click);
    connect(ui->O, &QLineEdit::returnPressed, this, &Tfrm_SetFIO::Button1Click);
}

Tfrm_SetFIO::~Tfrm_SetFIO()
{
    if (frm_SetFIO == this)
        frm_SetFIO = nullptr;
}

// the parts as typed, not trimmed; both blanks always written
void Tfrm_SetFIO::Button1Click()
{
    if (CallerDialog) {
        // Any ContactSlot other than 2 counts as slot 1, so 0 or 7 writes FamPart1 and
        // Memo_Contact_men.
        const QByteArray slot = QByteArray::number(ContactSlot == 2 ? 2 : 1);
        CallerDialog->setProperty("FamPart" + slot, ui->F->text());
        CallerDialog->setProperty("NamePart" + slot, ui->N->text());
        CallerDialog->setProperty("OtchPart" + slot, ui->O->text());
        const QString field = ContactSlot == 2 ? QStringLiteral("Memo_Contact_men2") : QStringLiteral("Memo_Contact_men");
        const QString text = ui->F->text() + QLatin1Char(' ') + ui->N->text() + QLatin1Char(' ') + ui->O->text();
        if (QObject* memo = CallerDialog->findChild<QObject*>(field)) {
            // A plain text edit exposes its content as plainText and a line edit as text, so the
            // field may be either kind.
            if (memo->metaObject()->indexOfProperty("plainText") >= 0)
                memo->setProperty("plainText", text);
            else
                memo->setProperty("text", text);
        }
    }
    accept();
}
