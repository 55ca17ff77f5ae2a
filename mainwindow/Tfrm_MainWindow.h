#pragma once
// The main window of the program, the frame every user works in: the module
// pages, the ribbon, the left menu, the status bar, the docks and the session
// timers. The frame's own life is here: construction, the first show (the
// login), the connect command, the disconnect handlers, the close.
#include "AttachmentUpload.h"
#include "MainWindowLink.h"
#include "MainWindowSql.h"
#include "PageFamilies.h"
#include "PeriodDates.h"
#include "grid/TableView.h"
#include "views/ChartView.h"
#include <QColor>
#include <QHash>
#include <QSet>
#include <QDate>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Ui { class Tfrm_MainWindow; }
namespace ado { class Query; class StoredProc; class Command; class DataSource; class Parameters; }
namespace grid { class Grid; class BandedTableView; class TableView; class VerticalGrid; class DBTreeList; }
class QFontComboBox;
class QTextCharFormat;
class TFileDialog;
namespace views { class AlertWindowManager; class ChartGrid; class ColorBox; class PivotDrillDownDataSet; class SchedulerEvent; class SchedulerStorage; class TileGroup; }
namespace views { struct LookupItem; enum class PivotExportFormat; }
class QCheckBox;
class QGroupBox;
class TBarStaticItem;
class QAbstractButton;
class QComboBox;
class QDateEdit;
class QMenu;
class QDialog;
class TModalWindow;
namespace report { class Report; }
class QLabel;
class QPushButton;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QAction;
class QTabWidget;
class QTreeWidget;

class Tfrm_MainWindow : public QMainWindow, public TMainWindowLink, public TMainWindowSqlTexts {
    Q_OBJECT
public:
    // shared with the counterparty cards' tab lists (their helpers DetailRecordFilter,
    // LookupItemsOf, FocusedStoredFile and StampProjectParameter are TMainWindowLink's)
    // the lookup lists of a view's columns: each column shows the text of its list's row
    // whose key equals its value
    void FillLookupColumns(grid::TableView* View, std::initializer_list<TLookupColumn> Lookups) override;
    // a JPEG picture stored for the task (refused above the upload size limit), then the
    // task's picture count read again; failures are said with "Ошибка добавления "
    void AddTaskPicture(int TaskId, ado::Query* CountQuery) override;
    // the pictures of the task in their window
    void ShowTaskPictures(int TaskId) override;
    // the edit right (module 12) of a files list's current row; a refusal is said
    bool CanEditAttachmentRow(ado::Query* Files);
    // the stored path of the current file changed to a file chosen in Dialog (the bytes stay)
    void ChangeAttachmentPath(ado::Query* Files, TFileDialog* Dialog) override;
    // the current file linked to a document of its counterparty
    void LinkAttachmentToDocument(ado::Query* Files) override;
    // a goods line of a stock document stored ("Ошибка  сохранения: " on failure)
    void SaveStockGoodsLine(ado::DataSet* Lines) override;
    // the discount of the current goods line from the discount list; the line stays in edit
    void PickStockLineDiscount(ado::DataSet* Lines) override;
    // the state history of the projects list's current project
    void ShowProjectHistory(ado::DataSource* Source, ado::DataSet* Projects, const QString& FailureText) override;
    // the value of the current parameter row from the parameter's list of values
    void PickProjectParameterValue(ado::DataSet* Parameters, int CallerKind) override;
    explicit Tfrm_MainWindow(QWidget* Owner = nullptr);
    ~Tfrm_MainWindow() override;

    // --- deals: the rules every deal list shares (the page, the cards' deal tabs, the deal card) ---
    // Before a deal row is posted: a deal leaving the open state (stored state 1, posted
    // state not 1) gets today's date, at midnight, as its finish. A change between the
    // closed states, back to open, or a row not stored yet keeps its finish. Failures are
    // ignored; the post goes on. The dataset holds ID_DEAL, ID_STATUS_DEAL, DATE_FINISH.
    void ADOQuery_DealBeforePost(ado::DataSet& DataSet) override;
    // A new deal: the type, the new-deal window over the caller's deal list (reopened by
    // that window) and, when asked, the new deal's card. CompanyId 0: no counterparty.
    // Does nothing under the add block of the deals.
    void AddDealWithType(ado::DataSet* DealList, int CompanyId) override;

    const QString AppVersion = QStringLiteral("8.1.0");
    const QString AppBuildDate = QStringLiteral("19.05.2016");

    // --- state of the frame ---
    int SettingsColor = 0;              // value `color` of the SETTINGS key; 1 = dark scheme
    bool GridLayoutsSaved = false;      // the page grids' layouts were stored in this run
    bool TaskRowHeightSaved = false;    // the task row height was stored in this run
    bool RedMarkerOn = true;            // forgotten counterparties are drawn red
    bool ForgottenPanelOn = true;       // the forgotten counterparties' panel may be shown
    bool& ForgottenMarkerEnabled = ForgottenPanelOn;
    // colour of the counterparties' "Все" tile, which the tiles' hover feedback restores
    QColor TileBaseColor;
    // hover colour of the left menu: the same tile's colour
    QColor MenuHoverColor;
    // the value captions of every chart of the report windows
    views::ValueCaptionStyle ChartCaptionStyle;

    // today's date as the period commands see it (tests put a fixed day here)
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // --- handlers of the frame ---
    void FormShow();
    void ToolButton1Click();            // "ПОДКЛЮЧИТЬСЯ"
    void ADOConnection1AfterConnect(QObject* Sender) override;
    void ADOConnection1BeforeDisconnect(QObject* Sender) override;
    void ADOConnection1AfterDisconnect(QObject* Sender) override;
    bool FormCloseQuery();              // "Закрыть программу?"; true lets the window close
    void FormClose();
    void ToolButton_helpClick();
    // the colour schemes of the ribbon: "Темный" and "По умолчанию"
    void BarButtonColorDarkClick();
    void BarButtonColorBlueClick();
    bool DarkColorScheme() const { return m_darkScheme; }
    // placement of the phone status dock over the counterparty list
    void FormResize();

    // --- the session: after-login set-up (run inside the connection's opening) ---
    int OnlineUserCount = 0;            // users online at the last rebuild of the users-online tree
    // today's messages to the user as last counted (after the log-in, then at each alert
    // of the messenger poll); the poll alerts when there are more
    int UnreadMessageCount = 0;
    int ForgottenCompanyCount = 0;      // forgotten counterparties drawn since the list opened
    bool PaintWholeTaskRow = false;     // task rows painted whole by their state
    // page filter values, 0 = all available rows
    int CompanyDataScope = 0;
    int TaskListFilter = 0;
    int DealListFilter = 0;
    int ProjectListFilter = 0;
    int ProjectStepListFilter = 0;
    int DocumentListFilter = 0;
    int PaymentListFilter = 0;
    // working day of the task scheduler, as the registry gives it
    QTime SchedulerWorkStart;
    QTime SchedulerWorkFinish;
    // the scheduler takes the working day read from the registry; a value that is no
    // time leaves its built-in hour
    void ApplySchedulerWorkTime();
    // the support contact named when a second session under one login is refused
    QString SupportContact() const;

    void CheckDatabaseVersion();        // says a mismatch or a missing version table; never stops a log-in
    // client version as a number: text up to the last ".", dots removed, times ten
    static int VersionNumber(const QString& version);
    void ApplyRightsToCommands();
    void RebuildLoginUserList();
    int GetCurrentUserId() const;
    int GetCurrentUserGroupId() const;

    // --- session timers and the lost connection ---
    // the four timers of a session, in the order a log-in starts them
    std::array<QTimer*, 4> SessionTimers() const
    {
        return {Timer_new_message_notpad_today, Timer_TIME_CONTACT, Timer_user_online, Timer_upd_all};
    }
    void Timer_user_onlineTimer();
    void Timer_upd_allTimer();
    void Timer_TIME_CONTACTTimer();
    void Timer_new_message_notpad_todayTimer();
    // stops the four session timers, says so once, optionally cleans up after the
    // disconnect, and shows the login window again
    void ConnectionLost(bool afterDisconnectCleanUp);
    // A statement of the heartbeat or the messenger poll failed: the lost-connection
    // path when the connection is gone, else the server's text (once until a tick
    // succeeds again) and the session goes on.
    void SessionTimerFailed(const std::exception& Error, bool AfterDisconnectCleanUp);
    // the connection is open and the server answers (one empty statement): the sweep and
    // the reminder, whose own errors are not taken as a lost connection, ask first
    bool SessionConnected() const;

    // --- export of a page's list ---
    // The whole list of a grid view to a workbook the user names (the default name with
    // the .xlsx ending), under a progress window with a cancel button; says afterwards
    // which rows had a text cut to what a cell holds, then offers to open the file.
    void ExportGridToExcel(grid::TableView* View, const QString& DefaultFileName) override;
    // the file the list goes to, empty when the user cancels (tests answer it)
    virtual QString ChooseExportFile(const QString& DefaultFileName);
    // the chosen file with the .xlsx ending; an existing file only when the user agrees
    // to replace it (empty: nothing is to be written)
    QString AskExportFile(const QString& DefaultFileName);
    // "Открыть Exсel ...": only Yes opens the file just written
    void OfferToOpenExport(const QString& File);
    // a record of a vertical grid as rows of name and value
    void ExportVerticalGridToExcel(grid::VerticalGrid* Grid, const QString& DefaultFileName) override;

    // --- shared entry points (Tfrm_MainWindow_EntryPoints.cpp, _Telephony.cpp) ---
    // the contact person's card; an id of 0 is refused with its message
    void OpenContactPersonCard(int ContactManId, int CompanyId, bool FromCompanyCard) override;
    // ID_CONTACT_MAN of the counterparty's contact person of that name (0: none)
    int FindContactPersonId(const QString& Name, int CompanyId) override;
    ado::Query* ADOQuery_select_contct_man = nullptr;
    // country code, area code and number run together
    static QString JoinPhoneParts(const QString& CountryCode, const QString& AreaCode, const QString& Number);
    // the cards' new e-mail message: no action
    void ComposeMailMessage(const QString& Address, const QString& Subject = QString(), const QString& Body = QString(),
                            int CompanyId = 0, int ContactManId = 0);
    // the main page control changed its page: title, forgotten panel, search tab,
    // colours, filter menu, boxes and the filter caption
    void suiPageControl1Change();
    // Dialling: the user's SIP line checked, the softphone made and connected, the
    // number picked when none is given (the main number, else the first phone of the
    // counterparty or any phone of the person), then the softphone shown.
    void DialPhoneNumber(int CompanyId, int ContactManId, int UserId, const QString& Number) override;
    void SetTaskCardIsOpen(bool Open) override { TaskCardIsOpen = Open; }
    ado::DataSet* DealListDataSet() override;
    bool ShowDealsPage() override;
    QPixmap HotMarkPicture(int Index) override;
    void CloseSoftPhone() override;
    // the number DialPhoneNumber would pick; ContactManId may be filled from the phone row
    QString PickPhoneNumber(int& CompanyId, int& ContactManId);
    void BarLargeButton_SIPLISTClick();          // "Телефония"
    ado::Query* ADOQuery_GetContactMen = nullptr;
    ado::Query* ADOQuery_Phones = nullptr;

    // --- messenger dock and users online ---
    void dxStart_CommunityClick();
    void ShowCommunityDock();           // beside the pages when they fit the screen, floating otherwise
    void dxDBGrid_notepadDBBandedTableView1FocusedRecordChanged();
    void ToolButton219Click();          // "Ответ" to today's message (a new message when there is none)
    void TreeView_user_onlienDblClick();
    void ReloadMessengerList(const QString& Sql, bool UsePeriod, int MessageId) override;
    void ReloadMessengerAfterSending(int MessageId) override;
    QString MessengerListSql() const override { return MessengerSql; }
    bool MessengerListUsesPeriod() const override { return MessengerUsePeriod; }
    int LookupUserIdByName(const QString& Name) override;
    void AddMessageStateHistory(int MessageId, int StateId) override;
    void ToolButton71Click();           // "Не прочитанные"
    virtual void suiButton4Click();     // "Показать" of the messenger: its list for the period

    // --- the messenger page (Tfrm_MainWindow_MessengerPage.cpp) ---
    void suiButton5Click();             // today's messages: both dates today, then "Показать"
    void cxTabSheet22Show();            // the tab "Собщения" shown: today's list when none is open
    void URLLabel_INClick();            // "Входящие": the messages to the user
    void URLLabel_OUTClick();           // "Исходящие": the messages from the user
    void ToolButton81Click();           // "Ответить" to the selected message
    // the delete button of a row and the Delete key: only the author deletes, after a question
    void DeleteMessengerMessage();
    // a "Статус" cell the server refused: "Ошибка  сохранения: " and the server's text
    void NotepadStatusPostFailed(const QString& Message);
    void cxTabSheet9Show();             // "Хронология данного сообщения": the message's states
    void dxBarButton283Click();         // "Обновить": today's messages read again
    // "СООБЩЕНИЯ", the message box of the left menu, its caption and the counter: the
    // messenger opened, the menu's captions folded
    void dxBarButton_open_new_messageClick();
    void ADOQuery_SELECT_LIST_NOTEPADAfterOpen();
    // the message the messenger's list shows as selected (its row passes the incoming or
    // outgoing filter); false for a closed or empty list
    bool MessengerMessageSelected() const;
    // the messenger's list shows the messages to the user (false: from the user)
    bool MessengerShowsIncoming() const { return m_messengerIncoming; }

    // --- the due-task reminder ---
    ado::DataSource* DueTaskDataSource() override;
    void SetDueTaskReminderInterval(int Milliseconds) override;
    void ShowDueTask(int ContactId) override;

    // --- the counterparty list ---
    QString BuildCompanyScopeWhere(int Scope, ado::Query* Target);
    void ReloadCompanyList(ado::Query* Query, int Scope) override;
    int CurrentCompanyDataScope() const override { return CompanyDataScope; }
    void SetCompanyKeywordParameters(ado::Parameters& Params, const QString& Text) override
    {
        SetKeywordParameters(Params, Text);
    }
    int LoadCompanyDataScope();
    void SaveCompanyDataScope(int Scope);
    void SetCompanyListGridMode(bool OnDemand);
    void BarButton_LOAD_RAMClick();     // "Загружать список контрагентов в память PC [рекомендуется]"
    void BarButton_UN_LOAD_RAMClick();  // "Не загружать список контрагентов в память PC"
    void ShowCompanyListGridMode();     // the ticks of "Ресурс памяти" follow TDataModule1::LoadRam
    void ChooseCompanyListMode(bool OnDemand, const QString& Question);
    void RefreshCompanyList() override;   // the counterparty list reloaded on the same counterparty
    void UpdateFilterCaption();

    // --- the counterparty page (Tfrm_MainWindow_Companies.cpp, _CompanySearch.cpp) ---
    // the user's favourites (ID, ID_MANAGER, ID_COMPANY), opened at the first rebuild
    // of a counterparty list; the lists' IsAny looks ID_COMPANY up in it
    ado::Query* ADOQueryFavorites = nullptr;
    // the counterparty is among the user's favourites (its row of ADOQueryFavorites made current)
    bool IsFavouriteCompany(int CompanyId) override;
    // the favourite added or removed; true when it is a favourite afterwards. The star
    // of the list's row follows without a reload. Errors reach the caller.
    bool ToggleFavouriteCompany(int CompanyId) override;
    void RebuildFavouriteLookup();
    // the ticked rows the view shows added to (or removed from) the favourites
    void ChangeFavouritesOfTicked(bool Add);
    void dxBarButtonAddFavoritesClick();     // "Добавить всех отмеченных в избранное"
    void dxBarButtonDeleteFavoritesClick();  // "Удалить всех отмеченных из избранного"
    void dxDBGrid1DBBandedTableView1CellClick(int Record, grid::Column* AItem);   // the star
    // "Отметить список" / "Снять все отметки": an empty list said, a pending edit posted,
    // the list reopened, then the family's ticking
    void SelectAllCompanies(bool Tick);
    void dxBarButtonCompanySelectAllClick();
    void dxBarButtonCompanyUnSelectAllClick();
    void dxBarButtonCompanyDocumentClick();  // "Документ": a new document of the counterparty
    void dxBarButtonCompanyCallClick();      // "Звонок": the main phone dialled
    void dxBarButtonCompanyHistoryClick();
    void dxBarButtonFindForgottenClick();    // "Найти [забытых] контрагентов": Tfrm_Filtr in mode 1   // "История": who changed the counterparty and when
    // editing: the save (posted only when modified), the stamp after a post that changed
    // more than the tick, the pickers of the columns
    QAction* dxBarLargeButton14 = nullptr;   // "Сохранить", never on the bar
    void ADOQuery1BeforeOpen();
    void ADOQuery1BeforePost();
    void ADOQuery1AfterPost();
    void StampCompanyChange(int CompanyId) override;  // update_company_value; its failure is silent
    void dxDBGrid1DBBandedTableView1EditValueChanged(grid::TableView* Sender, grid::Column* AItem);
    void RunCompanyPicker(const QString& ClassName, const std::function<void(TModalWindow&)>& Prepare);
    void dxDBGrid1REGIONPropertiesButtonClick();
    void dxDBGrid1CITYPropertiesButtonClick();
    void dxDBGrid1ROD_DEYATELPropertiesButtonClick();
    void dxDBGrid1INFORM_IN_COMPANYPropertiesButtonClick();
    void FillCompanyLookupColumns();         // the lookup columns over the data module's lists
    void ApplyCompanyListOptions();          // on demand: no filter row, no sorting
    // the focused-row drawing and the red names of forgotten counterparties
    void dxDBGrid1DBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    // Forgotten counterparties: the row's kind takes part (ID_CH_VID 'True') and either
    // it has neither BETWEEN_DAY nor LAST_PLAN, or BETWEEN_DAY is below 0.
    bool CompanyRowForgotten(ado::DataSet* List, int Row) const;
    void CountForgottenCompanies();          // over the rows the list holds
    int& ForgottenCount = ForgottenCompanyCount;
    // the keyword search
    static QString KeywordPattern(const QString& Text);   // "%" + the text matched literally + "%"
    // the condition of a search field (1 .. 28, any other: 1) over COMPANY, with the
    // parameters :KEYWORD (the pattern) or :KEYWORD_EXACT (field 27)
    QString BuildCompanyKeywordFilter(int Field) override;
    static void SetKeywordParameters(ado::Parameters& Params, const QString& Text);
    void CheckBox_filtrClick();              // the strip unticked: the search ends
    void ShowRestrictedSearchHits(const QString& Ids);
    void HideRestrictedSearchHits();
    // the counterparties the last search found but the user may not read ("12, 40")
    const QString& RestrictedSearchHits() const { return HiddenCompanyIds; }

    // --- module menu, the active page's add and reload, the status bar's add menu ---
    void LayoutModuleMenu() override;
    void ApplyModuleVisibility(QWidget* MenuBox, QWidget* CaptionBox, bool OnlyHide, int ModuleBit,
                               QWidget* TabSheet) override;
    // hover feedback of the menus: the boxes take the colour, the caption the text
    // (an empty text leaves the caption as it is)
    void HighlightMenuBox(QWidget* Box1, QWidget* Box2, const QColor& Colour, QWidget* CaptionControl,
                          QString Text) override;
    void TopMenuCompanyClick();
    void TopMenuTaskClick();
    void TopMenuDealClick();
    void TopMenuProcessClick();
    void TopMenuDocClick();
    void TopMenuFinClick();
    void TopMenuMailClick();
    void TopMenuReportsClick();
    void TopMenuSetingClick();          // "Сервис": the service panel
    void BarLargeButtonMo6Click();      // "ЕЩЕ" of the stock page
    virtual void dxBarLargeButton1Click();   // "Добавить" of the active page
    void box_menu_refreshClick() override;   // "Обновить" of the active page, the current row kept
    void N1Click();                     // status bar add menu: "Контрагент" (the active page's add)
    void N2Click();                     // "Задача": a new task for no counterparty
    void N6Click();                     // "Проект"
    void N3Click();                     // "Документ"
    void N4Click();                     // "Финансы"
    void N5Click();                     // "Склад"
    // filter-builder commands of the tasks, projects and documents pages
    void dxBarLargeButton82Click();
    void dxBarLargeButton89Click();
    void dxBarLargeButton58Click();
    void dxBarButtonContactTablePaintRecordsClick();   // "Окрасить все"
    void SaveSelectionMode();
    void RestoreSelectionMode();
    void N_ExitClick();                 // "Выйти"

    // --- hover feedback of the menus and the left menu's panel commands ---
    // The families of boxes by the sources of their colours; each source is read when
    // the mouse event arrives, so whatever repaints it changes the feedback.
    enum class TMenuHover {
        LeftMenu,    // hover MenuHoverColor, rest the colour of LeftMenuPanelIcons
        Header,      // hover the page's accent (border of box_menu_filter), rest the module header's colour
        SearchBar,   // hover the colour of Panel_color_button_top2, rest that of Panel8
        Forgotten,   // hover the colour of Panel_color_B2, rest that of Panel_color_fogoten
    };
    QColor MenuHoverColorOf(TMenuHover Family) const;
    QColor MenuRestColorOf(TMenuHover Family) const;
    // The hover rule of a box: the mouse moving over the box or any control inside it
    // (its image, its label) gives the box and SecondBox (its caption box in the left
    // menu, or none) the family's hover colour; leaving one of them, the rest colour.
    // The box takes its rest colour at once. A box added later binds the same rule.
    void BindMenuHover(QWidget* Box, QWidget* SecondBox, TMenuHover Family);
    // every bound box takes its family's rest colour again (after the page switch or a
    // colour scheme repainted the sources)
    void RestoreMenuBoxColours();
    void Button_menu_listClick();       // the menu toggle: captions shown or hidden
    void Button_menu_userClick();       // "В сети": the online users panel
    void box_menu_backClick();          // the back box of the online users panel
    void DockPanelStatusOfTelephoneClose();   // "Телефон " closed: its dock site closes too
    void box_menu_cloudClick();         // "Облако": the web interfaces in the browser
    // the address "Облако" opens: the machine-wide value cloud_url of HelpKey, or the default
    QString CloudAddress() const;
    static const QString CloudDefaultAddress;

    // --- the service screen: five groups of tiles and their switches ---
    void BarSubItem_USERS_LISTClick();      // "Пользователи"
    void menuinterfaceClick();              // "  Интерфейс"
    void BarLargeButton_IMP_EXCELClick();   // "Импорт данных"
    void BarButtonAboutClick();             // "О программе"
    void dxBarSubItem12Click();             // "Сообщения"
    void BarLargeButton_MasterFormClick();  // "Мастер форм": the form configurator
    void dxBarButton209Click();             // the counterparty import
    void dxBarButton210Click();             // the goods import
    void N93Click();                        // message types
    void N94Click();                        // message states

    // --- the filter tiles of the list pages ---
    void BarSubItemShowCompanys2Click();    // "  Показать" and the header's filter box: the tile panel
    // the tile panel toggled, the value stored in the page's filter field, the caption
    void SetListFilter(int& FilterField, int Value);
    void ApplyTaskListFilter(int Value);
    void ApplyDealListFilter(int Value);
    void ApplyProjectListFilter(int Value);
    void ApplyDocumentListFilter(int Value);
    void ApplyPaymentListFilter(int Value);
    // The counterparty scope in force: nothing when Scope already is; otherwise the
    // scope stored for the user, the list rebuilt for it and reopened on the same
    // counterparty, and the header's caption.
    void ApplyCompanyDataScope(int Scope, const QString& Caption);
    // the ID_COMPANY of the counterparty list's current row (0: none, or the list closed)
    int CurrentCompanyId();
    // The counterparty list, rebuilt by the caller, opened and put back on the
    // counterparty Key; a failure is said ("Ошибка загрузки списка контрагентов. ") and
    // gives false.
    bool OpenCompanyListOn(int Key);
    void cxButtonFilterCompanyAddedTodayClick();   // scope 1
    void cxButtonFilterCompanyFavoritesClick();    // scope 2
    void cxButtonFilterCompanyAllClick();          // scope 3
    void TileControlItemCompanysToDayClick();
    void TileControlItemCompanysFavoritClick();
    void TileControlItemCompanyOnlyMyClick();
    void TileControlItemCompanysAllClick();
    void dxBarButton106Click();         // the filter builder of the counterparty grid
    // the counterparty search text emptied while a keyword search is applied: the search is cleared
    void suiEdit1PropertiesChange();

    // --- sub-page boxes, chart tabs and their level trees ---
    void PageControlSubCompanysChange();
    void PageControlSubDealsChange();
    void PageControlSubFinChange();
    void TabSheetChartCompanysShow();
    void TabSheetChartTaskShow();
    void TabSheetChartDealShow();
    void TabSheetChartProjectShow();
    void TabSheetChartDocShow();
    void TabSheetChartFinShow();
    void tv_levelsClick();
    void tv_levels_taskClick();
    void TreeViewLevelsDealsClick();
    void TreeViewLevelsProcessClick();
    void TreeViewLevelsDocClick();
    void TreeViewLevelsFinClick();
    // a chart tab of a page: its grid, its level tree, the list its views show and the
    // link of the shared printer it makes current
    struct TChartTab {
        QWidget* sheet;
        views::ChartGrid* grid;
        QTreeWidget* tree;
        ado::DataSource* source;
        QString printLink;
    };
    TChartTab ChartTab(int Page) const;   // pages 0 to 5

    // --- period presets of the list pages (Tfrm_MainWindow_Periods.cpp) ---
    // Each named period writes the start editor, then the end editor of its list, then
    // runs the list's reload. Today comes from Today.
    // tasks: "Сегодня", "Завтра", "Вчера", "Неделя", "Месяц"
    void TodayPeriodClick() override;
    void TomorrowPeriodClick();
    void YesterdayPeriodClick();
    void WeekPeriodClick();
    void MonthPeriodClick();
    // deals
    void DealTodayPeriodClick();
    void DealTomorrowPeriodClick();
    void DealYesterdayPeriodClick();
    void DealWeekPeriodClick();
    void DealMonthPeriodClick();
    // projects
    void TodayPeriodProcClick();
    void TomorrowPeriodProcClick();
    void YesterdayPeriodProcClick();
    void WeekPeriodProcClick();
    void MonthPeriodProcClick();
    // project steps
    void TodayPeriodStepsClick();
    void TomorrowPeriodStepsClick();
    void YesterdayPeriodStepsClick();
    void WeekPeriodStepsClick();
    void MonthPeriodStepsClick();
    // documents
    void MenuItem1Click();
    void MenuItem4Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void MenuItem7Click();
    // attached files
    void MenuItem23Click();
    void MenuItem24Click();
    void MenuItem25Click();
    void MenuItem26Click();
    void MenuItem27Click();
    // finance
    void MenuItem8Click();
    void Button_mony_tdayClick() override { MenuItem8Click(); }
    void MenuItem9Click();
    void MenuItem10Click();
    void MenuItem11Click();
    void MenuItem12Click();
    // stock documents
    void MenuItem13Click();
    void MenuItem14Click();
    void MenuItem15Click();
    void MenuItem16Click();
    void MenuItem17Click();
    // mailings
    void MenuItem18Click();
    void MenuItem19Click();
    void MenuItem20Click();
    void MenuItem21Click();
    void MenuItem22Click();
    // messenger
    void MenuItem28Click();
    void MenuItem29Click();
    void MenuItem30Click();
    void MenuItem31Click();
    void MenuItem32Click();
    // the drop-down lists run the named period of their selected item ("Период" runs
    // nothing); the projects' also runs on a change of the two date-column selectors
    void ComboBoxPeriodTaskPropertiesChange();
    void ComboBoxPeriodDealPropertiesChange();
    void ComboBoxPeriodProjectPropertiesChange();
    void ComboBoxPeriodProjectStepsPropertiesChange();
    void ComboBoxPeriodDocsPropertiesChange();
    void ComboBoxPeriodFilesPropertiesChange();
    void ComboBoxPeriodMoneyPropertiesChange();
    void ComboBoxPeriodEmailsPropertiesChange();
    // each time a page is shown: its lists that are not open load today's rows
    void cxTabSheetTaskShow();
    void cxTabSheetDealShow();
    void cxTabSheetProjectShow();
    void cxTabSheetDocsShow();
    void cxTabSheetMoneyShow();
    void cxTabSheetStockDocShow();
    void cxTabSheetDirectMailShow();
    // what every list reload does with its period first: the typed values of the two
    // editors posted, then CheckPeriodDates
    void PreparePeriod(QDateEdit* Start, QDateEdit* End);
    // the WHERE part the projects and project-steps lists append: the projects' own
    // period overlapping :DAT1 .. :DAT2, then by kind 1 not closed, 2 closed, 3 marked by
    // the current user (0 and any other: nothing more)
    QString BuildProjectFilter(int Kind);
    // the parameter of the "marked by me" filter: the current user's id
    static inline const QString ProjectMarkerUserParam = QStringLiteral("PROJECT_MARKER_USER");
    void BindProjectFilter(ado::Query* Query);   // binds what BuildProjectFilter's text asks for
    void BuildProjectLists();
    void ADOQuery_select_projectAfterOpen();
    void ADOQuery_StepsProjectsAfterOpen();
    void PageControl_progectsChange();
    ado::Query* ADOQuery_count_old_project = nullptr;   // the forgotten projects' count

    // The projects grid (Tfrm_MainWindow_ProjectGrid.cpp): columns, editing, the state
    // history and the drawing of the rows.
    void BuildProjectGrid();
    void FillProjectLookupColumns();
    // the name of a project state, "#" and the id when the state list has none
    QString ProjectStateName(int StateId);
    void ADOQuery_select_projectAfterEdit();
    // a new state: one history row from the state at the start of the edit, then the
    // offer to close the project's tasks
    void ADOQuery_select_projectAfterPost();
    void DBGrid_PROGECTSDBBandedTableView1EditValueChanged(grid::TableView* Sender, grid::Column* Column);
    void ADOQuery_SELECT_PROPERTIESBeforePost();
    void DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECTButtonClick();
    void DBGrid_PROGECTSDBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    ado::StoredProc* ADOStoredProc_HISTORY_PROJECT = nullptr;
    int EditedProjectStateId = -1;       // the state of the project row when its edit started
    QString EditedProjectStateName;

    // The project steps grid (Tfrm_MainWindow_ProjectSteps.cpp).
    void BuildProjectStepsGrid();
    void BarButton_SAVE_STEPClick();     // "СОХРАНИТЬ": the step stamped and posted
    void ADOQuery_StepsProjectsBeforePost(ado::DataSet& Steps);
    void cxGridDBBandedTableView1StateChosen();   // the state picked in the grid: save or cancel
    void cxGridDBBandedTableView1MESSAGEButtonClick();   // message to the step's responsible user
    void dxBarButton109Click();          // "Этап выполнения": one-line or multi-line step text
    void dxBarButton114Click();          // the one-line step text shown
    void cxGridDBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    ado::Query* ADOQuery_MANAGER_NAME = nullptr;
    TBarStaticItem* dxBarStatic3_1 = nullptr;   // the steps grid's read-only indicator

    // The projects page's commands (Tfrm_MainWindow_ProjectCommands.cpp).
    void BuildProjectCommands();
    void dxBarLargeButtonSaveProjectClick();
    void BarButton_trash3Click();
    void dxBarLargeButton47Click();      // "ТАБЛИЦА": the column chooser of the tab's list
    void dxBarButton200Click();          // "Поиск"
    void dxBarLargeButton40Click();      // "Контрагент"
    virtual void dxBarLargeButtonOpenTaskFromProjectClick();   // "Задача"
    virtual void dxBarLargeButtonProjectHistoryClick();        // "История"
    virtual void dxBarLargeButton50Click();                    // "Печать"
    virtual void dxBarLargeButton70Click();                    // "Подробнее"
    virtual void dxBarLargeButton71Click();                    // "Звонок"
    virtual void dxBarButtonAddProjectForAllSelectedCompanyClick();   // one project per ticked counterparty
    // A print window's report loaded from the template file named by TemplateValue of the
    // machine-wide constant key (said when the key is missing), with its ADOQuery_DATES
    // holding the period's two dates as short texts.
    report::Report* LoadPeriodReport(TModalWindow& Window, const QString& TemplateValue, const QDate& From,
                                     const QDate& To);
    QAction* dxBarLargeButtonSaveProject = nullptr;
    QAction* BarButton_SAVE_STEP = nullptr;
    QAction* dxBarButtonAddProjectForAllSelectedCompany = nullptr;

    // Changes of every ticked counterparty (Tfrm_MainWindow_CompanyBulk.cpp).
    void BuildCompanyBulkCommands();
    // type or status: the choice of the list window, then one statement per ticked row
    // the view shows and the user may edit
    void ChangeTickedCompanies(const QString& Question, const QString& ListClass, const QString& SelectButton,
                               int TMainWindowLink::*Chosen, const QString& Sql, const QString& Param);
    void dxBarButtonCompanyTypeForAllClick();
    void dxBarButtonCompanyStatusForAllClick();
    void dxBarButtonCompanySendAllClick();
    void dxBarButtonCompanyTaskForAllClick();
    void dxBarButtonCompanyGroupForAllClick();
    void dxBarButtonMergeCompanyClick();
    // "Отобразить текущие проекты": the option stored, applied, and written to the registry
    void cxBarEditItemShowCurrentProjectsPropertiesEditValueChanged();
    // the steps' date-column selector is shown exactly while the option is off
    void ApplyShowCurrentProjects();

    // --- the lists of the module pages; each page's SQL and commands come with its page ---
    TActivePageList ActivePageList() override;
    QAbstractButton* AButton() override;
    // the planner's event the user selected last, by its custom fields ("ID_CONTACT",
    // "ID_COMPANY", ...); set by the task scheduler, cleared when ADOQuery_plan reopens
    std::optional<QVariantMap> SelectedSchedulerEvent;
    bool TaskCardIsOpen = false;        // set by the task card while it opens a counterparty card
    // reloads that keep the current row
    void cxButtonRefreshDealClick();
    void dxBarButtonRefreshProjectsClick();
    void dxBarButtonRefreshProjectStepsClick();
    virtual void dxBarButton232Click();      // documents
    void dxBarButton240Click();         // attached files
    void dxBarButton250Click();         // finance
    void dxBarLargeButton90Click();     // "Добавить" of the stock page

    // Entry points of the page commands that the module pages complete; the shell's
    // commands above call them.
    // the period reloads: each starts with PreparePeriod; its page builds and opens its list
    virtual void suiButton1Click();                 // tasks of the period
    virtual void cxButtonShowDealFromPeriodClick(); // deals of the period
    virtual void cxButtonShowProjectFromPeriodClick();       // projects of the period
    virtual void cxButtonShowProjectStepsFromPeriodClick();  // project steps of the period
    virtual void Button_list_attach_fileClick();    // attached files of the period
    virtual void Button_list_monyClick();           // payments of the period
    virtual void ButtonShowStockDocsClick();        // stock documents of the period
    virtual void ToolButton39Click();               // tasks "Добавить"
    virtual void ToolButton46Click();               // tasks "СОХРАНИТЬ": posts the current task row
    virtual void ToolButtonAddNewDealClick();       // deals "Добавить"
    virtual void ToolButton102Click();              // projects "Добавить"
    virtual void BarLargeButton_attachClick();      // attached files "Прикрепить"
    virtual void dxBarLargeButton72Click();         // documents "Добавить"
    virtual void Button_list_docsClick();           // documents of the period
    virtual void BarLargeButton_ADD_FINANSClick();  // finance "Добавить"
    virtual void ToolButton45Click();               // mailings "Добавить"
    virtual void dxBarButton267Click();             // mailings: recipients reloaded
    virtual void Button_list_sending_emailsClick(); // mailings of the period
    // report openers of the pages and of the reports subsystem (analytics tiles)
    virtual void cxButton3Click();                  // calls and meetings
    virtual void suiURLLabel30Click();              // call log
    virtual void Label30Click();                    // documents
    virtual void suiURLLabel1Click();               // tasks, documents and finance
    virtual void cxButton1Click();                  // payments
    virtual void cxButton2Click();                  // goods sales
    virtual void URLLabel_reports_processClick();   // processes
    virtual void Label29Click();                    // goods rating
    virtual void Label32Click();                    // sales funnel
    virtual void Label35Click();                    // birthdays
    virtual void TileControlReportsItemDealClick(); // deals
    // the grid view's own filter command: the filter builder over the view
    virtual void RunViewFilterCommand(grid::TableView* View);
    // the task list for its period and filter value
    virtual void BuildTaskFilter();
    // the counterparty keyword search: 1 searches the chosen field, 0 clears the search
    virtual void suiEdit1PropertiesButtonClick(int ButtonIndex);

    void Button_list_sending_emails_todayClick();

    // --- the mailings page (Tfrm_MainWindow_Mailings.cpp) ---
    // whether mail can be used (settings complete, the message store readable); the
    // reason said when not
    bool ConnectOutlook();
    // a message of the user's message store by its id, in the message window
    void OpenOutlookMessage(const QString& EntryId) override;
    void ToolButton53Click();                 // "  Изменить"
    void ToolButton63Click();                 // "Удалить"
    void ToolButton68Click();                 // "  Получатели"
    void ToolButton_delete_receiverClick();   // "УДАЛИТЬ" of the recipients
    void ToolButton_start_sendClick();        // "  Запустить"
    void Button_priview_mailClick();          // "Проверить"
    void MailRecipientPersonClick();          // "ПОЛУЧАТЕЛЬ"
    void MailRecipientCompanyClick();         // "КОНТРАГЕНТ"
    void MailSaveClick();                     // "Сохранить"
    void ReloadMailingRecipients() override;
    void dxBarButton131Click();         // "Телефон": the softphone

    // --- the handler families of the list pages (PageFamilies.h) ---
    // the description of a page; every family routine takes one
    TPageDescription& PageOf(TPageId Page);

    // Page commands (Tfrm_MainWindow_PageRoutines.cpp).
    // the list posted (only when modified, where the page says so); a failure is said
    // with the page's prefix and the row stays in edit
    void PageSave(const TPageDescription& Page);
    void PageSave(ado::Query* List) override;   // a list with the defaults of a page description
    // the save button follows the list: enabled by an edit, disabled by a post (and a cancel)
    void BindSaveButtonState(const TPageDescription& Page);
    void BindSaveButtonState(ado::Query* List, QAction* SaveButton, bool CancelDisables) override;
    void ExportPageToExcel(const TPageDescription& Page);
    // the column chooser over the page's view, with the list's name
    void ChooseVisibleColumns(const TPageDescription& Page);
    void ChooseVisibleColumns(grid::TableView* View, const QString& ListCaption) override;
    void AutoSizeTable(const TPageDescription& Page);
    // browsing: Enter the card, Delete "В корзину" while enabled, Insert add, F5 reload
    void GridKeyDown(const TPageDescription& Page, int Key);
    // in a cell editor: Enter saves, Insert adds, F5 reloads
    void GridEditKeyDown(const TPageDescription& Page, int Key);
    void OpenRowCard(const TPageDescription& Page);
    // the save button's state, the browse keys and the double click of a page
    void BindPageRoutines(TPageDescription& Page);

    // Edit rights (Tfrm_MainWindow_EditRights.cpp). Before a cell of a page grid is
    // edited: the tick column and public counterparties pass at once, otherwise
    // CanEditRecord decides, and the page's indicator shows the answer; a failing
    // check is said and refuses the edit, the indicator kept.
    void EditingRightsCheck(const TPageDescription& Page, grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    // the indicator after an answer: empty (allowed) or "Read Only" with its picture
    void ShowEditRight(TBarStaticItem* Indicator, bool Allowed);
    void ResetReadOnlyIndicator(TBarStaticItem* Indicator);
    void dxDBGrid1DBBandedTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    void dxDBGrid2DBBandedTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    void DBGrid_PROGECTSDBBandedTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    // the project parameters, and the steps grid's parameters view cxGridDBTableView1
    void DBGrid_PROGECTSDBTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    void GridDBBandedTableView_DOCSEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    void GridDBBandedTableViewMONYEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    void GridDBBandedTableViewStockDocEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    void GridStockDocDBTableViewTovarEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow);
    // before a scheduler event is dragged or stretched, by its custom fields ID_COMPANY and
    // ID_CONTACT; a refusal keeps the event where it is (the task scheduler binds them)
    void cxScheduler1BeforeDragEvent(const views::SchedulerEvent& Event, bool& Allow);
    void cxScheduler1BeforeSizingEvent(const views::SchedulerEvent& Event, bool& Allow);
    // a move through a page list clears its indicator (the documents' keeps it)
    void ADOQuery1AfterScroll();
    void ADOQuery_LIST_MONYAfterScroll();
    void ADOQueryStockDocAfterScroll();
    void ADOQuery_LIST_DOCUMENTSAfterScroll();
    // the tasks' indicators, then an open task card made editable or not for the new row
    void ADOQuery_planAfterScroll();
    void dxBarButton270Click();         // mailings reloaded on the current row
    void dxBarButton258Click();         // stock documents reloaded on the current row
    // double clicks on the tasks, documents and finance lists (the project cells open
    // the project card, "На основании" the document it was made from)
    void dxDBGrid2DBBandedTableView1CellDblClick(grid::TableView* Sender, int Record, grid::Column* AItem, bool& AHandled);
    void GridDBBandedTableView_DOCSCellDblClick(grid::TableView* Sender, int Record, grid::Column* AItem, bool& AHandled);
    void GridDBBandedTableViewMONYCellDblClick(grid::TableView* Sender, int Record, grid::Column* AItem, bool& AHandled);
    void dxBarLargeButtonOpenDocFromProjectClick();   // "Документ": a new document of the project
    // Insert, Enter and F5 in a cell editor of the counterparties and the documents
    void dxDBGrid1DBBandedTableView1EditKeyDown(grid::TableView* Sender, grid::Column* AItem, int Key);
    void GridDBBandedTableView_DOCSEditKeyDown(grid::TableView* Sender, grid::Column* AItem, int Key);
    // page commands these run
    virtual void dxBarLargeButton69Click();         // tasks "Подробнее": the task card
    virtual void dxBarLargeButton73Click();         // documents "Подробней": the document card
    virtual void BarLargeButton_about_monyClick();  // finance "Подробнее": the payment card
    virtual void dxBarLargeButton14Click();         // counterparties "Сохранить"
    virtual void BarLargeButton_save_docClick();    // documents "СОХРАНИТЬ"
    // The document card: opened on the list's focused document, or new, or printed
    // without being shown. A closed or empty list stops with its message.
    // the document card: to add (IsNew), open or print (PrintOnly) the list's focused
    // document; a new document is linked to ProjectId and DealId (0 = none)
    void OpenDocumentCard(int CompanyId, ado::DataSet* ListDataSet, bool IsNew, bool PrintOnly, int ProjectId,
                          int DealId) override;
    // the former order (deal and project before the two flags) must not compile quietly
    void OpenDocumentCard(int, ado::DataSet*, int, int, bool, bool) = delete;

    // Ticked rows, recycle bin, keyword search (Tfrm_MainWindow_Trash.cpp).
    // 'True' (Tick) or 'False' into ID_CH of every row the view shows, a statement per
    // row, then the page's reload; the current row kept.
    void SelectAllRows(const TPageDescription& Page, bool Tick);
    // "В корзину": the focused row, after the question and the edit right; it leaves the
    // view's rows without a reload
    void SendRowToTrash(const TPageDescription& Page);
    // "Всех отмеченных в корзину"
    void DeleteSelectedRows(const TPageDescription& Page);
    // "Поиск": the keyword search window over the page's list
    void OpenKeywordSearch(const TPageDescription& Page);
    // the strip's box unticked by the user: the list without the search, the strip hidden
    void CancelKeywordSearch(const TPageDescription& Page);
    // a record filter: the strip shown and ticked, every record accepted
    void ShowKeywordSearchStrip(const TPageDescription& Page, bool& Accept);
    // one counterparty into the recycle bin when the user may edit it; RemoveRow takes
    // its row out of the counterparty view (the merge window passes false)
    void TrashCompanyWithRights(int CompanyId, bool RemoveRow) override;
    void ToolButton231Click();          // tasks: tick all
    void ToolButton229Click();          // tasks: clear all
    void dxBarButton201Click();         // projects: tick all
    void dxBarButton202Click();
    void dxBarButton229Click();         // documents
    void dxBarButton230Click();
    void dxBarButton247Click();         // finance
    void dxBarButton248Click();
    void dxBarButtonStockDocSelectAllClick();
    void dxBarButtonStockDocUnSelectAllClick();
    void BarButton_trash1Click();       // counterparties
    void BarButton_trash2Click();       // tasks
    void BarButton_trash4Click();       // documents
    void BarButton_trash5Click();       // finance
    void BarButtonStockDocSendToTrashClick();
    void dxBarButton252Click();         // all ticked into the recycle bin: tasks
    void dxBarButton261Click();         // projects
    void dxBarButton108Click();         // documents
    void dxBarButton262Click();         // finance
    void dxBarButtonStockDocSendAllSelectToTrashClick();
    void dxBarLargeButton48Click();     // "Корзина": the recycle bin window
    void dxBarButton96Click();          // "Поиск": tasks
    void dxBarButton231Click();         // documents
    void dxBarButton237Click();         // attached files
    void dxBarButton249Click();         // finance
    void dxBarButtonStockDocFoundClick();
    void CheckBox_filtr_2Click();       // "Отменить условия поиска": tasks
    void CheckBox_filtr_3Click();       // projects
    void CheckBox_filtr_4Click();       // documents
    void CheckBox_filtr_4_1Click();     // attached files
    void CheckBox_filtr_5Click();       // finance
    void CheckBoxFilterStockDocClick();
    void ADOQuery_planFilterRecord(ado::DataSet& DataSet, bool& Accept);
    void ADOQuery_select_projectFilterRecord(ado::DataSet& DataSet, bool& Accept);
    void ADOQuery_LIST_DOCUMENTSFilterRecord(ado::DataSet& DataSet, bool& Accept);
    void ADOQuery_LIST_ATTACH_DOCFilterRecord(ado::DataSet& DataSet, bool& Accept);
    void ADOQuery_LIST_MONYFilterRecord(ado::DataSet& DataSet, bool& Accept);
    void ADOQueryStockDocFilterRecord(ado::DataSet& DataSet, bool& Accept);
    void dxBarLargeButton98Click();     // "  Фильтры": the finance grid's filter builder

    // Colour markers (Tfrm_MainWindow_Markers.cpp).
    // the focused row's marker toggled: written first, then shown in the view's rows
    void ToggleRowMarker(const TPageDescription& Page);
    // a marked row's cells (not the focused ones) on the marking user's colour
    void PaintMarkedRow(const TPageDescription& Page, grid::TableView::CellDraw& Cell);
    // every marker the user set or cleared last, in the page's table, cleared; then the reload
    void ClearMyMarkers(const TPageDescription& Page);
    void cxGridDBBandedTableView1MARKERPropertiesButtonClick();         // project steps
    void GridDBBandedTableView_attach_docMARKERPropertiesButtonClick(); // attached files
    void GridDBBandedTableViewStockDocMARKERPropertiesButtonClick();    // stock documents
    void GridDBBandedTableView_DOCSCustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    void GridDBBandedTableView_attach_docCustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    void GridDBBandedTableViewStockDocCustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    void dxBarButton115Click();         // "Отменить маркер": tasks
    void dxBarButton116Click();         // projects
    void dxBarButton117Click();         // project steps
    void dxBarButton118Click();         // documents
    void dxBarButton119Click();         // attached files
    void dxBarButton122Click();         // finance
    void dxBarButtonStockDocCancelMarkerClick();

    // the read-only indicators of the pages
    TBarStaticItem* dxBarStatic1 = nullptr;          // counterparties
    TBarStaticItem* dxBarStatic2 = nullptr;          // tasks list (shown only while bars are customised)
    TBarStaticItem* dxBarStatic2_1 = nullptr;        // tasks scheduler
    TBarStaticItem* dxBarStatic3 = nullptr;          // projects and their parameters
    TBarStaticItem* dxBarStatic4 = nullptr;          // documents (shown only while bars are customised)
    TBarStaticItem* dxBarStatic5 = nullptr;          // finance
    TBarStaticItem* dxBarStaticStockDocReadOnly = nullptr;   // stock documents and their goods lines

    // --- dialog openers of the shell ---
    void ToolButton108Click();          // "Выбрать поля": the column chooser of the counterparties
    void SQL1Click();                   // "SQL скрипт"
    void N168Click();                   // "Районы"
    void N169Click();                   // "Регион"
    void N164Click();                   // "Улицы"
    void dxBarButton90Click();          // "Доп.поля": custom fields
    void BarLargeButton_add_sprClick(); // extra reference lists
    void dxDBGrid1COUNTRY_COMPANYPropertiesButtonClick();
    void ADOQuery1AfterOpen();          // lookups of the counterparty list
    void AboutButtonClick();            // "Версия"
    void AboutDevelButtonClick();       // "Разработчик"
    void cxButton5Click();              // new message from the status bar
    void dxBarButtonSendCompanyClick(); // "Передать другому"
    void dxBarButton130Click();         // "Назначить куратора": the focused counterparty's curators
    void dxBarButtonHistorySendCompanyClick(); // "История делегирования": the hand-over log of a period
    void dxBarButtonHideModulesClick(); // "Скрытие модулей"
    void dxBarButtonDictionaryNdsClick();
    void dxBarButtonAlgorithmClick();
    void dxBarButtonStockDirectoryClick();
    void dxBarButtonGoodTypeDirectoryClick();
    void dxBarButtonGoodDirectoryClick();
    void dxBarButtonTurnoverBalanceSheetClick();
    void dxBarButtonStockInventoryClick();
    // "Создать новое поле" of a page's "Таблица" menu: the new custom field of a module
    void OpenNewFieldWindow(int ModuleId);
    void dxBarButtonDocumentsTableAddFieldsClick();   // documents 4, attached files 12
    void ToolButton2Click();            // "Новое": a new internal message
    void ToolButton5Click();            // "Подробнее": the counterparty card
    void N33Click();                    // "Сменить отдел"
    void N31Click();                    // users list
    void N34Click();                    // departments list
    void N30Click();                    // user groups
    // report windows of the analytics tiles, laid over the report area
    // --- report launchers of the analytics tiles and "Отчет дня" (Tfrm_MainWindow_ReportLaunchers.cpp) ---
    // One launcher: the report right (ReportId) refused with Refusal; the window laid
    // over the report area (TopOffset added to its top; none: the window keeps its own
    // place); ExportCommands enabled exactly when the group may save reports; modal;
    // deleted; a failure "Ошибка вызова окна  ".
    void LaunchReportWindow(const QString& ClassName, int ReportId, const QString& Refusal,
                            const QStringList& ExportCommands, std::optional<int> TopOffset = 0);
    void ToolButton17Click();           // "Отчет дня": the tasks of the tasks page's period, no right asked
    void dxBarButtonKPISettingsClick(); // "Настройки KPI": the KPI profiles
    void dxBarButtonKPIReportClick();   // "Активность KPI": the KPI sheet of a user
    // the day report's statement: the base SELECT, the tasks' read filter, the period, grouping
    QString ReportDaySql() const;

    // --- openers of the reference lists (Tfrm_MainWindow_RibbonOpeners.cpp) ---
    // One row of the ribbon's reference lists: the window, whether its global pointer
    // names it while shown, the prefix a failure is said with (empty: the failure
    // reaches the caller) and the fields set before it is shown.
    struct TRibbonOpener {
        QString Caption;
        QString ClassName;
        bool StoreGlobal;
        QString FailurePrefix;
        std::function<void(TModalWindow&)> Prepare;
    };
    static const std::vector<TRibbonOpener>& RibbonOpeners();
    // the row of the window class opened: created, prepared, shown, deleted
    void RunRibbonOpener(const QString& ClassName);
    // the commands that run a class's opener (ribbon, menus, tiles)
    QList<QAction*> RibbonOpenerCommands(const QString& ClassName) const;
    void suiURLLabel12Click();          // full counterparty list (report 10)
    void suiURLLabel_TIME_MANAGERClick();   // user connections (report 11)
    void cxLabel19Click();              // ABC-XYZ (report 13)
    // the common launcher: rights, geometry over the report area, export by ReportSave
    void OpenEmbeddedReportWindow(const QString& ClassName, int ReportId, const QString& Refusal);
    // where a report window stands: over ScrollBox1, from the top of Splitter7 and
    // TopOffset below it (screen pixels), inside the screen's available area
    QRect ReportArea(int TopOffset = 0) const;

    // --- card openers and the phone status ---
    void OpenCompanyCard(ado::DataSource* ListDataSource) override;
    void ShowPhoneStatusMessage(bool PhoneOn, const QString& Text) override;
    QString ClientVersion() const override { return AppVersion; }
    QString ClientBuildDate() const override { return AppBuildDate; }

    // --- layouts of the page grids ---
    void SaveGridLayouts();
    void RestoreGridLayouts();
    void SaveTaskRowHeight();
    void RestoreTaskRowHeight();
    void SaveLayoutsOnce(int userId);   // before a disconnect and at the close
    void SetPageGridsGroupByBox(bool visible);
    // the analytics page's pivot grid OLAPGrid stores its layout into the ini file
    // fileName, the file's content re-created; a file that cannot be written throws
    // views::Error
    void SavePivotLayoutToIni(const QString& fileName);
    // the page grid views in the order they are stored and restored
    struct TPageGridLayout {
        grid::BandedTableView* view;
        QString registryKey;
        QString viewName;
    };
    std::array<TPageGridLayout, 9> PageGridLayouts() const;

    // --- page commands (Tfrm_MainWindow_PageCommands.cpp) ---
    // gives every chart view of a report window the caption style of all its diagrams
    void PrepareReportCharts(QWidget* Form) override;
    // "Итоги" of the finance list: income, expense and their balance, in the base
    // currency and in the payments' currencies, over the rows the view shows
    void Button_FIN_SUMClick();
    // "Сменить статус": the status chosen in the picker given to every ticked document
    // the view shows and the user may edit
    void dxBarButtonDocumentsChangeStateClick();
    void cxButton_all_readClick();      // "Отметить все как прочитанные"
    // the display text of the deals' chance column: "<n>% " and the word for n
    static QString ChanceDisplayText(const QString& Text);
    void cxButton15Click();             // "ПОКАЗАТЬ": the counterparties hidden from the last search
    QString HiddenCompanyIds;           // "12, 40": set by the counterparties' keyword search
    void dxBarButton214Click();         // "Обновить" of the analytics page: the pivot's rows read again
    void dxBarButtonOLAPSaveToIniFileClick();   // "Сохранить в ini файл": rep<ID_REPORT>.ini
    void dxBarLargeButtonPrintStockDocClick();  // "ПЕЧАТЬ": the current stock document printed
    void dxBarButtonStockDocCreateOnBasisClick();   // "Создать на основании"

    // --- forgotten records and the indicator bars (Tfrm_MainWindow_Forgotten.cpp) ---
    // The forgotten boxes of the module header: the counterparties box opens the
    // forgotten tiles, the tasks box lists the forgotten tasks, the deals box the
    // forgotten deals; on the projects, documents and finance pages the tile panel is
    // toggled without a group.
    void GroupBoxFogotenCompanyClick();
    void GroupBoxFogotenProjectClick();
    // Forgotten projects and deals: the page's list replaced by its open records whose
    // planned end lies before the start of the page's period, the page's bar shown
    // ticked; nothing without a connection.
    void BarButtonFogotenProjectClick();
    void BarButtonFogotenDealsClick();
    // the conditions the forgotten lists append to their module's base SELECT and read filter
    static const QString ForgottenProjectsCondition;
    static const QString ForgottenDealsCondition;
    // a bar unticked by the user: back to the page's list (ticking does nothing)
    void CheckBox_filtr_taskClick();
    void CheckBox_filtr_dealClick();
    void CheckBox_filtr_projectClick();
    // Forgotten counterparties: every counterparty the user may read whose kind takes
    // part in the rule (VID_COMPANY.ID_CH_VID 'True') and whose latest task ended before
    // today, or that has no task at all; the list reopened on the same counterparty,
    // the strip Panel_filtr ticked with " Внимание показаны только забытые компании".
    void N8RedCompanyClick();
    // the condition of forgotten counterparties over COMPANY, with the parameter
    // :DATA_LAST (the day whose start the latest task must end before)
    static const QString ForgottenCompaniesCondition;
    // "Отменить определение забытых": the red marking and the forgotten box off until
    // the program ends, after the question; the active page reloaded
    void Button_CLOSE_REDClick();
    void URLLabel_RED_PANELClick();     // "Пояснить что такое забытые"
    void N35Click();                    // the counterparty types list
    virtual void ToolButtonSaveDealClick();   // deals "СОХРАНИТЬ": posts the current deal row
    // "  Забытые" of the tasks: the open tasks that ended before the period
    virtual void ToolButton66Click();
    // the parameters of the projects the projects list shows (the projects page opens it)
    ado::Query* ADOQuery_SELECT_PROPERTIES = nullptr;

    // --- flag columns of the page grids (Tfrm_MainWindow_Flags.cpp) ---
    // A click on the flag cell of a row flips its flag (1 and 0) and posts the row; a
    // failed post is cancelled, so the row shows its stored flag.
    void ToggleTaskHotFlag(int Record);
    void ToggleDealMarker(int Record);
    void ToggleProjectMarker(int Record);
    void ToggleDocumentMarker(int Record);
    void TogglePaymentMarker(int Record);
    // the pictures of a flag: [0] not set, [1] set
    std::array<QPixmap, 2> cxImageListHot;
    std::array<QPixmap, 2> cxImageListFavorites;
    // a flag cell drawn: its own background, the picture of the flag set or not, centred
    static void PaintFlagCell(const std::array<QPixmap, 2>& Images, bool Set, grid::CellPaint& Cell);
    // the attached files' "Контрагент" button: the counterparty of the attachment chosen
    void GridDBBandedTableView_attach_docCOMPANY_NAMEPropertiesButtonCli();

    // --- the tray icon and small commands (Tfrm_MainWindow_SmallCommands.cpp) ---
    // a click on the tray icon: with unread messages the window comes forward with the
    // messenger, otherwise it is restored and brought forward
    void TrayIcon1Click();
    void cxButton7Click();              // the restricted-hits strip closed
    void dxBarButton245Click();         // "Открыть по ссылке": the current attached file opened
    void dxColorEdit1PropertiesChange();   // the library's text in the chosen colour

    // --- window messages of the analytics page (Tfrm_MainWindow_Messages.cpp) ---
    // 1026 (rebuild the drill-down view, WParam 2) and 1025 (best-fit the view in
    // WParam) are posted to the window's own queue and handled once the event loop
    // reaches them, never inside the signal that asked for them; nothing is posted
    // before the window exists on the screen.
    static constexpr int WM_BestFitDrillDownView = 1025;
    static constexpr int WM_RebuildDrillDownView = 1026;
    // posts the message; false (nothing posted) before the window exists
    bool PostWindowMessage(int Message, qintptr WParam, QObject* WParamObject = nullptr);
    void OLAPGridDrillDownDataSetDataChanged();
    virtual void WMRebuildDrillDownView(qintptr WParam);
    virtual void WMBestFitDrillDownView(QObject* WParam);
    // the drill-down view's columns rebuilt from its dataset in one update
    virtual void RebuildDrillDownColumns(grid::TableView* View);

    // the base SELECT of a module list, from SETTING_MODULE_SQL
    QString LoadModuleMainSql(int moduleId, ado::Query* target) override;
    QString ReportSqlText(TReportSql Text) const override;
    // the departments' and the users' SELECT as the visibility builders extend them
    const QString& DepartmentListSql() const { return SqlDepartments; }
    const QString& UserListSql() const { return SqlUsers; }
    // the session's limits (groups 1 and 2 see everything where the database
    // administers them), and the same for any session's values
    QString BuildCompanyVisibilityWhere() const override;
    QString BuildDepartmentWhere() const override;
    QString BuildDepartmentGroupsWhere() const override;
    static QString BuildCompanyVisibilityWhere(bool DbAdmin, int GroupId, int DepartmentId, int UserId);
    QString BuildDepartmentWhere(bool DbAdmin, int GroupId, int DepartmentId) const;
    QString BuildDepartmentGroupsWhere(bool DbAdmin, int GroupId, int DepartmentId) const;
    void SetPivotReportSqlTexts(const QString& Companies, const QString& Contacts, const QString& Addresses) override;

    // status bar panel text (panel 5 = the user's name)
    QString StatusPanelText(int index) const;
    void SetStatusPanelText(int index, const QString& text);

    std::unique_ptr<Ui::Tfrm_MainWindow> ui;

    // --- components ---
    std::array<QLabel*, 6> StatusBar1Panels{};
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QTimer* Timer_new_message_notpad_today = nullptr;
    QTimer* Timer_TIME_CONTACT = nullptr;
    QTimer* Timer_user_online = nullptr;
    QTimer* Timer_upd_all = nullptr;
    ado::Query* ADOQuery1 = nullptr;                 // the counterparty list
    ado::Query* ADOQuery2 = nullptr;                 // scratch query
    ado::StoredProc* ADOStoredProc_UPDATE_ONLINE = nullptr;
    ado::Query* ADOQuery_connect_count = nullptr;    // users online at the log-in
    ado::Query* ADOQuery_SELECT_OLAP_REPORTS = nullptr;
    ado::Query* ADOQuery_new_message_notpad_today = nullptr;
    ado::Query* ADOQuery_COUNT_NEW_MESSAGE = nullptr;
    ado::Query* ADOQuery_SELECT_LIST_NOTEPAD = nullptr;
    ado::DataSource* DataSource_SELECT_LIST_NOTEPAD = nullptr;
    ado::Query* ADOQuery_where_id_user = nullptr;
    ado::Query* ADOQuery_WHERE_TIME = nullptr;
    ado::DataSource* DataSource_WHERE_TIME = nullptr;
    ado::DataSource* DataSource1 = nullptr;          // the counterparty list's source
    ado::Command* ADOCommand_all = nullptr;
    // the messenger: the author's message deleted, and the user's old unread messages counted
    ado::Command* ADOCommand_delete_notepan_txt = nullptr;
    ado::Query* ADOQuery_count_old_contact = nullptr;
    QTimer* Timer_new_message_icon = nullptr;
    QPushButton* AButton_ = nullptr;                 // AButton: hidden, lent to picture popups

    // lists of the module pages and their data sources
    ado::Query* ADOQuery_plan = nullptr;                     // tasks
    ado::DataSource* DataSource_plan = nullptr;
    ado::Query* ADOQuery_Deal = nullptr;                     // deals
    ado::DataSource* DataSource_Deal = nullptr;
    ado::Query* ADOQuery_select_project = nullptr;           // projects
    ado::DataSource* DataSource_select_project = nullptr;
    ado::Query* ADOQuery_StepsProjects = nullptr;            // project steps
    ado::DataSource* DataSource_StepsProjects = nullptr;
    ado::Query* ADOQuery_LIST_DOCUMENTS = nullptr;           // documents
    ado::DataSource* DataSource_LIST_DOCUMENTS = nullptr;
    ado::Query* ADOQuery_LIST_ATTACH_DOC = nullptr;          // attached files
    ado::DataSource* DataSource_LIST_ATTACH_DOC = nullptr;
    ado::Query* ADOQuery_LIST_MONY = nullptr;                // payments
    ado::DataSource* DataSource_LIST_MONY = nullptr;
    ado::Query* ADOQueryStockDoc = nullptr;                  // stock documents
    ado::DataSource* DataSourceStockDoc = nullptr;
    ado::Query* ADOQueryStockDocTovar = nullptr;             // goods lines of the stock documents
    ado::DataSource* DataSourceStockDocTovar = nullptr;
    ado::Query* ADOQuery_SELECT_LIST_SENDING_MAILS = nullptr;   // mailings
    ado::DataSource* DataSource_SELECT_LIST_SENDING_MAILS = nullptr;
    ado::Query* ADOQuery_SELECT_LIST_DETAILS_SENDING = nullptr;   // the focused mailing's recipients
    ado::DataSource* DataSource_SELECT_LIST_DETAILS_SENDING = nullptr;
    grid::Grid* Grid_LIST_SENDING_EMAILS = nullptr;
    grid::TableView* Grid_LIST_SENDING_EMAILSDBTableView1 = nullptr;
    grid::Grid* dxDBGrid5 = nullptr;
    grid::TableView* dxDBGrid5DBTableView1 = nullptr;
    QGroupBox* GroupBox_PRIM = nullptr;
    QPlainTextEdit* Memo_PRIM_SENDING = nullptr;
    QCheckBox* CheckBox_using_fio = nullptr;
    QCheckBox* CheckBox_tema_fio = nullptr;
    QAction* ToolButton53 = nullptr;
    QAction* ToolButton63 = nullptr;
    QAction* ToolButton68 = nullptr;
    QAction* ToolButton_start_send = nullptr;
    QAction* Button_priview_mail = nullptr;
    QAction* dxBarButtonMailSave = nullptr;
    QAction* dxBarButtonShowPrim = nullptr;
    QAction* dxBarButtonHidePrim = nullptr;
    QAction* ToolButton_receiver = nullptr;
    QAction* ToolButton_receiver_company = nullptr;
    QAction* ToolButton_delete_receiver = nullptr;
    QAction* dxBarButton267 = nullptr;
    // the page lists in the order they are bound to the connection
    QList<ado::Query*> PageLists() const;
    // the analytics page's OLAP commands (Tfrm_MainWindow_OlapCommands.cpp)
    void dxBarLargeButton97Click();                            // "OLAP ОТЧЕТЫ": the pivot's tab
    void ExportPivotGrid(views::PivotExportFormat Format);     // the whole pivot to a file
    static const QString NoOlapChartText;                      // "Экспорт графика" before the chart
    QString OlapReportCaptions() override;                     // CAPTIONS of the focused system report
    QByteArray OlapGridLayout() override;                      // the pivot's layout stream
    views::AlertWindowManager* AlertMsg = nullptr;   // alert windows at the bottom right
    int TrayIconIndex = 0;                           // picture of the tray icon: the unread count, 21 above 20
    grid::Grid* dxDBGrid_notepad = nullptr;
    grid::BandedTableView* dxDBGrid_notepadDBBandedTableView1 = nullptr;

    // page grids and their views
    grid::Grid* dxDBGrid1 = nullptr;                 // counterparties
    grid::BandedTableView* dxDBGrid1DBBandedTableView1 = nullptr;
    grid::Grid* dxDBGrid2 = nullptr;                 // tasks
    grid::BandedTableView* dxDBGrid2DBBandedTableView1 = nullptr;
    grid::Grid* dxDBGridDeal = nullptr;              // deals
    grid::BandedTableView* cxGridDBBandedTableViewDeal = nullptr;
    grid::Grid* DBGrid_PROGECTS = nullptr;           // projects
    grid::BandedTableView* DBGrid_PROGECTSDBBandedTableView1 = nullptr;
    grid::Grid* GridProjectStep = nullptr;           // project steps
    grid::BandedTableView* cxGridDBBandedTableView1 = nullptr;
    grid::Grid* Grid_DOCS = nullptr;                 // documents
    grid::BandedTableView* GridDBBandedTableView_DOCS = nullptr;
    grid::TableView* Grid_DOCSDBTableView1 = nullptr;   // goods lines of a document
    grid::Grid* cxGrid_ATTACH_FILE = nullptr;        // attached files
    grid::BandedTableView* GridDBBandedTableView_attach_doc = nullptr;
    grid::Grid* cxGrid5 = nullptr;                   // finance
    grid::BandedTableView* GridDBBandedTableViewMONY = nullptr;
    grid::TableView* DBGrid_PROGECTSDBTableView1 = nullptr;   // parameters of each project
    grid::TableView* cxGridDBTableView1 = nullptr;   // the steps grid's parameters view, shown by no level
    grid::Grid* GridStockDoc = nullptr;              // stock documents
    grid::BandedTableView* GridDBBandedTableViewStockDoc = nullptr;
    grid::TableView* GridStockDocDBTableViewTovar = nullptr;   // goods lines of the stock documents
    // the analytics page: the pivot's dataset, its drill-down rows and their grid under
    // the pivot, the pivot's menu
    ado::Query* ADOQuery_OLAP_test = nullptr;
    ado::DataSource* DataSource_OLAP_test = nullptr;
    views::PivotDrillDownDataSet* OLAPGridDrillDownDataSet = nullptr;
    ado::DataSource* OLAPDrillDownDataSource = nullptr;
    grid::Grid* OLAPDrillDownGrid = nullptr;
    grid::TableView* OLAPDrillDownTableView = nullptr;
    QMenu* OLAPGridPopupMenu = nullptr;
    // the storage of the tasks scheduler (ui->cxScheduler1): the task list's fields
    // mapped; its columns are the data module's users of the task list
    // (DataSource_SELECT_ALL_USERS), its events the task list while the tasks page shows
    // the planner (the page binds DataSource_plan)
    views::SchedulerStorage* cxSchedulerDBStorage1 = nullptr;

    // --- the task scheduler: moves and hand-overs, working hours, visible users
    //     (Tfrm_MainWindow_Planner.cpp) ---
    ado::StoredProc* ADOStoredProc_ChangeActivityDates = nullptr;   // PERENOS_CONTACT: a task's new start and end
    // A task moved, stretched or dropped into another user's column: its dates go through
    // PERENOS_CONTACT, a new user gets the task (ReassignTask), then the list is read
    // again and Handled set. An event without ID_CONTACT is left to the storage. An error
    // of the procedure or of the hand-over stops the steps after it.
    void cxSchedulerDBStorage1EventModified(const views::SchedulerEvent& Event, bool& Handled);
    // the task's executor set (errors reach the caller), the new user told with an
    // internal message, the message's history started with state 2 (unread)
    bool ReassignTask(int TaskId, int NewManagerId, const QString& CompanyName) override;
    // the planner's event last selected (none: forgotten) or stretched, remembered in
    // SelectedSchedulerEvent
    void cxScheduler1EventSelectionChanged(const views::SchedulerEvent& Event);
    void cxScheduler1AfterSizingEvent(const views::SchedulerEvent& Event);
    void dxBarButton135Click();         // "ВРЕМЯ" and "Рабочее время": the scheduler's working hours
    void dxBarButton185Click();         // "ДРУГИЕ": the users whose columns the scheduler shows

    // --- the tasks page: its list, views and commands (Tfrm_MainWindow_TaskList.cpp,
    //     _TaskRules.cpp, _TaskScheduler.cpp, _TaskCommands.cpp) ---
    // the list of the period and TaskListFilter, its users, the scheduler's view by the days
    QString TaskListFilterSql() const;  // the fragment of TaskListFilter (1-3), "" for others
    void ADOQuery_planAfterOpen();
    void ADOQuery_planBeforeClose();
    void ADOQuery_planAfterEdit();
    void ADOQuery_planBeforePost();
    void ADOQuery_planAfterPost();
    void ADOQuery_planAfterCancel();
    void dxDBGrid2DBBandedTableView1CustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    void PageControl_contactsChange();
    virtual void dxBarButton142Click(); // "Обновить список": the list read again with its SQL
    void dxBarButton264Click();         // "ПОЛЕ РЕЗУЛЬТАТ": the column "Результат" shown or hidden
    // the task card's "Сохранить и закрыть" (when a card is open)
    void SetTaskCardSaveEnabled(bool Enabled) override;
    bool CheckColumnPosting = false;    // a change of the tick column alone is being posted
    bool TaskCompletionRefused = false; // the last completion was refused by the step rule
    bool TaskWasFinal = false;          // the stored state of the task being saved is final
    // the rules every task list runs around the save of a task row
    void ApplyTaskCompletion(ado::DataSet* TaskList) override;
    void ChangeTaskState(ado::DataSet* TaskList, int DealId, int ProjectId) override;
    bool AskNextTaskWhenNoneOpen(int CompanyId, const QDateTime& FromDate) override;
    // the lists the new task dialog and the reschedule window work on
    ado::DataSet* CompanyListDataSet() override;
    ado::DataSet* MailingListDataSet() override;
    grid::TableView* CompanyListView() override;
    ado::DataSource* CompanyListSource() override;
    QString StockGoodsLinesSql() const override { return SqlStockGoodsLines; }
    ado::DataSet* ProjectListDataSet() override;
    void ShowProjectsForPeriod() override { cxButtonShowProjectFromPeriodClick(); }
    ado::Query* MainTaskList() override { return ADOQuery_plan; }
    grid::TableView* MainTaskListView() override;
    void SetMainTaskListScrollHandler(bool Attached) override;
    void OfferStepCompletion(ado::DataSet* TaskList);
    bool CanCompleteStepTask(ado::DataSet* TaskList);
    bool IsTaskStateNotFinal(ado::DataSet* TaskList);
    // the final status chosen for a step (0: none), and the status written on the step row
    // through the project card whose task list this is, or a hidden one
    virtual int ChooseStepFinalState();
    void PostStepFinalState(ado::DataSet* TaskList, int StepId, int ProjectId, int StatusId);
    ado::Query* ADOQuery_Temp1 = nullptr;
    ado::Query* ADOQuery_TEMP = nullptr;
    ado::Query* ADOQuery_select_count_foto = nullptr;
    ado::Query* ADOQuery_select_contact_man_company = nullptr;
    ado::Query* ADOTable_images_contact = nullptr;
    // the scheduler's view commands and its handlers
    void dxBarButtonTaskViewDayClick();
    void dxBarButtonTaskViewWeekClick();
    void dxBarButtondxBarButtonTaskViewMonthClick();
    void dxBarButtondxBarButtonTaskViewYearClick();
    void cxScheduler1DateNavigatorPeriodChanged(const QDate& First, const QDate& Last);
    void cxScheduler1EventDblClick();
    void cxScheduler1SlotDblClick(const QDateTime& Start);
    void dxBarPopupMenu2Popup();
    void dxBarButton224Click();         // "Этот день полностью"
    void dxBarButton184Click();         // "ТОЛЬКО МОИ"
    void dxBarButton145Click();         // "ЭКСПОРТ СПИСКА"
    int SelectedSchedulerTaskId = 0;
    QDateTime SchedulerPeriodStart;
    QDateTime SchedulerPeriodFinish;
    // the page's commands
    virtual void BarLargeButton_call_taskClick();   // "Звонок"
    void ToolButton38Click(bool AllTicked = false);               // "Перенести"
    void ToolButton_send_contactClick(bool AllTicked = false);    // "Поручить"
    void ToolButton18Click();           // "Карточка контрагента"
    void ToolButton142Click();          // "Печать": the day plan of the rows the view holds
    QString PlanPrintFilter;            // the list's client filter while the day plan prints
    QLabel* Label_date_interval = nullptr;   // the forgotten tasks' first and last day
    void Button_Add_PhotoClick();       // "Добавить JPG"
    virtual QString ChoosePhotoFile();  // the open dialog (tests answer it)
    void Button_view_fotoClick();       // "Показать JPG"
    void dxDBGrid2DBBandedTableView1Column1PropertiesButtonClick();   // reschedule history
    void dxBarButton155Click();         // "Контактные лица"
    void dxBarButton154Click();         // "Иcтория контактов"
    void ToolButton26Click();           // "Задача" of the counterparty page
    void ToolButton_history_contactClick();   // "История" of the counterparty page
    void dxBarLargeButtonChangeProjectDatesClick();   // "Перенести" of the projects page
    void N127Click();
    void N150Click();
    void N149Click();
    void N142Click();
    void N143Click();
    void N151Click();

    // registry keys of the frame
    static const QString SettingsKey;     // "\SOFTWARE\Quillary CRM\Forms\SETTINGS"
    static const QString ConstantKey;     // "\SOFTWARE\Quillary TessoraBASE\Constant"
    static const QString RamKey;          // "\SOFTWARE\Quillary TessoraRAM"
    static const QString HelpKey;         // "\SOFTWARE\Quillary Tessora\Constant" (machine-wide)

    // --- the documents page, its attached files and the information library
    // (Tfrm_MainWindow_Documents.cpp, _Attachments.cpp, _Library.cpp) ---
    // stores a file as an attachment of the counterparty, the document and the task
    // (0 = none) on a worker thread; returns at once (the attach dialog calls it)
    void AttachFileInBackground(const QString& Path, int CompanyId, int DocId, int TaskId) override;
    QAction* AttachCommand() override { return BarLargeButton_attach; }
    TFileDialog* AttachFileDialog() override { return OpenDialog_ATTACH_FILE; }
    void Button_list_attach_file_tdayClick();
    // the main window's one upload at a time (AttachFilePath, UploadWorker)
    TWindowUpload MainWindowUpload;
    // the program waits for the uploads still running before it ends
    static void WaitForUploads();
    void PageControl_documentsChange();
    void PrintFocusedDocument();          // "Печать": the focused document printed, its card never shown
    void DocumentsCompanyClick();         // "Контрагент" of the active tab's row
    void DocumentsTaskClick();            // "Задача"
    void DocumentsCallClick();            // "Звонок"
    // The commands on the counterparty of a list's current row that the documents,
    // finance and stock pages share: its card (when the user may read it), a new task
    // for it (said first when the list names none) and a new document for it (refused
    // when the list names none).
    void OpenRowCompanyCard(ado::Query* List, ado::DataSource* Source);
    void NewTaskForRowCompany(ado::Query* List, const QString& NoCompanyText);
    void NewDocumentForRowCompany(ado::Query* List, const QString& NoCompanyText);
    void CallRowCompany(ado::Query* List);   // no contact person
    // a page command (Icon: a QStyle::StandardPixmap)
    QAction* NewPageCommand(const char* Name, const QString& Text, int Icon, std::function<void()> Run);
    // a page's row commands put on its bar, in its grid's menu (after Add) and the
    // column chooser in its "Таблица" menu
    void PlaceRowCommands(const char* Bar, const char* TableMenu, QMenu* GridMenu, QAction* Add,
                          const QList<QAction*>& BarCommands, const QList<QAction*>& MenuCommands, QAction* Columns);
    void GridDBBandedTableView_DOCSEditValueChanged(grid::Column* Column, bool& Post);
    void ADOQuery_LIST_DOCUMENTSAfterOpen();
    void CheckFinalDocumentState();
    void BarLargeButton_save_attachClick();
    void BarButton_trash4_1Click();
    void dxBarButtonShowAttachFolderClick();
    void dxBarButtonRestoreAttachClick();
    void GridDBBandedTableView_attach_docDIR_DOCPropertiesButtonClick();
    void GridDBBandedTableView_attach_docDOCPropertiesButtonClick();
    void GridDBBandedTableView_attach_docEditValueChanged(grid::Column* Column, bool& Post);
    void AttachUploadFinished();
    void cxTabSheetLibraryShow();
    void cxDBTreeList1FocusedNodeChanging();
    void AddLibrarySection(bool Child);   // "РАЗДЕЛ" (beside) and "ПОДРАЗДЕЛ" (under)
    void dxBarButtonSaveSectionClick();
    void dxBarButtonDeleteSectionClick();
    void dxBarButtonSaveTextClick();
    void SetLibraryFontSize(const QString& Text);
    void SetLibraryFontName(const QString& Name);
    void dxBarButtonLibraryAttachClick();
    void dxBarButtonLibraryDeleteFileClick();
    void RefreshLibraryFiles();

    ado::Query* ADOQuery_tovar_to_docs = nullptr;   // goods lines of the listed documents
    ado::DataSource* DataSource_tovar_to_docs = nullptr;
    ado::Query* ADOQuery_select_priznak_doc = nullptr;
    ado::Query* ADOQuery_SELECT_PRIZNAK_DOC_FINAL = nullptr;
    grid::Grid* Grid_DOCS_TOVAR = nullptr;
    TFileDialog* OpenDialog_ATTACH_FILE = nullptr;
    TFileDialog* SaveDialog_ATTTACH_FILE = nullptr;
    QAction* BarLargeButton_about_doc = nullptr;
    QAction* BarLargeButton_print_doc = nullptr;
    QAction* dxBarButtonPrintDoc = nullptr;
    QAction* BarLargeButton_save_doc = nullptr;
    QAction* dxBarButtonDocsCompany = nullptr;
    QAction* dxBarButtonDocsTask = nullptr;
    QAction* dxBarButtonDocsCall = nullptr;
    QAction* BarLargeButton_attach = nullptr;
    QAction* dxBarButtonDocsColumns = nullptr;
    QAction* BarLargeButton_save_attach = nullptr;
    QAction* dxBarButtonShowAttachFolder = nullptr;
    QAction* dxBarButtonRestoreAttach = nullptr;
    QAction* BarButton_excel4_1 = nullptr;
    ado::Query* ADOQuery_info_base = nullptr;
    ado::DataSource* DataSource_info_base = nullptr;
    ado::Query* ADOQuery_text_info_base = nullptr;
    ado::DataSource* DataSource_text_info_base = nullptr;
    ado::Query* ADOQuery_SELECT_ATCH_DOC_INFO_BASE = nullptr;
    ado::DataSource* DataSource_SELECT_ATCH_DOC_INFO_BASE = nullptr;
    grid::DBTreeList* cxDBTreeList1 = nullptr;
    grid::Grid* cxGridInfoBaseFiles = nullptr;
    grid::TableView* cxGridInfoBaseFilesDBTableView1 = nullptr;
    QComboBox* cxBarEditItemFontSize = nullptr;
    QFontComboBox* cxBarEditItemFontName = nullptr;
    QAction* dxBarButtonNewSection = nullptr;
    QAction* dxBarButtonNewSubSection = nullptr;
    QAction* dxBarButtonSaveSection = nullptr;
    QAction* dxBarButtonDeleteSection = nullptr;
    QAction* dxBarButtonRefreshSections = nullptr;
    QAction* dxBarButtonSaveText = nullptr;
    QAction* dxBarButtonLibrary = nullptr;        // "Библиотека": the page opened
    QAction* dxBarButtonLibraryAttach = nullptr;
    QAction* dxBarButtonLibraryOpen = nullptr;
    QAction* dxBarButtonLibraryFolder = nullptr;
    QAction* dxBarButtonLibraryRestore = nullptr;
    QAction* dxBarButtonLibraryDeleteFile = nullptr;
    QAction* dxBarButtonLibraryRefreshFiles = nullptr;

protected:
    void customEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildDealsPage();
    QString DealListFilterSql() const;
    void ADOQuery_DealAfterOpen();
    void CountForgottenDeals();
    ado::Query* ADOQuery_count_old_deals = nullptr;
    void BuildDealCommands();
    void FillDealLookupColumns();
public:
    void cxGridDBBandedTableViewDealEditValueChanged(grid::Column* Column, bool& Post);
    void BuildFinanceCommands();
    void BuildStockDocCommands();
    void BuildMailingsPageGrids();
    void BuildMailingsPage();
    void ShowMailingRow();         // the note and the check boxes follow the focused rows
    void GridDBBandedTableViewMONYEditValueChanged(grid::Column* Column, bool& Post);
    void GridDBBandedTableViewStockDocEditValueChanged(grid::Column* Column, bool& Post);
    void FillFinanceLookupColumns();
    static const QString KeyScrollQuestion;
    void SaveTickOrAskKeyChange(ado::DataSet* List, grid::Column* Column, bool& Post, const QString& KeyField,
                                void (Tfrm_MainWindow::*Reload)());
    void FillStockLookupColumns();
public:
    // --- the deals grid's commands ---
    void ToolButtonShowDealCardClick();               // "Подробнее": the focused deal's card
    void dxBarLargeButtonDealOpenCompanyCardClick();  // "Контрагент"
    void dxBarLargeButtonDealPhoneCallClick();        // "Звонок"
    // "Поручить" / "Поручить все отмеченные": the deal (or the ticked deals) handed to
    // another user through the user picker
    void ChangeDealManager(bool AllTicked);
    void dxBarButtonDealChangeStateForSelectedClick();   // "Сменить статус" of the ticked deals
    // "Перенести": the start of the focused deal, or of the ticked ones, in the deal dates window
    void ToolButtonChangeDealDatesClick();
    void dxBarButtonDealDirectoriesTypeClick();          // "Типы сделок"
    void dxBarButtonDealTrashClick();                    // "В корзину"
    // the background of a deal's chance: five bands, limits 24, 39, 64, 79
    static QColor DealChanceColour(int Chance);
    void cxGridDBBandedTableViewDealCustomDrawCell(grid::TableView* Sender, grid::TableView::CellDraw& Cell);
    TBarStaticItem* dxBarStaticDealReadOnly = nullptr;
    QGroupBox* cxGroupBoxDealFilter = nullptr;       // the keyword search's strip
    QLabel* cxLabelDealFilter = nullptr;
    QCheckBox* cxCheckBoxClearDealFilter = nullptr;
    QAction* ToolButtonShowDealCard = nullptr;
    QAction* dxBarLargeButtonDealOpenCompanyCard = nullptr;
    QAction* dxBarLargeButtonDealPhoneCall = nullptr;
    QAction* ToolButtonChangeDealManager = nullptr;
    QAction* dxBarButtonDealChangeManagerForSelected = nullptr;
    QAction* ToolButtonChangeDealDates = nullptr;
    QAction* dxBarButtonDealChangeStateForSelected = nullptr;
    QAction* dxBarButtonDealDirectoriesType = nullptr;
    QAction* dxBarLargeButtonDealFilters = nullptr;
    QAction* dxBarButtonDealSelectAll = nullptr;
    QAction* dxBarButtonDealUnSelectAll = nullptr;
    QAction* dxBarButtonDealUndoMarker = nullptr;
    QAction* dxBarButtonDealTableSelectFields = nullptr;
    QAction* dxBarButtonDealTableAutoSize = nullptr;
    QAction* dxBarButtonDealSerach = nullptr;
    QAction* dxBarButtonDealRefresh = nullptr;
    QMenu* dxBarPopupMenuDeal = nullptr;

    // --- the finance page's commands ---
    void FinanceAddClick();                  // "Добавить": the new-payment card
    void FinanceSaveClick();                 // "СОХРАНИТЬ"
    QAction* BarLargeButton_about_mony = nullptr;
    QAction* BarLargeButton_save_mony = nullptr;
    QAction* dxBarButtonMonyCompany = nullptr;
    QAction* dxBarButtonMonyTask = nullptr;
    QAction* dxBarButtonMonyDocument = nullptr;
    QAction* dxBarButtonMonyCall = nullptr;
    QAction* dxBarButtonMonyColumns = nullptr;

    // --- the stock documents page's commands ---
    void StockDocCardClick();                // "Подробнее"
    void StockDocSaveClick();                // "СОХРАНИТЬ"
    void StockGoodsLineSave();               // Enter in a goods line's editor: that line stored
    void StockGoodsDiscountClick();          // "Тип скидки" / "[%]": the discount list
    QAction* dxBarLargeButtonStockDocCard = nullptr;
    QAction* dxBarLargeButtonStockDocSave = nullptr;
    QAction* dxBarButtonStockDocCompany = nullptr;
    QAction* dxBarButtonStockDocTask = nullptr;
    QAction* dxBarButtonStockDocDocument = nullptr;
    QAction* dxBarButtonStockDocCall = nullptr;
    QAction* dxBarButtonStockDocColumns = nullptr;
    QPushButton* ButtonNotClosedStockDocs = nullptr;   // "НЕЗАКРЫТЫЕ"
private:
    void BuildStockDocsPage();
    void BuildFinancePage();
    QString PaymentListFilterSql() const;
    void ADOQuery_LIST_MONYAfterOpen();
    // the documents and their lines: module 6's list, the read filter and Condition
    void SetStockDocListsSql(const QString& Condition);
    void ADOQueryStockDocAfterOpen();
    void CheckFinalStockDocState();
public:
    // the stock documents whose state is none of the final ones, whatever their date
    virtual void ShowNotClosedStockDocs();
private:
    void BuildDocumentsPage();
    void BuildAttachmentsPage();
    void BuildLibraryPage();
    std::function<bool(int)> Grid_DOCSDBTableView1RecordFilter();
    QString DocumentFilterCondition() const;
    ado::Query* DocumentsTabList() const;
    std::pair<int, QString> FocusedAttachment() const;
    bool CanEditFocusedAttachment();
    void SetAttachCommandsEnabled();
    void StartMainWindowUpload(const TAttachmentUpload& Upload, std::function<void()> Completion);
    void LoadLibraryText();
    void ApplyLibraryFormat(const QTextCharFormat& Format);
    std::pair<int, QString> FocusedLibraryFile() const;
    bool LoadingLibraryText = false;
    void BuildMenuHover();
    void BuildServiceScreen();
    void BuildFilterTiles();
    void BuildChartTabs();
    // the chart tab of a page shown: level tree, views bound, the printer's chart
    void ShowChartTab(int Page);
    // a level tree clicked: the level of the selected node made active
    void LevelTreeClick(int Page);
    // the shared printer's current link and chart view, when the printer is installed
    void SetPrintChartView(const QString& Link, QWidget* View);
    // the sub-page change rule of the counterparties, deals and finance pages
    void SubPageChanged(int Page, QTabWidget* SubPages, QWidget* ListBox, QWidget* ChartBox);
    void HideFilterPanel();
    struct TMenuHoverBinding {
        QPointer<QWidget> Box;
        QPointer<QWidget> SecondBox;
        TMenuHover Family;
    };
    std::vector<TMenuHoverBinding> m_hoverBindings;
    QHash<QObject*, size_t> m_hoverBindingOf;     // a bound control -> its binding
    QObject* m_hoverHook = nullptr;
    QObject* m_filterPanelHook = nullptr;          // the mouse moves that close the tile panel
    QObject* m_chartTabHook = nullptr;             // the chart tabs shown
    QHash<views::ColorBox*, QColor> m_holderFormColours;   // the colour holders as the form paints them
    void BuildShell();
    void BuildForgotten();
    void BuildFlagColumns();
    void BuildSmallCommands();
    void BuildPageCommands();
    void BuildDrillDown();
    // one flag click: the page's list, its view, the hidden value column and the field
    void ToggleFlag(ado::Query* List, grid::TableView* View, const QString& HiddenColumn, const QString& Field,
                    int Record);
    void BuildOlapCommands();       // "OLAP ОТЧЕТЫ", "Экспорт", "Экспорт графика"
    void BuildLeftMenuScroller();   // the left menu scrolls in a low window
    void BuildModuleMenu();
    void BuildPageLists();
    void BuildOpeners();
    void BuildPeriods();
    void BuildPageFamilies();
    void BuildEntryPoints();
    void BuildTelephony();
    void BuildCompanyPage();
    QSet<int> m_favouriteCompanies;          // the lookup list of IsAny
    bool m_companyStampPending = false;
    int m_stampedCompanyId = 0;
    // on the planner with an event selected, the task list stands on that event's task
    void SyncTaskListWithScheduler();
    std::map<TPageId, TPageDescription> m_pages;
    // one list with a period: its editors, its reload, its named periods and its menu
    struct TPeriodList {
        QDateEdit* Start;
        QDateEdit* End;
        void (Tfrm_MainWindow::*Reload)();
        std::array<void (Tfrm_MainWindow::*)(), 5> Presets;   // in NamedPeriod order
        QMenu* Menu;
        QComboBox* Combo;           // null: the menu hangs on a button
        bool PeriodItem;            // the drop-down list starts with "Период"
        bool EnterReloads;          // Enter in its editors posts the date and reloads
    };
    std::array<TPeriodList, 10> PeriodLists() const;
    // the named period of the list written into its editors, then its reload
    void RunNamedPeriod(int List, NamedPeriod Period);
    void RunComboPeriod(int List);
    // an administration command of the ribbon, whatever runs it, asks its right first
    bool AdminRightGranted(bool Right);
    // an opener's window of another subsystem, created, shown and deleted; a failure is
    // said as Failure + the error text in the plain message box (an empty Failure lets
    // the error reach the caller)
    void ShowWindow(const QString& ClassName, bool StoreGlobal, const QString& Failure,
                    const std::function<void(TModalWindow&)>& Prepare = {});
    // reopens an open list on the row of the same key
    void ReopenKeepingRow(ado::DataSet* List, const QString& KeyField);
    void BuildPageGrids();
    void BuildExports();                // the pages' "Экспорт таблицы" commands
    void BuildScheduler();
    void BuildPlanner();                // the scheduler's handlers, its procedure and its bar commands
    void BuildTaskPage();               // the tasks page's queries, events, commands and their places
    // the lookup columns of the task grid from the data module's lookups
    void FillTaskLookupColumns();
    void BuildTaskColumns();            // editors of the task grid's columns, the forgotten days' label
    bool TaskReadyForChange();          // the checks before a reschedule or a hand-over
    void BindPlanner();                 // the procedure's connection and the scheduler's users, once the data module exists
    void BindDataSets();
    void CloseSidePanels();
    QToolBar* AddBar(QWidget* host, const QString& name, const QList<QAction*>& actions, bool large);
    void ApplyColumnSettings(grid::BandedTableView* view);
    void ApplyProjectStepsRule();
    void BuildMessenger();
    void BuildMessengerPage();
    void BuildRibbonOpeners();
    void BuildReportLaunchers();
    // the "Входящие"/"Исходящие" filter of the messenger's list applied
    void ApplyMessengerDirection(bool Incoming);
    void BuildSessionComponents();
    void AbandonSession();
    void SetUserOffline(int userId);   // UPDATE_ONLINE_STATUS with 2; errors reach the caller
    void SetTrayIconIndex(int index);
    void BindSessionComponents();
    void ShowMessageAlert(const QString& Caption, const QStringList& Lines);
    // Recipient and Prefill run once the window exists: an error of theirs is reported
    // like a failure to open the window
    void WriteMessageTo(const std::function<QString()>& Recipient,
                        const std::function<void(QPlainTextEdit*)>& Prefill, int ReplyToMessageId = 0);
    // the memo of a reply: "Вы писали:", the message's text, "Ответ:"
    static void QuoteMessage(QPlainTextEdit* Memo, const QString& Text);
    bool m_shownOnce = false;
    bool m_losingConnection = false;
    // a reload of the message list that the program does by itself (after sending, the
    // poll) marks no message read: only the user's own look at the list does
    bool m_messengerReloadKeepsState = false;
    QString m_lastTimerError;   // the failure of a session timer last said
    bool m_darkScheme = false;
    QPalette m_formPalette;
    std::unique_ptr<ado::Command> m_commandAll;
    std::unique_ptr<ado::Command> m_commandDeleteMessage;
    bool m_messengerIncoming = true;
    bool m_openingMessenger = false;     // dxStart_CommunityClick lists the messages itself
    QHash<QString, QList<QAction*>> m_ribbonOpenerCommands;
};

extern Tfrm_MainWindow* frm_MainWindow;
