#pragma once
// What a chart view draws: categories (the distinct values of a category field, as
// display texts) and, per series, one exact value per category. Computed from the
// rows of a dataset or handed over ready by code.
#include "ado/Decimal.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ado { class DataSet; }

namespace views {

// How a series reduces the rows of a category to one value.
enum class Summary {
    Sum,     // the exact sum of the field's values; NULL adds nothing
    Count,   // the number of rows of the category
};

// Order of the categories.
enum class CategoryOrder {
    FirstAppearance,   // as the rows bring them
    Ascending,         // by value: NULL first, texts alphabetically, numbers and dates by value
};

// A series as bound to a dataset: its caption and the field it reduces.
struct ChartSeriesDef {
    QString caption;
    QString fieldName;
    Summary summary = Summary::Sum;
};

// The values of one series. A series without values (a sum over a field the rows do
// not have) draws nothing.
struct ChartSeriesValues {
    QString caption;
    bool hasValues = true;
    std::vector<ado::Decimal> values;   // one per category when hasValues
};

struct ChartData {
    QStringList categories;             // display texts; a NULL category reads ""
    std::vector<ChartSeriesValues> series;

    bool hasPoints() const;             // at least one category and one series with values
    void clear() { categories.clear(); series.clear(); }
};

// Reduces the rows of `dataSet` (walked without moving its current row) to one value
// per category and series. A category field the rows do not have puts every row into
// one empty category; a sum over a missing field has no values, a count counts the
// rows all the same. A closed dataset gives no categories.
ChartData aggregateRows(const ado::DataSet& dataSet, const QString& categoryField, CategoryOrder order,
                        const std::vector<ChartSeriesDef>& series);

// The text a category value is shown with: dates as dd.MM.yyyy (with the time when
// there is one), exact numbers as they are stored, NULL as "".
QString categoryText(const QVariant& value);

} // namespace views
