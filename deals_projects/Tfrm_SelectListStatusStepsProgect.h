/*
 * Declares a window whose own part is configuration: two static functions describe the list and
 * its final-mark rules, and the base class does the work with them.
 */
#pragma once
// The statuses of project steps; a final one completes a step.
#include "TFinalStatusListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListStatusStepsProgect; }

class Tfrm_SelectListStatusStepsProgect : public TFinalStatusListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectListStatusStepsProgect(QWidget* Owner = nullptr);
    ~Tfrm_SelectListStatusStepsProgect() override;
    static TReferenceListShape ListShape();
    static TFinalStatusRules FinalRules();
    std::unique_ptr<Ui::Tfrm_SelectListStatusStepsProgect> ui;
};

extern Tfrm_SelectListStatusStepsProgect* frm_SelectListStatusStepsProgect;
