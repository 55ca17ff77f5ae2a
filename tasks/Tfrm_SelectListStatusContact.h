#pragma once
// The importance levels of tasks: a name and a colour mark; no keyword box, and a
// double click or Enter on a row closes the window.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListStatusContact; }

class Tfrm_SelectListStatusContact : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectListStatusContact(QWidget* Owner = nullptr);
    ~Tfrm_SelectListStatusContact() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectListStatusContact> ui;
};

extern Tfrm_SelectListStatusContact* frm_SelectListStatusContact;
