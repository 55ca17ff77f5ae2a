// The pivot grid as a widget: field buttons dragged between the header areas by
// mouse, sorted by a click, filtered through their list of values with "(Show All)";
// hitTest per area; drags from outside accepted only over a header area with the
// caller's MIME type; cell ranges; expanding and collapsing; the field list; the menus;
// the chart link; and the fixture window of pivot, chart and drill-down grid, grabbed.
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "views/ChartView.h"
#include "views/pivot/PivotChartLink.h"
#include "views/pivot/PivotDrillDown.h"
#include "views/pivot/PivotGrid.h"
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

using namespace views;

// Test table columns and signal spies hold their values as QVariant, so both enums need a metatype
// declaration before QTest::addColumn, QFETCH and value<PivotArea>() can use them. The macro has
// to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(views::PivotGrid::HitArea)
Q_DECLARE_METATYPE(views::PivotArea)

namespace {
// init() gives this type to the grid and the drag rows send it, so a mismatch between the two
// would turn every accepted row into a refused one.
const char* const AddFieldMime = "application/x-tavrin-additional-field";
} // namespace

// Connection and table are made once for the class, while query and grid are made anew for every
// test function and every data row. A test may therefore sort, filter or move fields freely, but
// may not rely on what another one left behind. Expected numbers come from the eight rows inserted
// in initTestCase(); a change to those rows changes line counts, sums and chart categories below.
class TestPivotGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fieldDraggedFromRowToColumnAreaByMouse();
    void clickSortsAndTheDropDownFilters();
    void hitTestPerArea_data();
    void hitTestPerArea();
    void dragsFromOutside_data();
    void dragsFromOutside();
    void severalCellRanges();
    void expandAndCollapseOneOrAll();
    void fieldListOfHiddenFieldsSortedByCaption();
    void menus();
    void chartLinkFeedsTheVisibleCells();
    void fixtureWindowLooksRight();

private:
    // Declared in order of dependence: the query uses the connection and the grid uses the query.
    // Members are destroyed in reverse, so the grid goes first even if cleanup() did not run.
    std::unique_ptr<ado::Connection> m_conn;
    std::unique_ptr<ado::Query> m_facts;
    std::unique_ptr<PivotGrid> m_grid;
    // Valid only between init() and cleanup(), since it goes through m_grid.
    PivotEngine* e() const { return m_grid->engine(); }
    // Gives an index into the engine's row items, which is not a line number; lineOf() turns one
    // into the other. Look the index up again after fields move, because the item tree is then a
    // different one.
    int rowItem(const QString& text) const;
    int lineOf(int item) const;
};

// Runs once, before the first init(). The amounts are picked so that sums show exact decimals,
// such as 0.10 + 0.20 for Архангельск in 2023, and some city and year pairs have no row at all,
// such as Архангельск in 2024.
void TestPivotGrid::initTestCase()
{
    // Done before any query is opened, so that the AMOUNT values can travel as decimals from the
    // first fetch on.
    ado::registerDecimalType();
    const ado::ConnectionSettings s = testdb::freshDatabase();
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE TABLE dbo.PIVOT_FACTS (ID integer PRIMARY KEY, REGION text, CITY text, YEAR integer, KIND text, "
        "AMOUNT numeric(12,2), QTY integer);"
        "INSERT INTO dbo.PIVOT_FACTS VALUES "
        "(1, 'Север', 'Мурманск', 2023, 'A', 10.10, 1), (2, 'Север', 'Мурманск', 2024, 'B', 20.20, 2),"
        "(3, 'Север', 'Архангельск', 2023, 'A', 0.10, 3), (4, 'Север', 'Архангельск', 2023, 'B', 0.20, 4),"
        "(5, 'Юг', 'Сочи', 2024, 'A', 100.00, 5), (6, 'Юг', 'Краснодар', 2024, 'B', 45.50, 6),"
        "(7, 'Центр', 'Тула', 2023, 'A', 5.55, 7), (8, 'Юг', 'Сочи', 2023, 'A', 1.01, 8)"));
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

// Builds the common layout: regions with their cities as rows, years as columns, the sum of AMOUNT
// in the cells. That gives cell columns 0 for 2023, 1 for 2024 and 2 for the grand total, which
// the tests use as plain numbers.
void TestPivotGrid::init()
{
    // Comes before the grid is built, so that nothing read from the configuration during
    // construction can come from an earlier test or the user's own settings.
    testenv::isolateConfig();
    m_facts = std::make_unique<ado::Query>(m_conn.get());
    m_facts->setSql(QStringLiteral("SELECT ID, REGION, CITY, YEAR, KIND, AMOUNT, QTY FROM dbo.PIVOT_FACTS"));
    m_facts->setFetchOnDemand(true);
    m_facts->open();
    m_grid = std::make_unique<PivotGrid>();
    m_grid->resize(900, 460);
    m_grid->setQuery(m_facts.get());
    m_grid->setExternalDropMimeType(QString::fromLatin1(AddFieldMime));
    // The update bracket groups the field changes, so the pivot is worked out for the finished
    // layout and not for each half-built one.
    e()->beginUpdate();
    // ID and KIND get no area here; tests that need them in the grid or in the field list set that
    // up themselves.
    e()->createField(QStringLiteral("ID"), QStringLiteral("Код"));
    e()->createField(QStringLiteral("KIND"), QStringLiteral("Вид"));
    // REGION enters the row area before CITY, which makes regions the outer level and cities their
    // children. Swapping these two lines would break the line counts and the item lookups.
    e()->createField(QStringLiteral("REGION"), QStringLiteral("Регион"))->setArea(PivotArea::Row);
    e()->createField(QStringLiteral("CITY"), QStringLiteral("Город"))->setArea(PivotArea::Row);
    e()->createField(QStringLiteral("YEAR"), QStringLiteral("Год"))->setArea(PivotArea::Column);
    e()->createField(QStringLiteral("AMOUNT"), QStringLiteral("Сумма"))->setArea(PivotArea::Data);
    e()->endUpdate();
    m_grid->show();
    // The tests click at rectangles asked from the grid, so the window has to be shown and laid
    // out first. A failure here makes QtTest skip the test function itself.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

// The grid holds a plain pointer to the query, so it is released before the query.
void TestPivotGrid::cleanup()
{
    m_grid.reset();
    m_facts.reset();
}

int TestPivotGrid::rowItem(const QString& text) const
{
    // Starts at 1 because item 0 is the root, which stands for the grand total. The first item
    // with the text wins and -1 means none, so callers test for > 0 or < 0.
    for (int i = 1; i < e()->itemCount(PivotAxis::Rows); ++i)
        if (e()->item(PivotAxis::Rows, i).text == text)
            return i;
    return -1;
}

// Searches the lines now shown. An item hidden under a collapsed parent has no line, and the
// result is then -1.
int TestPivotGrid::lineOf(int item) const
{
    const auto& lines = m_grid->table().lines;
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[size_t(i)].item == item)
            return i;
    return -1;
}

// ---------------------------------------------------------------- field buttons

void TestPivotGrid::fieldDraggedFromRowToColumnAreaByMouse()
{
    PivotField* city = e()->fieldByName(QStringLiteral("CITY"));
    PivotField* year = e()->fieldByName(QStringLiteral("YEAR"));
    // Taken before the drag, as the button will sit elsewhere afterwards; its size also serves to
    // find the pixel checked in mid-drag.
    const QRect from = m_grid->fieldButtonRect(city);
    QVERIFY(!from.isEmpty());
    const QPoint start = from.center() - QPoint(10, 0);   // clear of the drop-down
    // dropped in the column area before the year's button
    const QPoint target(m_grid->fieldButtonRect(year).left() + 2, m_grid->areaRect(PivotArea::Column).center().y());
    // Read before the press, so that the later check covers the whole drag: the drop may cost one
    // calculation and the moves none.
    const int calculations = e()->calculationCount();
    QTest::mousePress(m_grid.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(m_grid.get(), start + QPoint(8, 0));
    QTest::mouseMove(m_grid.get(), (start + target) / 2);
    QTest::mouseMove(m_grid.get(), target);
    // the button being dragged is drawn under the cursor
    const QImage during = m_grid->grab().toImage();
    // The dragged button is centred on the cursor, so this point lies 3 pixels in from its left
    // edge and close to its bottom, away from the caption. Blue must exceed red by more than 15:
    // with red at 200, blue has to be at least 216, which a plain grey background does not meet.
    const QColor under = during.pixelColor(target + QPoint(-from.width() / 2 + 3, from.height() / 2 - 4));
    QVERIFY2(under.blue() > under.red() + 15, qPrintable(under.name()));
    QTest::mouseRelease(m_grid.get(), Qt::LeftButton, {}, target);
    QCOMPARE(int(city->area()), int(PivotArea::Column));
    // The order counts as well as the area: the drop 2 pixels inside the left edge of the year's
    // button must put the city in front of it.
    QCOMPARE(e()->fieldsInArea(PivotArea::Column), (QList<PivotField*>{city, year}));
    QCOMPARE(e()->fieldsInArea(PivotArea::Row).size(), 1);
    QCOMPARE(e()->calculationCount(), calculations + 1);
    // the columns are now cities, then years under them
    QCOMPARE(e()->axisFields(PivotAxis::Columns).first(), city);

    // a button let go outside every header area changes nothing
    const QRect again = m_grid->fieldButtonRect(city);
    // The rectangle is asked for again because the button now sits in the column area. The release
    // point is the centre of a data cell, so the button goes back and no calculation is spent.
    QTest::mousePress(m_grid.get(), Qt::LeftButton, {}, again.center() - QPoint(10, 0));
    QTest::mouseMove(m_grid.get(), m_grid->cellRect(1, 1).center());
    QTest::mouseRelease(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(1, 1).center());
    QCOMPARE(int(city->area()), int(PivotArea::Column));
    QCOMPARE(e()->calculationCount(), calculations + 1);
}

void TestPivotGrid::clickSortsAndTheDropDownFilters()
{
    PivotField* region = e()->fieldByName(QStringLiteral("REGION"));
    const QRect button = m_grid->fieldButtonRect(region);
    QCOMPARE(m_grid->table().lineText(*e(), 0), QStringLiteral("Север"));
    // Shifted 12 pixels to the left of the centre, so the click lands on the caption and sorts; a
    // click near the right edge would open the filter instead.
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, button.center() - QPoint(12, 0));
    QCOMPARE(int(region->sortOrder()), int(PivotSortOrder::Descending));
    QCOMPARE(m_grid->table().lineText(*e(), 0), QStringLiteral("Юг"));

    // the drop-down at the button's right: "(Show All)" then every region, all checked
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, QPoint(button.right() - 4, button.center().y()));
    QWidget* popup = m_grid->filterPopup();
    QVERIFY(popup && popup->isVisible());
    auto* list = popup->findChild<QListWidget*>(QStringLiteral("PivotFilterValues"));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
    // The values are listed in ascending order although the field has just been sorted descending,
    // so the list does not follow the field's sort order.
    QCOMPARE(texts, QStringList({"(Show All)+", "Север+", "Центр+", "Юг+"}));
    // Index 0 is "(Show All)", so the three regions have indexes 1 to 3.
    list->item(3)->setCheckState(Qt::Unchecked);                    // Юг
    QCOMPARE(list->item(0)->checkState(), Qt::PartiallyChecked);
    popup->findChild<QPushButton*>(QStringLiteral("PivotFilterOk"))->click();
    // The filter is kept as the values left out, not the values let in; an empty list therefore
    // means no filter.
    QCOMPARE(region->excludedValues(), QVariantList{QStringLiteral("Юг")});
    QVERIFY(rowItem(QStringLiteral("Юг")) < 0);

    // "(Show All)" clears every value, then checks them all again
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, QPoint(button.right() - 4, button.center().y()));
    // The list is looked up anew each time the drop-down opens, so the test never relies on a
    // pointer into an earlier popup.
    list = m_grid->filterPopup()->findChild<QListWidget*>(QStringLiteral("PivotFilterValues"));
    QCOMPARE(list->item(3)->checkState(), Qt::Unchecked);
    // Row 0 starts out partially checked here, as one region is excluded. Setting it to unchecked
    // or checked must carry over to every value below it.
    list->item(0)->setCheckState(Qt::Unchecked);
    for (int i = 1; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    list->item(0)->setCheckState(Qt::Checked);
    for (int i = 1; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Checked);
    // Cancel keeps the filter as it was
    m_grid->filterPopup()->findChild<QPushButton*>(QStringLiteral("PivotFilterCancel"))->click();
    // All boxes were checked when Cancel was pressed, yet Юг is still excluded: the check marks
    // reach the field only through OK.
    QCOMPARE(region->excludedValues().size(), 1);
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, QPoint(button.right() - 4, button.center().y()));
    list = m_grid->filterPopup()->findChild<QListWidget*>(QStringLiteral("PivotFilterValues"));
    list->item(0)->setCheckState(Qt::Checked);
    m_grid->filterPopup()->findChild<QPushButton*>(QStringLiteral("PivotFilterOk"))->click();
    QVERIFY(!region->isFiltered());
    QVERIFY(rowItem(QStringLiteral("Юг")) > 0);
}

// ---------------------------------------------------------------- hit test

void TestPivotGrid::hitTestPerArea_data()
{
    // The text column picks the point and the enum is the expected answer. The field button row
    // expects RowArea, since a button has no hit area of its own and reports the area it lies in.
    QTest::addColumn<QString>("where");
    QTest::addColumn<PivotGrid::HitArea>("area");
    QTest::newRow("filter area") << "filter" << PivotGrid::HitArea::FilterArea;
    QTest::newRow("data area") << "data" << PivotGrid::HitArea::DataArea;
    QTest::newRow("column area") << "column" << PivotGrid::HitArea::ColumnArea;
    QTest::newRow("row area") << "row" << PivotGrid::HitArea::RowArea;
    QTest::newRow("a field button") << "button" << PivotGrid::HitArea::RowArea;
    QTest::newRow("a column header") << "column header" << PivotGrid::HitArea::ColumnHeader;
    QTest::newRow("a row header") << "row header" << PivotGrid::HitArea::RowHeader;
    QTest::newRow("a cell") << "cell" << PivotGrid::HitArea::Cells;
    QTest::newRow("below the last line") << "nothing" << PivotGrid::HitArea::None;
}

void TestPivotGrid::hitTestPerArea()
{
    QFETCH(QString, where);
    QFETCH(PivotGrid::HitArea, area);
    const int north = rowItem(QStringLiteral("Север"));
    QPoint p;
    // The points for the four header areas are set a few pixels in from a corner, to meet bare
    // background and not a field button. Longer captions or a narrower grid could push a button
    // under them.
    if (where == QLatin1String("filter")) p = m_grid->areaRect(PivotArea::Filter).bottomRight() - QPoint(20, 5);
    if (where == QLatin1String("data")) p = m_grid->areaRect(PivotArea::Data).bottomRight() - QPoint(5, 3);
    if (where == QLatin1String("column")) p = m_grid->areaRect(PivotArea::Column).bottomRight() - QPoint(20, 3);
    if (where == QLatin1String("row")) p = m_grid->areaRect(PivotArea::Row).topRight() + QPoint(-5, 2);
    if (where == QLatin1String("button")) p = m_grid->fieldButtonRect(e()->fieldByName(QStringLiteral("CITY"))).center();
    // The column headers share the height of the row area, so x comes from a cell of column 1 and
    // y from the top of that area.
    if (where == QLatin1String("column header")) p = QPoint(m_grid->cellRect(0, 1).center().x(), m_grid->areaRect(PivotArea::Row).top() + 5);
    if (where == QLatin1String("row header")) p = m_grid->rowHeaderRect(lineOf(north)).center();
    if (where == QLatin1String("cell")) p = m_grid->cellRect(lineOf(north), 1).center();
    // Measured from the last line, 30 pixels below its bottom edge, so the grid's height of 460
    // must leave empty space under the table.
    if (where == QLatin1String("nothing")) p = m_grid->cellRect(int(m_grid->table().lines.size()) - 1, 0).bottomLeft() + QPoint(3, 30);
    const PivotGrid::HitInfo hit = m_grid->hitTest(p);
    QCOMPARE(hit.area, area);
    if (where == QLatin1String("button")) {
        QCOMPARE(hit.field, e()->fieldByName(QStringLiteral("CITY")));
        QVERIFY(!hit.onFilterButton);
        QCOMPARE(int(hit.headerArea()), int(PivotArea::Row));
    }
    if (where == QLatin1String("column header"))
        QCOMPARE(e()->item(PivotAxis::Columns, hit.item).text, QStringLiteral("2024"));
    if (where == QLatin1String("row header")) {
        QCOMPARE(hit.item, north);
        QVERIFY(!hit.onExpandButton);
        // The expand button lies inside the row header: its centre sets onExpandButton, while the
        // centre of the header, tested just before, does not.
        QVERIFY(m_grid->hitTest(m_grid->expandButtonRect(PivotAxis::Rows, north).center()).onExpandButton);
    }
    if (where == QLatin1String("cell")) {
        QCOMPARE(hit.line, lineOf(north));
        QCOMPARE(hit.column, 1);
    }
    // Checked for every row of the table, so the headers, the cells and the empty space must also
    // answer false.
    QCOMPARE(hit.isHeaderArea(), area == PivotGrid::HitArea::FilterArea || area == PivotGrid::HitArea::DataArea
                                     || area == PivotGrid::HitArea::ColumnArea || area == PivotGrid::HitArea::RowArea);
}

// ---------------------------------------------------------------- drags from outside

void TestPivotGrid::dragsFromOutside_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<PivotArea>("area");
    QTest::newRow("row area") << AddFieldMime << "row" << true << PivotArea::Row;
    QTest::newRow("column area") << AddFieldMime << "column" << true << PivotArea::Column;
    QTest::newRow("filter area") << AddFieldMime << "filter" << true << PivotArea::Filter;
    QTest::newRow("data area") << AddFieldMime << "data" << true << PivotArea::Data;
    QTest::newRow("over a field button of the row area") << AddFieldMime << "button" << true << PivotArea::Row;
    // In the refused rows the area column is only a filler; it is compared when the drop is
    // accepted.
    QTest::newRow("a data cell is refused") << AddFieldMime << "cell" << false << PivotArea::Row;
    QTest::newRow("a row header is refused") << AddFieldMime << "row header" << false << PivotArea::Row;
    // Aimed at a place that takes the right type, so that only the MIME type can be the reason for
    // the refusal.
    QTest::newRow("a foreign type is refused") << "text/plain" << "row" << false << PivotArea::Row;
}

void TestPivotGrid::dragsFromOutside()
{
    QFETCH(QString, mime);
    QFETCH(QString, where);
    QFETCH(bool, accepted);
    QFETCH(PivotArea, area);
    QPoint p;
    if (where == QLatin1String("row")) p = m_grid->areaRect(PivotArea::Row).topRight() + QPoint(-5, 2);
    if (where == QLatin1String("column")) p = m_grid->areaRect(PivotArea::Column).bottomRight() - QPoint(20, 3);
    if (where == QLatin1String("filter")) p = m_grid->areaRect(PivotArea::Filter).bottomRight() - QPoint(20, 5);
    if (where == QLatin1String("data")) p = m_grid->areaRect(PivotArea::Data).bottomRight() - QPoint(5, 3);
    if (where == QLatin1String("button")) p = m_grid->fieldButtonRect(e()->fieldByName(QStringLiteral("REGION"))).center();
    if (where == QLatin1String("cell")) p = m_grid->cellRect(0, 0).center();
    if (where == QLatin1String("row header")) p = m_grid->rowHeaderRect(0).center();

    QMimeData data;
    data.setData(mime, "ADD_COLOUR");
    QSignalSpy dropped(m_grid.get(), &PivotGrid::externalDrop);
    const int fields = e()->fieldCount();
    // entering over the row area first, as a real drag comes in
    QDragEnterEvent enter(m_grid->areaRect(PivotArea::Row).topRight() + QPoint(-5, 2), Qt::CopyAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_grid.get(), &enter);
    // Entering is judged here by type alone, as the point is always over the row area. The place
    // under test comes into play with the move that follows.
    QCOMPARE(enter.isAccepted(), mime == QLatin1String(AddFieldMime));
    QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_grid.get(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    // The events are sent straight to the widget, so the drop arrives even after a refused move.
    // The drop handler must therefore check type and place by itself.
    QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_grid.get(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    QCOMPARE(dropped.count(), accepted ? 1 : 0);
    if (accepted) {
        // The signal's argument 0 is the area and argument 2 the drop point in the grid's own
        // coordinates.
        QCOMPARE(dropped.first().at(0).value<PivotArea>(), area);
        QCOMPARE(dropped.first().at(2).toPoint(), p);
    }
    // the caller creates the field; the grid itself created none
    QCOMPARE(e()->fieldCount(), fields);
    // a drag that comes in over a cell is taken in (so that its moves come) but offered no drop
    if (where == QLatin1String("cell")) {
        QDragEnterEvent overCell(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_grid.get(), &overCell);
        QVERIFY(overCell.isAccepted());
        QCOMPARE(overCell.dropAction(), Qt::IgnoreAction);
    }
}

// ---------------------------------------------------------------- cells

void TestPivotGrid::severalCellRanges()
{
    QSignalSpy changed(m_grid.get(), &PivotGrid::selectionChanged);
    const int north = lineOf(rowItem(QStringLiteral("Север")));
    const int south = lineOf(rowItem(QStringLiteral("Юг")));
    const int total = int(m_grid->table().lines.size()) - 1;
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(north, 0).center());
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, Qt::ShiftModifier, m_grid->cellRect(north + 1, 1).center());
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, Qt::ControlModifier, m_grid->cellRect(total, 2).center());
    // A range is a QRect of first column, first line, column count and line count. The click and
    // the Shift click span columns 0 to 1 on two lines, giving QRect(0, north, 2, 2); the Ctrl
    // click adds a single cell and keeps the first range.
    QCOMPARE(m_grid->selectedRanges(), (QList<QRect>{QRect(0, north, 2, 2), QRect(2, total, 1, 1)}));
    QCOMPARE(changed.count(), 3);
    const QList<PivotCell> cells = m_grid->selectedCells();
    // Four cells from the first range and one from the second.
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells.last(), (PivotCell{0, 0}));   // the grand total
    // a drag over the cells extends the range
    QTest::mousePress(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(south, 0).center());
    QTest::mouseMove(m_grid.get(), m_grid->cellRect(south + 1, 2).center());
    QTest::mouseRelease(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(south + 1, 2).center());
    // A press without a modifier drops both earlier ranges. Columns 0 to 2 on two lines give a
    // width of 3 and a height of 2.
    QCOMPARE(m_grid->selectedRanges(), (QList<QRect>{QRect(0, south, 3, 2)}));
    // the keyboard moves it
    QTest::keyClick(m_grid.get(), Qt::Key_Up);
    // The key starts from the cell where the drag began, column 0 of line south, not from where it
    // ended. Starting from the end, column 2 of line south + 1, would have given QRect(2, south,
    // 1, 1).
    QCOMPARE(m_grid->selectedRanges(), (QList<QRect>{QRect(0, south - 1, 1, 1)}));
}

void TestPivotGrid::expandAndCollapseOneOrAll()
{
    // The item index stays good through collapsing and expanding, which change the lines but not
    // the items; the line is looked up again for the double click.
    const int north = rowItem(QStringLiteral("Север"));
    const int lines = int(m_grid->table().lines.size());
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, m_grid->expandButtonRect(PivotAxis::Rows, north).center());
    QVERIFY(!e()->item(PivotAxis::Rows, north).expanded);
    // Two lines fewer for the two cities of Север; the region's own line stays.
    QCOMPARE(int(m_grid->table().lines.size()), lines - 2);
    // double click on the header expands it again
    QTest::mouseDClick(m_grid.get(), Qt::LeftButton, {}, m_grid->rowHeaderRect(lineOf(north)).center());
    QVERIFY(e()->item(PivotAxis::Rows, north).expanded);
    m_grid->collapseAll();
    QCOMPARE(int(m_grid->table().lines.size()), 4);   // three regions and the grand total
    m_grid->expandAll();
    QCOMPARE(int(m_grid->table().lines.size()), lines);
    // a column item too: 2023 has no children here, so its header shows no glyph
    QVERIFY(m_grid->expandButtonRect(PivotAxis::Columns, 1).isEmpty());
}

void TestPivotGrid::fieldListOfHiddenFieldsSortedByCaption()
{
    // Hiding a field is what puts it in the list. The fields were created as Код, Вид, Город, so
    // the expected order can come only from sorting by caption.
    e()->fieldByName(QStringLiteral("ID"))->setVisible(false);
    e()->fieldByName(QStringLiteral("KIND"))->setVisible(false);
    e()->fieldByName(QStringLiteral("CITY"))->setVisible(false);
    m_grid->showFieldList();
    PivotFieldList* list = m_grid->fieldList();
    QVERIFY(list->isVisible());
    QStringList captions;
    for (int i = 0; i < list->list()->count(); ++i)
        captions << list->list()->item(i)->text();
    QCOMPARE(captions, QStringList({"Вид", "Город", "Код"}));
    QVERIFY(list->geometry().intersects(m_grid->screen()->availableGeometry()));
    // "Add To" the column area
    list->list()->setCurrentRow(1);
    // The box keeps the area's number as item data, so the choice does not depend on the order or
    // wording of its entries.
    list->areaBox()->setCurrentIndex(list->areaBox()->findData(int(PivotArea::Column)));
    list->addButton()->click();
    PivotField* city = e()->fieldByName(QStringLiteral("CITY"));
    QVERIFY(city->visible());
    QCOMPARE(int(city->area()), int(PivotArea::Column));
    QCOMPARE(list->list()->count(), 2);
    // a field from the list dropped on the row area
    QMimeData data;
    // The payload is the engine's address and the field's index, both as decimal text with a colon
    // between. It has to match what the grid parses, so a change of the format must be made here
    // too.
    data.setData(PivotGrid::fieldMimeType(), QByteArray::number(quintptr(e())) + ":"
                                                 + QByteArray::number(e()->fieldByName(QStringLiteral("KIND"))->index()));
    const QPoint p = m_grid->areaRect(PivotArea::Row).topRight() + QPoint(-5, 2);
    QDragEnterEvent enter(p, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_grid.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(p), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_grid.get(), &drop);
    QCOMPARE(int(e()->fieldByName(QStringLiteral("KIND"))->area()), int(PivotArea::Row));
    // The drop also makes KIND visible, which takes it off the list and leaves only Код.
    QCOMPARE(list->list()->count(), 1);
    m_grid->hideFieldList();
    QVERIFY(!list->isVisible());
}

void TestPivotGrid::menus()
{
    QMenu callers;
    callers.setObjectName(QStringLiteral("OLAPGridPopupMenu"));
    callers.addAction(QStringLiteral("Экспорт"));
    m_grid->setContextMenu(&callers);
    // Sends the event directly, with the point in both widget and global coordinates. The calls
    // must return while the menu is still open, so the grid has to show its menus without a
    // blocking loop.
    auto rightClick = [&](const QPoint& p) {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, p, m_grid->mapToGlobal(p));
        QApplication::sendEvent(m_grid.get(), &ev);
    };
    // over the cells: the caller's menu
    rightClick(m_grid->cellRect(0, 0).center());
    QTRY_VERIFY(callers.isVisible());
    callers.hide();
    // over a field button: hide, order, the field list
    rightClick(m_grid->fieldButtonRect(e()->fieldByName(QStringLiteral("CITY"))).center());
    QMenu* fieldMenu = m_grid->findChild<QMenu*>(QStringLiteral("PivotFieldMenu"));
    QVERIFY(fieldMenu && fieldMenu->isVisible());
    QStringList items;
    for (QAction* a : fieldMenu->actions())
        if (!a->isSeparator())
            items << a->text();
    QCOMPARE(items, QStringList({"Hide", "Order", "Show Field List"}));
    QMenu* order = fieldMenu->findChild<QMenu*>(QStringLiteral("PivotFieldOrderMenu"));
    // Taken by position; the text check on the next line guards against another entry being
    // triggered if the menu changes.
    QAction* left = order->actions().at(2);
    QCOMPARE(left->text(), QStringLiteral("Move to Left"));
    left->trigger();
    QCOMPARE(e()->fieldsInArea(PivotArea::Row).first()->fieldName(), QStringLiteral("CITY"));
    // Triggering an action from code does not close its menu as a click would, so it is closed by
    // hand before the next right click.
    fieldMenu->close();
    // over a row item (the cities lead now): collapse it, expand or collapse all of its level
    const int city = rowItem(QStringLiteral("Мурманск"));
    QCOMPARE(e()->item(PivotAxis::Rows, city).level, 1);
    rightClick(m_grid->rowHeaderRect(lineOf(city)).center());
    QMenu* itemMenu = nullptr;
    QTRY_VERIFY((itemMenu = m_grid->findChild<QMenu*>(QStringLiteral("PivotItemMenu"))) && itemMenu->isVisible());
    QCOMPARE(itemMenu->actions().at(0)->text(), QStringLiteral("Collapse"));
    itemMenu->actions().at(2)->trigger();   // Collapse All
    // Item 0 is the root, so its children are all the cities; each must be collapsed, not only the
    // one that was clicked.
    for (int child : e()->item(PivotAxis::Rows, 0).children)
        QVERIFY(!e()->item(PivotAxis::Rows, child).expanded);
}

// ---------------------------------------------------------------- chart link

void TestPivotGrid::chartLinkFeedsTheVisibleCells()
{
    // Declared before the link, so the link is destroyed first and never outlives the chart it
    // feeds.
    ChartView chart;
    PivotChartLink link;
    link.setPivotGrid(m_grid.get());
    link.setChartView(&chart);
    // A copy taken at this moment, hence the fresh call after each change. No events are processed
    // in between, so the link must update the chart at once.
    ChartData d = chart.data();
    // the cities as categories (no subtotals, no grand total), the years as series
    QCOMPARE(d.categories, QStringList({"Север | Архангельск", "Север | Мурманск", "Центр | Тула",
                                        "Юг | Краснодар", "Юг | Сочи"}));
    QCOMPARE(d.series.size(), size_t(2));
    QCOMPARE(d.series[0].caption, QStringLiteral("2023"));
    // 0.10 + 0.20 summed as decimals with both places kept; binary floating point would not give
    // this exactly.
    QCOMPARE(d.series[0].values[0].toString(), QStringLiteral("0.30"));
    QCOMPARE(d.series[1].values[1].toString(), QStringLiteral("20.20"));
    QCOMPARE(d.series[1].values[0].toString(), QStringLiteral("0"));   // no rows: nothing drawn
    // a collapsed region stands as one category; the chart follows
    e()->setExpanded(PivotAxis::Rows, rowItem(QStringLiteral("Юг")), false);
    d = chart.data();
    QCOMPARE(d.categories.last(), QStringLiteral("Юг"));
    // 100.00 for Сочи and 45.50 for Краснодар, now joined in one category because Юг is collapsed.
    QCOMPARE(d.series[1].values.back().toString(), QStringLiteral("145.50"));
    // two data fields: a series per year and field
    e()->createField(QStringLiteral("QTY"), QStringLiteral("Кол"))->setArea(PivotArea::Data);
    d = chart.data();
    // Two years times two data fields. The field changes fastest, so series 1 is still 2023, with
    // the second field.
    QCOMPARE(d.series.size(), size_t(4));
    QCOMPARE(d.series[1].caption, QStringLiteral("2023 | Кол"));
}

// ---------------------------------------------------------------- the fixture window

void TestPivotGrid::fixtureWindowLooksRight()
{
    // Declared ahead of the window, so that data set and source are still alive when the window
    // deletes the table view that reads them.
    PivotDrillDownDataSet drill;
    ado::DataSource drillSource(&drill);
    QWidget window;
    // The splitter becomes the grid's parent and would delete it along with the window, while
    // m_grid still owns it. The guard runs before the window's destructor, also when a failed
    // check returns early, and so prevents a double delete.
    const auto giveBack = qScopeGuard([this] { m_grid->setParent(nullptr); });
    window.setWindowTitle(QStringLiteral("OLAP"));
    auto* layout = new QVBoxLayout(&window);
    auto* splitter = new QSplitter(Qt::Vertical, &window);
    layout->addWidget(splitter);
    m_grid->setParent(splitter);
    m_grid->setRowGrandTotalText(QStringLiteral("ИТОГО"));
    m_grid->setColumnGrandTotalText(QStringLiteral("ИТОГО"));
    m_grid->setTotalsForSingleValues(true);
    splitter->addWidget(m_grid.get());
    // KIND joins YEAR in the column area as the inner level. Each year then has the columns A, B
    // and total: 0 to 2 for 2023, 3 to 5 for 2024, and 6 for the grand total.
    e()->fieldByName(QStringLiteral("KIND"))->setArea(PivotArea::Column);
    e()->fieldByName(QStringLiteral("CITY"))->setExcludedValues({QStringLiteral("Тула")});
    drill.setPivotGrid(m_grid.get());
    auto* detail = new grid::TableView(splitter);
    detail->setObjectName(QStringLiteral("OLAPDrillDownTableView"));
    detail->setDataSource(&drillSource);
    detail->setFooter(true);
    // Queued, so the view is rebuilt from the event loop after the data set has finished
    // signalling. With the view as context, the connection ends when the view is deleted.
    connect(&drill, &PivotDrillDownDataSet::dataChanged, detail, [&] { fillDrillDownView(*detail, drill); },
            Qt::QueuedConnection);
    auto* chart = new ChartView(splitter);
    chart->setObjectName(QStringLiteral("OLAPChartView"));
    chart->setTitle(QStringLiteral("График отчета"));
    PivotChartLink link;
    link.setPivotGrid(m_grid.get());
    link.setChartView(chart);
    window.resize(1000, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set once the window is exposed, when the splitter has its real height to share out among the
    // three panes.
    splitter->setSizes({420, 180, 300});
    // the Север subtotal for 2023 and 2024 chosen: its rows below with their sum
    const int north = lineOf(rowItem(QStringLiteral("Север")));
    m_grid->setSelectedRanges({QRect(3, north, 4, 1)});   // 2024 A, B, its total, the grand total
    // Waits for the queued rebuild, which makes one column per pivot field; the checks below need
    // those columns.
    QTRY_COMPARE(detail->columnCount(), e()->fieldCount());
    // The chosen cells overlap: the 2024 cells hold only record 2, while the grand total holds
    // records 1 to 4. Each record counts once, so the answer is 4 and not 6.
    QCOMPARE(drill.recordCountUpTo(100), 4);
    grid::Column* amount = detail->columnByFieldName(QStringLiteral("AMOUNT"));
    QVERIFY(amount->visible());
    QCOMPARE(amount->caption(), QStringLiteral("Сумма"));
    QVERIFY(!detail->columnByFieldName(QStringLiteral("REGION"))->visible());
    // 10.10 + 20.20 + 0.10 + 0.20, the four records of Север.
    QCOMPARE(detail->footerText(amount), QStringLiteral("30.60"));
    // Lets pending layout and paint events finish, so that the grabbed picture shows the final
    // state.
    QCoreApplication::processEvents();
    testenv::grabTo(&window, QStringLiteral("pivot_fixture_window.png"));
}

// Supplies a main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPivotGrid)
#include "tst_pivotgrid.moc"
