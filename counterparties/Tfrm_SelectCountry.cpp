/*
 * Sets up the list of countries on top of the shared reference list window. ListShape gives the
 * base the query, the table, the key and name fields and the one visible column, and AfterOpen
 * adds the highlight of the focused cell. Tfrm_SelectCity opens this window by its class name to
 * fill a row's COUNTRY, so renaming the class breaks that call.
 */
#include "Tfrm_SelectCountry.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectCountry.h"

Tfrm_SelectCountry* frm_SelectCountry = nullptr;

TReferenceListShape Tfrm_SelectCountry::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Страны");
    s.SelectSql = QStringLiteral("SELECT * FROM S_COUNTRY");
    s.UpdateTable = QStringLiteral("S_COUNTRY");
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100}};
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.AddCaption = QStringLiteral("ДОБАВИТЬ");
    s.FooterCount = false;
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    return s;
}

Tfrm_SelectCountry::Tfrm_SelectCountry(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectCountry>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectCountry::~Tfrm_SelectCountry()
{
    if (frm_SelectCountry == this)
        frm_SelectCountry = nullptr;
}

void Tfrm_SelectCountry::AfterOpen()
{
    // the focused cell in light blue
    cxGrid1DBTableView1->OnCustomDrawCell = [this](grid::TableView* view, grid::TableView::CellDraw& cell) {
        // Both tests must hold, which limits the colour to the focused column and leaves the other
        // cells with the background they came with.
        if (cell.focused && cell.column == view->focusedColumn())
            cell.background = FocusedCellColor();
    };
}

QColor Tfrm_SelectCountry::FocusedCellColor()
{
    return grid::colorOfValue(0xFAF0DA);
}
