// Cost of the counterparty read filter: 200,000 counterparties, 20 users, ten
// departments, two curators per counterparty. The counterparty list is read whole
// with the narrowest filter (own rows + curator + department) and without any
// filter; the filtered list must take at most three times as long.
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* ListSql =
    "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME, COMPANY.CITY, COMPANY.ADRES, COMPANY.INN, "
    "COMPANY.DATA_INPUT, MANAGERS.MANAGER_NAME, GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, VID_COMPANY.DISCRIPTION "
    "FROM COMPANY "
    "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = COMPANY.ID_MANAGER "
    "LEFT JOIN GROUPS_COMPANY ON GROUPS_COMPANY.id_group_company = COMPANY.id_group_company "
    "LEFT JOIN VID_COMPANY ON VID_COMPANY.ID_VID_COMPANY = COMPANY.ID_VID_COMPANY ";

// median of five timed reads of the whole list, after one warm-up read
double medianMs(ado::Connection* c, const QString& sql, int* rows)
{
    std::vector<double> times;
    for (int i = 0; i < 6; ++i) {
        ado::Query q(c);
        q.setSql(sql);
        QElapsedTimer t;
        t.start();
        q.open();
        *rows = q.recordCount();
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
    exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, CITY, ADRES, INN, ID_MANAGER, id_group_company, "
         "ID_VID_COMPANY, PUBLIC_COMPANY, TRASH) "
         "SELECT i, 'ООО Контрагент ' || i, 'Город ' || (i % 300), 'ул. Садовая, ' || (i % 170), "
         "lpad((7700000000 + i)::text, 10, '0'), 1 + (i * 7) % 20, 1 + (i * 3) % 10, 1 + i % 5, "
         "CASE WHEN i % 100 = 0 THEN 'True' ELSE 'False' END, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END "
         "FROM generate_series(1, 200000) i");
    exec("INSERT INTO LIST_CURATOR_COMPANY (ID_COMPANY, ID_MANAGER) "
         "SELECT i, 1 + (i * 11) % 20 FROM generate_series(1, 200000) i "
         "UNION ALL SELECT i, 1 + (i * 13 + 5) % 20 FROM generate_series(1, 200000) i");
    // group 7 reaches department 3 and reads own, curated and department rows
    exec("INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (7, 3)");
    exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, GROUPS_READ, ONLY_USER_READ, "
         "ONLY_KURATOR_READ) VALUES (7, 1, 'True', 'True', 'True')");
    exec("ANALYZE");

    TMessageScript script;
    InstallMessageScript(&script);
    TDataModule1 dm;
    dm.ADOConnection1->setSettings(db);
    dm.ADOConnection1->open();
    const QString filter = dm.BuildReadFilter(1, 5, 7);
    std::printf("filter:%s\n", qPrintable(filter));

    const QString order = QStringLiteral(" ORDER BY COMPANY.COMPANY_NAME");
    int plainRows = 0, filteredRows = 0;
    const double plain = medianMs(dm.ADOConnection1, QString::fromUtf8(ListSql) + order, &plainRows);
    const double filtered = medianMs(dm.ADOConnection1, QString::fromUtf8(ListSql) + filter + order, &filteredRows);
    const double ratio = filtered / plain;
    std::printf("without filter: %d rows, %.1f ms (median of 5)\n", plainRows, plain);
    std::printf("own + curator + department: %d rows, %.1f ms (median of 5)\n", filteredRows, filtered);
    std::printf("ratio %.2f (limit 3.00): %s\n", ratio, ratio <= 3.0 ? "PASS" : "FAIL");
    return ratio <= 3.0 ? 0 : 1;
}
