/*
 * Gives small NAME lists a common shape, row defaults and a name check, and adds a choosing mode
 * on top of TReferenceListWindow. Button, double click and Enter all lead to ChooseClick, which
 * lets the derived class read the current row and then closes the window.
 */
#include "StockNameList.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>

TStockNameList::TStockNameList(TReferenceListShape Shape, QWidget* Owner)
    : TReferenceListWindow(std::move(Shape), Owner)
{
}

TReferenceListShape TStockNameList::NameListShape(const QString& Caption, const QString& Table, const QString& Key)
{
    TReferenceListShape s;
    s.Caption = Caption;
    s.SelectSql = QStringLiteral("SELECT * FROM ") + Table;
    s.UpdateTable = Table;
    s.KeyField = Key;
    s.NameField = QStringLiteral("NAME");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300}};
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.ChoiceButton = QStringLiteral("ToolButtonSelect");
    s.DoubleClick = TReferenceListShape::Gesture::Always;   // the mode decides
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.DeleteFailureErrorBox = true;
    return s;
}

void TStockNameList::KeepContextCommands(const QStringList& Buttons)
{
    if (!PopupMenu1)
        return;
    // An action named "ToolButtonSelectMenu" is compared as "ToolButtonSelect"; those not listed
    // are hidden, not removed.
    for (QAction* a : PopupMenu1->actions())
        if (!Buttons.contains(a->objectName().chopped(4)))   // "<button>Menu"
            a->setVisible(false);
}

void TStockNameList::AfterOpen()
{
    if (ChoiceButton)
        ChoiceButton->setEnabled(PickMode);
}

void TStockNameList::OnNewRow(ado::DataSet& Data)
{
    Data.fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("..."));
}

void TStockNameList::CheckRow(ado::DataSet& Data)
{
    // The base class's checks run first. The "..." of a new row is not blank and passes.
    TReferenceListWindow::CheckRow(Data);
    if (Data.fieldByName(QStringLiteral("NAME")).asString().trimmed().isEmpty())
        throw ado::Error(QStringLiteral("Не заполнено наименование."));
}

void TStockNameList::ChooseClick()
{
    if (!PickMode)
        return;
    // An open, filled list may still have no current row, hence the recNo test.
    const bool chosen = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty() && ADOQuery_SELECT->recNo() >= 0;
    if (chosen)
        ChooseRow();
    // Comes after ChooseRow, and 2 differs from both Accepted (1) and Rejected (0).
    done(chosen ? QDialog::Accepted : 2);
}

void TStockNameList::OnDoubleClick()
{
    if (PickMode)
        ChooseClick();
}

void TStockNameList::OnEnterOnRow()
{
    if (PickMode)
        ChooseClick();
}
