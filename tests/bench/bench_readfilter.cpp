// Cost of the counterparty read filter: 200,000 counterparties, 20 users, ten
// departments, two curators per counterparty. The counterparty list is read whole
// with the narrowest filter (own rows + curator + department) and without any
// filter; the filtered list must take at most three times as long.
#include "CounterpartyFixture.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "ado/Query.h"
#include <QCoreApplication>
#include <cstdio>

namespace {

const char* ListSql =
    "SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME, COMPANY.CITY, COMPANY.ADRES, COMPANY.INN, "
    "COMPANY.DATA_INPUT, MANAGERS.MANAGER_NAME, GROUPS_COMPANY.DISCRIPT_GROUP_COMPANY, VID_COMPANY.DISCRIPTION "
    "FROM COMPANY "
    "LEFT JOIN MANAGERS ON MANAGERS.ID_MANAGER = COMPANY.ID_MANAGER "
    "LEFT JOIN GROUPS_COMPANY ON GROUPS_COMPANY.id_group_company = COMPANY.id_group_company "
    "LEFT JOIN VID_COMPANY ON VID_COMPANY.ID_VID_COMPANY = COMPANY.ID_VID_COMPANY ";

// the rows of the whole list, read once
double medianMs(ado::Connection* c, const QString& sql, int* rows)
{
    return bench::medianMs([&] {
        ado::Query q(c);
        q.setSql(sql);
        q.open();
        *rows = q.recordCount();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    std::printf("filling 200,000 counterparties...\n");
    bench::fillCounterparties(db.database);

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
