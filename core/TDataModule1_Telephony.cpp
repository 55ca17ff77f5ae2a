// Telephony services of the data module: the user's SIP line checked before a call,
// the softphone's commands switched with the phone, the phone status message of the
// main window, and the softphone's own action log setting.
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <memory>

namespace {

const QString NoLineText = QStringLiteral(
    "Звонок невозможен, Вам не назначена линия [IP SIP телефонии ], укажите в [справочнике пользователей] какой "
    "именно линией может пользоваться пользователь. В случае если у Вас не заполнен список Ваших SIP [линий], "
    "предварительно добавьте линию в   разделе [Сервис]-[Настройка IP телефонии]. Более детальная информация пункте "
    "«Настройка IP телефонии» в разделе [Сервис] [Руководство пользователя]  ");
const QString MissingLineText = QStringLiteral(
    "Звонок невозможен, у пользователя указана линия [IP SIP телефонии ] не существующая в списке линий, укажите "
    "актуальную линию в [справочнике пользователей].  В случае если у Вас не заполнен список Ваших SIP [линий], "
    "предварительно добавьте линию в   разделе [Сервис]-[Настройка IP телефонии]. Более детальная информация пункте "
    "«Настройка IP телефонии» в разделе [Сервис] [Руководство пользователя]  ");

// the first row's column as an integer; no row or NULL gives 0
int firstInteger(ado::Query& query, const QString& column)
{
    return query.isEmpty() ? 0 : query.fieldByName(column).asInteger();
}

// a command of a window (QAction or button): caption and enabled state
void setCommand(QObject* window, const char* name, const QString* caption, bool enabled)
{
    QObject* command = FindComponent(window, QLatin1String(name));
    if (!command)
        return;
    if (caption)
        command->setProperty("text", *caption);
    command->setProperty("enabled", enabled);
}

} // namespace

bool TDataModule1::CheckSipLine(int UserId)
{
    ado::Query& query = *ADOQuery_GET_COUNT_SIP_LINE;
    query.close();
    query.setSql(QStringLiteral("SELECT ID_LIST_SIP_CHANEL FROM MANAGERS WHERE ID_MANAGER =:ID_MANAGER "));
    query.paramByName(QStringLiteral("ID_MANAGER")).setValue(UserId);
    query.open();
    const int line = firstInteger(query, QStringLiteral("ID_LIST_SIP_CHANEL"));
    if (line < 1) {
        ShowPhoneStatusMessage(false, NoLineText);
        return false;
    }
    query.close();
    query.setSql(QStringLiteral("SELECT ID_LIST_SIP_CHANEL FROM LIST_SIP_CHANEL WHERE ID_LIST_SIP_CHANEL "
                                "=:ID_LIST_SIP_CHANEL "));
    query.paramByName(QStringLiteral("ID_LIST_SIP_CHANEL")).setValue(line);
    query.open();
    if (firstInteger(query, QStringLiteral("ID_LIST_SIP_CHANEL")) > 0)
        return true;
    ShowPhoneStatusMessage(false, MissingLineText);
    return false;
}

void TDataModule1::SetPhoneSwitchState(bool On)
{
    // the softphone's commands, while the softphone window exists
    if (QDialog* phone = WindowGlobal(QStringLiteral("Tfrm_SoftPhone"))) {
        const QString caption = On ? QStringLiteral("Выключить") : QStringLiteral("Включить");
        setCommand(phone, "BarButton_SHUT_DOWN", &caption, true);
        for (const char* name : {"FBtnDial", "BarLargeButton_MANAGER", "FBtnStartRecording", "FBtnStopRecording",
                                 "FBtnStartPlay", "FBtnStopPlaying"})
            setCommand(phone, name, nullptr, On);
        for (const char* name : {"btnAcceptCall", "btnHungUp", "FBtnHold", "FBtnUnhold", "FBtnTransfer"})
            setCommand(phone, name, nullptr, false);
    }
    if (On)
        ShowPhoneStatusMessage(true, QStringLiteral("Ваш телефон включен и готов к использованию"));
    else
        ShowPhoneStatusMessage(false, QStringLiteral("Ваш телефон выключен."));
}

void TDataModule1::ShowPhoneStatusMessage(bool PhoneOn, const QString& Text)
{
    if (MainWindowLink)
        MainWindowLink->ShowPhoneStatusMessage(PhoneOn, Text);
}

bool TDataModule1::IsSipLogFormEnabled(int UserId)
{
    // the user's id reaches the server as a parameter
    std::unique_ptr<ado::Query> query(
        CreateQuery(QStringLiteral("select *    from LIST_SIP_PHONE_CONFIG    where ID_SIP_MANAGER = :ID_SIP_MANAGER"),
                    false));
    query->paramByName(QStringLiteral("ID_SIP_MANAGER")).setValue(UserId);
    try {
        query->open();
    } catch (const std::exception& e) {
        ShowInfoMessage(QStringLiteral("Ошибка получения данных") + ExceptionText(e));
        return false;
    }
    bool enabled = false;
    if (query->fieldIndex(QStringLiteral("IS_LOG_FORM")) >= 0 && !query->isEmpty())
        enabled = query->fieldByName(QStringLiteral("IS_LOG_FORM")).asBoolean();
    query->close();
    return enabled;
}
