// The softphone's calls: dialling, answering, hanging up, hold, transfer, key tones, the
// incoming call and its caller's address, the connected and the cleared call, the row
// every finished call leaves in the call log, and the recording and playing of files.
#include "ErrorText.h"
#include "FileDialogs.h"
#include "SipPhone.h"
#include "SoftPhoneInternals.h"
#include "TDataModule1.h"
#include "Tfrm_ListIncomingCalls.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_SoftPhone.h"
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QSoundEffect>
#include <QTreeWidget>
#include <QUrl>
#include <stdexcept>

using namespace softphone;

namespace {

// These texts are both what the state column shows and what the code compares, so a changed letter
// breaks the tests on it. Incoming is also written to the direction column, where AddCallLogRow
// looks for it.
const QString Free = QStringLiteral("свободна");
const QString Incoming = QStringLiteral("входящий");

// Turns a cell's text into an id; blank, non-numeric or overflowing text gives 0, which stands for
// "no record". " 42 " gives 42, "12a" gives 0.
int idOf(const QString& Text)
{
    bool ok = false;
    const int id = Text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// A closed query, an empty result and a field the query lacks all come back as an empty string, so
// callers can read the result of a number lookup without first asking whether anything was found.
QString fieldText(ado::Query* q, const char* Field)
{
    return q->active() && !q->isEmpty() && q->fieldIndex(QLatin1String(Field)) >= 0
               ? q->fieldByName(QLatin1String(Field)).asString()
               : QString();
}

} // namespace

namespace softphone {

// The start column keeps its moment as this text and MomentOf reads it back, so both formats must
// change together. Fractions of a second are lost on the way.
QString MomentText(const QDateTime& Moment) { return Moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

// Text that does not fit the format, blank text included, gives an invalid moment;
// CAbtoPhone1ClearedCallSync tests for that and falls back to the end time.
QDateTime MomentOf(const QString& Text) { return QDateTime::fromString(Text.trimmed(), QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

} // namespace softphone

// ---- rules ----

QString Tfrm_SoftPhone::GetSipUri(const QString& Number) const
{
    // A number that already holds "@" counts as a complete address and passes unchanged. Otherwise
    // the selected line's domain is appended: "101" with the domain "pbx" becomes "101@pbx". With
    // no line record the domain part stays empty.
    if (Number.contains(QLatin1Char('@')))
        return Number;
    QString domain;
    if (ADOQuery_SELECT_LINE->active() && !ADOQuery_SELECT_LINE->isEmpty())
        domain = ADOQuery_SELECT_LINE->fieldByName(QStringLiteral("SIP_DOMAIN")).asString();
    return Number + QStringLiteral("@") + domain;
}

QString Tfrm_SoftPhone::GetDialedUri() const { return GetSipUri(ui->FEdtSipUri->text()); }

// Splits a caller's address into Name, which is used for the number lookup, and Caller, which is
// shown. `"Ivan" <sip:101@pbx>` becomes `ivan" <sip:101@pbx>` after the first steps; the quote at
// 4 ends the name "ivan", the characters between ":" at 10 and "@" at 14 give "101", and Caller is
// "(101) ivan". Plain `sip:101@pbx` gives "101" for both.
bool Tfrm_SoftPhone::ParseCallerAddress(const QString& Address, QString& Name, QString& Caller)
{
    // Cleared before any parsing, so a false result leaves both empty; the incoming-call handler
    // carries on with them in that case.
    Name.clear();
    Caller.clear();
    // Lower-casing lets " via" be found in any spelling; the name and user part are therefore
    // returned in lower case too.
    QString text = Address.toLower();
    // With the opening quote gone, the next quote found is the one that closes the name.
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    const int q = text.indexOf(QLatin1Char('"'));
    const int v = text.indexOf(QStringLiteral(" via"));
    const int c = text.indexOf(QLatin1Char(':'));
    const int a = text.indexOf(QLatin1Char('@'));
    // the URI's user part: between the first ":" and the first "@"
    const bool hasUser = c >= 0 && a > c;
    const QString user = hasUser ? text.mid(c + 1, a - c - 1).trimmed() : QString();
    // The order of these tests sets the priority: text before " via" first, then the quoted name,
    // then the bare user part.
    if (v >= 0)
        Name = text.left(v).trimmed();
    else if (q >= 0)
        Name = text.left(q).trimmed();
    else if (hasUser)
        Name = user;
    else
        return false;   // neither a name nor a user part: nothing to show
    // When the user part served as the name it is dropped here, otherwise the same number would be
    // shown twice, as "(101) 101".
    const QString shownUser = user == Name ? QString() : user;
    Caller = shownUser.isEmpty() ? Name : QStringLiteral("(") + shownUser + QStringLiteral(") ") + Name;
    return true;
}

// Translates the status of a cleared call, 0 for a normal end and SIP response codes otherwise. An
// unlisted code gives an empty text, which CAbtoPhone1ClearedCallSync takes as the sign to show
// the phone's own message instead.
QString Tfrm_SoftPhone::StatusText(int Status)
{
    switch (Status) {
    case 0:
        return QStringLiteral("завершён");
    case 403:
    case 404:
    case 480:
        return QStringLiteral("Неверно набран №, или не доступен");
    case 408:
    case 487:
        return QStringLiteral("Время ожидания истекло");
    case 486:
        return QStringLiteral("№ Занят ");
    case 500:
    case 600:
        return QStringLiteral("№ Не доступен");
    case 603:
        return QStringLiteral("Сервер отклонил Ваш запрос");
    default:
        return {};
    }
}

// Makes text usable as one part of a file name by replacing characters one for one, so "a/b:c"
// becomes "a_b_c". Slashes turn into underscores and double dots go as well, so the part cannot
// lead into another folder.
QString Tfrm_SoftPhone::FileNamePart(const QString& Text)
{
    QString out = Text;
    for (QChar& ch : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 32)
            ch = QLatin1Char('_');
    out.replace(QStringLiteral(".."), QStringLiteral("__"));
    return out;
}

// Works out where a recording goes. Company "42", number "101" and the time 14:07:09 give
// "ID_42_TEL_101_DAT_", the day as ddMMyy, then "_TIME_140709.wav". The result is false, with
// Folder and FileName untouched, when the base folder is blank or does not exist; the base folder
// itself is not created.
bool Tfrm_SoftPhone::RecordingPath(const QString& BaseFolder, const QString& CompanyId, const QString& Number,
                                   const QDateTime& Moment, QString& Folder, QString& FileName)
{
    if (BaseFolder.trimmed().isEmpty() || !QDir(BaseFolder).exists())
        return false;
    Folder = QDir(BaseFolder).absolutePath();
    const QString day = QDir(Folder).filePath(Moment.toString(QStringLiteral("yyyyMMdd")));
    // mkpath also succeeds when the day's folder is already there. If it cannot be made, Folder
    // stays at the base folder and the recording goes there.
    if (QDir().mkpath(day))
        Folder = day;
    // A call without a matched company is filed under "0", so the ID part of the name is not left
    // blank.
    const QString company = CompanyId.trimmed().isEmpty() ? QStringLiteral("0") : CompanyId.trimmed();
    FileName = QStringLiteral("ID_") + FileNamePart(company) + QStringLiteral("_TEL_") + FileNamePart(Number)
               + QStringLiteral("_DAT_") + Moment.toString(QStringLiteral("ddMMyy")) + QStringLiteral("_TIME_")
               + Moment.toString(QStringLiteral("HHmmss")) + QStringLiteral(".wav");
    return true;
}

// ---- placing and taking calls ----

void Tfrm_SoftPhone::FBtnDialClick()
{
    Trace trace(this, "FBtnDialClick");
    try {
        // 1. the counterparty and contact of the call being prepared
        for (ado::Query* q : {ADOQuery_SELECT_COMPANY, ADOQuery_CL_LIST})
            if (!q->active())
                q->open();
        // 2. a line first
        if (!LineRegistered) {
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Ваш [Софтфон] не подключен ни к одной из VoIP линий, выберете линию подключитесь и повторите попытку "
                "набора абонента. Полный администратор VoIP линий, находится в разделе [Сервис]"));
            return;
        }
        // 3. a free current line
        QTreeWidgetItem* item = GetLineItem(CurrentLine);
        // Dialling needs a row whose state is exactly Free. A line that rings, dials or talks is
        // left alone without a message.
        if (!item || item->text(ColState) != Free)
            return;
        // 4., 5. the call
        const QString number = ui->FEdtSipUri->text();
        CAbtoPhone1->StartCall(GetDialedUri());
        // Taken before the lookup below, so a slow database does not shift the time shown in the
        // history.
        const QTime dialled = QTime::currentTime();
        // The row leaves the free state only after StartCall has returned; if that throws, the
        // line can still be dialled from.
        item->setText(ColState, QStringLiteral("набор"));
        item->setText(ColCaller, number);
        // For now the start is the moment of dialling. CAbtoPhone1EstablishedCallSync overwrites
        // it on connection, so this value remains only for a call that was not connected.
        item->setText(ColStart, MomentText(QDateTime::currentDateTime()));
        // 6. whom it concerns
        FoundContragentByNumber(number);
        // The lookup's findings are copied into the row because the two queries are shared by all
        // lines and are closed when a call is cleared.
        const QString companyId = fieldText(ADOQuery_SELECT_COMPANY_IN, "ID_COMPANY");
        const QString contactId = fieldText(ADOQuery_CL_LIST_IN, "ID_CONTACT_MAN");
        const QString company = fieldText(ADOQuery_SELECT_COMPANY_IN, "COMPANY_NAME");
        const QString contact = fieldText(ADOQuery_CL_LIST_IN, "CONTACT_MAN_NAME");
        item->setText(ColCompanyId, companyId);
        item->setText(ColContactId, contactId);
        item->setText(ColContact, contact);
        item->setText(ColCompany, company);
        item->setText(ColDirection, QStringLiteral("исходящий"));
        item->setText(ColNumber, number);
        // 7.
        UpdateCallManagementButtons(CurrentLine);
        UpdateStatusBar(1, QString());
        // 8. the number history
        try {
            // The call is already under way here, so a failure is only traced and the editor is
            // still cleared. The tree owns the new row. The columns follow the headers set in
            // BuildWindow, with the two ids in the hidden last ones.
            auto* row = new QTreeWidgetItem(FLvCallListHistory);
            row->setText(0, number);
            row->setText(1, company);
            row->setText(2, contact);
            row->setText(3, dialled.toString(QStringLiteral("HH:mm:ss")));
            row->setText(4, companyId.isEmpty() ? QStringLiteral("0") : companyId);
            row->setText(5, contactId.isEmpty() ? QStringLiteral("0") : contactId);
        } catch (const std::exception& e) {
            trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        }
        // 9.
        ui->FEdtSipUri->clear();
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 2 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SoftPhone::btnAcceptCallClick()
{
    Trace trace(this, "btnAcceptCallClick");
    try {
        QTreeWidgetItem* item = GetLineItem(CurrentLine);
        // A double-click on a line arrives here as well as the button, so the button's enabled
        // state is not enough of a guard; a free line has nothing to answer.
        if (item && item->text(ColState) != Free)
            CAbtoPhone1->AnswerCall();
        // The index is the one AddIncomingRow got for the latest incoming call; a negative value
        // means there is no entry to mark as accepted.
        if (IncomingHistoryIndex >= 0 && frm_ListIncomingCalls)
            frm_ListIncomingCalls->SetStatus(IncomingHistoryIndex, QStringLiteral("принят"));
        ui->cxButtonEditIncomingPhone->clear();
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
    }
}

void Tfrm_SoftPhone::btnHungUpClick()
{
    Trace trace(this, "btnHungUpClick");
    // Only the hang-up is requested here. Freeing the row, writing the log and resetting the
    // buttons are left to CAbtoPhone1ClearedCallSync, which runs the same way whoever ends the
    // call.
    CAbtoPhone1->HangUpLastCall();
    UpdateStatusBar(1, QStringLiteral("завершён"));
    ui->cxButtonEditIncomingPhone->clear();
}

void Tfrm_SoftPhone::FBtnHoldClick()
{
    Trace trace(this, "FBtnHoldClick");
    try {
        // The phone has one call for both directions: FBtnUnholdClick uses it too, and it holds or
        // retrieves depending on the call's present state.
        CAbtoPhone1->HoldRetrieveCurrentCall();
        UpdateStatusBar(1, QStringLiteral("удержание"));
        ui->FBtnUnhold->setEnabled(true);
        ui->FBtnTransfer->setEnabled(true);
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SoftPhone::FBtnUnholdClick()
{
    Trace trace(this, "FBtnUnholdClick");
    try {
        CAbtoPhone1->HoldRetrieveCurrentCall();
        UpdateStatusBar(1, QStringLiteral("разговор"));
        ui->FBtnHold->setEnabled(true);
        ui->FBtnTransfer->setEnabled(false);
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// ---- transfer ----

void Tfrm_SoftPhone::TransferCall(const QString& Number)
{
    // The three transfer commands (to a user, to the responsible manager, to a number) all end
    // here. Failures are reported in the status bar and not passed on, so a caller needs no
    // handling of its own for a refused transfer.
    Trace trace(this, "TransferCall");
    // no number, no transfer: a bare "@" and the domain would reach nobody
    if (Number.trimmed().isEmpty()) {
        trace.Line(QStringLiteral(": End Line 1"));
        UpdateStatusBar(1, QStringLiteral("перевод неудачен"));
        return;
    }
    try {
        // The number is trimmed before the domain is added, since a trailing space would end up
        // inside the address.
        CAbtoPhone1->TransferCall(GetSipUri(Number.trimmed()));
        UpdateStatusBar(1, QStringLiteral("перевод"));
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 2 ") + ExceptionText(e));
        UpdateStatusBar(1, QStringLiteral("перевод неудачен"));
    }
}

void Tfrm_SoftPhone::FBtnTransferClick()
{
    Trace trace(this, "FBtnTransferClick");
    ui->FBtnTransfer->setChecked(false);
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), false);
        // The check box is looked up by name and hidden only if the picker's window has one.
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->setVisible(false);
        picker.Set("Mode", 4).SetObject("PhoneNumberEdit", ui->FEdtSipUri);
        // the picker writes the chosen user's number into the editor; without a choice
        // nothing is transferred
        const int result = picker.ShowModal();
        const QString number = ui->FEdtSipUri->text();
        // Both conditions are needed: the editor may hold digits typed earlier, and accepting the
        // picker without a chosen user would otherwise transfer the call to those.
        if (result == QDialog::Accepted && picker.Get("SelectedManagerId").toInt() > 0)
            TransferCall(number);
        else
            UpdateStatusBar(1, QStringLiteral("перевод неудачен"));
        // The editor only served as the picker's target, so it is emptied; otherwise the next
        // press of the dial button would call the transfer number.
        ui->FEdtSipUri->clear();
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        UpdateStatusBar(1, QStringLiteral("перевод неудачен"));
    }
}

void Tfrm_SoftPhone::dxBarButtonTransferToManagerClick()
{
    Trace trace(this, "dxBarButtonTransferToManagerClick");
    try {
        QTreeWidgetItem* item = ui->FLvCallList->currentItem();
        // The manager is found through the company, so the selected row must carry a company id
        // and the counterparty field must show a name.
        if (ui->cxDBButtonEditContragent->text().trimmed().isEmpty() || !item
            || item->text(ColCompanyId).trimmed().isEmpty()) {
            DataModule1->ShowPlainMessage(QStringLiteral("Контрагент и ответственный не определен"));
            return;
        }
        ado::Query& q = *ADOQuery_SELECT_ID_MANAGER;
        // The query is closed before its parameter changes and reopened, so that it runs again for
        // this row's company.
        q.close();
        q.paramByName(QStringLiteral("ID_COMPANY")).setValue(idOf(item->text(ColCompanyId)));
        q.open();
        // A company without a manager record yields an empty number, which TransferCall turns into
        // the "transfer failed" status without contacting the phone.
        TransferCall(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SIP_AUTHORIZATION_NAME")).asString());
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SoftPhone::dxBarButtonTransferToPhoneNumberClick()
{
    Trace trace(this, "dxBarButtonTransferToPhoneNumberClick");
    try {
        TModalWindow prompt(QStringLiteral("Tfrm_GetPhoneNumber"), false);
        // 1 is the value of QDialog::Accepted. The number is read while the prompt object still
        // exists.
        if (prompt.ShowModal() == 1)
            TransferCall(prompt.Get("PhoneNumber").toString());
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// ---- the keypad ----

void Tfrm_SoftPhone::SET_NUMBER_TEL(const QString& Key)
{
    // One key does two jobs: its character is added to the number editor and its tone is sent to
    // the phone, so the same keypad serves dialling and menus during a call.
    Trace trace(this, "SET_NUMBER_TEL");
    ui->FEdtSipUri->setText(ui->FEdtSipUri->text() + Key);
    CAbtoPhone1->SendTone(Key);
    // These two keys have no sound of their own; for the digits the file is named after the key,
    // so "5" looks for "5.wav" beside the program.
    if (Key == QLatin1String("*") || Key == QLatin1String("#"))
        return;
    // the key's sound from the program's folder, not waited for
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(Key + QStringLiteral(".wav"));
    if (!QFile::exists(file))
        return;
    // One effect object, found again by its name and owned by the window, plays every key. It has
    // to outlive this method because play() returns at once.
    auto* sound = findChild<QSoundEffect*>(QStringLiteral("KeySound"));
    if (!sound) {
        sound = new QSoundEffect(this);
        sound->setObjectName(QStringLiteral("KeySound"));
    }
    // Stopping first lets a quick second press cut off the sound of the one before it.
    sound->stop();
    sound->setSource(QUrl::fromLocalFile(file));
    sound->play();
}

// ---- the phone's call events ----

void Tfrm_SoftPhone::CAbtoPhone1IncomingCallSync(const QString& Address, int Line)
{
    // 1. not now
    if (ui->cxCheckBoxDND->isChecked()) {
        // the ringing line's call, whichever line is current
        const int current = CAbtoPhone1->CurrentLine();
        // RejectCall takes no line and acts on the phone's current one, hence the switch to the
        // ringing line and back. The row is not touched, which is how CAbtoPhone1ClearedCallSync
        // later recognises such a call and skips it.
        CAbtoPhone1->SetCurrentLine(Line);
        CAbtoPhone1->RejectCall();
        CAbtoPhone1->SetCurrentLine(current);
        return;
    }
    QTreeWidgetItem* item = GetLineItem(Line);
    if (!item)
        return;
    // 2. the window up, in front of the others
    if (isVisible())
        hide();
    // Showing the window again also triggers showEvent and through it FormShow, so the auto-start
    // box is read anew with each call taken up here.
    show();
    raise();
    activateWindow();
    // 3. the ringing line becomes the current one unless a call holds the current line
    if (Line == CurrentLine || !CAbtoPhone1->IsLineOccupied(CurrentLine))
        ui->FLvCallList->setCurrentItem(item);
    // 4. the caller
    QString name, caller;
    // An address that cannot be parsed is only logged. The call goes on with an empty name and
    // caller, and the phone field then shows an error text in place of the number.
    if (!ParseCallerAddress(Address, name, caller))
        WriteFormLog(QStringLiteral("CAbtoPhone1IncomingCall: Error Line 1 ") + Address);
    // 5.
    UpdateLineStatus(Line, Incoming, name, caller);
    UpdateCallManagementButtons(Line);
    // Noted before the database is asked, so the incoming-calls list shows when the phone rang and
    // not when the lookup finished.
    const QTime rang = QTime::currentTime();
    // 6.
    ui->cxButtonEditIncomingPhone->setText(caller.isEmpty() ? QStringLiteral("ошибка преобразования") : caller);
    // 7., 8. whom the call concerns
    FoundContragentByNumber(name);
    const QString companyId = fieldText(ADOQuery_SELECT_COMPANY_IN, "ID_COMPANY");
    const QString contactId = fieldText(ADOQuery_CL_LIST_IN, "ID_CONTACT_MAN");
    const QString company = fieldText(ADOQuery_SELECT_COMPANY_IN, "COMPANY_NAME");
    const QString contact = fieldText(ADOQuery_CL_LIST_IN, "CONTACT_MAN_NAME");
    // Uses the ids just found, with 0 for a party that was not matched.
    ReopenParties(idOf(companyId), idOf(contactId));
    // 9.
    item->setText(ColCaller, caller);
    // The number column gets the name the lookup used, not the decorated caller text: "ivan",
    // where the caller column has "(101) ivan".
    item->setText(ColNumber, name);
    item->setText(ColCompanyId, companyId);
    item->setText(ColContactId, contactId);
    item->setText(ColContact, contact);
    item->setText(ColCompany, company);
    item->setText(ColDirection, Incoming);
    // 10. the incoming-calls list
    AddIncomingRow(ui->cxButtonEditIncomingPhone->text(), company, contact, rang, companyId, contactId);
}

// Points the two insert queries at the caller's company and contact. Each one is closed, given its
// id and reopened, because a new parameter has no effect on a result that is already open.
void Tfrm_SoftPhone::ReopenParties(int CompanyId, int ContactId)
{
    ADOQuery_SELECT_COMPANY_INSERT->close();
    ADOQuery_SELECT_COMPANY_INSERT->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    ADOQuery_SELECT_COMPANY_INSERT->open();
    ADOQuery_CL_LIST_INSERT->close();
    ADOQuery_CL_LIST_INSERT->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactId);
    ADOQuery_CL_LIST_INSERT->open();
}

void Tfrm_SoftPhone::AddIncomingRow(const QString& Caption, const QString& Company, const QString& Contact,
                                    const QTime& Rang, const QString& CompanyId, const QString& ContactId)
{
    // Without the list window the call itself is unaffected; only its entry in that list is left
    // out, and the form's log gets a line.
    if (!frm_ListIncomingCalls) {
        WriteFormLog(QStringLiteral("CAbtoPhone1IncomingCall: Error Line 2"));
        return;
    }
    // The returned position is kept so that btnAcceptCallClick can mark this same entry as
    // accepted. Missing ids are stored as "0".
    IncomingHistoryIndex = frm_ListIncomingCalls->AddCall(
        Caption, Company, Contact, Rang, CompanyId.isEmpty() ? QStringLiteral("0") : CompanyId,
        ContactId.isEmpty() ? QStringLiteral("0") : ContactId);
}

void Tfrm_SoftPhone::CAbtoPhone1EstablishedCallSync()
{
    // The line comes from the event and not from the selection, since a call can connect on a line
    // the user is not looking at.
    const int line = EventLine;
    UpdateLineStatus(line, QStringLiteral("разговор"), QString(), QString());
    SetPanelColor(1, Green);
    UpdateStatusBar(1, QStringLiteral("разговор"));
    // The buttons belong to the selected line, so they are refreshed only when that is the line
    // that connected.
    if (ui->FLvCallList->currentItem() && ui->FLvCallList->currentItem() == GetLineItem(line))
        UpdateCallManagementButtons(CurrentLine);
    // Replaces the moment of dialling, so the logged start of an answered call is the start of the
    // conversation.
    if (QTreeWidgetItem* item = GetLineItem(line))
        item->setText(ColStart, MomentText(QDateTime::currentDateTime()));
    // With this setting every connected call is recorded automatically, and
    // UpdateCallManagementButtons keeps the manual recording buttons disabled.
    if (frm_ConectWindow && frm_ConectWindow->SaveAllCalls)
        FBtnStartRecordingClick();
}

void Tfrm_SoftPhone::CAbtoPhone1ClearedCallSync()
{
    // The steps depend on their order: the row's state and start are read before the row is freed,
    // the recording is stopped and the log written while the columns are still filled, and only
    // then are they blanked and the buttons refreshed.
    const int line = EventLine;
    const int status = EventStatus;
    QTreeWidgetItem* item = GetLineItem(line);
    // a call the window never took up (one rejected while "Не беспокоить" is ticked) leaves
    // no trace
    if (item && item->text(ColState) == Free && item->text(ColNumber).isEmpty() && item->text(ColCaller).isEmpty())
        return;
    // Taken once and used for all that follows, so a missed call gets exactly the same start and
    // end in the log.
    const QDateTime cleared = QDateTime::currentDateTime();
    // 1. a call that never got past ringing is a missed one, started when it ended
    const bool missed = item && item->text(ColState) == Incoming;
    QDateTime start = missed || !item ? cleared : MomentOf(item->text(ColStart));
    if (!start.isValid())
        start = cleared;   // no start noted: the call is logged as ending when it started
    // 2.
    if (item) {
        // Done before the buttons are refreshed at the end, because they are derived from this
        // state text.
        item->setCheckState(0, Qt::Unchecked);
        item->setText(ColState, Free);
    }
    // 3. the status
    QString text = StatusText(status);
    // The phone's message steps in where StatusText has no wording. For 486 the built-in text is
    // kept; 503 has none, so EventMessage is shown.
    if (status == 100500 || (status > 0 && text.isEmpty()))
        text = EventMessage;
    UpdateStatusBar(1, text);
    // Any status other than 0 colours the panel dark red, even when no text could be found for it.
    SetPanelColor(1, status != 0 ? DarkRed : Green);
    // 4. a recording ends with its call, whatever the call's end
    if (RecordingActive)
        FBtnStopRecordingClick();
    // Only a call that ends with status 0 gets a log row. One that ends with, say, 486 for a busy
    // number shows its message but is not logged.
    if (status == 0) {
        UpdateStatusBar(1, QStringLiteral("завершён"));
        // Must come before the columns are blanked below, since the log row takes its number, ids,
        // direction and recording path from them.
        if (item)
            AddCallLogRow(item, missed, start, cleared);
    }
    // 5.
    if (item)
        for (int column = ColCaller; column <= ColNumber; ++column)
            item->setText(column, QString());
    ui->cxButtonEditIncomingPhone->clear();
    // With these closed, the counterparty, contact and task buttons find no record and do nothing
    // until the next lookup.
    ADOQuery_SELECT_COMPANY_IN->close();
    ADOQuery_CL_LIST_IN->close();
    UpdateStatusBar(3, QString::number(status));
    // 6.
    if (line == CurrentLine)
        UpdateCallManagementButtons(line);
}

void Tfrm_SoftPhone::AddCallLogRow(QTreeWidgetItem* Item, bool Missed, const QDateTime& Start, const QDateTime& Final)
{
    // Errors stay inside this method, so a failed insert is reported but does not keep
    // CAbtoPhone1ClearedCallSync from finishing its clean-up.
    try {
        ado::Command insert(DataModule1->ADOConnection1);
        insert.setCommandText(QStringLiteral(
            "insert into dbo.LIST_LOG_CALL (DATE_CAL, TIME_START, TIME_FINAL, TEL_NUMBER, ID_COMPANY, ID_CONTACT_MAN, "
            "ID_CONTACT, PRIM, ID_MANAGER, MANAGER_NAME, ID_TIP, SAVE_FILE, IS_CANCEL) values (CAST(:DATE_CAL AS "
            "timestamp), CAST(:TIME_START AS timestamp), CAST(:TIME_FINAL AS timestamp), :TEL_NUMBER, "
            "CAST(:ID_COMPANY AS integer), CAST(:ID_CONTACT_MAN AS integer), CAST(:ID_CONTACT AS integer), :PRIM, "
            "CAST(:ID_MANAGER AS integer), :MANAGER_NAME, CAST(:ID_TIP AS integer), :SAVE_FILE, CAST(:IS_CANCEL AS "
            "integer))"));
        // The day is the start's day at midnight: a call from 23:58 to 00:03 is filed under the
        // day it began.
        insert.paramByName(QStringLiteral("DATE_CAL")).setValue(QDateTime(Start.date(), QTime(0, 0)));
        insert.paramByName(QStringLiteral("TIME_START")).setValue(Start);
        insert.paramByName(QStringLiteral("TIME_FINAL")).setValue(Final);
        insert.paramByName(QStringLiteral("TEL_NUMBER")).setValue(GetPhoneNumberFromList(Item).left(255));
        // A party that was not matched is stored as 0, not as null.
        insert.paramByName(QStringLiteral("ID_COMPANY")).setValue(idOf(Item->text(ColCompanyId)));
        insert.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(idOf(Item->text(ColContactId)));
        // An empty QVariant is written as null; ID_TIP below is handled the same way.
        insert.paramByName(QStringLiteral("ID_CONTACT")).setValue(QVariant());
        // Everything that is not marked incoming is logged as outgoing, a blank direction
        // included.
        insert.paramByName(QStringLiteral("PRIM"))
            .setValue(Item->text(ColDirection) == Incoming ? QStringLiteral("Входящий") : QStringLiteral("Исходящий"));
        insert.paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
        insert.paramByName(QStringLiteral("MANAGER_NAME"))
            .setValue((frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString()).left(100));
        insert.paramByName(QStringLiteral("ID_TIP")).setValue(QVariant());
        // The path was put in the row when recording started and is empty for a call that was not
        // recorded. Longer text is cut to 255 characters.
        insert.paramByName(QStringLiteral("SAVE_FILE")).setValue(Item->text(ColPath).left(255));
        insert.paramByName(QStringLiteral("IS_CANCEL")).setValue(Missed ? 1 : 0);
        insert.execute();
    } catch (const std::exception& e) {
        WriteFormLog(QStringLiteral("CAbtoPhone1ClearedCall: Error Line 1 ") + ExceptionText(e));
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка внесения информация в список статистики звонков: ")
                                     + ExceptionText(e));
    }
}

// ---- recording and playing ----

void Tfrm_SoftPhone::FBtnStartRecordingClick()
{
    // Runs both from the button and automatically when a call connects.
    Trace trace(this, "FBtnStartRecordingClick");
    QTreeWidgetItem* item = GetLineItem(CurrentLine);
    if (!item)
        return;
    const QString base = ADOQuery_SELECT_LINE->active() && !ADOQuery_SELECT_LINE->isEmpty()
                             ? ADOQuery_SELECT_LINE->fieldByName(QStringLiteral("SIP_AUDIO_RECORD_FOLDER")).asString()
                             : QString();
    QString folder, fileName;
    const QDateTime now = QDateTime::currentDateTime();
    // The file name is built from the row's company and number, so the row has to be filled by
    // now. If the folder is unavailable, a note goes to the memo and the call continues
    // unrecorded.
    if (!RecordingPath(base, item->text(ColCompanyId), GetPhoneNumberFromList(item), now, folder, fileName)) {
        ui->Memo_prim->appendPlainText(QStringLiteral("Ошибка! [Директория записи файлов не доступна]"));
        return;
    }
    const QString path = QDir(folder).filePath(fileName);
    try {
        // The flag and the row's path are set only after this returns. If it throws, the log gets
        // no path to a file that was not started, and the cleared call has no recording to stop.
        CAbtoPhone1->StartRecording(path);
        RecordingActive = true;
        ui->Memo_prim->appendPlainText(QStringLiteral("Записывается разговор, старт: ") + MomentText(now));
        ui->Memo_prim->appendPlainText(QStringLiteral("Файл: ") + fileName);
        ui->Memo_prim->appendPlainText(QStringLiteral("Путь: ") + path);
        item->setText(ColPath, path);
    } catch (const std::exception& e) {
        trace.Line(QStringLiteral(": Error Line 1 ") + ExceptionText(e));
        ui->Memo_prim->appendPlainText(QStringLiteral("Ошибка записи файла"));
        ui->Memo_prim->appendPlainText(fileName);
        ui->Memo_prim->appendPlainText(ExceptionText(e));
    }
}

void Tfrm_SoftPhone::FBtnStopRecordingClick()
{
    Trace trace(this, "FBtnStopRecordingClick");
    // The phone is asked to stop only while the current line is occupied; the flag is reset in
    // either case, so the next call starts from a known state.
    if (CAbtoPhone1->IsLineOccupied(CurrentLine))
        CAbtoPhone1->StopRecording();
    if (RecordingActive)
        ui->Memo_prim->appendPlainText(QStringLiteral("Запись остановлена: ") + MomentText(QDateTime::currentDateTime()));
    RecordingActive = false;
}

void Tfrm_SoftPhone::FBtnStartPlayClick()
{
    Trace trace(this, "FBtnStartPlayClick");
    const QString folder = ADOQuery_SELECT_LINE->active() && !ADOQuery_SELECT_LINE->isEmpty()
                               ? ADOQuery_SELECT_LINE->fieldByName(QStringLiteral("SIP_AUDIO_RECORD_FOLDER")).asString()
                               : QString();
    // the recordings' folder first
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.setObjectName(QStringLiteral("OpenDialog_WAV"));
    dialog.Filter = QStringLiteral("Files *.wav|*.wav|All Files|*.*");
    dialog.Title = QStringLiteral("Файл для прослушивания");
    // The trailing slash marks this as a folder with no file name. The user may still pick a file
    // from elsewhere.
    if (!folder.trimmed().isEmpty())
        dialog.FileName = QDir(folder).absolutePath() + QStringLiteral("/");
    if (!dialog.Execute(this))
        return;
    CAbtoPhone1->PlayFile(dialog.FileName);
}

void Tfrm_SoftPhone::FBtnStopPlayingClick()
{
    Trace trace(this, "FBtnStopPlayingClick");
    CAbtoPhone1->StopPlayback();
}
