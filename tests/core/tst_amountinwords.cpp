// Numbers and money amounts in Russian words: the group and number words, number
// texts with a fraction, and amounts with the word forms of the currencies kept
// in the database.
#include "AmountInWords.h"
#include "CoreFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Decimal.h"
#include <QTest>

namespace {

// The non-breaking blank, a different character from the ordinary one. Amounts may use it between
// digit groups, and it must be dropped in the same way.
const QString kNbsp = QString(QChar(0x00A0));

// currency ids: the reference rows of the database and the fixtures added here
enum Currency {
    // The first three ids must exist in a fresh database. Those from 10 on are inserted by
    // initTestCase and have to agree with the ids in its INSERT.
    Rouble = 1,
    Dollar = 2,
    Euro = 3,
    NoConjunction = 10,    // pound forms, "и" off
    NoCoinWords = 11,      // unit forms only
    Inactive = 12,         // full forms, not in use
    NoUnitWords = 13,      // fractional-unit forms only
};

// Builds expected texts with several blanks between the words, where the number would be hard to
// see in a literal. join({"одна тысяча", "пять"}, 2) puts two blanks between the parts.
QString join(std::initializer_list<const char*> words, int blanks)
{
    QStringList parts;
    for (const char* w : words)
        parts << QString::fromUtf8(w);
    return parts.join(QString(blanks, QLatin1Char(' ')));
}

} // namespace

class TestAmountInWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void groupToWords_data();
    void groupToWords();
    void numberToWords_data();
    void numberToWords();
    void numberTextToWords_data();
    void numberTextToWords();
    void conversionErrors_data();
    void conversionErrors();
    void amountInWords_data();
    void amountInWords();
    void currencyIdAsAnyNumber();
    void databaseFailureGivesEmptyText();
};

void TestAmountInWords::initTestCase()
{
    const ado::ConnectionSettings s = testdb::freshDatabase();
    // release() hands the module over to the global pointer, which owns it from here on.
    // cleanupTestCase deletes it.
    DataModule1 = testcore::connectedDataModule(s).release();
    // Each row differs from a complete currency in one point: 10 has the conjunction off, 11 has
    // no coin forms, 12 has all forms but is inactive, and 13 has no unit forms.
    testdb::execAsOwner(s.database, QStringLiteral(
        "INSERT INTO LIST_CURRENCY (CURRENCYID, CURRENCYNomSg, CURRENCYNomSgShort, CURRENCYGenSg, CURRENCYGenPl,"
        " CURRENCYNomSgCoins, CURRENCYGenSgCoins, CURRENCYGenPlCoins, CURRENCYUseAndConjunction, CURRENCYIsActive,"
        " CURRENCYPriority) VALUES"
        " (10, 'Фунт стерлингов', 'фунт', 'фунта', 'фунтов', 'пенс', 'пенса', 'пенсов', 'False', 'True', 4),"
        " (11, 'Без частей', 'рубль', 'рубля', 'рублей', NULL, NULL, NULL, 'True', 'True', 5),"
        " (12, 'Не используется', 'рубль', 'рубля', 'рублей', 'копейка', 'копейки', 'копеек', 'True', 'False', 0),"
        " (13, 'Без единиц', NULL, NULL, NULL, 'копейка', 'копейки', 'копеек', 'True', 'True', 6)"));
}

void TestAmountInWords::cleanupTestCase() { testcore::deleteGlobalDataModule(); }

// A group is three characters, with blanks or zeros for missing digits. The index names its scale:
// 0 for none, then thousands, millions, billions and trillions up to 4.
void TestAmountInWords::groupToWords_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks") << "   " << 0 << "";
    // A group of zeros gives no text at all, not even its scale word. Otherwise 1000005 would
    // mention thousands.
    QTest::newRow("zeros, even with a scale") << "000" << 3 << "";
    // Without hundreds the text keeps a blank in front: " 21" starts with one, "115" does not. The
    // extra blanks expected in numberToWords_data come from this.
    QTest::newRow("no hundreds: leading blank") << " 21" << 0 << " двадцать один";
    QTest::newRow("hundreds only") << "900" << 0 << "девятьсот";
    QTest::newRow("teens") << "115" << 0 << "сто пятнадцать";
    QTest::newRow("ten") << "010" << 0 << " десять";
    // One and two are feminine only with index 1: "одна тысяча" here, but "один миллион" for the
    // same digits with index 2.
    QTest::newRow("thousands feminine one") << "  1" << 1 << " одна тысяча";
    QTest::newRow("thousands feminine two") << "  2" << 1 << " две тысячи";
    QTest::newRow("thousands many") << "205" << 1 << "двести пять тысяч";
    // For 11 to 14 the last digit must not choose the form: 11 takes "тысяч", although a plain 1
    // takes "тысяча". The group 212 checks the same for millions.
    QTest::newRow("thousands teen one") << " 11" << 1 << " одиннадцать тысяч";
    QTest::newRow("thousands round hundred") << "300" << 1 << "триста тысяч";
    QTest::newRow("millions masculine one") << "  1" << 2 << " один миллион";
    QTest::newRow("millions three") << " 43" << 2 << " сорок три миллиона";
    QTest::newRow("millions teen two") << "212" << 2 << "двести двенадцать миллионов";
    QTest::newRow("millions round ten") << " 70" << 2 << " семьдесят миллионов";
    QTest::newRow("billions two") << "  2" << 3 << " два миллиарда";
    QTest::newRow("billions five") << "  5" << 3 << " пять миллиардов";
    QTest::newRow("trillions one") << "  1" << 4 << " один триллион";
    QTest::newRow("trillions four") << " 94" << 4 << " девяносто четыре триллиона";
}

void TestAmountInWords::groupToWords()
{
    QFETCH(QString, group);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // Compared exactly, including the leading blank.
    QCOMPARE(DataModule1->GroupToWords(group, index), expected);
}

void TestAmountInWords::numberToWords_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");

    // the printed-form examples
    QTest::newRow("21") << "21" << "двадцать один";
    QTest::newRow("21000") << "21000" << "двадцать одна тысяча";
    QTest::newRow("3000") << "3000" << "три тысячи";
    QTest::newRow("11000") << "11000" << "одиннадцать тысяч";
    QTest::newRow("2000000") << "2000000" << "два миллиона";
    QTest::newRow("5000000000") << "5000000000" << "пять миллиардов";
    QTest::newRow("12345") << "12345" << "двенадцать тысяч триста сорок пять";
    // The blanks follow from joining the groups: one separates them, and the second is the leading
    // blank of the group 005, which has no hundreds. 12345 has a single blank because its last
    // group starts with hundreds.
    QTest::newRow("1005: two blanks") << "1005" << join({"одна тысяча", "пять"}, 2);
    // The thousands group is empty here but still leaves its separator: one blank after the
    // millions, one after the empty group and the leading blank of the last group make three.
    QTest::newRow("1000005: three blanks") << "1000005" << join({"один миллион", "пять"}, 3);
    // Zero has no word. AmountInWords relies on the empty text when it leaves out the whole part
    // of 0,50.
    QTest::newRow("0") << "0" << "";

    // gender: feminine only in the thousands group
    QTest::newRow("1") << "1" << "один";
    QTest::newRow("2") << "2" << "два";
    QTest::newRow("2002") << "2002" << join({"две тысячи", "два"}, 2);
    QTest::newRow("1001001") << "1001001" << join({"один миллион", "одна тысяча", "один"}, 2);
    // plural forms of the scale words
    QTest::newRow("4000") << "4000" << "четыре тысячи";
    QTest::newRow("5000") << "5000" << "пять тысяч";
    QTest::newRow("12000") << "12000" << "двенадцать тысяч";
    QTest::newRow("22000") << "22000" << "двадцать две тысячи";
    QTest::newRow("111000") << "111000" << "сто одиннадцать тысяч";
    QTest::newRow("11000000") << "11000000" << "одиннадцать миллионов";
    QTest::newRow("21000000") << "21000000" << "двадцать один миллион";
    QTest::newRow("2000000000000") << "2000000000000" << "два триллиона";
    // the biggest number with words
    QTest::newRow("fifteen nines") << "999999999999999"
        << "девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов"
           " девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч"
           " девятьсот девяносто девять";
    // Eighteen characters but only fifteen digits: blanks in front do not count towards the limit.
    QTest::newRow("blanks in front of fifteen digits") << "   100000000000000" << "сто триллионов";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("zeros") << "000000" << "";
}

void TestAmountInWords::numberToWords()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(DataModule1->NumberToWords(digits), expected);
}

void TestAmountInWords::numberTextToWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Only the whole part becomes words. The fraction follows after a blank as the digits that
    // were typed, so 50 stays 50 and is not shortened to 5.
    QTest::newRow("comma: fraction unchanged") << "12,50" << "двенадцать 50";
    QTest::newRow("full stop") << "12.5" << "двенадцать 5";
    QTest::newRow("group blanks") << "1 234" << "одна тысяча двести тридцать четыре";
    QTest::newRow("non-breaking blanks") << QString("2" + kNbsp + "000" + kNbsp + "000") << "два миллиона";
    QTest::newRow("whole only") << "7" << "семь";
    QTest::newRow("page count") << "21" << "двадцать один";
    // The whole part is zero and gives no words, but the blank in front of the fraction remains.
    QTest::newRow("zero whole") << "0,5" << " 5";
    QTest::newRow("after the first stop all stays") << "3.1.4" << "три 1.4";
}

void TestAmountInWords::numberTextToWords()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DataModule1->NumberTextToWords(text), expected);
}

void TestAmountInWords::conversionErrors_data()
{
    QTest::addColumn<int>("function");   // 0 group, 1 number, 2 number text
    QTest::addColumn<QString>("text");

    QTest::newRow("group: letter") << 0 << "1x2";
    QTest::newRow("number: minus") << 1 << "-5";
    QTest::newRow("number: letter") << 1 << "12a";
    QTest::newRow("number: sixteen digits") << 1 << "1234567890123456";
    // Every group after the leading one is zeros. If the sixteenth digit were silently cut off,
    // the result would be an empty text and not an error, so this case needs its own row.
    QTest::newRow("number: sixteen digits, leading one") << 1 << "1000000000000000";
    QTest::newRow("number: twenty digits") << 1 << "99999999999999999999";
    // Sixteen characters with the letter in front, outside the fifteen that fill the groups. It
    // must be refused all the same and not be dropped with the surplus.
    QTest::newRow("number: letter in front of fifteen digits") << 1 << "x123456789012345";
    QTest::newRow("text: minus") << 2 << "-12,50";
    // The group blanks are taken out first. Sixteen digits remain, one too many.
    QTest::newRow("text: sixteen digits") << 2 << "1 234 567 890 123 456";
    QTest::newRow("text: letters") << 2 << "abc";
}

void TestAmountInWords::conversionErrors()
{
    QFETCH(int, function);
    QFETCH(QString, text);
    // The three functions throw, while AmountInWords turns the same errors into an empty text.
    // QVERIFY_THROWS_EXCEPTION also fails if nothing is thrown or the exception has another type.
    switch (function) {
    case 0: QVERIFY_THROWS_EXCEPTION(amountwords::ConversionError, DataModule1->GroupToWords(text, 0)); break;
    case 1: QVERIFY_THROWS_EXCEPTION(amountwords::ConversionError, DataModule1->NumberToWords(text)); break;
    default: QVERIFY_THROWS_EXCEPTION(amountwords::ConversionError, DataModule1->NumberTextToWords(text)); break;
    }
}

void TestAmountInWords::amountInWords_data()
{
    QTest::addColumn<QString>("amount");
    // A variant and not an int, so that a row can also pass NULL as the currency.
    QTest::addColumn<QVariant>("currency");
    QTest::addColumn<QString>("expected");
    const QVariant rub{int(Rouble)};

    // the printed-form examples, rouble with "и"
    QTest::newRow("1 234,50") << "1 234,50" << rub << "Одна тысяча двести тридцать четыре рубля и 50 копеек.";
    QTest::newRow("1") << "1" << rub << "Один рубль и 00 копеек.";
    QTest::newRow("11,5") << "11,5" << rub << "Одиннадцать рублей и 50 копеек.";
    QTest::newRow("21,01") << "21,01" << rub << "Двадцать один рубль и 01 копейка.";
    QTest::newRow("1,02") << "1,02" << rub << "Один рубль и 02 копейки.";
    // With a zero whole part the unit word and the conjunction are left out too, and the text
    // begins with the coins.
    QTest::newRow("0,50") << "0,50" << rub << "50 копеек.";
    QTest::newRow("0,00") << "0,00" << rub << "00 копеек.";
    QTest::newRow("empty") << "" << rub << "00 копеек.";
    QTest::newRow("-5") << "-5" << rub << "";

    // unit forms after the last digits
    QTest::newRow("rouble 2") << "2" << rub << "Два рубля и 00 копеек.";
    QTest::newRow("rouble 5") << "5" << rub << "Пять рублей и 00 копеек.";
    QTest::newRow("rouble 12") << "12" << rub << "Двенадцать рублей и 00 копеек.";
    QTest::newRow("rouble 14") << "14" << rub << "Четырнадцать рублей и 00 копеек.";
    // The last two digits decide: 111 ends in 11 and takes "рублей", while 101 in the next row
    // ends in 01 and takes "рубль".
    QTest::newRow("rouble 111") << "111" << rub << "Сто одиннадцать рублей и 00 копеек.";
    QTest::newRow("rouble 101") << "101" << rub << "Сто один рубль и 00 копеек.";
    QTest::newRow("rouble 1000") << "1000" << rub << "Одна тысяча рублей и 00 копеек.";
    QTest::newRow("rouble 3 000 000") << "3 000 000" << rub << "Три миллиона рублей и 00 копеек.";
    QTest::newRow("rouble with non-breaking blanks")
        << QString("1" + kNbsp + "234" + kNbsp + "567,52") << rub
        << "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей и 52 копейки.";
    QTest::newRow("only blanks count as 0") << "   " << rub << "00 копеек.";

    // coin forms after the two coin digits
    QTest::newRow("coins 11") << "5,11" << rub << "Пять рублей и 11 копеек.";
    QTest::newRow("coins 12") << "5,12" << rub << "Пять рублей и 12 копеек.";
    QTest::newRow("coins 22") << "5,22" << rub << "Пять рублей и 22 копейки.";
    QTest::newRow("coins 31") << "5,31" << rub << "Пять рублей и 31 копейка.";
    QTest::newRow("coins 10") << "5,10" << rub << "Пять рублей и 10 копеек.";
    QTest::newRow("coins 04") << "5.04" << rub << "Пять рублей и 04 копейки.";
    // A single digit after the comma means tenths, so 1 becomes 10 coins and not 01.
    QTest::newRow("one coin digit") << "5,1" << rub << "Пять рублей и 10 копеек.";
    QTest::newRow("empty fraction") << "5," << rub << "Пять рублей и 0 копеек.";

    // a longer fraction is rounded to hundredths, half up
    QTest::newRow("fraction 005 rounds up") << "1,005" << rub << "Один рубль и 01 копейка.";
    QTest::newRow("fraction 994 rounds down") << "1,994" << rub << "Один рубль и 99 копеек.";
    QTest::newRow("fraction 500 keeps its coins") << "7,500" << rub << "Семь рублей и 50 копеек.";
    // 999.5 hundredths become 1000, that is 10,00, so the words of the whole part must be made
    // after the rounding. In the next row the carry even adds a digit, from 99 to 100.
    QTest::newRow("rounding carries into the whole") << "9,995" << rub << "Десять рублей и 00 копеек.";
    QTest::newRow("rounding carries into a new digit") << "99,9999" << rub << "Сто рублей и 00 копеек.";
    QTest::newRow("longer fraction with a letter") << "1,0x5" << rub << "";

    // the dollar and the euro
    QTest::newRow("dollar 1,01") << "1,01" << QVariant(int(Dollar)) << "Один доллар и 01 цент.";
    QTest::newRow("dollar 3,42") << "3,42" << QVariant(int(Dollar)) << "Три доллара и 42 цента.";
    QTest::newRow("dollar 1 000 000") << "1 000 000" << QVariant(int(Dollar)) << "Один миллион долларов и 00 центов.";
    QTest::newRow("dollar 13,13") << "13,13" << QVariant(int(Dollar)) << "Тринадцать долларов и 13 центов.";
    QTest::newRow("euro 1,21") << "1,21" << QVariant(int(Euro)) << "Один евро и 21 евроцент.";
    QTest::newRow("euro 2,02") << "2,02" << QVariant(int(Euro)) << "Два евро и 02 евроцента.";
    QTest::newRow("euro 25,55") << "25,55" << QVariant(int(Euro)) << "Двадцать пять евро и 55 евроцентов.";
    QTest::newRow("euro 0,01") << "0,01" << QVariant(int(Euro)) << "01 евроцент.";

    // the conjunction and missing forms
    QTest::newRow("no conjunction") << "21,03" << QVariant(int(NoConjunction)) << "Двадцать один фунт 03 пенса.";
    QTest::newRow("no conjunction, zero") << "0,05" << QVariant(int(NoConjunction)) << "05 пенсов.";
    // A missing coin form leaves an empty word, so the blank in front of it now stands before the
    // full stop.
    QTest::newRow("no coin words") << "2,50" << QVariant(int(NoCoinWords)) << "Два рубля и 50 .";
    // The conjunction is switched on for this currency, yet it is left out together with the
    // missing unit word.
    QTest::newRow("no unit words") << "5,50" << QVariant(int(NoUnitWords)) << "Пять 50 копеек.";
    // This currency has all its forms, but being inactive it gives the same bare numbers as the
    // unknown id in the next row.
    QTest::newRow("currency not in use") << "1" << QVariant(int(Inactive)) << "Один 00 .";
    QTest::newRow("unknown currency") << "3,21" << QVariant(999) << "Три 21 .";
    QTest::newRow("NULL currency") << "1,50" << QVariant() << "Один 50 .";

    // fifteen digits are the most; more give the empty text like any error
    QTest::newRow("fifteen digits") << "100000000000000,01" << rub << "Сто триллионов рублей и 01 копейка.";
    QTest::newRow("sixteen digits") << "1000000000000000" << rub << "";
    QTest::newRow("sixteen digits with blanks and coins") << "1 234 567 890 123 456,78" << rub << "";
    QTest::newRow("negative with coins") << "-0,50" << rub << "";
    QTest::newRow("letters") << "сто" << rub << "";
    // Without a currency there are no words to add, but a bad amount must still give the empty
    // text and not a text without forms.
    QTest::newRow("letters, NULL currency") << "abc" << QVariant() << "";
}

void TestAmountInWords::amountInWords()
{
    QFETCH(QString, amount);
    QFETCH(QVariant, currency);
    QFETCH(QString, expected);
    // Installed before the call, so any message the conversion might show is recorded in said and
    // can be checked below.
    testcore::ScopedMessageScript script;
    const QString text = DataModule1->AmountInWords(amount, currency);
    QCOMPARE(text, expected);
    QVERIFY(script.said.empty());   // errors show nothing
}

void TestAmountInWords::currencyIdAsAnyNumber()
{
    // a currency editor's value may come as an exact number, a long or a text
    const QString expected = QStringLiteral("Два рубля и 00 копеек.");
    QCOMPARE(DataModule1->AmountInWords(QStringLiteral("2"), ado::Decimal(1).toVariant()), expected);
    QCOMPARE(DataModule1->AmountInWords(QStringLiteral("2"), QVariant(qlonglong(1))), expected);
    QCOMPARE(DataModule1->AmountInWords(QStringLiteral("2"), QVariant(QStringLiteral("1"))), expected);
    // A text that is no number counts as an error and gives the empty text, unlike an unknown
    // numeric id, which still gives the words without forms.
    QCOMPARE(DataModule1->AmountInWords(QStringLiteral("2"), QVariant(QStringLiteral("рубль"))), QString());
}

void TestAmountInWords::databaseFailureGivesEmptyText()
{
    testcore::ScopedMessageScript script;
    DataModule1->ADOConnection1->close();
    const QString text = DataModule1->AmountInWords(QStringLiteral("1"), int(Rouble));
    // Opened again before the checks, because a failed QCOMPARE leaves the function at once and
    // would keep the connection closed for whatever runs next.
    DataModule1->ADOConnection1->open();
    QCOMPARE(text, QString());
    QVERIFY(script.said.empty());
    // The failure must leave nothing behind: the same call gives the full text once the connection
    // is back.
    QCOMPARE(DataModule1->AmountInWords(QStringLiteral("1"), int(Rouble)), QStringLiteral("Один рубль и 00 копеек."));
}

QTEST_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
