/*
 * Spells numbers in Russian words and builds a money phrase around them. AmountInWords cleans the
 * text, reads the currency's word forms from the database, rounds the fraction to hundredths,
 * picks forms by the last digits and joins the parts. Its whole part goes through
 * NumberTextToWords to NumberToWords, which cuts it into five groups of three digits for
 * GroupToWords to spell. These lower functions throw on input they refuse, while AmountInWords
 * catches every exception and returns a null string.
 */
#include "AmountInWords.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <optional>

namespace amountwords {

namespace {

const char* const kUnitsMasculine[10] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
// Only 1 and 2 differ from the masculine table. Thousands need these words: "одна тысяча", "две
// тысячи".
const char* const kUnitsFeminine[10] = {"", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
// Entries 0 and 1 stay empty: a zero has no word, and a tens digit of 1 is spelled from kTeens
// together with the units digit.
const char* const kTens[10] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
                               "восемьдесят", "девяносто"};
const char* const kTeens[10] = {"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать",
                                "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const kHundreds[10] = {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот",
                                   "восемьсот", "девятьсот"};

// A scale word is a fixed stem plus an ending chosen by the group's last two digits, for example "
// тысяч" with "а", "и" or nothing.
struct Scale {
    const char* word;        // with its leading blank
    const char* teens;       // tens digit 1
    const char* one;         // units digit 1
    const char* twoToFour;   // units digit 2, 3, 4
    const char* other;       // any other units digit
};
// The row number is the group's place counted from the right. Row 0 is blank because the last
// three digits carry no scale word.
const Scale kScales[5] = {
    {"", "", "", "", ""},
    {" тысяч", "", "а", "и", ""},
    {" миллион", "ов", "", "а", "ов"},
    {" миллиард", "ов", "", "а", "ов"},
    {" триллион", "ов", "", "а", "ов"},
};

// Five groups of three digits. A larger limit also needs more rows in kScales, a longer array in
// NumberToWords and a wider index check in GroupToWords.
constexpr int kMaxDigits = 15;
const QChar kBlank = QLatin1Char(' ');
const QChar kNoBreakBlank = QChar(0x00A0);

QString words(const char* text) { return QString::fromUtf8(text); }

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
// digitValue subtracts '0' and indexes the word tables with the result, so it depends on this.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// a blank stands for no digit
int digitValue(QChar c) { return isDigit(c) ? c.unicode() - '0' : 0; }
bool isTwoToFour(QChar c) { return c >= QLatin1Char('2') && c <= QLatin1Char('4'); }
// Outside the string this gives a null character, which equals no digit. AmountInWords can
// therefore ask for the second last digit of "5" without checking the length.
QChar charAt(const QString& s, qsizetype i) { return i >= 0 && i < s.size() ? s.at(i) : QChar(); }

// blanks and control characters off both ends
QString trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // QString::trimmed would also remove non-breaking blanks; this test stops at code 0x20.
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// drops blanks and non-breaking blanks, a comma becomes the decimal point
QString normalizeNumberText(QString s)
{
    s.remove(kNoBreakBlank);
    s.remove(kBlank);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// The error carries the whole number text, not just the failing part. An empty part passes, so
// ".456" is accepted for rounding.
void requireDigits(const QString& s, const QString& whole)
{
    for (QChar c : s)
        if (!isDigit(c))
            throw ConversionError(whole);
}

// "12" + "345" -> 12 and 35 hundredths (half up); the whole part keeps its own digits
// unless the rounding carries into it
void roundToHundredths(QString& wholeText, QString& fraction, const QString& text)
{
    // The fraction must have at least three characters, because the third is read below; the
    // caller ensures this. Both parts are checked first, since the carry works directly on
    // character codes.
    requireDigits(wholeText, text);
    requireDigits(fraction, text);
    QString digits = wholeText + fraction.left(2);
    // The third digit alone decides, so "1249" gives 12. For "9" and "996" the kept digits are
    // "999"; the carry turns them into "000", runs off the left end and puts "1" in front. "1000"
    // is then split into "10" and "00".
    if (fraction.at(2) >= QLatin1Char('5')) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i >= 0)
            digits[i] = QChar(digits.at(i).unicode() + 1);
        else
            digits.prepend(QLatin1Char('1'));
    }
    wholeText = digits.left(digits.size() - 2);
    fraction = digits.right(2);
}

// An absent value means NULL in the database, which differs from an empty word. genPl and
// genPlCoins also act as switches: without the first, AmountInWords writes no currency word or
// conjunction, and without the second, no coin word.
struct CurrencyForms {
    std::optional<QString> nomSg, genSg, genPl, nomSgCoins, genSgCoins, genPlCoins, useAnd;
};

// Reduces the key to a 64-bit integer, the type set on the query parameter. A Decimal is tried
// only when the plain conversion fails, and any other value throws.
qlonglong currencyKey(const QVariant& currencyId)
{
    if (currencyId.isNull())
        return 0;   // matches no currency
    bool ok = false;
    const qlonglong id = currencyId.toLongLong(&ok);
    if (ok)
        return id;
    if (currencyId.metaType() == QMetaType::fromType<ado::Decimal>())
        return currencyId.value<ado::Decimal>().toLongLong();
    throw ConversionError(currencyId.toString());
}

// An unknown currency is not an error: the amount is still spelled, but without currency and coin
// words.
CurrencyForms readCurrency(ado::Connection* connection, const QVariant& currencyId)
{
    ado::Query query(connection);
    query.setSql(QStringLiteral(
        "select CURRENCYID as ID_VALUTA, CURRENCYCode as CODE, CURRENCYCodeName as CODE_NAME,"
        " CURRENCYNomSg as FULL_NAME, CURRENCYNomSgShort as NOM_SG, CURRENCYNomPl as NOM_PL,"
        " CURRENCYGenSg as GEN_SG, CURRENCYGenPl as GEN_PL,"
        " CURRENCYNomSgCoins as NOM_SG_COINS, CURRENCYNomPlCoins as NOM_PL_COINS,"
        " CURRENCYGenSgCoins as GEN_SG_COINS, CURRENCYGenPlCoins as GEN_PL_COINS,"
        " CURRENCYAbbrName as ABBR_NAME, CURRENCYAbbrNameCoins as ABBR_NAME_COINS,"
        " CURRENCYUseAndConjunction as USE_AND"
        " from VIEW_ACTIVE_CURRENCY where CURRENCYID = :CURRENCYID"));
    ado::Parameter& key = query.paramByName(QStringLiteral("CURRENCYID"));
    key.setDataType(QMetaType::LongLong);
    key.setValue(currencyKey(currencyId));
    query.open();

    CurrencyForms forms;
    if (query.isEmpty())
        return forms;   // no such active currency: every form is NULL
    auto read = [&query](const char* name) -> std::optional<QString> {
        const ado::Field f = query.fieldByName(QString::fromLatin1(name));
        if (f.isNull())
            return std::nullopt;
        return f.asString();
    };
    forms.nomSg = read("NOM_SG");
    forms.genSg = read("GEN_SG");
    forms.genPl = read("GEN_PL");
    forms.nomSgCoins = read("NOM_SG_COINS");
    forms.genSgCoins = read("GEN_SG_COINS");
    forms.genPlCoins = read("GEN_PL_COINS");
    forms.useAnd = read("USE_AND");
    return forms;
}

} // namespace

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString()), m_text(text)
{
}

// Spells one group of exactly three characters, where blanks may stand for absent digits. "121"
// with index 1 gives "сто двадцать одна тысяча". Without a hundreds word the result starts with a
// blank, as in " пять" for "  5".
QString GroupToWords(const QString& group, int index)
{
    if (group.size() != 3)
        throw ConversionError(group);
    if (index < 0 || index > 4)
        throw std::out_of_range("group index out of range");
    for (QChar c : group)
        if (!isDigit(c) && c != kBlank)
            throw ConversionError(group);
    // Returning before the scale word is added matters for inner groups: the "000" of thousands in
    // 1000000 would otherwise add "тысяч".
    if (group == QLatin1String("   ") || group == QLatin1String("000"))
        return QString();

    const QChar g1 = group.at(0);
    const QChar g2 = group.at(1);
    const QChar g3 = group.at(2);
    QString result;
    if (isDigit(g1) && g1 != QLatin1Char('0'))
        result = words(kHundreds[digitValue(g1)]);
    if (g2 == QLatin1Char('1'))
        result += kBlank + words(kTeens[digitValue(g3)]);
    if (g2 >= QLatin1Char('2') && g2 <= QLatin1Char('9'))
        result += kBlank + words(kTens[digitValue(g2)]);
    // After a tens digit of 1 the units digit is already part of the teens word, so it is skipped
    // here.
    if (isDigit(g3) && g3 != QLatin1Char('0') && g2 != QLatin1Char('1'))
        result += kBlank + words((index == 1 ? kUnitsFeminine : kUnitsMasculine)[digitValue(g3)]);
    if (index > 0) {
        const Scale& scale = kScales[index];
        // The tens digit is tested first because 11 to 14 take the teens ending whatever their
        // last digit: 12 gives "двенадцать миллионов", but 22 gives "двадцать два миллиона".
        const char* ending = g2 == QLatin1Char('1') ? scale.teens
                             : g3 == QLatin1Char('1') ? scale.one
                             : isTwoToFour(g3)        ? scale.twoToFour
                                                      : scale.other;
        result += words(scale.word) + words(ending);
    }
    return result;
}

QString NumberToWords(const QString& digits)
{
    for (QChar c : digits)
        if (!isDigit(c) && c != kBlank)
            throw ConversionError(digits);
    // words exist for five groups only: a longer number is refused, never cut
    for (qsizetype i = 0; i < digits.size() - kMaxDigits; ++i)
        if (digits.at(i) != kBlank)
            throw ConversionError(digits);

    // Padding on the left lines the groups up from the right: "1234" yields "234" for index 0 and
    // "  1" for index 1. Groups left fully blank add no words.
    QString padded = digits;
    if (padded.size() < kMaxDigits)
        padded.prepend(QString(kMaxDigits - padded.size(), kBlank));
    QString w[5];
    for (int index = 0; index < 5; ++index)
        w[index] = GroupToWords(padded.mid(padded.size() - 3 * (index + 1), 3), index);
    // blanks inside are kept as they come: a group without hundreds adds one more
    return trimBlanks(kBlank + w[4] + kBlank + w[3] + kBlank + w[2] + kBlank + w[1] + kBlank + w[0] + kBlank);
}

// The fraction is not spelled but appended in figures as it stands: "12,5" gives "двенадцать 5".
QString NumberTextToWords(const QString& numberText)
{
    const QString s = normalizeNumberText(numberText);
    const qsizetype p = s.indexOf(QLatin1Char('.'));
    if (p >= 0)
        return NumberToWords(s.left(p)) + kBlank + s.mid(p + 1);
    return NumberToWords(s);
}

QString AmountInWords(ado::Connection* connection, const QString& amountText, const QVariant& currencyId)
{
    try {
        // An empty or blank amount counts as zero, not as an error.
        const QString s = normalizeNumberText(trimBlanks(amountText).isEmpty() ? QStringLiteral("0") : amountText);
        const CurrencyForms forms = readCurrency(connection, currencyId);

        const qsizetype stop = s.indexOf(QLatin1Char('.'));
        const bool hasStop = stop >= 0;
        QString wholeText = hasStop ? s.left(stop) : s;
        QString fraction = hasStop ? s.mid(stop + 1) : QString();
        // money has hundredths: a longer fraction is rounded to them
        if (fraction.size() > 2)
            roundToHundredths(wholeText, fraction, s);

        QString separator(kBlank);
        QString currencyWord;
        QString conjunction;
        if (forms.genPl) {
            // Zero has no words, so the separator and currency word are dropped and the phrase
            // starts with the coins: "0,50" begins with "50".
            if (wholeText == QLatin1String("0")) {
                separator.clear();
            } else {
                const QChar last = charAt(wholeText, wholeText.size() - 1);
                std::optional<QString> form;
                // The second last digit is tested before the last, so 11 and 112 take genPl while
                // 21 takes nomSg and 22 takes genSg.
                if (wholeText == QLatin1String("1"))
                    form = forms.nomSg;
                else if (charAt(wholeText, wholeText.size() - 2) == QLatin1Char('1'))
                    form = forms.genPl;
                else if (last == QLatin1Char('1'))
                    form = forms.nomSg;
                else if (isTwoToFour(last))
                    form = forms.genSg;
                else
                    form = forms.genPl;
                currencyWord = form.value_or(QString()) + kBlank;
                if (forms.useAnd == QStringLiteral("True"))
                    conjunction = QStringLiteral("и ");
            }
        }

        QString coinWord;
        if (forms.genPlCoins) {
            // With one fraction digit or none, the second character is null and the plural form is
            // used. That suits 00 and the round tens: "5" means 50.
            const QChar first = charAt(fraction, 0);
            const QChar second = charAt(fraction, 1);
            if (first != QLatin1Char('1') && second == QLatin1Char('1'))
                coinWord = forms.nomSgCoins.value_or(QString());
            else if (first != QLatin1Char('1') && isTwoToFour(second))
                coinWord = forms.genSgCoins.value_or(QString());
            else
                coinWord = *forms.genPlCoins;
        }

        const QString coinDigits = !hasStop                ? QStringLiteral("00 ")
                                   : fraction.size() == 2 ? fraction + kBlank
                                                          : fraction + QStringLiteral("0 ");

        // Each part before coinWord brings its own closing blank, so none are added between them.
        QString text = NumberTextToWords(wholeText) + separator + currencyWord + conjunction + coinDigits + coinWord
                       + QLatin1Char('.');
        // The closing point is always there, so the text has a first character even for zero; a
        // digit is left unchanged by toUpper.
        text[0] = text.at(0).toUpper();
        return text;
    } catch (...) {
        // A minus sign, more than 15 digits in the whole part or a failed query all end here, and
        // the caller gets no reason, only the null string.
        return QString();
    }
}

} // namespace amountwords
