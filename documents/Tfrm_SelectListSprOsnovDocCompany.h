#pragma once
// One counterparty's signatory bases. Everyone reads them; adding, changing and
// deleting need the edit right on the counterparty. A row is always stored as the
// counterparty's.
#include "TBasisListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListSprOsnovDocCompany; }

class Tfrm_SelectListSprOsnovDocCompany : public TBasisListWindow {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
public:
    explicit Tfrm_SelectListSprOsnovDocCompany(QWidget* Owner = nullptr);
    ~Tfrm_SelectListSprOsnovDocCompany() override;
    std::unique_ptr<Ui::Tfrm_SelectListSprOsnovDocCompany> ui;
    int CompanyId = 0;

protected:
    void showEvent(QShowEvent* Event) override;
    void ApplyGate(bool Allowed) override;
    void CheckRow(ado::DataSet& Row) override;
    bool BeforeDelete() override;

private:
    bool CompanyEditAllowed();
    int m_rightFor = -1;        // the counterparty the right was asked for
    bool m_right = false;
};

extern Tfrm_SelectListSprOsnovDocCompany* frm_SelectListSprOsnovDocCompany;
