/*
 * Moves the start of the caller's focused deal, or of its marked deals, to a chosen day through
 * the caller's own query. On the first show the date editor takes the focused deal's start.
 * ButtonMoveClick then hands query and view to DataModule1 for the marked rows, or calls
 * MoveFocusedDeal, which checks the edit right and posts one row. Both caller objects are held by
 * QPointers, so one that is destroyed meanwhile reads as null.
 */
#include "Tfrm_ChangeDealDates.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ChangeDealDates.h"
#include <exception>

Tfrm_ChangeDealDates* frm_ChangeDealDates = nullptr;

Tfrm_ChangeDealDates::Tfrm_ChangeDealDates(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ChangeDealDates>())
{
    ui->setupUi(this);
    ui->cxDateEditStart->setDate(QDate::currentDate());
    connect(ui->ButtonTomorrow, &QPushButton::clicked, this, [this] { ButtonTomorrowClick(); });
    connect(ui->ButtonMove, &QPushButton::clicked, this, [this] { ButtonMoveClick(); });
}

Tfrm_ChangeDealDates::~Tfrm_ChangeDealDates()
{
    if (frm_ChangeDealDates == this)
        frm_ChangeDealDates = nullptr;
}

QObject* Tfrm_ChangeDealDates::callerDealQuery() const { return CallerDealQuery.data(); }
void Tfrm_ChangeDealDates::setCallerDealQuery(QObject* Query) { CallerDealQuery = qobject_cast<ado::Query*>(Query); }
QObject* Tfrm_ChangeDealDates::callerView() const { return CallerView.data(); }
void Tfrm_ChangeDealDates::setCallerView(QObject* View) { CallerView = qobject_cast<grid::TableView*>(View); }

void Tfrm_ChangeDealDates::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later show events, such as a restore, must not replace the date the user has picked.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_ChangeDealDates::FormShow()
{
    // the focused deal's start, else today
    QDate start = QDate::currentDate();
    // A query without a current row is skipped as well, and an invalid stored date also leaves
    // today in place.
    if (CallerDealQuery && CallerDealQuery->active() && !CallerDealQuery->isEmpty() && CallerDealQuery->recNo() >= 0) {
        const QDateTime stored = CallerDealQuery->fieldByName(QStringLiteral("DATE_START")).asDateTime();
        if (stored.isValid())
            start = stored.date();
    }
    ui->cxDateEditStart->setDate(start);
}

void Tfrm_ChangeDealDates::ButtonTomorrowClick() { ui->cxDateEditStart->setDate(QDate::currentDate().addDays(1)); }

void Tfrm_ChangeDealDates::ButtonMoveClick()
{
    try {
        const QDate start = ui->cxDateEditStart->date();
        // Without a view the marked rows cannot be found, so a ticked box then falls back to the
        // focused deal.
        if (ui->CheckBoxAllMarked->isChecked() && CallerView) {
            DataModule1->SetFieldForMarkedRows(20, CallerDealQuery, QDateTime(start, QTime(0, 0)),
                                               QStringLiteral("DATE_START"), QStringLiteral("ID_COMPANY"),
                                               QStringLiteral("ID_DEAL"), CallerView);
        } else {
            MoveFocusedDeal(start);
        }
    } catch (const std::exception& e) {
        // A failed post can leave the row in edit, so it is cancelled; an error from the cancel is
        // swallowed to let the first one be reported.
        if (CallerDealQuery && CallerDealQuery->state() != ado::DataSetState::Browse)
            try {
                CallerDealQuery->cancel();
            } catch (const std::exception&) {
            }
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения, даты не изменены !") + ExceptionText(e));
    }
    // Reached after success, refusal and failure alike.
    close();
}

void Tfrm_ChangeDealDates::MoveFocusedDeal(const QDate& Start)
{
    // Thrown rather than shown, so ButtonMoveClick reports it together with its notice that no
    // dates were changed.
    if (!CallerDealQuery || !CallerDealQuery->active() || CallerDealQuery->isEmpty())
        throw std::runtime_error("Сделка не выбрана.");
    ado::Query& list = *CallerDealQuery;
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    if (!DataModule1->CanEditRecord(20, user, group, list.fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                    list.fieldByName(QStringLiteral("ID_DEAL")).asInteger())) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данной позиции."));
        return;
    }
    list.edit();
    // Only the day is kept: a deal that started at 14:30 now starts at 00:00 of the new day.
    list.fieldByName(QStringLiteral("DATE_START")).setValue(QDateTime(Start, QTime(0, 0)));
    list.post();
}
