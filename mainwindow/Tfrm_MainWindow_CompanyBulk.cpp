// The counterparty list's changes of every ticked row: type and status set here over
// the rows the view shows, hand-over, task and department through their dialogs in the
// all-ticked mode, and the merge of the ticked counterparties.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "RightsReadOnce.h"
#include "TDataModule1.h"
#include "TickedRows.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace {

// Changes the ticked counterparties as a group. Type and status share ChangeTickedCompanies, which
// asks, lets a chooser window leave an id in a field of the main window, saves the pending edit,
// reloads and runs one UPDATE for each ticked row the user may edit. Hand-over, task and
// department ask first and then open a dialog with its box for the ticked rows already set. The
// merge passes the ticked keys to its own dialog and refreshes the list when that returns 1.
const QString EmptyCompanyList = QStringLiteral("Список контрагентов пуст, добавьте сначала нового контрагента");

// With enabled false, as for hand-over and department, the user cannot leave the all-ticked mode;
// the task dialog passes true, so there the box can still be unticked. The named box has to exist
// in the window, as it is used without a test.
void tickAndLock(TModalWindow& w, const QString& box, bool enabled)
{
    auto* b = w.Component<QAbstractButton>(box);
    b->setVisible(true);
    b->setChecked(true);
    b->setEnabled(enabled);
}

} // namespace

void Tfrm_MainWindow::BuildCompanyBulkCommands()
{
    auto action = [this](const char* name, const QString& text, void (Tfrm_MainWindow::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    using M = Tfrm_MainWindow;
    // The order here is the order in the menu. The project action is not made here but taken from
    // the window, so it has to exist before this runs.
    const QList<QAction*> items{
        action("dxBarButtonCompanyTaskForAll", QStringLiteral("Назначить всем отмеченным задачу"),
               &M::dxBarButtonCompanyTaskForAllClick),
        dxBarButtonAddProjectForAllSelectedCompany,
        action("dxBarButtonCompanySendAll", QStringLiteral("Передать всех отмеченных другому отвественному"),
               &M::dxBarButtonCompanySendAllClick),
        action("dxBarButtonCompanyTypeForAll", QStringLiteral("Сменить тип у всех отмеченных"),
               &M::dxBarButtonCompanyTypeForAllClick),
        action("dxBarButtonCompanyStatusForAll", QStringLiteral("Назначить всем отмеченным новый статус"),
               &M::dxBarButtonCompanyStatusForAllClick),
        action("dxBarButtonCompanyGroupForAll", QStringLiteral("Сменить всем отмеченным отдел"),
               &M::dxBarButtonCompanyGroupForAllClick)};
    // in the "Изменить" menu after the ticks, before the favourites
    if (auto* change = findChild<QMenu*>(QStringLiteral("dxBarSubItemCompanyChange"))) {
        QAction* favourites = findChild<QAction*>(QStringLiteral("dxBarButtonAddFavorites"));
        // Everything goes in front of the same anchor: a separator, the six commands, a separator.
        // One separator already stands there, but a Qt menu collapses neighbouring ones by
        // default, so no double line shows. If the anchor were not found, the items would go to
        // the end.
        change->insertSeparator(favourites);
        change->insertActions(favourites, items);
        change->insertSeparator(favourites);
    }
    connect(ui->dxBarButtonMergeCompany, &QAction::triggered, this, [this] { dxBarButtonMergeCompanyClick(); });
    // Inserting an action a menu already holds would move it, so a place given by the form is
    // kept.
    if (!ui->dxBarPopupMenu1->actions().contains(ui->dxBarButtonMergeCompany))
        ui->dxBarPopupMenu1->insertAction(ui->dxBarButton125, ui->dxBarButtonMergeCompany);
}

// Sql needs two placeholders, :ID_COMPANY and the one named by Param. Chosen points to the field
// where the chooser leaves its id, so one routine serves several windows.
void Tfrm_MainWindow::ChangeTickedCompanies(const QString& Question, const QString& ListClass,
                                            const QString& SelectButton, int TMainWindowLink::*Chosen,
                                            const QString& Sql, const QString& Param)
{
    ado::Query* list = ADOQuery1;
    if (!list->active() || list->isEmpty()) {
        DataModule1->ShowPlainMessage(EmptyCompanyList);
        return;
    }
    if (!DataModule1->AskYesNo(Question))
        return;
    try {
        // Zeroed first: if the user closes the chooser without a choice, an id left from an
        // earlier run must not be applied.
        this->*Chosen = 0;
        {
            // The inner block destroys the chooser before the long work on the list begins.
            TModalWindow chooser(ListClass, true);
            chooser.SetCommandEnabled(SelectButton, true);
            chooser.ShowModal();
        }
        const int chosen = this->*Chosen;
        // Zero means no choice, so the list is left untouched.
        if (chosen == 0)
            return;
        try {
            // edit() comes first so that post() runs whether or not an edit was pending. With
            // nothing changed, BeforePost sees no modified fields and no change stamp is written.
            list->edit();
            list->post();
        } catch (...) {
            // the pending edit is left as it is
        }
        // Read again so that the ticks are taken from the stored rows, including the one just
        // posted.
        list->close();
        list->open();
        grid::TableView* view = dxDBGrid1DBBandedTableView1;
        ado::Command* command = ADOCommand_all;
        // The command is shared with the favourites, so its connection and text are set here and
        // not assumed.
        command->setConnection(DataModule1->ADOConnection1);
        // the rows the view shows, in its order and under its filter
        TRightsReadOnce rights;
        for (int companyId : TickedRowKeys(view, list, QStringLiteral("ID_COMPANY"))) {
            // Rows the user may not edit are passed over without a message, as the question
            // announced. With 12, 15 and 20 ticked and no right to 15, two updates run.
            if (!DataModule1->CanEditRecord(1, GetCurrentUserId(), GetCurrentUserGroupId(), companyId, companyId))
                continue;
            command->setCommandText(Sql);
            command->paramByName(Param).setValue(chosen);
            command->paramByName(QStringLiteral("ID_COMPANY")).setValue(companyId);
            // Goes straight to the table and not through the list's post, so the change stamp of
            // AfterPost is not written for these rows. No transaction is opened here: an error
            // ends the loop, and the rows before it keep their new value.
            command->execute();
        }
        // The list still holds the old values after the direct updates, so it is read once more;
        // the focus then goes to the first row, not back to the former one.
        list->close();
        list->open();
        view->setFocusedRowIndex(0);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции ") + ExceptionText(e));
    }
}

// The last argument has to equal the placeholder in the SQL, since the chosen id is bound by that
// name.
void Tfrm_MainWindow::dxBarButtonCompanyTypeForAllClick()
{
    ChangeTickedCompanies(
        QStringLiteral("Данная операция может занять несколько минут. Вы сможете изменить значения только у "
                       "контрагентов, к которым у Вас есть права на редактирование значений. Сменить всем отмеченным "
                       "контрагентам [Тип] ?"),
        QStringLiteral("Tfrm_SelectTipCompany"), QStringLiteral("ToolButtonSelect"), &TMainWindowLink::ChosenCompanyTypeId,
        QStringLiteral("UPDATE COMPANY SET ID_VID_COMPANY =:ID_VID_COMPANY WHERE ID_COMPANY =:ID_COMPANY;"),
        QStringLiteral("ID_VID_COMPANY"));
}

// Takes the same path as the type. The window, its select command, the field for the choice and
// the updated column differ.
void Tfrm_MainWindow::dxBarButtonCompanyStatusForAllClick()
{
    // "уконтрагентов" is written together, as users know the text
    ChangeTickedCompanies(
        QStringLiteral("Данная операция может занять несколько минут. Вы сможете изменить значения только "
                       "уконтрагентов, к которым у Вас есть права на редактирование значений. Сменить всем отмеченным "
                       "[Статус] ?"),
        QStringLiteral("Tfrm_SelectSprStatusCompany"), QStringLiteral("ToolButton1"),
        &TMainWindowLink::ChosenCompanyStatusId,
        QStringLiteral("UPDATE COMPANY SET ID_LIST_STATUS_COMPANY =:ID_LIST_STATUS_COMPANY WHERE ID_COMPANY =:ID_COMPANY;"),
        QStringLiteral("ID_LIST_STATUS_COMPANY"));
}

// The rows are changed from within the dialog. Nothing is saved or reloaded here before or after
// it, unlike in ChangeTickedCompanies.
void Tfrm_MainWindow::dxBarButtonCompanySendAllClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        DataModule1->ShowPlainMessage(EmptyCompanyList);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral(
            "Данная операция может занять несколько минут. Вы сможете передать только контрагентов, к которым у Вас "
            "есть права на редактирование значений. Передать всех отмеченных [Контрагентов] ?")))
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_SendClient"), true);
        dialog.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        dialog.Set("CallerKind", 3);
        tickAndLock(dialog, QStringLiteral("CheckBox_check_company"), false);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarButtonCompanyTaskForAllClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        DataModule1->ShowPlainMessage(EmptyCompanyList);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral(
            "Данная операция может занять несколько минут. Назначить всем отмеченным контрагентам [Задачу] ?")))
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        // The dialog's own query is given the current row's counterparty before the window is
        // shown. The box stays enabled, so the task need not be for all ticked ones.
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger());
        tickAndLock(dialog, QStringLiteral("CheckBox_check_company"), true);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// Follows the hand-over: question, dialog, locked box. The list is not reloaded here afterwards.
void Tfrm_MainWindow::dxBarButtonCompanyGroupForAllClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty()) {
        DataModule1->ShowPlainMessage(EmptyCompanyList);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral(
            "Данная операция может занять несколько минут. Вы сможете сменить отдел только контрагентам, к которым у "
            "Вас есть права на редактирование значений. Сменить отмеченным контрагентам другой [Отдел] ?")))
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_UpdGroupCompany"), true);
        tickAndLock(dialog, QStringLiteral("CheckBox_check_company"), false);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна свойства ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarButtonMergeCompanyClick()
{
    // Tested on each click, so the block holds however the action is reached.
    if (DataModule1->ModuleRights.value(1).BlockMergeButton)
        return;
    ado::Query* list = ADOQuery1;
    if (!list->active())
        return;
    try {
        // Stores a pending edit first, so that a tick just set counts among the ticked rows.
        list->edit();
        list->post();
    } catch (...) {
        // the pending edit is left as it is
    }
    grid::TableView* view = dxDBGrid1DBBandedTableView1;
    QList<int> ids;
    const QString key = QStringLiteral("ID_COMPANY");
    // The position returned here is handed back to EndKeepPosition, which runs after an error too
    // and before the dialog opens.
    const int position = BeginKeepPosition(view, list, key);
    try {
        // If reading the ticks fails, the error is shown, ids stays empty and the dialog still
        // opens, with an empty list.
        ids = TickedRowKeys(view, list, key);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
    EndKeepPosition(view, list, key, position);
    int result = 0;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_MergeCompanies"), true);
        dialog.Set("SourceCompanyList", QVariant::fromValue(ids));
        result = dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
    // Only a result of 1 refreshes the list. A cancelled dialog, or one that failed to open and
    // left result at 0, changes nothing on the page.
    if (result == 1)
        RefreshKeepPosition(view, list, key);
}
