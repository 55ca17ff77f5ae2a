/*
 * Declares the project status window, which adds only a list description and final-mark rules to
 * the behaviour it inherits.
 */
#pragma once
// The statuses of projects; a final one completes a project.
#include "TFinalStatusListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectPriznalProject; }

class Tfrm_SelectPriznalProject : public TFinalStatusListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectPriznalProject(QWidget* Owner = nullptr);
    ~Tfrm_SelectPriznalProject() override;
    static TReferenceListShape ListShape();
    static TFinalStatusRules FinalRules();
    std::unique_ptr<Ui::Tfrm_SelectPriznalProject> ui;
};

extern Tfrm_SelectPriznalProject* frm_SelectPriznalProject;
