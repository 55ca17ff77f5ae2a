#pragma once
// One legal-entity requisites row (the caller sets RequisitesId and CallerListQuery).
#include "TRequisitesRowWindow.h"
#include <memory>

namespace Ui { class Tfrm_AboutRequisCompanyYur; }

class Tfrm_AboutRequisCompanyYur : public TRequisitesRowWindow {
    Q_OBJECT
public:
    explicit Tfrm_AboutRequisCompanyYur(QWidget* Owner = nullptr);
    ~Tfrm_AboutRequisCompanyYur() override;
    std::unique_ptr<Ui::Tfrm_AboutRequisCompanyYur> ui;
};

extern Tfrm_AboutRequisCompanyYur* frm_AboutRequisCompanyYur;
