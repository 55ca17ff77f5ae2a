#pragma once
// Reader of the central bank's rate documents. Both have the root element ValCurs;
// every child element of the root is one record, read in document order:
// - the daily document: the record's attribute ID and the text of its child Value;
// - the period document: the record's attribute Date and the text of its child Value.
// Nothing else of a document is read. The encoding its prolog declares is honoured
// (the service sends windows-1251; UTF-8 and the others Qt knows read too). A
// document that is not well-formed XML, or whose root is not ValCurs, is refused
// whole: nothing half-read is returned.
//
// The texts are converted in the service's own format, whatever the workstation's
// locale: a rate with a decimal comma or point (blanks ignored), a date as dd.mm.yyyy.
#include "ado/Decimal.h"
#include "net/FetchError.h"
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace net {

// one record of a document: `key` is the ID (daily) or the Date (period) as written,
// `value` the text of its Value ("" when it has none)
struct RateText {
    QString key;
    QString value;
    bool operator==(const RateText&) const = default;
};

class RatesXml {
public:
    // throw FetchError (NotXml, NotService)
    static QList<RateText> parseDaily(const QByteArray& bytes);
    static QList<RateText> parsePeriod(const QByteArray& bytes);
    // the value text of the first record whose key equals `key` exactly; none when absent
    static std::optional<QString> find(const QList<RateText>& records, const QString& key);

    // "75,4571", " 1 234.5 " -> the number. Throws FetchError (BadValue) for a text
    // that is no number, a number not above zero (notPositive() then says so), or one
    // of an absurd magnitude (a billion or more, or more than 15 decimals).
    static ado::Decimal toRate(const QString& text);
    // "07.03.2024" -> the date; throws FetchError (BadValue) for any other form and for
    // a day that does not exist (31.02)
    static QDate toDate(const QString& text);
};

} // namespace net
