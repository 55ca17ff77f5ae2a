// ado::Decimal: exact parsing, printing, arithmetic, rounding and its life inside QVariant.
#include "ado/AdoError.h"
#include "ado/Decimal.h"
#include <QtTest>

using ado::Decimal;

// fromString gives an optional-like result. Where the slots below dereference it at once, the
// literal has to be well formed; the parsing tests check has_value() first.
class TestDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseAndPrint_data();
    void parseAndPrint();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void arithmeticIsExact();
    void rounding_data();
    void rounding();
    void division();
    void comparison();
    void variantIntegration();
    void fromVariant();
};

void TestDecimal::parseAndPrint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<int>("scale");
    QTest::newRow("integer") << "42" << "42" << 0;
    // The scale is the number of digits written after the point, trailing zeros included, and
    // printing gives them back.
    QTest::newRow("scale kept") << "12.340" << "12.340" << 3;
    QTest::newRow("negative fraction") << "-0.05" << "-0.05" << 2;
    QTest::newRow("plus sign, blanks") << "  +7.5 " << "7.5" << 1;
    QTest::newRow("leading point") << ".5" << "0.5" << 1;
    QTest::newRow("money") << "12345678901234.56" << "12345678901234.56" << 2;
    QTest::newRow("38 digits") << "12345678901234567890123456789012345678" << "12345678901234567890123456789012345678" << 0;
    // The text has 31 decimals. The last one, a 5, is dropped and lifts the 30th from 0 to 1.
    QTest::newRow("beyond 30 places rounds") << "0.1234567890123456789012345678905" << "0.123456789012345678901234567891" << 30;
}

void TestDecimal::parseAndPrint()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    QFETCH(int, scale);
    const auto d = Decimal::fromString(text);
    // QVERIFY leaves the slot on failure, so the dereferences below run with a value present.
    QVERIFY(d.has_value());
    QCOMPARE(d->toString(), canonical);
    QCOMPARE(d->scale(), scale);
}

void TestDecimal::rejectsMalformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("letters") << "12abc";
    // The point is the separator here, so a comma makes the text malformed.
    QTest::newRow("comma") << "1,5";
    // These 42 digits before the point cannot be shortened by rounding as decimals can, so the
    // text is refused.
    QTest::newRow("too many digits") << "123456789012345678901234567890123456789012";
}

void TestDecimal::rejectsMalformed()
{
    QFETCH(QString, text);
    QVERIFY(!Decimal::fromString(text).has_value());
    // The second entry point turns the same malformed texts into zero; a caller who must tell bad
    // input from a real 0 needs fromString.
    QVERIFY(Decimal::fromStringOrZero(text).isZero());
}

void TestDecimal::arithmeticIsExact()
{
    const Decimal a = *Decimal::fromString(QStringLiteral("0.1"));
    const Decimal b = *Decimal::fromString(QStringLiteral("0.2"));
    // With doubles this sum would be 0.30000000000000004.
    QCOMPARE((a + b).toString(), QStringLiteral("0.3"));
    QVERIFY(a + b == *Decimal::fromString(QStringLiteral("0.3")));

    // A default value is zero with no decimals; adding 0.01 widens the scale to 2, hence "10.00"
    // and not "10".
    Decimal sum;
    for (int i = 0; i < 1000; ++i)
        sum += *Decimal::fromString(QStringLiteral("0.01"));
    QCOMPARE(sum.toString(), QStringLiteral("10.00"));

    const Decimal price = *Decimal::fromString(QStringLiteral("19.99"));
    const Decimal qty = *Decimal::fromString(QStringLiteral("3.000"));
    // The scales of the factors add up: 1999 * 3000 = 5997000, printed with 2 + 3 = 5 decimals.
    QCOMPARE((price * qty).toString(), QStringLiteral("59.97000"));
    // The operands are brought to the larger scale first: 1999 - 2000 = -1 at two decimals.
    QCOMPARE((price - Decimal(20)).toString(), QStringLiteral("-0.01"));
    QCOMPARE((-price).toString(), QStringLiteral("-19.99"));
    QCOMPARE(Decimal(7).toLongLong(), 7LL);
    QCOMPARE((-price).toLongLong(), -19LL);   // toward zero
    QCOMPARE(price.toDouble(), 19.99);

    // With 38 nines, either doubling needs a 39th digit. Overflow has to throw, since a wrapped or
    // shortened amount would go unnoticed.
    const Decimal big = *Decimal::fromString(QStringLiteral("99999999999999999999999999999999999999"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, big * Decimal(2));
    QVERIFY_THROWS_EXCEPTION(ado::Error, big + big);
}

void TestDecimal::rounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half up") << "2.345" << 2 << "2.35";
    QTest::newRow("half away from zero, negative") << "-2.345" << 2 << "-2.35";
    // The dropped part, 49, is judged as a whole. Rounding digit by digit would go 2.3449, 2.345,
    // 2.35 and end one step too high.
    QTest::newRow("below half") << "2.3449" << 2 << "2.34";
    QTest::newRow("to integer") << "0.5" << 0 << "1";
    QTest::newRow("negative to integer") << "-0.5" << 0 << "-1";
    QTest::newRow("pads") << "1.5" << 3 << "1.500";
    // The carry runs through both nines and adds an integer digit.
    QTest::newRow("carry") << "9.995" << 2 << "10.00";
}

void TestDecimal::rounding()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    const Decimal d = *Decimal::fromString(value);
    // Rounding the value and printing with a given number of decimals must agree, so each row is
    // checked through both.
    QCOMPARE(d.rounded(decimals).toString(), expected);
    QCOMPARE(d.toString(decimals), expected);
}

void TestDecimal::division()
{
    QCOMPARE(Decimal(10).divided(Decimal(3), 2).toString(), QStringLiteral("3.33"));
    QCOMPARE(Decimal(20).divided(Decimal(3), 2).toString(), QStringLiteral("6.67"));
    QCOMPARE(Decimal(-20).divided(Decimal(3), 2).toString(), QStringLiteral("-6.67"));
    // The scales of the operands do not leak into the quotient: 1.000 / 0.25 at 0 decimals is "4".
    QCOMPARE(Decimal::fromStringOrZero(QStringLiteral("1.000")).divided(Decimal::fromStringOrZero(QStringLiteral("0.25")), 0).toString(),
             QStringLiteral("4"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, Decimal(1).divided(Decimal(), 2));
}

void TestDecimal::comparison()
{
    const Decimal a = *Decimal::fromString(QStringLiteral("1.50"));
    const Decimal b = *Decimal::fromString(QStringLiteral("1.5"));
    const Decimal c = *Decimal::fromString(QStringLiteral("-1.51"));
    // Equality is by value; the two still print differently, "1.50" and "1.5".
    QVERIFY(a == b);
    QVERIFY(c < b);
    QVERIFY(b > c);
    QVERIFY(*Decimal::fromString(QStringLiteral("-0.1")) < Decimal());
    // The scales must be aligned before comparing: the bare digits 201 and 20099999999 would give
    // the opposite answer.
    QVERIFY(*Decimal::fromString(QStringLiteral("2.01")) > *Decimal::fromString(QStringLiteral("2.0099999999")));
    QVERIFY(c.isNegative());
}

void TestDecimal::variantIntegration()
{
    // Turning a text variant into a Decimal, as value<Decimal>() does below, relies on a converter
    // registered with QMetaType, so registration comes first.
    ado::registerDecimalType();
    const QVariant a = Decimal::fromStringOrZero(QStringLiteral("10.50")).toVariant();
    const QVariant b = Decimal::fromStringOrZero(QStringLiteral("10.5")).toVariant();
    const QVariant c = Decimal::fromStringOrZero(QStringLiteral("9.99")).toVariant();
    QVERIFY(a == b);
    QVERIFY(a != c);
    QCOMPARE(QVariant::compare(c, a), QPartialOrdering::Less);
    QCOMPARE(QVariant::compare(a, c), QPartialOrdering::Greater);
    QCOMPARE(a.toString(), QStringLiteral("10.50"));
    QVERIFY(a.canConvert<QString>());
    QCOMPARE(QVariant(QStringLiteral("3.25")).value<Decimal>().toString(), QStringLiteral("3.25"));
}

void TestDecimal::fromVariant()
{
    QCOMPARE(Decimal::fromVariant(QVariant(12)).toString(), QStringLiteral("12"));
    // The double nearest to 0.1 has a long binary expansion; what is wanted is its short decimal
    // form.
    QCOMPARE(Decimal::fromVariant(QVariant(0.1)).toString(), QStringLiteral("0.1"));
    QCOMPARE(Decimal::fromVariant(QVariant(QStringLiteral("5.10"))).toString(), QStringLiteral("5.10"));
    QVERIFY(Decimal::fromVariant(QVariant()).isZero());
    QVERIFY(Decimal::canConvert(QVariant(2.5)));
    QVERIFY(Decimal::canConvert(QVariant(QStringLiteral("-4"))));
    QVERIFY(!Decimal::canConvert(QVariant(QStringLiteral("four"))));
    // A null variant reads as zero through fromVariant, yet canConvert denies it. Code that must
    // tell null from 0 has to ask canConvert.
    QVERIFY(!Decimal::canConvert(QVariant()));
}

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
