#pragma once
// The counterparties of the read-filter benchmarks: 200,000 counterparties, 20 users,
// ten departments, two curators per counterparty, every 100th public and every 50th in
// the recycle bin; rights group 7 reads its department 3, its own and its curated
// counterparties only (user 5 is such a user). Timing helper: the median of five runs.
#include "TestDatabase.h"
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// companyName: the SQL expression of a counterparty's name over its number i
// count: the number of counterparties (200,000 unless given)
inline void fillCounterparties(const QString& database,
                               const QString& companyName = QStringLiteral("'ООО Контрагент ' || i"),
                               int count = 200000)
{
    auto exec = [&](const QString& sql) { testdb::execAsOwner(database, sql); };
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) "
                        "SELECT i, 'Пользователь ' || i, 'user' || i, 'True' FROM generate_series(1, 20) i"));
    exec(QStringLiteral("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) "
                        "SELECT i, 'Отдел ' || i FROM generate_series(1, 10) i"));
    exec(QStringLiteral(
        "INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) SELECT i, 'Вид ' || i FROM generate_series(1, 5) i"
        " ON CONFLICT (ID_VID_COMPANY) DO UPDATE SET DISCRIPTION = EXCLUDED.DISCRIPTION"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, CITY, ADRES, INN, ID_MANAGER, id_group_company, "
                        "ID_VID_COMPANY, PUBLIC_COMPANY, TRASH) "
                        "SELECT i, %1, 'Город ' || (i % 300), 'ул. Садовая, ' || (i % 170), "
                        "lpad((7700000000 + i)::text, 10, '0'), 1 + (i * 7) % 20, 1 + (i * 3) % 10, 1 + i % 5, "
                        "CASE WHEN i % 100 = 0 THEN 'True' ELSE 'False' END, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END "
                        "FROM generate_series(1, %2) i")
             .arg(companyName, QString::number(count)));
    exec(QStringLiteral("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) "
                        "SELECT i, 1 + (i * 11) % 20 FROM generate_series(1, %1) i "
                        "UNION ALL SELECT i, 1 + (i * 13 + 5) % 20 FROM generate_series(1, %1) i").arg(count));
    // group 7 reaches department 3 and reads own, curated and department rows
    exec(QStringLiteral("INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (7, 3)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, GROUPS_READ, ONLY_USER_READ, "
                        "ONLY_KURATOR_READ) VALUES (7, 1, 'True', 'True', 'True')"));
    exec(QStringLiteral("ANALYZE"));
}

// the median of five timed runs, after one warm-up run
inline double medianMs(const std::function<void()>& run)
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

} // namespace bench
