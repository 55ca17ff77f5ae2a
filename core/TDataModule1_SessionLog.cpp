// Session log: one row per log-in, whose end the presence heartbeat keeps current.
#include "ErrorText.h"
#include "TDataModule1.h"

void TDataModule1::RegisterLogIn(int userId)
{
    // Until this log-in's row is known, heartbeats must not touch an older row.
    SessionRowId = 0;
    try {
        ADOCommand_I_AM_IN->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
        ADOCommand_I_AM_IN->execute();
        ADOStoredProc_I_AM_IN_OUT->close();
        ADOStoredProc_I_AM_IN_OUT->paramByName(QStringLiteral("@ID_MANAGER")).setValue(userId);
        ADOStoredProc_I_AM_IN_OUT->execProc();
        SessionRowId = ADOStoredProc_I_AM_IN_OUT->paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
    } catch (const std::exception& e) {
        ShowInfoMessage(QStringLiteral("Ошибка регистрации времени входа - выхода пользователя в систему: ")
                        + ExceptionText(e));
    }
}

void TDataModule1::RegisterLogOut(int userId)
{
    if (SessionRowId <= 0)
        return;
    try {
        ADOStoredProc_I_AM_OUT->close();
        ADOStoredProc_I_AM_OUT->paramByName(QStringLiteral("@ID")).setValue(SessionRowId);
        ADOStoredProc_I_AM_OUT->paramByName(QStringLiteral("@ID_MANAGER")).setValue(userId);
        ADOStoredProc_I_AM_OUT->execProc();
        ADOStoredProc_I_AM_OUT->close();
    } catch (const std::exception&) {
        // the heartbeat goes on; the row keeps the end of its last good update
    }
}
