// The amounts of a stock goods line in four-decimal fixed point, the remains above the
// minimum quantity and the correction of a price below the minimum.
#include "StockLineSums.h"
#include "ado/Decimal.h"
#include <QTest>

// Qt Test runs each check once for each row that the slot with the same name plus _data adds, so a
// column's name and type must match the QFETCH that reads it.
class TestStockLineSums : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data();
    void amounts();
    void missingValueGivesNoAmounts_data();
    void missingValueGivesNoAmounts();
    void minimumPrice_data();
    void minimumPrice();
    void remainsBeforeClose_data();
    void remainsBeforeClose();
};

namespace {
// Takes the number as text, so a value such as 123456789.99 is not passed through a binary
// floating-point literal on its way into the test.
QVariant dec(const char* text) { return ado::Decimal::fromStringOrZero(QString::fromLatin1(text)).toVariant(); }
} // namespace

// The expected texts follow one chain: the price less the percent is rounded to two decimals, the
// sum is the quantity times that rounded price, and the discount is quantity times full price
// minus the sum. For 3 x 0.5 at 33%: 0.335 becomes 0.34, the sum is 1.02 and the discount 1.50 -
// 1.02 = 0.48.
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
    // the percent keeps two decimals: 12.345 % acts as 12.34 %
    QTest::newRow("12.345% cut to 12.34%") << dec("1") << dec("12.345") << dec("100") << "87.66" << "87.66" << "12.34";
    // far beyond a float's seven digits; the sums come from the rounded price
    QTest::newRow("7 x 123456789.99 at 33%")
        << dec("7") << dec("33") << dec("123456789.99") << "82716049.29" << "579012345.03" << "285185184.90";
    // the half kopeck of the price goes away from zero (0.335 -> 0.34), the sums follow it
    QTest::newRow("half kopeck of the price") << dec("3") << dec("33") << dec("0.5") << "0.34" << "1.02" << "0.48";
    // 5.025 rounds to 5.03 and the discount takes the rest, 10.05 - 5.03 = 5.02. Rounding both
    // halves on their own would give 5.03 twice, a kopeck more than the full price.
    QTest::newRow("half kopeck, 10.05 at 50%") << dec("1") << dec("50") << dec("10.05") << "5.03" << "5.03" << "5.02";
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
    // QVERIFY leaves the function on failure, so the lines below do not read an empty optional.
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
    // Unreadable text has to count as missing, not as a quantity of zero.
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << dec("15") << dec("100");
}

void TestStockLineSums::missingValueGivesNoAmounts()
{
    QFETCH(QVariant, qnt);
    QFETCH(QVariant, percent);
    QFETCH(QVariant, price);
    QVERIFY(!StockLineSums(qnt, percent, price).has_value());
}

void TestStockLineSums::minimumPrice_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("percent");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QString>("corrected");   // "price/discount/price before", empty: none
    // 100 less 30% is 70, below 80, so the discount shrinks to (100 - 80) / 100 = 20%. The third
    // number is the discounted price before the correction, not the new one.
    QTest::newRow("100 at 30% over 80") << dec("100") << dec("30") << dec("80") << "100.00/20.00/70.00";
    // The price itself is below the minimum, where no discount of zero or more can help, so the
    // price is raised to 80.
    QTest::newRow("70 at 0 over 80") << dec("70") << dec("0") << dec("80") << "80.00/0.00/70.00";
    QTest::newRow("80 at 5 over 80") << dec("80") << dec("5") << dec("80") << "80.00/0.00/76.00";
    // floor: 19.99 keeps 80.00, 20.00 would give 79.99
    QTest::newRow("99.99 at 25% over 80") << dec("99.99") << dec("25") << dec("80") << "99.99/19.99/74.99";
    // 100 less 20% is exactly 80; only a price strictly below the minimum is corrected.
    QTest::newRow("at the minimum exactly") << dec("100") << dec("20") << dec("80") << "";
    QTest::newRow("no minimum") << dec("100") << dec("90") << QVariant() << "";
}

void TestStockLineSums::minimumPrice()
{
    QFETCH(QVariant, price);
    QFETCH(QVariant, percent);
    QFETCH(QVariant, min);
    QFETCH(QString, corrected);
    const auto c = StockMinPriceCorrection(price, percent, min);
    // Compares both ways: a correction where none is expected fails just as a lacking one does.
    QCOMPARE(c.has_value(), !corrected.isEmpty());
    if (!c)
        return;
    QCOMPARE(c->Price.toString(2) + QLatin1Char('/') + c->Discount.toString(2) + QLatin1Char('/') + c->ItogPrice.toString(2),
             corrected);
    // the corrected line is never below the minimum
    const auto after = StockLineSums(dec("1"), c->Discount.toVariant(), c->Price.toVariant());
    QVERIFY(after->ItogPrice >= ado::Decimal::fromVariant(min));
}

// The result is remains minus minimum and may be negative: 2 - 5 = -3. A null on either side
// counts as zero here, whereas the line amounts give no result for a null.
void TestStockLineSums::remainsBeforeClose_data()
{
    QTest::addColumn<QVariant>("remains");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QString>("left");
    QTest::newRow("2 left, minimum 5") << dec("2") << dec("5") << "-3.00";
    QTest::newRow("no remains") << QVariant() << dec("5") << "-5.00";
    QTest::newRow("no minimum") << dec("4") << QVariant() << "4.00";
}

void TestStockLineSums::remainsBeforeClose()
{
    QFETCH(QVariant, remains);
    QFETCH(QVariant, min);
    QFETCH(QString, left);
    QCOMPARE(StockRemainsBeforeClose(remains, min).toString(2), left);
}

QTEST_GUILESS_MAIN(TestStockLineSums)
#include "tst_stocklinesums.moc"
