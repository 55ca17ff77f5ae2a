#pragma once
// One e-mail message (RFC 5322 / MIME) held by GMime: read from a file or bytes,
// copied, its texts and headers changed, written back as bytes.
//
// Bodies: the first plain-text and the first HTML part that are not attachments.
// Reading decodes the declared charset (undecodable bytes become replacement
// characters; an unknown charset is an Error); writing stores UTF-8. Setting a body
// changes only a part that is present; a message without any text part gets one.
// Attachments and inline images are never re-encoded: their bytes stay as they were.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

typedef struct _GMimeMessage GMimeMessage;

namespace mail {

struct Attachment {
    QString fileName;
    QString mimeType;
    QString contentId;    // inline images referred to from HTML
    QByteArray data;      // decoded bytes
};

class MailMessage {
public:
    MailMessage();                                   // an empty message
    MailMessage(const MailMessage& other);           // a deep copy
    MailMessage& operator=(const MailMessage& other);
    MailMessage(MailMessage&& other) noexcept;
    MailMessage& operator=(MailMessage&& other) noexcept;
    ~MailMessage();

    // throw Error with the file's name and the reason when the text is no message
    static MailMessage load(const QString& path);
    static MailMessage fromBytes(const QByteArray& bytes, const QString& origin = {});
    MailMessage copy() const { return *this; }

    QString subject() const;
    // line breaks become blanks; the header is encoded (RFC 2047) when not ASCII
    void setSubject(const QString& subject);
    // the To header as text ("Имя <адрес>")
    QString to() const;
    // exactly one valid address, with or without a display name; anything else
    // (empty, two addresses, no domain, line breaks) throws Error and changes nothing
    void setTo(const QString& recipient);
    QString from() const;
    void setFrom(const QString& address, const QString& name = {});
    // the bare addresses of To, Cc and Bcc, for the envelope
    QStringList recipients() const;
    // the bare address of From
    QString fromAddress() const;

    QDateTime date() const;                          // invalid when the message has none
    void setDate(const QDateTime& date);
    QString messageId() const;
    // a new Date (now) and Message-ID, as a message gets when it is sent
    void stamp();

    bool hasPlainBody() const;
    bool hasHtmlBody() const;
    QString plainBody() const;                       // throws Error on an unknown charset
    QString htmlBody() const;
    void setPlainBody(const QString& text);
    void setHtmlBody(const QString& html);

    QList<Attachment> attachments() const;
    void addAttachment(const QString& fileName, const QByteArray& data, const QString& mimeType = {});

    // the message as stored: CRLF line ends
    QByteArray bytes() const;
    // the message as it goes to the server: bytes() without the Bcc header (its
    // addresses are in the envelope only)
    QByteArray wireBytes() const;
    // writes bytes() to a file (through a temporary file); throws Error
    void save(const QString& path) const;

    // a value made safe to merge into HTML text
    static QString htmlEscape(const QString& text);

private:
    explicit MailMessage(GMimeMessage* message);
    GMimeMessage* m_message = nullptr;
};

} // namespace mail
