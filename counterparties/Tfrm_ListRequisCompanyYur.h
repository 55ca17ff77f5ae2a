#pragma once
// The legal-entity requisites of one counterparty (the caller sets CompanyId).
#include "TRequisitesListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListRequisCompanyYur; }

class Tfrm_ListRequisCompanyYur : public TRequisitesListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListRequisCompanyYur(QWidget* Owner = nullptr);
    ~Tfrm_ListRequisCompanyYur() override;
    std::unique_ptr<Ui::Tfrm_ListRequisCompanyYur> ui;
};

extern Tfrm_ListRequisCompanyYur* frm_ListRequisCompanyYur;
