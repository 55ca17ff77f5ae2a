/*
 * Formats call lengths as clock text and plays recordings through one shared player, which checks
 * a file's header before loading it.
 */
#include "CallAudio.h"
#include <QCoreApplication>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace media {

QString formatDuration(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, h >= 100 ? 3 : 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

bool isWavFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes 0 to 3 must be RIFF and 8 to 11 WAVE; the size between them is ignored, and a shorter
    // file fails.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

WavPlayer::WavPlayer(QObject* parent) : QObject(parent) {}

WavPlayer& WavPlayer::instance()
{
    // Owned by the application object, so the first call belongs after its creation.
    static WavPlayer* player = new WavPlayer(QCoreApplication::instance());
    return *player;
}

bool WavPlayer::play(const QString& path)
{
    if (!isWavFile(path))
        return false;
    if (!m_effect)
        m_effect = new QSoundEffect(this);
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->play();
    m_current = path;
    return true;
}

void WavPlayer::stop()
{
    if (m_effect)
        m_effect->stop();
}

} // namespace media
