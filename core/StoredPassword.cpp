#include "StoredPassword.h"

#include "secret/SecretBox.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <exception>

namespace {

// the one-character key of the legacy scrambler
constexpr char ScrambleKey = '#';

// The legacy values were written as single bytes of the Cyrillic Windows code page;
// Latin-1 stands in when the converter is not available.
QByteArray toCodePage(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
}

QString fromCodePage(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}

QString xorWithKey(const QString& text)
{
    QByteArray bytes = toCodePage(text);
    for (char& c : bytes)
        c = char(c ^ ScrambleKey);
    return fromCodePage(bytes);
}

} // namespace

QString ProtectPassword(const QString& plain)
{
    return ProtectedPasswordMarker + QString::fromLatin1(secret::protect(plain.toUtf8()).toBase64());
}

QString RecoverPassword(const QString& stored)
{
    if (IsProtectedForm(stored)) {
        const auto decoded = QByteArray::fromBase64Encoding(stored.mid(ProtectedPasswordMarker.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return QString();
        try {
            const auto plain = secret::unprotect(*decoded);
            return plain ? QString::fromUtf8(*plain) : QString();
        } catch (const std::exception&) {
            // an unreadable key cannot open the value either: the server will refuse the log-in
            return QString();
        }
    }
    if (stored.startsWith(StoredPasswordMarker))
        return UnscramblePassword(stored.mid(StoredPasswordMarker.size()));
    return stored;
}

bool IsStoredForm(const QString& text)
{
    return IsProtectedForm(text) || text.startsWith(StoredPasswordMarker);
}

bool IsProtectedForm(const QString& text)
{
    return text.startsWith(ProtectedPasswordMarker);
}

QString ScramblePassword(const QString& plain)
{
    return xorWithKey(plain);
}

QString UnscramblePassword(const QString& scrambled)
{
    return xorWithKey(scrambled);
}
