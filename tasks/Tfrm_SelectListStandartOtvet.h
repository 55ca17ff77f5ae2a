#pragma once
// The standard results of tasks; the chosen result goes into TargetMemo.
#include "TaskTextListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListStandartOtvet; }

class Tfrm_SelectListStandartOtvet : public TTaskTextListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectListStandartOtvet(QWidget* Owner = nullptr);
    ~Tfrm_SelectListStandartOtvet() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectListStandartOtvet> ui;
};

extern Tfrm_SelectListStandartOtvet* frm_SelectListStandartOtvet;
