#pragma once
// Deciding rows by a filter's criteria.
//
// Values are compared by the kind they have: texts without regard to case (Cyrillic
// too), numbers exactly (ado::Decimal), dates and date-times as such, never as their
// texts. An operand is typed by the kind of the value it meets ("02.01.2025" meets a
// date-time as 2 January 2025, a text as a text). A blank value (NULL or an empty
// text) satisfies "is blank" and the negated operators only. Only "like" has
// wildcards: "%" any run of characters, "_" any one character; every other operator
// takes them as they stand. The dates relative to today count whole days around the
// filter's today; weeks run Monday to Sunday; "last N days" are the N days before
// today and "next N days" the N days after it.
//
// The criteria are compiled once (operands typed for every kind, text matchers built)
// and then asked about each row.
#include "FilterFields.h"
#include <QDate>
#include <functional>
#include <memory>

namespace views {

// The day the relative dates count from: the system's day unless a test put another.
QDate filterToday();
void setFilterToday(const QDate& day);   // an invalid date: back to the system's day

// The days of a relative-date operator around `today`: from (inclusive) to (exclusive);
// an invalid bound is open ("is past" has no start, "is future" no end).
struct DayRange {
    QDate from;
    QDate to;
};
DayRange relativeDayRange(FilterOperator op, const QDate& today);

// A row's values, by the slot the evaluator was given for each field.
class FilterRowValues {
public:
    virtual ~FilterRowValues() = default;
    virtual QVariant value(int slot) const = 0;
};

struct FilterEvaluatorOptions {
    bool ignoreTime = false;   // date-time values compare by their day alone
    QDate today;               // invalid: filterToday() at compile time
};

class FilterEvaluator {
public:
    using Options = FilterEvaluatorOptions;

    FilterEvaluator();             // accepts every row
    // slotOf: the slot of a field in the rows to come (-1: the rows lack it, its value
    // is blank); fields: captions aside, the lookup lists that text operators read
    FilterEvaluator(const FilterCriteria& criteria, const std::function<int(const QString& fieldName)>& slotOf,
                    const QList<FilterField>& fields = {}, const Options& options = {});
    ~FilterEvaluator();
    FilterEvaluator(FilterEvaluator&&) noexcept;
    FilterEvaluator& operator=(FilterEvaluator&&) noexcept;

    bool isEmpty() const;          // no condition: every row passes
    bool accepts(const FilterRowValues& row) const;

    // one condition on one value
    static bool test(const QVariant& value, const FilterCondition& condition, const Options& options = {});

private:
    struct Compiled;
    std::unique_ptr<Compiled> d;
};

} // namespace views
