/*
 * Reads rate documents into key and value texts, and converts such texts into numbers and dates.
 * parseDaily and parsePeriod share one streaming parser and differ only in the attribute taken as
 * the key. Values stay text until toRate or toDate is called, so one bad rate does not spoil the
 * reading of the others. Every refusal is a FetchError whose kind tells a broken document, a
 * foreign document and a bad value apart.
 */
#include "net/RatesXml.h"
#include <QXmlStreamReader>

namespace net {

namespace {

constexpr int maxIntegerDigits = 9;     // a rate of a billion roubles or more is absurd
constexpr int maxFractionDigits = 15;

FetchError notXml(const QXmlStreamReader& xml)
{
    // the position only: the reader's own text may quote the reply
    return FetchError(FetchError::Kind::NotXml,
                      QStringLiteral("Ответ сервера курсов валют не является документом XML (строка %1, позиция %2).")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber()));
}

FetchError notService()
{
    return FetchError(FetchError::Kind::NotService,
                      QStringLiteral("Ответ сервера не является документом курсов валют (нет элемента ValCurs)."));
}

// The records of a ValCurs document: for every child of the root, its attribute
// `keyName` and the text of its first child Value.
QList<RateText> parse(const QByteArray& bytes, QLatin1StringView keyName)
{
    QXmlStreamReader xml(bytes);
    QList<RateText> records;
    bool service = false;
    // readElementText and skipCurrentElement consume the matching end tag, so the EndElement case
    // never sees it. Each branch that calls one of them must lower depth itself.
    int depth = 0;            // 1 = the root, 2 = a record, 3 = a record's child
    RateText record;
    bool valueSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                service = xml.name() == QLatin1StringView("ValCurs");
                if (!service) {
                    // The loop then runs to the end: a broken foreign document is reported as
                    // NotXml, a well-formed one as NotService.
                    xml.skipCurrentElement();   // read on only to know whether the document is well-formed
                    --depth;
                }
            } else if (depth == 2) {
                // A missing attribute gives an empty key; the record is still returned.
                record = RateText{xml.attributes().value(keyName).toString(), QString()};
                valueSeen = false;
            } else if (depth == 3) {
                if (!valueSeen && xml.name() == QLatin1StringView("Value")) {
                    valueSeen = true;
                    record.value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                } else {
                    xml.skipCurrentElement();
                }
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            // Ends at depth 3 are already consumed, so depth 2 here is a record closing and depth
            // 1 is the root.
            if (depth == 2)
                records.append(std::move(record));
            --depth;
            break;
        default:
            break;
        }
    }
    // Tested before the root's name, since a document cut off halfway also ends the loop. The
    // records gathered so far are dropped with the exception.
    if (xml.hasError())
        throw notXml(xml);
    if (!service)
        throw notService();
    return records;
}

FetchError badRate(const QString& why, bool notPositive = false)
{
    return FetchError(FetchError::Kind::BadValue, QStringLiteral("Курс валюты в ответе сервера %1.").arg(why), notPositive);
}

} // namespace

QList<RateText> RatesXml::parseDaily(const QByteArray& bytes)
{
    return parse(bytes, QLatin1StringView("ID"));
}

QList<RateText> RatesXml::parsePeriod(const QByteArray& bytes)
{
    return parse(bytes, QLatin1StringView("Date"));
}

std::optional<QString> RatesXml::find(const QList<RateText>& records, const QString& key)
{
    // With duplicate keys the earliest record wins. A record without a Value is still found and
    // yields an empty text, unlike an absent key.
    for (const RateText& r : records)
        if (r.key == key)
            return r.value;
    return std::nullopt;
}

ado::Decimal RatesXml::toRate(const QString& text)
{
    // digits with one separator (comma or point), an optional sign; blanks anywhere
    QString number;
    number.reserve(text.size());
    bool negative = false;
    bool separator = false;
    int integerDigits = 0;
    int fractionDigits = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if ((c == u'-' || c == u'+') && number.isEmpty() && !negative) {
            negative = c == u'-';
            if (negative)
                number += c;
            continue;
        }
        // A digit must come first and only one separator may occur, so ",5" and "1.234,5" are
        // refused here; "5," is caught after the loop.
        if (c == u',' || c == u'.') {
            if (separator || integerDigits == 0)
                throw badRate(QStringLiteral("не является числом"));
            separator = true;
            number += u'.';
            continue;
        }
        if (c < u'0' || c > u'9')
            throw badRate(QStringLiteral("не является числом"));
        number += c;
        (separator ? fractionDigits : integerDigits) += 1;
    }
    if (integerDigits == 0 || (separator && fractionDigits == 0))
        throw badRate(QStringLiteral("не является числом"));
    // leading zeros do not make a number larger
    int significant = integerDigits;
    // Starts past the minus sign and always leaves one digit, so it stops before the separator.
    // "000123" counts as 3 digits, and "0000000000,5" as 1, which passes the limit.
    for (int i = negative ? 1 : 0; significant > 1 && number.at(i) == u'0'; ++i)
        --significant;
    if (significant > maxIntegerDigits || fractionDigits > maxFractionDigits)
        throw badRate(QStringLiteral("вне допустимых пределов"));
    const std::optional<ado::Decimal> value = ado::Decimal::fromString(number);
    if (!value)
        throw badRate(QStringLiteral("не является числом"));
    // The sign was kept up to here so that "-5" is reported as not positive instead of as no
    // number.
    if (value->isZero() || value->isNegative())
        throw badRate(QStringLiteral("не больше нуля"), true);
    return *value;
}

QDate RatesXml::toDate(const QString& text)
{
    const QString t = text.trimmed();
    // exactly dd.mm.yyyy in ASCII digits; QDate refuses a day the month does not have
    bool form = t.size() == 10 && t.at(2) == u'.' && t.at(5) == u'.';
    // Skipped when the length or the points are wrong, so at() stays within the ten characters.
    for (int i = 0; form && i < t.size(); ++i)
        if (i != 2 && i != 5 && (t.at(i) < u'0' || t.at(i) > u'9'))
            form = false;
    // A wrong form gives a null date, which is invalid as well, so both failures share one
    // exception. "31.02.2024" has the right form and fails only in QDate.
    const QDate date = form ? QDate(t.mid(6, 4).toInt(), t.mid(3, 2).toInt(), t.left(2).toInt()) : QDate();
    if (!date.isValid())
        throw FetchError(FetchError::Kind::BadValue,
                         QStringLiteral("Дата курса в ответе сервера не является датой вида ДД.ММ.ГГГГ."));
    return date;
}

} // namespace net
