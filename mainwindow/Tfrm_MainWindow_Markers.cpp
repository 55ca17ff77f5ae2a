// Colour markers on the list pages: a row marked in the colour of the user who marked
// it, for everyone who sees the list; the marker button of a row, the painting of
// marked rows, and "Отменить маркер", which clears every marker the user set.
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"

namespace {

int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// a colour as the users' colour columns keep it: red in the low byte, then green, then blue
QColor storedColour(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

void Tfrm_MainWindow::ToggleRowMarker(const TPageDescription& Page)
{
    grid::TableView* view = Page.View;
    const int record = view->focusedRecord();
    if (record < 0)
        return;
    grid::Column* marker = view->columnByName(Page.MarkerColumn);
    grid::Column* colour = view->columnByName(Page.ColourColumn);
    const QVariant value = view->value(record, marker);
    const bool marked = !value.isNull() && value.toInt() == 1;
    int userColour = 0;
    if (!marked) {
        // a fresh look at the user's colour each time
        userColour = DataModule1->GetUserMarkerColor(currentUserId());
        if (userColour == 0) {
            DataModule1->ShowInfoMessage(QStringLiteral(
                "У текущего пользователя не задан [цвет маркера] в справочнике пользователей. Невозможно правильно   "
                "отметить эту  строку маркером."));
            return;
        }
    }
    const QString key = Page.MarkerKeyField.isEmpty() ? Page.KeyField : Page.MarkerKeyField;
    ado::Command* command = DataModule1->ADOCommand_all;
    command->setCommandText(QStringLiteral("UPDATE %1 SET MARKER_ON = %2, ID_MANAGER_MARKER = :ID_MANAGER_MARKER "
                                           "WHERE %3 =:%3")
                                .arg(Page.Table, marked ? QStringLiteral("0") : QStringLiteral("1"), key));
    command->paramByName(key).setValue(Page.List->fieldByName(key).asInteger());
    command->paramByName(QStringLiteral("ID_MANAGER_MARKER")).setValue(currentUserId());
    // written first: a refused statement (it reaches the program's error handler) leaves
    // the row shown as it is stored
    command->execute();
    view->setValue(record, marker, marked ? 0 : 1);
    view->setValue(record, colour, marked ? 0 : userColour);
}

void Tfrm_MainWindow::PaintMarkedRow(const TPageDescription& Page, grid::TableView::CellDraw& Cell)
{
    // the focused cells keep the grid's focus colours
    if (Cell.focused)
        return;
    try {
        grid::TableView* view = Page.View;
        const QVariant marker = view->value(Cell.record, view->columnByName(Page.MarkerColumn));
        if (marker.isNull() || marker.toInt() != 1)
            return;
        // a marking user without a colour paints with colour 0
        Cell.background = storedColour(view->value(Cell.record, view->columnByName(Page.ColourColumn)).toInt());
    } catch (...) {
        // painting goes on
    }
}

void Tfrm_MainWindow::ClearMyMarkers(const TPageDescription& Page)
{
    if (!DataModule1->AskYesNo(
            QStringLiteral("Все помеченные ранее Вами записи маркером будут вновь окрашены в цвет по умолчанию.")))
        return;
    // every row the user marked last, also rows the page does not show and rows in the
    // recycle bin; ID_MANAGER_MARKER stays
    ado::Command* command = DataModule1->ADOCommand_all;
    command->setCommandText(
        QStringLiteral("UPDATE %1 SET MARKER_ON = 0 WHERE ID_MANAGER_MARKER = :ID_MANAGER_MARKER").arg(Page.Table));
    command->paramByName(QStringLiteral("ID_MANAGER_MARKER")).setValue(currentUserId());
    command->execute();
    (this->*Page.Reload)();
}

// --- the members of the pages ---

void Tfrm_MainWindow::cxGridDBBandedTableView1MARKERPropertiesButtonClick() { ToggleRowMarker(PageOf(TPageId::ProjectSteps)); }
void Tfrm_MainWindow::GridDBBandedTableView_attach_docMARKERPropertiesButtonClick()
{
    ToggleRowMarker(PageOf(TPageId::AttachedFiles));
}
void Tfrm_MainWindow::GridDBBandedTableViewStockDocMARKERPropertiesButtonClick()
{
    ToggleRowMarker(PageOf(TPageId::StockDocuments));
}

void Tfrm_MainWindow::GridDBBandedTableView_DOCSCustomDrawCell(grid::TableView*, grid::TableView::CellDraw& Cell)
{
    PaintMarkedRow(PageOf(TPageId::Documents), Cell);
}
// the marker column's own painter is the view's: the same steps for every cell of the row
void Tfrm_MainWindow::GridDBBandedTableView_attach_docCustomDrawCell(grid::TableView*, grid::TableView::CellDraw& Cell)
{
    PaintMarkedRow(PageOf(TPageId::AttachedFiles), Cell);
}
void Tfrm_MainWindow::GridDBBandedTableViewStockDocCustomDrawCell(grid::TableView*, grid::TableView::CellDraw& Cell)
{
    PaintMarkedRow(PageOf(TPageId::StockDocuments), Cell);
}

void Tfrm_MainWindow::dxBarButton115Click() { ClearMyMarkers(PageOf(TPageId::Tasks)); }
void Tfrm_MainWindow::dxBarButton116Click() { ClearMyMarkers(PageOf(TPageId::Projects)); }
void Tfrm_MainWindow::dxBarButton117Click() { ClearMyMarkers(PageOf(TPageId::ProjectSteps)); }
void Tfrm_MainWindow::dxBarButton118Click() { ClearMyMarkers(PageOf(TPageId::Documents)); }
void Tfrm_MainWindow::dxBarButton119Click() { ClearMyMarkers(PageOf(TPageId::AttachedFiles)); }
void Tfrm_MainWindow::dxBarButton122Click() { ClearMyMarkers(PageOf(TPageId::Finance)); }
void Tfrm_MainWindow::dxBarButtonStockDocCancelMarkerClick() { ClearMyMarkers(PageOf(TPageId::StockDocuments)); }
