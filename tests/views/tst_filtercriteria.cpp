// The criteria of the grid views' filter without a window: every operator on texts,
// numbers, dates, date-times and blanks; the joins of groups; the dates relative to
// a fixed today (Mondays, Sundays, month ends, 29 February, 31 December); values
// typed by the user; the filter in words; filter files written and read back, and
// damaged, foreign and column-missing files refused or fitted.
#include "TestEnv.h"
#include "ado/Decimal.h"
#include "views/ViewTexts.h"
#include "views/ViewsError.h"
#include "views/filter/FilterEvaluator.h"
#include "views/filter/FilterFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace views;
using Op = FilterOperator;

// Checks how filter conditions are judged, combined, typed, worded, edited, saved and fitted to a
// view's fields, with plain values in place of a grid. The anonymous helpers build the operands,
// condition trees and rows; the table-driven tests take their cases from the _data function of the
// same name, through columns matched by name. Single conditions go straight to
// FilterEvaluator::test, while whole trees go through an evaluator that finds its values by slot.
// The day taken as today is state shared by the whole process, so cleanup resets it after each
// row. The two metatype declarations let operators and criteria travel through the test tables.
Q_DECLARE_METATYPE(views::FilterOperator)
Q_DECLARE_METATYPE(views::FilterCriteria)

namespace {

// Amounts are given as text, not as double literals, because 12345678901234567.89 has 19 digits
// and a double keeps only 15 to 17 of them.
QVariant dec(const char* text) { return ado::Decimal::fromStringOrZero(QString::fromUtf8(text)).toVariant(); }
QVariant day(int y, int m, int d) { return QDate(y, m, d); }
QVariant at(int y, int m, int d, int h, int min, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s)); }
// Reads the literal as UTF-8, which the Cyrillic operands need. str("") is a valid variant holding
// an empty text, unlike the invalid QVariant() that plays NULL in these tests; both must count as
// blank.
QVariant str(const char* s) { return QString::fromUtf8(s); }

// rows of (NAME, AMOUNT, CITY) by slot
struct Row : FilterRowValues {
    QVariantList values;
    explicit Row(QVariantList v) : values(std::move(v)) {}
    // QList::value gives an invalid QVariant for an index outside the list, so slot -1, or a row
    // with too few values, reads as NULL instead of failing an assertion.
    QVariant value(int slot) const override { return values.value(slot); }
};

// Finds the position of a field's value in a Row. The order of the names must stay the order in
// which the tests fill their rows, otherwise conditions would read the wrong column.
int slotOf(const QString& name)
{
    const QStringList names{"NAME", "AMOUNT", "CITY"};
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // An unknown name is a legal case here: the "missing field is blank" row asks for NO_SUCH and
    // expects it to behave like NULL.
    return -1;
}

// Builds a one-condition node. Operands left out stay invalid, as operators such as Blanks or
// LastWeek need none, and In or NotIn use only the list. The braces fill the condition by
// position, so the order is field, operator, first value, second value, list.
FilterNode cond(const char* field, Op op, const QVariant& a = {}, const QVariant& b = {}, const QVariantList& list = {})
{
    return FilterNode::ofCondition({QString::fromLatin1(field), op, a, b, list});
}

// Makes criteria from a ready tree. The root may be a group or a bare condition; the lookup test
// and the unwritable file test pass the latter.
FilterCriteria criteriaOf(FilterNode root)
{
    FilterCriteria c;
    c.setRoot(std::move(root));
    return c;
}

// Puts raw bytes into the temporary folder, so that tests can offer contents saveFilterFile would
// not write. An empty result means failure, and callers check it before loading: otherwise the
// error for an absent file could be taken for the refusal being tested.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return {};
    // The QFile closes as the function returns, which flushes its buffer before the caller opens
    // the same path.
    return path;
}

} // namespace

// Qt Test finds the tests through the private slots: initTestCase runs once at the start, cleanup
// after each row, and a slot ending in _data fills the table for its namesake. A new test must be
// declared among these slots, or it is compiled but not run.
class TestFilterCriteria : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the first table is built, so the decimal type is registered before dec() puts
    // its values into variants.
    void initTestCase() { ado::registerDecimalType(); }
    // The reset belongs here and not at the end of relativeDates: a failed QCOMPARE returns from
    // the test at once, and a fixed day left behind would leak into later rows.
    void cleanup() { setFilterToday(QDate()); }

    void everyOperatorOnEveryKind_data();
    void everyOperatorOnEveryKind();
    void operators_data();
    void operators();
    void relativeDates_data();
    void relativeDates();
    void joins_data();
    void joins();
    void lookupTextsUnderTextOperators();
    void typedValues_data();
    void typedValues();
    void filterInWords();
    void columnItems();
    void fileRoundTrip();
    void damagedAndForeignFiles_data();
    void damagedAndForeignFiles();
    void unreadableAndUnwritableFiles();
    void filesFittedToTheView();
};

// ---------------------------------------------------------------- one condition

// Each kind with operands in another form of the same kind: the one that equals the
// value, one below, one above, a beginning, a middle part, an ending and a like pattern.
// Below and above are chosen so that comparing texts would give the wrong answer.
void TestFilterCriteria::everyOperatorOnEveryKind_data()
{
    // The values streamed into a row must follow the order and types of these columns, and QFETCH
    // in the test asks for them by exactly these names.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QVariantList>("list");
    QTest::addColumn<bool>("expected");
    struct Kind {
        const char* name;
        QVariant value;
        const char *same, *below, *above, *begin, *middle, *end, *like;
    };
    // The numbers and dates are picked to expose text comparison. As texts "9" sorts after "12.50"
    // and "100" before it, and "15.12.2024" sorts after "02.01.2025", yet as values 9 and the
    // December date are below and 100 is above. The patterns fit the displayed form: "1_._0"
    // covers "12.50" with 2 and 5 under the underscores, which needs the trailing zero to be kept.
    const Kind kinds[] = {
        {"text", str("Иванов"), "иВАНОВ", "Абрамов", "петров", "ИВ", "ван", "ОВ", "и_а%в"},
        {"number", dec("12.50"), "12,5", "9", "100", "12", "2.5", "50", "1_._0"},
        {"date", day(2025, 1, 2), "2.1.2025", "15.12.2024", "03.01.2025", "02.01", "01.20", "2025", "02.__.2025"},
        {"date-time", at(2025, 1, 2, 10, 30), "02.01.2025 10:30", "15.12.2024 23:59", "02.01.2025 10:31",
         "02.01.2025 10", "2025 10:", "10:30", "%.01.2025 1_:30"},
    };
    for (const Kind& k : kinds) {
        // The operands stay texts for the numbers and dates too, so the evaluator has to read them
        // by the kind of the value. "12,5" must become the number 12.5 before it can equal 12.50.
        const QVariant same = str(k.same), below = str(k.below), above = str(k.above);
        const QVariant begin = str(k.begin), middle = str(k.middle), end = str(k.end), like = str(k.like);
        // One case per operator that does not depend on today: 20 operators on 4 kinds give 80
        // rows. The negated beginning and ending cases swap their operands to get a true answer,
        // since "12.50" does not begin with "50" and does not end with "12". The In list holds one
        // value that misses before the one that matches, so the search may not stop at the first.
        const struct { Op op; QVariant a, b; QVariantList list; bool expected; } cases[] = {
            {Op::Equal, same, {}, {}, true},
            {Op::NotEqual, same, {}, {}, false},
            {Op::Less, above, {}, {}, true},
            {Op::LessOrEqual, below, {}, {}, false},
            {Op::Greater, below, {}, {}, true},
            {Op::GreaterOrEqual, above, {}, {}, false},
            {Op::Between, below, above, {}, true},
            {Op::NotBetween, below, above, {}, false},
            {Op::In, {}, {}, {below, same}, true},
            {Op::NotIn, {}, {}, {below, above}, true},
            {Op::Like, like, {}, {}, true},
            {Op::NotLike, like, {}, {}, false},
            {Op::BeginsWith, begin, {}, {}, true},
            {Op::NotBeginsWith, end, {}, {}, true},
            {Op::Contains, middle, {}, {}, true},
            {Op::NotContains, middle, {}, {}, false},
            {Op::EndsWith, end, {}, {}, true},
            {Op::NotEndsWith, begin, {}, {}, true},
            {Op::Blanks, {}, {}, {}, false},
            {Op::NonBlanks, {}, {}, {}, true},
        };
        for (const auto& c : cases) {
            // The operator's key is part of the row name, so that a failure tells both the kind
            // and the operator.
            const QByteArray name = QByteArray(k.name) + ' ' + operatorKey(c.op);
            QTest::newRow(name.constData()) << k.value << c.op << c.a << c.b << c.list << c.expected;
        }
    }
}

void TestFilterCriteria::everyOperatorOnEveryKind()
{
    QFETCH(QVariant, value);
    QFETCH(Op, op);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QVariantList, list);
    QFETCH(bool, expected);
    // No options are passed, so date-times are compared with their time. The value is handed over
    // directly, and the field name F is only there to fill the condition.
    QCOMPARE(FilterEvaluator::test(value, {QStringLiteral("F"), op, a, b, list}), expected);
}

void TestFilterCriteria::operators_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QVariantList>("list");
    QTest::addColumn<bool>("ignoreTime");
    QTest::addColumn<bool>("expected");
    const QVariant none;
    const QVariantList noList;
    // Takes the expected answer before the seldom-used operands, so most rows stay short. The
    // columns have another order, with expected last, and the stream here must follow the columns
    // and not the parameters.
    const auto row = [&](const char* name, const QVariant& v, Op op, const QVariant& a, bool expected,
                         const QVariant& b = {}, const QVariantList& list = {}, bool ignoreTime = false) {
        QTest::newRow(name) << v << op << a << b << list << ignoreTime << expected;
    };

    // texts: case ignored, Cyrillic too
    const QVariant ivanov = str("Иванов");
    row("text equals other case", ivanov, Op::Equal, str("иВАНОВ"), true);
    row("text greater regardless of case", ivanov, Op::Greater, str("АБРАМОВ"), true);
    row("text less or equal itself", ivanov, Op::LessOrEqual, str("ИВАНОВ"), true);
    // Expects false because И comes before С in the alphabet.
    row("text greater or equal later", ivanov, Op::GreaterOrEqual, str("Сидоров"), false);
    // The bounds are lower case and the value starts with a capital. By character codes the
    // capital И (U+0418) lies below the small а (U+0430), so a comparison that minds case would
    // put the name outside the range.
    row("text between", ivanov, Op::Between, str("а"), true, str("к"));
    // The bounds may be given in either order; К to А must cover the same names as А to К.
    row("text between reversed", ivanov, Op::Between, str("К"), true, str("А"));
    row("text in", ivanov, Op::In, none, true, none, {str("Петров"), str("иванов")});
    row("like percent", ivanov, Op::Like, str("%ВАН%"), true);
    row("like underscore", ivanov, Op::Like, str("и_анов"), true);
    // The pattern has five characters and the name six, so the underscore would have to stand for
    // two letters, "ва", to match.
    row("like underscore is one char", ivanov, Op::Like, str("и_нов"), false);
    row("like whole text", ivanov, Op::Like, str("иванов"), true);
    // Like must cover the whole text; a pattern without wildcards is not a search for a beginning.
    row("like without wildcard is whole", ivanov, Op::Like, str("иван"), false);
    row("does not begin with", ivanov, Op::NotBeginsWith, str("ив"), false);
    row("does not contain", ivanov, Op::NotContains, str("x"), true);
    row("does not end with", ivanov, Op::NotEndsWith, str("ов"), false);
    row("empty text is blank", str(""), Op::Blanks, none, true);
    // An empty text contains nothing, so the negated operator holds for it although the value also
    // counts as blank.
    row("empty text does not contain", str(""), Op::NotContains, str("a"), true);
    // only like has wildcards; quotes are plain characters
    row("contains takes percent as typed", str("скидка 100%"), Op::Contains, str("0%"), true);
    // If the percent sign were a wildcard here, it would match any text and the answer would be
    // true.
    row("contains percent not a wildcard", ivanov, Op::Contains, str("%"), false);
    row("begins with underscore as typed", str("_код"), Op::BeginsWith, str("_"), true);
    row("begins with underscore no wildcard", str("код"), Op::BeginsWith, str("_"), false);
    row("equals percent as typed", str("%"), Op::Equal, str("%"), true);
    row("equals with a quote", str("O'Brien"), Op::Equal, str("o'brien"), true);
    row("like with a quote", str("O'Brien"), Op::Like, str("o'%"), true);
    row("contains double quotes", str("ООО \"Ромашка\""), Op::Contains, str("\"ром"), true);

    // numbers: exact, typed by the value's kind, a decimal comma reads as a number
    const QVariant amount = dec("12.50");
    row("number equals other scale", amount, Op::Equal, str("12.5"), true);
    row("number equals decimal comma", amount, Op::Equal, str("12,5"), true);
    row("number equals typed decimal", amount, Op::Equal, dec("12.500"), true);
    // 12.5 has an exact binary form, so this row tests the meeting of the two types and not
    // rounding.
    row("number equals double", amount, Op::Equal, 12.5, true);
    // Near 1.2e16 neighbouring doubles are 2 apart, so both numbers would become 12345678901234568
    // and neither would be greater. The row passes only if the comparison stays decimal and the
    // operand is read without passing through a double.
    row("number beyond double", dec("12345678901234567.89"), Op::Greater, str("12345678901234567.88"), true);
    row("tenths add exactly", dec("0.30"), Op::Equal, str("0,3"), true);
    row("number between", amount, Op::Between, str("10"), true, str("13"));
    row("number in", amount, Op::In, none, true, none, {str("1"), str("12,50")});
    row("number not in", amount, Op::NotIn, none, true, none, {str("1"), str("2")});
    // An operand that is no number makes the plain comparison false and, in the next row, its
    // negation true. It must neither raise an error nor count as zero.
    row("letters equal no number", amount, Op::Equal, str("abc"), false);
    row("letters differ from every number", amount, Op::NotEqual, str("abc"), true);
    row("letters are not less", amount, Op::Less, str("abc"), false);
    // Text operators work on the displayed form "12.50", which has a point, even though a typed
    // number may carry a comma.
    row("number contains its point", amount, Op::Contains, str(".5"), true);
    row("integer equals text", QVariant(7), Op::Equal, str("7"), true);
    // The fraction must survive when the value is an integer: 7 is compared with 6.5, not with a
    // rounded operand.
    row("integer greater than fraction", QVariant(7), Op::Greater, str("6,5"), true);
    row("negative less than zero", dec("-0.01"), Op::Less, str("0"), true);

    // dates compare as dates, never as their texts
    const QVariant jan2 = day(2025, 1, 2);
    row("date equals its text", jan2, Op::Equal, str("02.01.2025"), true);
    row("date equals short text", jan2, Op::Equal, str("2.1.2025"), true);
    row("date less iso text", jan2, Op::Less, str("2025-01-03"), true);
    row("date between month", jan2, Op::Between, str("01.01.2025"), true, str("31.01.2025"));
    // The operand names a day that does not exist. It must not roll over into March or fail, only
    // equal nothing.
    row("date against 31 February", jan2, Op::Equal, str("31.02.2024"), false);
    row("date begins with day text", jan2, Op::BeginsWith, str("02.01"), true);

    // date-times: with the time, or by their day when the view asks
    const QVariant noon = at(2025, 1, 2, 10, 30);
    row("date-time after December text", noon, Op::Greater, str("15.12.2024"), true);
    // A date typed without a time means its midnight, so 10:30 on that day is not equal to it, and
    // two rows further on it is greater.
    row("date-time is not midnight", noon, Op::Equal, str("02.01.2025"), false);
    row("date-time by day equals", noon, Op::Equal, str("02.01.2025"), true, none, noList, true);
    row("date-time later than its midnight", noon, Op::Greater, str("02.01.2025"), true);
    // With the time ignored, 10:30 on 2 January and the operand are the same day, so Greater turns
    // false where the row above expects true.
    row("date-time by day not later", noon, Op::Greater, str("02.01.2025"), false, none, noList, true);
    row("date-time by day at most", noon, Op::LessOrEqual, day(2025, 1, 2), true, none, noList, true);
    // The option must also reach the values of a list, and in the next row both bounds of a range.
    // There both bounds are 2 January, so with the time kept the range would hold midnight alone.
    row("date-time in by day", noon, Op::In, none, true, none, {str("01.01.2025"), str("02.01.2025")}, true);
    row("date-time between days", noon, Op::Between, day(2025, 1, 2), true, day(2025, 1, 2), noList, true);

    // NULL satisfies "is blank" and the negated operators only
    const QVariant null;
    // This differs from SQL, where NULL <> 1 is unknown and the row is dropped: here NotEqual on
    // NULL is true. The joins rely on the same two-valued logic when they negate a group.
    const struct { Op op; bool expected; } onNull[] = {
        {Op::Equal, false}, {Op::NotEqual, true}, {Op::Less, false}, {Op::LessOrEqual, false},
        {Op::Greater, false}, {Op::GreaterOrEqual, false}, {Op::Between, false}, {Op::NotBetween, true},
        {Op::In, false}, {Op::NotIn, true}, {Op::Like, false}, {Op::NotLike, true},
        {Op::BeginsWith, false}, {Op::NotBeginsWith, true}, {Op::Contains, false}, {Op::NotContains, true},
        {Op::EndsWith, false}, {Op::NotEndsWith, true}, {Op::Blanks, true}, {Op::NonBlanks, false},
        {Op::Today, false}, {Op::Past, false}, {Op::Future, false}};
    for (const auto& c : onNull) {
        const QByteArray name = "NULL " + QByteArray(operatorKey(c.op));
        // Operands are supplied for every operator, needed or not, so a false answer comes from
        // the NULL value and not from a missing operand.
        QTest::newRow(name.constData()) << null << c.op << str("1") << str("2") << QVariantList{str("1")} << false
                                        << c.expected;
    }
}

void TestFilterCriteria::operators()
{
    QFETCH(QVariant, value);
    QFETCH(Op, op);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QVariantList, list);
    QFETCH(bool, ignoreTime);
    QFETCH(bool, expected);
    FilterEvaluator::Options options;
    // This is the only option set, so the rows differ from the plain call by nothing but the
    // treatment of time.
    options.ignoreTime = ignoreTime;
    QCOMPARE(FilterEvaluator::test(value, {QStringLiteral("F"), op, a, b, list}, options), expected);
}

// ---------------------------------------------------------------- relative dates

void TestFilterCriteria::relativeDates_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    const QDate mon2024(2024, 1, 1);      // a Monday, New Year's day
    const QDate sun(2024, 3, 3);          // a Sunday; its week holds 29 February
    const QDate leap(2024, 2, 29);        // a Thursday
    const QDate dec31(2024, 12, 31);      // a Tuesday
    const QDate jan31(2025, 1, 31);       // a Friday, a month end
    // The first column is the day taken as today, so each row fixes its own calendar position and
    // gives the same answer whenever the tests run.
    const auto row = [](const char* name, const QDate& today, Op op, const QVariant& v, bool expected) {
        QTest::newRow(name) << today << op << v << expected;
    };
    row("yesterday on 1 March is 29 February", QDate(2024, 3, 1), Op::Yesterday, day(2024, 2, 29), true);
    row("yesterday not today", QDate(2024, 3, 1), Op::Yesterday, day(2024, 3, 1), false);
    row("today till midnight", leap, Op::Today, at(2024, 2, 29, 23, 59, 59), true);
    row("today not the next midnight", leap, Op::Today, at(2024, 3, 1, 0, 0), false);
    row("today from midnight", leap, Op::Today, at(2024, 2, 29, 0, 0), true);
    row("tomorrow over the year's end", dec31, Op::Tomorrow, day(2025, 1, 1), true);
    row("tomorrow not today", dec31, Op::Tomorrow, day(2024, 12, 31), false);
    // The last N days are the N days before today, without today. From 4 March 2024 they run from
    // 26 February to 3 March: 29 February is one of the seven, so in a common year the first would
    // be 25 February.
    row("last 7 days from the 7th before", QDate(2024, 3, 4), Op::Last7Days, day(2024, 2, 26), true);
    row("last 7 days not the 8th before", QDate(2024, 3, 4), Op::Last7Days, day(2024, 2, 25), false);
    row("last 7 days not today", QDate(2024, 3, 4), Op::Last7Days, at(2024, 3, 4, 8, 0), false);
    row("last 14 days over the year", mon2024, Op::Last14Days, day(2023, 12, 18), true);
    row("last 14 days not the 15th", mon2024, Op::Last14Days, day(2023, 12, 17), false);
    // 1 March less 30 days is 31 January, because February 2024 takes up 29 of them.
    row("last 30 days over February", QDate(2024, 3, 1), Op::Last30Days, day(2024, 1, 31), true);
    row("last 30 days not the 31st", QDate(2024, 3, 1), Op::Last30Days, day(2024, 1, 30), false);
    // The next N days start tomorrow. From 28 February 2024 the first is 29 February and the
    // seventh 6 March.
    row("next 7 days through leap day", QDate(2024, 2, 28), Op::Next7Days, day(2024, 3, 6), true);
    row("next 7 days not the 8th", QDate(2024, 2, 28), Op::Next7Days, day(2024, 3, 7), false);
    row("next 7 days not today", QDate(2024, 2, 28), Op::Next7Days, day(2024, 2, 28), false);
    row("next 14 days to 29 February", QDate(2024, 2, 15), Op::Next14Days, day(2024, 2, 29), true);
    row("next 14 days not 1 March", QDate(2024, 2, 15), Op::Next14Days, day(2024, 3, 1), false);
    // The last day of a range counts in full, so 23:00 on the thirtieth day still belongs to it.
    row("next 30 days over the year", dec31, Op::Next30Days, at(2025, 1, 30, 23, 0), true);
    row("next 30 days not the 31st", dec31, Op::Next30Days, day(2025, 1, 31), false);
    // Weeks run from Monday to Sunday. For Sunday 3 March 2024 this week is 26 February to 3
    // March; with weeks starting on Sunday it would be 3 to 9 March, and this row would fail.
    row("this week from Monday on a Sunday", sun, Op::ThisWeek, day(2024, 2, 26), true);
    row("this week holds 29 February", sun, Op::ThisWeek, day(2024, 2, 29), true);
    row("this week not the Sunday before", sun, Op::ThisWeek, day(2024, 2, 25), false);
    row("this week not the Monday after", sun, Op::ThisWeek, day(2024, 3, 4), false);
    row("this week to Sunday on a Monday", mon2024, Op::ThisWeek, day(2024, 1, 7), true);
    row("this week not the last day of the year", mon2024, Op::ThisWeek, day(2023, 12, 31), false);
    // Whole calendar weeks are meant, not seven days back: from Monday 1 January 2024 last week is
    // 25 to 31 December 2023.
    row("last week over the year's end", mon2024, Op::LastWeek, day(2023, 12, 25), true);
    row("last week to 31 December", mon2024, Op::LastWeek, at(2023, 12, 31, 23, 59), true);
    row("last week not today Monday", mon2024, Op::LastWeek, day(2024, 1, 1), false);
    row("last week not the Sunday before it", mon2024, Op::LastWeek, day(2023, 12, 24), false);
    row("last week on a Sunday ends a week ago", sun, Op::LastWeek, day(2024, 2, 25), true);
    row("last week on a Sunday not this Monday", sun, Op::LastWeek, day(2024, 2, 26), false);
    // 31 December 2024 is a Tuesday in the week of 30 December to 5 January, so next week is 6 to
    // 12 January.
    row("next week over the year's end", dec31, Op::NextWeek, day(2025, 1, 6), true);
    row("next week to its Sunday", dec31, Op::NextWeek, day(2025, 1, 12), true);
    row("next week not this Sunday", dec31, Op::NextWeek, day(2025, 1, 5), false);
    row("next week not the Monday after", dec31, Op::NextWeek, day(2025, 1, 13), false);
    // The two weeks are the full ones before the current week: 12 to 25 February for Sunday 3
    // March. The forward pair in the rows below is 4 to 17 March.
    row("last two weeks from their Monday", sun, Op::LastTwoWeeks, day(2024, 2, 12), true);
    row("last two weeks not before", sun, Op::LastTwoWeeks, day(2024, 2, 11), false);
    row("last two weeks not this week", sun, Op::LastTwoWeeks, day(2024, 2, 26), false);
    row("next two weeks from next Monday", sun, Op::NextTwoWeeks, day(2024, 3, 4), true);
    row("next two weeks to their Sunday", sun, Op::NextTwoWeeks, day(2024, 3, 17), true);
    row("next two weeks not after", sun, Op::NextTwoWeeks, day(2024, 3, 18), false);
    row("next two weeks not today", sun, Op::NextTwoWeeks, day(2024, 3, 3), false);
    row("this month to 29 February", leap, Op::ThisMonth, day(2024, 2, 29), true);
    row("this month from the 1st", leap, Op::ThisMonth, at(2024, 2, 1, 0, 0), true);
    row("this month not 1 March", leap, Op::ThisMonth, day(2024, 3, 1), false);
    row("this month not 31 January", leap, Op::ThisMonth, day(2024, 1, 31), false);
    row("last month over the year", jan31, Op::LastMonth, day(2024, 12, 1), true);
    row("last month to its end", jan31, Op::LastMonth, at(2024, 12, 31, 23, 59, 59), true);
    row("last month not this month", jan31, Op::LastMonth, day(2025, 1, 1), false);
    // March has a 31st and February has none, so the month before must be found as a month and not
    // by keeping the day number.
    row("last month is leap February", QDate(2024, 3, 31), Op::LastMonth, day(2024, 2, 29), true);
    // The same trap forwards: a 31 February that rolled over would land in March, which the row
    // "next month not March" rules out.
    row("next month from a 31st", jan31, Op::NextMonth, day(2025, 2, 28), true);
    row("next month from its 1st", jan31, Op::NextMonth, day(2025, 2, 1), true);
    row("next month not March", jan31, Op::NextMonth, day(2025, 3, 1), false);
    row("next month is leap February", QDate(2024, 1, 31), Op::NextMonth, day(2024, 2, 29), true);
    row("this year from 1 January", dec31, Op::ThisYear, day(2024, 1, 1), true);
    row("this year not the next", dec31, Op::ThisYear, day(2025, 1, 1), false);
    row("next year on 31 December", dec31, Op::NextYear, day(2025, 1, 1), true);
    row("next year not after it", dec31, Op::NextYear, day(2026, 1, 1), false);
    row("last year to 31 December", dec31, Op::LastYear, day(2023, 12, 31), true);
    row("last year not this year", dec31, Op::LastYear, day(2024, 12, 31), false);
    row("past until yesterday's end", leap, Op::Past, at(2024, 2, 28, 23, 59), true);
    // Past ends where today's midnight begins, and Future begins at tomorrow's midnight. No time
    // of today belongs to either, however early or late.
    row("past not today", leap, Op::Past, at(2024, 2, 29, 0, 0), false);
    row("future from tomorrow", leap, Op::Future, at(2024, 3, 1, 0, 0), true);
    row("future not later today", leap, Op::Future, at(2024, 2, 29, 23, 59), false);
    // A text that spells today's date is still a text. Relative operators do not read dates out of
    // other kinds of value, although ordinary comparisons do read typed operands.
    row("relative date on a text", leap, Op::Today, str("29.02.2024"), false);
    row("relative date on a number", leap, Op::Past, QVariant(1), false);
}

void TestFilterCriteria::relativeDates()
{
    QFETCH(QDate, today);
    QFETCH(Op, op);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    // an injected today, and the same through the evaluator's option
    setFilterToday(today);
    QCOMPARE(FilterEvaluator::test(value, {QStringLiteral("F"), op}), expected);
    // The shared day is now wrong on purpose. The second check can pass only if the evaluator's
    // own option takes precedence over it.
    setFilterToday(QDate(1999, 1, 1));
    FilterEvaluator::Options options;
    options.today = today;
    QCOMPARE(FilterEvaluator::test(value, {QStringLiteral("F"), op}, options), expected);
}

// ---------------------------------------------------------------- groups

void TestFilterCriteria::joins_data()
{
    QTest::addColumn<FilterCriteria>("criteria");
    QTest::addColumn<QList<int>>("passing");     // rows that pass, by index
    // The row numbers refer to the list in joins(): the name condition holds for 0 and 1, the
    // amount for 1 and 2, the city for 0 and 2. Expected lists are ascending, as the rows are
    // tried in that order.
    const FilterNode nameI = cond("NAME", Op::BeginsWith, str("и"));
    const FilterNode big = cond("AMOUNT", Op::Greater, str("100"));
    const FilterNode tula = cond("CITY", Op::Equal, str("Тула"));
    const auto group = [](FilterJoin j, std::vector<FilterNode> items) { return FilterNode::ofGroup(j, std::move(items)); };
    QTest::newRow("empty passes all") << FilterCriteria() << QList<int>{0, 1, 2, 3};
    QTest::newRow("and") << criteriaOf(group(FilterJoin::And, {nameI, big})) << QList<int>{1};
    QTest::newRow("or") << criteriaOf(group(FilterJoin::Or, {nameI, big})) << QList<int>{0, 1, 2};
    // Row 3 has no amount and its name does not begin with и. Both conditions are plainly false
    // for it, so the negated group accepts it; in the next case it is the only row left.
    QTest::newRow("not and") << criteriaOf(group(FilterJoin::NotAnd, {nameI, big})) << QList<int>{0, 2, 3};
    QTest::newRow("not or") << criteriaOf(group(FilterJoin::NotOr, {nameI, big})) << QList<int>{3};
    QTest::newRow("two levels") << criteriaOf(group(FilterJoin::And, {tula, group(FilterJoin::Or, {nameI, big})}))
                                << QList<int>{0, 2};
    // The inner group accepts row 3 alone, and the outer join adds rows 0 and 2 by their city.
    QTest::newRow("negated inner group")
        << criteriaOf(group(FilterJoin::Or, {tula, group(FilterJoin::NotOr, {nameI, big})})) << QList<int>{0, 2, 3};
    QTest::newRow("empty inner group ignored")
        << criteriaOf(group(FilterJoin::And, {big, group(FilterJoin::NotOr, {})})) << QList<int>{1, 2};
    QTest::newRow("missing field is blank")
        << criteriaOf(group(FilterJoin::And, {cond("NO_SUCH", Op::Blanks), big})) << QList<int>{1, 2};
}

void TestFilterCriteria::joins()
{
    QFETCH(FilterCriteria, criteria);
    QFETCH(QList<int>, passing);
    // The expected lists of joins_data point to these positions, so reordering or inserting a row
    // changes the meaning of its cases. Row 2 has its city in lower case and an amount just above
    // the limit of 100; row 3 brings the NULLs.
    const QList<Row> rows{
        Row({str("Иванов"), dec("10"), str("Тула")}),
        Row({str("ивашкин"), dec("500"), str("Москва")}),
        Row({str("Петров"), dec("100.01"), str("тула")}),
        Row({str("Сидоров"), QVariant(), QVariant()}),
    };
    // One evaluator serves all the rows. It gets the mapping from names to slots once, and each
    // row then answers by slot.
    const FilterEvaluator e(criteria, slotOf);
    QList<int> got;
    for (int i = 0; i < rows.size(); ++i)
        if (e.accepts(rows[i]))
            got << i;
    QCOMPARE(got, passing);
}

void TestFilterCriteria::lookupTextsUnderTextOperators()
{
    // CITY holds keys; text operators read the lookup's texts, comparisons the keys
    FilterField city{QStringLiteral("CITY"), QStringLiteral("Город"), FieldKind::Number,
                     {{1, QStringLiteral("Москва")}, {2, QStringLiteral("Тула")}, {3, QStringLiteral("Тверь")}}};
    // Returns positions in the list of keys, not the keys: position 1 is key 2. That key is a
    // decimal while the lookup holds an integer, so the two must be matched as numbers. Key 4 has
    // no entry in the lookup.
    const auto passes = [&](const FilterNode& n) {
        const FilterEvaluator e(criteriaOf(n), slotOf, {city});
        QList<int> out;
        const QList<QVariant> keys{QVariant(1), dec("2"), QVariant(3), QVariant(4)};
        for (int i = 0; i < keys.size(); ++i)
            if (e.accepts(Row({QVariant(), QVariant(), keys[i]})))
                out << i;
        return out;
    };
    QCOMPARE(passes(cond("CITY", Op::BeginsWith, str("т"))), (QList<int>{1, 2}));
    // Only Москва and Тверь contain the letter в, which gives positions 0 and 2.
    QCOMPARE(passes(cond("CITY", Op::Like, str("%в%"))), (QList<int>{0, 2}));
    // A comparison takes the operand as a key, so 2 finds Тула without its text being mentioned.
    QCOMPARE(passes(cond("CITY", Op::Equal, 2)), (QList<int>{1}));
    QCOMPARE(passes(cond("CITY", Op::NotContains, str("т"))), (QList<int>{0, 3}));   // 4 has no text: "4"
    // The key 2.00 must find the entry stored as 2; a search by the key's text would miss it.
    QCOMPARE(displayValue(dec("2.00"), &city), QStringLiteral("Тула"));
}

// ---------------------------------------------------------------- typed values

void TestFilterCriteria::typedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("expected");     // invalid: does not fit
    // The kind travels as an int, so FieldKind needs no metatype declaration of its own; the test
    // casts it back.
    const auto row = [](const char* name, const char* text, FieldKind kind, const QVariant& v) {
        QTest::newRow(name) << QString::fromUtf8(text) << int(kind) << v;
    };
    row("number with comma", "12,5", FieldKind::Number, dec("12.5"));
    row("number with groups", "1 234 567,89", FieldKind::Number, dec("1234567.89"));
    // Formatted numbers often carry no-break spaces between their groups, so a pasted amount must
    // read like one typed with ordinary spaces.
    row("number with no-break spaces", "1\u00a0234", FieldKind::Number, dec("1234"));
    row("negative number", "-0,01", FieldKind::Number, dec("-0.01"));
    row("letters in a number", "12a", FieldKind::Number, QVariant());
    row("two commas", "1,2,3", FieldKind::Number, QVariant());
    // A field left blank must not turn into zero.
    row("nothing is no number", "  ", FieldKind::Number, QVariant());
    row("date", "29.02.2024", FieldKind::Date, day(2024, 2, 29));
    row("short date", "1.3.2024", FieldKind::Date, day(2024, 3, 1));
    row("iso date", "2024-03-01", FieldKind::Date, day(2024, 3, 1));
    row("31 February", "31.02.2024", FieldKind::Date, QVariant());
    row("29 February of a common year", "29.02.2023", FieldKind::Date, QVariant());
    row("words are no date", "вчера", FieldKind::Date, QVariant());
    row("date-time with minutes", "02.01.2025 10:30", FieldKind::DateTime, at(2025, 1, 2, 10, 30));
    row("date-time with seconds", "02.01.2025 10:30:15", FieldKind::DateTime, at(2025, 1, 2, 10, 30, 15));
    // A missing time becomes midnight, the same reading that the evaluator's date-time rows expect
    // of a date operand.
    row("date-time as a date", "02.01.2025", FieldKind::DateTime, at(2025, 1, 2, 0, 0));
    row("date-time at 25 o'clock", "02.01.2025 25:00", FieldKind::DateTime, QVariant());
    row("time", "9:05", FieldKind::Time, QVariant(QTime(9, 5)));
    row("boolean", "True", FieldKind::Boolean, QVariant(true));
    row("boolean zero", "0", FieldKind::Boolean, QVariant(false));
    row("boolean word", "может быть", FieldKind::Boolean, QVariant());
    // A text field takes its input unchanged: quotes and wildcard signs are neither escaped nor
    // removed.
    row("text with quotes", "O'Brien \"и\" %_", FieldKind::Text, str("O'Brien \"и\" %_"));
}

void TestFilterCriteria::typedValues()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QVariant, expected);
    const std::optional<QVariant> v = parseValue(text, FieldKind(kind));
    // Compares the fact of success first. An input that should be refused has an invalid expected
    // value, and for such rows there is nothing more to check.
    QCOMPARE(v.has_value(), expected.isValid());
    if (v) {
        QCOMPARE(*v, expected);
        // what an editor shows reads back to the same value
        QCOMPARE(parseValue(valueText(*v), FieldKind(kind)), v);
    }
}

// ---------------------------------------------------------------- words

void TestFilterCriteria::filterInWords()
{
    // The city lookup knows key 2 only, and OTHER, used in the tree below, is absent from the
    // list. Both gaps are deliberate, as the sentence must still name what has no text or caption.
    const QList<FilterField> fields{
        {QStringLiteral("NAME"), QStringLiteral("Наименование"), FieldKind::Text, {}},
        {QStringLiteral("AMOUNT"), QStringLiteral("Сумма"), FieldKind::Number, {}},
        {QStringLiteral("CITY"), QStringLiteral("Город"), FieldKind::Number, {{2, QStringLiteral("Тула")}}},
        {QStringLiteral("DAT"), QStringLiteral("Дата"), FieldKind::Date, {}},
    };
    const FilterCriteria c = criteriaOf(FilterNode::ofGroup(FilterJoin::And, {
        cond("NAME", Op::BeginsWith, str("O'Бр")),
        FilterNode::ofGroup(FilterJoin::Or, {cond("AMOUNT", Op::Between, dec("1.50"), dec("7")),
                                              cond("CITY", Op::In, {}, {}, {2, 5})}),
        FilterNode::ofGroup(FilterJoin::NotAnd, {cond("DAT", Op::LastWeek), cond("CITY", Op::Blanks)}),
        cond("OTHER", Op::Equal, day(2024, 2, 29)),
    }));
    // Nested groups get parentheses and the root does not. Key 2 appears as Тула, while 5 stands
    // for itself; OTHER falls back to its field name. The amount keeps its scale as '1.50', and
    // the quote inside O'Бр is not doubled.
    QCOMPARE(displayText(c, fields),
             QStringLiteral("Наименование begins with 'O'Бр' and (Сумма between '1.50' and '7' or Город in ('Тула', '5'))"
                            " and not (Дата is last week and Город is blank) and OTHER equals '29.02.2024'"));
    QCOMPARE(displayText(FilterCriteria(), fields), QString());
    // an OR root reads without parentheses, a negated one with "not"
    QCOMPARE(displayText(criteriaOf(FilterNode::ofGroup(FilterJoin::NotOr, {cond("NAME", Op::Blanks),
                                                                             cond("AMOUNT", Op::Less, 0)})), fields),
             QStringLiteral("not (Наименование is blank or Сумма is less than '0')"));
}

void TestFilterCriteria::columnItems()
{
    // the column's own filter: replaced in its place, narrowing an OR tree from outside
    FilterCriteria c = criteriaOf(FilterNode::ofGroup(FilterJoin::And, {
        cond("NAME", Op::BeginsWith, str("И")), cond("AMOUNT", Op::Greater, 5),
        FilterNode::ofGroup(FilterJoin::Or, {cond("NAME", Op::Blanks), cond("CITY", Op::Equal, 1)})}));
    // The lookup ignores the case of the name. It returns the condition that stands directly under
    // the AND root, not the one on NAME inside the OR group.
    QCOMPARE(c.fieldItem(QStringLiteral("name")), cond("NAME", Op::BeginsWith, str("И")));
    c.setFieldItem(QStringLiteral("NAME"), cond("NAME", Op::BeginsWith, str("Ив")));
    QCOMPARE(c.root().items.size(), size_t(3));
    // The new condition takes the old one's place, so the order of the others, and with it the
    // wording of the filter, does not change.
    QCOMPARE(c.root().items[0], cond("NAME", Op::BeginsWith, str("Ив")));
    QVERIFY(c.root().items[2].isGroup);                     // the mixed group stays
    // An empty optional removes the column's own condition, leaving the amount and the mixed
    // group.
    c.setFieldItem(QStringLiteral("NAME"), std::nullopt);
    QCOMPARE(c.root().items.size(), size_t(2));
    // The OR group still tests NAME, yet the column has no filter of its own: a condition joined
    // with others by OR cannot be shown as belonging to one column.
    QVERIFY(!c.fieldItem(QStringLiteral("NAME")));
    // Unlike setFieldItem, this goes down into the groups as well, and returns true when it has
    // removed something. Two conditions are left, one on AMOUNT and one on CITY.
    QVERIFY(c.removeConditionsOf(QStringLiteral("name")));   // everywhere: the group keeps CITY alone
    QCOMPARE(c.conditionCount(), 2);
    QCOMPARE(c.fieldNames(), (QStringList{"AMOUNT", "CITY"}));

    FilterCriteria orTree = criteriaOf(FilterNode::ofGroup(FilterJoin::Or, {cond("AMOUNT", Op::Less, 0), cond("CITY", Op::Blanks)}));
    // Adding the condition to the OR group itself would let more rows through. The old tree must
    // instead become the first item of a new AND root, with the column's condition beside it.
    orTree.setFieldItem(QStringLiteral("NAME"), cond("NAME", Op::Contains, str("ов")));
    QCOMPARE(orTree.root().join, FilterJoin::And);
    QCOMPARE(orTree.root().items.size(), size_t(2));
    QCOMPARE(orTree.root().items[0].join, FilterJoin::Or);
    // nothing to set under an OR root changes nothing
    FilterCriteria orAgain = criteriaOf(FilterNode::ofGroup(FilterJoin::Or, {cond("AMOUNT", Op::Less, 0), cond("CITY", Op::Blanks)}));
    // Clearing a column that has no filter must not leave an extra AND level around the tree,
    // hence the comparison with a full copy.
    const FilterCriteria before = orAgain;
    orAgain.setFieldItem(QStringLiteral("NAME"), std::nullopt);
    QCOMPARE(orAgain, before);
}

// ---------------------------------------------------------------- files

void TestFilterCriteria::fileRoundTrip()
{
    // The tree gathers what a file must carry: texts with both kinds of quotes and wildcards,
    // exact numbers, a list of mixed kinds, dates, times, a boolean, an operator without operands,
    // an empty value and groups three deep. The range has its larger bound first and must come
    // back in that order.
    const FilterCriteria c = criteriaOf(FilterNode::ofGroup(FilterJoin::NotOr, {
        cond("NAME", Op::Like, str("O'Бр\"и%_ен")),
        cond("AMOUNT", Op::Between, dec("12345678901234567.89"), dec("-0.010")),
        cond("CITY", Op::NotIn, {}, {}, {dec("1"), dec("2.50"), str("Тула")}),
        FilterNode::ofGroup(FilterJoin::And, {
            cond("DAT", Op::Equal, day(2024, 2, 29)),
            cond("DAT", Op::Less, at(2024, 12, 31, 23, 59, 59)),
            cond("T", Op::GreaterOrEqual, QVariant(QTime(9, 5, 1))),
            cond("FLAG", Op::Equal, true),
            cond("DAT", Op::NextTwoWeeks),
            cond("NAME", Op::Equal, QVariant()),
            FilterNode::ofGroup(FilterJoin::NotAnd, {cond("AMOUNT", Op::NonBlanks)})})}));
    QTemporaryDir dir;
    // The Cyrillic name checks that the path survives as well as the contents.
    const QString path = dir.filePath(QStringLiteral("фильтр.flt"));
    saveFilterFile(path, c);
    const FilterCriteria back = loadFilterFile(path);
    QCOMPARE(back, c);
    // Besides the criteria, their written form is compared, so a difference that equality of the
    // values might overlook would still show.
    QCOMPARE(filterToJson(back), filterToJson(c));
    // kinds survive: the number stays exact, the dates stay dates
    const FilterCondition& between = back.root().items[1].condition;
    // Compared as text so that all 19 digits count; a number that had passed through a double
    // would come back changed.
    QCOMPARE(between.value.value<ado::Decimal>().toString(), QStringLiteral("12345678901234567.89"));
    // The type is checked apart from the value, since a date that returned as a text or a
    // date-time would behave differently in an editor.
    QCOMPARE(back.root().items[3].items[0].condition.value.metaType().id(), int(QMetaType::QDate));
    QCOMPARE(back.root().items[3].items[1].condition.value.metaType().id(), int(QMetaType::QDateTime));
}

void TestFilterCriteria::damagedAndForeignFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // A valid envelope with a gap for the items. The damaged rows change one thing in it, so the
    // refusal comes from that and not from some other part of the file.
    const QByteArray good = R"({"format":"TavrinDesk filter","version":1,"root":{"join":"and","items":[%1]}})";
    // Works on a copy, because replace changes the array it is called on and the template is
    // needed again for the next row.
    const auto with = [&](const char* items) { return QByteArray(good).replace("%1", items); };
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not json") << QByteArray("NAME LIKE 'x%'; DROP TABLE COMPANY");
    // The first 60 bytes end inside the value of the root's join, so the objects are never closed
    // and the items never begin.
    QTest::newRow("truncated") << with(R"({"field":"NAME","operator":"equals","value":{"type":"text","text":"x"}})").left(60);
    QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?><filter/>");
    QTest::newRow("other json") << QByteArray(R"({"name":"x","items":[1,2]})");
    QTest::newRow("json array") << QByteArray("[1,2,3]");
    // With the gap emptied this would be a valid filter without conditions; the version alone
    // makes it unacceptable.
    QTest::newRow("newer version") << QByteArray(good).replace("\"version\":1", "\"version\":2").replace("%1", "");
    QTest::newRow("unknown operator") << with(R"({"field":"NAME","operator":"execute","value":{"type":"text","text":"x"}})");
    QTest::newRow("unknown join") << with(R"({"join":"xor","items":[]})");
    // Blank needs no value, so the missing field is the only thing wrong here.
    QTest::newRow("condition without field") << with(R"({"operator":"blank"})");
    QTest::newRow("value missing") << with(R"({"field":"NAME","operator":"equals"})");
    // A double parser would accept 1e3. The file's numbers are plain decimals, and the exponent
    // must be refused.
    QTest::newRow("letters as a number") << with(R"({"field":"A","operator":"equals","value":{"type":"number","text":"1e3"}})");
    QTest::newRow("31 February") << with(R"({"field":"D","operator":"equals","value":{"type":"date","text":"2024-02-31"}})");
    QTest::newRow("unknown value type") << with(R"({"field":"D","operator":"equals","value":{"type":"script","text":"x"}})");
    QTest::newRow("between with one value") << with(R"({"field":"A","operator":"between","value":{"type":"number","text":"1"}})");
    QTest::newRow("in without values") << with(R"({"field":"A","operator":"in","values":[]})");
    // Forty groups are wrapped around one valid condition, and each level is correct in itself.
    // Only the depth can be the reason for refusal, which keeps a small file from driving the
    // reader into deep recursion.
    QByteArray deep = R"({"field":"A","operator":"blank"})";
    for (int i = 0; i < 40; ++i)
        deep = R"({"join":"and","items":[)" + deep + "]}";
    QTest::newRow("nested too deep") << with(deep.constData());
}

void TestFilterCriteria::damagedAndForeignFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("bad.flt"), content);
    QVERIFY(!path.isEmpty());
    try {
        loadFilterFile(path);
        // QFAIL records the failure and returns; it throws nothing, so the handler below cannot
        // mistake it for the expected error.
        QFAIL("a damaged file was read");
    } catch (const Error& e) {
        // All the rows expect the same message, whether the JSON, the envelope or a single value
        // is at fault.
        QCOMPARE(e.message(), text(area::FilterBuilder, "Can't build filter from source"));
    }
}

void TestFilterCriteria::unreadableAndUnwritableFiles()
{
    QTemporaryDir dir;
    try {
        loadFilterFile(dir.filePath(QStringLiteral("нет такого.flt")));
        QFAIL("a missing file was read");
    } catch (const Error& e) {
        // Only the beginning is compared, as the rest holds the path of a temporary folder that
        // differs from run to run. The wording must speak of opening the file, not of its
        // contents.
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось открыть файл «")), qPrintable(e.message()));
    }
    // a file too large to be a filter is refused before it is read
    QVERIFY(!writeFile(dir, QStringLiteral("big.flt"), QByteArray(2 * 1024 * 1024, ' ')).isEmpty());
    // Two megabytes of spaces hold no filter in any case, so this row shows only that an error is
    // raised; any message will do.
    QVERIFY_THROWS_EXCEPTION(Error, loadFilterFile(dir.filePath(QStringLiteral("big.flt"))));
    // a place that cannot be written (a file where a folder should be) leaves nothing behind
    const QString notAFolder = writeFile(dir, QStringLiteral("not a folder"), "x");
    QVERIFY(!notAFolder.isEmpty());
    try {
        // A file in the place of a folder stops the write for any user, whereas a folder without
        // write permission would not stop an administrator.
        saveFilterFile(notAFolder + QStringLiteral("/f.flt"), criteriaOf(cond("NAME", Op::Blanks)));
        QFAIL("a file was written where it cannot be");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось создать файл «")), qPrintable(e.message()));
    }
    // Hidden files are listed too, so a half-written temporary file would show up. The names come
    // sorted; big.flt and the false folder are the two this test wrote itself.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"big.flt", "not a folder"}));
}

void TestFilterCriteria::filesFittedToTheView()
{
    // CITY and OTHER, which the filter below uses, are left out of these fields.
    const QList<FilterField> fields{
        {QStringLiteral("NAME"), QStringLiteral("Наименование"), FieldKind::Text, {}},
        {QStringLiteral("AMOUNT"), QStringLiteral("Сумма"), FieldKind::Number, {}},
        {QStringLiteral("DAT"), QStringLiteral("Дата"), FieldKind::Date, {}},
    };
    const FilterCriteria c = criteriaOf(FilterNode::ofGroup(FilterJoin::And, {
        cond("name", Op::BeginsWith, QVariant(12)),            // text operators read text
        cond("AMOUNT", Op::Greater, str("12,5")),              // typed for its field
        cond("CITY", Op::Equal, 1),                            // no such column
        FilterNode::ofGroup(FilterJoin::Or, {cond("CITY", Op::Blanks), cond("OTHER", Op::Blanks)}),
        cond("DAT", Op::Equal, str("вчера")),                  // does not fit a date
        cond("NAME", Op::Today),                               // dates only
        cond("DAT", Op::ThisMonth)}));
    const FittedFilter fitted = fitToFields(c, fields);
    // The names come in the order of their first dropped condition, and CITY appears once although
    // two conditions on it are lost. DAT and NAME are reported even though other conditions on
    // them remain.
    QCOMPARE(fitted.droppedFields, (QStringList{"CITY", "OTHER", "DAT", "NAME"}));
    // The name takes the spelling of the view's field, 12 becomes the text "12", and "12,5" the
    // decimal 12.5. The OR group loses both its conditions and disappears with them instead of
    // staying behind empty.
    const FilterCriteria expected = criteriaOf(FilterNode::ofGroup(FilterJoin::And, {
        cond("NAME", Op::BeginsWith, str("12")), cond("AMOUNT", Op::Greater, dec("12.5")), cond("DAT", Op::ThisMonth)}));
    QCOMPARE(fitted.criteria, expected);
    // Checks the stored type itself, so an amount left as text cannot pass as converted.
    QCOMPARE(fitted.criteria.root().items[1].condition.value.metaType().id(), qMetaTypeId<ado::Decimal>());
}

// Supplies the main function that runs the slots. The moc file must be included after the class
// because a Q_OBJECT class declared in a source file gets its meta-object code compiled in that
// same unit.
QTEST_MAIN(TestFilterCriteria)
#include "tst_filtercriteria.moc"
