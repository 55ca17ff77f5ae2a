#pragma once
// The shared non-visual module of the program: the one database connection,
// the session-wide state and the standard message and question windows.
#include "ado/Connection.h"
#include "ado/Query.h"
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;
namespace ado { class DataSource; }
namespace layout { class LayoutControl; class LookAndFeel; }
namespace grid {
class Column;
class TableView;
class BandedTableView;
class CardView;
class VerticalGrid;
struct EditorProperties;
}

// Command flags of one module for the user's rights group.
struct TModuleRights {
    bool BlockAddButton = false;
    bool BlockMergeButton = false;
    bool UseCreateFields = false;
    bool ExportOtherFormat = false;
    bool SendTrash = false;
    bool UseTrash = false;
};

// General command flags of the user's rights group.
struct TGeneralRights {
    bool ReportAll = false;
    bool ReportSave = false;
    bool OlapAll = false;
    bool OlapEnabled = false;
    bool OlapSave = false;
    bool NotShowPrimeCost = false;
    bool UseSpr = false;
    bool UseCreateSpr = false;
    bool UseRunSql = false;
    bool UseRunAdminSpr = false;
    bool UseRunAdminFields = false;
    bool UseImportFromExcel = false;
    bool UseAdminVoip = false;
    bool UseAdminUsersList = false;
    bool UseAdminTovarList = false;
    bool KpiEdit = false;
    bool KpiView = false;
};

// Record scopes of a rights group for one module: the read scopes or the edit
// scopes (each set only when its text is exactly "True"; no row: none set).
struct TRecordScopes {
    bool All = false;
    bool Groups = false;
    bool OnlyUser = false;
    bool Curator = false;
    bool Kind = false;
    bool Creator = false;
    bool Executor = false;
    // the scopes that reach a row through its counterparty
    bool AnyCompanyScope() const { return Groups || OnlyUser || Curator || Kind; }
};

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* Owner = nullptr);
    ~TDataModule1() override;

    // the only database connection of the program
    ado::Connection* ADOConnection1 = nullptr;

    // --- session-wide state ---
    bool CustomFieldsBuilt = false;
    std::array<QString, 2> CustomFieldsError;   // [CustomFieldsGridError] columns, [CustomFieldsCardError] card and vertical-grid rows
    static constexpr int CustomFieldsGridError = 0;
    static constexpr int CustomFieldsCardError = 1;
    std::array<QString, 8> ReadFilters;  // modules 1, 2, 3, 4, 5, 6, 13, 20
    QString StockDocFinalStateIds;
    int ColorScheme = 1;
    bool LoadRam = false;
    int HiddenModulesMask = 0;
    int UserMarkerColor = 0;
    bool ShowCurrentProjects = false;
    bool TaskCardOpen = false;
    bool CompanyCardOpen = false;
    int FinalProjectStateId = 0;
    int FinalDocumentStateId = 0;
    int SessionRowId = 0;

    // A yes/no column of the system counts as set only when its text is exactly "True"
    // (case matters: "true" or "1" leave it unset, even though the column compares
    // case-insensitively on the server).
    static bool IsTrueFlag(const ado::Field& Field) { return Field.asString() == QLatin1String("True"); }

    // --- rights of the logged-in user's group ---
    // the modules with command flags: each has an entry, other modules have none
    static constexpr std::array<int, 7> RightsModules = {1, 2, 3, 4, 5, 6, 20};
    QMap<int, TModuleRights> ModuleRights;
    TGeneralRights GeneralRights;
    void LoadGroupRights(int groupId);

    // --- read filters: WHERE texts limiting a module's list to readable rows ---
    static const std::array<int, 8> ReadFilterModules;   // 1, 2, 3, 4, 5, 6, 13, 20
    QString ReadFilterOf(int moduleId) const;             // the held text ("" for other modules)
    void LoadReadFilters(int userId, int groupId);         // builds all eight, in module order
    QString BuildReadFilter(int moduleId, int userId, int groupId);
    QString BuildCompanyReadFilter(int moduleId, int userId, int groupId);
    QString BuildTaskReadFilter(int moduleId, int userId, int groupId);
    QString BuildProjectReadFilter(int moduleId, int userId, int groupId);
    QString BuildDocumentReadFilter(int moduleId, int userId, int groupId);
    QString BuildMoneyReadFilter(int moduleId, int userId, int groupId);
    QString BuildStockDocReadFilter(int moduleId, int userId, int groupId);
    QString BuildMailReadFilter(int moduleId, int userId, int groupId);
    QString BuildDealReadFilter(int moduleId, int userId, int groupId);

    // --- record and report access ---
    bool CanEditRecord(int moduleId, int userId, int groupId, int companyId, int recordId);
    bool CanReadRecord(int moduleId, int userId, int groupId, int companyId, int recordId);
    bool CanUseReport(int groupId, int reportConfigId);

    // --- session log ---
    void RegisterLogIn(int userId);
    void RegisterLogOut(int userId);

    // query components of the rights, checks and session log
    ado::Query* ADOQuery_GET_ADMIN_USER_PARM = nullptr;
    ado::Query* ADOQuery_GET_ADMIN_USER_PARAM_OTHER = nullptr;
    ado::Query* ADOQuery_public_company = nullptr;
    ado::Query* ADOQuery_GET_EDIT_PARAM = nullptr;
    ado::Query* ADOQuery_GET_USE_REPORT = nullptr;
    ado::Command* ADOCommand_I_AM_IN = nullptr;
    ado::StoredProc* ADOStoredProc_I_AM_IN_OUT = nullptr;
    ado::StoredProc* ADOStoredProc_I_AM_OUT = nullptr;

    // --- presence of users: heartbeat, stale-presence sweep, phone panel flag ---
    // A heartbeat is current while it is less than PresenceTimeoutSeconds old by the
    // server's clock; the sweep marks every user without a current heartbeat offline.
    static constexpr int PresenceTimeoutSeconds = 15;
    static const QString StalePresenceSql;
    ado::Command* ADOCommand_online = nullptr;        // :ID_MANAGER online as :ONLINE, REGONLINE = now
    ado::Command* ADOCommand_upd_all_onl = nullptr;   // the sweep of the presence timer
    ado::Command* ADOCommand_start = nullptr;         // the same sweep, once per log-in
    ado::Query* ADOQuery_COUNT_ON_TIME = nullptr;     // ONTIME: users online
    ado::Query* ADOQuery_select_user_online = nullptr;// the users-online list (no password column)
    ado::Query* ADOQuery_SHOW_PANEL = nullptr;

    // the base SELECT of a module list (read by the main window's LoadModuleMainSql)
    ado::Query* ADOQuery_SETTINGS_MAIN_SQL_MODULE = nullptr;

    // --- query, command and dataset helpers ---
    // reopens the dataset and finds the row whose integer key equals Key (first row when gone)
    void ReopenAndLocate(int Key, ado::DataSet* DataSet, const QString& KeyFieldName);
    // reopens the query and puts every row's field, as text, into the combo box's items
    void FillComboFromQuery(ado::Query* Query, QComboBox* ComboBox, const QString& FieldName);
    // three lines of SQL, integer parameters set in ascending order of their names, opened
    void OpenQueryWithParams(ado::Query* Query, const QString& FirstLine, const QString& SecondLine,
                             const QString& ThirdLine, const QMap<QString, int>& Parameters);
    // a new query on ADOConnection1 that the caller owns; a failure is shown and the query
    // comes back not open
    ado::Query* CreateQuery(const QString& SqlText, bool Open);
    void ExecuteSql(const QString& SqlText);
    void ToggleBandedGroupByBox(grid::BandedTableView* View);
    void ToggleGroupByBox(grid::TableView* View);
    void ToggleColumnAutoWidth(grid::TableView* View);
    void LoadStockDocFinalStates();
    // a card that may not be edited: every control of the layout read-only
    void MakeLayoutReadOnly(layout::LayoutControl* LayoutControl);
    void MakeControlReadOnly(QWidget* Control);
    void SaveHiddenModules(int Mask, bool Relayout);
    bool IsTaskStateFinal(int StateId);
    bool IsTaskFinal(int TaskId);

    ado::Query* ADOQueryStockDocFinalStates = nullptr;
    ado::Command* ADOCommandUdateManager = nullptr;

    // --- the recycle bin and bulk changes of ticked rows ---
    // The general-purpose command of the module: every user sets its text and its
    // parameters right before running it.
    ado::Command* ADOCommand_all = nullptr;
    ado::Query* ADOQuery_GET_COLOR_MARKER = nullptr;   // COLOR_SCHLURER_MARKER of :ID_MANAGER
    // update_company_value (@ID_COMPANY, @MANAGER_NAME, @ID_MANAGER): the change stamp
    // of a counterparty, run after each save of its row
    ado::StoredProc* ADOStoredProc_EDIT_COMPANY = nullptr;
    // a second free command: its user sets its text and parameters right before running
    // it ("Отметить все как прочитанные")
    ado::Command* ADOCommand_ALL_FREE = nullptr;
    // the users with tasks in the projects the projects page lists (ID_MANAGER,
    // MANAGER_NAME): the projects page sets its text with the list's own
    ado::Query* ADOQuery_SELECT_ALL_USERS_PROCESS = nullptr;
    // one document by :ID_DOC with its counterparty, type, state, currency, contact person
    // and user (a document's "based on" document, opened in its card)
    ado::Query* ADOQuery_DOC_NA_OSNOV = nullptr;
    // One row of modules 0-6, 12, 13 or 20 into the recycle bin (TRASH 1, the user's name,
    // the workstation's time), or back out (TRASH 0, the rest kept). A failure is said
    // and gives false; any other module gives false and runs nothing.
    bool SendToTrash(int moduleId, int key);
    bool RestoreFromTrash(int moduleId, int key);
    // The rows of the list ticked as stored (ID_CH exactly "True") and shown by the view,
    // in its order, into the recycle bin, each one the user may edit; a statement per row.
    // The question first; the current row kept. For the counterparty list KeyColumn and
    // CompanyColumn are the same column.
    void SendMarkedRowsToTrash(ado::Query* ListQuery, grid::Column* KeyColumn, int ModuleId,
                               grid::TableView* GridView, grid::Column* CompanyColumn);
    // FieldName := Value on every ticked row the view shows and the user may edit, each
    // row posted on its own; no question.
    void SetFieldForMarkedRows(int ModuleId, ado::Query* ListQuery, const QVariant& Value, const QString& FieldName,
                               const QString& CompanyKeyField, const QString& RecordKeyField,
                               grid::TableView* GridView);
    // the user's marker colour, 0 for none (no row or NULL); errors reach the caller
    int GetUserMarkerColor(int userId);

    // --- custom fields ---
    int GetModuleIdByName(const QString& ModuleName);
    QString GetModuleTableName(int ModuleId);
    // The command of custom-field DDL: adds the column FieldName ("ADD_" + technical
    // name) of type TypeName (CharCount other than 0: its length) to the module's table. The
    // server does it for a logged-in user whose group may add fields there (the
    // program's login cannot change tables); it checks the name and the type and waits
    // a few seconds at most for the table. Throws ado::Error with the server's message.
    void AddCustomFieldColumn(int ModuleId, const QString& FieldName, const QString& TypeName, int CharCount);
    bool AddCustomFieldColumns(int ModuleId, grid::TableView* View);
    bool AddCustomFieldCardRows(int ModuleId, grid::CardView* View);
    bool AddCustomFieldGridRows(int ModuleId, grid::VerticalGrid* Grid);
    // Builders mark each view (grid view, card view or vertical grid) on which they
    // completed: a marked view is not built again while it holds what that build added
    // (the after-login set-up skips marked views), and what a failed build added is
    // replaced by the next build instead of being added a second time.
    static bool IsCustomFieldsBuilt(const QObject* View);
    // the view's build forgotten: the next build adds the module's fields again (a field
    // added since), replacing what the last one added
    static void ForgetCustomFieldsBuild(QObject* View);
    // an ADD_FIELD_NAME that can name a column: Latin letters, digits and "_", not
    // starting with a digit, at most 63 characters; other registry rows are left out
    static bool IsValidCustomFieldName(const QString& Name);
    // picture columns: the popup of the editor borrows the main window's AButton to apply
    void ImageFieldPopup(QObject* Sender, QWidget* Popup);
    void ImageFieldApplyMouseUp(QObject* Sender);

    // --- custom fields on card layouts ---
    // The name of the group AddCustomFieldItems makes (stored layouts refer to it).
    static const QString CustomFieldsGroupName;
    // One item "Item" + ADD_FIELD_NAME per enabled field of the module, with a
    // data-aware editor on DataSource, in a new group of the available list captioned
    // GroupCaption. Failures of a field are skipped; failures before (opening the
    // dataset or the fields query) reach the caller.
    void AddCustomFieldItems(layout::LayoutControl* LayoutControl, bool Editable, int ModuleId,
                             ado::Query* FieldsQuery, ado::DataSource* DataSource, ado::DataSet* DataSet,
                             const QString& GroupCaption);
    ado::Query* ADOQuery_select_add_fields = nullptr;       // the module's fields, disabled ones too
    layout::LookAndFeel* dxLayoutSkinLookAndFeel1 = nullptr;

    // --- form layout configurations ---
    void LoadDefaultFormConfig(int FormId, QWidget* Form);
    void ApplyFormLayout(const QByteArray& LayoutStream, QWidget* Form);
    void StoreFormLayout(QByteArray& LayoutStream, QWidget* Form);
    void LoadLayoutFromStream(layout::LayoutControl* LayoutControl, const QByteArray& LayoutStream);
    void OpenFormInDesignMode(int FormType, const QByteArray& LayoutStream, bool ConfigEditable,
                              const QString& LayoutExists);
    void ShowFormConfigurator(QWidget* Form);
    void ShowCurrentFormConfig(const QString& ConfigName, int ConfigId);
    void ConfirmSaveFormConfig(bool DesignMode, bool ConfigEditable, bool& CanClose);
    bool UserHasDefaultFormConfig(int UserId);
    // the layout control that configurations store for the form's class (none for
    // other classes)
    layout::LayoutControl* FormLayoutControl(QWidget* Form);
    // every layout control of the form as built, under its key below FormsKey (what a
    // card does at each show, before a configuration is applied); and back from there
    void SaveFormDefaultLayouts(QWidget* Form);
    void RestoreFormDefaultLayouts(QWidget* Form);
    ado::Query* ADOQuery_SELECT_DEFAULT_CONFIG = nullptr;   // GET_DEFAULT_CONFIG as ID_DEFAULT
    ado::Query* ADOQuery_GET_DEFAULT_CONFIG = nullptr;      // a layout row and CONFIG_EXISTS
    ado::Query* ADOQuery_MANAGER_CONFIG = nullptr;          // the user's access row of a configuration
    ado::Query* ADOQuery_DEFAULT_CONFIG = nullptr;          // the user's default configurations

    // --- reference lists of custom fields ---
    void ShowReferenceList(int ListId, bool Selectable, ado::DataSet* TargetDataSet, QWidget* TargetControl,
                           std::optional<ado::Field> TargetField, QWidget* TargetControl2);
    void PickColumnListValue(QObject* Sender, int ModuleId);
    void PickCardRowListValue(QObject* Sender, int ModuleId);
    // Sender: the data-aware button editor of a card layout; it names its binding in the
    // properties "DataSource" (the ado::DataSource, as QObject*) and "DataField" (text)
    void PickCustomFieldValue(QObject* Sender, int ModuleId);
    // button-click handlers of the list buttons, one per module id
    void PickColumnListValue0(QObject* Sender, int ButtonIndex);
    void PickColumnListValue1(QObject* Sender, int ButtonIndex);
    void PickColumnListValue2(QObject* Sender, int ButtonIndex);
    void PickColumnListValue3(QObject* Sender, int ButtonIndex);
    void PickColumnListValue4(QObject* Sender, int ButtonIndex);
    void PickColumnListValue5(QObject* Sender, int ButtonIndex);
    void PickColumnListValue6(QObject* Sender, int ButtonIndex);
    void PickColumnListValue12(QObject* Sender, int ButtonIndex);
    void PickColumnListValue14(QObject* Sender, int ButtonIndex);
    void PickColumnListValue15(QObject* Sender, int ButtonIndex);
    void PickColumnListValue16(QObject* Sender, int ButtonIndex);
    void PickColumnListValue17(QObject* Sender, int ButtonIndex);
    void PickColumnListValue18(QObject* Sender, int ButtonIndex);
    void PickColumnListValue20(QObject* Sender, int ButtonIndex);
    void PickColumnListValue21(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue0(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue1(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue2(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue3(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue4(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue5(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue6(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue14(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue17(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue18(QObject* Sender, int ButtonIndex);
    void PickCardRowListValue20(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue1(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue2(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue3(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue4(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue5(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue6(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue14(QObject* Sender, int ButtonIndex);
    void PickCustomFieldValue20(QObject* Sender, int ButtonIndex);

    ado::Query* ADOQuery_SELECT_SETTING_ADD_FIELDS_MODULE = nullptr;
    ado::Query* ADOQuery_SETINGS_GET_ID_MODULE = nullptr;
    ado::Query* ADOQuery_SETINGS_GET_TABLE_NAME_MODULE = nullptr;
    ado::Query* ADOQuery_SETTINGS_GET_SQL_SPR = nullptr;
    ado::Query* ADOQuery_SETTINGS_GET_ID_SPR = nullptr;

    // --- card openers and dialog launchers: windows of other subsystems, created
    // through their hooks (WindowHooks.h), shown modally and deleted; the card edits
    // or reloads the caller's list through the fields it is given ---
    // OpenedFrom: 1 main-window and report lists, 2 counterparty cards, 3 deal and
    // project cards (the card does not depend on it)
    void OpenTaskCard(ado::DataSource* ListDataSource, ado::DataSet* ListQuery, int OpenedFrom,
                      bool CompanyButtonVisible, QObject* GridView);
    // the card's modal result (0 when no card was opened)
    int OpenProjectCard(int ProjectId, ado::DataSet* ListDataSet, bool CompanyButtonEnabled, QObject* GridView);
    void OpenDealCard(int DealId, ado::DataSet* ListDataSet);
    // the counterparty card of the source's current row (the main window's opener)
    void OpenCompanyCard(ado::DataSource* ListDataSource);
    // Mode: 1 the main window's finance page, 2 a counterparty or deal card
    void OpenPaymentCard(ado::DataSet* ListQuery, int PaymentId, int Mode);
    // Mode: 0 open or print, 1 new from the main window, 2 new from a counterparty card;
    // StockDocId: the document to open, or for a new one the document it is based on
    void OpenStockDocCard(ado::DataSet* ListQuery, int CompanyId, bool PrintOnly, bool LockCounterparty, int Mode,
                          bool IsNew, int StockDocId);
    // the new ID_COMPANY, -1 when nothing was added
    int RunNewCounterpartyDialog(bool SkipNextStepChooser, bool DisableAddNext, const QString& PresetName);
    // "12, 40": the counterparties outside the recycle bin that meet Condition (column
    // names and parameters of ListQuery only) and that ListQuery does not return; empty
    // when there is none or on any error
    QString ListCompaniesOutsideQuery(ado::Query* ListQuery, const QString& Condition);
    // names and responsible users of the counterparties of IdList ("12, 40")
    void ShowHiddenCompanies(const QString& IdList);
    // An attached file opened from its stored path: no attachment (AttachmentId 0 or
    // less) says "Файл не выбран. ..."; an existing regular file (a link is followed) is
    // handed to the desktop's handler; a program or a desktop entry is refused with a
    // message and never run; a path where no file is says the file name and that the
    // file is gone. Nothing is changed in the database.
    // MissingText, when given, replaces the text said after the file name of a missing file.
    void OpenAttachmentFile(int AttachmentId, const QString& Path, const QString& MissingText = QString());
    // the file name part of a stored path, after its last "/" or "\"
    static QString StoredFileName(const QString& Path);
    // the folder part of a stored path with its trailing separator ("" when it has none)
    static QString StoredFolder(const QString& Path);
    // The folder of an attachment's stored path opened by the desktop: no attachment
    // says "Файл не выбран. ..."; a folder that is not there (or is not a folder) is
    // named with " Директория не существует либо не доступна.".
    void OpenAttachmentFolder(int AttachmentId, const QString& Path);
    // The stored copy of an attachment written to a file the user chooses (the save
    // dialog preset to the stored file name), written whole or not at all; then the
    // question whether to open its folder. A failure (no stored copy included) says
    // "Ошибка востановления файла из базы данных: " and the reason in the information
    // window, or in the plain box when PlainError. Returns the file written ("" if none).
    // ProposePath: the dialog proposes the stored path itself when its folder is here.
    QString RestoreAttachmentFile(int AttachmentId, const QString& Path, bool PlainError = false,
                                  bool ProposePath = false);
    // the SELECT of ShowHiddenCompanies; its one parameter ID_LIST is an integer array
    static const QString HiddenCompaniesSql;

    // --- telephony ---
    // the user has a SIP line that exists; otherwise the phone status says why
    bool CheckSipLine(int UserId);
    // the softphone's commands for a phone that is on or off, and the phone status
    void SetPhoneSwitchState(bool On);
    // the phone status message of the main window: one line and the on or off picture
    void ShowPhoneStatusMessage(bool PhoneOn, const QString& Text);
    bool IsSipLogFormEnabled(int UserId);
    ado::Query* ADOQuery_GET_COUNT_SIP_LINE = nullptr;

    // --- lookups of the counterparty list, reloaded after each opening of the list ---
    ado::Query* ADOQuery_SELECT_TIP_COMPANY = nullptr;       // counterparty kinds
    ado::Query* ADOQuery_SELECT_COMPANY_CATEGORY = nullptr;  // categories
    ado::Query* ADOQuery_SELECT_LIST_STATUS = nullptr;       // statuses
    ado::Query* ADOQuery_YUR_FIZ = nullptr;                  // legal forms (loaded once)
    ado::Query* ADOQuery_select_form_sobst = nullptr;        // forms of ownership
    ado::Query* ADOQuery_YUR_OR_FIZ = nullptr;               // YUR_FIZ of one counterparty
    // the message states (name and colour), the messenger's "Статус" lookup
    ado::Query* ADOQuery_PRZNAK_MESSAGE = nullptr;

    // the users who have tasks in the task list (ID_MANAGER, MANAGER_NAME): the columns of
    // the tasks page's scheduler; the tasks page gives it its SQL with the list's
    ado::Query* ADOQuery_SELECT_ALL_USERS = nullptr;
    ado::DataSource* DataSource_SELECT_ALL_USERS = nullptr;
    // the earliest start and latest end of the forgotten tasks (MIN_DATE, MAX_DATE): the
    // tasks page sets its text with the forgotten list's
    ado::Query* ADOQuery_MIN_DATE_FAGOT_CONTACT = nullptr;
    // lookups of the task lists: task types, task statuses (importance), task states
    ado::Query* ADOQuery_LIST_VID_CONTACT = nullptr;
    ado::Query* ADOQuery_STATUS_CONTACT = nullptr;
    ado::Query* ADOQuery_LIST_PRIZNAK_CONTAKT = nullptr;
    // project states (behind the projects list's state column), the states that close
    // a project, and step states (behind the steps list's state column)
    ado::Query* ADOQuery_SELECT_PRIZNAK_PROCESS = nullptr;
    ado::DataSource* DataSource_SELECT_PRIZNAK_PROCESS = nullptr;
    ado::Query* ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS = nullptr;
    ado::Query* ADOQuery_PriznakStep = nullptr;
    ado::DataSource* DataSource_PriznakStep = nullptr;
    // lookups of the deal lists: deal types (ID_TYPE_DEAL, TYPE_DEAL) and deal states
    // (ID_STATUS_DEAL, STATUS_DEAL)
    ado::Query* ADOQuery_LIST_TYPE_DEAL = nullptr;
    ado::DataSource* DataSource_LIST_TYPE_DEAL = nullptr;
    ado::Query* ADOQuery_LIST_STATUS_DEAL = nullptr;
    ado::DataSource* DataSource_LIST_STATUS_DEAL = nullptr;
    // lookups of the stock documents: states (ID_STOCK_DOC_STATE, NAME, COLOR_SCHLURER,
    // IS_FINAL) and types (ID_STOCK_DOC_TYPE, NAME)
    ado::Query* ADOQueryStockDocState = nullptr;
    ado::Query* ADOQueryStockDocType = nullptr;
    // lookups of the payments: forms (ID_PRIZNAK_MANY, DISCRIPTION) and signs
    // (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY, color_status)
    ado::Query* ADOQuery_FORM_OPL = nullptr;
    ado::Query* ADOQuery_PRIZNAK_OPL = nullptr;

    // --- message windows ---
    void ShowInfoMessage(const QString& Text);
    bool AskYesNo(const QString& Text);
    void ShowPlainMessage(const QString& Text);

    // --- numbers and amounts in words (see AmountInWords.h) ---
    QString GroupToWords(const QString& Group, int Index);
    QString NumberToWords(const QString& Digits);
    QString NumberTextToWords(const QString& NumberText);
    QString AmountInWords(const QString& AmountText, const QVariant& CurrencyId);

    // --- connection events, forwarded to the main window ---
    void ADOConnection1AfterConnect(QObject* Sender);
    void ADOConnection1BeforeDisconnect(QObject* Sender);
    void ADOConnection1AfterDisconnect(QObject* Sender);

private:
    // closes the query, sets the named parameters and opens it again
    static void Reopen(ado::Query& Query, std::initializer_list<std::pair<QString, QVariant>> Parameters);
    // opens ADOQuery_GET_ADMIN_USER_PARM on the row of (groupId, moduleId)
    void OpenRightsRow(int groupId, int moduleId);
    // the seven scopes "ALL" + suffix ... "EXECUTER" + suffix of (groupId, moduleId)
    TRecordScopes ReadScopes(int groupId, int moduleId, const QString& suffix);
    bool CheckRecord(const QString& suffix, int moduleId, int userId, int groupId, int companyId,
                     int recordId);
    int ServerFunctionResult(const QString& sql, const QString& column,
                             const QList<QPair<QString, int>>& args);
    QString BuildModuleReadFilter(int moduleId, int userId, int groupId);
    // the editor of a custom field by its registry row (the current row of the
    // active-fields query); Builder: 0 columns, 1 card rows, 2 vertical-grid rows
    // ListButton: the field may get its reference-list button in this view
    grid::EditorProperties CustomFieldEditor(int Builder, int ModuleId, bool ListButton);
    // the list id registered for a custom field, then the list window or the message
    void PickListTail(const QString& FieldName, int ModuleId, ado::DataSet* DataSet, bool PlainZeroMessage);

    // the dataset bound to the view whose picture popup was opened last, and its module
    QPointer<ado::DataSet> m_imagePopupDataSet;
    int m_imagePopupModule = -1;

    std::unique_ptr<ado::Connection> m_connection;
    std::vector<std::unique_ptr<ado::Command>> m_commands;   // the ADOCommand_* components
};

extern TDataModule1* DataModule1;
