#pragma once
// The task types. With ReturnChoice = 1 the window only chooses: "Закрыть" becomes
// "Выбрать", editing is off and the tool bar is hidden; the chosen type goes back in
// SelectedTypeId. In both modes the bottom button closes with result 1.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectTipContact; }

class Tfrm_SelectTipContact : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int ReturnChoice MEMBER ReturnChoice)
    Q_PROPERTY(int SelectedTypeId MEMBER SelectedTypeId)
public:
    explicit Tfrm_SelectTipContact(QWidget* Owner = nullptr);
    ~Tfrm_SelectTipContact() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectTipContact> ui;

    int ReturnChoice = 0;
    int SelectedTypeId = 0;
    Q_INVOKABLE void ChooseClick() override;

protected:
    void ApplyGate(bool Allowed) override;
    void OnDoubleClick() override;
    void OnEnterOnRow() override;
};

extern Tfrm_SelectTipContact* frm_SelectTipContact;
