// The server's remains rule over a real PostgreSQL: warehouses, kinds, final or not,
// the recycle bin, a remains entry with movements of its own day added before and after
// it, two entry lines of one day, transfers, NULL and -1, on a date, excluding a
// document; the reserves; the value at cost price; the catalogue's one query of a group
// against the per-good function; the delete check's codes.
#include "DataModuleTestBase.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Decimal.h"
#include <QtTest>

namespace {
// Never reaches the server as a number: remains() turns it into NULL, meaning all warehouses. It
// must differ from -1, which is passed on as it is and means lines without a warehouse.
constexpr int NullStock = -100;   // the warehouse argument NULL
}

// Fixtures are SQL texts put together from doc() calls. A test runs them with exec and then asks
// the server's functions through the connection of DataModule1. The expected numbers are worked
// out by hand from the quantities in the fixture.
class TestGoodsRemains : public DataModuleTestBase {
    Q_OBJECT

    // a stock document of one line of good 1 (or `good`); documents are numbered from 1
    // in the order made
    static QString doc(int kind, QString stock, QString target, const QString& date, const QString& created,
                       bool final, bool trash, const QString& qnt, int good = 1)
    {
        // Warehouses come as text so that an empty one can become an SQL NULL, which an int could
        // not express.
        if (stock.isEmpty())
            stock = QStringLiteral("NULL");
        if (target.isEmpty())
            target = QStringLiteral("NULL");
        // Gives back a statement without running it; the closing semicolon lets several be joined
        // with + into one fixture. An empty creation time repeats the document's date.
        return QStringLiteral("SELECT t_doc(%1, %2, %3, '%4', '%5', %6, %7, %8, %9);")
            .arg(kind)
            .arg(stock, target, date, created.isEmpty() ? date : created)
            .arg(final ? QStringLiteral("true") : QStringLiteral("false"),
                 trash ? QStringLiteral("true") : QStringLiteral("false"), qnt)
            .arg(good);
    }
    // Picks the server function by its arguments: a document to exclude comes first, then a date,
    // and with neither it asks for the current remains.
    QString remains(int good, int stock, const QString& date = QString(), int exclude = 0)
    {
        const QString s = stock == NullStock ? QStringLiteral("NULL") : QString::number(stock);
        QString sql;
        // 0 can stand for "no document" because keys start from 1. An exclusion without a date
        // uses a day far ahead, so that no movement is cut off by it.
        if (exclude)
            sql = QStringLiteral("SELECT dbo.GET_REMAINS_TOVAR_ON_DATE_EXCLUDE_DOC(%1, %2, '%3', %4)")
                      .arg(good).arg(s, date.isEmpty() ? QStringLiteral("2100-01-01") : date).arg(exclude);
        else if (!date.isEmpty())
            sql = QStringLiteral("SELECT dbo.GET_REMAINS_TOVAR_ON_DATE(%1, %2, '%3')").arg(good).arg(s, date);
        else
            sql = QStringLiteral("SELECT dbo.GET_REMAINS_TOVAR(%1, %2)").arg(good).arg(s);
        return testdb::scalar(DataModule1->ADOConnection1, sql).value<ado::Decimal>().toString();
    }
    // A NULL result is returned as the word NULL, so it cannot pass for a 0.
    QString programScalar(const QString& sql)
    {
        const QVariant v = testdb::scalar(DataModule1->ADOConnection1, sql);
        return v.isNull() ? QStringLiteral("NULL") : v.value<ado::Decimal>().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(nullptr);
        // Type ids equal their entity ids, so the kind given to doc() serves as both. t_doc
        // inserts a header and its one line; state 1 is final and 2 is a draft, and TRASH is 1 or
        // NULL. The function is created once and outlives the truncation in init().
        exec(QStringLiteral(
            "INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (1, 'Основной'), (2, 'Второй');"
            "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
            " (1, 'Приход', 1), (2, 'Расход', 2), (3, 'Перемещение', 3), (4, 'Ввод остатков', 4), (5, 'Резерв', 5);"
            "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1), "
            " (2, 'Черновик', NULL);"
            "CREATE FUNCTION t_doc(k integer, s integer, t integer, d timestamp, c timestamp, fin boolean, "
            " tr boolean, q numeric, g integer) RETURNS integer LANGUAGE plpgsql AS $$ DECLARE id integer; BEGIN "
            " INSERT INTO LIST_STOCK_DOC (ID_STOCK, ID_STOCK_TARGET, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, "
            "  DATE_CREATED, TRASH) VALUES (s, t, k, CASE WHEN fin THEN 1 ELSE 2 END, d, c, CASE WHEN tr THEN 1 END) "
            "  RETURNING ID_LIST_STOCK_DOC INTO id; "
            " INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES (id, g, q); RETURN id; END $$;"));
    }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        // RESTART IDENTITY makes the first document of each case number 1 again, which the
        // exclusion cases rely on. Goods 1 and 2 are in group 7, good 3 in group 8 and good 4 in
        // none, as the group test expects.
        exec(QStringLiteral("TRUNCATE LIST_STOCK_DOC, LIST_STOCK_DOC_TOVAR, LIST_TOVAR, LIST_TOVAR_COMPOSITION, "
                            "LIST_TOVAR_DOC, LIST_TOVAR_PROJECT RESTART IDENTITY;"
                            "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, SS_PRICE_TOVAR, ID_LIST_TOVAR_GROUPS) "
                            "VALUES (1, 'Болт', 2.5, 7), (2, 'Гайка', 1, 7), (3, 'Шайба', 1, 8), (4, 'Винт', 1, NULL)"));
    }
    void cleanup() { endTest(); }

    // Qt Test calls a data method once, before init() runs for its rows. Only texts are prepared
    // here, since rows written now would be truncated.
    void remainsRule_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("stock");
        QTest::addColumn<QString>("date");      // empty: GET_REMAINS_TOVAR
        QTest::addColumn<int>("exclude");
        QTest::addColumn<QString>("expected");
        const QString d1 = QStringLiteral("2026-03-01 10:00"), d2 = QStringLiteral("2026-03-02 10:00"),
                      d3 = QStringLiteral("2026-03-03 10:00");
        // Base of many cases: 10 pieces of good 1 come into warehouse 1 on the first day.
        const QString in10 = doc(1, "1", "", d1, "", true, false, "10");
        QTest::newRow("incoming, all warehouses") << in10 << NullStock << "" << 0 << "10";
        QTest::newRow("incoming, its warehouse") << in10 << 1 << "" << 0 << "10";
        QTest::newRow("incoming, another warehouse") << in10 << 2 << "" << 0 << "0";
        // 10 - 3 = 7.
        QTest::newRow("outgoing after incoming") << in10 + doc(2, "1", "", d2, "", true, false, "3") << NullStock
                                                 << "" << 0 << "7";
        QTest::newRow("a draft does not count") << in10 + doc(2, "1", "", d2, "", false, false, "3") << NullStock
                                                << "" << 0 << "10";
        QTest::newRow("the bin does not count") << in10 + doc(2, "1", "", d2, "", true, true, "3") << NullStock << ""
                                                << 0 << "10";
        // Kind 5 is left out of the remains even when final; reserves() covers its own function.
        QTest::newRow("a reserve is not a movement") << in10 + doc(5, "1", "", d2, "", true, false, "4") << NullStock
                                                     << "" << 0 << "10";
        // The entry states what is there on its day, so the earlier 10 is dropped and the result
        // is 4, not 14.
        QTest::newRow("an entry replaces what came before")
            << in10 + doc(4, "1", "", d2, "", true, false, "4") << NullStock << "" << 0 << "4";
        // The entry resets warehouse 2 only: 10 in the first plus 4 in the second make 14.
        QTest::newRow("an entry of one warehouse leaves the other")
            << in10 + doc(4, "2", "", d2, "", true, false, "4") << NullStock << "" << 0 << "14";
        QTest::newRow("entry then outgoing later")
            << doc(4, "1", "", d1, "", true, false, "10") + doc(2, "1", "", d2, "", true, false, "3") << NullStock << ""
            << 0 << "7";
        // Both documents have the same date, so the creation time decides: 11:00 is after the
        // entry's 10:00, and 10 - 3 = 7.
        QTest::newRow("same day, movement added after the entry counts")
            << doc(4, "1", "", d2, d2, true, false, "10") + doc(2, "1", "", d2, "2026-03-02 11:00", true, false, "3")
            << NullStock << "" << 0 << "7";
        // Created at 09:00, before the entry, the outgoing 3 is already covered by the counted 10.
        QTest::newRow("same day, movement added before the entry does not")
            << doc(2, "1", "", d2, "2026-03-02 09:00", true, false, "3") + doc(4, "1", "", d2, d2, true, false, "10")
            << NullStock << "" << 0 << "10";
        // Date and creation time are equal, which leaves the key. The outgoing document is
        // inserted second, so it counts as later.
        QTest::newRow("same day and time, the later key counts")
            << doc(4, "1", "", d2, d2, true, false, "10") + doc(2, "1", "", d2, d2, true, false, "3") << NullStock << ""
            << 0 << "7";
        // Entries at 10:00 and 18:00 belong to one day and do not replace each other: 6 + 4 = 10.
        QTest::newRow("two entry lines of one day are summed")
            << doc(4, "1", "", d2, "", true, false, "6") + doc(4, "1", "", "2026-03-02 18:00", "", true, false, "4")
            << NullStock << "" << 0 << "10";
        // Entries of different days are not summed; the one of the third day replaces the 10 of
        // the first.
        QTest::newRow("the latest entry wins")
            << doc(4, "1", "", d1, "", true, false, "10") + doc(4, "1", "", d3, "", true, false, "5") << 1 << "" << 0
            << "5";
        QTest::newRow("a draft entry does not count")
            << in10 + doc(4, "1", "", d2, "", false, false, "4") << NullStock << "" << 0 << "10";
        // Moves 4 from warehouse 1 to 2. The source has 10 - 4 = 6, the target 4, and over all
        // warehouses the two sides cancel out to 10.
        const QString transfer = in10 + doc(3, "1", "2", d2, "", true, false, "4");
        QTest::newRow("transfer, source") << transfer << 1 << "" << 0 << "6";
        QTest::newRow("transfer, target") << transfer << 2 << "" << 0 << "4";
        QTest::newRow("transfer, total unchanged") << transfer << NullStock << "" << 0 << "10";
        // The entry gives 2 on the first day and the later transfer adds 3.
        QTest::newRow("transfer into a warehouse after its entry")
            << doc(4, "2", "", d1, "", true, false, "2") + doc(3, "1", "2", d2, "", true, false, "3") << 2 << "" << 0
            << "5";
        // A transfer is judged for each warehouse by itself. In warehouse 2 the later entry
        // replaces the incoming 3 and leaves 2; warehouse 1 has no entry, so its -3 stays, and the
        // total is -1.
        QTest::newRow("transfer before the target's entry")
            << doc(3, "1", "2", d1, "", true, false, "3") + doc(4, "2", "", d2, "", true, false, "2") << NullStock
            << "" << 0 << "-1";
        // An empty warehouse becomes NULL in the document. Such a line is found by -1 and by NULL,
        // but by no real warehouse.
        const QString noStock = doc(1, "", "", d1, "", true, false, "7");
        QTest::newRow("without a warehouse, -1") << noStock << -1 << "" << 0 << "7";
        QTest::newRow("without a warehouse, all") << noStock << NullStock << "" << 0 << "7";
        QTest::newRow("without a warehouse, a warehouse") << noStock << 1 << "" << 0 << "0";
        // -1 is not another way to say "all": goods with a warehouse are not in it.
        QTest::newRow("with a warehouse, -1") << in10 << -1 << "" << 0 << "0";
        // The movements stand close to midnight on both sides: 15:00 of the first day and 00:00 of
        // the second. A call at 23:59:59 has to take in the first and leave out the second.
        const QString twoDays = doc(1, "1", "", "2026-03-01 15:00", "", true, false, "10")
                                + doc(2, "1", "", "2026-03-02 00:00", "", true, false, "3");
        QTest::newRow("on a date at 23:59:59") << twoDays << NullStock << "2026-03-01 23:59:59" << 0 << "10";
        QTest::newRow("on the next date") << twoDays << NullStock << "2026-03-02 23:59:59" << 0 << "7";
        QTest::newRow("before anything") << twoDays << NullStock << "2026-02-28 23:59:59" << 0 << "0";
        // 2 is the outgoing document, the second one made, so its 3 is not taken off the 10.
        QTest::newRow("excluding a document")
            << in10 + doc(2, "1", "", d2, "", true, false, "3") << NullStock << "2026-03-31 23:59:59" << 2 << "10";
        // With the entry left out there is nothing to replace the earlier incoming line, and its
        // 10 counts again instead of the 4.
        QTest::newRow("excluding the entry")
            << in10 + doc(4, "1", "", d2, "", true, false, "4") << 1 << "2026-03-31 23:59:59" << 2 << "10";
    }
    void remainsRule()
    {
        QFETCH(QString, fixture);
        QFETCH(int, stock);
        QFETCH(QString, date);
        QFETCH(int, exclude);
        QFETCH(QString, expected);
        exec(fixture);
        // Both sides are parsed into decimals, so the values are compared and not the way they are
        // written.
        QCOMPARE(ado::Decimal::fromString(remains(1, stock, date, exclude)), ado::Decimal::fromString(expected));
    }

    // reserves: final, outside the bin, kind 5, by warehouse
    void reserves()
    {
        // Of the four reserves two count: 4 in warehouse 1 and 3 without a warehouse. The 2 is a
        // draft and the 1 is in the bin. The incoming 10 must not enter the reserve, but it is the
        // amount valued at cost price below.
        exec(doc(5, "1", "", "2026-03-01", "", true, false, "4") + doc(5, "1", "", "2026-03-01", "", false, false, "2")
             + doc(5, "1", "", "2026-03-01", "", true, true, "1") + doc(5, "", "", "2026-03-01", "", true, false, "3")
             + doc(1, "1", "", "2026-03-01", "", true, false, "10"));
        // NULL takes all warehouses together, 4 + 3.
        QCOMPARE(ado::Decimal::fromString(programScalar("SELECT dbo.GET_RESERVE_TOVAR(1, NULL)")), ado::Decimal::fromString("7"));
        QCOMPARE(ado::Decimal::fromString(programScalar("SELECT dbo.GET_RESERVE_TOVAR(1, 1)")), ado::Decimal::fromString("4"));
        // -1 gives just the reserve whose document has no warehouse.
        QCOMPARE(ado::Decimal::fromString(programScalar("SELECT dbo.GET_RESERVE_TOVAR(1, -1)")), ado::Decimal::fromString("3"));
        QCOMPARE(ado::Decimal::fromString(programScalar("SELECT dbo.GET_RESERVE_TOVAR(1, 2)")), ado::Decimal::fromString("0"));
        // the value at cost price: 10 * 2.5
        QCOMPARE(ado::Decimal::fromString(
                     programScalar("SELECT dbo.GET_REMAINS_TOVAR_SUMM_ON_DATE(1, NULL, '2026-03-01 23:59:59')")),
                 ado::Decimal::fromString("25"));
    }

    // the catalogue's one query of a group gives every good what the per-good rule gives
    void groupQueryEqualsRule_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("all goods") << -1;
        QTest::newRow("a group") << 7;
        QTest::newRow("another group") << 8;
    }
    void groupQueryEqualsRule()
    {
        QFETCH(int, group);
        // Good 1 has an entry of 8 after its incoming 10, then loses 1, and its transfer of 2
        // changes nothing in total: 7. Good 2 has remains and a reserve, good 3 goes below zero
        // with 6 - 9, and good 4 has a reserve but no movement.
        exec(doc(1, "1", "", "2026-03-01", "", true, false, "10", 1) + doc(4, "1", "", "2026-03-02", "", true, false, "8", 1)
             + doc(2, "1", "", "2026-03-03", "", true, false, "1", 1) + doc(3, "1", "2", "2026-03-03", "", true, false, "2", 1)
             + doc(1, "2", "", "2026-03-01", "", true, false, "5", 2) + doc(5, "2", "", "2026-03-01", "", true, false, "1", 2)
             + doc(1, "", "", "2026-03-01", "", true, false, "6", 3) + doc(2, "", "", "2026-03-05", "", true, false, "9", 3)
             + doc(5, "1", "", "2026-03-01", "", true, false, "2", 4));
        // The number of goods is checked first, because an empty result would also have no
        // mismatches.
        const int groupGoods = testdb::scalar(DataModule1->ADOConnection1,
                                              QStringLiteral("SELECT count(*) FROM dbo.GET_REMAINS_TOVAR_OF_GROUP(%1)")
                                                  .arg(group))
                                   .toInt();
        // -1 returns all four goods, including good 4, which has no group. Group 7 holds goods 1
        // and 2, group 8 only good 3.
        QCOMPARE(groupGoods, group == -1 ? 4 : group == 7 ? 2 : 1);
        // Counts the goods on which the two ways of reckoning disagree. The coalesce lets a good
        // without reserves compare as 0; a comparison with NULL would not be true and the good
        // would not be counted.
        const QVariant mismatches = testdb::scalar(
            DataModule1->ADOConnection1,
            QStringLiteral("SELECT count(*) FROM dbo.GET_REMAINS_TOVAR_OF_GROUP(%1) g "
                           "WHERE g.REMAINS_TOVAR <> dbo.GET_REMAINS_TOVAR(g.ID_TOVAR, NULL) "
                           "OR coalesce(g.RESERVE_TOVAR, 0) <> dbo.GET_RESERVE_TOVAR(g.ID_TOVAR, NULL)")
                .arg(group));
        QCOMPARE(mismatches.toInt(), 0);
        // Two totals worked out by hand, since the group query and the per-good function could
        // agree on the same wrong number.
        QCOMPARE(ado::Decimal::fromString(remains(1, NullStock)), ado::Decimal::fromString("7"));
        QCOMPARE(ado::Decimal::fromString(remains(3, NullStock)), ado::Decimal::fromString("-3"));
    }

    // the delete check's codes: kit component, project, document, stock document
    void deleteCheck_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("expected");
        QTest::newRow("free") << QString() << 0;
        // Good 1 is the kit here, not the component, and its own composition does not hold back
        // the deletion.
        QTest::newRow("a kit itself") << "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD) VALUES (1, 2)" << 0;
        QTest::newRow("a kit's component") << "INSERT INTO LIST_TOVAR_COMPOSITION (ID_TOVAR, ID_TOVAR_CHILD) VALUES (2, 1)"
                                           << 1;
        QTest::newRow("in a project") << "INSERT INTO LIST_TOVAR_PROJECT (ID_TOVAR) VALUES (1)" << 2;
        QTest::newRow("in a document") << "INSERT INTO LIST_TOVAR_DOC (ID_TOVAR) VALUES (1)" << 3;
        // A draft is enough: unlike the remains, this check does not ask whether the document is
        // final.
        QTest::newRow("in a stock document") << doc(1, "1", "", "2026-03-01", "", false, false, "1") << 4;
    }
    void deleteCheck()
    {
        QFETCH(QString, fixture);
        QFETCH(int, expected);
        if (!fixture.isEmpty())
            exec(fixture);
        // The check is always made for good 1, so each fixture has to refer to that good.
        QCOMPARE(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT dbo.CHECK_TOVAR_BEFORE_DELETE(1)"))
                     .toInt(),
                 expected);
    }

    // the barcode types are the server's: the program reads them and may not write them
    void barcodeTypesReadOnly()
    {
        // Shows that the table can be read and is not empty, so the deletion below has rows to act
        // on.
        QVERIFY(testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT count(*) FROM LIST_SPR_BARCODE_TYPE"))
                    .toInt()
                > 0);
        // Sent through the connection of DataModule1, the one the program uses, because its rights
        // are what is tested. The server has to answer with an error.
        QVERIFY_THROWS_EXCEPTION(ado::Error, testdb::exec(DataModule1->ADOConnection1,
                                                          QStringLiteral("DELETE FROM LIST_SPR_BARCODE_TYPE")));
    }
};

// As the class with Q_OBJECT lives in this .cpp, the moc file has to be included after it.
QTEST_MAIN(TestGoodsRemains)
#include "tst_goodsremains.moc"
