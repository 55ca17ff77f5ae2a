/*
 * Declares the forms of ownership window, which supplies a list description and its own form and
 * takes all other behaviour from TReferenceListWindow.
 */
#pragma once
// The forms of ownership of counterparties, a plain list.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectFormSoobstCompany; }

class Tfrm_SelectFormSoobstCompany : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectFormSoobstCompany(QWidget* Owner = nullptr);
    ~Tfrm_SelectFormSoobstCompany() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectFormSoobstCompany> ui;
};

extern Tfrm_SelectFormSoobstCompany* frm_SelectFormSoobstCompany;
