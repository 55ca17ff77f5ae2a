// Row marks of lists with the client-side column "ischeck", the kept position of a
// reopened list, deleting marked rows, and grid layouts stored in the registry.
#include "Gridselectunit.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include "registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>
#include <memory>

using grid::Column;
using grid::TableView;

namespace {

// a list of the items with its view, as a card's goods grid holds it
struct List {
    // Declaration order matters: members are destroyed in reverse, so the view goes before the
    // source it reads and the source before its query. The column pointers below come from the
    // view and are not owned here.
    std::unique_ptr<ado::Query> query;
    std::unique_ptr<ado::DataSource> source;
    std::unique_ptr<grid::BandedTableView> view;
    Column* mark = nullptr;
    Column* name = nullptr;
    Column* id = nullptr;

    // Takes a dataset record number, not a displayed row; on a sorted view the two differ. The
    // field is looked up on each call, so this still works after a reopen.
    int idOf(int record) const { return query->value(record, query->fieldIndex("ID")).toInt(); }
    // Gives -1 both for a closed dataset and for one with no current row, so a test can expect -1
    // for a list that has become empty.
    int currentId() const { return query->active() && query->recNo() >= 0 ? idOf(query->recNo()) : -1; }
    // Keeps the order GetMarkedRecords returns, which is the displayed order: with names sorted
    // descending, marks on items 4 and 5 come out as {5, 4}.
    QList<int> markedIds() const
    {
        QList<int> out;
        for (int record : GetMarkedRecords(view.get()))
            out << idOf(record);
        return out;
    }
};

} // namespace

// The tests share one connection and one message script. The table is refilled before each test
// and each test opens its own list, so no test depends on rows or marks left by another.
class TestGridSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void markAllAndToggle();
    void viewsWithoutMarkColumn_data();
    void viewsWithoutMarkColumn();
    void spaceBarAndClickOnSortedGrid();
    void refreshKeepPosition();
    void refreshThatFailsKeepsTheRows_data();
    void refreshThatFailsKeepsTheRows();
    void refreshKeepNextPosition_data();
    void refreshKeepNextPosition();
    void keepPositionEdges_data();
    void keepPositionEdges();
    void keepPositionHoldsRecordViews_data();
    void keepPositionHoldsRecordViews();
    void deleteMarkedRows_data();
    void deleteMarkedRows();
    void failedDeleteIsReportedAndListReloaded();
    void layoutsAcrossRestart();
    void neverStoredLayout();
    void unwritableRegistryReachesTheCaller();

private:
    // markExpression is pasted into the select as the ischeck value. The default gives false for
    // every row; another expression can give some rows NULL.
    List openList(const QString& where = QString(), const QString& markExpression = QStringLiteral("cast(0 as boolean)"));
    // ids is a comma-separated list pasted into an "in (...)" clause, so it must hold at least one
    // number.
    int countIds(const QString& ids);
    std::unique_ptr<ado::Connection> m_conn;
    TMessageScript m_script;
};

void TestGridSelect::initTestCase()
{
    DataModule1 = new TDataModule1(nullptr);
    const ado::ConnectionSettings s = testdb::freshDatabase();
    // The foreign key from T_MARK_REF to T_MARK_ITEMS is what lets a test make the server refuse a
    // delete: an item with a reference row cannot be removed.
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS dbo; "
        "CREATE TABLE dbo.T_MARK_ITEMS (ID int PRIMARY KEY, NAME text); "
        "CREATE TABLE dbo.T_MARK_REF (ID int PRIMARY KEY, ITEM_ID int REFERENCES dbo.T_MARK_ITEMS(ID))"));
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

void TestGridSelect::cleanupTestCase()
{
    // The installed pointer refers to a member of this object, so it must be withdrawn before the
    // object is destroyed.
    InstallMessageScript(nullptr);
    delete DataModule1;
    DataModule1 = nullptr;
}

void TestGridSelect::init()
{
    testenv::isolateConfig();
    // Assigning a fresh script drops the messages and answers of the previous test, while the
    // object keeps its address for the pointer installed next.
    m_script = TMessageScript();
    InstallMessageScript(&m_script);
    // Reference rows go first, otherwise the foreign key would block emptying the item table. With
    // IDs 1 to 5 read in ID order, record n holds ID n + 1. By name the order is болт 1, винт 4,
    // гайка 2, шайба 3, шуруп 5.
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral(
        "DELETE FROM dbo.T_MARK_REF; DELETE FROM dbo.T_MARK_ITEMS; "
        "INSERT INTO dbo.T_MARK_ITEMS VALUES (1, 'болт'), (2, 'гайка'), (3, 'шайба'), (4, 'винт'), (5, 'шуруп')"));
}

void TestGridSelect::cleanup() { InstallMessageScript(nullptr); }

// Returning the struct moves the unique pointers but not the objects they own, so the raw pointers
// between query, source and view stay valid.
List TestGridSelect::openList(const QString& where, const QString& markExpression)
{
    List l;
    l.query = std::make_unique<ado::Query>(m_conn.get());
    // ischeck is computed by the select and is no column of the table. The order by ID fixes the
    // record numbers the tests write as literals, such as record 3 for ID 4.
    l.query->setSql(QStringLiteral("select ID, NAME, %1 as ischeck from dbo.T_MARK_ITEMS %2 order by ID")
                        .arg(markExpression, where));
    // Table and key are named explicitly, since the select also carries the computed ischeck,
    // which the table lacks.
    l.query->setUpdateTable(QStringLiteral("dbo.T_MARK_ITEMS"));
    l.query->setKeyFields({QStringLiteral("ID")});
    l.query->open();
    l.source = std::make_unique<ado::DataSource>(l.query.get());
    l.view = std::make_unique<grid::BandedTableView>();
    l.view->setObjectName(QStringLiteral("dxDBGridTovarDBBandedTableView1"));
    l.view->setDataSource(l.source.get());
    l.view->addBand(QStringLiteral("Товары"));
    // The order of these addColumn calls gives the indexes ID 0, NAME 1 and ischeck 2; tests pass
    // the 2 as a literal, so a column added in between would break them.
    l.id = l.view->addColumn(QStringLiteral("dxDBGridTovarID"));
    l.id->setFieldName(QStringLiteral("ID"));
    l.name = l.view->addColumn(QStringLiteral("dxDBGridTovarNAME"));
    l.name->setFieldName(QStringLiteral("NAME"));
    l.mark = l.view->addColumn(QStringLiteral("dxDBGridTovarischeck"));
    l.mark->setFieldName(QStringLiteral("ischeck"));
    l.mark->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    l.mark->setReadOnly(true);   // the list's own handlers toggle it
    return l;
}

int TestGridSelect::countIds(const QString& ids)
{
    return testdb::scalar(m_conn.get(), QStringLiteral("select count(*) from dbo.T_MARK_ITEMS where ID in (%1)").arg(ids)).toInt();
}

// ---------------------------------------------------------------- marks

void TestGridSelect::markAllAndToggle()
{
    // Only record 2 (ID 3) starts as NULL, the others as false, so both kinds of unmarked value
    // occur in one list.
    List l = openList(QString(), QStringLiteral("case when ID = 3 then NULL else false end"));
    QCOMPARE(FindMarkColumn(l.view.get()), l.mark);
    QCOMPARE(MarkColumnIndex(l.view.get()), 2);

    // NULL is unmarked; toggling marks it
    QVERIFY(!IsRecordMarked(l.view.get(), 2));
    ToggleRecordMark(l.view.get(), 2);
    QVERIFY(IsRecordMarked(l.view.get(), 2));
    QCOMPARE(l.markedIds(), QList<int>{3});

    // The return value is the number of rows handled, here all five, including the one already
    // marked.
    QCOMPARE(MarkAllRows(l.view.get(), true), 5);
    QCOMPARE(l.markedIds(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(l.query->state(), ado::DataSetState::Browse);   // nothing written
    QCOMPARE(MarkAllRows(l.view.get(), false), 5);
    QVERIFY(l.markedIds().isEmpty());

    // arguments out of range change nothing
    MarkRecordInColumn(l.view.get(), -1, 2, true);
    // In each pair only one argument is out of range: first record -1 with the valid column 2,
    // here record 0 with column -1. Thus each bound is tested separately.
    MarkRecordInColumn(l.view.get(), 0, -1, true);
    MarkRow(l.view.get(), 99, true);
    ToggleRowMark(l.view.get(), -1);
    ToggleRecordMark(l.view.get(), -1);
    QVERIFY(!IsRecordMarkedInColumn(l.view.get(), 0, -1));
    QVERIFY(!IsRecordMarkedInColumn(l.view.get(), -1, 2));
    QVERIFY(l.markedIds().isEmpty());

    // rows count as displayed; marks follow the records
    l.view->sortBy(l.name, grid::SortOrder::Descending);   // шуруп, шайба, гайка, винт, болт
    // Row 0 is шуруп (ID 5) and row 3 is винт (ID 4). Had the calls taken record numbers, IDs 1
    // and 4 would be marked instead.
    MarkRow(l.view.get(), 0, true);
    ToggleRowMark(l.view.get(), 3);
    QVERIFY(IsRowMarked(l.view.get(), 0));
    QVERIFY(IsRowMarkedInColumn(l.view.get(), 3, 2));
    QCOMPARE(l.markedIds(), (QList<int>{5, 4}));             // in row order
    // Row 1 is шайба (ID 3). It lies between the two marked rows, so the expected list becomes {5,
    // 3, 4} and not the order in which the marks were set.
    l.view->setFocusedRowIndex(1);
    MarkFocusedRow(l.view.get(), true);
    QCOMPARE(l.markedIds(), (QList<int>{5, 3, 4}));

    // marks live in the client only: the table has no such column, and a reopen clears them
    l.query->close();
    l.query->open();
    QVERIFY(l.markedIds().isEmpty());
}

void TestGridSelect::viewsWithoutMarkColumn_data()
{
    // Each kind lacks something a mark needs: the column, a dataset, a table view, or the view
    // itself. The same calls must then do nothing for all four.
    QTest::addColumn<int>("kind");
    QTest::newRow("table view without ischeck") << 0;
    QTest::newRow("table view not bound to a dataset") << 1;
    QTest::newRow("card view") << 2;
    QTest::newRow("no view") << 3;
}

void TestGridSelect::viewsWithoutMarkColumn()
{
    QFETCH(int, kind);
    List l = openList();
    // Declared after the list, so the card view is destroyed before the data source it points to.
    std::unique_ptr<QObject> other;
    // Stays null for kind 3, which passes a null view to each function below.
    QObject* view = nullptr;
    if (kind == 0) {
        // l.mark is not used after this; the checks at the end read ischeck through the query,
        // which still has the field.
        l.view->removeColumn(l.mark);
        view = l.view.get();
    } else if (kind == 1) {
        auto* unbound = new TableView;
        // The field name alone is not enough: a column bound to ischeck is no mark column while
        // its view has no dataset.
        Column* c = unbound->addColumn(QStringLiteral("Mark"));
        c->setFieldName(QStringLiteral("ischeck"));
        other.reset(unbound);
        view = unbound;
    } else if (kind == 2) {
        // This view has both the ischeck field and a live dataset, so only its kind rules it out.
        auto* card = new grid::CardView;
        card->setDataSource(l.source.get());
        card->addRow()->setFieldName(QStringLiteral("ischeck"));
        other.reset(card);
        view = card;
    }
    QCOMPARE(FindMarkColumn(view), nullptr);
    QCOMPARE(MarkColumnIndex(view), -1);
    // Answers -1 and not 0, so that a view without marks can be told from a list with no rows.
    QCOMPARE(MarkAllRows(view, true), -1);
    QVERIFY(!IsRowMarked(view, 0));
    QVERIFY(!IsRecordMarked(view, 0));
    ToggleRowMark(view, 0);
    ToggleRecordMark(view, 0);
    MarkFocusedRow(view, true);
    // 32 is the code of Qt::Key_Space, the key that toggles a mark where there is one.
    MarkKeyPress(view, 32);
    MarkCellClick(view, 0, nullptr);
    QVERIFY(GetMarkedRecords(view).isEmpty());
    // With confirm false, finding no marks is silent, which the empty script below confirms. With
    // confirm true it would bring up a message.
    DeleteMarkedRows(view, false);
    QVERIFY(m_script.said.empty());
    // no row got a value
    for (int r = 0; r < l.query->recordCount(); ++r)
        QCOMPARE(l.query->value(r, l.query->fieldIndex("ischeck")), QVariant(false));
    QCOMPARE(countIds("1,2,3,4,5"), 5);
}

void TestGridSelect::spaceBarAndClickOnSortedGrid()
{
    List l = openList();
    TableView* view = l.view.get();
    // The mark column is read-only, so the grid does not edit it; these two connections do the
    // toggling. Using the view as context ends them when it is destroyed.
    connect(view, &TableView::keyPressed, view, [view](int key) { MarkKeyPress(view, key); });
    connect(view, &TableView::cellClicked, view, [view](int record, Column* c) { MarkCellClick(view, record, c); });
    // The clicks below need real column positions and row heights, so the view gets a size and
    // must be on screen before any coordinates are computed.
    view->resize(500, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->sortBy(l.name, grid::SortOrder::Descending);      // шуруп 5, шайба 3, гайка 2, винт 4, болт 1
    // Displayed row 1 is шайба, which is record 2 with ID 3. Record 1 would be ID 2, so a handler
    // mixing up the two numbers marks the wrong item.
    view->setFocusedRowIndex(1);
    view->setFocusedColumn(l.mark);
    QCOMPARE(view->focusedRecord(), 2);
    QTest::keyClick(view->tableWidget(), Qt::Key_Space);
    QCOMPARE(l.markedIds(), QList<int>{3});                  // the focused row, not dataset row 1
    QTest::keyClick(view->tableWidget(), Qt::Key_Space);
    QVERIFY(l.markedIds().isEmpty());
    // The row stays focused and only the column changes, so an unchanged list shows that the
    // handler looks at the focused column as well.
    view->setFocusedColumn(l.name);
    QTest::keyClick(view->tableWidget(), Qt::Key_Space);
    QVERIFY(l.markedIds().isEmpty());                        // not in the mark column

    // a click in the mark column toggles the clicked row; elsewhere it does nothing
    QTableView* table = view->tableWidget();
    // Positions are relative to the viewport, without the headers, so the clicks are sent to
    // table->viewport(). They are read at each call and so follow any scrolling.
    const auto cellCentre = [&](int row, Column* c) {
        return QPoint(table->columnViewportPosition(c->index()) + table->columnWidth(c->index()) / 2,
                      table->rowViewportPosition(row) + table->rowHeight(row) / 2);
    };
    // Displayed row 3 is винт, ID 4. Clicking it again at the end clears the same mark, so the
    // click toggles rather than sets.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(3, l.mark));
    QCOMPARE(l.markedIds(), QList<int>{4});
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(0, l.name));
    QCOMPARE(l.markedIds(), QList<int>{4});
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(3, l.mark));
    QVERIFY(l.markedIds().isEmpty());
}

// ---------------------------------------------------------------- kept position

void TestGridSelect::refreshKeepPosition()
{
    List l = openList();
    QVERIFY(l.query->locate(QStringLiteral("ID"), 3));
    // a card changed the row meanwhile
    testdb::execAsOwner(m_conn->settings().database,
                            QStringLiteral("UPDATE dbo.T_MARK_ITEMS SET NAME = 'шайба пружинная' WHERE ID = 3; "
                                           "INSERT INTO dbo.T_MARK_ITEMS VALUES (0, 'анкер')"));
    // The new item 0 sorts first, so ID 3 moves from record 2 to record 3. Restoring the old
    // record number would land on ID 2; only a search by key finds the right row.
    RefreshKeepPosition(l.view.get(), l.query.get(), QStringLiteral("ID"));
    QCOMPARE(l.currentId(), 3);
    // The changed name shows that the rows were read again and not merely repositioned.
    QCOMPARE(l.query->fieldByName("NAME").asString(), QStringLiteral("шайба пружинная"));
    QCOMPARE(l.view->rowCount(), 6);
    QCOMPARE(l.view->focusedRecord(), l.query->recNo());
    // An update lock left on would stop the view from following later changes, so the refresh must
    // release it before it returns.
    QVERIFY(!l.view->isUpdating());
}

// A refresh the server refuses says so and leaves the rows shown, and the row the
// user was on, as they were.
void TestGridSelect::refreshThatFailsKeepsTheRows_data()
{
    QTest::addColumn<bool>("next");
    QTest::newRow("refresh keeping the row") << false;
    QTest::newRow("refresh keeping the next row") << true;
}

void TestGridSelect::refreshThatFailsKeepsTheRows()
{
    QFETCH(bool, next);
    List l = openList();
    QVERIFY(l.query->locate(QStringLiteral("ID"), 3));
    const int rows = l.view->rowCount();
    // Renaming the table makes the reopen fail on the server while the rows and the reference from
    // T_MARK_REF stay intact.
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral("ALTER TABLE dbo.T_MARK_ITEMS RENAME TO T_AWAY"));
    if (next)
        RefreshKeepNextPosition(l.view.get(), l.query.get(), QStringLiteral("ID"));
    else
        RefreshKeepPosition(l.view.get(), l.query.get(), QStringLiteral("ID"));
    // The name is restored before any check, because a failing QCOMPARE returns from the test at
    // once and would leave the table missing for the tests that follow.
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral("ALTER TABLE dbo.T_AWAY RENAME TO T_MARK_ITEMS"));
    const QStringList infos = m_script.texts(TMessageScript::Info);
    QCOMPARE(infos.size(), 1);
    // The message must carry the server's own text after the heading line. The table appears there
    // in lower case because the unquoted name was folded.
    QVERIFY2(infos.first().startsWith(QStringLiteral("ВНИМАНИЕ не удалось обновить список.\n"))
                 && infos.first().contains(QStringLiteral("t_mark_items")),
             qPrintable(infos.first()));
    QVERIFY(l.query->active());
    QCOMPARE(l.view->rowCount(), rows);
    // Starting from ID 3, the keep-next variant is expected on ID 4 even though the reopen failed;
    // the plain variant stays on 3.
    QCOMPARE(l.currentId(), next ? 4 : 3);
    QCOMPARE(l.view->focusedRecord(), l.query->recNo());
    QVERIFY(!l.view->isUpdating());
}

void TestGridSelect::refreshKeepNextPosition_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("currentId");
    // 0 means that no row is deleted before the refresh.
    QTest::addColumn<int>("deletedId");
    QTest::addColumn<int>("expectedId");
    QTest::newRow("middle row removed: the next one") << "" << 3 << 3 << 4;
    QTest::newRow("first row removed") << "" << 1 << 1 << 2;
    // ID 5 has no successor, so the row before it, ID 4, is the fallback.
    QTest::newRow("last row removed: the one before") << "" << 5 << 5 << 4;
    // The where clause leaves a list with no neighbour on either side. If the row survives it is
    // current again; if it is gone there is no current row, which currentId() reports as -1.
    QTest::newRow("single row kept: the first row") << "where ID = 2" << 2 << 0 << 2;
    QTest::newRow("single row removed: empty list") << "where ID = 2" << 2 << 2 << -1;
}

void TestGridSelect::refreshKeepNextPosition()
{
    QFETCH(QString, where);
    QFETCH(int, currentId);
    QFETCH(int, deletedId);
    QFETCH(int, expectedId);
    List l = openList(where);
    QVERIFY(l.query->locate(QStringLiteral("ID"), currentId));
    // Deleted behind the query's back, so the dataset still shows the row when the refresh starts
    // and can look for its neighbour.
    if (deletedId > 0)
        testdb::execAsOwner(m_conn->settings().database,
                                QStringLiteral("DELETE FROM dbo.T_MARK_ITEMS WHERE ID = %1").arg(deletedId));
    RefreshKeepNextPosition(l.view.get(), l.query.get(), QStringLiteral("ID"));
    QCOMPARE(l.currentId(), expectedId);
    QCOMPARE(l.view->focusedRecord(), l.query->recNo());
    QVERIFY(!l.view->isUpdating());
}

void TestGridSelect::keepPositionEdges_data()
{
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("nullKey");
    // The value BeginKeepPosition must return: the key itself, 0 when there is no key to keep
    // (closed dataset or NULL), or -1 when the open dataset lacks the field.
    QTest::addColumn<int>("expectedKey");
    QTest::newRow("open dataset") << "ID" << false << false << 3;
    QTest::newRow("key field in other case") << "id" << false << false << 3;
    QTest::newRow("closed dataset") << "ID" << true << false << 0;
    // The closed state is tested before the field name, so this gives 0 and not -1.
    QTest::newRow("closed dataset, missing field") << "NO_SUCH_FIELD" << true << false << 0;
    QTest::newRow("missing key field") << "NO_SUCH_FIELD" << false << false << -1;
    QTest::newRow("NULL key") << "ID" << false << true << 0;
}

void TestGridSelect::keepPositionEdges()
{
    QFETCH(QString, keyField);
    QFETCH(bool, closed);
    QFETCH(bool, nullKey);
    QFETCH(int, expectedKey);
    List l = openList(QString(), QStringLiteral("cast(0 as boolean)"));
    // nullif turns ID 3 into NULL and "nulls last" moves that row to the end: 1, 2, 4, 5, NULL. It
    // is therefore record 4 instead of record 2.
    if (nullKey)
        l.query->setSql(QStringLiteral("select nullif(ID, 3) as ID, NAME, cast(0 as boolean) as ischeck "
                                       "from dbo.T_MARK_ITEMS order by ID nulls last"));
    l.query->close();
    l.query->open();
    l.query->setRecNo(nullKey ? 4 : 2);   // the row of ID 3
    if (closed)
        l.query->close();
    const int key = BeginKeepPosition(l.view.get(), l.query.get(), keyField);
    QCOMPARE(key, expectedKey);
    // The lock is taken whatever key came back, even 0 or -1, so each BeginKeepPosition needs its
    // EndKeepPosition, also on a closed dataset.
    QVERIFY(l.view->isUpdating());
    // the list is reopened elsewhere and moves to its first row
    if (!closed) {
        l.query->close();
        l.query->open();
    }
    // On a closed dataset this only releases the view; it must not open the dataset.
    EndKeepPosition(l.view.get(), l.query.get(), keyField, key);
    QVERIFY(!l.view->isUpdating());
    QCOMPARE(l.query->active(), !closed);
    // Only a positive key is searched for. With 0 or -1 the dataset stays on the first row after
    // the reopen, which is ID 1.
    if (!closed)
        QCOMPARE(l.currentId(), key > 0 ? key : 1);
    // a key that is gone leaves the dataset where it is
    if (!closed) {
        // Record 1 is chosen because it is not the first row: a failed search that jumped to the
        // start would be noticed.
        l.query->setRecNo(1);
        EndKeepPosition(l.view.get(), l.query.get(), QStringLiteral("ID"), 777);
        QCOMPARE(l.query->recNo(), 1);
    }
}

void TestGridSelect::keepPositionHoldsRecordViews_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("card view") << false;
    QTest::newRow("vertical grid") << true;
}

// a card or a vertical grid over the list waits for the reopen as a table view does
void TestGridSelect::keepPositionHoldsRecordViews()
{
    QFETCH(bool, vertical);
    List l = openList();
    // Declared after the list so that it is destroyed first, before the source and query it is
    // bound to.
    std::unique_ptr<grid::RecordView> view;
    if (vertical)
        view = std::make_unique<grid::VerticalGrid>();
    else
        view = std::make_unique<grid::CardView>();
    view->setDataSource(l.source.get());
    QVERIFY(l.query->locate(QStringLiteral("ID"), 3));
    // The lock is put on the view passed in. The list's own table view is bound to the same
    // source, but takes no part in the calls.
    const int key = BeginKeepPosition(view.get(), l.query.get(), QStringLiteral("ID"));
    QCOMPARE(key, 3);
    QVERIFY(view->isUpdating());
    l.query->close();
    l.query->open();
    EndKeepPosition(view.get(), l.query.get(), QStringLiteral("ID"), key);
    QVERIFY(!view->isUpdating());
    QCOMPARE(l.currentId(), 3);
}

// ---------------------------------------------------------------- deleting marked rows

void TestGridSelect::deleteMarkedRows_data()
{
    QTest::addColumn<QList<int>>("markIds");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("infos");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QList<int>>("remaining");
    const QString none = QStringLiteral("Позиции не отмечены. Укажите позицию и повторите попытку.");
    const QString ask = QStringLiteral("Вы действительно хотите удалить все отмеченные позиции ?");
    const QList<int> all{1, 2, 3, 4, 5};
    QTest::newRow("no marks, no confirm: silent") << QList<int>{} << false << false << QStringList{} << QStringList{} << all;
    // The prepared answer is yes, yet no question is expected: without marks the user is told so
    // and never asked.
    QTest::newRow("no marks, confirm: told") << QList<int>{} << true << true << QStringList{none} << QStringList{} << all;
    QTest::newRow("answer no") << QList<int>{2, 4} << true << false << QStringList{} << QStringList{ask} << all;
    // Deleting 2 and 4 leaves gaps around rows that stay, so removing by shifting positions would
    // show as wrong IDs in the remaining list.
    QTest::newRow("answer yes") << QList<int>{2, 4} << true << true << QStringList{} << QStringList{ask} << QList<int>{1, 3, 5};
    QTest::newRow("no confirm") << QList<int>{1, 5} << false << false << QStringList{} << QStringList{} << QList<int>{2, 3, 4};
}

void TestGridSelect::deleteMarkedRows()
{
    QFETCH(QList<int>, markIds);
    QFETCH(bool, confirm);
    QFETCH(bool, answer);
    QFETCH(QStringList, infos);
    QFETCH(QStringList, questions);
    QFETCH(QList<int>, remaining);
    List l = openList();
    // Sorted by name, displayed rows no longer match record numbers (row 1 is ID 4, record 1 is ID
    // 2), so a delete that confuses them removes the wrong items.
    l.view->sortBy(l.name, grid::SortOrder::Ascending);
    // Marks are set by record, which locate finds from the ID. It also moves the dataset, so the
    // last marked row is the current one when the delete starts.
    for (int id : markIds)
        MarkRecord(l.view.get(), l.query->locate(QStringLiteral("ID"), id) ? l.query->recNo() : -1, true);
    // Must be set before the call, as the question is answered from the script while
    // DeleteMarkedRows runs.
    m_script.answers = {answer};
    DeleteMarkedRows(l.view.get(), confirm);
    QCOMPARE(m_script.texts(TMessageScript::Info), infos);
    QCOMPARE(m_script.texts(TMessageScript::Question), questions);
    QList<int> inList;
    for (int r = 0; r < l.query->recordCount(); ++r)
        inList << l.idOf(r);
    // Both lists are in ID order, since records follow the select and not the view's sorting.
    QCOMPARE(inList, remaining);
    QCOMPARE(l.view->rowCount(), remaining.size());
    QStringList ids;
    for (int id : remaining)
        ids << QString::number(id);
    // Two counts are needed: this one shows that the expected items are still in the table, the
    // next that no others are. For {1, 3, 5} both must be 3.
    QCOMPARE(countIds(ids.join(',')), remaining.size());
    QCOMPARE(countIds("1,2,3,4,5"), remaining.size());
    // No multiple selection may be left on the view after the delete, or the user would go on
    // working with several rows selected.
    QVERIFY(!l.view->multiSelect());
    QVERIFY(l.view->selectedRecords().size() <= 1);
}

void TestGridSelect::failedDeleteIsReportedAndListReloaded()
{
    // item 4 is used elsewhere: the server refuses to delete it
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral("INSERT INTO dbo.T_MARK_REF VALUES (1, 4)"));
    // Opened after the reference row is written; the list itself does not show that item 4 is in
    // use, so the refusal comes only from the server.
    List l = openList();
    MarkRecord(l.view.get(), 3, true);   // ID 4
    MarkRecord(l.view.get(), 4, true);   // ID 5: deleted before ID 4 is refused
    DeleteMarkedRows(l.view.get(), false);
    const QStringList infos = m_script.texts(TMessageScript::Info);
    QCOMPARE(infos.size(), 1);
    QVERIFY2(infos.first().startsWith(QStringLiteral("ВНИМАНИЕ не удалось удалить отмеченные позиции")), qPrintable(infos.first()));
    // Compared without regard to case, as the server may report the unquoted table name folded to
    // lower case.
    QVERIFY2(infos.first().contains(QStringLiteral("T_MARK_REF"), Qt::CaseInsensitive), qPrintable(infos.first()));
    // written whole or not at all; the list shows what the table holds
    QCOMPARE(countIds("1,2,3,4,5"), 5);
    QCOMPARE(l.query->recordCount(), 5);
    QCOMPARE(l.view->rowCount(), 5);
    // The reload also clears the marks, so after a failure the user has to mark the rows again.
    QVERIFY(l.markedIds().isEmpty());
    QVERIFY(!l.view->multiSelect());
    QVERIFY(!l.view->isUpdating());
}

// ---------------------------------------------------------------- layouts

void TestGridSelect::layoutsAcrossRestart()
{
    const QString key = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\2");
    // The block below destroys the first view before the second is made, so only the registry can
    // carry the layout across.
    const QString name = QStringLiteral("MainGrid2_ver53");
    {
        List l = openList();
        // The two settings are stored with opposite values on purpose: after the restore, cell
        // height must equal the stored AutoWidth (false), not the true set here.
        l.view->setColumnAutoWidth(false);
        l.view->setCellAutoHeight(true);
        l.name->setWidth(250);
        // moveSection takes visual positions, hence visualIndex() and not index(). NAME moves from
        // position 1 to 0, while its column index stays 1.
        l.view->tableWidget()->horizontalHeader()->moveSection(l.name->visualIndex(), 0);
        l.id->setCustomizable(false);   // visible now, but not offered to the user
        SaveGridLayout(l.view.get(), key, name);
    }
    QVERIFY(m_script.said.empty());
    {
        reg::Registry r;
        // The layout lies in a subkey named after it, below the given key, so several layouts can
        // share one parent key.
        QVERIFY(r.openKey(key + "\\" + name, false));
        QCOMPARE(r.readBool(QStringLiteral("AutoWidth")), false);
    }
    // a new run: the form's view, restored
    List l = openList();
    // Set again because this is a new view, and before the restore, which hides columns that are
    // not customizable.
    l.id->setCustomizable(false);
    // The opposite of the stored value, so the check after the restore cannot pass by chance.
    l.view->setColumnAutoWidth(true);
    RestoreGridLayout(l.view.get(), key, name);
    QVERIFY(!l.view->columnAutoWidth());
    QVERIFY(!l.view->cellAutoHeight());                       // follows the stored AutoWidth
    QCOMPARE(l.view->visibleColumns().first(), l.name);
    QCOMPARE(l.name->width(), 250);
    QVERIFY(!l.id->visible());                                // hidden although stored visible
    QVERIFY(l.mark->visible());
    // Restoring must match the stored entries to the existing columns and not add new ones.
    QCOMPARE(l.view->columnCount(), 3);
    QVERIFY(m_script.said.empty());
}

void TestGridSelect::neverStoredLayout()
{
    List l = openList();
    // Both start switched off, so finding them on afterwards shows that a missing layout sets
    // these defaults.
    l.view->setColumnAutoWidth(false);
    l.view->setCellAutoHeight(false);
    // The rule that hides such columns applies even when nothing was stored; the other two stay
    // visible in their original order.
    l.mark->setCustomizable(false);
    RestoreGridLayout(l.view.get(), QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\3_1"),
                      QStringLiteral("MainGrid3_1_ver53"));
    QVERIFY(l.view->columnAutoWidth());
    QVERIFY(l.view->cellAutoHeight());
    QVERIFY(!l.mark->visible());
    QCOMPARE(l.view->visibleColumns(), (QList<Column*>{l.id, l.name}));
    QVERIFY(m_script.said.empty());
}

void TestGridSelect::unwritableRegistryReachesTheCaller()
{
    // the registry file's place is taken by a folder: storing the layout fails first
    const QString file = reg::Registry::fileName(reg::Root::CurrentUser);
    // A folder cannot be created where a file of that name exists, so any registry file is removed
    // first.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    List l = openList();
    // The failure must leave SaveGridLayout as an exception and show no message of its own, so
    // that the caller decides what to tell the user.
    QVERIFY_THROWS_EXCEPTION(grid::GridError,
                             SaveGridLayout(l.view.get(), QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\4"),
                                            QStringLiteral("MainGrid4_ver53")));
    QVERIFY(m_script.said.empty());
    // restoring from it is silent and turns the automatic sizes on
    l.view->setColumnAutoWidth(false);
    // An unreadable store is treated like a layout that was never saved: no exception, no message,
    // automatic width on.
    RestoreGridLayout(l.view.get(), QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\4"), QStringLiteral("MainGrid4_ver53"));
    QVERIFY(l.view->columnAutoWidth());
    QVERIFY(m_script.said.empty());
}

// The views are widgets, so the generated main needs an application object with GUI support. The
// moc output is included after it because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_MAIN(TestGridSelect)
#include "tst_gridselect.moc"
