/*
 * Adds one typed extra address to the counterparty in CompanyId. The first show fills the type
 * list; adding resolves the shown type text to its key, checks the lengths, inserts the row,
 * re-reads the caller's list and closes with accept. The address builder can be called in between
 * and writes into the address memo. The caller has to set CompanyId before the add button is used.
 */
#include "Tfrm_AddAdress.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddAdress.h"
#include <QGuiApplication>
#include <QScreen>

Tfrm_AddAdress* frm_AddAdress = nullptr;

Tfrm_AddAdress::Tfrm_AddAdress(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddAdress>())
{
    ui->setupUi(this);
    ADOQuery_TIP_ADDRESS = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_TIP_ADDRESS->setObjectName(QStringLiteral("ADOQuery_TIP_ADDRESS"));
    ADOQuery_TIP_ADDRESS->setSql(QStringLiteral("SELECT ID_TIP_ADDRESS, TIP_ADDRESS FROM LIST_SPR_TIP_ADDRESS"));
    ADOQuery_TIP_ADDRESS->setReadOnly(true);
    connect(ui->Button_add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(ui->Button_build, &QPushButton::clicked, this, [this] { BuildClick(); });
}

Tfrm_AddAdress::~Tfrm_AddAdress()
{
    if (frm_AddAdress == this)
        frm_AddAdress = nullptr;
}

QObject* Tfrm_AddAdress::callerAddressQuery() const { return CallerAddressQuery.data(); }
// An object that is not an ado::DataSet turns into null here, and AddClick then has no list to
// refresh.
void Tfrm_AddAdress::setCallerAddressQuery(QObject* o) { CallerAddressQuery = qobject_cast<ado::DataSet*>(o); }

void Tfrm_AddAdress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres on the usable screen area: with 1920x1040 at the origin and a 400x300 window,
    // (959,519) minus (199,149) moves it to (760,370).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!m_opened)
        FormShow();
}

void Tfrm_AddAdress::FormShow()
{
    // Set before the query opens, so a failed load is not repeated on the next show.
    m_opened = true;
    try {
        ADOQuery_TIP_ADDRESS->open();
        ui->ComboBox_type->clear();
        for (ADOQuery_TIP_ADDRESS->first(); !ADOQuery_TIP_ADDRESS->eof(); ADOQuery_TIP_ADDRESS->next())
            ui->ComboBox_type->addItem(ADOQuery_TIP_ADDRESS->fieldByName(QStringLiteral("TIP_ADDRESS")).asString(),
                                       ADOQuery_TIP_ADDRESS->fieldByName(QStringLiteral("ID_TIP_ADDRESS")).value());
        // Adding the first item to an empty combo box selects it, so the choice is cleared to make
        // the user pick a type.
        ui->ComboBox_type->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_AddAdress::AddClick()
{
    const QString address = ui->Memo_address->toPlainText();
    const QString note = ui->Memo_prim->toPlainText();
    try {
        // the type by the exact text shown
        ado::Query type(DataModule1->ADOConnection1);
        type.setSql(QStringLiteral("SELECT ID_TIP_ADDRESS FROM LIST_SPR_TIP_ADDRESS WHERE TIP_ADDRESS = :TIP"));
        type.paramByName(QStringLiteral("TIP")).setValue(ui->ComboBox_type->currentText());
        type.open();
        if (ui->ComboBox_type->currentText().isEmpty() || type.isEmpty()) {
            DataModule1->ShowPlainMessage(QStringLiteral("Вы забыли указать тип адреса."));
            return;
        }
        // Checked before the insert: 255 characters of address pass, 256 are refused, and an
        // overlong address is reported ahead of an overlong note.
        if (address.size() > 255 || note.size() > 400) {
            DataModule1->ShowPlainMessage(address.size() > 255
                ? QStringLiteral("Адрес длиннее 255 знаков (%1).").arg(address.size())
                : QStringLiteral("Примечание длиннее 400 знаков (%1).").arg(note.size()));
            return;
        }
        ado::Command insert(DataModule1->ADOConnection1);
        insert.setCommandText(QStringLiteral(
            "INSERT INTO LIST_ADD_ADDRESS_COMPANY (ADD_ADDRESS_COMPANY, ID_COMPANY, PRIM_ADDRESS_COMPANY, ID_TIP_ADDRESS) "
            "VALUES (:ADDRESS, :ID_COMPANY, :PRIM, :ID_TIP)"));
        insert.paramByName(QStringLiteral("ADDRESS")).setValue(address);
        insert.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        insert.paramByName(QStringLiteral("PRIM")).setValue(note);
        insert.paramByName(QStringLiteral("ID_TIP")).setValue(type.fieldByName(QStringLiteral("ID_TIP_ADDRESS")).value());
        insert.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // The row is already written here. A null pointer means no list was given or it has since been
    // destroyed, and the dialog just closes.
    if (CallerAddressQuery) {
        try {
            CallerAddressQuery->close();
            CallerAddressQuery->open();
        } catch (const std::exception&) {
            return;   // the caller's list could not be read again: the dialog stays open
        }
    }
    accept();
}

void Tfrm_AddAdress::BuildClick()
{
    try {
        TModalWindow builder(QStringLiteral("Tfrm_BuildAddress"), true);
        // The builder's BuildClick fills the memo through this property; leaving the builder
        // another way keeps the memo's text.
        builder.SetObject("AddressEdit", ui->Memo_address);
        builder.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}
