#pragma once
// The standard goals of tasks; the chosen goal goes into TargetMemo and into TargetField of TargetFieldDataSet (put in edit, never posted).
#include "TaskTextListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListStandartCel; }

class Tfrm_SelectListStandartCel : public TTaskTextListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectListStandartCel(QWidget* Owner = nullptr);
    ~Tfrm_SelectListStandartCel() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectListStandartCel> ui;
};

extern Tfrm_SelectListStandartCel* frm_SelectListStandartCel;
