// Ticked rows and the recycle bin on the list pages: ticking and clearing a whole
// list, sending the focused row or all ticked rows to the recycle bin under the user's
// edit right, the recycle bin window, and the keyword search with the strip that
// cancels it.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Gridselectunit.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QCheckBox>
#include <QLabel>

namespace {

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int currentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

} // namespace

// --- the families ---

void Tfrm_MainWindow::SelectAllRows(const TPageDescription& Page, bool Tick)
{
    const int key = BeginKeepPosition(Page.View, Page.List, Page.KeyField);
    try {
        // the rows as the view shows them: its order and its own filter; rows the list
        // did not load are not touched
        Page.View->setFocusedRowIndex(0);
        ADOCommand_all->setCommandText(QStringLiteral("UPDATE %1 SET ID_CH = '%2' WHERE %3 =:%3")
                                           .arg(Page.Table, Tick ? QStringLiteral("True") : QStringLiteral("False"),
                                                Page.KeyField));
        // the number of rows is read again before every pass
        for (int pass = 0; pass < Page.View->rowCount(); ++pass) {
            ADOCommand_all->paramByName(Page.KeyField).setValue(Page.List->fieldByName(Page.KeyField).asInteger());
            ADOCommand_all->execute();
            Page.View->setFocusedRowIndex(pass + 1);
        }
        (this->*Page.Reload)();
    } catch (const std::exception& e) {
        // the rows written before the failure keep their tick
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
    EndKeepPosition(Page.View, Page.List, Page.KeyField, key);
}

void Tfrm_MainWindow::SendRowToTrash(const TPageDescription& Page)
{
    const int record = Page.View->focusedRecord();
    if (record < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    const int key = Page.View->value(record, Page.View->columnByName(Page.KeyColumn)).toInt();
    if (Page.ModuleId == 1) {
        TrashCompanyWithRights(key, true);
        return;
    }
    const int companyId = Page.View->value(record, Page.View->columnByName(Page.CompanyColumn)).toInt();
    if (!DataModule1->CanEditRecord(Page.ModuleId, currentUserId(), currentGroupId(), companyId, key)) {
        DataModule1->ShowInfoMessage(Page.TrashRefusal);
        return;
    }
    // the row leaves the view's rows; nothing is reloaded and the others stay as loaded
    if (DataModule1->SendToTrash(Page.ModuleId, key))
        Page.View->removeLoadedRecord(record);
}

void Tfrm_MainWindow::TrashCompanyWithRights(int CompanyId, bool RemoveRow)
{
    if (!DataModule1->CanEditRecord(1, currentUserId(), currentGroupId(), CompanyId, CompanyId)) {
        DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данного контрагента."));
        return;
    }
    if (DataModule1->SendToTrash(1, CompanyId) && RemoveRow)
        dxDBGrid1DBBandedTableView1->removeLoadedRecord(dxDBGrid1DBBandedTableView1->focusedRecord());
}

void Tfrm_MainWindow::DeleteSelectedRows(const TPageDescription& Page)
{
    DataModule1->SendMarkedRowsToTrash(Page.List, Page.View->columnByName(Page.KeyColumn), Page.ModuleId, Page.View,
                                       Page.View->columnByName(Page.CompanyColumn));
}

void Tfrm_MainWindow::OpenKeywordSearch(const TPageDescription& Page)
{
    TModalWindow search(QStringLiteral("Tfrm_Filter2"), true);
    search.SetObject("SourceView", Page.View)
        .Set("SearchKind", Page.SearchKind)
        .Set("CallerGroupId", currentGroupId())
        .Set("CallerUserId", currentUserId())
        .SetObject("ListQuery", Page.List)
        .SetObject("ResultLabel", Page.SearchLabel)
        .SetObject("ResultPanel", Page.SearchPanel)
        .SetObject("CancelCheckBox", Page.SearchCheckBox);
    if (Page.DetailList)
        search.SetObject("DetailQuery", Page.DetailList).SetObject("DetailView", Page.DetailView);
    search.ShowModal();
}

void Tfrm_MainWindow::CancelKeywordSearch(const TPageDescription& Page)
{
    // ticking the box again does nothing
    if (Page.SearchCheckBox->isChecked())
        return;
    // (the lists have no client-side filtering to switch off: they are filtered by the server)
    Page.List->close();
    (this->*Page.ListReload)();
    Page.SearchPanel->hide();
}

void Tfrm_MainWindow::ShowKeywordSearchStrip(const TPageDescription& Page, bool& Accept)
{
    Page.SearchPanel->show();
    Page.SearchCheckBox->setChecked(true);
    Accept = true;
}

// --- the members of the pages ---

void Tfrm_MainWindow::ToolButton231Click() { SelectAllRows(PageOf(TPageId::Tasks), true); }
void Tfrm_MainWindow::ToolButton229Click() { SelectAllRows(PageOf(TPageId::Tasks), false); }
void Tfrm_MainWindow::dxBarButton201Click() { SelectAllRows(PageOf(TPageId::Projects), true); }
void Tfrm_MainWindow::dxBarButton202Click() { SelectAllRows(PageOf(TPageId::Projects), false); }
void Tfrm_MainWindow::dxBarButton229Click() { SelectAllRows(PageOf(TPageId::Documents), true); }
void Tfrm_MainWindow::dxBarButton230Click() { SelectAllRows(PageOf(TPageId::Documents), false); }
void Tfrm_MainWindow::dxBarButton247Click() { SelectAllRows(PageOf(TPageId::Finance), true); }
void Tfrm_MainWindow::dxBarButton248Click() { SelectAllRows(PageOf(TPageId::Finance), false); }
void Tfrm_MainWindow::dxBarButtonStockDocSelectAllClick() { SelectAllRows(PageOf(TPageId::StockDocuments), true); }
void Tfrm_MainWindow::dxBarButtonStockDocUnSelectAllClick() { SelectAllRows(PageOf(TPageId::StockDocuments), false); }

void Tfrm_MainWindow::BarButton_trash1Click() { SendRowToTrash(PageOf(TPageId::Companies)); }
// the scheduler's menu too: the focused row of the task list, not the event under the mouse
void Tfrm_MainWindow::BarButton_trash2Click() { SendRowToTrash(PageOf(TPageId::Tasks)); }
void Tfrm_MainWindow::BarButton_trash4Click() { SendRowToTrash(PageOf(TPageId::Documents)); }
void Tfrm_MainWindow::BarButton_trash5Click() { SendRowToTrash(PageOf(TPageId::Finance)); }
void Tfrm_MainWindow::BarButtonStockDocSendToTrashClick() { SendRowToTrash(PageOf(TPageId::StockDocuments)); }

void Tfrm_MainWindow::dxBarButton252Click() { DeleteSelectedRows(PageOf(TPageId::Tasks)); }
void Tfrm_MainWindow::dxBarButton261Click() { DeleteSelectedRows(PageOf(TPageId::Projects)); }
void Tfrm_MainWindow::dxBarButton108Click() { DeleteSelectedRows(PageOf(TPageId::Documents)); }
void Tfrm_MainWindow::dxBarButton262Click() { DeleteSelectedRows(PageOf(TPageId::Finance)); }
void Tfrm_MainWindow::dxBarButtonStockDocSendAllSelectToTrashClick() { DeleteSelectedRows(PageOf(TPageId::StockDocuments)); }

void Tfrm_MainWindow::dxBarLargeButton48Click()
{
    // the window itself applies the user's recycle-bin right per row
    try {
        TModalWindow trash(QStringLiteral("Tfrm_ListTrash"), true);
        trash.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова формы:") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarButton96Click() { OpenKeywordSearch(PageOf(TPageId::Tasks)); }
void Tfrm_MainWindow::dxBarButton231Click() { OpenKeywordSearch(PageOf(TPageId::Documents)); }
void Tfrm_MainWindow::dxBarButton237Click() { OpenKeywordSearch(PageOf(TPageId::AttachedFiles)); }
void Tfrm_MainWindow::dxBarButton249Click() { OpenKeywordSearch(PageOf(TPageId::Finance)); }
void Tfrm_MainWindow::dxBarButtonStockDocFoundClick() { OpenKeywordSearch(PageOf(TPageId::StockDocuments)); }

void Tfrm_MainWindow::CheckBox_filtr_2Click() { CancelKeywordSearch(PageOf(TPageId::Tasks)); }
void Tfrm_MainWindow::CheckBox_filtr_3Click() { CancelKeywordSearch(PageOf(TPageId::Projects)); }
void Tfrm_MainWindow::CheckBox_filtr_4Click() { CancelKeywordSearch(PageOf(TPageId::Documents)); }
void Tfrm_MainWindow::CheckBox_filtr_4_1Click() { CancelKeywordSearch(PageOf(TPageId::AttachedFiles)); }
void Tfrm_MainWindow::CheckBox_filtr_5Click() { CancelKeywordSearch(PageOf(TPageId::Finance)); }
void Tfrm_MainWindow::CheckBoxFilterStockDocClick() { CancelKeywordSearch(PageOf(TPageId::StockDocuments)); }

// The record filters of the six lists. The lists are filtered by the server and nothing
// switches a client-side record filter on, so in use these do not run.
void Tfrm_MainWindow::ADOQuery_planFilterRecord(ado::DataSet&, bool& Accept)
{
    ShowKeywordSearchStrip(PageOf(TPageId::Tasks), Accept);
}
void Tfrm_MainWindow::ADOQuery_select_projectFilterRecord(ado::DataSet&, bool& Accept)
{
    ShowKeywordSearchStrip(PageOf(TPageId::Projects), Accept);
}
void Tfrm_MainWindow::ADOQuery_LIST_DOCUMENTSFilterRecord(ado::DataSet&, bool& Accept)
{
    ShowKeywordSearchStrip(PageOf(TPageId::Documents), Accept);
}
void Tfrm_MainWindow::ADOQuery_LIST_ATTACH_DOCFilterRecord(ado::DataSet&, bool& Accept)
{
    ShowKeywordSearchStrip(PageOf(TPageId::AttachedFiles), Accept);
}
void Tfrm_MainWindow::ADOQuery_LIST_MONYFilterRecord(ado::DataSet&, bool& Accept)
{
    ShowKeywordSearchStrip(PageOf(TPageId::Finance), Accept);
}
void Tfrm_MainWindow::ADOQueryStockDocFilterRecord(ado::DataSet&, bool& Accept)
{
    ShowKeywordSearchStrip(PageOf(TPageId::StockDocuments), Accept);
}

void Tfrm_MainWindow::dxBarLargeButton98Click() { RunViewFilterCommand(GridDBBandedTableViewMONY); }
