#pragma once
// Sending a mailing: its template message copied for every recipient, the name tags
// merged into both bodies, the subject and the address set, and the messages handed one
// at a time to the mail layer's SMTP worker. A recipient is marked sent
// (STATUS_SEND_MAIL = 'True') only after the server accepted its message; one the server
// refused, one without a valid address and every one after a lost connection stays
// unmarked and is reported with the reason.
#include "MailingTags.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace ado { class Connection; }
namespace mail { class SmtpSender; struct SendReport; }

namespace communications {

struct MailingHeader {
    int Id = 0;
    QString NameSending;    // the subject
    QString TemplateId;     // ATTACH_FILE: the template's id in the user's message store
};

struct MailingSendRow {
    int DetailId = 0;       // ID_LIST_DETAIL_SENDING_EMAILS
    QString Email;
    bool Sent = false;      // STATUS_SEND_MAIL = 'True' before the run
    MailingRecipient Names;
};

struct MailingSendOutcome {
    int DetailId = 0;
    QString Email;
    QString Name;           // the contact person, or the counterparty
    bool Sent = false;
    QString Result;         // "отправлено", or why not
};

// throws std::exception (ado::Error, a missing mailing)
MailingHeader LoadMailingHeader(ado::Connection* Connection, int MailingId);
// the recipients in their list order; throws ado::Error
QList<MailingSendRow> LoadMailingRows(ado::Connection* Connection, int MailingId);
// the template of the mailing from the message store; throws mail::Error
mail::MailMessage LoadMailingTemplate(const QString& StoreRoot, const QString& TemplateId);
// one recipient's message; throws mail::Error when the address cannot be used
mail::MailMessage PrepareMailingMessage(const mail::MailMessage& Template, const MailingSendRow& Row,
                                        const QString& NameSending, bool SubjectWithName);
// the merged plain text of a recipient's message (the preview); throws mail::Error
QString MailingPreviewText(const mail::MailMessage& Template, const MailingRecipient& Recipient);

// One run over the rows given. Runs on the caller's event loop; the SMTP conversation
// runs on the mail layer's worker, which holds the next message while one is on its way
// (two at most), so that merging and marking overlap the sending. cancel() stops
// before the next message that is not with the worker yet.
class TMailingRun : public QObject {
    Q_OBJECT
public:
    TMailingRun(ado::Connection* Connection, const mail::MailSettings& Settings, const QString& Password,
                const mail::MailMessage& Template, const QList<MailingSendRow>& Rows, const QString& NameSending,
                bool SubjectWithName, QObject* Parent = nullptr);
    ~TMailingRun() override;

    void start();
    void cancel();
    bool isFinished() const { return m_finished; }
    bool wasCancelled() const { return m_cancelled; }
    int total() const { return int(m_rows.size()); }
    int done() const { return int(m_outcomes.size()); }
    const QList<MailingSendOutcome>& outcomes() const { return m_outcomes; }

Q_SIGNALS:
    void progress(int Done, int Total);
    void finished();

private:
    void next();
    void reported(const mail::SendReport& Report);
    void record(const MailingSendRow& Row, bool Sent, const QString& Result);
    void finish();

    ado::Connection* m_connection;
    mail::MailSettings m_settings;
    QString m_password;
    mail::MailMessage m_template;
    QList<MailingSendRow> m_rows;
    QString m_nameSending;
    bool m_subjectWithName;
    std::unique_ptr<mail::SmtpSender> m_sender;
    int m_index = 0;            // the next row to prepare
    QList<int> m_waiting;       // the rows handed to the worker, whose reports are awaited (in order)
    QList<MailingSendOutcome> m_outcomes;
    bool m_cancelled = false;
    bool m_finished = false;
};

} // namespace communications
