#pragma once
// The phone's configuration object: what the softphone sets before ApplyConfig and
// reads back. RegPass and ProxyPass live here, in memory only: the stack receives
// them as credentials of the running core and never writes them anywhere.
#include <QString>

namespace sip {

class SipEngine;

class SipConfig
{
public:
    QString RegDomain;
    QString RegUser;
    QString RegAuthId;
    QString CallerId;
    QString RegPass;
    int ListenPort = 5060;
    QString UserAgent;
    int RegExpire = 300;
    QString StunServer;
    bool ICEEnabled = false;
    // 0: the stack's log is off; above 0 it goes to the "log" folder of the
    // private state folder, whatever LogPath names
    int LogLevel = 0;
    QString LogPath;
    QString ProxyDomain;
    QString ProxyUser;
    QString ProxyPass;
    bool DialToneEnabled = true;
    bool RingToneEnabled = true;
    QString RingToneFile;
    QString ActivePlaybackDevice;
    QString ActiveRecordDevice;

    // the codec order as the settings store it: names joined by "|"
    void SetCodecOrder(const QString &order) { codecOrder_ = order; }
    QString CodecOrder() const { return codecOrder_; }

    // devices of the running engine (none before Initialize)
    int PlaybackDeviceCount() const;
    QString PlaybackDevice(int index) const;
    int RecordDeviceCount() const;
    QString RecordDevice(int index) const;

private:
    friend class SipPhone;
    QString codecOrder_;
    const SipEngine *engine_ = nullptr;
};

} // namespace sip
