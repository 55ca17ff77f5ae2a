// The deal card: construction, show, the deal row's open and loaded-or-saved steps with
// the user's edit right, the state buttons, saving and closing. The counterparty's
// contacts and the service commands are in Tfrm_DealCard_Contacts.cpp, the pages of
// tasks, documents, payments and files in Tfrm_DealCard_Tabs.cpp.
#include "Tfrm_DealCard.h"
#include "CardDialogSupport.h"
#include "DealChance.h"
#include "ErrorText.h"
#include "Tfrm_AddNewDeal.h"
#include "ado/Decimal.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "layout/LayoutControl.h"
#include "registry/Registry.h"
#include "ui_Tfrm_DealCard.h"
#include <QApplication>
#include <QDate>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

// The card shown last: FormShow sets it, and the destructor clears it only if it still points to
// the card being destroyed.
Tfrm_DealCard* frm_DealCard = nullptr;

namespace {

// One name serves as query parameter, key field and locate column, so the :ID_DEAL parameters in
// the SQL must keep the column's name.
const QString DealKey = QStringLiteral("ID_DEAL");
const QString FormsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");
constexpr int CommonPage = 0;
constexpr int CustomFieldsPage = 1;

} // namespace

Tfrm_DealCard::Tfrm_DealCard(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_DealCard>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;
    cxTabSheetTasks = ui->cxTabSheetTasks;
    cxTabSheetDocuments = ui->cxTabSheetDocuments;
    cxTabSheetMoney = ui->cxTabSheetMoney;
    cxTabSheetFiles = ui->cxTabSheetFiles;
    cxTabSheetTasksLayout = ui->cxTabSheetTasksLayout;
    cxTabSheetDocumentsLayout = ui->cxTabSheetDocumentsLayout;
    cxTabSheetMoneyLayout = ui->cxTabSheetMoneyLayout;
    cxTabSheetFilesLayout = ui->cxTabSheetFilesLayout;
    ui->LabelReadOnly->hide();
    // The queries come first: the editors' handlers work on ADOQuery_Deal, and
    // BuildCustomFieldsPage binds its grid to ADOQuery_ADD_FIELD.
    BuildDataSets();
    BuildCommonPage();
    BuildContacts();
    BuildCustomFieldsPage();
    BuildTabs();
}

Tfrm_DealCard::~Tfrm_DealCard()
{
    // the datasets outlive the controls they fill
    for (ado::DataSet* ds : std::initializer_list<ado::DataSet*>{ADOQuery_Deal, ADOQuery_TELEPHONES, ADOQuery_EMAIL,
                                                                ADOQuery_CONTACT_MAN}) {
        // The deal's handlers capture this and use ui, which is destroyed before the QDialog base;
        // one that ran after that would reach freed widgets. The deal's BeforePost can stay, since
        // its lambda captures nothing.
        ds->AfterOpen = nullptr;
        ds->AfterScroll = nullptr;
        ds->AfterPost = nullptr;
        ds->AfterEdit = nullptr;
        ds->AfterCancel = nullptr;
    }
    // a new deal for the same counterparty once the card is gone
    if (NewDealOnClose && MainWindowLink) {
        // The values are copied and the global is released before the call, so code reached
        // through AddDealWithType does not find this half-destroyed card in frm_DealCard.
        const int company = m_companyOnClose;
        ado::DataSet* caller = CallerDataSet.data();
        if (frm_DealCard == this)
            frm_DealCard = nullptr;
        // A destructor is noexcept by default, so an exception that left it would end the program;
        // it is shown as a message instead.
        try {
            MainWindowLink->AddDealWithType(caller, company);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    }
    if (frm_DealCard == this)
        frm_DealCard = nullptr;
}

QObject* Tfrm_DealCard::callerDataSet() const { return CallerDataSet.data(); }
void Tfrm_DealCard::setCallerDataSet(QObject* DataSet) { CallerDataSet = qobject_cast<ado::DataSet*>(DataSet); }

int Tfrm_DealCard::CurrentUserId() const { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

int Tfrm_DealCard::CompanyId() const
{
    if (!ADOQuery_Deal->active() || ADOQuery_Deal->isEmpty())
        return 0;
    return ADOQuery_Deal->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
}

// False without a row. The check can throw; ADOQuery_DealAfterScroll catches that and treats it as
// a missing right.
bool Tfrm_DealCard::CanEditDeal() const
{
    if (!ADOQuery_Deal->active() || ADOQuery_Deal->isEmpty() || !DataModule1)
        return false;
    return DataModule1->CanEditRecord(20, CurrentUserId(), frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                      CompanyId(), ADOQuery_Deal->fieldByName(DealKey).asInteger());
}

// The save button doubles as the modified flag: AfterEdit enables it, AfterCancel and a successful
// save disable it. Enabling it anywhere else would make the card count as changed.
bool Tfrm_DealCard::DealModified() const { return ui->ToolButtonSave->isEnabled(); }

// --- datasets ---

void Tfrm_DealCard::BuildDataSets()
{
    // MANAGERS is joined three times under separate aliases because the deal refers to three users
    // through different columns. The joins are LEFT so that a deal with an empty or dangling link
    // still returns its row.
    ADOQuery_Deal = NewCardQuery(this, "ADOQuery_Deal", QStringLiteral(
        "SELECT LIST_DEAL.*, COMPANY.COMPANY_NAME, MANAGERS.MANAGER_NAME, MANAGERS_ADD.MANAGER_NAME AS MANAGER_NAME_ADD,\n"
        " LIST_STATUS_DEAL.STATUS_DEAL, LIST_TYPE_DEAL.TYPE_DEAL, MANAGERS_MARKER.COLOR_SCHLURER_MARKER\n"
        "FROM LIST_DEAL\n"
        " LEFT JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_DEAL.ID_COMPANY)\n"
        " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_DEAL.ID_MANAGER)\n"
        " LEFT JOIN MANAGERS MANAGERS_ADD ON (MANAGERS_ADD.ID_MANAGER = LIST_DEAL.ID_MANAGER_ADD)\n"
        " LEFT JOIN LIST_STATUS_DEAL ON (LIST_STATUS_DEAL.ID_STATUS_DEAL = LIST_DEAL.ID_STATUS_DEAL)\n"
        " LEFT JOIN LIST_TYPE_DEAL ON (LIST_TYPE_DEAL.ID_TYPE_DEAL = LIST_DEAL.ID_TYPE_DEAL)\n"
        " LEFT JOIN MANAGERS MANAGERS_MARKER ON (MANAGERS_MARKER.ID_MANAGER = LIST_DEAL.ID_MANAGER_MARKER)\n"
        "WHERE LIST_DEAL.ID_DEAL = :ID_DEAL"));
    ADOQuery_Deal->paramByName(DealKey).setDataType(QMetaType::Int);
    // The select joins several tables, so the table and key that a post writes to have to be named
    // explicitly.
    ADOQuery_Deal->setUpdateTable(QStringLiteral("LIST_DEAL"));
    ADOQuery_Deal->setKeyFields({DealKey});
    DataSource_Deal = new ado::DataSource(ADOQuery_Deal, this);
    DataSource_Deal->setObjectName(QStringLiteral("DataSource_Deal"));
    ADOQuery_Deal->AfterOpen = [this](ado::DataSet&) { ADOQuery_DealAfterOpen(); };
    ADOQuery_Deal->AfterScroll = [this](ado::DataSet&) { ADOQuery_DealAfterScroll(); };
    // Editors and state buttons both go through edit(), so the save button is enabled here in one
    // place.
    ADOQuery_Deal->AfterEdit = [this](ado::DataSet&) { ui->ToolButtonSave->setEnabled(true); };
    ADOQuery_Deal->AfterCancel = [this](ado::DataSet&) {
        ui->ToolButtonSave->setEnabled(false);
        // The row is back at its stored values while the editors still show the typed ones, so
        // they are filled again.
        ShowDealRow();
    };
    // the main window's deal check: leaving state 1 stamps the finish date
    ADOQuery_Deal->BeforePost = [](ado::DataSet& deal) {
        if (MainWindowLink)
            MainWindowLink->ADOQuery_DealBeforePost(deal);
    };

    ADOQuery_COMPANY = NewCardQuery(this, "ADOQuery_COMPANY",
                                QStringLiteral("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    DataSource_COMPANY = new ado::DataSource(ADOQuery_COMPANY, this);
    DataSource_COMPANY->setObjectName(QStringLiteral("DataSource_COMPANY"));
    // Both user queries share this text but are separate objects, so the responsible user and the
    // creator can be open together. isnull keeps F_NAME from turning null for a user without a
    // group; such a user shows as the name followed by a comma and a blank.
    const QString user = QStringLiteral(
        "SELECT MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, GROUPS.DISCRIPT_GROUP1, GROUPS.DISCRIPT_GROUP2,\n"
        " MANAGERS.SIP_LOGIN, MANAGERS.MANAGER_NAME || ', ' || isnull(GROUPS.DISCRIPT_GROUP1, '') AS F_NAME\n"
        "FROM MANAGERS LEFT JOIN GROUPS ON (GROUPS.ID_GROUP = MANAGERS.ID_GROUP)\n"
        "WHERE MANAGERS.ID_MANAGER = :ID_MANAGER");
    ADOQuery_MANAGER = NewCardQuery(this, "ADOQuery_MANAGER", user);
    ADOQuery_MANAGER->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    ADOQuery_MANAGER_ADD = NewCardQuery(this, "ADOQuery_MANAGER_ADD", user);
    ADOQuery_MANAGER_ADD->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);

    // the deal's custom fields: the row itself, editable by the right
    ADOQuery_ADD_FIELD = NewCardQuery(this, "ADOQuery_ADD_FIELD",
                                  QStringLiteral("SELECT * FROM LIST_DEAL WHERE ID_DEAL = :ID_DEAL"));
    ADOQuery_ADD_FIELD->paramByName(DealKey).setDataType(QMetaType::Int);
    ADOQuery_ADD_FIELD->setUpdateTable(QStringLiteral("LIST_DEAL"));
    ADOQuery_ADD_FIELD->setKeyFields({DealKey});
    // The extra fields are posted by their own query and bypass ToolButtonSaveClick, so the flag
    // that makes FormClose reload the caller's list is set here too.
    ADOQuery_ADD_FIELD->AfterPost = [this](ado::DataSet&) { RecordChanged = true; };
}

// --- show ---

void Tfrm_DealCard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

void Tfrm_DealCard::FormShow()
{
    frm_DealCard = this;
    // 1. the first page; the designed arrangement kept for the configurator
    ShowPage(CommonPage);
    const bool design = BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM20_DEFAULT_LAYOUT"),
                                          ui->GroupBoxConig, nullptr);
    if (design) {
        // 2. design mode: the layout only, no data
        ApplyDesignMode();
        Q_EMIT TabsDesignMode();
        return;
    }
    // 3. the deal row (its open and loaded steps run now)
    try {
        ADOQuery_Deal->paramByName(DealKey).setValue(DealId);
        // Opened read only at first, because the right can be asked only once the row has supplied
        // its company and key. ADOQuery_DealAfterScroll reopens it for writing when the right
        // allows.
        OpenDealRow(true);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия сделки: ") + ExceptionText(e));
    }
    // 4. the counterparty's web address, phones, persons and e-mails
    OpenContacts();
    // 5, 6, 7 (the grids), 8 (their layouts), 11: the pages
    Q_EMIT TabsShow();
    // 7. the deal's custom fields as rows of "ДОПОЛНИТЕЛЬНО"
    if (!DataModule1->AddCustomFieldCardRows(20, cxGridDBCardView_ADD_FIELD))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ: ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    // 8. the window's size as the user left it
    quietly([this] {
        reg::Registry r(reg::Root::CurrentUser);
        // Both values must exist; with only one of them the designed size stays.
        if (r.openKey(FormsRegistryKey, false) && r.valueExists(QStringLiteral("deal_width"))
            && r.valueExists(QStringLiteral("deal_height")))
            resize(r.readInteger(QStringLiteral("deal_width")), r.readInteger(QStringLiteral("deal_height")));
    });
    // 9. the user's layout of card form 14, the deal's custom fields offered in it
    try {
        if (DataModule1->UserHasDefaultFormConfig(CurrentUserId())) {
            // The field items are added before the configuration is loaded, so they are already in
            // the layout when it is applied.
            DataModule1->AddCustomFieldItems(dxLayoutControl1, true, 20, DataModule1->ADOQuery_select_add_fields,
                                             DataSource_Deal, ADOQuery_Deal, QStringLiteral("Поля сделки"));
            DataModule1->LoadDefaultFormConfig(14, this);
        }
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке загрузки дефолтной конфигурации!"));
    }
    // 10. the pages of modules hidden for the user are disabled (never enabled here)
    const int hidden = DataModule1->HiddenModulesMask;
    // The mask is tested bit by bit: a value of 10 (2 + 8) disables tasks and documents and leaves
    // payments alone.
    if (hidden & 2)
        ui->ToolButton_cxTabSheetTasks->setEnabled(false);
    if (hidden & 8)
        ui->ToolButton_cxTabSheetDocuments->setEnabled(false);
    if (hidden & 16)
        ui->ToolButton_cxTabSheetMoney->setEnabled(false);
}

void Tfrm_DealCard::ApplyDesignMode()
{
    for (int i = 0; i < ui->cxPageControl1->count(); ++i)
        if (i != CommonPage)
            ui->cxPageControl1->widget(i)->setEnabled(false);
    for (QAbstractButton* b : PageButtons())
        if (b != ui->ToolButton_cxTabSheetCommon)
            b->setEnabled(false);
    DisableEditors(dxLayoutControl1);
    for (QAbstractButton* b : StateButtons()) {
        b->setEnabled(false);
        b->setChecked(false);
    }
    ui->cxGridPhones->setEnabled(false);
    ui->cxGridEmail->setEnabled(false);
    ui->ToolButtonSave->setEnabled(false);
    ui->dxBarSubItemControl->setEnabled(false);
}

void Tfrm_DealCard::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// The position in this list is the page index that ShowPage receives, so the order must match the
// pages of cxPageControl1 and the two page constants.
QList<QAbstractButton*> Tfrm_DealCard::PageButtons() const
{
    return {ui->ToolButton_cxTabSheetCommon,    ui->ToolButton_cxTabSheetCustomFields, ui->ToolButton_cxTabSheetTasks,
            ui->ToolButton_cxTabSheetDocuments, ui->ToolButton_cxTabSheetMoney,        ui->ToolButton_cxTabSheetFiles};
}

// The position plus one is the value stored in ID_STATUS_DEAL: open 1, paid 2, refused 3.
// ShowDealStateButton reads the same mapping back, so a reordering here would store wrong states.
QList<QAbstractButton*> Tfrm_DealCard::StateButtons() const
{
    return {ui->cxButtonOpenState, ui->cxButtonPaidState, ui->cxButtonRefusedState};
}

void Tfrm_DealCard::ShowPage(int Index)
{
    ui->cxPageControl1->setCurrentIndex(Index);
    const QList<QAbstractButton*> buttons = PageButtons();
    // The buttons are set from the index, not left to the click, so they also follow a page opened
    // from code, as FormShow does.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == Index);
    QWidget* page = ui->cxPageControl1->currentWidget();
    // The extra fields are read when their page is opened; design mode skips this because no deal
    // is loaded then.
    if (Index == CustomFieldsPage && !DesignMode)
        CustomFieldsTabShow();
    Q_EMIT PageShown(page);
}

// --- the deal row ---

void Tfrm_DealCard::OpenDealRow(bool ReadOnly)
{
    // The lock is changed while the query is closed. The open then runs the AfterOpen and
    // AfterScroll steps before this method returns, so a call made from AfterScroll nests them.
    ADOQuery_Deal->close();
    ADOQuery_Deal->setReadOnly(ReadOnly);
    ADOQuery_Deal->open();
}

void Tfrm_DealCard::ADOQuery_DealAfterOpen()
{
    // 1. the row's state pressed
    ShowDealStateButton();
    // When no row is found, DealId keeps the requested value and DealOpened is not emitted.
    if (ADOQuery_Deal->isEmpty())
        return;
    // 2. the key as read
    DealId = ADOQuery_Deal->fieldByName(DealKey).asInteger();
    // 3. the counterparty, the creator and the responsible user
    quietly([this] {
        // The query is closed before its parameter changes, so that the open fetches the current
        // company. An error costs only the name, not the rest of the card.
        ADOQuery_COMPANY->close();
        ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId());
        ADOQuery_COMPANY->open();
    });
    // The two rows differ in the deal's field, not in the parameter: the value of ID_MANAGER_ADD
    // also goes into :ID_MANAGER, but of the second query. The names are copied into q and f
    // because lambdas could not capture structured bindings directly before C++20.
    for (auto [query, field] : {std::pair{ADOQuery_MANAGER, "ID_MANAGER"}, std::pair{ADOQuery_MANAGER_ADD, "ID_MANAGER_ADD"}})
        quietly([this, q = query, f = field] {
            q->close();
            q->paramByName(QStringLiteral("ID_MANAGER")).setValue(ADOQuery_Deal->fieldByName(QLatin1String(f)).value());
            q->open();
        });
    // 4, 5. the attachments take the row's lock; documents and payments rebuilt
    Q_EMIT DealOpened();
}

void Tfrm_DealCard::ADOQuery_DealAfterScroll()
{
    // Without a row the editors are emptied and the rest is skipped, so the caption, the lock and
    // m_canEdit keep their last values.
    if (!ADOQuery_Deal->active() || ADOQuery_Deal->isEmpty()) {
        ShowDealRow();
        return;
    }
    // 1. the caption
    setWindowTitle(QStringLiteral("Сделка ID: ") + QString::number(ADOQuery_Deal->fieldByName(DealKey).asInteger()));
    // 2. the right decides the row's lock; a different lock reopens the row
    bool edit = false;
    // An error leaves edit false, so a check that fails locks the card instead of opening it to
    // changes.
    try {
        edit = CanEditDeal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Kept for CustomFieldsTabShow, which opens the extra fields' row later and needs the same
    // lock.
    m_canEdit = edit;
    // Equal values mean the lock is the wrong way round. For a user with the right, the first open
    // has readOnly true and edit true, so the row is reopened with ReadOnly false; the nested run
    // compares false with true and goes on. The outer run then returns, because the nested one has
    // already done the steps below.
    if (ADOQuery_Deal->readOnly() == edit) {
        try {
            OpenDealRow(!edit);   // the open steps and these steps run again
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия сделки: ") + ExceptionText(e));
        }
        return;
    }
    // 3. "[Read only] "; a reader's editors only show the row
    ui->LabelReadOnly->setVisible(!edit);
    for (QAbstractSpinBox* date : {static_cast<QAbstractSpinBox*>(ui->cxDBDateEditStart),
                                   static_cast<QAbstractSpinBox*>(ui->cxDBDateEditFinish)})
        date->setReadOnly(!edit);
    ui->cxDBCurrencyEditSumma->setReadOnly(!edit);
    ui->cxDBMemoNote->setReadOnly(!edit);
    // A slider has no read-only mode like the text and date editors, so a reader's bar is
    // disabled.
    ui->cxDBTrackBarChance->setEnabled(edit);
    // 4. the extra fields and the pages' commands by the right
    cxGridDBCardView_ADD_FIELD->setEditing(edit);
    ADOQuery_ADD_FIELD->setReadOnly(!edit);
    Q_EMIT DealLoadedOrSaved(edit);
    // 5. the row's state pressed; the editors show the row
    ShowDealStateButton();
    ShowDealRow();
}

void Tfrm_DealCard::ShowDealStateButton()
{
    if (!ADOQuery_Deal->active() || ADOQuery_Deal->isEmpty())
        return;
    const ado::Field state = ADOQuery_Deal->fieldByName(QStringLiteral("ID_STATUS_DEAL"));
    const int value = state.asInteger();
    QAbstractButton* pressed = nullptr;
    // A deal without a state counts as open, so null and 0 press the same button as 1.
    if (state.isNull() || value == 0 || value == 1)
        pressed = ui->cxButtonOpenState;
    else if (value == 2)
        pressed = ui->cxButtonPaidState;
    else if (value == 3)
        pressed = ui->cxButtonRefusedState;
    // any other value leaves the pressed button as it is
    if (pressed)
        pressed->setChecked(true);
}

void Tfrm_DealCard::StateButtonClick(int State)
{
    if (DesignMode || !ADOQuery_Deal->active() || ADOQuery_Deal->isEmpty())
        return;
    // 1. read only: the stored state snaps back
    if (!ui->LabelReadOnly->isHidden() || ADOQuery_Deal->readOnly()) {
        // The click has already pressed another button, which would otherwise go on showing a
        // state the row does not have.
        ShowDealStateButton();
        return;
    }
    // 2. the same state: nothing
    if (ADOQuery_Deal->fieldByName(QStringLiteral("ID_STATUS_DEAL")).asInteger() == State
        && !ADOQuery_Deal->fieldByName(QStringLiteral("ID_STATUS_DEAL")).isNull())
        return;
    // 3. the row in edit with the new state; nothing is written before "Сохранить"
    try {
        // When a change is already pending, the new state joins it, and one save or cancel covers
        // both.
        if (!IsDataSetModified(ADOQuery_Deal))
            ADOQuery_Deal->edit();
        ADOQuery_Deal->fieldByName(QStringLiteral("ID_STATUS_DEAL")).setValue(State);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        // The pressed button has moved although the write failed, so it is set back to the row's
        // state.
        ShowDealStateButton();
    }
}

// --- saving ---

bool Tfrm_DealCard::ToolButtonSaveClick()
{
    ado::Query* d = ADOQuery_Deal;
    // False is returned only for a failed save, which makes FormCloseQuery keep the card open. A
    // missing or locked row has nothing to write and counts as success.
    if (!d->active() || d->isEmpty() || d->readOnly())
        return true;
    try {
        if (!IsDataSetModified(d))
            d->edit();
        // a period that ends before it starts is not stored
        const ado::Field start = d->fieldByName(QStringLiteral("DATE_START"));
        const ado::Field finish = d->fieldByName(QStringLiteral("DATE_FINISH"));
        // Only the days are compared, and only when both are set: a start at 18:00 and a finish at
        // 09:00 of the same day pass, a finish one day earlier is refused. The refusal is thrown
        // so that it shares the handler of a failed post.
        if (!start.isNull() && !finish.isNull() && start.asDateTime().date() > finish.asDateTime().date())
            throw std::runtime_error(deals_projects::DealPeriodRefusedText.toStdString());
        // a sum typed that is no number is not stored
        if (m_sumInvalid)
            throw std::runtime_error(QStringLiteral("«%1» не является суммой.")
                                         .arg(ui->cxDBCurrencyEditSumma->text()).toStdString());
        d->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        // The input is still unsaved, so the button stays enabled for another attempt and for the
        // question in FormCloseQuery, which tests it.
        ui->ToolButtonSave->setEnabled(true);
        return false;
    }
    RecordChanged = true;
    ui->ToolButtonSave->setEnabled(false);
    // Run directly so that the saved row is checked against the right again and the editors show
    // what it now holds. If the right has been lost, the row is reopened read only.
    ADOQuery_DealAfterScroll();
    return true;
}

// --- the editors of "ОБЩЕЕ" ---

void Tfrm_DealCard::BuildCommonPage()
{
    // the page buttons in the toolbar (the pages have no tabs)
    const QList<QAbstractButton*> buttons = PageButtons();
    for (int i = 0; i < buttons.size(); ++i)
        connect(buttons[i], &QAbstractButton::clicked, this, [this, i] { ShowPage(i); });
    const QList<QAbstractButton*> states = StateButtons();
    for (int i = 0; i < states.size(); ++i)
        connect(states[i], &QAbstractButton::clicked, this, [this, i] {
            // the buttons are exclusive; the row's state decides which stays pressed
            for (QAbstractButton* b : StateButtons())
                b->setChecked(b == StateButtons().at(i));
            StateButtonClick(i + 1);
        });
    connect(ui->ToolButtonSave, &QPushButton::clicked, this, [this] { ToolButtonSaveClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });

    // edits of the row: each puts it in edit and writes its field
    auto write = [this](const char* field, const QVariant& value) {
        // ShowDealRow sets the editors in code, which raises the same change signals as the user
        // does. Without the m_filling test, merely showing a deal would put it in edit and enable
        // the save button.
        if (m_filling || DesignMode || !ADOQuery_Deal->active() || ADOQuery_Deal->isEmpty() || ADOQuery_Deal->readOnly())
            return;
        try {
            if (!IsDataSetModified(ADOQuery_Deal))
                ADOQuery_Deal->edit();
            ADOQuery_Deal->fieldByName(QLatin1String(field)).setValue(value);
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    };
    connect(ui->cxDBDateEditStart, &QDateEdit::dateChanged, this,
            [write](const QDate& d) { write("DATE_START", QDateTime(d, QTime(0, 0))); });
    connect(ui->cxDBDateEditFinish, &QDateEdit::dateChanged, this,
            [write](const QDate& d) { write("DATE_FINISH", QDateTime(d, QTime(0, 0))); });
    // the sum as the new deal dialog reads it: a point or a comma, blanks between groups
    connect(ui->cxDBCurrencyEditSumma, &QLineEdit::textEdited, this, [this, write](const QString& text) {
        // textEdited is raised by typing, not by the setText in ShowDealRow, so this handler sees
        // user input only.
        const std::optional<ado::Decimal> sum = Tfrm_AddNewDeal::ReadSum(text);
        // For unreadable text the last branch writes the field's own value back: the sum does not
        // change, but the row goes into edit and the save button becomes available.
        // ToolButtonSaveClick then finds this flag and names the bad text, where the entry would
        // otherwise be dropped silently.
        m_sumInvalid = !sum;
        if (text.trimmed().isEmpty())
            write("SUMMA", QVariant());
        else if (sum)
            write("SUMMA", sum->toVariant());
        else
            write("SUMMA", ADOQuery_Deal->fieldByName(QStringLiteral("SUMMA")).value());
    });
    connect(ui->cxDBTrackBarChance, &QSlider::valueChanged, this, [this, write](int value) {
        // Refreshed outside write, so the label follows the bar even while m_filling or a locked
        // row holds the write back.
        ChanceChanged();
        write("CHANCE", value);
    });
    connect(ui->cxDBMemoNote, &QPlainTextEdit::textChanged, this, [this, write] {
        // write has this test too, but without it here a stored note over the limit would raise
        // the length message each time the card shows it.
        if (m_filling)
            return;
        write("NOTE", ui->cxDBMemoNote->toPlainText());
        NoteChanged();
    });
    // The bar already has its designed position and has raised no signal since the handler was
    // connected, so the label is set once by hand.
    ChanceChanged();
}

void Tfrm_DealCard::ChanceChanged() { deals_projects::ShowDealChance(ui->cxDBTrackBarChance, ui->cxLabelChance); }

void Tfrm_DealCard::NoteChanged()
{
    // A notice only: the text has already gone to the field and is not cut here. A note of exactly
    // the limit passes. size() counts UTF-16 units, so a character outside the basic plane counts
    // as two.
    if (ui->cxDBMemoNote->toPlainText().size() > deals_projects::DealNoteLimit)
        DataModule1->ShowPlainMessage(deals_projects::DealNoteTooLongText);
}

// the editors show the deal row and its details; nothing is put into edit
void Tfrm_DealCard::ShowDealRow()
{
    // Stays set until the last line of the method. A return added in between would leave it on,
    // and write would then ignore the user's edits.
    m_filling = true;
    const bool row = ADOQuery_Deal->active() && !ADOQuery_Deal->isEmpty();
    // A detail query whose open failed quietly in ADOQuery_DealAfterOpen is inactive here and
    // gives an empty text instead of an exception.
    auto text = [](ado::Query* q, const char* field) {
        return q->active() && !q->isEmpty() ? q->fieldByName(QLatin1String(field)).asString() : QString();
    };
    if (m_companyEditor)
        m_companyEditor->setText(text(ADOQuery_COMPANY, "COMPANY_NAME"));
    ui->cxDBTextEditTypeDeal->setText(row ? ADOQuery_Deal->fieldByName(QStringLiteral("TYPE_DEAL")).asString() : QString());
    auto date = [&](QDateEdit* e, const char* field) {
        const QDateTime v = row ? ADOQuery_Deal->fieldByName(QLatin1String(field)).asDateTime() : QDateTime();
        // A QDateEdit cannot be empty, so its minimum date represents a missing one; m_filling
        // keeps that date from being written to the row.
        e->setDate(v.isValid() ? v.date() : e->minimumDate());
    };
    date(ui->cxDBDateEditStart, "DATE_START");
    date(ui->cxDBDateEditFinish, "DATE_FINISH");
    if (m_responsibleEditor)
        m_responsibleEditor->setText(text(ADOQuery_MANAGER, "F_NAME"));
    if (m_creatorEditor)
        m_creatorEditor->setText(text(ADOQuery_MANAGER_ADD, "F_NAME"));
    ui->cxDBCurrencyEditSumma->setText(row ? DealSumText() : QString());
    // a stored chance outside the bar's range is shown at its nearest end
    const int chance = row ? ADOQuery_Deal->fieldByName(QStringLiteral("CHANCE")).asInteger() : 0;
    // Only the display is limited: the stored value stays as it is until the user moves the bar.
    ui->cxDBTrackBarChance->setValue(std::clamp(chance, ui->cxDBTrackBarChance->minimum(),
                                                ui->cxDBTrackBarChance->maximum()));
    // setValue raises valueChanged only when the position differs, so the label is refreshed
    // explicitly for an equal one.
    ChanceChanged();
    const QString note = row ? ADOQuery_Deal->fieldByName(QStringLiteral("NOTE")).asString() : QString();
    // setPlainText resets the cursor and the undo history even for equal text, which would disturb
    // a user who saves while writing the note.
    if (ui->cxDBMemoNote->toPlainText() != note)
        ui->cxDBMemoNote->setPlainText(note);
    // The sum editor shows the stored value again, so an earlier unreadable entry must no longer
    // block a save.
    m_sumInvalid = false;
    m_filling = false;
}

QString Tfrm_DealCard::DealSumText() const
{
    const ado::Field sum = ADOQuery_Deal->fieldByName(QStringLiteral("SUMMA"));
    // An unset sum shows as empty text and so stays distinct from a stored zero.
    if (sum.isNull())
        return QString();
    return sum.asDecimal().toString(2);
}

// --- "ДОПОЛНИТЕЛЬНО" ---

void Tfrm_DealCard::BuildCustomFieldsPage()
{
    auto* g = new grid::Grid(ui->cxTabSheetCustomFields);
    g->setObjectName(QStringLiteral("cxGridAddField"));
    ui->cxTabSheetCustomFieldsLayout->addWidget(g);
    cxGridDBCardView_ADD_FIELD = g->addView<grid::CardView>(QStringLiteral("cxGridDBCardView_ADD_FIELD"));
    cxGridDBCardView_ADD_FIELD->setDataSource(new ado::DataSource(ADOQuery_ADD_FIELD, this));
    LabelCustomFieldsEmpty = new QLabel(QStringLiteral("<Нет дополнительных полей>"), ui->cxTabSheetCustomFields);
    LabelCustomFieldsEmpty->setObjectName(QStringLiteral("LabelCustomFieldsEmpty"));
    LabelCustomFieldsEmpty->setAlignment(Qt::AlignCenter);
    // Placed above the grid; CustomFieldsTabShow decides on each visit whether it is visible.
    ui->cxTabSheetCustomFieldsLayout->insertWidget(0, LabelCustomFieldsEmpty);
    // Enter in a row's editor hands the value to the row, which is then stored
    RunOnCardViewEnter(cxGridDBCardView_ADD_FIELD, this, [this] { CustomFieldsPost(); });
}


void Tfrm_DealCard::CustomFieldsTabShow()
{
    // These rows are the fields that FormShow added to the view, not records, so they can be
    // counted before the query is opened.
    LabelCustomFieldsEmpty->setVisible(cxGridDBCardView_ADD_FIELD->rows().isEmpty());
    // Reopening would discard a pending edit when the user merely leaves the page and comes back.
    if (IsDataSetModified(ADOQuery_ADD_FIELD))
        return;
    try {
        // Read again on each visit, because the deal query writes to the same LIST_DEAL row and
        // may have changed it meanwhile.
        ADOQuery_ADD_FIELD->close();
        ADOQuery_ADD_FIELD->setReadOnly(!m_canEdit);
        ADOQuery_ADD_FIELD->paramByName(DealKey).setValue(DealId);
        ADOQuery_ADD_FIELD->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_DealCard::CustomFieldsPost()
{
    try {
        // The user is still at the editor and can correct the value, so an error is shown here,
        // while FormCloseQuery ignores it for the same post.
        PostIfModified(ADOQuery_ADD_FIELD);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// --- closing ---

void Tfrm_DealCard::done(int Result)
{
    // accept() and reject() both end in done(), and closing the window calls reject(), so the
    // closing question is asked in one place. Returning without the base call keeps the dialog
    // open.
    if (!m_closed && !FormCloseQuery())
        return;
    if (!m_closed) {
        // Set before FormClose, so a done() called from within it neither asks again nor repeats
        // the closing steps.
        m_closed = true;
        FormClose();
    }
    QDialog::done(Result);
}

bool Tfrm_DealCard::FormCloseQuery()
{
    // 1. design mode: only the configuration question
    if (DesignMode)
        return ConfirmCardFormClose(*this, ui->ConfigButton);
    // 2. the pages' pending rows
    bool keepOpen = false;
    // The answer comes back through a pointer to a local variable, so connected slots have to run
    // directly inside the emit; a queued one would write to it after this method had returned.
    Q_EMIT TabsCloseQuery(&keepOpen);
    if (keepOpen)
        return false;
    // 3. the extra fields' pending row (errors ignored)
    quietly([this] { PostIfModified(ADOQuery_ADD_FIELD); });
    // 4. the deal's own changes
    if (ui->ToolButtonSave->isEnabled() && IsDataSetModified(ADOQuery_Deal)) {
        // The pages' rows and the extra fields have been dealt with by now, so answering No
        // discards only the changes of the deal row itself.
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?"))) {
            // a failed save keeps the card open with the row in edit
            if (!ToolButtonSaveClick())
                return false;
        } else {
            // AfterCancel also disables the save button and refills the editors.
            quietly([this] { ADOQuery_Deal->cancel(); });
        }
    }
    return true;
}

void Tfrm_DealCard::FormClose()
{
    // No deal was loaded in design mode, so neither the caller's list nor the stored card size is
    // touched.
    if (DesignMode) {
        HideFormConfigurator();
        return;
    }
    // Read while the deal query is still open; the destructor passes it to AddDealWithType when
    // NewDealOnClose is set.
    m_companyOnClose = CompanyId();
    // 1. the caller's list again, on this deal
    if (RecordChanged && CallerDataSet && CallerDataSet->active())
        quietly([this] {
            // Closing loses the list's current row, so after the reload it is put back on the deal
            // by key. If the reopen fails, the locate is skipped and the card still closes.
            CallerDataSet->close();
            CallerDataSet->open();
            CallerDataSet->locate(DealKey, DealId);
        });
    // 2. the pages' grid layouts and the card's size
    quietly([this] { Q_EMIT TabsClose(); });
    // Kept in a separate quiet step, so an error while the pages store their layouts does not
    // prevent the size from being stored.
    quietly([this] {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(FormsRegistryKey, true)) {
            r.writeInteger(QStringLiteral("deal_width"), width());
            r.writeInteger(QStringLiteral("deal_height"), height());
        }
    });
    // 3. the configurator out of sight
    HideFormConfigurator();
}
