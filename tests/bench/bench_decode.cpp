// Cost of reading a result whole through the data layer against libpq alone: the
// same statement read by ado::Query (every row decoded and held) and by PQexec with
// PQgetvalue of every cell. Two shapes: 2,000 rows of 55 columns (a month of tasks)
// and 200,000 rows of 20 (a counterparty list); each at most 1.3 times libpq.
// A third table of 1,000,000 rows of 10 columns is read whole in a child process,
// which reports the memory the rows hold (goal: under 500 MB).
#include "BenchSupport.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <cstdio>

namespace {

// column kinds of a generated table, cycled through its columns: integers, texts,
// time stamps, money, dates, flags and large integers, as the program's lists mix them
QString columnType(int c)
{
    static const char* const types[] = {"integer", "text", "timestamp", "text", "numeric(18,2)", "integer",
                                        "text", "date", "timestamp", "boolean", "text", "bigint"};
    return QString::fromLatin1(types[c % 12]);
}

QString columnValue(int c)
{
    switch (c % 12) {
    case 0: case 5: return QStringLiteral("(i * %1) % 100000").arg(c + 3);
    case 1: return QStringLiteral("'Контрагент номер ' || i");
    case 3: return QStringLiteral("CASE WHEN i % 7 = 0 THEN NULL ELSE 'ул. Садовая, дом ' || (i % 170) END");
    case 6: return QStringLiteral("'Город ' || (i % 300)");
    case 10: return QStringLiteral("lpad((7700000000 + i)::text, 10, '0')");
    case 2: return QStringLiteral("TIMESTAMP '2023-01-01 09:00' + (i::bigint * 3217 || ' seconds')::interval");
    case 8: return QStringLiteral("CASE WHEN i % 3 = 0 THEN NULL ELSE TIMESTAMP '2024-03-20 00:00' + (i * 611 || ' seconds')::interval END");
    case 4: return QStringLiteral("((i::bigint * 7919) % 10000000) / 100.0");
    case 7: return QStringLiteral("DATE '2020-01-01' + (i % 2000)");
    case 9: return QStringLiteral("i % 2 = 0");
    default: return QStringLiteral("i::bigint * 1000003");
    }
}

void makeTable(const QString& database, const QString& name, int rows, int columns)
{
    QStringList defs, values;
    for (int c = 0; c < columns; ++c) {
        defs << QStringLiteral("C%1 %2").arg(c).arg(columnType(c));
        values << columnValue(c);
    }
    testdb::execAsOwner(database, QStringLiteral("CREATE TABLE dbo.%1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
    testdb::execAsOwner(database, QStringLiteral("INSERT INTO dbo.%1 SELECT %2 FROM generate_series(1, %3) i")
                                      .arg(name, values.join(QStringLiteral(", ")), QString::number(rows)));
    testdb::execAsOwner(database, QStringLiteral("GRANT SELECT ON dbo.%1 TO tavrindesk_program").arg(name));
    testdb::execAsOwner(database, QStringLiteral("ANALYZE dbo.%1").arg(name));
}

int readAdo(ado::Connection* c, const QString& sql)
{
    ado::Query q(c);
    q.setSql(sql);
    q.open();
    return q.recordCount();
}

bool compare(const char* what, ado::Connection* c, PGconn* pg, const QString& sql, int runs)
{
    int rows = 0;
    const QByteArray text = sql.toUtf8();
    // alternate the two readers so that both see the same load of the machine
    std::vector<double> adoTimes, pqTimes;
    bench::readLibpq(pg, text);
    readAdo(c, sql);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        bench::readLibpq(pg, text);
        pqTimes.push_back(bench::ms(t));
        t.restart();
        rows = readAdo(c, sql);
        adoTimes.push_back(bench::ms(t));
    }
    const double a = bench::median(adoTimes), p = bench::median(pqTimes);
    std::printf("%s: ado::Query %.1f ms, libpq %.1f ms, %d rows (median of %d)\n", what, a, p, rows, runs);
    return bench::verdict(what, a / p, 1.3);
}

// child process: reads the million rows whole and prints the memory before and after
int rssChild(const QString& database)
{
    ado::ConnectionSettings s = testdb::programSettings();
    s.database = database;
    ado::Connection connection;
    connection.setSettings(s);
    connection.open();
    const long before = testenv::residentKb() / 1024;
    ado::Query q(&connection);
    q.setSql(QStringLiteral("SELECT * FROM BENCH_MILLION"));
    q.open();
    const long after = testenv::residentKb() / 1024;
    std::printf("%d\n%ld %ld\n", q.recordCount(), before, after);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ado::registerDecimalType();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1StringView("--rss"))
        return rssChild(args.at(2));

    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 2,000 × 55, 200,000 × 20 and 1,000,000 × 10...\n");
    makeTable(db.database, QStringLiteral("BENCH_WIDE"), 2000, 55);
    makeTable(db.database, QStringLiteral("BENCH_LONG"), 200000, 20);
    makeTable(db.database, QStringLiteral("BENCH_MILLION"), 1000000, 10);

    ado::Connection connection;
    connection.setSettings(db);
    connection.open();
    PGconn* pg = bench::libpqConnect(db);
    bool ok = compare("read whole 2,000 × 55", &connection, pg,
                      QStringLiteral("SELECT * FROM BENCH_WIDE ORDER BY C0, C11"), 15);
    ok = compare("read whole 200,000 × 20", &connection, pg,
                 QStringLiteral("SELECT * FROM BENCH_LONG ORDER BY C11"), 7) && ok;
    PQfinish(pg);

    const std::vector<double> rss = bench::runMemoryChild(db.database, 0);
    const double held = rss.at(1) - rss.at(0);
    std::printf("1,000,000 × 10 held whole: %.0f MB resident (%.0f MB before, %.0f MB after)\n", held, rss.at(0),
                rss.at(1));
    ok = bench::verdict("memory of 1,000,000 × 10 against 500 MB", held / 500.0, 1.0) && ok;
    return ok ? 0 : 1;
}
