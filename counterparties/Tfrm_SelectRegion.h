#pragma once
// The regions. They scope users' rights, so changing them needs the USE_SPR right like
// every other list.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectRegion; }

class Tfrm_SelectRegion : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectRegion(QWidget* Owner = nullptr);
    ~Tfrm_SelectRegion() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectRegion> ui;
};

extern Tfrm_SelectRegion* frm_SelectRegion;
