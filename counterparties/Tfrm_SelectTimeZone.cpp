/*
 * Presents the table LIST_TIMEZONE as an editable reference list and, when PickMode is not 0,
 * returns one row of it to the caller. ListShape tells the base window which table, key and
 * columns to use, and OnNewRow and CheckRow add the rules for a row. Choose is the single place
 * that fills the results: a double click gets there in either mode, the bottom button and Enter
 * only when PickMode is not 0.
 */
#include "Tfrm_SelectTimeZone.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectTimeZone.h"
#include <QAbstractButton>
#include <QMouseEvent>
#include <QTableView>

Tfrm_SelectTimeZone* frm_SelectTimeZone = nullptr;

TReferenceListShape Tfrm_SelectTimeZone::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Часовые пояса");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_TIMEZONE");
    s.UpdateTable = QStringLiteral("LIST_TIMEZONE");
    s.KeyField = QStringLiteral("ID_TIMEZONE");
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 280},
                 {QStringLiteral("OFFSET"), QStringLiteral("Смещение от UTC"), 130}};
    s.Search = false;
    s.FooterCount = false;
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;   // the mode decides (OnEnterOnRow)
    return s;
}

Tfrm_SelectTimeZone::Tfrm_SelectTimeZone(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectTimeZone>())
{
    ui->setupUi(this);
    BindControls();
    // a double click anywhere on the grid, rows or not, chooses
    cxGrid1DBTableView1->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        handled = true;
        Choose();
    };
    // The viewport receives the mouse events of a table view, so the filter sits there. It is
    // needed for the area below the last row, where there is no cell to report a double click.
    cxGrid1DBTableView1->tableWidget()->viewport()->installEventFilter(this);
}

Tfrm_SelectTimeZone::~Tfrm_SelectTimeZone()
{
    // Another instance may be the one the global points to, and that pointer must survive this
    // destructor.
    if (frm_SelectTimeZone == this)
        frm_SelectTimeZone = nullptr;
}

void Tfrm_SelectTimeZone::showEvent(QShowEvent* event)
{
    // PickMode can be set after construction, so the caption is decided at show time.
    ChoiceButton->setText(PickMode != 0 ? QStringLiteral("Выбрать") : QStringLiteral("Закрыть"));
    TReferenceListWindow::showEvent(event);
}

void Tfrm_SelectTimeZone::OnNewRow(ado::DataSet& Data)
{
    Data.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("..."));
}

void Tfrm_SelectTimeZone::CheckRow(ado::DataSet& Data)
{
    TReferenceListWindow::CheckRow(Data);
    const ado::Field offset = Data.fieldByName(QStringLiteral("OFFSET"));
    // An offset left empty is allowed; the range applies only to a value that was given.
    if (offset.isNull())
        return;
    bool ok = false;
    const QString text = offset.value().toString().trimmed();
    // toInt rejects text that is not a whole number: "5.5" leaves ok false and throws, " 14 " is
    // trimmed to 14 and passes, 15 is out of range.
    const int hours = text.toInt(&ok);
    if (!ok || hours < -12 || hours > 14)
        throw ado::Error(QStringLiteral("Смещение от UTC - целое число часов от -12 до 14."));
}

void Tfrm_SelectTimeZone::Choose()
{
    // Clearing first means a run without a row returns 0 and 0, not the previous choice.
    SelectedTimeZoneId = 0;
    SelectedOffset = 0;
    const bool chosen = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty();
    if (chosen) {
        SelectedTimeZoneId = ADOQuery_SELECT->fieldByName(QStringLiteral("ID_TIMEZONE")).asInteger();
        SelectedOffset = ADOQuery_SELECT->fieldByName(QStringLiteral("OFFSET")).asInteger();
    }
    // PickMode 1 ends with 1 on a row and 2 on an empty or closed list; PickMode 0 ends with 0.
    done(PickMode != 0 ? (chosen ? 1 : 2) : 0);
}

void Tfrm_SelectTimeZone::ChooseClick()
{
    if (PickMode != 0)
        Choose();
    else
        close();
}

void Tfrm_SelectTimeZone::OnEnterOnRow()
{
    if (PickMode != 0)
        Choose();
}

bool Tfrm_SelectTimeZone::eventFilter(QObject* watched, QEvent* event)
{
    // a double click on the grid's empty area chooses as well (in any mode)
    if (watched == cxGrid1DBTableView1->tableWidget()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // A valid index means a cell was hit, which OnCellDblClick deals with; acting on it here
        // too would run Choose twice.
        if (!cxGrid1DBTableView1->tableWidget()->indexAt(me->position().toPoint()).isValid()) {
            Choose();
            return true;
        }
    }
    return TReferenceListWindow::eventFilter(watched, event);
}
