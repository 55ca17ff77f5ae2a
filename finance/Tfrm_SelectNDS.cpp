/*
 * Shows the VAT rates as an editable list and doubles as a modal picker. ListShape configures the
 * shared window, and PickMode then decides both the caption of the bottom button and how
 * ChooseClick ends. Enter and a double click lead to that same ChooseClick, which leaves its
 * result in SelectedId and SelectedRate before the window goes away.
 */
#include "Tfrm_SelectNDS.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QEvent>
#include <QTableView>
#include "grid/TableView.h"
#include "ui_Tfrm_SelectNDS.h"

Tfrm_SelectNDS* frm_SelectNDS = nullptr;

namespace {
const int TakenResult = 1;
const int NothingResult = 2;
}

TReferenceListShape Tfrm_SelectNDS::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Ставки НДС");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_NDS");
    s.UpdateTable = QStringLiteral("LIST_SPR_NDS");
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("Ставка"), 200}};
    s.Search = false;
    s.ChoicePanel = true;
    s.ChoiceButton = QStringLiteral("ToolButton1");
    // Enter on a row acts as the bottom button in pick mode only (a double click: see
    // eventFilter)
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("<Нет признаков в списке>");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_SelectNDS::Tfrm_SelectNDS(QWidget* Owner, bool Pick)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectNDS>())
{
    ui->setupUi(this);
    BindControls();
    // Comes after BindControls because setPickMode writes the caption only when ChoiceButton is
    // already set.
    setPickMode(Pick);
    cxGrid1DBTableView1->tableWidget()->viewport()->installEventFilter(this);
}

bool Tfrm_SelectNDS::eventFilter(QObject* watched, QEvent* event)
{
    // a double click anywhere on the grid, on a row or not, acts as the bottom button
    // in both modes
    if (event->type() == QEvent::MouseButtonDblClick && cxGrid1DBTableView1
        && watched == cxGrid1DBTableView1->tableWidget()->viewport()) {
        // Returning true swallows the double click, so the grid doesn't handle it as well.
        ChooseClick();
        return true;
    }
    return TReferenceListWindow::eventFilter(watched, event);
}

Tfrm_SelectNDS::~Tfrm_SelectNDS()
{
    if (frm_SelectNDS == this)
        frm_SelectNDS = nullptr;
}

void Tfrm_SelectNDS::setPickMode(bool On)
{
    PickMode = On;
    if (ChoiceButton)
        ChoiceButton->setText(On ? QStringLiteral("Выбрать") : QStringLiteral("Закрыть"));
}

void Tfrm_SelectNDS::OnNewRow(ado::DataSet& Data)
{
    // A new row starts with the number 0 in NAME, the field ChooseClick later reads as the rate.
    Data.fieldByName(QStringLiteral("NAME")).setValue(0);
}

void Tfrm_SelectNDS::OnEnterOnRow()
{
    // The shape passes Enter on in both modes, so the restriction to pick mode has to be made
    // here.
    if (PickMode)
        ChooseClick();
}

void Tfrm_SelectNDS::ChooseClick()
{
    // Both results are reset first, so a choice from an earlier show can't survive an empty list.
    // A row with ID 3 and NAME 20 gives 3, 20 and result 1; no row gives 0, 0 and result 2.
    SelectedId = 0;
    SelectedRate = 0;
    if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()) {
        SelectedId = ADOQuery_SELECT->fieldByName(QStringLiteral("ID")).asInteger();
        SelectedRate = float(ADOQuery_SELECT->fieldByName(QStringLiteral("NAME")).asFloat());
    }
    if (PickMode)
        done(SelectedId != 0 ? TakenResult : NothingResult);
    else
        close();
}
