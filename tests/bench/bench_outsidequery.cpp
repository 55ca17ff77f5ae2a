// The counterparties a search finds outside the user's list: 200,000 counterparties,
// a user who reads only his own, his curated and his department's counterparties, and
// a search condition that 1,000 counterparties meet. ListCompaniesOutsideQuery over the
// counterparty list of that search must take at most three times as long as the list
// with that condition alone.
#include "CounterpartyFixture.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 200,000 counterparties...\n");
    // 1,000 "Особый" counterparties, none public or in the recycle bin: numbers 4 from a
    // multiple of 400 are in the user's department, numbers 20 from one are not his
    bench::fillCounterparties(db.database,
                              QStringLiteral("CASE WHEN i % 400 IN (4, 20) THEN 'ООО Особый ' "
                                             "ELSE 'ООО Контрагент ' END || i"));

    TMessageScript script;
    InstallMessageScript(&script);
    TDataModule1 dm;
    dm.ADOConnection1->setSettings(db);
    dm.ADOConnection1->open();

    // the counterparty list of the keyword search: base SELECT, read filter, condition
    ado::Query base(dm.ADOConnection1);
    base.setSql(QStringLiteral("SELECT MAIN_SQL FROM SETTING_MODULE_SQL WHERE ID_MODULE = 1"));
    base.open();
    const QString condition = QStringLiteral("COMPANY.COMPANY_NAME LIKE :NAME");
    ado::Query list(dm.ADOConnection1);
    list.setSql(base.fieldByName(QStringLiteral("MAIN_SQL")).asString() + QLatin1Char('\n')
                + dm.BuildReadFilter(1, 5, 7) + QStringLiteral("\n AND ") + condition);
    list.paramByName(QStringLiteral("NAME")).setValue(QStringLiteral("%Особый%"));

    int listRows = 0;
    const double alone = bench::medianMs([&] {
        list.close();
        list.open();
        listRows = list.recordCount();
    });
    QString outside;
    const double outsideMs = bench::medianMs([&] { outside = dm.ListCompaniesOutsideQuery(&list, condition); });
    const int outsideCount = outside.isEmpty() ? 0 : int(outside.count(QLatin1Char(','))) + 1;
    const double ratio = outsideMs / alone;
    std::printf("the list with the condition: %d rows, %.1f ms (median of 5)\n", listRows, alone);
    std::printf("counterparties outside it: %d ids, %.1f ms (median of 5)\n", outsideCount, outsideMs);
    std::printf("ratio %.2f (limit 3.00): %s\n", ratio, ratio <= 3.0 ? "PASS" : "FAIL");
    // every counterparty of the condition outside the recycle bin is in one of the two
    ado::Query matching(dm.ADOConnection1);
    matching.setSql(QStringLiteral("SELECT count(*) AS N FROM COMPANY WHERE COMPANY_NAME LIKE '%Особый%' AND TRASH = 0"));
    matching.open();
    const int expected = matching.fieldByName(QStringLiteral("N")).asInteger();
    const bool complete = listRows + outsideCount == expected;
    if (!complete)
        std::printf("FAIL: %d + %d is not the %d counterparties of the condition\n", listRows, outsideCount, expected);
    return ratio <= 3.0 && complete ? 0 : 1;
}
