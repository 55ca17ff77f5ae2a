#pragma once
// The phone types, a plain list without a keyword box.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListTipTel; }

class Tfrm_SelectListTipTel : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectListTipTel(QWidget* Owner = nullptr);
    ~Tfrm_SelectListTipTel() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectListTipTel> ui;
};

extern Tfrm_SelectListTipTel* frm_SelectListTipTel;
