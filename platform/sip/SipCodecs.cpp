/*
 * Translates the codec names kept in the settings into linphone payload types and imposes the
 * stored order on a core. A fixed table links each name to a MIME type and clock rate. apply()
 * parses the order, looks up each name's payload in the core's own list, then hands back a
 * reordered list with the chosen payloads enabled in front.
 */
#include "SipCodecs.h"

#include <linphone/core.h>

namespace sip {

namespace {

struct Entry {
    const char *name;
    const char *mime;
    int rate;
};

// video codecs and the ones Debian's stack does not carry have no payload
const Entry kCodecs[] = {
    {"AMRWB_ALIGNED", "", 0},
    {"AMR_ALIGNED", "", 0},
    {"G.711 a-law", "PCMA", 8000},
    {"G.711 mu-law", "PCMU", 8000},
    {"G.726_16", "G726-16", 8000},
    {"G.726_24", "G726-24", 8000},
    {"G.726_32", "G726-32", 8000},
    {"G.726_40", "G726-40", 8000},
    {"G.729A", "G729", 8000},
    {"GSM", "GSM", 8000},
    {"H.263", "", 0},
    {"H.263-1998", "", 0},
    {"H.263-2000", "", 0},
    {"H.264-BP10", "", 0},
    {"H.264-BP20", "", 0},
    {"H.264-BP30", "", 0},
    {"RFC4733 DTMF tones", "telephone-event", 8000},
    {"Speex NB   8);000bps", "speex", 8000},
    {"iLBC 20ms RFC3951", "", 0},
    {"iLBC 30ms RFC3951", "", 0},
};

} // namespace

QStringList SipCodecs::names()
{
    QStringList out;
    for (const Entry &e : kCodecs)
        out << QString::fromLatin1(e.name);
    return out;
}

SipCodecs::Payload SipCodecs::payload(const QString &name)
{
    // The name must match exactly, case included, since it is a stored key and not text typed by a
    // user.
    for (const Entry &e : kCodecs)
        if (name == QLatin1String(e.name))
            return {QString::fromLatin1(e.mime), e.rate};
    return {};
}

QStringList SipCodecs::parseOrder(const QString &order)
{
    const QStringList known = names();
    QStringList out;
    // For example "GSM|foo|G.729A|GSM" gives GSM, G.729A: the unknown name and the repeat are
    // dropped, and the first position counts.
    for (const QString &piece : order.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (known.contains(piece) && !out.contains(piece))
            out << piece;
    return out;
}

QStringList SipCodecs::apply(LinphoneCore *core, const QString &order)
{
    QStringList unavailable;
    const QStringList wanted = parseOrder(order);
    // The caller owns this list and a reference on each payload. The pointers collected in chosen
    // rely on it, so it is released last.
    bctbx_list_t *all = linphone_core_get_audio_payload_types(core);
    bctbx_list_t *ordered = nullptr;
    QList<LinphonePayloadType *> chosen;
    for (const QString &name : wanted) {
        const Payload p = payload(name);
        LinphonePayloadType *found = nullptr;
        if (!p.mime.isEmpty()) {
            for (bctbx_list_t *it = all; it; it = it->next) {
                auto *pt = static_cast<LinphonePayloadType *>(it->data);
                // The type alone is not enough, because speex exists at several clock rates. A
                // payload already chosen is skipped, so it cannot enter the new list twice.
                if (QString::fromUtf8(linphone_payload_type_get_mime_type(pt)).compare(p.mime, Qt::CaseInsensitive) == 0
                    && linphone_payload_type_get_clock_rate(pt) == p.clockRate && !chosen.contains(pt)) {
                    found = pt;
                    break;
                }
            }
        }
        // telephone events are the stack's own: it offers them with every call
        if (!found && p.mime == QLatin1String("telephone-event"))
            continue;
        // Names with an empty MIME type arrive here as well, since no search was made for them.
        if (!found) {
            unavailable << name;
            continue;
        }
        chosen << found;
    }
    // With nothing chosen, neither the enabled flags nor the order is touched; otherwise an
    // unusable setting would switch off all audio codecs.
    if (!chosen.isEmpty()) {
        for (LinphonePayloadType *pt : chosen) {
            linphone_payload_type_enable(pt, TRUE);
            ordered = bctbx_list_append(ordered, pt);
        }
        // The remaining payloads are disabled but still appended, so the core receives its
        // complete list, just in a new order.
        for (bctbx_list_t *it = all; it; it = it->next) {
            auto *pt = static_cast<LinphonePayloadType *>(it->data);
            if (!chosen.contains(pt)) {
                linphone_payload_type_enable(pt, FALSE);
                ordered = bctbx_list_append(ordered, pt);
            }
        }
        linphone_core_set_audio_payload_types(core, ordered);
        // Frees the list nodes alone; the payloads in them are borrowed from the other list, which
        // drops their references below.
        bctbx_list_free(ordered);
    }
    bctbx_list_free_with_data(all, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));
    return unavailable;
}

} // namespace sip
