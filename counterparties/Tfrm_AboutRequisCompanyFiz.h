#pragma once
// One private-person requisites row (the caller sets RequisitesId and CallerListQuery).
#include "TRequisitesRowWindow.h"
#include <memory>

namespace Ui { class Tfrm_AboutRequisCompanyFiz; }

class Tfrm_AboutRequisCompanyFiz : public TRequisitesRowWindow {
    Q_OBJECT
public:
    explicit Tfrm_AboutRequisCompanyFiz(QWidget* Owner = nullptr);
    ~Tfrm_AboutRequisCompanyFiz() override;
    std::unique_ptr<Ui::Tfrm_AboutRequisCompanyFiz> ui;
};

extern Tfrm_AboutRequisCompanyFiz* frm_AboutRequisCompanyFiz;
