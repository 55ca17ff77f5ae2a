// The tasks tab of the counterparty cards: its commands (new task, the task card,
// reschedule, hand-over, the view commands, pictures), the task rules on every post,
// the open task card's save button and the colour of open tasks.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TaskCardRights.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString EmptyTaskList = QStringLiteral("Список задач пуст, добавьте сначала новую задачу");
// The exception's text is appended straight to this, so the trailing spaces are the separator.
const QString OpenFailed = QStringLiteral("Ошибка вызова окна  ");
const QString SaveTaskQuestion = QStringLiteral("Сохранить изменения в текущей задаче ?");


// the check box of a dialog unticked and hidden (the command acts on one task only)
void hideCheckBox(TModalWindow& Window, const QString& Name)
{
    // Unticked before hiding, because a hidden check box keeps its state and the dialog could
    // still read it as ticked.
    auto* box = Window.Component<QAbstractButton>(Name);
    box->setChecked(false);
    box->setVisible(false);
}

} // namespace

// Fills the ready-made tasks tab with its captions, openers, extra commands and list events. The
// tab's page, tool bar, buttons, popup menu and ADOQuery1_contact must already exist. It also has
// to run after BindTab, which assigns AfterScroll outright when the tab hides its note on
// scrolling and would drop the handler chained here. The lambdas keep the plain tab pointer, so
// the TCardTab must stay at its address while the card lives.
void TCompanyCard::BuildTaskTab()
{
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    const bool fiz = Kind().PrivatePerson;
    tasks->AddButton->setText(fiz ? QStringLiteral("Добавить новую задачу") : QStringLiteral("ДОБАВИТЬ"));
    tasks->OpenButton->setText(fiz ? QStringLiteral("Подробнее о задаче") : QStringLiteral("ПОДРОБНЕЕ"));
    tasks->ExportButton->setText(fiz ? QStringLiteral("Экспорт списка") : QStringLiteral("ЭКСПОРТ"));
    tasks->ColumnsButton->setText(QStringLiteral("ВЫБРАТЬ ПОЛЯ ТАБЛИЦЫ"));
    // AddTabRow calls this only after its check of the add right, so the button and the Insert key
    // share one gate.
    tasks->Add = [this] { TaskAddClick(); };
    tasks->Open = [this] { TaskOpenClick(); };

    // the commands after "ПОДРОБНЕЕ": reschedule and hand-over; the view and picture menus
    auto* bar = tasks->Page->findChild<QToolBar*>(QStringLiteral("tasksToolBar"));
    // The false keeps the command off the end of the bar, where AddTabCommand would append it;
    // insertActions below places it before the save button instead.
    QAction* reschedule = AddTabCommand(*tasks, QStringLiteral("tasksReschedule"),
                                        fiz ? QStringLiteral("Перенести") : QStringLiteral("ПЕРЕНЕСТИ"),
                                        [this] { TaskRescheduleClick(); }, false);
    QAction* reassign = AddTabCommand(*tasks, QStringLiteral("tasksReassign"),
                                      fiz ? QStringLiteral("Поручить") : QStringLiteral("ПОРУЧИТЬ"),
                                      [this] { TaskReassignClick(); }, false);
    bar->insertActions(tasks->SaveButton, {reschedule, reassign});

    auto* viewButton = new QToolButton(bar);
    viewButton->setObjectName(QStringLiteral("tasksViewMenu"));
    viewButton->setText(fiz ? QStringLiteral("Вид") : QStringLiteral("ВИД"));
    viewButton->setPopupMode(QToolButton::InstantPopup);
    auto* viewMenu = new QMenu(viewButton);
    // The same action moves from the bar into the menu, so its connection to TabChooseColumns
    // keeps working and only its place changes.
    bar->removeAction(tasks->ColumnsButton);
    viewMenu->addAction(tasks->ColumnsButton);
    QAction* goalResult = viewMenu->addAction(fiz ? QStringLiteral("РЕЗУЛЬТАТ И ЦЕЛЬ") : QStringLiteral("ЦЕЛЬ И РЕЗУЛЬТАТ"));
    goalResult->setObjectName(QStringLiteral("tasksGoalResult"));
    goalResult->setToolTip(QStringLiteral("Добавить поля [Цель][Результат] задачи"));
    connect(goalResult, &QAction::triggered, this, [this] { TaskGoalResultClick(); });
    QAction* autoWidth = viewMenu->addAction(QStringLiteral("АВТОРАЗМЕР ТАБЛИЦЫ"));
    autoWidth->setObjectName(QStringLiteral("tasksAutoWidth"));
    connect(autoWidth, &QAction::triggered, this, [tasks] { DataModule1->ToggleColumnAutoWidth(tasks->View); });
    viewButton->setMenu(viewMenu);
    // Each insertion lands directly before the save button, so the call order is the order on
    // screen: reschedule, hand-over, view menu, picture menu, save.
    bar->insertWidget(tasks->SaveButton, viewButton);

    auto* pictureButton = new QToolButton(bar);
    pictureButton->setObjectName(QStringLiteral("tasksPictureMenu"));
    pictureButton->setText(QStringLiteral("JPG"));
    pictureButton->setToolTip(QStringLiteral("Прикрепить файл к задаче"));
    pictureButton->setPopupMode(QToolButton::InstantPopup);
    auto* pictureMenu = new QMenu(pictureButton);
    QAction* addPicture = pictureMenu->addAction(QStringLiteral("ПРИКРЕПИТЬ JPG"));
    addPicture->setObjectName(QStringLiteral("tasksAddPicture"));
    connect(addPicture, &QAction::triggered, this, [this] { TaskAddPictureClick(); });
    QAction* showPictures = pictureMenu->addAction(QStringLiteral("ПОКАЗАТЬ"));
    showPictures->setObjectName(QStringLiteral("tasksShowPictures"));
    connect(showPictures, &QAction::triggered, this, [this] { TaskShowPicturesClick(); });
    pictureButton->setMenu(pictureMenu);
    bar->insertWidget(tasks->SaveButton, pictureButton);
    if (!fiz) {
        QAction* groupBox = bar->addAction(QStringLiteral("Группировка"));
        groupBox->setObjectName(QStringLiteral("tasksGroupBox"));
        groupBox->setToolTip(QStringLiteral("Показать панель группировки"));
        connect(groupBox, &QAction::triggered, this, [tasks] { DataModule1->ToggleBandedGroupByBox(tasks->View); });
    }
    // The popup menu shares these actions with the bar, so a caption or enabled state changed on
    // one shows in both. An action that is already in the menu is moved to the end by Qt, not
    // doubled, so this list sets the order.
    tasks->PopupMenu->addActions({reschedule, reassign, goalResult, autoWidth, addPicture, showPictures});

    // the number of pictures of the focused task
    ADOQuery_select_count_foto = NewQuery(QStringLiteral("ADOQuery_select_count_foto"),
                                          QStringLiteral("SELECT COUNT(*) AS COUNT_FOTO FROM LIST_IMAGES_CONTACT\n"
                                                         "WHERE ID_CONTACT =:ID_CONTACT"));
    // The detail is tied by ID_CONTACT, the same name as the parameter in the query's WHERE
    // clause; renaming one means renaming the other.
    ADOQuery1_contact->addDetail(ADOQuery_select_count_foto, {QStringLiteral("ID_CONTACT")});

    // the task rules on every post; an open task card follows the list's edits
    ado::Query* list = ADOQuery1_contact;
    // Assigned, not chained: it replaces an earlier BeforePost handler, and a later plain
    // assignment would remove the completion rules. Sitting on the query, it runs for a post from
    // the save button, from Enter in a cell or from the status column alike.
    list->BeforePost = [list](ado::DataSet&) {
        if (MainWindowLink)
            MainWindowLink->ApplyTaskCompletion(list);
    };
    // Chained so that handlers already on the list, such as those behind the tab's own save
    // button, run first and are kept.
    ChainAfter(list->AfterEdit, [](ado::DataSet&) {
        if (MainWindowLink)
            try {
                // A failure to reach the task card's button is swallowed, so it can't interrupt
                // the edit in the list.
                MainWindowLink->SetTaskCardSaveEnabled(true);
            } catch (const std::exception&) {
            }
    });
    ChainAfter(list->AfterPost, [list](ado::DataSet&) {
        if (!MainWindowLink)
            return;
        try {
            MainWindowLink->SetTaskCardSaveEnabled(true);
        } catch (const std::exception&) {
        }
        // Outside the try above, so the state change runs even when the button could not be set,
        // and its own errors are not hidden here.
        MainWindowLink->ChangeTaskState(list, 0, 0);
    });
    ChainAfter(list->AfterCancel, [](ado::DataSet&) {
        if (MainWindowLink)
            try {
                MainWindowLink->SetTaskCardSaveEnabled(false);
            } catch (const std::exception&) {
            }
    });
    // an open task card shows the rights for the row the list moves to
    ChainAfter(list->AfterScroll, [list](ado::DataSet&) { ApplyRightsDisplay(list); });

    // open tasks on a light red, every text black
    tasks->View->OnCustomDrawCell = [](grid::TableView* view, grid::TableView::CellDraw& cell) {
        // Runs while the grid paints, so nothing may be thrown out of it; after an error the cell
        // is drawn with what was set so far.
        try {
            cell.text = Qt::black;
            // The focused cell keeps its own background, and a negative record has no row to read.
            // The black text is set before this test, so it applies to these cells too.
            if (cell.focused || cell.record < 0)
                return;
            ado::DataSet* ds = view->dataSet();
            // The index is negative when the list has no such field, and then no cell is coloured.
            // With the field present, a row holding 1 gets the light red and a row holding 2 keeps
            // the grid's background.
            const int state = ds->fieldIndex(QStringLiteral("ID_PRIZNAK_CONTACT"));
            if (state >= 0 && ds->value(cell.record, state).toInt() == 1)
                cell.background = QColor(255, 210, 210);
        } catch (...) {
        }
    };
}

// Gate for reschedule and hand-over. It shows the reason for a refusal itself, so callers just
// return on false. The right is asked for the company stored in the task's row, not for the card's
// current company, and it is asked anew on every click.
bool TCompanyCard::TaskRowEditable()
{
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    // Tested first because FocusedValue gives an empty value on a closed or empty list, which
    // would turn into a rights question about task 0 of company 0.
    if (!tasks->List->active() || tasks->List->isEmpty()) {
        DataModule1->ShowPlainMessage(EmptyTaskList);
        return false;
    }
    const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int groupId = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    if (DataModule1->CanEditRecord(2, userId, groupId, FocusedValue(*tasks, QStringLiteral("ID_COMPANY")).toInt(),
                                   FocusedValue(*tasks, QStringLiteral("ID_CONTACT")).toInt()))
        return true;
    DataModule1->ShowInfoMessage(QStringLiteral("У Вас нету прав на редактирование данного контакта!"));
    return false;
}

void TCompanyCard::TaskAddClick()
{
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    // again while the dialog says the counterparty has no open task left and the user wants the next one
    for (bool again = true; again;) {
        // Cleared at the start of each turn, so only a fresh request from the dialog repeats the
        // loop: two requests in a row show three dialogs, and an error ends it.
        again = false;
        OfferTabSave(*tasks, SaveTaskQuestion);
        try {
            TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
            dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
                ->paramByName(QStringLiteral("ID_COMPANY"))
                .setValue(CurrentCompanyId());
            // On an empty list this is 0, since an empty QVariant converts to 0; adding the first
            // task is therefore not stopped here.
            dialog.Set("TaskId", FocusedValue(*tasks, QStringLiteral("ID_CONTACT")).toInt());
            dialog.Set("RefreshCallerTasks", true);
            dialog.SetObject("CallerTaskQuery", tasks->List);
            dialog.ShowModal();
            // Read inside the block, while the dialog object still exists.
            again = dialog.Get("NextTaskRequested").toBool();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
            return;
        }
    }
}

// Reached through the tab's Open handler, so the button and a double click in the grid both pass
// the check for an already open card. That check comes before the save question, so a refused
// opening leaves pending edits untouched.
void TCompanyCard::TaskOpenClick()
{
    if (TaskCardIsOpen) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ карточка задачи уже открыта и не может быть открыта дважды. Для получения детальной информации о "
            "задаче, воспользуйтесь  фикцией  [|+]  показать  поля в таблицы. Что бы  получить  доступа к каждой "
            "карточке [задачи], откройте карточку контрагента не из карточки [Задачи]."));
        return;
    }
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    OfferTabSave(*tasks, QStringLiteral("Сохранить изменения в задаче ?"));
    DataModule1->OpenTaskCard(tasks->Source, tasks->List, 2, false, tasks->View);
}

void TCompanyCard::TaskRescheduleClick()
{
    if (!TaskRowEditable())
        return;
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_PerenosContact"), true);
        // The task and its start are read before the save is offered, so the dialog keeps the row
        // chosen at the click whatever the save does to the list's position.
        dialog.Set("TaskId", FocusedValue(*tasks, QStringLiteral("ID_CONTACT")).toInt());
        dialog.Set("TaskStart", FocusedValue(*tasks, QStringLiteral("DATA_CONTACT")));
        OfferTabSave(*tasks, SaveTaskQuestion);
        dialog.Set("ReopenCallerTasks", true);
        dialog.SetObject("CallerTaskQuery", tasks->List);
        hideCheckBox(dialog, QStringLiteral("CheckBox_check_company"));
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void TCompanyCard::TaskReassignClick()
{
    if (!TaskRowEditable())
        return;
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    // Kept in a local because closing the list below loses the current row, and this key is what
    // finds it again.
    const int taskId = FocusedValue(*tasks, QStringLiteral("ID_CONTACT")).toInt();
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("ContactId", taskId);
        picker.Set("CompanyName", FocusedValue(*tasks, QStringLiteral("company_name")).toString());
        OfferTabSave(*tasks, SaveTaskQuestion);
        picker.Set("Mode", 1);
        hideCheckBox(picker, QStringLiteral("CheckBox_check_contact"));
        picker.ShowModal();
        // The list is reopened here by the command itself, whereas the reschedule dialog is given
        // the list and told to reopen it. It happens however the picker was closed, as its result
        // is not looked at.
        tasks->List->close();
        tasks->List->open();
        tasks->List->locate(QStringLiteral("ID_CONTACT"), taskId);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void TCompanyCard::TaskGoalResultClick()
{
    TCardTab* tasks = Tab(QStringLiteral("tasks"));
    // Each column flips its own visibility, and one the grid lacks is skipped.
    for (const char* field : {"PRIMECHANIE", "REZULTAT_CONTACT"})
        if (grid::Column* c = tasks->View->columnByFieldName(QLatin1String(field)))
            c->setVisible(!c->visible());
}

// Returns the current task's key, or shows the empty-list message and returns a value of 0 or
// less. Callers need only test for a positive result and add no message of their own.
int TCompanyCard::FocusedTaskId()
{
    const int taskId = FocusedValue(*Tab(QStringLiteral("tasks")), QStringLiteral("ID_CONTACT")).toInt();
    if (taskId <= 0)
        DataModule1->ShowPlainMessage(EmptyTaskList);
    return taskId;
}

void TCompanyCard::TaskAddPictureClick()
{
    // The key is fetched first, so the empty-list message appears even when there is no main
    // window link; with a task but no link the command does nothing.
    if (const int taskId = FocusedTaskId(); taskId > 0 && MainWindowLink)
        MainWindowLink->AddTaskPicture(taskId, ADOQuery_select_count_foto);
}

void TCompanyCard::TaskShowPicturesClick()
{
    if (const int taskId = FocusedTaskId(); taskId > 0 && MainWindowLink)
        MainWindowLink->ShowTaskPictures(taskId);
}
