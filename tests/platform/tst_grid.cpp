// The grid layer over real datasets: columns bound to fields, sorting, the shared
// filter, footer summaries with exact decimals, client-only values, editing and
// deleting, the update state, layouts in the registry, lists read on demand, card
// views, vertical grids, editors and their owners, and the look of a list.
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/Export.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include "registry/Registry.h"
#include "xlsx/WorkbookReader.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>
#include <QtTest>
#include <memory>

using namespace grid;

namespace {

using testenv::residentKb;

// Amounts are written as text because a double literal could not hold them. Malformed text would
// turn into zero here, so the literals have to be well formed.
ado::Decimal dec(const char* text) { return ado::Decimal::fromStringOrZero(QString::fromUtf8(text)); }

} // namespace

// QTest runs initTestCase() once and init() before each test function, and before each data row of
// one. The tests share the open connection and one table; each builds its own query, data source
// and view. Those are declared in that order, so that C++ destroys the view first, then the
// source, then the query they both lean on.
class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void textsGoThroughTheTranslator();
    void hyperlinkTarget_data();
    void hyperlinkTarget();
    void checkBoxValues_data();
    void checkBoxValues();
    void columnsBindCaseInsensitivelyAndFollowReopen();
    void sortingByHeaderClick();
    void sharedFilter();
    void programsFilterBesidesTheUsers();
    void emptyTextOnlyOverAnEmptyList();
    void colourValues_data();
    void colourValues();
    void lookupCellChosenFromItsTexts();
    void footerSummariesAreExact();
    void clientValuesNeverReachTheServer();
    void editingWritesThroughTheDataSet();
    void deleteSelection();
    void updateStateDefersRepaintAndPosition();
    void groupingRowsAndPanel();
    void groupSummariesInGroupRows();
    void columnAutoWidthFillsTheView();
    void layoutSurvivesRestart();
    void layoutOfNeverStoredViewAndForeignColumns();
    void lazyListOpensFast();
    void lazyListSortedWithBoundedMemory();
    void editorsKnowTheirView();
    void cardViewAndVerticalGrid();
    void bandedListLooksRight();
    void exportToWorkbook();
    void exportMatchesTheGrid();
    void exportLazyList();

private:
    // The argument is put into the SQL text as it stands, so a caller passes a whole clause, such
    // as "where ID <= 3", or nothing.
    std::unique_ptr<ado::Query> itemsQuery(const QString& where = QString());
    // Opened in initTestCase() and kept for the whole run; queries hold a plain pointer to it, so
    // it has to outlive them.
    std::unique_ptr<ado::Connection> m_conn;
};

void TestGrid::initTestCase()
{
    const ado::ConnectionSettings s = testdb::freshDatabase();
    // Apart from the key the columns accept NULL, which many tests depend on. numeric(20,2) leaves
    // 18 digits before the point, enough for the 17-digit amount that a double cannot hold.
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS dbo; "
        "CREATE TABLE dbo.T_GRID_ITEMS (ID int PRIMARY KEY, NAME text, AMOUNT numeric(20,2), DAT timestamp, "
        "  FLAG boolean, SITE text)"));
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

// The rows are picked for their edge cases: ID 1 has an amount beyond a double's precision, ID 2 a
// NULL flag, ID 3 a NULL date, ID 4 neither amount nor site. Names mix capitals and small letters
// to show that case is ignored. Tests address rows by record number, which is zero-based: record 2
// is ID 3.
void TestGrid::init()
{
    testenv::isolateConfig();
    // every test starts from the same five rows
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral(
        "DELETE FROM dbo.T_GRID_ITEMS; "
        "INSERT INTO dbo.T_GRID_ITEMS VALUES "
        " (1, 'Иванов', 12345678901234567.89, '2026-01-05 10:00', true, 'www.example.com'), "
        " (2, 'петров', 0.01, '2026-02-01 09:30', NULL, 'https://secure.example.com'), "
        " (3, 'Сидоров', 0.10, NULL, false, 'mailto:office@example.com'), "
        " (4, 'абрамов', NULL, '2025-12-31 23:59', true, NULL), "
        " (5, 'Яковлев', 100.00, '2026-03-10 12:00', false, 'example.com:8080/path')"));
}

std::unique_ptr<ado::Query> TestGrid::itemsQuery(const QString& where)
{
    auto q = std::make_unique<ado::Query>(m_conn.get());
    // Ordering by ID makes the record number ID - 1, on which the expected numbers in the tests
    // rest. The last field, ischeck, is computed: the table has no such column, so it serves for
    // marks that live on the client.
    q->setSql(QStringLiteral("select ID, NAME, AMOUNT, DAT, FLAG, SITE, cast(0 as boolean) as ischeck "
                             "from dbo.T_GRID_ITEMS %1 order by ID").arg(where));
    // A select with a computed field does not by itself say where a changed row goes; the table
    // and the key name the target for posting and deleting.
    q->setUpdateTable(QStringLiteral("dbo.T_GRID_ITEMS"));
    q->setKeyFields({QStringLiteral("ID")});
    q->open();
    return q;
}

// a view with one column per field of the items query
static void addItemColumns(TableView& view)
{
    // Columns are added in the order of the select list, so their indexes are ID 0, NAME 1, AMOUNT
    // 2 and so on. The object names, such as "ColDAT", are what the layout tests look up later.
    const QStringList fields{"ID", "NAME", "AMOUNT", "DAT", "FLAG", "SITE", "ischeck"};
    for (const QString& f : fields) {
        Column* c = view.addColumn(QStringLiteral("Col") + f);
        c->setFieldName(f);
        c->setCaption(f);
    }
}

// ---------------------------------------------------------------- texts

void TestGrid::textsGoThroughTheTranslator()
{
    testenv::ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // A failed QCOMPARE returns from the slot at once. The guard takes the translator out on that
    // path too; otherwise later tests that expect the plain English panel text could fail as well.
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    // The expected text is the translation context, a bar and the source text, so the comparison
    // proves both that the text passes through the translator and under which context.
    QCOMPARE(TableView::groupByBoxText(), QStringLiteral("grid|Drag a column header here to group by that column"));
    TableView view;
    view.setGroupByBox(true);
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("GroupByBox"))->text(), TableView::groupByBoxText());
    QCOMPARE(Filter::operatorText(FilterOperator::Contains), QStringLiteral("filter|contains"));
}

// ---------------------------------------------------------------- editors by kind

void TestGrid::hyperlinkTarget_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("target");
    QTest::newRow("empty stays empty") << "" << "http://" << "";
    QTest::newRow("bare host gets the prefix") << "www.example.com" << "http://" << "http://www.example.com";
    QTest::newRow("http kept") << "http://example.com/a" << "http://" << "http://example.com/a";
    QTest::newRow("https kept") << "https://secure.example.com" << "http://" << "https://secure.example.com";
    // The scheme is recognised whatever its case, and the text comes back with its capitals.
    QTest::newRow("HTTPS in capitals kept") << "HTTPS://Example.com" << "http://" << "HTTPS://Example.com";
    QTest::newRow("mailto kept") << "mailto:office@example.com" << "http://" << "mailto:office@example.com";
    // Read as a URL, "example.com:" would look like a scheme. The port after the colon tells that
    // it is a host, so the prefix is added.
    QTest::newRow("host with port is no scheme") << "example.com:8080/path" << "http://" << "http://example.com:8080/path";
    QTest::newRow("no prefix") << "www.example.com" << "" << "www.example.com";
    QTest::newRow("blanks around") << "  www.example.com " << "http://" << "http://www.example.com";
}

void TestGrid::hyperlinkTarget()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, target);
    // The qualification is needed: inside the class the plain name means this test slot, which
    // hides the function of the same name in the grid namespace.
    QCOMPARE(grid::hyperlinkTarget(text, prefix), target);

    // what a click on the cell opens
    QList<QUrl> opened;
    // Collects the addresses in place of opening them, so no browser starts during the test. The
    // opener is set for the program as a whole and refers to a local list, hence the empty one put
    // back below.
    setHyperlinkOpener([&](const QUrl& url) { opened << url; });
    EditorProperties props = EditorProperties::ofKind(EditorKind::HyperLink);
    props.prefix = prefix;
    // The result tells whether there was something to open; an empty cell gives false.
    QCOMPARE(openHyperlink(text, props), !target.isEmpty());
    setHyperlinkOpener({});
    if (!target.isEmpty()) {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::None), QUrl(target, QUrl::TolerantMode).toString(QUrl::None));
    }
}

void TestGrid::checkBoxValues_data()
{
    // The first column is an SQL expression put into the select. The cast in it decides the type
    // that arrives, so the same check box is tried with boolean, text, integer and numeric values.
    QTest::addColumn<QString>("sqlValue");
    QTest::addColumn<int>("state");
    // The box has two states here: NULL looks like false, not like a third, partly checked state.
    QTest::newRow("NULL shows unchecked") << "NULL::boolean" << int(Qt::Unchecked);
    QTest::newRow("false") << "false" << int(Qt::Unchecked);
    QTest::newRow("true") << "true" << int(Qt::Checked);
    QTest::newRow("text True") << "'True'::text" << int(Qt::Checked);
    QTest::newRow("text False") << "'False'::text" << int(Qt::Unchecked);
    QTest::newRow("integer 1") << "1" << int(Qt::Checked);
    QTest::newRow("numeric 1") << "1::numeric" << int(Qt::Checked);
    QTest::newRow("numeric 0") << "0::numeric" << int(Qt::Unchecked);
    QTest::newRow("text 1") << "'1'::text" << int(Qt::Checked);
}

void TestGrid::checkBoxValues()
{
    QFETCH(QString, sqlValue);
    QFETCH(int, state);
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("select %1 as V").arg(sqlValue));
    q.open();
    ado::DataSource src(&q);
    TableView view;
    view.setDataSource(&src);
    Column* c = view.addColumn(QStringLiteral("V"));
    c->setFieldName(QStringLiteral("V"));
    c->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    const QModelIndex idx = view.viewModel()->index(0, 0);
    QCOMPARE(view.viewModel()->data(idx, Qt::CheckStateRole).toInt(), state);
    // The display text has to be empty, or the word for the value would stand beside the box.
    QCOMPARE(view.viewModel()->data(idx, Qt::DisplayRole).toString(), QString());

    // a card shows the same value the same way, and the export writes it as the grid
    // shows it: a tick, or nothing
    CardView card;
    card.setDataSource(&src);
    CardRow* r = card.addRow(QStringLiteral("V"));
    r->setFieldName(QStringLiteral("V"));
    r->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    QAbstractItemModel* cardModel = card.treeWidget()->model();
    // In the card's model column 0 holds the caption and column 1 the value.
    QCOMPARE(cardModel->data(cardModel->index(0, 1), Qt::CheckStateRole).toInt(), state);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("check.xlsx"));
    exportToXlsx(view, file);
    xlsx::WorkbookReader reader(file);
    const xlsx::SheetData sheet = reader.readSheet(0);
    // Row 0 of the sheet holds the headings, so the one data row is row 1. An unticked box leaves
    // its cell empty.
    QCOMPARE(sheet.value(1, 0).toString(), state == int(Qt::Checked) ? QStringLiteral("✓") : QString());
}

// ---------------------------------------------------------------- binding, sorting, filter

void TestGrid::columnsBindCaseInsensitivelyAndFollowReopen()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    Column* name = view.addColumn(QStringLiteral("ColName"));
    name->setFieldName(QStringLiteral("NAME"));          // the server names it "name"
    Column* missing = view.addColumn(QStringLiteral("ColMissing"));
    // A column whose field the dataset lacks is allowed: it stays in the view and yields invalid
    // values. Lists whose query returns fewer fields depend on this.
    missing->setFieldName(QStringLiteral("NO_SUCH_FIELD"));
    QCOMPARE(view.rowCount(), 5);
    QCOMPARE(view.displayText(0, name), QStringLiteral("Иванов"));
    QVERIFY(!view.value(0, missing).isValid());
    // Lookup by field name ignores case like the binding does; columnByName goes by the object
    // name given to addColumn.
    QCOMPARE(view.columnByFieldName(QStringLiteral("name")), name);
    QCOMPARE(view.columnByName(QStringLiteral("ColMissing")), missing);

    // the view follows the dataset's current row both ways
    q->setRecNo(3);
    QCOMPARE(view.focusedRecord(), 3);
    view.setFocusedRowIndex(1);
    QCOMPARE(q->recNo(), 1);

    // a reopen with fewer rows
    q->close();
    QCOMPARE(view.rowCount(), 0);
    // The SQL changes while the dataset is closed. The same Column objects must find their fields
    // again in the new result, NAME by its name and not by its old position.
    q->setSql(QStringLiteral("select ID, NAME from dbo.T_GRID_ITEMS where ID <= 2 order by ID"));
    q->open();
    QCOMPARE(view.rowCount(), 2);
    QCOMPARE(view.displayText(1, name), QStringLiteral("петров"));
    // A reopened dataset starts on its first row, and the view goes there too, although it stood
    // elsewhere before.
    QCOMPARE(view.focusedRecord(), 0);
}

void TestGrid::sortingByHeaderClick()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    view.resize(700, 300);
    view.show();
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    // Clicks in the middle of the section, away from the edges where a press would start resizing.
    // Section positions are given in the coordinates of the header's viewport, so the click is
    // sent there.
    const auto clickHeader = [&](Column* c) {
        const int x = header->sectionViewportPosition(c->index()) + header->sectionSize(c->index()) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 5));
    };
    // A row is a position on screen, a record a position in the dataset. Sorting moves rows and
    // leaves records alone, so each ID is read by way of recordOfRow().
    const auto ids = [&] {
        QList<int> out;
        for (int row = 0; row < view.rowCount(); ++row)
            out << view.value(view.recordOfRow(row), view.columnByFieldName("ID")).toInt();
        return out;
    };
    Column* name = view.columnByFieldName(QStringLiteral("NAME"));
    Column* amount = view.columnByFieldName(QStringLiteral("AMOUNT"));
    q->setRecNo(2);   // "Сидоров"

    // texts ignore case (Cyrillic too)
    clickHeader(name);
    QCOMPARE(name->sortOrder(), SortOrder::Ascending);
    // абрамов, Иванов, петров, Сидоров, Яковлев. By plain character codes the capitals would come
    // first and give 1, 3, 5, 4, 2.
    QCOMPARE(ids(), (QList<int>{4, 1, 2, 3, 5}));
    QCOMPARE(view.focusedRecord(), 2);                    // the current row stays current
    // Record 2 keeps the focus, but its place on screen is now row 3, the fourth.
    QCOMPARE(view.focusedRowIndex(), 3);
    clickHeader(name);
    QCOMPARE(name->sortOrder(), SortOrder::Descending);
    QCOMPARE(ids(), (QList<int>{5, 3, 2, 1, 4}));

    // numbers exactly, NULL first; another column replaces the sort
    clickHeader(amount);
    QCOMPARE(name->sortOrder(), SortOrder::None);
    // NULL (4), 0.01 (2), 0.10 (3), 100.00 (5), and the big amount (1). A column sorted for the
    // first time starts ascending, although the other one was descending.
    QCOMPARE(ids(), (QList<int>{4, 2, 3, 5, 1}));
    // The two mappings must undo each other; a stale one after a sort would send an edit to the
    // wrong record.
    for (int row = 0; row < view.rowCount(); ++row)
        QCOMPARE(view.rowOfRecord(view.recordOfRow(row)), row);
    view.clearSorting();
    QCOMPARE(ids(), (QList<int>{1, 2, 3, 4, 5}));
}

void TestGrid::sharedFilter()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    Filter* filter = view.filter();
    filter->addCondition(QStringLiteral("NAME"), FilterOperator::Contains, QStringLiteral("РОВ"));
    QCOMPARE(view.rowCount(), 2);                    // петров, Сидоров: case ignored
    // Conditions combine with "and": of петров with 0.01 and Сидоров with 0.10 just the second is
    // above 0.05. The limit is given as text and must be compared as a number.
    filter->addCondition(QStringLiteral("AMOUNT"), FilterOperator::Greater, QStringLiteral("0.05"));
    QCOMPARE(view.rowCount(), 1);
    QCOMPARE(view.recordOfRow(0), 2);
    // setConditions replaces what was there, so the condition on NAME is gone: four rows have an
    // amount above 0 and the fifth has NULL.
    filter->setConditions({{QStringLiteral("AMOUNT"), FilterOperator::Greater, 0}});
    QCOMPARE(view.rowCount(), 4);
    QCOMPARE(view.rowOfRecord(3), -1);               // a NULL amount fails a comparison
    filter->setActive(false);
    QCOMPARE(view.rowCount(), 5);
    filter->setActive(true);
    // Blanks takes no value; the one row without a date is record 2.
    filter->setConditions({{QStringLiteral("DAT"), FilterOperator::Blanks, {}}});
    QCOMPARE(view.rowCount(), 1);
    QCOMPARE(view.recordOfRow(0), 2);
    filter->clear();
    QCOMPARE(view.rowCount(), 5);
}

// The program's own filter of a list (a client filter) holds whatever the user's filter
// does: both narrow the rows, the user's controls do not clear it, and it follows the
// rows when the list is read again.
void TestGrid::programsFilterBesidesTheUsers()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    const int flag = q->fieldIndex(QStringLiteral("FLAG"));
    // The predicate receives a record number, not a screen row, because it decides which rows
    // exist in the first place. The field index is looked up once, outside. NULL turns into false,
    // so петров drops out together with the two false rows.
    view.setRecordFilter([&q, flag](int record) { return q->value(record, flag).toBool(); });
    QVERIFY(view.hasRecordFilter());
    QCOMPARE(view.rowCount(), 2);                    // Иванов, абрамов
    // The user's filter knows nothing of the program's: it still reports itself empty while rows
    // are hidden.
    QVERIFY(view.filter()->isEmpty());
    view.filter()->addCondition(QStringLiteral("NAME"), FilterOperator::Contains, QStringLiteral("ов"));
    QCOMPARE(view.rowCount(), 2);
    // Without the program's filter ID > 1 would leave four rows; together with the flag just
    // абрамов, record 3, remains.
    view.filter()->setConditions({{QStringLiteral("ID"), FilterOperator::Greater, 1}});
    QCOMPARE(view.rowCount(), 1);
    QCOMPARE(view.recordOfRow(0), 3);
    view.filter()->clear();
    QCOMPARE(view.rowCount(), 2);
    // The change is made on the server behind the view's back. After the reopen the predicate runs
    // over the new values, so the five rows pass without the filter being set again.
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral("UPDATE dbo.T_GRID_ITEMS SET FLAG = true"));
    q->close();
    q->open();
    QCOMPARE(view.rowCount(), 5);
    // An empty function takes the filter off.
    view.setRecordFilter({});
    QVERIFY(!view.hasRecordFilter());
    QCOMPARE(view.rowCount(), 5);
}

void TestGrid::emptyTextOnlyOverAnEmptyList()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    view.resize(520, 220);
    view.show();
    // The test compares painted pixels, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget* rows = view.tableWidget()->viewport();
    // whether the rows' area looks different with the text than without it
    const auto textDrawn = [&view, rows] {
        // Pending events run before the grab, so that a repaint or a rebuild still queued is in
        // the picture.
        const auto look = [rows] {
            QCoreApplication::processEvents();
            return rows->grab().toImage();
        };
        // Grabs the area as it is, then with the text removed, and puts the text back so that the
        // next call finds the view unchanged. Comparing the two pictures avoids depending on fonts
        // or positions.
        const QImage with = look();
        const QString text = view.emptyText();
        view.setEmptyText(QString());
        const QImage without = look();
        view.setEmptyText(text);
        return with != without;
    };
    const QString text = QStringLiteral("<Нет дополнительных адресов>");
    view.setProperty("emptyText", text);   // a property, as the program's windows may set it
    // With a name the class does not declare, setProperty would just attach a dynamic property and
    // the getter would still return nothing. This check proves that the property is a declared
    // one.
    QCOMPARE(view.emptyText(), text);

    QVERIFY(!textDrawn());                 // a list with rows
    view.filter()->addCondition(QStringLiteral("NAME"), FilterOperator::Contains, QStringLiteral("нет такого"));
    QCOMPARE(view.rowCount(), 0);
    QVERIFY(textDrawn());                  // no row left by the filter
    testenv::grabTo(&view, QStringLiteral("grid-empty-text.png"));
    view.filter()->clear();
    QVERIFY(!textDrawn());                 // rows back
    q->close();
    QVERIFY(textDrawn());                  // a closed list shows no row either
}

void TestGrid::colourValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red in the low byte") << QVariant(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("blue in the high byte") << QVariant(0xFF0000) << QColor(0, 0, 255);
    // Red is the lowest byte and blue the highest: 0x123456 splits into red 0x56, green 0x34 and
    // blue 0x12.
    QTest::newRow("mixed") << QVariant(0x123456) << QColor(0x56, 0x34, 0x12);
    // 49152 is 0x00C000, so just the green byte is set.
    QTest::newRow("a number as text") << QVariant(QStringLiteral("49152")) << QColor(0, 0xc0, 0);
    // This and the rows after it expect an invalid QColor, which means no colour at all and is not
    // the same as black.
    QTest::newRow("null") << QVariant() << QColor();
    QTest::newRow("negative (a system colour)") << QVariant(-16777201) << QColor();
    // 0x1000000 is the first number past the three colour bytes; cutting it down to 24 bits would
    // wrongly give black.
    QTest::newRow("beyond 24 bits") << QVariant(0x1000000) << QColor();
    QTest::newRow("not a number") << QVariant(QStringLiteral("красный")) << QColor();
}

void TestGrid::colourValues()
{
    QFETCH(QVariant, value);
    QFETCH(QColor, colour);
    QCOMPARE(colorOfValue(value), colour);
}

// A lookup column is edited by choosing one of its texts: the key of the text chosen
// is written to the row; choosing the text the cell shows writes nothing.
void TestGrid::lookupCellChosenFromItsTexts()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    QWidget host;
    // A child of the host window, which deletes it. The host is declared after the query and the
    // data source and so goes away before them.
    auto* view = new TableView(&host);
    view->setDataSource(&src);
    addItemColumns(*view);
    Column* id = view->columnByFieldName(QStringLiteral("ID"));
    EditorProperties lookup;
    // Pairs of key and text. No row has ID 6, so writing that key does not run into the primary
    // key.
    lookup.lookupItems = {{1, QStringLiteral("первый")}, {6, QStringLiteral("шестой")}};
    id->setEditor(lookup);
    host.resize(700, 300);
    view->resize(700, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    q->setRecNo(0);
    QCOMPARE(view->displayText(0, id), QStringLiteral("первый"));
    int posts = 0;
    // Counts the writes: without it a post of an unchanged value would go unnoticed.
    q->AfterPost = [&posts](ado::DataSet&) { ++posts; };
    // Does what a user does with the open list. setCurrentIndex alone does not emit activated(),
    // which QComboBox keeps for a user's choice, so the signal is sent by hand. Each call opens a
    // new editor, which has to start at the text the cell shows.
    auto choose = [&](const QString& text) {
        view->setFocusedColumn(id);
        view->showEditor();
        auto* editor = qobject_cast<QComboBox*>(view->activeEditor());
        QVERIFY(editor);
        QCOMPARE(editor->currentText(), view->displayText(q->recNo(), id));
        editor->setCurrentIndex(editor->findText(text));
        Q_EMIT editor->activated(editor->currentIndex());
    };
    choose(QStringLiteral("первый"));
    QCOMPARE(posts, 0);
    choose(QStringLiteral("шестой"));
    QCOMPARE(posts, 1);
    // The key of the chosen text, 6, was written into the ID field itself, so the row that had ID
    // 1 is now found under 6.
    QCOMPARE(testdb::scalarAsOwner(m_conn->settings().database,
                                   QStringLiteral("SELECT count(*) FROM dbo.T_GRID_ITEMS WHERE ID = 6")).toInt(), 1);
    QCOMPARE(view->displayText(q->recNo(), id), QStringLiteral("шестой"));
    // Choosing an entry also ends the editing; no editor stays open over the cell.
    QVERIFY(!view->activeEditor());
}

void TestGrid::footerSummariesAreExact()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    Column* amount = view.columnByFieldName(QStringLiteral("AMOUNT"));
    Column* id = view.columnByFieldName(QStringLiteral("ID"));
    Column* date = view.columnByFieldName(QStringLiteral("DAT"));
    amount->setFooterSummary(SummaryKind::Sum);
    // beyond what a double holds: 12345678901234567.89 + 0.01 + 0.10 + 100.00
    QCOMPARE(view.footerValue(amount).value<ado::Decimal>(), dec("12345678901234668.00"));
    QCOMPARE(view.footerText(amount), QStringLiteral("12345678901234668.00"));
    amount->setFooterSummary(SummaryKind::Count);
    QCOMPARE(view.footerValue(amount).toInt(), 4);    // NULL not counted
    amount->setFooterSummary(SummaryKind::Average);
    // Divided by the four amounts that are there, not by the five rows: 12345678901234668.00 / 4.
    QCOMPARE(view.footerValue(amount).value<ado::Decimal>(), dec("3086419725308667.00"));
    amount->setFooterSummary(SummaryKind::Min);
    QCOMPARE(view.footerValue(amount).value<ado::Decimal>(), dec("0.01"));
    date->setFooterSummary(SummaryKind::Max);
    // The value is 10 March at 12:00; the Date editor of the column makes the footer show the day
    // without the time.
    date->setEditor(EditorProperties::ofKind(EditorKind::Date));
    QCOMPARE(view.footerText(date), QStringLiteral("10.03.2026"));
    id->setFooterSummary(SummaryKind::Sum);
    // %1 is the place of the summary: 1 + 2 + 3 + 4 + 5 = 15.
    id->setFooterFormat(QStringLiteral("Итого: %1"));
    QCOMPARE(view.footerText(id), QStringLiteral("Итого: 15"));

    // over the rows shown, and after a change of a row
    view.filter()->addCondition(QStringLiteral("ID"), FilterOperator::LessOrEqual, 3);
    QCOMPARE(view.footerText(id), QStringLiteral("Итого: 6"));
    amount->setFooterSummary(SummaryKind::Sum);
    // The three rows left give 12345678901234567.89 + 0.01 + 0.10.
    QCOMPARE(view.footerText(amount), QStringLiteral("12345678901234568.00"));
    // The amount of ID 2 goes from 0.01 to 0.02, so the total must rise by exactly 0.01. A double
    // could not show that step at this size.
    q->setRecNo(1);
    q->edit();
    q->fieldByName(QStringLiteral("AMOUNT")).setValue(dec("0.02").toVariant());
    q->post();
    QCOMPARE(view.footerText(amount), QStringLiteral("12345678901234568.01"));
    view.filter()->clear();
    QCOMPARE(view.footerText(id), QStringLiteral("Итого: 15"));
}

// ---------------------------------------------------------------- values and editing

void TestGrid::clientValuesNeverReachTheServer()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    Column* mark = view.columnByFieldName(QStringLiteral("ischeck"));
    Column* name = view.columnByFieldName(QStringLiteral("NAME"));
    // The value goes into the dataset's row, where q->value() finds it too, but no edit begins:
    // the state stays Browse and there is nothing to post.
    view.setValue(2, mark, true);
    // NAME does exist in the table, and still setValue keeps the change on the client. Writing to
    // the server goes through the model's setData or the dataset's own edit and post.
    view.setValue(0, name, QStringLiteral("только здесь"));
    QCOMPARE(view.value(2, mark), QVariant(true));
    QCOMPARE(q->value(2, q->fieldIndex("ischeck")), QVariant(true));
    QCOMPARE(view.displayText(0, name), QStringLiteral("только здесь"));
    QCOMPARE(q->state(), ado::DataSetState::Browse);

    QCOMPARE(testdb::scalar(m_conn.get(), QStringLiteral("select NAME from dbo.T_GRID_ITEMS where ID = 1")).toString(),
             QStringLiteral("Иванов"));

    // the row being edited sees the value too, and keeps it after a cancel
    q->setRecNo(3);
    q->edit();
    view.setValue(3, mark, true);
    QCOMPARE(q->fieldByName("ischeck").value(), QVariant(true));
    // Cancel throws away what was edited in the row. The client value is no part of that edit, so
    // it has to be seen both during it and after it.
    q->cancel();
    QCOMPARE(q->fieldByName("ischeck").value(), QVariant(true));
    // with the views' controls off, one reset follows at the end
    QSignalSpy resets(q.get(), &ado::DataSet::rowsReset);
    q->disableControls();
    view.setValue(4, mark, true);
    view.setValue(1, mark, true);
    QCOMPARE(resets.size(), 0);
    q->enableControls();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(view.value(4, mark), QVariant(true));

    // a reopen forgets client values
    q->close();
    q->open();
    // The rows are read anew, so the field holds what the select computes, false.
    QCOMPARE(view.value(2, mark), QVariant(false));
}

void TestGrid::editingWritesThroughTheDataSet()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    QAbstractItemModel* m = view.viewModel();
    Column* name = view.columnByFieldName(QStringLiteral("NAME"));
    Column* flag = view.columnByFieldName(QStringLiteral("FLAG"));
    flag->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    // The indexes are made once and used throughout; that works because nothing in this test sorts
    // or filters the rows.
    const QModelIndex nameIdx = m->index(view.rowOfRecord(1), name->index());
    const QModelIndex flagIdx = m->index(view.rowOfRecord(1), flag->index());
    QVERIFY(m->flags(nameIdx) & Qt::ItemIsEditable);
    QVERIFY(m->flags(flagIdx) & Qt::ItemIsUserCheckable);
    // The model's setData is the path of a user's typing: it edits and posts in one go. The second
    // query below reads the table and finds both values without a further call.
    QVERIFY(m->setData(nameIdx, QStringLiteral("Петров-Водкин")));
    QVERIFY(m->setData(flagIdx, Qt::Checked, Qt::CheckStateRole));   // NULL -> checked
    ado::Query check(m_conn.get());
    check.setSql(QStringLiteral("select NAME, FLAG from dbo.T_GRID_ITEMS where ID = 2"));
    check.open();
    QCOMPARE(check.field(0).asString(), QStringLiteral("Петров-Водкин"));
    QCOMPARE(check.field(1).value(), QVariant(true));

    // read-only: the view, a column, the editor description
    view.setEditing(false);
    QVERIFY(!(m->flags(nameIdx) & Qt::ItemIsEditable));
    QVERIFY(!(m->flags(flagIdx) & Qt::ItemIsUserCheckable));
    view.setEditing(true);
    name->setReadOnly(true);
    QVERIFY(!(m->flags(nameIdx) & Qt::ItemIsEditable));
    // editor() is copied here, so the changed description takes effect when it is handed back with
    // setEditor.
    EditorProperties ro = flag->editor();
    ro.readOnly = true;
    flag->setEditor(ro);
    QVERIFY(!(m->flags(flagIdx) & Qt::ItemIsUserCheckable));

    // a refused write is reported, to the program's handler too, and keeps what was typed
    name->setReadOnly(false);
    // The refusal is watched from two sides: a signal of this view, and a handler that serves the
    // views in common and is told which one failed.
    QSignalSpy errors(&view, &TableView::editError);
    QStringList told;
    TableView::setEditErrorHandler([&](TableView* v, const QString& message) {
        QCOMPARE(v, &view);
        told << message;
    });
    Column* id = view.columnByFieldName(QStringLiteral("ID"));
    const QModelIndex idOfSecond = m->index(view.rowOfRecord(1), id->index());
    // ID 1 belongs to another row, so the server refuses the post. setData returns false, yet the
    // dataset stays in Edit with the typed 1 in the cell, so that the user can correct it or
    // cancel.
    QVERIFY(!m->setData(idOfSecond, 1));   // duplicate key
    QCOMPARE(errors.size(), 1);
    QCOMPARE(q->state(), ado::DataSetState::Edit);
    QCOMPARE(m->data(idOfSecond, Qt::DisplayRole).toString(), QStringLiteral("1"));
    // The signal has come by now, but the handler may be called later from the event loop, so the
    // test waits. A message box opened in the handler then does not sit inside setData.
    QTRY_COMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("duplicate key")), qPrintable(told.first()));
    q->cancel();
    QCOMPARE(m->data(idOfSecond, Qt::DisplayRole).toString(), QStringLiteral("2"));
    // The handler is static and captures locals of this test, so it has to be taken off before
    // they are gone.
    TableView::setEditErrorHandler({});

    // a row that cannot be written keeps the dataset, and the view goes back to it
    q->setRecNo(1);
    q->edit();
    // ID 3 is taken. Moving the focus to another row makes the dataset post first; the post fails,
    // and so the record must not change.
    q->fieldByName("ID").setValue(3);
    view.setFocusedRowIndex(4);
    QCOMPARE(q->recNo(), 1);
    // The view returns to the old row after the failed move, possibly through the event loop,
    // hence the waiting form.
    QTRY_COMPARE(view.focusedRecord(), 1);
    q->cancel();
}

void TestGrid::deleteSelection()
{
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral(
        "INSERT INTO dbo.T_GRID_ITEMS (ID, NAME) VALUES (6, 'шесть'), (7, 'семь'), (8, 'восемь')"));
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    // Descending order makes row numbers and record numbers differ, so mixing them up would show
    // in the expected lists.
    view.sortBy(view.columnByFieldName(QStringLiteral("ID")), SortOrder::Descending);
    view.setMultiSelect(true);
    QCOMPARE(view.selectedRecords(), QList<int>{0});    // the focused row is selected
    // The focused row counts as selected once multiple selection is on; it is cleared here, or ID
    // 1 would be deleted as well.
    view.clearSelection();
    view.selectRecord(5);   // ID 6
    view.selectRecord(7);   // ID 8
    QCOMPARE(view.selectedRecords(), (QList<int>{7, 5}));   // row order (descending IDs)
    // Two records go at once. Records behind a deleted one move up, so deleting by numbers noted
    // beforehand needs care: ID 7 was record 6 and is record 5 after both deletions.
    view.deleteSelection();
    QCOMPARE(q->recordCount(), 6);
    QCOMPARE(view.rowCount(), 6);
    // ID 8 is gone, so the top row in descending order is 7. The record number is asked for again,
    // since the old ones no longer hold.
    QCOMPARE(view.value(view.recordOfRow(0), view.columnByFieldName("ID")).toInt(), 7);
    QCOMPARE(testdb::scalar(m_conn.get(), QStringLiteral("select count(*) from dbo.T_GRID_ITEMS where ID in (6, 8)")).toInt(), 0);
}

void TestGrid::updateStateDefersRepaintAndPosition()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    // Updates nest: the view counts the begins and wakes up at the matching last end.
    view.beginUpdate();
    view.beginUpdate();
    QVERIFY(view.isUpdating());
    QVERIFY(!view.tableWidget()->updatesEnabled());
    q->close();
    QCOMPARE(view.rowCount(), 5);          // nothing rebuilt while updating
    q->setSql(QStringLiteral("select ID, NAME from dbo.T_GRID_ITEMS where ID > 2 order by ID"));
    q->open();
    // The dataset moves while the view sleeps. The last endUpdate has to take over the new rows,
    // IDs 3, 4 and 5, as well as the position, record 2.
    q->setRecNo(2);
    view.endUpdate();
    QVERIFY(view.isUpdating());            // nested
    view.endUpdate();
    QVERIFY(!view.isUpdating());
    QVERIFY(view.tableWidget()->updatesEnabled());
    QCOMPARE(view.rowCount(), 3);
    QCOMPARE(view.focusedRecord(), 2);
    view.endUpdate();                      // an extra end is harmless
    QVERIFY(!view.isUpdating());
}

void TestGrid::groupingRowsAndPanel()
{
    // With the sixth row the groups have different sizes, 1, 2 and 3, so rows counted to the wrong
    // group would show.
    testdb::execAsOwner(m_conn->settings().database, QStringLiteral(
        "INSERT INTO dbo.T_GRID_ITEMS (ID, NAME, FLAG) VALUES (6, 'шесть', true)"));
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    view.resize(600, 400);
    view.show();
    auto* panel = view.findChild<QLabel*>(QStringLiteral("GroupByBox"));
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    view.setGroupByBox(true);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->text(), QStringLiteral("Drag a column header here to group by that column"));
    QCOMPARE(TableView::groupByBoxText(), panel->text());

    Column* flag = view.columnByFieldName(QStringLiteral("FLAG"));
    flag->setGroupIndex(0);
    QCOMPARE(view.groupedColumns(), QList<Column*>{flag});
    QCOMPARE(flag->groupIndex(), 0);
    // The view counts data rows; the item model behind it also has a row for each group heading.
    // The two numbers agree just when nothing is grouped.
    QCOMPARE(view.rowCount(), 6);                        // data rows only
    QCOMPARE(view.viewModel()->rowCount(), 6 + 3);       // NULL, false, true groups
    // rows come group by group: NULL (2), false (3, 5), true (1, 4, 6)
    QList<int> records;
    for (int row = 0; row < view.rowCount(); ++row)
        records << view.recordOfRow(row);
    // Given as records, one below the IDs: NULL {1}, false {2, 4}, true {0, 3, 5}. Within a group
    // the dataset's order is kept.
    QCOMPARE(records, (QList<int>{1, 2, 4, 0, 3, 5}));
    QVERIFY(panel->text().contains(QStringLiteral("FLAG")));
    view.fullCollapse();
    // Rows inside collapsed groups are not counted, so the view has no data rows left while the
    // model still has its three headings.
    QCOMPARE(view.rowCount(), 0);
    QCOMPARE(view.viewModel()->rowCount(), 3);
    view.fullExpand();
    QCOMPARE(view.rowCount(), 6);
    testenv::grabTo(&view, QStringLiteral("grid-grouped.png"));

    // a header dragged onto the panel groups by its column; the column keeps its place
    Column* name = view.columnByFieldName(QStringLiteral("NAME"));
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    // The drag is played as separate mouse events. All go to the header's viewport, as they would
    // while a button pressed there holds the mouse, so the panel's centre is converted to its
    // coordinates. The first short move starts the drag, the second one reaches the panel.
    const QPoint from(header->sectionViewportPosition(name->index()) + 10, header->height() / 2);
    const QPoint onPanel = header->viewport()->mapFromGlobal(panel->mapToGlobal(panel->rect().center()));
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(header->viewport(), from + QPoint(30, 0));
    QTest::mouseMove(header->viewport(), onPanel);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, onPanel);
    QCOMPARE(view.groupedColumns(), (QList<Column*>{flag, name}));
    // The header itself could take the same gesture as moving the column; NAME must still be the
    // second one.
    QCOMPARE(name->visualIndex(), 1);
    // Six data rows, three headings for FLAG, and six for NAME below them, since the names all
    // differ.
    QCOMPARE(view.viewModel()->rowCount(), 6 + 3 + 6);   // every name is a group of its own
    view.ungroup(name);

    view.setGroupByBox(false);
    QVERIFY(!panel->isVisible());
    view.clearGrouping();
    QCOMPARE(view.viewModel()->rowCount(), 6);
    // Grouping orders the rows by the column; once it is cleared, no sort order may stay behind on
    // it.
    QCOMPARE(flag->sortOrder(), SortOrder::None);
}

// Group rows carry the columns' group summaries over the group's rows: the rows the
// view shows (the program's filter applies), subgroups included, nulls skipped,
// decimals exact; with no summary the row shows its number of rows.
void TestGrid::groupSummariesInGroupRows()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    Column* flag = view.columnByFieldName(QStringLiteral("FLAG"));
    Column* id = view.columnByFieldName(QStringLiteral("ID"));
    Column* amount = view.columnByFieldName(QStringLiteral("AMOUNT"));
    view.groupBy(flag);
    // Takes the part of each heading after the first bracket, where the count or the summaries
    // stand, together with the closing bracket. groupRowText() is empty for a data row, which is
    // how the headings are told apart.
    const auto groupTexts = [&] {
        QStringList texts;
        for (int row = 0; row < view.viewModel()->rowCount(); ++row)
            if (!view.groupRowText(row).isEmpty())
                texts << view.groupRowText(row).section(QLatin1Char('('), 1);
        return texts;
    };
    // groups: NULL (2), false (3, 5), true (1, 4 with no amount)
    QCOMPARE(groupTexts(), (QStringList{"1)", "2)", "2)"}));
    QCOMPARE(view.groupRowText(1), QString());            // a data row
    id->setVisible(false);                                 // a hidden column sums all the same
    id->setGroupSummary(SummaryKind::Count);
    id->setGroupSummaryFormat(QStringLiteral("Всего: %1"));
    amount->setGroupSummary(SummaryKind::Sum);
    amount->setGroupSummaryFormat(QStringLiteral("Сумма: %1"));
    // The summaries follow the columns' order, joined by a comma: for the false group 0.10 +
    // 100.00 = 100.10. In the last group the NULL amount is skipped.
    QCOMPARE(groupTexts(), (QStringList{"Всего: 1, Сумма: 0.01)", "Всего: 2, Сумма: 100.10)",
                                        "Всего: 2, Сумма: 12345678901234567.89)"}));
    QVERIFY(view.groupRowText(0).startsWith(QStringLiteral("FLAG : ")));
    // a changed row is summed again (the stored amount put back after)
    const auto setAmount = [&](const char* value) {
        QVERIFY(q->locate(QStringLiteral("ID"), 2));
        q->edit();
        q->fieldByName(QStringLiteral("AMOUNT")).setValue(dec(value).toVariant());
        q->post();
    };
    setAmount("0.05");
    QCOMPARE(groupTexts().first(), QStringLiteral("Всего: 1, Сумма: 0.05)"));
    setAmount("0.01");
    amount->setGroupSummary(SummaryKind::Count);           // nulls are not counted
    amount->setGroupSummaryFormat(QString());
    // Two rows but one amount, because абрамов has none. With an empty format the bare number
    // appears.
    QCOMPARE(groupTexts().last(), QStringLiteral("Всего: 2, 1)"));
    amount->setGroupSummary(SummaryKind::None);

    // only the rows shown: Яковлев (record 4) filtered out
    view.setRecordFilter([](int record) { return record != 4; });
    QCOMPARE(groupTexts(), (QStringList{"Всего: 1)", "Всего: 1)", "Всего: 2)"}));
    view.setRecordFilter({});
    // an outer group counts the rows of its subgroups, collapsed or not
    view.groupBy(view.columnByFieldName(QStringLiteral("NAME")));
    view.fullCollapse();
    QCOMPARE(groupTexts(), (QStringList{"Всего: 1)", "Всего: 2)", "Всего: 2)"}));
    view.fullExpand();
    // Each outer heading is followed by its subgroups: 1 over 1, then 2 over 1 and 1, and again 2
    // over 1 and 1.
    QCOMPARE(groupTexts(), (QStringList{"Всего: 1)", "Всего: 1)", "Всего: 2)", "Всего: 1)", "Всего: 1)",
                                        "Всего: 2)", "Всего: 1)", "Всего: 1)"}));
    view.resize(600, 400);
    view.show();
    testenv::grabTo(&view, QStringLiteral("grid-group-summaries.png"));
}

void TestGrid::columnAutoWidthFillsTheView()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    // A width set on the column is its own wish; the section on screen may be stretched or
    // squeezed from it while automatic width is on.
    view.columnByFieldName("NAME")->setWidth(200);
    view.columnByFieldName("SITE")->setVisible(false);
    view.resize(640, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    view.setColumnAutoWidth(true);
    // The sections are fitted once the layout has settled, so the test waits. The hidden SITE
    // column takes no part in the length.
    QTRY_COMPARE(header->length(), view.tableWidget()->viewport()->width());
    // the proportions of the columns' own widths
    QVERIFY(header->sectionSize(view.columnByFieldName("NAME")->index()) > header->sectionSize(view.columnByFieldName("ID")->index()));
    // The stretched size must not be written back into the column, or switching the mode off could
    // not bring 200 back.
    QCOMPARE(view.columnByFieldName("NAME")->width(), 200);
    view.resize(900, 300);
    QTRY_COMPARE(header->length(), view.tableWidget()->viewport()->width());
    view.setColumnAutoWidth(false);
    QCOMPARE(header->sectionSize(view.columnByFieldName("NAME")->index()), 200);

    // automatic row height: a long text on screen gets a taller row
    view.setDataRowHeight(30);
    QCOMPARE(view.dataRowHeight(), 30);
    q->setRecNo(0);
    q->edit();
    q->fieldByName("NAME").setValue(QStringLiteral("очень длинное наименование, которое не помещается в одну строку колонки"));
    q->post();
    view.setCellAutoHeight(true);
    QTRY_VERIFY(view.tableWidget()->rowHeight(0) > 30);
    QCOMPARE(view.tableWidget()->rowHeight(1), 30);
}

// ---------------------------------------------------------------- layouts

void TestGrid::layoutSurvivesRestart()
{
    const QString storage = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\1");
    const QString viewName = QStringLiteral("MainGrid1_ver53");
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    {
        // The block ends the first run: the view is destroyed, so what the second view shows can
        // come from nowhere but the registry.
        BandedTableView view;
        view.setDataSource(&src);
        addItemColumns(view);
        view.columnByFieldName("SITE")->setVisible(false);
        view.columnByFieldName("NAME")->setWidth(222);
        QHeaderView* header = view.tableWidget()->horizontalHeader();
        // moveSection takes visual positions, not column indexes. The two are equal until the
        // first move.
        header->moveSection(view.columnByFieldName("AMOUNT")->visualIndex(), 0);
        view.sortBy(view.columnByFieldName("NAME"), SortOrder::Descending);
        view.groupBy(view.columnByFieldName("FLAG"));
        view.storeToRegistry(storage, viewName);
    }
    // written to the user's registry file
    QFile ini(reg::Registry::fileName(reg::Root::CurrentUser));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Looks at the file itself, so a layout that merely sat in memory would not pass.
    QVERIFY(ini.readAll().contains("MainGrid1_ver53"));

    // the next run: a new view with the form's columns (one more, one fewer)
    BandedTableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    // DAT is in the stored layout but no longer in the view, and ColExtra is in the view but not
    // in the layout. A restore has to cope with both, as happens when a window changes between
    // versions.
    view.removeColumn(view.columnByFieldName("DAT"));
    Column* extra = view.addColumn(QStringLiteral("ColExtra"));
    extra->setFieldName(QStringLiteral("ID"));
    const int columns = view.columnCount();
    QVERIFY(view.restoreFromRegistry(storage, viewName));
    // The window decides which columns exist; the layout just arranges them. So ColDAT is not
    // brought back, and ColExtra stays visible although the layout does not know it.
    QCOMPARE(view.columnCount(), columns);               // nothing created or deleted
    QCOMPARE(view.columnByName("ColDAT"), nullptr);
    QCOMPARE(view.visibleColumns().first()->fieldName(), QStringLiteral("AMOUNT"));
    QVERIFY(!view.columnByFieldName("SITE")->visible());
    QCOMPARE(view.columnByFieldName("NAME")->width(), 222);
    // The restored width has to reach the header on screen and not just the column object.
    QCOMPARE(view.tableWidget()->horizontalHeader()->sectionSize(view.columnByFieldName("NAME")->index()), 222);
    QCOMPARE(view.columnByFieldName("NAME")->sortOrder(), SortOrder::Descending);
    QCOMPARE(view.groupedColumns(), QList<Column*>{view.columnByFieldName("FLAG")});
    QVERIFY(extra->visible());
    // sorted and grouped rows as stored: FLAG NULL first, then false (Яковлев, Сидоров)
    QCOMPARE(view.recordOfRow(0), 1);
    // Within the false group the stored sort applies, NAME descending: Яковлев, record 4, before
    // Сидоров, record 2.
    QCOMPARE(view.recordOfRow(1), 4);
    QCOMPARE(view.recordOfRow(2), 2);

    // storing again re-creates the key: a value left there before is gone
    {
        // Plants a value in the layout's own key, to see that storing starts from an empty key
        // instead of adding to the old one.
        reg::Registry r;
        QVERIFY(r.openKey(storage + "\\" + viewName, true));
        r.writeString(QStringLiteral("Stale"), QStringLiteral("x"));
        r.closeKey();
    }
    view.storeToRegistry(storage, viewName);
    reg::Registry r;
    QVERIFY(r.openKey(storage + "\\" + viewName, false));
    QVERIFY(!r.valueExists(QStringLiteral("Stale")));
    QVERIFY(r.valueExists(TableView::layoutValueName()));
}

void TestGrid::layoutOfNeverStoredViewAndForeignColumns()
{
    TableView view;
    addItemColumns(view);
    // Nothing was stored under this name: the call reports false and leaves the seven columns as
    // the window set them up, so a first start needs no special case.
    QVERIFY(!view.restoreFromRegistry(QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\9"), QStringLiteral("Never")));
    QCOMPARE(view.visibleColumns().size(), 7);
    // Text that does not parse is refused, in contrast to the next layout, which is well formed
    // and accepted although none of its columns is known here.
    QVERIFY(!view.restoreLayout("not json"));
    // a layout of other columns changes nothing
    QVERIFY(view.restoreLayout(R"({"version":1,"columns":[{"name":"Other","width":5,"visible":false,"position":0}]})"));
    QCOMPARE(view.visibleColumns().size(), 7);
    QCOMPARE(view.visibleColumns().first()->objectName(), QStringLiteral("ColID"));
}

// ---------------------------------------------------------------- lists read on demand

void TestGrid::lazyListOpensFast()
{
    // Taken before the query exists, so that the growth measured at the end covers the query, the
    // view and what both keep in memory.
    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("select g as ID, 'строка ' || g as NAME, g * 0.01 as AMOUNT, "
                            "cast(0 as boolean) as ischeck from generate_series(1, 1000000) g"));
    // Has to be set before open(), which otherwise would read the million rows.
    q.setFetchOnDemand(true);
    q.open();
    ado::DataSource src(&q);
    BandedTableView view;
    view.addBand(QStringLiteral("Строки"));
    view.setDataSource(&src);
    for (const char* f : {"ischeck", "ID", "NAME", "AMOUNT"}) {
        Column* c = view.addColumn(QStringLiteral("Col") + QLatin1String(f));
        c->setFieldName(QLatin1String(f));
        c->setBand(0);
    }
    // Check boxes, a footer sum, automatic widths and automatic heights are switched on together
    // because each could tempt the view into going through the whole list.
    view.columnByFieldName("ischeck")->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    view.columnByFieldName("AMOUNT")->setFooterSummary(SummaryKind::Sum);
    view.setColumnAutoWidth(true);
    view.setCellAutoHeight(true);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.grab().isNull());
    const qint64 openMs = timer.elapsed();
    // The full number of rows is known while at most 1000 are loaded, as the next line checks.
    QCOMPARE(view.rowCount(), 1000000);
    QVERIFY2(q.loadedRowCount() <= 1000, qPrintable(QString::number(q.loadedRowCount())));
    QVERIFY2(openMs < 20000, qPrintable(QString::number(openMs)));
    QCOMPARE(view.displayText(0, view.columnByFieldName("NAME")), QStringLiteral("строка 1"));

    // scrolling fetches more; a row far down becomes current
    view.tableWidget()->verticalScrollBar()->setValue(view.tableWidget()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // The item model starts with a first portion of rows and grows as the user scrolls to its end.
    // view.rowCount() gives the whole list from the start, so the two numbers differ here.
    QVERIFY(view.viewModel()->rowCount() > ado::kFirstLazyRows);
    // Jumps to the last row without passing the ones between; zero-based 999999 is ID 1000000,
    // whose amount is 1000000 * 0.01.
    view.setFocusedRowIndex(999999);
    QCOMPARE(q.recNo(), 999999);
    QCOMPARE(view.value(999999, view.columnByFieldName("AMOUNT")).value<ado::Decimal>(), dec("10000.00"));
    // A client value on a list read on demand: it must be kept although the loaded rows change as
    // the view moves.
    view.setValue(999999, view.columnByFieldName("ischeck"), true);
    QCOMPARE(view.value(999999, view.columnByFieldName("ischeck")), QVariant(true));
    QVERIFY(!view.grab().isNull());
    // At most 5001 rows may be loaded after the jump, so pages passed on the way cannot all be
    // kept.
    QVERIFY2(q.loadedRowCount() <= 10 * 500 + 1, qPrintable(QString::number(q.loadedRowCount())));
    // the footer covers every row: the server sums them
    QCOMPARE(view.footerText(view.columnByFieldName("AMOUNT")), QStringLiteral("5000005000.00"));
    QVERIFY2(q.loadedRowCount() <= 10 * 500 + 1, qPrintable(QString::number(q.loadedRowCount())));
    // residentKb() counts in kilobytes, so the growth allowed is 150 MB.
    QVERIFY2(residentKb() - before < 150 * 1024, qPrintable(QString::number(residentKb() - before)));
}

void TestGrid::lazyListSortedWithBoundedMemory()
{
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("select g as ID, md5(g::text) as NAME from generate_series(1, 30000) g"));
    q.setFetchOnDemand(true);
    q.open();
    ado::DataSource src(&q);
    TableView view;
    view.setDataSource(&src);
    // Makes a column for each field of the query, two in this case, in the order of the select
    // list.
    view.createColumnsForFields();
    QCOMPARE(view.columnCount(), 2);
    // Sorting on the client would need the 30000 rows in memory. The order is handed to the server
    // instead, and the checks below look at the query to see that it arrived there.
    view.sortBy(view.column(0), SortOrder::Descending);
    // the server orders the rows: the view shows the first page of that order, uncounted
    QCOMPARE(q.serverOrder().size(), 1);
    QCOMPARE(q.serverOrder()[0].field.toUpper(), QStringLiteral("ID"));
    QVERIFY(q.serverOrder()[0].descending);
    QVERIFY2(q.loadedRowCount() <= 500, qPrintable(QString::number(q.loadedRowCount())));
    QVERIFY(!q.recordCountKnown());
    // Read before rowCount() is asked, while the number of records is still unknown: the first
    // page alone must be enough to show the top row.
    QCOMPARE(view.value(view.recordOfRow(0), view.column(0)).toInt(), 30000);
    QCOMPARE(view.rowCount(), 30000);
    QCOMPARE(view.value(view.recordOfRow(0), view.column(0)).toInt(), 30000);
    // The last row of the descending order is ID 1. Going there and back may keep at most 20000
    // rows loaded.
    QCOMPARE(view.value(view.recordOfRow(29999), view.column(0)).toInt(), 1);
    QVERIFY2(q.loadedRowCount() <= 40 * 500, qPrintable(QString::number(q.loadedRowCount())));
    // a list read on demand is not filtered: a filter put on it is switched off, the
    // server's order stays
    view.filter()->addCondition(QStringLiteral("ID"), FilterOperator::LessOrEqual, 10);
    // The condition ID <= 10 would leave ten rows. It must have no effect: the view says that it
    // offers no filtering, the filter is off, and count and order stay as they were.
    QVERIFY(!view.filteringOffered());
    QVERIFY(!view.filter()->enabled());
    QCOMPARE(q.serverOrder().size(), 1);
    QCOMPARE(view.rowCount(), 30000);
    QCOMPARE(view.value(view.recordOfRow(0), view.column(0)).toInt(), 30000);
    view.sortBy(view.column(0), SortOrder::None);
    // Taking the sort off empties the server's order as well, and the first row is ID 1 again.
    QVERIFY(q.serverOrder().isEmpty());
    QCOMPARE(view.value(view.recordOfRow(0), view.column(0)).toInt(), 1);
}

// ---------------------------------------------------------------- editors, cards, vertical grids

void TestGrid::editorsKnowTheirView()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    Grid gridControl;
    // The first view added becomes the active one without a further call.
    auto* view = gridControl.addView<TableView>(QStringLiteral("dxDBGrid1DBTableView1"));
    QCOMPARE(gridControl.activeView(), view);
    view->setDataSource(&src);
    addItemColumns(*view);
    Column* name = view->columnByFieldName("NAME");
    QObject* clickedEditor = nullptr;
    int clickedButton = -1;
    EditorProperties button = EditorProperties::ofKind(EditorKind::ButtonEdit);
    // One text button. Its index, 0, is what the click handler gets, so a handler with several
    // buttons can tell them apart.
    button.buttons = {EditorButton{EditorButton::Text, QStringLiteral("::Выбрать")}};
    button.onButtonClick = [&](QObject* editor, int index) {
        clickedEditor = editor;
        clickedButton = index;
    };
    name->setEditor(button);
    gridControl.resize(700, 300);
    gridControl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gridControl));
    // Record and column are set before showEditor(), because the editor opens over the focused
    // cell.
    q->setRecNo(2);
    view->setFocusedColumn(name);
    view->showEditor();
    auto* editor = qobject_cast<ButtonEditor*>(view->activeEditor());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Сидоров"));
    auto* b = editor->findChild<QToolButton*>();
    QVERIFY(b);
    QCOMPARE(b->text(), QStringLiteral("::Выбрать"));
    b->click();
    QCOMPARE(clickedEditor, editor);
    QCOMPARE(clickedButton, 0);
    // A click handler gets just the editor as a QObject. From it the program finds the view, and
    // from the view the record and column being edited, so one handler can serve several lists.
    QCOMPARE(TableView::ownerOfEditor(clickedEditor), view);
    QCOMPARE(view->editorRecord(), 2);
    QCOMPARE(view->editorColumn(), name);
    // An object that is no part of an editor gives a null pointer, which a handler has to expect.
    QCOMPARE(TableView::ownerOfEditor(&gridControl), nullptr);

    // the picture popup: the apply callback gets the editor and its popup
    Column* site = view->columnByFieldName("SITE");
    EditorProperties image = EditorProperties::ofKind(EditorKind::Image);
    QWidget* popupSeen = nullptr;
    // Called when the popup opens, so the program can put its own controls into it. The owner has
    // to be found from a control inside the popup as well, since that is what the button's own
    // handler would have at hand.
    image.onPopup = [&](QObject* ed, QWidget* popup) {
        QCOMPARE(TableView::ownerOfEditor(ed), view);
        auto* apply = new QPushButton(QStringLiteral("&Применить"), popup);
        QCOMPARE(TableView::ownerOfEditor(apply), view);
        popupSeen = popup;
    };
    site->setEditor(image);
    // Finishes the first editor before the focus moves to another cell.
    view->postEditor();
    view->setFocusedColumn(site);
    view->showEditor();
    auto* imageEditor = qobject_cast<ImageEditor*>(view->activeEditor());
    QVERIFY(imageEditor);
    imageEditor->showPopup();
    QVERIFY(popupSeen);
    QCOMPARE(popupSeen, imageEditor->popup());
    popupSeen->hide();
}

void TestGrid::cardViewAndVerticalGrid()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    CardView card;
    card.setDataSource(&src);
    card.beginUpdate();
    CardRow* name = card.addRow(QStringLiteral("cardName"));
    name->setFieldName(QStringLiteral("NAME"));
    name->setCaption(QStringLiteral("Наименование"));
    CardRow* flag = card.addRow(QStringLiteral("cardFlag"));
    flag->setFieldName(QStringLiteral("FLAG"));
    flag->setCaption(QStringLiteral("Признак"));
    flag->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    CardRow* site = card.addRow(QStringLiteral("cardSite"));
    site->setFieldName(QStringLiteral("SITE"));
    EditorProperties link = EditorProperties::ofKind(EditorKind::HyperLink);
    link.emptyText = QStringLiteral("[Web адрес]");
    site->setEditor(link);
    QVERIFY(card.isUpdating());
    // The rows are added between beginUpdate and endUpdate; the model is looked at after the end,
    // once the card is built up.
    card.endUpdate();
    QCOMPARE(card.rows().size(), 3);
    QCOMPARE(card.rowByFieldName("flag"), flag);
    // One model row for each card row, with the caption in column 0 and the value of the dataset's
    // current record in column 1. Moving the dataset therefore changes the values, not the rows.
    QAbstractItemModel* m = card.treeWidget()->model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Наименование"));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Иванов"));
    q->setRecNo(1);
    QCOMPARE(name->value().toString(), QStringLiteral("петров"));
    QCOMPARE(m->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));   // NULL
    q->setRecNo(3);
    // Record 3 has no site, so the placeholder text of the link editor is shown in its place.
    QCOMPARE(m->index(2, 1).data().toString(), QStringLiteral("[Web адрес]"));
    // an edit goes into the dataset's buffer; the card's window posts it
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Абрамов")));
    // Unlike the table view's model, the card's setData does not post: the dataset stays in Edit
    // until the window posts or cancels.
    QCOMPARE(q->state(), ado::DataSetState::Edit);
    QCOMPARE(q->fieldByName("NAME").asString(), QStringLiteral("Абрамов"));
    q->cancel();

    card.resize(400, 200);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    card.setFocusedRow(name);
    QCOMPARE(card.focusedRow(), name);
    // The editor is started through the tree's own edit(), the way a user's key or click would do
    // it; the value is in column 1.
    card.treeWidget()->edit(m->index(0, 1));
    QVERIFY(card.activeEditor());
    QCOMPARE(CardView::ownerOfEditor(card.activeEditor()), &card);
    // Each kind of view recognises its own editors. The table's lookup must not claim one that
    // belongs to a card.
    QCOMPARE(TableView::ownerOfEditor(card.activeEditor()), nullptr);
    testenv::grabTo(&card, QStringLiteral("grid-card.png"));

    VerticalGrid vg;
    vg.setDataSource(&src);
    VerticalGrid::Row* category = vg.addCategory(QStringLiteral("Дополнительно"));
    VerticalGrid::Row* row = vg.addEditorRow(category, QStringLiteral("vgName"));
    row->setFieldName(QStringLiteral("NAME"));
    row->setCaption(QStringLiteral("Наименование"));
    row->setHeaderAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VerticalGrid::Row* amount = vg.addEditorRow(category);
    amount->setFieldName(QStringLiteral("AMOUNT"));
    // rows() is a flat list with the category ahead of its rows, while the model below is a tree.
    QCOMPARE(vg.rows(), (QList<VerticalGrid::Row*>{category, row, amount}));
    QCOMPARE(row->parentRow(), category);
    QCOMPARE(vg.rowByFieldName("amount"), amount);
    QAbstractItemModel* vm = vg.treeWidget()->model();
    // The category is the single top-level row; the editor rows are its children. In nameValue the
    // parent index is that of the category's column 0, as Qt's tree models expect.
    QCOMPARE(vm->rowCount(), 1);
    QCOMPARE(vm->index(0, 0).data().toString(), QStringLiteral("Дополнительно"));
    const QModelIndex nameValue = vm->index(0, 1, vm->index(0, 0));
    // The dataset still stands on record 3, and the edit made through the card was cancelled, so
    // the old name in small letters is shown.
    QCOMPARE(nameValue.data().toString(), QStringLiteral("абрамов"));
    QCOMPARE(vm->index(0, 0, vm->index(0, 0)).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    q->setRecNo(0);
    // The amount reaches the row as an exact Decimal, not through a double, which could not hold
    // these digits.
    QCOMPARE(amount->value().value<ado::Decimal>(), dec("12345678901234567.89"));
    vg.resize(400, 200);
    vg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vg));
    vg.setFocusedRow(row);
    QCOMPARE(vg.focusedRow(), row);
    vg.treeWidget()->edit(vg.treeWidget()->currentIndex());
    QVERIFY(vg.activeEditor());
    QCOMPARE(VerticalGrid::ownerOfEditor(vg.activeEditor()), &vg);
    testenv::grabTo(&vg, QStringLiteral("grid-vertical.png"));
}

// ---------------------------------------------------------------- the look of a list

void TestGrid::bandedListLooksRight()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    BandedTableView view;
    view.setDataSource(&src);
    const int docBand = view.addBand(QStringLiteral("Контрагент"));
    const int sumBand = view.addBand(QStringLiteral("Суммы и сроки"));
    QCOMPARE(view.bandCaption(sumBand), QStringLiteral("Суммы и сроки"));
    struct ColumnDef { const char* field; const char* caption; int band; int width; };
    // Field, caption, band and width of each column in screen order. The table is iterated once
    // below; a band number is what addBand() returned, so the bands have to be added first.
    const ColumnDef columnDefs[] = {{"ischeck", "", docBand, 30}, {"ID", "Код", docBand, 80}, {"NAME", "Наименование", docBand, 140},
                          {"SITE", "Сайт", docBand, 180}, {"AMOUNT", "Сумма", sumBand, 170}, {"DAT", "Дата", sumBand, 120},
                          {"FLAG", "Оплачен", sumBand, 70}};
    for (const ColumnDef& s : columnDefs) {
        Column* c = view.addColumn(QStringLiteral("dxDBGrid1") + QLatin1String(s.field));
        c->setFieldName(QLatin1String(s.field));
        // Field names are plain Latin letters, the captions are Cyrillic, hence the two ways of
        // conversion.
        c->setCaption(QString::fromUtf8(s.caption));
        c->setBand(s.band);
        c->setWidth(s.width);
    }
    view.columnByFieldName("ischeck")->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    view.columnByFieldName("FLAG")->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    EditorProperties link = EditorProperties::ofKind(EditorKind::HyperLink);
    link.emptyText = QStringLiteral("[Web адрес]");
    link.prefix = QStringLiteral("http://");
    view.columnByFieldName("SITE")->setEditor(link);
    EditorProperties dt = EditorProperties::ofKind(EditorKind::DateTime);
    dt.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    view.columnByFieldName("DAT")->setEditor(dt);
    Column* amount = view.columnByFieldName("AMOUNT");
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setFooterSummary(SummaryKind::Sum);
    view.columnByFieldName("ID")->setFooterSummary(SummaryKind::Count);
    view.columnByFieldName("ID")->setFooterFormat(QStringLiteral("Строк: %1"));
    view.setGroupByBox(true);
    // Ticks two rows on the client, so that the picture saved at the end shows checked and
    // unchecked boxes side by side.
    view.setValue(0, view.columnByFieldName("ischeck"), true);
    view.setValue(2, view.columnByFieldName("ischeck"), true);
    q->setRecNo(1);
    view.resize(820, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    // bands sit above the column headers
    QHeaderView* header = view.tableWidget()->horizontalHeader();
    TableView plain;
    addItemColumns(plain);
    // The header of a plain view with ordinary captions serves as the measure: the band row must
    // make this one taller than that.
    QVERIFY(header->height() > plain.tableWidget()->horizontalHeader()->sizeHint().height());
    QCOMPARE(view.columnsOfBand(sumBand).size(), 3);
    QCOMPARE(view.footerText(amount), QStringLiteral("12345678901234668.00"));
    QCOMPARE(view.footerText(view.columnByFieldName("ID")), QStringLiteral("Строк: 5"));
    // The link column of record 3 is NULL and shows the placeholder; the prefix belongs to the
    // address that opens, not to the text in the cell.
    QCOMPARE(view.displayText(3, view.columnByFieldName("SITE")), QStringLiteral("[Web адрес]"));
    QCOMPARE(view.displayText(0, view.columnByFieldName("DAT")), QStringLiteral("05.01.2026 10:00"));
    testenv::grabTo(&view, QStringLiteral("grid-banded-list.png"));
}

// ---------------------------------------------------------------- export

void TestGrid::exportToWorkbook()
{
    auto q = itemsQuery();
    ado::DataSource src(q.get());
    BandedTableView view;
    view.addBand(QStringLiteral("Позиции"));
    view.setDataSource(&src);
    addItemColumns(view);
    view.columnByFieldName("NAME")->setCaption(QStringLiteral("Наименование"));
    // Hidden columns are left out of the workbook, which is why six headings and not seven are
    // expected.
    view.columnByFieldName("SITE")->setVisible(false);
    view.columnByFieldName("FLAG")->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    view.columnByFieldName("ischeck")->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    // The export follows the screen: the moved column comes first, and the rows come in the view's
    // sort order, not in the dataset's.
    view.tableWidget()->horizontalHeader()->moveSection(view.columnByFieldName("AMOUNT")->visualIndex(), 0);
    view.sortBy(view.columnByFieldName("ID"), SortOrder::Descending);
    view.setValue(2, view.columnByFieldName("ischeck"), true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("список.xlsx"));
    exportToXlsx(view, file);

    xlsx::WorkbookReader reader(file);
    const xlsx::SheetData sheet = reader.readSheet(0);
    // One row of headings and five of data; the band's caption gets no row of its own.
    QCOMPARE(sheet.rowCount(), 6);
    QStringList headers;
    for (int c = 0; c < sheet.columnCount(); ++c)
        headers << sheet.value(0, c).toString();
    QCOMPARE(headers, (QStringList{"AMOUNT", "ID", "Наименование", "DAT", "FLAG", "ischeck"}));
    QList<int> ids;
    for (int r = 1; r < sheet.rowCount(); ++r)
        ids << sheet.value(r, 1).toInt();
    // In descending order sheet row 1 is ID 5 and row 5 is ID 1, so the cells of ID n are in row 6
    // - n.
    QCOMPARE(ids, (QList<int>{5, 4, 3, 2, 1}));
    // row of ID 3: numbers as numbers, an empty date, check boxes as the grid shows them
    QCOMPARE(sheet.cell(3, 0).type, xlsx::Cell::Type::Number);
    // The cell holds a number, which has no notion of trailing zeros: 0.10 comes back as 0.1.
    QCOMPARE(sheet.cell(3, 0).decimal()->toString(), QStringLiteral("0.1"));
    QCOMPARE(sheet.cell(3, 1).type, xlsx::Cell::Type::Number);
    QCOMPARE(sheet.value(3, 2).toString(), QStringLiteral("Сидоров"));
    QVERIFY(sheet.cell(3, 3).isEmpty());
    QVERIFY(sheet.cell(3, 4).isEmpty());                      // not ticked
    QCOMPARE(sheet.value(3, 5).toString(), QStringLiteral("✓"));   // the client-side mark
    // row of ID 1: a date with its time; a NULL amount of ID 4 stays empty
    QCOMPARE(sheet.cell(5, 3).type, xlsx::Cell::Type::DateTime);
    // The time of day has to survive along with the date, as the cell is of a date and time type.
    QCOMPARE(sheet.value(5, 3).toDateTime(), QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
    QVERIFY(sheet.cell(2, 0).isEmpty());
    QVERIFY(sheet.cell(4, 4).isEmpty());                      // NULL check box: unchecked

    // a file that cannot be written reaches the caller
    QVERIFY_THROWS_EXCEPTION(GridError, exportToXlsx(view, dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))));
}

// The workbook as another program reads it (python3-openpyxl): the sheet's name, and
// lookup, check and drawn flag columns written as the grid shows them, each headed.
void TestGrid::exportMatchesTheGrid()
{
    auto q = itemsQuery(QStringLiteral("where ID <= 3"));
    ado::DataSource src(q.get());
    TableView view;
    view.setDataSource(&src);
    addItemColumns(view);
    view.columnByFieldName("DAT")->setVisible(false);
    view.columnByFieldName("SITE")->setVisible(false);
    view.columnByFieldName("AMOUNT")->setVisible(false);
    EditorProperties kinds;
    // ID serves as the lookup key here. Key 3 has no text on purpose, and the expected output
    // shows what happens then: the bare 3 is written.
    kinds.lookupItems = {{1, QStringLiteral("Клиент")}, {2, QStringLiteral("Поставщик")}};
    view.columnByFieldName("ID")->setEditor(kinds);
    view.columnByFieldName("ID")->setCaption(QStringLiteral("Тип"));
    Column* check = view.columnByFieldName("FLAG");
    check->setEditor(EditorProperties::ofKind(EditorKind::CheckBox));
    check->setCaption(QString());
    // With the caption empty, the heading in the workbook comes from the alternate caption; on
    // screen the column keeps its empty one.
    check->setAlternateCaption(QStringLiteral("Отметка"));
    // a drawn flag with no caption of its own, worded by the program for exports
    Column* star = view.columnByFieldName("ischeck");
    star->setEditor(EditorProperties::ofKind(EditorKind::Image));
    star->setCaption(QString());
    star->setAlternateCaption(QStringLiteral("Избранное"));
    Column* name = view.columnByFieldName("NAME");
    // An image column has no text to export, so the program supplies it. The callback gets the
    // record number, reads another column of that record through the view, and an empty variant
    // leaves the cell empty.
    star->OnExportValue = [name](Column* c, int record) -> QVariant {
        return c->view()->value(record, name).toString() == QStringLiteral("петров") ? QStringLiteral("★") : QVariant();
    };

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("контрагенты.xlsx"));
    exportToXlsx(view, file, xlsx::ExportOptions{.sheetName = QStringLiteral("Контрагенты")});
    // Prints the sheet's title, then each row with its cells joined by bars and an empty cell as
    // nothing. That makes the whole sheet one text that can be compared at once.
    const QString readBack = QStringLiteral(
        "import sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "sheet = book.worksheets[0]\n"
        "print(sheet.title)\n"
        "for row in sheet.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else str(v) for v in row))\n");
    // the system's interpreter, for which the Debian package installs the reader
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // The script goes in with -c and the path as its first argument. If the run fails, the error
    // output is logged, since the comparison that follows would just show a text that differs.
    auto read = [&](const QString& path) {
        const testdb::ToolRun r = testdb::runProgram(python, {QStringLiteral("-c"), readBack, path},
                                                     QProcessEnvironment::systemEnvironment(), 60000);
        if (r.exitCode != 0)
            qWarning("python3-openpyxl: %s", qPrintable(r.err));
        return r.out;
    };
    // Read by columns: the lookup's text, the name, the tick of the check box and the star from
    // the callback. NULL and false both leave the tick's cell empty, so петров and Сидоров have
    // none.
    QCOMPARE(read(file), QStringLiteral("Контрагенты\n"
                                        "Тип|NAME|Отметка|Избранное\n"
                                        "Клиент|Иванов|✓|\n"
                                        "Поставщик|петров||★\n"
                                        "3|Сидоров||\n"));

    // a list the program names nothing gets the sheet name a Russian Excel gives
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    exportToXlsx(view, plain);
    QVERIFY(read(plain).startsWith(QStringLiteral("Лист1\n")));
}

void TestGrid::exportLazyList()
{
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("select g as ID, 'строка ' || g as NAME from generate_series(1, 30000) g"));
    q.setFetchOnDemand(true);
    q.open();
    ado::DataSource src(&q);
    TableView view;
    view.setDataSource(&src);
    view.createColumnsForFields();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lazy.xlsx"));
    exportToXlsx(view, file);
    // The export walks through 30000 rows but may leave at most 20000 loaded, so it cannot keep
    // the whole list while writing.
    QVERIFY2(q.loadedRowCount() <= 40 * 500, qPrintable(QString::number(q.loadedRowCount())));
    xlsx::WorkbookReader reader(file);
    int rows = 0;
    QVariant last;
    // Rows are handed over one at a time and not gathered in a sheet object. Returning true asks
    // for the next one; after the last call the variable holds the name from the last row.
    reader.readRows(0, [&](int, const QList<xlsx::Cell>& cells) {
        ++rows;
        last = cells.value(1).value();
        return true;
    });
    // The 30000 rows and one row of headings. Together with the last text this shows that no page
    // was lost at the end.
    QCOMPARE(rows, 30001);
    QCOMPARE(last.toString(), QStringLiteral("строка 30000"));
}

// Widgets, clicks and grabbed pictures need a full QApplication, so the variant without a display
// is no choice here.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
