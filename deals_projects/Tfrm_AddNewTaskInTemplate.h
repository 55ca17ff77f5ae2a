#pragma once
// "Задача этапа проекта": adds a task to the chosen step of a project template, or
// changes the current task, through the template editor's task dataset.
#include "TemplateItemDialog.h"
#include <memory>

namespace Ui { class Tfrm_AddNewTaskInTemplate; }

class Tfrm_AddNewTaskInTemplate : public TTemplateItemDialog {
    Q_OBJECT
    Q_PROPERTY(int AddMode MEMBER AddMode)
    Q_PROPERTY(int NewMode MEMBER AddMode)
    Q_PROPERTY(int TemplateId MEMBER TemplateId)
    Q_PROPERTY(int StepTemplateId MEMBER StepTemplateId)
    Q_PROPERTY(int TaskCount MEMBER TaskCount)
    Q_PROPERTY(int HighestOrderNumber MEMBER TaskCount)
    Q_PROPERTY(QStringList UsedNumbers MEMBER UsedNumbers)
    Q_PROPERTY(QStringList OrderNumbers MEMBER UsedNumbers)
    Q_PROPERTY(QObject* TasksDataSet READ tasksDataSet WRITE setTasksDataSet)
public:
    explicit Tfrm_AddNewTaskInTemplate(QWidget* Owner = nullptr);
    ~Tfrm_AddNewTaskInTemplate() override;

    QPointer<ado::DataSet> TasksDataSet;
    int StepTemplateId = 0;
    int TaskCount = 0;

    void FormShow();
    void Button_AddNewTaskInTemplateClick();
    void LinkStandardGoalClick();   // "Стандартная цель"

    std::unique_ptr<Ui::Tfrm_AddNewTaskInTemplate> ui;

    QObject* tasksDataSet() const;
    void setTasksDataSet(QObject* Rows);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList(QComboBox* Box, const QString& Sql);
};

extern Tfrm_AddNewTaskInTemplate* frm_AddNewTaskInTemplate;
