#include "GridTypes.h"
#include <QRegularExpression>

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

} // namespace grid
