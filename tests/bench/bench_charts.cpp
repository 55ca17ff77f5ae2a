// Cost of a chart level: 200,000 rows reduced to one exact sum per category must
// take at most twice a bare walk of the same two fields, measured in the same run;
// and of eleven chart views bound to one list, only the one shown computes.
#include "BenchTiming.h"
#include "TestDatabase.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    ado::Connection connection;
    connection.setSettings(testdb::freshDatabase());
    connection.open();

    ado::Query rows(&connection);
    rows.setSql(QStringLiteral("SELECT 'Менеджер ' || (i % 57) AS MANAGER_NAME, "
                               "CAST((i % 1000) * 1.25 + 0.01 AS numeric(15,2)) AS SUMMA, i AS ID_DEAL "
                               "FROM generate_series(1, 200000) i"));
    rows.setReadOnly(true);
    rows.open();
    const int count = rows.recordCount();
    std::printf("rows: %d\n", count);

    // a bare walk of the two fields a level reads
    const int cat = rows.fieldIndex(QStringLiteral("MANAGER_NAME"));
    const int val = rows.fieldIndex(QStringLiteral("SUMMA"));
    long long seen = 0;
    ado::DataSource source(&rows);
    views::ChartView level;
    level.setCategoryField(QStringLiteral("MANAGER_NAME"));
    level.addSeries(QStringLiteral("Сумма"), QStringLiteral("SUMMA"), views::Summary::Sum);
    level.setDataSource(&source);
    int categories = 0;
    const auto [walk, reduce] = benchtiming::medianMsInTurns(
        [&] {
            rows.forEachRow([&](int row) {
                const QVariant c = rows.value(row, cat);
                const QVariant v = rows.value(row, val);
                seen += c.isNull() + v.isNull();
            });
        },
        // the same rows reduced by a chart view (the field named anew invalidates its values)
        [&] {
            level.setCategoryField(level.categoryField() == QLatin1String("MANAGER_NAME") ? QStringLiteral("manager_name")
                                                                                        : QStringLiteral("MANAGER_NAME"));
            categories = int(level.data().categories.size());
        });
    const double ratio = reduce / walk;
    std::printf("bare walk of two fields: %.1f ms (%lld nulls)\n", walk, seen);
    std::printf("one level (57 categories: %d, exact sums): %.1f ms\n", categories, reduce);
    std::printf("ratio: %.2f (limit 2.00) %s\n", ratio, ratio <= 2.0 ? "ok" : "TOO SLOW");

    // eleven views on one list, the grid shown: only the active level computes
    QWidget window;
    auto* grid = new views::ChartGrid(&window);
    grid->resize(800, 500);
    for (int i = 0; i < 11; ++i) {
        views::ChartView* v = grid->addLevel(QStringLiteral("Разрез %1").arg(i), QStringLiteral("View%1").arg(i));
        v->setCategoryField(QStringLiteral("MANAGER_NAME"));
        v->addSeries(QStringLiteral("Количество"), QStringLiteral("ID_DEAL"), views::Summary::Count);
        v->setDataSource(&source);
    }
    window.resize(800, 500);
    QElapsedTimer shown;
    shown.start();
    window.show();
    QApplication::processEvents();
    const double showMs = double(shown.nsecsElapsed()) / 1e6;
    rows.close();
    rows.open();   // the list reloaded under the shown grid
    QApplication::processEvents();
    int computing = 0;
    QString counts;
    for (views::ChartView* v : grid->views()) {
        computing += v->computeCount() > 0 ? 1 : 0;
        counts += QString::number(v->computeCount()) + QLatin1Char(' ');
    }
    std::printf("eleven bound views, grid shown and list reloaded: %d of 11 computed (counts: %s), shown in %.1f ms\n",
                computing, qPrintable(counts.trimmed()), showMs);
    const bool ok = ratio <= 2.0 && computing == 1;
    std::printf("%s\n", ok ? "bench_charts: within limits" : "bench_charts: OUT OF LIMITS");
    return ok ? 0 : 1;
}
