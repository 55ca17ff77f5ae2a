#pragma once
// A local SMTP server for the mail tests (tests/platform/mail_sink.py on aiosmtpd),
// listening on a free loopback port; what it accepted is read back from its Maildir.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class MailSink {
public:
    MailSink() = default;
    ~MailSink()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // starts the server with the script's options (--refuse, --drop-after, --stall,
    // --cert/--key, --login/--password); false when it did not come up
    bool start(const QStringList& options = {})
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(TAVRIN_SOURCE_DIR "/tests/platform/mail_sink.py"),
                                    QStringLiteral("--maildir"), maildir()} + options);
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(15000))
            out += m_process.readAllStandardOutput();
        if (!out.startsWith("PORT "))
            return false;
        m_port = out.mid(5).trimmed().toInt();
        return m_port > 0;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    int port() const { return m_port; }
    QString maildir() const { return m_dir.filePath(QStringLiteral("maildir")); }

    // the accepted messages, in the order accepted
    QList<QByteArray> received() const
    {
        QList<QByteArray> result;
        const QDir dir(maildir() + QStringLiteral("/new"));
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                result << f.readAll();
        }
        return result;
    }
    // the envelope recipients of accepted message n (from 1)
    QStringList recipients(int n) const
    {
        QFile f(maildir() + QStringLiteral("/new/%1.rcpt").arg(n, 3, 10, QLatin1Char('0')));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')) : QStringList();
    }
    int connections() const
    {
        QFile f(maildir() + QStringLiteral("/connections"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    // a self-signed certificate for 127.0.0.1 and localhost into dir (cert.pem, key.pem)
    static bool makeCertificate(const QString& dir)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"),
                       dir + QStringLiteral("/key.pem"), QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
