// The new task dialog's "Добавить": the checks, one task, a series, or one task per
// ticked counterparty of the main window's list. Everything is checked before the
// first row is written, and every add writes its rows in one transaction.
#include "Tfrm_InsertContact.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "TickedRows.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_InsertContact.h"
#include <exception>

namespace {
// The two values for ID_PRIZNAK_CONTACT; StoreTask picks one by whether the task is closed at
// once.
constexpr int OpenState = 1;
constexpr int DoneState = 2;

// Without a connection window the user and group are 0, and CanEditRecord is asked with those
// values.
int CurrentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int CurrentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }
} // namespace

int Tfrm_InsertContact::LookupId(const QString& Sql, const QList<QPair<QString, QVariant>>& Params,
                                 const QString& KeyField)
{
    // One query object serves all lookups, so it is closed before its text changes. This also
    // clears up after an earlier lookup that ended in an exception.
    ADOQuery_Lookup->close();
    ADOQuery_Lookup->setSql(Sql);
    for (const auto& [name, value] : Params)
        ADOQuery_Lookup->paramByName(name).setValue(value);
    ADOQuery_Lookup->open();
    // Only the first row counts, so the ORDER BY in the caller's SQL decides between equal names.
    // The result 0 stands for "not found", which callers turn into a message.
    const int id = ADOQuery_Lookup->isEmpty() ? 0 : ADOQuery_Lookup->fieldByName(KeyField).asInteger();
    ADOQuery_Lookup->close();
    return id;
}

void Tfrm_InsertContact::ToolButtonAddClick()
{
    // 1.
    ui->DateTimePicker1->setFocus();
    // The counterparty query may still be closed at this point, and the chosen counterparty is
    // needed below.
    try {
        if (!ADOQuery_COMPANY->active())
            ADOQuery_COMPANY->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка, контакт не добавлен") + ExceptionText(e));
        return;
    }
    // 2.-4.
    if (ui->suiComboBox1->currentText().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указан параметр [Тип задачи]"));
        return;
    }
    const int companyId = CurrentCompanyId();
    // This check comes before the bulk branch, so a counterparty must be chosen even when the task
    // goes to the ticked ones instead.
    if (companyId == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указан параметр [Контрагент]"));
        return;
    }
    if (ui->dxMemo1->toPlainText().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указан параметр [Цель задачи]"));
        return;
    }
    // 5.
    TaskValues v;
    v.Start = QDateTime(ui->DateTimePicker1->date(), ui->dxTimeEdit1->time());
    v.End = QDateTime(ui->cxDateEditFinishDate->date(), ui->dxTimeEdit2->time());
    // Date and time are compared together and equality is allowed: 18:00 to 09:00 of the next day
    // passes, 10:00 to 10:00 passes, 10:00 to 09:00 of the same day is refused.
    if (v.End < v.Start) {
        DataModule1->ShowPlainMessage(QStringLiteral("Время начала задачи не может быть больше времени её окончания"));
        return;
    }
    v.Goal = ui->dxMemo1->toPlainText();
    v.Closed = ui->CheckBox_close->isChecked();
    v.Result = ui->Memo_rezult->toPlainText();
    v.Hot = HotFlag;
    const bool bulk = ui->CheckBox_check_company->isChecked();
    try {
        // 6. the type by its name
        v.TypeId = LookupId(QStringLiteral("SELECT ID_VID_CONTACT FROM VID_CONTACT WHERE DISCRIPTION_VID_CONTCT = "
                                           ":NAME ORDER BY ID_VID_CONTACT"),
                            {{QStringLiteral("NAME"), ui->suiComboBox1->currentText()}}, QStringLiteral("ID_VID_CONTACT"));
        // The name is looked up again instead of trusting the box, so a text that matches no
        // stored type stops the add here.
        if (v.TypeId == 0) {
            DataModule1->ShowInfoMessage(QStringLiteral(
                "Не верно указан параметр [Тип задачи], сделайте выбор из выпадающего списка. Список [типов задач] "
                "можно пополнять в разеделе справочники."));
            return;
        }
        // 7. the contact person (an empty box: none) and the executor, both by name
        const QString person = ui->suiComboBox2->currentText();
        // A contact person belongs to one counterparty, so the bulk mode neither looks one up nor
        // passes one on.
        if (!bulk && !person.isEmpty()) {
            // Of several persons with the same name, one not marked TRASH comes first, then the
            // lowest key: with key 5 marked and key 9 unmarked, 9 is taken.
            v.PersonId = LookupId(QStringLiteral("SELECT ID_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE ID_COMPANY = :ID_COMPANY "
                                                 "AND CONTACT_MAN_NAME = :NAME ORDER BY isnull(TRASH,0), ID_CONTACT_MAN"),
                                  {{QStringLiteral("ID_COMPANY"), companyId}, {QStringLiteral("NAME"), person}},
                                  QStringLiteral("ID_CONTACT_MAN"));
            if (v.PersonId == 0) {
                DataModule1->ShowInfoMessage(QStringLiteral(
                    "Не верно указан параметр [Контакт], сделайте выбор из выпадающего списка либо оставьте поле "
                    "пустым."));
                return;
            }
        }
        v.ExecutorId = LookupId(QStringLiteral("SELECT ID_MANAGER FROM MANAGERS WHERE MANAGER_NAME = :NAME ORDER BY ID_MANAGER"),
                                {{QStringLiteral("NAME"), ui->ComboBox_SelectUsers->currentText()}},
                                QStringLiteral("ID_MANAGER"));
        // Unlike the contact person, the executor is required, in the bulk mode too.
        if (v.ExecutorId == 0) {
            DataModule1->ShowInfoMessage(
                QStringLiteral("Не верно указан параметр [Исполнитель], сделайте выбор из выпадающего списка."));
            return;
        }
        // 8. the project
        ProjectId = ADOQuery_LIST_PROGECT->active() && !ADOQuery_LIST_PROGECT->isEmpty()
                        ? ADOQuery_LIST_PROGECT->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger()
                        : 0;
        v.ProjectId = ProjectId;
        // Without a chosen step the variant stays invalid; its toInt() is 0, so StoreTask writes
        // null.
        v.StepId = ui->cxLookupComboBoxStep->currentIndex() >= 0 ? ui->cxLookupComboBoxStep->currentData() : QVariant();
        // 9. every ticked counterparty
        if (bulk) {
            // The bulk mode leaves here, so the deal, the recurrence and the offer of a next task
            // below apply to a single counterparty only.
            AddForTickedCompanies(v);
            return;
        }
        // 10. one counterparty: the deal, and a series checked whole before anything is written
        DealId = ADOQueryDeal->active() && !ADOQueryDeal->isEmpty()
                     ? ADOQueryDeal->fieldByName(QStringLiteral("ID_DEAL")).asInteger()
                     : 0;
        v.DealId = DealId;
        QList<QDate> series;
        // The order of the conditions matters: the series is prepared only after a yes. A no
        // leaves it empty and stores just the one task, while a failed check abandons the whole
        // add with nothing written.
        if (ui->CheckBox_cikle->isChecked()
            && DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите повторить задачу в рамках указанного периода ?"))
            && !PrepareSeries(v, series))
            return;
        {
            // The inner block ends the transaction before the question about the next task, so no
            // transaction stays open while the user thinks.
            ado::Transaction transaction(*DataModule1->ADOConnection1);
            // The task with the dialog's own dates is stored in any case; the series comes on top
            // of it. The project number is requested anew for each task rather than once for all.
            StoreTask(companyId, v, NextProjectTaskNumber(), true);
            // 11. the series: each date with the dialog's times
            int last = 0;
            // Only the dates vary: with times 10:00 and 11:30, each date of the series gets a task
            // from 10:00 to 11:30, and all other values are copied from v.
            for (const QDate& day : series) {
                TaskValues each = v;
                each.Start = QDateTime(day, v.Start.time());
                each.End = QDateTime(day, v.End.time());
                last = StoreTask(companyId, each, NextProjectTaskNumber(), true);
            }
            transaction.commit();
            // After a series the caller's list is to locate its last task, not the first one
            // stored.
            if (!series.isEmpty())
                TaskId = last;
        }
        // 12. the next task, when the counterparty has no open task from the start on
        if (MainWindowLink)
            NextTaskRequested = MainWindowLink->AskNextTaskWhenNoneOpen(companyId, v.Start);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка, контакт не добавлен") + ExceptionText(e));
        // Returning without close() keeps the dialog and its input on screen after the message.
        return;
    }
    // 13.
    close();
}

bool Tfrm_InsertContact::PrepareSeries(const TaskValues& Values, QList<QDate>& Dates)
{
    const QDate first = ui->DateEdit_START->date();
    const QDate last = ui->DateEdit_END->date();
    // A date edit cannot be empty, so its minimum date stands for "not set"; the end date below
    // follows the same convention.
    if (first == ui->DateEdit_START->minimumDate()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указана начальная дата периода повторения задачи.."));
        return false;
    }
    if (last == ui->DateEdit_END->minimumDate()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указана конечная дата периода повторения задачи.."));
        return false;
    }
    // Equal dates pass, which makes a period of a single day.
    if (first > last) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Внимание! В периоде повторения задачи, начальная дата должна быть меньше даты финальной. Запуск цикла "
            "повторов невозможен."));
        return false;
    }
    RecurrenceInput in;
    in.Kind = CurrentRecurrenceKind();
    in.First = first;
    in.Last = last;
    in.TaskDay = Values.Start.date();
    switch (in.Kind) {
    case RecurrenceKind::Day:
        break;
    case RecurrenceKind::Week:
        // The box holds weekday names in this mode and the number counts from Sunday, so
        // "Понедельник" gives 2. An empty or unknown text gives 0 and is refused.
        in.Weekday = WeekdayNameToNumber(ui->ComboBox_day->currentText());
        if (in.Weekday == 0) {
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Не указан день недели повторения задачи. Запуск цикла повторов невозможен."));
            return false;
        }
        break;
    case RecurrenceKind::Month:
    case RecurrenceKind::Quarter:
    case RecurrenceKind::Year: {
        // The same box holds months for the quarter and year kinds, while the monthly kind needs
        // only the day number.
        if (in.Kind != RecurrenceKind::Month) {
            // The index counts from 0 and the month from 1: the third month of a quarter has index
            // 2 and gives 3. With nothing chosen, -1 gives 0 and is refused.
            in.Month = ui->ComboBox_day->currentIndex() + 1;
            if (in.Month < 1) {
                DataModule1->ShowPlainMessage(
                    in.Kind == RecurrenceKind::Quarter
                        ? QStringLiteral("Не указан месяц квартала повторения задачи. Запуск цикла повторов невозможен.")
                        : QStringLiteral("Не указан месяц повторения задачи. Запуск цикла повторов невозможен."));
                return false;
            }
        }
        bool ok = false;
        in.Number = ui->ComboBox_number_day->currentText().trimmed().toInt(&ok);
        // Text that is not a whole number clears ok, while 0 and negative numbers fail the second
        // test.
        if (!ok || in.Number < 1) {
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Не верно указано число повторения задачи: нужно целое число от 1 до 31. Запуск цикла повторов "
                "невозможен."));
            return false;
        }
        break;
    }
    }
    // Dates is written only here, so after a false result the caller's list is as it was.
    Dates = BuildRecurrenceDates(in);
    return true;
}

// WithLinks is false in the bulk mode: the person becomes 0 and the deal and N_PP become null,
// since they fit one counterparty only, while the project and its step are still passed. Project,
// deal and step keys below 1 are written as null. A task left open gets neither result nor
// execution time, even if a result was typed.
int Tfrm_InsertContact::StoreTask(int CompanyId, const TaskValues& Values, const QVariant& Npp, bool WithLinks)
{
    ado::StoredProc& p = *ADOStoredProc_ADD;
    // The same procedure object stores every task of a series, so each parameter is set on each
    // call, with an explicit null where there is no value. A skipped one could keep the value of
    // the previous task.
    auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
    set("ID_COMPANY", CompanyId);
    set("ID_VID_CONTACT", Values.TypeId);
    set("ID_PRIZNAK_CONTACT", Values.Closed ? DoneState : OpenState);
    set("DATA_CONTACT", Values.Start);
    set("TIME_CONTACT", QVariant());
    set("PRIMECHANIE", Values.Goal);
    set("ID_CONTACT_MAN", WithLinks ? Values.PersonId : 0);
    set("ID_MANAGER", Values.ExecutorId);
    set("ID_LIST_STATUS_CONTACT", QVariant());
    set("DATA_CONTACT_FINAL", Values.End);
    set("TIME_CONTACT_FINAL", QVariant());
    set("ID_MANAGER_EXE", CurrentUserId());
    set("ID_LIST_PROJECT_COMPANY", Values.ProjectId >= 1 ? QVariant(Values.ProjectId) : QVariant());
    set("REZULTAT_CONTACT", Values.Closed ? QVariant(Values.Result) : QVariant());
    set("DATE_EXECUTION", Values.Closed ? QVariant(QDateTime::currentDateTime()) : QVariant());
    set("N_PP", WithLinks ? Npp : QVariant());
    set("ID_DEAL", WithLinks && Values.DealId >= 1 ? QVariant(Values.DealId) : QVariant());
    set("ID_LIST_STEP_PROGECT_COMPANY", Values.StepId.toInt() >= 1 ? Values.StepId : QVariant());
    set("IS_HOT", Values.Hot ? 1 : 0);
    p.execProc();
    return p.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
}

void Tfrm_InsertContact::AddForTickedCompanies(const TaskValues& Values)
{
    ado::DataSet* list = MainWindowLink ? MainWindowLink->CompanyListDataSet() : nullptr;
    grid::TableView* view = MainWindowLink ? MainWindowLink->CompanyListView() : nullptr;
    if (!list || !list->active()) {
        close();
        return;
    }
    // Declared at function level, this object outlives the transaction block and lasts until the
    // function returns.
    TKeepListPosition keep(view, list, QStringLiteral("ID_COMPANY"));
    // the ticked rows in the view's order and filter
    const QList<int> companies = TickedRowKeys(view, list, QStringLiteral("ID_COMPANY"));
    int refused = 0;
    {
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        int last = 0;
        TRightsReadOnce rights;
        for (int id : companies) {
            // A counterparty the user may not edit is counted and skipped without stopping the
            // others: with five ticked and two refused, three tasks are stored and the message
            // names 2.
            if (!DataModule1->CanEditRecord(1, CurrentUserId(), CurrentGroupId(), id, id)) {
                ++refused;
                continue;
            }
            last = StoreTask(id, Values, QVariant(), false);
        }
        // All tasks are committed together. An exception from StoreTask skips this line and
        // reaches the catch block of ToolButtonAddClick, which leaves the dialog open.
        transaction.commit();
        // With nothing ticked or everything refused, last is still 0 and TaskId keeps its former
        // value.
        if (last > 0)
            TaskId = last;
    }
    // The message waits until the block above has ended, so the transaction is not held open while
    // it is shown.
    if (refused > 0)
        DataModule1->ShowInfoMessage(
            QStringLiteral("Задача не назначена контрагентам, которые Вам не разрешено изменять: %1.").arg(refused));
    close();
}
