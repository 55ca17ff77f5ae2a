#pragma once
// Exact decimal numbers for money and quantities. PostgreSQL numeric values
// travel through the data layer as ado::Decimal (never as double), registered
// with Qt's meta-type system so that views can compare, sort and add them.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace ado {

__extension__ typedef __int128 DecimalUnits;

class Decimal {
public:
    Decimal() = default;                       // 0
    Decimal(long long value);                  // NOLINT(google-explicit-constructor)
    static std::optional<Decimal> fromString(const QString& text); // "-12.340", "1e3" not accepted
    static Decimal fromStringOrZero(const QString& text);
    // the same from Latin-1 characters (the server's text of a numeric value)
    static std::optional<Decimal> fromLatin1(const char* text, qsizetype length);
    // value * 10^scale and the scale, as held (for compact storage of values)
    static Decimal fromUnits(DecimalUnits units, int scale);
    DecimalUnits units() const { return m_units; }

    QString toString() const;                  // canonical text, keeps the scale: "12.340"
    QString toString(int decimals) const;      // rounded half away from zero to `decimals` places
    QString toShortString() const;             // no trailing zeros after the point, no "-0": "12.34", "300"
    double toDouble() const;                   // for charts only; never for arithmetic
    long long toLongLong() const;              // truncated toward zero
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    Decimal rounded(int decimals) const;       // half away from zero
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal operator-() const;
    // division to `decimals` places, half away from zero; throws ado::Error on division by zero
    Decimal divided(const Decimal& by, int decimals) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }

    bool operator==(const Decimal& o) const;
    std::strong_ordering operator<=>(const Decimal& o) const;

    // a QVariant holding an ado::Decimal, or an int/double/string convertible to one
    static bool canConvert(const QVariant& v);
    static Decimal fromVariant(const QVariant& v);
    QVariant toVariant() const { return QVariant::fromValue(*this); }

private:
    friend struct DecimalAccess;
    DecimalUnits m_units = 0;   // value * 10^scale
    int m_scale = 0;        // 0..30
};

void registerDecimalType(); // registers comparators and string conversion with QMetaType

} // namespace ado

Q_DECLARE_METATYPE(ado::Decimal)
