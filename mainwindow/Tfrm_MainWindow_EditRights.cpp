// Editing rights on the page grids: the check before a cell is edited with the page's
// read-only indicator, the resets when a list moves, an open task card kept in step
// with the task list, the reloads that return to the current row, and the double
// clicks and editor keys of the page grids with the page commands they run.
#include "BarStaticItem.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "TaskCardRights.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/RecordView.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerEvent.h"
#include <QAbstractButton>
#include <QAction>
#include <stdexcept>

namespace {

// "проeкт" of these texts is written with a Latin "e", as users know them
const QString NotPartOfProjectTask = QStringLiteral("Данная задача не является частью про") + QLatin1Char('e')
                                     + QStringLiteral("кта.");
const QString NotPartOfProjectDocument = QStringLiteral("Данный документ не является частью про") + QLatin1Char('e')
                                         + QStringLiteral("кта.");
const QString NotPartOfProjectPayment = QStringLiteral("Запись не является частью про") + QLatin1Char('e')
                                        + QStringLiteral("кта.");
const QString NoProjects = QStringLiteral("Список [про") + QLatin1Char('e') + QStringLiteral("ктов] не заполнен, про")
                           + QLatin1Char('e') + QStringLiteral("кт не указан.");

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

// The column of the sender view named `name`; a view that has no column of that name
// (a twin bound to the same handler) gives its column at the place the page's own view
// has it.
grid::Column* columnOf(grid::TableView* sender, const TPageDescription& page, const QString& name)
{
    if (grid::Column* c = sender->columnByName(name))
        return c;
    if (grid::Column* own = page.View ? page.View->columnByName(name) : nullptr)
        return sender->column(own->index());
    return nullptr;
}

// an id read from the focused row's cell (NULL reads 0); a missing column is an error
int cellId(grid::TableView* sender, const TPageDescription& page, const QString& name, int record)
{
    grid::Column* c = columnOf(sender, page, name);
    if (!c)
        throw std::runtime_error(QStringLiteral("Столбец %1 не найден").arg(name).toStdString());
    return sender->value(record, c).toInt();
}

} // namespace

// --- the edit check ---

// Asks the right of (module, counterparty, record) for the current user; the answer is
// the allow flag and shows on the indicator. A failure is said, refuses the edit and
// leaves the indicator as it was.
static void checkEditRight(Tfrm_MainWindow* window, TBarStaticItem* indicator, int moduleId,
                           const std::function<std::pair<int, int>()>& ids, bool& allow)
{
    try {
        const auto [companyId, recordId] = ids();
        allow = DataModule1->CanEditRecord(moduleId, currentUserId(), currentGroupId(), companyId, recordId);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ")
                                     + ExceptionText(e));
        allow = false;
        return;
    }
    window->ShowEditRight(indicator, allow);
}

void Tfrm_MainWindow::EditingRightsCheck(const TPageDescription& Page, grid::TableView* Sender, grid::Column* AItem,
                                         bool& AAllow)
{
    // any user may tick any row
    if (AItem && !Page.CheckColumn.isEmpty() && AItem->objectName() == Page.CheckColumn)
        return;
    const int record = Sender->focusedRecord();
    // a public counterparty may be edited by anyone: no query, the indicator kept
    if (!Page.PublicColumn.isEmpty()) {
        grid::Column* flag = columnOf(Sender, Page, Page.PublicColumn);
        if (flag && Sender->value(record, flag).toString() == QLatin1String("True"))
            return;
    }
    checkEditRight(this, Page.Indicator, Page.ModuleId, [&]() -> std::pair<int, int> {
        if (Page.MasterList) {
            const int companyId = Page.MasterList->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
            const int recordId = Page.RecordField.isEmpty() ? cellId(Sender, Page, Page.KeyColumn, record)
                                                            : Page.MasterList->fieldByName(Page.RecordField).asInteger();
            return {companyId, recordId};
        }
        return {cellId(Sender, Page, Page.CompanyColumn, record), cellId(Sender, Page, Page.KeyColumn, record)};
    }, AAllow);
}

void Tfrm_MainWindow::ShowEditRight(TBarStaticItem* Indicator, bool Allowed)
{
    if (!Indicator)
        return;
    Indicator->setCaption(Allowed ? QString() : QStringLiteral("Read Only"));
    Indicator->setImageIndex(Allowed ? -1 : TBarStaticItem::ReadOnlyImage);
}

void Tfrm_MainWindow::ResetReadOnlyIndicator(TBarStaticItem* Indicator)
{
    if (!Indicator)
        return;
    Indicator->setCaption(QString());
    Indicator->setImageIndex(-1);
}

// --- the members of the pages ---

void Tfrm_MainWindow::dxDBGrid1DBBandedTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::Companies), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::dxDBGrid2DBBandedTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::Tasks), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::DBGrid_PROGECTSDBBandedTableView1Editing(grid::TableView* Sender, grid::Column* AItem,
                                                               bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::Projects), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::DBGrid_PROGECTSDBTableView1Editing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::ProjectParameters), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::GridDBBandedTableView_DOCSEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::Documents), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::GridDBBandedTableViewMONYEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::Finance), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::GridDBBandedTableViewStockDocEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::StockDocuments), Sender, AItem, AAllow);
}

void Tfrm_MainWindow::GridStockDocDBTableViewTovarEditing(grid::TableView* Sender, grid::Column* AItem, bool& AAllow)
{
    EditingRightsCheck(PageOf(TPageId::StockGoods), Sender, AItem, AAllow);
}

// the task of a scheduler event: its custom fields ID_COMPANY and ID_CONTACT
static std::pair<int, int> eventTask(const views::SchedulerEvent& event)
{
    return {event.customField(QStringLiteral("ID_COMPANY")).toInt(), event.customField(QStringLiteral("ID_CONTACT")).toInt()};
}

void Tfrm_MainWindow::cxScheduler1BeforeDragEvent(const views::SchedulerEvent& Event, bool& Allow)
{
    checkEditRight(this, dxBarStatic2_1, 2, [&Event] { return eventTask(Event); }, Allow);
}

void Tfrm_MainWindow::cxScheduler1BeforeSizingEvent(const views::SchedulerEvent& Event, bool& Allow)
{
    checkEditRight(this, dxBarStatic2_1, 2, [&Event] { return eventTask(Event); }, Allow);
}

// --- moves through the lists ---

void Tfrm_MainWindow::ADOQuery1AfterScroll() { ResetReadOnlyIndicator(dxBarStatic1); }
void Tfrm_MainWindow::ADOQuery_LIST_MONYAfterScroll() { ResetReadOnlyIndicator(dxBarStatic5); }
void Tfrm_MainWindow::ADOQueryStockDocAfterScroll() { ResetReadOnlyIndicator(dxBarStaticStockDocReadOnly); }

void Tfrm_MainWindow::ADOQuery_LIST_DOCUMENTSAfterScroll()
{
    // the documents' indicator keeps its last answer while the user moves through the list
}

void Tfrm_MainWindow::ADOQuery_planAfterScroll()
{
    ResetReadOnlyIndicator(dxBarStatic2);
    ResetReadOnlyIndicator(dxBarStatic2_1);
    // the task card edits the current task in place and moves with the list
    ApplyRightsDisplay(ADOQuery_plan);
}

// --- reloads on the current row (the others are in Tfrm_MainWindow_PageLists.cpp) ---

void Tfrm_MainWindow::dxBarButton270Click()
{
    // a closed mailings list is left alone, as its sister commands do
    ReopenKeepingRow(ADOQuery_SELECT_LIST_SENDING_MAILS, QStringLiteral("ID_LIST_SENDING_EMAILS"));
}

void Tfrm_MainWindow::dxBarButton258Click() { ReopenKeepingRow(ADOQueryStockDoc, QStringLiteral("ID_LIST_STOCK_DOC")); }

// --- double clicks ---

// the project card of a list row's project, or the message when the row has none
static void openRowProject(ado::DataSet* list, const QString& notPartOfProject)
{
    const int projectId = list->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger();
    if (projectId < 1)
        DataModule1->ShowInfoMessage(notPartOfProject);
    else
        DataModule1->OpenProjectCard(projectId, list, true, nullptr);
}

void Tfrm_MainWindow::dxDBGrid2DBBandedTableView1CellDblClick(grid::TableView* /*Sender*/, int /*Record*/,
                                                              grid::Column* AItem, bool& AHandled)
{
    if (AItem && AItem->objectName() == QLatin1String("dxDBGrid2DBBandedTableView1NAME_PROJECT")) {
        openRowProject(ADOQuery_plan, NotPartOfProjectTask);
        return;
    }
    dxBarLargeButton69Click();
    AHandled = true;   // the grid does not also open the cell for editing
}

void Tfrm_MainWindow::GridDBBandedTableView_DOCSCellDblClick(grid::TableView* /*Sender*/, int /*Record*/,
                                                             grid::Column* AItem, bool& /*AHandled*/)
{
    const QString column = AItem ? AItem->objectName() : QString();
    if (column == QLatin1String("GridDBBandedTableView_DOCSTIP_DOCUMENT2")) {
        // the document this one was made on the basis of
        ado::Query* basis = DataModule1->ADOQuery_DOC_NA_OSNOV;
        basis->close();
        basis->paramByName(QStringLiteral("ID_DOC"))
            .setValue(ADOQuery_LIST_DOCUMENTS->fieldByName(QStringLiteral("ID_DOC_OSNOV")).value());
        basis->open();
        if (basis->isEmpty())
            DataModule1->ShowInfoMessage(QStringLiteral(" Графа [Документ на основании] не заполнена "));
        else
            OpenDocumentCard(basis->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), basis, false, false, 0, 0);
    } else if (column == QLatin1String("GridDBBandedTableView_DOCSNAME_PROJECT")) {
        openRowProject(ADOQuery_LIST_DOCUMENTS, NotPartOfProjectDocument);
    } else {
        dxBarLargeButton73Click();
    }
}

void Tfrm_MainWindow::GridDBBandedTableViewMONYCellDblClick(grid::TableView* /*Sender*/, int /*Record*/,
                                                            grid::Column* AItem, bool& /*AHandled*/)
{
    if (AItem && AItem->objectName() == QLatin1String("GridDBBandedTableViewMONYNAME_PROJECT"))
        openRowProject(ADOQuery_LIST_MONY, NotPartOfProjectPayment);
    else
        BarLargeButton_about_monyClick();
}

void Tfrm_MainWindow::dxBarLargeButtonOpenDocFromProjectClick()
{
    if (!ADOQuery_select_project->active() || ADOQuery_select_project->isEmpty()) {
        DataModule1->ShowInfoMessage(NoProjects);
        return;
    }
    // a new document of the project's counterparty and of the project
    OpenDocumentCard(ADOQuery_select_project->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), nullptr, true,
                     false, ADOQuery_select_project->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(),
                     0);
}

// --- keys in an open cell editor (the editor still gets them) ---

void Tfrm_MainWindow::dxDBGrid1DBBandedTableView1EditKeyDown(grid::TableView* /*Sender*/, grid::Column* /*AItem*/, int Key)
{
    GridEditKeyDown(PageOf(TPageId::Companies), Key);
}

void Tfrm_MainWindow::GridDBBandedTableView_DOCSEditKeyDown(grid::TableView* /*Sender*/, grid::Column* /*AItem*/, int Key)
{
    GridEditKeyDown(PageOf(TPageId::Documents), Key);
}

// --- the page commands these run ---

void Tfrm_MainWindow::SyncTaskListWithScheduler()
{
    if (ui->PageControl_contacts->currentIndex() == 1 && SelectedSchedulerEvent && ADOQuery_plan->active())
        ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), SelectedSchedulerEvent->value(QStringLiteral("ID_CONTACT")),
                              ado::LocateCaseInsensitive | ado::LocatePartialKey);
}

void Tfrm_MainWindow::dxBarLargeButton69Click()
{
    SyncTaskListWithScheduler();
    if (ui->ToolButton46->isEnabled() && DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в задаче?")))
        ToolButton46Click();
    DataModule1->OpenTaskCard(DataSource_plan, ADOQuery_plan, 1, true, dxDBGrid2DBBandedTableView1);
}

// a field of the list's current row, 0 when the list is closed or empty (the card's
// opener says why)
static int currentId(ado::DataSet* list, const QString& field)
{
    return list->active() && !list->isEmpty() ? list->fieldByName(field).asInteger() : 0;
}

void Tfrm_MainWindow::dxBarLargeButton73Click()
{
    ado::DataSet* list = ADOQuery_LIST_DOCUMENTS;
    OpenDocumentCard(currentId(list, QStringLiteral("ID_COMPANY")), list, false, false,
                     currentId(list, QStringLiteral("ID_LIST_PROJECT_COMPANY")), currentId(list, QStringLiteral("ID_DEAL")));
}

void Tfrm_MainWindow::BarLargeButton_about_monyClick()
{
    DataModule1->OpenPaymentCard(ADOQuery_LIST_MONY, currentId(ADOQuery_LIST_MONY, QStringLiteral("ID_MANY")), 1);
}


void Tfrm_MainWindow::BarLargeButton_save_docClick() { PageSave(PageOf(TPageId::Documents)); }

void Tfrm_MainWindow::OpenDocumentCard(int CompanyId, ado::DataSet* ListDataSet, bool IsNew, bool PrintOnly,
                                       int ProjectId, int DealId)
{
    if (ListDataSet && !IsNew) {
        if (!ListDataSet->active()) {
            DataModule1->ShowInfoMessage(QStringLiteral("Документ не выбран, список документов пуст."));
            return;
        }
        if (ListDataSet->isEmpty()) {
            DataModule1->ShowPlainMessage(QStringLiteral("Список документов пуст, добавьте сначала новый документ"));
            return;
        }
    }
    try {
        TModalWindow card(QStringLiteral("Tfrm_InsertDoc"), true);
        card.Set("CompanyId", CompanyId);
        if (ListDataSet)
            card.SetObject("ListQuery", ListDataSet);
        card.Set("IsNew", IsNew).Set("ProjectId", ProjectId).Set("DealId", DealId);
        if (PrintOnly) {
            // set up and printed without being shown
            card.Invoke("FormShow");
            card.Set("DocTypeId", ListDataSet ? currentId(ListDataSet, QStringLiteral("ID_TIP_DOC")) : 0);
            card.Invoke("ButtonPrintDocClick");
        } else {
            card.ShowModal();
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}
