// The task card's "Управление" commands: hand the task over, reschedule it, make a
// new task for its counterparty.
#include "Tfrm_TaskDescript.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include "ado/DataSource.h"
#include "layout/DataEditor.h"
#include "ui_Tfrm_TaskDescript.h"
#include <QWidget>

namespace {
// Runs the card commands that work through another window: each opens it by class name, fills in
// its properties and shows it modally, and a failure becomes a message with this prefix. Handing
// over and rescheduling need the caller's dataset and can end by closing the card, while a new
// task needs only the counterparty's id.
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");
} // namespace

void Tfrm_TaskDescript::dxBarButton5Click()
{
    if (DesignMode || !CallerDataSet)
        return;
    // Kept from before the picker opens, because the reload below has to find this task again
    // whatever row is current by then.
    const int taskId = TaskId();
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("ContactId", taskId);
        picker.Set("CompanyName", RowValue(QStringLiteral("company_name")).toString());
        AskSaveBeforeCommand();
        picker.Set("Mode", 11);
        if (auto* box = qobject_cast<QWidget*>(FindComponent(picker.Window(), QStringLiteral("CheckBox_check_contact"))))
            box->setVisible(false);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
    // the list again on the task, and the card closes whether a user was chosen or not
    quietly([this, taskId] {
        if (MainWindowLink)
            MainWindowLink->SetMainTaskListScrollHandler(false);
        DataModule1->ReopenAndLocate(taskId, CallerDataSet, QStringLiteral("ID_CONTACT"));
    });
    // Placed after the block and not at its end, since a reload that throws would skip whatever
    // follows it there.
    if (MainWindowLink)
        MainWindowLink->SetMainTaskListScrollHandler(true);
    // Must be set before close(), which starts the closing at once.
    m_closingAfterCommand = true;
    close();
}

void Tfrm_TaskDescript::dxBarButton4Click()
{
    if (DesignMode || !CallerDataSet)
        return;
    bool moved = false;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_PerenosContact"), true);
        dialog.Set("TaskId", TaskId());
        dialog.Set("TaskStart", RowValue(QStringLiteral("DATA_CONTACT")));
        AskSaveBeforeCommand();
        // Taken after the save question, so that edits stored there do not count as a move.
        const QVariant start = DBDateEdit_start->value();
        const QVariant finish = DBDateEdit_finish->value();
        const int taskId = TaskId();
        if (auto* box = qobject_cast<QWidget*>(FindComponent(dialog.Window(), QStringLiteral("CheckBox_check_company"))))
            box->setVisible(false);
        dialog.SetObject("CallerTaskQuery", CallerDataSet);
        dialog.Set("ReopenFromTaskCard", true);
        dialog.ShowModal();
        // A start changed from 10:00 to 11:00 closes the card; a cancelled dialog leaves all three
        // values equal and the card open. Another current task counts as a move too.
        moved = DBDateEdit_start->value() != start || DBDateEdit_finish->value() != finish || TaskId() != taskId;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
        return;
    }
    if (moved) {
        m_closingAfterCommand = true;
        close();
    }
}

void Tfrm_TaskDescript::dxBarButton32Click()
{
    if (DesignMode)
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        // The parameter is set before the window is shown, so that it is in place from the start.
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(CompanyId());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}
