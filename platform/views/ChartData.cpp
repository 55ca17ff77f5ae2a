/*
 * Groups the rows of a dataset by one column and reduces them to exact decimals, one per category
 * and series. The rows are walked once: a row's category value is turned into a text key, the key
 * into a category index, and that index addresses parallel arrays of first values, row counts and
 * sums. Sorting permutes only a list of indexes, and both the display texts and the numbers are
 * then read out through that list, so they stay matched.
 */
#include "ChartData.h"
#include "ado/DataSet.h"
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace views {

bool ChartData::hasPoints() const
{
    // hasValues starts out true, so without this check a chart that got no rows would still count
    // as having points.
    if (categories.isEmpty())
        return false;
    return std::any_of(series.begin(), series.end(), [](const ChartSeriesValues& s) { return s.hasValues; });
}

QString categoryText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as having no time of day: 05.03.2024 00:00 reads "05.03.2024", while
        // 08:30 on that day reads "05.03.2024 08:30".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    default:
        break;
    }
    if (value.metaType().id() == qMetaTypeId<ado::Decimal>())
        return value.value<ado::Decimal>().toString();
    return value.toString();
}

namespace {

// The key a category value is grouped by. One column holds one type, so its text
// form tells values apart (texts as they are, other values in their own form).
QString groupKey(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();   // shared, not copied
    if (value.metaType().id() == qMetaTypeId<ado::Decimal>())
        return value.value<ado::Decimal>().toString();
    return value.toString();
}

// true when a sorts before b; NULL first
bool categoryLess(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    // Two NULLs are equivalent, neither less than the other; the sort needs this to have a
    // consistent order.
    if (aNull || bNull)
        return aNull && !bNull;
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return collator.compare(a.toString(), b.toString()) < 0;
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return true;
    if (o == QPartialOrdering::Greater || o == QPartialOrdering::Equivalent)
        return false;
    // Reached when QVariant finds no order between the two values, for instance because their
    // types cannot be compared; the display texts decide then.
    return collator.compare(categoryText(a), categoryText(b)) < 0;
}

} // namespace

ChartData aggregateRows(const ado::DataSet& dataSet, const QString& categoryField, CategoryOrder order,
                        const std::vector<ChartSeriesDef>& series)
{
    ChartData data;
    if (!dataSet.active())
        return data;

    const int categoryColumn = dataSet.fieldIndex(categoryField);
    struct Walk {
        int column;          // -1: the field is missing
        Summary summary;
        std::vector<ado::Decimal> values;
    };
    std::vector<Walk> walks;
    walks.reserve(series.size());
    // A Count series gets column -1 on purpose, since it reads no field. Its summary is what later
    // tells it apart from a sum whose field is missing.
    for (const ChartSeriesDef& s : series)
        walks.push_back({s.summary == Summary::Sum ? dataSet.fieldIndex(s.fieldName) : -1, s.summary, {}});

    std::vector<QVariant> categoryValues;          // first value of each category
    QHash<QString, int> indexOfKey;
    // NULL has its own index outside the hash, so it does not merge with the empty text, although
    // both are displayed as "".
    int nullIndex = -1;
    std::vector<long long> rowCounts;
    const int textType = QMetaType::QString;
    const int decimalType = qMetaTypeId<ado::Decimal>();

    // Extends the parallel arrays together, so the returned index is valid in each of them. A
    // category first met in a late row starts with zero rows and a fresh sum.
    const auto newCategory = [&](const QVariant& value) {
        const int index = int(categoryValues.size());
        categoryValues.push_back(value);
        rowCounts.push_back(0);
        for (Walk& w : walks)
            if (w.column >= 0)
                w.values.emplace_back();
        return index;
    };
    const auto categoryOf = [&](const QVariant& value) -> int {
        if (value.isNull()) {   // also a value of no type
            if (nullIndex < 0)
                nullIndex = newCategory(QVariant());
            return nullIndex;
        }
        // The text is read in place instead of being copied for each row; the cast is valid only
        // because the type id has just been checked.
        if (value.metaType().id() == textType) {
            // texts, the usual case
            const QString& text = *static_cast<const QString*>(value.constData());
            auto it = indexOfKey.constFind(text);
            return it == indexOfKey.constEnd() ? indexOfKey.insert(text, newCategory(value)).value() : it.value();
        }
        const QString key = groupKey(value);
        auto it = indexOfKey.constFind(key);
        return it == indexOfKey.constEnd() ? indexOfKey.insert(key, newCategory(value)).value() : it.value();
    };

    dataSet.forEachRow([&](int row) {
        const int category = categoryOf(categoryColumn >= 0 ? dataSet.value(row, categoryColumn) : QVariant());
        ++rowCounts[size_t(category)];
        for (Walk& w : walks) {
            if (w.column < 0)
                continue;
            const QVariant v = dataSet.value(row, w.column);
            if (v.isNull())
                continue;
            // A value that is neither a Decimal nor convertible to one adds nothing to the sum,
            // but its row has already been counted above.
            if (v.metaType().id() == decimalType)
                w.values[size_t(category)] += *static_cast<const ado::Decimal*>(v.constData());
            else if (ado::Decimal::canConvert(v))
                w.values[size_t(category)] += ado::Decimal::fromVariant(v);
        }
    });

    // the order of the categories
    std::vector<int> orderOf(categoryValues.size());
    // The identity order is already the order of first appearance. If the rows bring "B" and then
    // "A", an ascending sort turns {0, 1} into {1, 0}.
    std::iota(orderOf.begin(), orderOf.end(), 0);
    if (order == CategoryOrder::Ascending) {
        // Grouping is case-sensitive while this collator is not: "Альфа" and "альфа" stay two
        // categories that compare equal, and the stable sort keeps them as the rows brought them.
        static const QCollator collator = [] {
            QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        std::stable_sort(orderOf.begin(), orderOf.end(), [&](int a, int b) {
            return categoryLess(categoryValues[size_t(a)], categoryValues[size_t(b)], collator);
        });
    }
    for (int i : orderOf)
        data.categories.append(categoryText(categoryValues[size_t(i)]));

    for (size_t s = 0; s < series.size(); ++s) {
        ChartSeriesValues out;
        out.caption = series[s].caption;
        const Walk& w = walks[s];
        // Count must be tested before the column, because its column is -1 as well and it would
        // otherwise end up without values.
        if (w.summary == Summary::Count) {
            for (int i : orderOf)
                out.values.emplace_back(rowCounts[size_t(i)]);
        } else if (w.column < 0) {
            out.hasValues = false;
        } else {
            for (int i : orderOf)
                out.values.push_back(w.values[size_t(i)]);
        }
        data.series.push_back(std::move(out));
    }
    return data;
}

} // namespace views
