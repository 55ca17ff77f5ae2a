#pragma once
// The criteria of a view's filter: a tree of groups and conditions.
//
// A group joins its items with AND or OR, or negates that join (NOT AND, NOT OR). A
// condition names a field, an operator and its operands: one value, two for
// "between", a list for "in", none for "is blank" and the dates relative to today.
// The tree is plain data; FilterEvaluator decides rows by it, displayText() words it
// for the filter box, FilterFile stores it.
//
// The grid layer's filter object (grid::Filter) holds one of these per view; the
// header menu, the filter row, the filter box and the filter builder all edit it.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace views {

enum class FilterOperator {
    // the first twelve keep the values they had in the grid layer's flat filter
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    Contains, NotContains, BeginsWith, EndsWith, Blanks, NonBlanks,
    Between, NotBetween, In, NotIn, Like, NotLike, NotBeginsWith, NotEndsWith,
    // whole days around today; weeks run Monday to Sunday
    Yesterday, Today, Tomorrow,
    Last7Days, Last14Days, Last30Days, Next7Days, Next14Days, Next30Days,
    LastWeek, ThisWeek, NextWeek, LastTwoWeeks, NextTwoWeeks,
    LastMonth, ThisMonth, NextMonth, LastYear, ThisYear, NextYear,
    Past, Future
};
inline constexpr int FilterOperatorCount = int(FilterOperator::Future) + 1;

// what an operator takes besides the field's value
enum class OperandCount { None, One, Two, List };
OperandCount operandCount(FilterOperator op);
// does not equal, not between, not in, not like, does not begin with / contain / end with:
// the operators that a blank value satisfies
bool isNegated(FilterOperator op);
// like, begins with, contains, ends with and their negations: they read the value as text
bool isTextOperator(FilterOperator op);
// yesterday ... future: whole days around today
bool isRelativeDateOperator(FilterOperator op);
// the operator's English key in the "filter" area ("begins with") and its text there
const char* operatorKey(FilterOperator op);
QString operatorText(FilterOperator op);
// the stable name a filter file uses ("beginsWith")
QString operatorName(FilterOperator op);
std::optional<FilterOperator> operatorFromName(const QString& name);

enum class FilterJoin { And, Or, NotAnd, NotOr };
// "AND", "OR", "NOT AND", "NOT OR": the keys of the "filterbuilder" area
const char* joinKey(FilterJoin join);
QString joinName(FilterJoin join);                       // "and", "or", "notAnd", "notOr"
std::optional<FilterJoin> joinFromName(const QString& name);

struct FilterCondition {
    FilterCondition() = default;
    FilterCondition(QString field, FilterOperator o, QVariant v = {}, QVariant v2 = {}, QVariantList list = {})
        : fieldName(std::move(field)), op(o), value(std::move(v)), value2(std::move(v2)), values(std::move(list)) {}
    QString fieldName;
    FilterOperator op = FilterOperator::Equal;
    QVariant value;
    QVariant value2;          // between, not between
    QVariantList values;      // in, not in
    bool operator==(const FilterCondition& o) const;
};

// A group (with its join and items) or a condition.
struct FilterNode {
    bool isGroup = false;
    FilterCondition condition;     // a condition
    FilterJoin join = FilterJoin::And;
    std::vector<FilterNode> items; // a group's items, in order

    static FilterNode ofCondition(FilterCondition c);
    static FilterNode ofGroup(FilterJoin join, std::vector<FilterNode> items = {});
    int conditionCount() const;
    // whether every condition of this node names `fieldName` (case-insensitive) and
    // there is at least one
    bool concernsOnly(const QString& fieldName) const;
    bool operator==(const FilterNode& o) const;
};

// The whole filter: a root group, empty when nothing filters.
class FilterCriteria {
public:
    FilterCriteria() { m_root.isGroup = true; }

    const FilterNode& root() const { return m_root; }
    FilterNode& root() { return m_root; }
    void setRoot(FilterNode root);                 // a condition becomes the root's only item

    bool isEmpty() const { return m_root.conditionCount() == 0; }
    int conditionCount() const { return m_root.conditionCount(); }
    void clear();
    QStringList fieldNames() const;                // every field a condition names, once

    // removes the conditions of a field wherever they stand; groups left empty go too
    bool removeConditionsOf(const QString& fieldName);
    // drops groups without conditions
    void prune();

    // The column's own filter, as the header menu, the filter row and the custom filter
    // dialog set it: the first top-level item whose conditions all name the field.
    std::optional<FilterNode> fieldItem(const QString& fieldName) const;
    // Replaces the field's top-level items by `item` (none: removes them). Under a root
    // that does not join with AND the whole tree becomes the first item of a new AND
    // root, so the column's filter narrows what was there.
    void setFieldItem(const QString& fieldName, const std::optional<FilterNode>& item);

    bool operator==(const FilterCriteria& o) const { return m_root == o.m_root; }
    bool operator!=(const FilterCriteria& o) const { return !(*this == o); }

private:
    FilterNode m_root;
};

} // namespace views
