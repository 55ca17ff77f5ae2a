#pragma once
// The private-person requisites of one counterparty (the caller sets CompanyId).
#include "TRequisitesListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListRequisCompanyFiz; }

class Tfrm_ListRequisCompanyFiz : public TRequisitesListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListRequisCompanyFiz(QWidget* Owner = nullptr);
    ~Tfrm_ListRequisCompanyFiz() override;
    std::unique_ptr<Ui::Tfrm_ListRequisCompanyFiz> ui;
};

extern Tfrm_ListRequisCompanyFiz* frm_ListRequisCompanyFiz;
