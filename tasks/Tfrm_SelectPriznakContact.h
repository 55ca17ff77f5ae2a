#pragma once
// The states of tasks. States 1 (open) and 2 (done) are built in: on them "Удалить"
// is off and their name and final flag cannot be edited; state 1 is painted pink.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectPriznakContact; }

class Tfrm_SelectPriznakContact : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectPriznakContact(QWidget* Owner = nullptr);
    ~Tfrm_SelectPriznakContact() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectPriznakContact> ui;
};

extern Tfrm_SelectPriznakContact* frm_SelectPriznakContact;
