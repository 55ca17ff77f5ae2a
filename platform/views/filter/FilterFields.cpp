/*
 * Sorts variants into field kinds, converts values between those kinds, and words values and whole
 * filters for display. kindOfValue() goes by the stored type, parseValue() reads typed text, and
 * convertValue() joins the two to turn a value into a wanted kind, with nullopt when there is no
 * such reading. valueText() goes the other way and is also what text comparisons rest on, so a
 * change of its formats changes more than the display. displayText() descends through nodeText(),
 * conditionText() and displayValue(), which prefers a lookup text to the plain value. Date-times
 * are handled in local time throughout.
 */
#include "FilterFields.h"
#include "../ViewTexts.h"
#include "ado/Decimal.h"
#include <QDateTime>
#include <QRegularExpression>

namespace views {

namespace {

// An empty string is not blank here; only an invalid or null variant is.
bool isBlankValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

QDateTime localOf(const QDateTime& dt)
{
    return dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
}

std::optional<QDate> parseDate(const QString& t)
{
    // The day comes first, so "1.2.2025" is 1 February; leading zeros are optional. The whole text
    // must fit a format, and a day that does not exist, such as "31.2.2025", gives no date.
    for (const char* format : {"d.M.yyyy", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QTime> parseTime(const QString& t)
{
    // Minutes are required, so a lone "9" is not a time.
    for (const char* format : {"H:mm", "H:mm:ss", "H:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& t)
{
    // A date alone means the start of that day; startOfDay() also copes with zones where a clock
    // change skips midnight.
    if (auto d = parseDate(t))
        return d->startOfDay();
    // a date and a time, apart by blanks or by "T"
    QString s = t;
    // Cuts at the first separator and trims the rest, so several blanks do no harm: "2.1.2025
    // 9:05" is cut at 8 and leaves "9:05". A separator at the very start means there is no date.
    const qsizetype cut = s.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    if (cut <= 0)
        return std::nullopt;
    const auto d = parseDate(s.left(cut));
    const auto time = parseTime(s.mid(cut + 1).trimmed());
    if (!d || !time)
        return std::nullopt;
    return QDateTime(*d, *time);
}

std::optional<QVariant> parseNumber(QString t)
{
    // Drops plain, no-break and narrow no-break spaces used to group digits, and reads a comma as
    // the decimal point: "1 234,5" becomes "1234.5". A comma therefore never separates thousands.
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00a0));
    t.remove(QChar(0x202f));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto d = ado::Decimal::fromString(t);
    if (!d)
        return std::nullopt;
    return d->toVariant();
}

bool sameKey(const QVariant& a, const QVariant& b)
{
    // A blank matches no key, not even a blank one.
    if (isBlankValue(a) || isBlankValue(b))
        return false;
    // Numbers match by value, so an integer 1 finds a Decimal 1.00, whose text may differ.
    if (kindOfValue(a) == FieldKind::Number && kindOfValue(b) == FieldKind::Number)
        return ado::Decimal::fromVariant(a) == ado::Decimal::fromVariant(b);
    return valueText(a).compare(valueText(b), Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// `top` says that the surroundings already set the text apart, so a group needs no brackets of its
// own. A root AND of A and (B or C) reads "A and (B or C)"; with the OR group as its only item it
// reads just "B or C".
QString nodeText(const FilterNode& node, const QList<FilterField>& fields, bool top)
{
    if (!node.isGroup) {
        const FilterField* f = findField(fields, node.condition.fieldName);
        const QString caption = f && !f->caption.isEmpty() ? f->caption : node.condition.fieldName;
        return caption + QLatin1Char(' ') + conditionText(node.condition, f);
    }
    const bool negated = node.join == FilterJoin::NotAnd || node.join == FilterJoin::NotOr;
    // Counted before any item is worded, because each item has to know whether it stands alone.
    // Groups without conditions do not count, as they produce no text.
    int count = 0;
    for (const FilterNode& item : node.items)
        count += item.conditionCount() > 0 ? 1 : 0;
    // a lone item stands as its group would
    const bool itemTop = (top || negated) && count == 1;
    QStringList parts;
    for (const FilterNode& item : node.items) {
        if (item.conditionCount() == 0)
            continue;
        parts << nodeText(item, fields, itemTop);
    }
    // Comes before the negation, or an empty NOT group would be shown as "not ()".
    if (parts.isEmpty())
        return {};
    const bool orJoin = node.join == FilterJoin::Or || node.join == FilterJoin::NotOr;
    const QString word = text(area::Filter, orJoin ? "or" : "and");
    const QString joined = parts.join(QLatin1Char(' ') + word + QLatin1Char(' '));
    // The negation brings its own brackets, which is why a lone item inside it is worded as if at
    // the top: "not (B or C)" without a second pair.
    if (negated)
        return text(area::Filter, "not") + QStringLiteral(" (") + joined + QLatin1Char(')');
    if (!top && parts.size() > 1)
        return QLatin1Char('(') + joined + QLatin1Char(')');
    return joined;
}

} // namespace

// The pointer leads into `fields` and lasts only while that list lives unchanged. The first match
// wins.
const FilterField* findField(const QList<FilterField>& fields, const QString& fieldName)
{
    for (const FilterField& f : fields)
        if (f.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QList<FilterOperator> builderOperators(const FilterField& field)
{
    using Op = FilterOperator;
    if (field.kind == FieldKind::Boolean)
        return {Op::Equal, Op::NotEqual, Op::Blanks, Op::NonBlanks};
    QList<Op> ops{Op::Equal, Op::NotEqual, Op::Less, Op::LessOrEqual, Op::Greater, Op::GreaterOrEqual,
                  Op::Between, Op::NotBetween, Op::In, Op::NotIn, Op::Like, Op::NotLike,
                  Op::BeginsWith, Op::NotBeginsWith, Op::Contains, Op::NotContains, Op::EndsWith, Op::NotEndsWith,
                  Op::Blanks, Op::NonBlanks};
    if (field.kind == FieldKind::Date || field.kind == FieldKind::DateTime)
        for (int i = int(Op::Yesterday); i <= int(Op::Future); ++i)
            ops << Op(i);
    return ops;
}

// Offers only operators with at most one operand; ranges, lists and relative dates are left to
// builderOperators().
QList<FilterOperator> customFilterOperators(const FilterField& field)
{
    using Op = FilterOperator;
    if (field.kind == FieldKind::Boolean)
        return {Op::Equal, Op::NotEqual, Op::Blanks, Op::NonBlanks};
    return {Op::Equal, Op::NotEqual, Op::Less, Op::LessOrEqual, Op::Greater, Op::GreaterOrEqual,
            Op::Like, Op::NotLike, Op::BeginsWith, Op::NotBeginsWith, Op::Contains, Op::NotContains,
            Op::EndsWith, Op::NotEndsWith, Op::Blanks, Op::NonBlanks};
}

std::optional<FieldKind> kindOfValue(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    const int id = value.metaType().id();
    // The id of a registered type is not a compile-time constant here, so it cannot be a case
    // label below.
    if (id == qMetaTypeId<ado::Decimal>())
        return FieldKind::Number;
    switch (id) {
    case QMetaType::QString: return FieldKind::Text;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return FieldKind::Number;
    case QMetaType::QDate: return FieldKind::Date;
    case QMetaType::QDateTime: return FieldKind::DateTime;
    case QMetaType::QTime: return FieldKind::Time;
    case QMetaType::Bool: return FieldKind::Boolean;
    default: return std::nullopt;
    }
}

std::optional<QVariant> parseValue(const QString& text, FieldKind kind)
{
    const QString t = text.trimmed();
    // A text of nothing but blanks is no value in any kind, Text included.
    if (t.isEmpty())
        return std::nullopt;
    switch (kind) {
    case FieldKind::Text:
        // Gives back the text as typed, with the blanks around it; only the other kinds read the
        // trimmed one.
        return QVariant(text);
    case FieldKind::Number:
        return parseNumber(t);
    case FieldKind::Date:
        if (auto d = parseDate(t))
            return QVariant(*d);
        return std::nullopt;
    case FieldKind::DateTime:
        if (auto dt = parseDateTime(t))
            return QVariant(*dt);
        return std::nullopt;
    case FieldKind::Time:
        if (auto time = parseTime(t))
            return QVariant(*time);
        return std::nullopt;
    case FieldKind::Boolean:
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return QVariant(true);
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QVariant> convertValue(const QVariant& value, FieldKind kind)
{
    if (isBlankValue(value))
        return std::nullopt;
    const std::optional<FieldKind> from = kindOfValue(value);
    // Even a value already of the right kind may need work: numbers become Decimal and date-times
    // local, the forms that makeOperand() reads and compare() expects.
    if (from == kind) {
        if (kind == FieldKind::Number && value.metaType().id() != qMetaTypeId<ado::Decimal>()) {
            if (!ado::Decimal::canConvert(value))
                return std::nullopt;
            return ado::Decimal::fromVariant(value).toVariant();
        }
        if (kind == FieldKind::DateTime)
            return QVariant(localOf(value.toDateTime()));
        return value;
    }
    // Stands ahead of the pairs below because any value that is not blank may be asked for its
    // text, even one of a type without a kind.
    if (kind == FieldKind::Text)
        return QVariant(valueText(value));
    if (from == FieldKind::Text)
        return parseValue(value.toString(), kind);
    // The conversions between typed values. A date-time gives up its day or its time, a date
    // becomes the start of its day, a number is true unless zero, and a boolean counts as 1 or 0.
    // Other pairs, such as a time to a date, give nullopt.
    switch (kind) {
    case FieldKind::Date:
        if (from == FieldKind::DateTime)
            return QVariant(localOf(value.toDateTime()).date());
        break;
    case FieldKind::DateTime:
        if (from == FieldKind::Date)
            return QVariant(value.toDate().startOfDay());
        break;
    case FieldKind::Time:
        if (from == FieldKind::DateTime)
            return QVariant(localOf(value.toDateTime()).time());
        break;
    case FieldKind::Boolean:
        if (from == FieldKind::Number)
            return QVariant(!ado::Decimal::fromVariant(value).isZero());
        break;
    case FieldKind::Number:
        if (from == FieldKind::Boolean)
            return ado::Decimal(value.toBool() ? 1 : 0).toVariant();
        break;
    default:
        break;
    }
    return std::nullopt;
}

QString valueText(const QVariant& value)
{
    if (isBlankValue(value))
        return {};
    const int id = value.metaType().id();
    if (id == qMetaTypeId<ado::Decimal>())
        return value.value<ado::Decimal>().toString();
    switch (id) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = localOf(value.toDateTime());
        // Midnight is left out, so 2 January 2025 00:00 reads "02.01.2025" and 09:05 that day
        // reads "02.01.2025 09:05". The text operators see these same shortened forms.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        // Milliseconds bring the seconds into view but are not shown themselves: 9:05:00.500 reads
        // "09:05:00".
        if (dt.time().second() == 0 && dt.time().msec() == 0)
            return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.toString(t.second() == 0 && t.msec() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::Bool:
        // parseValue() reads both words back, as it ignores case there.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float:
        // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// nullopt means that the key is not listed, which differs from a listed key with an empty text.
// Among equal keys the first item wins.
std::optional<QString> lookupText(const QList<LookupItem>& lookup, const QVariant& key)
{
    for (const LookupItem& item : lookup)
        if (sameKey(item.key, key))
            return item.text;
    return std::nullopt;
}

// `field` may be null; the value then shows its own text, as does a key missing from the lookup
// list.
QString displayValue(const QVariant& value, const FilterField* field)
{
    if (field)
        if (const auto t = lookupText(field->lookup, value))
            return *t;
    return valueText(value);
}

// Leaves the caption to nodeText(). Two operands read like "between '1' and '5'", a list like "in
// ('1', '2')", and an operator without operands stands alone.
QString conditionText(const FilterCondition& c, const FilterField* field)
{
    const QString op = operatorText(c.op);
    switch (operandCount(c.op)) {
    case OperandCount::None:
        return op;
    case OperandCount::One:
        return op + QLatin1Char(' ') + quoted(displayValue(c.value, field));
    case OperandCount::Two:
        return op + QLatin1Char(' ') + quoted(displayValue(c.value, field)) + QLatin1Char(' ')
               + text(area::Filter, "and") + QLatin1Char(' ') + quoted(displayValue(c.value2, field));
    case OperandCount::List: {
        QStringList items;
        for (const QVariant& v : c.values)
            items << quoted(displayValue(v, field));
        return op + QStringLiteral(" (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    }
    return op;
}

QString displayText(const FilterCriteria& criteria, const QList<FilterField>& fields)
{
    // The root counts as top, so the whole text gets no outer brackets; a filter without
    // conditions gives an empty text.
    return nodeText(criteria.root(), fields, true);
}

} // namespace views
