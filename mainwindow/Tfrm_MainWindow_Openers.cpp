// Dialog openers of the shell: the windows of other subsystems that the ribbon, the
// grid menus and the status bar open (through their creation hooks, WindowHooks.h),
// the counterparty card, the about windows, the new internal message, and the report
// windows of the analytics tiles laid over the report area.
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_About.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <memory>

namespace {

const QString RefusedReport = QStringLiteral("У Вас недостаточно прав доступа, на открытие этого отчета.");
// The exception's text is appended straight to these prefixes, so the closing blank is what
// separates the two.
const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");       // one blank
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");     // two blanks
const QString OpenFailedProperty = QStringLiteral("Ошибка вызова окна свойства ");

} // namespace

// Connects the ribbon, status bar and counterparty grid commands to their handlers. The main form,
// the counterparty view and its query must exist by now, as their pointers are used without a
// test, and cxButton5 must already be in the status bar, where it is looked up by name.
void Tfrm_MainWindow::BuildOpeners()
{
    auto on = [this](QAction* action, void (Tfrm_MainWindow::*handler)()) {
        // The handler pointer is copied into the inner lambda because the parameter ends with this
        // call.
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // column chooser, SQL scripts, geography lists, custom fields, extra reference lists
    on(ui->dxBarButton251, &Tfrm_MainWindow::ToolButton108Click);
    on(ui->BarLargeButtonSQL, &Tfrm_MainWindow::SQL1Click);
    on(ui->dxBarButton30, &Tfrm_MainWindow::N168Click);
    on(ui->dxBarButton29, &Tfrm_MainWindow::N169Click);
    on(ui->dxBarButton31, &Tfrm_MainWindow::N164Click);
    on(ui->dxBarButton90, &Tfrm_MainWindow::dxBarButton90Click);
    on(ui->BarLargeButtonADD_FIELDS, &Tfrm_MainWindow::dxBarButton90Click);
    on(ui->BarLargeButtonADD_SPRS, &Tfrm_MainWindow::BarLargeButton_add_sprClick);
    on(ui->BarLargeButton_add_spr, &Tfrm_MainWindow::BarLargeButton_add_sprClick);
    on(ui->dxBarButtonRefreshProjects, &Tfrm_MainWindow::dxBarButtonRefreshProjectsClick);
    // reference lists, settings and stock windows of the ribbon and the menus
    on(ui->AboutDevelButton, &Tfrm_MainWindow::AboutDevelButtonClick);
    on(ui->dxBarButtonSendCompany, &Tfrm_MainWindow::dxBarButtonSendCompanyClick);
    // the hand-over log of every counterparty, next to the hand-over in the grid's menu
    auto* sendHistory = new QAction(QStringLiteral("История делегирования"), this);
    sendHistory->setObjectName(QStringLiteral("dxBarButtonHistorySendCompany"));
    on(sendHistory, &Tfrm_MainWindow::dxBarButtonHistorySendCompanyClick);
    {
        // The list is a snapshot taken before the insertions, so both new items are placed against
        // the menu's old order.
        const QList<QAction*> items = ui->dxBarPopupMenu1->actions();
        const qsizetype at = items.indexOf(ui->dxBarButtonSendCompany);
        // The item goes in front of the hand-over's old neighbour. If the hand-over is last or not
        // in the menu, the anchor is null and insertAction appends instead.
        ui->dxBarPopupMenu1->insertAction(at >= 0 ? items.value(at + 1) : nullptr, sendHistory);
        // the curators come after the hand-over
        auto* curators = new QAction(QStringLiteral("Назначить куратора"), this);
        curators->setObjectName(QStringLiteral("dxBarButton130"));
        on(curators, &Tfrm_MainWindow::dxBarButton130Click);
        // The same old neighbour is the anchor again, so this lands behind the history item. With
        // the hand-over at 3, both go in front of the old item 4, and the menu reads hand-over,
        // history, curators, old item 4.
        ui->dxBarPopupMenu1->insertAction(at >= 0 ? items.value(at + 1) : nullptr, curators);
    }
    on(ui->dxBarButtonHideModules, &Tfrm_MainWindow::dxBarButtonHideModulesClick);
    on(ui->dxBarButtonDictionaryNds, &Tfrm_MainWindow::dxBarButtonDictionaryNdsClick);
    on(ui->dxBarButtonAlgorithm, &Tfrm_MainWindow::dxBarButtonAlgorithmClick);
    on(ui->dxBarButtonStockDirectory, &Tfrm_MainWindow::dxBarButtonStockDirectoryClick);
    on(ui->dxBarButtonGoodTypeDirectory, &Tfrm_MainWindow::dxBarButtonGoodTypeDirectoryClick);
    on(ui->dxBarButtonGoodDirectory, &Tfrm_MainWindow::dxBarButtonGoodDirectoryClick);
    on(ui->dxBarButtonTurnoverBalanceSheet, &Tfrm_MainWindow::dxBarButtonTurnoverBalanceSheetClick);
    on(ui->dxBarButtonStockInventory, &Tfrm_MainWindow::dxBarButtonStockInventoryClick);
    on(ui->dxBarButtonDocumentsTableAddFields, &Tfrm_MainWindow::dxBarButtonDocumentsTableAddFieldsClick);
    const std::pair<QAction*, int> addFields[] = {
        {ui->dxBarButtonCompanyTableAddFields, 1}, {ui->dxBarButtonTaskTableAddFields, 2},
        {ui->dxBarButtonDealTableAddFields, 20}, {ui->dxBarButtonProjectTableAddFields, 3},
        {ui->dxBarButtonFinancesTableAddFields, 5}, {ui->dxBarButtonStocDocAddField, 6}};
    // The module number is copied out of the local table. It travels through OpenNewFieldWindow to
    // the window's ModuleId property, so the pairs above decide which module's fields are edited.
    for (const auto& [action, module] : addFields)
        connect(action, &QAction::triggered, this, [this, module = module] { OpenNewFieldWindow(module); });
    // the frame's small commands: new message, counterparty card, change of department
    on(ui->dxBarButton282, &Tfrm_MainWindow::ToolButton2Click);
    connect(ui->cxButton1, &QPushButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ui->StatusBar1->findChild<QToolButton*>(QStringLiteral("cxButton5")), &QToolButton::clicked, this,
            [this] { cxButton5Click(); });
    on(ui->dxBarLargeButton4, &Tfrm_MainWindow::ToolButton5Click);
    on(ui->dxBarButton125, &Tfrm_MainWindow::N33Click);
    connect(dxDBGrid1DBBandedTableView1, &grid::TableView::cellDoubleClicked, this, [this] { ToolButton5Click(); });
    // the counterparty grid's menu
    QWidget* companyTable = dxDBGrid1DBBandedTableView1->tableWidget();
    // Qt emits customContextMenuRequested only under this policy; without it the popup below would
    // never be asked for.
    companyTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(companyTable, &QWidget::customContextMenuRequested, this,
            [this, companyTable](const QPoint& pos) { ui->dxBarPopupMenu1->popup(companyTable->mapToGlobal(pos)); });
    // the country column's "..." chooses a country for the row
    grid::EditorProperties country = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    country.onButtonClick = [this](QObject*, int) { dxDBGrid1COUNTRY_COMPANYPropertiesButtonClick(); };
    // The editor is set once and its button handler stays with the column. The column is found by
    // its name, so a renamed column must be renamed here too.
    dxDBGrid1DBBandedTableView1->columnByName(QStringLiteral("dxDBGrid1COUNTRY_COMPANY"))->setEditor(country);
    // the lookups of the counterparty list follow each opening of the list
    ADOQuery1->AfterOpen = [this](ado::DataSet&) {
        ADOQuery1AfterOpen();
        FillCompanyLookupColumns();
        ApplyCompanyListOptions();
        CountForgottenCompanies();
    };
}

// Hands back the right it was given and tells the user when it is missing, so a caller can use it
// directly as its condition and needs no message of its own.
bool Tfrm_MainWindow::AdminRightGranted(bool Right)
{
    if (!Right)
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав доступа на открытие этого окна."));
    return Right;
}

// Builds the named window, lets Prepare set it up and shows it modally. Failure chooses the error
// handling: with an empty text exceptions go on to the caller, with any other text a
// std::exception is shown as that text followed by its own message.
void Tfrm_MainWindow::ShowWindow(const QString& ClassName, bool StoreGlobal, const QString& Failure,
                                 const std::function<void(TModalWindow&)>& Prepare)
{
    auto show = [&] {
        TModalWindow window(ClassName, StoreGlobal);
        // Prepare runs once the window is built and before it is shown, so the values it sets are
        // there when the user first sees the window. An exception in it means the window is not
        // shown at all.
        if (Prepare)
            Prepare(window);
        window.ShowModal();
    };
    // The empty text is the switch between the two ways of failing, so passing a text to a call
    // that had none also stops its exceptions from reaching the caller.
    if (Failure.isEmpty()) {
        show();
        return;
    }
    try {
        show();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(Failure + ExceptionText(e));
    }
}

// --- the shell's dialog openers ---

void Tfrm_MainWindow::ToolButton108Click() { ChooseVisibleColumns(PageOf(TPageId::Companies)); }

void Tfrm_MainWindow::SQL1Click()
{
    if (AdminRightGranted(DataModule1->GeneralRights.UseRunSql))
        ShowWindow(QStringLiteral("Tfrm_ExScriptSQL"), true, QString());
}

namespace {

// a geography list in the reference-list window, viewed and edited, never chosen from
void showGeographyList(const QString& sql)
{
    // The window belongs to another subsystem and is reached through a hook, a std::function-like
    // value that may be unset.
    const auto& show = NeighbourServices().ShowReferenceListWindow;
    // An unset hook is reported by an exception, and the three callers below do not catch it.
    if (!show)
        throw TWindowError(QStringLiteral("Tfrm_ShowSpr: окно не подключено к программе."));
    show(sql, false, nullptr, nullptr, std::nullopt, nullptr);
}

} // namespace

void Tfrm_MainWindow::N168Click() { showGeographyList(QStringLiteral("SELECT * FROM S_AREA")); }
void Tfrm_MainWindow::N169Click() { showGeographyList(QStringLiteral("SELECT * FROM S_REGION")); }
void Tfrm_MainWindow::N164Click() { showGeographyList(QStringLiteral("SELECT * FROM S_ULIC")); }

void Tfrm_MainWindow::dxBarButton90Click()
{
    // Two ribbon items, dxBarButton90 and BarLargeButtonADD_FIELDS, lead here, so this one test
    // covers both.
    if (AdminRightGranted(DataModule1->GeneralRights.UseRunAdminFields))
        ShowWindow(QStringLiteral("Tfrm_AdminAddFieldModule"), true, QString());
}

void Tfrm_MainWindow::BarLargeButton_add_sprClick()
{
    const TGeneralRights& g = DataModule1->GeneralRights;
    // Either right is enough; the refusal is shown only when both are missing.
    if (!AdminRightGranted(g.UseRunAdminSpr || g.UseCreateSpr))
        return;
    // The mode is set and the choice panel hidden before the window is shown. The panel is found
    // by its component name, which has to match the one in that window.
    ShowWindow(QStringLiteral("Tfrm_AdminAddSpr"), true, QString(), [](TModalWindow& w) {
        w.Set("Mode", 2);
        w.Component<QWidget>(QStringLiteral("CHOICE_PANEL"))->hide();
    });
}

void Tfrm_MainWindow::dxDBGrid1COUNTRY_COMPANYPropertiesButtonClick()
{
    // The chosen country is meant for the current row, so with a closed or empty list there is no
    // target and the window does not open.
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    ShowWindow(QStringLiteral("Tfrm_SelectCountry"), true, QString(), [this](TModalWindow& w) {
        // a dataset field travels as its dataset and its name
        w.Set("TargetField", QStringLiteral("COUNTRY_COMPANY")).SetObject("TargetFieldDataSet", ADOQuery1);
        // Only a browsing dataset is switched to editing. One that is already in edit or insert
        // state is left as it is, with the values entered so far.
        if (ADOQuery1->state() == ado::DataSetState::Browse)
            ADOQuery1->edit();
    });
}

// Runs from the AfterOpen handler set in BuildOpeners, so the lookups are read again each time the
// counterparty list opens, including after a refresh that reopens it.
void Tfrm_MainWindow::ADOQuery1AfterOpen()
{
    TDataModule1* dm = DataModule1;
    for (ado::Query* lookup : {dm->ADOQuery_SELECT_TIP_COMPANY, dm->ADOQuery_SELECT_COMPANY_CATEGORY,
                               dm->ADOQuery_SELECT_LIST_STATUS}) {
        // Closing first makes the open run the query again, so rows added to these lists since the
        // last time are picked up.
        lookup->close();
        lookup->open();
    }
    // the legal forms do not change while the program runs
    if (!dm->ADOQuery_YUR_FIZ->active())
        dm->ADOQuery_YUR_FIZ->open();
    dm->ADOQuery_select_form_sobst->close();
    dm->ADOQuery_select_form_sobst->open();
}

// --- the ribbon's openers ---

void Tfrm_MainWindow::AboutButtonClick()
{
    try {
        // The unique_ptr owns the window and deletes it at the end of the block, also when exec
        // throws. The global pointer only gives access to it meanwhile and must not be used to
        // delete it.
        std::unique_ptr<Tfrm_About> window(frm_About = new Tfrm_About(nullptr));
        window->exec();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

void Tfrm_MainWindow::AboutDevelButtonClick()
{
    // Ownership is as in AboutButtonClick, but there is no catch here, so an exception goes on to
    // the caller.
    std::unique_ptr<Tfrm_AboutDevel> window(frm_AboutDevel = new Tfrm_AboutDevel(nullptr));
    window->exec();
}

void Tfrm_MainWindow::cxButton5Click()
{
    // Differs from ToolButton2Click in one point: no ReplyToMessageId is set, so the new message
    // is not tied to the one selected in the messenger.
    try {
        std::unique_ptr<Tfrm_NewTxtNotePad> window(frm_NewTxtNotePad = new Tfrm_NewTxtNotePad(nullptr));
        window->ChooseRecipients = true;
        window->exec();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarButtonSendCompanyClick()
{
    ShowWindow(QStringLiteral("Tfrm_SendClient"), true, OpenFailed, [](TModalWindow& w) {
        // Both settings are made before the window is shown. The command is named by its component
        // name in that window.
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        w.Set("CallerKind", 3);
    });
}

void Tfrm_MainWindow::dxBarButton130Click()
{
    ShowWindow(QStringLiteral("Tfrm_ListCuratorsCompany"), true, OpenFailed, [this](TModalWindow& w) {
        // With no current counterparty the window still opens and gets 0 as its company, unlike
        // the country chooser, which does not open at all.
        const int company = ADOQuery1->active() && !ADOQuery1->isEmpty()
                                ? ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                                : 0;
        w.Set("CompanyId", company).SetObject("MasterDataSource", DataSource1);
    });
}

void Tfrm_MainWindow::dxBarButtonHistorySendCompanyClick()
{
    ShowWindow(QStringLiteral("Tfrm_ListHistorySendClient"), true, OpenFailed, [this](TModalWindow& w) {
        // the width of the work area less 4, its height, from its left edge plus 4 and
        // 20 below the page's top, inside the screen's available area
        QRect area = ui->centralwidget ? QRect(ui->centralwidget->mapToGlobal(QPoint(0, 0)),
                                               ui->centralwidget->size())
                                       : QRect();
        // A valid page area is cut to the screen; an invalid one is replaced by the screen's whole
        // available area. Without a screen the page area is used as it is.
        if (QScreen* screen = this->screen())
            area = area.isValid() ? area.intersected(screen->availableGeometry()) : screen->availableGeometry();
        // The size is reduced by the same amounts as the corner is moved, so the right and bottom
        // edges stay on those of the area. An area at (0, 100) of 1200 by 800 gives a window at
        // (4, 120) of 1196 by 780.
        w.Window()->setGeometry(area.left() + 4, area.top() + 20, area.width() - 4, area.height() - 20);
    });
}

void Tfrm_MainWindow::dxBarButtonHideModulesClick()
{
    ShowWindow(QStringLiteral("Tfrm_HideModules"), true, QString());
}

void Tfrm_MainWindow::dxBarButtonDictionaryNdsClick()
{
    // a plain list of the rates: nothing is picked
    ShowWindow(QStringLiteral("Tfrm_SelectNDS"), true, OpenFailed, [](TModalWindow& w) { w.Set("PickMode", false); });
}

void Tfrm_MainWindow::dxBarButtonAlgorithmClick()
{
    ShowWindow(QStringLiteral("Tfrm_SelectAlgorithm"), true, OpenFailed);
}

void Tfrm_MainWindow::dxBarButtonStockDirectoryClick()
{
    ShowWindow(QStringLiteral("Tfrm_SelectStock"), false, OpenFailed);
}

void Tfrm_MainWindow::dxBarButtonGoodTypeDirectoryClick()
{
    ShowWindow(QStringLiteral("Tfrm_SelectGoodType"), false, OpenFailed);
}

void Tfrm_MainWindow::dxBarButtonGoodDirectoryClick()
{
    // the catalogue is browsed: no pick mode, no target
    const auto& catalogue = NeighbourServices().PickGoodsFromCatalogue;
    // An unset hook gives a message here, where showGeographyList throws. The call below is
    // outside any try, so the catalogue's own exceptions go on to the caller.
    if (!catalogue) {
        DataModule1->ShowPlainMessage(OpenFailed2 + QStringLiteral("каталог товаров: окно не подключено к программе."));
        return;
    }
    catalogue(0, nullptr, 0, nullptr, 0);
}

void Tfrm_MainWindow::dxBarButtonTurnoverBalanceSheetClick()
{
    ShowWindow(QStringLiteral("Tfrm_ReportTurnoverBalanceSheet"), false, QString());
}

void Tfrm_MainWindow::dxBarButtonStockInventoryClick()
{
    ShowWindow(QStringLiteral("Tfrm_ReportInventory"), false, QString());
}

void Tfrm_MainWindow::OpenNewFieldWindow(int ModuleId)
{
    // The lambda takes the number by value, and it is set before the window is shown.
    ShowWindow(QStringLiteral("Tfrm_CreateNewFieldModule"), true, QString(),
               [ModuleId](TModalWindow& w) { w.Set("ModuleId", ModuleId); });
}

// The tab shown at the moment of the click decides the module: tab 0 gives 4, any other gives 12.
void Tfrm_MainWindow::dxBarButtonDocumentsTableAddFieldsClick()
{
    // the attached files (and the chart) take the fields of attachments
    OpenNewFieldWindow(ui->PageControl_documents->currentIndex() != 0 ? 12 : 4);
}

void Tfrm_MainWindow::N2Click()
{
    // The same right blocks the command silently; the user gets no message.
    if (DataModule1->ModuleRights.value(2).BlockAddButton)
        return;
    // The list is synchronised first, so the question about unsaved changes and a possible save
    // come after it.
    SyncTaskListWithScheduler();
    // An enabled ToolButton46 is taken as a sign of unsaved changes in the current task. Answering
    // no skips the save but does not cancel the command: the new task window opens in both cases.
    if (ui->ToolButton46->isEnabled()
        && DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в текущей задаче?")))
        ToolButton46Click();
    // The company parameter is set to 0 before the window is shown, so the task does not start
    // from the counterparty current in the main list.
    ShowWindow(QStringLiteral("Tfrm_InsertContact"), true, OpenFailed2, [](TModalWindow& w) {
        w.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))->paramByName(QStringLiteral("ID_COMPANY")).setValue(0);
        w.Set("RefreshMainTaskList", 1);
    });
}

// --- the frame's small commands ---

void Tfrm_MainWindow::ToolButton2Click()
{
    try {
        std::unique_ptr<Tfrm_NewTxtNotePad> window(frm_NewTxtNotePad = new Tfrm_NewTxtNotePad(nullptr));
        // ReplyToMessageId is set further down only if the messenger's list is open and has a row;
        // otherwise it keeps the window's own default. All of this must be done before exec, which
        // does not return until the window closes.
        window->ChooseRecipients = true;
        // after sending, the messenger returns to the message it stood on
        if (ADOQuery_SELECT_LIST_NOTEPAD->active() && !ADOQuery_SELECT_LIST_NOTEPAD->isEmpty())
            window->ReplyToMessageId =
                ADOQuery_SELECT_LIST_NOTEPAD->fieldByName(QStringLiteral("ID_NOTEPAD_TXT")).asInteger();
        window->exec();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

// DataSource1 stands for the counterparty list, the same source the curators window gets. A double
// click in the grid comes here as well.
void Tfrm_MainWindow::ToolButton5Click() { OpenCompanyCard(DataSource1); }

void Tfrm_MainWindow::N33Click()
{
    try {
        grid::TableView* view = dxDBGrid1DBBandedTableView1;
        const int record = view->focusedRecord();
        // A negative index means that no row has the focus. It has to be stopped here, before it
        // is used to read a cell.
        if (record < 0)
            throw TWindowError(QStringLiteral("в списке контрагентов нет выбранной строки."));
        // The id is read from the focused grid row and not from the query, so the rights below are
        // tested for the counterparty the user sees marked.
        const int companyId = view->value(record, view->columnByName(QStringLiteral("dxDBGrid1ID_COMPANY"))).toInt();
        // The right to edit is tested before the window is built; a refused user gets the message
        // and nothing is opened.
        if (!DataModule1->CanEditRecord(1, GetCurrentUserId(), GetCurrentUserGroupId(), companyId, companyId)) {
            DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данного контрагента."));
            return;
        }
        TModalWindow window(QStringLiteral("Tfrm_UpdGroupCompany"), true);
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailedProperty + ExceptionText(e));
    }
}

void Tfrm_MainWindow::N31Click()
{
    // This command and the two after it depend on one right, UseAdminUsersList, so granting it
    // opens users, counterparty groups and user groups together.
    if (AdminRightGranted(DataModule1->GeneralRights.UseAdminUsersList))
        ShowWindow(QStringLiteral("Tfrm_SelectUsers"), false, OpenFailed2);
}

void Tfrm_MainWindow::N34Click()
{
    if (AdminRightGranted(DataModule1->GeneralRights.UseAdminUsersList))
        ShowWindow(QStringLiteral("Tfrm_SelectGroupCompany"), true, OpenFailedProperty);
}

void Tfrm_MainWindow::N30Click()
{
    if (AdminRightGranted(DataModule1->GeneralRights.UseAdminUsersList))
        ShowWindow(QStringLiteral("Tfrm_SelectGroupUser"), true, OpenFailed2);
}

// --- the counterparty card ---

void Tfrm_MainWindow::OpenCompanyCard(ado::DataSource* ListDataSource)
{
    // A null source, a source without a dataset, a closed list and an empty list all end as id 0
    // and give the same message.
    ado::DataSet* list = ListDataSource ? ListDataSource->dataSet() : nullptr;
    const int companyId = list && list->active() && !list->isEmpty()
                              ? list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger()
                              : 0;
    // Zero stands for no counterparty, so a row whose ID_COMPANY is 0 or reads as 0 is refused
    // too.
    if (companyId == 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Контрагент не выбран."));
        return;
    }
    // Reading is enough to open the card, while N33Click asks for the right to edit.
    if (!DataModule1->CanReadRecord(1, GetCurrentUserId(), GetCurrentUserGroupId(), companyId, companyId)) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    try {
        ado::Query& kind = *DataModule1->ADOQuery_YUR_OR_FIZ;
        // The query is shared through the data module, so it is closed before the new id is set
        // and closed again once the value is read.
        kind.close();
        kind.paramByName(QStringLiteral("ID_COMPANY")).setValue(companyId);
        kind.open();
        // A counterparty for which the query finds no row counts as 0, which leads to the legal
        // entity's card below.
        const int yurFiz = kind.isEmpty() ? 0 : kind.fieldByName(QStringLiteral("YUR_FIZ")).asInteger();
        kind.close();
        // 0 and 1 choose Tfrm_Company_discript, any other value, such as 2,
        // Tfrm_Company_discript_fiz.
        const bool legalEntity = yurFiz == 0 || yurFiz == 1;
        TModalWindow card(legalEntity ? QStringLiteral("Tfrm_Company_discript")
                                      : QStringLiteral("Tfrm_Company_discript_fiz"),
                          false);
        // the card's counterparty row follows the caller's list
        card.Component<ado::DataSet>(QStringLiteral("ADOQuery1"))
            ->setProperty("DataSource", QVariant::fromValue<QObject*>(ListDataSource));
        // Only a card opened from the task list is told about TaskCardIsOpen; from other lists the
        // property is left alone.
        if (ListDataSource == DataSource_plan)
            card.Set("TaskCardIsOpen", TaskCardIsOpen);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed + ExceptionText(e));
    }
}

// --- report windows of the analytics tiles ---

QRect Tfrm_MainWindow::ReportArea(int TopOffset) const
{
    // The rectangle is worked out in screen coordinates, since a report is a window of its own and
    // not a child of the page.
    QWidget* area = ui->ScrollBox1;
    const QPoint areaTopLeft = area->mapToGlobal(QPoint(0, 0));
    const int top = ui->Splitter7->mapToGlobal(QPoint(0, 0)).y() + TopOffset;
    // The left and the size come from the scroll box, the top from the splitter. With the box at
    // (200, 300), 1000 by 600, the splitter at 250 and an offset of 10, the result is (204, 260),
    // 996 by 600.
    QRect rect(areaTopLeft.x() + 4, top, area->width() - 4, area->height());
    // a window never leaves the screen's available area
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    // screenAt gives null when the centre lies on no screen, for instance with the main window
    // dragged mostly out of sight.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the rectangle is returned as computed.
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The minimum of 200 is applied first and the screen's width last, so on a narrower screen
        // the screen wins. The size must be limited before the move: std::clamp needs a lower
        // bound that is not above the upper one.
        rect.setWidth(std::min(std::max(rect.width(), 200), available.width()));
        rect.setHeight(std::min(std::max(rect.height(), 150), available.height()));
        // QRect's right edge is left plus width minus 1, hence the + 1. On a screen from 0 to 1919
        // a window 996 wide can start at 924 at most and then ends exactly at 1919.
        rect.moveLeft(std::clamp(rect.left(), available.left(), available.right() - rect.width() + 1));
        rect.moveTop(std::clamp(rect.top(), available.top(), available.bottom() - rect.height() + 1));
    }
    return rect;
}

void Tfrm_MainWindow::OpenEmbeddedReportWindow(const QString& ClassName, int ReportId, const QString& Refusal)
{
    // The report handlers below differ only in class and report number; the refusal text is passed
    // on and the last argument is the same for all of them.
    LaunchReportWindow(ClassName, ReportId, Refusal, {QStringLiteral("ToolButton37")});
}

void Tfrm_MainWindow::suiURLLabel12Click()
{
    // The tile numbers do not follow the handler or report numbers: BuildModuleMenu connects
    // dxTileControl1Item11 to this handler, which opens report 10.
    OpenEmbeddedReportWindow(QStringLiteral("Tfrm_ReportFullClients"), 10, RefusedReport);
}

void Tfrm_MainWindow::suiURLLabel_TIME_MANAGERClick()
{
    OpenEmbeddedReportWindow(QStringLiteral("Tfrm_ReportTimeManager"), 11, RefusedReport);
}

void Tfrm_MainWindow::cxLabel19Click()
{
    // Class name and report number go together and have to be changed as a pair. This is report
    // 13, run by dxTileControl1Item12.
    OpenEmbeddedReportWindow(QStringLiteral("Tfrm_ReportABC"), 13, RefusedReport);
}
