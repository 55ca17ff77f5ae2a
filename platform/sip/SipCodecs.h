#pragma once
// The codec names the telephony settings store, mapped to the stack's payloads.
#include <QString>
#include <QStringList>

struct _LinphoneCore;

namespace sip {

class SipCodecs
{
public:
    struct Payload {
        QString mime;   // empty: the stack has no such codec
        int clockRate = 0;
    };

    // the twenty names of the settings' codec table, in its order
    static QStringList names();
    // the payload a name stands for; an unknown name or one the stack lacks gives an empty mime
    static Payload payload(const QString &name);
    // splits a stored order at "|", keeping known names once each, in order
    static QStringList parseOrder(const QString &order);

    // enables the listed codecs in that order and disables the others; an order that
    // names no codec the stack has leaves the stack's defaults. Returns the names that
    // are not available (known to the table, missing from the stack).
    static QStringList apply(_LinphoneCore *core, const QString &order);
};

} // namespace sip
