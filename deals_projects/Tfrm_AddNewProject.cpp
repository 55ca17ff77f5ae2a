// The new project dialog: construction, show, close and the editors. "Добавить" and
// the building of a project from its template are in Tfrm_AddNewProject_Add.cpp.
#include "Tfrm_AddNewProject.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_AddNewProject.h"
#include <QAbstractButton>
#include <exception>

// FormShow points this at the dialog just before it opens the template chooser; the destructor
// clears it.
Tfrm_AddNewProject* frm_AddNewProject = nullptr;

namespace {
// Null without a data module, so the dialog can still be constructed, though its queries then have
// no connection.
ado::Connection* SharedConnection() { return DataModule1 ? DataModule1->ADOConnection1 : nullptr; }

// The query is a child of Owner and is deleted with it. Parameters are named in the SQL, so the
// constructor gives them their types only after this returns.
ado::Query* NewQuery(QObject* Owner, const char* Name, const QString& Sql)
{
    auto* q = new ado::Query(SharedConnection(), Owner);
    q->setObjectName(QLatin1String(Name));
    q->setSql(Sql);
    q->setReadOnly(true);
    return q;
}

ado::StoredProc* NewProc(QObject* Owner, const char* Name, const char* Procedure)
{
    auto* p = new ado::StoredProc(SharedConnection(), Owner);
    p->setObjectName(QLatin1String(Name));
    p->setProcedureName(QLatin1String(Procedure));
    return p;
}


// Counted as QString::size() does, in UTF-16 units: a text of 1000 passes and one of 1001 is
// reported.
constexpr int NoteLimit = 1000;
} // namespace

// Builds the queries and procedures and connects the controls, but opens nothing: the caller's
// presets arrive after construction, and FormShow loads the data from them.
Tfrm_AddNewProject::Tfrm_AddNewProject(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddNewProject>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;

    ADOQuery_COMPANY = NewQuery(this, "ADOQuery_COMPANY",
                                QStringLiteral("SELECT ID_COMPANY, COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    // A NULL in TRASH counts as not deleted. The key as second sort column keeps persons with the
    // same name in a steady order.
    ADOQuery_CONTACT_MAN = NewQuery(this, "ADOQuery_CONTACT_MAN", QStringLiteral(
        "SELECT ID_CONTACT_MAN, CONTACT_MAN_NAME FROM LIST_CONTACT_MAN WHERE ID_COMPANY = :ID_COMPANY "
        "AND isnull(TRASH,0) = 0 ORDER BY CONTACT_MAN_NAME, ID_CONTACT_MAN"));
    ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    // the template and status lists in one fixed order (by key), the chooser's too
    ADOQuery_select_list_tip_progect = NewQuery(this, "ADOQuery_select_list_tip_progect", QStringLiteral(
        "SELECT ID_LIST_SPR_PROJECT, NAME_PROJECT FROM LIST_SPR_PROJECT ORDER BY ID_LIST_SPR_PROJECT"));
    ADOQuery_PRIZNAK = NewQuery(this, "ADOQuery_PRIZNAK", QStringLiteral(
        "SELECT ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT FROM LIST_SPR_PRIZNAK_PROJECT ORDER BY ID_PRIZNAK_PROJECT"));
    ADOQuery_USERS = NewQuery(this, "ADOQuery_USERS",
                              QStringLiteral("SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
    ADOQuery_USERS->paramByName(QStringLiteral("ID_MANAGER")).setDataType(QMetaType::Int);
    // Steps without a number come first, and steps that share a number are ordered by key, so the
    // sequence is the same on each run.
    ADOQuery_SPR_STEPS = NewQuery(this, "ADOQuery_SPR_STEPS", QStringLiteral(
        "SELECT ID_LIST_SPR_STEPS_PROGECT, N_PP, DURATION, BEGIN_TIME, END_TIME, ID_MANAGER FROM LIST_SPR_STEPS_PROGECT "
        "WHERE ID_LIST_SPR_PROJECT = :ID_LIST_SPR_PROJECT ORDER BY N_PP NULLS FIRST, ID_LIST_SPR_STEPS_PROGECT"));
    ADOQuery_SPR_STEPS->paramByName(QStringLiteral("ID_LIST_SPR_PROJECT")).setDataType(QMetaType::Int);
    // Needs both the template key and the step key, so it returns the tasks of a single step and
    // has to be reopened for the next one.
    ADOQuery_SPR_TASKS = NewQuery(this, "ADOQuery_SPR_TASKS", QStringLiteral(
        "SELECT N_PP, DURATION, BEGIN_TIME, END_TIME, TASK_TARGET, ID_VID_CONTACT, ID_LIST_STATUS_CONTACT, ID_MANAGER "
        "FROM LIST_SPR_TASK_PROJECT WHERE ID_LIST_SPR_PROJECT = :ID_LIST_SPR_PROJECT "
        "AND ID_LIST_SPR_STEPS_PROGECT = :ID_LIST_SPR_STEPS_PROGECT "
        "ORDER BY N_PP NULLS FIRST, ID_LIST_SPR_TASK_PROJECT"));
    ADOQuery_SPR_TASKS->paramByName(QStringLiteral("ID_LIST_SPR_PROJECT")).setDataType(QMetaType::Int);
    ADOQuery_SPR_TASKS->paramByName(QStringLiteral("ID_LIST_SPR_STEPS_PROGECT")).setDataType(QMetaType::Int);
    ADOQuery_Check = NewQuery(this, "ADOQuery_Check", QString());
    ADOStoredProc_ADD_PROJECT = NewProc(this, "ADOStoredProc_ADD_PROJECT", "ADD_LIST_PROJECT_COMPANY");
    ADOStoredProc_ADD_STEP = NewProc(this, "ADOStoredProc_ADD_STEP", "ADD_STEP_PROJECT_COMPANY");
    ADOStoredProc_ADD_CONTACT = NewProc(this, "ADOStoredProc_ADD_CONTACT", "ADD_NEW_CONTACT");

    // Hanging the refresh on the query's event means that opening it updates the name and the
    // contact persons, whichever code opens it.
    ADOQuery_COMPANY->AfterOpen = [this](ado::DataSet&) { CompanyOpened(); };
    // The contact persons belong to the counterparty, so they are cleared together with its name.
    ADOQuery_COMPANY->AfterClose = [this](ado::DataSet&) {
        ui->DBEdit1->clear();
        ui->ComboBox_contact->clear();
    };
    // The responsible box follows its query in the same way: a row shows its name, no row shows an
    // empty box.
    ADOQuery_USERS->AfterOpen = [this](ado::DataSet& q) {
        ui->cxButtonEditResponsible->setText(
            q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("MANAGER_NAME")).asString());
    };
    ADOQuery_USERS->AfterClose = [this](ado::DataSet&) { ui->cxButtonEditResponsible->clear(); };

    connect(ui->ToolButtonAdd, &QPushButton::clicked, this, [this] { ToolButtonAddClick(); });
    connect(ui->ButtonCompanySearch, &QToolButton::clicked, this, [this] { DBEdit1PropertiesButtonClick(0); });
    connect(ui->ButtonCompanyNew, &QToolButton::clicked, this, [this] { DBEdit1PropertiesButtonClick(1); });
    connect(ui->cxButtonContactCard, &QPushButton::clicked, this, [this] { ContactCardClick(); });
    connect(ui->cxButtonContactList, &QToolButton::clicked, this, [this] { ContactListClick(); });
    connect(ui->ButtonResponsible, &QToolButton::clicked, this, [this] { ResponsibleClick(); });
    connect(ui->Memo_prim, &QPlainTextEdit::textChanged, this, [this] { NoteChanged(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    // as designed: the check box shows, not ticked
    ui->CheckBox_check_company->setChecked(false);
}

// The ui member is destroyed before QObject deletes the child queries. A query that closes while
// being deleted would otherwise call a handler that uses the freed ui. The handlers must therefore
// be dropped here, while both still exist.
Tfrm_AddNewProject::~Tfrm_AddNewProject()
{
    // the queries outlive the form's controls
    ADOQuery_COMPANY->AfterClose = nullptr;
    ADOQuery_USERS->AfterClose = nullptr;
    if (frm_AddNewProject == this)
        frm_AddNewProject = nullptr;
}

QObject* Tfrm_AddNewProject::callerProjectQuery() const { return CallerProjectQuery.data(); }
// Anything that is not a dataset is stored as null. The QPointer also becomes null if the list is
// destroyed while the dialog is open, so FormClose must test it.
void Tfrm_AddNewProject::setCallerProjectQuery(QObject* Query) { CallerProjectQuery = qobject_cast<ado::DataSet*>(Query); }
QObject* Tfrm_AddNewProject::companyView() const { return CompanyView.data(); }
// Same conversion for the grid view: an object of another class gives null.
void Tfrm_AddNewProject::setCompanyView(QObject* View) { CompanyView = qobject_cast<grid::TableView*>(View); }

// FormShow is not called directly but handed over with the m_shown flag, because Qt can send more
// than one show event to the same window.
void Tfrm_AddNewProject::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

// --- show ---

void Tfrm_AddNewProject::FormShow()
{
    // 1. the designed arrangement, which the configurator can return to
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM7_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->PanelBottom)) {
        // Design mode ends here: no lists, presets, user layout or template chooser.
        ApplyDesignMode();
        return;
    }
    // 2. no configurator; both dates today, the times at 00:00
    const QDate today = QDate::currentDate();
    ui->DateEdit_start->setDate(today);
    ui->DateEdit_end->setDate(today);
    ui->TimeEdit_start->setTime(QTime(0, 0));
    ui->TimeEdit_end->setTime(QTime(0, 0));
    // 3. statuses (none chosen) and templates (the first chosen), each entry with its key
    quietly([this] {
        // Closed first so that the statuses are read afresh from the database.
        ADOQuery_PRIZNAK->close();
        ADOQuery_PRIZNAK->open();
        ui->ComboBox_status->clear();
        const int key = ADOQuery_PRIZNAK->fieldIndex(QStringLiteral("ID_PRIZNAK_PROJECT"));
        const int name = ADOQuery_PRIZNAK->fieldIndex(QStringLiteral("PRIZNAK_PROJECT"));
        ADOQuery_PRIZNAK->forEachRow([&](int row) {
            ui->ComboBox_status->addItem(ADOQuery_PRIZNAK->value(row, name).toString(), ADOQuery_PRIZNAK->value(row, key));
        });
        // Filling an empty box makes Qt select its first entry; this undoes it, so a status is
        // chosen only by the user.
        ui->ComboBox_status->setCurrentIndex(-1);
        // The box now holds both names and keys, so the query is no longer needed.
        ADOQuery_PRIZNAK->close();
    });
    quietly([this] {
        ADOQuery_select_list_tip_progect->close();
        ADOQuery_select_list_tip_progect->open();
        ui->ComboBox_tip_progect->clear();
        ado::Query* q = ADOQuery_select_list_tip_progect;
        const int key = q->fieldIndex(QStringLiteral("ID_LIST_SPR_PROJECT"));
        const int name = q->fieldIndex(QStringLiteral("NAME_PROJECT"));
        q->forEachRow([&](int row) { ui->ComboBox_tip_progect->addItem(q->value(row, name).toString(), q->value(row, key)); });
        // Unlike the status box, this one starts on its first entry, so a template is selected
        // even if the chooser fails to open. An empty list gives -1.
        ui->ComboBox_tip_progect->setCurrentIndex(ui->ComboBox_tip_progect->count() > 0 ? 0 : -1);
    });
    // 4. the counterparty and its contact persons
    quietly([this] { LoadCompany(CompanyId); });
    // 5. the current user as the responsible
    quietly([this] { LoadResponsible(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0); });
    // 6. the user's layout of this form
    LoadUserFormConfig(7, this);
    // 7. the template chooser; without it the first template stays
    frm_AddNewProject = this;
    // The chooser is passed no reference to this dialog; the global pointer set just above is what
    // identifies it, so that assignment has to come first. ShowModal runs after the boxes are
    // filled and holds FormShow until the chooser is closed.
    quietly([] {
        TModalWindow chooser(QStringLiteral("Tfrm_SeTipProcess"), true);
        chooser.ShowModal();
    });
}

void Tfrm_AddNewProject::ApplyDesignMode()
{
    // Works through the layout control, so no list of single editors has to be kept here.
    DisableEditors(dxLayoutControl1);
}

void Tfrm_AddNewProject::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// --- close ---

void Tfrm_AddNewProject::done(int Result)
{
    // Each way of ending the dialog comes through here. QDialog::done runs only if CloseCardForm
    // answers true; otherwise the window stays open.
    if (CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        QDialog::done(Result);
}

// Without a new project only the configurator is hidden. With one, the caller's list is reloaded
// first and the card is opened last, so the card gets a list that has already been read again.
void Tfrm_AddNewProject::FormClose()
{
    // 1. the caller's list shows the new project last
    if (NewProjectId > 0) {
        // The reload has its own quietly block, apart from the one that opens the card, so the two
        // steps are guarded separately.
        quietly([this] {
            ado::DataSet* list = CallerProjectQuery;
            if (list && list->active()) {
                // An open list is always reloaded in place, whatever CallerKind says; the kinds
                // below matter only when there is no list or it is closed.
                list->close();
                list->open();
            } else if (CallerKind == 1 && MainWindowLink) {
                // The main window builds its own list, and list is then pointed at that dataset so
                // that the move to the last row below applies to it.
                MainWindowLink->ShowProjectsForPeriod();
                list = MainWindowLink->ProjectListDataSet();
            } else if (CallerKind == 2 && list) {
                // The caller's list exists but is closed, so opening it is enough to read the new
                // project.
                list->open();
            }
            // Tested again because the branches above may leave list null or closed, for instance
            // when CallerKind is neither 1 nor 2.
            if (list && list->active())
                list->last();
        });
    }
    // 2. the configurator hidden
    HideFormConfigurator();
    // 3. the new project's card
    if (OpenCardAfterAdd && NewProjectId > 0)
        quietly([this] { DataModule1->OpenProjectCard(NewProjectId, CallerProjectQuery, true, nullptr); });
}

// --- the counterparty and its contact persons ---

int Tfrm_AddNewProject::CurrentCompanyId() const
{
    // Takes the key from the query, not from the text box. Callers treat 0 as no counterparty.
    return ChosenCompanyKey(ADOQuery_COMPANY);
}

// One call refreshes everything that depends on the counterparty: close() clears the name and the
// contact persons, and open() runs CompanyOpened, which fills them for the new key. The parameter
// has to be set between the two.
void Tfrm_AddNewProject::LoadCompany(int Id)
{
    ADOQuery_COMPANY->close();
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(Id);
    ADOQuery_COMPANY->open();
}

void Tfrm_AddNewProject::CompanyOpened()
{
    ui->DBEdit1->setText(ADOQuery_COMPANY->isEmpty()
                             ? QString()
                             : ADOQuery_COMPANY->fieldByName(QStringLiteral("COMPANY_NAME")).asString());
    // Clearing the box before the refill also drops the selected person, so RefillContactPersons
    // finds no choice to restore and a new counterparty starts with none.
    ui->ComboBox_contact->clear();
    if (CurrentCompanyId() > 0)
        quietly([this] { RefillContactPersons(); });
}

// Rebuilds the box for the current counterparty and keeps the selected person if still listed.
// With person 7 selected, the entry holding key 7 is selected again wherever it now stands; if 7
// is gone, findData gives -1 and nothing is selected.
void Tfrm_AddNewProject::RefillContactPersons()
{
    // Has to be read before clear(), which discards the item data.
    const QVariant chosen = ui->ComboBox_contact->currentData();
    ui->ComboBox_contact->clear();
    ADOQuery_CONTACT_MAN->close();
    ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
    ADOQuery_CONTACT_MAN->open();
    const int key = ADOQuery_CONTACT_MAN->fieldIndex(QStringLiteral("ID_CONTACT_MAN"));
    const int name = ADOQuery_CONTACT_MAN->fieldIndex(QStringLiteral("CONTACT_MAN_NAME"));
    ADOQuery_CONTACT_MAN->forEachRow([&](int row) {
        ui->ComboBox_contact->addItem(ADOQuery_CONTACT_MAN->value(row, name).toString(),
                                      ADOQuery_CONTACT_MAN->value(row, key));
    });
    ADOQuery_CONTACT_MAN->close();
    // The -1 also undoes Qt's automatic selection of the first entry when nobody had been chosen.
    ui->ComboBox_contact->setCurrentIndex(chosen.isValid() ? ui->ComboBox_contact->findData(chosen) : -1);
}

// A key without a row leaves the query open and empty, and the AfterOpen handler then shows no
// responsible user.
void Tfrm_AddNewProject::LoadResponsible(const QVariant& Id)
{
    ADOQuery_USERS->close();
    ADOQuery_USERS->paramByName(QStringLiteral("ID_MANAGER")).setValue(Id);
    ADOQuery_USERS->open();
}

// Index 0 searches among existing counterparties; any other index creates a new one.
void Tfrm_AddNewProject::DBEdit1PropertiesButtonClick(int Index)
{
    if (Index == 0) {
        PickCompanyInto(ADOQuery_COMPANY);
        return;
    }
    try {
        const int id = DataModule1->RunNewCounterpartyDialog(true, false, QString());
        // A result of 0 or less leaves the present counterparty and contact persons untouched.
        if (id > 0)
            LoadCompany(id);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка добавления контрагента ") + ExceptionText(e));
    }
}

void Tfrm_AddNewProject::ContactCardClick()
{
    // Key 0 is passed when no person is selected. Without a main window link the click does
    // nothing.
    if (MainWindowLink)
        MainWindowLink->OpenContactPersonCard(ui->ComboBox_contact->currentIndex() >= 0
                                                  ? ui->ComboBox_contact->currentData().toInt()
                                                  : 0,
                                              CurrentCompanyId(), false);
}

void Tfrm_AddNewProject::ContactListClick()
{
    const int company = CurrentCompanyId();
    // The list window is filtered by counterparty, so there is nothing to show before one is
    // chosen.
    if (company == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Необходимо предварительно указать контрагента."));
        return;
    }
    try {
        // The window is prepared between construction and ShowModal: its query needs the
        // counterparty key before the user sees the list.
        TModalWindow list(QStringLiteral("Tfrm_ContactMan"), true);
        // the list follows the dialog's counterparty; no "Выбрать"
        list.Component<ado::Query>(QStringLiteral("ADOQuery1"))->paramByName(QStringLiteral("id_company")).setValue(company);
        list.Component<QWidget>(QStringLiteral("Panel1"))->hide();
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        // Leaves before the refill, so the box keeps its entries when the window could not be
        // shown.
        return;
    }
    // Persons may have been added, renamed or removed in the window, so the box is read again; the
    // selection survives by key.
    quietly([this] { RefillContactPersons(); });
}

// The picker is handed ADOQuery_USERS itself and nothing is read back here. The name box changes
// only through that query's AfterOpen and AfterClose handlers.
void Tfrm_AddNewProject::ResponsibleClick()
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("Mode", 2);
        picker.SetObject("CallerDataSet", ADOQuery_USERS);
        // The check box is optional: if the window has no such widget, the cast gives null and the
        // step is skipped.
        if (auto* box = qobject_cast<QWidget*>(picker.Component(QStringLiteral("CheckBox_check_contact"))))
            box->hide();
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Only warns. The text keeps its full length, and the message returns with each change while it is
// over the limit.
void Tfrm_AddNewProject::NoteChanged()
{
    if (ui->Memo_prim->toPlainText().size() > NoteLimit)
        DataModule1->ShowPlainMessage(QStringLiteral(" STOP ! больше чем 1000 знаков .. "));
}
