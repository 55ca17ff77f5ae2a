/*
 * Does exact decimal arithmetic on a 128-bit integer and a scale, so that 12.34 is held as 1234
 * with scale 2. Text is read by one parser, and results are built through DecimalAccess, which
 * sets both members without checks, so its callers keep the scale within 0 to 30. Arithmetic that
 * does not fit 128 bits throws Error, while the parser answers overflow with no value. Equal
 * numbers may differ in scale: comparison goes by value, and toString() keeps the scale. The type
 * registers itself with Qt's meta-type system during static initialization.
 */
#include "Decimal.h"
#include "AdoError.h"
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <mutex>

namespace ado {

namespace {

constexpr int kMaxScale = 30;
using i128 = DecimalUnits;

i128 pow10(int n)
{
    // 10^38 is the greatest power of ten a signed 128-bit integer holds, hence the 39 entries. The
    // table is built on first use, so it is also ready for calls made during static
    // initialization.
    static const auto table = [] {
        std::array<i128, 39> t{};
        t[0] = 1;
        for (int i = 1; i < 39; ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    if (n < 0 || n > 38)
        throw Error(QStringLiteral("Decimal overflow"));
    return table[n];
}

i128 mulChecked(i128 a, i128 b)
{
    i128 r;
    if (__builtin_mul_overflow(a, b, &r))
        throw Error(QStringLiteral("Decimal overflow"));
    return r;
}

i128 addChecked(i128 a, i128 b)
{
    i128 r;
    if (__builtin_add_overflow(a, b, &r))
        throw Error(QStringLiteral("Decimal overflow"));
    return r;
}

i128 abs128(i128 v) { return v < 0 ? -v : v; }

// n / d rounded half away from zero
i128 divRound(i128 n, i128 d)
{
    i128 q = n / d;
    const i128 r = abs128(n % d);
    // The same test as 2r >= |d|, written so that doubling cannot overflow. The direction comes
    // from the operands because q may be 0: for -1 / 2, q is 0 and r is 1, 1 >= 2 - 1 holds and
    // the signs differ, so the result is -1.
    if (r >= abs128(d) - r)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

QString digits(i128 v)   // v >= 0
{
    if (v == 0)
        return QStringLiteral("0");
    char buf[48];
    int i = 0;
    while (v > 0) {
        buf[i++] = char('0' + int(v % 10));
        v /= 10;
    }
    QString s;
    s.reserve(i);
    while (i > 0)
        s.append(QLatin1Char(buf[--i]));
    return s;
}

} // namespace

struct DecimalAccess {
    static Decimal make(i128 units, int scale)
    {
        Decimal d;
        d.m_units = units;
        d.m_scale = scale;
        return d;
    }
    static i128 units(const Decimal& d) { return d.m_units; }
};

namespace {
// both values at the larger of their scales
std::pair<i128, i128> aligned(const Decimal& a, const Decimal& b, int& scale)
{
    scale = std::max(a.scale(), b.scale());
    return {mulChecked(DecimalAccess::units(a), pow10(scale - a.scale())),
            mulChecked(DecimalAccess::units(b), pow10(scale - b.scale()))};
}
} // namespace

Decimal::Decimal(long long value) : m_units(value), m_scale(0) {}

namespace {

bool isBlank(char16_t c) { return QChar::isSpace(char32_t(c)); }

// The text of a number, given as its characters (UTF-16 or Latin-1): a sign, digits
// and at most one point; blanks around it are allowed.
template<typename Ch>
std::optional<Decimal> parseNumber(const Ch* text, qsizetype length)
{
    auto at = [text](qsizetype k) { return char16_t(text[k]); };
    qsizetype i = 0;
    qsizetype n = length;
    while (i < n && isBlank(at(i)))
        ++i;
    while (n > i && isBlank(at(n - 1)))
        --n;
    bool negative = false;
    if (i < n && (at(i) == '-' || at(i) == '+')) {
        negative = at(i) == '-';
        ++i;
    }
    i128 units = 0;
    int scale = 0;
    bool point = false;
    bool anyDigit = false;
    bool roundUp = false;       // a digit beyond the greatest scale decides rounding
    bool beyond = false;
    for (; i < n; ++i) {
        const char16_t c = at(i);
        if (c == '.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        anyDigit = true;
        const int digit = c - '0';
        // The 31st digit after the point alone decides the rounding; later ones are read just to
        // check that they are digits.
        if (point && scale == kMaxScale) {
            if (!beyond)
                roundUp = digit >= 5;
            beyond = true;
            continue;
        }
        if (__builtin_mul_overflow(units, i128(10), &units) || __builtin_add_overflow(units, i128(digit), &units))
            return std::nullopt;
        if (point)
            ++scale;
    }
    // Empty text, a lone sign and a lone point are refused here, while "5." and ".5" pass.
    if (!anyDigit)
        return std::nullopt;
    // The magnitude is rounded before the sign is applied, so halves go away from zero for
    // negative numbers too.
    if (roundUp && __builtin_add_overflow(units, i128(1), &units))
        return std::nullopt;
    return DecimalAccess::make(negative ? -units : units, scale);
}

} // namespace

std::optional<Decimal> Decimal::fromString(const QString& text)
{
    return parseNumber(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

std::optional<Decimal> Decimal::fromLatin1(const char* text, qsizetype length)
{
    // The unsigned cast keeps characters above 127 at their Latin-1 code; a signed char would be
    // sign-extended to a different one.
    return parseNumber(reinterpret_cast<const unsigned char*>(text), length);
}

Decimal Decimal::fromUnits(DecimalUnits units, int scale)
{
    return DecimalAccess::make(units, std::clamp(scale, 0, kMaxScale));
}

Decimal Decimal::fromStringOrZero(const QString& text) { return fromString(text).value_or(Decimal()); }

QString Decimal::toString() const
{
    QString s = digits(abs128(m_units));
    if (m_scale > 0) {
        // Leading zeros make room for a digit before the point: units 5 at scale 3 become "0005",
        // then "0.005".
        if (s.size() <= m_scale)
            s.prepend(QString(m_scale - s.size() + 1, QLatin1Char('0')));
        s.insert(s.size() - m_scale, QLatin1Char('.'));
    }
    if (m_units < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Decimal::toString(int decimals) const { return rounded(decimals).toString(); }

double Decimal::toDouble() const
{
    // Both the units and the power of ten are exact doubles here, so one division
    // rounds correctly: the same double as reading the text
    static constexpr i128 exact = i128(1) << 53;
    // 10^22 is the greatest power of ten a double holds exactly, and units within 2^53 convert
    // without loss. Other values are read back from their text.
    if (m_units > -exact && m_units < exact && m_scale <= 22) {
        static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return double(static_cast<long long>(m_units)) / powers[m_scale];
    }
    return toString().toDouble();
}

long long Decimal::toLongLong() const { return static_cast<long long>(m_units / pow10(m_scale)); }

Decimal Decimal::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, kMaxScale);
    // More places append zeros, which throws if the units no longer fit; fewer places round: 2.345
    // to 2 places is 2345 / 10, which gives 235, or 2.35.
    if (decimals >= m_scale)
        return DecimalAccess::make(mulChecked(m_units, pow10(decimals - m_scale)), decimals);
    return DecimalAccess::make(divRound(m_units, pow10(m_scale - decimals)), decimals);
}

Decimal Decimal::operator+(const Decimal& o) const
{
    if (m_scale == o.m_scale)   // the usual case of a column's values: no scaling
        return DecimalAccess::make(addChecked(m_units, o.m_units), m_scale);
    int scale = 0;
    const auto [a, b] = aligned(*this, o, scale);
    return DecimalAccess::make(addChecked(a, b), scale);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator-() const { return DecimalAccess::make(-m_units, m_scale); }

Decimal Decimal::operator*(const Decimal& o) const
{
    // drop trailing zeros first so that large but short numbers still fit
    auto trim = [](i128 u, int s) {
        while (s > 0 && u % 10 == 0) {
            u /= 10;
            --s;
        }
        return std::pair{u, s};
    };
    // The product is tried as it stands and then keeps the sum of the scales: 1.50 * 2.00 is 30000
    // at scale 4, or 3.0000. Zeros are dropped only when that overflows or passes scale 30, so the
    // result's scale depends on the operands and not just on its value.
    i128 r;
    if (!__builtin_mul_overflow(m_units, o.m_units, &r) && m_scale + o.m_scale <= kMaxScale)
        return DecimalAccess::make(r, m_scale + o.m_scale);
    const auto [a, sa] = trim(m_units, m_scale);
    const auto [b, sb] = trim(o.m_units, o.m_scale);
    r = mulChecked(a, b);
    int scale = sa + sb;
    if (scale > kMaxScale) {
        r = divRound(r, pow10(scale - kMaxScale));
        scale = kMaxScale;
    }
    return DecimalAccess::make(r, scale);
}

Decimal Decimal::divided(const Decimal& by, int decimals) const
{
    if (by.m_units == 0)
        throw Error(QStringLiteral("Division by zero"));
    decimals = std::clamp(decimals, 0, kMaxScale);
    // e is the power of ten that makes the integer quotient come out with `decimals` places. For
    // 10 / 0.4 to 2 places, e = 2 + 1 - 0 = 3, so 10 * 1000 / 4 = 2500, or 25.00. When e is
    // negative the divisor is scaled instead, since shortening the dividend would lose digits
    // before the rounding.
    const int e = decimals + by.m_scale - m_scale;
    i128 n = m_units;
    i128 d = by.m_units;
    if (e >= 0)
        n = mulChecked(n, pow10(e));
    else
        d = mulChecked(d, pow10(-e));
    return DecimalAccess::make(divRound(n, d), decimals);
}

bool Decimal::operator==(const Decimal& o) const { return (*this <=> o) == std::strong_ordering::equal; }

std::strong_ordering Decimal::operator<=>(const Decimal& o) const
{
    // whole parts first, then the fractions at a common scale (no overflow possible)
    const i128 wa = m_units / pow10(m_scale);
    const i128 wb = o.m_units / pow10(o.m_scale);
    if (wa != wb)
        return wa <=> wb;
    const int scale = std::max(m_scale, o.m_scale);
    // Remainders keep the sign of the units, so this also orders negative numbers: for -1.5 and
    // -1.25 the whole parts are both -1, then -50 is less than -25. A fraction stays below 10^30
    // in size, even at the greatest scale.
    const i128 fa = (m_units % pow10(m_scale)) * pow10(scale - m_scale);
    const i128 fb = (o.m_units % pow10(o.m_scale)) * pow10(scale - o.m_scale);
    return fa <=> fb;
}

bool Decimal::canConvert(const QVariant& v)
{
    if (!v.isValid())
        return false;
    const int id = v.metaType().id();
    if (id == qMetaTypeId<Decimal>())
        return true;
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    case QMetaType::Double: case QMetaType::Float:
        return std::isfinite(v.toDouble());
    case QMetaType::QString: case QMetaType::QByteArray:
        return fromString(v.toString()).has_value();
    default:
        return false;
    }
}

QString Decimal::toShortString() const
{
    QString t = toString();
    // Zeros are stripped only behind a point, or 300 would become 3; 12.00 loses its zeros, then
    // its point.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

Decimal Decimal::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    if (id == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    switch (id) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::UInt: case QMetaType::UShort:
    case QMetaType::Bool:
        return Decimal(v.toLongLong());
    case QMetaType::ULongLong: case QMetaType::ULong:
        // Taken straight into 128 bits, as values above 2^63 - 1 do not fit a long long.
        return DecimalAccess::make(i128(v.toULongLong()), 0);
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return {};
        // In fixed form the largest doubles have 309 digits and the smallest need over 320 places,
        // hence the size. The shortest text makes 0.1 exactly 0.1 instead of its long binary
        // value.
        char buf[400];
        // shortest text that reads back as the same double, without an exponent
        const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        if (res.ec != std::errc())
            return {};
        return fromStringOrZero(QString::fromLatin1(buf, int(res.ptr - buf)));
    }
    default:
        return fromStringOrZero(v.toString());
    }
}

void registerDecimalType()
{
    static std::once_flag once;
    // Qt refuses a second converter for the same pair of types, so the registrations run once
    // however often this is called.
    std::call_once(once, [] {
        qRegisterMetaType<Decimal>("ado::Decimal");
        QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
        QMetaType::registerConverter<QString, Decimal>([](const QString& s) { return Decimal::fromStringOrZero(s); });
        QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
        QMetaType::registerConverter<double, Decimal>([](double d) { return Decimal::fromVariant(QVariant(d)); });
        QMetaType::registerConverter<int, Decimal>([](int i) { return Decimal(i); });
        QMetaType::registerConverter<qlonglong, Decimal>([](qlonglong i) { return Decimal(i); });
    });
}

namespace {
const bool s_registered = (registerDecimalType(), true);
} // namespace

} // namespace ado
