#pragma once
// The rules that run when a project step or a whole project reaches a completion
// state: the strict order of steps, the offer to close open tasks, and the internal
// messages to the users responsible for the next steps. They speak to the user only
// through the data module's message windows.
#include <QString>
#include <QVariant>
#include <functional>

namespace ado { class DataSet; }

// The step rule, run before a step row is posted. Step: the dataset on the step row
// (the rule may put the former state back and stamps the user who changed the row).
// NoQuestion: never offer to close the step's tasks. ProjectManagerId: the project's
// responsible user (0 or less: none). TasksClosed: called after the step's tasks were
// closed. StrictOrder: null is false, anything else read as a flag.
void CheckStepStatusChange(ado::DataSet& Step, bool NoQuestion, const QString& ProjectName, int ProjectManagerId,
                           const std::function<void()>& TasksClosed, const QVariant& StrictOrder);

// The project rule, run after a project row was stored with a new state.
void OfferCloseProjectTasks(int ProjectId, int OldStateId, int NewStateId);

// Closing every open task (state other than 2, outside the recycle bin) of a step or
// of a project with the result given; database errors reach the caller.
void CloseStepTasks(int StepId, const QString& Result);
void CloseProjectTasks(int ProjectId, const QString& Result);

// Answers about steps; each answers "no" (false, 0) when its query fails.
bool IsStepStatusFinal(int StatusId);
bool FinalStepStatusExists();
int StoredStepStatus(int StepId);
bool StepHasOpenTasks(int StepId);
// Whether the project has an unfinished step numbered below StepNumber. When the query
// fails and Error is given, the error text goes there (and the answer is false).
bool HasUnfinishedEarlierSteps(int ProjectId, int StepNumber, QString* Error = nullptr);

void NotifyStepCompleted(int StepId, int StepNumber, const QString& StepName, bool Strict, int ProjectManagerId,
                         const QString& ProjectName, int ProjectId);

bool VariantToFlag(const QVariant& Value);
