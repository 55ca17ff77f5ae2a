#pragma once
// What the application core needs of the main window. The main window of the
// shell implements it; the core reaches it only through this interface, so that
// the core never depends on the shell.
#include "views/filter/FilterFields.h"
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QObject;
class QAbstractButton;
class QAction;
class QWidget;
class TFileDialog;
namespace ado { class DataSet; class DataSource; class Query; class Parameters; }
namespace grid { class TableView; class VerticalGrid; }

class TMainWindowLink {
public:
    virtual ~TMainWindowLink() = default;

    // what the counterparty type and status lists hand back to the bulk commands of the
    // counterparty list (0: nothing chosen)
    int ChosenCompanyTypeId = 0;
    int ChosenCompanyStatusId = 0;
    // the grid's rows into a workbook, the file name proposed
    virtual void ExportGridToExcel(grid::TableView* /*View*/, const QString& /*DefaultFileName*/) {}
    // --- the analytics page's pivot reports ---
    // CAPTIONS of the focused row of the system pivot report list (empty: none)
    virtual QString OlapReportCaptions() { return {}; }
    // the pivot grid's layout stream
    virtual QByteArray OlapGridLayout() { return {}; }
    // the page's list of the user's pivot reports read again
    virtual void ReloadOlapUserReports() {}

    virtual void ADOConnection1AfterConnect(QObject* Sender) = 0;
    virtual void ADOConnection1BeforeDisconnect(QObject* Sender) = 0;
    virtual void ADOConnection1AfterDisconnect(QObject* Sender) = 0;

    // applies the hidden-module bits to the module menu and the pages
    virtual void LayoutModuleMenu() {}

    // The list dataset of the active module page and the module's caption used in
    // its messages ("КОНТРАГЕНТЫ", "ЗАДАЧИ", ...); no dataset on a page without one.
    struct TActivePageList {
        ado::DataSet* DataSet = nullptr;
        QString ModuleCaption;
    };
    virtual TActivePageList ActivePageList() { return {}; }

    // the mailings page: its list of mailings (null when there is none), and the reload of
    // the focused mailing's recipients after the recipients window closed
    virtual ado::DataSet* MailingListDataSet() { return nullptr; }
    virtual void ReloadMailingRecipients() {}
    // a message of the user's message store shown by its id; a message it cannot read is said
    virtual void OpenOutlookMessage(const QString& /*EntryId*/) {}

    // the hidden button AButton that a picture popup borrows as its apply button
    virtual QAbstractButton* AButton() { return nullptr; }

    // --- card openers and the phone status ---
    // the legal-entity or private-person card of the source's current counterparty,
    // after the read-right check
    virtual void OpenCompanyCard(ado::DataSource* /*ListDataSource*/) {}
    // one counterparty into the recycle bin when the user may edit it (the merge window
    // of the counterparties); RemoveRow: its row also leaves the counterparty list's view
    virtual void TrashCompanyWithRights(int /*CompanyId*/, bool /*RemoveRow*/) {}
    // the phone status message: shown with this one line and the on or off picture
    virtual void ShowPhoneStatusMessage(bool /*PhoneOn*/, const QString& /*Text*/) {}
    // the client's version and build date, as the window caption and the about window show them
    virtual QString ClientVersion() const { return {}; }
    virtual QString ClientBuildDate() const { return {}; }

    // --- the messenger of the main window ---
    // rebuilds the message list from Sql (with the messenger's period when UsePeriod) and
    // stands on MessageId
    virtual void ReloadMessengerList(const QString& /*Sql*/, bool /*UsePeriod*/, int /*MessageId*/) {}
    // after messages were sent: the list rebuilt from its last text and period, standing
    // on MessageId; no message it shows is marked read by this reload
    virtual void ReloadMessengerAfterSending(int /*MessageId*/) {}
    // the text and period mode the message list was last built from
    virtual QString MessengerListSql() const { return {}; }
    virtual bool MessengerListUsesPeriod() const { return false; }
    // ID_MANAGER of the user with this MANAGER_NAME, 0 when there is none
    virtual int LookupUserIdByName(const QString& /*Name*/) { return 0; }
    // one row of a message's state history (errors reach the caller)
    virtual void AddMessageStateHistory(int /*MessageId*/, int /*StateId*/) {}

    // --- the tasks ---
    // Hands a task to another user: its executor set, the user told by an internal
    // message whose history starts unread. A failure of the change reaches the caller
    // and nothing is sent; a failure of the message or its history is said and gives
    // false, so that a caller holding a transaction undoes the change.
    virtual bool ReassignTask(int /*TaskId*/, int /*NewManagerId*/, const QString& /*CompanyName*/) { return false; }

    // --- the new task dialog and rescheduling ---
    // the answer of the next-task offer: true only after "Добавить следующую задачу"
    bool NextTaskChoice = false;
    // offers the next task when the counterparty has no open task from FromDate on;
    // true when the user accepted
    virtual bool AskNextTaskWhenNoneOpen(int /*CompanyId*/, const QDateTime& /*FromDate*/) { return false; }
    // the counterparty list of the counterparty page and its grid view
    virtual ado::DataSet* CompanyListDataSet() { return nullptr; }
    virtual grid::TableView* CompanyListView() { return nullptr; }
    // the project list of the projects page, and that list run for the page's period
    virtual ado::DataSet* ProjectListDataSet() { return nullptr; }
    virtual void ShowProjectsForPeriod() {}
    // the task list of the task page and its grid view
    virtual ado::Query* MainTaskList() { return nullptr; }
    virtual grid::TableView* MainTaskListView() { return nullptr; }
    // the task page's "Сегодня": the task list opened with today's tasks
    virtual void TodayPeriodClick() {}
    // the task list's row-change handler detached (false) or attached again (true)
    virtual void SetMainTaskListScrollHandler(bool /*Attached*/) {}
    // ID_CONTACT_MAN of the counterparty's contact person of that name (0: none)
    virtual int FindContactPersonId(const QString& /*Name*/, int /*CompanyId*/) { return 0; }
    // the contact person's card
    // the base SELECT of a module's lists (empty when none is set), for the list query
    // Target, which it marks read-only: the text is kept in the database and may read,
    // never write (a null Target: the text alone, nothing runs it)
    virtual QString LoadModuleMainSql(int /*ModuleId*/, ado::Query* /*Target*/) { return {}; }
    virtual void OpenContactPersonCard(int /*ContactManId*/, int /*CompanyId*/, bool /*FromCompanyCard*/) {}
    // the softphone closed, and a call to Number (or the counterparty's / person's
    // number when empty) started from the user's line
    virtual void CloseSoftPhone() {}
    virtual void DialPhoneNumber(int /*CompanyId*/, int /*ContactManId*/, int /*UserId*/, const QString& /*Number*/) {}

    // --- the task card ---
    // the counterparty card about to open is opened from the task card
    virtual void SetTaskCardIsOpen(bool /*Open*/) {}
    // the deals page's list, which new deals and deal cards opened from a task return to
    virtual ado::DataSet* DealListDataSet() { return nullptr; }
    // the deals page's check before a deal row is posted (leaving state 1 stamps the
    // finish date; its own errors are ignored)
    virtual void ADOQuery_DealBeforePost(ado::DataSet& /*DataSet*/) {}
    // a new deal for the counterparty: the type picker, then the new deal dialog
    // returning to DealList; nothing when the group may not add deals
    virtual void AddDealWithType(ado::DataSet* /*DealList*/, int /*CompanyId*/) {}
    // switches to the deals page when its menu entry is shown; false when it is hidden
    virtual bool ShowDealsPage() { return false; }
    // picture Index (0 not hot, 1 hot) of the hot mark of tasks
    virtual QPixmap HotMarkPicture(int /*Index*/) { return {}; }

    // --- the counterparty list, for the counterparty picker ---
    // the scope of the counterparty page (1 added today, 2 favourites, 3 all readable,
    // 4 own)
    virtual int CurrentCompanyDataScope() const { return 3; }
    // Prepares Query as the page's counterparty list: the module's base text, the
    // user's read filter, the condition of Scope (-1: none) and the favourites' lookup;
    // the caller opens it.
    virtual void ReloadCompanyList(ado::Query* /*Query*/, int /*Scope*/) {}
    // the page's keyword condition of a search field (1 = the name), and its parameters
    // for the typed text (matched literally)
    virtual QString BuildCompanyKeywordFilter(int /*Field*/) { return {}; }
    virtual void SetCompanyKeywordParameters(ado::Parameters& /*Params*/, const QString& /*Text*/) {}
    // the hover feedback of the menu boxes
    virtual void HighlightMenuBox(QWidget* /*Box1*/, QWidget* /*Box2*/, const QColor& /*Colour*/,
                                  QWidget* /*CaptionControl*/, QString /*Text*/) {}

    // --- the task rules and cards that lists of other subsystems' cards call ---
    // the rules every task list runs before and after the save of a task row
    virtual void ApplyTaskCompletion(ado::DataSet* /*TaskList*/) {}
    virtual void ChangeTaskState(ado::DataSet* /*TaskList*/, int /*DealId*/, int /*ProjectId*/) {}
    // the open task card's "Сохранить и закрыть"
    virtual void SetTaskCardSaveEnabled(bool /*Enabled*/) {}
    // a JPEG picture stored for the task (CountQuery, if any, read again), and the task's pictures
    virtual void AddTaskPicture(int /*TaskId*/, ado::Query* /*CountQuery*/) {}
    virtual void ShowTaskPictures(int /*TaskId*/) {}
    // the document card: added (IsNew), opened or printed for the list's focused document
    virtual void OpenDocumentCard(int /*CompanyId*/, ado::DataSet* /*ListDataSet*/, bool /*IsNew*/, bool /*PrintOnly*/,
                                  int /*ProjectId*/, int /*DealId*/) {}

    // --- the due-task reminder ---
    // the data source of the user's due tasks that the reminder window lists
    virtual ado::DataSource* DueTaskDataSource() { return nullptr; }
    // interval of the reminder timer
    virtual void SetDueTaskReminderInterval(int /*Milliseconds*/) {}
    // brings the main window forward on its task page and stands on the task
    virtual void ShowDueTask(int /*ContactId*/) {}

    // --- the counterparty page, for the counterparty cards and the bulk windows ---
    // the counterparty list's data source: a card opened from it steps along the list
    virtual ado::DataSource* CompanyListSource() { return nullptr; }
    // the counterparty list reloaded on the same counterparty
    virtual void RefreshCompanyList() {}
    // "Обновить" of the active page, the current row kept
    virtual void box_menu_refreshClick() {}
    // the counterparty is among the user's favourites
    virtual bool IsFavouriteCompany(int /*CompanyId*/) { return false; }
    // the favourite added or removed; true when it is a favourite afterwards (errors reach the caller)
    virtual bool ToggleFavouriteCompany(int /*CompanyId*/) { return false; }
    // the counterparty's change stamped (update_company_value); its failure is silent
    virtual void StampCompanyChange(int /*CompanyId*/) {}
    // one hidden-module bit applied to the menu boxes (shown or hidden) and to a page (enabled or not)
    virtual void ApplyModuleVisibility(QWidget* /*MenuBox*/, QWidget* /*CaptionBox*/, bool /*OnlyHide*/,
                                       int /*ModuleBit*/, QWidget* /*TabSheet*/) {}

    // --- the list routines of the pages that the cards' lists share ---
    // the list posted; a failure is said with "Ошибка  сохранения: " and the row stays in edit
    virtual void PageSave(ado::Query* /*List*/) {}
    // the save button follows the list: an edit enables it, a post (and with CancelDisables a cancel) disables it
    virtual void BindSaveButtonState(ado::Query* /*List*/, QAction* /*SaveButton*/, bool /*CancelDisables*/) {}
    // every chart view of a report window gets the main window's value caption style
    virtual void PrepareReportCharts(QWidget* /*Form*/) {}
    // the column chooser over the view, with the list's name; a failure to open it is said
    virtual void ChooseVisibleColumns(grid::TableView* /*View*/, const QString& /*ListCaption*/) {}
    // a record of a vertical grid into a workbook, as rows of name and value
    virtual void ExportVerticalGridToExcel(grid::VerticalGrid* /*Grid*/, const QString& /*DefaultFileName*/) {}
    // the detail rows whose Key is the master's current row's (none while the master is empty)
    static std::function<bool(int)> DetailRecordFilter(ado::DataSet* Master, ado::DataSet* Detail, const QString& Key);
    // the lookup list of a grid column from a reference list: its key field and text field
    static QList<views::LookupItem> LookupItemsOf(ado::DataSet* List, const QString& Key, const QString& Text);
    // one column of FillLookupColumns: it shows the text of its list's row whose key equals its value
    struct TLookupColumn {
        const char* column;
        ado::DataSet* list;
        const char* key;
        const char* text;
    };
    // the lookup lists of a view's columns
    virtual void FillLookupColumns(grid::TableView* /*View*/, std::initializer_list<TLookupColumn> /*Lookups*/) {}
    // the base SELECT of the stock documents' goods lines (with document number and unit)
    virtual QString StockGoodsLinesSql() const { return {}; }

    // --- the texts the period report windows build their queries from ---
    enum class TReportSql {
        Documents,          // documents with payments, balance and stock sums
        Payments,           // payments with everything the payments report shows
        ContactBirthdays,   // contact persons with their birthday
        CompanyBirthdays,   // counterparties with their birthday
        CompaniesFull,      // the counterparty pivot: counterparties, contact persons, addresses
        CompaniesContacts,
        CompaniesAddresses,
        DealPeriod,         // the condition of deals overlapping :DAT1 .. :DAT2
        Tasks,              // tasks with their type, status, counterparty, users and day of the week
        GoodsSold,          // quantity and discounted sum per goods name of stock document lines
        StockDocs,          // stock documents with sums, type, state and warehouses
        StockDocGoods       // goods lines with their stock document and counterparty
    };
    virtual QString ReportSqlText(TReportSql /*Text*/) const { return {}; }
    // What the signed-in user may see, for the report windows' lists: the WHERE clause
    // of the counterparties, the departments' SELECT and the users' SELECT (only the
    // session's own numbers are written into them).
    virtual QString BuildCompanyVisibilityWhere() const { return {}; }
    virtual QString BuildDepartmentWhere() const { return {}; }
    virtual QString BuildDepartmentGroupsWhere() const { return {}; }
    // the counterparty pivot's finished texts, which its keyword search rewrites
    virtual void SetPivotReportSqlTexts(const QString& /*Companies*/, const QString& /*Contacts*/,
                                        const QString& /*Addresses*/) {}

    // --- files, stock lines and project parameters, shared by the pages and the cards' tabs ---
    // the key (0: none) and the stored path of a files list's current row
    static std::pair<int, QString> FocusedStoredFile(ado::Query* Files);
    // the stored path of the current file changed to a file chosen in Dialog (the bytes stay)
    virtual void ChangeAttachmentPath(ado::Query* /*Files*/, TFileDialog* /*Dialog*/) {}
    // the current file linked to a document of its counterparty
    virtual void LinkAttachmentToDocument(ado::Query* /*Files*/) {}
    // a goods line of a stock document stored ("Ошибка  сохранения: " on failure)
    virtual void SaveStockGoodsLine(ado::DataSet* /*Lines*/) {}
    // the discount of the current goods line from the discount list; the line stays in edit
    virtual void PickStockLineDiscount(ado::DataSet* /*Lines*/) {}
    // the state history of the projects list's current project
    virtual void ShowProjectHistory(ado::DataSource* /*Source*/, ado::DataSet* /*Projects*/,
                                    const QString& /*FailureText*/) {}
    // before a parameter row of a project is posted: its project, who changed it, who added it
    static void StampProjectParameter(ado::DataSet* Parameters, ado::DataSet* Projects);
    // the value of the current parameter row from the parameter's list of values
    virtual void PickProjectParameterValue(ado::DataSet* /*Parameters*/, int /*CallerKind*/) {}
    // the finance page's payments of today
    virtual void Button_mony_tdayClick() {}

    // --- the file attach dialog's hand-over to the attachments page ---
    // the page's "Прикрепить" command and its open-file dialog (none: no main window)
    virtual QAction* AttachCommand() { return nullptr; }
    virtual TFileDialog* AttachFileDialog() { return nullptr; }
    // the page's background upload of a file (returns at once; the page enables its
    // command again and re-reads its list when the upload ends)
    virtual void AttachFileInBackground(const QString& /*Path*/, int /*CompanyId*/, int /*DocId*/, int /*TaskId*/) {}
};

// the main window, set by start-up right after it is created
extern TMainWindowLink* MainWindowLink;
