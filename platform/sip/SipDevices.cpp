/*
 * Lists sound devices by name and selects them in a linphone core, which itself works with device
 * ids. Each query takes a fresh snapshot from the core and filters it by capability, so nothing is
 * cached between calls. The system variants ask mediastreamer through a temporary factory instead
 * and need no core. match() works purely on strings and finds a stored name in any such list.
 */
#include "SipDevices.h"

#include <linphone/core.h>
#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/mssndcard.h>

namespace sip {

namespace {

struct Device {
    QString id;
    QString name;
};

QList<Device> devices(LinphoneCore *core, LinphoneAudioDeviceCapabilities capability)
{
    QList<Device> out;
    // A missing core gives an empty list, so the name queries and the setters built on this work
    // before the phone runs: the setters then find no id and return false.
    if (!core)
        return out;
    bctbx_list_t *list = linphone_core_get_extended_audio_devices(core);
    for (bctbx_list_t *it = list; it; it = it->next) {
        auto *d = static_cast<LinphoneAudioDevice *>(it->data);
        if (linphone_audio_device_has_capability(d, capability))
            out.append({QString::fromUtf8(linphone_audio_device_get_id(d)),
                        QString::fromUtf8(linphone_audio_device_get_device_name(d))});
    }
    // The list came with a reference on each device; the strings were copied above, so both can
    // go.
    bctbx_list_free_with_data(list, reinterpret_cast<bctbx_list_free_func>(linphone_audio_device_unref));
    return out;
}

QStringList names(const QList<Device> &list)
{
    QStringList out;
    for (const Device &d : list)
        out << d.name;
    return out;
}

QString idOf(const QList<Device> &list, const QString &name)
{
    // When two devices share a name, the first in the stack's order wins.
    for (const Device &d : list)
        if (d.name == name)
            return d.id;
    return {};
}

QString nameOf(const QList<Device> &list, const char *id)
{
    // A null id becomes an empty string, which then finds no name unless a device has an empty id.
    const QString wanted = QString::fromUtf8(id ? id : "");
    for (const Device &d : list)
        if (d.id == wanted)
            return d.name;
    return {};
}

} // namespace

QStringList SipDevices::playbackNames(LinphoneCore *core)
{
    return names(devices(core, LinphoneAudioDeviceCapabilityPlay));
}

QStringList SipDevices::captureNames(LinphoneCore *core)
{
    return names(devices(core, LinphoneAudioDeviceCapabilityRecord));
}

int SipDevices::match(const QStringList &deviceNames, const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return -1;
    // An exact match is sought over the whole list first, so an earlier device that merely shares
    // the prefix cannot win.
    const int exact = deviceNames.indexOf(stored);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < deviceNames.size(); ++i) {
        const QString &name = deviceNames.at(i);
        const int dash = name.lastIndexOf(QLatin1Char('-'));
        // For "USB Audio-2" the last dash is at 9, so "USB Audio" is compared and a stored "USB
        // Audio-5" still matches. The length comes from the device's name, not from the stored
        // one.
        const int n = dash < 0 ? 32 : dash;
        // an empty prefix would match every stored name
        if (n > 0 && name.left(n) == stored.left(n))
            return i;
    }
    return -1;
}

namespace {

bool systemNames(unsigned int capability, QStringList &out)
{
    out.clear();
    // This factory exists for the length of the call and loads the sound card support needed to
    // enumerate.
    MSFactory *factory = ms_factory_new_with_voip();
    if (!factory)
        return false;
    MSSndCardManager *manager = ms_factory_get_snd_card_manager(factory);
    bool ok = manager != nullptr;
    // An empty list with a true result means there are no such cards, as opposed to a failed
    // enumeration.
    if (ok)
        for (const bctbx_list_t *it = ms_snd_card_manager_get_list(manager); it; it = it->next) {
            auto *card = static_cast<const MSSndCard *>(it->data);
            // Capabilities are bit flags, so a card that both plays and records turns up in both
            // lists.
            if (ms_snd_card_get_capabilities(card) & capability)
                out << QString::fromUtf8(ms_snd_card_get_name(card));
        }
    // The cards belong to the factory's manager, so their names had to be copied before this.
    ms_factory_destroy(factory);
    return ok;
}

} // namespace

bool SipDevices::systemPlaybackNames(QStringList &names)
{
    return systemNames(MS_SND_CARD_CAP_PLAYBACK, names);
}

bool SipDevices::systemCaptureNames(QStringList &names)
{
    return systemNames(MS_SND_CARD_CAP_CAPTURE, names);
}

bool SipDevices::setPlayback(LinphoneCore *core, const QString &name)
{
    const QString id = idOf(devices(core, LinphoneAudioDeviceCapabilityPlay), name);
    // An unknown name gives an empty id and stops here, without reaching the core.
    return !id.isEmpty() && linphone_core_set_playback_device(core, id.toUtf8().constData()) == 0;
}

bool SipDevices::setCapture(LinphoneCore *core, const QString &name)
{
    const QString id = idOf(devices(core, LinphoneAudioDeviceCapabilityRecord), name);
    return !id.isEmpty() && linphone_core_set_capture_device(core, id.toUtf8().constData()) == 0;
}

QString SipDevices::activePlayback(LinphoneCore *core)
{
    return core ? nameOf(devices(core, LinphoneAudioDeviceCapabilityPlay), linphone_core_get_playback_device(core)) : QString();
}

QString SipDevices::activeCapture(LinphoneCore *core)
{
    return core ? nameOf(devices(core, LinphoneAudioDeviceCapabilityRecord), linphone_core_get_capture_device(core)) : QString();
}

} // namespace sip
