/*
 * Gives one task, or a group of ticked tasks, a new start and end taken from four date and time
 * fields that are reset whenever the program shows the window. The move handler checks the period,
 * runs the stored procedure once per task in one transaction, reopens the lists chosen by the
 * caller's flags and closes the window, also after a failed move. TaskId, the flags and
 * CallerTaskQuery therefore have to be set before that click. m_adjusting is shared by the field
 * signals and the code that fills the fields, so filling them does not set off the start/end
 * correction.
 */
#include "Tfrm_PerenosContact.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "TaskPeriodRule.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_PerenosContact.h"
#include <QShowEvent>
#include <exception>

Tfrm_PerenosContact* frm_PerenosContact = nullptr;

Tfrm_PerenosContact::Tfrm_PerenosContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_PerenosContact>())
{
    ui->setupUi(this);
    // The window is the parent and owns the procedure object, so the destructor does not delete
    // it.
    ADOStoredProc1 = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc1->setObjectName(QStringLiteral("ADOStoredProc1"));
    ADOStoredProc1->setProcedureName(QStringLiteral("PERENOS_CONTACT"));
    connect(ui->ButtonTomorrow, &QPushButton::clicked, this, [this] { ButtonTomorrowClick(); });
    connect(ui->dxBarLargeButton1, &QPushButton::clicked, this, [this] { dxBarLargeButton1Click(); });
    // The flag tells the rule which side was touched: true for the start fields, false for the end
    // fields.
    connect(ui->DateTimePicker1, &QDateEdit::dateChanged, this, [this] { KeepStartBeforeEnd(true); });
    connect(ui->dxTimeEdit1, &QTimeEdit::timeChanged, this, [this] { KeepStartBeforeEnd(true); });
    connect(ui->DateTimePicker2, &QDateEdit::dateChanged, this, [this] { KeepStartBeforeEnd(false); });
    connect(ui->dxTimeEdit2, &QTimeEdit::timeChanged, this, [this] { KeepStartBeforeEnd(false); });
}

Tfrm_PerenosContact::~Tfrm_PerenosContact()
{
    // The global is cleared only while it points to this instance, so destroying another instance
    // leaves it valid.
    if (frm_PerenosContact == this)
        frm_PerenosContact = nullptr;
}

QObject* Tfrm_PerenosContact::callerTaskQuery() const { return CallerTaskQuery.data(); }

// An object that is not an ado::DataSet is stored as null, which the move handler treats as no
// caller list.
void Tfrm_PerenosContact::setCallerTaskQuery(QObject* Query) { CallerTaskQuery = qobject_cast<ado::DataSet*>(Query); }

void Tfrm_PerenosContact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore from minimized;
    // a reset then would wipe what the user entered.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_PerenosContact::FormShow()
{
    // today and now, both sides
    m_adjusting = true;
    // One clock reading serves both sides, so they cannot differ when a minute or midnight passes
    // in between.
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds are dropped: 14:35:48 becomes 14:35:00.
    const QTime minute(now.time().hour(), now.time().minute());
    ui->DateTimePicker1->setDate(now.date());
    ui->DateTimePicker2->setDate(now.date());
    ui->dxTimeEdit1->setTime(minute);
    ui->dxTimeEdit2->setTime(minute);
    m_adjusting = false;
}

void Tfrm_PerenosContact::KeepStartBeforeEnd(bool StartChanged)
{
    if (!m_adjusting)
        tasks::KeepStartBeforeEnd(ui->DateTimePicker1, ui->dxTimeEdit1, ui->DateTimePicker2, ui->dxTimeEdit2,
                                  StartChanged);
}

void Tfrm_PerenosContact::ButtonTomorrowClick()
{
    // Only the dates change, the times stay. With m_adjusting set, the moment when the start is
    // already tomorrow and the end still today does not trigger the correction.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    m_adjusting = true;
    ui->DateTimePicker1->setDate(tomorrow);
    ui->DateTimePicker2->setDate(tomorrow);
    m_adjusting = false;
}

QList<int> Tfrm_PerenosContact::TickedTasks(int& Refused) const
{
    QList<int> ids;
    Refused = 0;
    ado::DataSet* list = MainWindowLink ? MainWindowLink->MainTaskList() : nullptr;
    grid::TableView* view = MainWindowLink ? MainWindowLink->MainTaskListView() : nullptr;
    // Without an open main list the result is empty and Refused stays 0.
    if (!list || !list->active())
        return ids;
    const int key = list->fieldIndex(QStringLiteral("ID_CONTACT"));
    const int company = list->fieldIndex(QStringLiteral("ID_COMPANY"));
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    TRightsReadOnce rights;
    // the view's order only when it shows this list
    for (int record : TickedRecords(view && view->dataSet() == list ? view : nullptr, list)) {
        const int id = list->value(record, key).toInt();
        // The right is checked per row with that row's company. Five ticked rows with two refusals
        // give three ids and Refused = 2.
        if (DataModule1->CanEditRecord(2, user, group, list->value(record, company).toInt(), id))
            ids << id;
        else
            ++Refused;
    }
    return ids;
}

void Tfrm_PerenosContact::dxBarLargeButton1Click()
{
    // 1. the dates as the fields read
    const QDateTime start(ui->DateTimePicker1->date(), ui->dxTimeEdit1->time());
    const QDateTime end(ui->DateTimePicker2->date(), ui->dxTimeEdit2->time());
    if (!start.isValid() || !end.isValid()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указана дата начала или завершения задачи."));
        return;
    }
    // 2.
    if (start > end) {
        // Equal start and end pass this check; that is the state right after the window is shown.
        DataModule1->ShowPlainMessage(QStringLiteral("Время начала задачи не может быть больше времени её окончания"));
        return;
    }
    // 3.-4. one task, or every ticked one the user may edit, all or none
    int refused = 0;
    // The check box alone is not enough: without FromMainTaskList only TaskId is moved.
    const bool bulk = ui->CheckBox_check_company->isChecked() && FromMainTaskList;
    const QList<int> tasks = bulk ? TickedTasks(refused) : QList<int>{TaskId};
    try {
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        // The last id is kept aside and reaches TaskId only after the commit, so after an error
        // the lists are still located on the original task. An empty bulk list also leaves TaskId
        // as it was.
        int last = TaskId;
        for (int id : tasks) {
            ADOStoredProc1->paramByName(QStringLiteral("ID_CONTACT")).setValue(id);
            ADOStoredProc1->paramByName(QStringLiteral("DATA_CONTACT")).setValue(start);
            ADOStoredProc1->paramByName(QStringLiteral("DATA_CONTACT_FINAL")).setValue(end);
            ADOStoredProc1->execProc();
            last = id;
        }
        transaction.commit();
        TaskId = last;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения, запись не добавлена !") + ExceptionText(e));
    }
    if (refused > 0)
        DataModule1->ShowInfoMessage(
            QStringLiteral("Не перенесены задачи, которые Вам не разрешено изменять: %1.").arg(refused));
    // 5.-7. the lists reopened on TaskId
    auto reopen = [this](ado::DataSet* list) {
        // Errors are caught per list, so one that fails to reopen does not stop the next one or
        // the closing.
        try {
            DataModule1->ReopenAndLocate(TaskId, list, QStringLiteral("ID_CONTACT"));
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    };
    if (FromMainTaskList && MainWindowLink && MainWindowLink->MainTaskList())
        reopen(MainWindowLink->MainTaskList());
    if (ReopenCallerTasks && CallerTaskQuery)
        reopen(CallerTaskQuery);
    if (ReopenFromTaskCard && CallerTaskQuery) {
        // the task card stands on the main list's row: its row-change handler stays
        // out of the reopen
        try {
            if (MainWindowLink)
                MainWindowLink->SetMainTaskListScrollHandler(false);
            CallerTaskQuery->close();
            CallerTaskQuery->open();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
        // This stands outside the try so that the handler is switched back on after a failed
        // reopen too.
        if (MainWindowLink)
            MainWindowLink->SetMainTaskListScrollHandler(true);
        // After a failed open the query may be inactive, and then there is no row to look for.
        if (CallerTaskQuery->active())
            CallerTaskQuery->locate(QStringLiteral("ID_CONTACT"), TaskId);
    }
    // 8.
    close();
}
