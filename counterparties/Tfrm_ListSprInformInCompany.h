#pragma once
// The sources of information about the firm, with their note and, for the menu's
// caller, their cost.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListSprInformInCompany; }

class Tfrm_ListSprInformInCompany : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListSprInformInCompany(QWidget* Owner = nullptr);
    ~Tfrm_ListSprInformInCompany() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListSprInformInCompany> ui;
};

extern Tfrm_ListSprInformInCompany* frm_ListSprInformInCompany;
