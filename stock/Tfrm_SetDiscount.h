#pragma once
// One discount for all marked goods lines of a document: the name picked from the
// discount types (the name box is not typed into), the percent given or changed by
// hand. "Установить" hands back DiscountName and DiscountPercent (0 when the percent
// is empty) with result 1.
#include "ado/Decimal.h"
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetDiscount; }
namespace grid { class ButtonEditor; }

class Tfrm_SetDiscount : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DiscountName MEMBER DiscountName)
    Q_PROPERTY(ado::Decimal DiscountPercent MEMBER DiscountPercent)
public:
    explicit Tfrm_SetDiscount(QWidget* Owner = nullptr);
    ~Tfrm_SetDiscount() override;
    std::unique_ptr<Ui::Tfrm_SetDiscount> ui;
    grid::ButtonEditor* cxButtonEditDiscountName = nullptr;

    QString DiscountName;
    ado::Decimal DiscountPercent;

    // the name box's button: the discount types picker
    Q_INVOKABLE void cxButtonEditDiscountNamePropertiesButtonClick();
    // "Установить"; false: the percent is not a number from 0 to 100 (said)
    Q_INVOKABLE bool cxButtonSetDiscountClick();
};

extern Tfrm_SetDiscount* frm_SetDiscount;
