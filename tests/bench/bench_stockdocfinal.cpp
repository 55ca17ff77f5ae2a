// Making final an outgoing stock document of 500 lines against 1,000,000 final stock
// lines, against the remains rule run bare for those 500 goods, in the same run: the
// check at commit locks the goods and asks the rule once per good; it may take at
// most 1.5 times the bare rule.
#include "BenchSupport.h"
#include <QElapsedTimer>
#include "TestDatabase.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("writing 1,000,000 final stock lines...\n");
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY, IS_ENABLED) VALUES "
        " (1, 'Приход', 1, 1), (2, 'Расход', 2, 1);"
        "INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Черновик', 0), "
        " (2, 'Проведен', 1);"
        "INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, MIN_QNT) SELECT g, 'Товар ' || g, 1 "
        " FROM generate_series(1, 10000) g;"
        "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, "
        " NUM_DOC, DATE_CREATED) SELECT d, 1, 1, 2, timestamp '2026-01-01' + d * interval '1 hour', d::text, "
        " timestamp '2026-01-01' FROM generate_series(1, 2000) d;"
        "ALTER TABLE LIST_STOCK_DOC_TOVAR DISABLE TRIGGER USER;"
        "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
        " SELECT (i / 500) + 1, (i % 10000) + 1, 3 FROM generate_series(0, 999999) i;"
        "ALTER TABLE LIST_STOCK_DOC_TOVAR ENABLE TRIGGER USER;"
        "INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_STOCK, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, DATE_DOC, "
        " NUM_DOC) VALUES (5000, 1, 2, 1, '2026-12-31', 'Р-1');"
        "INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_TOVAR, QNT) "
        " SELECT 5000, g * 20, 2 FROM generate_series(1, 500) g;"
        "ANALYZE LIST_STOCK_DOC; ANALYZE LIST_STOCK_DOC_TOVAR; ANALYZE LIST_TOVAR;"));
    auto c = testdb::openConnection(db);
    const QString bare = QStringLiteral(
        "SELECT sum(dbo.GET_REMAINS_TOVAR_ON_DATE_EXCLUDE_DOC(g * 20, NULL, '2026-12-31', 5000)) "
        "FROM generate_series(1, 500) g");
    QString refused;
    auto makeFinal = [&] {
        // the check runs as at commit; the change is then rolled back for the next turn
        ado::Transaction t(*c);
        testdb::exec(c.get(), QStringLiteral("UPDATE LIST_STOCK_DOC SET ID_STOCK_DOC_STATE = 2 "
                                             "WHERE ID_LIST_STOCK_DOC = 5000"));
        try {
            testdb::exec(c.get(), QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
        } catch (const std::exception& e) {
            refused = QString::fromUtf8(e.what());
        }
    };
    // three turns, in turns (each side asks the rule 500 times over a million lines)
    std::vector<double> tf, tb;
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer t;
        t.start();
        makeFinal();
        const double f = bench::ms(t);
        t.restart();
        testdb::scalar(c.get(), bare);
        const double b = bench::ms(t);
        std::printf("turn %d: final %.1f ms, bare %.1f ms\n", i, f, b);
        std::fflush(stdout);
        if (i > 0) {
            tf.push_back(f);
            tb.push_back(b);
        }
    }
    const double finalMs = bench::median(tf), bareMs = bench::median(tb);
    std::printf("an outgoing document of 500 lines made final (the check at commit): %.1f ms (median of 3)\n",
                finalMs);
    std::printf("the remains rule run bare for its 500 goods: %.1f ms (median of 3)\n", bareMs);
    if (!refused.isEmpty())
        std::printf("FAIL: the document was refused: %s\n", qPrintable(refused));
    const bool ok = bench::verdict("final outgoing check of 500 lines against 1,000,000", finalMs / bareMs, 1.5)
                    && refused.isEmpty();
    c->close();
    return ok ? 0 : 1;
}
