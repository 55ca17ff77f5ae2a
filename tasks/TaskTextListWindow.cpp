/*
 * Fills in the settings that the task text lists share and adds one step to a pick: the chosen
 * text goes to the caller's memo before the base class does its own writing.
 */
#include "TaskTextListWindow.h"
#include "ado/Query.h"

TReferenceListShape TTaskTextListWindow::TextListShape(const QString& Caption, const QString& Table,
                                                       const QString& Key, const QString& Name,
                                                       const QString& EmptyText)
{
    TReferenceListShape s;
    s.Caption = Caption;
    s.SelectSql = QStringLiteral("SELECT * FROM ") + Table;
    s.UpdateTable = Table;
    s.KeyField = Key;
    s.NameField = Name;
    s.Columns = {{Name, QStringLiteral("Наименование"), 420, 255}};
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = EmptyText;
    s.DeleteFailureErrorBox = true;
    return s;
}

void TTaskTextListWindow::WriteChoice()
{
    // TargetMemo is a QPointer, so it turns null by itself if the caller's memo is destroyed
    // first.
    SetControlText(TargetMemo, ADOQuery_SELECT->fieldByName(Shape().NameField).asString());
    TReferenceListWindow::WriteChoice();
}
