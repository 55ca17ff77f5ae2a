/*
 * Shows the tasks of one deal in an editable grid and passes them to the task dialogs. The
 * constructor builds the columns and commands, and BindTaskRules hooks the list so that a post
 * applies the task rules and then reopens the list on the same row. Because a post replaces the
 * rows, reschedule, reassign and refresh read the task key before they offer to save. Reschedule
 * and reassign also ask TaskEditable first. Module number 2 has to agree between the constructor,
 * DealOpened, PageShown and TaskEditable.
 */
#include "TDealTasksTab.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "TaskCardRights.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_TDealTasksTab.h"
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString OpenFailed = QStringLiteral("Ошибка вызова окна  ");
const QString SaveTaskQuestion = QStringLiteral("Сохранить изменения в текущей задаче ?");

// the open task card's "Сохранить и закрыть"; the list's reactions never fail for it
void setCardSaveEnabled(bool Enabled)
{
    // Does nothing unless the main window, the data module and an open task card are all there.
    // Errors are dropped, because this runs inside the list's event hooks, where an exception
    // would break into the edit or post under way.
    if (!MainWindowLink || !DataModule1 || !DataModule1->TaskCardOpen)
        return;
    try {
        MainWindowLink->SetTaskCardSaveEnabled(Enabled);
    } catch (const std::exception&) {
    }
}

// the check box of a dialog unticked and hidden (the command acts on one task only)
void hideCheckBox(TModalWindow& Window, const QString& Name)
{
    auto* box = Window.Component<QAbstractButton>(Name);
    // Unticked as well as hidden, because hiding a box does not change its state and the dialog
    // could still read a tick.
    box->setChecked(false);
    box->setVisible(false);
}

} // namespace

const QString TDealTasksTab::DealCondition = QStringLiteral(" AND (LIST_CONTACT_COMPANY.ID_DEAL =:ID_DEAL) ");

TDealTasksTab::TDealTasksTab(QWidget* Parent) : TDealCardTab(Parent), ui(std::make_unique<Ui::TDealTasksTab>())
{
    ui->setupUi(this);
    LayoutName = QStringLiteral("2_card_deal");
    CustomFieldsMessage = QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле [Список задач] ");
    Module = 2;
    ExportFile = QStringLiteral("TaskList.xls");
    ChooserTitle = QStringLiteral("Список задач");
    TasksView = new grid::BandedTableView(this);
    TasksView->setObjectName(QStringLiteral("cxGridTasksDBBandedTableView1"));
    SetupPage(ui->dxBarTasks, ui->cxGridTasks, TasksView, ui->LabelReadOnly, QStringLiteral("LIST_CONTACT_COMPANY"),
              QStringLiteral("ID_CONTACT"), QStringLiteral("<Нет задач>"));
    List->setObjectName(QStringLiteral("ADOQuery_Task"));
    Source->setObjectName(QStringLiteral("DataSource_Task"));
    BuildColumns();

    AddButton = AddCommand("dxBarButtonTaskAdd", QStringLiteral("Добавить"), [this] { AddClick(); });
    OpenButton = AddCommand("dxBarButtonTaskOpen", QStringLiteral("Подробней"), [this] { OpenClick(); });
    RescheduleButton = AddCommand("dxBarButtonTaskReschedule", QStringLiteral("Перенести"), [this] { RescheduleClick(); });
    ReassignButton = AddCommand("dxBarButtonTaskReassign", QStringLiteral("Поручить"), [this] { ReassignClick(); });
    ColumnsButton = AddCommand("dxBarButtonTaskColumns", QStringLiteral("Выбрать поля таблицы"), [this] { ChooseColumns(); });
    ResultButton = AddCommand("dxBarButtonTaskResult", QStringLiteral("Вывести поле результат"), [this] { ResultClick(); });
    AddPictureButton = AddCommand("dxBarButtonTaskAddJpg", QStringLiteral("ПРИКРЕПИТЬ JPG"), [this] { AddPictureClick(); });
    ShowPicturesButton = AddCommand("dxBarButtonTaskShowJpg", QStringLiteral("ПОКАЗАТЬ"), [this] { ShowPicturesClick(); });
    SaveButton = AddCommand("dxBarButtonTaskSave", QStringLiteral("Сохранить"), [this] { SaveRow(); });
    RefreshButton = AddCommand("dxBarButtonTaskRefresh", QStringLiteral("Обновить"), [this] { RefreshClick(); });
    TrashButton = AddCommand("dxBarButtonTaskTrash", QStringLiteral("В корзину"), [this] { TrashRow(); });
    ExportButton = AddCommand("dxBarButtonTaskExport", QStringLiteral("Экспорт списка"), [this] { ExportList(); });
    GroupBoxButton = AddCommand("dxBarButtonTaskGroupBox", QStringLiteral("Группировка"),
                                [this] { DataModule1->ToggleBandedGroupByBox(TasksView); });
    GroupBoxButton->setToolTip(QStringLiteral("Показать панель группировки"));
    SaveButton->setEnabled(false);

    // tool bar "Задачи": the commands, the "Вид" and "JPG" menus, the grouping panel
    auto menuButton = [this](const char* Name, const QString& Caption, QList<QAction*> Actions) {
        auto* button = new QToolButton(Bar);
        button->setObjectName(QLatin1String(Name));
        button->setText(Caption);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        menu->setObjectName(QLatin1String(Name) + QStringLiteral("Menu"));
        menu->addActions(Actions);
        button->setMenu(menu);
        return menu;
    };
    Bar->setWindowTitle(QStringLiteral("Задачи"));
    Bar->addActions({AddButton, OpenButton, RescheduleButton, ReassignButton});
    Bar->addWidget(menuButton("dxBarSubItemTaskView", QStringLiteral("Вид"), {ColumnsButton, ResultButton})->parentWidget());
    QMenu* jpg = menuButton("dxBarSubItemTaskJpg", QStringLiteral("JPG"), {AddPictureButton, ShowPicturesButton});
    Bar->addWidget(jpg->parentWidget());
    Bar->addActions({SaveButton, RefreshButton, TrashButton, ExportButton, GroupBoxButton});
    PopupMenu->addActions({AddButton, OpenButton, RescheduleButton, ReassignButton, SaveButton, ResultButton, ExportButton});
    QMenu* popupJpg = PopupMenu->addMenu(QStringLiteral("JPG"));
    popupJpg->addActions({AddPictureButton, ShowPicturesButton});
    PopupMenu->addActions({TrashButton, RefreshButton});

    BindListKeys(AddButton, [this] { AddClick(); }, [this] { OpenClick(); });
    // a change of the importance is saved at once and the list read again; any other
    // change waits for "Сохранить"
    TasksView->OnEditValuePosting = [this](grid::TableView*, grid::Column* Column, bool& Post) {
        // The view is told not to post, whatever the column. For ID_LIST_STATUS_CONTACT the
        // handler posts the row itself, which runs the BeforePost and AfterPost rules before
        // RefreshClick reads the list again.
        Post = false;
        if (Column->fieldName().compare(QStringLiteral("ID_LIST_STATUS_CONTACT"), Qt::CaseInsensitive) != 0)
            return;
        try {
            List->edit();
            List->post();
            RefreshClick();
        } catch (const std::exception&) {
        }
    };
    // open tasks: the state cell in maroon, except in the focused row
    TasksView->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& Cell) {
        if (Cell.focused || Cell.record < 0 || !Cell.column
            || Cell.column->fieldName().compare(QStringLiteral("ID_PRIZNAK_CONTACT"), Qt::CaseInsensitive) != 0)
            return;
        // The test reads the stored code, not the description a lookup may show in its place. For
        // example, record 2 with code 1 gets the text colour 128, 0, 0, while a record with
        // another code keeps the normal colour.
        const int state = List->fieldIndex(QStringLiteral("ID_PRIZNAK_CONTACT"));
        if (state >= 0 && List->value(Cell.record, state).toInt() == 1)
            Cell.text = QColor(128, 0, 0);
    };
    BindTaskRules();
}

TDealTasksTab::~TDealTasksTab() = default;

// Columns without setReadOnly can be edited in place: the kind, the dates and times, the state,
// the goal, the result and the importance. The rest show data for reading, and the boolean
// argument sets whether a column starts out visible.
void TDealTasksTab::BuildColumns()
{
    const int band = TasksView->addBand(QStringLiteral("Список задач"));
    auto editor = [](grid::Column* C, grid::EditorKind Kind, const char* Format = "") {
        grid::EditorProperties e = grid::EditorProperties::ofKind(Kind);
        e.displayFormat = QLatin1String(Format);
        C->setEditor(e);
        return C;
    };
    AddColumn("ID_CONTACT", QStringLiteral(" "), false, QStringLiteral("ID"))->setReadOnly(true);
    AddColumn("CONTACT_MAN_NAME", QStringLiteral("Контактное лицо"), false)->setReadOnly(true);
    AddColumn("ID_VID_CONTACT", QStringLiteral("Вид задачи"), true);
    // One date-time field feeds two columns, so each gets a name of its own in the fifth argument.
    // A task starting at 14:30 shows its day under DATA_CONTACT_DATE and 14:30 under
    // DATA_CONTACT_TIME; the finish field is split the same way.
    editor(AddColumn("DATA_CONTACT", QStringLiteral("Начало"), true, {}, "DATA_CONTACT_DATE"), grid::EditorKind::Date,
           "dd.MM.yyyy");
    editor(AddColumn("DATA_CONTACT", QStringLiteral("Время начала"), true, {}, "DATA_CONTACT_TIME"),
           grid::EditorKind::Time, "HH:mm");
    editor(AddColumn("DATA_CONTACT_FINAL", QStringLiteral("Завершение"), false, {}, "DATA_CONTACT_FINAL_DATE"),
           grid::EditorKind::Date, "dd.MM.yyyy");
    editor(AddColumn("DATA_CONTACT_FINAL", QStringLiteral("Время завершения"), false, {}, "DATA_CONTACT_FINAL_TIME"),
           grid::EditorKind::Time, "HH:mm");
    AddColumn("ID_PRIZNAK_CONTACT", QStringLiteral("Статус"), true);
    editor(AddColumn("PRIMECHANIE", QStringLiteral("Цель задачи"), true), grid::EditorKind::Memo);
    editor(AddColumn("REZULTAT_CONTACT", QStringLiteral("Результат задачи"), false), grid::EditorKind::Memo);
    AddColumn("MANAGER_NAME_EXE", QStringLiteral("Назначил"), true)->setReadOnly(true);
    AddColumn("MANAGER_NAME", QStringLiteral("Исполнитель"), true)->setReadOnly(true);
    AddColumn("ID_LIST_STATUS_CONTACT", QStringLiteral("Важность"), false);
    editor(AddColumn("COLOR_STATUS", QStringLiteral("::"), true, QStringLiteral("Цвет")), grid::EditorKind::Color)
        ->setReadOnly(true);
    for (auto [field, caption] : {std::pair{"MANAGER_NAME_COMP", "Ответственный"},
                                  std::pair{"DISCRIPT_GROUP_COMPANY", "Клиент отдела"}, std::pair{"CITY", "Город"},
                                  std::pair{"COMPANY_NAME", "Контрагент"}})
        AddColumn(field, QString::fromUtf8(caption), false)->setReadOnly(true);
    // Has to come after the last AddColumn, because a column added below this loop would not be
    // given the band by it.
    for (grid::Column* c : TasksView->columns())
        c->setBand(band);
}

void TDealTasksTab::BindTaskRules()
{
    // the list is the caller's list of the task card: the task rules run on its posts
    // and an open card follows its edits and its rows
    ado::Query* list = List;
    list->AfterEdit = [this](ado::DataSet&) {
        SaveButton->setEnabled(true);
        setCardSaveEnabled(true);
    };
    list->BeforePost = [list](ado::DataSet&) {
        if (MainWindowLink)
            MainWindowLink->ApplyTaskCompletion(list);
    };
    list->AfterPost = [this, list](ado::DataSet&) {
        SaveButton->setEnabled(false);
        setCardSaveEnabled(true);
        // Called before the reload, so that whatever it changes in the database is already there
        // when the list is read again.
        if (MainWindowLink)
            MainWindowLink->ChangeTaskState(list, DealId(), 0);
        // The key is taken while the rows are still there: close drops them, and locate needs it
        // to return to the same task. After a post of task 57, for instance, the list is read anew
        // and 57 is looked for again.
        const int key = FocusedKey();
        list->close();
        list->open();
        list->locate(QStringLiteral("ID_CONTACT"), key);
        UpdateEmptyLabel();
    };
    list->AfterCancel = [this](ado::DataSet&) { SaveButton->setEnabled(false); };
    // Rights can differ from task to task, so the notice left from the previous row is hidden and
    // the display is then set for the row now current.
    list->AfterScroll = [this, list](ado::DataSet&) {
        ReadOnlyBar->hide();
        ApplyRightsDisplay(list);
    };
}

void TDealTasksTab::DealOpened(int NewDealId, int NewCompanyId, bool Editable)
{
    // an open task list stays as it is when the deal row is opened again
    if (List->active() && NewDealId == DealId()) {
        // The test above has to precede the base class call, since DealId() must still give the
        // deal opened earlier. Only the rights are passed on here; this path leaves the SQL and
        // the rows alone.
        RightsChanged(Editable);
        return;
    }
    TDealCardTab::DealOpened(NewDealId, NewCompanyId, Editable);
    List->setSql(ModuleListSql(2, DealCondition, List));
}

void TDealTasksTab::PageShown()
{
    TDealCardTab::PageShown();
    AddButton->setEnabled(!DataModule1->ModuleRights.value(2).BlockAddButton);
}

void TDealTasksTab::ReopenLookups()
{
    ReopenLookupColumns(
        {{DataModule1->ADOQuery_LIST_VID_CONTACT, "ID_VID_CONTACT", "ID_VID_CONTACT", "DISCRIPTION_VID_CONTCT"},
         {DataModule1->ADOQuery_STATUS_CONTACT, "ID_LIST_STATUS_CONTACT", "ID_LIST_STATUS_CONTACT", "STATUS_CONTACT"},
         {DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT, "ID_PRIZNAK_CONTACT", "ID_PRIZNAK_CONTACT",
          "DISCRIPTION_PRIZNAK_CONTACT"}});
}

bool TDealTasksTab::TaskEditable()
{
    // Checked first, as without a focused row there is no task key and no ID_COMPANY to judge.
    // Both refusals show their own message, so a caller can simply return on false.
    if (View->focusedRecord() < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список задач пуст, добавьте сначала новую задачу"));
        return false;
    }
    // the task's own counterparty decides, whatever the deal's rights
    if (DataModule1->CanEditRecord(2, DealTabUserId(), DealTabGroupId(), FocusedValue(QStringLiteral("ID_COMPANY")).toInt(),
                                   FocusedKey()))
        return true;
    DataModule1->ShowInfoMessage(QStringLiteral("У Вас нету прав на редактирование данного контакта!"));
    return false;
}

void TDealTasksTab::AddClick()
{
    // A pending edit is settled before the dialog opens, because the dialog is handed this same
    // list and is asked to refresh it.
    OfferSave(SaveTaskQuestion);
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(CompanyId());
        dialog.Set("TaskId", FocusedKey());
        dialog.Set("DealId", DealId());
        dialog.Set("RefreshCallerTasks", true);
        dialog.SetObject("CallerTaskQuery", List);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
    UpdateEmptyLabel();
}

void TDealTasksTab::OpenClick()
{
    OfferSave(QStringLiteral("Сохранить изменения в задаче ?"));
    DataModule1->OpenTaskCard(Source, List, 3, false, TasksView);
}

void TDealTasksTab::RescheduleClick()
{
    try {
        if (!TaskEditable())
            return;
        TModalWindow dialog(QStringLiteral("Tfrm_PerenosContact"), true);
        // The key and the start time go to the dialog before OfferSave, because a save runs
        // AfterPost, which closes and reopens the list.
        dialog.Set("TaskId", FocusedKey());
        dialog.Set("TaskStart", FocusedValue(QStringLiteral("DATA_CONTACT")));
        OfferSave(SaveTaskQuestion);
        // The dialog gets the list together with the request to reopen it, so this method does no
        // reload of its own, unlike ReassignClick.
        dialog.Set("ReopenCallerTasks", true);
        dialog.SetObject("CallerTaskQuery", List);
        hideCheckBox(dialog, QStringLiteral("CheckBox_check_company"));
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void TDealTasksTab::ReassignClick()
{
    try {
        if (!TaskEditable())
            return;
        // Kept in a local variable, since a save offered below and the reload at the end both
        // replace the rows.
        const int taskId = FocusedKey();
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        picker.Set("ContactId", taskId);
        picker.Set("CompanyName", FocusedValue(QStringLiteral("company_name")).toString());
        OfferSave(SaveTaskQuestion);
        picker.Set("Mode", 1);
        hideCheckBox(picker, QStringLiteral("CheckBox_check_contact"));
        picker.ShowModal();
        // The reload follows however the picker was closed, as the result of ShowModal is not
        // looked at.
        List->close();
        List->open();
        List->locate(QStringLiteral("ID_CONTACT"), taskId);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void TDealTasksTab::RefreshClick()
{
    // Read before OfferSave and OpenList, both of which can replace the rows; locate then looks
    // for the same task.
    const int key = FocusedKey();
    OfferSave(SaveTaskQuestion);
    try {
        OpenList();
        List->locate(QStringLiteral("ID_CONTACT"), key);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TDealTasksTab::ResultClick()
{
    // BuildColumns adds this column hidden, so from that state the first click shows it and the
    // next hides it again. If the view has no such column, nothing happens.
    if (grid::Column* c = TasksView->columnByFieldName(QStringLiteral("REZULTAT_CONTACT")))
        c->setVisible(!c->visible());
}

void TDealTasksTab::AddPictureClick()
{
    // Without a positive task key or a main window the command quietly does nothing, so a picture
    // cannot be requested for a missing task.
    if (FocusedKey() > 0 && MainWindowLink)
        MainWindowLink->AddTaskPicture(FocusedKey(), nullptr);
}

void TDealTasksTab::ShowPicturesClick()
{
    if (FocusedKey() > 0 && MainWindowLink)
        MainWindowLink->ShowTaskPictures(FocusedKey());
}
