// Small dataset, query and control services that the windows of every subsystem
// call instead of repeating the same steps.
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include <QComboBox>
#include <QGroupBox>
#include <deque>

// Runs the close, bind and open cycle on queries, fills combo boxes, flips grid options and locks
// a form's editors for viewing. CreateQuery hands out short-lived queries on ADOConnection1, and
// the two task checks build on it, reading a missing row as not final. MakeLayoutReadOnly walks
// the layout tree and passes the controls it finds to MakeControlReadOnly, which chooses between
// disabling them and only stopping edits. Two results outlive the calls: StockDocFinalStateIds, a
// comma-joined list, and HiddenModulesMask, changed after the database has taken the update.
void TDataModule1::Reopen(ado::Query& Query, std::initializer_list<std::pair<QString, QVariant>> Parameters)
{
    Query.close();
    // A parameter left out of the list is not touched here, so a reused query runs with whatever
    // value it already held.
    for (const auto& [name, value] : Parameters)
        Query.paramByName(name).setValue(value);
    Query.open();
}

void TDataModule1::ReopenAndLocate(int Key, ado::DataSet* DataSet, const QString& KeyFieldName)
{
    // Reopening rereads the rows but loses the current position, hence the search by key
    // afterwards.
    DataSet->close();
    DataSet->open();
    // exact integer match; when the row is gone the dataset stays on the row opening left it on
    DataSet->locate(KeyFieldName, Key);
}

void TDataModule1::FillComboFromQuery(ado::Query* Query, QComboBox* ComboBox, const QString& FieldName)
{
    // The query is opened before the combo box is cleared, so an open that throws leaves the old
    // items in place.
    Query->close();
    Query->open();
    ComboBox->clear();
    for (Query->first(); !Query->eof(); Query->next())
        ComboBox->addItem(Query->fieldByName(FieldName).asString());
}

void TDataModule1::OpenQueryWithParams(ado::Query* Query, const QString& FirstLine, const QString& SecondLine,
                                       const QString& ThirdLine, const QMap<QString, int>& Parameters)
{
    Query->close();
    ado::SqlText& sql = Query->SQL();
    sql.clear();
    // The text is complete before any parameter is bound, because the names belong to the new
    // statement, not the one just cleared.
    sql.add(FirstLine);
    sql.add(SecondLine);
    sql.add(ThirdLine);
    // QMap keeps its keys in ascending order
    for (auto it = Parameters.cbegin(); it != Parameters.cend(); ++it)
        Query->paramByName(it.key()).setValue(it.value());
    Query->open();
}

// The caller owns the returned query. A failed open is shown to the user and not rethrown, so the
// result may be inactive and active() has to be checked before reading it.
ado::Query* TDataModule1::CreateQuery(const QString& SqlText, bool Open)
{
    auto* query = new ado::Query();
    try {
        query->setConnection(ADOConnection1);
        query->SQL().add(SqlText);
        if (Open)
            query->open();
    } catch (const std::exception& e) {
        ShowInfoMessage(QStringLiteral("Ошибка получения данных") + ExceptionText(e));
    }
    return query;
}

void TDataModule1::ExecuteSql(const QString& SqlText)
{
    // Unlike CreateQuery, nothing is caught here: a refused statement reaches the caller as an
    // exception.
    ado::Command command(ADOConnection1);
    command.setCommandText(SqlText);
    command.execute();
}

void TDataModule1::ToggleBandedGroupByBox(grid::BandedTableView* View)
{
    View->setGroupByBox(!View->groupByBox());
}

void TDataModule1::ToggleGroupByBox(grid::TableView* View)
{
    View->setGroupByBox(!View->groupByBox());
}

void TDataModule1::ToggleColumnAutoWidth(grid::TableView* View)
{
    // Each option is inverted from its own value, so two that differ stay different: width on and
    // height off become width off and height on.
    View->setColumnAutoWidth(!View->columnAutoWidth());
    View->setCellAutoHeight(!View->cellAutoHeight());
}

void TDataModule1::LoadStockDocFinalStates()
{
    // Emptied first, so a failed read cannot leave ids from an earlier load.
    StockDocFinalStateIds.clear();
    try {
        if (ADOQueryStockDocFinalStates->active())
            ADOQueryStockDocFinalStates->close();
        ADOQueryStockDocFinalStates->open();
        if (!ADOQueryStockDocFinalStates->isEmpty()) {
            for (ADOQueryStockDocFinalStates->first(); !ADOQueryStockDocFinalStates->eof();
                 ADOQueryStockDocFinalStates->next())
                StockDocFinalStateIds += ADOQueryStockDocFinalStates->fieldByName(QStringLiteral("ID_STOCK_DOC_STATE")).asString()
                    + QLatin1Char(',');
            // Each id was added with a comma after it: 3, 5 and 8 give "3,5,8,", and dropping the
            // last character leaves "3,5,8".
            StockDocFinalStateIds.chop(1);
        }
    } catch (const std::exception&) {
        // the ids read so far stay; the lists build their conditions from what there is
    }
    // A separate try, so the query is closed even when reading failed, and a failing close does
    // not cost the ids already collected.
    try {
        if (ADOQueryStockDocFinalStates->active())
            ADOQueryStockDocFinalStates->close();
    } catch (const std::exception&) {
    }
}

void TDataModule1::MakeLayoutReadOnly(layout::LayoutControl* LayoutControl)
{
    if (!LayoutControl)
        return;
    // first in, first out: groups give their nodes, items their control
    std::deque<layout::LayoutNode*> nodes;
    for (layout::LayoutNode* node : LayoutControl->topLevelNodes())
        nodes.push_back(node);
    while (!nodes.empty()) {
        layout::LayoutNode* node = nodes.front();
        nodes.pop_front();
        if (layout::LayoutGroup* group = node->asGroup()) {
            for (layout::LayoutNode* child : group->children())
                nodes.push_back(child);
            // A group has no control of its own to lock; its children wait in the queue, which
            // handles nesting of any depth without recursion.
            continue;
        }
        layout::LayoutItem* item = node->asItem();
        QWidget* control = item ? item->control() : nullptr;
        if (!control)
            continue;
        // The box is opened up instead of disabled, since Qt disables the children of a disabled
        // widget and grids inside could then no longer be scrolled.
        if (qobject_cast<QGroupBox*>(control)) {
            // a group box holding controls: walked breadth-first
            std::deque<QWidget*> inside{control};
            while (!inside.empty()) {
                QWidget* box = inside.front();
                inside.pop_front();
                // Direct children only: a recursive search would also return the inner widgets of
                // a grid and disable them one by one.
                for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (qobject_cast<QGroupBox*>(child))
                        inside.push_back(child);
                    else
                        MakeControlReadOnly(child);
                }
            }
            continue;
        }
        MakeControlReadOnly(control);
    }
}

void TDataModule1::MakeControlReadOnly(QWidget* Control)
{
    if (!Control)
        return;
    // a grid stays enabled (it can still be scrolled, sorted and copied from) but its
    // table views, banded ones included, no longer edit
    if (auto* gridControl = qobject_cast<grid::Grid*>(Control)) {
        for (QWidget* view : gridControl->views())
            if (auto* table = qobject_cast<grid::TableView*>(view))
                table->setEditing(false);
        return;
    }
    if (auto* table = qobject_cast<grid::TableView*>(Control)) {
        table->setEditing(false);
        return;
    }
    // Left enabled on purpose of its contents: a disabled box would take all its children with it.
    if (qobject_cast<QGroupBox*>(Control))
        return;
    Control->setEnabled(false);
}

void TDataModule1::SaveHiddenModules(int Mask, bool Relayout)
{
    // An unchanged mask costs no database call and no new menu layout, even when Relayout is true.
    if (Mask == HiddenModulesMask)
        return;
    ADOCommandUdateManager->paramByName(QStringLiteral("id_manager"))
        .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
    ADOCommandUdateManager->paramByName(QStringLiteral("hidden_modules")).setValue(Mask);
    // a refused update leaves the held set as stored
    ADOCommandUdateManager->execute();
    HiddenModulesMask = Mask;
    if (Relayout && MainWindowLink)
        MainWindowLink->LayoutModuleMenu();
}

bool TDataModule1::IsTaskStateFinal(int StateId)
{
    // CreateQuery gives up ownership, so unique_ptr frees the query on each return. A NULL flag is
    // turned into 0 by the statement and reads as not final.
    std::unique_ptr<ado::Query> query(CreateQuery(
        QStringLiteral("select isnull(IS_FINAL,0) as IS_FINAL from dbo.PRIZNAK_CONTACT where ID_PRIZNAK_CONTACT = ")
            + QString::number(StateId),
        true));
    // An open that failed, already reported by CreateQuery, and an unknown id both end here.
    if (!query->active() || query->isEmpty())
        return false;
    return query->fieldByName(QStringLiteral("IS_FINAL")).asBoolean();
}

bool TDataModule1::IsTaskFinal(int TaskId)
{
    // The join goes from the task to its state in one statement, so the caller needs no state id.
    std::unique_ptr<ado::Query> query(CreateQuery(
        QStringLiteral("select isnull(IS_FINAL,0) as IS_FINAL from dbo.PRIZNAK_CONTACT p join LIST_CONTACT_COMPANY c "
                       "on p.ID_PRIZNAK_CONTACT = c.ID_PRIZNAK_CONTACT where ID_CONTACT = ")
            + QString::number(TaskId),
        true));
    if (!query->active() || query->isEmpty())
        return false;
    return query->fieldByName(QStringLiteral("IS_FINAL")).asBoolean();
}
