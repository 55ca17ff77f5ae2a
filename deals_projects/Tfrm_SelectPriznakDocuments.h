#pragma once
// The statuses of documents; a final one closes a document. In the status change of
// the documents page it picks a status (ChangeStateMode, SelectedStatusId).
#include "TFinalStatusListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectPriznakDocuments; }

class Tfrm_SelectPriznakDocuments : public TFinalStatusListWindow {
    Q_OBJECT
    Q_PROPERTY(bool ChangeStateMode MEMBER ChangeStateMode)
    Q_PROPERTY(int SelectedStatusId MEMBER SelectedStatusId)
public:
    explicit Tfrm_SelectPriznakDocuments(QWidget* Owner = nullptr);
    ~Tfrm_SelectPriznakDocuments() override;
    static TReferenceListShape ListShape();
    static TFinalStatusRules FinalRules();
    bool ChangeStateMode = false;   // pick mode: the bottom button reads "Выбрать"
    int SelectedStatusId = 0;       // the chosen status (modal result 1)
    void ChooseClick() override;
    std::unique_ptr<Ui::Tfrm_SelectPriznakDocuments> ui;
protected:
    void ApplyGate(bool UseSpr) override;
};

extern Tfrm_SelectPriznakDocuments* frm_SelectPriznakDocuments;
