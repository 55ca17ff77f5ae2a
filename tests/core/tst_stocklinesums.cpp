// The amounts of a stock goods line: exact decimals, rounded once to kopecks.
#include "StockLineSums.h"
#include "ado/Decimal.h"
#include <QTest>

class TestStockLineSums : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data();
    void amounts();
    void missingValueGivesNoAmounts_data();
    void missingValueGivesNoAmounts();
};

namespace {
QVariant dec(const char* text) { return ado::Decimal::fromStringOrZero(QString::fromLatin1(text)).toVariant(); }
} // namespace

void TestStockLineSums::amounts_data()
{
    QTest::addColumn<QVariant>("qnt");
    QTest::addColumn<QVariant>("percent");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QString>("itogPrice");
    QTest::addColumn<QString>("summa");
    QTest::addColumn<QString>("itogDiscount");
    // a 32-bit float gives 84.99999 and 254.99998 here
    QTest::newRow("3 x 100 at 15%") << dec("3") << dec("15") << dec("100.0000") << "85.00" << "255.00" << "45.00";
    QTest::newRow("3 x 100 at 10%") << dec("3") << dec("10") << dec("100.0000") << "90.00" << "270.00" << "30.00";
    QTest::newRow("no discount") << dec("3") << dec("0") << dec("100.0000") << "100.00" << "300.00" << "0.00";
    // far beyond a float's seven digits; each result rounded from the exact value
    QTest::newRow("7 x 123456789.99 at 33%")
        << dec("7") << dec("33") << dec("123456789.99") << "82716049.29" << "579012345.05" << "285185184.88";
    // the half kopeck goes up, once, on the exact product (0.335 x 3 = 1.005)
    QTest::newRow("half kopeck rounded once") << dec("3") << dec("33") << dec("0.5") << "0.34" << "1.01" << "0.50";
    QTest::newRow("int and text inputs") << QVariant(2) << QVariant(QStringLiteral("12.5")) << QVariant(8)
                                         << "7.00" << "14.00" << "2.00";
}

void TestStockLineSums::amounts()
{
    QFETCH(QVariant, qnt);
    QFETCH(QVariant, percent);
    QFETCH(QVariant, price);
    QFETCH(QString, itogPrice);
    QFETCH(QString, summa);
    QFETCH(QString, itogDiscount);
    const auto s = StockLineSums(qnt, percent, price);
    QVERIFY(s.has_value());
    QCOMPARE(s->ItogPrice.toString(2), itogPrice);
    QCOMPARE(s->Summa.toString(2), summa);
    QCOMPARE(s->ItogDiscount.toString(2), itogDiscount);
}

void TestStockLineSums::missingValueGivesNoAmounts_data()
{
    QTest::addColumn<QVariant>("qnt");
    QTest::addColumn<QVariant>("percent");
    QTest::addColumn<QVariant>("price");
    QTest::newRow("null quantity") << QVariant() << dec("15") << dec("100");
    QTest::newRow("null percent") << dec("3") << QVariant() << dec("100");
    QTest::newRow("null price") << dec("3") << dec("15") << QVariant(QMetaType(QMetaType::Double));
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << dec("15") << dec("100");
}

void TestStockLineSums::missingValueGivesNoAmounts()
{
    QFETCH(QVariant, qnt);
    QFETCH(QVariant, percent);
    QFETCH(QVariant, price);
    QVERIFY(!StockLineSums(qnt, percent, price).has_value());
}

QTEST_GUILESS_MAIN(TestStockLineSums)
#include "tst_stocklinesums.moc"
