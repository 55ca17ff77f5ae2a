// The rules every task list runs around the save of a task row: the save and
// completion stamps, the project step's order, the step closed with its last task, a
// task with a result completed, and the next task offered when the counterparty has
// no open task left. The lists call them through the main window (frm_MainWindow).
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <memory>

namespace {

// the fixed task states: 1 open, 2 done
constexpr int OpenState = 1;
constexpr int DoneState = 2;

// Null and 0 look the same to the callers, which suits ids: a task with a null step is treated as
// one without a step.
int intOf(ado::DataSet* ds, const char* field)
{
    const ado::Field f = ds->fieldByName(QLatin1String(field));
    return f.isNull() ? 0 : f.asInteger();
}

// A separate query for each check, released with its pointer. It leaves the shared ADOQuery_Temp1
// alone, which ApplyTaskCompletion still holds open while it calls CanCompleteStepTask and
// OfferStepCompletion.
std::unique_ptr<ado::Query> ownQuery(const QString& sql)
{
    auto q = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
    q->setSql(sql);
    q->setReadOnly(true);
    return q;
}

// the ancestor of a task list that is a project card (it holds the steps list and the
// switch of its step question)
QObject* owningProjectCard(ado::DataSet* list)
{
    for (QObject* o = list ? list->parent() : nullptr; o; o = o->parent())
        if (o->property("NoStepTaskQuestion").isValid() && FindComponent(o, QStringLiteral("ADOQueryStepsProject")))
            return o;
    return nullptr;
}

} // namespace

// Runs before the row is posted, so the fields set here go out with the same save. It leaves two
// results for ChangeTaskState after the post: TaskWasFinal, the task's state before this save, and
// TaskCompletionRefused.
void Tfrm_MainWindow::ApplyTaskCompletion(ado::DataSet* TaskList)
{
    TaskCompletionRefused = false;
    try {
        const int taskId = intOf(TaskList, "ID_CONTACT");
        // Has to be asked before the post: afterwards the stored task already carries the new
        // state.
        TaskWasFinal = DataModule1->IsTaskFinal(taskId);
        const QDateTime now = QDateTime::currentDateTime();
        // Stamped on each save that runs the rules, whatever the state; DATE_EXECUTION below is
        // the completion time.
        TaskList->fieldByName(QStringLiteral("DATA_END_CONTACT")).setValue(now);
        if (intOf(TaskList, "ID_PRIZNAK_CONTACT") == DoneState) {
            ado::Query* stored = ADOQuery_Temp1;
            stored->close();
            stored->setSql(QStringLiteral("select ID_PRIZNAK_CONTACT\nfrom LIST_CONTACT_COMPANY\nwhere ID_CONTACT =:ID_CONTACT"));
            stored->paramByName(QStringLiteral("ID_CONTACT")).setValue(taskId);
            stored->open();
            // Limited to a stored task that was not final. Saving a finished task again thus keeps
            // its first execution time and does not bring up the step question a second time.
            if (!stored->isEmpty() && !TaskWasFinal) {
                if (CanCompleteStepTask(TaskList)) {
                    TaskList->fieldByName(QStringLiteral("DATE_EXECUTION")).setValue(now);
                    // The row is not posted yet, so the table still holds the old state of this
                    // task; the step check there has to leave it out of its count.
                    OfferStepCompletion(TaskList);
                } else {
                    // the save goes on with the state the task had
                    TaskList->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT"))
                        .setValue(stored->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).value());
                    TaskCompletionRefused = true;
                }
            }
            stored->close();
        } else {
            // A task that is not done, or is reopened, loses its execution time.
            TaskList->fieldByName(QStringLiteral("DATE_EXECUTION")).setValue(QVariant());
        }
    } catch (...) {
        // the row is written with what was set so far
    }
}

// True when nothing in the project step stands before this task. It is asked from both sides of a
// save: in ApplyTaskCompletion for a state set by hand, and in ChangeTaskState for a task
// completed by its result.
bool Tfrm_MainWindow::CanCompleteStepTask(ado::DataSet* TaskList)
{
    try {
        // A task outside a project step has no order to keep, so it needs no query.
        if (intOf(TaskList, "ID_LIST_STEP_PROGECT_COMPANY") == 0)
            return true;
        auto q = ownQuery(QStringLiteral("select * from GetCountPreviousTask(:ID_CONTACT,:ID_PRIZNAK_CONTACT_FINAL)"));
        q->paramByName(QStringLiteral("ID_CONTACT")).setValue(intOf(TaskList, "ID_CONTACT"));
        q->paramByName(QStringLiteral("ID_PRIZNAK_CONTACT_FINAL")).setValue(DoneState);
        q->open();
        // No row counts the same as a count of 0: no unfinished task comes before this one.
        if (q->isEmpty() || q->fieldByName(QStringLiteral("count_prev_task")).asInteger() == 0)
            return true;
        // The user has already seen this message if the same save was refused before the post.
        if (!TaskCompletionRefused)
            DataModule1->ShowInfoMessage(
                QStringLiteral("Вы не можете завершить эту задачу, т.к. она принадлежит к к этапу проекта ID:%1, у "
                               "которого есть невыполненные задачи перед текущей.")
                    .arg(intOf(TaskList, "ID_LIST_PROJECT_COMPANY")));
        return false;
    } catch (const std::exception& e) {
        // a check that cannot be made does not let the task be completed
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось проверить задачи этапа проекта, задача не завершена: ")
                                     + ExceptionText(e));
        return false;
    }
}

// Reads the state's mark from the table. A state without a row, or with a null mark, counts as not
// final and may be completed; a failed read returns false, so the task is left as it is.
bool Tfrm_MainWindow::IsTaskStateNotFinal(ado::DataSet* TaskList)
{
    try {
        auto q = ownQuery(
            QStringLiteral("select IS_FINAL from PRIZNAK_CONTACT where ID_PRIZNAK_CONTACT = :ID_PRIZNAK_CONTACT"));
        q->paramByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(intOf(TaskList, "ID_PRIZNAK_CONTACT"));
        q->open();
        if (q->isEmpty())
            return true;
        const ado::Field f = q->fieldByName(QStringLiteral("IS_FINAL"));
        return f.isNull() || f.asInteger() == 0;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось прочитать состояние задачи, задача не завершена: ")
                                     + ExceptionText(e));
        return false;
    }
}

// Runs after a save. A task with a result but no final state is set to done and saved again, then
// the next task may be offered. A positive DealId or ProjectId is passed to the new task's window.
void Tfrm_MainWindow::ChangeTaskState(ado::DataSet* TaskList, int DealId, int ProjectId)
{
    // the completion below saves the row again, which runs this again: that inner run
    // only ends the cycle (a done state that is not marked final would repeat it)
    static bool completing = false;
    const int state = intOf(TaskList, "ID_PRIZNAK_CONTACT");
    const bool finalState = DataModule1->IsTaskStateFinal(state);
    // A result of blanks alone does not count as a result.
    const bool hasResult = !TaskList->fieldByName(QStringLiteral("REZULTAT_CONTACT")).asString().trimmed().isEmpty();
    if (!completing && !finalState && hasResult) {
        // Leaves out a task already in the done state, even if that state is not marked final; the
        // offer of a next task below still applies to it.
        if (!TaskWasFinal && state != DoneState) {
            try {
                if (CanCompleteStepTask(TaskList) && IsTaskStateNotFinal(TaskList)) {
                    completing = true;
                    // The destructor clears the flag when post throws as well. Since the flag is
                    // static, a flag left on would stop the completion for every later save. The
                    // local struct can reach it without a capture for the same reason.
                    struct Reset {
                        ~Reset() { completing = false; }
                    } reset;
                    // For the main list this post runs BeforePost and AfterPost again:
                    // ApplyTaskCompletion sees state 2 and stamps the execution time, and the
                    // inner ChangeTaskState skips this block because the flag is on.
                    TaskList->edit();
                    TaskList->fieldByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(DoneState);
                    TaskList->post();
                }
            } catch (const std::exception& e) {
                DataModule1->ShowInfoMessage(QStringLiteral("Ошибка смены статуса задачи: ") + ExceptionText(e)
                                             + QStringLiteral(", смените статус в ручную, если ошибка будет "
                                                              "продолжаться обратитесь к разработчику."));
            }
        }
        // Separate from the completion above: if that failed or was refused, the next task is
        // still offered. A task that was final before the save brings no offer.
        if (!TaskWasFinal) {
            try {
                const int companyId = intOf(TaskList, "ID_COMPANY");
                if (AskNextTaskWhenNoneOpen(companyId,
                                            TaskList->fieldByName(QStringLiteral("DATA_CONTACT")).asDateTime())) {
                    TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
                    // The company is set on the window's query before it is shown, so the new task
                    // starts with the same counterparty.
                    dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
                        ->paramByName(QStringLiteral("ID_COMPANY"))
                        .setValue(companyId);
                    // An id of 0 means none, as the main list passes it; the window's property is
                    // then left untouched.
                    if (DealId > 0)
                        dialog.Set("DealId", DealId);
                    if (ProjectId > 0)
                        dialog.Set("ProjectId", ProjectId);
                    dialog.ShowModal();
                }
            } catch (const std::exception& e) {
                DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна назначения задачи: ") + ExceptionText(e));
            }
        }
    }
    // Reached on each normal way through, also when nothing was completed. The refusal holds for
    // one save, so the next one may show its message again.
    TaskCompletionRefused = false;
    SetTaskCardSaveEnabled(false);
}

// True when the counterparty has no open task from FromDate on and the user agrees to plan one.
// Open tasks dated earlier do not count: with FromDate 10 March, one open task on 5 March still
// leads to the question, one on 12 March does not.
bool Tfrm_MainWindow::AskNextTaskWhenNoneOpen(int CompanyId, const QDateTime& FromDate)
{
    ado::Query* count = ADOQuery_TEMP;
    count->close();
    // tasks in the recycle bin are no open tasks of the counterparty
    count->setSql(QStringLiteral("SELECT COUNT(*) AS C FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY =:ID_COMPANY AND "
                                 "ID_PRIZNAK_CONTACT = %1 AND DATA_CONTACT >= :DATE1 AND isnull(TRASH,0) = 0")
                      .arg(OpenState));
    count->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    count->paramByName(QStringLiteral("DATE1")).setValue(FromDate);
    count->open();
    const int open = count->fieldByName(QStringLiteral("C")).asInteger();
    // The count is copied out and the shared query closed before the dialog starts, so it is not
    // held open while the user decides.
    count->close();
    if (open != 0)
        return false;
    // Cleared before the dialog, so a choice from an earlier call does not carry over.
    NextTaskChoice = false;
    TModalWindow dialog(QStringLiteral("Tfrm_SelectTipRun_Task"), true);
    // Any result other than 1 is taken as a no.
    return dialog.ShowModal() == 1;
}

ado::DataSet* Tfrm_MainWindow::CompanyListDataSet() { return ADOQuery1; }

grid::TableView* Tfrm_MainWindow::CompanyListView() { return dxDBGrid1DBBandedTableView1; }

ado::DataSource* Tfrm_MainWindow::CompanyListSource() { return DataSource1; }

ado::DataSet* Tfrm_MainWindow::ProjectListDataSet() { return ADOQuery_select_project; }

grid::TableView* Tfrm_MainWindow::MainTaskListView() { return dxDBGrid2DBBandedTableView1; }

// Replaces whatever scroll handler the list had. While it is detached, moving through the rows
// does not run ADOQuery_planAfterScroll; a caller that detaches it has to attach it again.
void Tfrm_MainWindow::SetMainTaskListScrollHandler(bool Attached)
{
    if (Attached)
        ADOQuery_plan->AfterScroll = [this](ado::DataSet&) { ADOQuery_planAfterScroll(); };
    else
        ADOQuery_plan->AfterScroll = nullptr;
}

// Offers to close a project step when its last task is being completed. It goes on only if the
// step is not closed and no other task in it is unfinished, then asks, has a final status chosen
// and writes it. Every early return leaves the step as it is and lets the task's save go on.
void Tfrm_MainWindow::OfferStepCompletion(ado::DataSet* TaskList)
{
    const int stepId = intOf(TaskList, "ID_LIST_STEP_PROGECT_COMPANY");
    if (stepId <= 0)
        return;
    try {
        // Counts the step itself: 1 if it exists and is not closed, otherwise 0. The left join
        // keeps a step without a status, whose null FINAL then counts as not closed.
        auto open = ownQuery(QStringLiteral(
            "select count(*) as IsCloseStep from dbo.LIST_STEPS_PROGECT_COMPANY s left join dbo.LIST_PRIZNAK_STEP_PROGECT st "
            "on s.ID_LIST_PRIZNAK_STEP_PROGECT = st.ID_LIST_PRIZNAK_STEP_PROGECT "
            "where s.ID_LIST_STEP_PROGECT_COMPANY = :ID_LIST_STEP_PROGECT_COMPANY and isnull(st.FINAL,'False') = 'False'"));
        open->paramByName(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")).setValue(stepId);
        open->open();
        if (open->fieldByName(QStringLiteral("IsCloseStep")).asInteger() == 0)
            return;
        // Joins the task to the other tasks of its step and counts those not done, leaving out the
        // recycle bin. The task itself is excluded because its stored state is still the old one.
        // If a step has task 5 being saved, 6 in state 2 and 7 in state 1, the count is 1 and
        // nothing is asked; with 7 also in state 2 it is 0.
        auto others = ownQuery(QStringLiteral(
            "select count(*) as qnt from LIST_CONTACT_COMPANY cc join LIST_CONTACT_COMPANY result "
            "on cc.ID_LIST_STEP_PROGECT_COMPANY = result.ID_LIST_STEP_PROGECT_COMPANY "
            "where result.ID_PRIZNAK_CONTACT <> :ID_PRIZNAK_CONTACT and cc.ID_CONTACT = :ID_CONTACT "
            "and result.ID_CONTACT <> cc.ID_CONTACT and isnull(result.TRASH,0) = 0"));
        others->paramByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(DoneState);
        others->paramByName(QStringLiteral("ID_CONTACT")).setValue(intOf(TaskList, "ID_CONTACT"));
        others->open();
        if (others->fieldByName(QStringLiteral("qnt")).asInteger() != 0)
            return;
    } catch (...) {
        // A failed check ends without a message, as the question is an extra to the save.
        return;
    }
    QString number, stepName, projectText, templateName;
    try {
        auto d = ownQuery(QStringLiteral(
            "select s.N_PP, s.STEPS_PROGECT, p.ID_LIST_PROJECT_COMPANY, pt.NAME_PROJECT from dbo.LIST_STEPS_PROGECT_COMPANY s "
            "left join dbo.LIST_PROJECT_COMPANY p on s.ID_LIST_PROJECT_COMPANY = p.ID_LIST_PROJECT_COMPANY "
            "left join dbo.LIST_SPR_PROJECT pt on p.ID_LIST_SPR_PROJECT = pt.ID_LIST_SPR_PROJECT "
            "where s.ID_LIST_STEP_PROGECT_COMPANY = :ID_LIST_STEP_PROGECT_COMPANY"));
        d->paramByName(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")).setValue(stepId);
        d->open();
        if (!d->isEmpty()) {
            number = d->fieldByName(QStringLiteral("N_PP")).asString();
            stepName = d->fieldByName(QStringLiteral("STEPS_PROGECT")).asString();
            // Serves twice: as text in the question and, turned into a number below, as the
            // project id for PostStepFinalState.
            projectText = d->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asString();
            templateName = d->fieldByName(QStringLiteral("NAME_PROJECT")).asString();
        }
    } catch (...) {
        // the parts not read stay empty in the question
    }
    const QChar q = QLatin1Char('"');
    // "проeкте" with a Latin "e", as users know the text
    const QString question = QStringLiteral("Сменить статус  этапа №") + number + QLatin1Char(' ') + q + stepName + q
                             + QStringLiteral(" в про") + QLatin1Char('e') + QStringLiteral("кте №") + projectText
                             + QStringLiteral(", ") + q + templateName + q + QStringLiteral(" на окончательный?");
    if (!DataModule1->AskYesNo(question))
        return;
    const int status = ChooseStepFinalState();
    // 0 covers both a window left without a choice and an error already reported in
    // ChooseStepFinalState.
    if (status <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не был выбран статус этапа. Этап не закрыт."));
        return;
    }
    PostStepFinalState(TaskList, stepId, projectText.toInt(), status);
}

// Returns the id of a final step status, or 0 for none. With no final status, or with several, the
// choice window opens.
int Tfrm_MainWindow::ChooseStepFinalState()
{
    // exactly one final status is taken without a question
    auto finals = ownQuery(QStringLiteral(
        "select ID_LIST_PRIZNAK_STEP_PROGECT from LIST_PRIZNAK_STEP_PROGECT where isnull(FINAL,'False') = 'True'"));
    try {
        finals->open();
        if (finals->recordCount() == 1)
            return finals->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).asInteger();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка завершения этапа: ") + ExceptionText(e));
        // After a failed read the window is not opened; 0 leaves the step unclosed.
        return 0;
    }
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_SetProjectStepFinalState"), false);
        dialog.ShowModal();
        // The choice is read from the window's property while the dialog object still exists; the
        // result of ShowModal is not used.
        return dialog.Get("StepFinalStateId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return 0;
    }
}

// Writes the status through a project card's steps list rather than by an UPDATE, so the rules
// bound to that list run. It uses the card that owns the task list if there is one, otherwise a
// hidden card loaded for this project.
void Tfrm_MainWindow::PostStepFinalState(ado::DataSet* TaskList, int StepId, int ProjectId, int StatusId)
{
    // the status on the step row of a steps list, with the card's step rules
    auto post = [&](ado::DataSet* steps) {
        const QString key = QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY");
        // An empty list is ruled out before its field is read. The current row is tried before
        // locate, so the cursor stays put if it already stands on the step.
        if (steps->isEmpty()
            || (steps->fieldByName(key).asInteger() != StepId && !steps->locate(key, StepId))) {
            DataModule1->ShowInfoMessage(QStringLiteral("Не удалось найти этап. Этап не закрыт."));
            return;
        }
        try {
            // A list that already counts as modified is not put into edit again; its pending
            // changes are posted together with the status.
            if (!IsDataSetModified(steps))
                steps->edit();
            steps->fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(StatusId);
            steps->post();
        } catch (const std::exception& e) {
            // Drops the failed edit, so the steps list is not left with an unposted status.
            steps->cancel();
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка завершения этапа: ") + ExceptionText(e));
        }
    };

    // the project card whose own task list this is
    if (QObject* card = owningProjectCard(TaskList)) {
        // Set just around the write and reset afterwards. The lambda reports a std::exception
        // itself instead of passing it on, so such a failure in the write still reaches the reset.
        card->setProperty("NoStepTaskQuestion", 1);
        post(qobject_cast<ado::DataSet*>(FindComponent(card, QStringLiteral("ADOQueryStepsProject"))));
        card->setProperty("NoStepTaskQuestion", 0);
        return;
    }
    // a hidden project card, never shown
    try {
        TModalWindow card(QStringLiteral("Tfrm_Project"), false);
        card.Set("NoStepTaskQuestion", 1);
        auto* project = card.Component<ado::DataSet>(QStringLiteral("ADOQueryProject"));
        auto* steps = card.Component<ado::DataSet>(QStringLiteral("ADOQueryStepsProject"));
        // Detached before the open, so the card's reactions to loading and moving through a
        // project do not run in a window that nobody sees. The handlers of the steps list stay, as
        // its rules are wanted here.
        project->AfterOpen = nullptr;
        project->AfterScroll = nullptr;
        project->AfterEdit = nullptr;
        // The project id must be set before the open. It is 0 if OfferStepCompletion could not
        // read the project; a step that is then not in the list ends in the "not found" message.
        if (auto* q = qobject_cast<ado::Query*>(project))
            q->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        project->open();
        steps->open();
        // Called with both lists open, since it looks for the step in the loaded rows; they are
        // closed in reverse order afterwards.
        post(steps);
        card.Set("NoStepTaskQuestion", 0);
        steps->close();
        project->close();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка завершения этапа: ") + ExceptionText(e));
    }
}
