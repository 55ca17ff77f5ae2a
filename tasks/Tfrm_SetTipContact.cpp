/*
 * Fills a combo box with the task types at each show and, on the button, copies the box's text
 * into the open new-task dialog. The query is held open only while the box is being filled. With
 * no frm_InsertContact the button simply closes the picker.
 */
#include "Tfrm_SetTipContact.h"
#include "TDataModule1.h"
#include "Tfrm_InsertContact.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertContact.h"
#include "ui_Tfrm_SetTipContact.h"
#include <QShowEvent>

Tfrm_SetTipContact* frm_SetTipContact = nullptr;

Tfrm_SetTipContact::Tfrm_SetTipContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetTipContact>())
{
    ui->setupUi(this);
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(QStringLiteral("SELECT DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY ID_VID_CONTACT"));
    ADOQuery1->setReadOnly(true);
    connect(ui->ToolButton1, &QPushButton::clicked, this, [this] { ToolButton1Click(); });
}

Tfrm_SetTipContact::~Tfrm_SetTipContact()
{
    if (frm_SetTipContact == this)
        frm_SetTipContact = nullptr;
}

void Tfrm_SetTipContact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; refilling then would lose what the user had picked.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_SetTipContact::FormShow()
{
    ui->ComboBox1->clear();
    ADOQuery1->close();
    ADOQuery1->open();
    const int name = ADOQuery1->fieldIndex(QStringLiteral("DISCRIPTION_VID_CONTCT"));
    ADOQuery1->forEachRow([&](int row) { ui->ComboBox1->addItem(ADOQuery1->value(row, name).toString()); });
    ADOQuery1->close();
    // The first type by ID_VID_CONTACT is preselected; an empty table leaves the box at -1.
    ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() > 0 ? 0 : -1);
}

void Tfrm_SetTipContact::ToolButton1Click()
{
    if (frm_InsertContact)
        frm_InsertContact->ui->suiComboBox1->setCurrentText(ui->ComboBox1->currentText());
    close();
}
