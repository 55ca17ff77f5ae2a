#pragma once
// Sends messages over SMTP with libcurl, on a worker thread of its own, over one
// connection for the whole run where the server keeps it open.
//
// Each message queued with send() gets exactly one report, in the order queued:
// sent only when the server accepted it (its reply after DATA); otherwise the
// server's code and reply, or what went wrong. A refused recipient or sender leaves
// the run going; after a dropped connection, a stalled server or a refused login
// that message and every later one is reported not sent.
//
// Certificates are verified; a password never goes over an unencrypted link except
// to this computer; nothing the client sends is ever logged.
#include "MailMessage.h"
#include "MailSettings.h"
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;

namespace mail {

struct SendReport {
    int index = -1;       // the order of send(), from 0
    bool sent = false;
    int code = 0;         // the server's last reply code (0: none)
    QString reply;        // the server's reply, or what went wrong
};

class SmtpWorker;

class SmtpSender : public QObject {
    Q_OBJECT
public:
    SmtpSender(const MailSettings& settings, const QString& password, QObject* parent = nullptr);
    ~SmtpSender() override;   // waits for the worker to close the connection

    // queues a message for its To/Cc/Bcc, from the settings' sender; returns its index
    int send(const MailMessage& message);
    // queues prepared bytes for the envelope given
    int sendBytes(const QByteArray& bytes, const QString& from, const QStringList& recipients);
    // waits, handling events, until every queued message has its report; all reports so far
    QList<SendReport> waitForAll();
    QList<SendReport> reports() const { return m_reports; }

Q_SIGNALS:
    void reported(const mail::SendReport& report);

private:
    void receive(const mail::SendReport& report);

    MailSettings m_settings;
    QThread* m_thread = nullptr;
    SmtpWorker* m_worker = nullptr;
    int m_queued = 0;
    QList<SendReport> m_reports;
};

} // namespace mail

Q_DECLARE_METATYPE(mail::SendReport)
