/*
 * Builds whole mail messages as raw bytes, headers and bodies together. For the windows-1251
 * template, text is first recoded by cp1251 and then escaped by quotedPrintable, in that order
 * because the escaping works on bytes, while the attachment goes through base64Lines. The UTF-8
 * message uses none of these helpers and takes its subject and date from the caller.
 */
#pragma once
// Messages the mail tests start from, written byte by byte as other mail programs
// write them.
#include <QByteArray>
#include <QString>

namespace mailfixtures {

// Cyrillic and ASCII text in windows-1251
inline QByteArray cp1251(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // А to я is one unbroken run in both encodings, so an offset is enough: я is 0x44F and
        // gives 0xC0 + 0x3F = 0xFF. Ё and ё lie outside it.
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x44F)
            out += char(0xC0 + (u - 0x410));
        else if (u == 0x401)
            out += char(0xA8);
        else if (u == 0x451)
            out += char(0xB8);
        else
            out += '?';
    }
    return out;
}

inline QByteArray quotedPrintable(const QByteArray& bytes)
{
    QByteArray out;
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        // Tested before the control characters, or a line feed would come out as =0A instead of a
        // real line break.
        if (c == '\n')
            out += "\r\n";
        else if (c >= 0x80 || c == '=' || c < 0x20)
            out += '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        else
            out += char(c);
    }
    return out;
}

// every byte value, several times over
inline QByteArray binaryAttachment()
{
    QByteArray data;
    // 7 is odd, so each full run of 256 steps meets every byte value once; i / 256 shifts the next
    // run by one.
    for (int i = 0; i < 3000; ++i)
        data += char((i * 7 + i / 256) & 0xFF);
    return data;
}

inline QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // The last line may be shorter: 3000 bytes give 4000 characters, 52 full lines and one of 48.
    for (int i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

inline const QString& templatePlain()
{
    static const QString text = QStringLiteral("Уважаемый FIO!\nPARTI PARTO, приглашаем Вас на выставку.\nС уважением, отдел продаж");
    return text;
}
inline const QString& templateHtml()
{
    static const QString text = QStringLiteral("<html><body><p>Уважаемый <b>FIO</b>!</p><p>PARTI PARTO, приглашаем Вас на выставку.</p></body></html>");
    return text;
}

// a windows-1251, quoted-printable, multipart template with a binary attachment
inline QByteArray windows1251Template()
{
    QByteArray m;
    // The underscore stands for a space in a Q-encoded header, where quotedPrintable would leave a
    // real space as it is.
    m += "From: =?windows-1251?Q?" + quotedPrintable(cp1251(QStringLiteral("Отдел_продаж"))) + "?= <sales@example.ru>\r\n";
    m += "To: template@example.ru\r\n";
    m += "Subject: =?windows-1251?Q?" + quotedPrintable(cp1251(QStringLiteral("Шаблон_рассылки"))) + "?=\r\n";
    m += "Date: Tue, 02 Jan 2024 10:00:00 +0300\r\n";
    m += "Message-ID: <template-1@example.ru>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n";
    m += "--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n";
    m += "--inner\r\nContent-Type: text/plain; charset=\"windows-1251\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    // This CRLF belongs to the boundary that follows, not to the decoded text.
    m += quotedPrintable(cp1251(templatePlain())) + "\r\n";
    m += "--inner\r\nContent-Type: text/html; charset=\"windows-1251\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += quotedPrintable(cp1251(templateHtml())) + "\r\n";
    m += "--inner--\r\n\r\n";
    m += "--outer\r\nContent-Type: application/octet-stream; name=\"price.bin\"\r\n"
         "Content-Disposition: attachment; filename=\"price.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(binaryAttachment());
    m += "--outer--\r\n";
    return m;
}

// a single-part message in UTF-8
inline QByteArray simpleMessage(const QString& subject, const QByteArray& date, const QString& body = QStringLiteral("Текст"))
{
    QByteArray m;
    m += "From: sender@example.ru\r\nTo: someone@example.ru\r\n";
    m += "Subject: =?utf-8?B?" + subject.toUtf8().toBase64() + "?=\r\n";
    m += "Date: " + date + "\r\nMIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    // 8bit lets the UTF-8 bytes go in unescaped.
    m += body.toUtf8() + "\r\n";
    return m;
}

} // namespace mailfixtures
