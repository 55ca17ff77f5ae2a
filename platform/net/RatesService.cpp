/*
 * Turns a configured host and time-out into the request addresses of the rates service. The
 * constructor normalises the host text and throws when it cannot serve as a base, so the address
 * builders append paths and queries without checking again. fromSettings takes both values from
 * the registry and passes them through that same constructor. Nothing here sends a request.
 */
#include "net/RatesService.h"
#include "registry/Registry.h"

namespace net {

namespace {

constexpr int defaultTimeoutSeconds = 10;
constexpr int maxTimeoutSeconds = 120;

FetchError badHost(const QString& host)
{
    // the setting is not quoted: it might carry a password
    if (host.trimmed().isEmpty())
        return FetchError(FetchError::Kind::Unreachable,
                          QStringLiteral("Адрес сервера курсов валют ЦБ РФ не задан в настройках."));
    return FetchError(FetchError::Kind::Unreachable,
                      QStringLiteral("Адрес сервера курсов валют ЦБ РФ в настройках не является адресом http или https."));
}

QString encoded(const QString& value)
{
    // Escapes & and = too, so a value cannot start another query key. The result is pure ASCII, so
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

RatesService::RatesService(const QString& host, std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
    QString text = host.trimmed();
    if (text.isEmpty())
        throw badHost(host);
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        throw badHost(host);
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    m_base = url;
    m_base.setScheme(scheme);
}

RatesService RatesService::fromSettings()
{
    reg::Registry registry(reg::Root::LocalMachine);
    QString host;
    int seconds = defaultTimeoutSeconds;
    // A key that does not open leaves the host empty, and the constructor then throws.
    if (registry.openKeyReadOnly(settingsKey())) {
        host = registry.readString(QStringLiteral("Host"));
        bool ok = false;
        const int value = registry.readString(QStringLiteral("TimeoutSeconds")).trimmed().toInt(&ok);
        // 500 becomes 120, while 0, a negative number or plain text leaves the default 10.
        if (ok && value >= 1)
            seconds = std::min(value, maxTimeoutSeconds);
        registry.closeKey();
    }
    return RatesService(host, std::chrono::seconds(seconds));
}

QString RatesService::dateText(const QDate& date)
{
    // QDate's format strings do not follow the locale
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QUrl RatesService::address(const QString& path, const QString& query) const
{
    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QUrl RatesService::dailyUrl(const QDate& date) const
{
    return address(QStringLiteral("/scripts/XML_daily.asp"), QStringLiteral("date_req=") + encoded(dateText(date)));
}

QUrl RatesService::periodUrl(const QDate& from, const QDate& to, const QString& bankId) const
{
    return address(QStringLiteral("/scripts/XML_dynamic.asp"),
                   QStringLiteral("date_req1=") + encoded(dateText(from)) + QStringLiteral("&date_req2=")
                       + encoded(dateText(to)) + QStringLiteral("&VAL_NM_RQ=") + encoded(bankId));
}

} // namespace net
