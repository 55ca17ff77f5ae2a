#pragma once
// What the two counterparty cards share: the legal-entity card Tfrm_Company_discript
// and the private-person card Tfrm_Company_discript_fiz are near twins, so the frame
// (binding to the caller's list, the load, the row change, the save with the edit
// right, next and previous, the close), the tab lists with their layouts and rights,
// the families of the tab grids and the custom-fields tab live here once. Each card
// class gives its form and what differs (TCompanyCardKind).
//
// Files: CompanyCard.cpp (the frame), CompanyCard_TabLists.cpp (the lists, layouts,
// custom columns, rights, design mode), CompanyCard_Tabs.cpp (the tab families and the
// custom-fields tab), and one file per tab's own commands: CompanyCard_TaskTab.cpp,
// _DealTab, _ProjectDocTabs, _MoneyStockTabs, _NotesFilesTabs, _Cabinet.
#include "AttachmentUpload.h"
#include "ICompanyDiscript.h"
#include "CardForms.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TDataModule_COMPANY_DESCRIPT_YUR;
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class BandedTableView; class CardView; class Column; class Grid; class TableView; struct EditorProperties; }
namespace layout { class LayoutControl; }

// One grid whose column layout a card stores: its key below the grid-fields key and
// its storage name.
struct TCardGridLayout {
    QString View;      // the view's objectName
    QString Key;       // "0_card_yur" ...
    QString Storage;   // "MainGrid_card_yur" ...
};

// What differs between the two cards.
struct TCompanyCardKind {
    bool PrivatePerson = false;
    int FormId = 1;                       // 1 legal, 2 private
    QString DefaultLayoutKey;             // FORM1_DEFAULT_LAYOUT / FORM2_DEFAULT_LAYOUT
    QString WidthValue, HeightValue;      // the window size under FormsKey
    QList<TCardGridLayout> Layouts;       // in the order of restoring and storing
    int RequisitesPage = 0;               // the requisites page shown first
    int WarnYurFiz = 2;                   // next/previous onto this YUR_FIZ warns
    QString WrongKindWarning;
    QString InboxCondition, OutboxCondition, AttachCondition;
    QString CloseQuestion = QStringLiteral("Сохранить изменения в общих данных о клиенте?");
};

// A lookup column of a tab grid: its value is a key of the list, shown by its text.
struct TCardLookupColumn {
    QString Field;
    ado::DataSet* List = nullptr;
    QString Key, Text;
};

// One tab grid of the card, as its families see it.
struct TCardTab {
    QString Name;                         // "tasks", "deals", ...
    QWidget* Page = nullptr;
    ado::Query* List = nullptr;
    ado::DataSource* Source = nullptr;
    grid::Grid* Grid = nullptr;
    grid::BandedTableView* View = nullptr;
    int Module = 0;                       // rights, recycle bin
    int TrashModule = 0;                  // the SendTrash flag that enables "В корзину"
    int AddModule = -1;                   // BlockAddButton of this module rules the add button (-1: none)
    bool AddRuleOnShow = false;           // the rule applied again when the tab is shown
    QString KeyField;
    QLabel* ReadOnlyNote = nullptr;       // the tab's status bar (none on some tabs)
    bool NoteResetOnScroll = true;        // the tasks tab leaves its note to the edit guard
    bool CompanyFromRow = false;          // the edit guard reads the row's own ID_COMPANY (deals)
    bool OpenOnlyIfClosed = false;        // tasks and deals open only a closed list
    bool LastRowOnOpen = false;           // tasks go to the last row
    enum Refresh { LocateKey, ReopenAndLocate, KeepPosition } RefreshKind = LocateKey;
    QString RefreshQuestion;              // asked first while the save button is enabled (tasks)
    QString StatusField;                  // a change of this column saves at once
    QStringList AskedFields;              // a change of these asks first (deals)
    bool DealKeys = false;                // Enter saves, F5 refreshes, editors take Insert and F5
    bool EnterOpens = true;               // the attached files have no Enter action
    QString ExportFile;
    QString ChooserTitle;
    QList<ado::Query*> Lookups;           // reopened each time the list opens
    QList<TCardLookupColumn> LookupColumns;   // filled from their lists each time the list opens
    QAction* AddButton = nullptr;
    QAction* OpenButton = nullptr;
    QAction* SaveButton = nullptr;
    QAction* RefreshButton = nullptr;
    QAction* TrashButton = nullptr;
    QAction* ExportButton = nullptr;
    QAction* ColumnsButton = nullptr;
    std::function<void()> Open;           // the row's card
    std::function<void()> Add;            // a new row
    QMenu* PopupMenu = nullptr;           // the grid's pop-up menu: the tab's commands
    QMenu* CabinetMenu = nullptr;         // "Кабинет" (documents, files, payments, projects)
};

// One list of the general page (contact persons, requisites, addresses, the six
// channel lists), as the shared list routines see it.
struct TGeneralList {
    QString Name;                         // "contacts", "requisitesYur", "phones", ...
    ado::Query* List = nullptr;
    grid::TableView* View = nullptr;
    QString KeyField;
    bool GridPost = false;                // channel lists: the grid's post; others: the dataset's
    bool Companion = false;               // a list of the companion module (it asks the right per post)
    QStringList AskedFields;              // a change of these asks before it is stored
    QString SaveErrorPrefix;              // dataset post: the prefix of a failure
    QString ExportFile;
    bool EnterSaves = true;
    QAction* AddButton = nullptr;
    QAction* SaveButton = nullptr;        // the tool bar's "Сохранить"
    QAction* PostButton = nullptr;        // channel lists: the grid's post, enabled while a change waits
    QAction* RefreshButton = nullptr;
    QAction* DeleteButton = nullptr;
    QAction* ExportButton = nullptr;
    QAction* OpenButton = nullptr;        // "Подробнее" / "Подробней"
};

class TCompanyCard : public QDialog, public TConfigurableForm, public ICompanyDiscript {
    Q_OBJECT
public:
    ~TCompanyCard() override;

    // --- public fields, set by openers before the show ---
    bool TaskCardIsOpen = false;

    const TCompanyCardKind& Kind() const { return m_kind; }

    // --- datasets ---
    ado::Query* ADOQuery1 = nullptr;            // the counterparty row; its master is the caller's list
    ado::DataSource* DataSource1 = nullptr;
    ado::Query* ADOQuery2 = nullptr;            // contact persons
    ado::DataSource* DataSource2 = nullptr;
    ado::Query* ADOQuery_Phones = nullptr;
    ado::Query* ADOQuery_select_email = nullptr;
    ado::Query* ADOQuery_SELECT_LIST_ADD_ADDRESS = nullptr;
    ado::Query* ADOQuery1_contact = nullptr;    // tasks (DataSource_plan)
    ado::Query* ADOQuery_Deal = nullptr;
    ado::Query* ADOQuery_select_project = nullptr;
    ado::Query* ADOQuery_document = nullptr;
    ado::Query* ADOQuery_many = nullptr;
    ado::Query* ADOQueryListStockDoc = nullptr;
    ado::Query* ADOQueryStockDocTovar = nullptr;
    ado::Query* ADOQuery_SELECT_ATCH_DOC = nullptr;
    ado::Query* ADOQueryPhoneCall = nullptr;
    ado::Query* ADOQuery_SELECT_PRIM_COMPANY = nullptr;
    ado::Query* ADOQuery_public_company = nullptr;
    // the private card's own mail lists (the legal card uses the companion module's)
    ado::Query* ADOQuery_OUTLOOK_INBOX = nullptr;
    ado::Query* ADOQuery_OUTLOOK_OUTBOX = nullptr;
    TDataModule_COMPANY_DESCRIPT_YUR* CompanyDataModule = nullptr;

    // --- state ---
    bool CompanyChanged = false;
    bool EditRightChecked = false;
    bool EditRightAllowed = false;
    bool CustomFieldRowsBuilt = false;

    // --- the frame ---
    void FormShow();
    void ADOQuery1AfterScroll();               // the row change
    void ADOQuery1AfterOpen();
    void ToolButton5Click();                   // "Сохранить"
    void ToolButton3Click();                   // "Следующий"
    void ToolButton2Click();                   // "Предыдущий"
    void ConfigButtonClick();                  // " КОНСТРУКТОР"
    void SavePendingCardEdits();
    // the cached edit right of the current row (asked once per row)
    bool CompanyEditAllowed();
    // the refusal of an edit of the counterparty: message, edits cancelled, read-only panel
    void RefuseCompanyEdit();
    // the edit right asked before a post of the row; a refusal cancels the row
    void ADOQuery1BeforePost();
    void CheckRowStillThere();
    void ADOQuery1AfterPost();
    bool FormCloseQuery();                     // false: the close is cancelled
    void FormClose();

    // --- attaching files (CompanyCard_Upload.cpp) ---
    TFileDialog* OpenDialog_ATTACH_FILE = nullptr;
    QAction* BarButton_attach = nullptr;         // "Прикрепить новый файл" of the files tab
    TWindowUpload CardUpload;                    // AttachFilePath, UploadWorker: one upload per card
    TFileDialog* GetOpenDialog() override;
    void SetAttachEnabled(bool Enabled) override;
    void AttachFile(const QString& Path, int CompanyId, int DocId) override;
    void BarButton_attachClick();                // the attach dialog over this card
    void AttachUploadDone();                     // the files list read again, on its last row
    void BuildCardUpload();

    // --- tab lists, layouts, rights, design mode ---
    void BuildTabLists();
    void RestoreCardLayouts();                 // grid layouts, then the window size (one guarded block)
    void StoreCardLayouts();
    void AddCustomFieldColumnsOfGrids();
    void ApplyCommandRights();
    void ApplyDesignMode();
    void PrepareOutlookLists();
    // the shared routines of a tab
    QList<TCardTab*> Tabs();
    TCardTab* Tab(const QString& Name);
    void TabShow(TCardTab& Tab);
    void TabListAfterOpen(TCardTab& Tab);
    void TabSave(TCardTab& Tab);
    bool TabEditing(TCardTab& Tab);            // the edit guard: true allows the edit
    void TabRefresh(TCardTab& Tab);
    void TabStatusChanged(TCardTab& Tab, const QString& Field);
    void TabTrash(TCardTab& Tab);
    void TabExport(TCardTab& Tab);
    void TabChooseColumns(TCardTab& Tab);
    void TabKeyDown(TCardTab& Tab, int Key);
    void TabEditKeyDown(TCardTab& Tab, int Key);
    // the custom-fields tab and the "Таблица колонок" sub-menus
    void CustomFieldsTabShow();
    void CustomFieldsEnter();
    void ChooseColumnsOf(grid::TableView* View, const QString& Title);
    void OpenTabRow(TCardTab& Tab);
    void AddTabRow(TCardTab& Tab);
    void CreateNewFieldOf(int ModuleId);
    // a command of a tab: on its bar and in its grid's pop-up menu
    QAction* AddTabCommand(TCardTab& Tab, const QString& Name, const QString& Caption, std::function<void()> Handler,
                           bool OnBar = true, bool InMenu = true);
    int FocusedKey(TCardTab& Tab);
    QVariant FocusedValue(TCardTab& Tab, const QString& Field);
    // the tab's pending change offered for saving (while its save button is enabled)
    void OfferTabSave(TCardTab& Tab, const QString& Question);
    // a cell's value about to be posted: the status column saves at once, others wait
    void TabCellPosting(TCardTab& Tab, grid::Column* Column, bool& Post);
    // the id of the state marked final of a reference list (0: none), and its warning
    int FinalStateId(const QString& Table, const QString& KeyField);
    // Next runs on a list's event after what is already bound to it
    static void ChainAfter(std::function<void(ado::DataSet&)>& Event, std::function<void(ado::DataSet&)> Next);

    // --- the tasks tab (CompanyCard_TaskTab.cpp) ---
    ado::Query* ADOQuery_select_count_foto = nullptr;
    void BuildTaskTab();
    void TaskAddClick();                       // "ДОБАВИТЬ", again while the dialog asks for the next task
    void TaskOpenClick();                      // "ПОДРОБНЕЕ"
    void TaskRescheduleClick();                // "ПЕРЕНЕСТИ"
    void TaskReassignClick();                  // "ПОРУЧИТЬ"
    void TaskGoalResultClick();                // "ЦЕЛЬ И РЕЗУЛЬТАТ"
    void TaskAddPictureClick();                // "ПРИКРЕПИТЬ JPG"
    void TaskShowPicturesClick();              // "ПОКАЗАТЬ"
    int FocusedTaskId();                       // 0, said, on an empty list
    // the focused task's own edit right (module 2); a refusal is said
    bool TaskRowEditable();

    // --- the deals tab (CompanyCard_DealTab.cpp) ---
    void BuildDealTab();
    void DealHandOverClick();                  // "Поручить"

    // --- the projects and documents tabs (CompanyCard_ProjectDocTabs.cpp) ---
    ado::Query* ADOQuery_SELECT_PROPERTIES = nullptr;
    grid::TableView* DBGrid_PROGECTSDBTableView1 = nullptr;   // the parameters of the focused project
    ado::Query* ADOQuery_tovar = nullptr;
    grid::TableView* GridDBTableView_tovar = nullptr;         // the goods lines of the focused document
    void BuildProjectTab();
    void BuildDocumentTab();
    void ProjectAddClick();
    void ProjectMoveDatesClick();              // "Перенести"
    void ProjectHistoryClick();                // "История"
    void ProjectDocumentClick();               // "Документ"
    void ProjectParameterValueClick();         // the ellipsis of "Значение"
    void ProjectParameterSave();               // Enter in a parameter cell
    void ProjectParameterBeforePost();
    void DocumentPrintClick();                 // "Печать"

    // --- the payments and stock tabs (CompanyCard_MoneyStockTabs.cpp) ---
    void BuildPaymentTab();
    void BuildStockTab();
    void PaymentAddClick();
    void StockLineSave();                      // Enter in a line's cell
    void StockLineDiscountClick();             // "Тип скидки" / "[%]"

    // --- the notes and files tabs (CompanyCard_NotesFilesTabs.cpp) ---
    QPlainTextEdit* MemoNewNote = nullptr;     // "Текст нового примечания"
    grid::TableView* Grid_LIST_PRIM_COMPANYDBBandedTableView1 = nullptr;
    QAction* NotesAdd = nullptr;
    QAction* NotesSave = nullptr;
    void BuildNotesTab();
    void NoteAddClick();
    void NoteDeleteClick();
    void NoteBeforePost();
    void BuildFilesTab();
    void FileOpenClick();
    void FileFolderClick();
    void FileRestoreClick();
    void FileLinkDocumentClick();              // the ellipsis of "Присвоен к документу"
    void FilePathClick();                      // the ellipsis of "Путь к файлу"
    TFileDialog* SaveDialog_ATTTACH_FILE = nullptr;

    // --- the mail and calls tabs (CompanyCard_MailCallsTabs.cpp) ---
    void BuildMailTab();
    void BuildCallsTab();
    void MailTabShow();                        // the lists opened; the legal card hides the store page
    ado::Query* ActiveMessageList();           // the received or the sent list, after the inner page
    grid::TableView* ActiveMessageView();
    void MessageDetailsClick();                // "Подробнее"
    void MessageRefreshClick();                // "Обновить"
    void MessageTrashClick();                  // "В корзину"
    void MessageExportClick();                 // "Excel"
    void CallsSearch();                        // the period's calls
    void CallsRefreshClick();                  // "Обновить": the card's counterparty, then the search
    void CallsPlayClick();                     // "Прослушать файл"
    void CallsPeriod(int Preset);              // "Сегодня" ... "Месяц", then the search
    ado::Query* ADOQuery_EMAIL_SENDING = nullptr;   // the mailings that went to the counterparty
    QTabWidget* cxPageControlMail = nullptr;
    QTabWidget* PageControl_OUTLOOK = nullptr;
    grid::BandedTableView* cxGridDBBandedTableView_INBOX = nullptr;
    grid::BandedTableView* cxGridDBBandedTableView1 = nullptr;   // the sent messages
    grid::TableView* Grid_EMAIL_SENDINGDBTableView1 = nullptr;
    QDateEdit* CallsDateEdit1 = nullptr;       // DateEdit1 of the calls strip
    QDateEdit* CallsDateEdit2 = nullptr;       // DateEdit2

    // --- web-cabinet access (CompanyCard_Cabinet.cpp) ---
    void BuildCabinetMenus();
    // one row (the focused one) or every row the view shows, in its order
    void SetCabinetAccess(TCardTab& Tab, bool Allow, bool AllRows);
    void InviteToCabinetClick();               // "Пригласить в кабинет"

    // --- the general page (CompanyCard_General.cpp, CompanyCard_GeneralLists.cpp) ---
    ado::Query* ADOQuery_REQUIS = nullptr;
    ado::Query* ADOQuery_REQUIS_FIZ = nullptr;
    ado::Query* ADOQuery_FILL_LIST_TIP_TELEPHONES = nullptr;
    ado::Query* ADOQuery_list_status_contact_man = nullptr;
    ado::Query* ADOQuery_LIST_SPR_TIP_ADDRESS = nullptr;
    ado::Query* ADOQuery_LIST_HISTORY = nullptr;
    QList<TGeneralList*> GeneralLists();
    TGeneralList* GeneralList(const QString& Name);
    // the shared routines of the general page's lists
    void GeneralListAdd(TGeneralList& L);          // channel lists: a stored empty row, then edit
    void GeneralListSave(TGeneralList& L);
    void GeneralListDelete(TGeneralList& L);
    void GeneralListRefresh(TGeneralList& L);
    void GeneralListExport(TGeneralList& L);
    void GeneralListBeforePost(TGeneralList& L);
    bool AskLookupPost(TGeneralList& L);   // the lookup-change question; false: the change undone
    // the edit right refused on a list: the message, the list's change cancelled, the panel
    void RefuseListEdit(TGeneralList& L, bool Message, bool Cancel);
    // requisites
    void RequisitesAdd(TGeneralList& L);
    void RequisitesDetails(TGeneralList& L);
    void RequisitesBases();
    // the mark "По умолчанию" of the focused row toggled by the user (one default per kind)
    void RequisitesDefaultToggled(TGeneralList& L);
    // contact persons
    void ContactManAddClick();
    void ContactManOpenClick();
    Q_INVOKABLE void BarButton_SAVE_CONTACT_MANClick();
    void ContactManPositionClick();
    void ContactManTrashClick();
    // extra addresses
    void AddressAddClick();
    void AddressDeleteClick();
    // phones and e-mails
    void MainPhoneToggled();                       // "Основной" of the focused phone toggled
    void PhoneDialClick();                         // "Набрать"
    void EmailWriteClick();                        // "Написать"
    // header commands
    void HeaderPicker(const QString& Field);       // the button of a header field
    void HoldingAddClick();
    void HoldingViewClick();
    void FavouritesClick();
    void TransferClick();
    void CuratorsClick();
    void HistoryClick();
    void OpenAccessClick();
    void CloseAccessClick();
    void PrintCardClick();
    void DelegationsClick();
    void MessageToManagerClick();                  // "СООБЩЕНИЕ"
    void AgentPickClick();
    void AgentClearClick();
    // the private card: the full name from surname, name and patronymic
    void RebuildFullName();
    static QString FullNameOf(const QString& Surname, const QString& Name, const QString& Patronymic);
    // a masked date typed into a personal field: stored, or refused with a message
    bool StoreMaskedDate(const QString& Field, const QString& Text);

    // --- widgets found on the form by name ---
    QTabWidget* cxPageControl1 = nullptr;      // the pages, tabs hidden
    QGroupBox* GroupBox_read_only = nullptr;
    QWidget* GroupBoxConig = nullptr;
    QToolButton* ConfigButton = nullptr;
    QToolButton* Button_save = nullptr;
    QAction* ToolButton3 = nullptr;            // "Следующий"
    QAction* ToolButton2 = nullptr;            // "Предыдущий"
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    grid::Grid* Grid_ADD_FIELD = nullptr;
    grid::CardView* GridDBCardView_ADD_FIELD = nullptr;
    // the general page's grids
    grid::TableView* cxGrid9DBTableView1 = nullptr;            // contact persons
    grid::TableView* cxGrid_AdressesDBTableView1 = nullptr;    // additional addresses
    grid::TableView* cxGridDBTableView2 = nullptr;             // legal requisites
    grid::TableView* cxGrid1DBTableView1 = nullptr;            // private requisites
    grid::TableView* GridLogCallDBTableView1 = nullptr;        // call log
    grid::TableView* GridStockDocTovarView = nullptr;          // goods lines of the stock documents

    // ID_COMPANY of the card's row, 0 when none
    int CurrentCompanyId() const;
    // the list closed, its parameter set to the card's counterparty, opened (errors reach the caller)
    void ReopenForCompany(ado::Query* List, const QString& Parameter = QStringLiteral("ID_COMPANY"));
    // a command of the service menu ("Передать другому" ...)
    virtual void ServiceCommand(QAction* Command);

    // the commands the row change and design mode switch
    QList<QAction*> ServiceMenuItems() const;
    QAction* ActionNamed(const QString& Name) const;

protected:
    TCompanyCard(const TCompanyCardKind& Kind, QWidget* Owner);
    // called by the card class once its form is set up
    void BuildCard();
    void showEvent(QShowEvent* event) override;
    // every way of closing (the frame, Escape, "Закрыть") asks and closes through here
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildDataSets();
    void BuildGeneralPage();
    void BuildTabs();
    void BuildPageMenu();
    void BuildColumnMenus();
    void BindTabOpeners();
    TCardTab& AddTab(const QString& Name, const QString& PageName, ado::Query* List, const QString& ViewName,
                     const char* const (*Columns)[2], int ColumnCount, const QString& Band);
    void BindTab(TCardTab& Tab);
    void MoveMainList(bool Next);
    void ReopenCompanyRow();
    void FollowMaster();
    void BuildGeneralLists();
    bool HeaderGate();
    void SetPublicAccess(const QString& Value);
    void HeaderEditorButtons(const QString& Name, grid::EditorProperties& Props);
    void BuildHeaderCommands();
    void BuildPersonalFields();
    void GeneralPageRowChanged();
    void ReadPersonalFields();
    TGeneralList& AddGeneralList(const QString& Name, ado::Query* List, grid::TableView* View, const QString& Key);
    void BindGeneralList(TGeneralList& L);
    void DeleteCompanyDataModule();
    void ApplyPublicAccess();
    bool IsFavourite(int CompanyId);
    ado::Query* NewQuery(const QString& Name, const QString& Sql, const QString& Table = {},
                         const QString& Key = {});

    TCompanyCardKind m_kind;
    std::vector<std::unique_ptr<TGeneralList>> m_generalLists;
    bool m_listSaving = false;            // a list's own save runs: the lookup question is not asked
    bool m_readingPersonal = false;
    std::vector<std::unique_ptr<TCardTab>> m_tabs;
    bool m_shown = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_afterScrollAttached = true;
    bool m_following = false;
    QAction* m_saveAction = nullptr;
    QPointer<ado::DataSource> m_master;
    QPointer<ado::DataSet> m_masterSet;
};

// The card class of a counterparty by its YUR_FIZ: 0, 1 and NULL the legal-entity card,
// any other the private-person card.
QString CompanyCardClassFor(int YurFiz);

namespace counterparties {
// installs the creation hooks and card factories of both cards
void InstallCompanyCards();
}
