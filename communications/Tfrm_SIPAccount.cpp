/*
 * Edits one SIP account, chosen by AccountId, which has to be set before the dialog is shown. Each
 * show that the program makes reads the row again and copies it into the boxes; a change in a box
 * puts the query into edit and enables the save button. Saving checks the boxes, then writes the
 * passwords and the row in one transaction. Passwords travel only towards the server: what comes
 * back is a flag telling whether one is stored.
 */
#include "Tfrm_SIPAccount.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ListSipChanel.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_SIPAccount.h"
#include <QShowEvent>

Tfrm_SIPAccount* frm_SIPAccount = nullptr;

// The order matters: btnDefaultStunClick takes the first entry as the default.
const QStringList Tfrm_SIPAccount::StunHosts{
    QStringLiteral("stun.l.google.com:19302"),  QStringLiteral("stun1.l.google.com:19302"),
    QStringLiteral("stun2.l.google.com:19302"), QStringLiteral("stun3.l.google.com:19302"),
    QStringLiteral("stun4.l.google.com:19302"), QStringLiteral("stun.sipgate.net:3478"),
};

namespace {
QString yesNo(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
// An empty box becomes an invalid QVariant, so it is handed on as no value and not as an empty
// string.
QVariant textOrNull(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }
} // namespace

Tfrm_SIPAccount::Tfrm_SIPAccount(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SIPAccount>())
{
    ui->setupUi(this);
    ADOQuery_SELECT_SIP_CHANEL = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SELECT_SIP_CHANEL->setObjectName(QStringLiteral("ADOQuery_SELECT_SIP_CHANEL"));
    // every column but the passwords, which stay on the server; whether they are stored
    ADOQuery_SELECT_SIP_CHANEL->setSql(QStringLiteral(
        "SELECT c.ID_LIST_SIP_CHANEL, c.NAME_SIP_CHANEL, c.SIP_DOMAIN, c.LISTEN_PORT, c.SIP_USERNAME, c.SIP_LOGIN, "
        "c.INSIDE_NUMBER, c.COUNT_LINE, c.OUTBOUNT_PROXY, c.PROXY_ENABLED, c.PROXY_LOGIN, c.ENABLED_STRUN, "
        "c.STUN_SEVER, c.ENABLED_ICE, c.SIP_EXPIRE, coalesce(s.SIP_PASSWORD_SET, false) AS SIP_PASSWORD_SET, "
        "coalesce(s.PROXY_PWD_SET, false) AS PROXY_PWD_SET "
        "FROM LIST_SIP_CHANEL c LEFT JOIN SIP_CHANEL_SECRETS_SET() s ON s.ID_LIST_SIP_CHANEL = c.ID_LIST_SIP_CHANEL "
        "WHERE c.ID_LIST_SIP_CHANEL = :ID_LIST_SIP_CHANEL"));
    // The select joins the table with a function's result, so the table and the key that a post
    // goes by are named explicitly.
    ADOQuery_SELECT_SIP_CHANEL->setUpdateTable(QStringLiteral("LIST_SIP_CHANEL"));
    ADOQuery_SELECT_SIP_CHANEL->setKeyFields({QStringLiteral("ID_LIST_SIP_CHANEL")});
    ADOQuery_SELECT_SIP_CHANEL->BeforePost = [this](ado::DataSet& d) { BeforePost(d); };
    ADOQuery_SELECT_SIP_CHANEL->AfterPost = [this](ado::DataSet&) { ui->btnSave->setEnabled(false); };

    ui->cxDBComboBoxStun->addItems(StunHosts);
    // Adding items to an empty combo box selects the first one; -1 undoes that, so no server looks
    // chosen. Both calls come before the signals are connected and therefore don't count as edits.
    ui->cxDBComboBoxStun->setCurrentIndex(-1);

    for (QLineEdit* e : {ui->cxDBTextEditDomain, ui->cxDBTextEditPort, ui->cxDBTextEditNumber, ui->cxDBTextEditLogin,
                         ui->cxDBTextEditPassword, ui->cxDBTextEditInside, ui->cxDBTextEditProxy,
                         ui->cxDBTextEditProxyLogin, ui->cxDBTextEditProxyPassword})
        connect(e, &QLineEdit::textChanged, this, &Tfrm_SIPAccount::Edited);
    for (QCheckBox* c : {ui->cxDBCheckBoxProxy, ui->cxDBCheckBoxStun, ui->cxDBCheckBoxIce})
        connect(c, &QCheckBox::toggled, this, &Tfrm_SIPAccount::Edited);
    connect(ui->cxDBComboBoxStun, &QComboBox::currentTextChanged, this, &Tfrm_SIPAccount::Edited);
    connect(ui->cxDBSpinEditExpire, &QSpinBox::valueChanged, this, &Tfrm_SIPAccount::Edited);
    // "Показать" shows only what was typed now: a stored password never reaches the dialog
    connect(ui->cbShowPassword, &QCheckBox::toggled, this, [this](bool on) {
        ui->cxDBTextEditPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(ui->cbShowProxyPassword, &QCheckBox::toggled, this, [this](bool on) {
        ui->cxDBTextEditProxyPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(ui->btnSave, &QPushButton::clicked, this, &Tfrm_SIPAccount::btnSaveClick);
    connect(ui->btnDefaultStun, &QPushButton::clicked, this, &Tfrm_SIPAccount::btnDefaultStunClick);
}

// Defined here, where the Ui class is complete, as the unique_ptr in the header needs it to delete
// the form.
Tfrm_SIPAccount::~Tfrm_SIPAccount()
{
    if (frm_SIPAccount == this)
        frm_SIPAccount = nullptr;
}

void Tfrm_SIPAccount::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. Reading the row again then would wipe out what the user has typed.
    if (Event->spontaneous())
        return;
    // Qt doesn't support exceptions passing through its event handlers, so a failed read ends here
    // as a message.
    try {
        FormShow();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_SIPAccount::FormShow()
{
    // The query is closed before the parameter changes, so that opening it runs the select for the
    // current AccountId.
    ADOQuery_SELECT_SIP_CHANEL->close();
    ADOQuery_SELECT_SIP_CHANEL->paramByName(QStringLiteral("ID_LIST_SIP_CHANEL")).setValue(AccountId);
    ADOQuery_SELECT_SIP_CHANEL->open();
    ShowRow();
}

void Tfrm_SIPAccount::ShowRow()
{
    // The setters below emit the same signals as the user's typing. While this flag is set Edited
    // ignores them; otherwise merely loading a row would put the query into edit.
    m_loading = true;
    ado::Query& d = *ADOQuery_SELECT_SIP_CHANEL;
    // Without a row the texts are empty, the boxes unchecked and the expiry 300.
    const bool row = !d.isEmpty();
    auto text = [&](const char* f) { return row ? d.fieldByName(QLatin1String(f)).asString() : QString(); };
    auto flag = [&](const char* f) { return row && d.fieldByName(QLatin1String(f)).asBoolean(); };
    ui->cxDBLabelId->setText(text("ID_LIST_SIP_CHANEL"));
    ui->cxDBTextEditDomain->setText(text("SIP_DOMAIN"));
    ui->cxDBTextEditPort->setText(text("LISTEN_PORT"));
    ui->cxDBTextEditNumber->setText(text("SIP_USERNAME"));
    ui->cxDBTextEditLogin->setText(text("SIP_LOGIN"));
    ui->cxDBTextEditInside->setText(text("INSIDE_NUMBER"));
    ui->cxDBTextEditProxy->setText(text("OUTBOUNT_PROXY"));
    ui->cxDBTextEditProxyLogin->setText(text("PROXY_LOGIN"));
    ui->cxDBCheckBoxProxy->setChecked(flag("PROXY_ENABLED"));
    ui->cxDBComboBoxStun->setCurrentText(text("STUN_SEVER"));
    ui->cxDBCheckBoxStun->setChecked(flag("ENABLED_STRUN"));
    ui->cxDBCheckBoxIce->setChecked(flag("ENABLED_ICE"));
    // A null expiry is told apart from a stored 0 and shown as 300. Since saving always writes the
    // spin box, such an account gets its null replaced by the number shown.
    const bool expireSet = row && !d.fieldByName(QStringLiteral("SIP_EXPIRE")).isNull();
    ui->cxDBSpinEditExpire->setValue(expireSet ? d.fieldByName(QStringLiteral("SIP_EXPIRE")).asInteger() : 300);
    // Kept for btnSaveClick, which accepts an empty password box only when a password is already
    // stored.
    m_passwordSet = flag("SIP_PASSWORD_SET");
    m_proxyPasswordSet = flag("PROXY_PWD_SET");
    for (QLineEdit* e : {ui->cxDBTextEditPassword, ui->cxDBTextEditProxyPassword})
        e->clear();
    // The placeholder tells the user that a password exists, while the box itself stays empty and
    // so counts as "nothing typed" on saving.
    ui->cxDBTextEditPassword->setPlaceholderText(m_passwordSet ? QStringLiteral("задан") : QString());
    ui->cxDBTextEditProxyPassword->setPlaceholderText(m_proxyPasswordSet ? QStringLiteral("задан") : QString());
    ui->btnSave->setEnabled(false);
    m_loading = false;
}

void Tfrm_SIPAccount::Edited()
{
    if (m_loading)
        return;
    ado::Query& d = *ADOQuery_SELECT_SIP_CHANEL;
    // Only a query in browse state is switched to edit, so the second and later keystrokes leave
    // the edit in progress alone.
    if (d.active() && !d.isEmpty() && d.state() == ado::DataSetState::Browse)
        d.edit();
    ui->btnSave->setEnabled(true);
}

void Tfrm_SIPAccount::btnDefaultStunClick()
{
    ui->cxDBComboBoxStun->setCurrentText(StunHosts.first());
    // Called directly because the combo box emits no change signal when it already shows this
    // host.
    Edited();
}

// an account saved with only the number or only the login has both equal
void Tfrm_SIPAccount::BeforePost(ado::DataSet& Row)
{
    // Runs from the post in btnSaveClick, after the fields were set, and so overrides the null
    // written for an empty box. With number "101" and no login, SIP_LOGIN becomes "101". The check
    // there that one of the two is filled means there is something to copy.
    if (ui->cxDBTextEditNumber->text().isEmpty())
        Row.fieldByName(QStringLiteral("SIP_USERNAME")).setValue(textOrNull(ui->cxDBTextEditLogin->text()));
    if (ui->cxDBTextEditLogin->text().isEmpty())
        Row.fieldByName(QStringLiteral("SIP_LOGIN")).setValue(textOrNull(ui->cxDBTextEditNumber->text()));
}

// Checks the boxes first and returns before anything is touched if the domain, both number and
// login, or a needed password is absent. The rest runs in one transaction, and an error leaves the
// dialog open with the typed values still in it.
void Tfrm_SIPAccount::btnSaveClick()
{
    if (ui->cxDBTextEditDomain->text().isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Вы не указали название домена. Без указания домена sip-аккаунт работать не будет."));
        return;
    }
    if (ui->cxDBTextEditNumber->text().isEmpty() && ui->cxDBTextEditLogin->text().isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Укажите sip-номер либо логин. Без указания номера либо логина sip-аккаунт работать не будет."));
        return;
    }
    const QString password = ui->cxDBTextEditPassword->text();
    const QString proxyPassword = ui->cxDBTextEditProxyPassword->text();
    if (password.isEmpty() && !m_passwordSet) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "Укажите пароль для sip-аккаунта. Без указания пароля(PIN-кода) sip-аккаунт работать не будет."));
        return;
    }
    ado::Query& d = *ADOQuery_SELECT_SIP_CHANEL;
    try {
        ado::Connection& connection = *DataModule1->ADOConnection1;
        ado::Transaction transaction(connection);
        // After typing, or after an attempt that failed, the query may already be in edit; only
        // browse state needs the switch.
        if (d.state() == ado::DataSetState::Browse)
            d.edit();
        auto set = [&d](const char* f, const QVariant& v) { d.fieldByName(QLatin1String(f)).setValue(v); };
        set("SIP_DOMAIN", ui->cxDBTextEditDomain->text());
        // A blank port is stored as null, and one that isn't a number from 1 to 65535 as 5060:
        // "5070" gives 5070, while "abc" and "70000" both give 5060.
        bool portOk = false;
        const int port = ui->cxDBTextEditPort->text().trimmed().toInt(&portOk);
        set("LISTEN_PORT", ui->cxDBTextEditPort->text().trimmed().isEmpty() ? QVariant()
                           : QVariant(portOk && port > 0 && port < 65536 ? port : 5060));
        set("SIP_USERNAME", textOrNull(ui->cxDBTextEditNumber->text()));
        set("SIP_LOGIN", textOrNull(ui->cxDBTextEditLogin->text()));
        set("INSIDE_NUMBER", textOrNull(ui->cxDBTextEditInside->text()));
        set("OUTBOUNT_PROXY", textOrNull(ui->cxDBTextEditProxy->text()));
        set("PROXY_LOGIN", textOrNull(ui->cxDBTextEditProxyLogin->text()));
        set("PROXY_ENABLED", yesNo(ui->cxDBCheckBoxProxy->isChecked()));
        set("STUN_SEVER", textOrNull(ui->cxDBComboBoxStun->currentText()));
        set("ENABLED_STRUN", yesNo(ui->cxDBCheckBoxStun->isChecked()));
        set("ENABLED_ICE", yesNo(ui->cxDBCheckBoxIce->isChecked()));
        set("SIP_EXPIRE", ui->cxDBSpinEditExpire->value());
        // the passwords first: a refused row then leaves the dialog in edit, nothing stored
        if (!password.isEmpty() || !proxyPassword.isEmpty()) {
            // Uses the connection that holds the transaction, so the passwords and the row are
            // committed together. If both boxes are empty the function isn't called at all; if one
            // is filled, the other goes as a null.
            ado::Command secrets(&connection);
            secrets.setCommandText(QStringLiteral(
                "SELECT SET_SIP_CHANEL_SECRETS(:ID_LIST_SIP_CHANEL, :SIP_PASSWORD, :PROXY_PWD)"));
            secrets.paramByName(QStringLiteral("ID_LIST_SIP_CHANEL")).setValue(AccountId);
            secrets.paramByName(QStringLiteral("SIP_PASSWORD")).setValue(textOrNull(password));
            secrets.paramByName(QStringLiteral("PROXY_PWD")).setValue(textOrNull(proxyPassword));
            secrets.execute();
        }
        // Posting triggers BeforePost, which completes the number and login pair before the row is
        // written.
        d.post();
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    ui->cxDBTextEditPassword->clear();
    ui->cxDBTextEditProxyPassword->clear();
    // The accounts list may not exist, as this dialog doesn't depend on it; if it does, it is
    // refreshed after the commit and so can read the saved row.
    if (frm_ListSipChanel)
        frm_ListSipChanel->btnRefreshClick();
    accept();
}
