// The pivot over a query at scale: 1,000,000 fact rows in PostgreSQL, three row
// fields, two column fields, one sum.
//  1. From the end of the update to the cells ready (one statement on the server, the
//     subtotals and grand totals rolled up here) against psql running the same GROUP BY
//     in the same run, measured in turns (limit 1.5x);
//  2. resident memory with the million-row pivot against a 1,000-row pivot, each in a
//     child process of its own (limit 1.1x);
//  3. drilling into the grand total: its first rows shown against psql fetching the
//     first 60 rows of the source by cursor (limit 2x).
#include "BenchSupport.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "views/pivot/PivotDrillDown.h"
#include "views/pivot/PivotEngine.h"
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const SourceSql = "SELECT ID, REGION, CITY, MANAGER, YEAR, MONTH, AMOUNT FROM dbo.BENCH_FACTS";
const char* const GroupBySql =
    "SELECT REGION, CITY, MANAGER, YEAR, MONTH, sum(AMOUNT) FROM dbo.BENCH_FACTS "
    "GROUP BY REGION, CITY, MANAGER, YEAR, MONTH";

using bench::median;
using bench::ms;
using bench::verdict;

// psql's time for `commands`, which must print at least `minLines` lines
double psql(const ado::ConnectionSettings& db, const QStringList& commands, int minLines)
{
    const bench::PsqlRun run = bench::runPsql(db, commands);
    if (run.output.count('\n') < minLines)
        qFatal("psql printed too little");
    return run.ms;
}

// The pivot as the analytics page builds it: the report query opened on demand, its
// fields created in one update.
struct Pivot {
    std::unique_ptr<ado::Query> query;
    std::unique_ptr<views::PivotEngine> engine;
    double updateMs = 0;   // end of the update to the cells ready

    Pivot(ado::Connection* connection, const QString& sql)
    {
        query = std::make_unique<ado::Query>(connection);
        query->setSql(sql);
        query->setFetchOnDemand(true);
        query->open();
        engine = std::make_unique<views::PivotEngine>();
        engine->beginUpdate();
        engine->setQuery(query.get());
        for (const char* name : {"ID", "REGION", "CITY", "MANAGER", "YEAR", "MONTH", "AMOUNT"})
            engine->createField(QString::fromLatin1(name));
        for (const char* name : {"REGION", "CITY", "MANAGER"})
            engine->fieldByName(QString::fromLatin1(name))->setArea(views::PivotArea::Row);
        for (const char* name : {"YEAR", "MONTH"})
            engine->fieldByName(QString::fromLatin1(name))->setArea(views::PivotArea::Column);
        engine->fieldByName(QStringLiteral("AMOUNT"))->setArea(views::PivotArea::Data);
        QElapsedTimer t;
        t.start();
        engine->endUpdate();
        updateMs = ms(t);
        if (!engine->lastError().isEmpty())
            qFatal("pivot failed: %s", qPrintable(engine->lastError()));
    }
};

// child process: prints resident memory before and with the pivot ready
int rssChild(const QString& database, int limitRows)
{
    ado::ConnectionSettings s = testdb::programSettings();
    s.database = database;
    ado::Connection connection;
    connection.setSettings(s);
    connection.open();
    QApplication::processEvents();
    const long before = testenv::residentKb();
    QString sql = QString::fromUtf8(SourceSql);
    if (limitRows > 0)
        sql += QStringLiteral(" WHERE ID <= %1").arg(limitRows);
    Pivot pivot(&connection, sql);
    QApplication::processEvents();
    const long ready = testenv::residentKb();
    std::printf("%ld %ld %d %d\n", before, ready, pivot.engine->itemCount(views::PivotAxis::Rows),
                pivot.engine->itemCount(views::PivotAxis::Columns));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1StringView("--rss"))
        return rssChild(args.at(2), args.at(3).toInt());

    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 1,000,000 fact rows...\n");
    std::fflush(stdout);
    QElapsedTimer fill;
    fill.start();
    testdb::execAsOwner(db.database, QStringLiteral(
        "CREATE TABLE dbo.BENCH_FACTS (ID integer PRIMARY KEY, REGION text, CITY text, MANAGER text, YEAR integer, "
        "MONTH integer, AMOUNT numeric(12,2));"
        "INSERT INTO dbo.BENCH_FACTS SELECT i, 'Регион ' || (i % 10), 'Город ' || (i % 97), 'Менеджер ' || (i % 20), "
        "2018 + (i % 5), 1 + (i % 12), ((i * 37) % 100000) / 100.0 FROM generate_series(1, 1000000) i;"
        "ANALYZE dbo.BENCH_FACTS"));
    std::printf("filled in %.1f s\n\n", ms(fill) / 1000.0);

    ado::Connection connection;
    connection.setSettings(db);
    connection.open();
    bool ok = true;

    // 1. the cells of the million rows against psql's GROUP BY, in turns
    {
        std::vector<double> ours, theirs;
        int rows = 0;
        int columns = 0;
        QString grand;
        for (int i = 0; i < 4; ++i) {   // the first round warms up
            const double p = psql(db, {QString::fromUtf8(GroupBySql)}, 1000);
            Pivot pivot(&connection, QString::fromUtf8(SourceSql));
            if (i > 0) {
                theirs.push_back(p);
                ours.push_back(pivot.updateMs);
            }
            rows = pivot.engine->itemCount(views::PivotAxis::Rows);
            columns = pivot.engine->itemCount(views::PivotAxis::Columns);
            grand = pivot.engine->cellText(0, 0, 0);
        }
        std::printf("1. pivot of 1,000,000 rows: %d row items, %d column items, grand total %s\n", rows, columns,
                    qPrintable(grand));
        std::printf("   end of update to cells ready: %.1f ms (median of 3)\n", median(ours));
        std::printf("   psql, the same GROUP BY:      %.1f ms (median of 3)\n", median(theirs));
        ok = verdict("   pivot / psql", median(ours) / median(theirs), 1.5) && ok;
    }

    // 2. resident memory, each pivot in a child process of its own
    {
        auto child = [&](int limitRows) {
            std::vector<long> f;
            for (double v : bench::runMemoryChild(db.database, limitRows))
                f.push_back(long(v));
            f.resize(4);
            return f;
        };
        const std::vector<long> small = child(1000);
        const std::vector<long> big = child(0);
        std::printf("\n2. resident memory (separate child processes; before / pivot ready):\n");
        std::printf("   1,000 rows (%ld row items):     %ld kB / %ld kB\n", small[2], small[0], small[1]);
        std::printf("   1,000,000 rows (%ld row items): %ld kB / %ld kB\n", big[2], big[0], big[1]);
        ok = verdict("   million / thousand", double(big[1]) / double(small[1]), 1.1) && ok;
    }

    // 3. drilling into the grand total
    {
        Pivot pivot(&connection, QString::fromUtf8(SourceSql));
        std::vector<double> ours, theirs;
        int loaded = 0;
        for (int i = 0; i < 4; ++i) {
            const double p = psql(db, {QStringLiteral("BEGIN"),
                                       QStringLiteral("DECLARE c CURSOR FOR ") + QString::fromUtf8(SourceSql),
                                       QStringLiteral("FETCH 60 FROM c"), QStringLiteral("COMMIT")},
                                  60);
            views::PivotDrillDownDataSet drill;
            drill.setEngine(pivot.engine.get());
            QElapsedTimer t;
            t.start();
            drill.setCells({views::PivotCell{0, 0}});
            for (int r = 0; r < 60; ++r)
                if (!drill.hasRecord(r) || drill.value(r, 0).isNull())
                    qFatal("drill-down row %d missing", r);
            const double d = ms(t);
            loaded = drill.loadedRowCount();
            if (i > 0) {
                theirs.push_back(p);
                ours.push_back(d);
            }
        }
        std::printf("\n3. drill into the grand total, first 60 rows: %.1f ms (median of 3; %d rows read)\n",
                    median(ours), loaded);
        std::printf("   psql, cursor, first 60 rows:                %.1f ms (median of 3)\n", median(theirs));
        ok = verdict("   drill-down / psql", median(ours) / median(theirs), 2.0) && ok;
    }
    return ok ? 0 : 1;
}
