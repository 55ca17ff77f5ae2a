// The new project dialog's "Добавить": the checks, one project or one per ticked
// counterparty, and the building of a project's steps and tasks from its template.
// Each project is written in one transaction: it stays whole or not at all.
#include "Tfrm_AddNewProject.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "TickedRows.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddNewProject.h"
#include <algorithm>
#include <exception>

namespace {
// Goes into ID_PRIZNAK_CONTACT of each task made from a template.
constexpr int OpenTaskState = 1;
// Stands in for a task's text when the template's TASK_TARGET is null, empty or only blanks.
const QString BlankGoal = QStringLiteral("задача проекта");

// These three read the connection window at each call; without one they give 0 or an empty name
// instead of failing.
int CurrentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int CurrentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }
QString CurrentUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }

// the "e" of "проект" in these texts is a Latin letter
QString LatinE(QString Text)
{
    // Matching from the second letter covers both "Проект" and "проект", so the case of the first
    // letter stays as written.
    return Text.replace(QStringLiteral("роект"), QStringLiteral("ро") + QLatin1Char('e') + QStringLiteral("кт"));
}

// a failure of one stage of a project, with the stage's message
struct StageError : std::runtime_error {
    // Holds the stage prefix and the readable error text together, ready to show; what() keeps
    // only the bare error.
    QString Text;
    StageError(const QString& Prefix, const std::exception& e)
        : std::runtime_error(e.what()), Text(Prefix + ExceptionText(e)) {}
};

// Null counts as 0, so a template row without N_PP falls into group 0 and one without DURATION
// lasts no days.
int orZero(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
} // namespace

// The value is an offset added to the moment, not a clock time that replaces its own: 09:00 plus
// 01:30 gives 10:30, and 20:00 plus 05:00 gives 01:00 on the next day. A null or unreadable value
// leaves the moment unchanged.
QDateTime Tfrm_AddNewProject::PlusTimeOfDay(const QDateTime& Moment, const QVariant& TimeOfDay)
{
    if (TimeOfDay.isNull() || !TimeOfDay.isValid())
        return Moment;
    QTime t;
    if (TimeOfDay.typeId() == QMetaType::QDateTime)
        t = TimeOfDay.toDateTime().time();
    else if (TimeOfDay.typeId() == QMetaType::QTime)
        t = TimeOfDay.toTime();
    else
        t = QTime::fromString(TimeOfDay.toString().left(8), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return Moment;
    return Moment.addSecs(t.hour() * 3600 + t.minute() * 60 + t.second());
}

// Sql must hold a parameter :ID. Keys of 0 or below give false without a query, which is how an
// empty combo box passes through here. ADOQuery_Check is shared by all such checks, so it is
// closed both before its text changes and after the answer is read; database errors go up to the
// caller.
bool Tfrm_AddNewProject::RowExists(const QString& Sql, int Key)
{
    if (Key <= 0)
        return false;
    ADOQuery_Check->close();
    ADOQuery_Check->setSql(Sql);
    ADOQuery_Check->paramByName(QStringLiteral("ID")).setValue(Key);
    ADOQuery_Check->open();
    const bool found = !ADOQuery_Check->isEmpty();
    ADOQuery_Check->close();
    return found;
}

// Gathers the dialog's entries into one ProjectValues, checks them, then hands them to the bulk or
// the single path. A failed check shows its message and returns with the dialog still open, so the
// entries can be corrected.
void Tfrm_AddNewProject::ToolButtonAddClick()
{
    // 1. the chosen entries' keys; a template or status removed meanwhile counts as none
    ProjectValues v;
    try {
        if (ui->ComboBox_tip_progect->currentIndex() >= 0)
            v.TemplateId = ui->ComboBox_tip_progect->currentData().toInt();
        if (!RowExists(QStringLiteral("SELECT 1 FROM LIST_SPR_PROJECT WHERE ID_LIST_SPR_PROJECT = :ID"), v.TemplateId))
            v.TemplateId = 0;
        if (ui->ComboBox_status->currentIndex() >= 0)
            v.StatusId = ui->ComboBox_status->currentData().toInt();
        if (!RowExists(QStringLiteral("SELECT 1 FROM LIST_SPR_PRIZNAK_PROJECT WHERE ID_PRIZNAK_PROJECT = :ID"), v.StatusId))
            v.StatusId = 0;
    } catch (const std::exception& e) {
        // Reached when one of the two lookups itself fails; a row that is merely gone gives key 0
        // and is reported by the checks below.
        DataModule1->ShowPlainMessage(QStringLiteral(" Запись не добавлена описание ошибки -   ") + ExceptionText(e));
        return;
    }
    const int company = CurrentCompanyId();
    v.Start = QDateTime(ui->DateEdit_start->date(), ui->TimeEdit_start->time());
    v.End = QDateTime(ui->DateEdit_end->date(), ui->TimeEdit_end->time());
    // 2. the checks in order
    if (company == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указан заказчик."));
        return;
    }
    if (v.TemplateId == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указан вид проекта-заказа. Выберите вид проекта из списка."));
        return;
    }
    if (v.StatusId == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Укажите состояние вносимого проекта-заказа"));
        return;
    }
    // Equal moments pass, so a project may start and end at the same minute.
    if (v.End < v.Start) {
        DataModule1->ShowPlainMessage(QStringLiteral("Время начала проекта не может быть больше времени его окончания"));
        return;
    }
    v.ContactManId = ui->ComboBox_contact->currentIndex() >= 0 ? ui->ComboBox_contact->currentData() : QVariant();
    // The responsible person is the current row of ADOQuery_USERS; a closed or empty query means
    // none, and null is then passed on to the project and its steps.
    v.ResponsibleId = ADOQuery_USERS->active() && !ADOQuery_USERS->isEmpty()
                          ? ADOQuery_USERS->fieldByName(QStringLiteral("ID_MANAGER")).value()
                          : QVariant();
    v.Note = ui->Memo_prim->toPlainText();
    // 3. every ticked counterparty, no question
    if (!ui->CheckBox_check_company->isHidden() && ui->CheckBox_check_company->isChecked()) {
        // Failures are reported one by one inside, and the dialog closes whatever the outcome.
        // OpenCardAfterAdd is not touched here, as there is no single new project whose card could
        // be offered.
        AddForTickedCompanies(v);
        close();
        return;
    }
    // 4. one project, then the offer of its card
    if (!TryAddProject(company, v))
        return;
    if (DataModule1->AskYesNo(LatinE(QStringLiteral("Проект успешно добавлен. Хотите сразу открыть карточку проекта ?"))))
        OpenCardAfterAdd = true;
    // 5.
    close();
}

// Turns the exceptions of AddProjectRecord into a message and false. The single path then keeps
// the dialog open, while the bulk path goes on to the next counterparty.
bool Tfrm_AddNewProject::TryAddProject(int Company, const ProjectValues& Values)
{
    const int before = NewProjectId;
    try {
        AddProjectRecord(Company, Values);
        return true;
    } catch (const StageError& e) {
        // StageError has to be caught first because it is itself a std::exception. Its Text
        // already names the failed stage; the general handler below adds the prefix for errors
        // outside the stages, such as a failed commit.
        NewProjectId = before;
        DataModule1->ShowPlainMessage(e.Text);
    } catch (const std::exception& e) {
        NewProjectId = before;
        DataModule1->ShowPlainMessage(QStringLiteral(" Запись не добавлена описание ошибки -   ") + ExceptionText(e));
    }
    return false;
}

// Does nothing without an open counterparty list. Each counterparty gets its own transaction
// through TryAddProject, so a failure at one leaves the projects of the others in place.
void Tfrm_AddNewProject::AddForTickedCompanies(const ProjectValues& Values)
{
    ado::DataSet* list = MainWindowLink ? MainWindowLink->CompanyListDataSet() : nullptr;
    // The view set by the caller comes first; the main window's own list view is the fallback.
    grid::TableView* view = CompanyView ? CompanyView.data() : (MainWindowLink ? MainWindowLink->CompanyListView() : nullptr);
    if (!list || !list->active())
        return;
    TKeepListPosition keep(view, list, QStringLiteral("ID_COMPANY"));
    int refused = 0;
    TRightsReadOnce rights;
    // The keys are collected once, before the first project is written, so the loop does not
    // depend on the list's current row.
    for (int id : TickedRowKeys(view, list, QStringLiteral("ID_COMPANY"))) {
        if (!DataModule1->CanEditRecord(1, CurrentUserId(), CurrentGroupId(), id, id)) {
            ++refused;
            continue;
        }
        // The result is not needed: a failure has already shown its own message and is not counted
        // in refused. With three ticked, one not permitted and one failing, one project is made
        // and the closing message says 1.
        TryAddProject(id, Values);
    }
    if (refused > 0)
        DataModule1->ShowInfoMessage(
            QStringLiteral("Проект не назначен контрагентам, которые Вам не разрешено изменять: %1.").arg(refused));
}

// Writes the project row, then its steps and tasks, under one transaction. Each stage wraps its
// error in a StageError with its own prefix, and since that exception leaves before commit(), the
// project row goes too when a later task fails.
void Tfrm_AddNewProject::AddProjectRecord(int Company, const ProjectValues& Values)
{
    ado::Transaction transaction(*DataModule1->ADOConnection1);
    int id = 0;
    try {
        ado::StoredProc& p = *ADOStoredProc_ADD_PROJECT;
        // The procedure object is reused from project to project, so each parameter is set anew,
        // nulls included; a parameter left out would carry over the previous counterparty's value.
        auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
        set("ID_COMPANY", Company);
        set("ID_CONTACT_MAN", Values.ContactManId);
        set("ID_LIST_SPR_PROJECT", Values.TemplateId);
        set("ID_PRIZNAK_PROJECT", Values.StatusId);
        set("DATE_CREATE_PROGECT", QDateTime::currentDateTime());
        set("DATE_CHANCH", QDateTime(QDate::currentDate(), QTime(0, 0)));
        set("DATE_FINAL_PROJECT", Values.End);
        set("ID_MANAGER_VED", Values.ResponsibleId);
        set("ID_MANAGER_CREATOR", CurrentUserId());
        set("MANAGER_NAME_CREATOR", CurrentUserName());
        set("PRIM_PROJECT_COMPANY", Values.Note);
        set("DATE_START_PROJECT", Values.Start);
        p.execProc();
        // The procedure returns the new project's key, which the steps and tasks below refer to.
        id = p.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
    } catch (const std::exception& e) {
        throw StageError(QStringLiteral(" Запись не добавлена описание ошибки -   "), e);
    }
    try {
        InstantiateProjectTemplate(id, Company, Values.Start, Values.TemplateId, Values.ContactManId, Values.ResponsibleId);
    } catch (const std::exception& e) {
        throw StageError(QStringLiteral(" Задача не добавлена описание ошибки -   "), e);
    }
    transaction.commit();
    // Set only after the commit, so it does not name a project that was rolled back.
    NewProjectId = id;
}

// Rows with the same N_PP form a group that starts together; the next group starts after the
// longest duration of the group before. With steps (1, 3 days), (1, 5 days), (2, 2 days) and a
// start on 1 March, the first two start on 1 March and the third on 6 March. Only neighbouring
// rows are compared, so the queries must return equal numbers side by side. Runs inside the
// caller's transaction and opens none.
void Tfrm_AddNewProject::InstantiateProjectTemplate(int ProjectId, int Company, const QDateTime& Start, int TemplateId,
                                                    const QVariant& ContactManId, const QVariant& ProjectResponsible)
{
    // the template's steps, and per step its tasks
    struct Row {
        // Filled for steps only; Target, Type and Importance are filled for tasks only.
        int Key = 0;
        // Npp serves the grouping, with null as 0, while Number keeps the original value, null
        // included, for the task's N_PP.
        int Npp = 0;
        int Duration = 0;
        QVariant Number, Begin, End, Manager, Target, Type, Importance;
    };
    // Copies all rows out and closes the query, so no result set stays open while the procedures
    // run and the task query can be reopened for each step.
    auto read = [](ado::Query* q, bool steps) {
        QList<Row> rows;
        q->open();
        auto col = [q](const char* n) { return q->fieldIndex(QLatin1String(n)); };
        const int npp = col("N_PP"), dur = col("DURATION"), begin = col("BEGIN_TIME"), end = col("END_TIME"),
                  manager = col("ID_MANAGER");
        // Columns that the other kind of query lacks get -1; the same steps flag keeps them from
        // being read below.
        const int key = steps ? col("ID_LIST_SPR_STEPS_PROGECT") : -1;
        const int target = steps ? -1 : col("TASK_TARGET"), type = steps ? -1 : col("ID_VID_CONTACT"),
                  importance = steps ? -1 : col("ID_LIST_STATUS_CONTACT");
        q->forEachRow([&](int r) {
            Row row;
            row.Number = q->value(r, npp);
            row.Npp = orZero(row.Number);
            row.Duration = orZero(q->value(r, dur));
            row.Begin = q->value(r, begin);
            row.End = q->value(r, end);
            row.Manager = q->value(r, manager);
            if (steps) {
                row.Key = q->value(r, key).toInt();
            } else {
                row.Target = q->value(r, target);
                row.Type = q->value(r, type);
                row.Importance = q->value(r, importance);
            }
            rows << row;
        });
        q->close();
        return rows;
    };
    ADOQuery_SPR_STEPS->close();
    ADOQuery_SPR_STEPS->paramByName(QStringLiteral("ID_LIST_SPR_PROJECT")).setValue(TemplateId);
    const QList<Row> steps = read(ADOQuery_SPR_STEPS, true);

    // Start of the current step group; it keeps the project's time of day, to which the template
    // times are added.
    QDateTime g = Start;
    int group = steps.isEmpty() ? 0 : steps.first().Npp;
    int longest = steps.isEmpty() ? 0 : steps.first().Duration;
    for (int i = 0; i < steps.size(); ++i) {
        const Row& s = steps[i];
        if (i > 0) {
            if (s.Npp == group) {
                longest = std::max(longest, s.Duration);
            } else {
                // Move the start by the finished group's longest duration before longest is
                // overwritten with the new group's first value.
                g = g.addDays(longest);
                longest = s.Duration;
                group = s.Npp;
            }
        }
        // A step without its own manager takes the project's; a task without one takes the step's
        // result, which may still be null.
        const QVariant responsible = s.Manager.isNull() ? ProjectResponsible : s.Manager;
        ado::StoredProc& sp = *ADOStoredProc_ADD_STEP;
        auto setStep = [&sp](const char* name, const QVariant& value) { sp.paramByName(QLatin1String(name)).setValue(value); };
        setStep("ID_LIST_PROJECT_COMPANY", ProjectId);
        setStep("ID_LIST_SPR_PROJECT", TemplateId);
        setStep("ID_LIST_SPR_STEPS_PROGECT", s.Key);
        setStep("ID_MANAGER", responsible);
        setStep("DATE_START_STEP", PlusTimeOfDay(g, s.Begin));
        // With a group start of 1 March 09:00, begin 01:00, duration 2 and end 08:00, the step
        // runs from 1 March 10:00 to 3 March 17:00.
        setStep("DATE_END_STEP", PlusTimeOfDay(g.addDays(s.Duration), s.End));
        setStep("ID_MANAGER_CREATOR", CurrentUserId());
        setStep("MANAGER_NAME_CREATOR", CurrentUserName());
        setStep("DATE_CREATE_PROJECT", QDateTime::currentDateTime());
        sp.execProc();
        // Read before the tasks are written, since each task is linked to its step by this key.
        const int stepId = sp.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();

        ADOQuery_SPR_TASKS->close();
        ADOQuery_SPR_TASKS->paramByName(QStringLiteral("ID_LIST_SPR_PROJECT")).setValue(TemplateId);
        ADOQuery_SPR_TASKS->paramByName(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")).setValue(s.Key);
        const QList<Row> tasks = read(ADOQuery_SPR_TASKS, false);
        // task groups start from the step group's start, never from the step's own begin time
        QDateTime t = g;
        // Same grouping as for the steps, one level down. Task durations feed nothing back into g
        // or longest, so the next step group depends on step durations alone.
        int taskGroup = tasks.isEmpty() ? 0 : tasks.first().Npp;
        int taskLongest = tasks.isEmpty() ? 0 : tasks.first().Duration;
        for (int j = 0; j < tasks.size(); ++j) {
            const Row& k = tasks[j];
            if (j > 0) {
                if (k.Npp == taskGroup) {
                    taskLongest = std::max(taskLongest, k.Duration);
                } else {
                    t = t.addDays(taskLongest);
                    taskLongest = k.Duration;
                    taskGroup = k.Npp;
                }
            }
            const QString target = k.Target.toString();
            ado::StoredProc& p = *ADOStoredProc_ADD_CONTACT;
            auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
            set("ID_COMPANY", Company);
            set("ID_VID_CONTACT", k.Type);
            set("ID_PRIZNAK_CONTACT", OpenTaskState);
            set("DATA_CONTACT", PlusTimeOfDay(t, k.Begin));
            set("TIME_CONTACT", QVariant());
            set("PRIMECHANIE", target.trimmed().isEmpty() ? BlankGoal : target);
            set("ID_CONTACT_MAN", ContactManId);
            set("ID_MANAGER", k.Manager.isNull() ? responsible : k.Manager);
            set("ID_LIST_STATUS_CONTACT", k.Importance);
            set("DATA_CONTACT_FINAL", PlusTimeOfDay(t.addDays(k.Duration), k.End));
            set("TIME_CONTACT_FINAL", QVariant());
            set("ID_MANAGER_EXE", CurrentUserId());
            set("ID_LIST_PROJECT_COMPANY", ProjectId);
            set("REZULTAT_CONTACT", QVariant());
            set("DATE_EXECUTION", QVariant());
            set("N_PP", k.Number);
            set("ID_DEAL", QVariant());
            set("ID_LIST_STEP_PROGECT_COMPANY", stepId);
            set("IS_HOT", 0);
            p.execProc();
        }
    }
}
