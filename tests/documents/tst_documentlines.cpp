// The money of document lines in the database (discount, price, totals with VAT on top
// and inside, both roundings), the stock of goods on a date, and the card's lines table:
// each card a table of its own, the custom columns only when they are real columns of
// the stored lines, the lines stored with the type's rounding. Real PostgreSQL, the
// program's restricted login.
#include "DataModuleTestBase.h"
#include "DocumentLinesTable.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QTest>

class TestDocumentLines : public DataModuleTestBase {
    Q_OBJECT

    // one value the program's login reads
    QString read(const QString& sql)
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(sql);
        q.open();
        return q.field(0).isNull() ? QStringLiteral("NULL") : q.field(0).asDecimal().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        openDatabase(nullptr);
        // stock: a receipt of 10, an expense of 3 (both final), a draft receipt of 100,
        // a receipt in the recycle bin, a move of 2 from warehouse 1 to 2; all of goods 7
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Проведен', 1), (2, 'Черновик', 0)");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
             "(1, 'Приход', 1), (2, 'Расход', 2), (3, 'Перемещение', 3)");
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_TARGET, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, TRASH) VALUES "
             "(1, 1, NULL, 1, 1, '2026-03-01 10:00', 0), (2, 1, NULL, 2, 1, '2026-03-05 15:00', 0), "
             "(3, 1, NULL, 1, 2, '2026-03-01', 0), (4, 1, NULL, 1, 1, '2026-03-01', 1), (5, 1, 2, 3, 1, '2026-03-06', 0)");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) VALUES "
             "(1, 7, 10), (2, 7, 3), (3, 7, 100), (4, 7, 50), (5, 7, 2), (1, 8, 4)");
    }
    void cleanupTestCase() { closeDatabase(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void money_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // 100 less 20 %, quantity 3, VAT 20 %
        QTest::newRow("discount") << "GET_DISCAUNT_SUM(100, 20, false)" << "20.00";
        QTest::newRow("price") << "GET_PRICE(100, GET_DISCAUNT_SUM(100, 20, false), false)" << "80.00";
        QTest::newRow("VAT on top") << "GET_SUMMA(80, 3, 20, true)" << "288.00";
        QTest::newRow("VAT on top, without VAT") << "GET_SUMMA_WITHOUT_NDS(80, 3, 20, true)" << "240.00";
        QTest::newRow("VAT inside") << "GET_SUMMA(80, 3, 20, false)" << "240.00";
        QTest::newRow("VAT inside, without VAT") << "GET_SUMMA_WITHOUT_NDS(80, 3, 20, false)" << "200.00";
        // 33.333 rounds to 2 places, or to 4 with the flag; half away from zero
        QTest::newRow("33.333 flag 0") << "GET_PRICE(33.333, 0, false)" << "33.33";
        QTest::newRow("33.333 flag 1") << "GET_PRICE(33.333, 0, true)" << "33.3330";
        QTest::newRow("discount of 33.333 flag 0") << "GET_DISCAUNT_SUM(33.333, 10, false)" << "3.33";
        QTest::newRow("discount of 33.333 flag 1") << "GET_DISCAUNT_SUM(33.333, 10, true)" << "3.3333";
        QTest::newRow("half away from zero") << "GET_PRICE(0.125, 0, false)" << "0.13";
        QTest::newRow("negative half away from zero") << "GET_PRICE(-0.125, 0, false)" << "-0.13";
        QTest::newRow("VAT 0 on top") << "GET_SUMMA(80, 3, 0, true)" << "240.00";
        QTest::newRow("VAT 0 inside, without VAT") << "GET_SUMMA_WITHOUT_NDS(80, 3, 0, false)" << "240.00";
        QTest::newRow("no VAT rate") << "GET_SUMMA(80, 3, NULL, true)" << "240.00";
        QTest::newRow("null discount") << "GET_DISCAUNT_SUM(100, NULL, false)" << "0.00";
        QTest::newRow("null discount amount") << "GET_PRICE(100, NULL, false)" << "100.00";
        QTest::newRow("exact decimals") << "GET_SUMMA(0.1, 3, 0, false)" << "0.30";
    }
    void money()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(read(QStringLiteral("SELECT dbo.") + expression), expected);
    }

    void remains_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all warehouses after everything") << "7, NULL, '2026-04-01'" << "7.0000";
        QTest::newRow("the receipt's day at its end") << "7, NULL, '2026-03-01 23:59:59'" << "10.0000";
        QTest::newRow("before the expense") << "7, NULL, '2026-03-04'" << "10.0000";
        QTest::newRow("before anything") << "7, NULL, '2026-02-28'" << "0";
        QTest::newRow("warehouse 1 after the move") << "7, 1, '2026-04-01'" << "5.0000";
        QTest::newRow("warehouse 2 after the move") << "7, 2, '2026-04-01'" << "2.0000";
        QTest::newRow("other goods") << "8, NULL, '2026-04-01'" << "4.0000";
        QTest::newRow("no date: today") << "7, NULL, NULL" << "7.0000";
    }
    void remains()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        QCOMPARE(read(QStringLiteral("SELECT dbo.GET_REMAINS_TOVAR_ON_DATE(%1)").arg(arguments)), expected);
    }

    // two cards keep their own lines; a table goes with its card
    void eachCardItsOwnTable()
    {
        ado::Connection* c = DataModule1->ADOConnection1;
        auto first = std::make_unique<documents::TDocumentLinesTable>(c);
        first->Create();
        exec("INSERT INTO LIST_TOVAR_PROJECT (ID_LIST_PROJECT_COMPANY, DISCRIPTION_TOVAT, KOLVO, PRICE_TOVAR, NDS) "
             "VALUES (900, 'Кабель', 2, 10, 20)");
        QCOMPARE(first->CopyProjectGoods(900), 1);
        {
            documents::TDocumentLinesTable second(c);
            second.Create();
            QVERIFY(second.Name() != first->Name());
            QCOMPARE(second.CopyProjectGoods(900), 1);
            QCOMPARE(second.CopyProjectGoods(900), 1);
            // the second card set up again: the first card's lines are untouched
            second.Create();
            QCOMPARE(read(QStringLiteral("SELECT count(*) FROM %1").arg(second.Name())), QStringLiteral("0"));
            QCOMPARE(read(QStringLiteral("SELECT count(*) FROM %1").arg(first->Name())), QStringLiteral("1"));
        }
        const QString name = first->Name();
        first.reset();
        QCOMPARE(read(QStringLiteral("SELECT count(*) FROM pg_class WHERE oid = to_regclass('%1')").arg(name)),
                 QStringLiteral("0"));
    }

    // custom columns: only real ADD_ columns of the stored lines, enabled, not deleted;
    // a name that is no identifier never reaches a statement
    void customColumnsAreRealColumnsOnly()
    {
        exec("ALTER TABLE LIST_TOVAR_DOC ADD COLUMN add_colour citext, ADD COLUMN add_weight numeric(10,3)");
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ENABLED_FILED, IS_DELETED) VALUES "
             "(15, 'ADD_COLOUR', 'varchar', 'True', 0), (15, 'ADD_WEIGHT', 'bigint', 'True', NULL), "
             "(15, 'ADD_MISSING', 'varchar', 'True', 0), (15, 'ADD_X\"; DROP TABLE LIST_TOVAR_DOC; --', 'int', 'True', 0), "
             "(15, 'ADD_OFF', 'varchar', 'False', 0), (14, 'ADD_COLOUR', 'varchar', 'True', 0)");
        const QList<documents::TLinesCustomColumn> columns = documents::TDocumentLinesTable::ReadCustomColumns(DataModule1->ADOConnection1);
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns[0].Name, QStringLiteral("add_colour"));
        QCOMPARE(columns[0].Type, QStringLiteral("citext"));
        QCOMPARE(columns[1].Name, QStringLiteral("add_weight"));
        QCOMPARE(columns[1].Type, QStringLiteral("numeric(10,3)"));   // the catalogue's type, not the registry's
    }

    // the lines stored: price and sum with the type's rounding and the VAT direction, the
    // custom columns copied; a field registered after the card opened is left out
    void storeLines()
    {
        ado::Connection* c = DataModule1->ADOConnection1;
        documents::TDocumentLinesTable table(c);
        table.Create();
        ado::Command insert(c);
        insert.setCommandText(QStringLiteral("INSERT INTO %1 (TOVAR_DOC, KOL_VO, PRICE1_NOT_D, DISCOUNT, NDS, add_colour) "
                                             "VALUES ('Болт', 3, 33.333, 0, 20, 'синий')").arg(table.Name()));
        insert.execute();
        exec("ALTER TABLE LIST_TOVAR_DOC ADD COLUMN add_late citext");
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ENABLED_FILED) VALUES (15, 'ADD_LATE', 'True')");
        {
            ado::Transaction t(*c);
            QCOMPARE(table.StoreLines(501, false, true), 1);
            QCOMPARE(table.StoreLines(502, true, false), 1);
            t.commit();
        }
        QCOMPARE(read("SELECT PRICE FROM LIST_TOVAR_DOC WHERE ID_DOC = 501"), QStringLiteral("33.3330"));
        QCOMPARE(read("SELECT SUMMA FROM LIST_TOVAR_DOC WHERE ID_DOC = 501"), QStringLiteral("100.0000"));
        QCOMPARE(read("SELECT PRICE FROM LIST_TOVAR_DOC WHERE ID_DOC = 502"), QStringLiteral("33.3300"));
        QCOMPARE(read("SELECT SUMMA FROM LIST_TOVAR_DOC WHERE ID_DOC = 502"), QStringLiteral("119.9900"));
        QCOMPARE(scalar("SELECT add_colour FROM LIST_TOVAR_DOC WHERE ID_DOC = 502").toString(), QStringLiteral("синий"));
        // and back into a card
        documents::TDocumentLinesTable again(c);
        again.Create();
        QCOMPARE(again.LoadStoredLines(501), 1);
        QCOMPARE(again.CustomColumns().size(), 3);
        QCOMPARE(read(QStringLiteral("SELECT PRICE1_NOT_D FROM %1").arg(again.Name())), QStringLiteral("33.3330"));
    }
};

QTEST_MAIN(TestDocumentLines)
#include "tst_documentlines.moc"
