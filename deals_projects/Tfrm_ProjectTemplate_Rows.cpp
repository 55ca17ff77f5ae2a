// The template editor's commands on its rows: parameters, values, steps, tasks, the
// responsible users and the goals.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ProjectTemplate.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ProjectTemplate.h"
#include <QComboBox>

namespace {

// Put by every delete handler here before it changes anything, so a "no" leaves both the rows and
// their pending edits as they were.
const QString DeleteQuestion = QStringLiteral("Удалить запись ?");
const QString OpenFailure = QStringLiteral("Ошибка вызова окна  ");

// The active test must come first, since a closed list has no rows to ask about. Handlers that act
// on the current row call this before they read a field or open a dialog.
bool hasRow(ado::DataSet* Rows) { return Rows->active() && !Rows->isEmpty(); }

} // namespace

// Gathers the order numbers from the rows held in memory, without a query. Both outputs are reset
// first, so a closed list or one without N_PP gives an empty list and 0. For rows numbered 2, 5,
// 5, null, 3 the result is "2", "5", "3" and Highest 5: the null row is skipped and the repeated 5
// is listed once, at its first place.
void Tfrm_ProjectTemplate::CollectOrderNumbers(const ado::DataSet* Rows, QStringList& Numbers, int& Highest)
{
    Numbers.clear();
    Highest = 0;
    if (!Rows->active())
        return;
    const int f = Rows->fieldIndex(QStringLiteral("N_PP"));
    if (f < 0)
        return;
    Rows->forEachRow([&](int row) {
        const QVariant v = Rows->value(row, f);
        if (v.isNull())
            return;
        const QString text = QString::number(v.toInt());
        if (!Numbers.contains(text))
            Numbers << text;
        // Highest starts from 0, so it never drops below 0 even if the rows hold only negative
        // numbers.
        Highest = std::max(Highest, v.toInt());
    });
}

void Tfrm_ProjectTemplate::CollectStepOrderNumbers(QStringList& Numbers, int& Highest) const
{
    CollectOrderNumbers(ADOQuery_SPR_STEPS_PROGECT, Numbers, Highest);
}

void Tfrm_ProjectTemplate::CollectTaskOrderNumbers(QStringList& Numbers, int& Highest) const
{
    CollectOrderNumbers(ADOQuery_SPR_TASKS_PROGECT, Numbers, Highest);
}

// --- parameters and values -----------------------------------------------------------

void Tfrm_ProjectTemplate::AddPropertyClick()
{
    Guarded([this] {
        if (!ADOQuery_SPR_PROPERTIES->active())
            return;
        // An edit still pending in another row is written before the insert moves the list to a
        // new row.
        PostIfModified(ADOQuery_SPR_PROPERTIES);
        // the grid shows stored rows only: the row is stored at once (stamped with the
        // template as every parameter row), its name then typed in the grid
        ADOQuery_SPR_PROPERTIES->insert();
        ADOQuery_SPR_PROPERTIES->post();
        cxGridPropertiesView->setFocusedRecord(ADOQuery_SPR_PROPERTIES->recNo());
        cxGridPropertiesView->setFocusedColumn(cxGridPropertiesView->column(0));
        // Focus and the cell editor need a window on screen. When the handler runs with the form
        // hidden, the row is still stored and focused in the grid, but no editor is opened.
        if (isVisible()) {
            cxGridPropertiesView->setFocus();
            cxGridPropertiesView->showEditor();
        }
    });
}

void Tfrm_ProjectTemplate::DeletePropertyClick()
{
    Guarded([this] {
        if (!hasRow(ADOQuery_SPR_PROPERTIES) || !DataModule1->AskYesNo(DeleteQuestion))
            return;
        // A row still being inserted has never been stored, so cancelling it is the whole
        // deletion. Going on to deleteRecord() would hit whichever stored row became current after
        // the cancel.
        if (ADOQuery_SPR_PROPERTIES->state() == ado::DataSetState::Insert) {
            ADOQuery_SPR_PROPERTIES->cancel();
            return;
        }
        // Changes typed into a row that is about to go are dropped rather than written first.
        if (ADOQuery_SPR_PROPERTIES->state() == ado::DataSetState::Edit)
            ADOQuery_SPR_PROPERTIES->cancel();
        ADOQuery_SPR_PROPERTIES->deleteRecord();
        // the values of the parameter went with it
        PropertyChosen();
    });
}

// Shared by both pickers: closes the dependent list and opens it again for the key chosen in
// Picker. Key names the query parameter that takes the chosen value. With nothing chosen the list
// stays closed, which is why the add and delete handlers test active() before they use it.
void Tfrm_ProjectTemplate::ReloadChosen(QComboBox* Picker, ado::Query* Rows, const QString& Key)
{
    // While the flag is set, a change of the picker's row is not a choice by the user and must not
    // reopen the list.
    if (m_loadingPickers)
        return;
    Guarded([&] {
        // Pending edits are posted while their list is still open, because the close below would
        // leave nothing to post. The result is not needed here: a refused row has already lost its
        // changes, so the list can be closed either way.
        PostPendingEdits();
        Rows->close();
        // An empty picker, or one with no row chosen, returns an invalid QVariant, so no key
        // reaches the query.
        const QVariant chosen = Picker->currentData();
        if (!chosen.isValid())
            return;
        Rows->paramByName(Key).setValue(chosen);
        Rows->open();
    });
}

void Tfrm_ProjectTemplate::PropertyChosen()
{
    ReloadChosen(ui->cxLookupComboBoxProperty, ADOQuery_SPR_VALUES_PROPERTIES,
                 QStringLiteral("ID_LIST_PROPERTIES_PROGECT"));
}

void Tfrm_ProjectTemplate::AddValueClick()
{
    // The key is taken once, before the list is touched, and the same value is later written into
    // the new row. A value row cannot be stored without knowing its parameter, so with no choice
    // the user gets a hint and nothing is inserted.
    const QVariant chosen = ui->cxLookupComboBoxProperty->currentData();
    if (!chosen.isValid()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Выберите параметр, чтобы добавить его возможные значения. "
                                                     "Добавить новый параметр можно на предыдущем шаге. "));
        return;
    }
    Guarded([&] {
        // The value list may still be closed although a parameter is chosen; PropertyChosen()
        // opens it for that same choice.
        if (!ADOQuery_SPR_VALUES_PROPERTIES->active())
            PropertyChosen();
        PostIfModified(ADOQuery_SPR_VALUES_PROPERTIES);
        // stored at once, empty: the value is typed in the grid
        ADOQuery_SPR_VALUES_PROPERTIES->insert();
        // The link to the parameter has to be set between insert() and post(), otherwise the row
        // would be stored without its parameter and would be missing from this list at the next
        // read.
        ADOQuery_SPR_VALUES_PROPERTIES->fieldByName(QStringLiteral("ID_LIST_PROPERTIES_PROGECT")).setValue(chosen);
        ADOQuery_SPR_VALUES_PROPERTIES->post();
        cxGridValuesView->setFocusedRecord(ADOQuery_SPR_VALUES_PROPERTIES->recNo());
        cxGridValuesView->setFocusedColumn(cxGridValuesView->column(0));
        if (isVisible()) {
            cxGridValuesView->setFocus();
            cxGridValuesView->showEditor();
        }
    });
}

void Tfrm_ProjectTemplate::DeleteValueClick()
{
    Guarded([this] {
        if (!hasRow(ADOQuery_SPR_VALUES_PROPERTIES) || !DataModule1->AskYesNo(DeleteQuestion))
            return;
        if (ADOQuery_SPR_VALUES_PROPERTIES->state() != ado::DataSetState::Browse)
            ADOQuery_SPR_VALUES_PROPERTIES->cancel();
        ADOQuery_SPR_VALUES_PROPERTIES->deleteRecord();
    });
}

// --- steps and tasks -----------------------------------------------------------------

void Tfrm_ProjectTemplate::OpenItemDialog(bool Step, int NewMode)
{
    // One path serves both kinds of row. NewMode is 1 when adding and 0 when editing the current
    // row. The dialog works on the live data set, so whatever is pending in it is posted first and
    // the order numbers are collected after that, which lets them include a number just typed in
    // the grid.
    ado::Query* rows = Step ? ADOQuery_SPR_STEPS_PROGECT : ADOQuery_SPR_TASKS_PROGECT;
    try {
        PostIfModified(rows);
        QStringList numbers;
        int highest = 0;
        CollectOrderNumbers(rows, numbers, highest);
        TModalWindow dialog(Step ? QStringLiteral("Tfrm_AddNewStepInTemplate") : QStringLiteral("Tfrm_AddNewTaskInTemplate"),
                            true);
        dialog.Set("NewMode", NewMode);
        dialog.SetObject(Step ? "StepsDataSet" : "TasksDataSet", rows);
        dialog.Set("TemplateId", TemplateId);
        // Only a task needs its parent step, and it comes from the picker, not from the row
        // focused on the steps page.
        if (!Step)
            dialog.Set("StepTemplateId", ui->cxLookupComboBoxStep->currentData().toInt());
        dialog.Set("HighestOrderNumber", highest);
        dialog.Set("OrderNumbers", numbers);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailure + ExceptionText(e));
    }
    // Runs after a failure too, since the catch above does not return. The reload cancels any edit
    // the dialog left open, so the grid goes back to the stored rows.
    Step ? ReloadSteps() : ReloadTasks();
}

void Tfrm_ProjectTemplate::ReloadSteps()
{
    // An unfinished edit is cancelled before the rows are read again, so callers must post
    // anything worth keeping before they come here.
    if (ADOQuery_SPR_STEPS_PROGECT->state() != ado::DataSetState::Browse && ADOQuery_SPR_STEPS_PROGECT->active())
        ADOQuery_SPR_STEPS_PROGECT->cancel();
    RefreshKeepPosition(cxGridStepsView, ADOQuery_SPR_STEPS_PROGECT, QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"));
}

void Tfrm_ProjectTemplate::ReloadTasks()
{
    // A closed task list has no step to show tasks for, so it is left closed; StepChosen() is what
    // opens it.
    if (!ADOQuery_SPR_TASKS_PROGECT->active())
        return;
    if (ADOQuery_SPR_TASKS_PROGECT->state() != ado::DataSetState::Browse)
        ADOQuery_SPR_TASKS_PROGECT->cancel();
    RefreshKeepPosition(cxGridTasksView, ADOQuery_SPR_TASKS_PROGECT, QStringLiteral("ID_LIST_SPR_TASK_PROJECT"));
}

void Tfrm_ProjectTemplate::AddStepClick()
{
    if (ADOQuery_SPR_STEPS_PROGECT->active())
        OpenItemDialog(true, 1);
}

void Tfrm_ProjectTemplate::EditStepClick()
{
    if (hasRow(ADOQuery_SPR_STEPS_PROGECT))
        OpenItemDialog(true, 0);
}

void Tfrm_ProjectTemplate::DeleteStepClick()
{
    if (!hasRow(ADOQuery_SPR_STEPS_PROGECT))
        return;
    // The key is copied before any cancel or reopen can move the list to another row. A null key
    // means the row is not stored yet, and there is nothing to delete by key.
    const QVariant step = ADOQuery_SPR_STEPS_PROGECT->fieldByName(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")).value();
    if (step.isNull())
        return;
    int tasks = 0;
    try {
        // The tasks are counted in the database because the open task list belongs to the step in
        // the picker, which may differ from the focused one. With step 7 focused and step 9 in the
        // picker, the list in memory says nothing about step 7.
        ado::Query count(DataModule1->ADOConnection1);
        count.setSql(QStringLiteral("SELECT count(*) AS task_count FROM LIST_SPR_TASK_PROJECT "
                                    "WHERE ID_LIST_SPR_STEPS_PROGECT = :ID_LIST_SPR_STEPS_PROGECT"));
        count.paramByName(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")).setValue(step);
        count.open();
        tasks = count.fieldByName(QStringLiteral("task_count")).asInteger();
    } catch (const std::exception& e) {
        // a step whose tasks cannot be counted is kept
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    if (tasks > 0) {
        DataModule1->ShowInfoMessage(
            QStringLiteral(" В этапе есть задачи. Удалите все задачи этапи и поробуйте еще раз. "));
        return;
    }
    if (!DataModule1->AskYesNo(DeleteQuestion))
        return;
    Guarded([&] {
        if (ADOQuery_SPR_STEPS_PROGECT->state() != ado::DataSetState::Browse)
            ADOQuery_SPR_STEPS_PROGECT->cancel();
        ADOCommandDeleteStep->paramByName(QStringLiteral("ID")).setValue(step);
        ADOCommandDeleteStep->execute();
        // The delete went through a command, behind the list's back, so the list is reopened to
        // lose the row. StepChosen() then brings the task list in line with the picker.
        ADOQuery_SPR_STEPS_PROGECT->close();
        ADOQuery_SPR_STEPS_PROGECT->open();
        StepChosen();
    });
}

void Tfrm_ProjectTemplate::StepChosen()
{
    ReloadChosen(ui->cxLookupComboBoxStep, ADOQuery_SPR_TASKS_PROGECT, QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"));
}

void Tfrm_ProjectTemplate::AddTaskClick()
{
    if (!ui->cxLookupComboBoxStep->currentData().isValid()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Выберите этап, чтобы добавить для него задачу. Добавить новый "
                                                     "этап можно на предыдущем шаге. "));
        return;
    }
    if (!ADOQuery_SPR_TASKS_PROGECT->active())
        StepChosen();
    // Tested again because StepChosen() reports a database error itself and returns normally,
    // leaving the list closed.
    if (ADOQuery_SPR_TASKS_PROGECT->active())
        OpenItemDialog(false, 1);
}

void Tfrm_ProjectTemplate::EditTaskClick()
{
    if (hasRow(ADOQuery_SPR_TASKS_PROGECT))
        OpenItemDialog(false, 0);
}

void Tfrm_ProjectTemplate::DeleteTaskClick()
{
    Guarded([this] {
        if (!hasRow(ADOQuery_SPR_TASKS_PROGECT) || !DataModule1->AskYesNo(DeleteQuestion))
            return;
        // Read before the cancel, which would leave an unsaved row and make another one current.
        // For a task not yet stored the key is null: the cancel alone removes it and the command
        // is skipped.
        const QVariant task = ADOQuery_SPR_TASKS_PROGECT->fieldByName(QStringLiteral("ID_LIST_SPR_TASK_PROJECT")).value();
        if (ADOQuery_SPR_TASKS_PROGECT->state() != ado::DataSetState::Browse)
            ADOQuery_SPR_TASKS_PROGECT->cancel();
        if (!task.isNull()) {
            ADOCommandDeleteTask->paramByName(QStringLiteral("ID")).setValue(task);
            ADOCommandDeleteTask->execute();
        }
        // The step parameter keeps its value through the close, so the same step's tasks come
        // back.
        ADOQuery_SPR_TASKS_PROGECT->close();
        ADOQuery_SPR_TASKS_PROGECT->open();
    });
}

void Tfrm_ProjectTemplate::SwapColumns(grid::TableView* View, grid::Column* OneLine, grid::Column* MultiLine)
{
    // The multi-line column's visibility is the only state kept. If it is hidden, the call shows
    // it, hides the one-line column and lets rows grow with their text; the next call reverses all
    // three. Exactly one of the two columns is visible afterwards.
    const bool more = !MultiLine->visible();
    MultiLine->setVisible(more);
    OneLine->setVisible(!more);
    View->setCellAutoHeight(more);
}

void Tfrm_ProjectTemplate::MoreStepsClick() { SwapColumns(cxGridStepsView, m_stepName, m_stepNameMemo); }

void Tfrm_ProjectTemplate::MoreTasksClick() { SwapColumns(cxGridTasksView, m_taskGoal, m_taskGoalMemo); }

// --- responsible users and goals -----------------------------------------------------

void Tfrm_ProjectTemplate::ClearManager(ado::DataSet* Rows)
{
    Guarded([&] {
        PostIfModified(Rows);
        // The row must be at rest after the post above. If the list is empty or the row is still
        // in edit, the manager is left alone.
        if (!hasRow(Rows) || Rows->state() != ado::DataSetState::Browse)
            return;
        Rows->edit();
        // A null typed as an integer, so the column becomes empty instead of holding user 0.
        Rows->fieldByName(QStringLiteral("ID_MANAGER")).setValue(QVariant(QMetaType(QMetaType::Int)));
        Rows->post();
    });
}

void Tfrm_ProjectTemplate::PickManager(ado::DataSet* Rows, const char* KeyProperty, const QString& KeyField, int Mode)
{
    // A return inside the handler leaves only the lambda, so the outcome is carried out in this
    // flag. It stays false if the post throws, and then no picker opens over an unsaved row.
    bool ready = false;
    Guarded([&] {
        PostIfModified(Rows);
        ready = hasRow(Rows) && Rows->state() == ado::DataSetState::Browse;
    });
    if (!ready)
        return;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        // The check box is hidden only if the picker window has one; otherwise the cast gives null
        // and the window is used as it is.
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->hide();
        picker.SetObject("CallerDataSet", Rows);
        // The picker learns the row by its key, under the property name that suits steps or tasks,
        // and writes the user itself. That is why the list is read again afterwards.
        picker.Set(KeyProperty, Rows->fieldByName(KeyField).value());
        picker.Set("Mode", Mode);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailure + ExceptionText(e));
        return;
    }
    // the name of the user the picker wrote
    Rows == ADOQuery_SPR_STEPS_PROGECT ? ReloadSteps() : ReloadTasks();
}

void Tfrm_ProjectTemplate::ClearStepManagerClick() { ClearManager(ADOQuery_SPR_STEPS_PROGECT); }

void Tfrm_ProjectTemplate::PickStepManagerClick()
{
    PickManager(ADOQuery_SPR_STEPS_PROGECT, "StepTemplateId", QStringLiteral("ID_LIST_SPR_STEPS_PROGECT"), 6);
}

void Tfrm_ProjectTemplate::ClearTaskManagerClick() { ClearManager(ADOQuery_SPR_TASKS_PROGECT); }

void Tfrm_ProjectTemplate::PickTaskManagerClick()
{
    PickManager(ADOQuery_SPR_TASKS_PROGECT, "TaskTemplateId", QStringLiteral("ID_LIST_SPR_TASK_PROJECT"), 5);
}

void Tfrm_ProjectTemplate::PickTaskGoalClick()
{
    // Unlike the manager pickers, this one neither posts before nor reloads after. The goal lands
    // in the row's open edit, and ReloadTasks() would cancel that edit and lose it.
    if (!hasRow(ADOQuery_SPR_TASKS_PROGECT))
        return;
    try {
        TModalWindow goals(QStringLiteral("Tfrm_SelectListStandartCel"), true);
        goals.Set("TargetField", QStringLiteral("TASK_TARGET"));
        goals.SetObject("TargetFieldDataSet", ADOQuery_SPR_TASKS_PROGECT);
        goals.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailure + ExceptionText(e));
    }
    // a chosen goal stays in the row's edit until the row is posted
    cxGridTasksView->refresh();
}
