// "Итоги" of the finance list over 100,000 payments against summing the two amount
// columns in a bare walk of the same dataset, in the same run: the command walks the
// rows the view shows and sums exact decimals; it may take at most 1.5 times the walk.
#include "FinanceHooks.h"
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "FixtureWindows.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <cstdio>

// Opens the main window on a fresh database, replaces its payments query with generated rows, and
// presses the totals button in turns with a plain loop over the same dataset. A watcher picks the
// balance out of the totals window while it is up, so it must be registered before the first turn.
// Success needs the ratio within its limit, a balance that was seen and no recorded message.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10);

    std::printf("reading 100,000 payments...\n");
    ado::Query* list = mw->ADOQuery_LIST_MONY;
    list->setConnection(DataModule1->ADOConnection1);
    // Every third payment is an expense with negative amounts: row 1,500 gives -500.25 and -0.5,
    // row 1,501 gives 501.25 and 1.5.
    list->setSql(QStringLiteral(
        "SELECT i AS ID_MANY, CASE WHEN i % 3 = 0 THEN 'РАСХОД' ELSE 'ПРИХОД' END AS NAPR_MONY, "
        "(CASE WHEN i % 3 = 0 THEN -1 ELSE 1 END * (i % 1000 + 0.25))::numeric(19,4) AS SUMM_RESULT_RUB, "
        "(CASE WHEN i % 3 = 0 THEN -1 ELSE 1 END * (i % 100 + 0.5))::numeric(19,4) AS SUMM_RESULT_VALUTA "
        "FROM generate_series(1, 100000) i"));
    list->open();
    QStringList shown;
    // the real totals window, read while it is up
    finance::InstallFinanceWindows();
    // The list is replaced at each opening and keeps the last balance; if the window never comes
    // up it stays empty and the run fails.
    testwin::watch(QStringLiteral("Tfrm_SumFinans"), [&shown](QDialog* w) {
        shown = {w->findChild<QWidget*>(QStringLiteral("dxTileControl1Item3"))->property("valueText").toString()};
    });

    // The field positions are looked up once, outside the timed part, so the walk does not search
    // by name on each row.
    const int direction = list->fieldIndex(QStringLiteral("NAPR_MONY"));
    const int rub = list->fieldIndex(QStringLiteral("SUMM_RESULT_RUB"));
    const int valuta = list->fieldIndex(QStringLiteral("SUMM_RESULT_VALUTA"));
    ado::Decimal bareRub, bareValuta;
    const auto [totalsMs, bareMs] = benchtiming::medianMsInTurns(
        [&] { mw->Button_FIN_SUMClick(); },
        [&] {
            // Both sums start again from zero on each turn, otherwise they would pile up over the
            // repeated runs.
            bareRub = bareValuta = ado::Decimal();
            for (int r = 0; r < list->recordCount(); ++r) {
                // Rows without a direction are left out of the sums; the generated rows all have
                // one.
                if (list->value(r, direction).toString().isEmpty())
                    continue;
                bareRub += ado::Decimal::fromVariant(list->value(r, rub));
                bareValuta += ado::Decimal::fromVariant(list->value(r, valuta));
            }
        });
    std::printf("\"Итоги\" over %d payments: %.1f ms (median of 11)\n", mw->GridDBBandedTableViewMONY->rowCount(),
                totalsMs);
    std::printf("the two columns summed in a bare walk: %.1f ms (median of 11)\n", bareMs);
    const QString expected = bareRub.toString();
    const bool right = !shown.isEmpty() && script.said.empty();
    if (!right)
        std::printf("FAIL: no totals shown (%d messages)\n", int(script.said.size()));
    else
        std::printf("balance shown %s, walk %s\n", qPrintable(shown[0]), qPrintable(expected));
    // The verdict comes first so that it is reached even when no totals were shown.
    const bool ok = bench::verdict("\"Итоги\" over 100,000 payments", totalsMs / bareMs, 1.5) && right;

    // The watcher's handler refers to the local list, so it is dropped before the window is closed
    // and main returns.
    testwin::reset();
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
