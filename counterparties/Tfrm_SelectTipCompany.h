#pragma once
// The counterparty types. Type 1 is built in and cannot be deleted; with ReturnChoice = 1
// the window only chooses (SelectedTypeId), otherwise "Выбрать" hands the type to the
// main window's ChosenCompanyTypeId.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectTipCompany; }

class Tfrm_SelectTipCompany : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectTipCompany(QWidget* Owner = nullptr);
    ~Tfrm_SelectTipCompany() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectTipCompany> ui;
    Q_PROPERTY(int ReturnChoice MEMBER ReturnChoice)
    Q_PROPERTY(int SelectedTypeId MEMBER SelectedTypeId)
public:
    int ReturnChoice = 0;
    int SelectedTypeId = 0;
    Q_INVOKABLE void ChooseClick() override;
protected:
    void ApplyGate(bool Allowed) override;
    bool BeforeDelete() override;
    void ReportDeleteFailure(const QString& Message, const QString& SqlState) override;
    void AfterRowPosted() override;
private:
    bool m_rereading = false;
};

extern Tfrm_SelectTipCompany* frm_SelectTipCompany;
