// The exchange rates, in the same run: "Все" of the rates list over 200,000 rates
// against a bare SELECT of the table (at most 1.5 times), and the log-in import of 40
// currencies from a rates service on loopback against one fetch of the daily document
// and 40 bare upserts (at most 1.5 times).
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "FinanceHooks.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ListExchange.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "net/HttpFetch.h"
#include "net/RatesService.h"
#include "net/RatesXml.h"
#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    // Done before any setting is touched, since the address of the rates service is written to the
    // settings further down.
    testenv::isolateConfig();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    TMessageScript script;
    InstallMessageScript(&script);
    // No main window is opened here, so the data module is made by hand. The windows and services
    // below reach the connection through this global pointer, which must stay set until the last
    // of them has run.
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    DataModule1->GeneralRights.UseSpr = true;
    finance::InstallFinanceWindows();

    // 40 currencies marked for the log-in import, 200 in all, 1,000 days of each
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_CURRENCY (CURRENCYID, CURRENCYNomSg, CURRENCYIsActive, CURRENCYPriority, CURRENCYIdCBRF, "
        "CURRENCYAutoImport, CURRENCYAutoImportCoefficient) "
        "SELECT g, 'Валюта ' || g, 'True', g, 'R' || g, CASE WHEN g < 140 THEN 'True' ELSE 'False' END, 1 "
        "FROM generate_series(100, 296) g; "
        "INSERT INTO LIST_EXCHANGE_RATES (CURRENCYID, EXCHANGEDate, EXCHANGERate, EXCHANGECBRF) "
        "SELECT c, DATE '2020-01-01' + d, 50 + (c % 7) + d / 1000.0, 'True' "
        "FROM generate_series(100, 299) c, generate_series(0, 999) d WHERE c < 297; "
        "INSERT INTO LIST_EXCHANGE_RATES (CURRENCYID, EXCHANGEDate, EXCHANGERate, EXCHANGECBRF) "
        "SELECT c, DATE '2020-01-01' + d, 90, 'False' FROM generate_series(1, 3) c, generate_series(0, 999) d; "
        "ANALYZE LIST_EXCHANGE_RATES"));
    // The count is 197 currencies (100 to 296) plus 3 (1 to 3), times 1,000 days: 200,000. It is
    // taken before the import adds rates of today; the generated dates end in September 2022.
    const int rates = testdb::scalarAsOwner(db.database, QStringLiteral("SELECT count(*) FROM LIST_EXCHANGE_RATES")).toInt();

    Tfrm_ListExchange list;
    // Set before show(), so that the list is already in this mode when it opens.
    list.PickMode = true;
    list.show();
    ado::Query bare(DataModule1->ADOConnection1);
    bare.setSql(QStringLiteral("SELECT * FROM LIST_EXCHANGE_RATES"));
    const auto [allMs, bareMs] = benchtiming::medianMsInTurns(
        [&] { list.AllClick(); },
        [&] {
            // The query stays open after a turn, so it is closed first; otherwise the next turn
            // would not read the table again.
            if (bare.active())
                bare.close();
            bare.open();
        });
    std::printf("\"Все\" over %d rates: %.1f ms (median of 11)\n", list.ADOQuery_SELECT->recordCount(), allMs);
    std::printf("bare SELECT of %d rates: %.1f ms (median of 11)\n", rates, bareMs);
    // The time alone is not enough: the list must also hold as many rows as the table, or a list
    // cut short would pass as a quick one.
    bool ok = bench::verdict("\"Все\" over 200,000 rates", allMs / bareMs, 1.5)
              && list.ADOQuery_SELECT->recordCount() == rates;
    list.close();

    // the daily document of 40 currencies on loopback
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ValCurs Date=\"01.01.2026\">";
    // The ids R100 to R139 are those of the 40 currencies marked for import. Currency 100 gets the
    // value 100,1234, with the decimal comma that toRate has to read.
    for (int c = 100; c < 140; ++c)
        document += "<Valute ID=\"R" + QByteArray::number(c) + "\"><Nominal>1</Nominal><Value>" +
                    QByteArray::number(c) + ",1234</Value></Valute>";
    document += "</ValCurs>";
    // The server lives in this same thread, so it answers only while a waiting fetch lets events
    // be handled.
    QTcpServer server;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            // The buffer is shared with the handler below and is freed together with it, so each
            // connection has its own.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer, &document] {
                *buffer += s->readAll();
                // A request may arrive in pieces, so nothing is sent until the blank line that
                // ends its headers. The DONE mark at the front of the buffer keeps later data on
                // the same connection from being answered twice.
                if (!buffer->contains("\r\n\r\n") || buffer->startsWith("DONE"))
                    return;
                buffer->prepend("DONE");
                s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(document.size()) + "\r\n\r\n" + document);
                // The socket closes after the written bytes have gone out, so the document is not
                // cut off.
                s->disconnectFromHost();
            });
        }
    });
    // Port 0 lets the system pick a free one; the number can be read from serverPort() only after
    // this call.
    server.listen(QHostAddress::LocalHost, 0);
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // The import is called without an address and has to find it in the settings, while the plain
    // side gets the same host through the service object. Both therefore fetch the same document.
    testenv::writeSystemValue(net::RatesService::settingsKey(), QStringLiteral("Host"), host);
    const net::RatesService service(host);
    const auto [importMs, plainMs] = benchtiming::medianMsInTurns(
        [&] { NeighbourServices().ImportTodayRates(); },
        [&] {
            // Fetching and parsing are inside the timed action, because the import does this work
            // as well.
            const QList<net::RateText> records =
                net::RatesXml::parseDaily(net::HttpFetch::get(service.dailyUrl(QDate::currentDate())));
            // One query serves all 40 currencies, and only its values change between the calls.
            ado::Query upsert(DataModule1->ADOConnection1);
            upsert.setSql(QStringLiteral("SELECT dbo.INSERT_RATE_TODAY(:ID, :RATE, :DATE, 1)"));
            for (int c = 100; c < 140; ++c) {
                upsert.paramByName(QStringLiteral("ID")).setValue(c);
                // The result of find is used without a test, which holds because the document
                // built above has an entry for each id from R100 to R139.
                upsert.paramByName(QStringLiteral("RATE"))
                    .setValue(QVariant::fromValue(net::RatesXml::toRate(*net::RatesXml::find(
                        records, QStringLiteral("R%1").arg(c)))));
                // Midnight is given as the time, so that the stored value equals current_date in
                // the count below.
                upsert.paramByName(QStringLiteral("DATE")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
                upsert.execSql();
            }
        });
    // Both sides store the same currencies for the same day, turn after turn. A count of 40 shows
    // that the repeats replaced the day's rates and did not add to them.
    const int today = testdb::scalarAsOwner(db.database, QStringLiteral(
        "SELECT count(*) FROM LIST_EXCHANGE_RATES WHERE EXCHANGEDate = current_date")).toInt();
    std::printf("log-in import of 40 currencies: %.1f ms (median of 11), %d rates of today stored\n", importMs, today);
    std::printf("one fetch and 40 bare upserts: %.1f ms (median of 11)\n", plainMs);
    ok = bench::verdict("log-in import of 40 currencies", importMs / plainMs, 1.5) && today == 40 && ok;

    // The connection is closed while its owner still exists, and the pointer is cleared so that it
    // does not refer to a deleted module.
    DataModule1->ADOConnection1->close();
    delete DataModule1;
    DataModule1 = nullptr;
    return ok ? 0 : 1;
}
