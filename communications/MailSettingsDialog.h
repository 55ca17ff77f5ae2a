#pragma once
// The user's mail settings: the SMTP server, its encryption and login, the sender,
// the message store. The password goes to the secret store; a password left empty
// keeps the stored one.
#include <QDialog>
#include <memory>

namespace Ui { class MailSettingsDialog; }
namespace mail { struct MailSettings; }

class MailSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MailSettingsDialog(QWidget* Owner = nullptr);   // shows the stored settings
    ~MailSettingsDialog() override;

    void ShowSettings(const mail::MailSettings& Settings);
    mail::MailSettings Settings() const;

public Q_SLOTS:
    void ButtonOkClick();
    void ButtonStoreRootClick();
    void ButtonCaFileClick();

private:
    void ShowError(const QString& Text);
    std::unique_ptr<Ui::MailSettingsDialog> ui;
    bool m_passwordEdited = false;
};
