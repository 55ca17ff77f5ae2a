/*
 * Sends a message from one user to another through a stored procedure. The public senders fill in
 * the defaults and the current user as sender, then pass everything to SendUserMessageFrom, which
 * checks the input, sets the parameters and runs the procedure. One procedure object, kept under
 * the data module, serves every send. The result is the procedure's return value, or -1 when
 * nothing was sent or no value came back.
 */
#include "Sendmessagetools.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include <QDate>
#include <exception>

QDateTime MessageTimeOfDay(const QTime& Time)
{
    // 30 December 1899 is day zero of OLE Automation dates, so the value carries a time of day
    // alone.
    return QDateTime(QDate(1899, 12, 30), Time);
}

ado::StoredProc* ADOStoredProc_AddMessage()
{
    if (!DataModule1)
        return nullptr;
    const QString name = QStringLiteral("ADOStoredProc_AddMessage");
    // Looked up by object name among the data module's direct children, so the first call creates
    // the procedure and later calls reuse it; the data module owns it.
    auto* proc = DataModule1->findChild<ado::StoredProc*>(name, Qt::FindDirectChildrenOnly);
    if (!proc) {
        proc = new ado::StoredProc(DataModule1->ADOConnection1, DataModule1);
        proc->setObjectName(name);
        proc->setProcedureName(QStringLiteral("ADD_LIST_NOTEPAD_TXT"));
    }
    return proc;
}

namespace {

int SendUserMessageFrom(int RecipientId, int SenderId, int TypeId, int StatusId, int ProjectId,
                        const QString& Text);

} // namespace

int SendUserMessage(int RecipientId, const QString& Text)
{
    return SendUserMessageTyped(RecipientId, 1, 2, 0, Text);
}

int SendUserMessageTyped(int RecipientId, int TypeId, int StatusId, int ProjectId, const QString& Text)
{
    // Without the connect window the sender is 0.
    const int senderId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    return SendUserMessageFrom(RecipientId, senderId, TypeId, StatusId, ProjectId, Text);
}

namespace {

int SendUserMessageFrom(int RecipientId, int SenderId, int TypeId, int StatusId, int ProjectId,
                        const QString& Text)
{
    if (RecipientId <= 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка отправки сообщения. Не задан получатель."));
        return -1;
    }
    if (Text.trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка отправки сообщения. Не задан текст сообщения."));
        return -1;
    }
    ado::StoredProc* proc = ADOStoredProc_AddMessage();
    int result = -1;
    try {
        // The object is shared between sends, so it is closed before its parameters are set again.
        proc->close();
        proc->paramByName(QStringLiteral("ID_MANAGER")).setValue(RecipientId);
        proc->paramByName(QStringLiteral("ID_MANAGER_SEND")).setValue(SenderId);
        proc->paramByName(QStringLiteral("TEXT_MESSAGE")).setValue(Text);
        // Date and time travel separately: at 14:30, DATA_TXT holds today at midnight and TIME_TXT
        // holds 1899-12-30 14:30.
        proc->paramByName(QStringLiteral("DATA_TXT")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        proc->paramByName(QStringLiteral("TIME_TXT")).setValue(MessageTimeOfDay(QTime::currentTime()));
        proc->paramByName(QStringLiteral("ID_TIP_LOCAL_MESSAGE")).setValue(TypeId);
        proc->paramByName(QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE")).setValue(StatusId);
        proc->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(ProjectId);
        proc->execProc();
        const ado::Parameter& returned = proc->paramByName(QStringLiteral("@RETURN_VALUE"));
        result = returned.isNull() ? -1 : returned.asInteger();
    } catch (const std::exception& e) {
        // the callers go on with their own work, but the user learns the notice was not sent
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка отправки сообщения. ") + ExceptionText(e));
        result = -1;
    }
    // Reached after success and after a caught failure alike.
    proc->close();
    return result;
}

} // namespace
