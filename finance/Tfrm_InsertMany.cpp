// The new-payment card: construction, show and design mode, the operation type and its
// arrangement, the pickers, an account, a second account or a document arriving, and
// the amounts. The save and its repetition are in Tfrm_InsertMany_Save.cpp.
#include "Tfrm_InsertMany.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "PaymentRules.h"
#include "TDataModule1.h"
#include "TPaymentLookups.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_SetTipMony.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_InsertMany.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <exception>

// Runs the card on which a new income, expense or transfer is entered. Picker buttons call the
// shared Lookups object; a picked record comes back when its query opens or scrolls, and the
// handlers attached in the constructor copy it into the editors. The operation type decides
// through LayOut which items are visible, and m_type then steers the transfer arithmetic. Amounts
// flow from the debit field to the credited amount and the total, while the account handlers
// supply the rate and compare the two currencies. The editors must exist before the lookup
// handlers are attached, and those handlers must be detached before the card goes.
Tfrm_InsertMany* frm_InsertMany = nullptr;

using finance::TPaymentLookups;

namespace {

// Both account lookups are read through these same names, so each of the two queries has to
// deliver these fields.
const QString CurrencyNameField = QStringLiteral("valuta_name");
const QString CurrencyField = QStringLiteral("ID_VALUTA");
const QString AccountField = QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY");

void ShowName(grid::ButtonEditor* Editor, ado::Query* Query, const char* Field)
{
    Editor->setText(TPaymentLookups::Value(Query, QLatin1String(Field)).toString());
}

} // namespace

// The order matters: setupUi creates the holders, BuildEditors puts the button editors into them,
// and only then are the lookup handlers attached, since they write to those editors. The query
// members set here are second pointers to queries of Lookups, so callers and the card work on the
// same records.
Tfrm_InsertMany::Tfrm_InsertMany(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertMany>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    Lookups = new TPaymentLookups(this, true, true);
    ADOQuery_COMPANY = Lookups->ADOQuery_COMPANY;
    ADOQuery_Deal = Lookups->ADOQuery_Deal;
    ADOQuery_PROJECT = Lookups->ADOQuery_PROJECT;
    // Without a data module the procedure gets no connection, but the card can still be
    // constructed.
    ADOStoredProc_ADD_LIST_MANY2 = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc_ADD_LIST_MANY2->setObjectName(QStringLiteral("ADOStoredProc_ADD_LIST_MANY2"));
    ADOStoredProc_ADD_LIST_MANY2->setProcedureName(QStringLiteral("ADD_LIST_MANY2"));
    BuildEditors();

    ui->ImageComboBox_YUR_FIZ->addItem(QStringLiteral("Приход"), int(Income));
    ui->ImageComboBox_YUR_FIZ->addItem(QStringLiteral("Расход"), int(Expense));
    ui->ImageComboBox_YUR_FIZ->addItem(QStringLiteral("Перевод"), int(Transfer));
    // Set before the signal is connected, so LayOut does not run here. That is why the constructor
    // hides the transfer and expense items itself further down.
    ui->ImageComboBox_YUR_FIZ->setCurrentIndex(0);
    ui->RadioButton_Prihod->setChecked(true);
    connect(ui->ImageComboBox_YUR_FIZ, &QComboBox::currentIndexChanged, this, [this] { ImageComboBox_YUR_FIZPropertiesChange(); });
    connect(ui->RadioButton_Prihod, &QRadioButton::clicked, this, [this] { RadioButton_PrihodClick(); });
    connect(ui->RadioButton_Rashod, &QRadioButton::clicked, this, [this] { RadioButton_RashodClick(); });
    connect(ui->RadioButton_perevod, &QRadioButton::clicked, this, [this] { RadioButton_perevodClick(); });
    connect(ui->ToolButton1, &QPushButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    connect(ui->CheckBox_cikle, &QCheckBox::clicked, this, [this] { CheckBox_cikleClick(); });
    connect(ui->URLLabel_RED_PANEL, &QToolButton::clicked, this, [this] { URLLabel_RED_PANELClick(); });
    connect(ui->ButtonKursPick, &QToolButton::clicked, this, [this] { ButtonEdit_kurs_rPropertiesButtonClick(); });
    connect(ui->ButtonKursPerevodPick, &QToolButton::clicked, this, [this] { NumberEdit_kursPropertiesButtonClick(); });
    // textEdited fires for typing only, not for setText. Code that fills the amount itself, such
    // as ADOQuery_NA_OASNOV_DOCAfterOpen, therefore has to call Edit_rubChange afterwards.
    connect(ui->Edit_rub, &QLineEdit::textEdited, this, [this] { Edit_rubChange(); });
    connect(ui->NumberEdit_kurs, &QLineEdit::textEdited, this, [this] { Edit_rubChange(); });
    // textChanged also fires for setText, so the rate of the day placed by
    // ADOQuery_schetsAfterScroll updates the total without a further call. The validity check
    // waits for editingFinished, otherwise a half-typed rate would be rejected at every key.
    connect(ui->ButtonEdit_kurs_r, &QLineEdit::textChanged, this, [this] { RecomputeTotal(); });
    connect(ui->ButtonEdit_kurs_r, &QLineEdit::editingFinished, this, [this] { ButtonEdit_kurs_rPropertiesChange(); });
    connect(ui->NumberEdit_kurs, &QLineEdit::editingFinished, this, [this] { CheckRate(ui->NumberEdit_kurs); });
    // an amount leaving its editor shows its two decimals
    for (QLineEdit* e : {ui->Edit_rub, ui->Edit_itog, ui->Edit_zachislit})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // Text that cannot be read as an amount is left as typed. The reformatting uses
            // setText, so it does not start Edit_rubChange again.
            if (const auto amount = finance::ReadAmount(e->text()))
                e->setText(finance::AmountText(*amount));
        });

    // the lookups fill their editors
    Lookups->ADOQuery_COMPANY->AfterOpen = [this](ado::DataSet&) {
        ShowName(cxDBButtonEdit1, Lookups->ADOQuery_COMPANY, "COMPANY_NAME");
        const int id = TPaymentLookups::IntOf(Lookups->ADOQuery_COMPANY, QStringLiteral("ID_COMPANY"));
        // This field is where CompanyId reads the counterparty from; it is emptied when there is
        // no valid id, which CompanyId then returns as 0.
        ui->cxDBTextEdit_ID_COMPANY->setText(id > 0 ? QString::number(id) : QString());
    };
    Lookups->ADOQuery_schets->AfterScroll = [this](ado::DataSet&) { ADOQuery_schetsAfterScroll(); };
    Lookups->ADOQuery_schets2->AfterScroll = [this](ado::DataSet&) { ADOQuery_schets2AfterScroll(); };
    Lookups->ADOQuery_STAT->AfterOpen = [this](ado::DataSet&) { ShowName(cxDBButtonEdit_STAT, Lookups->ADOQuery_STAT, "STAT_NAME_MONY"); };
    Lookups->ADOQuery_AGENT->AfterOpen = [this](ado::DataSet&) { ShowName(cxDBButtonEdit_AGENT, Lookups->ADOQuery_AGENT, "AGENT_NAME"); };
    Lookups->ADOQuery_NA_OASNOV_DOC->AfterOpen = [this](ado::DataSet&) { ADOQuery_NA_OASNOV_DOCAfterOpen(); };
    Lookups->ADOQuery_PROJECT->AfterOpen = [this](ado::DataSet&) { ShowName(cxDBButtonEdit_ZAKAZ, Lookups->ADOQuery_PROJECT, "NAME"); };
    Lookups->ADOQuery_Deal->AfterOpen = [this](ado::DataSet&) { ShowName(cxDBButtonEdit_deal, Lookups->ADOQuery_Deal, "NAME_1"); };
    Lookups->ADOQuery_MANAGERS->AfterOpen = [this](ado::DataSet&) {
        ShowName(DBEdit_manager_ved_progect, Lookups->ADOQuery_MANAGERS, "MANAGER_NAME");
    };

    // the income arrangement of the designed card
    for (const char* hidden : {"cxDBButtonEdit_SCHETS2", "cxDBButtonEdit_AGENT", "PanelZachislit", "PanelKursPerevod"})
        dxLayoutControl1->item(QLatin1String(hidden))->setVisible(false);
    // The repetition date and day stay disabled until CheckBox_cikleClick sees the box checked.
    ui->cxDateEdit_cikle->setEnabled(false);
    ui->ComboBox_day->setEnabled(false);
    ui->ComboBox_day->setCurrentIndex(0);
}

// Child objects are destroyed by the QObject base, after this destructor and the members are done.
// A query that fired a handler at that point would call into a card that no longer exists, so the
// handlers are cleared first.
Tfrm_InsertMany::~Tfrm_InsertMany()
{
    // the lookups outlive the editors they fill
    for (ado::Query* q : findChildren<ado::Query*>()) {
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
    }
    // Another card may have put itself into the global pointer since, and its entry must survive
    // this one's end.
    if (frm_InsertMany == this)
        frm_InsertMany = nullptr;
}

QObject* Tfrm_InsertMany::callerQuery() const { return CallerQuery.data(); }
// An object that is not an ado::DataSet is stored as null, as is a null argument.
void Tfrm_InsertMany::setCallerQuery(QObject* Query) { CallerQuery = qobject_cast<ado::DataSet*>(Query); }

// Replaces the designed placeholders with button editors. The counterparty gets three buttons,
// whose order must match both the tips below and the indexes tested in
// cxDBButtonEdit1PropertiesButtonClick: 0 opens the card, 1 picks from the list, 2 adds.
void Tfrm_InsertMany::BuildEditors()
{
    const grid::EditorButton e;
    cxDBButtonEdit1 = PlaceButtonEditor(ui->cxDBButtonEdit1, {e, e, grid::EditorButton{grid::EditorButton::Text, QStringLiteral("+")}});
    const QStringList tips{QStringLiteral("Открыть карточку"), QStringLiteral("Выбрать из списка"),
                           QStringLiteral("Новый контрагент")};
    for (int i = 0; i < tips.size(); ++i)
        cxDBButtonEdit1->buttons()[i]->setToolTip(tips[i]);
    connect(cxDBButtonEdit1, &grid::ButtonEditor::buttonClicked, this, [this](int i) { cxDBButtonEdit1PropertiesButtonClick(i); });
    // The method pointer is captured by value because the inner lambda is called long after this
    // function has returned.
    auto one = [this](QWidget* Holder, void (Tfrm_InsertMany::*Click)()) {
        return finance::PlacePickerEditor(Holder, [this, Click] { (this->*Click)(); });
    };
    cxDBButtonEdit_SCHETS = one(ui->cxDBButtonEdit_SCHETS, &Tfrm_InsertMany::cxDBButtonEdit_SCHETSPropertiesButtonClick);
    cxDBButtonEdit_SCHETS2 = one(ui->cxDBButtonEdit_SCHETS2, &Tfrm_InsertMany::cxDBButtonEdit_SCHETS2PropertiesButtonClick);
    cxDBButtonEdit_STAT = one(ui->cxDBButtonEdit_STAT, &Tfrm_InsertMany::cxDBButtonEdit_STATPropertiesButtonClick);
    DBButtonEdit_doc = one(ui->DBButtonEdit_doc, &Tfrm_InsertMany::DBButtonEdit_docPropertiesButtonClick);
    cxDBButtonEdit_ZAKAZ = one(ui->cxDBButtonEdit_ZAKAZ, &Tfrm_InsertMany::cxDBButtonEdit_ZAKAZPropertiesButtonClick);
    cxDBButtonEdit_deal = one(ui->cxDBButtonEdit_deal, &Tfrm_InsertMany::cxDBButtonEdit_dealPropertiesButtonClick);
    cxDBButtonEdit_AGENT = one(ui->cxDBButtonEdit_AGENT, &Tfrm_InsertMany::cxDBButtonEdit_AGENTPropertiesButtonClick);
    DBEdit_manager_ved_progect = one(ui->DBEdit_manager_ved_progect,
                                     &Tfrm_InsertMany::DBEdit_manager_ved_progectPropertiesButtonClick);
}

// --- show ---

void Tfrm_InsertMany::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// Prepares the card for entry, in an order that counts: the global pointer first, then the data,
// then the operation type, and the user's own layout last. In design mode it stops after the
// editors are disabled, so no lookup is opened and no operation type is asked for.
void Tfrm_InsertMany::FormShow()
{
    frm_InsertMany = this;
    // 1, 2. the built-in layout kept; design mode serves the configurator only
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM9_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->PanelBottom)) {
        ApplyDesignMode();
        return;
    }
    // 3. the counterparty the caller set; the dates and the time are now
    quietly([this] { ADOQuery_COMPANY->close(); ADOQuery_COMPANY->open(); });
    const QDateTime now = QDateTime::currentDateTime();
    ui->cxDateEdit1->setDateTime(now);
    ui->cxDateEdit_cikle->setDateTime(now);
    ui->cxTimeEdit1->setTime(now.time());
    // 4. payment forms and statuses
    quietly([this] { Lookups->FillFormAndStatus(ui->ComboBox_forma, ui->ComboBox_priznak); });
    // 5. the responsible user is the current one
    quietly([this] { TPaymentLookups::Reopen(Lookups->ADOQuery_MANAGERS, frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0); });
    // 6. the operation type
    cxDBButtonEdit1->lineEdit()->setFocus();
    // Created on first use without an owner and kept for later cards. exec returns only when that
    // window is closed, so the user's layout below is applied after the type has been dealt with.
    if (!frm_SetTipMony)
        frm_SetTipMony = new Tfrm_SetTipMony(nullptr);
    frm_SetTipMony->exec();
    // 7. the user's layout of this card
    LoadUserFormConfig(11, this);
}

void Tfrm_InsertMany::ApplyDesignMode()
{
    DisableEditors(dxLayoutControl1);
    ui->cxDBTextEdit_ID_COMPANY->setEnabled(false);
    ui->ToolButton1->setEnabled(false);
    // the deal editor and the type selector stay usable
    cxDBButtonEdit_deal->setEnabled(true);
    // Enabling a parent does not revive children that were disabled explicitly, so the inner
    // widgets of the deal editor are enabled one by one.
    for (QWidget* w : cxDBButtonEdit_deal->findChildren<QWidget*>())
        w->setEnabled(true);
    ui->ImageComboBox_YUR_FIZ->setEnabled(true);
}

void Tfrm_InsertMany::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// QDialog leads accept, reject and the closing of the window through done, so this one override
// covers every usual way out. The dialog ends only when CloseCardForm returns true; otherwise it
// stays open.
void Tfrm_InsertMany::done(int Result)
{
    if (CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        QDialog::done(Result);
}

void Tfrm_InsertMany::FormClose() { HideFormConfigurator(); }

// --- the operation type ---

int Tfrm_InsertMany::OperationTypeValue() const { return ui->ImageComboBox_YUR_FIZ->currentData().toInt(); }

// Selects the type through the selector, whose change signal then arranges the card. A type that
// is not in the list is ignored, because index -1 would clear the selection. Setting the type
// already selected emits no signal and so changes nothing.
void Tfrm_InsertMany::SetOperationType(int Type)
{
    const int index = ui->ImageComboBox_YUR_FIZ->findData(Type);
    if (index >= 0)
        ui->ImageComboBox_YUR_FIZ->setCurrentIndex(index);
}

// Brings the radio buttons, the repetition controls and the arrangement into line with the
// selector. Any value other than Transfer and Expense is treated as income.
void Tfrm_InsertMany::ImageComboBox_YUR_FIZPropertiesChange()
{
    const int type = OperationTypeValue();
    QRadioButton* button = type == Transfer ? ui->RadioButton_perevod
                           : type == Expense ? ui->RadioButton_Rashod
                                             : ui->RadioButton_Prihod;
    // setChecked does not emit clicked, so the matching click method has to be called explicitly
    // below.
    button->setChecked(true);
    if (type == Transfer) {
        // A transfer cannot be repeated. Unchecking from code does not run CheckBox_cikleClick, so
        // the date and the day are disabled here by hand. When the type changes back, only the box
        // is enabled again; the other two wait for it to be checked.
        ui->CheckBox_cikle->setChecked(false);
        ui->CheckBox_cikle->setEnabled(false);
        ui->cxDateEdit_cikle->setEnabled(false);
        ui->ComboBox_day->setEnabled(false);
        RadioButton_perevodClick();
    } else {
        ui->CheckBox_cikle->setEnabled(true);
        type == Expense ? RadioButton_RashodClick() : RadioButton_PrihodClick();
    }
}

void Tfrm_InsertMany::RadioButton_PrihodClick() { LayOut(Income); }
void Tfrm_InsertMany::RadioButton_RashodClick() { LayOut(Expense); }
void Tfrm_InsertMany::RadioButton_perevodClick() { LayOut(Transfer); }

// Arranges the card for one type. The first account is the destination of an income but the source
// of an expense or a transfer, hence the changing caption; the second account is the destination
// and appears for a transfer only.
void Tfrm_InsertMany::LayOut(int Type)
{
    // Choosing the current type again must not reach the note below, which would be overwritten.
    // m_typeChosen lets the very first choice through even when m_type already holds that type.
    if (Type == m_type && m_typeChosen)
        return;
    m_typeChosen = true;
    // Set before CompareCurrencies is called, since that method and FollowDebit both test m_type.
    m_type = Type;
    const bool transfer = Type == Transfer;
    // The visibility and caption changes are bracketed so that the layout treats them as one
    // update.
    dxLayoutControl1->beginUpdate();
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_SCHETS"))
        ->setCaption(Type == Income ? QStringLiteral("На счет") : QStringLiteral("Со счета:"));
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_SCHETS2"))->setVisible(transfer);
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_STAT"))->setVisible(true);
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_ZAKAZ"))->setVisible(!transfer);
    dxLayoutControl1->item(QStringLiteral("cxDBButtonEdit_AGENT"))->setVisible(Type == Expense);
    dxLayoutControl1->item(QStringLiteral("PanelSumma"))->setCaption(transfer ? QStringLiteral("Списать") : QStringLiteral("Сумма"));
    dxLayoutControl1->item(QStringLiteral("PanelZachislit"))->setVisible(transfer);
    dxLayoutControl1->item(QStringLiteral("PanelKursPerevod"))->setVisible(transfer);
    dxLayoutControl1->endUpdate();
    // A real change of type replaces whatever the note contained: with the standard text for a
    // transfer, with nothing for the other two.
    ui->Memo_prim->setPlainText(transfer ? QStringLiteral("Перевод со счета на счет") : QString());
    // Both accounts may have been chosen before the type became a transfer, so their currencies
    // are compared now instead of waiting for the next account.
    if (transfer)
        CompareCurrencies();
}

// --- pickers ---

int Tfrm_InsertMany::CompanyId() const { return ui->cxDBTextEdit_ID_COMPANY->text().toInt(); }

void Tfrm_InsertMany::cxDBButtonEdit1PropertiesButtonClick(int Index)
{
    if (Index == 0)
        Lookups->OpenCompanyCard(true);
    else if (Index == 1)
        Lookups->PickCompany();
    else
        Lookups->AddCompany();
}

void Tfrm_InsertMany::cxDBButtonEdit_SCHETSPropertiesButtonClick() { Lookups->PickAccount(Lookups->ADOQuery_schets, true); }
void Tfrm_InsertMany::cxDBButtonEdit_SCHETS2PropertiesButtonClick() { Lookups->PickAccount(Lookups->ADOQuery_schets2, true); }
void Tfrm_InsertMany::cxDBButtonEdit_STATPropertiesButtonClick() { Lookups->PickArticle(); }
void Tfrm_InsertMany::cxDBButtonEdit_AGENTPropertiesButtonClick() { Lookups->PickAgent(); }
void Tfrm_InsertMany::cxDBButtonEdit_ZAKAZPropertiesButtonClick() { Lookups->PickProject(CompanyId()); }
void Tfrm_InsertMany::cxDBButtonEdit_dealPropertiesButtonClick() { Lookups->PickDeal(CompanyId()); }
void Tfrm_InsertMany::DBEdit_manager_ved_progectPropertiesButtonClick() { Lookups->PickResponsible(); }

void Tfrm_InsertMany::ButtonEdit_kurs_rPropertiesButtonClick()
{
    Lookups->PickRate(ui->ButtonEdit_kurs_r);
    // Text set from code does not emit editingFinished, so the check of the rate is started here.
    ButtonEdit_kurs_rPropertiesChange();
}

void Tfrm_InsertMany::NumberEdit_kursPropertiesButtonClick()
{
    Lookups->PickRate(ui->NumberEdit_kurs);
    CheckRate(ui->NumberEdit_kurs);
}

// The picker works directly on the document lookup, so its choice arrives through
// ADOQuery_NA_OASNOV_DOCAfterOpen and fills the amount there. With a counterparty on the card its
// id is passed on; without one the picker is told to show all documents.
void Tfrm_InsertMany::DBButtonEdit_docPropertiesButtonClick()
{
    // the base-document picker in its payment mode writes into the document lookup
    finance::RunPicker("Tfrm_SetDocNaOsnov", [this](TModalWindow& picker) {
        picker.Set("Mode", 4);
        picker.SetObject("BaseDocQuery", Lookups->ADOQuery_NA_OASNOV_DOC);
        picker.SetObject("CompanyQuery", ADOQuery_COMPANY);
        if (CompanyId() > 0)
            picker.Set("CompanyId", CompanyId());
        else
            picker.Set("ShowAllDocuments", true);
    });
}

void Tfrm_InsertMany::URLLabel_RED_PANELClick()
{
    DataModule1->ShowInfoMessage(QStringLiteral("ЦИКЛ ПОМОЖЕТ ЗАПЛАНИРОВАТЬ\n"
                                                "ФИНАНСОВОЕ ДВИЖЕНИЕ НА ОПРЕДЕЛЕННОЕ ЧИСЛО МЕСЯЦА\n"
                                                "НА БУДУЩИЙ ПЕРИОД.\n"
                                                "МОЖНО ЗАПЛАНИРОВАТЬ КАК ПРИХОД, ТАК И РАСХОД."));
}

void Tfrm_InsertMany::CheckBox_cikleClick()
{
    if (OperationTypeValue() == Transfer)
        DataModule1->ShowInfoMessage(QStringLiteral("Назначить цикл повторения для операции [Перевод] невозможно."));
    const bool on = ui->CheckBox_cikle->isChecked();
    ui->cxDateEdit_cikle->setEnabled(on);
    ui->ComboBox_day->setEnabled(on);
}

// --- arrivals ---

void Tfrm_InsertMany::ShowAccount(ado::Query* Account, QLabel* Currency)
{
    grid::ButtonEditor* editor = Account == Lookups->ADOQuery_schets ? cxDBButtonEdit_SCHETS : cxDBButtonEdit_SCHETS2;
    ShowName(editor, Account, "NAME_SCHET");
    Currency->setText(TPaymentLookups::Value(Account, CurrencyNameField).toString());
}

// Reacts to the first account: shows it, fetches its rate and, if a second account with a currency
// is there, compares the two. The display is rewritten before the check for an empty lookup, so it
// is also refreshed when there is no record.
void Tfrm_InsertMany::ADOQuery_schetsAfterScroll()
{
    ado::Query* account = Lookups->ADOQuery_schets;
    ShowAccount(account, ui->cxDBLabel_valuta);
    if (!account->active() || account->isEmpty())
        return;
    // 1. an account without a currency
    if (TPaymentLookups::Value(account, CurrencyField).isNull()) {
        DataModule1->ShowInfoMessage(finance::NoCurrencyText());
        return;
    }
    // 2. the rate of the day
    try {
        // The rate is looked up for the payment date that stands on the card at this moment. When
        // none is found, the rate already in the editor remains.
        if (const auto rate = Lookups->RateOfDay(TPaymentLookups::IntOf(account, CurrencyField), ui->cxDateEdit1->dateTime()))
            ui->ButtonEdit_kurs_r->setText(*rate);
    } catch (const std::exception& e) {
        // A failed rate lookup is reported but does not end the method, so the currencies of a
        // transfer are still compared.
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // 3. the currencies of a transfer
    if (Lookups->ADOQuery_schets2->active() && TPaymentLookups::IntOf(Lookups->ADOQuery_schets2, CurrencyField) >= 1)
        CompareCurrencies();
}

// Counterpart of the first account's handler. The accounts may arrive in either order: if the
// first has no currency yet, this method leaves, and the comparison is made when the first one
// arrives. Only this handler tells the user whether the currencies match.
void Tfrm_InsertMany::ADOQuery_schets2AfterScroll()
{
    ado::Query* second = Lookups->ADOQuery_schets2;
    ShowAccount(second, ui->cxDBLabel_valuta2);
    if (!second->active() || second->isEmpty())
        return;
    if (TPaymentLookups::Value(second, CurrencyField).isNull()) {
        DataModule1->ShowInfoMessage(finance::NoCurrencyText());
        return;
    }
    ui->cxLabel_kurs_perevod->setText(QStringLiteral("Курс перевода в ") + TPaymentLookups::Value(second, CurrencyNameField).toString());
    if (!Lookups->ADOQuery_schets->active()) {
        DataModule1->ShowPlainMessage(QStringLiteral("ADOQuery_schets->Active == false"));
        return;
    }
    if (TPaymentLookups::IntOf(Lookups->ADOQuery_schets, CurrencyField) <= 0)
        return;
    const bool equal = CurrenciesEqual();
    DataModule1->ShowPlainMessage(equal ? QStringLiteral("Валюты одинаковые") : QStringLiteral("Валюты разные"));
    CompareCurrencies();
}

bool Tfrm_InsertMany::CurrenciesEqual() const
{
    return TPaymentLookups::IntOf(Lookups->ADOQuery_schets, CurrencyField)
           == TPaymentLookups::IntOf(Lookups->ADOQuery_schets2, CurrencyField);
}

// Sets up the transfer side for equal or different currencies. Equal ones hide the transfer rate
// and lock the credited amount; different ones show the rate and let the credited amount be typed.
// While either currency is unknown (id 0 or less), everything stays as it was.
void Tfrm_InsertMany::CompareCurrencies()
{
    const int first = TPaymentLookups::IntOf(Lookups->ADOQuery_schets, CurrencyField);
    const int second = TPaymentLookups::IntOf(Lookups->ADOQuery_schets2, CurrencyField);
    if (first <= 0 || second <= 0)
        return;
    const bool equal = first == second;
    if (m_type == Transfer)
        dxLayoutControl1->item(QStringLiteral("PanelKursPerevod"))->setVisible(true);
    ui->cxLabel_kurs_perevod->setVisible(!equal);
    ui->NumberEdit_kurs->setVisible(!equal);
    ui->ButtonKursPerevodPick->setVisible(!equal);
    // The read-only state also serves as the mark for equal currencies that FollowDebit tests, so
    // it has to be set before that call.
    ui->Edit_zachislit->setReadOnly(equal);
    // one currency on both sides: what is debited is credited
    if (equal)
        FollowDebit();
}

// Copies the debited amount to the credited one, for a transfer within one currency: 1500 debited
// becomes 1500 credited. If the debit cannot be read, for instance while it is being typed, the
// last credited amount stays.
void Tfrm_InsertMany::FollowDebit()
{
    if (ui->Edit_zachislit->isReadOnly() && m_type == Transfer)
        if (const auto amount = finance::ReadAmount(ui->Edit_rub->text()))
            ui->Edit_zachislit->setText(finance::AmountText(*amount));
}

// Proposes what is still unpaid on the chosen document as the amount. For a sum of 1000 with 300
// paid, the user is told of the part payment and 700 is entered; with 1200 paid, the rest is -200
// and 0 is entered.
void Tfrm_InsertMany::ADOQuery_NA_OASNOV_DOCAfterOpen()
{
    ado::Query* doc = Lookups->ADOQuery_NA_OASNOV_DOC;
    ShowName(DBButtonEdit_doc, doc, "doc");
    if (!doc->active() || doc->isEmpty())
        return;
    const ado::Decimal paid = doc->fieldByName(QStringLiteral("SUMM_PRIHOD")).asDecimal().rounded(4);
    const ado::Decimal sum = doc->fieldByName(QStringLiteral("SUMMA")).asDecimal().rounded(4);
    if (paid > ado::Decimal())
        DataModule1->ShowPlainMessage(QStringLiteral("ВНИМАНИЕ! Документ оплачен на сумму ") + paid.toShortString()
                                      + QStringLiteral(" из ") + sum.toShortString());
    const ado::Decimal rest = sum - paid;
    ui->Edit_rub->setText(rest < ado::Decimal() ? QStringLiteral("0") : finance::AmountText(rest));
    // setText does not emit textEdited, so the credited amount and the total are brought up to
    // date by this call.
    Edit_rubChange();
}

// --- amounts ---

void Tfrm_InsertMany::Edit_rubChange()
{
    // both accounts' lookups opened (empty without an account)
    quietly([this] {
        TPaymentLookups::OpenIfClosed(Lookups->ADOQuery_schets);
        TPaymentLookups::OpenIfClosed(Lookups->ADOQuery_schets2);
    });
    FollowDebit();
    RecomputeTotal();
}

// Needs a readable amount and a readable rate. If either is missing, the total keeps its last
// value instead of being cleared.
void Tfrm_InsertMany::RecomputeTotal()
{
    const auto amount = finance::ReadAmount(ui->Edit_rub->text());
    const auto rate = finance::ReadRate(ui->ButtonEdit_kurs_r->text());
    if (amount && rate)
        ui->Edit_itog->setText(finance::AmountText(finance::TotalOf(*amount, *rate)));
}

// Returns whether the rate can be used, and replaces an unreadable one with 1 after telling the
// user.
bool Tfrm_InsertMany::CheckRate(QLineEdit* Edit)
{
    // The transfer rate is hidden when both currencies are equal and is then not needed, so it
    // passes unchecked. The payment rate is checked even when it is not visible.
    if (!Edit->isVisible() && Edit != ui->ButtonEdit_kurs_r)
        return true;
    if (finance::ReadRate(Edit->text()))
        return true;
    DataModule1->ShowPlainMessage(finance::WrongRateText);
    // For the payment rate this emits textChanged, which recomputes the total with 1. That is why
    // ButtonEdit_kurs_rPropertiesChange can skip the computation when the check returns false.
    Edit->setText(QStringLiteral("1"));
    return false;
}

void Tfrm_InsertMany::ButtonEdit_kurs_rPropertiesChange()
{
    if (CheckRate(ui->ButtonEdit_kurs_r))
        RecomputeTotal();
}
