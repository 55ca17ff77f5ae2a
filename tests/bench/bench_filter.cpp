// Cost of a grid view's filter: 200,000 rows decided by a two-level tree of five
// conditions (text, exact number, date-time, lookup list, yes/no text) must take at
// most twice a bare walk reading the same five fields, measured in the same run.
#include "BenchTiming.h"
#include "TestDatabase.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QApplication>
#include <cstdio>

namespace {

views::FilterNode cond(const char* field, grid::FilterOperator op, const QVariant& a = {},
                       const QVariantList& list = {})
{
    return views::FilterNode::ofCondition({QString::fromLatin1(field), op, a, {}, list});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    ado::Connection connection;
    connection.setSettings(testdb::freshDatabase());
    connection.open();

    ado::Query rows(&connection);
    rows.setSql(QStringLiteral(
        "SELECT i AS ID, 'Контрагент ' || md5(i::text) AS NAME, "
        "CAST((i % 1000) * 1.25 + 0.01 AS numeric(15,2)) AS AMOUNT, "
        "timestamp '2024-01-01' + (i % 700) * interval '13 hours' AS DAT, "
        "i % 12 AS CITY_ID, CASE WHEN i % 3 = 0 THEN 'True' ELSE 'False' END AS ID_CH "
        "FROM generate_series(1, 200000) i"));
    rows.setReadOnly(true);
    rows.open();
    const int count = rows.recordCount();
    std::printf("rows: %d\n", count);

    ado::DataSource source(&rows);
    grid::TableView view;
    view.setDataSource(&source);
    view.createColumnsForFields();
    grid::EditorProperties lookup;
    for (int i = 0; i < 12; ++i)
        lookup.lookupItems << views::LookupItem{i, QStringLiteral("Город %1").arg(i)};
    view.columnByFieldName(QStringLiteral("CITY_ID"))->setEditor(lookup);
    view.columnByFieldName(QStringLiteral("ID_CH"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));

    // Наименование contains "ab" and Сумма > 500 and (Дата this year or Город in (1, 2, 3) or Отметка = True)
    using Op = grid::FilterOperator;
    views::FilterCriteria criteria;
    criteria.setRoot(views::FilterNode::ofGroup(views::FilterJoin::And, {
        cond("NAME", Op::Contains, QStringLiteral("ab")),
        cond("AMOUNT", Op::Greater, QStringLiteral("500")),
        views::FilterNode::ofGroup(views::FilterJoin::Or, {
            cond("DAT", Op::Between, QStringLiteral("01.03.2024"), {}),
            cond("CITY_ID", Op::In, {}, {1, 2, 3}),
            cond("ID_CH", Op::Equal, true)})}));
    criteria.root().items[2].items[0].condition.value2 = QStringLiteral("31.03.2024 23:59");

    const int fields[] = {rows.fieldIndex(QStringLiteral("NAME")), rows.fieldIndex(QStringLiteral("AMOUNT")),
                          rows.fieldIndex(QStringLiteral("DAT")), rows.fieldIndex(QStringLiteral("CITY_ID")),
                          rows.fieldIndex(QStringLiteral("ID_CH"))};
    // the same filter with the text in capitals: another filter to the view (so it is
    // applied anew each time), the same rows (texts compare regardless of case)
    views::FilterCriteria capitals = criteria;
    capitals.root().items[0].condition.value = QStringLiteral("AB");
    long long seen = 0;
    int shown = 0;
    int shownCapitals = 0;
    bool capital = false;
    const auto [walk, applied] = benchtiming::medianMsInTurns(
        // a bare walk reading the five fields the filter reads
        [&] {
            rows.forEachRow([&](int row) {
                for (int f : fields)
                    seen += rows.value(row, f).isNull();
            });
        },
        // the view's rows decided by the filter
        [&] {
            capital = !capital;
            view.filter()->setCriteria(capital ? capitals : criteria);
            (capital ? shownCapitals : shown) = view.rowCount();
        });
    const double ratio = applied / walk;
    std::printf("bare walk of five fields: %.1f ms (%lld nulls)\n", walk, seen);
    std::printf("filter of five conditions on two levels applied: %.1f ms, %d rows shown (%d)\n", applied, shown,
                shownCapitals);
    std::printf("ratio: %.2f (limit 2.00) %s\n", ratio, ratio <= 2.0 ? "ok" : "TOO SLOW");
    std::printf("%s\n", ratio <= 2.0 ? "bench_filter: within limits" : "bench_filter: OUT OF LIMITS");
    return ratio <= 2.0 && shown == shownCapitals && shown > 0 && shown < count ? 0 : 1;
}
