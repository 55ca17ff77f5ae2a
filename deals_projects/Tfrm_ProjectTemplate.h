#pragma once
// The project template editor: a five-page wizard over one template row (its name),
// its parameters, the standard values of each parameter, its steps and the tasks of
// each step. Every row is written when it is posted; the steps and tasks are checked
// before each post, whoever posts them.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui { class Tfrm_ProjectTemplate; }
namespace ado { class Command; class DataSet; class DataSource; class Query; }
namespace grid { class Column; class TableView; }
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

class Tfrm_ProjectTemplate : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int TemplateId MEMBER TemplateId)
public:
    explicit Tfrm_ProjectTemplate(QWidget* Owner = nullptr);
    ~Tfrm_ProjectTemplate() override;

    int TemplateId = 0;   // ID_LIST_SPR_PROJECT of the template edited

    ado::Query* ADOQueryProjectTemplate = nullptr;
    ado::Query* ADOQuery_SPR_PROPERTIES = nullptr;
    ado::Query* ADOQuery_SPR_VALUES_PROPERTIES = nullptr;
    ado::Query* ADOQuery_SPR_STEPS_PROGECT = nullptr;
    ado::Query* ADOQuery_SPR_TASKS_PROGECT = nullptr;
    ado::Query* ADOQuery_Task = nullptr;        // task kinds
    ado::Query* ADOQueryTaskState = nullptr;    // importance
    std::unique_ptr<ado::Command> ADOCommandDeleteStep;
    std::unique_ptr<ado::Command> ADOCommandDeleteTask;

    grid::TableView* cxGridPropertiesView = nullptr;
    grid::TableView* cxGridValuesView = nullptr;
    grid::TableView* cxGridStepsView = nullptr;
    grid::TableView* cxGridTasksView = nullptr;
    QLineEdit* cxDBTextEditName = nullptr;     // NAME_PROJECT
    QCheckBox* cxDBCheckBoxUseNpp = nullptr;   // USE_N_PP

    // the pending edits of the template, parameter, value, step and task rows posted,
    // in this order; false when a row check refused one (said; that row's changes dropped)
    bool PostPendingEdits();
    void UpdateCaption();
    int CurrentPage() const;
    // moves to page Page (0-based) after posting what is pending; false when refused
    bool SetPage(int Page);

    // the distinct order numbers of the step rows / of the chosen step's task rows, in
    // list order, and the highest of them (0: none)
    void CollectStepOrderNumbers(QStringList& Numbers, int& Highest) const;
    void CollectTaskOrderNumbers(QStringList& Numbers, int& Highest) const;

    Q_INVOKABLE void BackClick();     // "Назад"
    Q_INVOKABLE void NextClick();     // "Далее"
    Q_INVOKABLE void DoneClick();     // "Готово"
    Q_INVOKABLE void CancelClick();   // "Отмена"
    Q_INVOKABLE void AddPropertyClick();
    Q_INVOKABLE void DeletePropertyClick();
    Q_INVOKABLE void AddValueClick();
    Q_INVOKABLE void DeleteValueClick();
    Q_INVOKABLE void AddStepClick();
    Q_INVOKABLE void EditStepClick();
    Q_INVOKABLE void DeleteStepClick();
    Q_INVOKABLE void MoreStepsClick();
    Q_INVOKABLE void AddTaskClick();
    Q_INVOKABLE void EditTaskClick();
    Q_INVOKABLE void DeleteTaskClick();
    Q_INVOKABLE void MoreTasksClick();
    // the responsible user of the current step or task: cleared, or picked
    Q_INVOKABLE void ClearStepManagerClick();
    Q_INVOKABLE void PickStepManagerClick();
    Q_INVOKABLE void ClearTaskManagerClick();
    Q_INVOKABLE void PickTaskManagerClick();
    Q_INVOKABLE void PickTaskGoalClick();   // a standard goal into the task's goal
    // the pickers "Параметр:" and "Этап:" chose another row
    void PropertyChosen();
    void StepChosen();

    std::unique_ptr<Ui::Tfrm_ProjectTemplate> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildDataSets();
    void BuildGrids();
    void FormShow();
    void TemplateOpened();
    void ShowTemplateRow();   // the name and the strict-order box from the template row
    void FillPicker(QComboBox* Box, ado::DataSet* Rows, const QString& Key, const QString& Text);
    void ShowPageButtons();
    bool CheckStep(ado::DataSet& Row);
    bool CheckTask(ado::DataSet& Row);
    void RejectRow(ado::DataSet& Row, const QString& Message);
    void OpenItemDialog(bool Step, int NewMode);
    void ClearManager(ado::DataSet* Rows);
    void PickManager(ado::DataSet* Rows, const char* KeyProperty, const QString& KeyField, int Mode);
    // the value or task list reopened for the row chosen in its picker
    void ReloadChosen(QComboBox* Picker, ado::Query* Rows, const QString& Key);
    void ReloadSteps();
    void ReloadTasks();
    static void CollectOrderNumbers(const ado::DataSet* Rows, QStringList& Numbers, int& Highest);
    static void SwapColumns(grid::TableView* View, grid::Column* OneLine, grid::Column* MultiLine);
    // runs a handler, showing a database error the way the program shows unexpected errors
    static void Guarded(const std::function<void()>& Handler);

    ado::DataSource* m_templateSource = nullptr;
    ado::DataSource* m_sources[4] = {};
    grid::Column* m_stepName = nullptr;
    grid::Column* m_stepNameMemo = nullptr;
    grid::Column* m_taskGoal = nullptr;
    grid::Column* m_taskGoalMemo = nullptr;
    bool m_rowRefused = false;
    bool m_loadingPickers = false;
    bool m_enterPosts = false;   // the cell editor's value came with Enter
};

extern Tfrm_ProjectTemplate* frm_ProjectTemplate;
