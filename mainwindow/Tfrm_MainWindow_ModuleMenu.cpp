// The module menu and the commands of the top bar: switching pages, the hidden-module
// bits, "Добавить" and "Обновить" of whichever page is active, the status bar's add
// menu, the service panel, the column auto-size, filter-builder and task-row painting
// commands of the pages, "Выйти", and the place of the phone status dock.
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include "views/TileControl.h"
#include "views/menu/MenuBox.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <tuple>

namespace {

// the boxes of the menus are buttons of their own; a box of another kind takes the
// colour as its background
void recolourBox(QWidget* box, const QColor& colour)
{
    if (!box)
        return;
    if (auto* menuBox = qobject_cast<views::MenuBox*>(box))
        menuBox->setColor(colour);
    else
        box->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(box->objectName(), colour.name()));
}

void setCaption(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (control)
        control->setProperty("text", text);
}

} // namespace

namespace {

// The left menu's two columns (icons, captions) scroll together when the window is
// lower than the menu; the scroll area is as wide as the columns shown, plus its bar
// while the bar is needed.
class LeftMenuScroller : public QObject {
public:
    LeftMenuScroller(QScrollArea* area, QWidget* columns) : QObject(area), m_area(area), m_columns(columns)
    {
        columns->installEventFilter(this);
        area->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize
            || event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
private:
    void fit()
    {
        const QSize wanted = m_columns->sizeHint();
        const bool bar = wanted.height() > m_area->height();
        const int width = wanted.width() + (bar ? m_area->verticalScrollBar()->sizeHint().width() : 0);
        if (m_area->width() != width)
            m_area->setFixedWidth(width);
    }
    QScrollArea* m_area;
    QWidget* m_columns;
};

} // namespace

void Tfrm_MainWindow::BuildLeftMenuScroller()
{
    auto* central = qobject_cast<QBoxLayout*>(ui->centralwidget->layout());
    if (!central)
        return;
    const int at = central->indexOf(ui->LeftMenuPanelIcons);
    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("LeftMenuColumns"));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    central->removeWidget(ui->LeftMenuPanelIcons);
    central->removeWidget(ui->LeftMenuPanelCaption);
    row->addWidget(ui->LeftMenuPanelIcons);
    row->addWidget(ui->LeftMenuPanelCaption);
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("LeftMenuScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea, #LeftMenuColumns { background: #242424; }"));
    area->setWidget(columns);
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    central->insertWidget(std::max(at, 0), area);
    new LeftMenuScroller(area, columns);
}

void Tfrm_MainWindow::BuildModuleMenu()
{
    BuildLeftMenuScroller();
    using Handler = void (Tfrm_MainWindow::*)();
    auto onClick = [this](QAbstractButton* box, Handler handler) {
        connect(box, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    auto onAction = [this](QAction* action, Handler handler) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // the left menu: each entry's icon box and caption box (their pictures and labels
    // are part of the box)
    const std::tuple<views::MenuBox*, views::MenuBox*, Handler> entries[] = {
        {ui->box_menu_companys, ui->box_caption_menu_companys, &Tfrm_MainWindow::TopMenuCompanyClick},
        {ui->box_menu_tasks, ui->box_caption_menu_tasks, &Tfrm_MainWindow::TopMenuTaskClick},
        {ui->box_menu_deals, ui->box_caption_menu_deals, &Tfrm_MainWindow::TopMenuDealClick},
        {ui->box_menu_orders, ui->box_caption_menu_orders, &Tfrm_MainWindow::TopMenuProcessClick},
        {ui->box_menu_doc, ui->box_caption_menu_doc, &Tfrm_MainWindow::TopMenuDocClick},
        {ui->box_menu_finance, ui->box_caption_menu_finance, &Tfrm_MainWindow::TopMenuFinClick},
        {ui->box_menu_mails, ui->box_caption_menu_mails, &Tfrm_MainWindow::TopMenuMailClick},
        {ui->box_menu_analisys, ui->box_caption_menu_analisys, &Tfrm_MainWindow::TopMenuReportsClick},
        {ui->box_menu_service, ui->box_caption_menu_service, &Tfrm_MainWindow::TopMenuSetingClick}};
    for (const auto& [icon, caption, handler] : entries) {
        onClick(icon, handler);
        onClick(caption, handler);
    }

    // "Добавить" and "Обновить" of the active page
    onClick(ui->box_menu_add, &Tfrm_MainWindow::dxBarLargeButton1Click);
    for (QAction* a : {ui->dxBarLargeButton1, ui->BarButtonAddCompany, ui->dxBarButton85, ui->dxBarButton151})
        onAction(a, &Tfrm_MainWindow::dxBarLargeButton1Click);
    onClick(ui->box_menu_refresh, &Tfrm_MainWindow::box_menu_refreshClick);
    for (QAction* a : {ui->dxBarButton97, ui->dxBarButton212, ui->dxBarButton239, ui->Button_menu_refresh})
        onAction(a, &Tfrm_MainWindow::box_menu_refreshClick);
    // the pages' own add commands
    onAction(ui->dxBarLargeButton29, &Tfrm_MainWindow::ToolButton39Click);
    onAction(ui->ToolButtonAddNewDeal, &Tfrm_MainWindow::ToolButtonAddNewDealClick);
    onAction(ui->dxBarLargeButton38, &Tfrm_MainWindow::ToolButton102Click);
    onAction(ui->dxBarLargeButton72, &Tfrm_MainWindow::dxBarLargeButton72Click);
    onAction(ui->BarLargeButton_ADD_FINANS, &Tfrm_MainWindow::BarLargeButton_ADD_FINANSClick);
    onAction(ui->dxBarLargeButton90, &Tfrm_MainWindow::dxBarLargeButton90Click);
    onAction(ui->ToolButton46, &Tfrm_MainWindow::ToolButton46Click);

    // the status bar's add menu
    const std::pair<QAction*, Handler> statusMenu[] = {
        {ui->N1, &Tfrm_MainWindow::N1Click}, {ui->N2, &Tfrm_MainWindow::N2Click}, {ui->N6, &Tfrm_MainWindow::N6Click},
        {ui->N3, &Tfrm_MainWindow::N3Click}, {ui->N4, &Tfrm_MainWindow::N4Click}, {ui->N5, &Tfrm_MainWindow::N5Click}};
    for (const auto& [action, handler] : statusMenu)
        onAction(action, handler);

    // the report tiles of the analytics page, each running its report's opener
    const std::pair<views::TileItem*, Handler> tiles[] = {
        {ui->dxTileControl1Item2, &Tfrm_MainWindow::cxButton3Click},
        {ui->dxTileControl1Item1, &Tfrm_MainWindow::suiURLLabel30Click},
        {ui->dxTileControl1Item4, &Tfrm_MainWindow::Label30Click},
        {ui->dxTileControl1Item7, &Tfrm_MainWindow::suiURLLabel1Click},
        {ui->dxTileControl1Item3, &Tfrm_MainWindow::cxButton1Click},
        {ui->dxTileControl1Item6, &Tfrm_MainWindow::cxButton2Click},
        {ui->dxTileControl1Item5, &Tfrm_MainWindow::URLLabel_reports_processClick},
        {ui->TileControlReportsItemDeal, &Tfrm_MainWindow::TileControlReportsItemDealClick},
        {ui->dxTileControl1Item8, &Tfrm_MainWindow::Label29Click},
        {ui->dxTileControl1Item11, &Tfrm_MainWindow::suiURLLabel12Click},
        {ui->dxTileControl1Item10, &Tfrm_MainWindow::Label32Click},
        {ui->dxTileControl1Item12, &Tfrm_MainWindow::cxLabel19Click},
        {ui->dxTileControl1Item9, &Tfrm_MainWindow::Label35Click},
        {ui->dxTileControl1Item16, &Tfrm_MainWindow::suiURLLabel_TIME_MANAGERClick}};
    for (const auto& [tile, handler] : tiles)
        onClick(tile, handler);

    // column auto-size of the page grids
    using P = TPageId;
    const std::pair<QAction*, QList<TPageId>> autoSize[] = {
        {ui->dxBarButton226, {P::Companies}},
        {ui->dxBarButton_auto_size_task_grid, {P::Tasks}},
        {ui->dxBarButton_auto_size_proc_grid, {P::Projects, P::ProjectSteps}},
        {ui->dxBarButton238, {P::Documents, P::AttachedFiles}},
        {ui->dxBarButton_auto_size_grid_fin, {P::Finance}},
        {ui->dxBarButton288, {P::StockDocuments}}};
    for (const auto& [action, pages] : autoSize)
        connect(action, &QAction::triggered, this, [this, pages = pages] {
            for (TPageId page : pages)
                AutoSizeTable(PageOf(page));
        });

    onAction(ui->dxBarLargeButton82, &Tfrm_MainWindow::dxBarLargeButton82Click);
    onAction(ui->dxBarLargeButton89, &Tfrm_MainWindow::dxBarLargeButton89Click);
    onAction(ui->dxBarButton260, &Tfrm_MainWindow::dxBarLargeButton58Click);
    onAction(ui->dxBarButtonContactTablePaintRecords, &Tfrm_MainWindow::dxBarButtonContactTablePaintRecordsClick);
    onAction(ui->BarLargeButtonMo6, &Tfrm_MainWindow::BarLargeButtonMo6Click);
    onAction(ui->N_Exit, &Tfrm_MainWindow::N_ExitClick);
    onAction(ui->BarButtonColorDark, &Tfrm_MainWindow::BarButtonColorDarkClick);
    onAction(ui->BarButtonColorBlue, &Tfrm_MainWindow::BarButtonColorBlueClick);
}

void Tfrm_MainWindow::ApplyModuleVisibility(QWidget* MenuBox, QWidget* CaptionBox, bool OnlyHide, int ModuleBit,
                                            QWidget* TabSheet)
{
    const bool visible = (ModuleBit & DataModule1->HiddenModulesMask) != ModuleBit;
    for (QWidget* box : {MenuBox, CaptionBox}) {
        if (!box)
            continue;
        if (!OnlyHide)
            box->setVisible(visible);
        else if (!visible)
            box->setVisible(false);
    }
    if (TabSheet && TabSheet->isEnabled() != visible) {
        if (!OnlyHide)
            TabSheet->setEnabled(visible);
        else if (!visible)
            TabSheet->setEnabled(false);
    }
}

void Tfrm_MainWindow::LayoutModuleMenu()
{
    struct Entry {
        QWidget* menu;
        QWidget* caption;
        int bit;
        QWidget* page;
    };
    // in their top-to-bottom order: counterparties, tasks, deals, projects, documents,
    // finance, analytics (the list entry above and the mailings entry stay as they are)
    const Entry entries[] = {
        {ui->box_menu_companys, ui->box_caption_menu_companys, 1, ui->cxTabSheetCompany},
        {ui->box_menu_tasks, ui->box_caption_menu_tasks, 2, ui->cxTabSheetTask},
        {ui->box_menu_deals, ui->box_caption_menu_deals, 512, ui->cxTabSheetDeal},
        {ui->box_menu_orders, ui->box_caption_menu_orders, 4, ui->cxTabSheetProject},
        {ui->box_menu_doc, ui->box_caption_menu_doc, 8, ui->cxTabSheetDocs},
        {ui->box_menu_finance, ui->box_caption_menu_finance, 16, ui->cxTabSheetMoney},
        {ui->box_menu_analisys, ui->box_caption_menu_analisys, 128, ui->cxTabSheetAnalytics}};
    for (const Entry& e : entries) {
        e.menu->setVisible(true);
        e.caption->setVisible(true);
    }
    for (const Entry& e : entries)
        ApplyModuleVisibility(e.menu, e.caption, false, e.bit, e.page);
}

// The module commands set the active page; they test no hidden-module bit, so a
// command run from elsewhere (the task card's deal button) still reaches a disabled page.
void Tfrm_MainWindow::TopMenuCompanyClick() { ui->suiPageControl1->setCurrentIndex(0); }
void Tfrm_MainWindow::TopMenuTaskClick() { ui->suiPageControl1->setCurrentIndex(1); }
void Tfrm_MainWindow::TopMenuDealClick() { ui->suiPageControl1->setCurrentIndex(2); }
void Tfrm_MainWindow::TopMenuProcessClick() { ui->suiPageControl1->setCurrentIndex(3); }
void Tfrm_MainWindow::TopMenuDocClick() { ui->suiPageControl1->setCurrentIndex(4); }
void Tfrm_MainWindow::TopMenuFinClick() { ui->suiPageControl1->setCurrentIndex(5); }
void Tfrm_MainWindow::TopMenuMailClick() { ui->suiPageControl1->setCurrentIndex(7); }
void Tfrm_MainWindow::TopMenuReportsClick() { ui->suiPageControl1->setCurrentIndex(8); }

void Tfrm_MainWindow::TopMenuSetingClick()
{
    ui->LeftMenuPanelCaption->hide();
    if (ui->PanelService->height() != 206)
        ui->PanelService->setFixedHeight(206);
    ui->PanelService->setVisible(ui->PanelService->isHidden());
}

void Tfrm_MainWindow::BarLargeButtonMo6Click()
{
    ui->dxBarDockControlStockDoc->setVisible(ui->dxBarDockControlStockDoc->isHidden());
}

void Tfrm_MainWindow::HighlightMenuBox(QWidget* Box1, QWidget* Box2, const QColor& Colour, QWidget* CaptionControl,
                                       QString Text)
{
    recolourBox(Box1, Colour);
    recolourBox(Box2, Colour);
    if (CaptionControl && !Text.isEmpty())
        setCaption(CaptionControl, Text);
}

void Tfrm_MainWindow::RestoreSelectionMode()
{
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (r.keyExists(SettingsKey) && r.openKey(SettingsKey, false)) {
            if (r.valueExists(ContactSelectTypeByStateValue))
                PaintWholeTaskRow = r.readBool(ContactSelectTypeByStateValue);
            r.closeKey();
        }
    } catch (...) {
    }
    ui->dxBarButtonContactTablePaintRecords->setChecked(PaintWholeTaskRow);
}

void Tfrm_MainWindow::SaveSelectionMode()
{
    try {
        reg::Registry r(reg::Root::CurrentUser);
        if (!r.openKey(SettingsKey, true))
            throw reg::RegistryError(SettingsKey);
        r.writeBool(ContactSelectTypeByStateValue, PaintWholeTaskRow);
        r.closeKey();
    } catch (...) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ не удалось сохранить выбранный способ выделения. Ключ настроек "
            "[\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS\\CONTACT_SELECT_TYPE_BY_STATE] "));
    }
}

void Tfrm_MainWindow::dxBarButtonContactTablePaintRecordsClick()
{
    PaintWholeTaskRow = !PaintWholeTaskRow;
    ui->dxBarButtonContactTablePaintRecords->setChecked(PaintWholeTaskRow);
    dxDBGrid2DBBandedTableView1->tableWidget()->viewport()->update();
    SaveSelectionMode();
}

// --- the active page's add and reload ---

void Tfrm_MainWindow::dxBarLargeButton1Click()
{
    switch (ui->suiPageControl1->currentIndex()) {
    case 0:
        if (!DataModule1->ModuleRights.value(1).BlockAddButton)
            DataModule1->RunNewCounterpartyDialog(false, false, QString());
        break;
    case 1: ToolButton39Click(); break;
    case 2: ToolButtonAddNewDealClick(); break;
    case 3: ToolButton102Click(); break;
    case 4:
        if (ui->PageControl_documents->currentIndex() == 1)
            BarLargeButton_attachClick();
        else
            dxBarLargeButton72Click();
        break;
    case 5: BarLargeButton_ADD_FINANSClick(); break;
    case 7: ToolButton45Click(); break;
    default:
        // the stock page has its own add command; analytics and the library add nothing
        break;
    }
}

void Tfrm_MainWindow::box_menu_refreshClick()
{
    switch (ui->suiPageControl1->currentIndex()) {
    case 0:
        if (ADOQuery1->active())
            RefreshKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"));
        break;
    case 1:
        if (ui->PageControl_contacts->currentIndex() == 0) {
            ReopenKeepingRow(ADOQuery_plan, QStringLiteral("ID_CONTACT"));
        } else if (ADOQuery_plan->active() || !ADOQuery_plan->SQL().text().isEmpty()) {
            // the planner and the chart take the whole list again, no row to return to
            ADOQuery_plan->close();
            ADOQuery_plan->open();
            ui->cxScheduler1->update();
        }
        break;
    case 2: cxButtonRefreshDealClick(); break;
    case 3:
        if (ui->PageControl_progects->currentIndex() == 1)
            dxBarButtonRefreshProjectStepsClick();
        else
            dxBarButtonRefreshProjectsClick();
        break;
    case 4:
        if (ui->PageControl_documents->currentIndex() == 1)
            dxBarButton240Click();
        else
            dxBarButton232Click();
        break;
    case 5: dxBarButton250Click(); break;
    case 7: dxBarButton267Click(); break;
    default:
        // the stock page has its own reload; analytics and the library have no list here
        break;
    }
}

// --- the status bar's add menu ---

void Tfrm_MainWindow::N1Click() { dxBarLargeButton1Click(); }
void Tfrm_MainWindow::N6Click() { ToolButton102Click(); }

void Tfrm_MainWindow::N3Click()
{
    // a new document is added to the documents list of the period in the editors
    if (!ADOQuery_LIST_DOCUMENTS->active())
        Button_list_docsClick();
    dxBarLargeButton72Click();
}

void Tfrm_MainWindow::N4Click() { BarLargeButton_ADD_FINANSClick(); }
void Tfrm_MainWindow::N5Click()
{
    // a new stock document, like a document, goes into the stock list of the period in the editors:
    // the stock page has no entry of its own in the left menu, so the list is often not open yet
    if (!ADOQueryStockDoc->active())
        ButtonShowStockDocsClick();
    dxBarLargeButton90Click();
}

// --- filter-builder commands ---

void Tfrm_MainWindow::dxBarLargeButton82Click() { RunViewFilterCommand(dxDBGrid2DBBandedTableView1); }

void Tfrm_MainWindow::dxBarLargeButton89Click()
{
    RunViewFilterCommand(ui->PageControl_progects->currentIndex() == 0
                             ? static_cast<grid::TableView*>(DBGrid_PROGECTSDBBandedTableView1)
                             : cxGridDBBandedTableView1);
}

void Tfrm_MainWindow::dxBarLargeButton58Click()
{
    RunViewFilterCommand(ui->PageControl_documents->currentIndex() == 0
                             ? static_cast<grid::TableView*>(GridDBBandedTableView_DOCS)
                             : GridDBBandedTableView_attach_doc);
}

// --- "Выйти" and the phone status dock ---

void Tfrm_MainWindow::N_ExitClick()
{
    // the disconnect handlers run
    DataModule1->ADOConnection1->close();
    ui->suiPageControl1->setCurrentIndex(0);
}

void Tfrm_MainWindow::FormResize()
{
    try {
        QWidget* dock = ui->DockSiteMessage;
        const int gridTop = dxDBGrid1->mapTo(dock->parentWidget(), QPoint(0, 0)).y();
        // the counterparty grid may lie on a page not shown: the dock stays inside the
        // window whatever the grid's place, its caption and close button in sight
        const QRect area = dock->parentWidget()->rect();
        const int left = std::clamp(width() - dock->width() - 100, 0, std::max(0, area.width() - dock->width()));
        const int top = std::clamp(gridTop + dxDBGrid1->height() - dock->height(), 0,
                                   std::max(0, area.height() - dock->height()));
        dock->move(left, top);
    } catch (...) {
    }
}

void Tfrm_MainWindow::ShowPhoneStatusMessage(bool PhoneOn, const QString& Text)
{
    // the status closes by itself after the alerts' display time; a new status starts it again
    auto* closing = ui->DockSiteMessage->findChild<QTimer*>(QStringLiteral("DockSiteMessageTimer"));
    if (!closing) {
        closing = new QTimer(ui->DockSiteMessage);
        closing->setObjectName(QStringLiteral("DockSiteMessageTimer"));
        closing->setSingleShot(true);
        connect(closing, &QTimer::timeout, this, [this] { DockPanelStatusOfTelephoneClose(); });
    }
    closing->start(AlertMsg ? AlertMsg->displayTime() : 7000);
    FormResize();
    ui->DockSiteMessage->show();
    ui->DockSiteMessage->raise();
    ui->DockPanelStatusOfTelephone->show();
    ui->MemoMessageBoutTel->clear();
    ui->MemoMessageBoutTel->appendPlainText(Text);
    ui->ImageMessageAboutTelOn->setVisible(PhoneOn);
    ui->ImageMessageAboutTelOf->setVisible(!PhoneOn);
}

// --- what the task card asks of the main window ---

ado::DataSet* Tfrm_MainWindow::DealListDataSet() { return ADOQuery_Deal; }

bool Tfrm_MainWindow::ShowDealsPage()
{
    if (ui->box_menu_deals->isHidden())
        return false;
    TopMenuDealClick();
    return true;
}

QPixmap Tfrm_MainWindow::HotMarkPicture(int Index) { return cxImageListHot.at(Index == 0 ? 0 : 1); }
