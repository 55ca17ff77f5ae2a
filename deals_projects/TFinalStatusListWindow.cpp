/*
 * Edits a status table in which a tick marks the final status, and watches that at least one row
 * carries it. Once BindFinalMark has hooked the grid, ticking a box asks for consent before the
 * row is posted. A missing mark is reported after a post, and on closing it keeps the window open.
 */
#include "TFinalStatusListWindow.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"

const QString TFinalStatusListWindow::NoProjectFinalText = QStringLiteral(
    "Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной работы "
    "[ПРОЕКТОВ].");

TFinalStatusListWindow::TFinalStatusListWindow(TReferenceListShape Shape, TFinalStatusRules Rules, QWidget* Owner)
    : TReferenceListWindow(std::move(Shape), Owner), m_rules(std::move(Rules))
{
}

TReferenceListShape TFinalStatusListWindow::StatusShape(const QString& Caption, const QString& Table,
                                                       const QString& Key, const QString& Name, int NameLength,
                                                       const QString& ColourField, int ColourLength,
                                                       const QString& EmptyText)
{
    TReferenceListShape s;
    s.Caption = Caption;
    s.SelectSql = QStringLiteral("select * from ") + Table;
    s.UpdateTable = Table;
    s.KeyField = Key;
    s.NameField = Name;
    // The tick-box column is named FINAL here, so rules used with this shape need the same name in
    // FinalField, or the posting hook would not recognise the column.
    s.Columns = {{Name, QStringLiteral("Наименование"), 300, NameLength},
                 {ColourField, QStringLiteral("Метка цветом"), 110, ColourLength, true, false,
                  int(grid::EditorKind::Color)},
                 {QStringLiteral("FINAL"), QStringLiteral("Это финал"), 90, 10, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.ChoicePanel = true;
    s.EmptyText = EmptyText;
    return s;
}

void TFinalStatusListWindow::BindFinalMark()
{
    grid::TableView* view = cxGrid1DBTableView1;
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        if (column && column->fieldName().compare(m_rules.FinalField, Qt::CaseInsensitive) == 0)
            FinalMarkPosting(post);
    };
}

int TFinalStatusListWindow::FinalCount() const
{
    // the table and column names are this program's own
    ado::Query count(DataModule1->ADOConnection1);
    // A separate query counts the rows in the database, so a tick still pending in the grid is not
    // included. Two rows holding 'True' give 2, which is accepted; a count of 0 brings up the
    // messages.
    count.setSql(QStringLiteral("select count(*) as c from  ") + Shape().UpdateTable + QStringLiteral(" WHERE ")
                 + m_rules.FinalField + QStringLiteral(" = 'True'"));
    count.setReadOnly(true);
    count.open();
    return count.fieldByName(QStringLiteral("c")).asInteger();
}

void TFinalStatusListWindow::FinalMarkPosting(bool& post)
{
    ado::Query* list = ADOQuery_SELECT;
    // the box was ticked when its new value is the mark: the user sets it
    const bool ticked = grid::isChecked(list->fieldByName(m_rules.FinalField).value());
    if (!ticked)
        return;   // clearing the mark posts at once
    // The view must not post as well, since this method posts or cancels the row itself once the
    // question is answered.
    post = false;
    if (!DataModule1->AskYesNo(m_rules.TickQuestion)) {
        list->cancel();
        return;
    }
    list->post();
    if (m_rules.ReopenAfterTick) {
        // Read before the list closes, so that locate can return to the same row.
        const QVariant key = list->fieldByName(Shape().KeyField).value();
        list->close();
        list->open();
        list->locate(Shape().KeyField, key);
    }
}

void TFinalStatusListWindow::AfterRowPosted()
{
    if (FinalCount() == 0)
        DataModule1->ShowInfoMessage(m_rules.NoFinalAfterPost);
}

void TFinalStatusListWindow::done(int result)
{
    // Starts at 1 so that a failed count lets the window close. A count of 0 returns before the
    // base class is called, which leaves the window open.
    int finals = 1;
    try {
        finals = FinalCount();
    } catch (const std::exception&) {
        // a list that cannot be counted (the connection is gone) does not hold the window
    }
    if (finals == 0) {
        DataModule1->ShowInfoMessage(m_rules.NoFinalOnClose);
        return;
    }
    TReferenceListWindow::done(result);
}
