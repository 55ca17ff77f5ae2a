#pragma once
// The departments of the own firm. They scope users' rights, so changing them needs the
// USE_SPR right like every other list.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectGroupCompany; }

class Tfrm_SelectGroupCompany : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectGroupCompany(QWidget* Owner = nullptr);
    ~Tfrm_SelectGroupCompany() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectGroupCompany> ui;
protected:
    void AfterOpen() override;
};

extern Tfrm_SelectGroupCompany* frm_SelectGroupCompany;
