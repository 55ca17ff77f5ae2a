// The page commands every list page repeats, over the page's description
// (PageFamilies.h): saving the list and the state of its save button, the export to a
// workbook, the column chooser, the columns' auto width, the keys of the grid and the
// row's card.
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAction>

// Runs the commands shared by list pages from a TPageDescription, which supplies the list, the
// view, the buttons and pointers to the page's own methods. BindPageRoutines does the wiring:
// dataset events switch the save button, while grid keys and double clicks come back to the
// handlers here, which call the page's commands. Overloads taking a bare list or view fill a
// temporary description and forward it.
void Tfrm_MainWindow::PageSave(const TPageDescription& Page)
{
    ado::DataSet* list = Page.List;
    if (!list || !list->active())
        return;
    // Without SaveOnlyModified even an unchanged row goes through edit() and post().
    if (Page.SaveOnlyModified && !IsDataSetModified(list))
        return;
    try {
        list->edit();
        list->post();
    } catch (const std::exception& e) {
        // the row stays in edit with what was typed: the next save tries again
        DataModule1->ShowInfoMessage(Page.SaveFailure + ExceptionText(e));
    }
}

void Tfrm_MainWindow::PageSave(ado::Query* List)
{
    TPageDescription page;
    page.List = List;
    PageSave(page);
}

void Tfrm_MainWindow::BindSaveButtonState(const TPageDescription& Page)
{
    ado::DataSet* list = Page.List;
    QAction* button = Page.SaveButton;
    if (!list || !button)
        return;
    button->setEnabled(false);
    // a page's own work on these events runs first
    auto chain = [button](std::function<void(ado::DataSet&)>& event, bool enabled) {
        // The previous handler is copied into the new one, so handlers must be assigned before
        // binding: a plain assignment afterwards would drop the button switch. Only the button
        // pointer and the flag are captured, not Page, which lets the overload below pass a local
        // description.
        event = [previous = event, button, enabled](ado::DataSet& ds) {
            if (previous)
                previous(ds);
            button->setEnabled(enabled);
        };
    };
    chain(list->AfterEdit, true);
    chain(list->AfterPost, false);
    // Without this flag a cancelled edit leaves the button enabled, as AfterEdit set it.
    if (Page.SaveCancelDisables)
        chain(list->AfterCancel, false);
}

void Tfrm_MainWindow::BindSaveButtonState(ado::Query* List, QAction* SaveButton, bool CancelDisables)
{
    TPageDescription page;
    page.List = List;
    page.SaveButton = SaveButton;
    page.SaveCancelDisables = CancelDisables;
    BindSaveButtonState(page);
}

void Tfrm_MainWindow::ExportPageToExcel(const TPageDescription& Page)
{
    ExportGridToExcel(Page.View, Page.ExportFileName);
}

void Tfrm_MainWindow::ChooseVisibleColumns(const TPageDescription& Page)
{
    if (Page.ChooserGuarded)
        ChooseColumnsOf(Page.View, Page.ListCaption);
    else
        OpenColumnChooser(Page.View, Page.ListCaption);
}

void Tfrm_MainWindow::ChooseVisibleColumns(grid::TableView* View, const QString& ListCaption)
{
    TPageDescription page;
    page.View = View;
    page.ListCaption = ListCaption;
    ChooseVisibleColumns(page);
}

void Tfrm_MainWindow::AutoSizeTable(const TPageDescription& Page)
{
    if (Page.View)
        DataModule1->ToggleColumnAutoWidth(Page.View);
}

void Tfrm_MainWindow::GridKeyDown(const TPageDescription& Page, int Key)
{
    auto run = [this](TPageDescription::Command c) {
        if (c)
            (this->*c)();
    };
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: run(Page.Card); break;
    case Qt::Key_Delete:
        // Delete follows the button's state, so a page with no TrashButton ignores the key even
        // when Trash is set.
        if (Page.TrashButton && Page.TrashButton->isEnabled())
            run(Page.Trash);
        break;
    case Qt::Key_Insert: run(Page.Add); break;
    case Qt::Key_F5: run(Page.Reload); break;
    default: break;
    }
}

void Tfrm_MainWindow::GridEditKeyDown(const TPageDescription& Page, int Key)
{
    auto run = [this](TPageDescription::Command c) {
        if (c)
            (this->*c)();
    };
    switch (Key) {
    case Qt::Key_Return:
    // Here Enter saves instead of opening the card, and Delete has no case, so it never runs
    // Trash.
    case Qt::Key_Enter: run(Page.Save); break;
    case Qt::Key_Insert: run(Page.Add); break;
    case Qt::Key_F5: run(Page.Reload); break;
    default: break;
    }
}

void Tfrm_MainWindow::OpenRowCard(const TPageDescription& Page)
{
    if (Page.Card)
        (this->*Page.Card)();
}

void Tfrm_MainWindow::BindPageRoutines(TPageDescription& Page)
{
    // Done before the view check, so a page without a view still gets its save button switched.
    BindSaveButtonState(Page);
    grid::TableView* view = Page.View;
    if (!view)
        return;
    // Both lambdas hold Page by reference, so the description must outlive these handlers; a
    // temporary would dangle.
    if (Page.BrowseKeys)
        connect(view, &grid::TableView::keyPressed, this, [this, &Page](int key) { GridKeyDown(Page, key); });
    // A double-click handler already set on the view is kept, and a Card assigned after binding is
    // not wired.
    if (Page.Card && !view->OnCellDblClick)
        view->OnCellDblClick = [this, &Page](grid::TableView*, int, grid::Column*, bool& handled) {
            handled = true;
            OpenRowCard(Page);
        };
}
