// The pivot engine over real PostgreSQL rows, each case on both sources (a dataset
// aggregated in the client, a query aggregated by the server) with the same result:
// sums, counts, averages, min and max by rows and columns, subtotals and grand totals,
// value filters, member order, collapsed items, NULL members, exact decimals, fields
// the source lacks; drill-down rows of a cell, a total and several ranges; layouts
// through bytes and ini files; the exports read back.
#include "TestDatabase.h"
#include "RowsDataSet.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "views/ChartData.h"
#include "views/ViewsError.h"
#include "views/pivot/PivotDrillDown.h"
#include "views/pivot/PivotEngine.h"
#include "views/pivot/PivotGrid.h"
#include "xlsx/WorkbookReader.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

using namespace views;

// Checks pivot results by turning them into text and comparing them with expected strings worked
// out by hand from one small table. initTestCase creates that table and opens the connection the
// tests share; facts() opens a query on it and bind() decides whether the client or the server
// adds up. A typical test opens a source, binds it, places fields between beginUpdate and
// endUpdate, and then compares render(), drilled-down row IDs, a saved layout or an exported file.
// Since the same facts feed most tests, a changed or added row alters expected values throughout.
// Items, selections and collapsed states exist only after a calculation, so they are touched after
// endUpdate.
Q_DECLARE_METATYPE(views::PivotExportFormat)

namespace {

// The facts every case reads:
//  ID REGION  CITY         YEAR KIND AMOUNT QTY PRICE NOTE
//  1  Север   Мурманск     2023 A    10.10   1  1.5   x
//  2  Север   Мурманск     2024 B    20.20   2  2.5   NULL
//  3  Север   Архангельск  2023 A     0.10   3  0.1   y
//  4  Север   Архангельск  2023 B     0.20   4  0.2   y
//  5  Юг      Сочи         2024 A   100.00   5  NULL  z
//  6  Юг      NULL         2024 B    NULL    6  3.0   NULL
//  7  NULL    Без региона  2023 A     5.55   7  1.25  w
//  8  Юг      Сочи         2023 A     1.01   8  0.5   z
const char* const FactsSql = "SELECT ID, REGION, CITY, YEAR, KIND, AMOUNT, QTY, PRICE, NOTE FROM dbo.PIVOT_FACTS";

// Turns one filter word of a test row into a member value. Whole numbers become decimals rather
// than ints, so excluding "2023" also relies on the engine matching a decimal with the integer
// members of YEAR. A text such as "1.5" is no whole number and stays a string.
QVariant parseValue(const QString& text)
{
    if (text == QLatin1String("<null>"))
        return QVariant();
    bool number = false;
    text.toLongLong(&number);
    if (number)
        return ado::Decimal::fromStringOrZero(text).toVariant();
    return text;
}

// the pivot as text: a header line of the columns, then one line per row item
// ("+" marks a collapsed item, two blanks per level), cells separated by "|"
QString columnText(const PivotEngine& e, const PivotColumn& c)
{
    QString t;
    // Item 0 of an axis is its root, which stands for the grand total. The other items are named
    // by their path from the top, so A under 2024 gives "2024/A".
    if (c.item == 0) {
        t = QStringLiteral("ИТОГО");
    } else {
        QStringList path;
        // A NULL member adds an empty part to the path instead of being skipped, so the depth of
        // the column stays readable.
        for (const QVariant& v : e.itemPath(PivotAxis::Columns, c.item))
            path << (v.isNull() ? QString() : categoryText(v));
        t = path.join(QLatin1Char('/'));
        const PivotItem& it = e.item(PivotAxis::Columns, c.item);
        // The star marks the total column of a group whose children are shown too, as in
        // "2024/A|2024/B|2024*". A collapsed group has just one column and gets a leading plus, as
        // in "+2023".
        if (e.isExpandedParent(PivotAxis::Columns, c.item))
            t += QLatin1Char('*');
        else if (!it.children.empty())
            t.prepend(QLatin1Char('+'));
    }
    // With several data fields, columns of the same item differ only by the field, so its caption
    // is added: "ИТОГО:Мин" and "ИТОГО:Макс". With one data field the suffix would say nothing new
    // and is left out.
    if (e.dataFields().size() > 1)
        t += QLatin1Char(':') + e.dataFields()[c.dataIndex]->caption();
    return t;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named with _data
// supplies the rows for the slot of the same name. The connection is the state shared between the
// tests; engines, grids and queries are local to a test, so no pivot setting passes from one to
// the next.
class TestPivot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, ahead of the first test. A failure to create the table or connect here leaves
    // nothing for the later tests to read.
    void initTestCase();
    // Qt Test calls init before every test function and every data row, so each starts from an
    // isolated configuration.
    void init() { testenv::isolateConfig(); }

    void cellsOnBothSources_data();
    void cellsOnBothSources();
    void mixedNumberKindsSumExactly();
    void aClosedQueryIsAggregatedFromItsFieldListOnly();
    void serverStatementsBindValuesAndRunReadOnly();
    void oneRecalculationPerUpdateAndPerReopen();
    void fieldsInOrderAndHiddenOnesSortedByCaption();

    void drillDownRows_data();
    void drillDownRows();
    void drillDownFollowsTheGridAndSignalsEachChange();

    void layoutRoundTrip_data();
    void layoutRoundTrip();
    void damagedLayoutsChangeNothing_data();
    void damagedLayoutsChangeNothing();

    void exportsReadBack_data();
    void exportsReadBack();
    void exportsEscapeDatabaseText();
    void unwritableExportLeavesNoFile();

private:
    // the facts as a client dataset (read whole) or as a query for the server (opened on demand)
    std::unique_ptr<ado::Query> facts(bool server, const QString& sql = QString::fromUtf8(FactsSql));
    void bind(PivotEngine& engine, ado::Query* q, bool server);
    // Gives the whole table as one string, so a single comparison covers member order,
    // indentation, collapsed marks, totals and cell texts. The flag also asks for a total after
    // groups that hold a single member.
    QString render(const PivotEngine& e, bool totalsForSingle = false);
    std::unique_ptr<ado::Connection> m_conn;
};

void TestPivot::initTestCase()
{
    ado::registerDecimalType();
    const ado::ConnectionSettings s = testdb::freshDatabase();
    // AMOUNT is numeric with two decimals while PRICE is double precision, so exact and
    // floating-point sums can both be checked. NULLs stand in a row field, a nested row field,
    // both number columns and a text column, because each of them takes part in a different rule.
    // Row 6 has a NULL AMOUNT but a filled QTY, which separates "the row exists" from "the value
    // counts".
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE TABLE dbo.PIVOT_FACTS (ID integer PRIMARY KEY, REGION text, CITY text, YEAR integer, KIND text, "
        "AMOUNT numeric(12,2), QTY integer, PRICE double precision, NOTE text);"
        "INSERT INTO dbo.PIVOT_FACTS VALUES "
        "(1, 'Север', 'Мурманск', 2023, 'A', 10.10, 1, 1.5, 'x'),"
        "(2, 'Север', 'Мурманск', 2024, 'B', 20.20, 2, 2.5, NULL),"
        "(3, 'Север', 'Архангельск', 2023, 'A', 0.10, 3, 0.1, 'y'),"
        "(4, 'Север', 'Архангельск', 2023, 'B', 0.20, 4, 0.2, 'y'),"
        "(5, 'Юг', 'Сочи', 2024, 'A', 100.00, 5, NULL, 'z'),"
        "(6, 'Юг', NULL, 2024, 'B', NULL, 6, 3.0, NULL),"
        "(7, NULL, 'Без региона', 2023, 'A', 5.55, 7, 1.25, 'w'),"
        "(8, 'Юг', 'Сочи', 2023, 'A', 1.01, 8, 0.5, 'z')"));
    m_conn = std::make_unique<ado::Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

// Opens a read-only query on the shared connection. The fetch mode is set before open because it
// governs how the opening reads rows. The caller owns the query, while the engines get a plain
// pointer; the tests therefore declare the query first, so that the engine or grid using it is
// destroyed before it.
std::unique_ptr<ado::Query> TestPivot::facts(bool server, const QString& sql)
{
    auto q = std::make_unique<ado::Query>(m_conn.get());
    q->setSql(sql);
    q->setReadOnly(true);
    q->setFetchOnDemand(server);
    q->open();
    return q;
}

// The same kind of query object goes in either way; the setter called is what selects where the
// sums are made. setDataSet treats it as rows to read, setQuery as a statement for the server.
void TestPivot::bind(PivotEngine& engine, ado::Query* q, bool server)
{
    if (server)
        engine.setQuery(q);
    else
        engine.setDataSet(q);
}

QString TestPivot::render(const PivotEngine& e, bool totalsForSingle)
{
    // The two total captions are passed in here, yet the lines below write their own "ИТОГО" for
    // root items, so the expected strings do not depend on captions set elsewhere.
    const PivotTable t = PivotTable::build(e, false, totalsForSingle, QStringLiteral("ИТОГО"), QStringLiteral("ИТОГО"));
    QStringList out;
    // The first heading cell is empty because it stands above the row captions. That is why the
    // expected texts begin with "|".
    QStringList head{QString()};
    for (const PivotColumn& c : t.columns)
        head << columnText(e, c);
    out << head.join(QLatin1Char('|'));
    for (const PivotLine& line : t.lines) {
        const PivotItem& it = e.item(PivotAxis::Rows, line.item);
        // Members of the first level get no indent and those of the second get two blanks, from 2
        // * (level - 1). The root has no such indent and is named as the total. A NULL member has
        // an empty text, so its line starts with "|" at the first level and with "  |" at the
        // second.
        QString caption = it.isRoot() ? QStringLiteral("ИТОГО") : QString(2 * (it.level - 1), QLatin1Char(' '));
        if (!it.isRoot()) {
            if (!it.children.empty() && !it.expanded)
                caption += QLatin1Char('+');
            caption += it.text;
        }
        QStringList cells{caption};
        // A cell is addressed by row item, column item and data field, not by its place on the
        // screen. The numbers in line.item and c.item must therefore come from the same
        // calculation as the engine's present state.
        for (const PivotColumn& c : t.columns)
            cells << e.cellText(line.item, c.item, c.dataIndex);
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- cells

void TestPivot::cellsOnBothSources_data()
{
    // rows, columns, filter-area fields: field names separated by ","; data: name[:summary[:caption]];
    // filters: FIELD=value|value;...  ("<null>" = NULL); descending: fields; collapse: R:text or C:text
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("filterArea");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("descending");
    QTest::addColumn<QString>("collapse");
    QTest::addColumn<bool>("totalsForSingle");
    QTest::addColumn<QString>("expected");

    // Север in 2023 is 10.10 + 0.10 + 0.20 = 10.40, and Архангельск is 0.10 + 0.20 = 0.30 without
    // floating-point remains. Under Юг the NULL city has its own line, though its single AMOUNT is
    // NULL: the cells are empty, not 0. NULL members come first in ascending order.
    QTest::newRow("sums by rows and columns, subtotals, NULL members, 0.10 + 0.20")
        << "REGION,CITY" << "YEAR" << "" << "AMOUNT" << "" << "" << "" << false
        << "|2023|2024|ИТОГО\n"
           "|5.55||5.55\n"
           "  Без региона|5.55||5.55\n"
           "Север|10.40|20.20|30.60\n"
           "  Архангельск|0.30||0.30\n"
           "  Мурманск|10.10|20.20|30.30\n"
           "Юг|1.01|100.00|101.01\n"
           "  |||\n"
           "  Сочи|1.01|100.00|101.01\n"
           "ИТОГО|16.96|120.20|137.16";
    // Север has the notes x, NULL, y and y, which gives 3. Repeated texts count again, so this is
    // a count of values and not of distinct ones.
    QTest::newRow("a text data field counts its values, NULL adds nothing")
        << "REGION" << "" << "" << "NOTE" << "" << "" << "" << false
        << "|ИТОГО\n|1\nСевер|3\nЮг|2\nИТОГО|6";
    // KIND B covers rows 2, 4 and 6, but row 6 has a NULL AMOUNT, so the count is 2 and not 3.
    QTest::newRow("count of a number field on request")
        << "KIND" << "" << "" << "AMOUNT:count" << "" << "" << "" << false
        << "|ИТОГО\nA|5\nB|2\nИТОГО|7";
    // NULL is left out of the divisor as well: 2024 is 120.20 / 2 = 60.10 although it has three
    // rows. The total is 137.16 / 7 = 19.594, shown as 19.59; averaging the two yearly averages
    // would give about 31.75, so totals must be computed from the rows.
    QTest::newRow("averages")
        << "YEAR" << "" << "" << "AMOUNT:average" << "" << "" << "" << false
        << "|ИТОГО\n2023|3.39\n2024|60.10\nИТОГО|19.59";
    // One source field is placed twice with different summaries, which is why the captions are
    // needed to tell the columns apart.
    QTest::newRow("min and max of one field")
        << "KIND" << "" << "" << "AMOUNT:min:Мин,AMOUNT:max:Макс" << "" << "" << "" << false
        << "|ИТОГО:Мин|ИТОГО:Макс\nA|0.10|100.00\nB|0.20|20.20\nИТОГО|0.10|100.00";
    // The listed values are excluded, not kept. Without Юг, NULL and kind B, rows 1 and 3 remain,
    // and their QTY is 1 + 3 = 4. KIND filters although it stands on neither axis.
    QTest::newRow("value filters: a row field without Юг and NULL, a filter-area field without B")
        << "REGION" << "" << "KIND" << "QTY" << "REGION=Юг|<null>;KIND=B" << "" << "" << false
        << "|ИТОГО\nСевер|4\nИТОГО|4";
    QTest::newRow("a number member filtered out")
        << "YEAR" << "" << "" << "QTY" << "YEAR=2023" << "" << "" << false
        << "|ИТОГО\n2024|13\nИТОГО|13";
    // Turning the order round moves the NULL member from the first place to the last, so it goes
    // with the sort direction instead of keeping a fixed place.
    QTest::newRow("descending members, NULL last")
        << "REGION" << "KIND" << "" << "QTY" << "" << "REGION" << "" << false
        << "|A|B|ИТОГО\nЮг|13|6|19\nСевер|4|6|10\n|7||7\nИТОГО|24|12|36";
    // Collapsing 2023 replaces its A and B columns by one column with its total, while 2024 keeps
    // A, B and its own total. The collapsed Север shows 1 + 3 + 4 = 8 for 2023 and 2 for 2024,
    // together 10, and its cities disappear from the lines.
    QTest::newRow("collapsed row and column items show their totals")
        << "REGION,CITY" << "YEAR,KIND" << "" << "QTY" << "" << "" << "R:Север;C:2023" << false
        << "|+2023|2024/A|2024/B|2024*|ИТОГО\n"
           "|7||||7\n"
           "  Без региона|7||||7\n"
           "+Север|8||2|2|10\n"
           "Юг|8|5|6|11|19\n"
           "  |||6|6|6\n"
           "  Сочи|8|5||5|13\n"
           "ИТОГО|23|5|8|13|36";
    // A gives 1.5 + 0.1 + 1.25 + 0.5 = 3.35 with the NULL skipped. The result shows just the
    // decimals it needs: 5.7, not 5.70.
    QTest::newRow("floating-point values sum as exact decimals")
        << "KIND" << "" << "" << "PRICE" << "" << "" << "" << false
        << "|ИТОГО\nA|3.35\nB|5.7\nИТОГО|9.05";
    // An unknown row field puts all rows under one empty member instead of failing, and an unknown
    // data field gives empty cells. "QTY::Количество" has an empty summary part, so the field
    // keeps its default, the sum, and gets only a caption.
    QTest::newRow("fields the source lacks: one empty member, no values")
        << "NO_SUCH" << "" << "" << "NOPE,QTY::Количество" << "" << "" << "" << false
        << "|ИТОГО:NOPE|ИТОГО:Количество\n||36\nИТОГО||36";
    // With B filtered out, both years hold the single member A. The option still shows the year
    // totals, so 19 and 5 appear twice. There are no row fields, so the grand total is the one
    // line.
    QTest::newRow("totals for single values")
        << "" << "YEAR,KIND" << "" << "QTY" << "KIND=B" << "" << "" << true
        << "|2023/A|2023*|2024/A|2024*|ИТОГО\nИТОГО|19|19|5|5|24";
    // The same fields as above without the option: 2023 and 2024 lose their total columns, since
    // these would repeat the value of A beside them.
    QTest::newRow("no total after a group of one without that option")
        << "" << "YEAR,KIND" << "" << "QTY" << "KIND=B" << "" << "" << false
        << "|2023/A|2024/A|ИТОГО\nИТОГО|19|5|24";
    QTest::newRow("no fields at all: the grand total alone")
        << "" << "" << "" << "" << "" << "" << "" << false
        << "|ИТОГО\nИТОГО|";
}

void TestPivot::cellsOnBothSources()
{
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QString, filterArea);
    QFETCH(QString, data);
    QFETCH(QString, filters);
    QFETCH(QString, descending);
    QFETCH(QString, collapse);
    QFETCH(bool, totalsForSingle);
    QFETCH(QString, expected);

    // Both sources are compared with the same expected text, so a difference in rounding, NULL
    // order or scale between client and server shows up as a failure in one of the two passes.
    for (bool server : {false, true}) {
        const auto q = facts(server);
        PivotEngine e;
        bind(e, q.get(), server);
        // Taken after binding, so that a calculation started by setting the source is not counted
        // with the ones caused by the fields.
        const int before = e.calculationCount();
        e.beginUpdate();
        auto place = [&](const QString& list, PivotArea area) {
            for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                e.createField(name)->setArea(area);
        };
        place(rows, PivotArea::Row);
        place(columns, PivotArea::Column);
        place(filterArea, PivotArea::Filter);
        for (const QString& d : data.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // The parts are name, summary and caption. p.value() gives an empty string for a
            // missing part, so "AMOUNT" alone, "AMOUNT:count" and "QTY::Количество" all pass
            // through the same lines; p[0] exists because empty entries were skipped.
            const QStringList p = d.split(QLatin1Char(':'));
            PivotField* f = e.createField(p[0], p.value(2));
            f->setArea(PivotArea::Data);
            const QString s = p.value(1);
            if (s == QLatin1String("count")) f->setSummaryType(PivotSummary::Count);
            if (s == QLatin1String("average")) f->setSummaryType(PivotSummary::Average);
            if (s == QLatin1String("min")) f->setSummaryType(PivotSummary::Min);
            if (s == QLatin1String("max")) f->setSummaryType(PivotSummary::Max);
        }
        for (const QString& filter : filters.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList p = filter.split(QLatin1Char('='));
            QVariantList values;
            for (const QString& v : p[1].split(QLatin1Char('|')))
                values << parseValue(v);
            // fieldByName finds a field placed above, so a filter or a descending order can name
            // only fields that the test row has put into some area.
            e.fieldByName(p[0])->setExcludedValues(values);
        }
        for (const QString& name : descending.split(QLatin1Char(','), Qt::SkipEmptyParts))
            e.fieldByName(name)->setSortOrder(PivotSortOrder::Descending);
        e.endUpdate();
        // When no field was created the update changed nothing, and the count must stay as it was.
        // Otherwise all the settings made above cost one calculation together.
        const bool anyField = !(rows + columns + filterArea + data).isEmpty();
        QCOMPARE(e.calculationCount(), before + (anyField ? 1 : 0));
        QVERIFY2(e.lastError().isEmpty(), qPrintable(e.lastError()));
        QVERIFY(e.hasData());
        // Collapsing has to wait until here, because the items to collapse come out of the
        // calculation that endUpdate starts.
        for (const QString& c : collapse.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const PivotAxis axis = c.startsWith(QLatin1Char('R')) ? PivotAxis::Rows : PivotAxis::Columns;
            const QString text = c.mid(2);
            // Starts after the root, which has no caption to match. The level test keeps a nested
            // member with the same text from being collapsed in place of the outer one.
            for (int i = 1; i < e.itemCount(axis); ++i)
                if (e.item(axis, i).text == text && e.item(axis, i).level == 1)
                    e.setExpanded(axis, i, false);
        }
        QCOMPARE(render(e, totalsForSingle), expected);
    }
}

void TestPivot::mixedNumberKindsSumExactly()
{
    // one column holding int, long long, decimal and double values, and NULL; members
    // 1 (int) and 1.00 (decimal) are one member
    ado::FieldDef g{QStringLiteral("G"), QMetaType::QVariant};
    ado::FieldDef v{QStringLiteral("V"), QMetaType::Type(qMetaTypeId<ado::Decimal>())};
    testenv::RowsDataSet ds({g, v}, {
        {QVariant(1), QVariant(1)},
        {ado::Decimal::fromStringOrZero(QStringLiteral("1.00")).toVariant(), QVariant(qlonglong(10000000000LL))},
        {QVariant(2), ado::Decimal::fromStringOrZero(QStringLiteral("0.10")).toVariant()},
        {QVariant(2), QVariant(0.2)},
        {QVariant(2), QVariant()},
    });
    ds.open();
    PivotEngine e;
    e.setDataSet(&ds);
    e.beginUpdate();
    e.createField(QStringLiteral("G"))->setArea(PivotArea::Row);
    e.createField(QStringLiteral("V"))->setArea(PivotArea::Data);
    e.endUpdate();
    // 1 + 10000000000 needs more than 32 bits, and 0.10 + 0.2 gives 0.30, not the tail of a double
    // sum. The number of decimals follows the values: none for member 1, two for member 2 and for
    // the total, which takes in both.
    QCOMPARE(render(e), QStringLiteral("|ИТОГО\n1|10000000001\n2|0.30\nИТОГО|10000000001.30"));
}

void TestPivot::aClosedQueryIsAggregatedFromItsFieldListOnly()
{
    ado::Query q(m_conn.get());
    q.setSql(QString::fromUtf8(FactsSql) + QStringLiteral(" WHERE YEAR = :Y;"));   // a trailing ";" too
    // The parameter has its value before the query is handed over, since the engine reads the
    // statement without the query being opened by the test.
    q.paramByName(QStringLiteral("Y")).setValue(2024);
    PivotEngine e;
    e.setQuery(&q);
    QVERIFY(!q.active());
    // The names of all nine selected columns are known while the query is still closed.
    QCOMPARE(e.sourceFieldNames().size(), 9);
    e.beginUpdate();
    e.createField(QStringLiteral("REGION"))->setArea(PivotArea::Row);
    e.createField(QStringLiteral("AMOUNT"))->setArea(PivotArea::Data);
    e.endUpdate();
    QVERIFY2(e.lastError().isEmpty(), qPrintable(e.lastError()));
    // That AMOUNT is a number must come from the field list too. If it were taken for text, the
    // default summary would count the values instead of adding them.
    QVERIFY(e.fieldByName(QStringLiteral("AMOUNT"))->isNumeric());
    // The region NULL has no row in 2024 and is missing altogether, unlike a member whose values
    // are all NULL, which keeps its line.
    QCOMPARE(render(e), QStringLiteral("|ИТОГО\nСевер|20.20\nЮг|100.00\nИТОГО|120.20"));
    // Calculating went to the server without opening the caller's query as a side effect.
    QVERIFY(!q.active());
    // the query's own parameter changes, the pivot reads it again when reopened
    q.paramByName(QStringLiteral("Y")).setValue(2023);
    // Opening is the event that makes the pivot recalculate with the new value. The query is
    // closed again at once, and the results for 2023 must remain readable after that.
    q.open();
    q.close();
    QCOMPARE(render(e), QStringLiteral("|ИТОГО\n|5.55\nСевер|10.40\nЮг|1.01\nИТОГО|16.96"));
}

void TestPivot::serverStatementsBindValuesAndRunReadOnly()
{
    // a member that reads like SQL stays a value; a query text that would write is refused
    testdb::exec(m_conn.get(), QStringLiteral("CREATE TEMP TABLE pivot_quotes AS SELECT 1 AS n, 'O''Hara; DROP TABLE x' AS t "
                                              "UNION ALL SELECT 2, 'Смит' UNION ALL SELECT 3, NULL"));
    // A temporary table is visible only to the session that created it, so the query, and the
    // statements the engine derives from it, have to run on this same connection.
    ado::Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT n, t FROM pivot_quotes"));
    PivotEngine e;
    e.setQuery(&q);
    e.beginUpdate();
    PivotField* t = e.createField(QStringLiteral("t"));
    t->setArea(PivotArea::Row);
    t->setExcludedValues({QStringLiteral("Смит")});
    e.createField(QStringLiteral("n"))->setArea(PivotArea::Data);
    e.endUpdate();
    QVERIFY2(e.lastError().isEmpty(), qPrintable(e.lastError()));
    // The text with the quote and the semicolon appears as an ordinary member with its value 1.
    // The NULL member keeps 3, and the excluded Смит is missing from the total: 3 + 1 = 4.
    QCOMPARE(render(e), QStringLiteral("|ИТОГО\n|3\nO'Hara; DROP TABLE x|1\nИТОГО|4"));
    // Outside an update block a changed filter takes effect at once. This list puts the quoted
    // text and NULL, given as an empty QVariant, on the excluding side, leaving only Смит with 2.
    t->setExcludedValues({QStringLiteral("O'Hara; DROP TABLE x"), QVariant()});
    QCOMPARE(render(e), QStringLiteral("|ИТОГО\nСмит|2\nИТОГО|2"));

    // the stored text runs read-only: a statement that writes fails and writes nothing
    testdb::execAsOwner(m_conn->settings().database,
                        QStringLiteral("CREATE TABLE dbo.PIVOT_VICTIM (n integer); INSERT INTO dbo.PIVOT_VICTIM VALUES (1)"));
    ado::Query bad(m_conn.get());
    // The text closes the bracket of a subquery put around it, places a DELETE as a statement of
    // its own, and opens a new subquery so that the brackets match again. It thus fits into a
    // wrapping SELECT and tests more than a plain DELETE, which would fail there as a syntax
    // error.
    bad.setSql(QStringLiteral("SELECT 1 AS n) AS x; DELETE FROM dbo.PIVOT_VICTIM; SELECT * FROM (SELECT 1 AS n"));
    PivotEngine e2;
    // Connected before the query is set, so a failure reported while binding is caught as well as
    // one reported when the field is placed.
    QSignalSpy failed(&e2, &PivotEngine::calculationFailed);
    e2.setQuery(&bad);
    e2.createField(QStringLiteral("n"))->setArea(PivotArea::Data);
    QVERIFY(!e2.lastError().isEmpty());
    QVERIFY(!failed.isEmpty());
    QVERIFY(!e2.hasData());
    // The row is counted in the database itself, not through the pivot. The count also runs on the
    // same connection, which must still work after the failed statement.
    QCOMPARE(testdb::scalar(m_conn.get(), QStringLiteral("SELECT count(*) FROM dbo.PIVOT_VICTIM")).toInt(), 1);
}

void TestPivot::oneRecalculationPerUpdateAndPerReopen()
{
    for (bool server : {false, true}) {
        const auto q = facts(server);
        PivotEngine e;
        bind(e, q.get(), server);
        // Created after binding, so the spy counts just the signals from the changes below.
        QSignalSpy changed(&e, &PivotEngine::dataChanged);
        const int start = e.calculationCount();
        e.beginUpdate();
        e.beginUpdate();   // nested
        e.createField(QStringLiteral("REGION"))->setArea(PivotArea::Row);
        e.createField(QStringLiteral("YEAR"))->setArea(PivotArea::Column);
        e.createField(QStringLiteral("AMOUNT"))->setArea(PivotArea::Data);
        e.fieldByName(QStringLiteral("REGION"))->setSortOrder(PivotSortOrder::Descending);
        e.endUpdate();
        // The inner endUpdate closes one of two levels and must not calculate yet. The four field
        // changes wait for the outer one.
        QCOMPARE(e.calculationCount(), start);
        e.endUpdate();
        QCOMPARE(e.calculationCount(), start + 1);
        QCOMPARE(changed.count(), 1);
        // a reopening of the source: one recalculation
        q->close();
        q->open();
        // Closing and opening count as one recalculation together; two would mean that the closing
        // had started one too.
        QCOMPARE(e.calculationCount(), start + 2);
        // a caption or a width needs none; expanding needs none
        e.fieldByName(QStringLiteral("REGION"))->setCaption(QStringLiteral("Регион"));
        e.fieldByName(QStringLiteral("AMOUNT"))->setWidth(120);
        e.collapseAll(PivotAxis::Rows);
        // Captions and widths affect how the pivot looks, and collapsing selects among items
        // already calculated, so none of them may read the source again.
        QCOMPARE(e.calculationCount(), start + 2);
        // an update that changes nothing recalculates nothing
        e.beginUpdate();
        e.endUpdate();
        QCOMPARE(e.calculationCount(), start + 2);
    }
}

void TestPivot::fieldsInOrderAndHiddenOnesSortedByCaption()
{
    const auto q = facts(false);
    PivotEngine e;
    e.setDataSet(q.get());
    e.beginUpdate();
    for (const char* name : {"ID", "REGION", "CITY", "YEAR"})
        e.createField(QString::fromLatin1(name), QStringLiteral("Поле ") + QString::fromLatin1(name));
    // The new captions mix upper and lower case on purpose, so that the order of the hidden fields
    // below differs from a plain comparison of character codes.
    e.fieldByName(QStringLiteral("CITY"))->setCaption(QStringLiteral("Город"));
    e.fieldByName(QStringLiteral("YEAR"))->setCaption(QStringLiteral("год"));
    e.fieldByName(QStringLiteral("ID"))->setCaption(QStringLiteral("Б-код"));
    e.endUpdate();
    QStringList names;
    for (const PivotField* f : e.fields())
        names << f->fieldName();
    // fields() keeps the order of creation; neither the captions nor the sorting of the hidden
    // list may change it.
    QCOMPARE(names, QStringList({"ID", "REGION", "CITY", "YEAR"}));
    // every new field lies in the filter area, visible, in creation order
    QCOMPARE(e.fieldsInArea(PivotArea::Filter).size(), 4);
    for (PivotField* f : e.fields())
        f->setVisible(false);
    QStringList hidden;
    for (const PivotField* f : e.hiddenFields())
        hidden << f->caption();
    // "год" stands before "Город" because case is ignored and д comes before р. By character code
    // the capital Г would come first.
    QCOMPARE(hidden, QStringList({"Б-код", "год", "Город", "Поле REGION"}));
    // moved into an area at a place among its visible fields
    e.moveField(e.fieldByName(QStringLiteral("CITY")), PivotArea::Row);
    // Place 0 puts YEAR in front of CITY, which is already there. Without a place, as in the call
    // above, the field is added at the end.
    e.moveField(e.fieldByName(QStringLiteral("YEAR")), PivotArea::Row, 0);
    QCOMPARE(e.fieldsInArea(PivotArea::Row), (QList<PivotField*>{e.fieldByName(QStringLiteral("YEAR")), e.fieldByName(QStringLiteral("CITY"))}));
    e.deleteAllFields();
    QCOMPARE(e.fieldCount(), 0);
    // An engine without fields still yields one line, so code that draws or exports it does not
    // meet an empty table.
    QCOMPARE(e.lines().size(), size_t(1));   // the grand total alone
}

// ---------------------------------------------------------------- drill-down

void TestPivot::drillDownRows_data()
{
    // cells as "region/year" (region "" = NULL, "*" = the total of the axis), several separated by ";"
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one cell") << "Север/2023" << "" << QList<int>{1, 3, 4};
    QTest::newRow("a row total") << "Север/*" << "" << QList<int>{1, 2, 3, 4};
    // Row 6 belongs to the 2024 total although its AMOUNT is NULL. Drilling down lists the rows
    // behind a cell, not just those that added to its value.
    QTest::newRow("a column total") << "*/2024" << "" << QList<int>{2, 5, 6};
    QTest::newRow("the grand total") << "*/*" << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("the NULL member") << "/2023" << "" << QList<int>{7};
    // The ranges give {1, 3, 4}, {5, 6}, {1, 2, 3, 4} and {2}. Merged, they are 1 to 6, so a row
    // that lies in several cells is listed once.
    QTest::newRow("several ranges overlapping, each row once")
        << "Север/2023;Юг/2024;Север/*;Север/2024" << "" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("the value filters apply") << "*/*" << "B" << QList<int>{1, 3, 5, 7, 8};
    // An empty selection must give an empty result, not the whole source, which is what the grand
    // total cell would ask for.
    QTest::newRow("no cells, no rows") << "" << "" << QList<int>{};
}

void TestPivot::drillDownRows()
{
    QFETCH(QString, cells);
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    for (bool server : {false, true}) {
        const auto q = facts(server);
        PivotEngine e;
        bind(e, q.get(), server);
        e.beginUpdate();
        // Without setArea the field stays in the filter area. ID takes no part in the grouping
        // there, but it gives the drill-down a column by which rows can be recognised.
        e.createField(QStringLiteral("ID"));
        e.createField(QStringLiteral("REGION"))->setArea(PivotArea::Row);
        e.createField(QStringLiteral("YEAR"))->setArea(PivotArea::Column);
        e.createField(QStringLiteral("AMOUNT"), QStringLiteral("Сумма"))->setArea(PivotArea::Data);
        PivotField* kind = e.createField(QStringLiteral("KIND"));
        if (!filter.isEmpty())
            kind->setExcludedValues({filter});
        e.createField(QStringLiteral("NOTE"))->setVisible(false);
        e.endUpdate();

        // Finds the item number for a caption: 0 for "*", the root of the axis, and -1 when
        // nothing matches. An empty text finds the NULL member, whose caption is empty; this is
        // how "/2023" leads to row 7.
        auto itemOf = [&](PivotAxis axis, const QString& text) {
            if (text == QLatin1String("*"))
                return 0;
            for (int i = 1; i < e.itemCount(axis); ++i)
                if (e.item(axis, i).text == text)
                    return i;
            return -1;
        };
        QList<PivotCell> list;
        for (const QString& c : cells.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList p = c.split(QLatin1Char('/'));
            list.append({itemOf(PivotAxis::Rows, p[0]), itemOf(PivotAxis::Columns, p[1])});
            // Stops at a misspelt cell in a test row. Passing -1 on would blame the drill-down for
            // a mistake in the test data.
            QVERIFY(list.last().rowItem >= 0 && list.last().columnItem >= 0);
        }
        PivotDrillDownDataSet dd;
        dd.setEngine(&e);
        dd.setCells(list);
        QVERIFY2(dd.lastError().isEmpty(), qPrintable(dd.lastError()));
        QVERIFY(dd.active());
        // With a server source the rows are read on demand. For an empty list there is nothing to
        // ask the server, so it is not lazy even then.
        QCOMPARE(dd.isLazy(), server && !list.isEmpty());
        QList<int> got;
        // Walks on while hasRecord says there is another row instead of asking for a count, so the
        // same loop works for rows that are fetched as they are needed.
        for (int row = 0; dd.hasRecord(row); ++row)
            got << dd.value(row, dd.fieldIndex(QStringLiteral("ID"))).toInt();
        // The order of the rows is not part of what is checked here, so the IDs are sorted before
        // comparing.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, ids);
        // a column per pivot field, shown for visible fields of the filter and data areas
        QCOMPARE(dd.fieldNames(), QStringList({"ID", "REGION", "YEAR", "AMOUNT", "KIND", "NOTE"}));
        QList<bool> shown;
        for (int i = 0; i < dd.fieldCount(); ++i)
            shown << dd.isFieldVisible(i);
        // ID and KIND lie in the filter area and AMOUNT in the data area, so they are shown.
        // REGION and YEAR have the same value throughout a cell and are not shown, and NOTE is
        // hidden in the pivot itself. The columns exist in all six cases, only their visibility
        // differs.
        QCOMPARE(shown, (QList<bool>{true, false, false, true, true, false}));
        QCOMPARE(dd.fieldCaption(3), QStringLiteral("Сумма"));
    }
}

void TestPivot::drillDownFollowsTheGridAndSignalsEachChange()
{
    for (bool server : {false, true}) {
        const auto q = facts(server);
        PivotGrid grid;
        grid.resize(700, 400);
        // Setting no query on a grid that has no source yet has to be accepted.
        grid.setQuery(nullptr);
        if (server)
            grid.setQuery(q.get());
        else
            grid.setDataSet(q.get());
        PivotEngine& e = *grid.engine();
        e.beginUpdate();
        e.createField(QStringLiteral("ID"));
        e.createField(QStringLiteral("REGION"))->setArea(PivotArea::Row);
        e.createField(QStringLiteral("YEAR"))->setArea(PivotArea::Column);
        e.createField(QStringLiteral("AMOUNT"))->setArea(PivotArea::Data);
        e.endUpdate();
        PivotDrillDownDataSet dd;
        dd.setPivotGrid(&grid);
        QSignalSpy changed(&dd, &PivotDrillDownDataSet::dataChanged);
        // the page's answer runs after the change has returned
        int queuedRuns = 0;
        int rowsSeen = -1;
        // The queued connection puts the slot off until the event loop runs, as for a listener
        // that must not work inside the change that informed it. rowsSeen keeps what such a
        // listener finds when its turn comes.
        connect(&dd, &PivotDrillDownDataSet::dataChanged, &dd, [&] {
            ++queuedRuns;
            rowsSeen = dd.recordCountUpTo(100);
        }, Qt::QueuedConnection);

        // line 1 = Север, column 0 = 2023; then a second range with Ctrl (the grand total line)
        grid.setSelectedRanges({QRect(0, 1, 1, 1)});
        // A rectangle holds column, line, width and height, counted from 0, so this selection is
        // one cell. The signal came directly, while the queued slot has not run yet because the
        // event loop has had no turn.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(queuedRuns, 0);
        // The rows are already there for a caller that asks at once: 1, 3 and 4 for Север in 2023.
        QCOMPARE(dd.recordCountUpTo(100), 3);
        // QTRY_COMPARE runs the event loop until the value fits or the time is up, which lets the
        // queued slot do its work.
        QTRY_COMPARE(queuedRuns, 1);
        QCOMPARE(rowsSeen, 3);
        grid.setSelectedRanges({QRect(0, 1, 1, 1), QRect(0, 3, 3, 1)});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(dd.recordCountUpTo(100), 8);
        // a recalculation empties the selection and the rows
        e.fieldByName(QStringLiteral("YEAR"))->setExcludedValues({2024});
        // The old line and column numbers could point to other members after a recalculation, so
        // the selection is dropped, and with it the drill-down rows.
        QVERIFY(grid.selectedRanges().isEmpty());
        QCOMPARE(dd.recordCountUpTo(100), 0);
        // Only a lower bound is checked, since the calculation and the cleared selection may each
        // be reported.
        QVERIFY(changed.count() >= 3);
        // not synchronized: the selection no longer moves it
        dd.setSynchronized(false);
        const int before = changed.count();
        grid.setSelectedRanges({QRect(0, 0, 1, 1)});
        QCOMPARE(changed.count(), before);
        // Waits until the slot has run as often as the signal was sent, so no notification was
        // lost or merged on the way.
        QTRY_COMPARE(queuedRuns, changed.count());
    }
}

// ---------------------------------------------------------------- layouts

namespace {

// the state a layout keeps, field by field
QString stateOf(const PivotEngine& e)
{
    QStringList out;
    for (const PivotField* f : e.fields()) {
        QStringList filter;
        for (const QVariant& v : f->excludedValues())
            filter << (v.isNull() ? QStringLiteral("<null>") : categoryText(v));
        // A summary that was not set explicitly is written as -1, which keeps "left at the
        // default" apart from the same type chosen by hand. Plain text is used so that a failed
        // comparison prints the field that differs.
        out << QStringLiteral("%1 area=%2 index=%3 visible=%4 sort=%5 summary=%6 width=%7 filter=%8")
                   .arg(f->fieldName())
                   .arg(int(f->area()))
                   .arg(f->areaIndex())
                   .arg(f->visible())
                   .arg(int(f->sortOrder()))
                   .arg(f->summarySet() ? int(f->summaryType()) : -1)
                   .arg(f->width())
                   .arg(filter.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char('\n'));
}

// Sets up a pivot in which nearly everything a layout holds differs from the defaults. CITY is
// placed before REGION and QTY before AMOUNT, against the order of creation, so a restore that
// used that order would be noticed. The filters contain NULL, a text and a number, one of each
// kind of value.
void arrange(PivotEngine& e)
{
    e.beginUpdate();
    for (const char* name : {"ID", "REGION", "CITY", "YEAR", "KIND", "AMOUNT", "QTY", "NOTE"})
        e.createField(QString::fromLatin1(name));
    e.fieldByName(QStringLiteral("CITY"))->setArea(PivotArea::Row);
    e.fieldByName(QStringLiteral("REGION"))->setArea(PivotArea::Row);
    e.fieldByName(QStringLiteral("REGION"))->setSortOrder(PivotSortOrder::Descending);
    e.fieldByName(QStringLiteral("REGION"))->setExcludedValues({QVariant(), QStringLiteral("Юг")});
    e.fieldByName(QStringLiteral("YEAR"))->setArea(PivotArea::Column);
    e.fieldByName(QStringLiteral("YEAR"))->setExcludedValues({2024});
    e.fieldByName(QStringLiteral("QTY"))->setArea(PivotArea::Data);
    e.fieldByName(QStringLiteral("AMOUNT"))->setArea(PivotArea::Data);
    e.fieldByName(QStringLiteral("AMOUNT"))->setSummaryType(PivotSummary::Average);
    e.fieldByName(QStringLiteral("AMOUNT"))->setWidth(140);
    e.fieldByName(QStringLiteral("NOTE"))->setVisible(false);
    // The filter area still holds ID, KIND and NOTE at this point. Place 2 moves ID, the first one
    // created, behind the others.
    e.fieldByName(QStringLiteral("ID"))->setAreaIndex(2);
    e.endUpdate();
}

} // namespace

void TestPivot::layoutRoundTrip_data()
{
    QTest::addColumn<bool>("ini");
    QTest::newRow("bytes") << false;
    QTest::newRow("ini file") << true;
}

void TestPivot::layoutRoundTrip()
{
    QFETCH(bool, ini);
    const auto q = facts(false);
    PivotEngine source;
    source.setDataSet(q.get());
    arrange(source);
    const QString rendered = render(source);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rep7.ini"));
    QByteArray bytes;
    if (ini)
        source.saveLayoutToIni(file);
    else
        bytes = source.saveLayout();

    // a fresh pivot with the same fields in the filter area, in another order
    PivotEngine target;
    target.setDataSet(q.get());
    target.beginUpdate();
    for (const char* name : {"NOTE", "QTY", "AMOUNT", "KIND", "YEAR", "CITY", "REGION", "ID"})
        target.createField(QString::fromLatin1(name));
    target.endUpdate();
    const int before = target.calculationCount();
    QVERIFY(ini ? target.restoreLayoutFromIni(file) : target.restoreLayout(bytes));
    // Restoring sets many properties on eight fields but must behave like one update block and
    // calculate once.
    QCOMPARE(target.calculationCount(), before + 1);
    QCOMPARE(render(target), rendered);
    // Fields are paired by name, because the target created them in another order. The summary
    // type is compared together with summarySet, so a default does not turn into an explicit
    // choice on the way through the file.
    for (const PivotField* f : source.fields()) {
        const PivotField* g = target.fieldByName(f->fieldName());
        QCOMPARE(int(g->area()), int(f->area()));
        QCOMPARE(g->areaIndex(), f->areaIndex());
        QCOMPARE(g->visible(), f->visible());
        QCOMPARE(int(g->sortOrder()), int(f->sortOrder()));
        QCOMPARE(g->summarySet(), f->summarySet());
        QCOMPARE(int(g->summaryType()), int(f->summaryType()));
        QCOMPARE(g->width(), f->width());
        QCOMPARE(g->excludedValues().size(), f->excludedValues().size());
    }

    // an extra field keeps its settings after the named ones; a missing one is ignored;
    // nothing is created or deleted
    PivotEngine partial;
    partial.setDataSet(q.get());
    partial.beginUpdate();
    partial.createField(QStringLiteral("PRICE"))->setArea(PivotArea::Row);   // not in the layout
    for (const char* name : {"REGION", "YEAR", "AMOUNT"})                    // CITY, QTY and others missing
        partial.createField(QString::fromLatin1(name));
    partial.endUpdate();
    QVERIFY(ini ? partial.restoreLayoutFromIni(file) : partial.restoreLayout(bytes));
    QCOMPARE(partial.fieldCount(), 4);
    // PRICE was alone in the row area before the restore. REGION comes from the layout and goes
    // first, and PRICE follows it, while CITY, which the layout also has in the rows, is not
    // created here.
    QCOMPARE(partial.fieldsInArea(PivotArea::Row),
             (QList<PivotField*>{partial.fieldByName(QStringLiteral("REGION")), partial.fieldByName(QStringLiteral("PRICE"))}));
    // The filter arrives whole, with NULL and Юг, even though the pivot has only some of the
    // fields in the layout.
    QCOMPARE(partial.fieldByName(QStringLiteral("REGION"))->excludedValues().size(), 2);
    QCOMPARE(int(partial.fieldByName(QStringLiteral("YEAR"))->area()), int(PivotArea::Column));
    QCOMPARE(int(partial.fieldByName(QStringLiteral("AMOUNT"))->summaryType()), int(PivotSummary::Average));
}

void TestPivot::damagedLayoutsChangeNothing_data()
{
    QTest::addColumn<bool>("ini");
    QTest::addColumn<QByteArray>("content");
    // The starting point is a layout the engine wrote itself, and saving needs no data source. The
    // damaged rows then change one thing in it, so a refusal can be traced to that one change.
    const QByteArray good = [] {
        PivotEngine e;
        e.createField(QStringLiteral("REGION"))->setArea(PivotArea::Row);
        return e.saveLayout();
    }();
    QTest::newRow("empty") << false << QByteArray();
    // The length is given because the first byte is 0; read as an ordinary string it would be
    // empty and repeat the row above. The 12 bytes include the zero that ends the literal.
    QTest::newRow("garbage bytes") << false << QByteArray("\x00\xff\x13garbage\x01", 12);
    QTest::newRow("another format") << false << QByteArray(R"({"format":"x","version":1,"fields":[]})");
    // replace() works in place, so a copy is taken and good stays whole for the next rows. The
    // pattern has to match the saved text to the blank: if it does not, the layout stays valid, is
    // accepted, and the test fails.
    QTest::newRow("a later version") << false << QByteArray(good).replace("\"version\": 1", "\"version\": 2");
    QTest::newRow("an unknown area") << false << QByteArray(good).replace("\"row\"", "\"side\"");
    QTest::newRow("a broken filter value") << false
        << QByteArray(good).replace("\"filter\": [\n            ]", "\"filter\": [{\"number\": \"1x\"}]");
    // The cut leaves a correct beginning, which a reader that applied settings while reading would
    // already have put into effect.
    QTest::newRow("cut short") << false << good.left(good.size() / 2);
    QTest::newRow("ini: garbage") << true << QByteArray("\x00\xff\x13garbage\x01", 12);
    QTest::newRow("ini: no header section") << true << QByteArray("[Field1]\nName=\"REGION\"\n");
    // The header announces two fields and one section follows. Field1 is correct by itself, so it
    // must not be applied before the number of fields has been checked.
    QTest::newRow("ini: a field missing")
        << true << QByteArray("[PivotLayout]\nFormat=tavrin-pivot-layout\nVersion=1\nFieldCount=2\n\n[Field1]\n"
                              "Name=\"REGION\"\nArea=Row\nIndex=0\nVisible=true\nSort=Ascending\nWidth=0\nFilter=[]\n");
    QTest::newRow("ini: a damaged line")
        << true << QByteArray("[PivotLayout]\nFormat=tavrin-pivot-layout\nVersion=1\nFieldCount=1\n\n[Field1]\n"
                              "Name=\"REGION\"\nArea=Row\nIndex=zero\nVisible=true\nSort=Ascending\nWidth=0\nFilter=[]\n");
    // The quote after REGION is missing, so the name has no end, while the lines after it are well
    // formed.
    QTest::newRow("ini: a damaged name")
        << true << QByteArray("[PivotLayout]\nFormat=tavrin-pivot-layout\nVersion=1\nFieldCount=1\n\n[Field1]\n"
                              "Name=\"REGION\nArea=Row\nIndex=0\nVisible=true\nSort=Ascending\nWidth=0\nFilter=[]\n");
}

void TestPivot::damagedLayoutsChangeNothing()
{
    QFETCH(bool, ini);
    QFETCH(QByteArray, content);
    const auto q = facts(false);
    PivotEngine e;
    e.setDataSet(q.get());
    // The pivot gets a full arrangement before the restore. On a fresh engine a layout that was
    // partly applied, or a reset to defaults, could go unnoticed.
    arrange(e);
    const QString state = stateOf(e);
    const int before = e.calculationCount();
    if (ini) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rep7.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes out the buffered bytes, so that the engine opens the complete file.
        f.close();
        QVERIFY(!e.restoreLayoutFromIni(file));
        // A missing file is reported like a damaged one, by returning false.
        QVERIFY(!e.restoreLayoutFromIni(dir.filePath(QStringLiteral("missing.ini"))));
    } else {
        QVERIFY(!e.restoreLayout(content));
    }
    QCOMPARE(stateOf(e), state);
    // A refused layout may not even cause a recalculation, since nothing the result depends on has
    // changed.
    QCOMPARE(e.calculationCount(), before);
}

// ---------------------------------------------------------------- exports

namespace {

// a pivot of REGION, CITY by YEAR with the sum of AMOUNT, Север collapsed on screen
void exportFixture(PivotGrid& grid, ado::Query* q)
{
    grid.setDataSet(q);
    // The total captions are set explicitly because they are written into the files and compared
    // there.
    grid.setRowGrandTotalText(QStringLiteral("ИТОГО"));
    grid.setColumnGrandTotalText(QStringLiteral("ИТОГО"));
    PivotEngine& e = *grid.engine();
    e.beginUpdate();
    e.createField(QStringLiteral("REGION"), QStringLiteral("Регион"))->setArea(PivotArea::Row);
    e.createField(QStringLiteral("CITY"), QStringLiteral("Город"))->setArea(PivotArea::Row);
    e.createField(QStringLiteral("YEAR"), QStringLiteral("Год"))->setArea(PivotArea::Column);
    e.createField(QStringLiteral("AMOUNT"), QStringLiteral("Сумма"))->setArea(PivotArea::Data);
    e.endUpdate();
    for (int i = 1; i < e.itemCount(PivotAxis::Rows); ++i)
        if (e.item(PivotAxis::Rows, i).text == QStringLiteral("Север"))
            e.setExpanded(PivotAxis::Rows, i, false);
}

// the body lines expected in every format: caption, 2023, 2024, total
const QList<QStringList> ExportedLines = {
    {"", "5.55", "", "5.55"},
    {"Без региона", "5.55", "", "5.55"},
    {"Север", "10.40", "20.20", "30.60"},
    {"Архангельск", "0.30", "", "0.30"},
    {"Мурманск", "10.10", "20.20", "30.30"},
    {"Юг", "1.01", "100.00", "101.01"},
    {"", "", "", ""},
    {"Сочи", "1.01", "100.00", "101.01"},
    {"ИТОГО", "16.96", "120.20", "137.16"},
};

} // namespace

void TestPivot::exportsReadBack_data()
{
    // A column of this enum type needs the metatype declaration at the top of the file, as Qt Test
    // keeps the values of a data row by their metatype.
    QTest::addColumn<PivotExportFormat>("format");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The format decides the extension. An existing one is replaced, as .xls by .xlsx; a name
    // without one gets it added; and in "p.v1.out" only the last part is exchanged, so "p.v1"
    // remains.
    QTest::newRow("workbook") << PivotExportFormat::Xlsx << "отчет.xls" << "отчет.xlsx";
    QTest::newRow("text, a.dat -> a.txt") << PivotExportFormat::Text << "a.dat" << "a.txt";
    QTest::newRow("html") << PivotExportFormat::Html << "сводная" << "сводная.html";
    QTest::newRow("xml") << PivotExportFormat::Xml << "p.v1.out" << "p.v1.xml";
}

void TestPivot::exportsReadBack()
{
    QFETCH(PivotExportFormat, format);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    const auto q = facts(false);
    PivotGrid grid;
    exportFixture(grid, q.get());
    const int linesOnScreen = int(grid.table().lines.size());
    QTemporaryDir dir;
    const QString name = grid.exportTo(dir.filePath(chosen), format);
    QCOMPARE(name, dir.filePath(written));
    // Exactly one file may be in the folder, so the name the user chose is not left behind as an
    // extra file, nor is any temporary one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    // the screen is untouched: Север stays collapsed
    QCOMPARE(int(grid.table().lines.size()), linesOnScreen);
    // The file has nine body lines, the screen seven: the collapsed Север hides Архангельск and
    // Мурманск there, but the export writes them out.
    QCOMPARE(linesOnScreen, ExportedLines.size() - 2);

    // the header and (caption, 2023, 2024, total) of every body line, as the file has them
    QStringList header;
    QList<QStringList> body;
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (format == PivotExportFormat::Xlsx) {
        xlsx::WorkbookReader reader(name);
        const xlsx::SheetData sheet = reader.readSheet(0);
        QCOMPARE(sheet.columnCount(), 5);   // two row-field columns, three value columns
        for (int c = 0; c < 5; ++c)
            header << sheet.cell(0, c).text;
        for (int r = 1; r < sheet.rowCount(); ++r) {
            // A caption stands in the REGION or the CITY column depending on its level, and the
            // other one is empty, so joining both gives the caption. The same is done for text and
            // html.
            QStringList line{sheet.cell(r, 0).text + sheet.cell(r, 1).text};
            for (int c = 2; c < 5; ++c) {
                const xlsx::Cell& cell = sheet.cell(r, c);
                QVERIFY(cell.isEmpty() || cell.type == xlsx::Cell::Type::Number);   // numbers stay numbers
                const auto d = cell.decimal();
                // A number cell does not keep trailing zeros, so 20.2 is written with two decimals
                // again before it is compared with "20.20".
                line << (d ? d->toString(2) : QString());
            }
            body << line;
        }
    } else if (format == PivotExportFormat::Text) {
        // blank-padded columns, no separator: Регион 6, Город 1 + 11, then 1 + 5, 1 + 6, 1 + 6
        QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        // The text ends with a line break, so splitting leaves one empty string at the end. It is
        // removed here and at the same time proves that the last line was finished.
        QCOMPARE(lines.takeLast(), QString());
        // Where the five columns begin, plus the end of the last one, so that a width is the
        // difference of two neighbours. Город starts at 6 and takes a blank and the 11 letters of
        // Архангельск: 6 + 1 + 11 = 18. The number columns are as wide as their longest value:
        // 16.96, 120.20 and 137.16.
        const int starts[] = {0, 6, 18, 24, 31, 38};
        auto column = [&](const QString& line, int c) { return line.mid(starts[c], starts[c + 1] - starts[c]).trimmed(); };
        // The headings begin at the left of their columns, unlike the values: 2023 stands at 19,
        // 2024 at 25 and ИТОГО at 32, each after the separating blank.
        QCOMPARE(lines.first(), QStringLiteral("Регион Город       2023  2024   ИТОГО"));
        for (int i = 0; i < 5; ++i)
            header << column(lines.first(), i);
        for (int l = 1; l < lines.size(); ++l) {
            QVERIFY(lines[l].size() <= 38);
            body << QStringList{column(lines[l], 0) + column(lines[l], 1), column(lines[l], 2), column(lines[l], 3),
                                column(lines[l], 4)};
            // values stand right-aligned at their column's end
            if (!column(lines[l], 4).isEmpty())
                QCOMPARE(lines[l].size(), 38);
        }
    } else if (format == PivotExportFormat::Html) {
        QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
        QCOMPARE(bytes.count("<table"), 1);
        // The page is read with an XML parser, so it has to be well formed and not merely
        // acceptable to a browser. readElementText also reports an error if a cell contains
        // another element, so the cells must hold plain text.
        QXmlStreamReader xml(bytes);
        QList<QStringList> rows;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("tr"))
                rows.append(QStringList());
            else if (xml.isStartElement() && (xml.name() == QLatin1String("th") || xml.name() == QLatin1String("td")))
                rows.last() << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        header = rows.takeFirst();
        for (const QStringList& r : rows)
            body << QStringList{r[0] + r[1], r[2], r[3], r[4]};
    } else {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("cell")) {
                header << xml.readElementText();
            } else if (xml.name() == QLatin1String("row") && xml.attributes().hasAttribute(QStringLiteral("level"))) {
                // A row with a level attribute is a body line; one without it belongs to the
                // heading. The four texts start empty, so a value missing from the file for an
                // empty cell leaves "" in its place.
                body.append(QStringList{QString(), QString(), QString(), QString()});
            } else if (xml.name() == QLatin1String("caption")) {
                body.last()[0] = xml.readElementText();
            } else if (xml.name() == QLatin1String("value")) {
                // The place comes from the column attribute, not from counting the elements, so
                // omitted values do not shift the ones after them. Column 0 goes to index 1,
                // behind the caption.
                const int c = xml.attributes().value(QStringLiteral("column")).toInt();
                body.last()[1 + c] = xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }
    QCOMPARE(header, QStringList({"Регион", "Город", "2023", "2024", "ИТОГО"}));
    QCOMPARE(body, ExportedLines);
}

void TestPivot::exportsEscapeDatabaseText()
{
    // The text combines markup characters, an ampersand, quotes and the control character U+0001,
    // which XML 1.0 does not allow in a document even as a reference.
    const auto q = facts(false, QStringLiteral("SELECT '<b>Q&A</b> \"x\"' || chr(1) AS T, 5 AS N"));
    PivotGrid grid;
    grid.setDataSet(q.get());
    grid.engine()->beginUpdate();
    grid.engine()->createField(QStringLiteral("T"), QStringLiteral("<i>поле</i>"))->setArea(PivotArea::Row);
    grid.engine()->createField(QStringLiteral("N"))->setArea(PivotArea::Data);
    grid.engine()->endUpdate();
    QTemporaryDir dir;
    for (PivotExportFormat format : {PivotExportFormat::Html, PivotExportFormat::Xml}) {
        QFile f(grid.exportTo(dir.filePath(QStringLiteral("x")), format));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Looks at the raw bytes: neither the member text nor the field caption may reach the file
        // as a tag.
        QVERIFY(!bytes.contains("<b>"));
        QVERIFY(!bytes.contains("<i>"));
        QXmlStreamReader xml(bytes);
        QStringList texts;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isCharacters() && !xml.isWhitespace())
                texts << xml.text().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Reading back must return the original characters, so escaping twice would fail as well.
        // The control character may be missing or present; what matters is that the document can
        // still be parsed.
        QVERIFY(texts.contains(QStringLiteral("<b>Q&A</b> \"x\"")) || texts.contains(QStringLiteral("<b>Q&A</b> \"x\"\x01")));
        QVERIFY(texts.contains(QStringLiteral("<i>поле</i>")));
    }
}

void TestPivot::unwritableExportLeavesNoFile()
{
    const auto q = facts(false);
    PivotGrid grid;
    exportFixture(grid, q.get());
    QTemporaryDir dir;
    // An ordinary file takes the name that the export path uses as a folder. Creating anything
    // below it fails whatever rights the user running the tests has, which a write-protected
    // folder would not guarantee.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (PivotExportFormat format : {PivotExportFormat::Xlsx, PivotExportFormat::Text, PivotExportFormat::Html,
                                     PivotExportFormat::Xml}) {
        bool failed = false;
        try {
            grid.exportTo(dir.filePath(QStringLiteral("not-a-folder/pivot.dat")), format);
        } catch (const views::Error& e) {
            failed = true;
            QVERIFY(e.message().startsWith(QStringLiteral("Не удалось")));
        }
        // The flag proves that the export threw. Without it, an exportTo that returned quietly
        // would pass as long as no file appeared.
        QVERIFY(failed);
        // Hidden entries are listed too, so a temporary file with a leading dot would be found.
        // The blocking file itself is the one entry expected.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("not-a-folder")});
    }
}

QTEST_MAIN(TestPivot)
#include "tst_pivot.moc"
