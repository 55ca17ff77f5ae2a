/*
 * Loads one row of MANAGERS into a dialog, lets the user edit it and writes it back with a single
 * UPDATE. The widgets are not bound to the data: FormShow copies the row into them when the window
 * is shown, and Save collects the texts again, checks them and writes them in a transaction. The
 * enabled state of ButtonSave doubles as the mark for unsaved changes: Modified sets it, loading
 * and saving clear it, and reject asks its question by it. m_loading keeps the program's own
 * filling of the widgets from counting as an edit.
 */
#include "Tfrm_UserDiscript.h"
#include "ErrorText.h"
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "UsersAdministration.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_UserDiscript.h"
#include <QCloseEvent>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

Tfrm_UserDiscript* frm_UserDiscript = nullptr;

namespace {
// The list of columns leaves the password out on purpose: FormShow empties the password box, and
// Save sends a new password by its own statement.
const QString RowSql = QStringLiteral(
    "SELECT ID_MANAGER, MANAGER_NAME, ADRES_HOME, TELEPHON_HOME, TELEPHON_JOB, E_MAIL, DATA_HAPY, ID_KPI, LOGIN,\n"
    "       ID_GROUP, ID_GROUP_COMPANY, ID_LIST_SIP_CHANEL\n"
    "FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER");
// Writes all the columns whether edited or not, so Save has to give each parameter a value, the
// untouched ones included.
const QString SaveSql = QStringLiteral(
    "UPDATE MANAGERS SET MANAGER_NAME = :MANAGER_NAME, ADRES_HOME = :ADRES_HOME, TELEPHON_HOME = :TELEPHON_HOME,\n"
    "       TELEPHON_JOB = :TELEPHON_JOB, E_MAIL = :E_MAIL, DATA_HAPY = :DATA_HAPY, ID_KPI = :ID_KPI,\n"
    "       LOGIN = :LOGIN, ID_GROUP = :ID_GROUP, ID_GROUP_COMPANY = :ID_GROUP_COMPANY,\n"
    "       ID_LIST_SIP_CHANEL = :ID_LIST_SIP_CHANEL\n"
    "WHERE ID_MANAGER = :ID_MANAGER");
} // namespace

Tfrm_UserDiscript::Tfrm_UserDiscript(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_UserDiscript>())
{
    ui->setupUi(this);
    // Without a data module the query gets a null connection. Nothing is opened here, because
    // ManagerId is only set once the object exists.
    ADOQuery_SELECT = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    ADOQuery_SELECT->setSql(RowSql);
    // Read-only because changes never go back through this query; Save uses SaveSql.
    ADOQuery_SELECT->setReadOnly(true);
    ADOQuery_SIP = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery_SIP->setObjectName(QStringLiteral("ADOQuery_SIP"));
    // the password stays on the server: only whether one is stored
    ADOQuery_SIP->setSql(QStringLiteral(
        "SELECT c.ID_LIST_SIP_CHANEL, c.SIP_USERNAME, c.SIP_LOGIN, coalesce(s.SIP_PASSWORD_SET, false) AS SIP_PASSWORD_SET "
        "FROM LIST_SIP_CHANEL c LEFT JOIN SIP_CHANEL_SECRETS_SET() s ON s.ID_LIST_SIP_CHANEL = c.ID_LIST_SIP_CHANEL "
        "WHERE c.ID_LIST_SIP_CHANEL = :ID_LIST_SIP_CHANEL"));
    ADOQuery_SIP->setReadOnly(true);

    // textEdited comes only from typing, so the setText calls in FormShow do not raise it. The
    // memo and the combos below have signals that also fire on changes made by the program, which
    // is why Modified has to test m_loading.
    for (QLineEdit* e : {ui->DBEdit_name, ui->DBEdit_phone_home, ui->DBEdit_phone_job, ui->DBEdit_email,
                         ui->DBDateEdit_hapy, ui->DBEdit_login, ui->DBEdit_password})
        connect(e, &QLineEdit::textEdited, this, &Tfrm_UserDiscript::Modified);
    connect(ui->DBMemo_adres, &QPlainTextEdit::textChanged, this, &Tfrm_UserDiscript::Modified);
    for (QComboBox* c : {ui->DBLookupComboBox_kpi, ui->DBLookupComboBox_group, ui->DBLookupComboBox_department,
                         ui->DBLookupComboBox_sip})
        connect(c, &QComboBox::currentTextChanged, this, &Tfrm_UserDiscript::Modified);
    // This combo has two slots: Modified marks the card as changed, and SipTextChanged refreshes
    // the account boxes even while m_loading is set.
    connect(ui->DBLookupComboBox_sip, &QComboBox::currentTextChanged, this, &Tfrm_UserDiscript::SipTextChanged);
    connect(ui->ButtonSave, &QPushButton::clicked, this, &Tfrm_UserDiscript::ButtonSaveClick);
    connect(ui->ButtonSipLines, &QPushButton::clicked, this, &Tfrm_UserDiscript::ButtonSipLinesClick);
    admin::ConnectMailButton(ui->ButtonMail, ui->DBEdit_email);
}

Tfrm_UserDiscript::~Tfrm_UserDiscript()
{
    // Only the instance the global points to may clear it; destroying another card must leave the
    // pointer alone.
    if (frm_UserDiscript == this)
        frm_UserDiscript = nullptr;
}

QObject* Tfrm_UserDiscript::usersQuery() const { return UsersQuery; }
// An object that is not an ado::DataSet becomes null here, and Save then skips the refresh of the
// caller's list.
void Tfrm_UserDiscript::setUsersQuery(QObject* Query) { UsersQuery = qobject_cast<ado::DataSet*>(Query); }

void Tfrm_UserDiscript::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void Tfrm_UserDiscript::ReadLookups()
{
    admin::FillKeyedCombo(ui->DBLookupComboBox_group,
                          QStringLiteral("SELECT ID_GROUP, DISCRIPT_GROUP1 FROM GROUPS ORDER BY DISCRIPT_GROUP1"));
    admin::FillKeyedCombo(ui->DBLookupComboBox_department,
                          QStringLiteral("SELECT ID_GROUP_COMPANY, DISCRIPT_GROUP_COMPANY FROM GROUPS_COMPANY "
                                         "ORDER BY DISCRIPT_GROUP_COMPANY"));
    admin::FillKeyedCombo(ui->DBLookupComboBox_kpi, QStringLiteral("SELECT ID_KPI, NAME FROM LIST_SPR_KPI ORDER BY NAME"));
    admin::FillKeyedCombo(ui->DBLookupComboBox_sip,
                          QStringLiteral("SELECT ID_LIST_SIP_CHANEL, " SIP_ACCOUNT_TEXT
                                         " FROM LIST_SIP_CHANEL ORDER BY ID_LIST_SIP_CHANEL"));
}

// Checks the rights first, then reads the row, then the lookup lists, and only then fills the
// widgets. The lists must come before the choices, since a key can only be found among items
// already loaded.
void Tfrm_UserDiscript::FormShow()
{
    // also when another window than the users list opens it
    m_refused = admin::RefuseUnlessUsersAdministrator(this);
    if (m_refused)
        return;
    m_loading = true;
    try {
        // The key can arrive in two ways: in ManagerId, or as a value already set on the parameter
        // of ADOQuery_SELECT. In the second case it is copied to ManagerId, because Save takes the
        // key from there.
        if (ManagerId > 0)
            ADOQuery_SELECT->paramByName(QStringLiteral("ID_MANAGER")).setValue(ManagerId);
        else
            ManagerId = ADOQuery_SELECT->paramByName(QStringLiteral("ID_MANAGER")).value().toInt();
        // Closed first so that a card shown again runs the query with the present key.
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->open();
    } catch (const std::exception& e) {
        m_loading = false;
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    ReadLookups();
    if (!ADOQuery_SELECT->isEmpty()) {
        auto text = [this](const char* f) { return ADOQuery_SELECT->fieldByName(QLatin1String(f)).asString(); };
        // Selects the item holding the field's key; a null key or one missing from the list
        // selects nothing. The edit text is then emptied by hand, because FillKeyedCombo may have
        // put the text of the previous user back, and Save looks keys up by that text.
        auto choose = [this](QComboBox* c, const char* f) {
            const QVariant key = ADOQuery_SELECT->fieldByName(QLatin1String(f)).value();
            c->setCurrentIndex(key.isNull() ? -1 : c->findData(key));
            if (c->isEditable() && c->currentIndex() < 0)
                c->setEditText(QString());
        };
        ui->DBEdit_name->setText(text("MANAGER_NAME"));
        ui->DBMemo_adres->setPlainText(text("ADRES_HOME"));
        ui->DBEdit_phone_home->setText(text("TELEPHON_HOME"));
        ui->DBEdit_phone_job->setText(text("TELEPHON_JOB"));
        ui->DBEdit_email->setText(text("E_MAIL"));
        // A null date gives an invalid QDateTime and so an empty box, which ReadBirthDate turns
        // into null again on saving.
        const QDateTime born = ADOQuery_SELECT->fieldByName(QStringLiteral("DATA_HAPY")).value().toDateTime();
        ui->DBDateEdit_hapy->setText(born.isValid() ? born.date().toString(QStringLiteral("dd.MM.yyyy")) : QString());
        ui->DBEdit_login->setText(text("LOGIN"));
        ui->DBEdit_password->clear();
        choose(ui->DBLookupComboBox_kpi, "ID_KPI");
        choose(ui->DBLookupComboBox_group, "ID_GROUP");
        choose(ui->DBLookupComboBox_department, "ID_GROUP_COMPANY");
        choose(ui->DBLookupComboBox_sip, "ID_LIST_SIP_CHANEL");
        // Called directly because the combo sends no signal when the chosen text equals the one it
        // already shows.
        SipTextChanged(ui->DBLookupComboBox_sip->currentText());
    }
    m_loading = false;
    ui->ButtonSave->setEnabled(false);
    ui->DBEdit_name->setFocus();
}

void Tfrm_UserDiscript::Modified()
{
    if (!m_loading)
        ui->ButtonSave->setEnabled(true);
}

void Tfrm_UserDiscript::SipTextChanged(const QString& Text)
{
    // For "ID[12]  host user" the key is 12 and its account is read. A text without a usable key,
    // such as the empty one while the combo is refilled, returns before any query.
    const int key = admin::SipLineKeyOf(Text);
    if (key < 0)
        return;
    try {
        ADOQuery_SIP->close();
        ADOQuery_SIP->paramByName(QStringLiteral("ID_LIST_SIP_CHANEL")).setValue(key);
        ADOQuery_SIP->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    const bool found = !ADOQuery_SIP->isEmpty();
    auto text = [this, found](const char* f) {
        return found ? ADOQuery_SIP->fieldByName(QLatin1String(f)).asString() : QString();
    };
    ui->DBEdit_sip_user->setText(text("SIP_USERNAME"));
    ui->DBEdit_sip_login->setText(text("SIP_LOGIN"));
    // The eight asterisks are a fixed text that only tells that a password is stored. Save does
    // not read this box.
    ui->DBEdit_sip_password->setText(found && ADOQuery_SIP->fieldByName(QStringLiteral("SIP_PASSWORD_SET")).asBoolean()
                                         ? QStringLiteral("********")
                                         : QString());
}

void Tfrm_UserDiscript::ButtonSipLinesClick()
{
    admin::ShowListWindow(QStringLiteral("Tfrm_ListSipChanel"), QStringLiteral("Ошибка вызова окна  "));
    // Refilling the combo changes its text for a moment, which must not enable ButtonSave. The
    // former value is put back instead of a plain false, so a load in progress would stay marked.
    const bool loading = m_loading;
    m_loading = true;
    admin::FillKeyedCombo(ui->DBLookupComboBox_sip,
                          QStringLiteral("SELECT ID_LIST_SIP_CHANEL, " SIP_ACCOUNT_TEXT
                                         " FROM LIST_SIP_CHANEL ORDER BY ID_LIST_SIP_CHANEL"));
    m_loading = loading;
}

bool Tfrm_UserDiscript::Save()
{
    // The values go in by position, in the order of TUserTexts. All are strings, so two swapped
    // ones would still compile and end up in the wrong columns.
    const admin::TUserTexts texts{ui->DBEdit_name->text(),      ui->DBMemo_adres->toPlainText(),
                                  ui->DBEdit_phone_home->text(), ui->DBEdit_phone_job->text(),
                                  ui->DBEdit_email->text(),      ui->DBEdit_login->text(),
                                  ui->DBEdit_password->text()};
    const QString problem = admin::UserTextsProblem(texts);
    if (!problem.isEmpty()) {
        DataModule1->ShowInfoMessage(problem);
        return false;
    }
    QVariant born;
    if (!admin::ReadBirthDate(ui->DBDateEdit_hapy->text(), born)) {
        DataModule1->ShowInfoMessage(QStringLiteral("Дата рождения указана неверно: введите её как ДД.ММ.ГГГГ."));
        return false;
    }
    const int sipKey = admin::SipLineKeyOf(ui->DBLookupComboBox_sip->currentText());
    // An empty box also gives -1 but is allowed and stored as 0 further down. Only a text that is
    // there and has no usable key stops the save.
    if (sipKey < 0 && !ui->DBLookupComboBox_sip->currentText().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Линия VoIP указана неверно: выберите её из списка."));
        return false;
    }
    // A null that still carries the integer type, for combos whose text matches no item.
    const QVariant nullKey(QMetaType(QMetaType::Int));
    try {
        // The row and the password belong to one transaction: commit is reached only when both
        // statements ran without an exception.
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        ado::Command update(DataModule1->ADOConnection1);
        update.setCommandText(SaveSql);
        update.paramByName(QStringLiteral("MANAGER_NAME")).setValue(texts.Name);
        update.paramByName(QStringLiteral("ADRES_HOME")).setValue(texts.Address);
        update.paramByName(QStringLiteral("TELEPHON_HOME")).setValue(texts.PhoneHome);
        update.paramByName(QStringLiteral("TELEPHON_JOB")).setValue(texts.PhoneJob);
        update.paramByName(QStringLiteral("E_MAIL")).setValue(texts.Email);
        update.paramByName(QStringLiteral("DATA_HAPY")).setValue(born);
        update.paramByName(QStringLiteral("ID_KPI")).setValue(admin::KeyOfComboText(ui->DBLookupComboBox_kpi, nullKey));
        update.paramByName(QStringLiteral("LOGIN")).setValue(texts.Login);
        update.paramByName(QStringLiteral("ID_GROUP"))
            .setValue(admin::KeyOfComboText(ui->DBLookupComboBox_group, nullKey));
        update.paramByName(QStringLiteral("ID_GROUP_COMPANY"))
            .setValue(admin::KeyOfComboText(ui->DBLookupComboBox_department, nullKey));
        update.paramByName(QStringLiteral("ID_LIST_SIP_CHANEL")).setValue(sipKey < 0 ? 0 : sipKey);
        update.paramByName(QStringLiteral("ID_MANAGER")).setValue(ManagerId);
        update.execute();
        // a typed password is hashed by the server; an empty box keeps the stored one
        if (!texts.Password.isEmpty()) {
            ado::Query password(DataModule1->ADOConnection1);
            password.setSql(QStringLiteral("SELECT SET_MANAGER_PASSWORD(:ID_MANAGER, :PASWORD) AS CHANGED"));
            password.paramByName(QStringLiteral("ID_MANAGER")).setValue(ManagerId);
            password.paramByName(QStringLiteral("PASWORD")).setValue(texts.Password);
            password.open();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибки сохранения изменений: ") + ExceptionText(e));
        return false;
    }
    // The changes are committed by now, so the card counts as unchanged and the password will not
    // be sent a second time.
    ui->DBEdit_password->clear();
    ui->ButtonSave->setEnabled(false);
    if (UsersQuery && UsersQuery->active()) {
        // A failure here has its own handler because the data is already stored: the user sees the
        // message, yet Save still returns true and the card can close.
        try {
            DataModule1->ReopenAndLocate(ManagerId, UsersQuery, QStringLiteral("ID_MANAGER"));
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
    return true;
}

void Tfrm_UserDiscript::ButtonSaveClick()
{
    if (Save()) {
        m_saved = true;
        // accept does not pass through reject, so no question about saving follows.
        accept();
    }
}

void Tfrm_UserDiscript::reject()
{
    // A refused window closes without a question: FormShow left before it could switch ButtonSave
    // off, so the button's state says nothing then. Otherwise "yes" followed by a failed Save
    // keeps the card open with the typed texts, while "no" drops them.
    if (!m_refused && ui->ButtonSave->isEnabled()) {
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?")) && !Save())
            return;
    }
    QDialog::reject();
}

// The event itself is ignored so that the window stays when reject returns early; when it goes on,
// QDialog::reject hides the window.
void Tfrm_UserDiscript::closeEvent(QCloseEvent* Event)
{
    // the close box goes through reject and its question
    Event->ignore();
    reject();
}
