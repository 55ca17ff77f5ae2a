#pragma once
// What the application core needs of the main window. The main window of the
// shell implements it; the core reaches it only through this interface, so that
// the core never depends on the shell.
#include <QString>

class QObject;
class QAbstractButton;
namespace ado { class DataSet; class DataSource; }
namespace grid { class TableView; }

class TMainWindowLink {
public:
    virtual ~TMainWindowLink() = default;

    // what the counterparty type and status lists hand back to the bulk commands of the
    // counterparty list (0: nothing chosen)
    int ChosenCompanyTypeId = 0;
    int ChosenCompanyStatusId = 0;
    // the grid's rows into a workbook, the file name proposed
    virtual void ExportGridToExcel(grid::TableView* /*View*/, const QString& /*DefaultFileName*/) {}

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
    // and nothing is sent; a failure of the history is said.
    virtual void ReassignTask(int /*TaskId*/, int /*NewManagerId*/, const QString& /*CompanyName*/) {}

    // --- the due-task reminder ---
    // the data source of the user's due tasks that the reminder window lists
    virtual ado::DataSource* DueTaskDataSource() { return nullptr; }
    // interval of the reminder timer
    virtual void SetDueTaskReminderInterval(int /*Milliseconds*/) {}
    // brings the main window forward on its task page and stands on the task
    virtual void ShowDueTask(int /*ContactId*/) {}
};

// the main window, set by start-up right after it is created
extern TMainWindowLink* MainWindowLink;
