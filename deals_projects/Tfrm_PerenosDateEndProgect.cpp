/*
 * Moves a project's start and end dates and records the move in the project's history. FormShow
 * copies the dates of the caller's current row into the editors and keeps them as the old values;
 * Button_PerenosClick checks the new ones, posts them through the same row and runs the history
 * procedure inside one transaction. The caller's dataset must stay open and positioned on the
 * project between the two steps, because the click handler writes to whatever row is current then.
 * The window closes on success and stays open after a refusal or an error.
 */
#include "Tfrm_PerenosDateEndProgect.h"
#include "ErrorText.h"
#include "HistoryMoments.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include "ui_Tfrm_PerenosDateEndProgect.h"
#include <QShowEvent>

Tfrm_PerenosDateEndProgect* frm_PerenosDateEndProgect = nullptr;

Tfrm_PerenosDateEndProgect::Tfrm_PerenosDateEndProgect(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_PerenosDateEndProgect>())
{
    ui->setupUi(this);
    ADOStoredProc_HISTORY = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc_HISTORY->setObjectName(QStringLiteral("ADOStoredProc_HISTORY"));
    // The procedure runs on the same connection as the transaction in Button_PerenosClick; on
    // another one its history row would not be rolled back together with the dates.
    ADOStoredProc_HISTORY->setProcedureName(QStringLiteral("ADD_LIST_HISTORY_PROJECT_COMPANY;1"));
    connect(ui->Button_Perenos, &QPushButton::clicked, this, [this] { Button_PerenosClick(); });
}

Tfrm_PerenosDateEndProgect::~Tfrm_PerenosDateEndProgect()
{
    if (frm_PerenosDateEndProgect == this)
        frm_PerenosDateEndProgect = nullptr;
}

QObject* Tfrm_PerenosDateEndProgect::callerProjectQuery() const { return CallerProjectQuery.data(); }

void Tfrm_PerenosDateEndProgect::setCallerProjectQuery(QObject* Query)
{
    // A null or foreign object leaves the pointer null, and both FormShow and the button then
    // return without doing anything.
    CallerProjectQuery = qobject_cast<ado::DataSet*>(Query);
}

void Tfrm_PerenosDateEndProgect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimized window also sends a show event. Filling the editors again at that
    // point would overwrite dates the user has already typed.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_PerenosDateEndProgect::FormShow()
{
    if (!CallerProjectQuery || !CallerProjectQuery->active() || CallerProjectQuery->isEmpty())
        return;
    // Kept from the moment of showing, since after the post the row holds the new dates and the
    // history text still needs the old ones. They are stored as read, so an empty date stays
    // invalid here even though the editor shows the current time.
    m_oldStart = CallerProjectQuery->fieldByName(QStringLiteral("DATE_START_PROJECT")).value().toDateTime();
    m_oldEnd = CallerProjectQuery->fieldByName(QStringLiteral("DATE_FINAL_PROJECT")).value().toDateTime();
    const QDateTime now = QDateTime::currentDateTime();
    auto put = [&](const QDateTime& moment, QDateEdit* date, QTimeEdit* time) {
        const QDateTime shown = moment.isValid() ? moment : now;
        date->setDate(shown.date());
        // Seconds are cut off: 14:25:40 is shown as 14:25:00.
        time->setTime(QTime(shown.time().hour(), shown.time().minute()));
    };
    put(m_oldStart, ui->cxDateEdit_Start, ui->cxTimeEdit_Start);
    put(m_oldEnd, ui->cxDateEdit_End, ui->cxTimeEdit_End);
}

// Builds the text from fixed Russian pieces. The old moments appear as dates alone, the new ones
// as date and time, so a move within one day still shows the new hour but not the former one. The
// pieces differ slightly in spacing before the colons, and that is part of the text.
QString Tfrm_PerenosDateEndProgect::ActionText(const QDateTime& OldStart, const QDateTime& OldEnd,
                                               const QDateTime& NewStart, const QDateTime& NewEnd)
{
    // "проeкта" and the "c" before each date are Latin letters, as users know the text
    const QString e = QStringLiteral("e"), c = QStringLiteral("c");
    return QStringLiteral("Изменены даты про") + e + QStringLiteral("кта. Начало ") + c + QStringLiteral(" даты: ")
        + HistoryDateText(OldStart.date()) + QStringLiteral(" на: ") + HistoryDateText(NewStart.date())
        + QLatin1Char(' ') + HistoryTimeText(NewStart.time()) + QStringLiteral(" Завершение ") + c
        + QStringLiteral(" даты: ") + HistoryDateText(OldEnd.date()) + QStringLiteral(" на : ")
        + HistoryDateText(NewEnd.date()) + QLatin1Char(' ') + HistoryTimeText(NewEnd.time());
}

void Tfrm_PerenosDateEndProgect::Button_PerenosClick()
{
    ado::DataSet* row = CallerProjectQuery;
    if (!row || !row->active() || row->isEmpty())
        return;
    // Both moments are reduced to whole minutes before they are compared and stored, so a start of
    // 10:00:45 and an end of 10:00:10 count as equal.
    auto minute = [](const QTime& t) { return QTime(t.hour(), t.minute()); };
    const QDateTime start(ui->cxDateEdit_Start->date(), minute(ui->cxTimeEdit_Start->time()));
    const QDateTime end(ui->cxDateEdit_End->date(), minute(ui->cxTimeEdit_End->time()));
    // Equal moments pass; only a start later than the end is refused, before anything is written.
    if (start > end) {
        DataModule1->ShowPlainMessage(QStringLiteral("Время начала проекта не может быть больше времени его окончания"));
        return;
    }
    int projectId = 0;
    bool posted = false;
    try {
        // Read before the edit so that the handler below can find the project again after a
        // requery, which may leave the dataset on another row.
        projectId = row->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
        // the dates and their history row are stored together or not at all
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        row->edit();
        row->fieldByName(QStringLiteral("DATE_START_PROJECT")).setValue(start);
        row->fieldByName(QStringLiteral("DATE_FINAL_PROJECT")).setValue(end);
        row->post();
        // Separates the two kinds of failure: before this point the row is still being edited and
        // a cancel is enough, after it the client's copy already holds dates that the database did
        // not keep.
        posted = true;
        const QDateTime now = QDateTime::currentDateTime();
        ado::StoredProc* history = ADOStoredProc_HISTORY;
        // Date and time go into separate parameters: the date at midnight, the time of day as
        // text. Both come from one reading of the clock, so they cannot fall on different sides of
        // midnight.
        history->paramByName(QStringLiteral("DATE_CHENCH_PRIZNAK")).setValue(QDateTime(now.date(), QTime(0, 0)));
        history->paramByName(QStringLiteral("TIME_CHENCH_PRIZNAK")).setValue(HistoryTimeText(now.time()));
        // The status is passed on unchanged; this history row records a move of dates, not a new
        // status.
        history->paramByName(QStringLiteral("ID_PRIZNAK_PROJECT"))
            .setValue(row->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).value());
        history->paramByName(QStringLiteral("ID_MANAGER"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
        history->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(projectId);
        history->paramByName(QStringLiteral("RUN_NAME_CHANCH")).setValue(ActionText(m_oldStart, m_oldEnd, start, end));
        // Runs before the commit, so an error here also undoes the posted dates.
        history->execProc();
        transaction.commit();
    } catch (const std::exception& e) {
        // The transaction object was declared inside the try block and is already destroyed when
        // this handler starts, so the cancel and the requery below work on the state after the
        // rollback.
        if (row->state() == ado::DataSetState::Edit || row->state() == ado::DataSetState::Insert)
            row->cancel();
        // the row in the client shows the dates that were rolled back: read it again
        if (posted) {
            try {
                row->requery();
                row->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), projectId);
            } catch (const std::exception&) {
                // the message below says what failed
            }
        }
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось изменить дату завершения ") + ExceptionText(e));
        // Leaves the window open with the entered dates, so the user can try again.
        return;
    }
    close();
}
