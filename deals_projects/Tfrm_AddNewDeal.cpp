/*
 * Dialog that collects the data of a new deal and stores it through a stored procedure. The
 * counterparty and the responsible user live in two one-row queries whose open and close events
 * write the name boxes, so code changes a choice by reopening a query, never by setting the text.
 * The first show fills the lists and presets, unless the window serves the form configurator. The
 * add button checks the input, runs the procedure and keeps the new key in NewDealId. Closing
 * passes through done, where a positive key makes the caller's list reload.
 */
#include "Tfrm_AddNewDeal.h"
#include "CardDialogSupport.h"
#include "DealChance.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "views/filter/FilterFields.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_AddNewDeal.h"
#include <QEvent>
#include <QKeyEvent>
#include <exception>

Tfrm_AddNewDeal* frm_AddNewDeal = nullptr;

namespace {
const QString AddFailed = QStringLiteral(" Запись не добавлена описание ошибки -   ");

// The query belongs to Owner, which deletes it. The SQL is set before the parameter is typed,
// because the parameter is named in that text. Without a data module the query is built with no
// connection, so the form can still be constructed.
ado::Query* NewQuery(QObject* Owner, const char* Name, const QString& Sql, const char* Key)
{
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    q->setObjectName(QLatin1String(Name));
    q->setSql(Sql);
    q->setReadOnly(true);
    q->paramByName(QLatin1String(Key)).setDataType(QMetaType::Int);
    return q;
}

// 0 when there is no connection window, which callers treat as no user.
int CurrentUser() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
} // namespace

// Creates the queries and the procedure, then wires events. The presets are not read here, because
// the caller sets them after construction; FormShow uses them.
Tfrm_AddNewDeal::Tfrm_AddNewDeal(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddNewDeal>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    ADOQuery_COMPANY = NewQuery(this, "ADOQuery_COMPANY",
                                QStringLiteral("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"),
                                "ID_COMPANY");
    ADOQuery_MANAGER = NewQuery(this, "ADOQuery_MANAGER",
                                QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"),
                                "ID_MANAGER");
    ADOStoredProc_ADD_LIST_DEAL = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc_ADD_LIST_DEAL->setObjectName(QStringLiteral("ADOStoredProc_ADD_LIST_DEAL"));
    ADOStoredProc_ADD_LIST_DEAL->setProcedureName(QStringLiteral("ADD_LIST_DEAL"));

    // An open query without a row empties the box, so the name of an earlier choice cannot stay on
    // view.
    auto showName = [](ado::Query* q, QLineEdit* edit, const char* field) {
        edit->setText(q->active() && !q->isEmpty() ? q->fieldByName(QLatin1String(field)).asString() : QString());
    };
    ADOQuery_COMPANY->AfterOpen = [=, this](ado::DataSet&) { showName(ADOQuery_COMPANY, ui->cxDBButtonEditCompany, "COMPANY_NAME"); };
    ADOQuery_COMPANY->AfterClose = [this](ado::DataSet&) { ui->cxDBButtonEditCompany->clear(); };
    ADOQuery_MANAGER->AfterOpen = [=, this](ado::DataSet&) { showName(ADOQuery_MANAGER, ui->cxDBButtonEditManager, "MANAGER_NAME"); };
    ADOQuery_MANAGER->AfterClose = [this](ado::DataSet&) { ui->cxDBButtonEditManager->clear(); };

    connect(ui->Button_AddNewDeal, &QPushButton::clicked, this, [this] { Button_AddNewDealClick(); });
    connect(ui->ButtonCompanySearch, &QToolButton::clicked, this, [this] { CompanyButtonClick(0); });
    connect(ui->ButtonCompanyNew, &QToolButton::clicked, this, [this] { CompanyButtonClick(1); });
    connect(ui->ButtonManagerPick, &QToolButton::clicked, this, [this] { ManagerButtonClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    connect(ui->cxTrackBarChance, &QSlider::valueChanged, this, [this] { TrackBarChanged(); });
    connect(ui->cxMemoNote, &QPlainTextEdit::textChanged, this, [this] { NoteChanged(); });
    // Enter in the counterparty box searches, in the responsible box picks
    ui->cxDBButtonEditCompany->installEventFilter(this);
    ui->cxDBButtonEditManager->installEventFilter(this);
    // FormShow sets today's date again, but in design mode it returns before that, so these values
    // are what the configurator shows.
    ui->cxDateEditStart->setDate(QDate::currentDate());
    ui->cxDateEditFinish->setDate(QDate::currentDate());
    // The slider reports only changes of its value, so the label needs this first call to match
    // the starting position.
    TrackBarChanged();
}

// The global pointer is cleared only if it still points at this window; another instance
// registered there is left alone.
Tfrm_AddNewDeal::~Tfrm_AddNewDeal()
{
    if (frm_AddNewDeal == this)
        frm_AddNewDeal = nullptr;
}

QObject* Tfrm_AddNewDeal::callerDataSet() const { return CallerDataSet.data(); }

// The property is typed QObject* so it can be set by name; an object that is not a dataset becomes
// null. The QPointer also turns null when the caller's dataset is destroyed, which FormClose
// checks.
void Tfrm_AddNewDeal::setCallerDataSet(QObject* DataSet) { CallerDataSet = qobject_cast<ado::DataSet*>(DataSet); }

void Tfrm_AddNewDeal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// Returning true swallows the key. Otherwise Enter could go on to the dialog, where Qt presses the
// default button. Both the main and the keypad Enter count, and in design mode the key passes
// through unchanged.
bool Tfrm_AddNewDeal::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && !DesignMode) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Watched == ui->cxDBButtonEditCompany) {
                CompanyButtonClick(0);
                return true;
            }
            if (Watched == ui->cxDBButtonEditManager) {
                ManagerButtonClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- show ---

void Tfrm_AddNewDeal::FormShow()
{
    // 1. the designed arrangement, which the configurator can return to;
    // 2. design mode: the window serves the form configurator only
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM20_ADDNEW_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->PanelBottom)) {
        // Returning here means that no list, preset or user layout is loaded for the configurator.
        ApplyDesignMode();
        return;
    }
    // 3. no configurator; the period is today
    ui->cxDateEditStart->setDate(QDate::currentDate());
    ui->cxDateEditFinish->setDate(QDate::currentDate());
    // 4. the deal types
    quietly([this] { FillDealTypes(); });
    // 5. the counterparty
    quietly([this] { OpenCompany(CompanyId); });
    // 6. the responsible user
    quietly([this] { OpenManager(ManagerId > 0 ? ManagerId : CurrentUser()); });
    // 7. the user's layout of this form
    LoadUserFormConfig(20, this);
    // 8. the type chosen beforehand
    ui->cxLookupComboBoxTypeDeal->setCurrentIndex(ui->cxLookupComboBoxTypeDeal->findData(DealTypeId));
}

// The type list is a shared dataset of the data module: it is opened if needed and left open. Each
// entry carries its key as item data, which ChosenTypeId reads back.
void Tfrm_AddNewDeal::FillDealTypes()
{
    ado::Query* types = DataModule1->ADOQuery_LIST_TYPE_DEAL;
    if (!types->active())
        types->open();
    QComboBox* box = ui->cxLookupComboBoxTypeDeal;
    box->clear();
    const int id = types->fieldIndex(QStringLiteral("ID_TYPE_DEAL"));
    const int name = types->fieldIndex(QStringLiteral("TYPE_DEAL"));
    types->forEachRow([&](int row) { box->addItem(types->value(row, name).toString(), types->value(row, id).toInt()); });
    // Qt selects the first entry when an empty box is filled. Clearing that keeps a type nobody
    // chose from being stored; FormShow then selects DealTypeId, and a key not in the list leaves
    // the box unselected.
    box->setCurrentIndex(-1);
}

// The casts give the pointers one common type, which the braced list needs because the widgets are
// of different classes.
void Tfrm_AddNewDeal::ApplyDesignMode()
{
    for (QWidget* w : {static_cast<QWidget*>(ui->PanelCompany), static_cast<QWidget*>(ui->cxLookupComboBoxTypeDeal),
                       static_cast<QWidget*>(ui->cxDateEditStart), static_cast<QWidget*>(ui->PanelManager),
                       static_cast<QWidget*>(ui->cxMemoNote), static_cast<QWidget*>(ui->Button_AddNewDeal),
                       static_cast<QWidget*>(ui->cxCurrencyEditSumma), static_cast<QWidget*>(ui->cxTrackBarChance)})
        w->setEnabled(false);
}

void Tfrm_AddNewDeal::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// Closing first empties the name box and lets the query run again with the new key. A key without
// a row leaves the query open but empty, and so no counterparty shown.
void Tfrm_AddNewDeal::OpenCompany(int Id)
{
    ADOQuery_COMPANY->close();
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(Id);
    ADOQuery_COMPANY->open();
}

// Same cycle for the responsible user. FormShow passes the preset if it is positive, else the
// current user: ManagerId 0 with current user 12 opens 12.
void Tfrm_AddNewDeal::OpenManager(int Id)
{
    ADOQuery_MANAGER->close();
    ADOQuery_MANAGER->paramByName(QStringLiteral("ID_MANAGER")).setValue(Id);
    ADOQuery_MANAGER->open();
}

// --- "Добавить" ---

std::optional<ado::Decimal> Tfrm_AddNewDeal::ReadSum(const QString& Text)
{
    // An empty sum is a valid zero, while text that cannot be parsed returns nothing, so the
    // caller can tell the two apart.
    if (Text.trimmed().isEmpty())
        return ado::Decimal();
    const std::optional<QVariant> value = views::parseValue(Text.trimmed(), views::FieldKind::Number);
    if (!value)
        return std::nullopt;
    return ado::Decimal::fromVariant(*value);
}

// 0 means that no type is selected; the add button refuses it.
int Tfrm_AddNewDeal::ChosenTypeId() const
{
    return ui->cxLookupComboBoxTypeDeal->currentIndex() < 0 ? 0 : ui->cxLookupComboBoxTypeDeal->currentData().toInt();
}

int Tfrm_AddNewDeal::ChosenCompanyId() const
{
    return ChosenCompanyKey(ADOQuery_COMPANY);
}

// Checks run from the counterparty to the type to the period, and the first failure is reported
// and stops the rest. Each refusal leaves the window open with the input intact. The database is
// written only after the checks and the sum have passed.
void Tfrm_AddNewDeal::Button_AddNewDealClick()
{
    // 1.-3. the counterparty and the type
    const int type = ChosenTypeId();
    const int company = ChosenCompanyId();
    if (company == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указан контрагент."));
        return;
    }
    if (type == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не указан вид сделки. Выберите вид сделки из списка."));
        return;
    }
    const QDate start = ui->cxDateEditStart->date();
    const QDate finish = ui->cxDateEditFinish->date();
    // A deal that starts and finishes on the same day is allowed; only a finish before the start
    // is refused.
    if (start > finish) {
        DataModule1->ShowPlainMessage(deals_projects::DealPeriodRefusedText);
        return;
    }
    // 4.-5. the deal
    try {
        const std::optional<ado::Decimal> sum = ReadSum(ui->cxCurrencyEditSumma->text());
        // Thrown rather than shown here so that a bad sum is reported by the same handler as a
        // failed insert: "abc" ends in the message with the AddFailed prefix, and the procedure is
        // not run.
        if (!sum)
            throw std::runtime_error(QStringLiteral("«%1» не является суммой.")
                                         .arg(ui->cxCurrencyEditSumma->text()).toStdString());
        // The key is taken from the open query, so what is stored is the user whose name is
        // displayed. Without a row the value is 0, and the parameter below is then passed as an
        // empty QVariant, not as 0.
        const int manager = ADOQuery_MANAGER->active() && !ADOQuery_MANAGER->isEmpty()
                                ? ADOQuery_MANAGER->fieldByName(QStringLiteral("ID_MANAGER")).asInteger()
                                : 0;
        ado::StoredProc& p = *ADOStoredProc_ADD_LIST_DEAL;
        auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
        set("ID_COMPANY", company);
        set("ID_TYPE_DEAL", type);
        set("ID_STATUS_DEAL", 1);
        set("ID_MANAGER", manager > 0 ? QVariant(manager) : QVariant());
        set("ID_MANAGER_ADD", CurrentUser());
        set("DATE_CREATED", QDateTime::currentDateTime());
        set("DATE_START", QDateTime(start, QTime(0, 0)));
        set("DATE_FINISH", QDateTime(finish, QTime(0, 0)));
        set("CHANCE", ui->cxTrackBarChance->value());
        set("SUMMA", sum->toVariant());
        set("NOTE", ui->cxMemoNote->toPlainText());
        // The return value can be read only after the procedure has run. It becomes the new deal's
        // key, and a positive one is what makes FormClose reload the caller's list.
        p.execProc();
        NewDealId = p.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
    } catch (const std::exception& e) {
        // The dialog stays open after an error so the user can correct the data and try again.
        DataModule1->ShowPlainMessage(AddFailed + ExceptionText(e));
        return;
    }
    // 6.-7. the card, then close
    if (DataModule1->AskYesNo(QStringLiteral("Сделка успешно добавлена. Хотите сразу открыть карточку сделки ?")))
        OpenCardAfterAdd = true;
    // In Qt closing a dialog leads through reject() to done(), so FormClose still gets its turn.
    // The dialog result therefore does not tell whether a deal was added; NewDealId does.
    close();
}

// --- close ---

void Tfrm_AddNewDeal::done(int Result)
{
    // Accepting, rejecting and closing the window all arrive here. When CloseCardForm answers
    // false, QDialog::done is not called and the window stays open.
    if (CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        QDialog::done(Result);
}

// The list is touched only if a deal was added and the caller's dataset still exists and is open;
// a closed one is not opened here.
void Tfrm_AddNewDeal::FormClose()
{
    // the caller's list again, on its last row
    if (NewDealId > 0 && CallerDataSet && CallerDataSet->active())
        quietly([this] {
            // The query has to run again for the new row to appear. Moving to the last row shows
            // the new deal only where the list's order puts it at the end.
            CallerDataSet->close();
            CallerDataSet->open();
            CallerDataSet->last();
        });
    HideFormConfigurator();
}

// --- the counterparty and the responsible user ---

void Tfrm_AddNewDeal::CompanyButtonClick(int Index)
{
    if (Index == 0) {
        PickCompanyInto(ADOQuery_COMPANY);
        return;
    }
    // A result of 0 or less keeps the counterparty chosen before. A new key goes through
    // OpenCompany, whose query events refresh the name box.
    const int id = DataModule1->RunNewCounterpartyDialog(true, false, QString());
    if (id > 0)
        quietly([this, id] { OpenCompany(id); });
}

// Only a positive key reopens the query, so leaving the picker without a choice changes nothing
// here.
void Tfrm_AddNewDeal::ManagerButtonClick()
{
    const int chosen = PickUserFor(ADOQuery_MANAGER);
    if (chosen > 0)
        quietly([this, chosen] { OpenManager(chosen); });
}

// --- chance and note ---

void Tfrm_AddNewDeal::TrackBarChanged() { deals_projects::ShowDealChance(ui->cxTrackBarChance, ui->cxLabelChance); }

// The text is not shortened; the user is only told. A note of exactly the limit passes, and a
// longer one brings the message again at each change.
void Tfrm_AddNewDeal::NoteChanged()
{
    if (ui->cxMemoNote->toPlainText().size() > deals_projects::DealNoteLimit)
        DataModule1->ShowPlainMessage(deals_projects::DealNoteTooLongText);
}
