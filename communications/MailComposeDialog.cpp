/*
 * Shows a mail for editing and sends it over SMTP. m_message holds the starting message and its
 * attachments, while recipient, subject and body live in the widgets and are merged into a copy
 * when the user sends. Settings and password come either from UseSettings or from the stored ones.
 * While a mail is on its way m_sending keeps the dialog open, and a failed sending leaves
 * everything in place for another try. InstallMailSender gives the report module a function that
 * opens this dialog with a PDF attached.
 */
#include "MailComposeDialog.h"
#include "MailMessageView.h"
#include "MailSettingsDialog.h"
#include "mail/MailError.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/SmtpSender.h"
#include "report/Export.h"
#include "ui_MailComposeDialog.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

MailComposeDialog::MailComposeDialog(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::MailComposeDialog>()), m_message(std::make_unique<mail::MailMessage>())
{
    ui->setupUi(this);
    ui->LabelAttachments->hide();
    ui->AttachmentList->hide();
    connect(ui->ButtonSend, &QPushButton::clicked, this, &MailComposeDialog::ButtonSendClick);
    connect(ui->ButtonSettings, &QPushButton::clicked, this, &MailComposeDialog::ButtonSettingsClick);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &MailComposeDialog::reject);
}

MailComposeDialog::~MailComposeDialog() = default;

void MailComposeDialog::SetMessage(const mail::MailMessage& Message)
{
    *m_message = Message;
    ui->EditTo->setText(Message.to());
    ui->EditSubject->setText(Message.subject());
    // Reading a body can throw mail::Error; the error is then shown in the status line and the
    // attachments are still listed.
    try {
        if (Message.hasHtmlBody())
            ui->EditBody->setHtml(Message.htmlBody());
        else
            ui->EditBody->setPlainText(Message.plainBody());
    } catch (const mail::Error& e) {
        ShowStatus(e.message(), true);
    }
    ui->AttachmentList->clear();
    for (const mail::Attachment& a : Message.attachments())
        if (!a.fileName.isEmpty())
            ui->AttachmentList->addItem(QStringLiteral("%1 (%2)").arg(a.fileName, MailMessageView::SizeText(a.data.size())));
    // Also hides the list again when an earlier message had attachments and this one has none.
    ui->LabelAttachments->setVisible(ui->AttachmentList->count() > 0);
    ui->AttachmentList->setVisible(ui->AttachmentList->count() > 0);
}

QString MailComposeDialog::To() const
{
    // Taken from the box, because m_message does not receive what the user types.
    return ui->EditTo->text();
}

void MailComposeDialog::SetTo(const QString& To)
{
    ui->EditTo->setText(To);
}

QString MailComposeDialog::Subject() const
{
    return ui->EditSubject->text();
}

void MailComposeDialog::SetSubject(const QString& Subject)
{
    ui->EditSubject->setText(Subject);
}

QString MailComposeDialog::HtmlBody() const
{
    return ui->EditBody->toHtml();
}

void MailComposeDialog::SetHtmlBody(const QString& Html)
{
    ui->EditBody->setHtml(Html);
}

bool MailComposeDialog::AddAttachmentFile(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowStatus(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(QDir::toNativeSeparators(Path), file.errorString()), true);
        return false;
    }
    // The whole content is read into memory, so the mail no longer depends on the file once it is
    // attached.
    const QByteArray data = file.readAll();
    const QString name = QFileInfo(Path).fileName();
    m_message->addAttachment(name, data, QMimeDatabase().mimeTypeForFileNameAndData(name, data).name());
    ui->AttachmentList->addItem(QStringLiteral("%1 (%2)").arg(name, MailMessageView::SizeText(data.size())));
    ui->LabelAttachments->show();
    ui->AttachmentList->show();
    return true;
}

void MailComposeDialog::UseSettings(const mail::MailSettings& Settings, const QString& Password)
{
    // From here on m_settings is set, which makes ButtonSendClick use this pair in place of the
    // stored one.
    m_settings = std::make_unique<mail::MailSettings>(Settings);
    m_password = Password;
}

void MailComposeDialog::ButtonSendClick()
{
    mail::MailSettings settings;
    QString password;
    try {
        // Settings and password always come from the same source. The stored ones are read at each
        // click, so a change made in the settings dialog counts for the next try.
        settings = m_settings ? *m_settings : mail::MailSettings::load();
        password = m_settings ? m_password : mail::MailSettings::password();
    } catch (const std::exception& e) {
        ShowStatus(QString::fromUtf8(e.what()), true);
        return;
    }
    const QString problem = settings.sendingProblem();
    if (!problem.isEmpty()) {
        ShowStatus(problem + QStringLiteral(" Укажите настройки почты кнопкой «Настройки почты...»."), true);
        return;
    }
    // Works on a copy so that m_message stays as it was and a second try starts from the same
    // state.
    mail::MailMessage message = *m_message;
    try {
        message.setTo(ui->EditTo->text().trimmed());
        message.setSubject(ui->EditSubject->text());
        // A message with only a plain body stays plain, one with both gets both renewed, and one
        // with neither gets HTML.
        if (message.hasPlainBody())
            message.setPlainBody(ui->EditBody->toPlainText());
        if (message.hasHtmlBody() || !message.hasPlainBody())
            message.setHtmlBody(ui->EditBody->toHtml());
        message.setFrom(settings.senderAddress, settings.senderName);
        message.stamp();
    } catch (const mail::Error& e) {
        ShowStatus(e.message(), true);
        return;
    }
    ShowStatus(QStringLiteral("Отправка письма..."), false);
    ui->ButtonSend->setEnabled(false);
    ui->ButtonCancel->setEnabled(false);
    mail::SendReport report;
    // Disabling ButtonCancel does not stop Escape or the close box; those end in reject, which
    // tests this flag.
    m_sending = true;
    {
        mail::SmtpSender sender(settings, password);
        sender.send(message);
        // Only one message was handed over, so the first report is the one for it.
        report = sender.waitForAll().value(0);
    }
    m_sending = false;
    ui->ButtonSend->setEnabled(true);
    ui->ButtonCancel->setEnabled(true);
    m_reply = report.reply;
    if (!report.sent) {
        ShowStatus(QStringLiteral("Письмо не отправлено: ") + report.reply, true);
        return;
    }
    m_sent = true;
    ShowStatus(QStringLiteral("Письмо отправлено."), false);
    accept();
}

void MailComposeDialog::ButtonSettingsClick()
{
    MailSettingsDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        // With m_settings empty the next sending loads both settings and password from the store,
        // and m_password is no longer used.
        m_settings.reset();   // the stored settings, just saved
        ShowStatus(QStringLiteral("Настройки почты сохранены."), false);
    }
}

void MailComposeDialog::reject()
{
    if (!m_sending)
        QDialog::reject();
}

void MailComposeDialog::ShowStatus(const QString& Text, bool Error)
{
    // The empty style takes away the red of an earlier error.
    ui->LabelStatus->setStyleSheet(Error ? QStringLiteral("color: #b00020;") : QString());
    ui->LabelStatus->setText(Text);
}

namespace communications {

void InstallMailSender()
{
    // a report sent by e-mail: its PDF attached to a message the user finishes and sends
    report::setMailSender([](const QString& PdfPath, const QString& Subject, QWidget* Parent) {
        {
            // The inner block destroys the dialog before the file is deleted.
            MailComposeDialog dialog(Parent);
            dialog.SetSubject(Subject);
            if (dialog.AddAttachmentFile(PdfPath))
                dialog.exec();
        }
        // The PDF is removed whether the mail was sent or cancelled, so the caller must hand over
        // a file it no longer needs. rmdir removes the folder only if it is empty by then.
        QFile::remove(PdfPath);
        QDir().rmdir(QFileInfo(PdfPath).path());
    });
}

} // namespace communications
