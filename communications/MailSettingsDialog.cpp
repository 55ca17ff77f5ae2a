/*
 * Moves the mail settings between their store and the form's fields. The constructor loads them
 * through ShowSettings, the user edits, and ButtonOkClick reads them back with Settings(), checks
 * them, saves them and closes the dialog. The password takes its own way: it is not shown and is
 * written only after typing in its field.
 */
#include "MailSettingsDialog.h"
#include "FileDialogs.h"
#include "mail/MailSettings.h"
#include "ui_MailSettingsDialog.h"
#include <QFileDialog>

MailSettingsDialog::MailSettingsDialog(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::MailSettingsDialog>())
{
    ui->setupUi(this);
    connect(ui->ButtonOk, &QPushButton::clicked, this, &MailSettingsDialog::ButtonOkClick);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->ButtonStoreRoot, &QToolButton::clicked, this, &MailSettingsDialog::ButtonStoreRootClick);
    connect(ui->ButtonCaFile, &QToolButton::clicked, this, &MailSettingsDialog::ButtonCaFileClick);
    // textEdited comes from the user's typing, not from setText, so the flag tells a real edit
    // from an untouched field.
    connect(ui->EditPassword, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    // A failed load is shown in the dialog, which still opens, so the settings can be entered
    // anew.
    try {
        ShowSettings(mail::MailSettings::load());
        if (!mail::MailSettings::password().isEmpty())
            ui->EditPassword->setPlaceholderText(QStringLiteral("(сохранен; введите, чтобы заменить)"));
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

MailSettingsDialog::~MailSettingsDialog() = default;

void MailSettingsDialog::ShowSettings(const mail::MailSettings& Settings)
{
    ui->EditHost->setText(Settings.host);
    ui->SpinPort->setValue(Settings.port);
    // The combo's index is the enum's number, here and in Settings(): the items in the form must
    // stand in the order of mail::Security.
    ui->ComboSecurity->setCurrentIndex(int(Settings.security));
    ui->EditLogin->setText(Settings.login);
    ui->EditSenderAddress->setText(Settings.senderAddress);
    ui->EditSenderName->setText(Settings.senderName);
    ui->EditStoreRoot->setText(Settings.storeRoot);
    ui->EditCaFile->setText(Settings.caFile);
    ui->SpinTimeout->setValue(Settings.timeoutSeconds);
}

// Starts from a default MailSettings, not from the loaded one: a member without a field here would
// be saved with its default.
mail::MailSettings MailSettingsDialog::Settings() const
{
    mail::MailSettings s;
    s.host = ui->EditHost->text().trimmed();
    s.port = ui->SpinPort->value();
    s.security = mail::Security(ui->ComboSecurity->currentIndex());
    s.login = ui->EditLogin->text().trimmed();
    s.senderAddress = ui->EditSenderAddress->text().trimmed();
    s.senderName = ui->EditSenderName->text().trimmed();
    s.storeRoot = ui->EditStoreRoot->text().trimmed();
    s.caFile = ui->EditCaFile->text().trimmed();
    s.timeoutSeconds = ui->SpinTimeout->value();
    return s;
}

void MailSettingsDialog::ButtonOkClick()
{
    const mail::MailSettings settings = Settings();
    // An empty text means no problem; otherwise the dialog stays open and nothing is written.
    const QString problem = settings.sendingProblem();
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    try {
        settings.save();
        if (m_passwordEdited)
            mail::MailSettings::setPassword(ui->EditPassword->text());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Настройки не сохранены: ") + QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

void MailSettingsDialog::ButtonStoreRootClick()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка хранилища писем"), ui->EditStoreRoot->text());
    // Cancelling returns an empty path, which must not wipe the folder already entered.
    if (!folder.isEmpty())
        ui->EditStoreRoot->setText(folder);
}

void MailSettingsDialog::ButtonCaFileClick()
{
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Title = QStringLiteral("Сертификаты сервера");
    dialog.Filter = QStringLiteral("Сертификаты (*.pem, *.crt)|*.pem;*.crt|Все файлы|*.*");
    dialog.FileName = ui->EditCaFile->text();
    if (dialog.Execute(this))
        ui->EditCaFile->setText(dialog.FileName);
}

void MailSettingsDialog::ShowError(const QString& Text)
{
    ui->LabelStatus->setStyleSheet(QStringLiteral("color: #b00020;"));
    ui->LabelStatus->setText(Text);
}
