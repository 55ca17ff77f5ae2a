/*
 * Declares a thin window over TMoneyTreeWindow: TreeShape supplies the description, and the class
 * overrides nothing but the destructor.
 */
#pragma once
// The budget articles of financial movements.
#include "TMoneyTreeWindow.h"
#include <memory>

namespace Ui { class Tfrm_SetStatMony; }

class Tfrm_SetStatMony : public TMoneyTreeWindow {
    Q_OBJECT
public:
    explicit Tfrm_SetStatMony(QWidget* Owner = nullptr);
    ~Tfrm_SetStatMony() override;
    static TMoneyTreeShape TreeShape();
    std::unique_ptr<Ui::Tfrm_SetStatMony> ui;
};

extern Tfrm_SetStatMony* frm_SetStatMony;
