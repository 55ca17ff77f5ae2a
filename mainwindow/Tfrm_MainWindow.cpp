#include "Tfrm_MainWindow.h"
#include "LocalizeComponentStrings.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "WindowHooks.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/menu/ColorBox.h"
#include "views/menu/MenuBox.h"
#include <QDialog>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

Tfrm_MainWindow* frm_MainWindow = nullptr;

const QString Tfrm_MainWindow::SettingsKey = SettingsRegistryKey;
const QString Tfrm_MainWindow::ConstantKey = QStringLiteral("\\SOFTWARE\\Quillary TessoraBASE\\Constant");
const QString Tfrm_MainWindow::RamKey = QStringLiteral("\\SOFTWARE\\Quillary TessoraRAM");
const QString Tfrm_MainWindow::HelpKey = QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant");

namespace {

// the window's own look: dark left menu, light ribbon, coloured module header
const char* const ShellStyle = R"(
#LeftMenuPanelCaption { background: #242424; }
#LeftMenuPanelIcons QGroupBox, #LeftMenuPanelCaption QGroupBox { border: none; margin: 0; padding: 0; }
#LeftMenuPanelCaption QLabel { color: #f0f0f0; font-size: 13px; }
#LeftMenuPanelCaption QToolButton { color: white; background: #3a6ea5; border: none; font-weight: bold; padding: 0 6px; }
#dxRibbon1 QWidget#dxRibbon1TabMain, #dxRibbon1 QWidget#dxRibbon1TabAnalytics,
#dxRibbon1 QWidget#dxRibbon1TabAdmin { background: #f7f7fb; }
#dxRibbon1 QToolBar { border: none; border-right: 1px solid #d0d0e0; background: transparent; }
#GroupBoxTopMain { background: #ffffff; border-bottom: 1px solid #d8d8e8; }
#GroupBoxTopMain QGroupBox { border: none; margin: 0; padding: 0; }
#GroupBoxNameOfModule QLabel { color: white; font-size: 15px; font-weight: bold; }
#box_menu_add QLabel, #box_menu_filter QLabel { color: white; }
#PageControlSerhMenu QLabel { color: #303050; }
#GroupBoxFogotenCompany QLabel, #GroupBoxFogotenTask QLabel, #GroupBoxFogotenDeals QLabel,
#GroupBoxFogotenProject QLabel { color: white; font-weight: bold; }
#ListOfUsers { background: #f7f7fb; border-right: 1px solid #d0d0e0; }
#dxBarService { background: #2b2b2b; border: none; }
#dxBarService QToolButton { color: #e6e6e6; padding: 6px 10px; text-align: left; }
#dxBarService QToolButton:hover { background: #494949; }
#dxBarService QToolButton:disabled { color: #707070; }
QWidget[pageBar="true"] QToolBar { border: none; background: #f7f7fb; }
QFrame[periodBar="true"] { background: #eef0f8; }
#Panel_filtr { background: #FFF4C2; }
#StatusBar1 QLabel { padding: 0 8px; border-right: 1px solid #c8c8d8; }
#DockSiteMessage { background: white; border: 1px solid #3a6ea5; }
#DockPanelStatusOfTelephoneCaption { background: #3a6ea5; }
#DockPanelStatusOfTelephoneCaption QLabel, #DockPanelStatusOfTelephoneCaption QToolButton { color: white; font-weight: bold; }
)";

// the dark colour scheme, over the shell's own look
const char* const DarkStyle = R"(
#centralwidget, #PanelMain { background: #2b2b2b; }
#dxRibbon1 QWidget#dxRibbon1TabMain, #dxRibbon1 QWidget#dxRibbon1TabAnalytics,
#dxRibbon1 QWidget#dxRibbon1TabAdmin { background: #333333; }
#dxRibbon1 QToolBar { border-right: 1px solid #444444; }
#dxRibbon1 QToolButton, QWidget[pageBar="true"] QToolButton, #StatusBar1 QToolButton { color: #e6e6e6; }
#dxRibbon1 QToolButton:disabled, QWidget[pageBar="true"] QToolButton:disabled { color: #7a7a7a; }
#GroupBoxTopMain QLabel { color: #e6e6e6; }
QWidget[pageBar="true"] QToolBar { background: #333333; }
#GroupBoxTopMain { background: #303030; border-bottom: 1px solid #202020; }
QFrame[periodBar="true"] { background: #383838; }
QFrame[periodBar="true"] QLabel { color: #e6e6e6; }
#StatusBar1, #StatusBar1 QLabel { background: #2b2b2b; color: #e6e6e6; }
#PageControlSerhMenu QLabel, #box_menu_refresh QLabel { color: #e6e6e6; }
#ListOfUsers { background: #333333; border-right: 1px solid #202020; }
#ListOfUsers QLabel { color: #e6e6e6; }
QAbstractItemView { background: #1e1e1e; color: #e6e6e6; alternate-background-color: #262626;
                    selection-background-color: #3a6ea5; selection-color: white; }
QAbstractItemView::indicator { border: 1px solid #a0a0a0; background: #1e1e1e; width: 12px; height: 12px; }
QAbstractItemView::indicator:checked { background: #6fa8dc; }
QHeaderView::section { background: #333333; color: #e6e6e6; border: 1px solid #444444; padding: 2px 4px; }
QTabWidget::pane, QStackedWidget, QScrollArea, QScrollArea > QWidget > QWidget { background: #2b2b2b; }
QLineEdit, QDateEdit, QTimeEdit, QComboBox { background: #1e1e1e; color: #e6e6e6; border: 1px solid #555555; }
)";

// a round badge with a glyph: the pictures of the left menu and of a few commands
QIcon badgeIcon(const QColor& background, const QString& glyph, const QColor& foreground = Qt::white)
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(background == Qt::transparent ? QPen(foreground, 3) : QPen(Qt::NoPen));
    p.setBrush(background);
    p.drawEllipse(QRectF(4, 4, 56, 56));
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(foreground);
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// The scheme for the close (COLOR_SCHEMA) and for the next show (`color` of the
// SETTINGS key, created when missing); a registry failure leaves the scheme applied.
void StoreColorScheme(int colorScheme, int color)
{
    if (DataModule1)
        DataModule1->ColorScheme = colorScheme;
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(SettingsRegistryKey, true)) {
            r.writeInteger(QStringLiteral("color"), color);
            r.closeKey();
        }
    } catch (...) {
    }
}

// Writes one value into a key of the current user that exists already (the key is
// never created); a registry failure is reported with `failure`.
void writeIntoExistingKey(const QString& key, const QString& name, int value, const QString& failure)
{
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(key, false)) {
            r.writeInteger(name, value);
            r.closeKey();
        }
    } catch (...) {
        if (DataModule1)
            DataModule1->ShowInfoMessage(failure);
    }
}

void hideTabs(QTabWidget* pages)
{
    pages->tabBar()->hide();
}

} // namespace

Tfrm_MainWindow::Tfrm_MainWindow(QWidget* Owner) : QMainWindow(Owner), ui(std::make_unique<Ui::Tfrm_MainWindow>())
{
    ui->setupUi(this);

    // 2. the look: a style sheet of our own when the program's folder has one
    const QString skin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tavrin1.skinres"));
    QFile skinFile(skin);
    if (skinFile.exists() && skinFile.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(skinFile.readAll()));
    // otherwise the application's built-in style stays, without a word
    setStyleSheet(QString::fromUtf8(ShellStyle));

    // 3. the Russian texts of Qt and of our widgets
    LocalizeComponentStrings();
    // (the platform's file dialogs and the main thread need no set-up of their own here)

    // 5. the tiles' base colour, also the hover colour of the left menu
    TileBaseColor = ui->TileControlItemCompanysAll->color();
    MenuHoverColor = ui->TileControlItemCompanysAll->color();
    // the captions of the report charts: bold, 13 pixels, black
    ChartCaptionStyle.font.setFamilies({QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans")});
    ChartCaptionStyle.font.setBold(true);
    ChartCaptionStyle.font.setPixelSize(13);
    ChartCaptionStyle.color = Qt::black;

    BuildShell();
    BuildPageGrids();
    BuildExports();
    BuildScheduler();
    BuildSessionComponents();
    BuildMessenger();
    BuildPageLists();
    BuildModuleMenu();
    BuildOpeners();
    BuildMenuHover();
    BuildServiceScreen();
    BuildChartTabs();
    BuildFilterTiles();
    BuildPeriods();
    BuildPageFamilies();
    BuildCompanyPage();
    BuildEntryPoints();
    BuildMessengerPage();
    BuildRibbonOpeners();
    BuildReportLaunchers();
    BuildOlapCommands();
    BuildFlagColumns();
    BuildForgotten();
    BuildSmallCommands();
    BuildPageCommands();
    BuildDealsPage();
    BuildDocumentsPage();
    BuildFinancePage();
    BuildStockDocsPage();
    BuildMailingsPage();
    BuildAttachmentsPage();
    BuildLibraryPage();
    BuildDrillDown();
    BuildTaskPage();
    BuildProjectLists();
    BuildProjectGrid();
    BuildProjectStepsGrid();
    BuildProjectCommands();
    BuildCompanyBulkCommands();
    // the colours of the form, the way back from the dark scheme
    m_formPalette = palette();
    // (a dragged item's picture needs no style of its own: Qt draws drag pictures itself)

    // 6. page controls
    hideTabs(ui->suiPageControl1);
    hideTabs(ui->PageControlSerhMenu);
    for (QTabWidget* pc : {ui->PageControlSubCompanys, ui->PageControlSubDeals, ui->PageControlSubFin,
                           ui->PageControl_progects, ui->PageControl_documents, ui->PageControlReport}) {
        hideTabs(pc);
        pc->setCurrentIndex(0);
    }
    hideTabs(ui->PageControl_contacts);
    ui->PageControl_contacts->setCurrentIndex(1);
    ui->PageControl_contacts->setCurrentIndex(0);
    ui->suiPageControl1->setCurrentIndex(0);
    ui->GroupBoxTopMain->setFixedHeight(46);
    // _PanelMenuFiter drops down right under the 46 pixels of the top bar
    ui->LeftMenuPanelIcons->hide();
    ui->LeftMenuPanelCaption->hide();
    dxDBGrid1->hide();
    // closed from the start too, so that they do not show behind the login window
    CloseSidePanels();

    // 7. every period starts today
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {ui->DateTimePicker3, ui->DateTimePicker4, ui->DateEdit_notpad1, ui->DateEdit_notpad2,
                         ui->DateEdit1_project, ui->DateEdit2_project, ui->DateEdit1_project_steps,
                         ui->DateEdit2_project_steps, ui->DateEdit_SENDING_MAILS1, ui->DateEdit_SENDING_MAILS2,
                         ui->DateEdit_doc1, ui->DateEdit_doc2, ui->DateEdit_attach_file1, ui->DateEdit_attach_file2,
                         ui->DateEdit_mony1, ui->DateEdit_mony2, ui->DateEditStockDoc1, ui->DateEditStockDoc2,
                         ui->cxDateEditDealStartDate, ui->cxDateEditDealFinishDate})
        d->setDate(today);

    // 8. the messenger starts with all messages of the user
    MessengerSql = SqlMessagesAll;
}

Tfrm_MainWindow::~Tfrm_MainWindow()
{
    // The handlers read the window's members, which are gone before its widgets are:
    // the event hooks go first, and nothing a dying widget signals reaches a handler.
    delete m_hoverHook;
    delete m_filterPanelHook;
    delete m_chartTabHook;
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Everything of the frame that the form file cannot say: the bars, the status bar
// panels, the tray icon, the timers and the datasets.
void Tfrm_MainWindow::BuildShell()
{
    QStyle* st = style();
    auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };

    // ribbon
    ui->dxBarLargeButton109->setIcon(badgeIcon(QColor(0x2e, 0x9d, 0x4f), QStringLiteral("→")));
    ui->dxBarButton282->setIcon(icon(QStyle::SP_FileIcon));
    ui->BarSubItem_USERS_LIST->setIcon(icon(QStyle::SP_DirHomeIcon));
    ui->ToolButton_help->setIcon(icon(QStyle::SP_DialogHelpButton));
    ui->UserName1->setIcon(badgeIcon(QColor(0x3a, 0x6e, 0xa5), QStringLiteral("☺")));
    // the unread messages' counter stands beside the list's scope: its envelope tells it
    // from a count of the list's rows
    ui->ButtonInMessage->setIcon(badgeIcon(QColor(0xe0, 0x8a, 0x1e), QStringLiteral("✉")));
    ui->ButtonInMessage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // the tasks planner's working hours and its users
    for (QAction* a : {ui->dxBarButton135, ui->dxBarButton327})
        a->setIcon(badgeIcon(QColor(0xd9, 0x8c, 0x1f), QStringLiteral("◷")));
    ui->dxBarButton185->setIcon(badgeIcon(QColor(0x3a, 0x6e, 0xa5), QStringLiteral("☰")));
    ui->dxBarButtonOLAPSaveToIniFile->setIcon(icon(QStyle::SP_DialogSaveButton));
    for (QAction* a : {ui->BarLargeButtonSQL, ui->BarLargeButtonADD_FIELDS, ui->BarLargeButtonADD_SPRS,
                       ui->BarLargeButton_SIPLIST, ui->BarLargeButton_IMP_EXCEL, ui->BarLargeButton_add_spr})
        a->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    ui->BarLargeButton_IMP_EXCEL->setIcon(icon(QStyle::SP_ArrowDown));
    ui->BarLargeButton_SIPLIST->setIcon(icon(QStyle::SP_MediaVolume));
    // a bar item that drops down a menu of commands
    auto subItem = [this](QAction* item, const char* menuName, const QList<QAction*>& commands) {
        auto* menu = new QMenu(item->text(), this);
        menu->setObjectName(QLatin1String(menuName));
        menu->addActions(commands);
        item->setMenu(menu);
    };
    ui->UserName1->setMenu(ui->PopupMenuUser);
    ui->dxBarButton85->setIcon(badgeIcon(QColor(0x2e, 0x9d, 0x4f), QStringLiteral("+")));
    ui->AboutDevelButton->setIcon(icon(QStyle::SP_MessageBoxInformation));
    ui->dxBarSubItemColorScheme->setIcon(icon(QStyle::SP_DesktopIcon));
    subItem(ui->dxBarSubItemColorScheme, "dxBarSubItemColorSchemeMenu", {ui->BarButtonColorDark, ui->BarButtonColorBlue});
    AddBar(ui->dxRibbon1TabMain, QStringLiteral("dxBarSession"), {ui->dxBarLargeButton109, ui->UserName1}, true);
    AddBar(ui->dxRibbon1TabMain, QStringLiteral("dxBarCreate"), {ui->dxBarButton85}, true);
    AddBar(ui->dxRibbon1TabMain, QStringLiteral("dxBarCommunity"), {ui->dxBarButton282}, true);
    AddBar(ui->dxRibbon1TabMain, QStringLiteral("dxBarHelp"),
           {ui->ToolButton_help, ui->AboutDevelButton, ui->dxBarSubItemColorScheme}, true);
    static_cast<QHBoxLayout*>(ui->dxRibbon1TabMain->layout())->addStretch();
    AddBar(ui->dxRibbon1TabAnalytics, QStringLiteral("dxBarOlap"), {ui->dxBarButtonOLAPSaveToIniFile}, true);
    static_cast<QHBoxLayout*>(ui->dxRibbon1TabAnalytics->layout())->addStretch();
    for (QAction* a : {ui->BarLargeButton_MasterForm, ui->BarLargeButton_LIST_TOVAR, ui->dxBarButtonGoodDirectory})
        a->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    ui->dxBarSubItemConfigurator->setIcon(icon(QStyle::SP_FileDialogListView));
    subItem(ui->dxBarSubItemConfigurator, "dxBarSubItemConfiguratorMenu", {ui->dxBarButtonHideModules, ui->dxBarButton90});
    AddBar(ui->dxRibbon1TabAdmin, QStringLiteral("dxBarAdmin"),
           {ui->BarLargeButtonSQL, ui->BarLargeButton_MasterForm, ui->BarLargeButtonADD_FIELDS, ui->BarLargeButtonADD_SPRS,
            ui->BarLargeButton_SIPLIST, ui->BarLargeButton_add_spr,
            ui->BarLargeButton_LIST_TOVAR, ui->dxBarSubItemConfigurator}, true);
    static_cast<QHBoxLayout*>(ui->dxRibbon1TabAdmin->layout())->addStretch();

    // the command bars of the pages
    const QIcon exportIcon = icon(QStyle::SP_DialogSaveButton);
    const QIcon trashIcon = icon(QStyle::SP_TrashIcon);
    const QIcon addIcon = badgeIcon(QColor(0x2e, 0x9d, 0x4f), QStringLiteral("+"));
    const QIcon listIcon = icon(QStyle::SP_FileDialogListView);
    const QIcon fieldIcon = icon(QStyle::SP_FileDialogNewFolder);
    const QIcon refreshIcon = icon(QStyle::SP_BrowserReload);
    const QIcon filterIcon = icon(QStyle::SP_FileDialogContentsView);
    struct PageBar {
        QWidget* host;
        const char* name;
        QAction* addCmd;
        QAction* exportCmd;
        QAction* trashCmd;
        QAction* trashMarkedCmd;
        QAction* directories;
        QList<QAction*> directoryItems;   // the page's "Справочники" menu (empty: none)
        const char* tableMenu;            // the page's "Таблица" menu: custom fields, auto-size, ...
        QList<QAction*> tableItems;
        QList<QAction*> extra;            // further commands of the page's bar
    };
    const PageBar bars[] = {
        {ui->BarDockCompany, "dxBarCompany", ui->dxBarLargeButton1, ui->BarButton_excel1, ui->BarButton_trash1,
         ui->BarButton_all_send_trash, ui->BarSubItem_spr1, {ui->dxBarButton30, ui->dxBarButton29, ui->dxBarButton31},
         "dxBarSubItemCompanyTable", {ui->dxBarButtonCompanyTableAddFields, ui->dxBarButton251, ui->dxBarButton226},
         {ui->BarSubItemShowCompanys2, ui->dxBarButton106}},
        {ui->BarDockTask, "dxBarTask", ui->dxBarLargeButton29, ui->BarButton_excel2, ui->BarButton_trash2,
         ui->dxBarButton252, ui->BarSubItem_spr2, {ui->dxBarButtonAlgorithm}, "dxBarSubItemTaskTable",
         {ui->dxBarButtonTaskTableAddFields, ui->dxBarButton_auto_size_task_grid, ui->dxBarButtonContactTablePaintRecords},
         {ui->ToolButton46, ui->dxBarButton212, ui->dxBarLargeButton82}},
        {ui->BarDockDeal, "dxBarDeal", ui->ToolButtonAddNewDeal, ui->dxBarButtonDealExportToExcel,
         ui->dxBarButtonDealTrash, ui->dxBarButtonDealDeleteAllSelected, ui->dxBarSubItemDealDirectories, {},
         "dxBarSubItemDealTable", {ui->dxBarButtonDealTableAddFields}, {}},
        {ui->BarDockProject, "dxBarProject", ui->dxBarLargeButton38, ui->BarButton_excel3, ui->BarButton_trash3,
         ui->dxBarButton261, ui->BarSubItem_spr3, {}, "dxBarSubItemProjectTable",
         {ui->dxBarButtonProjectTableAddFields, ui->dxBarButton_auto_size_proc_grid},
         {ui->dxBarButtonRefreshProjects, ui->dxBarLargeButton89}},
        {ui->BarDockDocs, "dxBarDocs", ui->dxBarLargeButton72, ui->BarButton_excel4, ui->BarButton_trash4,
         ui->dxBarButton108, ui->BarSubItem_spr4, {}, "dxBarSubItemDocsTable",
         {ui->dxBarButtonDocumentsTableAddFields, ui->dxBarButton238}, {ui->dxBarButton239, ui->dxBarButton260}},
        {ui->BarDockMoney, "dxBarMoney", ui->BarLargeButton_ADD_FINANS, ui->BarButton_excel5, ui->BarButton_trash5,
         ui->dxBarButton262, ui->BarSubItem_spr5, {ui->dxBarButtonDictionaryNds}, "dxBarSubItemMoneyTable",
         {ui->dxBarButtonFinancesTableAddFields, ui->dxBarButton_auto_size_grid_fin}, {ui->Button_menu_refresh}},
        {ui->BarDockStockDoc, "dxBarStockDoc", ui->dxBarLargeButton90, ui->BarButtonStockDocExport,
         ui->BarButtonStockDocSendToTrash, ui->dxBarButtonStockDocSendAllSelectToTrash, ui->BarSubItem_spr6,
         {ui->dxBarButtonStockDirectory, ui->dxBarButtonGoodTypeDirectory, ui->dxBarButtonGoodDirectory},
         "dxBarSubItemStockDocTable", {ui->dxBarButtonStocDocAddField, ui->dxBarButton288}, {ui->BarLargeButtonMo6}},
    };
    for (const PageBar& b : bars) {
        b.addCmd->setIcon(addIcon);
        b.exportCmd->setIcon(exportIcon);
        b.trashCmd->setIcon(trashIcon);
        b.trashMarkedCmd->setIcon(trashIcon);
        b.directories->setIcon(listIcon);
        b.host->setProperty("pageBar", true);
        if (!b.directoryItems.isEmpty())
            subItem(b.directories, (QLatin1String(b.name) + QLatin1String("Directories")).toLatin1().constData(),
                    b.directoryItems);
        auto* table = new QAction(QStringLiteral("Таблица"), this);
        table->setObjectName(QLatin1String(b.tableMenu));
        table->setIcon(fieldIcon);
        subItem(table, (QLatin1String(b.tableMenu) + QLatin1String("Menu")).toLatin1().constData(), b.tableItems);
        QList<QAction*> actions{b.addCmd};
        if (b.host == ui->BarDockCompany) {
            ui->dxBarLargeButton4->setIcon(icon(QStyle::SP_FileDialogInfoView));
            ui->dxBarButtonMergeCompany->setIcon(icon(QStyle::SP_FileDialogContentsView));
            actions << ui->dxBarLargeButton4 << ui->dxBarButtonMergeCompany;
        }
        for (QAction* a : b.extra) {
            if (a->text().contains(QStringLiteral("Обновить")))
                a->setIcon(refreshIcon);
            else if (a->text().contains(QStringLiteral("Фильтры")))
                a->setIcon(filterIcon);
            else if (a->icon().isNull())
                a->setIcon(listIcon);
        }
        actions << b.extra << b.exportCmd << b.trashCmd << b.trashMarkedCmd << b.directories << table;
        if (b.host == ui->BarDockCompany) {
            // "Ресурс памяти": how the counterparty list is held
            auto* ram = new QMenu(QStringLiteral("Ресурс памяти"), this);
            ram->setObjectName(QStringLiteral("BarPopupMenu_RAM"));
            ram->addAction(ui->BarButton_LOAD_RAM);
            ram->addAction(ui->BarButton_UN_LOAD_RAM);
            // one choice of two, ticked as the list is held
            auto* ramChoice = new QActionGroup(ram);
            ramChoice->setExclusive(true);
            ramChoice->addAction(ui->BarButton_LOAD_RAM);
            ramChoice->addAction(ui->BarButton_UN_LOAD_RAM);
            ui->BarButton_LOAD_RAM->setChecked(true);
            connect(ui->BarButton_LOAD_RAM, &QAction::triggered, this, [this] { BarButton_LOAD_RAMClick(); });
            connect(ui->BarButton_UN_LOAD_RAM, &QAction::triggered, this, [this] { BarButton_UN_LOAD_RAMClick(); });
            QAction* ramItem = ram->menuAction();
            ramItem->setIcon(icon(QStyle::SP_DriveHDIcon));
            actions << ramItem;
        }
        AddBar(b.host, QLatin1String(b.name), actions, true);
        static_cast<QHBoxLayout*>(b.host->layout())->addStretch();
    }
    // the second export of the projects page and the second trash of the documents page
    // act on the steps and the attached files
    ui->BarButton_excel3_1->setIcon(exportIcon);
    ui->BarButton_trash4_1->setIcon(trashIcon);
    AddBar(ui->dxRibbon1TabAnalytics, QStringLiteral("dxBarOlapReports"),
           {ui->dxBarLargeButton97, ui->ExportReportBarSubItem, ui->ExportGraphBarSubItem}, true);
    for (QAction* a : {ui->dxBarLargeButton97, ui->ExportReportBarSubItem, ui->ExportGraphBarSubItem})
        a->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    AddBar(ui->dxRibbon1TabMain, QStringLiteral("dxBarMessenger"), {ui->dxStart_Community, ui->dxBarButton284}, true);
    ui->dxStart_Community->setIcon(badgeIcon(QColor(0xe0, 0x8a, 0x1e), QStringLiteral("✉")));
    ui->dxBarButton284->setIcon(badgeIcon(QColor(0x3a, 0x6e, 0xa5), QStringLiteral("✉")));
    // the stock page's extra bar, shown and hidden by "ЕЩЕ"
    ui->dxBarSubItemStockReports->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    subItem(ui->dxBarSubItemStockReports, "dxBarSubItemStockReportsMenu",
            {ui->dxBarButtonTurnoverBalanceSheet, ui->dxBarButtonStockInventory});
    ui->dxBarDockControlStockDoc->setProperty("pageBar", true);
    AddBar(ui->dxBarDockControlStockDoc, QStringLiteral("dxBarStockDocMore"), {ui->dxBarSubItemStockReports}, true);
    static_cast<QHBoxLayout*>(ui->dxBarDockControlStockDoc->layout())->addStretch();
    for (QFrame* f : findChildren<QFrame*>(QRegularExpression(QStringLiteral("^PanelPeriod"))))
        f->setProperty("periodBar", true);

    // left menu pictures
    const std::pair<QLabel*, const char*> pictures[] = {
        {ui->Button_menu_list, "≡"}, {ui->Button_menu_companys, "К"}, {ui->Button_menu_tasks, "З"},
        {ui->Button_menu_deals, "С"}, {ui->Button_menu_orders, "П"}, {ui->Button_menu_doc, "Д"},
        {ui->Button_menu_finance, "Ф"}, {ui->Button_menu_mails, "Р"}, {ui->Button_menu_analisys, "А"},
        {ui->Button_menu_service, "⚙"}, {ui->Button_menu_user, "☺"}, {ui->Button_menu_message, "✉"},
        {ui->Image42, "☎"}, {ui->Image46, "☁"}};
    for (const auto& [label, glyph] : pictures)
        label->setPixmap(badgeIcon(Qt::transparent, QString::fromUtf8(glyph), QColor(0xe8, 0xe8, 0xe8)).pixmap(28, 28));
    // the pictures of the top bar, the search bars and the forgotten boxes
    const std::tuple<QLabel*, const char*, QColor, int> smallPictures[] = {
        {ui->Image6, "+", Qt::white, 20}, {ui->Image19, "↻", QColor(0x40, 0x40, 0xff), 20},
        {ui->Image15, "▼", Qt::white, 18}, {ui->Image17, "▾", Qt::white, 18},
        {ui->Button_menu_back, "←", QColor(0x40, 0x40, 0xff), 22},
        {ui->Image1, "▶", QColor(0x40, 0x40, 0xff), 22}, {ui->Image20, "▶", QColor(0x40, 0x40, 0xff), 22},
        {ui->Image28, "▶", QColor(0x40, 0x40, 0xff), 22}, {ui->Image29, "▷", QColor(0x40, 0x40, 0xff), 22},
        {ui->Image30, "▶", QColor(0x40, 0x40, 0xff), 22}, {ui->Image31, "▷", QColor(0x40, 0x40, 0xff), 22},
        {ui->Image32, "▶", QColor(0x40, 0x40, 0xff), 22}, {ui->Image34, "▶", QColor(0x40, 0x40, 0xff), 22},
        {ui->Image39, "!", Qt::white, 20}, {ui->Image43, "!", Qt::white, 20}, {ui->Image44, "!", Qt::white, 20},
        {ui->Image45, "!", Qt::white, 20}};
    for (const auto& [label, glyph, colour, size] : smallPictures)
        label->setPixmap(badgeIcon(Qt::transparent, QString::fromUtf8(glyph), colour).pixmap(size, size));
    // the sub-page boxes: a picture by the kind of sub-page they lead to
    for (views::MenuBox* box : findChildren<views::MenuBox*>()) {
        const QString name = box->objectName();
        const char* glyph = name.startsWith(QLatin1String("box_menu_tab")) ? "≣"
                            : name == QLatin1String("box_menu_chartCalendar") ? "▦"
                            : name == QLatin1String("box_menu_chartFile")     ? "▤"
                            : name.startsWith(QLatin1String("box_menu_chart")) ? "▥"
                                                                                : nullptr;
        if (glyph)
            if (auto* picture = box->findChild<QLabel*>(QStringLiteral("Image_") + name.mid(4)))
                picture->setPixmap(badgeIcon(Qt::transparent, QString::fromUtf8(glyph), QColor(0x40, 0x40, 0xff))
                                       .pixmap(20, 20));
    }
    ui->ToolButton1->setIcon(badgeIcon(QColor(0x2e, 0x9d, 0x4f), QStringLiteral("→")));
    // the phone status pictures: on and off
    ui->ImageMessageAboutTelOn->setPixmap(badgeIcon(QColor(0x2e, 0x9d, 0x4f), QStringLiteral("☎")).pixmap(36, 36));
    ui->ImageMessageAboutTelOf->setPixmap(badgeIcon(QColor(0xc0, 0x39, 0x2b), QStringLiteral("☎")).pixmap(36, 36));

    // status bar: six panels, panel 5 holds the user's name
    for (int i = 0; i < int(StatusBar1Panels.size()); ++i) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setMinimumWidth(i == 5 ? 220 : 90);
        ui->StatusBar1->addWidget(panel, i == 5 ? 1 : 0);
        StatusBar1Panels[size_t(i)] = panel;
    }
    StatusBar1Panels[0]->setText(QStringLiteral("Tavrin CRM ") + AppVersion);
    // the status bar's add menu and new message
    auto* add = new QToolButton(ui->StatusBar1);
    add->setObjectName(QStringLiteral("ButtonStatusBasAdd"));
    add->setText(QStringLiteral("Добавить"));
    add->setIcon(addIcon);
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    add->setMenu(ui->PopupMenuStatusBar);
    add->setPopupMode(QToolButton::InstantPopup);
    ui->StatusBar1->addPermanentWidget(add);
    auto* message = new QToolButton(ui->StatusBar1);
    message->setObjectName(QStringLiteral("cxButton5"));
    message->setIcon(badgeIcon(QColor(0xe0, 0x8a, 0x1e), QStringLiteral("✉")));
    message->setToolTip(QStringLiteral("Новое сообщение"));
    message->setAccessibleName(QStringLiteral("Новое сообщение"));
    message->setAutoRaise(true);
    ui->StatusBar1->addPermanentWidget(message);

    ui->DockPanel_Community->setMinimumWidth(240);

    TrayIcon1 = new QSystemTrayIcon(QApplication::windowIcon().isNull() ? icon(QStyle::SP_ComputerIcon)
                                                                       : QApplication::windowIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Tavrin CRM"));

    // the session timers: off in the form, run only during a session
    auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    Timer_new_message_notpad_today = timer("Timer_new_message_notpad_today", 12000);
    Timer_TIME_CONTACT = timer("Timer_TIME_CONTACT", 60000);
    Timer_user_online = timer("Timer_user_online", 3000);
    Timer_upd_all = timer("Timer_upd_all", 20000);

    // datasets: bound to the data module's connection at the first show
    ADOQuery1 = new ado::Query(nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery2 = new ado::Query(nullptr, this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    ADOStoredProc_UPDATE_ONLINE = new ado::StoredProc(nullptr, this);
    ADOStoredProc_UPDATE_ONLINE->setObjectName(QStringLiteral("ADOStoredProc_UPDATE_ONLINE"));
    ADOStoredProc_UPDATE_ONLINE->setProcedureName(QStringLiteral("UPDATE_ONLINE_STATUS"));

    // commands of the frame
    connect(ui->ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ui->dxBarLargeButton109, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(ui->ToolButton_help, &QAction::triggered, this, [this] { ToolButton_helpClick(); });
}

QToolBar* Tfrm_MainWindow::AddBar(QWidget* host, const QString& name, const QList<QAction*>& actions, bool large)
{
    auto* bar = new QToolBar(host);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    bar->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    bar->addActions(actions);
    for (QAction* a : actions)
        if (a->menu())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                b->setPopupMode(QToolButton::InstantPopup);
    host->layout()->addWidget(bar);
    return bar;
}

void Tfrm_MainWindow::BindDataSets()
{
    if (!DataModule1)
        return;
    QList<ado::DataSet*> dataSets{ADOQuery1, ADOQuery2, ADOStoredProc_UPDATE_ONLINE, ADOQuery_connect_count,
                                  ADOQuery_SELECT_OLAP_REPORTS, ADOQuery_new_message_notpad_today,
                                  ADOQuery_COUNT_NEW_MESSAGE, ADOQuery_SELECT_LIST_NOTEPAD, ADOQuery_where_id_user,
                                  ADOQuery_WHERE_TIME, ADOQuery_count_old_contact, ADOQuery_OLAP_test,
                                  ADOQuery_SELECT_PROPERTIES, ADOQuery_select_contct_man, ADOQuery_GetContactMen,
                                  ADOQuery_Phones, ADOQuery_SELECT_LIST_DETAILS_SENDING};
    for (ado::Query* list : PageLists())
        dataSets << list;
    for (ado::DataSet* d : dataSets)
        if (!d->connection())
            d->setConnection(DataModule1->ADOConnection1);
    ADOCommand_all->setConnection(DataModule1->ADOConnection1);
    ADOCommand_delete_notepan_txt->setConnection(DataModule1->ADOConnection1);
    BindPlanner();
}

QString Tfrm_MainWindow::StatusPanelText(int index) const
{
    return StatusBar1Panels.at(size_t(index))->text();
}

void Tfrm_MainWindow::SetStatusPanelText(int index, const QString& text)
{
    StatusBar1Panels.at(size_t(index))->setText(text);
}

void Tfrm_MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        // the login window comes up once the main window is on the screen
        QTimer::singleShot(0, this, &Tfrm_MainWindow::FormShow);
    }
}

void Tfrm_MainWindow::FormShow()
{
    BindDataSets();
    // 1. caption
    setWindowTitle(QStringLiteral("Quillary ") + AppVersion + QStringLiteral(" от ") + AppBuildDate);
    // 2. the login, whatever its outcome
    if (frm_ConectWindow)
        frm_ConectWindow->exec();
    // 3. docks and side panels
    CloseSidePanels();
    // 4. the colour scheme chosen last time; failures change nothing
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.openKey(SettingsKey, true)) {
            if (r.valueExists(QStringLiteral("color")))
                SettingsColor = r.readInteger(QStringLiteral("color"));
            if (SettingsColor == 1)
                BarButtonColorDarkClick();
            r.closeKey();
        }
        ui->dxBarButtonOLAPSaveToIniFile->setVisible(false);
    } catch (...) {
    }
    // 5. cost prices hidden from groups that may not see them
    grid::Column* cost = DBGrid_PROGECTSDBBandedTableView1->columnByName(
        QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Column3"));
    grid::Column* margin = DBGrid_PROGECTSDBBandedTableView1->columnByName(
        QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Column4"));
    const bool hidePrimeCost = DataModule1 && DataModule1->GeneralRights.NotShowPrimeCost;
    for (grid::Column* c : {cost, margin}) {
        if (hidePrimeCost)
            c->setVisible(false);
        c->setCustomizable(!hidePrimeCost);
    }
}

// The messenger dock closed, the page tab marks and the forgotten-records boxes
// folded to nothing.
void Tfrm_MainWindow::CloseSidePanels()
{
    ui->DockPanel_Community->close();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->box_menu_tab1, ui->box_menu_tab2, ui->box_menu_tab3, ui->box_menu_tab4, ui->box_menu_tab5,
             ui->box_menu_tab6, ui->GroupBoxFogotenCompany, ui->GroupBoxFogotenTask, ui->GroupBoxFogotenDeals,
             ui->GroupBoxFogotenProject})
        w->setFixedWidth(0);
}

// The dark colour scheme: a dark palette and the shell's dark look; the data module's
// ColorScheme 3 (stored at close) and `color` 1 in the SETTINGS key (read at show).
void Tfrm_MainWindow::BarButtonColorDarkClick()
{
    QPalette dark = m_formPalette;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Highlight, QColor(0x3a, 0x6e, 0xa5));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
        dark.setColor(group, QPalette::ToolTipBase, window);
        dark.setColor(group, QPalette::ToolTipText, text);
    }
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    setStyleSheet(QString::fromUtf8(ShellStyle) + QString::fromUtf8(DarkStyle));
    setPalette(dark);
    // the search bars' boxes rest and light in darker colours
    ui->Panel8->setColor(QColor(0x3c, 0x3c, 0x4c));
    ui->Panel_color_button_top2->setColor(QColor(0x55, 0x55, 0x99));
    RestoreMenuBoxColours();
    m_darkScheme = true;
    StoreColorScheme(3, 1);
}

// "По умолчанию": the colours of the form; ColorScheme 1 and `color` 0.
void Tfrm_MainWindow::BarButtonColorBlueClick()
{
    setStyleSheet(QString::fromUtf8(ShellStyle));
    setPalette(m_formPalette);
    for (auto it = m_holderFormColours.constBegin(); it != m_holderFormColours.constEnd(); ++it)
        it.key()->setColor(it.value());
    RestoreMenuBoxColours();
    m_darkScheme = false;
    StoreColorScheme(1, 0);
}

void Tfrm_MainWindow::ToolButton1Click()
{
    BindDataSets();
    if (frm_ConectWindow)
        frm_ConectWindow->exec();
}

void Tfrm_MainWindow::SetUserOffline(int userId)
{
    ADOStoredProc_UPDATE_ONLINE->paramByName(QStringLiteral("ID_MANAGER")).setValue(userId);
    ADOStoredProc_UPDATE_ONLINE->paramByName(QStringLiteral("ONLINE")).setValue(2);
    ADOStoredProc_UPDATE_ONLINE->execProc();
}

void Tfrm_MainWindow::ADOConnection1BeforeDisconnect(QObject* /*Sender*/)
{
    BindDataSets();
    try {
        // 1. the user goes offline
        const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
        SetUserOffline(userId);
        // 2. a reconnection keeps the layouts for a later disconnect or the close
        if (frm_ConectWindow && frm_ConectWindow->Reconnecting)
            return;
        // 3.-4. layouts, once per run
        SaveLayoutsOnce(userId);
    } catch (...) {
        // a lost connection ends the handler silently; the close tries again
    }
}

void Tfrm_MainWindow::ADOConnection1AfterDisconnect(QObject* /*Sender*/)
{
    // 1. messenger dock and the user's name
    ui->DockPanel_Community->close();
    SetStatusPanelText(5, QString());
    // 2. page grids and the top bar
    for (QWidget* g : std::initializer_list<QWidget*>{dxDBGrid1, dxDBGrid2, DBGrid_PROGECTS, Grid_DOCS, cxGrid5,
                                                      GridStockDoc, dxDBGridDeal, ui->GroupBoxTopMain})
        g->hide();
    // 3. session timers
    for (QTimer* t : SessionTimers())
        t->stop();
    // 4. nobody is logged in by name any more
    if (frm_ConectWindow)
        frm_ConectWindow->CurrentUserName.clear();
    // 5. commands that need a session
    for (QAction* a : {ui->BarSubItem_USERS_LIST, ui->BarButton_excel1, ui->BarButton_excel2, ui->BarButton_excel3,
                       ui->BarButton_excel4, ui->BarButton_excel5, ui->BarButtonStockDocExport,
                       ui->dxBarButtonDealExportToExcel, ui->BarButton_trash1, ui->BarButton_trash2,
                       ui->BarButton_trash3, ui->BarButton_trash4, ui->BarButton_trash5,
                       ui->BarButtonStockDocSendToTrash, ui->dxBarButtonDealTrash, ui->BarLargeButtonSQL,
                       ui->BarLargeButtonADD_FIELDS, ui->BarLargeButtonADD_SPRS, ui->BarLargeButton_SIPLIST,
                       ui->BarLargeButton_IMP_EXCEL, ui->BarLargeButton_add_spr})
        a->setEnabled(false);
    // 6. left menu
    ui->UserName1->setText(QStringLiteral("Отключен"));
    ui->LeftMenuPanelIcons->hide();
    ui->box_caption_menu_service->hide();
    ui->GroupBoxNameOfModule->hide();
    ui->LeftMenuPanelCaption->show();
    // 7. scratch query
    ADOQuery2->close();
    // 8. a phone that is on goes off without a word, and its window closes
    if (QDialog* phone = WindowGlobal(QStringLiteral("Tfrm_SoftPhone")); phone && phone->property("PhoneOn").toBool()) {
        QMetaObject::invokeMethod(phone, "ChangePhoneState", Qt::DirectConnection, Q_ARG(bool, false),
                                  Q_ARG(bool, false));
        phone->close();
    }
    // 9. tray icon
    TrayIcon1->hide();
}

// The page grids' layouts (only when somebody logged in) and the task row height,
// each unless this run stored it already; what fails is tried again next time.
void Tfrm_MainWindow::SaveLayoutsOnce(int userId)
{
    if (!GridLayoutsSaved && userId != 0) {
        try {
            SaveGridLayouts();
            GridLayoutsSaved = true;
        } catch (...) {
        }
    }
    if (!TaskRowHeightSaved) {
        try {
            SaveTaskRowHeight();
            TaskRowHeightSaved = true;
        } catch (...) {
        }
    }
}

void Tfrm_MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool Tfrm_MainWindow::FormCloseQuery()
{
    return DataModule1 && DataModule1->AskYesNo(QStringLiteral("Закрыть программу?"));
}

void Tfrm_MainWindow::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // an upload under way is finished before the program lets go of anything
    WaitForUploads();
    FormClose();
    event->accept();
}

void Tfrm_MainWindow::FormClose()
{
    BindDataSets();
    // 1. layouts, unless a disconnect of this run stored them already
    SaveLayoutsOnce(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
    // 2. disconnect (the disconnect handlers run)
    if (DataModule1)
        DataModule1->ADOConnection1->close();
    ADOQuery1->close();
    // 3. colour scheme, only into an existing key
    writeIntoExistingKey(ConstantKey, QStringLiteral("COLOR_SCHEMA"), DataModule1 ? DataModule1->ColorScheme : 1,
                         QStringLiteral("ВНИМАНИЕ не удалось сохранить выбранный стиль интерфеса. Ключ настроек "
                                        "[HKEY_CURRENT_USER\\Software\\Quillary TessoraBASE\\COLOR_SCHEMA] "));
    // 4. memory mode of the counterparty list, only into an existing key
    writeIntoExistingKey(RamKey, QStringLiteral("LOAD_RAM"), DataModule1 && DataModule1->LoadRam ? 1 : 0,
                         QStringLiteral("ВНИМАНИЕ не удалось сохранить выбранный параметр [Память]. Ключ настроек "
                                        "[\\SOFTWARE\\Quillary TessoraRAM] "));
    // 5. tray icon
    TrayIcon1->hide();
}

void Tfrm_MainWindow::ToolButton_helpClick()
{
    QString name;
    reg::Registry r(reg::Root::LocalMachine);
    if (!r.openKeyReadOnly(HelpKey)) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Не могу получить доступ к ветке в настройках "
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
    } else {
        name = r.readString(QStringLiteral("help_crm"));
        r.closeKey();
    }
    if (name.isEmpty())
        return;
    // a file of the help or an address, opened by the desktop's default program
    const QUrl url = QUrl::fromUserInput(name, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        DataModule1->ShowInfoMessage(QStringLiteral("Файл справки не найден: ") + url.toLocalFile());
        return;
    }
    if (!QDesktopServices::openUrl(url))
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось открыть справку ") + name
                                     + QStringLiteral(": на компьютере нет программы, которая её показывает."));
}
