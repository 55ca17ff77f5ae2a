// The filter tiles of the list pages: the tile panel under the module header, the
// page filters and the counterparty scopes the tiles choose, the header's caption of
// the filter in force, the "Создать фильтр" tiles, the mouse moves that close the
// panel without a choice, and the change rule of the counterparty search text.
#include "ErrorText.h"
#include "EventHook.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include "views/TileControl.h"
#include "views/menu/MenuBox.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

// Wires the filter tiles of the list pages and runs what they choose. BarSubItemShowCompanys2Click
// shows the tile group of the current page and toggles the panel. A page filter tile calls its
// Apply method, which stores the value through SetListFilter and then runs that page's list again.
// A counterparty scope tile goes through ApplyCompanyDataScope, which reopens ADOQuery1 on the row
// the user stood on. Tile handlers close the panel by toggling it, while mouse moves use
// HideFilterPanel, which can only close it. The grid views must exist before the wiring runs.
void Tfrm_MainWindow::BuildFilterTiles()
{
    // the panel opens from the bar button and from the header's filter box (its
    // label and pictures are part of the box)
    connect(ui->BarSubItemShowCompanys2, &QAction::triggered, this, [this] { BarSubItemShowCompanys2Click(); });
    connect(ui->box_menu_filter, &QAbstractButton::clicked, this, [this] { BarSubItemShowCompanys2Click(); });

    // the page filter tiles
    using Apply = void (Tfrm_MainWindow::*)(int);
    // The number is the value handed to the Apply method and kept as the page's filter; the "All"
    // tiles pass 0. A new tile needs only a row here, provided its page's method knows the value.
    const std::tuple<views::TileItem*, Apply, int> filters[] = {
        {ui->TileControlFilterMenuItem1, &Tfrm_MainWindow::ApplyTaskListFilter, 1},
        {ui->TileControlFilterMenuItem2, &Tfrm_MainWindow::ApplyTaskListFilter, 2},
        {ui->TileControlFilterMenuItem26, &Tfrm_MainWindow::ApplyTaskListFilter, 3},
        {ui->TileControlFilterMenuItemTaskAll, &Tfrm_MainWindow::ApplyTaskListFilter, 0},
        {ui->TileControlFilterMenuItem6, &Tfrm_MainWindow::ApplyDealListFilter, 1},
        {ui->TileControlFilterMenuItem7, &Tfrm_MainWindow::ApplyDealListFilter, 2},
        {ui->TileControlFilterMenuItem8, &Tfrm_MainWindow::ApplyDealListFilter, 3},
        {ui->TileControlFilterMenuItem27, &Tfrm_MainWindow::ApplyDealListFilter, 4},
        {ui->TileControlFilterMenuItemDealAll, &Tfrm_MainWindow::ApplyDealListFilter, 0},
        {ui->TileControlFilterMenuItem10, &Tfrm_MainWindow::ApplyProjectListFilter, 1},
        {ui->TileControlFilterMenuItem11, &Tfrm_MainWindow::ApplyProjectListFilter, 2},
        {ui->TileControlFilterMenuItem12, &Tfrm_MainWindow::ApplyProjectListFilter, 3},
        {ui->TileControlFilterMenuItemOrderAll, &Tfrm_MainWindow::ApplyProjectListFilter, 0},
        {ui->TileControlFilterMenuItem16, &Tfrm_MainWindow::ApplyDocumentListFilter, 1},
        {ui->TileControlFilterMenuItem17, &Tfrm_MainWindow::ApplyDocumentListFilter, 2},
        {ui->TileControlFilterMenuItem18, &Tfrm_MainWindow::ApplyDocumentListFilter, 3},
        {ui->TileControlFilterMenuItemDocsAll, &Tfrm_MainWindow::ApplyDocumentListFilter, 0},
        {ui->TileControlFilterMenuItem20, &Tfrm_MainWindow::ApplyPaymentListFilter, 1},
        {ui->TileControlFilterMenuItem21, &Tfrm_MainWindow::ApplyPaymentListFilter, 2},
        {ui->TileControlFilterMenuItem22, &Tfrm_MainWindow::ApplyPaymentListFilter, 3},
        {ui->TileControlFilterMenuItemFinanceAll, &Tfrm_MainWindow::ApplyPaymentListFilter, 0}};
    // The init captures copy the method pointer and the value: a structured binding cannot be
    // captured by its plain name in C++17, and the table is gone when a tile is clicked.
    for (const auto& [tile, apply, value] : filters)
        connect(tile, &QAbstractButton::clicked, this, [this, apply = apply, value = value] { (this->*apply)(value); });

    // the counterparty scopes, and "Создать фильтр" of each page (the panel stays open)
    using Handler = void (Tfrm_MainWindow::*)();
    const std::pair<QAbstractButton*, Handler> commands[] = {
        {ui->TileControlItemCompanysToDay, &Tfrm_MainWindow::TileControlItemCompanysToDayClick},
        {ui->TileControlItemCompanysFavorit, &Tfrm_MainWindow::TileControlItemCompanysFavoritClick},
        {ui->TileControlItemCompanyOnlyMy, &Tfrm_MainWindow::TileControlItemCompanyOnlyMyClick},
        {ui->TileControlItemCompanysAll, &Tfrm_MainWindow::TileControlItemCompanysAllClick},
        {ui->TileControlItemCompanysChart, &Tfrm_MainWindow::dxBarButton106Click},
        {ui->TileControlFilterMenuItem4, &Tfrm_MainWindow::dxBarLargeButton82Click}};
    for (const auto& [control, handler] : commands)
        connect(control, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(ui->dxBarButton106, &QAction::triggered, this, [this] { dxBarButton106Click(); });
    connect(ui->TileControlItemDealChart, &QAbstractButton::clicked, this,
            [this] { RunViewFilterCommand(cxGridDBBandedTableViewDeal); });
    connect(ui->TileControlItemProcessChart, &QAbstractButton::clicked, this,
            [this] { RunViewFilterCommand(DBGrid_PROGECTSDBBandedTableView1); });
    // The documents page has two lists, so the view is picked at the click, from the tab open at
    // that moment, and not when the tile is connected.
    connect(ui->TileControlFilterMenuItemCharDoc, &QAbstractButton::clicked, this, [this] {
        RunViewFilterCommand(ui->PageControl_documents->currentIndex() == 0
                                 ? static_cast<grid::TableView*>(GridDBBandedTableView_DOCS)
                                 : GridDBBandedTableView_attach_doc);
    });
    connect(ui->TileControlItemFinChart, &QAbstractButton::clicked, this,
            [this] { RunViewFilterCommand(GridDBBandedTableViewMONY); });

    // Moving the mouse over a page list, the first charts of the counterparties and
    // tasks, the tasks' level tree, the icon column or the scheduler closes the panel
    // without a choice; leaving the tiles does not.
    auto* hook = new TEventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseMove)
            HideFilterPanel();
    });
    m_filterPanelHook = hook;
    for (grid::TableView* view : std::initializer_list<grid::TableView*>{
             dxDBGrid1DBBandedTableView1, dxDBGrid2DBBandedTableView1, cxGridDBBandedTableViewDeal,
             DBGrid_PROGECTSDBBandedTableView1, GridDBBandedTableView_DOCS, GridDBBandedTableView_attach_doc,
             GridDBBandedTableViewMONY, cxGridDBBandedTableView1, Grid_LIST_SENDING_EMAILSDBTableView1}) {
        // Without tracking, Qt sends mouse moves only while a button is held. The viewport is
        // watched because it, and not the table widget around it, receives the mouse events over
        // the cells.
        view->tableWidget()->viewport()->setMouseTracking(true);
        hook->Watch(view->tableWidget()->viewport());
    }
    ui->tv_levels_task->viewport()->setMouseTracking(true);
    hook->Watch(ui->tv_levels_task->viewport());
    ui->LeftMenuPanelIcons->setMouseTracking(true);
    hook->Watch(ui->LeftMenuPanelIcons);
    // The scheduler reports moves through its own signal, so it needs no event hook.
    connect(ui->cxScheduler1, &views::SchedulerView::mouseMoved, this, [this] { HideFilterPanel(); });

    connect(ui->suiEdit1, &QLineEdit::textChanged, this, [this] { suiEdit1PropertiesChange(); });
    // Enter in the editor searches
    connect(ui->suiEdit1, &QLineEdit::returnPressed, this, [this] { suiEdit1PropertiesButtonClick(1); });
    // the editor's own buttons "Отменить поиск" (0) and "Искать" (1) are kept hidden
    const struct { const char* name; const char* caption; QStyle::StandardPixmap icon; } buttons[] = {
        {"suiEdit1CancelButton", "Отменить поиск", QStyle::SP_DialogResetButton},
        {"suiEdit1SearchButton", "Искать", QStyle::SP_FileDialogContentsView}};
    // The index decides the action: 0 clears the text and 1 searches. Clearing does not end the
    // search directly; it raises textChanged, and suiEdit1PropertiesChange then runs button 0 if
    // the filter box is checked.
    for (int i = 0; i < 2; ++i) {
        QAction* button = ui->suiEdit1->addAction(style()->standardIcon(buttons[i].icon), QLineEdit::TrailingPosition);
        button->setObjectName(QLatin1String(buttons[i].name));
        button->setText(QString::fromUtf8(buttons[i].caption));
        button->setVisible(false);
        connect(button, &QAction::triggered, this, [this, i] {
            if (i == 0)
                ui->suiEdit1->clear();   // an emptied editor ends the search
            else
                suiEdit1PropertiesButtonClick(1);
        });
    }
}

// Runs on every watched mouse move, so an already hidden panel is left alone. It never opens the
// panel, unlike the toggles in the tile handlers.
void Tfrm_MainWindow::HideFilterPanel()
{
    if (!ui->_PanelMenuFiter->isHidden())
        ui->_PanelMenuFiter->hide();
}

// Prepares the panel for the current page and then toggles it, so a second click closes it again.
// Pages above 5 have no group in the table; for them the groups and the width stay as they were
// last set.
void Tfrm_MainWindow::BarSubItemShowCompanys2Click()
{
    ui->TileControlGroupFogoten1->hide();
    ui->TileControlGroupFogoten2->hide();
    const int page = ui->suiPageControl1->currentIndex();
    if (page >= 0 && page <= 5) {
        // The order must follow the page indexes of suiPageControl1, because the loop shows the
        // group whose position equals the page.
        views::TileGroup* const groups[] = {ui->TileControlGroupCompanys, ui->TileControlGroupTask,
                                            ui->TileControlGroupDeal,     ui->TileControlGroupProcess,
                                            ui->TileControlGroupDocs,     ui->TileControlGroupFin};
        for (int i = 0; i < 6; ++i)
            groups[i]->setVisible(i == page);
        // Page 2 gets 800 pixels, page 4 gets 900 and the other pages up to 5 get 700.
        ui->_PanelMenuFiter->setFixedWidth(page == 2 ? 800 : page == 4 ? 900 : 700);
    }
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
}

// FilterField is the caller's own member, passed by reference, so one routine serves every page.
// Callers run their list only after this returns, when the new value is already stored. A call
// made while the panel is hidden would open it.
void Tfrm_MainWindow::SetListFilter(int& FilterField, int Value)
{
    // the panel is open when a tile is clicked, so this closes it
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
    // Stored before the caption is refreshed, so that UpdateFilterCaption runs with the new choice
    // in place.
    FilterField = Value;
    UpdateFilterCaption();
}

// Each page's list runs again, even for the filter already in force.
void Tfrm_MainWindow::ApplyTaskListFilter(int Value)
{
    SetListFilter(TaskListFilter, Value);
    BuildTaskFilter();
}

void Tfrm_MainWindow::ApplyDealListFilter(int Value)
{
    SetListFilter(DealListFilter, Value);
    cxButtonShowDealFromPeriodClick();
}

void Tfrm_MainWindow::ApplyProjectListFilter(int Value)
{
    // The same tiles serve two tabs with separate filters. With tab 1 open, the tile of value 2
    // sets ProjectStepListFilter to 2 and reloads the steps, and ProjectListFilter keeps its
    // value; on another tab it is the other way round.
    if (ui->PageControl_progects->currentIndex() == 1) {
        SetListFilter(ProjectStepListFilter, Value);
        cxButtonShowProjectStepsFromPeriodClick();
    } else {
        SetListFilter(ProjectListFilter, Value);
        cxButtonShowProjectFromPeriodClick();
    }
}

void Tfrm_MainWindow::ApplyDocumentListFilter(int Value)
{
    SetListFilter(DocumentListFilter, Value);
    Button_list_docsClick();
}

void Tfrm_MainWindow::ApplyPaymentListFilter(int Value)
{
    SetListFilter(PaymentListFilter, Value);
    Button_list_monyClick();
}

// --- the counterparty scopes ---

void Tfrm_MainWindow::ApplyCompanyDataScope(int Scope, const QString& Caption)
{
    // Choosing the scope already in force does nothing: no reload and no new caption. The page
    // filters above differ, since they run their list every time.
    if (CompanyDataScope == Scope)
        return;
    // the row the user stands on, found again in the list of the new scope
    const int key = CurrentCompanyId();
    // The key has to be taken before this point, because the reload and reopening below replace
    // the rows it is read from.
    SaveCompanyDataScope(Scope);
    ReloadCompanyList(ADOQuery1, Scope);
    OpenCompanyListOn(key);
    ui->LabelNameOfFilter->setText(Caption);
}

// Gives 0 for a closed or empty list, so the field is read only when there is a current row.
// OpenCompanyListOn receives that 0 as its key.
int Tfrm_MainWindow::CurrentCompanyId()
{
    return ADOQuery1->active() && !ADOQuery1->isEmpty() ? ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                                                        : 0;
}

// Opens ADOQuery1 between BeginKeepPosition and EndKeepPosition. Both ways out call
// EndKeepPosition with the same view, query and key field, so the pair stays balanced; an early
// return added here must do so too. The result is false when the query failed and the user has
// been told.
bool Tfrm_MainWindow::OpenCompanyListOn(int Key)
{
    BeginKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"));
    try {
        ADOQuery1->open();
    } catch (const std::exception& e) {
        // There is no row to return to after a failed open, so the key is 0. The pair is closed
        // before the message is shown.
        EndKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"), 0);
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка загрузки списка контрагентов. ") + ExceptionText(e));
        return false;
    }
    EndKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"), Key);
    return true;
}

// This command and the two after it only pair a scope number with its caption, 1 to 3. They leave
// the panel alone; the tile handlers below add the toggle.
void Tfrm_MainWindow::cxButtonFilterCompanyAddedTodayClick()
{
    ApplyCompanyDataScope(1, QStringLiteral("Добавленные сегодня"));
}

void Tfrm_MainWindow::cxButtonFilterCompanyFavoritesClick()
{
    ApplyCompanyDataScope(2, QStringLiteral("Избранные компании"));
}

void Tfrm_MainWindow::cxButtonFilterCompanyAllClick()
{
    ApplyCompanyDataScope(3, QStringLiteral("Все доступные"));
}

// The scope is applied first and the panel toggled afterwards, the reverse of the other three
// scope tiles, so the panel is still up while the list reloads.
void Tfrm_MainWindow::TileControlItemCompanysToDayClick()
{
    cxButtonFilterCompanyAddedTodayClick();
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
}

void Tfrm_MainWindow::TileControlItemCompanysFavoritClick()
{
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
    cxButtonFilterCompanyFavoritesClick();
}

// Scope 4 has no command of its own above, so the tile passes the number and caption directly.
void Tfrm_MainWindow::TileControlItemCompanyOnlyMyClick()
{
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
    ApplyCompanyDataScope(4, QStringLiteral("Мои компании"));
}

void Tfrm_MainWindow::TileControlItemCompanysAllClick()
{
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
    cxButtonFilterCompanyAllClick();
}

// Shared by the bar button and the counterparties' chart tile. It does not touch the panel.
void Tfrm_MainWindow::dxBarButton106Click() { RunViewFilterCommand(dxDBGrid1DBBandedTableView1); }

// Typing does not start a search here; only an emptied text acts, and only while CheckBox_filtr is
// checked. Deleting "ab" letter by letter does nothing at "a" and runs button 0 at the empty text.
void Tfrm_MainWindow::suiEdit1PropertiesChange()
{
    if (ui->suiEdit1->text().isEmpty() && ui->CheckBox_filtr->isChecked())
        suiEdit1PropertiesButtonClick(0);
}
