#pragma once
// The firm's money accounts, each with its currency and opening balance; an account
// that payments use is not deleted.
#include "TMoneyTreeWindow.h"
#include <memory>

namespace Ui { class Tfrm_SetSchetMony; }

class Tfrm_SetSchetMony : public TMoneyTreeWindow {
    Q_OBJECT
public:
    explicit Tfrm_SetSchetMony(QWidget* Owner = nullptr);
    ~Tfrm_SetSchetMony() override;
    static TMoneyTreeShape TreeShape();
    std::unique_ptr<Ui::Tfrm_SetSchetMony> ui;
};

extern Tfrm_SetSchetMony* frm_SetSchetMony;
