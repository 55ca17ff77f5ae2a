/*
 * Declares the step dialog on top of the shared template item dialog, adding the steps dataset and
 * step count it works with.
 */
#pragma once
// "Новый этап": adds a step to a project template, or changes the current step, through
// the template editor's steps dataset.
#include "TemplateItemDialog.h"
#include <memory>

namespace Ui { class Tfrm_AddNewStepInTemplate; }

// Three fields have two property names each, such as AddMode and NewMode, so setting both leaves
// the later value.
class Tfrm_AddNewStepInTemplate : public TTemplateItemDialog {
    Q_OBJECT
    Q_PROPERTY(int AddMode MEMBER AddMode)
    Q_PROPERTY(int NewMode MEMBER AddMode)
    Q_PROPERTY(int TemplateId MEMBER TemplateId)
    Q_PROPERTY(int StepCount MEMBER StepCount)
    Q_PROPERTY(int HighestOrderNumber MEMBER StepCount)
    Q_PROPERTY(QStringList UsedNumbers MEMBER UsedNumbers)
    Q_PROPERTY(QStringList OrderNumbers MEMBER UsedNumbers)
    Q_PROPERTY(QObject* StepsDataSet READ stepsDataSet WRITE setStepsDataSet)
public:
    explicit Tfrm_AddNewStepInTemplate(QWidget* Owner = nullptr);
    ~Tfrm_AddNewStepInTemplate() override;

    // Not owned; the pointer turns null by itself if the dataset is destroyed.
    QPointer<ado::DataSet> StepsDataSet;
    // Passed to FillNumbers at each show, so set it beforehand.
    int StepCount = 0;

    void FormShow();
    void Button_AddNewStepInTemplateClick();

    std::unique_ptr<Ui::Tfrm_AddNewStepInTemplate> ui;

    QObject* stepsDataSet() const;
    void setStepsDataSet(QObject* Rows);

protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_AddNewStepInTemplate* frm_AddNewStepInTemplate;
