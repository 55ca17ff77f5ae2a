// The project card's main tab "Основное": editing and saving the project row with its
// history row and the project rule, the commands of the tab and of "Управление", and
// the steps list's rule with the entry points of the steps and money tabs.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "Checkprojectstep.h"
#include "ErrorText.h"
#include "HistoryMoments.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "ui_Tfrm_Project.h"
#include <QAbstractButton>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <exception>

namespace {
// Field name and parameter name at once: the project and step rows carry the key under it, and the
// history procedure takes it as a parameter.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");
// The warning text in NoteChanged spells out 1000 as well, so the two have to change together.
constexpr int NoteLimit = 1000;

} // namespace

// Wires the tab once the form's widgets exist. Call it a single time: the slots are lambdas, which
// Qt cannot recognise as duplicates, so a second call would run each handler twice per click.
void Tfrm_Project::ConnectMainTab()
{
    // the navigation bar between the pages (their own tabs are hidden)
    for (int i = 0; i < ui->cxPageControl1->count(); ++i) {
        // Page and button are tied by name alone: a page with the object name X is served by
        // NavButton_X. Renaming one of them silently leaves the page without its button, because a
        // button that is not found is skipped.
        auto* button = ui->dxNavBar1->findChild<QPushButton*>(QLatin1String("NavButton_")
                                                              + ui->cxPageControl1->widget(i)->objectName());
        if (button)
            connect(button, &QPushButton::clicked, this, [this, i] { ShowPage(i); });
    }
    m_companyEditor = PlaceButtonEditor(ui->DBEdit_project_company, {grid::EditorButton{}});
    connect(m_companyEditor, &grid::ButtonEditor::buttonClicked, this, [this](int) { CompanyButtonClick(); });
    // the responsible and the creator: a hidden default button calls, the visible one writes
    const QList<grid::EditorButton> userButtons = {grid::EditorButton{},
                                                   grid::EditorButton{grid::EditorButton::Text, QStringLiteral("✉")}};
    m_responsibleEditor = PlaceButtonEditor(ui->cxButtonEditResponsible, userButtons);
    m_creatorEditor = PlaceButtonEditor(ui->cxButtonEditCreator, userButtons);
    // Both editors share one wiring. The flag tells the handlers whose query to read: true for the
    // responsible user, false for the creator.
    for (auto [editor, responsible] : {std::pair{m_responsibleEditor, true}, std::pair{m_creatorEditor, false}}) {
        // Button 0 is hidden but keeps its index, so the envelope stays button 1. Removing button
        // 0 instead would shift the indexes and turn the envelope into the call button.
        editor->buttons().at(0)->hide();
        editor->buttons().at(1)->setToolTip(QStringLiteral("Написать сообщение"));
        connect(editor, &grid::ButtonEditor::buttonClicked, this, [this, r = responsible](int index) {
            index == 0 ? UserCallClick(r) : UserMessageClick(r);
        });
        // Enter in the text presses the hidden button 0, which ends in UserCallClick for the same
        // user.
        connect(editor->lineEdit(), &QLineEdit::returnPressed, editor, [editor] { editor->clickButton(0); });
    }
    connect(ui->cxButtonContactCard, &QPushButton::clicked, this, [this] { ContactCardClick(); });
    connect(ui->cxButtonContactList, &QToolButton::clicked, this, [this] { ContactListClick(); });
    connect(ui->ToolButton1_SAVE, &QPushButton::clicked, this, [this] { ToolButton1_SAVEClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    // the commission follows each of its six values; "Выписать расход" pays it out
    cxButtonDebitCommission = ui->cxButtonDebitCommission;
    connect(cxButtonDebitCommission, &QPushButton::clicked, this, [this] { DebitCommissionClick(); });
    // The signal is textChanged, not textEdited, so values filled in by the program recompute the
    // commission just as typing does. ComputeCommission writes to a field outside this list, so it
    // does not set itself off again.
    for (QLineEdit* edit : {ui->DBEdit_S_PR, ui->DBEdit_SS_PR, ui->DBEdit_MARGIN, ui->DBEdit_COM_RATE1, ui->DBEdit_COM_RATE2,
                            ui->DBEdit_COM_RATE3})
        connect(edit, &QLineEdit::textChanged, this, [this] { ComputeCommission(); });

    // "Управление"
    auto* menu = new QMenu(ui->dxBarSubItemControl);
    // The button does not take ownership of its menu in setMenu; the menu is freed through its
    // parent, which is that same button.
    menu->setObjectName(QStringLiteral("dxBarPopupMenuControl"));
    // Creates one action, stores it in the given member and connects it. The handler is captured
    // by value because the connection outlives this local lambda and its arguments.
    auto item = [&](QAction*& action, const char* name, const QString& caption, void (Tfrm_Project::*handler)()) {
        action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item(dxBarButton4, "dxBarButton4", QStringLiteral("Перенести по времени"), &Tfrm_Project::dxBarButton4Click);
    item(dxBarButton5, "dxBarButton5", QStringLiteral("Поручить"), &Tfrm_Project::dxBarButton5Click);
    item(dxBarButton6, "dxBarButton6", QStringLiteral("История"), &Tfrm_Project::dxBarButton6Click);
    item(dxBarButtonPrint, "dxBarButtonPrint", QStringLiteral("Печать"), &Tfrm_Project::PrintClick);
    item(dxBarButtonPrior, "dxBarButtonPrior", QStringLiteral("Предыдущий"), &Tfrm_Project::PriorProjectClick);
    item(dxBarButtonNext, "dxBarButtonNext", QStringLiteral("Следующий"), &Tfrm_Project::NextProjectClick);
    ui->dxBarSubItemControl->setMenu(menu);

    // edits of the row: each puts it in edit and writes its field
    auto write = [this](const char* field, const QVariant& value) {
        // While the form is being filled, or with a closed, empty or read-only row, the value is
        // dropped without a message. The m_filling test keeps the loading of a project from
        // marking it as changed.
        if (m_filling || !ADOQueryProject->active() || ADOQueryProject->isEmpty() || ADOQueryProject->readOnly())
            return;
        try {
            // Typing calls this for each character, so a row that is already modified goes on in
            // the edit it has.
            if (!IsDataSetModified(ADOQueryProject))
                ADOQueryProject->edit();
            ADOQueryProject->fieldByName(QLatin1String(field)).setValue(value);
        } catch (const std::exception& e) {
            // The error is shown here because this code runs inside slots, and Qt does not support
            // exceptions that leave a slot.
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    };
    // The activated signal comes only from a choice by the user, so selecting the stored status
    // from code writes nothing back.
    connect(ui->ComboBox_status, &QComboBox::activated, this,
            [this, write](int) { write("ID_PRIZNAK_PROJECT", ui->ComboBox_status->currentData()); });
    connect(ui->ComboBox_contact, &QComboBox::activated, this,
            [this, write](int) { write("ID_CONTACT_MAN", ui->ComboBox_contact->currentData()); });
    // QPlainTextEdit has no signal limited to user input, so m_filling has to tell typing from
    // loading. It is tested here as well as in write, or a long stored note would raise the length
    // warning when the card opens.
    connect(ui->Memo_prim, &QPlainTextEdit::textChanged, this, [this, write] {
        if (m_filling)
            return;
        write("PRIM_PROJECT_COMPANY", ui->Memo_prim->toPlainText());
        NoteChanged();
    });
    // These editors have two connections: textChanged above recomputes the commission for any
    // change, while textEdited here writes the field only for what the user typed.
    for (auto [edit, field] : {std::pair{ui->DBEdit_COM_RATE1, "COM_RATE1"}, std::pair{ui->DBEdit_COM_RATE2, "COM_RATE2"},
                               std::pair{ui->DBEdit_COM_RATE3, "COM_RATE3"}})
        connect(edit, &QLineEdit::textEdited, this, [write, f = field](const QString& text) {
            const QString t = text.trimmed();
            // An emptied editor stores an empty value, not 0. A decimal comma becomes a point: "
            // 2,5 " is trimmed and written as 2.5.
            write(f, t.isEmpty() ? QVariant() : QVariant(QString(t).replace(QLatin1Char(','), QLatin1Char('.'))));
        });
}

// --- saving the project row ---

void Tfrm_Project::ToolButton1_SAVEClick() { SaveProjectRow(); }

// Returns true when the row is stored and also when there was nothing to store. False means that a
// message has been shown already, so callers just stop. Posting the row leads to ProjectAfterPost,
// which writes the history and may leave an offer in m_pendingOffer for the time after the commit.
bool Tfrm_Project::SaveProjectRow()
{
    ado::Query* p = ADOQueryProject;
    if (!IsDataSetModified(p))
        return true;
    // A save that failed at the commit may have left its offer behind. Without this reset the next
    // save, even one of the title alone, would act on that old status change.
    m_pendingOffer = {};
    try {
        // the row and its history row are stored together
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        // ProjectAfterPost has to run inside this transaction: if its history row cannot be
        // written, the exception skips the commit below.
        p->post();
        transaction.commit();
    } catch (const std::exception& e) {
        // a row stored but not committed is read again as the database keeps it
        if (!IsDataSetModified(p))
            quietly([this] { OpenProjectRow(ADOQueryProject->readOnly()); });
        // The message comes after the row has been read again, so the user already sees the stored
        // values behind it.
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
    // the project rule once the status change is stored
    if (m_pendingOffer.ProjectId > 0) {
        // The offer is copied and cleared before the call, so an exception in it does not leave
        // the offer pending.
        const PendingOffer offer = m_pendingOffer;
        m_pendingOffer = {};
        try {
            OfferCloseProjectTasks(offer.ProjectId, offer.OldStatusId, offer.NewStatusId);
        } catch (const std::exception& e) {
            // The project row is already committed at this point. False tells the caller that the
            // follow-up failed, not that the edits are unsaved, and a command waiting in
            // AskSaveFirst does not go on.
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
            return false;
        }
    }
    return true;
}

// Tells a status change from other edits by comparing the status name with the one remembered from
// the last save or load. It only notes the offer to close tasks, as the transaction is still open
// here; SaveProjectRow acts on it after the commit.
void Tfrm_Project::ProjectAfterPost()
{
    ui->ToolButton1_SAVE->setEnabled(false);
    ProjectChanged = true;
    // Old and new status are copied into locals before ReloadProject, so that nothing the reload
    // does to the row or to the Stored members can alter the comparison or the history text.
    const QString oldName = StoredStatusName;
    const int oldId = StoredStatusId;
    const QString newName = CurrentStatusName();
    const int newId = ADOQueryProject->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).asInteger();
    ReloadProject();
    // Equal names mean that some other field was edited. The history gets the title text and no
    // offer is made.
    if (newName == oldName) {
        WriteStatusHistory(QStringLiteral("Изменен заголовок"));
        return;
    }
    // "проeкта" and the "c" before the colon are Latin letters, as users know the text
    WriteStatusHistory(QStringLiteral("Изменен статус про") + QLatin1Char('e') + QStringLiteral("кта ")
                       + QLatin1Char('c') + QStringLiteral(": ") + oldName + QStringLiteral(" на: ") + newName);
    // The new status becomes the base for the next save; otherwise each later save would be logged
    // as the same change again. With status 2 changed to 5 the offer becomes {ProjectId, 2, 5},
    // and a following save of the note finds equal names.
    StoredStatusName = newName;
    StoredStatusId = newId;
    m_pendingOffer = {ProjectId, oldId, newId};
}

// Writes one history row for the project with the status the row holds now and the current user as
// its manager. Errors are not caught here, so that they reach SaveProjectRow and stop its commit.
void Tfrm_Project::WriteStatusHistory(const QString& ActionText)
{
    ado::StoredProc* history = ADOStoredProc_HISTORY;
    // Date and time are stored apart, the date at midnight and the time as text. Both come from
    // one reading of the clock, so a save around midnight cannot pair one day's date with the
    // other day's time.
    const QDateTime now = QDateTime::currentDateTime();
    history->paramByName(QStringLiteral("DATE_CHENCH_PRIZNAK")).setValue(QDateTime(now.date(), QTime(0, 0)));
    history->paramByName(QStringLiteral("TIME_CHENCH_PRIZNAK")).setValue(HistoryTimeText(now.time()));
    history->paramByName(QStringLiteral("ID_PRIZNAK_PROJECT"))
        .setValue(ADOQueryProject->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).value());
    history->paramByName(QStringLiteral("ID_MANAGER")).setValue(CurrentUserId());
    history->paramByName(ProjectKey).setValue(ProjectId);
    history->paramByName(QStringLiteral("RUN_NAME_CHANCH")).setValue(ActionText);
    history->execProc();
}

// The enabled save button is the sign of unsaved changes, which is why the commands below restore
// its state after refilling the form. True also covers a user who declines to save: the command
// then goes on with the edits unsaved. False means that a requested save did not succeed.
bool Tfrm_Project::AskSaveFirst(const QString& Question)
{
    if (!ui->ToolButton1_SAVE->isEnabled() || !DataModule1->AskYesNo(Question))
        return true;
    return SaveProjectRow();
}

// --- the commands of the main tab ---

void Tfrm_Project::CompanyButtonClick()
{
    const int company = CompanyKey();
    // Starts as refused, and a failed check leaves the method with a message, so the card opens
    // only after the right was actually granted.
    bool allowed = false;
    try {
        // viewing the counterparty needs the right to read it
        allowed = DataModule1->CanReadRecord(1, CurrentUserId(), frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0,
                                             company, company);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа: ") + ExceptionText(e));
        return;
    }
    if (!allowed) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    DataModule1->OpenCompanyCard(DataSource_COMPANY);
}

void Tfrm_Project::ContactCardClick()
{
    // by the chosen person's key: two persons may share a name
    if (MainWindowLink)
        MainWindowLink->OpenContactPersonCard(
            ui->ComboBox_contact->currentIndex() >= 0 ? ui->ComboBox_contact->currentData().toInt() : 0, CompanyKey(),
            false);
}

void Tfrm_Project::ContactListClick()
{
    try {
        TModalWindow list(QStringLiteral("Tfrm_ContactMan"), true);
        // The window's query must know the company before ShowModal, so that the list is limited
        // to the people of this project's counterparty.
        list.Component<ado::Query>(QStringLiteral("ADOQuery1"))->paramByName(QStringLiteral("id_company")).setValue(CompanyKey());
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // The window may have changed the contact persons, so the list is read again and the form
    // refilled from it. A failure here passes quietly, since the window itself has done its work.
    quietly([this] {
        ADOQuery_CONTACT_MAN->close();
        ADOQuery_CONTACT_MAN->open();
        // Read before ShowProjectRow, because refilling the form can change the state of the save
        // button. The button is then set by what the row really holds, and pending edits can still
        // be saved.
        const bool wasModified = IsDataSetModified(ADOQueryProject);
        ShowProjectRow();
        ui->ToolButton1_SAVE->setEnabled(wasModified);
    });
}

void Tfrm_Project::UserMessageClick(bool Responsible)
{
    // With no user found the message is started with an empty name, unlike the call below, which
    // gives up without a word.
    ado::Query* user = Responsible ? ADOQuery_MANAGER_VED : ADOQuery_MANAGER_CREATOR;
    WriteMessageTo(user->active() && !user->isEmpty() ? user->fieldByName(QStringLiteral("MANAGER_NAME")).asString()
                                                      : QString());
}

void Tfrm_Project::UserCallClick(bool Responsible)
{
    ado::Query* user = Responsible ? ADOQuery_MANAGER_VED : ADOQuery_MANAGER_CREATOR;
    if (!MainWindowLink || !user->active() || user->isEmpty())
        return;
    // from the current user's line, to the other user's SIP login
    MainWindowLink->DialPhoneNumber(0, 0, CurrentUserId(), user->fieldByName(QStringLiteral("SIP_LOGIN")).asString());
}

void Tfrm_Project::NoteChanged()
{
    // Only warns: the text is neither cut nor refused, and the caller has already written it to
    // the row. Exactly 1000 passes, 1001 warns. The size counts UTF-16 units, so an emoji takes
    // two.
    if (ui->Memo_prim->toPlainText().size() > NoteLimit)
        DataModule1->ShowPlainMessage(QStringLiteral(" STOP ! больше чем 1000 знаков .. "));
}

void Tfrm_Project::dxBarButton5Click()
{
    if (!m_canEdit)
        return;
    // Saving comes first because the row is read again after the dialog.
    if (!AskSaveFirst(QStringLiteral("Сохранить предварительно изменения в карточке?")))
        return;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("Mode", 3);
        picker.Set("ProjectId", ProjectId);
        picker.Set("PreviousManagerName", m_responsibleEditor->text());
        picker.Set("CompanyName", ADOQuery_COMPANY->active() && !ADOQuery_COMPANY->isEmpty()
                                      ? ADOQuery_COMPANY->fieldByName(QStringLiteral("COMPANY_NAME")).asString()
                                      : QString());
        picker.SetObject("CallerDataSet", ADOQueryProject);
        // The check box does not apply to this use of the dialog. It is looked up by name, and if
        // it is not there the dialog opens all the same.
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->hide();
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // Set once the dialog has closed, whatever the user did in it, as its result is not asked for.
    ProjectChanged = true;
    try {
        // The row is reopened in the mode it had, so a card opened for reading stays read-only.
        OpenProjectRow(ADOQueryProject->readOnly());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия проекта: ") + ExceptionText(e));
    }
}

void Tfrm_Project::dxBarButton4Click()
{
    if (!m_canEdit)
        return;
    if (!AskSaveFirst(QStringLiteral("Сохранить предварительно изменения в карточке ?")))
        return;
    try {
        TModalWindow dates(QStringLiteral("Tfrm_PerenosDateEndProgect"), true);
        // The dialog works on the card's own query, so the row is not read again afterwards;
        // showing it anew is enough.
        dates.SetObject("CallerProjectQuery", ADOQueryProject);
        dates.Set("ProjectId", ProjectId);
        dates.ShowModal();
        ProjectChanged = true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
    // Taken before the refill for the same reason as in ContactListClick. These lines run after a
    // failed dialog too, so the form and the button match the row in either case.
    const bool modified = IsDataSetModified(ADOQueryProject);
    ShowProjectRow();
    ui->ToolButton1_SAVE->setEnabled(modified);
}

void Tfrm_Project::dxBarButton6Click()
{
    try {
        TModalWindow history(QStringLiteral("Tfrm_HistoryProject"), true);
        // The history follows the card's data source and changes nothing here, so neither
        // m_canEdit nor a save is asked for.
        history.SetObject("MasterDataSource", DataSourceProject);
        history.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// --- the steps, their tasks and the payments ---

void Tfrm_Project::StepsBeforePost(ado::DataSet& Steps)
{
    ado::Query* p = ADOQueryProject;
    // Without an open project row the step keeps the key it has, the strict order counts as 0, and
    // the rule gets an empty name and manager 0. USE_N_PP is compared as text: exactly "True"
    // gives 1, and anything else, an empty field included, gives 0.
    const bool row = p->active() && !p->isEmpty();
    if (row)
        Steps.fieldByName(ProjectKey).setValue(p->fieldByName(ProjectKey).value());
    // the strict order as the project row holds it (the steps page's check box is bound to it)
    StrictOrder = row && p->fieldByName(QStringLiteral("USE_N_PP")).asString() == QLatin1String("True") ? 1 : 0;
    ::CheckStepStatusChange(Steps, NoStepTaskQuestion == 1,
                            row ? p->fieldByName(QStringLiteral("NAME_PROJECT")).asString() : QString(),
                            row ? p->fieldByName(QStringLiteral("ID_MANAGER_VED")).asInteger() : 0,
                            [this] { dxBarButtonRefreshTasksClick(); }, QVariant(StrictOrder));
}

void Tfrm_Project::StepResponsibleClearClick()
{
    ado::Query* steps = ADOQueryStepsProject;
    if (!steps->active() || steps->isEmpty())
        return;
    // Tested before the edit, so that the user gets the reason in plain words and not a data set
    // error.
    if (steps->readOnly()) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас не достаточно прав на изменения этого проeкта."));
        return;
    }
    // posted at once, so that the step rule runs and stamps the row
    try {
        if (!IsDataSetModified(steps))
            steps->edit();
        // An empty value stands for nobody; 0 would be a user key.
        steps->fieldByName(QStringLiteral("ID_MANAGER")).setValue(QVariant());
        steps->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_Project::cxTabSheetStepsShow()
{
    // The steps are opened before the tasks, which depend on them. A failure leaves the page
    // without steps but does not keep it from showing. A list that is open already is left alone,
    // so coming back to the page does not read it again.
    quietly([this] {
        if (!ADOQueryStepsProject->active())
            ADOQueryStepsProject->open();
    });
    // the tasks open once; after that they follow the steps
    if (!ADOQueryTask->active())
        ReopenTasks();
}
