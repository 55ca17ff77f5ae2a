/*
 * Shows one stored message chosen by the current row of a caller's list, and loads it again when
 * that row changes. SetMasterSource links the list, the first showEvent calls FormShow, and
 * FormShow opens ADOQuery1 with the row's key. The AfterOpen hook of that query then opens
 * ADOQuery_MANAGER, and ShowMessageRow copies both results into the widgets. The next and previous
 * buttons only move the list; the reload comes back through its row signal. m_shown holds such
 * reloads off until the window has been shown once.
 */
#include "Tfrm_ViewTxtEmailMessage.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_ViewTxtEmailMessage.h"
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QPushButton>
#include <QToolButton>

Tfrm_ViewTxtEmailMessage* frm_ViewTxtEmailMessage = nullptr;

namespace {

// The outer joins keep the message row when it has no body, contact person or address row; inner
// joins would leave the window empty for such a message. ID_MANAGER, ID_CONTACT_MAN, ID_COMPANY
// and ITEM_ENTRY_ID, which the handlers below read, are not listed by name and arrive through the
// asterisk.
const QString MessageSql = QStringLiteral(
    "SELECT LIST_MSOUTLOOK_MESSAGES.*, LIST_MSOUTLOOK_MESSAGES_BODY.ITEM_BODY, LIST_CONTACT_MAN.CONTACT_MAN_NAME, "
    "LIST_EMAIL_CLIENT.EMAIL "
    "FROM LIST_MSOUTLOOK_MESSAGES "
    "LEFT OUTER JOIN LIST_MSOUTLOOK_MESSAGES_BODY ON (LIST_MSOUTLOOK_MESSAGES.ID_LIST_MSOUTLOOK_MESSAGES_BODY = "
    "LIST_MSOUTLOOK_MESSAGES_BODY.ID_LIST_MSOUTLOOK_MESSAGES_BODY) "
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_MSOUTLOOK_MESSAGES.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN) "
    "LEFT OUTER JOIN LIST_EMAIL_CLIENT ON (LIST_MSOUTLOOK_MESSAGES.ID_EMAIL = LIST_EMAIL_CLIENT.id_email) "
    "WHERE LIST_MSOUTLOOK_MESSAGES.ID_LIST_MSOUTLOOK_MESSAGES = :ID_LIST_MSOUTLOOK_MESSAGES");

// In standard SQL, joining NULL with || gives NULL, so without coalesce a user who has no group
// would lose the name as well. With it, MG for such a user is the name followed by a comma and a
// blank.
const QString ManagerSql = QStringLiteral(
    "SELECT MANAGERS.MANAGER_NAME, MANAGERS.SIP_LOGIN, "
    "MANAGERS.MANAGER_NAME || ', ' || coalesce(GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, '') AS MG "
    "FROM MANAGERS LEFT OUTER JOIN GROUPS_COMPANY ON (MANAGERS.id_group_company = GROUPS_COMPANY.id_group_company) "
    "WHERE MANAGERS.ID_MANAGER = :ID_MANAGER");

// A closed or empty query gives an empty string, so ShowMessageRow can run after a failed open or
// with no matching row and simply blank the field.
QString text(ado::DataSet* ds, const char* field)
{
    return ds->active() && !ds->isEmpty() ? ds->fieldByName(QLatin1String(field)).asString() : QString();
}

// Besides the closed and empty cases, a NULL date gives an empty string, so a message without that
// time shows nothing.
QString when(ado::DataSet* ds, const char* field)
{
    if (!ds->active() || ds->isEmpty() || ds->fieldByName(QLatin1String(field)).isNull())
        return {};
    return ds->fieldByName(QLatin1String(field)).asDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString mailLink(const QString& address)
{
    if (address.isEmpty())
        return {};
    const QString shown = address.toHtmlEscaped();
    // The address is encoded twice for two places: percent-encoded in the href and HTML-escaped in
    // the visible text. Both values go into one arg call, which fills the markers in a single
    // pass. With chained calls, "a+b" would first become "a%2Bb", and its "%2" would then be taken
    // for the second marker.
    return QStringLiteral("<a href=\"mailto:%1\">%2</a>").arg(QString::fromUtf8(QUrl::toPercentEncoding(address, "@.")),
                                                            shown);
}

} // namespace

Tfrm_ViewTxtEmailMessage::Tfrm_ViewTxtEmailMessage(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ViewTxtEmailMessage>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = new ado::Query(connection, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(MessageSql);
    ADOQuery1->setReadOnly(true);
    ADOQuery_MANAGER = new ado::Query(connection, this);
    ADOQuery_MANAGER->setObjectName(QStringLiteral("ADOQuery_MANAGER"));
    ADOQuery_MANAGER->setSql(ManagerSql);
    ADOQuery_MANAGER->setReadOnly(true);
    // FormShow calls ShowMessageRow right after open returns, and that reads both queries, so the
    // user has to be loaded by this hook before then.
    ADOQuery1->AfterOpen = [this](ado::DataSet&) { ADOQuery1AfterOpen(); };
    // The button that brings the details back is visible only while they are hidden;
    // cxButton1Click and cxButton2Click keep the two opposite.
    ui->cxButton2->hide();
    connect(ui->ToolButton1, &QPushButton::clicked, this, &Tfrm_ViewTxtEmailMessage::ToolButton1Click);
    connect(ui->ToolButton2, &QPushButton::clicked, this, &Tfrm_ViewTxtEmailMessage::ToolButton2Click);
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_ViewTxtEmailMessage::cxButton1Click);
    connect(ui->cxButton2, &QPushButton::clicked, this, &Tfrm_ViewTxtEmailMessage::cxButton2Click);
    connect(ui->cxButton3, &QPushButton::clicked, this, &Tfrm_ViewTxtEmailMessage::cxButton3Click);
    connect(ui->cxDBButtonEdit2Button, &QToolButton::clicked, this,
            &Tfrm_ViewTxtEmailMessage::cxDBButtonEdit2PropertiesButtonClick);
    connect(ui->cxDBButtonEdit1Button, &QToolButton::clicked, this,
            &Tfrm_ViewTxtEmailMessage::cxDBButtonEdit1PropertiesButtonClick);
    // QLabel emits linkActivated only while its openExternalLinks property is off; with it on, Qt
    // would open the link itself and skip the test below. The test is case-sensitive and matches
    // the lower-case scheme that mailLink writes.
    for (QLabel* link : {ui->EditSenderMail, ui->EditRecipientMail, ui->EditOwnerMail})
        connect(link, &QLabel::linkActivated, this, [](const QString& url) {
            if (url.startsWith(QLatin1String("mailto:")))
                QDesktopServices::openUrl(QUrl(url));
        });
}

Tfrm_ViewTxtEmailMessage::~Tfrm_ViewTxtEmailMessage()
{
    if (frm_ViewTxtEmailMessage == this)
        frm_ViewTxtEmailMessage = nullptr;
}

QObject* Tfrm_ViewTxtEmailMessage::MasterSource() const { return m_master; }

// Accepts any QObject, but one that is not an ado::DataSource leaves the window without a list.
// The old list is disconnected first, otherwise its row changes would go on reloading this window.
// Nothing is loaded here: the first show or the next row change does that.
void Tfrm_ViewTxtEmailMessage::SetMasterSource(QObject* Source)
{
    if (m_master && m_master->dataSet())
        disconnect(m_master->dataSet(), nullptr, this, nullptr);
    m_master = qobject_cast<ado::DataSource*>(Source);
    // the message follows the caller's list while the window is open
    if (m_master && m_master->dataSet())
        connect(m_master->dataSet(), &ado::DataSet::currentRowChanged, this, [this] {
            // Row changes before the first show are skipped, because showEvent will load whatever
            // row is current by then.
            if (m_shown)
                FormShow();
        });
}

void Tfrm_ViewTxtEmailMessage::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (m_shown)
        return;
    // Qt sends a show event each time the window is shown again, so the flag limits this load to
    // the first. It is set before FormShow because that may put up a message, and a show event
    // arriving meanwhile must not start a second load.
    m_shown = true;
    FormShow();
}

// Loads the list's current row and repaints the window. With no list, a closed list or an empty
// one the key is 0 and the query still runs, so the message shown before does not stay on screen.
void Tfrm_ViewTxtEmailMessage::FormShow()
{
    ado::DataSet* master = m_master ? m_master->dataSet() : nullptr;
    const int id = master && master->active() && !master->isEmpty()
                       ? master->fieldByName(QStringLiteral("ID_LIST_MSOUTLOOK_MESSAGES")).asInteger()
                       : 0;
    try {
        // Closing first matters on failure too: the message fields are then read from a closed
        // query and come out blank instead of showing the earlier message.
        ADOQuery1->close();
        ADOQuery1->paramByName(QStringLiteral("ID_LIST_MSOUTLOOK_MESSAGES")).setValue(id);
        ADOQuery1->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия сообщения: ") + ExceptionText(e));
    }
    ShowMessageRow();
}

// Errors are caught here and not passed on through the hook, so a failed user lookup is reported
// but the message itself still opens and is shown. An empty message query looks up user 0.
void Tfrm_ViewTxtEmailMessage::ADOQuery1AfterOpen()
{
    try {
        ADOQuery_MANAGER->close();
        ADOQuery_MANAGER->paramByName(QStringLiteral("ID_MANAGER")).setValue(ADOQuery1->isEmpty()
                                                                                  ? 0
                                                                                  : ADOQuery1->fieldByName(QStringLiteral("ID_MANAGER")).asInteger());
        ADOQuery_MANAGER->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка пользователей: ") + ExceptionText(e));
    }
}

void Tfrm_ViewTxtEmailMessage::ShowMessageRow()
{
    ado::DataSet* m = ADOQuery1;
    ui->EditSender->setText(text(m, "ITEM_SENDER_NAME"));
    ui->EditSenderMail->setText(mailLink(text(m, "ITEM_SENDER_EMAIL_ADDRESS")));
    ui->EditRecipient->setText(text(m, "ITEM_RECIPIENT_NAME"));
    ui->EditRecipientMail->setText(mailLink(text(m, "ITEM_RECIPIENT_ADDRESS")));
    ui->EditSubject->setText(text(m, "ITEM_SUBJECT"));
    ui->EditSentOn->setText(when(m, "ITEM_SENT_ON"));
    ui->EditReceived->setText(when(m, "ITEM_RECEIVED_TIME"));
    ui->EditImport->setText(when(m, "DATE_INPUT"));
    ui->cxDBButtonEdit2->setText(text(m, "CONTACT_MAN_NAME"));
    ui->EditOwnerMail->setText(mailLink(text(m, "EMAIL")));
    ui->EditAttachments->setText(text(m, "ITEM_ATTACHMENTS"));
    // The body is set as plain text, so any HTML tags in it appear as characters and are not
    // rendered.
    ui->cxDBRichEdit1->setPlainText(text(m, "ITEM_BODY"));
    ui->cxDBButtonEdit1->setText(text(ADOQuery_MANAGER, "MG"));
}

// This moves the caller's own list, so other views bound to it move as well.
void Tfrm_ViewTxtEmailMessage::ToolButton1Click()
{
    ado::DataSet* master = m_master ? m_master->dataSet() : nullptr;
    if (master && master->active())
        master->next();   // past the last row it stays on the last
}

void Tfrm_ViewTxtEmailMessage::ToolButton2Click()
{
    ado::DataSet* master = m_master ? m_master->dataSet() : nullptr;
    if (master && master->active())
        master->prior();
}

void Tfrm_ViewTxtEmailMessage::cxButton1Click()
{
    ui->GroupBoxDetails->hide();
    ui->cxButton2->show();
}

void Tfrm_ViewTxtEmailMessage::cxButton2Click()
{
    ui->GroupBoxDetails->show();
    ui->cxButton2->hide();
}

// Looks for the original by ITEM_ENTRY_ID in the current user's mail store. If another user
// imported the message, it may not be there, so the user is asked first and a "no" ends the
// search.
void Tfrm_ViewTxtEmailMessage::cxButton3Click()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    const int importer = ADOQuery1->fieldByName(QStringLiteral("ID_MANAGER")).asInteger();
    // Without frm_ConectWindow the current user counts as 0, so a message with a non-zero importer
    // leads to the question.
    const int me = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    if (importer != me
        && !DataModule1->AskYesNo(QStringLiteral(
            "Вероятно, данной сообщение не будет найдено в Вашей почтовой базе данных. Выбранное сообщение было "
            "импортировано в базу CRM  другим пользователем системы, и вероятно данное сообщение находится в локальной "
            "базе почтовых сообщений другого пользователя. Информацию о том, кто именно импортировал данное сообщение "
            "можно получить в окне [Подробнее]. Все равно продолжить поиск оригинала сообщения  в вашей почтовой базе?")))
        return;
    if (MainWindowLink)
        MainWindowLink->OpenOutlookMessage(ADOQuery1->fieldByName(QStringLiteral("ITEM_ENTRY_ID")).asString());
}

void Tfrm_ViewTxtEmailMessage::cxDBButtonEdit2PropertiesButtonClick()
{
    if (!MainWindowLink || !ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    MainWindowLink->OpenContactPersonCard(ADOQuery1->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger(),
                                          ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), false);
}

// The recipient is passed by MANAGER_NAME, not by key and not by MG, since MG also carries the
// group. With no user row the name passed is empty.
void Tfrm_ViewTxtEmailMessage::cxDBButtonEdit1PropertiesButtonClick()
{
    WriteMessageTo(text(ADOQuery_MANAGER, "MANAGER_NAME"));
}
