// One bounded, cancellable GET against a peer on loopback started by the test: the
// documents come whole; statuses, stalls, oversized and endless bodies, foreign pages,
// redirect loops, a closed port and an unknown host each end as a FetchError with its
// reason, within the time-out; Cancel ends a waiting request at once; redirects never
// go from https to http. No request leaves 127.0.0.1 (the unknown host is a name of the
// reserved .invalid domain).
#include "RatesFixtures.h"
#include "TestEnv.h"
#include "net/HttpFetch.h"
#include "net/RatesService.h"
#include "net/RatesXml.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <QtTest>

using namespace std::chrono_literals;
using net::FetchError;
using net::HttpFetch;
using net::RatesXml;

namespace {

QByteArray head(int status, const QByteArray& type, qint64 length, const QByteArray& extra = {})
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n";
    if (!type.isEmpty())
        h += "Content-Type: " + type + "\r\n";
    if (length >= 0)
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return h + extra + "\r\n";
}

void reply(QTcpSocket* s, int status, const QByteArray& type, const QByteArray& body, const QByteArray& extra = {})
{
    s->write(head(status, type, body.size(), extra) + body);
    s->disconnectFromHost();   // after what was written has gone
}

// keeps writing while the client reads, for ever (until the client goes)
void stream(QTcpSocket* s)
{
    const QByteArray chunk(64 * 1024, 'x');
    auto more = [s, chunk] {
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024)
            s->write(chunk);
    };
    QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
    more();
}

// A small HTTP/1.1 server on 127.0.0.1: one handler per path, every request's target kept.
class LoopbackPeer {
public:
    using Handler = std::function<void(QTcpSocket*)>;

    explicit LoopbackPeer(QTcpServer* server = new QTcpServer) : m_server(server)
    {
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection())
                accept(s);
        });
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            qFatal("loopback peer: %s", qPrintable(m_server->errorString()));
    }
    QString base() const
    {
        const bool tls = qobject_cast<QSslServer*>(m_server.get());
        return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_server->serverPort());
    }
    QString url(const QString& path) const { return base() + path; }
    void on(const QByteArray& path, Handler h) { m_routes.insert(path, std::move(h)); }
    QList<QByteArray> targets;

private:
    void accept(QTcpSocket* s)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            if (buffer->endsWith("\r\n\r\n") || buffer->contains("\r\n\r\n"))
                return;   // one request per connection
            *buffer += s->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
            targets << target;
            const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            const auto h = m_routes.constFind(path);
            if (h == m_routes.cend())
                reply(s, 404, "text/plain", "no such page");
            else
                (*h)(s);
        });
    }
    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Handler> m_routes;
};

QSslServer* tlsServer(const QString& name)
{
    auto* server = new QSslServer;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(ratesfixture::bytes(name + QStringLiteral(".crt"))));
    conf.setPrivateKey(QSslKey(ratesfixture::bytes(name + QStringLiteral(".key")), QSsl::Rsa));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(conf);
    return server;
}

enum class Read { Nothing, Daily, Period, DailyValues, PeriodDates };

} // namespace

Q_DECLARE_METATYPE(Read)

class TestNetFetch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fetch_data();
    void fetch();
    void redirectPolicy_data();
    void redirectPolicy();
    void cancelDuringStall();
    void handlerWhileWaiting();
    void progressWindow();

private:
    void servePlain();
    std::unique_ptr<LoopbackPeer> m_http;
    std::unique_ptr<LoopbackPeer> m_https;
    std::unique_ptr<LoopbackPeer> m_untrusted;
    quint16 m_closedPort = 0;
};

void TestNetFetch::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "no TLS backend");
    // the test's own certificate is the one authority the client trusts besides the system's
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificate(QSslCertificate(ratesfixture::bytes(QStringLiteral("loopback_trusted.crt"))));
    QSslConfiguration::setDefaultConfiguration(conf);

    m_http = std::make_unique<LoopbackPeer>();
    m_https = std::make_unique<LoopbackPeer>(tlsServer(QStringLiteral("loopback_trusted")));
    m_untrusted = std::make_unique<LoopbackPeer>(tlsServer(QStringLiteral("loopback_untrusted")));
    servePlain();
    {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        m_closedPort = gone.serverPort();
    }
}

void TestNetFetch::servePlain()
{
    const QByteArray xml = "text/xml; charset=windows-1251";
    const QByteArray daily = ratesfixture::bytes(QStringLiteral("daily_1251.xml"));
    const QByteArray period = ratesfixture::bytes(QStringLiteral("period_1251.xml"));
    LoopbackPeer& p = *m_http;
    p.on("/scripts/XML_daily.asp", [=](QTcpSocket* s) { reply(s, 200, xml, daily); });
    p.on("/scripts/XML_dynamic.asp", [=](QTcpSocket* s) { reply(s, 200, xml, period); });
    p.on("/500", [](QTcpSocket* s) { reply(s, 500, "text/html", "<html><body>Internal error</body></html>"); });
    // headers, then a few bytes of the promised body, then nothing
    p.on("/stall", [=](QTcpSocket* s) { s->write(head(200, xml, daily.size()) + daily.left(100)); });
    p.on("/silent", [](QTcpSocket*) {});
    p.on("/big", [](QTcpSocket* s) {
        s->write(head(200, "text/xml", 10 * 1024 * 1024));
        stream(s);
    });
    p.on("/endless", [](QTcpSocket* s) {
        s->write(head(200, "text/xml", -1));
        stream(s);
    });
    p.on("/cut", [=](QTcpSocket* s) {
        s->write(head(200, xml, daily.size()) + daily.left(daily.size() / 2));
        s->disconnectFromHost();
    });
    p.on("/html", [](QTcpSocket* s) {
        reply(s, 200, "text/html; charset=utf-8",
              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>Сайт на обслуживании<br></p></body></html>");
    });
    p.on("/other", [](QTcpSocket* s) { reply(s, 200, "text/xml", "<?xml version=\"1.0\"?><Error Code=\"1\"/>"); });
    p.on("/letters", [](QTcpSocket* s) {
        reply(s, 200, "text/xml", "<ValCurs><Valute ID=\"R01235\"><Value>91,13a3</Value></Valute></ValCurs>");
    });
    p.on("/feb31", [](QTcpSocket* s) {
        reply(s, 200, "text/xml", "<ValCurs><Record Date=\"31.02.2024\"><Value>91,1393</Value></Record></ValCurs>");
    });
    p.on("/loop-a", [](QTcpSocket* s) { reply(s, 302, "", "", "Location: /loop-b\r\n"); });
    p.on("/loop-b", [](QTcpSocket* s) { reply(s, 301, "", "", "Location: /loop-a\r\n"); });
    // /hop<n> sends on to /hop<n-1>; /hop0 is the daily document
    for (int n = 0; n <= 6; ++n)
        p.on("/hop" + QByteArray::number(n), [=](QTcpSocket* s) {
            if (n == 0)
                reply(s, 200, xml, daily);
            else
                reply(s, n % 2 ? 307 : 302, "", "", "Location: /hop" + QByteArray::number(n - 1) + "\r\n");
        });
    p.on("/to-https", [this](QTcpSocket* s) {
        reply(s, 302, "", "", "Location: " + m_https->url(QStringLiteral("/scripts/XML_daily.asp")).toLatin1() + "\r\n");
    });
    p.on("/to-ftp", [](QTcpSocket* s) { reply(s, 302, "", "", "Location: ftp://127.0.0.1/daily.xml\r\n"); });
    p.on("/to-nowhere", [](QTcpSocket* s) { reply(s, 302, "", ""); });

    LoopbackPeer& t = *m_https;
    t.on("/scripts/XML_daily.asp", [=](QTcpSocket* s) { reply(s, 200, xml, daily); });
    t.on("/to-http", [this](QTcpSocket* s) {
        reply(s, 301, "", "", "Location: " + m_http->url(QStringLiteral("/scripts/XML_daily.asp")).toLatin1() + "\r\n");
    });
    t.on("/to-https", [this](QTcpSocket* s) {
        reply(s, 308, "", "", "Location: " + m_https->url(QStringLiteral("/scripts/XML_daily.asp")).toLatin1() + "\r\n");
    });
    m_untrusted->on("/scripts/XML_daily.asp", [=](QTcpSocket* s) { reply(s, 200, xml, daily); });
}

void TestNetFetch::fetch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<Read>("read");
    QTest::addColumn<int>("kind");           // -1: the document comes and reads
    QTest::addColumn<QString>("reason");     // a part of the reason

    using K = FetchError::Kind;
    const QString h = m_http->base();
    const net::RatesService service(h);
    QTest::newRow("daily document") << service.dailyUrl(QDate(2024, 3, 7)).toString() << 3000 << Read::Daily << -1 << "";
    QTest::newRow("period document")
        << service.periodUrl(QDate(2024, 3, 1), QDate(2024, 3, 7), QStringLiteral("R01235")).toString() << 3000 << Read::Period
        << -1 << "";
    QTest::newRow("404") << h + "/nothing" << 3000 << Read::Nothing << int(K::Status) << "ответил ошибкой 404";
    QTest::newRow("500") << h + "/500" << 3000 << Read::Nothing << int(K::Status) << "ответил ошибкой 500";
    QTest::newRow("stall after the headers") << h + "/stall" << 1500 << Read::Nothing << int(K::Timeout) << "не ответил за 1.5 с";
    QTest::newRow("no answer at all") << h + "/silent" << 1000 << Read::Nothing << int(K::Timeout) << "не ответил за 1 с";
    QTest::newRow("10 MB declared") << h + "/big" << 5000 << Read::Nothing << int(K::TooLarge) << "больше допустимых 5 МБ";
    QTest::newRow("endless body") << h + "/endless" << 5000 << Read::Nothing << int(K::TooLarge) << "больше допустимых 5 МБ";
    QTest::newRow("body cut short") << h + "/cut" << 3000 << Read::Daily << int(K::Unreachable) << "сервер закрыл соединение";
    QTest::newRow("HTML in place of XML") << h + "/html" << 3000 << Read::Daily << int(K::NotXml) << "не является документом XML";
    QTest::newRow("XML without ValCurs") << h + "/other" << 3000 << Read::Daily << int(K::NotService) << "нет элемента ValCurs";
    QTest::newRow("value with letters") << h + "/letters" << 3000 << Read::DailyValues << int(K::BadValue) << "не является числом";
    QTest::newRow("date of 31.02") << h + "/feb31" << 3000 << Read::PeriodDates << int(K::BadValue) << "ДД.ММ.ГГГГ";
    QTest::newRow("redirect loop") << h + "/loop-a" << 3000 << Read::Nothing << int(K::Redirect) << "по кругу";
    QTest::newRow("five redirects") << h + "/hop5" << 3000 << Read::Daily << -1 << "";
    QTest::newRow("six redirects") << h + "/hop6" << 3000 << Read::Nothing << int(K::Redirect) << "более пяти раз";
    QTest::newRow("redirect to ftp") << h + "/to-ftp" << 3000 << Read::Nothing << int(K::Redirect) << "на недопустимый адрес";
    QTest::newRow("redirect without address") << h + "/to-nowhere" << 3000 << Read::Nothing << int(K::Redirect)
                                              << "на недопустимый адрес";
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/scripts/XML_daily.asp").arg(m_closedPort) << 3000
                                 << Read::Nothing << int(K::Unreachable) << "соединение отклонено";
    QTest::newRow("unresolvable host") << "http://rates.nonexistent.invalid/scripts/XML_daily.asp" << 3000 << Read::Nothing
                                       << int(K::Unreachable) << "имя сервера не найдено";
    QTest::newRow("untrusted certificate") << m_untrusted->url(QStringLiteral("/scripts/XML_daily.asp")) << 3000
                                           << Read::Nothing << int(K::Unreachable) << "сертификат сервера";
    QTest::newRow("not a web address") << "file:///etc/hostname" << 3000 << Read::Nothing << int(K::Unreachable)
                                       << "не является адресом http или https";
}

void TestNetFetch::fetch()
{
    QFETCH(QString, url);
    QFETCH(int, timeoutMs);
    QFETCH(Read, read);
    QFETCH(int, kind);
    QFETCH(QString, reason);

    QElapsedTimer clock;
    clock.start();
    QByteArray body;
    QList<net::RateText> records;
    try {
        body = HttpFetch::get(QUrl(url), std::chrono::milliseconds(timeoutMs));
        QVERIFY(clock.elapsed() < timeoutMs + 1000);
        if (read == Read::Daily || read == Read::DailyValues)
            records = RatesXml::parseDaily(body);
        else if (read == Read::Period || read == Read::PeriodDates)
            records = RatesXml::parsePeriod(body);
        for (const net::RateText& r : records) {
            if (read == Read::DailyValues)
                RatesXml::toRate(r.value);
            if (read == Read::PeriodDates)
                RatesXml::toDate(r.key);
        }
        QVERIFY2(kind < 0, qPrintable(QStringLiteral("no error; %1 bytes").arg(body.size())));
    } catch (const FetchError& e) {
        const qint64 took = clock.elapsed();
        QVERIFY2(kind >= 0, qPrintable(e.reason()));
        // a host that cannot be resolved may also cost the whole time-out where a name server is slow
        if (QTest::currentDataTag() == QLatin1String("unresolvable host") && e.kind() == FetchError::Kind::Timeout)
            QWARN("the name lookup took the whole time-out");
        else {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        }
        QVERIFY2(took < timeoutMs + 1000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        if (e.kind() == FetchError::Kind::Timeout)
            QVERIFY2(took >= timeoutMs - 50, qPrintable(QStringLiteral("%1 ms").arg(took)));
        return;
    }
    if (read == Read::Daily) {
        QCOMPARE(records.size(), 40);
        QCOMPARE(records.first().key, QStringLiteral("R01010"));
        QCOMPARE(RatesXml::find(records, QStringLiteral("R01235")), std::optional<QString>(QStringLiteral("91,1393")));
        QCOMPARE(RatesXml::find(records, QStringLiteral("R09999")), std::nullopt);
        QCOMPARE(body, ratesfixture::bytes(QStringLiteral("daily_1251.xml")));
    }
    if (read == Read::Period) {
        QStringList dates;
        for (const net::RateText& r : records)
            dates << r.key + u'=' + r.value;
        QCOMPARE(dates, QStringList({"01.03.2024=90,8901", "02.03.2024=91,1012", "02.03.2024=95,0000", "05.03.2024=0,0000",
                                     "06.03.2024=91,5034", "07.03.2024=91,1393"}));
        QCOMPARE(m_http->targets.last(),
                 QByteArray("/scripts/XML_dynamic.asp?date_req1=01.03.2024&date_req2=07.03.2024&VAL_NM_RQ=R01235"));
    }
}

void TestNetFetch::redirectPolicy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("followed");

    QTest::newRow("http to https: followed") << m_http->url(QStringLiteral("/to-https")) << true;
    QTest::newRow("https to https: followed") << m_https->url(QStringLiteral("/to-https")) << true;
    QTest::newRow("https to http: refused") << m_https->url(QStringLiteral("/to-http")) << false;
}

void TestNetFetch::redirectPolicy()
{
    QFETCH(QString, url);
    QFETCH(bool, followed);
    const qsizetype httpRequests = m_http->targets.size();
    try {
        const QByteArray body = HttpFetch::get(QUrl(url), 3s);
        QVERIFY(followed);
        QCOMPARE(body, ratesfixture::bytes(QStringLiteral("daily_1251.xml")));
    } catch (const FetchError& e) {
        QVERIFY2(!followed, qPrintable(e.reason()));
        QCOMPARE(e.kind(), FetchError::Kind::Redirect);
        QVERIFY2(e.reason().contains(QStringLiteral("на незащищённый (http)")), qPrintable(e.reason()));
        // the weaker address was never asked
        QCOMPARE(m_http->targets.size(), httpRequests);
    }
}

void TestNetFetch::cancelDuringStall()
{
    net::Cancel cancel;
    QTimer::singleShot(300, &cancel, &net::Cancel::cancel);
    QElapsedTimer clock;
    clock.start();
    try {
        HttpFetch::get(QUrl(m_http->url(QStringLiteral("/stall"))), 10s, HttpFetch::defaultMaxBytes, &cancel);
        QFAIL("the stalled request brought a document");
    } catch (const FetchError& e) {
        QCOMPARE(e.kind(), FetchError::Kind::Cancelled);
        QCOMPARE(e.reason(), QStringLiteral("Загрузка отменена."));
    }
    QVERIFY2(clock.elapsed() < 300 + 1000, qPrintable(QString::number(clock.elapsed())));
    // a cancelled Cancel ends the next request before it starts
    const qsizetype asked = m_http->targets.size();
    QVERIFY_THROWS_EXCEPTION(FetchError, HttpFetch::get(QUrl(m_http->url(QStringLiteral("/scripts/XML_daily.asp"))), 3s,
                                                        HttpFetch::defaultMaxBytes, &cancel));
    QCOMPARE(m_http->targets.size(), asked);
    // and the layer is ready for the next one
    QCOMPARE(HttpFetch::get(QUrl(m_http->url(QStringLiteral("/scripts/XML_daily.asp"))), 3s), ratesfixture::bytes(QStringLiteral("daily_1251.xml")));
}

void TestNetFetch::handlerWhileWaiting()
{
    // a timer of the program fires while a request waits: it may not start another one
    QStringList seen;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        QVERIFY(HttpFetch::isWaiting());
        try {
            HttpFetch::get(QUrl(m_http->url(QStringLiteral("/scripts/XML_daily.asp"))), 3s);
            seen << QStringLiteral("fetched");
        } catch (const FetchError& e) {
            seen << (e.kind() == FetchError::Kind::Busy ? QStringLiteral("busy") : e.reason());
        }
    });
    tick.start();
    QVERIFY_THROWS_EXCEPTION(FetchError, HttpFetch::get(QUrl(m_http->url(QStringLiteral("/silent"))), 700ms));
    tick.stop();
    QVERIFY(!HttpFetch::isWaiting());
    QVERIFY(seen.size() >= 3);
    QCOMPARE(seen, QStringList(seen.size(), QStringLiteral("busy")));
}

void TestNetFetch::progressWindow()
{
    // the caller's progress window stays responsive while the request waits, and its Cancel ends it
    QProgressDialog progress(QStringLiteral("Загрузка курсов валют с сайта ЦБ РФ..."), QStringLiteral("Отмена"), 0, 0);
    progress.setWindowTitle(QStringLiteral("Импорт курсов валют ЦБ РФ"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(420);
    net::Cancel cancel;
    QObject::connect(&progress, &QProgressDialog::canceled, &cancel, &net::Cancel::cancel);
    progress.show();

    bool painted = false;
    qint64 clickedAt = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(600, &progress, [&] {
        painted = progress.isVisible();
        testenv::grabTo(&progress, QStringLiteral("net_progress_window.png"));
        auto* button = progress.findChild<QPushButton*>();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Отмена"));
        clickedAt = clock.elapsed();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    try {
        HttpFetch::get(QUrl(m_http->url(QStringLiteral("/stall"))), 10s, HttpFetch::defaultMaxBytes, &cancel);
        QFAIL("the stalled request brought a document");
    } catch (const FetchError& e) {
        QCOMPARE(e.kind(), FetchError::Kind::Cancelled);
    }
    QVERIFY(painted);
    QVERIFY(clickedAt > 0);
    QVERIFY2(clock.elapsed() - clickedAt < 1000, qPrintable(QString::number(clock.elapsed() - clickedAt)));
}

QTEST_MAIN(TestNetFetch)
#include "tst_net_fetch.moc"
