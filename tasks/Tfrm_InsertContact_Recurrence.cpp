// The new task dialog: the recurrence fields and the dates of a series, the links to
// a project, its step and a deal, and the task's number within its project.
#include "Tfrm_InsertContact.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_InsertContact.h"
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <exception>

// --- the fields ---

Tfrm_InsertContact::RecurrenceKind Tfrm_InsertContact::CurrentRecurrenceKind() const
{
    // The buttons are asked in turn and the first checked one decides; with none of these four
    // checked the series is daily, so Day has no test of its own.
    if (ui->RadioButtonDayOfWeek->isChecked())
        return RecurrenceKind::Week;
    if (ui->RadioButtonDayOfMonth->isChecked())
        return RecurrenceKind::Month;
    if (ui->RadioButtonDateOfQuarterly->isChecked())
        return RecurrenceKind::Quarter;
    if (ui->RadioButtonYear->isChecked())
        return RecurrenceKind::Year;
    return RecurrenceKind::Day;
}

// Fits the choice group to the recurrence kind: a week needs only the box of weekdays, a month
// only the day number, a quarter or a year both a month and a day number. For every kind but Day
// the earlier choice is dropped too, since a leftover weekday would mean nothing in a box of
// months.
void Tfrm_InsertContact::UpdateRecurrenceLayout()
{
    layout::LayoutGroup* choice = dxLayoutControl1->group(QStringLiteral("GroupBoxChoice"));
    layout::LayoutItem* box = dxLayoutControl1->item(QStringLiteral("ComboBox_day"));
    layout::LayoutItem* number = dxLayoutControl1->item(QStringLiteral("ComboBox_number_day"));
    const RecurrenceKind kind = CurrentRecurrenceKind();
    if (kind == RecurrenceKind::Day) {
        choice->setVisible(false);
        return;
    }
    choice->setVisible(true);
    ui->ComboBox_day->setCurrentIndex(-1);
    ui->ComboBox_number_day->setCurrentIndex(-1);
    ui->ComboBox_number_day->setCurrentText(QString());
    ui->ComboBox_day->clear();
    if (kind == RecurrenceKind::Week) {
        choice->setCaption(QStringLiteral("По:"));
        box->setCaption(QStringLiteral("День недели"));
        box->setVisible(true);
        number->setVisible(false);
        ui->ComboBox_day->addItems(WeekdayNames);
    } else {
        choice->setCaption(QStringLiteral("Каждое:"));
        box->setCaption(QStringLiteral("Месяц"));
        number->setVisible(true);
        box->setVisible(kind != RecurrenceKind::Month);
        if (kind == RecurrenceKind::Quarter)
            ui->ComboBox_day->addItems(QuarterMonthNames);
        else if (kind == RecurrenceKind::Year)
            ui->ComboBox_day->addItems(MonthNames);
    }
    // Qt selects the first item when items are added to an empty box, so the choice is cleared
    // again and no weekday or month is taken by default.
    ui->ComboBox_day->setCurrentIndex(-1);
}

void Tfrm_InsertContact::CheckBox_cikleClick()
{
    const bool on = ui->CheckBox_cikle->isChecked();
    dxLayoutControl1->group(QStringLiteral("GroupBoxRecurrence"))->setVisible(on);
    const int height = on ? GroupHeightRecurring : GroupHeightPlain;
    // the goal and result groups: their memos take the height less the link below,
    // and the room the window has left over
    for (QPlainTextEdit* memo : {ui->dxMemo1, ui->Memo_rezult})
        memo->setMinimumHeight(height - ui->suiURLLabel3->sizeHint().height());
}

// --- the dates of a series ---

QDate Tfrm_InsertContact::MakeDateClampDay(int Year, int Month, int Day)
{
    // Months past December roll into later years: month 14 of 2024 becomes month 2 of 2025.
    // Callers can add a step to a month without checking for the year's end.
    while (Month > 12) {
        Month -= 12;
        ++Year;
    }
    if (Day < 1 || Month < 1)
        return {};
    const QDate first(Year, Month, 1);
    if (!first.isValid())
        return {};
    // A day the month does not have becomes its last day: day 31 in February 2025 gives 28
    // February.
    return QDate(Year, Month, qMin(Day, first.daysInMonth()));
}

// Numbers the names from 1 Sunday to 7 Saturday, the same scale as WeekdayOf: "Среда" stands at
// index 3 and gives 4, and Qt's Wednesday, 3, gives 3 % 7 + 1 = 4. The match is exact; an unknown
// name gives 0, which BuildRecurrenceDates refuses.
int Tfrm_InsertContact::WeekdayNameToNumber(const QString& Name)
{
    static const QStringList names = {QStringLiteral("Воскресенье"), QStringLiteral("Понедельник"),
                                      QStringLiteral("Вторник"),     QStringLiteral("Среда"),
                                      QStringLiteral("Четверг"),     QStringLiteral("Пятница"),
                                      QStringLiteral("Суббота")};
    const int index = int(names.indexOf(Name));
    return index < 0 ? 0 : index + 1;
}

namespace {
// the platform's day of the week: 1 Sunday ... 7 Saturday
int WeekdayOf(const QDate& Day) { return Day.dayOfWeek() % 7 + 1; }
} // namespace

// Works in two stages: the switch finds P, the first date of the series, and the loop then steps
// from P up to and including Last. When the task itself is dated First, that day is left out, so
// the series does not repeat the task's own day. An invalid or reversed range, a weekday or month
// out of range, or a day number below 1 gives an empty list, not an error.
QList<QDate> Tfrm_InsertContact::BuildRecurrenceDates(const RecurrenceInput& In)
{
    QList<QDate> dates;
    const QDate S = In.First;
    const QDate E = In.Last;
    if (!S.isValid() || !E.isValid() || S > E)
        return dates;
    const bool sameDay = In.TaskDay == S;
    const int N = In.Number;
    const int y = S.year();
    const int m = S.month();
    const int d = S.day();
    QDate P = S;
    int stepMonths = 0;   // month, quarter, year: months between two dates
    switch (In.Kind) {
    case RecurrenceKind::Day:
        if (sameDay)
            P = S.addDays(1);
        break;
    case RecurrenceKind::Week:
        // No date has a weekday outside 1 to 7, so without this check the search below would not
        // find its day.
        if (In.Weekday < 1 || In.Weekday > 7)
            return dates;
        // With First and the task both on Wednesday 15 May 2024 and weekday 4, the series starts
        // on 22 May. Otherwise the search moves at most six days on, and not at all when First
        // already has the right weekday.
        if (sameDay && WeekdayOf(S) == In.Weekday)
            P = S.addDays(7);
        else
            while (WeekdayOf(P) != In.Weekday)
                P = P.addDays(1);
        break;
    case RecurrenceKind::Month:
    case RecurrenceKind::Quarter:
    case RecurrenceKind::Year: {
        if (N < 1)
            return dates;
        int target = m;   // the month the series falls on in S's month, quarter or year
        if (In.Kind == RecurrenceKind::Month) {
            stepMonths = 1;
        } else if (In.Kind == RecurrenceKind::Quarter) {
            if (In.Month < 1 || In.Month > 3)
                return dates;
            stepMonths = 3;
            // For First in May, (5 + 2) / 3 is quarter 2, whose last month is 6; In.Month 1 then
            // gives 6 + 1 - 3 = 4, April.
            target = 3 * ((m + 2) / 3) + In.Month - 3;
        } else {
            if (In.Month < 1 || In.Month > 12)
                return dates;
            stepMonths = 12;
            target = In.Month;
        }
        // First is the very day asked for, but the task already has it, so the series starts one
        // period later. If the task has another day, neither branch runs and P stays at First.
        if (sameDay && N == d && m == target) {
            P = MakeDateClampDay(y, target + stepMonths, N);
        } else if (N != d || m != target) {
            // The date in First's own period is tried first. With First on 15 May, a monthly day
            // 10 gives 10 May, which is past, and so 10 June; a yearly February gives month 2 + 12
            // = 14, February of the next year.
            P = MakeDateClampDay(y, target, N);
            if (P <= S)
                P = MakeDateClampDay(y, target + stepMonths, N);
        }
        break;
    }
    }
    // The longer steps build each date from N, not from the day of P, so a short month does not
    // shorten the later ones: 31 January 2025 is followed by 28 February and then 31 March. An
    // invalid P also ends the loop.
    while (P.isValid() && P <= E) {
        dates << P;
        if (In.Kind == RecurrenceKind::Day)
            P = P.addDays(1);
        else if (In.Kind == RecurrenceKind::Week)
            P = P.addDays(7);
        else
            P = MakeDateClampDay(P.year(), P.month() + stepMonths, N);
    }
    return dates;
}

// --- the project number ---

QVariant Tfrm_InsertContact::NextProjectTaskNumber()
{
    if (ProjectId <= 0)
        return {};
    try {
        ADOQuery_GetMaxSn->close();
        ADOQuery_GetMaxSn->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        ADOQuery_GetMaxSn->open();
        const QVariant n = ADOQuery_GetMaxSn->fieldByName(QStringLiteral("n_pp")).value();
        ADOQuery_GetMaxSn->close();
        return n;
    } catch (const std::exception&) {
        // A failed query gives the same empty value as a missing project, so the caller cannot
        // tell the two apart.
        return {};
    }
}

// --- the links ---

void Tfrm_InsertContact::ProjectOpened()
{
    ui->cxDBButtonEditProject->setText(ADOQuery_LIST_PROGECT->isEmpty()
                                           ? QString()
                                           : ADOQuery_LIST_PROGECT->fieldByName(QStringLiteral("PR_NAME")).asString());
    // the steps of the same project: number, step, status, responsible, without a header
    auto* model = new QStandardItemModel(0, 4, ui->cxLookupComboBoxStep);
    model->setHorizontalHeaderLabels({QStringLiteral("№п.п"), QStringLiteral("Этап"), QStringLiteral("Статус"),
                                      QStringLiteral("Ответственный")});
    try {
        ADOQueryStepsProject->close();
        ADOQueryStepsProject->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY"))
            .setValue(ADOQuery_LIST_PROGECT->isEmpty()
                          ? QVariant(0)
                          : ADOQuery_LIST_PROGECT->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).value());
        ADOQueryStepsProject->open();
        const int key = ADOQueryStepsProject->fieldIndex(QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"));
        const QList<int> columns = {ADOQueryStepsProject->fieldIndex(QStringLiteral("N_PP")),
                                    ADOQueryStepsProject->fieldIndex(QStringLiteral("STEPS_PROGECT")),
                                    ADOQueryStepsProject->fieldIndex(QStringLiteral("PRIZNAK_STEP_PROGECT")),
                                    ADOQueryStepsProject->fieldIndex(QStringLiteral("MANAGER_NAME"))};
        ADOQueryStepsProject->forEachRow([&](int row) {
            QList<QStandardItem*> cells;
            for (int column : columns)
                cells << new QStandardItem(ADOQueryStepsProject->value(row, column).toString());
            // The step's key is kept in the cell of column 1, the column setModelColumn names
            // below, so the box's current data under Qt::UserRole is the key of the chosen step.
            cells[1]->setData(ADOQueryStepsProject->value(row, key), Qt::UserRole);
            model->appendRow(cells);
        });
    } catch (const std::exception&) {
    }
    auto* view = new QTableView(ui->cxLookupComboBoxStep);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->cxLookupComboBoxStep->setModel(model);
    ui->cxLookupComboBoxStep->setView(view);
    ui->cxLookupComboBoxStep->setModelColumn(1);
    view->resizeColumnsToContents();
    // The list is made as wide as its columns together, measured after they were fitted to their
    // contents; a narrow box would otherwise cut them off.
    view->setMinimumWidth(view->horizontalHeader()->length() + 4);
    // Setting a model makes Qt select its first row, so the choice is cleared and a step is not
    // linked by default.
    ui->cxLookupComboBoxStep->setCurrentIndex(-1);
    ui->cxLookupComboBoxStep->setEnabled(model->rowCount() > 0);
}

void Tfrm_InsertContact::ProjectClosed()
{
    ui->cxDBButtonEditProject->clear();
    ADOQueryStepsProject->close();
    ui->cxLookupComboBoxStep->setCurrentIndex(-1);
    ui->cxLookupComboBoxStep->clear();
    ui->cxLookupComboBoxStep->setEnabled(false);
}

void Tfrm_InsertContact::ShowDeal()
{
    ui->cxDBButtonEditDeal->setText(ADOQueryDeal->active() && !ADOQueryDeal->isEmpty()
                                        ? ADOQueryDeal->fieldByName(QStringLiteral("DEAL_NAME")).asString()
                                        : QString());
}

void Tfrm_InsertContact::ProjectButtonClick(int Index)
{
    if (Index == 0) {
        ADOQuery_LIST_PROGECT->close();
        ADOQuery_LIST_PROGECT->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(QVariant());
        ADOQuery_LIST_PROGECT->open();
        ui->cxLookupComboBoxStep->setCurrentIndex(-1);
        return;
    }
    if (CurrentCompanyId() == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetProcess"), true);
        picker.Set("CompanyId", CurrentCompanyId());
        // The picker gets the dialog's own query, and nothing is read from the picker after it
        // closes: the query is the link between the two windows.
        picker.SetObject("CallerQuery", ADOQuery_LIST_PROGECT);
        picker.Set("CallerKind", 5);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Follows the same pattern as ProjectButtonClick, but leaves the step box alone, as steps belong
// to a project and not to a deal.
void Tfrm_InsertContact::DealButtonClick(int Index)
{
    if (Index == 0) {
        ADOQueryDeal->close();
        ADOQueryDeal->paramByName(QStringLiteral("ID_DEAL")).setValue(QVariant());
        ADOQueryDeal->open();
        return;
    }
    if (CurrentCompanyId() == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetDeal"), true);
        picker.Set("CompanyId", CurrentCompanyId());
        picker.SetObject("CallerDealQuery", ADOQueryDeal);
        picker.Set("CallerKind", 1);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}
