/*
 * Configures, registers and releases the user's SIP line and keeps the softphone window in step
 * with it. The power button calls ChangePhoneState, which goes through CONECT_LINE and
 * InitSIPServer to fill the phone object's config from the database and apply it, or through
 * FreeSIPServer to unregister. The outcome comes back as an event: CAbtoPhone1Registered reads the
 * start of the message and hands over to RegistrationSuccess, Unregistration or
 * RegistrationFailure. LineRegistered, PhoneOn and UnregisterPending carry the state between the
 * request and its answer. Call events are stored in the Event fields or passed on to the Sync
 * methods, and the constructor must have made the queries, panels and phone before any of this
 * runs.
 */
#include "Tfrm_SoftPhone.h"
#include "MailComposeDialog.h"
#include "ErrorText.h"
#include "SipDevices.h"
#include "SipPhone.h"
#include "SoftPhoneInternals.h"
#include "TDataModule1.h"
#include "Tfrm_AddDetailSendingEmails.h"
#include "Tfrm_AddListSendingEmails.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_GetPhoneNumber.h"
#include "Tfrm_ListIncomingCalls.h"
#include "Tfrm_FiltrSendingEmails.h"
#include "Tfrm_InviteToDashboard.h"
#include "Tfrm_ViewEmailPriview.h"
#include "Tfrm_ListSipChanel.h"
#include "Tfrm_SIPAccount.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "ui_Tfrm_SoftPhone.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextStream>
#include <QTreeWidget>
#include <QUuid>
#include <stdexcept>

// Its address is given to the window hook in InstallCommunicationWindows, and the destructor
// clears it.
Tfrm_SoftPhone* frm_SoftPhone = nullptr;

using namespace softphone;

namespace {

// The title without a number; Unregistration puts it back after CONECT_LINE has shown the number
// in it.
const QString CaptionBase = QStringLiteral("VoIP телефон звонки по SIP каналу.");
constexpr int SubItems = 12;   // sub-items of a line after its caption


// the whole prefix, case-sensitively
bool startsWith(const QString& Message, const QString& Prefix)
{
    return Message.size() >= Prefix.size() && QStringView(Message).left(Prefix.size()) == Prefix;
}

// A missing column counts as false, and so does any text other than "True" in whatever letter
// case: "true" passes, "1" does not.
bool isTrueText(ado::Query& q, const char* Column)
{
    return q.fieldIndex(QLatin1String(Column)) >= 0
           && q.fieldByName(QLatin1String(Column)).asString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// A missing column reads as an empty text, so the callers treat it like a setting left blank.
QString textOf(ado::Query& q, const char* Column)
{
    return q.fieldIndex(QLatin1String(Column)) >= 0 ? q.fieldByName(QLatin1String(Column)).asString() : QString();
}

} // namespace

Tfrm_SoftPhone::Tfrm_SoftPhone(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SoftPhone>())
{
    ui->setupUi(this);
    // Without the data module the queries are still created, with a null connection, so the window
    // itself can be built.
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    // Each query starts read-only and takes this window as its parent; the one the window edits is
    // made writable further down.
    auto query = [&](const char* name, const char* sql) {
        auto* q = new ado::Query(connection, this);
        q->setObjectName(QLatin1String(name));
        q->setReadOnly(true);
        q->setSql(QLatin1String(sql));
        return q;
    };
    ADOQuery_SELECT_COMPANY_INSERT =
        query("ADOQuery_SELECT_COMPANY_INSERT", "SELECT * FROM COMPANY WHERE ID_COMPANY =:ID_COMPANY");
    ADOQuery_CL_LIST_INSERT = query("ADOQuery_CL_LIST_INSERT",
                                    "select * from list_contact_man where list_contact_man.ID_CONTACT_MAN = :ID_CONTACT_MAN");
    ADOQuery_SELECT_COMPANY = query("ADOQuery_SELECT_COMPANY", "SELECT * FROM COMPANY WHERE ID_COMPANY =:ID_COMPANY");
    ADOQuery_CL_LIST = query(
        "ADOQuery_CL_LIST",
        "select ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, DISCRIPTION_CONTACT_MAN, DISCRIPTION_CONTACT_MAN2, "
        "DATA_HAPY, NAME_PART, FAM_PART, OTCH_PART, RECOM_TIME_CONTACT, ID_LIST_STATUS_CONTACT_MAN, TRASH, "
        "MANAGER_TRASH, DATE_TRASH from list_contact_man where ID_CONTACT_MAN = :ID_CONTACT_MAN");
    // The parameters start at 0, the same value the opened handlers below pass on when their
    // source query is empty.
    ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(0);
    ADOQuery_CL_LIST->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(0);
    // the match of a number: the caller's key worked out once (a sub-select, so that a kept
    // statement plans the same whatever the number) and looked up in the index of the phones'
    // keys, then the rows of the keys found, read by their ids in the order of the ids. The window shows the counterparty's
    // name and passes its id on (to the card, the new task), so that is all it reads.
    ADOQuery_SELECT_COMPANY_IN = query(
        "ADOQuery_SELECT_COMPANY_IN",
        "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME FROM COMPANY WHERE COMPANY.ID_COMPANY = ANY (ARRAY("
        "SELECT t.ID_COMPANY FROM LIST_TELEPHONES t "
        "WHERE dbo.PHONE_KEY(t.TELEPHONE::text) = (SELECT dbo.PHONE_KEY(CAST(:TELEPHONE AS text))))) "
        "ORDER BY COMPANY.ID_COMPANY");
    ADOQuery_CL_LIST_IN = query(
        "ADOQuery_CL_LIST_IN",
        "select m.ID_CONTACT_MAN, m.ID_COMPANY, m.CONTACT_MAN_NAME, m.DISCRIPTION_CONTACT_MAN, m.DISCRIPTION_CONTACT_MAN2, "
        "m.DATA_HAPY, m.NAME_PART, m.FAM_PART, m.OTCH_PART, m.RECOM_TIME_CONTACT, m.ID_LIST_STATUS_CONTACT_MAN, m.TRASH, "
        "m.MANAGER_TRASH, m.DATE_TRASH from list_contact_man m where m.ID_COMPANY = CAST(:ID_COMPANY AS integer) "
        "and m.ID_CONTACT_MAN = any (array(select t.ID_CONTACT_MAN from LIST_TELEPHONES t "
        "where dbo.PHONE_KEY(t.TELEPHONE::text) = (select dbo.PHONE_KEY(CAST(:TELEPHONE AS text))))) "
        "order by m.ID_CONTACT_MAN");
    ADOQuery_SELECT_SHOW_PHONE =
        query("ADOQuery_SELECT_SHOW_PHONE", "SELECT ID_MANAGER, SHOW_PHONE_PANEL FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER");
    // the only dataset the window edits: the auto-start box, posted at once
    ADOQuery_SELECT_SHOW_PHONE->setReadOnly(false);
    // A changed row is written to MANAGERS and found again by ID_MANAGER, which is why the select
    // reads the key beside the edited column.
    ADOQuery_SELECT_SHOW_PHONE->setUpdateTable(QStringLiteral("MANAGERS"));
    ADOQuery_SELECT_SHOW_PHONE->setKeyFields({QStringLiteral("ID_MANAGER")});
    // the responsible user's number: the account's inside number, else its SIP user
    ADOQuery_SELECT_ID_MANAGER = query(
        "ADOQuery_SELECT_ID_MANAGER",
        "SELECT COMPANY.ID_COMPANY, MANAGERS.ID_MANAGER, MANAGERS.ID_LIST_SIP_CHANEL, "
        "COALESCE(NULLIF(btrim(c.INSIDE_NUMBER::text), ''), c.SIP_USERNAME::text) AS SIP_AUTHORIZATION_NAME "
        "FROM COMPANY INNER JOIN MANAGERS ON COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER "
        "LEFT JOIN LIST_SIP_CHANEL c ON c.ID_LIST_SIP_CHANEL = MANAGERS.ID_LIST_SIP_CHANEL "
        "WHERE COMPANY.ID_COMPANY = :ID_COMPANY");
    // Opening the _INSERT query pulls ADOQuery_SELECT_COMPANY along to the same counterparty. It
    // is closed first so that it is read again with the new id; an empty source passes 0.
    connect(ADOQuery_SELECT_COMPANY_INSERT, &ado::DataSet::opened, this, [this] {
        const int id = ADOQuery_SELECT_COMPANY_INSERT->isEmpty()
                           ? 0 : ADOQuery_SELECT_COMPANY_INSERT->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
        ADOQuery_SELECT_COMPANY->close();
        ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(id);
        ADOQuery_SELECT_COMPANY->open();
    });
    // The same chain for the contact person: opening ADOQuery_CL_LIST_INSERT re-reads
    // ADOQuery_CL_LIST with its id, or with 0 when nothing was found.
    connect(ADOQuery_CL_LIST_INSERT, &ado::DataSet::opened, this, [this] {
        const int id = ADOQuery_CL_LIST_INSERT->isEmpty()
                           ? 0 : ADOQuery_CL_LIST_INSERT->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger();
        ADOQuery_CL_LIST->close();
        ADOQuery_CL_LIST->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(id);
        ADOQuery_CL_LIST->open();
    });
    // Closing matters as much as opening: Unregistration closes ADOQuery_CL_LIST_IN, and the
    // parties on screen have to follow that too.
    for (ado::Query* q : {ADOQuery_SELECT_COMPANY_IN, ADOQuery_CL_LIST_IN}) {
        connect(q, &ado::DataSet::opened, this, &Tfrm_SoftPhone::ShowParties);
        connect(q, &ado::DataSet::closed, this, &Tfrm_SoftPhone::ShowParties);
    }
    // the account's columns but its passwords, the user's phone settings and his name
    ADOQuery_SELECT_LINE = query(
        "ADOQuery_SELECT_LINE",
        "SELECT c.ID_LIST_SIP_CHANEL, c.NAME_SIP_CHANEL, c.SIP_DOMAIN, c.LISTEN_PORT, c.SIP_USERNAME, c.SIP_LOGIN, "
        "c.INSIDE_NUMBER, c.COUNT_LINE, c.OUTBOUNT_PROXY, c.PROXY_ENABLED, c.PROXY_LOGIN, c.ENABLED_STRUN, c.STUN_SEVER, "
        "c.ENABLED_ICE, c.SIP_EXPIRE, p.ID_SIP_PHONE_CONFIG, p.ID_SIP_MANAGER, p.SIP_AUDIO_CODECS, "
        "p.SIP_PLAYBACK_DEVICE, p.SIP_CAPTURE_DEVICE, p.SIP_AUDIO_RECORD_FOLDER, p.SIP_MOH_ENABLED, p.SIP_MOH_FOLDER, "
        "p.SIP_VAD_ENABLED, p.SIP_LOG_FILENAME, p.SIP_LOG_LEVEL, p.IS_LOG_FORM, p.SIP_IP_PORT, p.SIP_RTP_START_RANGE, "
        "p.SIP_RTP_END_RANGE, MANAGERS.MANAGER_NAME "
        "FROM MANAGERS INNER JOIN LIST_SIP_CHANEL c ON MANAGERS.ID_LIST_SIP_CHANEL = c.ID_LIST_SIP_CHANEL "
        "LEFT JOIN LIST_SIP_PHONE_CONFIG p ON p.ID_SIP_MANAGER = MANAGERS.ID_MANAGER "
        "WHERE MANAGERS.ID_MANAGER = :ID_MANAGER");

    // the line list: the caption with its check box and twelve sub-items
    QTreeWidget* lines = ui->FLvCallList;
    // 12 sub-items and the caption make 13 columns, numbered 0 to 12, and the header list below
    // has one entry for each. A change of SubItems has to go into that list as well.
    lines->setColumnCount(SubItems + 1);
    lines->setHeaderLabels({QStringLiteral("конференция"), QStringLiteral("#"), QStringLiteral("статус"),
                            QStringLiteral("телефон"), QStringLiteral("IDк"), QStringLiteral("IDкл"),
                            QStringLiteral("путь"), QStringLiteral("контакт"), QStringLiteral("контрагент"),
                            QStringLiteral("направление"), QString(), QString(), QString()});
    // Widths for columns 0 to 9; columns 10 to 12 are hidden just below and need none.
    const int widths[] = {90, 1, 100, 125, 1, 1, 1, 180, 130, 1};
    for (int i = 0; i < int(std::size(widths)); ++i)
        lines->setColumnWidth(i, widths[i]);
    // Hidden columns still hold text, so the items double as the record of each line: column 12,
    // for one, keeps the number that GetPhoneNumberFromList looks at first.
    for (int i = 10; i <= SubItems; ++i)
        lines->setColumnHidden(i, true);
    for (int i : {1, 4, 5, 6, 9})
        lines->setColumnHidden(i, true);
    // the status bar: six panels
    const char* labels[] = {"статус", "", "код", "", "линия", ""};
    // Even panels are captions and odd ones their values: panel 4 says "линия" and panel 5 shows
    // the line's state. Panel 1 alone gets a stretch factor, so it takes the spare width.
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(QString::fromUtf8(labels[i]), ui->FStatusBar);
        m_panels[i]->setObjectName(QStringLiteral("FStatusBarPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(i % 2 ? 120 : 40);
        ui->FStatusBar->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    // Dark red in panel 5 stands for a line that is not registered; Registration and
    // RegistrationSuccess turn it teal.
    SetPanelColor(1, DarkRed);
    SetPanelColor(5, DarkRed);
    ui->cxPageControl1->setCurrentIndex(0);

    // the phone object; its engine starts on the first configuration
    CAbtoPhone1 = new sip::SipPhone(this);
    CAbtoPhone1->setObjectName(QStringLiteral("CAbtoPhone1"));
    // InitSIPServer builds the stack's log path from StateFolder(), so the folder is set before
    // the first configuration.
    CAbtoPhone1->SetStateFolder(QDir(PrivateFolder()).filePath(QStringLiteral("state")));
    // The results of registering and calling arrive through these signals, so they are connected
    // before any configuration can be applied.
    connect(CAbtoPhone1, &sip::SipPhone::OnInitialized, this, &Tfrm_SoftPhone::CAbtoPhone1Initialized);
    connect(CAbtoPhone1, &sip::SipPhone::OnRegistered, this, &Tfrm_SoftPhone::CAbtoPhone1Registered);
    connect(CAbtoPhone1, &sip::SipPhone::OnUnRegistered, this, &Tfrm_SoftPhone::CAbtoPhone1UnRegistered);
    connect(CAbtoPhone1, &sip::SipPhone::OnPhoneNotify, this, &Tfrm_SoftPhone::CAbtoPhone1PhoneNotify);
    connect(CAbtoPhone1, &sip::SipPhone::OnLineSwiched, this, &Tfrm_SoftPhone::CAbtoPhone1LineSwiched);
    connect(CAbtoPhone1, &sip::SipPhone::OnIncomingCall, this, &Tfrm_SoftPhone::CAbtoPhone1IncomingCall);
    connect(CAbtoPhone1, &sip::SipPhone::OnEstablishedCall, this, &Tfrm_SoftPhone::CAbtoPhone1EstablishedCall);
    connect(CAbtoPhone1, &sip::SipPhone::OnClearedCall, this, &Tfrm_SoftPhone::CAbtoPhone1ClearedCall);

    // the trace of this run, when the user's settings ask for it
    LogFolder = QDir(PrivateFolder()).filePath(QStringLiteral("PhoneLog"));
    // A new UUID in the name gives each window object a trace file of its own.
    LogFilePath = QDir(LogFolder).filePath(QStringLiteral("Log") + QUuid::createUuid().toString(QUuid::WithBraces)
                                           + QStringLiteral(".txt"));
    // Without a data module or an open connection the setting cannot be read, and the trace stays
    // off.
    FormLogEnabled = DataModule1 && DataModule1->ADOConnection1->connected()
                     && DataModule1->IsSipLogFormEnabled(currentUserId());

    connect(ui->BarButton_SHUT_DOWN, &QPushButton::clicked, this, &Tfrm_SoftPhone::BarButton_SHUT_DOWNClick);
    connect(ui->dxBarButtonSettings, &QPushButton::clicked, this, &Tfrm_SoftPhone::dxBarButtonSettingsClick);
    BuildWindow();
}

// The global is cleared only when it points at this very window, so destroying another instance
// leaves it alone.
Tfrm_SoftPhone::~Tfrm_SoftPhone()
{
    if (frm_SoftPhone == this)
        frm_SoftPhone = nullptr;
}

// Returns the "phone" folder under the application's data location. mkpath accepts a folder that
// is already there, so repeated calls are fine, and each call sets the owner-only permissions
// again.
QString Tfrm_SoftPhone::PrivateFolder()
{
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                               .filePath(QStringLiteral("phone"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// ---- the rules ----

int Tfrm_SoftPhone::ListenPortOf(const QString& Text, bool* Converted)
{
    // Starts as true so that an empty text counts as converted: it means the default port, not a
    // mistake. "" gives 5060 with Converted true, "abc" gives 5060 with Converted false, and "
    // 5070 " gives 5070.
    bool ok = true;
    int port = 0;
    if (!Text.trimmed().isEmpty())
        port = Text.trimmed().toInt(&ok);
    if (!ok)
        port = 0;
    if (Converted)
        *Converted = ok;
    // The range test as a whole is the condition of the ?:. Negative ports and those above 65535
    // fall back too, so "70000" gives 5060 although it converted well.
    return port <= 0 || port > 65535 ? 5060 : port;
}

// The result is at least 60 (30 gives 60, 3600 stays 3600), so a stored value can't turn into the
// 0 that FreeSIPServer uses to unregister. A negative value also gives 60.
int Tfrm_SoftPhone::RegExpireOf(int Stored)
{
    if (Stored == 0)
        return 300;
    return Stored < 60 ? 60 : Stored;
}

// The tests run upwards, so each one takes what the one before left: 1 to 3 give 1, 4 alone gives
// 2, 5 and 6 give 3, and 7 or more give 4. InitSIPServer passes -1 for a NULL level, which gives
// 0.
int Tfrm_SoftPhone::StackLogLevelOf(int Stored)
{
    if (Stored <= 0)
        return 0;
    if (Stored <= 3)
        return 1;   // critical errors, errors
    if (Stored <= 4)
        return 2;   // warnings
    if (Stored <= 6)
        return 3;   // information
    return 4;       // debugging
}

// ---- the trace ----

void Tfrm_SoftPhone::WriteFormLog(const QString& Text)
{
    if (!FormLogEnabled)
        return;
    // Tracing must not disturb a call: an exception is swallowed here, and a file that does not
    // open merely loses the line.
    try {
        // The flag is set only once the folder is seen to exist, so a failed creation is tried
        // again at the next line.
        if (!LogFolderReady) {
            QDir().mkpath(LogFolder);
            QFile::setPermissions(LogFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            LogFolderReady = QDir(LogFolder).exists();
        }
        // The file is opened and closed for each line, so what has been traced does not wait in
        // this object's buffer until the window goes.
        QFile file(LogFilePath);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            return;
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The temporary stream flushes when this statement ends, while the file is still open.
        QTextStream(&file) << Text << '\n';
    } catch (...) {
    }
}

// Goes to the log page the user sees, whether or not the trace file is enabled.
void Tfrm_SoftPhone::AppendLog(const QString& Text) { ui->Memo_LOG->appendPlainText(Text); }

// ---- configuration ----

void Tfrm_SoftPhone::InitSIPServer(int UserId)
{
    // Throws when the user has no SIP account or the engine does not start; CONECT_LINE catches
    // that. A normal return means the configuration was applied, while the server's answer comes
    // through CAbtoPhone1Registered.
    WriteFormLog(QStringLiteral("InitSIPServer: Begin"));
    // 1. the log page
    ui->cxPageControl1->setCurrentIndex(1);
    AppendLog(QStringLiteral("Ожидание регистрации на сервере VoIP телефонии.."));
    UnregisterPending = false;   // a refusal of this registration is the user's to see
    // 2. the user's account and settings
    ado::Query& line = *ADOQuery_SELECT_LINE;
    // Closed and opened again so that settings changed since the last connection are picked up.
    line.close();
    line.paramByName(QStringLiteral("ID_MANAGER")).setValue(UserId);
    line.open();
    // The account is joined with an inner join, so a user without one gives no row. The phone
    // settings use a left join: without them the row still comes, with those columns NULL.
    if (line.isEmpty())
        throw std::runtime_error(QStringLiteral("пользователю не назначена линия SIP").toStdString());
    // the passwords of the user's own account, straight into the phone object
    QString password, proxyPassword;
    {
        // A local query, so that the passwords do not stay in a dataset the window keeps. The
        // function takes no user id, so UserId does not choose whose passwords come back; with no
        // row both stay empty and the configuration goes on.
        ado::Query secrets(DataModule1->ADOConnection1);
        secrets.setReadOnly(true);
        secrets.setSql(QStringLiteral("SELECT SIP_PASSWORD, PROXY_PWD FROM GET_SIP_CHANEL_SECRETS()"));
        secrets.open();
        if (!secrets.isEmpty()) {
            password = secrets.fieldByName(QStringLiteral("SIP_PASSWORD")).asString();
            proxyPassword = secrets.fieldByName(QStringLiteral("PROXY_PWD")).asString();
        }
        secrets.close();
    }
    // 3. the account
    sip::SipConfig& config = CAbtoPhone1->Config();
    config.RegDomain = textOf(line, "SIP_DOMAIN");
    // The check keeps the config's earlier value when the column is missing; textOf alone would
    // blank it.
    if (line.fieldIndex(QStringLiteral("SIP_USERNAME")) >= 0)
        config.RegUser = textOf(line, "SIP_USERNAME");
    if (line.fieldIndex(QStringLiteral("SIP_LOGIN")) >= 0)
        config.RegAuthId = textOf(line, "SIP_LOGIN");
    if (line.fieldIndex(QStringLiteral("MANAGER_NAME")) >= 0)
        config.CallerId = textOf(line, "MANAGER_NAME");
    config.RegPass = password;
    // 4. the port
    bool converted = true;
    // An unreadable port does not stop the connection: 5060 is used and the trace notes it.
    config.ListenPort = ListenPortOf(textOf(line, "LISTEN_PORT"), &converted);
    if (!converted)
        WriteFormLog(QStringLiteral("InitSIPServer: Error Line 1905"));
    // 5., 6. the agent and the registration's lifetime
    config.UserAgent = QStringLiteral("Quillary");
    // Also replaces the 0 that FreeSIPServer left in the config when it unregistered.
    config.RegExpire = RegExpireOf(line.fieldByName(QStringLiteral("SIP_EXPIRE")).asInteger());
    // 7. STUN and ICE
    if (isTrueText(line, "ENABLED_STRUN")) {
        config.StunServer = textOf(line, "STUN_SEVER");
        config.ICEEnabled = isTrueText(line, "ENABLED_ICE");
    } else {
        // The config object outlives one connection, so the values of an earlier account must be
        // cleared. ICE goes off together with STUN, whatever ENABLED_ICE says.
        config.StunServer.clear();
        config.ICEEnabled = false;
    }
    // 8. the stack's log: at the user's level, in the phone's private folder
    config.LogLevel = StackLogLevelOf(line.fieldByName(QStringLiteral("SIP_LOG_LEVEL")).isNull()
                                          ? -1
                                          : line.fieldByName(QStringLiteral("SIP_LOG_LEVEL")).asInteger());
    config.LogPath = QDir(CAbtoPhone1->StateFolder()).filePath(QStringLiteral("log"));
    // 9. the outbound proxy
    if (isTrueText(line, "PROXY_ENABLED") && !textOf(line, "OUTBOUNT_PROXY").trimmed().isEmpty()) {
        // Needs both the switch and an address that is not blank; an enabled proxy with an empty
        // address is treated as none.
        config.ProxyDomain = textOf(line, "OUTBOUNT_PROXY");
        config.ProxyUser = textOf(line, "PROXY_LOGIN");
        config.ProxyPass = proxyPassword;
    } else {
        // Cleared for the same reason as STUN: a proxy from the last configuration would otherwise
        // stay in use.
        config.ProxyDomain.clear();
        config.ProxyUser.clear();
        config.ProxyPass.clear();
    }
    // 10., 11. codecs and tones
    config.SetCodecOrder(textOf(line, "SIP_AUDIO_CODECS"));
    config.DialToneEnabled = true;
    config.RingToneEnabled = true;
    config.RingToneFile = QStringLiteral("ring.wav");
    // 12. applied; the engine started on the first configuration
    CAbtoPhone1->ApplyConfig();
    // Initialize is called only when both flags say the engine is not up yet, and its false return
    // becomes the error. It comes after ApplyConfig, so the engine starts with the account already
    // in place.
    if (!SdkInitialized && !CAbtoPhone1->IsInitialized() && !CAbtoPhone1->Initialize())
        throw std::runtime_error(QStringLiteral("SIP-стек не запущен").toStdString());
    // 13. the devices
    bool changed = false;
    // The devices are looked up once the engine is running; the config is applied a second time
    // only if one of them was matched.
    ChooseDevices(changed);
    if (changed)
        CAbtoPhone1->ApplyConfig();
    WriteFormLog(QStringLiteral("InitSIPServer: End"));
}

// Changed is set but never reset here, so the caller passes it in as false. A blank setting or a
// name that matches no device leaves the active device as it was.
void Tfrm_SoftPhone::ChooseDevices(bool& Changed)
{
    sip::SipConfig& config = CAbtoPhone1->Config();
    ado::Query& line = *ADOQuery_SELECT_LINE;
    const QString playback = textOf(line, "SIP_PLAYBACK_DEVICE");
    if (!playback.trimmed().isEmpty()) {
        QStringList names;
        for (int i = 0; i < config.PlaybackDeviceCount(); ++i)
            names << config.PlaybackDevice(i);
        // The result is an index into names, negative when nothing matches: 2 picks names.at(2),
        // the third device.
        const int found = sip::SipDevices::match(names, playback);
        if (found >= 0) {
            config.ActivePlaybackDevice = names.at(found);
            Changed = true;
        }
    }
    const QString capture = textOf(line, "SIP_CAPTURE_DEVICE");
    if (!capture.trimmed().isEmpty()) {
        QStringList names;
        for (int i = 0; i < config.RecordDeviceCount(); ++i)
            names << config.RecordDevice(i);
        const int found = sip::SipDevices::match(names, capture);
        if (found >= 0) {
            config.ActiveRecordDevice = names.at(found);
            Changed = true;
        }
    }
}

// The parameter is ignored and the current user is taken. True means that the line was registered
// already or that the configuration went through, not that the server has accepted it.
bool Tfrm_SoftPhone::CONECT_LINE(int /*UserId*/)
{
    if (LineRegistered)
        return true;
    try {
        SetPanelColor(5, DarkRed);
        InitSIPServer(currentUserId());
        // Shows the SIP login just loaded into RegAuthId.
        setWindowTitle(QStringLiteral("VoIP телефон звонки по SIP каналу. Ваш номер [")
                       + CAbtoPhone1->Config().RegAuthId + QStringLiteral("]"));
        return true;
    } catch (const std::exception& e) {
        // The error ends here and becomes false: it is traced, written to the log page, which is
        // brought to the front, and the phone switch is set to off.
        const QString error = ExceptionText(e);
        WriteFormLog(QStringLiteral("CONECT_LINE: Begin error handler Line 2041 ") + error);
        UpdateStatusBar(5, QStringLiteral("Ошибка подключения SIPActiveXLib.ocx модуля VoIP"));
        DataModule1->SetPhoneSwitchState(false);
        AppendLog(QStringLiteral("Ошибка подключения SIPActiveXLib.ocx модуля VoIP"));
        AppendLog(QStringLiteral("Звонок невозможен, не удалось подключить к VoIP линии, текст ошибки: ") + error);
        ui->cxPageControl1->setCurrentIndex(1);
        return false;
    }
}

bool Tfrm_SoftPhone::FreeSIPServer()
{
    Trace trace(this, "FreeSIPServer");
    // Phone lines are counted from 1 to kLines inclusive.
    for (int line = 1; line <= sip::SipPhone::kLines; ++line)
        if (CAbtoPhone1->IsLineOccupied(line)) {
            // HangUpLastCall takes no line number, so the occupied line is made the current one
            // first.
            CAbtoPhone1->SetCurrentLine(line);
            CAbtoPhone1->HangUpLastCall();
        }
    sip::SipConfig& config = CAbtoPhone1->Config();
    // In SIP a registration with a lifetime of 0 removes the binding, so applying this config is
    // the request to unregister. The account's fields are emptied with it, and InitSIPServer fills
    // them again at the next connection.
    config.RegExpire = 0;
    config.RegDomain.clear();
    config.RegUser.clear();
    config.RegPass.clear();
    config.RegAuthId.clear();
    config.ProxyPass.clear();
    CAbtoPhone1->ApplyConfig();
    // Tells RegistrationFailure to pass over the next refusal. Unregistration and the next
    // InitSIPServer take the flag back if no refusal comes.
    UnregisterPending = true;
    return true;
}

// CONECT_LINE reports its own errors on the log page and returns false, so ShowErrors does not
// affect those. It decides about a message box for what reaches the catch below, such as an error
// thrown in FreeSIPServer.
void Tfrm_SoftPhone::ChangePhoneState(bool On, bool ShowErrors)
{
    Trace trace(this, "ChangePhoneState");
    try {
        if (On) {
            // Switching on without a database connection ends quietly, as it does when
            // CheckSipLine says no; no message is shown from here.
            if (!DataModule1 || !DataModule1->ADOConnection1->connected())
                return;
            if (!DataModule1->CheckSipLine(currentUserId()))
                return;
            if (LineRegistered)
                FreeSIPServer();
            CONECT_LINE(currentUserId());
        } else {
            FreeSIPServer();
        }
    } catch (const std::exception& e) {
        const QString error = ExceptionText(e);
        WriteFormLog(QStringLiteral("ChangePhoneState: Error ") + error);
        if (ShowErrors)
            DataModule1->ShowInfoMessage((On ? QStringLiteral("Ошибка включения программного телефона: ")
                                             : QStringLiteral("Ошибка выключения программного телефона: "))
                                         + error);
    }
}

// The button is disabled while the call runs, so a second click cannot start another switch. The
// direction comes from PhoneOn, which the registration events set, and not from the last click.
void Tfrm_SoftPhone::BarButton_SHUT_DOWNClick()
{
    Trace trace(this, "BarButton_SHUT_DOWNClick");
    ui->BarButton_SHUT_DOWN->setEnabled(false);
    ChangePhoneState(!PhoneOn, true);
    ui->BarButton_SHUT_DOWN->setEnabled(true);
}

void Tfrm_SoftPhone::dxBarButtonSettingsClick()
{
    Trace trace(this, "dxBarButtonSettingsClick");
    try {
        // The string must equal the name registered in InstallCommunicationWindows;
        // OpenedFromPhone is set before the window is shown.
        TModalWindow settings(QStringLiteral("Tfrm_ListSipChanel"), true);
        settings.Set("OpenedFromPhone", true);
        settings.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// ---- lines and the status bar ----

QTreeWidgetItem* Tfrm_SoftPhone::GetLineItem(int Line) const
{
    return Line >= 1 ? ui->FLvCallList->topLevelItem(Line - 1) : nullptr;
}

// The number in column 12 wins, and the caller's text in column 3 stands in when it is blank. A
// null item gives an empty text.
QString Tfrm_SoftPhone::GetPhoneNumberFromList(const QTreeWidgetItem* Item)
{
    if (!Item)
        return {};
    const QString dialled = Item->text(12).trimmed();
    return dialled.isEmpty() ? Item->text(3).trimmed() : dialled;
}

// The state is written each time, but an empty Number or Caller keeps what the item already has,
// so a later event can change the state alone. A line without an item is ignored.
void Tfrm_SoftPhone::UpdateLineStatus(int Line, const QString& State, const QString& Number, const QString& Caller)
{
    QTreeWidgetItem* item = GetLineItem(Line);
    if (!item)
        return;
    item->setText(2, State);
    if (!Number.isEmpty())
        item->setText(12, Number);
    if (!Caller.isEmpty())
        item->setText(3, Caller);
}

void Tfrm_SoftPhone::UpdateStatusBar(int Index, const QString& Text)
{
    // An index outside 0 to 5 is ignored.
    if (Index >= 0 && Index < 6)
        m_panels[Index]->setText(Text);
}

// Index is used unchecked and must be 0 to 5; the callers here pass 1 and 5.
void Tfrm_SoftPhone::SetPanelColor(int Index, const QColor& Color)
{
    QPalette palette = m_panels[Index]->palette();
    palette.setColor(QPalette::WindowText, Color);
    m_panels[Index]->setPalette(palette);
}

// ---- registration results ----

void Tfrm_SoftPhone::Registration()
{
    // Leaves the log page that InitSIPServer brought to the front.
    ui->cxPageControl1->setCurrentIndex(0);
    SetPanelColor(5, Teal);
}

void Tfrm_SoftPhone::RegistrationSuccess()
{
    AppendLog(QStringLiteral("Ваша линия VoIP, зарегистрирована успешно"));
    UpdateStatusBar(5, QStringLiteral("зарегистрирована"));
    UpdateStatusBar(1, QString());
    UpdateStatusBar(3, QString());
    SetPanelColor(5, Teal);
    // PhoneOn turns true here, on the server's answer, and not when the button is pressed.
    PhoneOn = true;
    DataModule1->SetPhoneSwitchState(true);
    ui->BarButton_SHUT_DOWN->setText(QStringLiteral("Выключить"));
    ui->FBtnDial->setEnabled(true);
    ui->FLvCallList->setEnabled(true);
    // Relies on CAbtoPhone1Registered having filled the list first; otherwise there is no first
    // item to select.
    ui->FLvCallList->setCurrentItem(GetLineItem(1));
}

void Tfrm_SoftPhone::RegistrationFailure(const QString& Message)
{
    // A refusal that follows our own unregistering is not an error for the user. The flag is
    // dropped at once, so just one refusal is passed over and the next is shown.
    if (UnregisterPending) {
        UnregisterPending = false;
        return;
    }
    UpdateStatusBar(5, QStringLiteral("Ошибка регистрации"));
    UpdateStatusBar(1, QString());
    UpdateStatusBar(3, QString());
    // Without a message only the panel texts change: the page, the phone switch and the colour
    // stay as they are.
    if (!Message.isEmpty()) {
        AppendLog(QStringLiteral("Ошибка регистрации линии VoIP, описание:"));
        AppendLog(Message);
        ui->cxPageControl1->setCurrentIndex(1);
        DataModule1->SetPhoneSwitchState(false);
        SetPanelColor(5, DarkRed);
    }
}

// Reached both from a "Registration removed: 200 OK" message and from the OnUnRegistered signal,
// so it may run twice for one switching off. It sets fixed values instead of toggling, which keeps
// the window the same after a repeat.
void Tfrm_SoftPhone::Unregistration()
{
    Trace trace(this, "Unregistration");
    SetPanelColor(5, DarkRed);
    DataModule1->SetPhoneSwitchState(false);
    ui->FLvCallList->clear();
    ui->FLvCallList->setEnabled(false);
    ui->cxButtonEditIncomingPhone->clear();
    ui->FEdtSipUri->clear();
    ui->Memo_prim->clear();
    UpdateStatusBar(1, QString());
    UpdateStatusBar(3, QString());
    UpdateStatusBar(5, QStringLiteral("отключена"));
    ADOQuery_CL_LIST_IN->close();
    ui->BarButton_SHUT_DOWN->setText(QStringLiteral("Включить"));
    PhoneOn = false;
    LineRegistered = false;
    SdkInitialized = true;
    UnregisterPending = false;   // the unregistering is over: a later refusal is a new one
    setWindowTitle(CaptionBase);
}

void Tfrm_SoftPhone::RedirectSuccess() { UpdateStatusBar(1, QStringLiteral("Переведен")); }

// ---- the phone's events (raised on the main thread by the phone object) ----

void Tfrm_SoftPhone::CAbtoPhone1Initialized(const QString& Message)
{
    Trace trace(this, "CAbtoPhone1Initialized");
    EventMessage = Message;
    AppendLog(EventMessage);
    // The sliders work in tenths of the phone's volume: 70 puts the slider at 7.
    ui->TrackBar_SPIKER->setValue(CAbtoPhone1->PlaybackVolume() / 10);
    ui->TrackBar_MICR->setValue(CAbtoPhone1->RecordVolume() / 10);
}

void Tfrm_SoftPhone::CAbtoPhone1Registered(const QString& Message)
{
    Trace trace(this, "CAbtoPhone1Registered");
    EventMessage = Message;
    // The start of the message is all that tells success from failure, and case counts. If the
    // phone object worded it differently, a good registration would be handled as a refusal.
    LineRegistered = startsWith(EventMessage, QStringLiteral("Registration success"));
    AppendLog(EventMessage);
    // Cleared for every outcome, so a refusal leaves no lines and a repeated success does not
    // double them.
    ui->FLvCallList->clear();
    if (LineRegistered) {
        for (int i = 0; i < sip::SipPhone::kLines; ++i) {
            // Giving the list as parent also adds the item to it, so the order of creation is the
            // order of the lines.
            auto* item = new QTreeWidgetItem(ui->FLvCallList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setText(1, QString::number(i));
            item->setText(2, QStringLiteral("свободна"));
        }
        Registration();
        RegistrationSuccess();
    } else if (startsWith(EventMessage, QStringLiteral("Registration removed: 200 OK"))) {
        Unregistration();
    } else {
        RegistrationFailure(EventMessage);
    }
}

// The message is neither logged nor kept.
void Tfrm_SoftPhone::CAbtoPhone1UnRegistered(const QString& /*Message*/)
{
    Trace trace(this, "CAbtoPhone1UnRegistered");
    Unregistration();
}

void Tfrm_SoftPhone::CAbtoPhone1PhoneNotify(const QString& Message)
{
    Trace trace(this, "CAbtoPhone1PhoneNotify");
    EventMessage = Message;
    AppendLog(EventMessage);
    if (startsWith(Message, QStringLiteral("Can't call."))) {
        // A call that could not be made takes the same path as one that ended. The notice carries
        // no line, so the current one is used, and 100500 lies outside the three-digit SIP status
        // codes.
        CAbtoPhone1ClearedCall(Message, CurrentLine, 100500);
    } else if (startsWith(Message, QStringLiteral("Redirect Success"))) {
        // The transferred call is first ended on this side, then panel 1 reports the transfer.
        CAbtoPhone1->HangUpLastCall();
        RedirectSuccess();
    }
}

// CurrentLine follows the phone's own event; CAbtoPhone1PhoneNotify relies on it for notices that
// name no line.
void Tfrm_SoftPhone::CAbtoPhone1LineSwiched(int Line) { CurrentLine = Line; }

// Address and line go on as arguments; unlike the established and cleared events, this one leaves
// the Event fields untouched.
void Tfrm_SoftPhone::CAbtoPhone1IncomingCall(const QString& Address, int Line)
{
    Trace trace(this, "CAbtoPhone1IncomingCall");
    CAbtoPhone1IncomingCallSync(Address, Line);
}

// The Sync method takes no arguments, so the event's data must be in the fields before it is
// called.
void Tfrm_SoftPhone::CAbtoPhone1EstablishedCall(const QString& Message, int Line)
{
    Trace trace(this, "CAbtoPhone1EstablishedCall");
    EventMessage = Message;
    EventLine = Line;
    CAbtoPhone1EstablishedCallSync();
}

// Besides the phone's signal, CAbtoPhone1PhoneNotify calls this directly for a failed dial, so
// Status need not come from the server.
void Tfrm_SoftPhone::CAbtoPhone1ClearedCall(const QString& Message, int Line, int Status)
{
    Trace trace(this, "CAbtoPhone1ClearedCall");
    EventMessage = Message;
    EventLine = Line;
    EventStatus = Status;
    CAbtoPhone1ClearedCallSync();
}

namespace communications {

// Ties each window's class name to its class and global pointer. Windows are opened by these
// names, as dxBarButtonSettingsClick does, so a name changed here has to change at its callers
// too.
void InstallCommunicationWindows()
{
    InstallWindowHook<Tfrm_SoftPhone>(QStringLiteral("Tfrm_SoftPhone"), &frm_SoftPhone);
    InstallWindowHook<Tfrm_ListSipChanel>(QStringLiteral("Tfrm_ListSipChanel"), &frm_ListSipChanel);
    InstallWindowHook<Tfrm_SIPAccount>(QStringLiteral("Tfrm_SIPAccount"), &frm_SIPAccount);
    InstallWindowHook<Tfrm_GetPhoneNumber>(QStringLiteral("Tfrm_GetPhoneNumber"), &frm_GetPhoneNumber);
    InstallWindowHook<Tfrm_ListIncomingCalls>(QStringLiteral("Tfrm_ListIncomingCalls"), &frm_ListIncomingCalls);
    InstallWindowHook<Tfrm_AddListSendingEmails>(QStringLiteral("Tfrm_AddListSendingEmails"), &frm_AddListSendingEmails);
    InstallWindowHook<Tfrm_AddDetailSendingEmails>(QStringLiteral("Tfrm_AddDetailSendingEmails"),
                                                   &frm_AddDetailSendingEmails);
    InstallWindowHook<Tfrm_ViewEmailPriview>(QStringLiteral("Tfrm_ViewEmailPriview"), &frm_ViewEmailPriview);
    InstallWindowHook<Tfrm_InviteToDashboard>(QStringLiteral("Tfrm_InviteToDashboard"), &frm_InviteToDashboard);
    // one window for the program's life, created at start (its hook names it)
    InstallWindowHook<Tfrm_FiltrSendingEmails>(QStringLiteral("Tfrm_FiltrSendingEmails"), &frm_FiltrSendingEmails);
    InstallMailSender();
    InstallMailingSend();
}

} // namespace communications
