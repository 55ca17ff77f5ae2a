#pragma once
// The new task dialog "Новая задача": a task for one counterparty, for every ticked
// counterparty of the main window's counterparty list, or a repeated series; linked
// to a project, a project step and a deal; optionally closed at once, with the next
// task offered afterwards. Its fields sit in a layout control (card form 5), which
// the same window shows in design mode for the form configurator.
//
// Caller protocol: construct with no owner, store the instance in frm_InsertContact,
// set the ID_COMPANY parameter of ADOQuery_COMPANY and the public fields, show
// modally, read NextTaskRequested, delete; when it is set, run the own new-task
// command again.
#include "CardForms.h"
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_InsertContact; }
namespace ado { class DataSet; class Query; class StoredProc; }
namespace layout { class LayoutControl; }
class QPlainTextEdit;

class Tfrm_InsertContact : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int TaskId MEMBER TaskId)
    Q_PROPERTY(int DealId MEMBER DealId)
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(int ProjectStepId MEMBER ProjectStepId)
    Q_PROPERTY(bool RefreshMainTaskList MEMBER RefreshMainTaskList)
    Q_PROPERTY(bool RefreshCallerTasks MEMBER RefreshCallerTasks)
    Q_PROPERTY(QObject* CallerTaskQuery READ callerTaskQuery WRITE setCallerTaskQuery)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(bool NextTaskRequested MEMBER NextTaskRequested)
public:
    explicit Tfrm_InsertContact(QWidget* Owner = nullptr);
    ~Tfrm_InsertContact() override;

    // --- public fields (zero or null on creation) ---
    int TaskId = 0;                  // the task located in the caller's list on close
    int DealId = 0;                  // a deal to link (> 0)
    int ProjectId = 0;               // a project to link (> 0)
    int ProjectStepId = 0;           // a step of that project to preselect (> 0)
    bool RefreshMainTaskList = false;
    bool RefreshCallerTasks = false;
    QPointer<ado::DataSet> CallerTaskQuery;
    bool NextTaskRequested = false;  // the user accepted the offer of the next task

    // --- private state ---
    bool HotFlag = false;
    bool Initializing = false;
    QStringList WeekdayNames;        // "Понедельник" to "Воскресенье"
    QStringList MonthNames;          // "Январь" to "Декабрь"
    QStringList QuarterMonthNames;   // "1-й", "2-й", "3-й"

    // --- handlers ---
    void FormShow();
    void FormClose();
    void ToolButtonAddClick();             // "Добавить"
    void DBEdit1PropertiesButtonClick(int Index);   // 0 search, 1 new counterparty
    void cxButton1Click();                 // add a contact person
    void cxButton2Click();                 // the chosen contact person's card
    void suiURLLabel3Click();              // "Стандартная цель"
    void suiURLLabel1Click();              // "Стандартный ответ"
    void ImageIsHotClick();                // the hot marker
    void ConfigButtonClick();              // " КОНСТРУКТОР"
    void CheckBox_closeClick();
    void CheckBox_cikleClick();
    void ProjectButtonClick(int Index);    // 0 clear, 1 pick
    void DealButtonClick(int Index);       // 0 clear, 1 pick
    // the start/end rule after a change of the start (true) or of the end (false)
    void KeepStartBeforeEnd(bool StartChanged);

    // --- recurrence and links ---
    enum class RecurrenceKind { Day, Week, Month, Quarter, Year };
    struct RecurrenceInput {
        RecurrenceKind Kind = RecurrenceKind::Day;
        QDate First;         // "Начать цикл:"
        QDate Last;          // "Завершить:"
        QDate TaskDay;       // the day of the first task (the dialog's start date)
        int Number = 0;      // "Число:" (month, quarter, year)
        int Weekday = 0;     // 1 Sunday ... 7 Saturday (week)
        int Month = 0;       // 1 to 3 within the quarter, 1 to 12 within the year
    };
    void UpdateRecurrenceLayout();
    // the dates of the series, in order; empty when an input the kind needs is missing
    static QList<QDate> BuildRecurrenceDates(const RecurrenceInput& In);
    // the date of that year, month (up to 24, rolled into the next year) and day,
    // the day stepped back until the date exists; invalid for a day below 1
    static QDate MakeDateClampDay(int Year, int Month, int Day);
    // 1 Sunday, 2 Monday ... 7 Saturday; 0 for any other text
    static int WeekdayNameToNumber(const QString& Name);
    // the next N_PP of the dialog's project; null without a project or on an error
    QVariant NextProjectTaskNumber();
    RecurrenceKind CurrentRecurrenceKind() const;

    std::unique_ptr<Ui::Tfrm_InsertContact> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_VID_CONTACT = nullptr;
    ado::Query* ADOQuery_USERS = nullptr;
    ado::Query* ADOQuery_LIST_PROGECT = nullptr;
    ado::Query* ADOQueryStepsProject = nullptr;
    ado::Query* ADOQueryDeal = nullptr;
    ado::Query* ADOQuery_GetMaxSn = nullptr;
    ado::Query* ADOQuery_Lookup = nullptr;
    ado::StoredProc* ADOStoredProc_ADD = nullptr;

    // the hot marker's colours
    static const QColor HotColour;
    static const QColor HoverColour;

    // the goal and result groups' heights with and without the recurrence fields
    static constexpr int GroupHeightRecurring = 110;
    static constexpr int GroupHeightPlain = 160;

    QObject* callerTaskQuery() const;
    void setCallerTaskQuery(QObject* Query);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // the values every task of one add shares
    struct TaskValues {
        int TypeId = 0;
        int PersonId = 0;
        int ExecutorId = 0;
        int ProjectId = 0;
        int DealId = 0;
        QVariant StepId;
        QDateTime Start;
        QDateTime End;
        QString Goal;
        bool Closed = false;
        QString Result;
        bool Hot = false;
    };
    // the inputs of a series checked and its dates built; false (after a message)
    // when an input is missing or wrong
    bool PrepareSeries(const TaskValues& Values, QList<QDate>& Dates);
    // one task through ADD_NEW_CONTACT; returns its key
    int StoreTask(int CompanyId, const TaskValues& Values, const QVariant& Npp, bool WithLinks);
    // the bulk mode: one task per ticked counterparty the user may edit
    void AddForTickedCompanies(const TaskValues& Values);
    int CurrentCompanyId() const;
    void CompanyOpened();
    void RefillContactPersons();
    void ProjectOpened();
    void ProjectClosed();
    void ShowDeal();
    void ApplyDesignMode();
    void SetHotColour(bool Hover);
    // a standard-text list writing into Memo
    void ShowTextList(const QString& ClassName, QPlainTextEdit* Memo);
    int LookupId(const QString& Sql, const QList<QPair<QString, QVariant>>& Params, const QString& KeyField);
    bool m_shown = false;
    bool m_closed = false;
};

extern Tfrm_InsertContact* frm_InsertContact;
