// The exchange rates over a real PostgreSQL and a rates service on loopback, offscreen:
// the coefficient rule, a period imported twice without duplicates, the first record of
// a date, a cancelled period storing nothing, the "C" and Russian locales alike, a
// stalled service ending within the time-out while the log-in import completes, the
// daily document fetched once per log-in; the list's "Сегодня" without tomorrow, the
// picker writing the rate, the hand entry; and grabs.
#include "FinanceTestBase.h"
#include "CoreFixtures.h"
#include "FinanceHooks.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AddKurs.h"
#include "Tfrm_ImportExchange.h"
#include "Tfrm_ListExchange.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "net/HttpFetch.h"
#include "net/RatesService.h"
#include "ui_Tfrm_AddKurs.h"
#include "ui_Tfrm_ImportExchange.h"
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/fixtures/rates/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

QByteArray utf8Doc(const QByteArray& body) { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body; }

// A small HTTP/1.1 peer on 127.0.0.1: a document per path (or no reply at all), every
// request's target kept.
class LoopbackRates {
public:
    LoopbackRates()
    {
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                accept(s);
        });
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("loopback: %s", qPrintable(m_server.errorString()));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QHash<QByteArray, QByteArray> documents;   // by path
    bool stall = false;                          // accept and never answer
    QList<QByteArray> targets;

private:
    void accept(QTcpSocket* s)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            if (!buffer->contains("\r\n\r\n") || buffer->startsWith("DONE"))
                return;
            const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
            buffer->prepend("DONE");
            targets << target;
            if (stall)
                return;
            const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            const QByteArray body = documents.value(path);
            const int status = documents.contains(path) ? 200 : 404;
            s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\nContent-Type: text/xml\r\n"
                     "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    }
    QTcpServer m_server;
};

const QByteArray DailyPath = "/scripts/XML_daily.asp";
const QByteArray PeriodPath = "/scripts/XML_dynamic.asp";

} // namespace

class TestRates : public FinanceTestBase {
    Q_OBJECT
    std::unique_ptr<LoopbackRates> peer;

    QString rates()
    {
        return scalar("SELECT coalesce(string_agg(CURRENCYID || '@' || to_char(EXCHANGEDate, 'DD.MM') || '=' || "
                      "EXCHANGERate::numeric(19,4) || '/' || coalesce(EXCHANGECoefficient::text, '-') || "
                      "'/' || EXCHANGECBRF, ' ' ORDER BY EXCHANGEDate, CURRENCYID), '') "
                      "FROM LIST_EXCHANGE_RATES").toString();
    }
    void useService(int timeoutSeconds = 3)
    {
        testenv::writeSystemValue(net::RatesService::settingsKey(), QStringLiteral("Host"), peer->base());
        testenv::writeSystemValue(net::RatesService::settingsKey(), QStringLiteral("TimeoutSeconds"),
                                  QString::number(timeoutSeconds));
    }
    ado::Decimal dec(const char* text) { return *ado::Decimal::fromString(QString::fromLatin1(text)); }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void cleanupTestCase() { closeDatabase(); }
    void init()
    {
        beginTest();
        QLocale::setDefault(QLocale::c());
        peer = std::make_unique<LoopbackRates>();
        peer->documents.insert(DailyPath, fixture("daily_1251.xml"));
        peer->documents.insert(PeriodPath, fixture("period_1251.xml"));
        useService();
        exec("DELETE FROM LIST_EXCHANGE_RATES; "
             "UPDATE LIST_CURRENCY SET CURRENCYAutoImport = 'False', CURRENCYAutoImportCoefficient = 1");
    }
    void cleanup()
    {
        InstallMessageScript(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // One rule on both paths: v × k when k > 0, else v.
    void coefficientRule_data()
    {
        QTest::addColumn<QString>("k");
        QTest::addColumn<QString>("stored");
        QTest::newRow("1") << "1" << "90.8901";
        QTest::newRow("0.01") << "0.01" << "0.9089";
        QTest::newRow("0") << "0" << "90.8901";
        QTest::newRow("negative") << "-2" << "90.8901";
    }
    void coefficientRule()
    {
        QFETCH(QString, k);
        QFETCH(QString, stored);
        Tfrm_ImportExchange w;
        const ado::Decimal v = dec("90.8901");
        QCOMPARE(Tfrm_ImportExchange::ImportedRate(v, *ado::Decimal::fromString(k)).toString(4), stored);
        // the period path: its first day is 01.03, value 90,8901
        w.ImportPeriod(2, QStringLiteral("R01235"), QDate(2024, 3, 1), QDate(2024, 3, 7), *ado::Decimal::fromString(k),
                       nullptr);
        QCOMPARE(scalar("SELECT EXCHANGERate::numeric(19,4)::text FROM LIST_EXCHANGE_RATES "
                        "WHERE EXCHANGEDate = '2024-03-01'").toString(), stored);
        // the daily path
        w.StoreImportedRate(3, *ado::Decimal::fromString(k), v);
        QCOMPARE(scalar("SELECT EXCHANGERate::numeric(19,4)::text FROM LIST_EXCHANGE_RATES "
                        "WHERE CURRENCYID = 3").toString(), stored);
    }

    // A period imported twice stores each day once; the first record of a date counts;
    // a value not above zero is skipped; the locale of the workstation changes nothing.
    void periodTwice_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("ru_RU") << "ru_RU";
    }
    void periodTwice()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        peer->documents.insert(PeriodPath, utf8Doc(
            "<ValCurs ID=\"R01235\"><Record Date=\"01.03.2024\" Id=\"R01235\"><Nominal>1</Nominal><Value>90,8901</Value></Record>"
            "<Record Date=\"02.03.2024\" Id=\"R01235\"><Nominal>1</Nominal><Value>91,1012</Value></Record>"
            "<Record Date=\"02.03.2024\" Id=\"R01235\"><Nominal>1</Nominal><Value>95,0000</Value></Record>"
            "<Record Date=\"05.03.2024\" Id=\"R01235\"><Nominal>1</Nominal><Value>0</Value></Record>"
            "<Record Date=\"06.03.2024\" Id=\"R01235\"><Nominal>1</Nominal><Value>-3,5</Value></Record>"
            "<Record Date=\"07.03.2024\" Id=\"R01235\"><Nominal>1</Nominal><Value>90,5</Value></Record></ValCurs>"));
        Tfrm_ImportExchange w;
        for (int run = 0; run < 2; ++run)
            QCOMPARE(w.ImportPeriod(2, QStringLiteral("R01235"), QDate(2024, 3, 1), QDate(2024, 3, 7), dec("1"),
                                    nullptr), 3);
        QCOMPARE(rates(), QStringLiteral("2@01.03=90.8901/1/True 2@02.03=91.1012/1/True 2@07.03=90.5000/1/True"));
        QVERIFY(peer->targets.last().contains("date_req1=01.03.2024&date_req2=07.03.2024&VAL_NM_RQ=R01235"));
    }

    // A period whose answer never comes ends at the user's cancel, or at a value that does
    // not read, or at a document that is not the service's: nothing is stored.
    void periodStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("document");   // empty: the service stalls and is cancelled
        QTest::newRow("cancelled") << QByteArray();
        QTest::newRow("bad value") << utf8Doc(
            "<ValCurs><Record Date=\"01.03.2024\"><Value>90,1</Value></Record>"
            "<Record Date=\"02.03.2024\"><Value>abc</Value></Record></ValCurs>");
        QTest::newRow("no ValCurs") << utf8Doc("<html><body>maintenance</body></html>");
    }
    void periodStoresNothing()
    {
        QFETCH(QByteArray, document);
        Tfrm_ImportExchange w;
        net::Cancel cancel;
        if (document.isEmpty()) {
            peer->stall = true;
            QTimer::singleShot(300, &cancel, &net::Cancel::cancel);
        } else {
            peer->documents.insert(PeriodPath, document);
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(net::FetchError, w.ImportPeriod(2, QStringLiteral("R01235"), QDate(2024, 3, 1),
                                                                 QDate(2024, 3, 7), dec("1"), &cancel));
        QVERIFY(clock.elapsed() < 2500);
        QCOMPARE(rates(), QString());
    }

    // The log-in import: every currency marked for it, the daily document fetched once;
    // the coefficient 0 stores the bank's value; an empty bank id costs nothing.
    void loginImport()
    {
        exec("UPDATE LIST_CURRENCY SET CURRENCYAutoImport = 'True', CURRENCYAutoImportCoefficient = 0 "
             "WHERE CURRENCYID = 2; "
             "UPDATE LIST_CURRENCY SET CURRENCYAutoImport = 'True', CURRENCYAutoImportCoefficient = 0.5 "
             "WHERE CURRENCYID = 3; "
             "UPDATE LIST_CURRENCY SET CURRENCYAutoImport = 'True' WHERE CURRENCYID = 1");
        QVERIFY(NeighbourServices().ImportTodayRates);
        NeighbourServices().ImportTodayRates();
        QCOMPARE(peer->targets.size(), 1);
        QVERIFY(peer->targets.first().contains(QDate::currentDate().toString("dd.MM.yyyy").toLatin1()));
        const QString day = QDate::currentDate().toString("dd.MM");
        // the fixture: USD 91,1393; EUR 99,3498
        QCOMPARE(rates(), QStringLiteral("2@%1=91.1393/0/True 3@%1=49.6749/0.5/True").arg(day));
        // again on the same day: replaced, not repeated
        NeighbourServices().ImportTodayRates();
        QCOMPARE(scalar("SELECT count(*) FROM LIST_EXCHANGE_RATES").toInt(), 2);
    }

    // A stalled service: the log-in import waits one time-out, not one per currency,
    // and stores nothing.
    void loginImportStalled()
    {
        useService(1);
        peer->stall = true;
        exec("UPDATE LIST_CURRENCY SET CURRENCYAutoImport = 'True' WHERE CURRENCYID IN (2, 3)");
        QElapsedTimer clock;
        clock.start();
        NeighbourServices().ImportTodayRates();
        QVERIFY2(clock.elapsed() < 1900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(peer->targets.size(), 1);
        QCOMPARE(rates(), QString());
    }

    // "Сегодня" lists today's rates and not those of tomorrow's midnight; opened for one
    // currency it lists only that one; "Все" lists every rate.
    void listToday()
    {
        const QDate today = QDate::currentDate();
        exec(QStringLiteral("SELECT dbo.ADD_EXCHANGE_RATE(2, 90, '%1'); SELECT dbo.ADD_EXCHANGE_RATE(3, 99, '%1'); "
                            "SELECT dbo.ADD_EXCHANGE_RATE(2, 91, '%2'); SELECT dbo.ADD_EXCHANGE_RATE(2, 89, '%3')")
                 .arg(today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate),
                      today.addDays(-1).toString(Qt::ISODate)));
        TModalWindow w(QStringLiteral("Tfrm_ListExchange"), true);
        w.Set("PickMode", true);
        auto* list = qobject_cast<Tfrm_ListExchange*>(w.Window());
        list->show();
        QCOMPARE(list->ADOQuery_SELECT->recordCount(), 2);
        list->AllClick();
        QCOMPARE(list->ADOQuery_SELECT->recordCount(), 4);
        testenv::grabTo(list, "Tfrm_ListExchange.png");
        list->close();

        TModalWindow one(QStringLiteral("Tfrm_ListExchange"), true);
        one.Set("PickMode", false).Set("CurrencyId", 3);
        auto* rates = qobject_cast<Tfrm_ListExchange*>(one.Window());
        rates->show();
        QCOMPARE(rates->ADOQuery_SELECT->recordCount(), 1);
        QCOMPARE(rates->ADOQuery_SELECT->fieldByName("CURRENCYID").asInteger(), 3);
    }

    // The picker writes the rate in the workstation's format and closes; without an
    // editor Enter leaves the list open.
    void picker_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C") << "C" << "90.1234";
        QTest::newRow("ru_RU") << "ru_RU" << "90,1234";
    }
    void picker()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        exec(QStringLiteral("SELECT dbo.ADD_EXCHANGE_RATE(2, 90.1234, '%1')")
                 .arg(QDate::currentDate().toString(Qt::ISODate)));
        QLineEdit edit;
        TModalWindow w(QStringLiteral("Tfrm_ListExchange"), true);
        w.Set("PickMode", true).SetObject("RateEdit", &edit);
        auto* list = qobject_cast<Tfrm_ListExchange*>(w.Window());
        QTimer::singleShot(0, list, [list] {
            QTest::keyClick(list->cxGrid1DBTableView1->tableWidget(), Qt::Key_Return);
        });
        QCOMPARE(w.ShowModal(), int(QDialog::Accepted));
        QCOMPARE(edit.text(), text);
    }

    // The hand entry: a positive rate for an active currency and a day, replacing that
    // day's rate; no rate stores nothing and keeps the dialog open.
    void handEntry_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("stored");
        QTest::newRow("rate") << 92.5 << true;
        QTest::newRow("zero") << 0.0 << false;
    }
    void handEntry()
    {
        QFETCH(double, rate);
        QFETCH(bool, stored);
        TModalWindow w(QStringLiteral("Tfrm_ListExchange"), true);
        w.Set("PickMode", true);
        auto* list = qobject_cast<Tfrm_ListExchange*>(w.Window());
        list->show();
        Tfrm_AddKurs dialog(list);
        frm_AddKurs = &dialog;
        dialog.show();
        dialog.ui->ComboCurrency->setCurrentText(QStringLiteral("доллар"));
        dialog.ui->SpinRate->setValue(rate);
        testenv::grabTo(&dialog, "Tfrm_AddKurs.png");
        QCOMPARE(dialog.AddClick(), stored);
        QCOMPARE(dialog.isVisible(), !stored);
        QCOMPARE(rates(), stored ? QStringLiteral("2@%1=92.5000/-/False").arg(QDate::currentDate().toString("dd.MM"))
                                 : QString());
        QCOMPARE(list->ADOQuery_SELECT->recordCount(), stored ? 1 : 0);
        frm_AddKurs = nullptr;
    }

    void importWindow()
    {
        exec("UPDATE LIST_CURRENCY SET CURRENCYAutoImport = 'True' WHERE CURRENCYID = 2");
        Tfrm_ImportExchange w;
        w.show();
        QCOMPARE(w.ui->ComboCurrency->count(), 2);   // the currencies with a bank id
        testenv::grabTo(&w, "Tfrm_ImportExchange.png");
        w.ui->TabWidget->setCurrentIndex(1);
        testenv::grabTo(&w, "Tfrm_ImportExchange_auto.png");
        // today's import of the chosen currency
        w.ui->ComboCurrency->setCurrentText(QStringLiteral("Евро"));
        w.ImportClick();
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        QCOMPARE(rates(), QStringLiteral("3@%1=99.3498/1/True").arg(QDate::currentDate().toString("dd.MM")));
        // no currency chosen
        w.ui->ComboCurrency->setCurrentIndex(-1);
        w.ImportClick();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Пожалуйста, выберите наименование валюты из списка")});
    }
};

QTEST_MAIN(TestRates)
#include "tst_rates.moc"
