#pragma once
// The counterparty statuses with their colour; "Выбрать" hands the status to the main
// window's ChosenCompanyStatusId.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectSprStatusCompany; }

class Tfrm_SelectSprStatusCompany : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectSprStatusCompany(QWidget* Owner = nullptr);
    ~Tfrm_SelectSprStatusCompany() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectSprStatusCompany> ui;
public:
    Q_INVOKABLE void ChooseClick() override;
};

extern Tfrm_SelectSprStatusCompany* frm_SelectSprStatusCompany;
