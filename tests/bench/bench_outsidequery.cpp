// The counterparties a search finds outside the user's list: 200,000 counterparties,
// a user who reads only his own, his curated and his department's counterparties, and
// a search condition that 1,000 counterparties meet. ListCompaniesOutsideQuery over the
// counterparty list of that search must take at most three times as long as the list
// with that condition alone.
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// median of five timed runs, after one warm-up run
double medianMs(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        if (i > 0)
            times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&](const char* sql) { testdb::execAsOwner(db.database, QString::fromUtf8(sql)); };

    std::printf("filling 200,000 counterparties...\n");
    exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) "
         "SELECT i, 'Пользователь ' || i, 'user' || i, 'True' FROM generate_series(1, 20) i");
    exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) "
         "SELECT i, 'Отдел ' || i FROM generate_series(1, 10) i");
    exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) SELECT i, 'Вид ' || i FROM generate_series(1, 5) i");
    // 1,000 "Особый" counterparties, half of them in the user's department
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, CITY, ADRES, INN, ID_MANAGER, id_group_company, "
         "ID_VID_COMPANY, PUBLIC_COMPANY, TRASH) "
         "SELECT i, CASE WHEN i % 400 IN (0, 4) THEN 'ООО Особый ' ELSE 'ООО Контрагент ' END || i, 'Город ' || (i % 300), "
         "'ул. Садовая, ' || (i % 170), lpad((7700000000 + i)::text, 10, '0'), 1 + (i * 7) % 20, 1 + (i * 3) % 10, "
         "1 + i % 5, 'False', 0 FROM generate_series(1, 200000) i");
    exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) "
         "SELECT i, 1 + (i * 11) % 20 FROM generate_series(1, 200000) i "
         "UNION ALL SELECT i, 1 + (i * 13 + 5) % 20 FROM generate_series(1, 200000) i");
    // group 7 reads its department 3, its own and its curated counterparties only
    exec("INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (7, 3)");
    exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, GROUPS_READ, ONLY_USER_READ, "
         "ONLY_KURATOR_READ) VALUES (7, 1, 'True', 'True', 'True')");
    exec("ANALYZE");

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
    const double alone = medianMs([&] {
        list.close();
        list.open();
        listRows = list.recordCount();
    });
    QString outside;
    const double outsideMs = medianMs([&] { outside = dm.ListCompaniesOutsideQuery(&list, condition); });
    const int outsideCount = outside.isEmpty() ? 0 : int(outside.count(QLatin1Char(','))) + 1;
    const double ratio = outsideMs / alone;
    std::printf("the list with the condition: %d rows, %.1f ms (median of 5)\n", listRows, alone);
    std::printf("counterparties outside it: %d ids, %.1f ms (median of 5)\n", outsideCount, outsideMs);
    std::printf("ratio %.2f (limit 3.00): %s\n", ratio, ratio <= 3.0 ? "PASS" : "FAIL");
    const bool complete = listRows + outsideCount == 1000;
    if (!complete)
        std::printf("FAIL: %d + %d is not the 1,000 counterparties of the condition\n", listRows, outsideCount);
    return ratio <= 3.0 && complete ? 0 : 1;
}
