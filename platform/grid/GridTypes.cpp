/*
 * Converts stored cell values into what a cell shows or opens, and a picked colour back into its
 * stored form. The functions share no state, and colorToValue() writes both forms that
 * colorOfValue() reads.
 */
#include "GridTypes.h"
#include "ado/Decimal.h"
#include <QRegularExpression>
#include <QVariant>

namespace grid {

QString hyperlinkTarget(const QString& text, const QString& prefix)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return {};
    // "scheme://..." for any scheme; schemes that take no slashes only by name, so
    // that "host:8080/path" still gets the prefix
    static const QRegularExpression withSlashes(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression noSlashes(
        QStringLiteral("^(mailto|tel|callto|sip|sips|skype|news|urn|data|file|xmpp|sms):"),
        QRegularExpression::CaseInsensitiveOption);
    if (withSlashes.match(address).hasMatch() || noSlashes.match(address).hasMatch())
        return address;
    return prefix + address;
}

bool isChecked(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    const int id = v.metaType().id();
    // Text is compared here because QVariant::toBool() takes any text except an empty one, "0" and
    // "false" as true, so "no" would show as ticked.
    if (id == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    if (id == qMetaTypeId<ado::Decimal>())
        return !v.value<ado::Decimal>().isZero();
    return v.toBool();
}

QColor colorOfValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString) {
        // a colour as text: "#RRGGBB"; a text of digits is the integer form
        const QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1Char('#'))) {
            if (text.size() != 7)
                return {};
            bool hexOk = false;
            const uint rgb = text.mid(1).toUInt(&hexOk, 16);
            // Text has red in the high byte, the reverse of the integer form below: "#FF8000"
            // gives red 255, green 128, blue 0.
            return hexOk ? QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)) : QColor();
        }
    }
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // Text of digits arrives here too: "255" gives pure red, as 255 does.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QVariant colorToValue(const QColor& color, bool asText)
{
    if (!color.isValid())
        return {};
    if (asText)
        return color.name(QColor::HexRgb).toUpper();
    // Red 255, green 128, blue 0 gives 0x0080FF, which is 33023; alpha is dropped.
    return int(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace grid
