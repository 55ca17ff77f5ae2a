// Project step completion rules; every query is a temporary object on the data
// module's connection, every value bound.
#include "Checkprojectstep.h"
#include "ErrorText.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include <QSet>

namespace {

// a query on the shared connection with its parameters bound, opened
struct Select {
    // A member rather than a local, so the opened query lives as long as the Select and the caller
    // can read its fields after construction.
    ado::Query q{DataModule1->ADOConnection1};
    Select(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
    {
        // The names bound below must match the colon names in this text. An exception from binding
        // or opening leaves the constructor, so a Select that exists holds an opened query.
        q.setSql(sql);
        for (const auto& [name, value] : params)
            q.paramByName(QLatin1String(name)).setValue(value);
        q.open();
    }
};

// The SQL must alias its count as C, because the field is looked up by that name. Nothing is
// caught here: each caller decides whether a failure means "no" or has to travel further.
int countOf(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    Select s(sql, params);
    return s.q.isEmpty() ? 0 : s.q.fieldByName(QStringLiteral("C")).asInteger();
}

// An unknown id matches no row and a null FINAL is read as 'False', so both give false. Unlike
// IsStepStatusFinal, a database error is passed on to the caller.
bool projectStateFinal(int StateId)
{
    return countOf(QStringLiteral("SELECT count(*) AS C FROM LIST_SPR_PRIZNAK_PROJECT "
                                  "WHERE ID_PRIZNAK_PROJECT = :ID AND isnull(FINAL,'False') = 'True'"),
                   {{"ID", StateId}})
           > 0;
}

// Shared by the step and the project variant, which differ only in the key column. A column name
// cannot be bound as a parameter, so it is put into the text; keep it a literal from the code, as
// both callers do.
void closeTasks(const char* keyColumn, int Key, const QString& Result)
{
    ado::Command c(DataModule1->ADOConnection1);
    // The conditions leave finished and recycled tasks alone, so the result and end date of a task
    // closed earlier are not overwritten. Both dates come from the database server's clock, not
    // from the workstation's.
    c.setCommandText(QStringLiteral("UPDATE LIST_CONTACT_COMPANY SET REZULTAT_CONTACT = :RESULT, "
                                    "ID_PRIZNAK_CONTACT = 2, DATA_END_CONTACT = getdate(), DATE_EXECUTION = getdate() "
                                    "WHERE %1 = :KEY AND ID_PRIZNAK_CONTACT <> 2 AND isnull(TRASH,0) = 0")
                         .arg(QLatin1String(keyColumn)));
    c.paramByName(QStringLiteral("RESULT")).setValue(Result);
    c.paramByName(QStringLiteral("KEY")).setValue(Key);
    c.execute();
}

QString currentUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

} // namespace

// Reads flags that may arrive as null, text, number or boolean; null and invalid values count as
// false.
bool VariantToFlag(const QVariant& Value)
{
    if (Value.isNull() || !Value.isValid())
        return false;
    // Text needs its own branch because QVariant::toBool takes any text except empty, "0" and
    // "false" as true. Here "true" and "1" give true, while "No" fails the comparison, converts to
    // 0 and gives false.
    if (Value.typeId() == QMetaType::QString)
        return Value.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || Value.toInt() != 0;
    return Value.toBool();
}

// CheckStepStatusChange asks this for the new and the stored status. If the query fails for the
// new one, the step is treated as not being completed and none of the completion rules run.
bool IsStepStatusFinal(int StatusId)
{
    try {
        return countOf(QStringLiteral("SELECT count(*) AS C FROM LIST_PRIZNAK_STEP_PROGECT "
                                      "WHERE ID_LIST_PRIZNAK_STEP_PROGECT = :ID AND FINAL = 'True'"),
                       {{"ID", StatusId}})
               > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Looks at the whole status table, so there is nothing to bind; one status marked final is enough
// for true.
bool FinalStepStatusExists()
{
    try {
        return countOf(QStringLiteral("SELECT count(*) AS C FROM LIST_PRIZNAK_STEP_PROGECT "
                                      "WHERE isnull(FINAL,'') = 'True'"),
                       {})
               > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads the table and not the edited dataset, so before the post it still gives the status the
// step had before the edit. A step with no stored row gives 0.
int StoredStepStatus(int StepId)
{
    try {
        Select s(QStringLiteral("SELECT ID_LIST_PRIZNAK_STEP_PROGECT FROM LIST_STEPS_PROGECT_COMPANY "
                                "WHERE ID_LIST_STEP_PROGECT_COMPANY = :ID"),
                 {{"ID", StepId}});
        return s.q.isEmpty() ? 0 : s.q.fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).asInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

// Decides whether the closing question is worth asking. When the query fails the answer is no, so
// the user is not asked and the tasks stay as they are.
bool StepHasOpenTasks(int StepId)
{
    try {
        return countOf(QStringLiteral("SELECT count(*) AS C FROM LIST_CONTACT_COMPANY "
                                      "WHERE ID_LIST_STEP_PROGECT_COMPANY = :ID AND isnull(ID_PRIZNAK_CONTACT,0) <> 2 "
                                      "AND isnull(TRASH,0) = 0"),
                       {{"ID", StepId}})
               > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The left join keeps steps whose status is empty or unknown, and these count as unfinished. A
// missing number counts as 0, so such a step holds back every step numbered 1 or higher. Since
// false can also mean a failed query, a caller that enforces the order has to look at Error too.
bool HasUnfinishedEarlierSteps(int ProjectId, int StepNumber, QString* Error)
{
    try {
        return countOf(QStringLiteral("SELECT count(*) AS C FROM LIST_STEPS_PROGECT_COMPANY s "
                                      "LEFT JOIN LIST_PRIZNAK_STEP_PROGECT f ON "
                                      "(f.ID_LIST_PRIZNAK_STEP_PROGECT = s.ID_LIST_PRIZNAK_STEP_PROGECT) "
                                      "WHERE s.ID_LIST_PROJECT_COMPANY = :PROJECT AND isnull(f.FINAL,'') <> 'True' "
                                      "AND isnull(s.N_PP,0) < :N_PP"),
                       {{"PROJECT", ProjectId}, {"N_PP", StepNumber}})
               > 0;
    } catch (const std::exception& e) {
        if (Error)
            *Error = ExceptionText(e);
        return false;
    }
}

void CloseStepTasks(int StepId, const QString& Result) { closeTasks("ID_LIST_STEP_PROGECT_COMPANY", StepId, Result); }

void CloseProjectTasks(int ProjectId, const QString& Result)
{
    closeTasks("ID_LIST_PROJECT_COMPANY", ProjectId, Result);
}

// Called before the step's row is posted, when the table still shows the step as unfinished; that
// is why the query leaves out StepId. Without this the step would count as an open one with its
// own number, and in strict mode nobody would be told.
void NotifyStepCompleted(int StepId, int StepNumber, const QString& StepName, bool Strict, int ProjectManagerId,
                         const QString& ProjectName, int ProjectId)
{
    const QString project = QString::number(ProjectId);
    const QString step = QString::number(StepNumber);
    try {
        // the responsible users of the project's other unfinished steps
        Select s(QStringLiteral("SELECT DISTINCT s.ID_MANAGER, isnull(s.N_PP,0) AS N_PP FROM LIST_STEPS_PROGECT_COMPANY s "
                                "LEFT JOIN LIST_PRIZNAK_STEP_PROGECT f ON "
                                "(f.ID_LIST_PRIZNAK_STEP_PROGECT = s.ID_LIST_PRIZNAK_STEP_PROGECT) "
                                "WHERE s.ID_LIST_PROJECT_COMPANY = :PROJECT AND s.ID_LIST_STEP_PROGECT_COMPANY <> :STEP "
                                "AND s.ID_MANAGER IS NOT NULL AND isnull(f.FINAL,'') <> 'True' "
                                "ORDER BY 2, 1"),
                 {{"PROJECT", ProjectId}, {"STEP", StepId}});
        // Collected in full first, because the strict branch goes over the rows several times.
        // DISTINCT works on the pair, so a user can appear again under another number.
        QList<std::pair<int, int>> rows;   // user, number
        for (s.q.first(); !s.q.eof(); s.q.next())
            rows.append({s.q.fieldByName(QStringLiteral("ID_MANAGER")).asInteger(),
                         s.q.fieldByName(QStringLiteral("N_PP")).asInteger()});
        if (Strict) {
            // Steps sharing a number run side by side. While one of them is still open the next
            // number has not come up, so no message goes out until the last of them is completed.
            const bool sameNumberOpen =
                std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.second == StepNumber; });
            if (!sameNumberOpen) {
                // Finds the lowest open number above the completed one; gaps are allowed. With
                // step 2 completed and rows (7,3), (8,3), (9,5), next becomes 3: users 7 and 8 are
                // told, user 9 is not.
                int next = 0;
                bool found = false;
                for (const auto& r : rows)
                    if (r.second > StepNumber && (!found || r.second < next)) {
                        next = r.second;
                        found = true;
                    }
                if (found)
                    for (const auto& r : rows)
                        if (r.second == next && r.first > 0)
                            SendUserMessage(r.first, QStringLiteral("Завершился предыдущий этап. Проeкт №") + project
                                                         + QStringLiteral(", наименование: ") + ProjectName
                                                         + QLatin1Char('.'));
            }
        } else {
            // Without a strict order everyone with an unfinished step is told, but once each: a
            // user with steps 3 and 5 has two rows and gets one message.
            QSet<int> told;
            for (const auto& r : rows)
                if (r.first > 0 && !told.contains(r.first)) {
                    told.insert(r.first);
                    SendUserMessage(r.first, QStringLiteral("Проeкт №") + project + QStringLiteral(", наименование: ")
                                                 + ProjectName + QStringLiteral(". Завершился этап №") + step
                                                 + QStringLiteral(", наименование:") + StepName + QLatin1Char('.'));
                }
        }
    } catch (const std::exception&) {
        // the step's responsibles are not told; the project's responsible still is
    }
    // Outside the try block, so a failed query or message above does not keep this one from being
    // sent.
    if (ProjectManagerId > 0)
        SendUserMessage(ProjectManagerId, QStringLiteral("Вы являетесь ответственным за проeкт №") + project
                                              + QStringLiteral(", наименование: ") + ProjectName
                                              + QStringLiteral(". В этом проeкте завершился этап №") + step
                                              + QStringLiteral(", наименование:") + StepName + QLatin1Char('.'));
}

// Compares the status in the edited row with the stored one and acts only on a change from not
// final to final. A refusal puts the stored status back but does not stop the caller's post, so
// other edits in the row are still saved.
void CheckStepStatusChange(ado::DataSet& Step, bool NoQuestion, const QString& ProjectName, int ProjectManagerId,
                           const std::function<void()>& TasksClosed, const QVariant& StrictOrder)
{
    try {
        const int newState = Step.fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).asInteger();
        if (IsStepStatusFinal(newState)) {
            const int stepId = Step.fieldByName(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY")).asInteger();
            const int oldState = StoredStepStatus(stepId);
            const int projectId = Step.fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
            const int number = Step.fieldByName(QStringLiteral("N_PP")).asInteger();
            const bool strict = VariantToFlag(StrictOrder);
            // Saving a completed step again, or moving it from one final status to another, must
            // not repeat the question and the messages.
            if (oldState != newState && !IsStepStatusFinal(oldState)) {
                QString error;
                // Without strict order the query is not run and error stays empty, so the step
                // goes straight to the last branch.
                const bool blocked = strict && HasUnfinishedEarlierSteps(projectId, number, &error);
                if (strict && !error.isEmpty()) {
                    // the order could not be checked: the step is not finished out of order
                    DataModule1->ShowInfoMessage(
                        QStringLiteral("Не удалось проверить предыдущие этапы, этап не завершен: ") + error);
                    Step.fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(oldState);
                } else if (blocked) {
                    DataModule1->ShowInfoMessage(
                        QStringLiteral("Вы не можете завершить этот этап, не завершив предыдущий"));
                    Step.fieldByName(QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT")).setValue(oldState);
                } else {
                    const QString name = Step.fieldByName(QStringLiteral("STEPS_PROGECT")).asString();
                    // The order of the conditions matters: the database is asked only when
                    // questions are allowed, and the user only when there is an open task.
                    if (!NoQuestion && StepHasOpenTasks(stepId)
                        && DataModule1->AskYesNo(QStringLiteral("Вы хотите закрыть ВСЕ задачи этого этапа?"))) {
                        const QString result = QStringLiteral("задача закрыта в момент закрытия этапа № ")
                                               + QString::number(stepId) + QStringLiteral(" \"") + name
                                               + QLatin1Char('"');
                        DataModule1->ShowPlainMessage(
                            QStringLiteral("Задачи будут закрыты текущим моментом времени. Результат задач  - \"")
                            + result + QLatin1Char('"'));
                        // If this throws, the outer catch takes over: TasksClosed is not called
                        // and no completion messages are sent.
                        CloseStepTasks(stepId, result);
                        if (TasksClosed)
                            TasksClosed();
                    }
                    // Runs whether or not the tasks were closed; declining the question does not
                    // hold back the completion.
                    NotifyStepCompleted(stepId, number, name, strict, ProjectManagerId, ProjectName, projectId);
                }
            }
        }
    } catch (const std::exception&) {
        // the rule gives way: the caller's post goes on
    }
    try {
        // In a try block of its own, so the user's name is written even after the rule above
        // failed or put the status back, and a failure here does not reach the caller.
        Step.fieldByName(QStringLiteral("MANAGER_NAME_CHANCH_VALUE")).setValue(currentUserName());
    } catch (const std::exception&) {
    }
}

// Database errors are not caught here and reach the caller, unlike in the step rule.
void OfferCloseProjectTasks(int ProjectId, int OldStateId, int NewStateId)
{
    // Only the move into a final state counts; a project that was already final, or is still not
    // final, raises no question.
    if (projectStateFinal(OldStateId) || !projectStateFinal(NewStateId))
        return;
    // Uses the same conditions as the update in closeTasks, so the question appears only when
    // there is something to close.
    const int open = countOf(QStringLiteral("SELECT count(*) AS C FROM LIST_CONTACT_COMPANY "
                                            "WHERE ID_LIST_PROJECT_COMPANY = :PROJECT AND ID_PRIZNAK_CONTACT <> 2 "
                                            "AND isnull(TRASH,0) = 0"),
                             {{"PROJECT", ProjectId}});
    if (open == 0)
        return;
    const QString result = QStringLiteral("проект закрыт досрочно");
    if (DataModule1->AskYesNo(QStringLiteral("Вы хотите закрыть ВСЕ задачи этого проекта? \n"
                                             " Задачи будут закрыты текущим временем с результатом \"")
                              + result + QStringLiteral("\".")))
        CloseProjectTasks(ProjectId, result);
}
