// The rates service's documents and addresses: the daily and period documents read in
// document order whatever their declared encoding; foreign documents refused whole;
// rate and date texts read in the service's own form under any locale; addresses with
// a fixed date form and encoded values; the service's settings.
#include "RatesFixtures.h"
#include "TestEnv.h"
#include "net/RatesService.h"
#include "net/RatesXml.h"
#include "registry/Registry.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <clocale>
#include <QtTest>

using net::FetchError;
using net::RatesXml;
using net::RateText;

namespace {

// the daily fixture's records as the test expects them (UTF-8, one "ID<tab>Value" a line)
QList<RateText> expectedDaily()
{
    QList<RateText> rows;
    const QStringList lines = QString::fromUtf8(ratesfixture::bytes(QStringLiteral("daily_expected.txt"))).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        rows.append(RateText{line.section(u'\t', 0, 0), line.section(u'\t', 1, 1)});
    return rows;
}

// the same document re-encoded in UTF-8, its prolog saying so (or without a prolog)
QByteArray asUtf8(const QByteArray& windows1251, bool prolog)
{
    QStringDecoder decode("windows-1251");
    QString text = decode(windows1251);
    const QString declared = QStringLiteral("encoding=\"windows-1251\"");
    Q_ASSERT(text.contains(declared));
    if (prolog)
        text.replace(declared, QStringLiteral("encoding=\"UTF-8\""));
    else
        text = text.mid(text.indexOf(u'>') + 1).trimmed();
    return text.toUtf8();
}

ado::Decimal dec(const char* text)
{
    return *ado::Decimal::fromString(QString::fromLatin1(text));
}

struct LocaleScope {
    explicit LocaleScope(const QLocale& locale, const char* posix)
    {
        QLocale::setDefault(locale);
        std::setlocale(LC_ALL, posix);
    }
    ~LocaleScope()
    {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
    }
};

} // namespace

class TestNetRates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documents_data();
    void documents();
    void refusedDocuments_data();
    void refusedDocuments();
    void rates_data();
    void rates();
    void dates_data();
    void dates();
    void sameUnderEveryLocale_data();
    void sameUnderEveryLocale();
    void addresses_data();
    void addresses();
    void settings();
};

void TestNetRates::documents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QList<RateText>>("expected");

    const QByteArray daily = ratesfixture::bytes(QStringLiteral("daily_1251.xml"));
    QTest::newRow("daily, windows-1251") << daily << true << expectedDaily();
    QTest::newRow("daily, UTF-8 declared") << asUtf8(daily, true) << true << expectedDaily();
    QTest::newRow("daily, UTF-8 without prolog") << asUtf8(daily, false) << true << expectedDaily();

    // Cyrillic in what is returned: decoded from windows-1251
    QStringEncoder to1251("windows-1251");
    const QByteArray cyrillic = to1251(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><ValCurs><Valute ID=\"Р01235\"><Value>91,1393</Value></Valute></ValCurs>"));
    QTest::newRow("Cyrillic key") << cyrillic << true << QList<RateText>{{QStringLiteral("Р01235"), QStringLiteral("91,1393")}};

    QTest::newRow("period: order kept, repeated date and zero value kept") << ratesfixture::bytes(QStringLiteral("period_1251.xml")) << false
        << QList<RateText>{{"01.03.2024", "90,8901"}, {"02.03.2024", "91,1012"}, {"02.03.2024", "95,0000"},
                           {"05.03.2024", "0,0000"}, {"06.03.2024", "91,5034"}, {"07.03.2024", "91,1393"}};

    // only a record's own attribute and its direct Value child count; the first Value wins
    QTest::newRow("record shapes") << QByteArray(
        "<ValCurs Date=\"x\"><Valute ID=\"A\"><Name><Value>9</Value></Name><Value> 1,5 </Value><Value>2</Value></Valute>"
        "<Other><Value>3</Value></Other><Valute ID=\"B\"/><!-- note --><Valute ID=\"C\"><Value><![CDATA[4,25]]></Value></Valute>"
        "</ValCurs>") << true
        << QList<RateText>{{"A", " 1,5 "}, {"", "3"}, {"B", ""}, {"C", "4,25"}};
    QTest::newRow("empty service document") << QByteArray("<?xml version=\"1.0\"?><ValCurs Date=\"07.03.2024\"/>") << true
                                            << QList<RateText>{};
}

void TestNetRates::documents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, daily);
    QFETCH(QList<RateText>, expected);
    const QList<RateText> got = daily ? RatesXml::parseDaily(bytes) : RatesXml::parsePeriod(bytes);
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).key, expected.at(i).key);
        QCOMPARE(got.at(i).value, expected.at(i).value);
    }
    if (QTest::currentDataTag() == QLatin1String("daily, windows-1251")) {
        QCOMPARE(got.size(), 40);
        QCOMPARE(RatesXml::find(got, QStringLiteral("R01235")), std::optional<QString>(QStringLiteral("91,1393")));
        QCOMPARE(RatesXml::find(got, QStringLiteral("R99999")), std::nullopt);
        QCOMPARE(RatesXml::find(got, QStringLiteral("r01235")), std::nullopt);   // the service's ids are exact
    }
}

void TestNetRates::refusedDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FetchError::Kind>("kind");

    QTest::newRow("empty") << QByteArray() << FetchError::Kind::NotXml;
    QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ошибка</title></head>"
                                             "<body><p>Сервис недоступен<br></p></body></html>")
                               << FetchError::Kind::NotXml;
    QTest::newRow("plain text") << QByteArray("Service temporarily unavailable") << FetchError::Kind::NotXml;
    // a good start does not make a document: cut short, nothing is returned
    const QByteArray daily = ratesfixture::bytes(QStringLiteral("daily_1251.xml"));
    QTest::newRow("cut in the middle") << daily.left(daily.size() / 2) << FetchError::Kind::NotXml;
    QTest::newRow("broken after good records") << QByteArray(daily).replace("</ValCurs>", "</Valute></ValCurs>")
                                               << FetchError::Kind::NotXml;
    QTest::newRow("bytes not of the declared encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ValCurs><Valute ID=\"\xc4\xee\"><Value>1</Value></Valute></ValCurs>")
        << FetchError::Kind::NotXml;
    QTest::newRow("well-formed, another root") << QByteArray("<?xml version=\"1.0\"?><Error><Value>1</Value></Error>")
                                               << FetchError::Kind::NotService;
    QTest::newRow("XHTML page") << QByteArray("<html><body><p>Not found</p></body></html>") << FetchError::Kind::NotService;
    QTest::newRow("ValCurs not the root") << QByteArray("<Reply><ValCurs><Valute ID=\"A\"><Value>1</Value></Valute></ValCurs></Reply>")
                                          << FetchError::Kind::NotService;
    QTest::newRow("two roots") << QByteArray("<ValCurs/><ValCurs/>") << FetchError::Kind::NotXml;
    // entities that expand without end are not expanded
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE ValCurs [<!ENTITY a0 \"ha\">";
    for (int i = 1; i <= 12; ++i)
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" + QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    laughs += "]><ValCurs><Valute ID=\"A\"><Value>&a12;</Value></Valute></ValCurs>";
    QTest::newRow("entities without end") << laughs << FetchError::Kind::NotXml;
}

void TestNetRates::refusedDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FetchError::Kind, kind);
    for (const bool daily : {true, false}) {
        try {
            const auto got = daily ? RatesXml::parseDaily(bytes) : RatesXml::parsePeriod(bytes);
            QFAIL(qPrintable(QStringLiteral("read %1 records").arg(got.size())));
        } catch (const FetchError& e) {
            QCOMPARE(e.kind(), kind);
            QVERIFY(!e.reason().isEmpty());
            // the reason never quotes the reply
            QVERIFY2(!e.reason().contains(QStringLiteral("Сервис")) && !e.reason().contains(QLatin1String("Not found"))
                         && !e.reason().contains(QLatin1String("Error>")),
                     qPrintable(e.reason()));
        }
    }
}

void TestNetRates::rates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");      // empty: refused
    QTest::addColumn<bool>("notPositive");

    QTest::newRow("decimal comma") << "75,4571" << "75.4571" << false;
    QTest::newRow("decimal point") << "75.4571" << "75.4571" << false;
    QTest::newRow("integer") << "12" << "12" << false;
    QTest::newRow("blanks") << " 1 234,5 " << "1234.5" << false;
    QTest::newRow("no-break space and tab") << QStringLiteral("1\u00a0234,50\t") << "1234.50" << false;
    QTest::newRow("leading zeros") << "0000000000012,3" << "12.3" << false;
    QTest::newRow("small") << "0,0001" << "0.0001" << false;
    QTest::newRow("largest accepted") << "999999999,999999999999999" << "999999999.999999999999999" << false;
    QTest::newRow("zero") << "0,0000" << "" << true;
    QTest::newRow("negative") << "-1,5" << "" << true;
    QTest::newRow("negative zero") << "-0" << "" << true;
    QTest::newRow("letters") << "75,45a" << "" << false;
    QTest::newRow("word") << "нет" << "" << false;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("blank") << "   " << "" << false;
    QTest::newRow("two separators") << "1.234,5" << "" << false;
    QTest::newRow("two commas") << "1,2,3" << "" << false;
    QTest::newRow("separator first") << ",5" << "" << false;
    QTest::newRow("separator last") << "5," << "" << false;
    QTest::newRow("exponent") << "1e3" << "" << false;
    QTest::newRow("two signs") << "--1" << "" << false;
    QTest::newRow("sign inside") << "1-2" << "" << false;
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662,5") << "" << false;
    QTest::newRow("a billion") << "1000000000" << "" << false;
    QTest::newRow("too many decimals") << "1,1234567890123456" << "" << false;
    QTest::newRow("huge") << QString(60, u'9') << "" << false;
}

void TestNetRates::rates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, notPositive);
    if (!expected.isEmpty()) {
        const ado::Decimal value = RatesXml::toRate(text);
        QCOMPARE(value.toString(), expected);
        return;
    }
    try {
        const ado::Decimal value = RatesXml::toRate(text);
        QFAIL(qPrintable(QStringLiteral("read as ") + value.toString()));
    } catch (const FetchError& e) {
        QCOMPARE(e.kind(), FetchError::Kind::BadValue);
        QCOMPARE(e.notPositive(), notPositive);
        QVERIFY(!e.reason().isEmpty());
    }
}

void TestNetRates::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");     // invalid: refused

    QTest::newRow("plain") << "07.03.2024" << QDate(2024, 3, 7);
    QTest::newRow("blanks around") << " 07.03.2024 " << QDate(2024, 3, 7);
    QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("31.12") << "31.12.1999" << QDate(1999, 12, 31);
    QTest::newRow("31.02") << "31.02.2024" << QDate();
    QTest::newRow("29.02 of a common year") << "29.02.2023" << QDate();
    QTest::newRow("31.04") << "31.04.2024" << QDate();
    QTest::newRow("day 0") << "00.03.2024" << QDate();
    QTest::newRow("month 13") << "07.13.2024" << QDate();
    QTest::newRow("short form") << "7.3.2024" << QDate();
    QTest::newRow("two-digit year") << "07.03.24" << QDate();
    QTest::newRow("ISO") << "2024-03-07" << QDate();
    QTest::newRow("slashes") << "07/03/2024" << QDate();
    QTest::newRow("time added") << "07.03.2024 0:00:00" << QDate();
    QTest::newRow("letters") << "07.мар.2024" << QDate();
    QTest::newRow("other digits") << QStringLiteral("\u0660\u0667.03.2024") << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestNetRates::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    if (expected.isValid()) {
        QCOMPARE(RatesXml::toDate(text), expected);
        return;
    }
    try {
        const QDate d = RatesXml::toDate(text);
        QFAIL(qPrintable(QStringLiteral("read as ") + d.toString(Qt::ISODate)));
    } catch (const FetchError& e) {
        QCOMPARE(e.kind(), FetchError::Kind::BadValue);
    }
}

void TestNetRates::sameUnderEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("posix");
    QTest::newRow("C") << QLocale::c() << QByteArray("C");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << QByteArray("ru_RU.UTF-8");
    QTest::newRow("English, point") << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray("en_US.UTF-8");
    QTest::newRow("Arabic digits") << QLocale(QLocale::Arabic, QLocale::Egypt) << QByteArray("ar_EG.UTF-8");
}

void TestNetRates::sameUnderEveryLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, posix);
    LocaleScope scope(locale, posix.constData());

    const QList<RateText> daily = RatesXml::parseDaily(ratesfixture::bytes(QStringLiteral("daily_1251.xml")));
    QCOMPARE(daily.size(), 40);
    QCOMPARE(RatesXml::toRate(daily.at(0).value), dec("59.4512"));
    QCOMPARE(RatesXml::toRate(*RatesXml::find(daily, QStringLiteral("R01235"))), dec("91.1393"));
    QCOMPARE(RatesXml::toRate(QStringLiteral("1 234.5")), dec("1234.5"));
    ado::Decimal sum;
    for (const RateText& r : daily)
        sum += RatesXml::toRate(r.value);
    QCOMPARE(sum.toString(), QStringLiteral("1887.6066"));

    const QList<RateText> period = RatesXml::parsePeriod(ratesfixture::bytes(QStringLiteral("period_1251.xml")));
    QCOMPARE(RatesXml::toDate(period.at(0).key), QDate(2024, 3, 1));
    QCOMPARE(RatesXml::toRate(period.at(0).value), dec("90.8901"));

    // the date of a request is one fixed form
    const net::RatesService service(QStringLiteral("rates.example"));
    QCOMPARE(service.dailyUrl(QDate(2024, 3, 7)).toString(),
             QStringLiteral("http://rates.example/scripts/XML_daily.asp?date_req=07.03.2024"));
    QCOMPARE(net::RatesService::dateText(QDate(2024, 12, 1)), QStringLiteral("01.12.2024"));
}

void TestNetRates::addresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("daily");      // empty: the setting is refused
    QTest::addColumn<QString>("period");

    const QString d = QStringLiteral("/scripts/XML_daily.asp?date_req=07.03.2024");
    const QString p = QStringLiteral("/scripts/XML_dynamic.asp?date_req1=01.02.2024&date_req2=07.03.2024&VAL_NM_RQ=R01235");
    QTest::newRow("host only: plain http") << "rates.example" << "http://rates.example" + d << "http://rates.example" + p;
    QTest::newRow("https named") << "https://rates.example/" << "https://rates.example" + d << "https://rates.example" + p;
    QTest::newRow("scheme in capitals") << "HTTPS://Rates.Example" << "https://rates.example" + d << "https://rates.example" + p;
    QTest::newRow("address and port") << " http://127.0.0.1:8080 " << "http://127.0.0.1:8080" + d << "http://127.0.0.1:8080" + p;
    QTest::newRow("with a path") << "https://mirror.example/cb" << "https://mirror.example/cb" + d << "https://mirror.example/cb" + p;
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("blank") << "   " << "" << "";
    QTest::newRow("other scheme") << "ftp://rates.example" << "" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "" << "";
    QTest::newRow("query in the setting") << "https://rates.example/?x=1" << "" << "";
    QTest::newRow("user in the setting") << "https://user:secret@rates.example" << "" << "";
    QTest::newRow("no host") << "https://" << "" << "";
}

void TestNetRates::addresses()
{
    QFETCH(QString, host);
    QFETCH(QString, daily);
    QFETCH(QString, period);
    if (daily.isEmpty()) {
        try {
            net::RatesService service(host);
            QFAIL(qPrintable(service.base().toString()));
        } catch (const FetchError& e) {
            QCOMPARE(e.kind(), FetchError::Kind::Unreachable);
            QVERIFY(e.reason().contains(QStringLiteral("ЦБ РФ")));
            QVERIFY(!e.reason().contains(QLatin1String("secret")));
        }
        return;
    }
    const net::RatesService service(host);
    QCOMPARE(service.dailyUrl(QDate(2024, 3, 7)).toString(QUrl::FullyEncoded), daily);
    QCOMPARE(service.periodUrl(QDate(2024, 2, 1), QDate(2024, 3, 7), QStringLiteral("R01235")).toString(QUrl::FullyEncoded),
             period);
    // a bank id is a value, never a part of the query
    const QUrl odd = service.periodUrl(QDate(2024, 2, 1), QDate(2024, 3, 7), QStringLiteral("R1&date_req1=x #Д"));
    QVERIFY2(odd.toString(QUrl::FullyEncoded).endsWith(QLatin1String("&VAL_NM_RQ=R1%26date_req1%3Dx%20%23%D0%94")),
             qPrintable(odd.toString(QUrl::FullyEncoded)));
    QVERIFY(!odd.hasFragment());
}

void TestNetRates::settings()
{
    testenv::isolateConfig();
    // what the program ships: the service over https, 10 s
    reg::Registry::setShippedMachineFile(QStringLiteral(TAVRIN_SHIPPED_REGISTRY_FILE));
    {
        const net::RatesService shipped = net::RatesService::fromSettings();
        QCOMPARE(shipped.base().scheme(), QStringLiteral("https"));
        QVERIFY(!shipped.base().host().isEmpty());
        QCOMPARE(shipped.timeout(), std::chrono::milliseconds(10000));
    }
    // (the shipped file is the build's own: nothing below may write into it)
    reg::Registry::setShippedMachineFile(QString());
    // an administrator's own file replaces it
    const QString key = net::RatesService::settingsKey();
    testenv::writeSystemValue(key, QStringLiteral("Host"), QStringLiteral("127.0.0.1:9090"));
    testenv::writeSystemValue(key, QStringLiteral("TimeoutSeconds"), 3);
    {
        const net::RatesService own = net::RatesService::fromSettings();
        QCOMPARE(own.dailyUrl(QDate(2024, 1, 9)).toString(),
                 QStringLiteral("http://127.0.0.1:9090/scripts/XML_daily.asp?date_req=09.01.2024"));
        QCOMPARE(own.timeout(), std::chrono::milliseconds(3000));
    }
    // a time-out that is no number, or out of range, falls back to its default or bound
    for (const auto& [text, ms] : {std::pair{QStringLiteral("abc"), 10000}, {QStringLiteral("0"), 10000},
                                   {QStringLiteral("-5"), 10000}, {QStringLiteral("100000"), 120000}}) {
        testenv::writeSystemValue(key, QStringLiteral("TimeoutSeconds"), text);
        QCOMPARE(net::RatesService::fromSettings().timeout(), std::chrono::milliseconds(ms));
    }
    // no host at all: a reason the caller can show
    testenv::writeSystemValue(key, QStringLiteral("Host"), QString());
    try {
        net::RatesService::fromSettings();
        QFAIL("an empty host was accepted");
    } catch (const FetchError& e) {
        QCOMPARE(e.kind(), FetchError::Kind::Unreachable);
        QCOMPARE(e.reason(), QStringLiteral("Адрес сервера курсов валют ЦБ РФ не задан в настройках."));
    }
}

QTEST_GUILESS_MAIN(TestNetRates)
#include "tst_net_rates.moc"
