#pragma once
// The payment statuses with the colour lists mark them with. Status 1 marks a completed
// financial operation: "Удалить" refuses it with a message (the database keeps it too).
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectPriznakOpl; }

class Tfrm_SelectPriznakOpl : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectPriznakOpl(QWidget* Owner = nullptr);
    ~Tfrm_SelectPriznakOpl() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectPriznakOpl> ui;

protected:
    bool BeforeDelete() override;
};

extern Tfrm_SelectPriznakOpl* frm_SelectPriznakOpl;
