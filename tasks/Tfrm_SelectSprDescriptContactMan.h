#pragma once
// The positions of contact persons. A position is only offered as text to copy into
// the caller's control or field; renaming one here changes no stored person. Picked
// from the legal-entity card's contact persons, the card then saves that row at once.
#include "TReferenceListWindow.h"
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_SelectSprDescriptContactMan; }

class Tfrm_SelectSprDescriptContactMan : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int SaveCardContact MEMBER SaveCardContact)
    Q_PROPERTY(QObject* CompanyCard READ companyCard WRITE setCompanyCard)
public:
    explicit Tfrm_SelectSprDescriptContactMan(QWidget* Owner = nullptr);
    ~Tfrm_SelectSprDescriptContactMan() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectSprDescriptContactMan> ui;

    int SaveCardContact = 0;          // 1: the pick is followed by the card's save of the person
    QPointer<QObject> CompanyCard;    // the legal-entity card (BarButton_SAVE_CONTACT_MANClick)

protected:
    void WriteChoice() override;

private:
    QObject* companyCard() const { return CompanyCard.data(); }
    void setCompanyCard(QObject* Card) { CompanyCard = Card; }
};

extern Tfrm_SelectSprDescriptContactMan* frm_SelectSprDescriptContactMan;
