// The new-payment card's save: every check and question first, then the payment's rows
// (one, or the two of a transfer) and the repeated rows of every month written as one
// whole, the responsible user of the counterparty told once, the caller's list
// reopened and the card closed. A failure writes nothing and leaves the card open.
#include "Tfrm_InsertMany.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "PaymentRules.h"
#include "Sendmessagetools.h"
#include "TDataModule1.h"
#include "TPaymentLookups.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertMany.h"
#include <QPlainTextEdit>
#include <exception>

using finance::TPaymentLookups;

namespace {

// Both account queries, the debited and the credited one, are read through these two field names,
// so the names must stay common to both.
const QString CurrencyField = QStringLiteral("ID_VALUTA");
const QString AccountField = QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY");

// Ids read as 0 mean that nothing is picked, so they go to the database as NULL: 0 gives an empty
// QVariant, 17 stays 17. The document id does not pass through here and is sent as 0.
QVariant NullBelowOne(int Id) { return Id < 1 ? QVariant() : QVariant(Id); }

} // namespace

// One payment row as a plain value. Save fills a base row and copies it, so the second side of a
// transfer and the monthly repeats differ from it only in what is assigned after the copy. The
// QVariant members can carry NULL, while the int members are sent as they stand, 0 included.
struct Tfrm_InsertMany::Row {
    int Company = 0, Form = 0, Status = 0, Direction = 0, Account = 0, Document = 0;
    QVariant Currency, Project, Deal, Article, Manager;
    // Amount goes to SUM_VALUTA, Total to SUM_RUB, Rate to KURS_RUR and TransferRate to
    // KURS_PEREVOD.
    ado::Decimal Amount, Total, Rate, TransferRate;
    QDateTime Date;
    QString Note, Time;
    finance::TAgentPair Agent;
};

// The result can be dropped because Save shows its own message before it returns false.
void Tfrm_InsertMany::ToolButton1Click() { Save(); }

// Runs from checks to questions to writing, and returns at the first failed check after telling
// the user. Nothing reaches the payments before the transaction near the end, so a new check
// belongs above it. True means that the rows are committed and the card is closing.
bool Tfrm_InsertMany::Save()
{
    // Stays empty for a transfer or a declined repetition, and then the repeat loop below adds no
    // rows.
    QList<QDate> Repeats;
    // 1. the counterparty
    if (ui->cxDBTextEdit_ID_COMPANY->text().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return false;
    }
    Row r;
    try {
        // 2. the form and the status by their texts
        r.Form = Lookups->FormId(ui->ComboBox_forma->currentText());
        // A text that matches no form or status shows up as 0, which is tested after this block,
        // while an exception ends the save at once.
        r.Status = Lookups->StatusId(ui->ComboBox_priznak->currentText());
        // 3. empty amounts and rates are 0
        for (QLineEdit* e : {ui->Edit_rub, ui->ButtonEdit_kurs_r, ui->Edit_itog, ui->Edit_zachislit, ui->NumberEdit_kurs})
            if (e->text().trimmed().isEmpty())
                e->setText(QStringLiteral("0"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    // 4.
    if (r.Form == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Форма оплаты]."));
        return false;
    }
    if (r.Status == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Признак оплаты]."));
        return false;
    }
    // 5. the dates
    const QDateTime start = ui->cxDateEdit1->dateTime();
    // Read here but used only when the repetition is confirmed, so an empty end date does not stop
    // a single payment.
    const QDateTime end = ui->cxDateEdit_cikle->dateTime();
    // 6, 7. the accounts
    try {
        // The current rows of these lists are read further down, so the lists have to be open
        // first.
        for (ado::Query* q : {Lookups->ADOQuery_schets, Lookups->ADOQuery_schets2, Lookups->ADOQuery_STAT, Lookups->ADOQuery_AGENT})
            TPaymentLookups::OpenIfClosed(q);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    r.Account = TPaymentLookups::IntOf(Lookups->ADOQuery_schets, AccountField);
    if (r.Account == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Счет]."));
        return false;
    }
    // 8. document, project, deal
    r.Document = TPaymentLookups::IntOf(Lookups->ADOQuery_NA_OASNOV_DOC, QStringLiteral("ID_DOC"));
    // Project and deal are read for a transfer too, but its rows get NULL for both.
    const int project = TPaymentLookups::IntOf(ADOQuery_PROJECT, QStringLiteral("ID_LIST_PROJECT_COMPANY"));
    const int deal = TPaymentLookups::IntOf(ADOQuery_Deal, QStringLiteral("ID_DEAL"));
    const bool transfer = OperationTypeValue() == Transfer;
    // 10, 11. the accounts' currencies
    if (transfer) {
        if (TPaymentLookups::Value(Lookups->ADOQuery_schets2, CurrencyField).isNull()) {
            DataModule1->ShowInfoMessage(finance::NoCurrencyText(QStringLiteral(" зачисления ")));
            return false;
        }
        if (TPaymentLookups::Value(Lookups->ADOQuery_schets, CurrencyField).isNull()) {
            DataModule1->ShowInfoMessage(finance::NoCurrencyText(QStringLiteral(" списания ")));
            return false;
        }
        if (TPaymentLookups::IntOf(Lookups->ADOQuery_schets2, AccountField) == 0) {
            DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [На счет]."));
            return false;
        }
    } else if (TPaymentLookups::Value(Lookups->ADOQuery_schets, CurrencyField).isNull()) {
        DataModule1->ShowInfoMessage(finance::NoCurrencyText());
        return false;
    }
    // the rates: a rate of 0 or less, or no number, is refused and becomes 1
    if (!finance::ReadRate(ui->ButtonEdit_kurs_r->text())) {
        // The save stops here even though the rate has been corrected, so that the user sees the
        // new rate and the recomputed total before pressing the button again.
        CheckRate(ui->ButtonEdit_kurs_r);
        RecomputeTotal();
        return false;
    }
    // With equal currencies the transfer rate has no effect on the credited amount, so an
    // unreadable text is let through and replaced by 1 below.
    if (transfer && !CurrenciesEqual() && !finance::ReadRate(ui->NumberEdit_kurs->text())) {
        DataModule1->ShowPlainMessage(finance::WrongRateText);
        ui->NumberEdit_kurs->setText(QStringLiteral("1"));
        return false;
    }
    // the amounts
    ado::Decimal credited;
    try {
        r.Amount = finance::StoredAmount(ui->Edit_rub->text());
        r.Total = finance::StoredAmount(ui->Edit_itog->text());
        // Between accounts of one currency the credited sum is the debited one, whatever the
        // credited field shows: 500 taken from one account puts 500 on the other. Only differing
        // currencies use the field.
        credited = transfer && CurrenciesEqual() ? r.Amount : finance::StoredAmount(ui->Edit_zachislit->text());
        // The optional can be dereferenced because the same text passed ReadRate above and has not
        // changed since.
        r.Rate = *finance::ReadRate(ui->ButtonEdit_kurs_r->text());
        // An income or expense stores its account rate in both rate columns: with a rate of 90,
        // KURS_PEREVOD and KURS_RUR are both 90.
        r.TransferRate = transfer ? finance::ReadRate(ui->NumberEdit_kurs->text()).value_or(ado::Decimal(1)) : r.Rate;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    // the repetition (income and expense only): the question, the dates and the day
    if (!transfer && ui->CheckBox_cikle->isChecked()
        && DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите, повторить операцию в рамках указанного периода ?"))) {
        // Answering No skips this whole block, and the payment is still saved once.
        if (!start.isValid()) {
            DataModule1->ShowInfoMessage(QStringLiteral("Не указана начальная дата периода повторения .."));
            return false;
        }
        if (!end.isValid()) {
            DataModule1->ShowInfoMessage(QStringLiteral("Не указана конечная дата периода повторения .."));
            return false;
        }
        // Only the calendar dates are compared, so a period that begins and ends on the same day
        // passes.
        if (start.date() > end.date()) {
            DataModule1->ShowInfoMessage(QStringLiteral(
                "Внимание! В периоде повторения задачи, начальная дата должна быть меньше даты финальной. Запуск "
                "цикла повторов невозможен."));
            return false;
        }
        // An empty or non-numeric day is caught by this flag, since toInt alone would return 0 for
        // it.
        bool number = false;
        const int day = ui->ComboBox_day->currentText().trimmed().toInt(&number);
        if (!number) {
            DataModule1->ShowPlainMessage(finance::SaveFailedText + QStringLiteral("«%1» не является числом месяца.")
                                                           .arg(ui->ComboBox_day->currentText()));
            return false;
        }
        // These dates come in addition to the payment dated with the start date, which is written
        // in any case.
        Repeats = finance::RepeatDays(start.date(), end.date(), day);
    }

    // 9. the rows
    r.Company = ui->cxDBTextEdit_ID_COMPANY->text().toInt();
    r.Currency = TPaymentLookups::Value(Lookups->ADOQuery_schets, CurrencyField);
    // An invalid start date is possible here when nothing is repeated, and WriteRow then sends
    // NULL.
    r.Date = start;
    r.Note = finance::NoteLines(ui->Memo_prim->toPlainText());
    // Direction 1 is money in and 2 is money out, so a transfer's base row, its debit side,
    // already gets 2.
    r.Direction = OperationTypeValue() == Income ? 1 : 2;
    r.Project = transfer ? QVariant() : NullBelowOne(project);
    r.Deal = transfer ? QVariant() : NullBelowOne(deal);
    r.Article = TPaymentLookups::Value(Lookups->ADOQuery_STAT, QStringLiteral("ID_LIST_SPR_STAT_MONY"));
    r.Agent = Lookups->AgentPair(0);
    r.Time = ui->cxTimeEdit1->text();
    r.Manager = TPaymentLookups::Value(Lookups->ADOQuery_MANAGERS, QStringLiteral("ID_MANAGER"));
    QList<Row> rows{r};
    if (transfer) {
        rows[0].Direction = 2;
        // The credit side keeps the counterparty, total, rates, date and note of the debit side
        // and changes direction, account, currency and amount. If 100 leaves one account and 9000
        // arrives on the other, the rows hold 100 with direction 2 and 9000 with direction 1,
        // under the same total.
        Row credit = r;
        credit.Direction = 1;
        credit.Account = TPaymentLookups::IntOf(Lookups->ADOQuery_schets2, AccountField);
        credit.Currency = TPaymentLookups::Value(Lookups->ADOQuery_schets2, CurrencyField);
        credit.Amount = credited;
        rows << credit;
    }
    for (const QDate& day : Repeats) {
        Row repeat = r;
        // The day comes from the repetition and the time from the start: a payment of 10 January
        // 14:30 repeated on 10 February is dated 10 February 14:30.
        repeat.Date = QDateTime(day, start.time());
        rows << repeat;
    }
    try {
        // An exception from any row skips the commit, so a transfer cannot be left with only one
        // of its sides, nor a series with only some of its months.
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        for (const Row& row : rows)
            WriteRow(row);
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    // 12. the responsible user of the counterparty, once per save
    Notify();
    // 14. the caller's list, and the card closes
    ui->ToolButton1->setEnabled(false);
    // Done before accept, so the caller's list is already re-read when the modal call returns.
    ReopenCaller();
    accept();
    return true;
}

// The same procedure object serves each row of a save. Every parameter listed here is assigned on
// each call, so no value is left over from the previous row; a new parameter must be set here
// unconditionally too. Without a connection window the author goes as an empty name and id 0.
void Tfrm_InsertMany::WriteRow(const Row& R)
{
    ado::StoredProc& p = *ADOStoredProc_ADD_LIST_MANY2;
    auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
    set("ID_COMPANY", R.Company);
    set("ID_PRIZNAK_MANY", R.Form);
    set("ID_SUB_PRIZNAK_MANY", R.Status);
    set("ID_VALUTA", R.Currency);
    set("SUM_VALUTA", R.Amount.toVariant());
    set("SUM_RUB", R.Total.toVariant());
    set("DATE_MANY", R.Date.isValid() ? QVariant(R.Date) : QVariant());
    set("ID_DOC", R.Document);
    set("DOP_PRIM", R.Note);
    set("ID_NAPR", R.Direction);
    set("ID_LIST_PROJECT_COMPANY", R.Project);
    set("ID_LIST_SPR_STAT_MONY", R.Article);
    set("ID_LIST_SPR_LIST_SCHETS_MONY", R.Account);
    set("ID_LIST_SPR_AGENT_MONY", R.Agent.ListId);
    set("TIME_MONY", R.Time);
    set("KURS_PEREVOD", R.TransferRate.toVariant());
    set("ID_MANAGER", R.Manager);
    set("KURS_RUR", R.Rate.toVariant());
    set("MANAGER_NAME_ADD", frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
    set("DATE_ADD", QDateTime::currentDateTime());
    set("ID_MANAGER_CREATOR", frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
    set("ID_AGENT", R.Agent.AgentId);
    set("ID_DEAL", R.Deal);
    p.execProc();
}

// Runs after the commit, so errors are swallowed: a message that cannot be sent must not make a
// stored payment look unsaved and tempt the user to enter it twice.
void Tfrm_InsertMany::Notify()
{
    try {
        if (!ADOQuery_COMPANY->active())
            TPaymentLookups::Reopen(ADOQuery_COMPANY, CompanyId());
        if (ADOQuery_COMPANY->isEmpty())
            return;
        // Zero or a negative id means that the counterparty has no responsible user, and no
        // message is sent.
        const int responsible = ADOQuery_COMPANY->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
        if (responsible <= 0)
            return;
        SendUserMessage(responsible, QStringLiteral("Для контрагента ")
                                         + ADOQuery_COMPANY->fieldByName(QStringLiteral("COMPANY_NAME")).asString()
                                         + QStringLiteral(" сформирован ") + ui->ImageComboBox_YUR_FIZ->currentText());
    } catch (...) {
    }
}

// CallerQuery is a QPointer, so it is null both when the caller set none and when its list has
// since been destroyed; in either case nothing is refreshed.
void Tfrm_InsertMany::ReopenCaller()
{
    if (!CallerQuery)
        return;
    quietly([this] {
        // An open list is re-read and moved to its last row whatever CallerKind is. A closed one
        // is left alone unless the caller is the main window's finance page, which then shows
        // today's payments.
        if (CallerQuery->active()) {
            CallerQuery->close();
            CallerQuery->open();
            CallerQuery->last();
        } else if (CallerKind == 1 && MainWindowLink) {
            MainWindowLink->Button_mony_tdayClick();
        }
    });
}
