/*
 * Declares two counterparty dialogs that take their shared behaviour from TCompanyCard, each
 * owning a generated form and naming its own kind through a static CardKind.
 */
#pragma once
// The legal-entity card of a counterparty ("КОНТРАГЕНТ"), and its private-person twin
// Tfrm_Company_discript_fiz. Both are TCompanyCard with their own form and kind.
#include "CompanyCard.h"
#include <memory>

namespace Ui { class Tfrm_Company_discript; class Tfrm_Company_discript_fiz; }

class Tfrm_Company_discript : public TCompanyCard {
    Q_OBJECT
    Q_PROPERTY(bool TaskCardIsOpen MEMBER TaskCardIsOpen)
    Q_PROPERTY(bool DesignMode MEMBER DesignMode)
public:
    explicit Tfrm_Company_discript(QWidget* Owner = nullptr);
    ~Tfrm_Company_discript() override;
    static TCompanyCardKind CardKind();
private:
    // The Ui class is only forward-declared here, so the destructor has to be defined where the
    // generated header is included; an implicit one would need the complete type.
    std::unique_ptr<Ui::Tfrm_Company_discript> ui;
};

class Tfrm_Company_discript_fiz : public TCompanyCard {
    Q_OBJECT
    Q_PROPERTY(bool TaskCardIsOpen MEMBER TaskCardIsOpen)
    Q_PROPERTY(bool DesignMode MEMBER DesignMode)
public:
    explicit Tfrm_Company_discript_fiz(QWidget* Owner = nullptr);
    ~Tfrm_Company_discript_fiz() override;
    static TCompanyCardKind CardKind();
private:
    std::unique_ptr<Ui::Tfrm_Company_discript_fiz> ui;
};

extern Tfrm_Company_discript* frm_Company_discript;
extern Tfrm_Company_discript_fiz* frm_Company_discript_fiz;
