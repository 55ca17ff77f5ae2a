/*
 * Wraps a GMime message as a value that can be loaded, edited, copied and written. Each object
 * owns one reference to its message tree; a copy gets a tree of its own, a move hands the pointer
 * over. Getters and setters work directly on that tree, and bytes() serialises its current state
 * for saving, sending and copying. Bodies are found by searching the tree for the first matching
 * text part that is not an attachment. Refused addresses, unreadable messages, unknown charsets
 * and file failures are thrown as Error.
 */
#include "MailMessage.h"
#include "MailError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <gmime/gmime.h>
#include <iconv.h>
#include <cerrno>
#include <mutex>

namespace mail {

namespace {

// GMime must be initialised before its first use. The default constructor and fromBytes() call
// this, the two places where a first message comes from; call_once makes simultaneous first calls
// wait for one initialisation.
void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// GMime returns null for absent values, which becomes a null string here.
QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// the bytes of a stream filled in memory
QByteArray memBytes(GMimeStream* stream)
{
    // The array belongs to the stream. The QByteArray copies it, so the result outlives the
    // stream.
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return array ? QByteArray(reinterpret_cast<const char*>(array->data), int(array->len)) : QByteArray();
}

// the decoded content of a leaf part
QByteArray partBytes(GMimePart* part)
{
    // The content is borrowed from the part and must not be released here. Writing the wrapper to
    // a stream undoes the transfer encoding, such as base64, but leaves the charset as it is.
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream* stream = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, stream);
    QByteArray bytes = memBytes(stream);
    g_object_unref(stream);
    return bytes;
}

// text in the declared charset to Unicode; bytes that do not decode become U+FFFD
QString decodeText(const QByteArray& bytes, const QString& declared)
{
    const QByteArray charset = declared.trimmed().toLatin1();
    // A part without a charset is read as UTF-8, and ASCII is a subset of it, so these cases need
    // no iconv.
    if (charset.isEmpty() || charset.compare("utf-8", Qt::CaseInsensitive) == 0
        || charset.compare("us-ascii", Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    const char* name = g_mime_charset_iconv_name(charset.constData());
    iconv_t cd = iconv_open("UTF-8", name ? name : charset.constData());
    if (cd == iconv_t(-1))
        throw Error(QStringLiteral("Неизвестная кодировка текста письма: «%1».").arg(declared));
    QByteArray out;
    // Only a first guess: a Cyrillic letter takes one byte in windows-1251 and two in UTF-8. The
    // array grows when more is needed.
    out.reserve(bytes.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    // Each iconv call moves in and inLeft past what it has converted. E2BIG only means the buffer
    // is full, and the next round goes on with an empty one. With any other error one byte is
    // replaced and skipped, so the loop ends: in windows-1251 the bytes CF 98 D0 give П, then
    // U+FFFD for the undefined 98, then Р.
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, int(o - buffer));
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");   // U+FFFD for the byte that does not decode
            ++in;
            --inLeft;
            // Puts the converter back into its initial state, so the bad byte does not affect what
            // follows.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

// A file name alone is enough, whatever the disposition says, so a named text file is never taken
// for the body.
bool isAttachmentPart(GMimeObject* object)
{
    if (!GMIME_IS_PART(object))
        return false;
    GMimePart* part = GMIME_PART(object);
    return g_mime_part_is_attachment(part) || g_mime_part_get_filename(part) != nullptr;
}

// Carries the wanted subtype into the callback and the result out of it; found is borrowed from
// the message.
struct TextSearch {
    const char* subtype;
    GMimePart* found = nullptr;
};

// Has the signature of a GMime foreach callback. The walk cannot be stopped early, so after the
// first hit the remaining calls return at once and the first matching part wins.
void findText(GMimeObject*, GMimeObject* object, gpointer data)
{
    auto* search = static_cast<TextSearch*>(data);
    if (search->found || !GMIME_IS_PART(object) || isAttachmentPart(object))
        return;
    if (g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", search->subtype))
        search->found = GMIME_PART(object);
}

// The result is borrowed from the message and must not be released by the caller; null means there
// is no such part.
GMimePart* textPart(GMimeMessage* message, const char* subtype)
{
    TextSearch search{subtype};
    GMimeObject* top = g_mime_message_get_mime_part(message);
    if (!top)
        return nullptr;
    findText(nullptr, top, &search);   // a single-part message
    // The walk also enters nested multiparts, so the HTML of an alternative part inside a mixed
    // one is found.
    if (!search.found && GMIME_IS_MULTIPART(top))
        g_mime_multipart_foreach(GMIME_MULTIPART(top), findText, &search);
    return search.found;
}

// A missing part gives empty text, so an absent body and an empty one look the same here;
// hasPlainBody() and hasHtmlBody() tell them apart.
QString readText(GMimePart* part)
{
    if (!part)
        return {};
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    return decodeText(partBytes(part), fromUtf8(charset));
}

// stores UTF-8 text in the part, quoted-printable or base64 as fits best
void writeText(GMimePart* part, const QString& text)
{
    // The stream copies the bytes and the part keeps its own reference to the content, so
    // everything local can be released. The content has to be set before the last step, which
    // examines it to choose an encoding that fits into 7-bit lines.
    const QByteArray utf8 = text.toUtf8();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(utf8.constData(), size_t(utf8.size()));
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    g_object_unref(stream);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
}

// exactly one mailbox with a plausible address, or nothing
InternetAddressMailbox* singleMailbox(const QString& text)
{
    // The address ends up in a header line, so text with line breaks is refused outright.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.trimmed().isEmpty())
        return nullptr;
    // a list separator outside a quoted name means more than one address
    QString unquoted = text;
    // Quoted names are cut out first, escaped quotes included: the comma in "Sales, North" is
    // allowed, one between two addresses is not.
    unquoted.remove(QRegularExpression(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"")));
    if (unquoted.contains(QLatin1Char(',')) || unquoted.contains(QLatin1Char(';')))
        return nullptr;
    InternetAddressList* list = internet_address_list_parse(nullptr, text.toUtf8().constData());
    if (!list)
        return nullptr;
    InternetAddressMailbox* result = nullptr;
    // An address group also counts as one entry, so the type is checked as well.
    if (internet_address_list_length(list) == 1) {
        InternetAddress* address = internet_address_list_get_address(list, 0);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const QString addr = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            const int at = addr.indexOf(QLatin1Char('@'));
            const bool plain = !addr.contains(QLatin1Char(' ')) && !addr.contains(QLatin1Char(','))
                               && !addr.contains(QLatin1Char(';')) && !addr.contains(QLatin1Char('<'))
                               && !addr.contains(QLatin1Char('>'));
            // Demands exactly one @, neither first nor last, and a domain that has a dot but does
            // not begin with one: "localhost" fails for want of a dot, ".org" because of its
            // leading one.
            if (at > 0 && at == addr.lastIndexOf(QLatin1Char('@')) && at < addr.size() - 1 && plain
                && !addr.section(QLatin1Char('@'), 1).startsWith(QLatin1Char('.'))
                && addr.section(QLatin1Char('@'), 1).contains(QLatin1Char('.'))) {
                result = INTERNET_ADDRESS_MAILBOX(address);
                // The list is released below and would take the mailbox with it. This extra
                // reference passes to the caller, who has to release it.
                g_object_ref(result);
                internet_address_set_charset(address, "utf-8");   // a name is written as UTF-8
            }
        }
    }
    g_object_unref(list);
    return result;
}

// Adds the bare addresses without names. Groups are expanded recursively, so their members appear
// in the same flat list; a null list adds nothing.
void addAddresses(InternetAddressList* list, QStringList& out)
{
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            out << fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        else if (INTERNET_ADDRESS_IS_GROUP(address))
            addAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
    }
}

void collectAttachments(GMimeObject*, GMimeObject* object, gpointer data)
{
    if (!GMIME_IS_PART(object))
        return;
    GMimePart* part = GMIME_PART(object);
    // A part with a Content-ID that is not text, typically a picture shown in the HTML body,
    // counts even without a file name. A text part with a Content-ID is left to the body search
    // unless it is marked or named as an attachment.
    const bool inlineImage = g_mime_object_get_content_id(object) != nullptr
                             && !g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", "*");
    if (!isAttachmentPart(object) && !inlineImage)
        return;
    Attachment attachment;
    attachment.fileName = fromUtf8(g_mime_part_get_filename(part));
    // This string is allocated for the caller and has to be freed, unlike the file name and the
    // content id, which are borrowed.
    gchar* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    attachment.mimeType = fromUtf8(type);
    g_free(type);
    attachment.contentId = fromUtf8(g_mime_object_get_content_id(object));
    attachment.data = partBytes(part);
    static_cast<QList<Attachment>*>(data)->append(attachment);
}

} // namespace

MailMessage::MailMessage()
{
    initGMime();
    m_message = g_mime_message_new(TRUE);
}

// Takes over the caller's reference and adds none of its own.
MailMessage::MailMessage(GMimeMessage* message) : m_message(message) {}

// the message GMime reads from the bytes; null when it finds none
static GMimeMessage* parseOrNull(const QByteArray& bytes)
{
    // Returns a message the caller owns. The two unrefs drop only the references held here.
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    return message;
}

// a copy made of the bytes of a message (any message, a new empty one included)
static GMimeMessage* parsed(const QByteArray& bytes)
{
    GMimeMessage* message = parseOrNull(bytes);
    return message ? message : g_mime_message_new(TRUE);
}

// A copy of a message. The parser gives a message without a body an empty text part,
// so such a message is copied header by header and keeps having none.
static GMimeMessage* copyOf(GMimeMessage* source, const QByteArray& bytes)
{
    // With a body, parsing the serialised bytes again gives a tree that shares nothing with the
    // source.
    if (g_mime_message_get_mime_part(source))
        return parsed(bytes);
    GMimeMessage* copy = g_mime_message_new(FALSE);
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(source));
    // Appending in order keeps the sequence of the headers and any header that occurs more than
    // once.
    for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        g_mime_object_append_header(GMIME_OBJECT(copy), g_mime_header_get_name(header),
                                    g_mime_header_get_value(header), "utf-8");
    }
    return copy;
}

MailMessage::MailMessage(const MailMessage& other) : m_message(copyOf(other.m_message, other.bytes()))
{
}

MailMessage& MailMessage::operator=(const MailMessage& other)
{
    if (this != &other) {
        // The copy is complete before the old message is released, so an exception while making it
        // leaves this object unchanged.
        GMimeMessage* copy = copyOf(other.m_message, other.bytes());
        if (m_message)
            g_object_unref(m_message);
        m_message = copy;
    }
    return *this;
}

// The moved-from object is left with a null message. It may then only be destroyed or assigned to,
// since the other methods use the pointer without a check.
MailMessage::MailMessage(MailMessage&& other) noexcept : m_message(other.m_message)
{
    other.m_message = nullptr;
}

// Swapping hands the old message to other, whose destructor releases it.
MailMessage& MailMessage::operator=(MailMessage&& other) noexcept
{
    std::swap(m_message, other.m_message);
    return *this;
}

MailMessage::~MailMessage()
{
    if (m_message)
        g_object_unref(m_message);
}

// Reads the bytes without any newline conversion. Errors about the content name just the file,
// while an error in opening it shows the whole path.
MailMessage MailMessage::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось прочитать письмо «%1»: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return fromBytes(file.readAll(), QFileInfo(path).fileName());
}

MailMessage MailMessage::fromBytes(const QByteArray& bytes, const QString& origin)
{
    initGMime();
    // The name carries its own trailing space, so the messages read correctly with and without an
    // origin.
    const QString name = origin.isEmpty() ? QString() : QStringLiteral("«%1» ").arg(origin);
    const QString damaged = QStringLiteral("Письмо %1повреждено: в нем нет заголовков сообщения.").arg(name);
    if (bytes.trimmed().isEmpty())
        throw Error(QStringLiteral("Письмо %1пусто.").arg(name));
    GMimeMessage* message = parseOrNull(bytes);
    if (!message)
        throw Error(damaged);
    // a message has at least one header of its own (From, Date, Subject, ...), and its
    // first line is a header line: anything else is no message
    const int firstColon = bytes.indexOf(':');
    const int firstBreak = bytes.indexOf('\n');
    // "Subject: Hi" with the colon at 7 and the break at 11 passes. "Hello" followed by the line
    // "A: b" fails, as the break at 5 comes before the colon at 7; "Hello world: x" fails because
    // of the space before its colon.
    const bool headerFirst = firstColon > 0 && (firstBreak < 0 || firstColon < firstBreak)
                             && !bytes.left(firstColon).contains(' ');
    if (!headerFirst || g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message))) == 0) {
        // The message has no wrapper yet, so it must be released by hand before the throw.
        g_object_unref(message);
        throw Error(damaged);
    }
    return MailMessage(message);
}

// Decodes a header's encoded words one at a time: GMime's own decoder joins adjacent
// base64 words before decoding them, and so loses every word after one that ends in
// padding (as long subjects written by GMime itself do).
static QString decodeHeaderText(const QByteArray& raw)
{
    // Matches one encoded word: charset, B or Q, and the encoded text. The fold pattern removes
    // only the line break and keeps the blank that follows it.
    static const QRegularExpression word(QStringLiteral("=\\?[^?\\s]+\\?[BbQq]\\?[^?\\s]*\\?="));
    static const QRegularExpression fold(QStringLiteral("\\r?\\n(?=[ \\t])"));
    // Latin-1 maps each byte to one character and back, so unencoded 8-bit bytes reach GMime
    // unchanged.
    const QString text = QString::fromLatin1(raw).remove(fold);
    auto decode = [](const QString& part) {
        gchar* decoded = g_mime_utils_header_decode_text(nullptr, part.toLatin1().constData());
        const QString result = fromUtf8(decoded);
        g_free(decoded);
        return result;
    };
    QString result;
    qsizetype at = 0;
    bool afterWord = false;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString between = text.mid(at, m.capturedStart() - at);
        // White space between two encoded words belongs to the encoding and is dropped, while next
        // to plain text it stays: "=?utf-8?Q?a?= =?utf-8?Q?b?= c" gives "ab c".
        if (!(afterWord && between.trimmed().isEmpty()))
            result += decode(between);
        result += decode(m.captured());
        at = m.capturedEnd();
        afterWord = true;
    }
    result += decode(text.mid(at));
    return result.trimmed();
}

QString MailMessage::subject() const
{
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(m_message));
    GMimeHeader* header = g_mime_header_list_get_header(headers, "Subject");
    // The raw value is needed because decodeHeaderText() has to see the encoded words; GMime's own
    // getter serves only when there is none.
    const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    return raw ? decodeHeaderText(QByteArray(raw)) : fromUtf8(g_mime_message_get_subject(m_message));
}

void MailMessage::setSubject(const QString& subject)
{
    QString clean = subject;
    // A line break would split the header. The pair is replaced first, so that it becomes one
    // space and not two.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    g_mime_message_set_subject(m_message, clean.toUtf8().constData(), "utf-8");
}

QString MailMessage::to() const
{
    InternetAddressList* list = g_mime_message_get_to(m_message);
    gchar* text = internet_address_list_to_string(list, nullptr, FALSE);
    const QString result = fromUtf8(text);
    g_free(text);
    return result;
}

// The address is checked before the list is cleared, so a refused one leaves the old recipient in
// place. Any earlier recipients are replaced, not added to.
void MailMessage::setTo(const QString& recipient)
{
    InternetAddressMailbox* mailbox = singleMailbox(recipient);
    if (!mailbox)
        throw Error(QStringLiteral("«%1» — не один правильный адрес электронной почты.").arg(recipient));
    // The list belongs to the message, so editing it changes the header. It takes its own
    // reference to the mailbox, and the one from singleMailbox() is released afterwards.
    InternetAddressList* list = g_mime_message_get_to(m_message);
    internet_address_list_clear(list);
    internet_address_list_add(list, INTERNET_ADDRESS(mailbox));
    g_object_unref(mailbox);
}

QString MailMessage::from() const
{
    gchar* text = internet_address_list_to_string(g_mime_message_get_from(m_message), nullptr, FALSE);
    const QString result = fromUtf8(text);
    g_free(text);
    return result;
}

void MailMessage::setFrom(const QString& address, const QString& name)
{
    InternetAddressMailbox* mailbox = singleMailbox(address);
    QString cleanName = name;
    cleanName.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (!mailbox)
        throw Error(QStringLiteral("«%1» — не один правильный адрес электронной почты.").arg(address));
    // With an empty name, a name given within the address text is kept; otherwise the separate
    // name replaces it.
    if (!cleanName.isEmpty())
        internet_address_set_name(INTERNET_ADDRESS(mailbox), cleanName.toUtf8().constData());
    InternetAddressList* list = g_mime_message_get_from(m_message);
    internet_address_list_clear(list);
    internet_address_list_add(list, INTERNET_ADDRESS(mailbox));
    g_object_unref(mailbox);
}

// Gives To, Cc and Bcc in this order; an address that occurs twice is listed twice.
QStringList MailMessage::recipients() const
{
    QStringList result;
    addAddresses(g_mime_message_get_to(m_message), result);
    addAddresses(g_mime_message_get_cc(m_message), result);
    addAddresses(g_mime_message_get_bcc(m_message), result);
    return result;
}

// Only the first sender counts; without one the result is empty.
QString MailMessage::fromAddress() const
{
    QStringList result;
    addAddresses(g_mime_message_get_from(m_message), result);
    return result.value(0);
}

QDateTime MailMessage::date() const
{
    GDateTime* date = g_mime_message_get_date(m_message);
    if (!date)
        return {};
    // GLib gives the offset in microseconds and Qt wants seconds: +03:00 is 10,800,000,000 /
    // 1,000,000 = 10,800. The date itself is borrowed from the message.
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), Qt::OffsetFromUTC,
                                         int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND));
}

void MailMessage::setDate(const QDateTime& date)
{
    // The date is written with the offset it was given, not converted to UTC, so date() returns
    // the same local time. Fractions of a second are dropped.
    GTimeZone* zone = g_time_zone_new_offset(date.offsetFromUtc());
    GDateTime* utc = g_date_time_new_from_unix_utc(date.toSecsSinceEpoch());
    GDateTime* local = g_date_time_to_timezone(utc, zone);
    g_mime_message_set_date(m_message, local);
    g_date_time_unref(local);
    g_date_time_unref(utc);
    g_time_zone_unref(zone);
}

QString MailMessage::messageId() const
{
    return fromUtf8(g_mime_message_get_message_id(m_message));
}

// Replaces the date and the message id on each call. The id takes its domain from the sender, so
// setFrom() has to come first; without a sender it is "localhost".
void MailMessage::stamp()
{
    setDate(QDateTime::currentDateTime());
    const QString domain = fromAddress().section(QLatin1Char('@'), 1);
    gchar* id = g_mime_utils_generate_message_id(domain.isEmpty() ? "localhost" : domain.toUtf8().constData());
    g_mime_message_set_message_id(m_message, id);
    g_free(id);
}

bool MailMessage::hasPlainBody() const
{
    return textPart(m_message, "plain") != nullptr;
}

bool MailMessage::hasHtmlBody() const
{
    return textPart(m_message, "html") != nullptr;
}

QString MailMessage::plainBody() const
{
    return readText(textPart(m_message, "plain"));
}

QString MailMessage::htmlBody() const
{
    return readText(textPart(m_message, "html"));
}

// An existing part of the subtype is rewritten. If only the other kind of body exists nothing
// happens, so setPlainBody() leaves an HTML-only message as it is. A new part is made only when
// there is neither.
static void setBody(GMimeMessage* message, const char* subtype, const QString& text)
{
    GMimePart* part = textPart(message, subtype);
    if (!part) {
        if (textPart(message, "plain") || textPart(message, "html"))
            return;   // only the parts present are written
        GMimeTextPart* created = g_mime_text_part_new_with_subtype(subtype);
        GMimeObject* top = g_mime_message_get_mime_part(message);
        // Placed first in a multipart, so the body comes before the attachments.
        if (top && GMIME_IS_MULTIPART(top))
            g_mime_multipart_insert(GMIME_MULTIPART(top), 0, GMIME_OBJECT(created));
        else
            g_mime_message_set_mime_part(message, GMIME_OBJECT(created));
        // The message or multipart holds its own reference by now, so the pointer stays valid for
        // writing the text.
        g_object_unref(created);
        part = GMIME_PART(created);
    }
    writeText(part, text);
}

void MailMessage::setPlainBody(const QString& text)
{
    setBody(m_message, "plain", text);
}

void MailMessage::setHtmlBody(const QString& html)
{
    setBody(m_message, "html", html);
}

QList<Attachment> MailMessage::attachments() const
{
    QList<Attachment> result;
    GMimeObject* top = g_mime_message_get_mime_part(m_message);
    if (!top)
        return result;
    // The walk needs a multipart; a message that consists of a single file is checked directly.
    if (GMIME_IS_MULTIPART(top))
        g_mime_multipart_foreach(GMIME_MULTIPART(top), collectAttachments, &result);
    else
        collectAttachments(nullptr, top, &result);
    return result;
}

void MailMessage::addAttachment(const QString& fileName, const QByteArray& data, const QString& mimeType)
{
    // The type is split at the first slash: "image/png" gives "image" and "png".
    const QString type = mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType;
    GMimePart* part = g_mime_part_new_with_type(type.section(QLatin1Char('/'), 0, 0).toUtf8().constData(),
                                                type.section(QLatin1Char('/'), 1).toUtf8().constData());
    QString name = fileName;
    name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    g_mime_part_set_filename(part, name.toUtf8().constData());
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size()));
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_object_unref(content);
    g_object_unref(stream);

    GMimeObject* top = g_mime_message_get_mime_part(m_message);
    // Further attachments join an existing mixed multipart. Any other top part is wrapped in a new
    // one as its first child, so the body stays ahead of the file.
    if (top && GMIME_IS_MULTIPART(top)
        && g_mime_content_type_is_type(g_mime_object_get_content_type(top), "multipart", "mixed")) {
        g_mime_multipart_add(GMIME_MULTIPART(top), GMIME_OBJECT(part));
    } else {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        // The new multipart takes its own reference to the old top, which therefore survives being
        // replaced in the message.
        if (top)
            g_mime_multipart_add(mixed, top);
        g_mime_multipart_add(mixed, GMIME_OBJECT(part));
        g_mime_message_set_mime_part(m_message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
    g_object_unref(part);
}

// Writes CRLF line ends on every platform, as mail requires. Saving, copying and wireBytes() all
// go through here.
QByteArray MailMessage::bytes() const
{
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GMimeStream* stream = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(m_message), options, stream);
    QByteArray result = memBytes(stream);
    g_object_unref(stream);
    g_mime_format_options_free(options);
    return result;
}

// The form for sending, in which hidden recipients must not appear. The removal is done on a copy,
// so this message keeps its Bcc and recipients() still reports them; without a Bcc no copy is
// needed.
QByteArray MailMessage::wireBytes() const
{
    if (!g_mime_object_get_header(GMIME_OBJECT(m_message), "Bcc"))
        return bytes();
    MailMessage copy(*this);
    internet_address_list_clear(g_mime_message_get_bcc(copy.m_message));
    // Each call removes one header, so it is repeated until none is left.
    while (g_mime_object_remove_header(GMIME_OBJECT(copy.m_message), "Bcc")) {
    }
    return copy.bytes();
}

void MailMessage::save(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves an earlier file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) < 0 || !file.commit())
        throw Error(QStringLiteral("Не удалось записать письмо «%1»: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

QString MailMessage::htmlEscape(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace mail
