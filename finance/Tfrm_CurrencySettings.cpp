/*
 * Edits one LIST_CURRENCY row through line edits that are bound to columns by their object names:
 * "Edit" followed by the column. The caller sets CurrencyId before showing the dialog; FormShow
 * then loads the row into the edits, and SaveClick checks the codes, copies the edits back, posts
 * and reloads the list of active currencies if it is open. Both directions go through TextEdits,
 * so they cover the same set of fields.
 */
#include "Tfrm_CurrencySettings.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "Tfrm_ActiveCurrency.h"
#include "Tfrm_ListCurrency.h"
#include "ado/Query.h"
#include "ui_Tfrm_CurrencySettings.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

Tfrm_CurrencySettings* frm_CurrencySettings = nullptr;

namespace {
// Removing this prefix from an edit's name gives its column, so "EditCURRENCYCode" stands for
// CURRENCYCode. Renaming a widget in the form changes the column it is read from and written to.
const QString EditPrefix = QStringLiteral("Edit");
const QString UseAnd = QStringLiteral("CURRENCYUseAndConjunction");
}

Tfrm_CurrencySettings::Tfrm_CurrencySettings(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_CurrencySettings>())
{
    ui->setupUi(this);
    ADOQuery_CURRENCY_SETTINGS = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_CURRENCY_SETTINGS->setObjectName(QStringLiteral("ADOQuery_CURRENCY_SETTINGS"));
    ADOQuery_CURRENCY_SETTINGS->setSql(QStringLiteral("SELECT * FROM LIST_CURRENCY WHERE CURRENCYID = :ID_CURRENCY"));
    ADOQuery_CURRENCY_SETTINGS->setUpdateTable(QStringLiteral("LIST_CURRENCY"));
    ADOQuery_CURRENCY_SETTINGS->setKeyFields({QStringLiteral("CURRENCYID")});
    // A validator still lets an incomplete code such as "US" stay in the edit, so the codes are
    // checked again on saving.
    ui->EditCURRENCYCodeName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z]{3}")), this));
    ui->EditCURRENCYCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{3}")), this));
    // The two abbreviations take 10 characters and the other edits 50. The codes also get 50 in
    // this loop, so their limit of 3 must be set after it.
    for (QLineEdit* edit : TextEdits())
        edit->setMaxLength(edit == ui->EditCURRENCYAbbrName || edit == ui->EditCURRENCYAbbrNameCoins ? 10 : 50);
    // the editors of every group in one column
    for (QLabel* label : findChildren<QLabel*>())
        if (label->objectName().startsWith(QStringLiteral("LabelCURRENCY")))
            label->setMinimumWidth(300);
    for (QGridLayout* grid : findChildren<QGridLayout*>())
        grid->setColumnStretch(1, 1);
    ui->EditCURRENCYCodeName->setMaxLength(3);
    ui->EditCURRENCYCode->setMaxLength(3);
    connect(ui->ButtonSave, &QAbstractButton::clicked, this, [this] { SaveClick(); });
}

Tfrm_CurrencySettings::~Tfrm_CurrencySettings()
{
    if (frm_CurrencySettings == this)
        frm_CurrencySettings = nullptr;
}

QList<QLineEdit*> Tfrm_CurrencySettings::TextEdits() const
{
    QList<QLineEdit*> edits;
    // The prefix test leaves out line edits that are not bound to a column, such as one inside a
    // composite widget.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (edit->objectName().startsWith(EditPrefix))
            edits << edit;
    return edits;
}

void Tfrm_CurrencySettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (CentreOnFirstShow(this, m_shown))
        FormShow();
}

void Tfrm_CurrencySettings::FormShow()
{
    try {
        if (ADOQuery_CURRENCY_SETTINGS->active())
            ADOQuery_CURRENCY_SETTINGS->close();
        ADOQuery_CURRENCY_SETTINGS->paramByName(QStringLiteral("ID_CURRENCY")).setValue(CurrencyId);
        ADOQuery_CURRENCY_SETTINGS->open();
        const bool found = !ADOQuery_CURRENCY_SETTINGS->isEmpty();
        for (QLineEdit* edit : TextEdits()) {
            // With no row found the edits are blanked rather than left with earlier text; a null
            // is shown as empty too.
            const ado::Field field = ADOQuery_CURRENCY_SETTINGS->fieldByName(edit->objectName().mid(EditPrefix.size()));
            edit->setText(found && !field.value().isNull() ? field.asString() : QString());
        }
        // The code is stored as a number and loses its leading zeros, so it is padded back to
        // three digits: 36 is shown as "036" and 8 as "008". This must follow the loop, which has
        // put the unpadded text there.
        if (found && !ADOQuery_CURRENCY_SETTINGS->fieldByName(QStringLiteral("CURRENCYCode")).value().isNull())
            ui->EditCURRENCYCode->setText(
                QString::number(ADOQuery_CURRENCY_SETTINGS->fieldByName(QStringLiteral("CURRENCYCode")).asInteger())
                    .rightJustified(3, QLatin1Char('0')));
        // The flag is stored as the text "True" or "False"; anything else, null included, shows as
        // unchecked.
        ui->CheckCURRENCYUseAndConjunction->setChecked(
            found && ADOQuery_CURRENCY_SETTINGS->fieldByName(UseAnd).asString() == QStringLiteral("True"));
        // With no row there is nothing to write to, so saving is disabled.
        ui->ButtonSave->setEnabled(found);
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

bool Tfrm_CurrencySettings::SaveClick()
{
    if (!ADOQuery_CURRENCY_SETTINGS->active() || ADOQuery_CURRENCY_SETTINGS->isEmpty())
        return false;
    try {
        // The result is not used, so a refusal has to arrive as an exception. Checking before
        // edit() means a refused code leaves the row untouched.
        CheckCurrencyCodes(ui->EditCURRENCYCodeName->text(), ui->EditCURRENCYCode->text());
        if (ADOQuery_CURRENCY_SETTINGS->state() == ado::DataSetState::Browse)
            ADOQuery_CURRENCY_SETTINGS->edit();
        for (QLineEdit* edit : TextEdits()) {
            const QString column = edit->objectName().mid(EditPrefix.size());
            // The numeric code goes back as an integer, so "036" is stored as 36. An empty edit is
            // stored as null, not as 0 or an empty string, which matches how FormShow displays
            // nulls.
            if (edit == ui->EditCURRENCYCode)
                ADOQuery_CURRENCY_SETTINGS->fieldByName(column).setValue(
                    edit->text().isEmpty() ? QVariant() : QVariant(edit->text().toInt()));
            else
                ADOQuery_CURRENCY_SETTINGS->fieldByName(column).setValue(
                    edit->text().isEmpty() ? QVariant() : QVariant(edit->text()));
        }
        ADOQuery_CURRENCY_SETTINGS->fieldByName(UseAnd).setValue(
            ui->CheckCURRENCYUseAndConjunction->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        ADOQuery_CURRENCY_SETTINGS->post();
    } catch (const std::exception& e) {
        // Drops the half-made edit so the dataset is back in browse state for the next attempt.
        // The line edits are separate from it and keep the user's values.
        if (ADOQuery_CURRENCY_SETTINGS->state() != ado::DataSetState::Browse)
            ADOQuery_CURRENCY_SETTINGS->cancel();
        TApplication::ShowException(ExceptionText(e));
        return false;
    }
    // The row is already saved at this point, so a failed reload is reported but the method still
    // returns true.
    if (frm_ActiveCurrency) {
        try {
            frm_ActiveCurrency->ReloadKeeping();
        } catch (const std::exception& e) {
            TApplication::ShowException(ExceptionText(e));
        }
    }
    return true;
}
