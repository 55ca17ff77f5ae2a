#pragma once
// A message the user writes or finishes himself and sends: To, subject, the HTML
// text, the attachments a caller put in. "Отправить" sends it over SMTP with the
// user's mail settings and closes the window once the server accepted it; a refusal
// stays in the window with the server's reply.
#include <QDialog>
#include <memory>

namespace Ui { class MailComposeDialog; }
namespace mail { class MailMessage; struct MailSettings; }

class MailComposeDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString To READ To WRITE SetTo)
    Q_PROPERTY(QString Subject READ Subject WRITE SetSubject)
    Q_PROPERTY(QString HtmlBody READ HtmlBody WRITE SetHtmlBody)
    Q_PROPERTY(bool Sent READ Sent)
    Q_PROPERTY(QString SendReply READ SendReply)
public:
    explicit MailComposeDialog(QWidget* Owner = nullptr);
    ~MailComposeDialog() override;

    // starts from a message (a template): its To, subject, text and attachments
    void SetMessage(const mail::MailMessage& Message);
    QString To() const;
    void SetTo(const QString& To);
    QString Subject() const;
    void SetSubject(const QString& Subject);
    QString HtmlBody() const;
    void SetHtmlBody(const QString& Html);
    // attaches a file; false (said in the window) when it cannot be read
    bool AddAttachmentFile(const QString& Path);
    // sends with these settings instead of the user's stored ones
    void UseSettings(const mail::MailSettings& Settings, const QString& Password);

    bool Sent() const { return m_sent; }
    QString SendReply() const { return m_reply; }

public Q_SLOTS:
    void ButtonSendClick();
    void ButtonSettingsClick();
    // not while a message is on its way: its result is still to come
    void reject() override;

private:
    void ShowStatus(const QString& Text, bool Error);
    std::unique_ptr<Ui::MailComposeDialog> ui;
    std::unique_ptr<mail::MailMessage> m_message;
    std::unique_ptr<mail::MailSettings> m_settings;   // null: the user's stored settings
    QString m_password;
    bool m_sending = false;
    bool m_sent = false;
    QString m_reply;
};

namespace communications {
// the report layer's e-mail sender: the report's PDF attached in this window
void InstallMailSender();
}
