#pragma once
// The project card "Заказ": one project row with its pages, switched by a navigation
// bar. The frame opens, loads, applies the user's edit right, saves with a history row
// and the project rule, and closes; the pages "ПАРАМЕТРЫ", "ПРИМЕЧАНИЯ", "СООБЩЕНИЯ"
// and "ДОПОЛНИТЕЛЬНО" keep free-form information about the project.
//
// Caller protocol: construct with no owner (into frm_Project), set ProjectId and
// CallerDataSet, show modally, delete. The main window may also create it hidden to post
// a step's final status through its steps list (NoStepTaskQuestion 1).
#include "AttachmentUpload.h"
#include "CardForms.h"
#include "grid/TableView.h"
#include <QSet>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Ui { class Tfrm_Project; }
namespace ado { class DataSet; class DataSource; class Decimal; class Query; class StoredProc; }
namespace grid { class ButtonEditor; class CardView; class Column; }
namespace layout { class LayoutControl; }
class QBoxLayout;
struct TGoodsLineColumns;
class QAction;
class QCheckBox;
class QResizeEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFileDialog;
class QTimer;

// One list of the card's pages as the commands every list shares see it: storing its
// row, the edit right of a row, the recycle bin, export, columns, grouping and layout.
struct TProjectCardList {
    ado::Query* List = nullptr;
    grid::TableView* View = nullptr;
    QAction* Save = nullptr;          // the page's "Сохранить" (none: nothing to store)
    QAction* Trash = nullptr;         // "В корзину" (none: rows are not binned)
    QLabel* ReadOnlyBar = nullptr;    // shown while a row may not be edited
    int Module = 0;                   // module of the rows: rights, recycle bin, custom fields
    int TrashRightModule = 0;         // whose SEND_TRASH enables "В корзину" (0: Module)
    QString KeyField;
    QString LayoutName;               // the grid layout's name ("6_card_process"); none: not kept
    QString ExportFile;
    QString ChooserCaption;
    bool RowEditRight = false;        // each row's edit right asked before a cell is edited
    bool BarHiddenOnScroll = false;   // the read-only bar hidden on moving to another row
    bool TrashAsksEditRight = false;  // the row's edit right asked before binning
    bool DeleteKeyTrashes = false;    // Delete in the grid runs "В корзину"
    bool StoresUnchanged = false;     // "Сохранить" stores the row even without changes
    bool CustomFieldColumns = false;  // the module's custom fields as columns
    bool BarHiddenWhenAllowed = false;  // the read-only bar hidden when a row may be edited
};

class Tfrm_Project : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(QObject* CallerView READ callerView WRITE setCallerView)
    Q_PROPERTY(int NoStepTaskQuestion MEMBER NoStepTaskQuestion)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(bool ProjectChanged READ projectChanged)
    Q_PROPERTY(int StrictOrder MEMBER StrictOrder)
public:
    explicit Tfrm_Project(QWidget* Owner = nullptr);
    ~Tfrm_Project() override;

    // --- public fields ---
    int ProjectId = 0;
    QPointer<ado::DataSet> CallerDataSet;
    QPointer<QObject> CallerView;
    int NoStepTaskQuestion = 0;

    // --- the frame ---
    void FormShow();
    bool FormCloseQuery();       // false: the card stays open
    void FormClose();
    void LoadProject();          // Load: after the project row opened
    void ReloadProject();        // Reload: after opening and after every post
    void ToolButton1_SAVEClick();     // "Сохранить"
    void dxBarButton4Click();         // "Перенести по времени"
    void dxBarButton5Click();         // "Поручить"
    void dxBarButton6Click();         // "История"
    void CompanyButtonClick();        // the counterparty's glyph button
    void ContactCardClick();          // "Карточка контактного лица"
    void ContactListClick();          // ".."
    void UserMessageClick(bool Responsible);   // "Ответственный:" / "Добавил:" message
    void UserCallClick(bool Responsible);      // the hidden call button of those editors
    void NoteChanged();
    void ConfigButtonClick();         // " КОНСТРУКТОР"

    // --- entry points of the tabs ---
    Q_INVOKABLE void cxTabSheetStepsShow();            // opens the steps and their tasks
    Q_INVOKABLE void dxBarButtonRefreshTasksClick();   // reloads the step tasks
    Q_INVOKABLE void RefreshPaymentsList();            // the money tab's "Обновить"
    // the steps grid's button of the "Ответственный" column: the step's responsible cleared
    Q_INVOKABLE void StepResponsibleClearClick();
    void StepResponsibleChoose();       // the users' list of that cell: the step's responsible chosen
    void CustomFieldsTabShow();                        // "ДОПОЛНИТЕЛЬНО"
    void CustomFieldsPost();                           // the card view's row stored

    // --- "ПАРАМЕТРЫ" ---
    void PropertiesAddClick();
    bool PropertiesSaveClick();       // false: the save failed (said)
    void PropertiesRefreshClick();
    void PropertiesDeleteClick();
    void PropertiesValueButtonClick();
    // --- "ПРИМЕЧАНИЯ" ---
    void CommentsAddClick();
    bool CommentsSaveClick();
    void CommentsRefreshClick();
    void CommentsDeleteClick();
    // --- "СООБЩЕНИЯ" ---
    void MessagesAddClick();
    void MessagesAnswerClick();
    void MessagesRefreshClick();
    void MessagesDeleteClick();
    void Button_new_messageClick();   // "Новое"
    void MarkMessageRead();           // the focused message read by its recipient
    // --- "ФАЙЛЫ" ---
    void AttachOpenLinkClick();       // "Открыть по ссылке"
    void ToolButton_attach_docClick();   // "Прикрепить"
    void AttachFolderClick();         // "Открыть папку"
    void AttachRestoreClick();        // "Восстановить на диск"
    void AttachRefreshClick();        // "Обновить"
    void UploadFinished();            // an upload ended: the list, the button, the wait bar
    // --- "ФИНАНСЫ" and the commission ---
    void PaymentsAddClick();          // "Добавить"
    void PaymentsOpenClick();         // "Подробней"
    void ComputeCommission();         // "Сумма комиссии:" from the totals and rates shown
    void DebitCommissionClick();      // "Выписать расход"
    // --- "ДОКУМЕНТЫ" ---
    void cxTabSheet2Show();           // the page shown: the list opened once
    void DocumentsAddClick();         // "Добавить"
    void DocumentsOpenClick();        // "Подробней"
    void DocumentsPrintClick();       // "Печать"
    bool DocumentsSaveClick();        // "Сохранить"
    void DocumentsRefreshClick();     // "Обновить"
    // --- "ТОВАРЫ" ---
    void GoodsPickClick();            // "Выбрать из справочника"
    void GoodsAddClick();             // "Добавить позицию"
    void GoodsNameButtonClick();      // the ellipsis of "Наименование"
    void GoodsUnitButtonClick();      // the ellipsis of "Ед. изм."
    bool GoodsSaveClick();            // "Сохранить"
    void GoodsRefreshClick();         // "Обновить": the fields built again
    void GoodsDeleteClick();          // "Удалить"
    void GoodsNewFieldClick();        // "Поля таблицы" -> "Создать новое"
    void VatDirectionClick(bool On);  // "НДС начислять"
    void RebuildGoodsFields();        // the goods list's fields as the server has them, opened
    void ReadGoodsTotals();           // the project's value, cost value and income
    bool VatCharged() const;          // the project charges VAT on top of the line prices
    // the minimum-price rule on the goods row being stored
    void CheckMinimumPrice(ado::DataSet& Goods);
    // --- "ЭТАПЫ" ---
    void StepsAddClick();             // "Добавить": an empty step stored at once
    void StepsRefreshClick();         // "Обновить"
    void StepsDeleteClick();          // "Удалить": the step and its tasks
    void StepsShortViewClick();       // "Вид" -> "Краткий вид"
    void StepsFullViewClick();        // "Вид" -> "Расширенный вид"
    void StepsShowMoreClick();        // "Вид" -> "Показывать больше"
    void StepMessageClick();          // the message button of the focused step
    void StrictOrderClick(bool On);   // "Соблюдать строгую последовательность"
    QString StepMessageText() const;  // the text preset for the focused step's responsible
    int TaskPanelWidth() const;       // width of the panel "Задачи этапа"
    void SetTaskPanelWidth(int Width);
    // --- "Задачи этапа" ---
    void TasksAddClick();             // "Добавить": a new task of the project and the focused step
    void TasksOpenClick();            // "Подробней": the task card
    void TasksRescheduleClick();      // "Перенести"
    void TasksReassignClick();        // "Поручить"
    void TasksResultClick();          // "Вывести поле результат"
    void TasksAddPictureClick();      // "ПРИКРЕПИТЬ JPG"
    void TasksShowPicturesClick();    // "ПОКАЗАТЬ"
    void TasksOutsideStepsClick(bool On);   // "Задачи вне этапов"
    bool TasksOutsideSteps() const;   // the tasks without a step are listed
    void ReadProjectPercent();        // the progress bar from the server's percentage (0 on failure)
    // --- the commands every list shares ---
    TProjectCardList* CardList(ado::DataSet* List);
    bool SaveCardList(TProjectCardList& L);        // false: the store failed (said)
    bool MayEditCardRow(TProjectCardList& L);      // the focused row's edit right, the bar
    void TrashCardRow(TProjectCardList& L);        // "В корзину"
    void ExportCardList(TProjectCardList& L);      // "Экспорт списка"
    void ChooseCardListColumns(TProjectCardList& L);
    void HideGroupByBoxes();
    void PrepareCardLists();          // custom-field columns, stored layouts, no grouping
    void StoreCardListLayouts();
    // --- "Управление" ---
    void PriorProjectClick();         // "Предыдущий"
    void NextProjectClick();          // "Следующий"
    void PrintClick();                // "Печать"

    // whether the user may edit the project (as last applied by Reload)
    bool CanEdit() const { return m_canEdit; }
    // the status name and key as last loaded or saved
    QString StoredStatusName;
    int StoredStatusId = 0;
    int StrictOrder = 0;

    std::unique_ptr<Ui::Tfrm_Project> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    // the frame's datasets
    ado::Query* ADOQueryProject = nullptr;
    ado::DataSource* DataSourceProject = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;
    ado::DataSource* DataSource_COMPANY = nullptr;
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_PRIZNAK = nullptr;
    ado::Query* ADOQuery_MANAGER_VED = nullptr;
    ado::Query* ADOQuery_MANAGER_CREATOR = nullptr;
    ado::Query* ADOQuery_NDS = nullptr;
    ado::Query* ADOQuery_SUM_PR = nullptr;
    ado::StoredProc* ADOStoredProc_HISTORY = nullptr;
    // the lists of the tabs
    ado::Query* ADOQueryStepsProject = nullptr;
    ado::Query* ADOQueryTask = nullptr;
    ado::Query* ADOQuery_PROPERTIES = nullptr;
    ado::Query* ADOQuery_PRIM = nullptr;
    ado::Query* ADOQuery_MESSAGES = nullptr;
    ado::Query* ADOQuery_SELECT_ATCH_DOC_PROGECT = nullptr;
    ado::Query* ADOQuery_LIST_TOVAR = nullptr;
    ado::Query* ADOQuery_many = nullptr;
    ado::Query* ADOQuery_LIST_DOCUMENTS = nullptr;
    ado::Query* ADOQuery_tovar_to_docs = nullptr;   // the goods lines of the project's documents
    ado::Query* ADOQuery_DocStates = nullptr;       // the document statuses of "Статус док."
    ado::Query* ADOQuery1 = nullptr;                // the project as the print-out reads it
    ado::Query* ADOQuery_CHECK_MANAGER_COMPANY = nullptr;   // the responsible user's counterparty
    ado::StoredProc* ADOStoredProc_ADD_DEBIT_COMMISSION = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;
    ado::Query* ADOQuery_SUMM = nullptr;            // the goods totals of the project
    ado::Query* ADOQuery_TOVAR_SPR_INFO = nullptr;  // catalogue rows of the project's goods
    // the card's lists with what their shared commands need
    std::vector<TProjectCardList> CardLists;      // the row behind the custom-field card view
    // the views of this card's pages
    grid::TableView* cxGridPropertiesView = nullptr;
    grid::TableView* cxGridPrimView = nullptr;
    grid::TableView* cxGridMessagesView = nullptr;
    grid::CardView* cxGridDBCardView_ADD_FIELD = nullptr;
    grid::TableView* cxGridTovarView = nullptr;
    grid::TableView* cxGridTovarSprView = nullptr;
    grid::TableView* cxGridStepsView = nullptr;
    grid::TableView* cxGridTaskView = nullptr;
    grid::Column* StepNameColumn = nullptr;       // "Этап выполнения", one line
    grid::Column* StepNameMemoColumn = nullptr;   // "Этап выполнения", several lines
    grid::Column* StepEndColumn = nullptr;        // "Завершение"
    ado::Query* ADOQuery_FILL_MANAGERS = nullptr;   // the users of "Ответственный"
    QCheckBox* CheckBoxStrictOrder = nullptr;
    QWidget* PanelTasks = nullptr;                  // "Задачи этапа"
    grid::TableView* cxGridDocumentsView = nullptr;
    grid::TableView* cxGridManyView = nullptr;
    grid::TableView* cxGridAttachView = nullptr;
    grid::TableView* Grid_DOCSDBTableView1 = nullptr;   // the focused document's goods lines
    QPushButton* cxButtonDebitCommission = nullptr;     // "Выписать расход"
    QLabel* statusBarWait = nullptr;                    // shown while a file is being attached
    TFileDialog* OpenDialog_ATTACH_FILE = nullptr;
    TWindowUpload Upload;                               // the card's one upload at a time
    QCheckBox* CheckBoxNdsDirection = nullptr;      // "НДС начислять"
    QPlainTextEdit* MemoMessageText = nullptr;
    QLabel* LabelPropertiesEmpty = nullptr;
    QLabel* LabelPrimEmpty = nullptr;
    QLabel* LabelMessagesEmpty = nullptr;
    QTimer* TimerBell = nullptr;
    // the commands of the pages
    QAction* PropertiesAdd = nullptr;
    QAction* PropertiesSave = nullptr;
    QAction* PropertiesDelete = nullptr;
    QAction* CommentsAdd = nullptr;
    QAction* CommentsSave = nullptr;
    QAction* CommentsDelete = nullptr;
    QAction* MessagesAdd = nullptr;
    QAction* MessagesAnswer = nullptr;
    QAction* MessagesDelete = nullptr;
    QAction* AttachOpenLink = nullptr;
    QAction* dxBarButtonSaveTovar = nullptr;
    QAction* GoodsPick = nullptr;
    QAction* GoodsAdd = nullptr;
    QAction* GoodsDelete = nullptr;
    QAction* GoodsNewField = nullptr;
    QAction* dxBarButtonSaveSteps = nullptr;
    QAction* ToolButtonSaveTasks = nullptr;
    QAction* TasksTrash = nullptr;
    QAction* TasksAdd = nullptr;                    // "Добавить"
    QAction* TasksOpen = nullptr;                   // "Подробней"
    QAction* TasksReschedule = nullptr;             // "Перенести"
    QAction* TasksReassign = nullptr;               // "Поручить"
    QAction* TasksResult = nullptr;                 // "Вывести поле результат"
    QAction* TasksAddPicture = nullptr;             // "ПРИКРЕПИТЬ JPG"
    QAction* TasksShowPictures = nullptr;           // "ПОКАЗАТЬ"
    QAction* TasksRefresh = nullptr;                // "Обновить"
    QAction* TasksOutside = nullptr;                // "Задачи вне этапов" (pressed: the tasks without a step)
    QAction* dxBarButton45 = nullptr;               // documents' "Сохранить"
    QAction* DocumentsTrash = nullptr;
    QAction* BarButton_SAVE_FINANS = nullptr;
    QAction* PaymentsTrash = nullptr;
    QAction* dxBarButton29 = nullptr;               // files' "Сохранить"
    QAction* ToolButton_attach_doc = nullptr;       // "Прикрепить"
    QAction* AttachFolder = nullptr;                // "Открыть папку"
    QAction* AttachRestore = nullptr;               // "Восстановить на диск"
    QAction* PaymentsAdd = nullptr;
    QAction* PaymentsOpen = nullptr;
    QAction* DocumentsAdd = nullptr;
    QAction* DocumentsOpen = nullptr;
    QAction* DocumentsPrint = nullptr;
    QAction* Button_new_message = nullptr;          // "Новое"
    QAction* AttachTrash = nullptr;
    // the "Управление" menu
    QAction* dxBarButton4 = nullptr;   // "Перенести по времени"
    QAction* dxBarButton5 = nullptr;   // "Поручить"
    QAction* dxBarButton6 = nullptr;   // "История"
    QAction* dxBarButtonPrint = nullptr;   // "Печать"
    QAction* dxBarButtonPrior = nullptr;   // "Предыдущий"
    QAction* dxBarButtonNext = nullptr;    // "Следующий"

    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    QObject* callerView() const { return CallerView.data(); }
    void setCallerView(QObject* View) { CallerView = View; }
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }
    bool projectChanged() const { return ProjectChanged; }
    void SetProjectChanged() { ProjectChanged = true; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildDataSets();
    void BuildPages();
    void BuildPropertiesPage();
    void BuildCommentsPage();
    void BuildMessagesPage();
    void BuildCustomFieldsPage();
    void BuildFilesPage();
    void BuildGoodsPage();
    void BuildListPages();
    void BuildPaymentsPage();
    void BuildDocumentsPage();
    void BuildPrintQuery();
    void BuildCardLists();
    void BuildStepsPage();
    void AddStepsCommands();
    void StepsAfterOpen();
    void PaintStepCell(grid::TableView::CellDraw& Cell);
    void StoreTaskPanelWidth();
    void BuildTasksPanel();           // the columns and events of the step's tasks
    void AddTasksCommands();          // the tool bar "Задачи", its menus and the grid's pop-up menu
    void ReopenTasks();               // the tasks of the focused step (or without a step), the task kept
    void FollowFocusedStep();         // another step focused: its tasks, a pending task stored first
    void ReopenTaskLookups();
    bool OfferTaskSave(const QString& Question);   // false: the store failed
    bool TaskEditable();              // the focused task's counterparty may be edited (refusal said)
    int FocusedTaskKey() const;
    // a page's tool bar, read-only bar and grid, with the shared commands of the list
    grid::TableView* BuildListPage(QWidget* Page, QBoxLayout* Box, const char* ViewName, ado::Query* List,
                                   QLabel** ReadOnlyBar, bool Banded = false);
    void BindCardList(TProjectCardList& L);
    void OpenGoods();
    void MoveInCaller(int Step);
    bool StorePendingLists();
    void ConnectMainTab();
    void ShowPage(int Index);
    void ShowProjectRow();
    void ApplyRights(bool CanEditProject);
    void ApplyDesignMode();
    void StepsBeforePost(ado::DataSet& Steps);
    void ProjectAfterPost();
    void WriteStatusHistory(const QString& ActionText);
    void OpenProjectRow(bool ReadOnly);
    void OpenProjectLists();
    void UpdateEmptyLabels();
    // the lists of the pages: the open editor and pending row posted ("Ошибка  сохранения: "
    // on failure, false), reopened on the same row, the focused row deleted after the question
    bool SaveTabList(grid::TableView* View, QAction* Save);
    void RefreshTabList(ado::Query* List, const QString& KeyField, QAction* Save);
    void DeleteTabRow(ado::Query* List);
    void ShowMessageText();
    bool SaveProjectRow();      // false: the save failed (said)
    bool AskSaveFirst(const QString& Question);
    QString CurrentStatusName() const;
    int CompanyKey() const;
    int CurrentUserId() const;
    QString CurrentUserName() const;

    bool ProjectChanged = false;
    std::shared_ptr<TGoodsLineColumns> m_goodsColumns;   // of the goods list's worked-out fields
    // the project rule waiting for the status change to be committed
    struct PendingOffer {
        int ProjectId = 0;
        int OldStatusId = 0;
        int NewStatusId = 0;
    };
    PendingOffer m_pendingOffer;
    grid::ButtonEditor* m_companyEditor = nullptr;       // in DBEdit_project_company
    grid::ButtonEditor* m_responsibleEditor = nullptr;   // in cxButtonEditResponsible
    grid::ButtonEditor* m_creatorEditor = nullptr;       // in cxButtonEditCreator
    bool m_shown = false;
    bool m_closed = false;
    bool m_canEdit = false;
    bool m_bellOn = false;
    bool m_filling = false;
    QSet<int> m_finalStepStatus;
    bool m_noFinalStatusSaid = false;   // the step statuses marked final, read when the steps open
    bool m_markingRead = false;
    bool m_followingStep = false;       // the tasks reopened for another step (the completion is unchanged)         // a message being marked read (its re-read runs no mark)
};

// an amount as the card's lists show money (",0.00;-,0.00"): digit groups, two places
QString ProjectMoneyText(const ado::Decimal& Value);

// the message preset for the responsible of a step
QString StepAssignedMessage(const QString& Step, const QString& Project, int ProjectId, const QDate& Created);

extern Tfrm_Project* frm_Project;
