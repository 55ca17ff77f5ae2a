/*
 * Describes the operators and joins in two tables and implements the tree of conditions that makes
 * up a filter. The enum values index the tables, which link an operator to its screen text, its
 * name in files and the number of values it takes. A FilterNode is either one condition or a group
 * of nodes, and most of the work is recursion over groups. FilterCriteria keeps a group at the
 * root, so callers can walk its items without a special case for a single condition. setFieldItem
 * puts one column's filter into that tree and leaves conditions on other fields in force.
 */
#include "FilterCriteria.h"
#include "../ViewTexts.h"
#include <QSet>

namespace views {

namespace {

// The name is what saved filters contain, so changing one makes existing files unreadable for that
// operator. The key just has to match the view texts.
struct OperatorInfo {
    FilterOperator op;
    const char* key;      // English key in the "filter" area
    const char* name;     // name in filter files
    OperandCount operands;
};

// indexed by the operator's value
const OperatorInfo Operators[] = {
    {FilterOperator::Equal, "equals", "equals", OperandCount::One},
    {FilterOperator::NotEqual, "does not equal", "notEquals", OperandCount::One},
    {FilterOperator::Less, "is less than", "less", OperandCount::One},
    {FilterOperator::LessOrEqual, "is less than or equal to", "lessOrEqual", OperandCount::One},
    {FilterOperator::Greater, "is greater than", "greater", OperandCount::One},
    {FilterOperator::GreaterOrEqual, "is greater than or equal to", "greaterOrEqual", OperandCount::One},
    {FilterOperator::Contains, "contains", "contains", OperandCount::One},
    {FilterOperator::NotContains, "does not contain", "notContains", OperandCount::One},
    {FilterOperator::BeginsWith, "begins with", "beginsWith", OperandCount::One},
    {FilterOperator::EndsWith, "ends with", "endsWith", OperandCount::One},
    {FilterOperator::Blanks, "is blank", "blank", OperandCount::None},
    {FilterOperator::NonBlanks, "is not blank", "notBlank", OperandCount::None},
    {FilterOperator::Between, "between", "between", OperandCount::Two},
    {FilterOperator::NotBetween, "not between", "notBetween", OperandCount::Two},
    {FilterOperator::In, "in", "in", OperandCount::List},
    {FilterOperator::NotIn, "not in", "notIn", OperandCount::List},
    {FilterOperator::Like, "like", "like", OperandCount::One},
    {FilterOperator::NotLike, "not like", "notLike", OperandCount::One},
    {FilterOperator::NotBeginsWith, "does not begin with", "notBeginsWith", OperandCount::One},
    {FilterOperator::NotEndsWith, "does not end with", "notEndsWith", OperandCount::One},
    {FilterOperator::Yesterday, "is yesterday", "yesterday", OperandCount::None},
    {FilterOperator::Today, "is today", "today", OperandCount::None},
    {FilterOperator::Tomorrow, "is tomorrow", "tomorrow", OperandCount::None},
    {FilterOperator::Last7Days, "is last 7 days", "last7Days", OperandCount::None},
    {FilterOperator::Last14Days, "is last 14 days", "last14Days", OperandCount::None},
    {FilterOperator::Last30Days, "is last 30 days", "last30Days", OperandCount::None},
    {FilterOperator::Next7Days, "is next 7 days", "next7Days", OperandCount::None},
    {FilterOperator::Next14Days, "is next 14 days", "next14Days", OperandCount::None},
    {FilterOperator::Next30Days, "is next 30 days", "next30Days", OperandCount::None},
    {FilterOperator::LastWeek, "is last week", "lastWeek", OperandCount::None},
    {FilterOperator::ThisWeek, "is this week", "thisWeek", OperandCount::None},
    {FilterOperator::NextWeek, "is next week", "nextWeek", OperandCount::None},
    {FilterOperator::LastTwoWeeks, "is last two weeks", "lastTwoWeeks", OperandCount::None},
    {FilterOperator::NextTwoWeeks, "is next two weeks", "nextTwoWeeks", OperandCount::None},
    {FilterOperator::LastMonth, "is last month", "lastMonth", OperandCount::None},
    {FilterOperator::ThisMonth, "is this month", "thisMonth", OperandCount::None},
    {FilterOperator::NextMonth, "is next month", "nextMonth", OperandCount::None},
    {FilterOperator::LastYear, "is last year", "lastYear", OperandCount::None},
    {FilterOperator::ThisYear, "is this year", "thisYear", OperandCount::None},
    {FilterOperator::NextYear, "is next year", "nextYear", OperandCount::None},
    {FilterOperator::Past, "is past", "past", OperandCount::None},
    {FilterOperator::Future, "is future", "future", OperandCount::None},
};
// Catches a missing or extra row but not a wrong order; rows have to follow the enum by hand.
static_assert(sizeof(Operators) / sizeof(Operators[0]) == size_t(FilterOperatorCount));

// No range check: the value must be a real operator. Numbers from outside should come in through
// operatorFromName, which can refuse.
const OperatorInfo& info(FilterOperator op)
{
    return Operators[size_t(op)];
}

struct JoinInfo {
    FilterJoin join;
    const char* key;
    const char* name;
};
// Indexed by the join's value as well, so the order has to match the enum.
const JoinInfo Joins[] = {
    {FilterJoin::And, "AND", "and"},
    {FilterJoin::Or, "OR", "or"},
    {FilterJoin::NotAnd, "NOT AND", "notAnd"},
    {FilterJoin::NotOr, "NOT OR", "notOr"},
};

// The one rule for comparing field names in this code: "Price" and "PRICE" are the same field.
bool sameField(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Removes the field's conditions at every depth, along with groups left without any. Taking A out
// of AND{A, OR{A, B}} leaves AND{OR{B}}. The group passed in stays, even when it ends up empty.
bool removeOf(FilterNode& group, const QString& fieldName)
{
    bool removed = false;
    for (auto it = group.items.begin(); it != group.items.end();) {
        if (it->isGroup) {
            // The recursive call stands first on purpose: the other way round, || would skip it
            // once something had been removed, and later groups would keep their conditions.
            removed = removeOf(*it, fieldName) || removed;
            if (it->conditionCount() == 0) {
                // erase returns the next element, so the step at the end of the loop has to be
                // skipped or that element would be missed.
                it = group.items.erase(it);
                removed = true;
                continue;
            }
        } else if (sameField(it->condition.fieldName, fieldName)) {
            it = group.items.erase(it);
            removed = true;
            continue;
        }
        ++it;
    }
    return removed;
}

// Goes down before testing, so a group of empty groups disappears too: in AND{OR{AND{}}} the
// innermost goes first, which empties the OR, and that goes next. The outermost group is left to
// the caller.
void pruneGroup(FilterNode& group)
{
    for (auto it = group.items.begin(); it != group.items.end();) {
        if (it->isGroup) {
            pruneGroup(*it);
            if (it->items.empty()) {
                it = group.items.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Keeps the spelling and position of the first mention: Price, Name, PRICE gives Price, Name.
void collectFields(const FilterNode& node, QStringList& out, QSet<QString>& seen)
{
    if (!node.isGroup) {
        const QString key = node.condition.fieldName.toUpper();
        if (!seen.contains(key)) {
            seen.insert(key);
            out << node.condition.fieldName;
        }
        return;
    }
    for (const FilterNode& n : node.items)
        collectFields(n, out, seen);
}

} // namespace

// Decides which editors a condition row shows and which of the condition's values are read from
// them.
OperandCount operandCount(FilterOperator op) { return info(op).operands; }

// NonBlanks is not counted as negated, although its text contains "not".
bool isNegated(FilterOperator op)
{
    switch (op) {
    case FilterOperator::NotEqual: case FilterOperator::NotBetween: case FilterOperator::NotIn:
    case FilterOperator::NotLike: case FilterOperator::NotBeginsWith: case FilterOperator::NotContains:
    case FilterOperator::NotEndsWith:
        return true;
    default:
        return false;
    }
}

bool isTextOperator(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Like: case FilterOperator::NotLike: case FilterOperator::BeginsWith:
    case FilterOperator::NotBeginsWith: case FilterOperator::Contains: case FilterOperator::NotContains:
    case FilterOperator::EndsWith: case FilterOperator::NotEndsWith:
        return true;
    default:
        return false;
    }
}

// Rests on the order of the enum: everything from Yesterday on is a relative date. An operator of
// another sort has to be placed before Yesterday.
bool isRelativeDateOperator(FilterOperator op)
{
    return int(op) >= int(FilterOperator::Yesterday);
}

const char* operatorKey(FilterOperator op) { return info(op).key; }

// Translated text for the screen; it changes with the language, so files use operatorName instead.
QString operatorText(FilterOperator op) { return text(area::Filter, info(op).key); }

QString operatorName(FilterOperator op) { return QString::fromLatin1(info(op).name); }

// The match is exact, including case: "notEquals" is found, "NotEquals" gives std::nullopt, and so
// does a name not in the table.
std::optional<FilterOperator> operatorFromName(const QString& name)
{
    for (const OperatorInfo& i : Operators)
        if (name == QLatin1String(i.name))
            return i.op;
    return std::nullopt;
}

const char* joinKey(FilterJoin join) { return Joins[size_t(join)].key; }

QString joinName(FilterJoin join) { return QString::fromLatin1(Joins[size_t(join)].name); }

std::optional<FilterJoin> joinFromName(const QString& name)
{
    for (const JoinInfo& j : Joins)
        if (name == QLatin1String(j.name))
            return j.join;
    return std::nullopt;
}

// Compares all value slots, including those the operator does not use: two Blanks conditions with
// different leftover values are unequal.
bool FilterCondition::operator==(const FilterCondition& o) const
{
    return sameField(fieldName, o.fieldName) && op == o.op && value == o.value && value2 == o.value2
           && values == o.values;
}

// Relies on a new node being a condition by default; ofGroup is what switches it.
FilterNode FilterNode::ofCondition(FilterCondition c)
{
    FilterNode n;
    n.condition = std::move(c);
    return n;
}

FilterNode FilterNode::ofGroup(FilterJoin join, std::vector<FilterNode> items)
{
    FilterNode n;
    n.isGroup = true;
    n.join = join;
    n.items = std::move(items);
    return n;
}

// Counts conditions at all depths and not groups: AND{a, OR{b, c}, OR{}} gives 3.
int FilterNode::conditionCount() const
{
    if (!isGroup)
        return 1;
    int n = 0;
    for (const FilterNode& i : items)
        n += i.conditionCount();
    return n;
}

// True when the node has a condition and all of them are on this field. Empty groups are passed
// over, so AND{A, OR{}} concerns only A, while AND{A, B} and a group without conditions do not.
bool FilterNode::concernsOnly(const QString& fieldName) const
{
    if (!isGroup)
        return sameField(condition.fieldName, fieldName);
    bool any = false;
    for (const FilterNode& i : items) {
        if (i.isGroup && i.conditionCount() == 0)
            continue;
        if (!i.concernsOnly(fieldName))
            return false;
        any = true;
    }
    return any;
}

// Compares the part in use: the condition, or the join and items. Order counts, so AND{a, b}
// differs from AND{b, a}.
bool FilterNode::operator==(const FilterNode& o) const
{
    if (isGroup != o.isGroup)
        return false;
    if (!isGroup)
        return condition == o.condition;
    return join == o.join && items == o.items;
}

// A lone condition is wrapped in an AND group, which keeps the root a group without changing what
// the filter means.
void FilterCriteria::setRoot(FilterNode root)
{
    if (root.isGroup)
        m_root = std::move(root);
    else
        m_root = FilterNode::ofGroup(FilterJoin::And, {std::move(root)});
}

void FilterCriteria::clear()
{
    m_root = FilterNode::ofGroup(FilterJoin::And);
}

QStringList FilterCriteria::fieldNames() const
{
    QStringList out;
    QSet<QString> seen;
    collectFields(m_root, out, seen);
    return out;
}

bool FilterCriteria::removeConditionsOf(const QString& fieldName)
{
    return removeOf(m_root, fieldName);
}

void FilterCriteria::prune()
{
    pruneGroup(m_root);
}

// Searches the first level only and returns a copy of the first match; changes have to go back
// through setFieldItem.
std::optional<FilterNode> FilterCriteria::fieldItem(const QString& fieldName) const
{
    for (const FilterNode& n : m_root.items)
        if (n.concernsOnly(fieldName))
            return n;
    return std::nullopt;
}

// Replaces what a column filters by; no item, or one without conditions, removes it. Under an AND
// root, first-level items can be swapped freely because each narrows the result by itself.
void FilterCriteria::setFieldItem(const QString& fieldName, const std::optional<FilterNode>& item)
{
    const bool hasItem = item && item->conditionCount() > 0;
    if (m_root.join != FilterJoin::And && m_root.conditionCount() > 0) {
        // a top-level item of an OR (or negated) root is not the column's own filter
        bool wholeTreeIsTheField = m_root.concernsOnly(fieldName);
        if (wholeTreeIsTheField) {
            // All conditions are on this field, so the old tree is its filter and goes entirely,
            // leaving an empty AND root for the new item.
            clear();
        } else {
            // Other fields take part in this tree, so there is no separate item to remove and it
            // stays as it is.
            if (!hasItem)
                return;
            // The old tree becomes one item of a new AND root: OR{A, B} with a new C turns into
            // AND{OR{A, B}, C}. It is copied out first because m_root is overwritten in the same
            // step.
            FilterNode old = m_root;
            m_root = FilterNode::ofGroup(FilterJoin::And, {std::move(old)});
        }
    }
    auto& items = m_root.items;
    // the field's own items go; the new one takes the place of the first
    size_t at = items.size();
    // Removes all of the field's items and remembers the lowest position. For [B, A1, C, A2] and a
    // new A, position 1 is kept and the result is [B, A, C]; with no earlier item the position
    // stays at the end and the new one is appended.
    for (size_t i = 0; i < items.size();) {
        if (items[i].concernsOnly(fieldName)) {
            at = std::min(at, i);
            items.erase(items.begin() + qsizetype(i));
            continue;
        }
        ++i;
    }
    if (!hasItem)
        return;
    at = std::min(at, items.size());
    items.insert(items.begin() + qsizetype(at), *item);
}

} // namespace views
