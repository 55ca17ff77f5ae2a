#pragma once
// "Список телефонов контрагента": the phones of one counterparty (its own and its
// contact persons'), added and edited in place, and one chosen for the caller:
// PickMode 0/1 gives it to the person of the open contact-person card, 2/3 fills
// phone 1/2 of the open new-contact-person dialog, 4 puts the number into
// TargetControl, 5 into TargetControl and TargetField. CompanyId sets the list.
#include "TChannelPicker.h"
#include <memory>

namespace Ui { class Tfrm_SelectTelephone; }

class Tfrm_SelectTelephone : public TChannelPicker {
    Q_OBJECT
    Q_PROPERTY(QObject* TargetControl MEMBER TargetControl)
public:
    explicit Tfrm_SelectTelephone(QWidget* Owner = nullptr);
    ~Tfrm_SelectTelephone() override;

    QObject* TargetControl = nullptr;   // a text control (modes 4 and 5)
    ado::Query* ADOQuery_tip_telephones = nullptr;   // the "Тип" choices

    std::unique_ptr<Ui::Tfrm_SelectTelephone> ui;

protected:
    bool ChooseIntoCaller(int Mode, QString& Error) override;
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_SelectTelephone* frm_SelectTelephone;
