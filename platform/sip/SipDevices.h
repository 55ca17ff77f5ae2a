#pragma once
// Playback and capture devices of the stack: names for the settings' boxes and the
// rule by which a stored device name is found among them again.
#include <QString>
#include <QStringList>

struct _LinphoneCore;

namespace sip {

class SipDevices
{
public:
    static QStringList playbackNames(_LinphoneCore *core);
    static QStringList captureNames(_LinphoneCore *core);
    // the index of the first device whose name matches the stored one: both are compared
    // on the characters before the device name's last "-" (its first 32 without one);
    // -1 when the stored name is blank or none matches
    static int match(const QStringList &deviceNames, const QString &stored);
    // makes the named device the active one; false when the stack has no such device
    static bool setPlayback(_LinphoneCore *core, const QString &name);
    static bool setCapture(_LinphoneCore *core, const QString &name);
    static QString activePlayback(_LinphoneCore *core);
    static QString activeCapture(_LinphoneCore *core);
};

} // namespace sip
