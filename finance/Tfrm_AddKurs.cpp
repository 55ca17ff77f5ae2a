/*
 * Takes a currency, a day and a rate, checks them and stores them with one server call. FormShow
 * fills the currency list and resets the inputs on the first show; AddClick validates, executes,
 * refreshes the rates window if one is registered and closes the dialog. A refusal or a failure
 * returns before accept, which leaves the input in place for another try.
 */
#include "Tfrm_AddKurs.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "Tfrm_ListExchange.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddKurs.h"

Tfrm_AddKurs* frm_AddKurs = nullptr;

Tfrm_AddKurs::Tfrm_AddKurs(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddKurs>())
{
    ui->setupUi(this);
    ui->DateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ui->SpinRate->setDecimals(4);
    ui->SpinRate->setRange(0, 999999999);
    connect(ui->ButtonAdd, &QAbstractButton::clicked, this, [this] { AddClick(); });
}

Tfrm_AddKurs::~Tfrm_AddKurs()
{
    if (frm_AddKurs == this)
        frm_AddKurs = nullptr;
}

void Tfrm_AddKurs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow, so a later show keeps what the user has typed instead of resetting it.
    m_shown = true;
    FormShow();
}

void Tfrm_AddKurs::FormShow()
{
    ui->ComboCurrency->clear();
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT CURRENCYID, CURRENCYNomSgShort FROM VIEW_ACTIVE_CURRENCY "
                                "ORDER BY CURRENCYPriority, CURRENCYID"));
        q.open();
        // The currency's id travels as item data beside its short name, and AddClick reads it from
        // there. Rows come in priority order, so the first currency in use is the one preselected.
        for (int r = 0; r < q.recordCount(); ++r)
            ui->ComboCurrency->addItem(q.value(r, 1).toString(), q.value(r, 0));
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
    ui->DateEdit->setDate(QDate::currentDate());
    ui->SpinRate->setValue(0);
}

bool Tfrm_AddKurs::AddClick()
{
    // The shown text is looked up again instead of taking the current index, so text that matches
    // no item gives -1 and is refused. An empty list, as after a failed load, is refused too.
    const int index = ui->ComboCurrency->findText(ui->ComboCurrency->currentText());
    if (ui->ComboCurrency->currentText().isEmpty() || index < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Выберите валюту из списка."));
        return false;
    }
    const QDate day = ui->DateEdit->date();
    // The spin box holds a double; printing it with its four decimals and parsing the text gives
    // an exact decimal, for example 92.5 becomes "92.5000".
    const auto rate = ado::Decimal::fromString(QString::number(ui->SpinRate->value(), 'f', 4));
    if (!day.isValid()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Неверная дата курса."));
        return false;
    }
    // The spin box allows 0, which is also its starting value, so an untouched rate is caught
    // here.
    if (!rate || !(*rate > ado::Decimal())) {
        DataModule1->ShowPlainMessage(QStringLiteral("Курс должен быть положительным числом."));
        return false;
    }
    try {
        ado::Query command(DataModule1->ADOConnection1);
        command.setSql(QStringLiteral("SELECT dbo.ADD_EXCHANGE_RATE(:ID_CURRENCY, :RATE, :DATE)"));
        command.paramByName(QStringLiteral("ID_CURRENCY")).setValue(ui->ComboCurrency->itemData(index).toInt());
        command.paramByName(QStringLiteral("RATE")).setValue(QVariant::fromValue(*rate));
        command.paramByName(QStringLiteral("DATE")).setValue(QDateTime(day, QTime(0, 0)));
        command.execSql();
    } catch (const std::exception& e) {
        TApplication::ShowException(QStringLiteral("Ошибка добавления ") + ExceptionText(e));
        return false;
    }
    if (frm_ListExchange)
        frm_ListExchange->RefreshClick();
    accept();
    return true;
}
