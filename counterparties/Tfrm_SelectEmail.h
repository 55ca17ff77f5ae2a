#pragma once
// "Список e-mail": the addresses of one counterparty, added and edited in place, and
// one chosen for the caller: PickMode 0/1 gives it to the person of the open
// contact-person card, 2 fills the e-mail of the open new-contact-person dialog, 5
// writes it into TargetField.
#include "TChannelPicker.h"
#include <memory>

namespace Ui { class Tfrm_SelectEmail; }

class Tfrm_SelectEmail : public TChannelPicker {
    Q_OBJECT
public:
    explicit Tfrm_SelectEmail(QWidget* Owner = nullptr);
    ~Tfrm_SelectEmail() override;

    std::unique_ptr<Ui::Tfrm_SelectEmail> ui;

protected:
    bool ChooseIntoCaller(int Mode, QString& Error) override;
};

extern Tfrm_SelectEmail* frm_SelectEmail;
