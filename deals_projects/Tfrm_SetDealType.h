#pragma once
// "Укажите тип создаваемой сделки": the type of a deal about to be made, from the data
// module's shared deal-type list; modal result 1 with DealTypeId, 2 when the list is
// empty.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SetDealType; }

class Tfrm_SetDealType : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int DealTypeId MEMBER DealTypeId)
public:
    explicit Tfrm_SetDealType(QWidget* Owner = nullptr);
    ~Tfrm_SetDealType() override;

    int DealTypeId = 0;

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ContinueClick();   // "Продолжить"

    std::unique_ptr<Ui::Tfrm_SetDealType> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

extern Tfrm_SetDealType* frm_SetDealType;
