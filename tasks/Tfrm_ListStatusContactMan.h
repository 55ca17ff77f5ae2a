#pragma once
// The statuses of contact persons (chosen by id in the counterparty cards), kept for
// maintenance only.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListStatusContactMan; }

class Tfrm_ListStatusContactMan : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListStatusContactMan(QWidget* Owner = nullptr);
    ~Tfrm_ListStatusContactMan() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListStatusContactMan> ui;
};

extern Tfrm_ListStatusContactMan* frm_ListStatusContactMan;
