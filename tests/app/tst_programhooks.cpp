// The windows of the real program: the start-up installation that main() runs hooks
// every window class that product code opens by name, except the ones still pending;
// no class is both; a pending one opens with the caller's failure followed by
// "<class>: окно не подключено к программе."; tests may replace only pending windows
// (and the older tests' listed stand-ins) by fixtures.
#include "FixtureWindows.h"
#include "NeighbourServices.h"
#include "PendingWindows.h"
#include "ProductWindows.h"
#include "ProgramHooks.h"
#include "WindowHooks.h"
#include <QTest>

class TestProgramHooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InstallProgramHooks();
        QVERIFY2(!testwin::productWindowNames().isEmpty(), "no window name found in the product sources");
    }

    // every class product code names is hooked at start-up or pending, never both
    void everyNamedWindowHookedOrPending()
    {
        QStringList neither, both;
        const auto& names = testwin::productWindowNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const bool hooked = HasWindowHook(it.key());
            const bool pending = IsPendingWindow(it.key());
            const QString where = it.key() + QStringLiteral(" (") + it.value().first() + QLatin1Char(')');
            if (!hooked && !pending)
                neither << where;
            if (hooked && pending)
                both << where;
        }
        QVERIFY2(neither.isEmpty(), qPrintable(QStringLiteral("neither hooked nor pending: ") + neither.join(QStringLiteral(", "))));
        QVERIFY2(both.isEmpty(), qPrintable(QStringLiteral("hooked and pending: ") + both.join(QStringLiteral(", "))));
    }

    // the pending list names only windows something opens, each once
    void pendingListTidy()
    {
        QStringList stale;
        for (const QString& name : PendingWindows())
            if (!testwin::productWindowNames().contains(name))
                stale << name;
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("pending but opened nowhere: ") + stale.join(QStringLiteral(", "))));
        QStringList unique = PendingWindows();
        unique.removeDuplicates();
        QCOMPARE(unique.size(), PendingWindows().size());
    }

    // every hook installed at start-up serves a name product code opens
    void hookedWindowsAreOpenedByName()
    {
        const auto& hooks = NeighbourServices().WindowHooks;
        for (auto it = hooks.cbegin(); it != hooks.cend(); ++it)
            QVERIFY2(testwin::productWindowNames().contains(it.key()),
                     qPrintable(it.key() + QStringLiteral(": hooked but never opened by name")));
    }

    void pendingWindowSaysNotConnected()
    {
        for (const QString& name : PendingWindows()) {
            try {
                TModalWindow w(name, true);
                QFAIL(qPrintable(name + QStringLiteral(" opened")));
            } catch (const TWindowError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), name + QStringLiteral(": окно не подключено к программе."));
            }
        }
    }

    // fixtures stand in for pending windows and the test's own classes only
    void standInsOnlyForMissingWindows()
    {
        const QString pending = PendingWindows().first();
        QVERIFY(testwin::mayStandIn(pending));
        QVERIFY(testwin::mayStandIn(QStringLiteral("Tfrm_NoSuchWindowOfThisTest")));
        int refused = 0;
        for (auto it = NeighbourServices().WindowHooks.cbegin(); it != NeighbourServices().WindowHooks.cend(); ++it) {
            QVERIFY2(!testwin::mayStandIn(it.key()), qPrintable(it.key()));
            ++refused;
        }
        QVERIFY(refused > 0);
        const TWindowHook real = NeighbourServices().WindowHooks.value(QStringLiteral("Tfrm_ChangeDealDates"));
        QVERIFY(real.Create);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, testwin::install(QStringLiteral("Tfrm_ChangeDealDates")));
        testwin::install(pending);
        testwin::reset();
        InstallProgramHooks();
    }
};

QTEST_MAIN(TestProgramHooks)
#include "tst_programhooks.moc"
