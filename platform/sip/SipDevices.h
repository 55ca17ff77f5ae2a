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
    // the devices the system offers now, without a running phone: the names a running
    // phone gives them; false when the sound devices could not be enumerated
    static bool systemPlaybackNames(QStringList &names);
    static bool systemCaptureNames(QStringList &names);
    static QStringList captureNames(_LinphoneCore *core);
    // the index of the device the stored name stands for: the device of exactly that
    // name, else the first whose name matches it on the characters before the device
    // name's last "-" (its first 32 without one; a "-" in first place matches nothing);
    // -1 when the stored name is blank or none matches
    static int match(const QStringList &deviceNames, const QString &stored);
    // makes the named device the active one; false when the stack has no such device
    static bool setPlayback(_LinphoneCore *core, const QString &name);
    static bool setCapture(_LinphoneCore *core, const QString &name);
    static QString activePlayback(_LinphoneCore *core);
    static QString activeCapture(_LinphoneCore *core);
};

} // namespace sip
