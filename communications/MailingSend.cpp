/*
 * Loads a mailing with its recipients and template, builds the recipients' messages and sends them
 * in one run. LoadMailingHeader, LoadMailingRows and LoadMailingTemplate supply what TMailingRun
 * is constructed with. After start(), next() hands messages to the sender and reported() takes the
 * answers, writes the mark and calls next() again, until no row is left and none is awaited.
 * m_index and m_waiting carry this state; record() collects the outcomes that done() counts.
 */
#include "MailingSend.h"
#include "ErrorText.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "mail/MailError.h"
#include "mail/MailStore.h"
#include "mail/SmtpSender.h"
#include <stdexcept>

namespace communications {

namespace {

// The outer joins keep a recipient whose address, company or contact person is missing; an inner
// join would drop him from the run and from the result.
const QString RowsSql = QStringLiteral(
    "SELECT LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS, LIST_DETAIL_SENDING_EMAILS.STATUS_SEND_MAIL, "
    "LIST_DETAIL_SENDING_EMAILS.USING_FIO, LIST_EMAIL_CLIENT.email, COMPANY.COMPANY_NAME, COMPANY.FAM_FIZ, "
    "COMPANY.NAME_FIZ, COMPANY.OTCH_FIZ, COMPANY.YUR_FIZ, LIST_CONTACT_MAN.CONTACT_MAN_NAME, "
    "LIST_CONTACT_MAN.NAME_PART, LIST_CONTACT_MAN.FAM_PART, LIST_CONTACT_MAN.OTCH_PART "
    "FROM LIST_DETAIL_SENDING_EMAILS "
    "LEFT OUTER JOIN LIST_EMAIL_CLIENT ON (LIST_DETAIL_SENDING_EMAILS.ID_EMAIL = LIST_EMAIL_CLIENT.ID_EMAIL) "
    "LEFT OUTER JOIN COMPANY ON (LIST_EMAIL_CLIENT.ID_COMPANY = COMPANY.ID_COMPANY) "
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_EMAIL_CLIENT.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN) "
    "WHERE LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS = :ID_LIST_SENDING_EMAILS "
    "ORDER BY LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS");

QString nameOf(const MailingRecipient& r) { return r.ContactManName.isEmpty() ? r.CompanyName : r.ContactManName; }

} // namespace

MailingHeader LoadMailingHeader(ado::Connection* Connection, int MailingId)
{
    ado::Query q(Connection);
    q.setSql(QStringLiteral("SELECT ID_LIST_SENDING_EMAILS, NAME_SENDING, ATTACH_FILE FROM LIST_SENDING_EMAILS "
                            "WHERE ID_LIST_SENDING_EMAILS = :ID_LIST_SENDING_EMAILS"));
    q.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
    q.open();
    if (q.isEmpty())
        throw std::runtime_error("Рассылка не найдена: вероятно, её удалили.");
    MailingHeader h;
    h.Id = MailingId;
    h.NameSending = q.fieldByName(QStringLiteral("NAME_SENDING")).asString();
    h.TemplateId = q.fieldByName(QStringLiteral("ATTACH_FILE")).asString();
    return h;
}

QList<MailingSendRow> LoadMailingRows(ado::Connection* Connection, int MailingId)
{
    ado::Query q(Connection);
    q.setSql(RowsSql);
    q.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
    q.open();
    QList<MailingSendRow> rows;
    auto text = [&q](const char* f) { return q.fieldByName(QLatin1String(f)).asString(); };
    for (q.first(); !q.eof(); q.next()) {
        MailingSendRow r;
        r.DetailId = q.fieldByName(QStringLiteral("ID_LIST_DETAIL_SENDING_EMAILS")).asInteger();
        // Trimmed because PrepareMailingMessage tests only for an empty address: one made of
        // blanks must fail there too.
        r.Email = text("email").trimmed();
        // The mark is text: "True" in any letter case counts as sent, anything else as not sent.
        r.Sent = text("STATUS_SEND_MAIL").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        r.Names.ContactManName = text("CONTACT_MAN_NAME");
        r.Names.FamPart = text("FAM_PART");
        r.Names.NamePart = text("NAME_PART");
        r.Names.OtchPart = text("OTCH_PART");
        r.Names.CompanyName = text("COMPANY_NAME");
        r.Names.FamFiz = text("FAM_FIZ");
        r.Names.NameFiz = text("NAME_FIZ");
        r.Names.OtchFiz = text("OTCH_FIZ");
        r.Names.YurFiz = q.fieldByName(QStringLiteral("YUR_FIZ")).asInteger();
        r.Names.UsingFio = text("USING_FIO").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        rows << r;
    }
    return rows;
}

mail::MailMessage LoadMailingTemplate(const QString& StoreRoot, const QString& TemplateId)
{
    if (TemplateId.trimmed().isEmpty())
        throw mail::Error(QStringLiteral("У рассылки не выбран шаблон письма."));
    if (StoreRoot.isEmpty())
        throw mail::Error(QStringLiteral("Не указано почтовое хранилище."));
    return mail::MailStore(StoreRoot).item(TemplateId);
}

mail::MailMessage PrepareMailingMessage(const mail::MailMessage& Template, const MailingSendRow& Row,
                                        const QString& NameSending, bool SubjectWithName)
{
    if (Row.Email.isEmpty())
        throw mail::Error(QStringLiteral("не указан e-mail"));
    // Merging replaces the tags, so it works on a copy; the template must keep them for the next
    // recipient.
    mail::MailMessage m = Template.copy();
    // the address first: a message that cannot go anywhere is not merged
    m.setTo(Row.Email);
    if (m.hasPlainBody())
        m.setPlainBody(MergeMailingTags(m.plainBody(), Row.Names, false));
    if (m.hasHtmlBody())
        m.setHtmlBody(MergeMailingTags(m.htmlBody(), Row.Names, true));
    // The subject is the mailing's, not the template's. Unlike in the outcomes, a company name
    // does not stand in for a missing contact person.
    m.setSubject(MailingSubject(NameSending, Row.Names.ContactManName,
                                SubjectWithName && !Row.Names.ContactManName.isEmpty()));
    m.stamp();
    return m;
}

QString MailingPreviewText(const mail::MailMessage& Template, const MailingRecipient& Recipient)
{
    return MergeMailingTags(Template.plainBody(), Recipient, false);
}

// --- the run ---

TMailingRun::TMailingRun(ado::Connection* Connection, const mail::MailSettings& Settings, const QString& Password,
                         const mail::MailMessage& Template, const QList<MailingSendRow>& Rows,
                         const QString& NameSending, bool SubjectWithName, QObject* Parent)
    : QObject(Parent), m_connection(Connection), m_settings(Settings), m_password(Password), m_template(Template),
      m_rows(Rows), m_nameSending(NameSending), m_subjectWithName(SubjectWithName)
{
}

TMailingRun::~TMailingRun() = default;

// finished() can come before start() returns, when there are no rows or none has an address, so
// connect to the signals first.
void TMailingRun::start()
{
    m_sender = std::make_unique<mail::SmtpSender>(m_settings, m_password);
    // Queued, so a report is handled from the event loop and not inside send(): next() is not
    // re-entered while its loop runs.
    connect(m_sender.get(), &mail::SmtpSender::reported, this, &TMailingRun::reported, Qt::QueuedConnection);
    Q_EMIT progress(0, total());
    next();
}

// Only sets the flag; next() sees it when the next report comes in. Messages already with the
// sender are still answered, and marked if accepted.
void TMailingRun::cancel() { m_cancelled = true; }

// Keeps up to two messages with the sender. Of five rows, start() hands over 0 and 1; the report
// for 0 leaves m_waiting at [1], and row 2 follows.
void TMailingRun::next()
{
    constexpr int InFlight = 2;
    while (m_index < m_rows.size() && m_waiting.size() < InFlight) {
        if (m_cancelled) {
            // The rows left get an outcome too, so done() can reach total().
            for (; m_index < m_rows.size(); ++m_index)
                record(m_rows.at(m_index), false, QStringLiteral("не отправлено: рассылка остановлена"));
            break;
        }
        const MailingSendRow& row = m_rows.at(m_index);
        try {
            const mail::MailMessage m = PrepareMailingMessage(m_template, row, m_nameSending, m_subjectWithName);
            m_waiting << m_index++;
            m_sender->send(m);
        } catch (const mail::Error& e) {
            ++m_index;
            record(row, false, QStringLiteral("не отправлено: ") + e.message());
        }
    }
    if (m_waiting.isEmpty() && m_index >= m_rows.size())
        finish();
}

void TMailingRun::reported(const mail::SendReport& Report)
{
    if (m_waiting.isEmpty())
        return;
    // Reports are matched to rows by order alone: the oldest waiting index belongs to this one.
    const MailingSendRow row = m_rows.at(m_waiting.takeFirst());
    if (!Report.sent) {
        // the server's reply with its code, as the server gave it
        QString reply = Report.reply.trimmed();
        // Code 550 with "No such user" becomes "550 No such user"; a reply already starting with
        // 550 stays. Code 550 without text ends as "550".
        if (Report.code > 0 && !reply.startsWith(QString::number(Report.code)))
            reply = QString::number(Report.code) + QLatin1Char(' ') + reply;
        record(row, false, reply.isEmpty() ? QStringLiteral("не отправлено") : reply.trimmed());
    } else {
        // marked as soon as the server took it: a run stopped later keeps the mark
        try {
            ado::Command mark(m_connection);
            mark.setCommandText(QStringLiteral(
                "UPDATE LIST_DETAIL_SENDING_EMAILS SET STATUS_SEND_MAIL = 'True' "
                "WHERE ID_LIST_DETAIL_SENDING_EMAILS = :ID_LIST_DETAIL_SENDING_EMAILS"));
            mark.paramByName(QStringLiteral("ID_LIST_DETAIL_SENDING_EMAILS")).setValue(row.DetailId);
            mark.execute();
            record(row, true, QStringLiteral("отправлено"));
        } catch (const std::exception& e) {
            // Still sent, since the server has the message; only the database mark is missing, so
            // a later load lists it as unsent.
            record(row, true, QStringLiteral("отправлено, но отметка не сохранена: ") + ExceptionText(e));
        }
    }
    next();
}

void TMailingRun::record(const MailingSendRow& Row, bool Sent, const QString& Result)
{
    // Appended before the signal, because done() is the list's size. The order is that of
    // completion: a row without an address can precede earlier rows still on their way.
    m_outcomes << MailingSendOutcome{Row.DetailId, Row.Email, nameOf(Row.Names), Sent, Result};
    Q_EMIT progress(done(), total());
}

void TMailingRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
}

} // namespace communications
