// The payment editing card's save and close: the checks, then UPDATE_LIST_MANY2 and
// the custom columns of the first page written as one whole, the caller's list
// reopened on the same payment, the card closed; closing with unsaved changes asks.
#include "Tfrm_UpdateMany.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "PaymentRules.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "TPaymentLookups.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_UpdateMany.h"
#include <QPlainTextEdit>
#include <exception>

using finance::TPaymentLookups;

// The result is dropped because a refused save leaves the card open for another try, and a
// successful one has already called accept.
void Tfrm_UpdateMany::ToolButton1Click() { Save(); }

// Every check comes before the transaction, so a refusal returns false with nothing sent to the
// database. True is returned only after the commit and the call to accept.
bool Tfrm_UpdateMany::Save()
{
    // without the edit right nothing is ever written
    if (!m_canEdit || DesignMode)
        return false;
    // 1. the counterparty
    if (ui->cxDBTextEdit_ID_COMPANY->text().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return false;
    }
    // 0 stands for a text that names no form or status. It is tested only after the lookups have
    // been opened, because a lookup failure has its own message and ends the save first.
    int form = 0, status = 0;
    try {
        // 2. form and status by their texts; 3. empty amounts are 0
        form = Lookups->FormId(ui->ComboBox_forma->currentText());
        status = Lookups->StatusId(ui->ComboBox_priznak->currentText());
        for (QLineEdit* e : {ui->Edit_rub, ui->Edit_itog})
            if (e->text().trimmed().isEmpty())
                e->setText(QStringLiteral("0"));
        // 5. the lookups the save reads
        for (ado::Query* q : {Lookups->ADOQuery_schets, Lookups->ADOQuery_STAT, Lookups->ADOQuery_AGENT})
            TPaymentLookups::OpenIfClosed(q);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    // 4.
    if (form == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Форма оплаты]."));
        return false;
    }
    if (status == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Признак оплаты]."));
        return false;
    }
    // 6. the account and its currency
    const int account = TPaymentLookups::IntOf(Lookups->ADOQuery_schets, QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY"));
    if (account == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Счет]."));
        return false;
    }
    // The currency is read from the selected account's row, not from the payment, so choosing
    // another account also changes the stored ID_VALUTA.
    const QVariant currency = TPaymentLookups::Value(Lookups->ADOQuery_schets, QStringLiteral("ID_VALUTA"));
    if (currency.isNull()) {
        DataModule1->ShowInfoMessage(finance::NoCurrencyText());
        return false;
    }
    // the rate: 0 or less, or no number, is refused and becomes 1
    if (m_rateChanged && !finance::ReadRate(ui->ButtonEdit_kurs_r->text())) {
        DataModule1->ShowPlainMessage(finance::WrongRateText);
        // The save stops here even though the field now holds a usable 1: the user sees the
        // replacement and has to save again.
        ui->ButtonEdit_kurs_r->setText(QStringLiteral("1"));
        return false;
    }
    // 8. the stored amounts stay unless the user changed them
    QVariant amount, total, rate;
    try {
        // Each value is chosen on its own flags. If only the rate was changed from 1 to 2, the
        // amount is still m_loadedAmount, the total is read from Edit_itog and the rate is 2. If
        // nothing was changed, all three go back exactly as they were read, without a round trip
        // through the edit texts.
        amount = (m_amountChanged ? finance::StoredAmount(ui->Edit_rub->text()) : m_loadedAmount).toVariant();
        total = m_amountChanged || m_rateChanged || m_totalChanged
                    ? finance::StoredAmount(ui->Edit_itog->text()).toVariant()
                    : m_storedTotal;
        // ReadRate can be dereferenced because the check above has already returned when a changed
        // rate could not be read.
        rate = m_rateChanged ? finance::ReadRate(ui->ButtonEdit_kurs_r->text())->toVariant() : m_storedRate;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    // 7. document, project, deal
    const finance::TAgentPair agent = Lookups->AgentPair(QVariant());
    try {
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        ado::StoredProc& p = *ADOStoredProc_UPDATE_LIST_MANY2;
        // Parameters are found by name, so the order of the calls below is free. Mind the pairs:
        // ID_PRIZNAK_MANY takes the form and ID_SUB_PRIZNAK_MANY the status, SUM_VALUTA the amount
        // and SUM_RUB the total.
        auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
        const QDateTime date = ui->cxDateEdit1->dateTime();
        set("ID_MANY", PaymentId);
        set("ID_COMPANY", ui->cxDBTextEdit_ID_COMPANY->text().toInt());
        set("ID_PRIZNAK_MANY", form);
        set("ID_SUB_PRIZNAK_MANY", status);
        set("ID_VALUTA", currency);
        set("SUM_VALUTA", amount);
        set("SUM_RUB", total);
        set("DATE_MANY", date.isValid() ? QVariant(date) : QVariant());
        set("ID_DOC", TPaymentLookups::IntOf(Lookups->ADOQuery_NA_OASNOV_DOC, QStringLiteral("ID_DOC")));
        set("DOP_PRIM", finance::NoteLines(ui->Memo_prim->toPlainText()));
        set("ID_LIST_PROJECT_COMPANY", TPaymentLookups::IntOf(Lookups->ADOQuery_PROJECT, QStringLiteral("ID_LIST_PROJECT_COMPANY")));
        set("ID_LIST_SPR_STAT_MONY", TPaymentLookups::Value(Lookups->ADOQuery_STAT, QStringLiteral("ID_LIST_SPR_STAT_MONY")));
        set("ID_LIST_SPR_LIST_SCHETS_MONY", account);
        set("ID_LIST_SPR_AGENT_MONY", agent.ListId);
        set("TIME_MONY", ui->cxTimeEdit1->text());
        set("ID_MANAGER", TPaymentLookups::Value(Lookups->ADOQuery_MANAGERS, QStringLiteral("ID_MANAGER")));
        set("KURS_RUR", rate);
        set("MANAGER_NAME_UPD", frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
        set("DATE_UPD", QDateTime::currentDateTime());
        set("ID_AGENT", agent.AgentId);
        set("ID_DEAL", TPaymentLookups::IntOf(Lookups->ADOQuery_Deal, QStringLiteral("ID_DEAL")));
        p.execProc();
        // 9. the custom columns edited on the first page
        PostIfModified(ADOQuery_many);
        // The commit is reached only when both the procedure and the post of the custom columns
        // have succeeded; an exception from either goes to the handler below.
        transaction.commit();
    } catch (const std::exception& e) {
        // A failed post can leave the dataset in edit state. Cancelling returns it to browsing and
        // drops the pending custom column edits before the error is shown.
        if (ADOQuery_many->state() != ado::DataSetState::Browse)
            quietly([this] { ADOQuery_many->cancel(); });
        DataModule1->ShowPlainMessage(finance::SaveFailedText + ExceptionText(e));
        return false;
    }
    // 10, 11. the caller's list, and the card closes
    ReopenCaller();
    // The button must be disabled before accept, because accept leads through done to
    // FormCloseQuery, which takes an enabled button as unsaved changes and would ask again.
    ui->ToolButton1->setEnabled(false);
    accept();
    return true;
}

// Runs after the commit, so the reopened list already reads the stored payment.
void Tfrm_UpdateMany::ReopenCaller()
{
    // CallerQuery is a QPointer, so it turns null if the caller's dataset is destroyed while the
    // card is open.
    if (!CallerQuery || CallerQuery->readOnly())
        return;
    quietly([this] {
        if (CallerQuery->active()) {
            CallerQuery->close();
            CallerQuery->open();
            // the same payment again, by its key exactly
            CallerQuery->locate(QStringLiteral("ID_MANY"), PaymentId);
        } else if (CallerKind == 1 && MainWindowLink) {
            // A closed list is filled only for the finance page, by running the main window's own
            // handler; for the other kinds it stays closed.
            MainWindowLink->Button_mony_tdayClick();
        }
    });
}

void Tfrm_UpdateMany::CustomFieldsPost()
{
    try {
        PostIfModified(ADOQuery_ADD_FIELD);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// --- closing ---

bool Tfrm_UpdateMany::FormCloseQuery()
{
    // In design mode the card closes without posting or asking anything.
    if (DesignMode)
        return true;
    // the pending custom fields of the second page
    if (ui->cxGridDBCardView1NavigatorPost->isEnabled() && m_canEdit)
        quietly([this] { PostIfModified(ADOQuery_ADD_FIELD); });
    // The outcome of Save is not looked at here, so closing goes on even when a check refuses the
    // data.
    if (m_canEdit && ui->ToolButton1->isEnabled() && DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?")))
        quietly([this] { Save(); });
    return true;
}

void Tfrm_UpdateMany::done(int Result)
{
    // A refusal here comes before m_closed is set, so the next attempt to close runs all the steps
    // again.
    if (!ConfirmCardFormClose(*this, ui->ConfigButton))
        return;
    if (!m_closed) {
        // Set before the question is asked: a yes runs Save, whose accept enters done a second
        // time, and that inner call must skip the closing steps instead of asking again.
        m_closed = true;
        FormCloseQuery();
        FormClose();
    }
    QDialog::done(Result);
}

void Tfrm_UpdateMany::FormClose() { HideFormConfigurator(); }
