/*
 * Moves the mail settings between memory and one registry key of the current user, and judges
 * whether they suffice for sending. load() and save() must use the same value names, and both
 * leave the password out; password() and setPassword() handle it separately, passing it through
 * the secret store. sendingProblem() looks only at the fields in memory, and MailService::ready()
 * goes on to the store folder once they pass.
 */
#include "MailSettings.h"
#include "MailError.h"
#include "MailStore.h"
#include "registry/Registry.h"
#include "secret/SecretBox.h"
#include <QHostAddress>

namespace mail {

namespace {
const QString kPassword = QStringLiteral("SmtpPassword");
}

QString MailSettings::registryKey()
{
    return QStringLiteral("\\Software\\Quillary CRM\\Mail");
}

MailSettings MailSettings::load()
{
    MailSettings s;
    reg::Registry registry(reg::Root::CurrentUser);
    // A key that cannot be opened leaves the struct's defaults, such as port 587, StartTls and 30
    // seconds.
    if (!registry.openKeyReadOnly(registryKey()))
        return s;
    // A value that does not convert to int, such as the text "abc", yields the fallback. Ranges
    // are not checked here: a stored port of 70000 is loaded as it is and reported by
    // sendingProblem().
    auto number = [&](const char* name, int fallback) {
        const QVariant value = registry.readValue(QLatin1String(name));
        bool ok = false;
        const int n = value.toInt(&ok);
        return ok ? n : fallback;
    };
    s.host = registry.readString(QStringLiteral("SmtpHost"));
    s.port = number("SmtpPort", s.port);
    const int security = number("SmtpSecurity", int(s.security));
    // The range is tested before the cast because Security has only the values 0 to 2; a stored 7
    // becomes StartTls, not None. A new enum value needs a new upper bound.
    s.security = security >= 0 && security <= 2 ? Security(security) : Security::StartTls;
    s.login = registry.readString(QStringLiteral("SmtpLogin"));
    s.senderAddress = registry.readString(QStringLiteral("SenderAddress"));
    s.senderName = registry.readString(QStringLiteral("SenderName"));
    s.storeRoot = registry.readString(QStringLiteral("StoreRoot"));
    s.caFile = registry.readString(QStringLiteral("CaFile"));
    s.timeoutSeconds = number("TimeoutSeconds", s.timeoutSeconds);
    registry.closeKey();
    return s;
}

void MailSettings::save() const
{
    reg::Registry registry(reg::Root::CurrentUser);
    registry.openKey(registryKey(), true);
    registry.writeString(QStringLiteral("SmtpHost"), host);
    registry.writeInteger(QStringLiteral("SmtpPort"), port);
    registry.writeInteger(QStringLiteral("SmtpSecurity"), int(security));
    registry.writeString(QStringLiteral("SmtpLogin"), login);
    registry.writeString(QStringLiteral("SenderAddress"), senderAddress);
    registry.writeString(QStringLiteral("SenderName"), senderName);
    registry.writeString(QStringLiteral("StoreRoot"), storeRoot);
    registry.writeString(QStringLiteral("CaFile"), caFile);
    registry.writeInteger(QStringLiteral("TimeoutSeconds"), timeoutSeconds);
    registry.closeKey();
}

QString MailSettings::password()
{
    reg::Registry registry(reg::Root::CurrentUser);
    if (!registry.openKeyReadOnly(registryKey()))
        return {};
    const QByteArray stored = registry.readBinary(kPassword);
    registry.closeKey();
    if (stored.isEmpty())
        return {};
    // Data that cannot be decrypted gives the same empty string as no password at all, so a caller
    // cannot tell the two apart.
    const std::optional<QByteArray> plain = secret::unprotect(stored);
    return plain ? QString::fromUtf8(*plain) : QString();
}

void MailSettings::setPassword(const QString& password)
{
    reg::Registry registry(reg::Root::CurrentUser);
    registry.openKey(registryKey(), true);
    // An empty password removes the value instead of storing an encrypted empty text.
    if (password.isEmpty())
        registry.deleteValue(kPassword);
    else
        registry.writeBinary(kPassword, secret::protect(password.toUtf8()));
    registry.closeKey();
}

bool MailSettings::isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses and does no name lookup, so any host name other than
    // localhost counts as remote, even one that resolves to this computer.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString MailSettings::sendingProblem() const
{
    if (host.trimmed().isEmpty())
        return QStringLiteral("Не указан сервер исходящей почты (SMTP).");
    if (port <= 0 || port > 65535)
        return QStringLiteral("Неверный порт сервера исходящей почты: %1.").arg(port);
    if (security == Security::None && !isLoopback(host))
        return QStringLiteral("Без шифрования письма можно отправлять только через сервер на этом компьютере; "
                              "выберите STARTTLS или TLS.");
    if (senderAddress.trimmed().isEmpty())
        return QStringLiteral("Не указан адрес отправителя.");
    try {
        // A throwaway message puts the sender through setFrom(), so the settings are held to the
        // same address rule as a real message.
        MailMessage probe;
        probe.setFrom(senderAddress, senderName);
    } catch (const Error& e) {
        return QStringLiteral("Адрес отправителя: ") + e.message();
    }
    if (timeoutSeconds <= 0)
        return QStringLiteral("Неверное время ожидания ответа сервера.");
    return {};
}

bool MailService::ready(const MailSettings& settings, QString* reason)
{
    QString why = settings.sendingProblem();
    // The store is checked only after the settings pass, so the caller gets one reason at a time;
    // reason may be null.
    if (why.isEmpty()) {
        try {
            MailStore(settings.storeRoot).check();
        } catch (const Error& e) {
            why = e.message();
        }
    }
    if (reason)
        *reason = why;
    return why.isEmpty();
}

} // namespace mail
