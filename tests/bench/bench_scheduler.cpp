// Cost of the scheduler over 20,000 tasks of 30 users spread over a year:
// - binding an unbound storage to the list may take at most twice a bare walk of the
//   fields it maps (its roles and custom fields), measured in the same run;
// - laying out and painting the month view may take at most 1.5 times the same with
//   only the events of the days that view shows bound: the events outside cost nothing.
#include "BenchTiming.h"
#include "SchedulerTaskFields.h"
#include "TestDatabase.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "views/scheduler/SchedulerStorage.h"
#include "views/scheduler/SchedulerView.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace views;

namespace {

// 20,000 tasks: 30 users, every day of 2024, from 8:00 to 18:00
const char* const Tasks =
    "SELECT i AS ID_CONTACT, ts AS DATA_CONTACT, ts + (30 + i % 4 * 30) * interval '1 minute' AS DATA_CONTACT_FINAL, "
    "10 + i % 30 AS ID_MANAGER, (ARRAY['Звонок','Встреча','Письмо'])[1 + i % 3] AS DISCRIPTION_VID_CONTCT, "
    "'ООО Клиент ' || (i % 977) AS COMPANY_NAME, 'Цель задачи ' || i AS PRIMECHANIE, NULL::integer AS TYPE_SCHLURER, "
    "NULL::integer AS OPTION_SCHLURER, (ARRAY[7915775, 3960350, 16777215])[1 + i % 3] AS COLOR_SCHLURER, "
    "1 + i % 2 AS ID_PRIZNAK_CONTACT, NULL::timestamp AS ACTUAL_DATE_START, NULL::timestamp AS ACTUAL_DATE_FINISH, "
    "i % 977 AS ID_COMPANY "
    "FROM (SELECT i, timestamp '2024-01-01 08:00' + (i % 366) * interval '1 day' + (i / 366 % 20) * interval '30 minutes' "
    "AS ts FROM generate_series(1, 20000) i) t";

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    ado::Connection connection;
    connection.setSettings(testdb::freshDatabase());
    connection.open();

    ado::Query tasks(&connection);
    tasks.setSql(QString::fromUtf8(Tasks));
    tasks.setReadOnly(true);
    tasks.open();
    ado::Query users(&connection);
    users.setSql(QStringLiteral("SELECT 10 + i AS ID_MANAGER, 'Пользователь ' || i AS MANAGER_NAME "
                                "FROM generate_series(0, 29) i"));
    users.open();
    std::printf("tasks: %d, users: %d\n", tasks.recordCount(), users.recordCount());

    // --- binding against a bare walk of the mapped fields
    SchedulerStorage storage;
    schedulertest::mapTaskFields(storage);
    ado::DataSource taskSource(&tasks);
    ado::DataSource userSource(&users);
    storage.setResourceDataSource(&userSource);
    std::vector<int> columns;
    for (int r = 0; r < SchedulerRoleCount; ++r)
        columns.push_back(tasks.fieldIndex(storage.fieldName(SchedulerRole(r))));
    for (const QString& name : storage.customFieldNames())
        columns.push_back(tasks.fieldIndex(name));
    long long nulls = 0;
    double unbindMs = 0;
    const auto [walk, bind] = benchtiming::medianMsInTurns(
        [&] {
            tasks.forEachRow([&](int row) {
                for (int c : columns)
                    nulls += tasks.value(row, c).isNull();
            });
        },
        [&] { storage.setDataSource(&taskSource); },
        [&] {
            // the events of the last turn go before the clock starts
            QElapsedTimer t;
            t.start();
            storage.setDataSource(nullptr);
            unbindMs = std::max(unbindMs, double(t.nsecsElapsed()) / 1e6);
        });
    const double bindRatio = bind / walk;
    std::printf("bare walk of the %zu mapped fields: %.1f ms (%lld nulls)\n", columns.size(), walk, nulls);
    std::printf("binding the storage (%d events): %.1f ms (unbinding, untimed: at most %.1f ms)\n",
                storage.eventCount(), bind, unbindMs);
    std::printf("ratio: %.2f (limit 2.00) %s\n", bindRatio, bindRatio <= 2.0 ? "ok" : "TOO SLOW");

    // --- the month view with every event bound against only those of its days
    SchedulerView all;
    all.resize(1280, 800);
    all.setStorage(&storage);
    all.activateView(SchedulerViewKind::Month);
    all.selectDays(QDate(2024, 6, 1), QDate(2024, 6, 30));
    const QDate first = all.firstShownDay();
    const QDate last = all.lastShownDay();

    ado::Query shownOnly(&connection);
    shownOnly.setSql(QStringLiteral("SELECT * FROM (%1) e WHERE DATA_CONTACT < :LAST AND DATA_CONTACT_FINAL > :FIRST")
                         .arg(QString::fromUtf8(Tasks)));
    shownOnly.setReadOnly(true);
    shownOnly.paramByName(QStringLiteral("FIRST")).setValue(first.startOfDay());
    shownOnly.paramByName(QStringLiteral("LAST")).setValue(last.addDays(1).startOfDay());
    shownOnly.open();
    SchedulerStorage fewer;
    schedulertest::mapTaskFields(fewer);
    ado::DataSource fewerSource(&shownOnly);
    fewer.setResourceDataSource(&userSource);
    fewer.setDataSource(&fewerSource);
    SchedulerView some;
    some.resize(1280, 800);
    some.setStorage(&fewer);
    some.activateView(SchedulerViewKind::Month);
    some.selectDays(QDate(2024, 6, 1), QDate(2024, 6, 30));

    QImage image(all.content()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](SchedulerView& view) {
        view.refresh();   // lays the events out anew
        QPainter p(&image);
        view.content()->render(&p);
    };
    const auto [allMs, someMs] = benchtiming::medianMsInTurns([&] { paint(all); }, [&] { paint(some); });
    const double paintRatio = allMs / someMs;
    std::printf("month view %s..%s: %d of %d events on its days\n", qPrintable(first.toString(Qt::ISODate)),
                qPrintable(last.toString(Qt::ISODate)), fewer.eventCount(), storage.eventCount());
    std::printf("layout and paint with every event bound: %.1f ms; with its days' events only: %.1f ms\n", allMs, someMs);
    std::printf("ratio: %.2f (limit 1.50) %s\n", paintRatio, paintRatio <= 1.5 ? "ok" : "TOO SLOW");

    const bool ok = bindRatio <= 2.0 && paintRatio <= 1.5;
    std::printf("%s\n", ok ? "bench_scheduler: within limits" : "bench_scheduler: OUT OF LIMITS");
    return ok ? 0 : 1;
}
