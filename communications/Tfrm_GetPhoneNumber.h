#pragma once
// The number a call is transferred to: digits, "+" and ","; an empty answer is none.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_GetPhoneNumber; }

class Tfrm_GetPhoneNumber : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PhoneNumber MEMBER PhoneNumber)
public:
    explicit Tfrm_GetPhoneNumber(QWidget* Owner = nullptr);
    ~Tfrm_GetPhoneNumber() override;

    std::unique_ptr<Ui::Tfrm_GetPhoneNumber> ui;
    QString PhoneNumber;

public Q_SLOTS:
    void ToolButton1Click();
};

extern Tfrm_GetPhoneNumber* frm_GetPhoneNumber;
