// Cost of the counterparties' chart tab: showing it over a list of 200,000 rows (the
// level tree filled, the eleven chart views bound, the shown level computed and drawn)
// must take at most 1.5 times one level aggregated bare by the chart layer over the
// same rows, measured in turns in the same run: only the shown level computes.
#include "BenchTiming.h"
#include "CoreFixtures.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testcore::createGlobalDataModule();
    testenv::isolateConfig();
    DataModule1->ADOConnection1->setSettings(testdb::freshDatabase());
    DataModule1->ADOConnection1->open();

    auto* mw = new Tfrm_MainWindow(nullptr);
    mw->resize(1366, 860);
    mw->show();
    QApplication::processEvents();

    // the counterparty list: 57 kinds, 300 cities, 200,000 rows
    ado::Query* list = mw->ADOQuery1;
    list->setConnection(DataModule1->ADOConnection1);
    list->setSql(QStringLiteral("SELECT i AS ID_COMPANY, 'Вид ' || (i % 57) AS DISCRIPTION, "
                                "'Город ' || (i % 300) AS CITY, 'Менеджер ' || (i % 20) AS MANAGER_NAME "
                                "FROM generate_series(1, 200000) i"));
    list->setReadOnly(true);
    list->open();
    std::printf("rows: %d\n", list->recordCount());

    QTabWidget* subPages = mw->ui->PageControlSubCompanys;
    views::ChartGrid* grid = mw->ui->GridForChartCompanys;
    views::ChartView* shown = grid->levelView(0);
    const std::vector<views::ChartSeriesDef> series{{QStringLiteral("Кол-во"), QStringLiteral("ID_COMPANY"),
                                                     views::Summary::Count}};
    int categories = 0;
    bool alwaysComputed = true;
    const auto [tab, bare] = benchtiming::medianMsInTurns(
        // the chart tab shown: the level tree filled, the views bound, the shown level
        // computed and its diagram built (Qt repaints the window afterwards, untimed)
        [&] {
            const int before = shown->computeCount();
            subPages->setCurrentIndex(1);
            QCoreApplication::sendPostedEvents(shown, QEvent::MetaCall);
            alwaysComputed = alwaysComputed && shown->computeCount() > before;
        },
        // the same level reduced bare by the chart layer
        [&] {
            categories = int(views::aggregateRows(*list, QStringLiteral("DISCRIPTION"), views::CategoryOrder::Ascending,
                                                  series)
                                 .categories.size());
        },
        // the tab painted, then back on the list: the views let go of it
        [&] {
            QApplication::processEvents();
            subPages->setCurrentIndex(0);
            QApplication::processEvents();
        });
    // for the record: the same show with the window repainted
    std::vector<double> withPaint;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        subPages->setCurrentIndex(1);
        QApplication::processEvents();
        withPaint.push_back(double(t.nsecsElapsed()) / 1e6);
        subPages->setCurrentIndex(0);
        QApplication::processEvents();
    }
    std::sort(withPaint.begin(), withPaint.end());
    subPages->setCurrentIndex(1);
    QApplication::processEvents();
    int computed = 0;
    for (views::ChartView* v : grid->views())
        computed += v->computeCount() > 0 ? 1 : 0;
    const double ratio = tab / bare;
    std::printf("one level bare (%d categories): %.1f ms\n", categories, bare);
    std::printf("chart tab shown over the list: %.1f ms (%d of %d levels computed); with the window's repaint %.1f ms\n",
                tab, computed, grid->levelCount(), withPaint[2]);
    std::printf("ratio: %.2f (limit 1.50) %s\n", ratio, ratio <= 1.5 ? "ok" : "TOO SLOW");
    const bool ok = ratio <= 1.5 && computed == 1 && alwaysComputed;
    std::printf("%s\n", ok ? "bench_charttabs: within limits" : "bench_charttabs: OUT OF LIMITS");
    delete mw;
    testcore::deleteGlobalDataModule();
    return ok ? 0 : 1;
}
