#pragma once
// The addresses of the central bank's rates service and the settings they come from.
// The machine-wide settings key (settingsKey) holds
//   Host            the service's host, with or without a scheme and port
//                   ("www.example.ru", "https://www.example.ru", "http://10.0.0.5:8080");
//                   plain http when no scheme is given
//   TimeoutSeconds  the time-out of one request (1..120; 10 when missing or not a number)
// The documents' paths and query keys are the service's own; dates are always written
// dd.mm.yyyy, whatever the workstation's locale, and every value is percent-encoded.
#include "net/FetchError.h"
#include <QDate>
#include <QString>
#include <QUrl>
#include <chrono>

namespace net {

class RatesService {
public:
    // throws FetchError (Unreachable) when `host` is empty or no http/https address
    explicit RatesService(const QString& host,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    // from the machine-wide settings; throws as the constructor does
    static RatesService fromSettings();
    static QString settingsKey() { return QStringLiteral("\\SOFTWARE\\Quillary CRM\\ExchangeRates"); }

    QUrl base() const { return m_base; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // .../scripts/XML_daily.asp?date_req=dd.mm.yyyy
    QUrl dailyUrl(const QDate& date) const;
    // .../scripts/XML_dynamic.asp?date_req1=dd.mm.yyyy&date_req2=dd.mm.yyyy&VAL_NM_RQ=<bank id>
    QUrl periodUrl(const QDate& from, const QDate& to, const QString& bankId) const;
    // the service's form of a date: dd.mm.yyyy
    static QString dateText(const QDate& date);

private:
    QUrl address(const QString& path, const QString& query) const;
    QUrl m_base;
    std::chrono::milliseconds m_timeout;
};

} // namespace net
