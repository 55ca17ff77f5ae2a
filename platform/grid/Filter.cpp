/*
 * Keeps one criteria tree and tells listeners when it or the on/off switch changes. Each effective
 * change ends in changedNow(), which drops the compiled evaluator before emitting, so a slot that
 * calls accepts() already gets the new filter. The evaluator is built again only by the next
 * accepts() that finds the filter in force, and it asks for row values by slot number.
 */
#include "Filter.h"
#include "views/filter/FilterEvaluator.h"

namespace grid {

Filter::Filter(QObject* parent) : QObject(parent) {}

// Defined here because unique_ptr needs the complete FilterEvaluator to delete it, and the header
// only forward-declares that type.
Filter::~Filter() = default;

void Filter::changedNow()
{
    m_compiled.reset();
    Q_EMIT changed();
}

void Filter::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    changedNow();
}

void Filter::setCriteria(const views::FilterCriteria& criteria)
{
    // The copy is pruned before the comparison, so criteria that prune down to the tree already
    // held emit nothing.
    views::FilterCriteria c = criteria;
    c.prune();
    if (c == m_criteria)
        return;
    m_criteria = c;
    changedNow();
}

std::optional<views::FilterNode> Filter::columnItem(const QString& fieldName) const
{
    return m_criteria.fieldItem(fieldName);
}

void Filter::setColumnItem(const QString& fieldName, const std::optional<views::FilterNode>& item)
{
    // Works on a copy because setCriteria() compares with m_criteria: edited in place, the two
    // would be equal and changed() would not be sent.
    views::FilterCriteria c = m_criteria;
    c.setFieldItem(fieldName, item);
    setCriteria(c);
}

Filter::Combine Filter::combine() const
{
    const views::FilterJoin j = m_criteria.root().join;
    return j == views::FilterJoin::Or || j == views::FilterJoin::NotOr ? Or : And;
}

void Filter::setCombine(Combine c)
{
    const views::FilterJoin join = c == Or ? views::FilterJoin::Or : views::FilterJoin::And;
    if (m_criteria.root().join == join)
        return;
    m_criteria.root().join = join;
    changedNow();
}

QList<FilterCondition> Filter::conditions() const
{
    QList<FilterCondition> out;
    for (const views::FilterNode& n : m_criteria.root().items)
        if (!n.isGroup)
            out << n.condition;
    return out;
}

void Filter::setConditions(const QList<FilterCondition>& conditions)
{
    // Read before clear() and put back after it, so the new conditions are joined as the old ones
    // were.
    const views::FilterJoin join = m_criteria.root().join;
    m_criteria.clear();
    m_criteria.root().join = join;
    for (const FilterCondition& c : conditions)
        m_criteria.root().items.push_back(views::FilterNode::ofCondition(c));
    changedNow();
}

void Filter::addCondition(const QString& fieldName, FilterOperator op, const QVariant& value)
{
    m_criteria.root().items.push_back(views::FilterNode::ofCondition({fieldName, op, value}));
    changedNow();
}

void Filter::removeConditionsOf(const QString& fieldName)
{
    if (m_criteria.removeConditionsOf(fieldName))
        changedNow();
}

void Filter::clear()
{
    if (m_criteria.root().items.empty())
        return;
    m_criteria.clear();
    changedNow();
}

bool Filter::accepts(const std::function<QVariant(const QString& fieldName)>& valueOf) const
{
    if (!isActive())
        return true;
    if (!m_compiled) {
        // A name's position in this list is its slot, so the list and the evaluator must be
        // renewed together. With fields A and B, "b" gives slot 1 and an unlisted name gives -1.
        m_compiledFields = m_criteria.fieldNames();
        m_compiled = std::make_unique<views::FilterEvaluator>(m_criteria, [this](const QString& name) {
            for (int i = 0; i < m_compiledFields.size(); ++i)
                if (m_compiledFields[i].compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        });
    }
    struct ByName : views::FilterRowValues {
        const std::function<QVariant(const QString&)>& valueOf;
        const QStringList& names;
        ByName(const std::function<QVariant(const QString&)>& v, const QStringList& n) : valueOf(v), names(n) {}
        QVariant value(int slot) const override { return valueOf(names[slot]); }
    } row(valueOf, m_compiledFields);
    return m_compiled->accepts(row);
}

bool Filter::test(const QVariant& value, FilterOperator op, const QVariant& operand)
{
    return views::FilterEvaluator::test(value, {QString(), op, operand});
}

QString Filter::text() const
{
    return views::displayText(m_criteria, {});
}

QString Filter::text(const QList<views::FilterField>& fields) const
{
    return views::displayText(m_criteria, fields);
}

QString Filter::operatorText(FilterOperator op)
{
    return views::operatorText(op);
}

} // namespace grid
