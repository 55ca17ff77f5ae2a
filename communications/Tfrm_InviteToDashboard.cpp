/*
 * Shows a contact person's cabinet login and password, stores them through a server function and
 * opens a ready invitation e-mail for the user. ContactManId has to be set before the window is
 * shown, because each showing reads that person's row into ADOQuery_LOGIN_PASS and fills the
 * editors from it. Inviting first saves, then reads the row again and takes login, name and
 * address from it, while the password comes from the editor. That editor is the sole source of a
 * readable password, so an invitation needs one to be present there.
 */
#include "Tfrm_InviteToDashboard.h"
#include "ErrorText.h"
#include "MailComposeDialog.h"
#include "MailingTags.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "mail/MailSettings.h"
#include "ui_Tfrm_InviteToDashboard.h"
#include <QShowEvent>

Tfrm_InviteToDashboard* frm_InviteToDashboard = nullptr;

Tfrm_InviteToDashboard::Tfrm_InviteToDashboard(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_InviteToDashboard>())
{
    ui->setupUi(this);
    ADOQuery_LOGIN_PASS = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_LOGIN_PASS->setObjectName(QStringLiteral("ADOQuery_LOGIN_PASS"));
    ADOQuery_LOGIN_PASS->setReadOnly(true);
    // the first address of the person; of the password only whether there is one
    ADOQuery_LOGIN_PASS->setSql(QStringLiteral(
        "SELECT LIST_CONTACT_MAN.ID_CONTACT_MAN, LIST_CONTACT_MAN.ID_COMPANY, CONTACT_MAN_NAME, CABINET_LOGIN, "
        "dbo.CABINET_PASSWORD_SET(LIST_CONTACT_MAN.ID_CONTACT_MAN) AS CABINET_PASS_SET, email "
        "FROM LIST_CONTACT_MAN LEFT OUTER JOIN LIST_EMAIL_CLIENT ON LIST_CONTACT_MAN.ID_CONTACT_MAN = LIST_EMAIL_CLIENT.ID_CONTACT_MAN "
        "WHERE LIST_CONTACT_MAN.ID_CONTACT_MAN = :ID_CONTACT_MAN ORDER BY LIST_EMAIL_CLIENT.ID_EMAIL LIMIT 1"));
    connect(ui->dbPassButton, &QPushButton::clicked, this, &Tfrm_InviteToDashboard::dbPassPropertiesButtonClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &Tfrm_InviteToDashboard::btnSaveClick);
    connect(ui->btnInvite, &QPushButton::clicked, this, &Tfrm_InviteToDashboard::btnInviteClick);
}

Tfrm_InviteToDashboard::~Tfrm_InviteToDashboard()
{
    if (frm_InviteToDashboard == this)
        frm_InviteToDashboard = nullptr;
}

void Tfrm_InviteToDashboard::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Reloading then would overwrite what the user has typed, so only a showing made by
    // the program reads the account.
    if (!Event->spontaneous())
        FormShow();
}

QString Tfrm_InviteToDashboard::Text(const char* Field)
{
    // A closed or empty query yields an empty string, so callers test one condition for both a
    // missing person and a missing value.
    if (!ADOQuery_LOGIN_PASS->active() || ADOQuery_LOGIN_PASS->isEmpty())
        return {};
    return ADOQuery_LOGIN_PASS->fieldByName(QLatin1String(Field)).asString();
}

void Tfrm_InviteToDashboard::OpenAccount()
{
    // The query is closed first so that the new parameter takes effect on opening. The outer join
    // still returns a person who has no e-mail row, with a null address.
    ADOQuery_LOGIN_PASS->close();
    ADOQuery_LOGIN_PASS->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
    ADOQuery_LOGIN_PASS->open();
}

void Tfrm_InviteToDashboard::FormShow()
{
    try {
        OpenAccount();
        ui->LabelPerson->setText(Text("CONTACT_MAN_NAME"));
        const QString login = Text("CABINET_LOGIN");
        // With no login stored, the person's first e-mail address is proposed; it becomes the
        // login only when saved.
        ui->dbLogin->setText(login.isEmpty() ? Text("email") : login);
        const bool passwordSet = !ADOQuery_LOGIN_PASS->isEmpty()
                                 && ADOQuery_LOGIN_PASS->fieldByName(QStringLiteral("CABINET_PASS_SET")).asBoolean();
        if (passwordSet) {
            // the stored password is never read back
            ui->dbPass->clear();
            ui->dbPass->setPlaceholderText(QStringLiteral("задан"));
        } else {
            ui->dbPass->setPlaceholderText(QString());
            // A person without a password gets a generated one of length 8 at once. It exists only
            // in the editor until btnSaveClick sends it.
            ui->dbPass->setText(communications::GenerateCabinetPassword(8));
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при определении пароля и логина контактного лица! ")
                                      + ExceptionText(e));
    }
}

void Tfrm_InviteToDashboard::dbPassPropertiesButtonClick()
{
    try {
        ui->dbPass->setText(communications::GenerateCabinetPassword(8));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// Returns whether the account was stored, which btnInviteClick uses to stop. Errors are shown
// here, so a caller need not report them again.
bool Tfrm_InviteToDashboard::btnSaveClick()
{
    try {
        ado::Command save(DataModule1->ADOConnection1);
        save.setCommandText(QStringLiteral("SELECT dbo.SET_CABINET_ACCOUNT(:ID_CONTACT_MAN, :CABINET_LOGIN, :CABINET_PASS)"));
        save.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
        save.paramByName(QStringLiteral("CABINET_LOGIN")).setValue(ui->dbLogin->text());
        // an empty editor keeps the stored password
        const QString pass = ui->dbPass->text();
        // An empty editor is sent as null rather than as an empty string, which lets the server
        // function tell "no change" from a new password.
        save.paramByName(QStringLiteral("CABINET_PASS")).setValue(pass.isEmpty() ? QVariant() : QVariant(pass));
        save.execute();
        if (!pass.isEmpty())
            ui->dbPass->setPlaceholderText(QStringLiteral("задан"));
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        return false;
    }
}

void Tfrm_InviteToDashboard::btnInviteClick()
{
    if (!btnSaveClick())
        return;
    try {
        // Reading after the save makes the checks below work on the login the server holds, not on
        // the editor's text.
        OpenAccount();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка при определении пароля и логина контактного лица! ")
                                      + ExceptionText(e));
        return;
    }
    const QString login = Text("CABINET_LOGIN");
    const QString email = Text("email");
    // only a password given in this window can be sent: a stored one is not known
    const QString password = ui->dbPass->text();
    if (login.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Вы не указали логин контактного лица для входа в личный кабинет"));
        return;
    }
    if (password.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Вы не указали пароль контактного лица для входа в личный кабинет"));
        return;
    }
    if (email.isEmpty()) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("У выбранного контактного лица не указан e-mail для отправки приглашения."));
        return;
    }
    QString reason;
    mail::MailSettings settings;
    try {
        settings = mail::MailSettings::load();
    } catch (const std::exception& e) {
        reason = ExceptionText(e);
    }
    // A failure to load the settings has already filled reason, and the short circuit then skips
    // ready(), which would otherwise be asked about default settings. Either way the message ends
    // with the same variable.
    if (!reason.isEmpty() || !mail::MailService::ready(settings, &reason)) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось подключиться к [почтовой службе] на Вашем компьютере. ")
                                      + reason);
        return;
    }
    MailComposeDialog compose;
    compose.SetSubject(communications::CabinetInvitationSubject());
    compose.SetTo(email);
    // The readable password goes into the message body here, so the emptiness checks above must
    // come before this point.
    compose.SetHtmlBody(communications::CabinetInvitationHtml(Text("CONTACT_MAN_NAME"), login, password));
    // the user reads the invitation, types the subscription code and sends it himself
    compose.exec();
}
