// The softphone as the user sees it: the caller's counterparty and contact person found by
// the number, the buttons that follow the current line, the fields' buttons, the number
// editor with its history and phone picker, calling a user, volumes and mutes, "Не
// беспокоить" and the auto-start box.
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "SipPhone.h"
#include "SoftPhoneInternals.h"
#include "TDataModule1.h"
#include "Tfrm_ListIncomingCalls.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_SoftPhone.h"
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTreeWidget>

using namespace softphone;

namespace {

// Must match, letter for letter, the text that the call handlers write to the state column,
// because the button rules below compare against it.
const QString Free = QStringLiteral("свободна");

// Gives 0 for blank or non-numeric text, so a line without a call queries for id 0 instead of
// failing.
int idOf(const QString& Text)
{
    bool ok = false;
    const int id = Text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// The active test comes first so that isEmpty is asked only of an open query.
bool hasRow(ado::Query* q) { return q->active() && !q->isEmpty(); }

} // namespace

// Creates the parts that are not in the form and connects the controls. It is meant to run once,
// as a second run would create the parts again and make each click act twice. The handlers use
// CAbtoPhone1 when they fire, so the phone must exist before a slider or mute box changes. The
// validator limits typing only: setText passes it by, so pickers can write any number into the
// editor.
void Tfrm_SoftPhone::BuildWindow()
{
    // the number editor: digits, "+", ",", "*" and "#"; Enter dials
    ui->FEdtSipUri->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,+,*,#]+")), ui->FEdtSipUri));
    // The window sees the editor's keys before the editor does, so eventFilter can turn Enter into
    // dialling.
    ui->FEdtSipUri->installEventFilter(this);
    Action1 = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                          QStringLiteral("Телефоны контрагента"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setToolTip(QStringLiteral("Выбрать номер из телефонов контрагента"));
    ui->FEdtSipUri->addAction(Action1, QLineEdit::TrailingPosition);
    connect(Action1, &QAction::triggered, this, &Tfrm_SoftPhone::Action1Execute);

    // the number history: the editor's drop-down
    FLvCallListHistory = new QTreeWidget(this);
    FLvCallListHistory->setObjectName(QStringLiteral("FLvCallListHistory"));
    // As a popup the list is a top-level window that closes on a click outside it, though this
    // window still owns it.
    FLvCallListHistory->setWindowFlags(Qt::Popup);
    FLvCallListHistory->setRootIsDecorated(false);
    FLvCallListHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLvCallListHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLvCallListHistory->setSortingEnabled(false);
    // FBtnDialClick fills its rows by column index in this order, so a column added or moved here
    // has to be moved there as well. The width array and its loop bound of 6 follow the same
    // count.
    FLvCallListHistory->setHeaderLabels({QStringLiteral("номер"), QStringLiteral("контрагент"), QStringLiteral("контакт"),
                                         QStringLiteral("время"), QStringLiteral("IDк"), QStringLiteral("IDкл")});
    const int historyWidths[] = {100, 110, 180, 90, 1, 1};
    for (int i = 0; i < 6; ++i)
        FLvCallListHistory->setColumnWidth(i, historyWidths[i]);
    // The two id columns are hidden from the user, but their text can still be read from the row.
    FLvCallListHistory->setColumnHidden(4, true);
    FLvCallListHistory->setColumnHidden(5, true);
    // Needed for Enter in the list, which eventFilter treats as a click on the current row.
    FLvCallListHistory->installEventFilter(this);
    connect(FLvCallListHistory, &QTreeWidget::itemClicked, this, &Tfrm_SoftPhone::FLvCallListHistoryClick);
    connect(ui->FBtnHistory, &QToolButton::clicked, this, &Tfrm_SoftPhone::ShowHistory);

    // the keypad
    const std::pair<QPushButton*, const char*> keys[] = {
        {ui->FBtn0, "0"}, {ui->FBtn1, "1"}, {ui->FBtn2, "2"}, {ui->FBtn3, "3"}, {ui->FBtn4, "4"}, {ui->FBtn5, "5"},
        {ui->FBtn6, "6"}, {ui->FBtn7, "7"}, {ui->FBtn8, "8"}, {ui->FBtn9, "9"}, {ui->FBtnStar, "*"}, {ui->FBtnPound, "#"}};
    for (const auto& [button, key] : keys) {
        // Each handler keeps its own copy of the key. The table is local to this method and is
        // gone by the time a button is pressed.
        const QString k = QLatin1String(key);
        connect(button, &QPushButton::clicked, this, [this, k] { SET_NUMBER_TEL(k); });
    }

    // the call commands
    connect(ui->FBtnDial, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnDialClick);
    connect(ui->btnAcceptCall, &QPushButton::clicked, this, &Tfrm_SoftPhone::btnAcceptCallClick);
    connect(ui->btnHungUp, &QPushButton::clicked, this, &Tfrm_SoftPhone::btnHungUpClick);
    connect(ui->FBtnHold, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnHoldClick);
    connect(ui->FBtnUnhold, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnUnholdClick);
    auto* transferMenu = new QMenu(ui->FBtnTransfer);
    transferMenu->setObjectName(QStringLiteral("dxBarPopupMenuTransfer"));
    QAction* toUser = transferMenu->addAction(QStringLiteral("на пользователя"));
    toUser->setObjectName(QStringLiteral("dxBarButtonTransferToUser"));
    QAction* toManager = transferMenu->addAction(QStringLiteral("на ответственного"));
    toManager->setObjectName(QStringLiteral("dxBarButtonTransferToManager"));
    QAction* toNumber = transferMenu->addAction(QStringLiteral("на номер"));
    toNumber->setObjectName(QStringLiteral("dxBarButtonTransferToPhoneNumber"));
    ui->FBtnTransfer->setMenu(transferMenu);
    // A click on the button and the first menu item share one handler, so the plain click means
    // "transfer to a user".
    connect(ui->FBtnTransfer, &QToolButton::clicked, this, &Tfrm_SoftPhone::FBtnTransferClick);
    connect(toUser, &QAction::triggered, this, &Tfrm_SoftPhone::FBtnTransferClick);
    connect(toManager, &QAction::triggered, this, &Tfrm_SoftPhone::dxBarButtonTransferToManagerClick);
    connect(toNumber, &QAction::triggered, this, &Tfrm_SoftPhone::dxBarButtonTransferToPhoneNumberClick);
    connect(ui->BarLargeButton_MANAGER, &QPushButton::clicked, this, &Tfrm_SoftPhone::BarLargeButton_MANAGERClick);
    connect(ui->FBtnStartRecording, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnStartRecordingClick);
    connect(ui->FBtnStopRecording, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnStopRecordingClick);
    connect(ui->FBtnStartPlay, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnStartPlayClick);
    connect(ui->FBtnStopPlaying, &QPushButton::clicked, this, &Tfrm_SoftPhone::FBtnStopPlayingClick);

    // the fields' buttons
    connect(ui->cxDBButtonEditContragentButton0, &QToolButton::clicked, this,
            [this] { cxDBButtonEditContragentPropertiesButtonClick(0); });
    // The number tells the shared handler which button was pressed: 0 opens the company's card, 1
    // creates a new counterparty.
    connect(ui->cxDBButtonEditContragentButton1, &QToolButton::clicked, this,
            [this] { cxDBButtonEditContragentPropertiesButtonClick(1); });
    connect(ui->cxDBButtonEditContactButton0, &QToolButton::clicked, this,
            &Tfrm_SoftPhone::cxDBButtonEditContactPropertiesButtonClick);
    connect(ui->cxButtonEditIncomingPhoneButton0, &QToolButton::clicked, this,
            &Tfrm_SoftPhone::cxButtonEditIncomingPhonePropertiesButtonClick);
    connect(ui->cxButtonAddTask, &QPushButton::clicked, this, &Tfrm_SoftPhone::cxButtonAddTaskClick);

    // the lines
    connect(ui->FLvCallList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { _FLvCallListSelectItem(item); });
    connect(ui->FLvCallList, &QTreeWidget::itemDoubleClicked, this, &Tfrm_SoftPhone::FLvCallListDblClick);

    // volumes and mutes
    ui->ImageSpeaker->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    ui->ImageMicrophone->setPixmap(style()->standardIcon(QStyle::SP_MediaVolumeMuted).pixmap(16, 16));
    // The slider's position is passed on in steps of ten, so position 7 sets the volume to 70.
    connect(ui->TrackBar_SPIKER, &QSlider::valueChanged, this,
            [this](int position) { CAbtoPhone1->SetPlaybackVolume(position * 10); });
    connect(ui->TrackBar_MICR, &QSlider::valueChanged, this,
            [this](int position) { CAbtoPhone1->SetRecordVolume(position * 10); });
    // Only a full tick mutes. The grey third state counts as not muted, and the same holds for the
    // microphone box.
    connect(ui->CheckBox_mute_spiker, &QCheckBox::stateChanged, this,
            [this](int state) { CAbtoPhone1->SetPlaybackMuted(state == Qt::Checked); });
    connect(ui->cxCheckBox1, &QCheckBox::stateChanged, this,
            [this](int state) { CAbtoPhone1->SetRecordMuted(state == Qt::Checked); });
    // from grey, a click ticks the box
    for (QCheckBox* box : {ui->CheckBox_mute_spiker, ui->cxCheckBox1})
        connect(box, &QCheckBox::clicked, box, [box] { box->setTristate(false); });

    // The handler only colours the box. The setting itself is read from the box by
    // CAbtoPhone1IncomingCallSync when a call comes in.
    connect(ui->cxCheckBoxDND, &QCheckBox::toggled, this, &Tfrm_SoftPhone::cxCheckBoxDNDPropertiesEditValueChanged);
    connect(ui->cxDBCheckBoxAutomaticShowPhone, &QCheckBox::toggled, this,
            &Tfrm_SoftPhone::cxDBCheckBoxAutomaticShowPhonePropertiesChange);
    // Hidden to begin with; FormShow decides on each showing whether the panel is wanted.
    ui->Panel_filtr->setVisible(false);
    resize(752, 529);
}

// ---- showing ----

void Tfrm_SoftPhone::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Only a show requested by the program reloads the settings.
    if (!Event->spontaneous())
        FormShow();
}

void Tfrm_SoftPhone::FormShow()
{
    ui->Panel_filtr->setVisible(frm_ConectWindow && frm_ConectWindow->SaveAllCalls);
    try {
        // Setting the box below emits the same signal as a user's click. The flag keeps
        // cxDBCheckBoxAutomaticShowPhonePropertiesChange from writing the value just read straight
        // back to the database.
        m_loadingShowPhone = true;
        ado::Query& q = *ADOQuery_SELECT_SHOW_PHONE;
        q.close();
        q.paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
        q.open();
        // The setting is stored as text: "True" in any letter case ticks the box, while another
        // value or a missing record leaves it unticked.
        ui->cxDBCheckBoxAutomaticShowPhone->setChecked(
            hasRow(&q) && q.fieldByName(QStringLiteral("SHOW_PHONE_PANEL")).asString().compare(
                              QStringLiteral("True"), Qt::CaseInsensitive) == 0);
    } catch (const std::exception& e) {
        WriteFormLog(QStringLiteral("FormShow: Error Line 1 ") + ExceptionText(e));
    }
    // Stands after the catch so that a failed read also lifts the flag; otherwise later clicks on
    // the box would not be saved.
    m_loadingShowPhone = false;
}

bool Tfrm_SoftPhone::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true ends the key's journey, so Enter neither reaches the control nor triggers the
    // dialog's default button. Both the main Enter key and the one on the numeric pad count. Other
    // keys go to the base class.
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (Watched == ui->FEdtSipUri && enter) {
            FBtnDialClick();
            return true;
        }
        if (Watched == FLvCallListHistory && enter) {
            FLvCallListHistoryClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void Tfrm_SoftPhone::ShowHistory()
{
    // A popup is placed in screen coordinates, so the editor's lower left corner is converted
    // before the list is moved there.
    const QPoint below = ui->FEdtSipUri->mapToGlobal(QPoint(0, ui->FEdtSipUri->height()));
    FLvCallListHistory->resize(500, 200);
    FLvCallListHistory->move(below);
    FLvCallListHistory->show();
    // With the focus in the list, the arrow keys and Enter work without a click first.
    FLvCallListHistory->setFocus();
}

// Copies the names from the current records of the two lookup queries into the fields. A query
// that is closed, empty or without the field blanks its field, so the previous caller's name does
// not linger.
void Tfrm_SoftPhone::ShowParties()
{
    auto first = [](ado::Query* q, const char* field) {
        return hasRow(q) && q->fieldIndex(QLatin1String(field)) >= 0 ? q->fieldByName(QLatin1String(field)).asString()
                                                                    : QString();
    };
    ui->cxDBButtonEditContragent->setText(first(ADOQuery_SELECT_COMPANY_IN, "COMPANY_NAME"));
    ui->cxDBButtonEditContact->setText(first(ADOQuery_CL_LIST_IN, "CONTACT_MAN_NAME"));
}

// ---- the counterparty of a number ----

void Tfrm_SoftPhone::FoundContragent(const QString& Number, int PreferredCompanyId)
{
    // The lookup has two stages: companies that have this number, then the contacts of the chosen
    // company that have it. The second depends on the record the first stands on, so the order
    // cannot be swapped.
    ado::Query& companies = *ADOQuery_SELECT_COMPANY_IN;
    companies.close();
    companies.paramByName(QStringLiteral("TELEPHONE")).setValue(Number);
    companies.open();
    if (PreferredCompanyId > 0)
        for (int row = 0; companies.hasRecord(row); ++row)
            if (companies.value(row, companies.fieldIndex(QStringLiteral("ID_COMPANY"))).toInt() == PreferredCompanyId) {
                companies.setRecNo(row);
                break;
            }
    // -1 stands for no company. The contacts query is still reopened with it, which replaces the
    // contacts of the previous number.
    const int company = hasRow(&companies) ? companies.fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : -1;
    ado::Query& contacts = *ADOQuery_CL_LIST_IN;
    contacts.close();
    contacts.paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
    contacts.paramByName(QStringLiteral("TELEPHONE")).setValue(Number);
    contacts.open();
    ShowParties();
}

// ---- the button rules ----

void Tfrm_SoftPhone::UpdateCallManagementButtons(int Line)
{
    // The buttons are derived afresh from the row's state text and the record-all setting, so this
    // can be called at any time for a line; an unknown line changes nothing. While dialling, for
    // example, hanging up is possible but holding, transferring and answering are not.
    QTreeWidgetItem* item = GetLineItem(Line);
    if (!item)
        return;
    const QString state = item->text(ColState);
    const bool free = state == Free;
    const bool autoRecord = frm_ConectWindow && frm_ConectWindow->SaveAllCalls;
    // When all calls are recorded automatically, neither starting nor stopping by hand is offered.
    ui->FBtnStartRecording->setEnabled(!free && !autoRecord);
    ui->FBtnStopRecording->setEnabled(!free && !autoRecord);
    ui->btnAcceptCall->setEnabled(!free && state == QStringLiteral("входящий"));
    ui->FBtnHold->setEnabled(!free && state == QStringLiteral("разговор"));
    ui->FBtnTransfer->setEnabled(!free && state == QStringLiteral("разговор"));
    // Switched off here for every state; FBtnHoldClick enables it once a call has been put on
    // hold.
    ui->FBtnUnhold->setEnabled(false);
    ui->FBtnStartPlay->setEnabled(!free);
    ui->FBtnStopPlaying->setEnabled(!free);
    ui->btnHungUp->setEnabled(!free);
    // Dialling and calling a user start a new call, so both need a free line, the reverse of the
    // hang-up button.
    ui->FBtnDial->setEnabled(free);
    ui->BarLargeButton_MANAGER->setEnabled(free);
}

// ---- the lines ----

void Tfrm_SoftPhone::_FLvCallListSelectItem(QTreeWidgetItem* Item)
{
    // Runs whenever the current row changes, by mouse, keyboard or an incoming call that selects
    // its line. Until a line is registered there is nothing to switch, and the item is null when
    // no row is current.
    if (!LineRegistered || !Item)
        return;
    Trace trace(this, "_FLvCallListSelectItem");
    const int line = ui->FLvCallList->indexOfTopLevelItem(Item) + 1;
    // The phone switches first, so that the buttons enabled next act on the line the user sees.
    CAbtoPhone1->SetCurrentLine(line);
    UpdateCallManagementButtons(line);
    try {
        // Reloads the company and contact stored in the row; a line without a call has blank ids
        // and asks for 0.
        ADOQuery_SELECT_COMPANY->close();
        ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(idOf(Item->text(ColCompanyId)));
        ADOQuery_SELECT_COMPANY->open();
        ADOQuery_CL_LIST->close();
        ADOQuery_CL_LIST->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(idOf(Item->text(ColContactId)));
        ADOQuery_CL_LIST->open();
        const QString number = GetPhoneNumberFromList(Item);
        // The lookup queries are shared by all lines. Closing them for a row without a number
        // keeps the caller of the previously selected line from being taken for this one.
        if (!number.isEmpty()) {
            FoundContragentByNumber(number);
        } else {
            ADOQuery_SELECT_COMPANY_IN->close();
            ADOQuery_CL_LIST_IN->close();
        }
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
    }
    // Reached after a failed query too. The incoming-call handler selects the row before it fills
    // this field, otherwise its text would be wiped here.
    ui->cxButtonEditIncomingPhone->clear();
}

// The press of the mouse has already made the row current, so the answer goes to the line that was
// double-clicked.
void Tfrm_SoftPhone::FLvCallListDblClick() { btnAcceptCallClick(); }

void Tfrm_SoftPhone::FLvCallListHistoryClick()
{
    QTreeWidgetItem* row = FLvCallListHistory->currentItem();
    if (!row)
        return;
    // Set before the lookup, so the number is ready to dial even if the database fails; the list
    // closes in both cases.
    ui->FEdtSipUri->setText(row->text(0));
    try {
        FoundContragentByNumber(row->text(0));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    FLvCallListHistory->hide();
}

// ---- the fields' buttons ----

void Tfrm_SoftPhone::cxDBButtonEditContragentPropertiesButtonClick(int Button)
{
    Trace trace(this, "cxDBButtonEditContragentPropertiesButtonClick");
    if (Button == 0) {
        // The card is given the lookup query itself through a data source, so it opens on the
        // company that query currently stands on.
        if (hasRow(ADOQuery_SELECT_COMPANY_IN) && MainWindowLink) {
            ado::DataSource source;
            source.setDataSet(ADOQuery_SELECT_COMPANY_IN);
            MainWindowLink->OpenCompanyCard(&source);
        }
        return;
    }
    // a new counterparty with the caller's number, while a call without a match is on
    if (!ui->btnHungUp->isEnabled() || hasRow(ADOQuery_SELECT_COMPANY_IN))
        return;
    // The number comes from the selected line's row, and without one there is nothing to hand to
    // the new counterparty.
    QTreeWidgetItem* item = ui->FLvCallList->currentItem();
    const QString number = GetPhoneNumberFromList(item);
    if (!item || number.isEmpty())
        return;
    try {
        // The call can end while the dialog is open, so the hang-up button is checked again
        // afterwards. Only then is the lookup repeated, with the new id as the preferred one in
        // case other companies share the number.
        const int id = DataModule1->RunNewCounterpartyDialog(false, true, number);
        if (id > 0 && ui->btnHungUp->isEnabled())
            FoundContragent(number, id);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_SoftPhone::cxDBButtonEditContactPropertiesButtonClick()
{
    // Both ids are needed for the card: the contact's and that of the company it was found under.
    if (!ADOQuery_SELECT_COMPANY_IN->active() || !hasRow(ADOQuery_CL_LIST_IN) || !MainWindowLink)
        return;
    MainWindowLink->OpenContactPersonCard(ADOQuery_CL_LIST_IN->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger(),
                                          ADOQuery_SELECT_COMPANY_IN->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(),
                                          false);
}

void Tfrm_SoftPhone::cxButtonEditIncomingPhonePropertiesButtonClick()
{
    // The list is modal but runs its own event loop, so calls can still arrive and end while it is
    // open.
    if (frm_ListIncomingCalls)
        frm_ListIncomingCalls->exec();
}

void Tfrm_SoftPhone::cxButtonAddTaskClick()
{
    Trace trace(this, "cxButtonAddTaskClick");
    // A task is always tied to a company, so without a matched caller the button does nothing.
    if (!hasRow(ADOQuery_SELECT_COMPANY_IN))
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        // The company id is put into the dialog's own query before it is shown, so the dialog
        // starts with the caller's company.
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(ADOQuery_SELECT_COMPANY_IN->fieldByName(QStringLiteral("ID_COMPANY")).asInteger());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_SoftPhone::Action1Execute()
{
    Trace trace(this, "Action1Execute");
    // This is the company of the selected line, loaded by _FLvCallListSelectItem, and not the
    // result of the number lookup.
    if (!ADOQuery_SELECT_COMPANY->active())
        return;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectTelephone"), true);
        // An open query without a record passes 0, so the picker opens with no company set.
        picker.Set("CompanyId", hasRow(ADOQuery_SELECT_COMPANY)
                                    ? ADOQuery_SELECT_COMPANY->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                                    : 0);
        picker.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        picker.Set("PickMode", 4).SetObject("TargetControl", ui->FEdtSipUri);
        // The result is not examined: the picker has the editor as its target, and a cancelled
        // choice needs no action here.
        picker.ShowModal();
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_SoftPhone::BarLargeButton_MANAGERClick()
{
    Trace trace(this, "BarLargeButton_MANAGERClick");
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), false);
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->setVisible(false);
        // The picker is set up as in FBtnTransferClick, but here the chosen number stays in the
        // editor and this method starts no call.
        picker.Set("Mode", 4).SetObject("PhoneNumberEdit", ui->FEdtSipUri);
        picker.ShowModal();
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// ---- the bottom strip ----

void Tfrm_SoftPhone::cxCheckBoxDNDPropertiesEditValueChanged()
{
    // An empty style sheet removes the red again and restores the normal look.
    QCheckBox* box = ui->cxCheckBoxDND;
    box->setStyleSheet(box->isChecked() ? QStringLiteral("QCheckBox { background-color: #d03030; color: white; }")
                                        : QString());
}

void Tfrm_SoftPhone::cxDBCheckBoxAutomaticShowPhonePropertiesChange()
{
    // FormShow is setting the box from the stored value, so this change did not come from the user
    // and must not be saved.
    if (m_loadingShowPhone)
        return;
    ado::Query& q = *ADOQuery_SELECT_SHOW_PHONE;
    try {
        // The setting is changed in the record that FormShow loaded; with no such record there is
        // nothing to edit.
        if (!hasRow(&q))
            return;
        q.edit();
        // Written as the same "True" and "False" texts that FormShow compares with. The value
        // reaches the database only with the post that follows.
        q.fieldByName(QStringLiteral("SHOW_PHONE_PANEL"))
            .setValue(ui->cxDBCheckBoxAutomaticShowPhone->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        q.post();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}
