// Fetch on demand: a million rows shown through a server-side cursor without
// reading them all into memory.
#include "TestDatabase.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace ado;

namespace {
// resident memory of this process in kB (Linux)
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
} // namespace

class TestAdoLazy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void millionRowsOnDemand();
    void parametersAndEditsOnDemand();

private:
    std::unique_ptr<Connection> m_conn;
};

void TestAdoLazy::initTestCase()
{
    const ConnectionSettings s = testdb::freshDatabase();
    testdb::execAsSuperuser(s.database, QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS dbo; "
        "CREATE TABLE dbo.T_BIG (ID int PRIMARY KEY, TXT text); "
        "INSERT INTO dbo.T_BIG SELECT g, 'row ' || g FROM generate_series(1, 5000) g"));
    m_conn = std::make_unique<Connection>();
    m_conn->setSettings(s);
    m_conn->open();
}

void TestAdoLazy::millionRowsOnDemand()
{
    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT g AS N, 'row ' || g AS TXT, g * 0.01 AS AMOUNT FROM generate_series(1, 1000000) g"));
    q.setFetchOnDemand(true);
    q.open();
    QVERIFY(q.isLazy());
    QCOMPARE(q.recordCount(), 1000000);
    QCOMPARE(q.fieldNames(), (QStringList{"n", "txt", "amount"}));
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("AMOUNT")).asDecimal().toString(), QStringLiteral("0.01"));

    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("row 1000000"));
    q.setRecNo(500000);
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 500001);
    QCOMPARE(q.value(123456, 0).toInt(), 123457);
    QVERIFY2(q.loadedRowCount() <= 4 * 500, qPrintable(QString::number(q.loadedRowCount())));

    // a view pages through the model
    DataSetModel model(&q);
    QCOMPARE(model.rowCount(), 500);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 1500);
    QCOMPARE(model.data(model.index(1499, 0)).toString(), QStringLiteral("1500"));
    QCOMPARE(model.data(model.index(999, 2), RawValueRole), Decimal::fromStringOrZero(QStringLiteral("10.00")).toVariant());
    // moving the current row far ahead shows the rows up to it
    q.setRecNo(900000);
    QVERIFY(model.rowCount() > 900000);
    QCOMPARE(model.data(model.index(900000, 0)).toString(), QStringLiteral("900001"));

    QVERIFY2(q.loadedRowCount() <= 10 * 500, qPrintable(QString::number(q.loadedRowCount())));
    // all rows in memory would take hundreds of megabytes
    QVERIFY2(residentKb() - before < 100 * 1024, qPrintable(QString::number(residentKb() - before)));
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    q.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestAdoLazy::parametersAndEditsOnDemand()
{
    Query q(m_conn.get());
    q.setSql(QStringLiteral("SELECT ID, TXT FROM dbo.T_BIG WHERE ID > :FROM_ID ORDER BY ID"));
    q.paramByName(QStringLiteral("FROM_ID")) = 1000;
    q.setFetchOnDemand(true);
    q.setUpdateTable(QStringLiteral("dbo.T_BIG"));
    q.setKeyFields({QStringLiteral("ID")});
    q.open();
    QCOMPARE(q.recordCount(), 4000);
    QVERIFY(q.locate(QStringLiteral("ID"), 3000));
    QCOMPARE(q.recNo(), 1999);
    q.edit();
    q.fieldByName(QStringLiteral("TXT")).setValue(QStringLiteral("edited"));
    q.post();
    QCOMPARE(q.fieldByName(QStringLiteral("TXT")).asString(), QStringLiteral("edited"));
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 3999);
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 3001);
    q.prior();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 2999);

    Query check(m_conn.get());
    check.setSql(QStringLiteral("SELECT count(*) FROM dbo.T_BIG WHERE ID = 3000"));
    check.open();
    QCOMPARE(check.field(0).asInteger(), 0);
}

QTEST_GUILESS_MAIN(TestAdoLazy)
#include "tst_ado_lazy.moc"
