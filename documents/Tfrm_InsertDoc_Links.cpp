// The document card's links to other records: the counterparty with its requisites,
// bases and contact persons, the own requisites and bases, the responsible user, the
// project, the base document, and the post button of the custom fields' page. Each
// button opens its window through the window's hook and then reads again what the
// card shows.
#include "CardDialogSupport.h"
#include "DocumentLinesTable.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_InsertDoc.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Ties the card's editors and buttons to the windows that pick or edit linked records. BuildLinks
// creates the buttons and hangs AfterOpen hooks on the queries: opening the counterparty refills
// its requisites, opening the project sets ProjectId, opening the base document also opens that
// document's own base. Most click handlers note the current key or text, show a modal window, then
// refill the combos and return to what was noted. Picks that alter the document also enable
// saving. BuildLinks has to run before any of these handlers or hooks can work.
const QString Tfrm_InsertDoc::ProjectLinesQuestion = QStringLiteral(
    "Вы хотите заменить список товаров и услуг документа,  списком  товаров и услуг из проeкта ?");

namespace {

const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");
// Differs from OpenFailed by a second trailing space and serves OwnRequisitesListClick alone, so
// merging the two would change that message.
const QString OwnListOpenFailed = QStringLiteral("Ошибка вызова окна  ");
const QString NoCompanyText = QStringLiteral("Заполните графу [Контрагент]");

// the items of an editable combo refilled from a list, the typed text kept
void RefillKeepingText(ado::Query* List, QComboBox* Combo, const QString& Field)
{
    // Read before the refill, which may change the edit text. In an editable combo setCurrentText
    // writes the text back whether or not an item matches, so a base or name typed by hand
    // survives.
    const QString typed = Combo->currentText();
    // Holds until the function returns, so neither the refill nor the restored text reaches the
    // combo's slots as an edit by the user.
    const QSignalBlocker block(Combo);
    DataModule1->FillComboFromQuery(List, Combo, Field);
    Combo->setCurrentText(typed);
}

// The action is a child of the editor and is destroyed with it. Hint serves both as the action's
// text and as its tooltip.
QAction* TrailingButton(QLineEdit* Edit, const char* Name, const QString& Hint, QStyle::StandardPixmap Icon)
{
    auto* a = new QAction(Edit->style()->standardIcon(Icon), Hint, Edit);
    a->setObjectName(QLatin1String(Name));
    a->setToolTip(Hint);
    Edit->addAction(a, QLineEdit::TrailingPosition);
    return a;
}

} // namespace

// Needs the counterparty, manager, project, base-document and custom-field queries and the layout
// control to exist already, because it dereferences them. It should run before those queries are
// first opened: an opening that comes earlier passes by the hooks set here, leaving ProjectId and
// the editors unfilled.
void Tfrm_InsertDoc::BuildLinks()
{
    // trailing buttons stand right to left in the order they are added: the first
    // button of an editor is added last
    DBEdit1Search = TrailingButton(ui->DBEdit1, "DBEdit1Search", QStringLiteral("Поиск контрагента"),
                                   QStyle::SP_FileDialogContentsView);
    DBEdit1Card = TrailingButton(ui->DBEdit1, "DBEdit1Card", QStringLiteral("Карточка контрагента"),
                                 QStyle::SP_FileDialogInfoView);
    DBEdit_manager_ved_progectButton = TrailingButton(ui->DBEdit_manager_ved_progect, "DBEdit_manager_ved_progectButton",
                                                      QStringLiteral("Выбрать ответственного"), QStyle::SP_DirHomeIcon);
    DBButtonEdit_PROCESS_NAMEPick = TrailingButton(ui->DBButtonEdit_PROCESS_NAME, "DBButtonEdit_PROCESS_NAMEPick",
                                                   QStringLiteral("Выбрать проект"), QStyle::SP_FileDialogContentsView);
    DBButtonEdit_PROCESS_NAMECard = TrailingButton(ui->DBButtonEdit_PROCESS_NAME, "DBButtonEdit_PROCESS_NAMECard",
                                                   QStringLiteral("Карточка проекта"), QStyle::SP_FileDialogInfoView);
    connect(DBEdit1Card, &QAction::triggered, this, [this] { CompanyCardClick(); });
    connect(DBEdit1Search, &QAction::triggered, this, [this] { CompanySearchClick(); });
    connect(DBEdit_manager_ved_progectButton, &QAction::triggered, this, [this] { ResponsibleClick(); });
    connect(DBButtonEdit_PROCESS_NAMECard, &QAction::triggered, this, [this] { ProjectCardClick(); });
    connect(DBButtonEdit_PROCESS_NAMEPick, &QAction::triggered, this, [this] { ProjectPickClick(); });
    connect(ui->cxButton3, &QToolButton::clicked, this, [this] { OwnRequisitesListClick(); });
    connect(ui->cxButton4, &QToolButton::clicked, this, [this] { OwnBasesClick(); });
    // One handler serves both buttons; the flag chooses between the legal and the private
    // requisites window.
    connect(ui->cxButton6, &QToolButton::clicked, this, [this] { CounterpartyRequisitesClick(true); });
    connect(ui->cxButton7, &QToolButton::clicked, this, [this] { CounterpartyRequisitesClick(false); });
    connect(ui->cxButton8, &QToolButton::clicked, this, [this] { CounterpartyBasesClick(); });
    connect(ui->cxButton9, &QToolButton::clicked, this, [this] { ContactPersonsClick(); });

    // the counterparty's requisites follow it, standing on its first (default) ones
    auto bases = ADOQuery_SELECT_COMPANY->AfterOpen;
    // Wraps the hook already set instead of replacing it, and runs that one first, so its work for
    // the counterparty is not lost. The two null keys mean there is no earlier choice to return
    // to, which makes SelectExactKey take the first row of each list.
    ADOQuery_SELECT_COMPANY->AfterOpen = [this, bases](ado::DataSet& Company) {
        if (bases)
            bases(Company);
        RereadCounterpartyRequisites(QVariant(), QVariant());
    };
    // The name is written here, so code that opens the query need not touch the editor; an empty
    // result clears it.
    ADOQuery_MANAGERS->AfterOpen = [this](ado::DataSet& Users) {
        ui->DBEdit_manager_ved_progect->setText(
            Users.isEmpty() ? QString() : Users.fieldByName(QStringLiteral("MANAGER_NAME")).asString());
    };
    // the project chosen: its key and its properties
    ADOQuery_select_project->AfterOpen = [this](ado::DataSet& Project) {
        // 0 stands for no project. The key is stored before the properties are read, because the
        // block below binds ProjectId.
        ProjectId = Project.isEmpty() ? 0 : Project.fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
        ui->DBButtonEdit_PROCESS_NAME->setText(
            Project.isEmpty() ? QString() : Project.fieldByName(QStringLiteral("PROCESS_NAME")).asString());
        quietly([this] {
            ADOQuery_SELECT_PROPERTIES->close();
            ADOQuery_SELECT_PROPERTIES->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
            ADOQuery_SELECT_PROPERTIES->open();
        });
    };
    // the base document shown, and its own base (for printing)
    ADOQuery_NA_OASNOV_DOC2 = NewCardQuery(this, "ADOQuery_NA_OASNOV_DOC2", QStringLiteral(
        "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT FROM LIST_DOCUMENTS\n"
        " LEFT JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
        "WHERE LIST_DOCUMENTS.ID_DOC = :ID_DOC"));
    // Typed beforehand because the hook below may bind an empty QVariant, which carries no type of
    // its own.
    ADOQuery_NA_OASNOV_DOC2->paramByName(QStringLiteral("ID_DOC")).setDataType(QMetaType::Int);
    ADOQuery_NA_OASNOV_DOC->AfterOpen = [this](ado::DataSet& Base) {
        // A type "Счет" with number 15 is shown as "Счет № 15".
        ui->Edit_na_osnov->setText(Base.isEmpty() ? QString()
                                                  : Base.fieldByName(QStringLiteral("TIP_DOCUMENT")).asString()
                                                        + QStringLiteral(" № ")
                                                        + Base.fieldByName(QStringLiteral("NUMBER_DOC")).asString());
        // Goes one step up the chain of bases: if the row just opened is document 20 and its
        // ID_DOC_OSNOV is 10, this query opens document 10. Without a base document null is bound,
        // and an SQL comparison with null matches no row.
        quietly([this, &Base] {
            ADOQuery_NA_OASNOV_DOC2->close();
            ADOQuery_NA_OASNOV_DOC2->paramByName(QStringLiteral("ID_DOC"))
                .setValue(Base.isEmpty() ? QVariant() : Base.fieldByName(QStringLiteral("ID_DOC_OSNOV")).value());
            ADOQuery_NA_OASNOV_DOC2->open();
        });
    };

    // the second page's navigator: the post button only
    auto* navigator = new QToolBar(ui->cxTabSheetCustomFields);
    navigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    navigator->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cxDBNavigator1Post = navigator->addAction(QStringLiteral("Сохранить"));
    cxDBNavigator1Post->setObjectName(QStringLiteral("cxDBNavigator1Post"));
    ui->cxTabSheetCustomFieldsLayout->addWidget(navigator);
    connect(cxDBNavigator1Post, &QAction::triggered, this, [this] { CustomFieldsPostClick(); });
    // on while the row holds a change to store
    cxDBNavigator1Post->setEnabled(false);
    // Worked out afresh at each change of state, so leaving the edit by a post or a cancel turns
    // the button off by the same path that turned it on.
    connect(ADOQuery_ADD_FIELD, &ado::DataSet::stateChanged, this,
            [this] { cxDBNavigator1Post->setEnabled(IsDataSetModified(ADOQuery_ADD_FIELD)); });

    // the counterparty's requisites, bases and addressee wait in the available list
    quietly([this] {
        // A null parent takes the item out of the visible tree. A panel name the layout does not
        // know is skipped, and the rest are still moved.
        for (const char* panel : {"PanelRequisClient", "PanelRequisClientFiz", "PanelOsnovClient", "PanelContact"})
            if (layout::LayoutItem* item = dxLayoutControl1->item(QLatin1String(panel)))
                dxLayoutControl1->moveNode(item, nullptr);
    });
}

// Keys are compared as 64-bit integers, so a number and the same number held as text match, and
// the first match wins. With items keyed 5, 8 and 12, key 8 selects index 1; key 9 selects index 0
// when FirstWhenMissing is set, otherwise -1, which is no selection. An empty combo gives -1 in
// either case.
void Tfrm_InsertDoc::SelectExactKey(QComboBox* Combo, const QVariant& Key, bool FirstWhenMissing)
{
    int found = -1;
    // A null key converts to 0 and would match an item keyed 0, so it must not enter the
    // comparison.
    if (Key.isValid() && !Key.isNull())
        for (int i = 0; i < Combo->count() && found < 0; ++i)
            if (Combo->itemData(i).isValid() && Combo->itemData(i).toLongLong() == Key.toLongLong())
                found = i;
    if (found < 0 && FirstWhenMissing && Combo->count() > 0)
        found = 0;
    Combo->setCurrentIndex(found);
}

// Refills both requisites combos for the counterparty now chosen and puts each back on the key
// passed in, or on the first row when that key is null or gone. Callers that want to keep the
// selection must read the keys before they open a window.
void Tfrm_InsertDoc::RereadCounterpartyRequisites(const QVariant& LegalKey, const QVariant& PrivateKey)
{
    const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    // Describes one combo with its query, text field, key field and the key to return to, so that
    // one loop handles the legal and the private requisites alike.
    struct List { ado::Query* query; QComboBox* combo; const char* text; const char* key; QVariant stand; };
    for (const List& l : {List{ADOQuery_select_requis_client_FILL, ui->DBLookupComboBox_requis_client, "KR_NAME", "ID_REQUIS", LegalKey},
                          List{ADOQuery_select_requis_client_fiz_FILL, ui->DBLookupComboBox_requis_client_fiz,
                               "FIO_REQUIS_FIZ", "ID_LIST_REQUIS_FIZ", PrivateKey}}) {
        quietly([&] {
            l.query->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
            FillCombo(l.query, l.combo, QLatin1String(l.text), QLatin1String(l.key));
            const QSignalBlocker block(l.combo);
            SelectExactKey(l.combo, l.stand, true);
        });
    }
}

// --- the counterparty ---

void Tfrm_InsertDoc::CompanyCardClick()
{
    if (!ADOQuery_SELECT_COMPANY->active() || ADOQuery_SELECT_COMPANY->isEmpty()) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("Контрагент не выбран, предварительно выберете контрагента из списка, кнопка №1 [поиск]."));
        return;
    }
    const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    // seeing the card needs the right to read the counterparty
    bool allowed = false;
    // An error during the check counts as a refusal: the handler returns before the card is
    // opened.
    try {
        allowed = DataModule1->CanReadRecord(1, m_userId, m_groupId, company, company);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    if (!allowed) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    // Read before the card opens: should the counterparty query be opened again meanwhile, its
    // AfterOpen hook puts both combos on their first rows and the earlier choice is lost.
    const QVariant legal = ui->DBLookupComboBox_requis_client->currentData();
    const QVariant personal = ui->DBLookupComboBox_requis_client_fiz->currentData();
    try {
        DataModule1->OpenCompanyCard(DataSource_SELECT_COMPANY);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
    // the card may have changed the requisites: read again, on the same ones
    RereadCounterpartyRequisites(legal, personal);
    SetSaveEnabled(true);
}

// Compares the key before and after, so closing the picker or picking the same counterparty does
// not enable saving. There is no refill here, because the AfterOpen hook does it when the
// counterparty query opens.
void Tfrm_InsertDoc::CompanySearchClick()
{
    const int before = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    PickCompanyInto(ADOQuery_SELECT_COMPANY);
    if (ChosenCompanyKey(ADOQuery_SELECT_COMPANY) != before)
        SetSaveEnabled(true);
}

// The flag only selects the window; afterwards both combos are read again, each on the key it had
// before.
void Tfrm_InsertDoc::CounterpartyRequisitesClick(bool Legal)
{
    const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    if (company == 0) {
        DataModule1->ShowInfoMessage(NoCompanyText);
        return;
    }
    const QVariant legal = ui->DBLookupComboBox_requis_client->currentData();
    const QVariant personal = ui->DBLookupComboBox_requis_client_fiz->currentData();
    try {
        TModalWindow list(Legal ? QStringLiteral("Tfrm_ListRequisCompanyYur") : QStringLiteral("Tfrm_ListRequisCompanyFiz"), true);
        list.Set("CompanyId", company);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    RereadCounterpartyRequisites(legal, personal);
}

// A base is kept in the card as text, not as a key, so after the window closes the list is
// refilled around the typed text instead of being set to a row.
void Tfrm_InsertDoc::CounterpartyBasesClick()
{
    const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    if (company == 0) {
        DataModule1->ShowInfoMessage(NoCompanyText);
        return;
    }
    try {
        TModalWindow list(QStringLiteral("Tfrm_SelectListSprOsnovDocCompany"), true);
        list.Set("CompanyId", company);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    quietly([&] {
        ADOQuery_FILL_OSNOV_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
        RefillKeepingText(ADOQuery_FILL_OSNOV_COMPANY, ui->ComboBox_osnovanie_client, QStringLiteral("LIST_OSNOV"));
    });
}

// Hands the window the counterparty's data source instead of a key, and asks for no counterparty
// first. The key for the refill is read after the window closes, so the names belong to the
// counterparty standing there by then.
void Tfrm_InsertDoc::ContactPersonsClick()
{
    try {
        TModalWindow list(QStringLiteral("Tfrm_ContactMan"), true);
        list.SetObject("CallerDataSource", DataSource_SELECT_COMPANY);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    quietly([this] {
        ADOQuery_select_contact_man->paramByName(QStringLiteral("ID_COMPANY")).setValue(ChosenCompanyKey(ADOQuery_SELECT_COMPANY));
        RefillKeepingText(ADOQuery_select_contact_man, ui->ComboBox_contact_man, QStringLiteral("CONTACT_MAN_NAME"));
    });
}

// --- own requisites and bases ---

void Tfrm_InsertDoc::OwnRequisitesListClick()
{
    // Kept across the window. If that record is no longer in the refilled list, the first one
    // takes its place.
    const QVariant own = ui->DBLookupComboBox_requis->currentData();
    try {
        TModalWindow list(QStringLiteral("Tfrm_ListSprRequis"), true);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OwnListOpenFailed + ExceptionText(e));
        return;
    }
    quietly([&] {
        FillCombo(ADOQuery_select_requis_fill, ui->DBLookupComboBox_requis, QStringLiteral("KR_NAME"), QStringLiteral("ID_REQUIS"));
        const QSignalBlocker block(ui->DBLookupComboBox_requis);
        SelectExactKey(ui->DBLookupComboBox_requis, own, true);
    });
}

void Tfrm_InsertDoc::OwnBasesClick()
{
    try {
        TModalWindow list(QStringLiteral("Tfrm_SelectListSprOsnovDoc"), true);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    quietly([this] { RefillKeepingText(ADOQuery_FILL_OSNOV, ui->ComboBox_osnovanie, QStringLiteral("LIST_OSNOV")); });
}

// --- the responsible user and the project ---

void Tfrm_InsertDoc::ResponsibleClick()
{
    // Any positive result enables saving, without comparing it with the user chosen before.
    if (PickUserFor(ADOQuery_MANAGERS) > 0)
        SetSaveEnabled(true);
}

void Tfrm_InsertDoc::ProjectCardClick()
{
    try {
        // An open query is used as it stands; opening it again would run the hook that rewrites
        // ProjectId and the project's name.
        if (!ADOQuery_select_project->active())
            ADOQuery_select_project->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    const int project = ADOQuery_select_project->isEmpty()
        ? 0 : ADOQuery_select_project->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
    if (project < 1) {
        DataModule1->ShowInfoMessage(QStringLiteral("Данный документ не является частью проeкта."));
        return;
    }
    DataModule1->OpenProjectCard(project, ADOQuery_select_project, true, nullptr);
}

// Saving is enabled before the question about the lines, so answering no still leaves the new
// project ready to be stored. When the picker leaves ProjectId as it was, nothing is asked or
// changed.
void Tfrm_InsertDoc::ProjectPickClick()
{
    const int before = ProjectId;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetProcess"), true);
        picker.Set("CompanyId", ChosenCompanyKey(ADOQuery_SELECT_COMPANY));
        picker.SetObject("CallerQuery", ADOQuery_select_project);
        picker.Set("CallerKind", 1);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    // the picker re-opened the project query: its after-open set ProjectId
    if (ProjectId == before)
        return;
    SetSaveEnabled(true);
    if (!DataModule1->AskYesNo(ProjectLinesQuestion))
        return;   // the lines stay; the document moves to the project when stored
    try {
        ReplaceLinesByProject(ProjectId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления товарных позиций проeкта в документ: ")
                                     + ExceptionText(e));
    }
    // Reached after a failed replacement too, so the grid shows the lines as they really are.
    dxBarButtonRefreshListTovarClick();
    quietly([this] {
        ADOQuery_select_project->close();
        ADOQuery_select_project->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        ADOQuery_select_project->open();
    });
}

// Clearing and copying share one transaction, so the document is not left without lines when the
// copy fails. The changed flag is set only after the commit; an exception passes it by and goes to
// the caller.
void Tfrm_InsertDoc::ReplaceLinesByProject(int Project)
{
    if (!m_lines->Exists())
        return;
    {
        ado::Transaction t(*DataModule1->ADOConnection1);
        m_lines->Clear();
        m_lines->CopyProjectGoods(Project);
        t.commit();
    }
    m_linesChanged = true;
}

// Makes no Clear call, unlike ReplaceLinesByProject, and does nothing when the line table does not
// exist. Errors go to the caller.
void Tfrm_InsertDoc::AppendDocumentLines(int DocumentId)
{
    if (!m_lines->Exists())
        return;
    m_lines->LoadStoredLines(DocumentId);
    m_linesChanged = true;
    dxBarButtonRefreshListTovarClick();
    SetSaveEnabled(true);
}

// --- the custom fields' page ---

void Tfrm_InsertDoc::CustomFieldsPostClick()
{
    try {
        // Has to precede the post: a value still in an open editor has not reached the row, and
        // posting first would store the row without it.
        if (cxGridDBCardView_ADD_FIELD->activeEditor())
            cxGridDBCardView_ADD_FIELD->treeWidget()->setFocus();   // the editor hands its value over
        PostIfModified(ADOQuery_ADD_FIELD);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}
