/*
 * Takes a discount name from a picker window and a percent from an edit box, and publishes both as
 * result fields only after the percent has passed its check. The picker window is handed the two
 * edit boxes as objects, and the confirm handler later reads whatever text they hold. A refused
 * percent leaves the result fields as they were and the dialog open, so a caller reads them only
 * after an accepted close.
 */
#include "Tfrm_SetDiscount.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "grid/Editors.h"
#include "grid/GridTypes.h"
#include "ui_Tfrm_SetDiscount.h"
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

Tfrm_SetDiscount* frm_SetDiscount = nullptr;

Tfrm_SetDiscount::Tfrm_SetDiscount(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetDiscount>())
{
    ui->setupUi(this);
    grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    props.onButtonClick = [this](QObject*, int) { cxButtonEditDiscountNamePropertiesButtonClick(); };
    cxButtonEditDiscountName = new grid::ButtonEditor(props);
    cxButtonEditDiscountName->setObjectName(QStringLiteral("cxButtonEditDiscountName"));
    cxButtonEditDiscountName->lineEdit()->setReadOnly(true);
    // replaceWidget returns the layout item it took out, which the caller must delete. The holder
    // widget itself is still a child of the dialog, so it is deleted separately.
    delete ui->formLayout->replaceWidget(ui->cxButtonEditDiscountNameHolder, cxButtonEditDiscountName);
    delete ui->cxButtonEditDiscountNameHolder;
    // Half-typed numbers must pass here, so 999 is let through and the limit of 100 is checked on
    // confirm.
    ui->cxCurrencyEditPercent->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}([.,]\\d{0,4})?")), this));
    connect(ui->cxButtonSetDiscount, &QPushButton::clicked, this, [this] { cxButtonSetDiscountClick(); });
}

Tfrm_SetDiscount::~Tfrm_SetDiscount()
{
    if (frm_SetDiscount == this)
        frm_SetDiscount = nullptr;
}

void Tfrm_SetDiscount::cxButtonEditDiscountNamePropertiesButtonClick()
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_ListDescauntTovar"), false);
        picker.SetObject("NameEdit", cxButtonEditDiscountName->lineEdit());
        picker.SetObject("PercentEdit", ui->cxCurrencyEditPercent);
        picker.ShowModal();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

bool Tfrm_SetDiscount::cxButtonSetDiscountClick()
{
    const QString text = ui->cxCurrencyEditPercent->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    ado::Decimal percent;
    if (!text.isEmpty()) {
        const std::optional<ado::Decimal> typed = ado::Decimal::fromString(text);
        // Text set by code bypasses the validator, so the number is checked in full: "12,5"
        // arrives as 12.5 and passes, 100.01 is refused.
        if (!typed || typed->isNegative() || *typed > ado::Decimal(100)) {
            if (DataModule1)
                DataModule1->ShowPlainMessage(QStringLiteral("Процент скидки - число от 0 до 100."));
            return false;
        }
        percent = typed->rounded(4);
    }
    DiscountName = cxButtonEditDiscountName->text();
    DiscountPercent = percent;
    done(QDialog::Accepted);
    return true;
}
