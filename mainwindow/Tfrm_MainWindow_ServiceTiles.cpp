// The service screen: the five groups of tiles of the service panel, the bar of
// commands that switches between them, and the windows the tiles open (the users and
// rights, the interface configuration, the imports, the version and the message
// reference lists).
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "WindowHooks.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/TileControl.h"
#include <QAction>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");

} // namespace

void Tfrm_MainWindow::BuildServiceScreen()
{
    using Handler = void (Tfrm_MainWindow::*)();
    // the group switches, on a bar of their own beside the tiles
    const std::pair<QAction*, Handler> switches[] = {
        {ui->BarSubItem_USERS_LIST, &Tfrm_MainWindow::BarSubItem_USERS_LISTClick},
        {ui->menuinterface, &Tfrm_MainWindow::menuinterfaceClick},
        {ui->BarLargeButton_IMP_EXCEL, &Tfrm_MainWindow::BarLargeButton_IMP_EXCELClick},
        {ui->BarButtonAbout, &Tfrm_MainWindow::BarButtonAboutClick},
        {ui->dxBarSubItem12, &Tfrm_MainWindow::dxBarSubItem12Click}};
    auto* bar = new QToolBar(ui->PanelService);
    bar->setObjectName(QStringLiteral("dxBarService"));
    bar->setOrientation(Qt::Vertical);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMinimumWidth(170);
    QStyle* st = style();
    ui->menuinterface->setIcon(st->standardIcon(QStyle::SP_DesktopIcon));
    ui->BarButtonAbout->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
    ui->dxBarSubItem12->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    for (const auto& [action, handler] : switches) {
        bar->addAction(action);
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    static_cast<QHBoxLayout*>(ui->PanelService->layout())->insertWidget(0, bar);

    // the tiles, each running its command
    const std::pair<views::TileItem*, Handler> tiles[] = {
        {ui->TileControlItemUserList, &Tfrm_MainWindow::N31Click},
        {ui->TileControlItemGroupList, &Tfrm_MainWindow::N30Click},
        {ui->TileControlItemUserOtdList, &Tfrm_MainWindow::N34Click},
        {ui->TileControlOfServiceItemModules, &Tfrm_MainWindow::dxBarButtonHideModulesClick},
        {ui->TileControlOfServiceItemMasterForm, &Tfrm_MainWindow::BarLargeButton_MasterFormClick},
        {ui->TileControlOfServiceItemColumns, &Tfrm_MainWindow::dxBarButton90Click},
        {ui->TileControlOfServiceItemSPR, &Tfrm_MainWindow::BarLargeButton_add_sprClick},
        {ui->TileControlOfServiceItem1, &Tfrm_MainWindow::dxBarButton209Click},
        {ui->TileControlOfServiceItem2, &Tfrm_MainWindow::dxBarButton210Click},
        {ui->TileControlOfServiceItem5, &Tfrm_MainWindow::ToolButton_helpClick},
        {ui->TileControlOfServiceItem4, &Tfrm_MainWindow::AboutButtonClick},
        {ui->TileControlOfServiceItem7, &Tfrm_MainWindow::AboutDevelButtonClick},
        {ui->TileControlOfServiceItem6, &Tfrm_MainWindow::N93Click},
        {ui->TileControlOfServiceItem8, &Tfrm_MainWindow::N94Click}};
    for (const auto& [tile, handler] : tiles)
        connect(tile, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(ui->BarLargeButton_MasterForm, &QAction::triggered, this, [this] { BarLargeButton_MasterFormClick(); });
}

// --- the group switches: one group of the service tiles shown, the others hidden ---

void Tfrm_MainWindow::BarSubItem_USERS_LISTClick()
{
    ui->TileControlOfService->showOnlyGroup(ui->TileControlGroupUsers);
}

void Tfrm_MainWindow::menuinterfaceClick()
{
    ui->TileControlOfService->showOnlyGroup(ui->TileControlGroupInterface);
}

void Tfrm_MainWindow::BarLargeButton_IMP_EXCELClick()
{
    ui->TileControlOfService->showOnlyGroup(ui->TileControlOfServiceGroupImport);
}

void Tfrm_MainWindow::BarButtonAboutClick()
{
    ui->TileControlOfService->showOnlyGroup(ui->TileControlOfServiceGroupVersion);
}

void Tfrm_MainWindow::dxBarSubItem12Click()
{
    ui->TileControlOfService->showOnlyGroup(ui->TileControlOfServiceGroupMessage);
}

// --- the windows of the tiles ---

// The form configurator edits the forms every user sees: it asks the right of its
// ribbon command ("Мастер форм") whatever runs it.
void Tfrm_MainWindow::BarLargeButton_MasterFormClick()
{
    if (AdminRightGranted(DataModule1->GeneralRights.UseRunSql))
        ShowWindow(QStringLiteral("Tfrm_FormConfigMaster"), true, OpenFailed);
}

// The imports write rows for everybody: each asks the right of "Импорт данных".
void Tfrm_MainWindow::dxBarButton209Click()
{
    if (!AdminRightGranted(DataModule1->GeneralRights.UseImportFromExcel))
        return;
    try {
        TModalWindow import(QStringLiteral("Tfrm_DataPumpFromExcel"), true);
        import.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Обновить список контрагентов?")))
        return;
    try {
        ADOQuery1->close();
        ADOQuery1->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка загрузки списка контрагентов. ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarButton210Click()
{
    if (AdminRightGranted(DataModule1->GeneralRights.UseImportFromExcel))
        ShowWindow(QStringLiteral("Tfrm_ImportProductList"), true, OpenFailed);
}

// the message reference lists open as the ribbon's lists do (Tfrm_MainWindow_RibbonOpeners.cpp)
void Tfrm_MainWindow::N93Click() { RunRibbonOpener(QStringLiteral("Tfrm_ListTipNotepadMessage")); }

void Tfrm_MainWindow::N94Click() { RunRibbonOpener(QStringLiteral("Tfrm_ListPriznakNotepadMessage")); }
