/*
 * Asks the data module whether the current user may edit a row and turns both a refusal and an
 * exception into a message plus false, so callers need just the result.
 */
#include "RowEditRight.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"

bool MayEditRow(int ModuleId, int CompanyId, int RecordId)
{
    bool allowed = false;
    try {
        // Without the connect window, user and group are both passed as 0.
        allowed = DataModule1->CanEditRecord(ModuleId, frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0,
                                             frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0, CompanyId,
                                             RecordId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ")
                                     + ExceptionText(e));
        // Returning here keeps the refusal text below from following the failure text.
        return false;
    }
    if (!allowed)
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данной позиции."));
    return allowed;
}
