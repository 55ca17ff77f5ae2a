// The address builder opened over 200,000 streets, 50,000 postal codes and 20,000
// cities must take at most twice reading those rows bare; a keystroke's filter in the
// cities window over 20,000 cities at most twice a bare walk of their names. Both
// pairs are measured in the same run.
#include "BenchTiming.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_BuildAddress.h"
#include "Tfrm_SelectCity.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdio>

// Measures two pairs in turns on one connection: first a bare read of three tables against a
// builder made, loaded and given three values, then a walk over the cities query against a changed
// search text. Both forms work through the global DataModule1, so it is created, connected and
// given its right before either of them. Besides the two ratios, the number of streets offered and
// of cities shown must be plausible, or the program returns 1.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    // md5 names consist of hex digits, so the searches for "ab" and "ac" further down match some
    // cities but not all. OFFSET is a reserved word in PostgreSQL and has to stay quoted.
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO s_ulic (name) SELECT 'Улица ' || md5(i::text) FROM generate_series(1, 200000) i; "
        "INSERT INTO s_index_rus (ind) SELECT 100000 + i FROM generate_series(1, 50000) i; "
        "INSERT INTO S_CITY (NAME, COUNTRY, TIMEZONE_OFFSET) SELECT 'Город ' || md5(i::text), 'Страна ' || (i % 40), "
        "i % 12 FROM generate_series(1, 20000) i; "
        "INSERT INTO LIST_TIMEZONE (NAME, \"OFFSET\") SELECT 'Пояс ' || i, i FROM generate_series(-11, 12) i"));
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    // Nobody logs in here, so the right is set by hand.
    DataModule1->GeneralRights.UseSpr = true;

    // --- the builder against the bare reading of its three long lists ---
    long long seen = 0;
    int streets = 0;
    const auto [bare, builder] = benchtiming::medianMsInTurns(
        [&] {
            for (const char* sql : {"SELECT * FROM s_ulic", "SELECT * FROM s_index_rus", "SELECT * FROM S_CITY"}) {
                ado::Query q(DataModule1->ADOConnection1);
                q.setSql(QString::fromLatin1(sql));
                q.setReadOnly(true);
                q.open();
                // One field per row is touched, the second column of each table. The nulls are
                // added to seen, which gives the walk a result that is used; it runs on over all
                // repetitions and the later walk of the cities.
                const int name = 1;
                q.forEachRow([&](int row) { seen += q.value(row, name).isNull(); });
            }
        },
        [&] {
            // The builder lives inside the lambda, so its construction and destruction are timed
            // with the loading.
            Tfrm_BuildAddress b;
            b.FormShow();
            // The chosen positions lie deep in lists of 200,000, 50,000 and 20,000 entries, so a
            // builder that offered only the first part of a list would not reach them.
            b.Box(Tfrm_BuildAddress::Street)->setCurrentIndex(150000);
            b.Box(Tfrm_BuildAddress::Index)->setCurrentIndex(40000);
            b.Box(Tfrm_BuildAddress::City)->setCurrentIndex(15000);
            streets = b.Box(Tfrm_BuildAddress::Street)->count();
        });
    const double ratio1 = builder / bare;
    std::printf("bare reading of 200,000 streets, 50,000 codes, 20,000 cities: %.1f ms (%lld nulls)\n", bare, seen);
    std::printf("the builder opened, three values chosen: %.1f ms (%d streets offered)\n", builder, streets);
    std::printf("ratio: %.2f (limit 2.00) %s\n", ratio1, ratio1 <= 2.0 ? "ok" : "TOO SLOW");

    // --- a keystroke in the cities window against a bare walk of the names ---
    Tfrm_SelectCity cities;
    cities.show();
    ado::Query* list = cities.ADOQuery_SELECT;
    const int nameField = list->fieldIndex(QStringLiteral("NAME"));
    int shown = 0;
    bool second = false;
    const auto [walk, keystroke] = benchtiming::medianMsInTurns(
        [&] { list->forEachRow([&](int row) { seen += list->value(row, nameField).toString().isEmpty(); }); },
        [&] {
            // The text alternates because a line edit given the text it already holds reports no
            // change, and the filter would then not run again. The first run searches "ab", the
            // next "ac".
            second = !second;
            cities.ButtonEdit_find->setText(second ? QStringLiteral("ab") : QStringLiteral("ac"));
            shown = cities.cxGrid1DBTableView1->rowCount();
        });
    const double ratio2 = keystroke / walk;
    std::printf("bare walk of 20,000 city names: %.1f ms\n", walk);
    std::printf("a keystroke's filter: %.1f ms (%d cities shown)\n", keystroke, shown);
    std::printf("ratio: %.2f (limit 2.00) %s\n", ratio2, ratio2 <= 2.0 ? "ok" : "TOO SLOW");
    // All 200,000 streets must be offered. A filter that shows no city or all 20,000 counts as not
    // having worked, however quick it was.
    const bool ok = ratio1 <= 2.0 && ratio2 <= 2.0 && streets == 200000 && shown > 0 && shown < 20000;
    std::printf("%s\n", ok ? "bench_addressbuilder: within limits" : "bench_addressbuilder: OUT OF LIMITS");
    return ok ? 0 : 1;
}
