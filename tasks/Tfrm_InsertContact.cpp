// The new task dialog: construction, show, close, the pickers and the start/end rule.
// "Добавить" is in Tfrm_InsertContact_Add.cpp, recurrence and links in
// Tfrm_InsertContact_Recurrence.cpp.
#include "Tfrm_InsertContact.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TaskPeriodRule.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_InsertContact.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTimer>
#include <exception>

Tfrm_InsertContact* frm_InsertContact = nullptr;

const QColor Tfrm_InsertContact::HotColour(230, 60, 60);
const QColor Tfrm_InsertContact::HoverColour(255, 190, 120);

namespace {
// Yields null while there is no data module, so the dialog can still be constructed, with its
// queries lacking a connection.
ado::Connection* SharedConnection() { return DataModule1 ? DataModule1->ADOConnection1 : nullptr; }

// Shared setup for the dialog's queries: connection, owner, object name, SQL and the read-only
// flag. Nothing is opened here; parameters are filled in later, just before each open.
ado::Query* NewQuery(QObject* Owner, const char* Name, const QString& Sql)
{
    auto* q = new ado::Query(SharedConnection(), Owner);
    q->setObjectName(QLatin1String(Name));
    q->setSql(Sql);
    q->setReadOnly(true);
    return q;
}
} // namespace

// The order matters: setupUi creates the widgets that all later steps use, the queries get their
// open and close handlers before anything opens them, and the starting dates are set before the
// date signals are connected. No query is opened here; that waits for FormShow.
Tfrm_InsertContact::Tfrm_InsertContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InsertContact>())
{
    ui->setupUi(this);
    dxLayoutControl1 = ui->dxLayoutControl1;

    ADOQuery_COMPANY = NewQuery(this, "ADOQuery_COMPANY", QStringLiteral("SELECT * FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    // isnull(TRASH,0) = 0 keeps persons whose TRASH is null as well as 0; a plain TRASH = 0 would
    // drop the null ones.
    ADOQuery_CONTACT_MAN = NewQuery(this, "ADOQuery_CONTACT_MAN", QStringLiteral(
        "SELECT ID_CONTACT_MAN, CONTACT_MAN_NAME FROM LIST_CONTACT_MAN WHERE ID_COMPANY = :ID_COMPANY "
        "AND isnull(TRASH,0) = 0 ORDER BY CONTACT_MAN_NAME"));
    ADOQuery_VID_CONTACT = NewQuery(this, "ADOQuery_VID_CONTACT",
                                    QStringLiteral("SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT ORDER BY ID_VID_CONTACT"));
    ADOQuery_USERS = NewQuery(this, "ADOQuery_USERS", QStringLiteral(
        "SELECT ID_MANAGER, MANAGER_NAME FROM MANAGERS WHERE ENABLED = 'True' ORDER BY MANAGER_NAME"));
    // PR_NAME joins the id and the project name for display: id 42 named "Office" gives "42
    // Office". The LEFT JOIN keeps a project without a matching name row, and isnull stops the
    // null name from turning the whole text into null, leaving just the number and a space.
    ADOQuery_LIST_PROGECT = NewQuery(this, "ADOQuery_LIST_PROGECT", QStringLiteral(
        "SELECT p.*, s.NAME_PROJECT, CAST(p.ID_LIST_PROJECT_COMPANY AS varchar) || ' ' || isnull(s.NAME_PROJECT, '') AS PR_NAME "
        "FROM LIST_PROJECT_COMPANY p LEFT JOIN LIST_SPR_PROJECT s ON s.ID_LIST_SPR_PROJECT = p.ID_LIST_SPR_PROJECT "
        "WHERE p.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
    ADOQuery_LIST_PROGECT->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setDataType(QMetaType::Int);
    // Both LEFT JOINs keep steps that have no status or no responsible manager. Steps sharing the
    // same N_PP, or having none, are ordered by their id, so the list order stays stable.
    ADOQueryStepsProject = NewQuery(this, "ADOQueryStepsProject", QStringLiteral(
        "SELECT s.ID_LIST_STEP_PROGECT_COMPANY, s.STEPS_PROGECT, s.N_PP, st.PRIZNAK_STEP_PROGECT, m.MANAGER_NAME "
        "FROM LIST_STEPS_PROGECT_COMPANY s "
        "LEFT JOIN LIST_PRIZNAK_STEP_PROGECT st ON st.ID_LIST_PRIZNAK_STEP_PROGECT = s.ID_LIST_PRIZNAK_STEP_PROGECT "
        "LEFT JOIN MANAGERS m ON m.ID_MANAGER = s.ID_MANAGER "
        "WHERE s.ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY ORDER BY s.N_PP, s.ID_LIST_STEP_PROGECT_COMPANY"));
    // DEAL_NAME is built like PR_NAME above: the deal id, a space and the type, with a missing
    // type leaving only the id part.
    ADOQueryDeal = NewQuery(this, "ADOQueryDeal", QStringLiteral(
        "SELECT d.*, t.TYPE_DEAL, CAST(d.ID_DEAL AS varchar) || ' ' || isnull(t.TYPE_DEAL, '') AS DEAL_NAME "
        "FROM LIST_DEAL d LEFT JOIN LIST_TYPE_DEAL t ON t.ID_TYPE_DEAL = d.ID_TYPE_DEAL WHERE d.ID_DEAL = :ID_DEAL"));
    ADOQueryDeal->paramByName(QStringLiteral("ID_DEAL")).setDataType(QMetaType::Int);
    // Gives the next number within one project: with 1, 2 and 5 present the result is 6, so gaps
    // are not filled. With no numbered tasks max() is null, isnull makes it 0 and the result is 1.
    ADOQuery_GetMaxSn = NewQuery(this, "ADOQuery_GetMaxSn", QStringLiteral(
        "SELECT isnull(max(n_pp), 0) + 1 AS n_pp FROM LIST_CONTACT_COMPANY "
        "WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY AND n_pp IS NOT NULL"));
    ADOQuery_Lookup = NewQuery(this, "ADOQuery_Lookup", QString());
    ADOStoredProc_ADD = new ado::StoredProc(SharedConnection(), this);
    ADOStoredProc_ADD->setObjectName(QStringLiteral("ADOStoredProc_ADD"));
    ADOStoredProc_ADD->setProcedureName(QStringLiteral("ADD_NEW_CONTACT"));

    // The boxes follow their queries through these handlers, so code that picks a counterparty,
    // project or deal only has to set the parameter and reopen the query. A close also fires its
    // handler, which means that each close and open pair first resets the box and then fills it.
    ADOQuery_COMPANY->AfterOpen = [this](ado::DataSet&) { CompanyOpened(); };
    ADOQuery_COMPANY->AfterClose = [this](ado::DataSet&) { ui->DBEdit1->clear(); };
    ADOQuery_LIST_PROGECT->AfterOpen = [this](ado::DataSet&) { ProjectOpened(); };
    ADOQuery_LIST_PROGECT->AfterClose = [this](ado::DataSet&) { ProjectClosed(); };
    // The deal uses one handler for both events, so ShowDeal has to cope with an open and with a
    // closed query.
    ADOQueryDeal->AfterOpen = [this](ado::DataSet&) { ShowDeal(); };
    ADOQueryDeal->AfterClose = [this](ado::DataSet&) { ShowDeal(); };

    // the dates and times of now, without the start/end rule
    Initializing = true;
    // One reading of the clock serves all four editors, so start and end begin equal even if a
    // minute or midnight passes meanwhile. Seconds are dropped: 14:37:52 becomes 14:37 in both
    // time boxes.
    const QDateTime now = QDateTime::currentDateTime();
    ui->DateTimePicker1->setDate(now.date());
    ui->cxDateEditFinishDate->setDate(now.date());
    ui->dxTimeEdit1->setTime(QTime(now.time().hour(), now.time().minute()));
    ui->dxTimeEdit2->setTime(QTime(now.time().hour(), now.time().minute()));
    Initializing = false;
    ui->CheckBox_check_company->hide();

    // These name lists are zero-based and begin with Monday and January, while Qt counts weekdays
    // and months from 1: Wednesday is 3 in Qt and index 2 here.
    WeekdayNames = {QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
                    QStringLiteral("Четверг"), QStringLiteral("Пятница"), QStringLiteral("Суббота"),
                    QStringLiteral("Воскресенье")};
    MonthNames = {QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                  QStringLiteral("Апрель"), QStringLiteral("Май"),     QStringLiteral("Июнь"),
                  QStringLiteral("Июль"),   QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                  QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    QuarterMonthNames = {QStringLiteral("1-й"), QStringLiteral("2-й"), QStringLiteral("3-й")};
    for (int day = 1; day <= 31; ++day)
        ui->ComboBox_number_day->addItem(QString::number(day));
    // Adding the first item to an empty combo box selects it, so the selection is removed again;
    // otherwise day 1 would look chosen. Item index is the day minus 1, so day 31 sits at index
    // 30.
    ui->ComboBox_number_day->setCurrentIndex(-1);
    // the period of the series starts empty
    for (QDateEdit* edit : {ui->DateEdit_START, ui->DateEdit_END}) {
        // QDateEdit has no empty state. It shows the special text while its date equals the
        // minimum, so 1 January 1900 stands for "no date" in both period boxes. Code reading them
        // has to compare with minimumDate() rather than take that date as real.
        edit->setMinimumDate(QDate(1900, 1, 1));
        edit->setSpecialValueText(QStringLiteral("  .  .    "));
        edit->setDate(edit->minimumDate());
    }

    // the step list shows number, step, status and responsible, without a header
    ui->cxLookupComboBoxStep->setEnabled(false);

    connect(ui->ToolButtonAdd, &QPushButton::clicked, this, [this] { ToolButtonAddClick(); });
    connect(ui->ButtonCompanySearch, &QToolButton::clicked, this, [this] { DBEdit1PropertiesButtonClick(0); });
    connect(ui->ButtonCompanyNew, &QToolButton::clicked, this, [this] { DBEdit1PropertiesButtonClick(1); });
    connect(ui->cxButton1, &QToolButton::clicked, this, [this] { cxButton1Click(); });
    connect(ui->cxButton2, &QToolButton::clicked, this, [this] { cxButton2Click(); });
    connect(ui->suiURLLabel3, &QPushButton::clicked, this, [this] { suiURLLabel3Click(); });
    connect(ui->suiURLLabel1, &QPushButton::clicked, this, [this] { suiURLLabel1Click(); });
    connect(ui->ImageIsHot, &QToolButton::clicked, this, [this] { ImageIsHotClick(); });
    connect(ui->ConfigButton, &QToolButton::clicked, this, [this] { ConfigButtonClick(); });
    // toggled also fires when code changes the check box, so the dependent fields follow in that
    // case too.
    connect(ui->CheckBox_close, &QCheckBox::toggled, this, [this] { CheckBox_closeClick(); });
    connect(ui->CheckBox_cikle, &QCheckBox::toggled, this, [this] { CheckBox_cikleClick(); });
    // The index means different things per box: for project and deal 0 clears and 1 picks, while
    // for the counterparty 0 searches and 1 creates a new one.
    connect(ui->ButtonProjectClear, &QToolButton::clicked, this, [this] { ProjectButtonClick(0); });
    connect(ui->ButtonProjectPick, &QToolButton::clicked, this, [this] { ProjectButtonClick(1); });
    connect(ui->ButtonDealClear, &QToolButton::clicked, this, [this] { DealButtonClick(0); });
    connect(ui->ButtonDealPick, &QToolButton::clicked, this, [this] { DealButtonClick(1); });
    // clicked fires on a user's click but not on setChecked(), so code that selects a kind itself
    // must call UpdateRecurrenceLayout afterwards, as FormShow does at its end.
    for (QRadioButton* kind : {ui->RadioButtonDay, ui->RadioButtonDayOfWeek, ui->RadioButtonDayOfMonth,
                               ui->RadioButtonDateOfQuarterly, ui->RadioButtonYear})
        connect(kind, &QRadioButton::clicked, this, [this] { UpdateRecurrenceLayout(); });
    // The flag tells the rule which end was just edited: true for the start date or time, false
    // for the end date or time.
    connect(ui->DateTimePicker1, &QDateEdit::dateChanged, this, [this] { KeepStartBeforeEnd(true); });
    connect(ui->dxTimeEdit1, &QTimeEdit::timeChanged, this, [this] { KeepStartBeforeEnd(true); });
    connect(ui->cxDateEditFinishDate, &QDateEdit::dateChanged, this, [this] { KeepStartBeforeEnd(false); });
    connect(ui->dxTimeEdit2, &QTimeEdit::timeChanged, this, [this] { KeepStartBeforeEnd(false); });
    // Enter in the counterparty, project and deal boxes picks; hovering the hot marker
    for (QWidget* w : {static_cast<QWidget*>(ui->DBEdit1), static_cast<QWidget*>(ui->cxDBButtonEditProject),
                       static_cast<QWidget*>(ui->cxDBButtonEditDeal), static_cast<QWidget*>(ui->ImageIsHot)})
        w->installEventFilter(this);
    // the hints the type row carries
    ui->ImageIsHot->setToolTip(QStringLiteral("Забытые задачи"));
    ui->suiComboBox1->setToolTip(QStringLiteral("Забытые сделки"));
    // No toggled signal has arrived yet, so the result fields are brought in line with the check
    // box by hand; the same goes for the marker's first colour.
    CheckBox_closeClick();
    SetHotColour(false);
}

Tfrm_InsertContact::~Tfrm_InsertContact()
{
    // The global is cleared only if it points to this instance, so destroying a second dialog
    // leaves the registered one reachable.
    if (frm_InsertContact == this)
        frm_InsertContact = nullptr;
}

QObject* Tfrm_InsertContact::callerTaskQuery() const { return CallerTaskQuery.data(); }

// An object that is not an ado::DataSet becomes null through qobject_cast, and FormClose then
// skips refreshing the caller's list.
void Tfrm_InsertContact::setCallerTaskQuery(QObject* Query) { CallerTaskQuery = qobject_cast<ado::DataSet*>(Query); }

void Tfrm_InsertContact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowCardFormOnce(this, m_shown, [this] { FormShow(); });
}

bool Tfrm_InsertContact::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true consumes Enter. If it went on, the dialog could take it as a press of its
    // default button while the user only wanted to pick a value. Other keys, and Enter in other
    // widgets, take the normal path.
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Watched == ui->DBEdit1) {
                DBEdit1PropertiesButtonClick(0);
                return true;
            }
            if (Watched == ui->cxDBButtonEditProject) {
                ProjectButtonClick(1);
                return true;
            }
            if (Watched == ui->cxDBButtonEditDeal) {
                DealButtonClick(1);
                return true;
            }
        }
    } else if (Watched == ui->ImageIsHot && (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave)) {
        // The hover events only repaint the marker and are still passed on, so the button keeps
        // its own hover handling.
        SetHotColour(Event->type() == QEvent::Enter);
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- show ---

void Tfrm_InsertContact::FormShow()
{
    // 1. the designed arrangement, which the configurator can return to;
    // 2. design mode: the window serves the form configurator only
    if (BeginCardFormShow(*this, dxLayoutControl1, QStringLiteral("FORM5_DEFAULT_LAYOUT"), ui->GroupBoxConig,
                          ui->PanelBottom)) {
        // In design mode the show ends here: no type picker appears, no list is loaded and no
        // preset project or deal is opened.
        ApplyDesignMode();
        return;
    }
    // 3. no configurator; the task type first
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SetTipContact"), true);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
    // Checked after the picker whether it closed normally or threw. An empty type only brings up
    // this message; the dialog still opens, so the type can be chosen in the box.
    if (ui->suiComboBox1->currentText().isEmpty())
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Не выбран тип задачи, это обязательно значение и Вам предстоит сделать это перед добавлением задачи."));
    // 4. the counterparty and its contact persons
    quietly([this] {
        // The contact persons are filled without a call here: open() fires AfterOpen,
        // CompanyOpened writes the counterparty's name, and that in turn calls
        // RefillContactPersons.
        ADOQuery_COMPANY->close();
        ADOQuery_COMPANY->open();
    });
    // 5. the task types, keeping the chosen text
    quietly([this] {
        // The text has to be read before clear(), which would lose the type just picked.
        // setCurrentText puts it back once the list is filled.
        const QString chosen = ui->suiComboBox1->currentText();
        ADOQuery_VID_CONTACT->close();
        ADOQuery_VID_CONTACT->open();
        ui->suiComboBox1->clear();
        const int name = ADOQuery_VID_CONTACT->fieldIndex(QStringLiteral("DISCRIPTION_VID_CONTCT"));
        ADOQuery_VID_CONTACT->forEachRow(
            [&](int row) { ui->suiComboBox1->addItem(ADOQuery_VID_CONTACT->value(row, name).toString()); });
        ui->suiComboBox1->setCurrentText(chosen);
        // The box holds its own copies of the names by now, so the query need not stay open.
        ADOQuery_VID_CONTACT->close();
    });
    // 6. the executor: the current user unless preset; the enabled users
    quietly([this] {
        // Read before clear() for the same reason as the task type. A preset name wins; with an
        // empty one the current user is taken from the connection window, and if that window does
        // not exist the box stays empty.
        const QString preset = ui->ComboBox_SelectUsers->currentText();
        ADOQuery_USERS->close();
        ADOQuery_USERS->open();
        ui->ComboBox_SelectUsers->clear();
        const int name = ADOQuery_USERS->fieldIndex(QStringLiteral("MANAGER_NAME"));
        ADOQuery_USERS->forEachRow(
            [&](int row) { ui->ComboBox_SelectUsers->addItem(ADOQuery_USERS->value(row, name).toString()); });
        ui->ComboBox_SelectUsers->setCurrentText(preset.isEmpty() && frm_ConectWindow ? frm_ConectWindow->CurrentUserName
                                                                                      : preset);
        ADOQuery_USERS->close();
    });
    // 7. the links the caller gave
    if (ProjectId > 0) {
        // Opening the query runs ProjectOpened through AfterOpen. The step is looked up only after
        // that, and only inside this branch, so a ProjectStepId given without a ProjectId has no
        // effect.
        quietly([this] {
            ADOQuery_LIST_PROGECT->close();
            ADOQuery_LIST_PROGECT->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
            ADOQuery_LIST_PROGECT->open();
        });
        if (ProjectStepId > 0) {
            // findData returns -1 if no entry carries this step id; the current selection is then
            // left alone instead of being cleared.
            const int index = ui->cxLookupComboBoxStep->findData(ProjectStepId);
            if (index >= 0)
                ui->cxLookupComboBoxStep->setCurrentIndex(index);
        }
    }
    if (DealId > 0)
        quietly([this] {
            // The parameter is set between close and open so that the new id takes effect;
            // ShowDeal runs on the open and updates the deal box.
            ADOQueryDeal->close();
            ADOQueryDeal->paramByName(QStringLiteral("ID_DEAL")).setValue(DealId);
            ADOQueryDeal->open();
        });
    // 8. the user's layout of this form
    LoadUserFormConfig(5, this);
    // 9. the recurrence fields
    UpdateRecurrenceLayout();
    // Called directly because toggled fires only on a change: a check box that kept its state
    // since construction would otherwise never have its fields arranged.
    CheckBox_cikleClick();
}

void Tfrm_InsertContact::ApplyDesignMode()
{
    DisableEditors(dxLayoutControl1);
}

void Tfrm_InsertContact::ConfigButtonClick() { DataModule1->ShowFormConfigurator(this); }

// --- close ---

void Tfrm_InsertContact::done(int Result)
{
    // accept(), reject() and closing the window all lead to done(), so this one override covers
    // them. The base version runs only if CloseCardForm returns true; otherwise the dialog stays
    // open. FormClose is handed over as a callback.
    if (CloseCardForm(*this, ui->ConfigButton, m_closed, [this] { FormClose(); }))
        QDialog::done(Result);
}

void Tfrm_InsertContact::FormClose()
{
    // 1. the main window's task list, on TaskId; "Сегодня" when it is closed
    if (RefreshMainTaskList && MainWindowLink) {
        quietly([this] {
            // A null list is treated like a closed one and leads to TodayPeriodClick. An active
            // list is reopened and positioned on the row whose ID_CONTACT equals TaskId.
            ado::Query* list = MainWindowLink->MainTaskList();
            if (list && list->active())
                DataModule1->ReopenAndLocate(TaskId, list, QStringLiteral("ID_CONTACT"));
            else
                MainWindowLink->TodayPeriodClick();
        });
    }
    // 2. the caller's list
    if (RefreshCallerTasks && CallerTaskQuery)
        quietly([this] { DataModule1->ReopenAndLocate(TaskId, CallerTaskQuery, QStringLiteral("ID_CONTACT")); });
    // 3. the configurator hidden
    HideFormConfigurator();
}

// --- the counterparty and its contact persons ---

int Tfrm_InsertContact::CurrentCompanyId() const
{
    return ChosenCompanyKey(ADOQuery_COMPANY);
}

void Tfrm_InsertContact::CompanyOpened()
{
    ui->DBEdit1->setText(ADOQuery_COMPANY->isEmpty()
                             ? QString()
                             : ADOQuery_COMPANY->fieldByName(QStringLiteral("COMPANY_NAME")).asString());
    // The old person has to be emptied before the refill, because RefillContactPersons restores
    // whatever text it finds. Without these two lines a person of the previous counterparty would
    // stay in the box after a new one is picked.
    ui->suiComboBox2->clear();
    ui->suiComboBox2->setCurrentText(QString());
    RefillContactPersons();
}

// Reloads the persons of the current counterparty while keeping the text in the box. CompanyOpened
// calls it with the text already emptied, cxButton1Click with the user's entry in place, so adding
// a person does not wipe what was typed.
void Tfrm_InsertContact::RefillContactPersons()
{
    const QString text = ui->suiComboBox2->currentText();
    ui->suiComboBox2->clear();
    ADOQuery_CONTACT_MAN->close();
    ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
    ADOQuery_CONTACT_MAN->open();
    const int name = ADOQuery_CONTACT_MAN->fieldIndex(QStringLiteral("CONTACT_MAN_NAME"));
    ADOQuery_CONTACT_MAN->forEachRow(
        [&](int row) { ui->suiComboBox2->addItem(ADOQuery_CONTACT_MAN->value(row, name).toString()); });
    ADOQuery_CONTACT_MAN->close();
    ui->suiComboBox2->setCurrentText(text);
}

void Tfrm_InsertContact::DBEdit1PropertiesButtonClick(int Index)
{
    if (Index == 0) {
        PickCompanyInto(ADOQuery_COMPANY);
        return;
    }
    // An id of zero or less means there is no new counterparty to show, and the current one stays.
    // A positive id goes into the parameter, and the reopen refreshes the name and the persons
    // through CompanyOpened.
    const int id = DataModule1->RunNewCounterpartyDialog(true, true, QString());
    if (id > 0) {
        ADOQuery_COMPANY->close();
        ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(id);
        ADOQuery_COMPANY->open();
    }
}

void Tfrm_InsertContact::cxButton1Click()
{
    // The check reads the query parameter rather than a row, so it does not depend on the query
    // being open. Null, an empty text and 0 all count as "no counterparty", and the person dialog
    // is not started for them.
    const QVariant key = ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).value();
    if (key.isNull() || key.toString().isEmpty() || key.toString() == QLatin1String("0")) {
        DataModule1->ShowPlainMessage(QStringLiteral("Невозможно добавить контактное лицо. Контрагент не выбран."));
        return;
    }
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContactMen"), true);
        dialog.Set("CompanyId", key.toInt());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // Runs after every normal return of the dialog, whether or not a person was added, since the
    // result of ShowModal is not examined. After an exception the list is left as it was.
    quietly([this] { RefillContactPersons(); });
}

void Tfrm_InsertContact::cxButton2Click()
{
    if (!MainWindowLink)
        return;
    const int company = CurrentCompanyId();
    const int person = MainWindowLink->FindContactPersonId(ui->suiComboBox2->currentText(), company);
    MainWindowLink->OpenContactPersonCard(person, company, false);
}

void Tfrm_InsertContact::suiURLLabel3Click() { ShowTextList(QStringLiteral("Tfrm_SelectListStandartCel"), ui->dxMemo1); }

void Tfrm_InsertContact::suiURLLabel1Click()
{
    ShowTextList(QStringLiteral("Tfrm_SelectListStandartOtvet"), ui->Memo_rezult);
}

// Serves both text pickers: ClassName selects the list window and Memo is passed to it as
// TargetMemo. The goal link uses dxMemo1, the result link Memo_rezult.
void Tfrm_InsertContact::ShowTextList(const QString& ClassName, QPlainTextEdit* Memo)
{
    try {
        TModalWindow list(ClassName, true);
        list.SetObject("TargetMemo", Memo);
        list.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// --- the result group, the hot marker, the start/end rule ---

void Tfrm_InsertContact::CheckBox_closeClick()
{
    // Unticking only disables the result fields; text already entered in Memo_rezult stays there,
    // so code reading it has to look at the check box as well.
    const bool on = ui->CheckBox_close->isChecked();
    ui->Memo_rezult->setEnabled(on);
    ui->suiURLLabel1->setEnabled(on);
}

void Tfrm_InsertContact::ImageIsHotClick()
{
    // HotFlag holds the state and the button is set to match, because a checkable button also
    // toggles itself on a click. With the mouse still over it the hover colour stays; when the
    // mouse leaves, eventFilter repaints it. Switching on thus shows #ffbe78 first and #e63c3c
    // after leaving.
    HotFlag = !HotFlag;
    ui->ImageIsHot->setChecked(HotFlag);
    SetHotColour(ui->ImageIsHot->underMouse());
}

// Hovering takes precedence over the flag, so the two states look alike under the mouse. The off
// colour is read from the type box's palette at each repaint, so a later palette change is picked
// up at the next one.
void Tfrm_InsertContact::SetHotColour(bool Hover)
{
    // on: the marker colour; off: the type box's own colour; hovering: the hover colour
    if (Hover)
        ui->ImageIsHot->setStyleSheet(QStringLiteral("background-color: %1;").arg(HoverColour.name()));
    else if (HotFlag)
        ui->ImageIsHot->setStyleSheet(QStringLiteral("background-color: %1; color: white;").arg(HotColour.name()));
    else
        ui->ImageIsHot->setStyleSheet(QStringLiteral("background-color: %1;")
                                          .arg(ui->suiComboBox1->palette().color(QPalette::Base).name()));
}

void Tfrm_InsertContact::KeepStartBeforeEnd(bool StartChanged)
{
    // While Initializing is set, the editors can be filled one after another without the rule
    // moving the other end. The tasks:: prefix is needed: without it the name would mean this
    // method, not the shared function.
    if (!Initializing)
        tasks::KeepStartBeforeEnd(ui->DateTimePicker1, ui->dxTimeEdit1, ui->cxDateEditFinishDate, ui->dxTimeEdit2,
                                  StartChanged);
}
