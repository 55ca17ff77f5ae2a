/*
 * Turns QVariant values into printed text and does the arithmetic, comparison and truth tests of
 * expressions on them. Format::parse breaks a format text into a conversion, a precision and the
 * literal text around it; value::format later picks a printing path from those parts. Numbers pass
 * through number() or requireNumber() into ado::Decimal, and are printed by splitting the
 * decimal's own text into sign, whole part and fraction. Dates, times and texts that stand for
 * dates are brought to QDateTime by asDateTime() before they are compared or printed with a
 * pattern. Nulls leave the arithmetic as null and print as an empty text, while unusable values
 * throw ValueError.
 */
#include "Value.h"
#include "ado/AdoError.h"
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// number() strips this character again, so a grouped number that was printed can be read back.
const QChar kGroupSeparator(0x00A0);   // no-break space between thousands

// Cuts the value to 40 characters so that a long text does not swamp the error message it is put
// in.
QString quoted(const QString& s)
{
    return QStringLiteral("«") + (s.size() > 40 ? s.left(40) + QStringLiteral("…") : s) + QStringLiteral("»");
}

// Naming the locale keeps month and day names Russian whatever the system's settings are; it is
// built once, on first use.
const QLocale& russian()
{
    static const QLocale l(QLocale::Russian, QLocale::Russia);
    return l;
}

// "-1234.5600" -> sign, integer digits, fraction digits
struct Parts {
    bool negative = false;
    QString whole;
    QString fraction;
};

// Works on the decimal's text, so the digits are exact and none pass through floating point. The
// fraction stays empty when there is no point, which joined() uses to leave out the comma.
Parts split(const ado::Decimal& d)
{
    Parts p;
    QString s = d.toString();
    if (s.startsWith(QLatin1Char('-'))) {
        p.negative = true;
        s.remove(0, 1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    p.whole = dot < 0 ? s : s.left(dot);
    p.fraction = dot < 0 ? QString() : s.mid(dot + 1);
    return p;
}

// Takes digits without a sign, since a "-" would be counted as a digit. A separator goes in
// wherever the digits still to come are a multiple of three: for 1234567 that is before the 2 (6
// left) and before the 5 (3 left).
QString grouped(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kGroupSeparator;
        out += digits.at(i);
    }
    return out;
}

QString joined(const Parts& p, bool group)
{
    QString s = group ? grouped(p.whole) : p.whole;
    if (!p.fraction.isEmpty())
        s += QLatin1Char(',') + p.fraction;
    // The sign is dropped when all digits are zero, so a small negative amount that rounds to
    // -0.00 prints as 0,00.
    const bool zero = std::all_of(p.whole.begin(), p.whole.end(), [](QChar c) { return c == QLatin1Char('0'); })
        && std::all_of(p.fraction.begin(), p.fraction.end(), [](QChar c) { return c == QLatin1Char('0'); });
    if (p.negative && !zero)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString fixed(const ado::Decimal& d, int decimals, bool group)
{
    return joined(split(d.rounded(decimals)), group);
}

// general format: at most `significant` significant digits, no trailing zeros
QString general(const ado::Decimal& d, int significant)
{
    if (d.isZero())
        return QStringLiteral("0");
    const Parts p = split(d);
    int decimals;
    QString whole = p.whole;
    // Leading zeros would be counted as significant digits below; one digit is kept so that the
    // test for "0" works.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // The whole part uses up significant digits first: 123.456 with 5 leaves 2 decimals and gives
    // 123,46.
    if (whole != QLatin1String("0")) {
        decimals = significant - int(whole.size());
    } else {
        int zeros = 0;
        while (zeros < p.fraction.size() && p.fraction.at(zeros) == QLatin1Char('0'))
            ++zeros;
        // Zeros right after the point are not significant, so they are added on top: 0.00123456
        // with 3 needs 5 decimals and gives 0,00123.
        decimals = significant + zeros;
    }
    // A whole part longer than the limit gives a negative count, raised to 0 here. Whole digits
    // are therefore never rounded away: 123456 with 3 significant digits still prints in full.
    decimals = std::clamp(decimals, 0, 30);
    Parts r = split(d.rounded(std::min(decimals, std::max(d.scale(), 0))));
    while (r.fraction.endsWith(QLatin1Char('0')))
        r.fraction.chop(1);
    return joined(r, false);
}

// Brings a date kind or a text to one type so that mixed kinds can be compared. A date becomes the
// start of its day, and a time is put on one fixed day, so two times differ only by their clock
// time.
QDateTime asDateTime(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    default: break;
    }
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Each pattern must match the whole text, so "05.03.2024 14:30" fails the first and is
        // taken by the second.
        for (const QString& f : {QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("dd.MM.yyyy HH:mm"),
                                 QStringLiteral("dd.MM.yyyy")}) {
            const QDateTime dt = QDateTime::fromString(s, f);
            if (dt.isValid())
                return dt;
        }
        // ISO texts may have a space between date and time where Qt expects "T". The replacement
        // runs on a copy because s is still needed for the date-only attempt and the error
        // message.
        QDateTime dt = QDateTime::fromString(QString(s).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDate::fromString(s, Qt::ISODate).startOfDay();
        if (dt.isValid())
            return dt;
        throw ValueError(QStringLiteral("текст %1 не является датой").arg(quoted(s)));
    }
    throw ValueError(QStringLiteral("значение %1 не является датой").arg(quoted(value::text(v))));
}

bool isText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }

} // namespace

// ---------------------------------------------------------------- format

Format Format::parse(const QString& text)
{
    // Tries the forms in order: empty, the word "money", a text with one % conversion, and
    // otherwise a date pattern. For example "%.2n шт." gives precision 2, conversion n and suffix
    // " шт.". Spaces at the outer ends are trimmed and so never reach the prefix or suffix.
    Format f;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return f;
    if (t.compare(QLatin1String("money"), Qt::CaseInsensitive) == 0) {
        f.kind = Kind::Money;
        return f;
    }
    // Finds the first single "%", stepping over "%%" pairs from the left. In "%%%d" the pair at 0
    // is skipped and index 2 is returned, which leaves "%%" as the prefix.
    const qsizetype pct = [&] {
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i) != QLatin1Char('%'))
                continue;
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('%')) {
                ++i;
                continue;
            }
            return i;
        }
        return qsizetype(-1);
    }();
    if (pct < 0) {
        if (t.contains(QLatin1Char('%')))   // only "%%"
            throw ValueError(QStringLiteral("формат %1 не содержит преобразования").arg(quoted(t)));
        // The pattern is not checked here; a value that is no date fails later, in
        // value::format().
        f.kind = Kind::DateTime;
        f.pattern = t;
        return f;
    }
    qsizetype i = pct + 1;
    while (i < t.size() && t.at(i).isDigit())    // width: accepted, not used
        ++i;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        const qsizetype start = i;
        while (i < t.size() && t.at(i).isDigit())
            ++i;
        if (i == start)
            throw ValueError(QStringLiteral("в формате %1 после точки нет числа").arg(quoted(t)));
        f.precision = std::min(30, t.mid(start, i - start).toInt());
    }
    if (i >= t.size())
        throw ValueError(QStringLiteral("формат %1 не закончен").arg(quoted(t)));
    const QChar c = t.at(i).toLower();
    // In the message "%%1" is a literal percent sign followed by the place marker %1, so the
    // author sees the conversion as typed, such as %x.
    if (!QStringLiteral("dfngsm").contains(c))
        throw ValueError(QStringLiteral("неизвестное преобразование %%1 в формате %2").arg(t.at(i)).arg(quoted(t)));
    f.kind = c == QLatin1Char('s') ? Kind::Text : c == QLatin1Char('m') ? Kind::Money : Kind::Number;
    f.conversion = c;
    // Pairs are removed first, so "%d %%" is accepted while a single "%" left over means a second
    // conversion.
    if (QString(t.mid(i + 1)).remove(QLatin1String("%%")).contains(QLatin1Char('%')))
        throw ValueError(QStringLiteral("формат %1 содержит больше одного преобразования").arg(quoted(t)));
    // Unescaping has to wait until now, because pct and i are positions in the text with its "%%"
    // pairs still in place.
    auto unescape = [](QString s) { return s.replace(QLatin1String("%%"), QLatin1String("%")); };
    f.prefix = unescape(t.left(pct));
    f.suffix = unescape(t.mid(i + 1));
    return f;
}

namespace value {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumberKind(const QVariant& v)
{
    if (isNull(v))
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        // The id of a custom type is not a constant usable as a case label, so Decimal is tested
        // apart.
        return v.metaType().id() == qMetaTypeId<ado::Decimal>();
    }
}

// Goes by the stored type only: a text such as "05.03.2024" is not a date kind, so add() joins it
// as text, though compare() reads it as a date when the other side is one.
bool isDateKind(const QVariant& v)
{
    const int id = v.metaType().id();
    return !isNull(v) && (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime);
}

QVariant fromDecimal(const ado::Decimal& d) { return QVariant::fromValue(d); }

std::optional<ado::Decimal> number(const QVariant& v)
{
    if (isNull(v))
        return std::nullopt;
    const int id = v.metaType().id();
    if (id == qMetaTypeId<ado::Decimal>())
        return v.value<ado::Decimal>();
    if (id == QMetaType::Bool)
        return ado::Decimal(v.toBool() ? 1 : 0);
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = v.toDouble();
        // NaN and infinity have no decimal form.
        if (!std::isfinite(d))
            throw ValueError(QStringLiteral("число %1 не конечно").arg(d));
        // Fifteen significant digits hide the binary tail of a double, so 0.1 becomes exactly 0.1
        // and not 0.1000000000000000055.
        return ado::Decimal::fromString(QString::number(d, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E')))
            .value_or(ado::Decimal::fromVariant(v));
    }
    if (isNumberKind(v))
        return ado::Decimal::fromVariant(v);
    if (id == QMetaType::QString) {
        QString s = v.toString();
        // "1 234,50" becomes "1234.50" whether the space is plain or no-break. A text of spaces
        // only ends up empty and counts as no number.
        s.remove(QLatin1Char(' ')).remove(kGroupSeparator);
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        if (s.isEmpty())
            return std::nullopt;
        return ado::Decimal::fromString(s);
    }
    throw ValueError(QStringLiteral("значение %1 не является числом").arg(quoted(text(v))));
}

// Null and blank texts give a default Decimal instead of an error; only a text with visible
// content that is no number throws.
ado::Decimal requireNumber(const QVariant& v)
{
    const std::optional<ado::Decimal> n = number(v);
    if (!n) {
        if (isText(v) && !v.toString().trimmed().isEmpty())
            throw ValueError(QStringLiteral("текст %1 не является числом").arg(quoted(v.toString())));
        return ado::Decimal();
    }
    return *n;
}

bool truth(const QVariant& v)
{
    if (isNull(v))
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // The words are tested before the number, as "true" would make requireNumber() throw. "0" is
    // false, "2,5" is true and "abc" throws.
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.isEmpty())
            return false;
        return !requireNumber(v).isZero();
    }
    // number() gives nullopt only for nulls and texts, both handled above, so the dereference
    // always has a value.
    if (isNumberKind(v))
        return !number(v)->isZero();
    return true;
}

QString text(const QVariant& v)
{
    if (isNull(v))
        return {};
    const int id = v.metaType().id();
    if (id == qMetaTypeId<ado::Decimal>())
        return joined(split(v.value<ado::Decimal>()), false);
    switch (id) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // A floating value has no decimals of its own to keep, so 2.5 prints as 2,5, while a Decimal
    // 2.50 prints as 2,50.
    case QMetaType::Double: case QMetaType::Float: return general(*number(v), 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray: return {};
    default: return v.toString();
    }
}

QString format(const QVariant& v, const Format& f)
{
    // Prefix and suffix are left out too, so a null amount does not print a lone unit or currency.
    if (isNull(v))
        return {};
    switch (f.kind) {
    case Format::Kind::None:
        return text(v);
    case Format::Kind::Text:
        return f.prefix + text(v) + f.suffix;
    case Format::Kind::Money:
        return f.prefix + fixed(requireNumber(v), f.precision < 0 ? 2 : f.precision, true) + f.suffix;
    case Format::Kind::Number: {
        const ado::Decimal n = requireNumber(v);
        QString s;
        switch (f.conversion.unicode()) {
        case 'd': s = fixed(n, 0, false); break;
        case 'f': s = fixed(n, f.precision < 0 ? 2 : f.precision, false); break;
        case 'n': s = fixed(n, f.precision < 0 ? 2 : f.precision, true); break;
        // Here a precision of 0 counts as not given, unlike f, n and money, where %.0f prints no
        // decimals.
        default: s = general(n, f.precision <= 0 ? 15 : f.precision); break;
        }
        return f.prefix + s + f.suffix;
    }
    case Format::Kind::DateTime:
        return russian().toString(asDateTime(v), f.pattern);
    }
    return text(v);
}

// ---------------------------------------------------------------- arithmetic

namespace {

// Splits the shift into whole days and a rest in seconds: 1.5 is 1 day and 43200 seconds. The rest
// is taken from days minus whole, so the two parts add up for negative shifts as well. A QDate
// stays a QDate unless the rest comes to at least one second after rounding.
QVariant shiftDate(const QVariant& date, const ado::Decimal& days)
{
    const long long whole = days.toLongLong();
    const ado::Decimal rest = days - ado::Decimal(whole);
    const long long secs = (rest * ado::Decimal(86400)).rounded(0).toLongLong();
    if (date.metaType().id() == QMetaType::QDate && secs == 0)
        return date.toDate().addDays(whole);
    return asDateTime(date).addDays(whole).addSecs(secs);
}

} // namespace

QVariant add(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return {};
    if (isDateKind(a) && isNumberKind(b))
        return shiftDate(a, *number(b));
    if (isDateKind(b) && isNumberKind(a))
        return shiftDate(b, *number(a));
    // The date shifts above must come first, or a date plus a number would be joined as text. Two
    // texts are joined even when both are numbers: "2" and "3" give "23", whereas multiply() reads
    // them and gives 6.
    if (isText(a) || isText(b) || isDateKind(a) || isDateKind(b))
        return text(a) + text(b);
    return fromDecimal(*number(a) + *number(b));
}

QVariant subtract(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return {};
    if (isDateKind(a) && isDateKind(b)) {
        // The difference is in days as a decimal, so 12 hours give 0.5; it is negative when a is
        // the earlier one.
        const qint64 secs = asDateTime(b).secsTo(asDateTime(a));
        return fromDecimal(ado::Decimal(secs).divided(ado::Decimal(86400), 10));
    }
    // A text on the right is read as a number of days, not as a date.
    if (isDateKind(a))
        return shiftDate(a, -requireNumber(b));
    return fromDecimal(requireNumber(a) - requireNumber(b));
}

QVariant multiply(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return {};
    return fromDecimal(requireNumber(a) * requireNumber(b));
}

QVariant divide(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return {};
    const ado::Decimal x = requireNumber(a);
    const ado::Decimal y = requireNumber(b);
    if (y.isZero())
        throw ValueError(QStringLiteral("деление на ноль"));
    const int scale = std::max(x.scale(), y.scale());
    ado::Decimal q;
    // Asks for 15 decimals beyond the operands' own and falls back to the operands' scale if that
    // throws. An error from the second attempt reaches the caller as ado::Error, not ValueError.
    try {
        q = x.divided(y, std::min(30, scale + 15));
    } catch (const ado::Error&) {
        q = x.divided(y, scale);
    }
    // 10 / 4 is 2.5, not 2.500000000000000; the operands' own decimals stay
    QString digits = q.toString();
    if (digits.contains(QLatin1Char('.'))) {
        // Trailing zeros go only down to the operands' scale: 1.50 / 0.5 keeps two decimals and
        // gives 3.00, while 8 / 4 has scale 0, is cut to "2." and then loses the point.
        const qsizetype keep = digits.indexOf(QLatin1Char('.')) + 1 + scale;
        while (digits.size() > keep && digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    return fromDecimal(ado::Decimal::fromString(digits).value_or(q));
}

QVariant negate(const QVariant& a)
{
    if (isNull(a))
        return {};
    return fromDecimal(-requireNumber(a));
}

// The kinds of both sides choose the rule: a date on either side makes it a date comparison, two
// texts compare as texts, and the rest as numbers. So "10" sorts before "9" as text, but "10"
// against the number 9 is greater.
int compare(const QVariant& a, const QVariant& b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // QString::compare() promises only the sign of its result, so it is reduced to -1, 0 or 1.
    auto sign = [](auto x) { return x < 0 ? -1 : x > 0 ? 1 : 0; };
    if (isDateKind(a) || isDateKind(b)) {
        const QDateTime x = asDateTime(a), y = asDateTime(b);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    if (isText(a) && isText(b))
        return sign(a.toString().compare(b.toString()));
    const ado::Decimal x = requireNumber(a), y = requireNumber(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

// Throws where compare() does, for instance when "abc" is tested against a number; the result is
// not simply false.
bool equal(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    return compare(a, b) == 0;
}

} // namespace value
} // namespace report
