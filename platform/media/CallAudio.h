#pragma once
// Durations and recordings of telephone calls: a number of seconds as a clock text,
// and a recording played inside the program. Only files whose header says WAVE are
// played; nothing is handed to another program.
#include <QObject>
#include <QString>

class QSoundEffect;

namespace media {

// seconds (>= 0) as "hh:mm:ss": the hours of two digits at least (three from 100 on),
// the minutes and seconds of two ("01:02:05" for 3725, "100:00:00" for 360000)
QString formatDuration(qint64 seconds);

// the file starts with a RIFF header of the WAVE form
bool isWavFile(const QString& path);

// The one player of recordings.
class WavPlayer : public QObject {
    Q_OBJECT
public:
    static WavPlayer& instance();
    // plays the file when it is a WAV file (a playing one stops); false otherwise
    bool play(const QString& path);
    void stop();
    QString current() const { return m_current; }   // the file last started
private:
    explicit WavPlayer(QObject* parent = nullptr);
    QSoundEffect* m_effect = nullptr;
    QString m_current;
};

} // namespace media
