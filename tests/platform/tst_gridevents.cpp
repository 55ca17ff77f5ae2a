// The events a window's handlers get from the grid layer, over real datasets: the
// check before a cell is edited (editors and check boxes), keys pressed in an open
// editor, cell backgrounds chosen per row with the focused row keeping its colours,
// double clicks a handler takes, and records taken out of the loaded rows while the
// stored rows stay.
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/TableView.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace grid;

class TestGridEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void editingAskedBeforeEveryEdit_data();
    void editingAskedBeforeEveryEdit();
    void keysOfAnOpenEditorAreSeenAndKept_data();
    void keysOfAnOpenEditorAreSeenAndKept();
    void backgroundPerRowFocusedRowKeepsItsColours();
    void doubleClickTakenByTheHandler();
    void loadedRecordRemovedStoredRowStays_data();
    void loadedRecordRemovedStoredRowStays();

private:
    struct Fixture {
        std::unique_ptr<ado::Query> query;
        std::unique_ptr<ado::DataSource> source;
        std::unique_ptr<TableView> view;
        Column* name = nullptr;
        Column* flag = nullptr;
    };
    Fixture shownView();
    QString storedName(int id);
    int storedCount();
    std::unique_ptr<ado::Connection> m_conn;
};

void TestGridEvents::initTestCase()
{
    const ado::ConnectionSettings s = testdb::freshDatabase();
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE TABLE dbo.T_GRID_EVENTS (ID int PRIMARY KEY, NAME text, FLAG boolean)"));
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

void TestGridEvents::init()
{
    testenv::isolateConfig();
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral(
        "DELETE FROM dbo.T_GRID_EVENTS; "
        "INSERT INTO dbo.T_GRID_EVENTS VALUES (1, 'один', false), (2, 'два', false), (3, 'три', NULL), "
        "(4, 'четыре', true)"));
}

// a shown view over the table with a text column and a check box column
TestGridEvents::Fixture TestGridEvents::shownView()
{
    Fixture f;
    f.query = std::make_unique<ado::Query>(m_conn.get());
    f.query->setSql(QStringLiteral("select ID, NAME, FLAG from dbo.T_GRID_EVENTS order by ID"));
    f.query->setUpdateTable(QStringLiteral("dbo.T_GRID_EVENTS"));
    f.query->setKeyFields({QStringLiteral("ID")});
    f.query->open();
    f.source = std::make_unique<ado::DataSource>(f.query.get());
    f.view = std::make_unique<TableView>();
    f.view->setDataSource(f.source.get());
    for (const char* field : {"ID", "NAME", "FLAG"}) {
        Column* c = f.view->addColumn(QStringLiteral("Col") + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(QLatin1String(field));
        c->setWidth(120);
    }
    f.name = f.view->columnByName(QStringLiteral("ColNAME"));
    f.flag = f.view->columnByName(QStringLiteral("ColFLAG"));
    f.flag->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    f.view->resize(500, 300);
    f.view->show();
    if (!QTest::qWaitForWindowExposed(f.view.get()))
        qWarning("view not exposed");
    return f;
}

QString TestGridEvents::storedName(int id)
{
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("select NAME from dbo.T_GRID_EVENTS where ID = %1").arg(id));
    q.open();
    return q.field(0).asString();
}

int TestGridEvents::storedCount()
{
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("select count(*) from dbo.T_GRID_EVENTS"));
    q.open();
    return q.field(0).asInteger();
}

static QPoint cellCentre(TableView& view, int record, Column* column)
{
    const QModelIndex idx = view.viewModel()->index(view.rowOfRecord(record), column->index());
    return view.tableWidget()->visualRect(idx).center();
}

// A refusal keeps an editor closed and a check box as it is; an allowed edit happens.
// The handler is told the view and the column each time.
void TestGridEvents::editingAskedBeforeEveryEdit_data()
{
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<bool>("allow");
    QTest::newRow("editor allowed") << false << true;
    QTest::newRow("editor refused") << false << false;
    QTest::newRow("check box allowed") << true << true;
    QTest::newRow("check box refused") << true << false;
}

void TestGridEvents::editingAskedBeforeEveryEdit()
{
    QFETCH(bool, checkBox);
    QFETCH(bool, allow);
    Fixture f = shownView();
    QList<Column*> asked;
    f.view->OnEditing = [&](TableView* view, Column* column, bool& allowed) {
        QCOMPARE(view, f.view.get());
        QVERIFY(allowed);   // comes true
        asked << column;
        allowed = allow;
    };
    Column* column = checkBox ? f.flag : f.name;
    const QPoint at = cellCentre(*f.view, 1, column);
    QTest::mouseClick(f.view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
    if (checkBox) {
        QCOMPARE(asked, QList<Column*>{column});
        f.query->close();
        f.query->open();
        QCOMPARE(f.view->value(1, f.flag).toBool(), allow);   // false before
        return;
    }
    QTest::mouseDClick(f.view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.last(), column);
    QCOMPARE(f.view->activeEditor() != nullptr, allow);
    // nothing is kept between two edits: the next one asks again
    if (QWidget* editor = f.view->activeEditor())
        QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!f.view->activeEditor());
    const int before = int(asked.size());
    f.view->showEditor();
    QCOMPARE(asked.size(), before + 1);
    QCOMPARE(f.view->activeEditor() != nullptr, allow);
    QCOMPARE(storedName(2), QStringLiteral("два"));
}

// Keys pressed in an open editor reach the handler with the edited column, and the
// editor still acts on them: Enter writes the typed text, Escape drops it.
void TestGridEvents::keysOfAnOpenEditorAreSeenAndKept_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");
    // what the table holds once the editor is done (an editor still open is posted)
    QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("два-2");
    QTest::newRow("Insert") << int(Qt::Key_Insert) << QStringLiteral("два-2");
    QTest::newRow("F5") << int(Qt::Key_F5) << QStringLiteral("два-2");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QStringLiteral("два");
}

void TestGridEvents::keysOfAnOpenEditorAreSeenAndKept()
{
    QFETCH(int, key);
    QFETCH(QString, stored);
    Fixture f = shownView();
    QList<QPair<Column*, int>> seen;
    f.view->OnEditKeyDown = [&](TableView* view, Column* column, int k) {
        QCOMPARE(view, f.view.get());
        seen << qMakePair(column, k);
    };
    f.view->setFocusedRecord(1);
    f.view->setFocusedColumn(f.name);
    f.view->showEditor();
    auto* editor = qobject_cast<QLineEdit*>(f.view->activeEditor());
    QVERIFY(editor);
    editor->setFocus();
    editor->setText(QStringLiteral("два-2"));
    QTest::keyClick(editor, Qt::Key(key));
    QCOMPARE(seen, (QList<QPair<Column*, int>>{{f.name, key}}));
    // keys of the grid itself, with no editor open, are not this event's
    if (!f.view->activeEditor())
        QTest::keyClick(f.view->tableWidget(), Qt::Key_F5);
    QCOMPARE(seen.size(), 1);
    if (f.view->activeEditor())
        f.view->postEditor();
    QCOMPARE(storedName(2), stored);
}

// The handler chooses the background of a row's cells; the focused row is told it is
// focused and keeps the focus colours even when a colour is chosen for it.
void TestGridEvents::backgroundPerRowFocusedRowKeepsItsColours()
{
    Fixture f = shownView();
    f.view->setFocusedRecord(0);
    QSet<int> focusedRecords;
    const QColor marked(0x20, 0xc0, 0x40);
    f.view->OnCustomDrawCell = [&](TableView*, TableView::CellDraw& cell) {
        if (cell.focused)
            focusedRecords << cell.record;
        if (cell.record == 0 || cell.record == 2)
            cell.background = marked;
    };
    const QImage shot = f.view->tableWidget()->viewport()->grab().toImage();
    testenv::grabTo(f.view.get(), QStringLiteral("grid_cell_backgrounds.png"));
    auto pixelAt = [&](int record) {
        const QRect r = f.view->tableWidget()->visualRect(
            f.view->viewModel()->index(f.view->rowOfRecord(record), f.name->index()));
        return shot.pixelColor(r.right() - 3, r.top() + 3);
    };
    QCOMPARE(pixelAt(2), marked);
    QVERIFY(pixelAt(1) != marked);
    QVERIFY(pixelAt(0) != marked);   // focused: the focus colours stay
    QCOMPARE(focusedRecords, QSet<int>{0});
}

// A handler that takes a double click keeps the editor closed; one that leaves it lets
// the view open the editor and emit cellDoubleClicked.
void TestGridEvents::doubleClickTakenByTheHandler()
{
    Fixture f = shownView();
    bool take = true;
    QList<int> records;
    f.view->OnCellDblClick = [&](TableView*, int record, Column* column, bool& handled) {
        QCOMPARE(column, f.name);
        records << record;
        handled = take;
    };
    QSignalSpy left(f.view.get(), &TableView::cellDoubleClicked);
    const QPoint at = cellCentre(*f.view, 2, f.name);
    QTest::mouseClick(f.view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(records, QList<int>{2});
    QVERIFY(!f.view->activeEditor());
    QCOMPARE(left.size(), 0);
    take = false;
    QTest::mouseDClick(f.view->tableWidget()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(records, (QList<int>{2, 2}));
    QVERIFY(f.view->activeEditor());
    QCOMPARE(left.size(), 1);
}

// A record taken out of the loaded rows leaves the view and the dataset; the table
// keeps every row, and the current row moves as after a delete.
void TestGridEvents::loadedRecordRemovedStoredRowStays_data()
{
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("currentId");   // the dataset's current row afterwards
    QTest::newRow("focused row in the middle") << 1 << 1 << 3;
    QTest::newRow("focused last row") << 3 << 3 << 3;
    QTest::newRow("row before the focused one") << 2 << 0 << 3;
    QTest::newRow("row after the focused one") << 0 << 2 << 1;
}

void TestGridEvents::loadedRecordRemovedStoredRowStays()
{
    QFETCH(int, focused);
    QFETCH(int, removed);
    QFETCH(int, currentId);
    Fixture f = shownView();
    f.view->setFocusedRecord(focused);
    const int removedId = f.view->value(removed, f.view->columnByName(QStringLiteral("ColID"))).toInt();
    f.view->removeLoadedRecord(removed);
    QCOMPARE(f.query->fieldByName(QStringLiteral("ID")).asInteger(), currentId);
    QCOMPARE(f.view->value(f.view->focusedRecord(), f.view->columnByName(QStringLiteral("ColID"))).toInt(), currentId);
    QCOMPARE(f.view->rowCount(), 3);
    QCOMPARE(f.query->recordCount(), 3);
    QVERIFY(!f.query->locate(QStringLiteral("ID"), removedId));
    QCOMPARE(storedCount(), 4);
    // out of range or on a closed list: nothing happens
    f.view->removeLoadedRecord(10);
    f.query->close();
    f.view->removeLoadedRecord(0);
    QCOMPARE(storedCount(), 4);
}

QTEST_MAIN(TestGridEvents)
#include "tst_gridevents.moc"
