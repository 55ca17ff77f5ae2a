// Fetch on demand: a million rows shown page by page without reading them all into
// memory and without a transaction held open between pages.
#include "TestEnv.h"
#include "TestDatabase.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace ado;

namespace {
using testenv::residentKb;
} // namespace

class TestAdoLazy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void millionRowsOnDemand();
    void parametersAndEditsOnDemand();
    void openReadsTheFirstPageOnly();
    void endOfResultAroundPages_data();
    void endOfResultAroundPages();
    void editsBeforeAndAfterTheCount();
    void viewPaintsWithoutCounting();
    void pagesFollowTheOrder_data();
    void pagesFollowTheOrder();
    void openListHoldsNoTransaction();

private:
    std::unique_ptr<Connection> m_conn;
};

void TestAdoLazy::initTestCase()
{
    const ConnectionSettings s = testdb::freshDatabase();
    testdb::execAsOwner(s.database, QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS dbo; "
        "CREATE TABLE dbo.T_BIG (ID int PRIMARY KEY, TXT text); "
        "INSERT INTO dbo.T_BIG SELECT g, 'row ' || g FROM generate_series(1, 5000) g; "
        // ordered by its key, the server gives the first rows at once
        "CREATE TABLE dbo.T_LAZY (ID int PRIMARY KEY, TXT text); "
        "INSERT INTO dbo.T_LAZY SELECT g, 'lazy ' || g FROM generate_series(1, 200000) g; "
        "CREATE TABLE dbo.T_EDIT (ID serial PRIMARY KEY, TXT text); "
        "INSERT INTO dbo.T_EDIT (TXT) SELECT 'edit ' || g FROM generate_series(1, 1200) g; "
        "CREATE SEQUENCE dbo.LAZY_READS; GRANT SELECT ON SEQUENCE dbo.LAZY_READS TO tavrindesk_program; "
        "ANALYZE dbo.T_LAZY; "
        // ties, NULLs and both directions for the order of pages
        "CREATE TABLE dbo.T_KEYS (ID int PRIMARY KEY, GRP int, TXT text); "
        "INSERT INTO dbo.T_KEYS SELECT g, CASE WHEN g % 11 = 0 THEN NULL ELSE g % 7 END, "
        "  CASE WHEN g % 13 = 0 THEN NULL ELSE 'k' || (g % 37) END FROM generate_series(1, 1733) g"));
    m_conn = std::make_unique<Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

void TestAdoLazy::millionRowsOnDemand()
{
    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT g AS N, 'row ' || g AS TXT, g * 0.01 AS AMOUNT FROM generate_series(1, 1000000) g"));
    q.setFetchOnDemand(true);
    q.open();
    QVERIFY(q.isLazy());
    QCOMPARE(q.recordCount(), 1000000);
    QCOMPARE(q.fieldNames(), (QStringList{"n", "txt", "amount"}));
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("AMOUNT")).asDecimal().toString(), QStringLiteral("0.01"));

    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("row 1000000"));
    q.setRecNo(500000);
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 500001);
    QCOMPARE(q.value(123456, 0).toInt(), 123457);
    QVERIFY2(q.loadedRowCount() <= 4 * 500, qPrintable(QString::number(q.loadedRowCount())));

    // a view pages through the model
    DataSetModel model(&q);
    QCOMPARE(model.rowCount(), kFirstLazyRows);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 500);   // the rest of the first page
    model.fetchMore({});
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 1500);
    QCOMPARE(model.data(model.index(1499, 0)).toString(), QStringLiteral("1500"));
    QCOMPARE(model.data(model.index(999, 2), RawValueRole), Decimal::fromStringOrZero(QStringLiteral("10.00")).toVariant());
    // moving the current row far ahead shows the rows up to it
    q.setRecNo(900000);
    QVERIFY(model.rowCount() > 900000);
    QCOMPARE(model.data(model.index(900000, 0)).toString(), QStringLiteral("900001"));

    QVERIFY2(q.loadedRowCount() <= 10 * 500, qPrintable(QString::number(q.loadedRowCount())));
    // all rows in memory would take hundreds of megabytes
    QVERIFY2(residentKb() - before < 100 * 1024, qPrintable(QString::number(residentKb() - before)));
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    q.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestAdoLazy::parametersAndEditsOnDemand()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, TXT FROM dbo.T_BIG WHERE ID > :FROM_ID ORDER BY ID"));
    q.paramByName(QStringLiteral("FROM_ID")) = 1000;
    q.setFetchOnDemand(true);
    q.setUpdateTable(QStringLiteral("dbo.T_BIG"));
    q.setKeyFields({QStringLiteral("ID")});
    q.open();
    QCOMPARE(q.recordCount(), 4000);
    QVERIFY(q.locate(QStringLiteral("ID"), 3000));
    QCOMPARE(q.recNo(), 1999);
    q.edit();
    q.fieldByName(QStringLiteral("TXT")).setValue(QStringLiteral("edited"));
    q.post();
    QCOMPARE(q.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("edited"));
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 3999);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 3001);
    q.prior();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 2999);

    Query check(m_conn.get());
    check.setSql(QStringLiteral("SELECT count(*) FROM dbo.T_BIG WHERE ID = 3000"));
    check.open();
    QCOMPARE(check.field(0).asInteger(), 0);
}

// Opening a large ordered list on demand reads its first page and does not count the
// rows; navigation, locate and a view stay within the pages they need; the count is
// taken when first asked, kept, and the pages read afterwards are the right ones.
void TestAdoLazy::openReadsTheFirstPageOnly()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, TXT FROM dbo.T_LAZY ORDER BY ID"));
    q.setFetchOnDemand(true);
    q.open();
    QVERIFY(!q.recordCountKnown());
    QVERIFY2(q.loadedRowCount() <= 500, qPrintable(QString::number(q.loadedRowCount())));
    QCOMPARE(q.knownRecordCount(), kFirstLazyRows);   // the rows a view shows first
    QVERIFY(!q.eof());
    QVERIFY(q.bof());
    QVERIFY(!q.isEmpty());
    QCOMPARE(q.recNo(), 0);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 1);

    // a model announces pages as a view scrolls, and never counts
    DataSetModel model(&q);
    QCOMPARE(model.rowCount(), kFirstLazyRows);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 500);
    QCOMPARE(model.data(model.index(499, 0)).toString(), QStringLiteral("500"));
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(model.data(model.index(999, 0)).toString(), QStringLiteral("1000"));

    // walking, jumping and searching within the result read only their pages
    for (int i = 0; i < 600; ++i)
        q.next();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 601);
    QVERIFY(!q.eof());
    q.moveBy(100000);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 100601);
    q.setRecNo(150000);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 150001);
    QVERIFY(model.rowCount() > 150000);   // the model shows up to the current row
    QVERIFY(q.locate(QStringLiteral("ID"), 1234));
    QCOMPARE(q.recNo(), 1233);
    QVERIFY(q.hasRecord(199999));
    QVERIFY(!q.recordCountKnown());
    QVERIFY2(q.loadedRowCount() <= 6 * 500, qPrintable(QString::number(q.loadedRowCount())));

    // asked, the count is exact and kept; page reads after it still find their rows
    QCOMPARE(q.recordCount(), 200000);
    QVERIFY(q.recordCountKnown());
    QCOMPARE(q.knownRecordCount(), 200000);
    QVERIFY(!q.hasRecord(200000));
    QCOMPARE(q.value(170123, 1).toString(), QStringLiteral("lazy 170124"));
    QCOMPARE(q.value(2, 0).toInt(), 3);
    q.next();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 1235);
    q.last();
    QVERIFY(q.eof());
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 200000);
    QCOMPARE(q.recordCount(), 200000);
    q.close();
    QVERIFY(q.recordCountKnown());
    QCOMPARE(q.recordCount(), 0);
}

// The end of a result, whether met by reading pages or by counting: results of sizes
// around the page size (500 rows), navigation beyond the last row before the count is
// known, and the count afterwards.
void TestAdoLazy::endOfResultAroundPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("jump");   // setRecNo target before anything else
    QTest::newRow("empty") << 0 << 5;
    QTest::newRow("one row") << 1 << 3;
    QTest::newRow("exactly the first rows") << kFirstLazyRows << kFirstLazyRows;
    QTest::newRow("one row after the first rows") << kFirstLazyRows + 1 << 250;
    QTest::newRow("short first page") << 499 << 700;
    QTest::newRow("exactly one page") << 500 << 500;
    QTest::newRow("one page and a row") << 501 << 100000;
    QTest::newRow("exactly two pages") << 1000 << 1000;
    QTest::newRow("far beyond the end") << 1234 << 900000;
    QTest::newRow("within the result") << 3000 << 2600;
}

void TestAdoLazy::endOfResultAroundPages()
{
    QFETCH(int, rows);
    QFETCH(int, jump);
    // the first `rows` rows of the table, fetched on demand
    const auto openList = [&](Query& query) {
        query.setSql(QStringLiteral("SELECT ID, TXT FROM dbo.T_LAZY WHERE ID <= :N ORDER BY ID"));
        query.paramByName(QStringLiteral("N")) = rows;
        query.setFetchOnDemand(true);
        query.open();
    };
    Query q(m_conn.get());
    openList(q);
    // fewer rows than the first ones read are the whole result: the count is known
    // without counting
    QCOMPARE(q.recordCountKnown(), rows < kFirstLazyRows);
    QCOMPARE(q.eof(), rows == 0);
    QVERIFY(q.bof());
    QCOMPARE(q.isEmpty(), rows == 0);
    QCOMPARE(q.recNo(), rows == 0 ? -1 : 0);
    DataSetModel model(&q);
    QCOMPARE(model.rowCount(), std::min(rows, kFirstLazyRows));
    QCOMPARE(model.canFetchMore({}), rows > kFirstLazyRows || (rows == kFirstLazyRows && !q.recordCountKnown()));
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), rows);

    Query again(m_conn.get());
    openList(again);
    again.setRecNo(jump);
    const int expected = std::min(jump, rows - 1);
    QCOMPARE(again.recNo(), expected);
    if (rows > 0)
        QCOMPARE(again.fieldByName(QStringLiteral("ID")).asInteger(), expected + 1);
    QCOMPARE(again.hasRecord(rows - 1), rows > 0);
    QVERIFY(!again.hasRecord(rows));
    QVERIFY(again.recordCountKnown());   // a missing row was met: the end is known
    QCOMPARE(again.recordCount(), rows);
    again.setRecNo(rows - 1);
    again.next();
    QVERIFY(again.eof());
    QCOMPARE(again.recNo(), rows - 1);
    again.first();
    QCOMPARE(again.eof(), rows == 0);
    again.moveBy(rows + 10);
    QVERIFY(again.eof());
    QCOMPARE(again.recNo(), rows - 1);
    again.last();
    QVERIFY(again.eof());
    QCOMPARE(again.recNo(), rows - 1);

    int visited = 0;
    Query walk(m_conn.get());
    openList(walk);
    walk.forEachRow([&](int row) {
        QCOMPARE(walk.value(row, 0).toInt(), row + 1);
        ++visited;
    });
    QCOMPARE(visited, rows);
    QCOMPARE(walk.recordCount(), rows);
}

// Deleting and editing rows before the count is taken, then counting, then inserting:
// the numbers and the rows at each place follow every step; an inserted row takes its
// place in the order.
void TestAdoLazy::editsBeforeAndAfterTheCount()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, TXT FROM dbo.T_EDIT ORDER BY ID"));
    q.setFetchOnDemand(true);
    q.setUpdateTable(QStringLiteral("dbo.T_EDIT"));
    q.open();
    QVERIFY(!q.recordCountKnown());

    q.deleteRecord();                       // ID 1
    QCOMPARE(q.recNo(), 0);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 2);
    QVERIFY(!q.eof());
    q.setRecNo(700);                        // on a page not read yet: ID 702
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 702);
    q.deleteRecord();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 703);
    q.setRecNo(4);
    q.edit();
    q.fieldByName(QStringLiteral("TXT")).setValue(QStringLiteral("changed"));
    q.post();
    QCOMPARE(q.value(4, 1).toString(), QStringLiteral("changed"));
    QVERIFY(!q.recordCountKnown());
    // pages are read as the table stands: the second page, read again after the second
    // delete, reaches the thousandth of the rows that are left
    QCOMPARE(q.knownRecordCount(), 1000);

    QCOMPARE(q.recordCount(), 1198);
    QCOMPARE(q.value(0, 0).toInt(), 2);
    QCOMPARE(q.value(699, 0).toInt(), 701);
    QCOMPARE(q.value(700, 0).toInt(), 703);
    QCOMPARE(q.value(1197, 0).toInt(), 1200);
    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 1200);
    q.deleteRecord();                       // the last row: the one before becomes current
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 1197);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 1199);

    q.append();
    q.fieldByName(QStringLiteral("TXT")).setValue(QStringLiteral("appended"));
    q.post();
    QCOMPARE(q.recordCount(), 1198);
    QCOMPARE(q.recNo(), 1197);
    QCOMPARE(q.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("appended"));
    const int appendedId = q.fieldByName(QStringLiteral("ID")).asInteger();
    QVERIFY(appendedId > 1200);
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 1197);

    // appending before the count is known counts first, then adds the row at the end
    Query fresh(m_conn.get());
    fresh.setSql(q.SQL().text());
    fresh.setFetchOnDemand(true);
    fresh.setUpdateTable(QStringLiteral("dbo.T_EDIT"));
    fresh.open();
    QVERIFY(!fresh.recordCountKnown());
    fresh.deleteRecord();                   // ID 2
    fresh.append();
    fresh.fieldByName(QStringLiteral("TXT")).setValue(QStringLiteral("second"));
    fresh.post();
    QVERIFY(fresh.recordCountKnown());
    QCOMPARE(fresh.recordCount(), 1197);
    QCOMPARE(fresh.recNo(), 1196);
    QCOMPARE(fresh.value(0, 0).toInt(), 3);
    QCOMPARE(fresh.value(1195, 0).toInt(), 1199);

    Query check(m_conn.get());
    check.setSql(QStringLiteral("SELECT count(*), count(*) FILTER (WHERE TXT = 'changed') FROM dbo.T_EDIT"));
    check.open();
    QCOMPARE(check.field(0).asInteger(), 1197);
    QCOMPARE(check.field(1).asInteger(), 1);
}

// A table view over a lazy list paints its first rows without the count; a footer
// summary over the whole result is computed right after the first paint, not during
// it. Each row the server reads for the list takes a number from a sequence (which no
// transaction undoes), so the reads show.
void TestAdoLazy::viewPaintsWithoutCounting()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, TXT, nextval('dbo.LAZY_READS') AS READ_NO FROM dbo.T_LAZY "
                            "WHERE ID <= 20000 ORDER BY ID"));
    q.setFetchOnDemand(true);
    Query reads(m_conn.get());
    reads.setSql(QStringLiteral("SELECT last_value FROM dbo.LAZY_READS"));
    reads.open();
    const long long before = reads.field(0).asLargeInt();
    const auto readsSince = [&] {
        reads.close();
        reads.open();
        return reads.field(0).asLargeInt() - before;
    };

    q.open();
    DataSource src(&q);
    grid::TableView view;
    view.setDataSource(&src);
    view.createColumnsForFields();
    grid::Column* readNo = view.columnByFieldName(QStringLiteral("READ_NO"));
    readNo->setFooterSummary(grid::SummaryKind::Count);
    view.resize(600, 400);
    view.show();
    QVERIFY(!view.grab().isNull());
    QVERIFY(!q.recordCountKnown());
    QCOMPARE(view.viewModel()->rowCount(), kFirstLazyRows);
    QVERIFY2(readsSince() <= 1000, qPrintable(QString::number(readsSince())));
    QCOMPARE(view.displayText(0, view.columnByFieldName(QStringLiteral("TXT"))), QStringLiteral("lazy 1"));

    // right after the paint the footer counts on the server; the dataset stays uncounted
    QTRY_VERIFY(readsSince() >= 20000);
    QCOMPARE(view.footerText(readNo), QStringLiteral("20000"));
    QVERIFY(!q.recordCountKnown());
    // the number of rows displayed is exact: asked, it counts the list
    QCOMPARE(view.rowCount(), 20000);
    QVERIFY(q.recordCountKnown());
}

// Pages read by their place, from the page before or after them (the key of the
// neighbouring row), forwards and backwards, give exactly the rows of the whole result
// in its order, whatever the order: ties and NULLs in either direction, ordinals, a
// qualified column, an expression, no order, and an order asked of the server.
void TestAdoLazy::pagesFollowTheOrder_data()
{
    QTest::addColumn<QString>("order");         // the text's own ORDER BY ("" none)
    QTest::addColumn<QString>("serverOrder");   // "TXT DESC": asked of the server after opening
    QTest::addColumn<QString>("expected");      // ORDER BY of the whole result read at once
    QTest::newRow("ties broken by the key") << "GRP" << "" << "GRP, ID";
    QTest::newRow("descending, NULLs first") << "GRP DESC" << "" << "GRP DESC, ID";
    QTest::newRow("both NULL places") << "TXT NULLS FIRST, GRP DESC NULLS LAST" << ""
                                      << "TXT NULLS FIRST, GRP DESC NULLS LAST, ID";
    QTest::newRow("ordinals") << "3 DESC, 2" << "" << "TXT DESC, GRP, ID";
    QTest::newRow("qualified column, key inside") << "T_KEYS.TXT, T_KEYS.ID DESC" << "" << "TXT, ID DESC";
    QTest::newRow("an expression") << "lower(TXT) DESC -- a comment at the end" << "" << "lower(TXT) DESC, ID";
    QTest::newRow("no order") << "" << "" << "ID";
    QTest::newRow("asked of the server") << "GRP" << "TXT DESC" << "TXT DESC, ID";
}

void TestAdoLazy::pagesFollowTheOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, serverOrder);
    QFETCH(QString, expected);
    const QString select = QStringLiteral("SELECT ID, GRP, TXT FROM dbo.T_KEYS");
    Query whole(m_conn.get());
    whole.setSql(select + QStringLiteral(" ORDER BY ") + expected);
    whole.open();
    QList<int> all;
    whole.forEachRow([&](int row) { all << whole.value(row, 0).toInt(); });
    QCOMPARE(all.size(), 1733);

    Query q(m_conn.get());
    q.setSql(order.isEmpty() ? select : select + QStringLiteral("\nORDER BY ") + order);
    q.setFetchOnDemand(true);
    q.open();
    if (!serverOrder.isEmpty()) {
        QVERIFY(q.setServerOrder({ServerSortTerm{serverOrder.section(' ', 0, 0), serverOrder.endsWith("DESC")}}));
        QVERIFY(!q.recordCountKnown());
        QVERIFY(q.loadedRowCount() <= 500);
    }
    auto id = [&] { return q.fieldByName(QStringLiteral("ID")).asInteger(); };
    // forwards, page after page
    QList<int> forwards;
    for (q.first(); !q.eof(); q.next())
        forwards << id();
    QCOMPARE(forwards, all);
    // backwards from the last page
    Query back(m_conn.get());
    back.setSql(q.SQL().text());
    back.setFetchOnDemand(true);
    back.open();
    if (!serverOrder.isEmpty())
        QVERIFY(back.setServerOrder(q.serverOrder()));
    QList<int> backwards;
    back.last();
    while (true) {
        backwards.prepend(back.fieldByName(QStringLiteral("ID")).asInteger());
        if (back.recNo() == 0)
            break;
        back.prior();
    }
    QCOMPARE(backwards, all);
    // from a page in the middle, both ways across page ends
    Query middle(m_conn.get());
    middle.setSql(q.SQL().text());
    middle.setFetchOnDemand(true);
    middle.open();
    if (!serverOrder.isEmpty())
        QVERIFY(middle.setServerOrder(q.serverOrder()));
    middle.setRecNo(1234);
    QCOMPARE(middle.fieldByName(QStringLiteral("ID")).asInteger(), all[1234]);
    for (int i = 0; i < 400; ++i)
        middle.prior();
    QCOMPARE(middle.fieldByName(QStringLiteral("ID")).asInteger(), all[834]);
    QCOMPARE(middle.value(1499, 0).toInt(), all[1499]);
    QCOMPARE(middle.value(1500, 0).toInt(), all[1500]);
}

// A list open on demand over a million counterparties holds no transaction between
// its pages: a new column can be added to the table at once (a custom field), and the
// list goes on paging afterwards.
void TestAdoLazy::openListHoldsNoTransaction()
{
    const QString database = m_conn->settings().database;
    testdb::execAsOwner(database, QStringLiteral(
        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, CITY) "
        "SELECT g, 'ООО ' || md5(g::text), 'Город ' || (g % 300) FROM generate_series(1, 1000000) g; ANALYZE COMPANY"));
    Query list(m_conn.get());
    list.setSql(QStringLiteral("SELECT * FROM COMPANY ORDER BY COMPANY_NAME"));
    list.setFetchOnDemand(true);
    list.open();
    const QString first = list.fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    list.setRecNo(1200);
    const QString at1200 = list.fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    QVERIFY(first < at1200);
    QCOMPARE(testdb::scalar(m_conn.get(), QStringLiteral(
                 "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                 "AND (state LIKE 'idle in transaction%' OR backend_xid IS NOT NULL OR backend_xmin IS NOT NULL)"))
                 .toInt(), 0);

    QElapsedTimer t;
    t.start();
    testdb::execAsOwner(database, QStringLiteral(
        "SET lock_timeout = '3s'; ALTER TABLE COMPANY ADD COLUMN ADD_WHILE_OPEN integer"));
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));

    // the list reads on, with the columns it was opened with
    list.setRecNo(1700);
    QVERIFY(list.fieldByName(QStringLiteral("COMPANY_NAME")).asString() > at1200);
    QCOMPARE(list.fieldIndex(QStringLiteral("ADD_WHILE_OPEN")), -1);
    const QString at1700 = list.fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    list.setRecNo(2600);
    QVERIFY(list.fieldByName(QStringLiteral("COMPANY_NAME")).asString() > at1700);
    QCOMPARE(list.value(1200, list.fieldIndex(QStringLiteral("COMPANY_NAME"))).toString(), at1200);
    testdb::execAsOwner(database, QStringLiteral("DELETE FROM COMPANY; ALTER TABLE COMPANY DROP COLUMN ADD_WHILE_OPEN"));
}

QTEST_MAIN(TestAdoLazy)
#include "tst_ado_lazy.moc"
