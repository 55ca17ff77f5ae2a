#include "Filter.h"
#include "ado/Decimal.h"
#include <QCoreApplication>
#include <QDateTime>

namespace grid {

namespace {

bool isBlank(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

QString textOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<ado::Decimal>())
        return v.value<ado::Decimal>().toString();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

// <0, 0, >0; texts compare case-insensitively, numbers exactly
int compareValues(const QVariant& a, const QVariant& b, bool* comparable)
{
    *comparable = true;
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    const bool numA = ado::Decimal::canConvert(a) && ta != QMetaType::QString;
    const bool numB = ado::Decimal::canConvert(b);
    if (numA && numB) {
        const ado::Decimal x = ado::Decimal::fromVariant(a);
        const ado::Decimal y = ado::Decimal::fromVariant(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    if (ta == QMetaType::QString || tb == QMetaType::QString || ta != tb) {
        if ((ta == QMetaType::QDateTime || ta == QMetaType::QDate) && tb == QMetaType::QString) {
            const QVariant c = a.metaType().id() == QMetaType::QDate ? QVariant(QDate::fromString(b.toString(), QStringLiteral("dd.MM.yyyy")))
                                                                      : QVariant(QDateTime::fromString(b.toString(), QStringLiteral("dd.MM.yyyy HH:mm:ss")));
            if (c.isValid() && !c.isNull()) {
                const QPartialOrdering o = QVariant::compare(a, c);
                return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Equivalent ? 0 : 1);
            }
        }
        return textOf(a).compare(textOf(b), Qt::CaseInsensitive);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Unordered) {
        *comparable = false;
        return 0;
    }
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Equivalent ? 0 : 1);
}

} // namespace

void Filter::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    Q_EMIT changed();
}

void Filter::setCombine(Combine c)
{
    if (c == m_combine)
        return;
    m_combine = c;
    Q_EMIT changed();
}

void Filter::setConditions(const QList<FilterCondition>& conditions)
{
    m_conditions = conditions;
    Q_EMIT changed();
}

void Filter::addCondition(const QString& fieldName, FilterOperator op, const QVariant& value)
{
    m_conditions.append({fieldName, op, value});
    Q_EMIT changed();
}

void Filter::removeConditionsOf(const QString& fieldName)
{
    const qsizetype n = m_conditions.removeIf([&](const FilterCondition& c) {
        return c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    if (n > 0)
        Q_EMIT changed();
}

void Filter::clear()
{
    if (m_conditions.isEmpty())
        return;
    m_conditions.clear();
    Q_EMIT changed();
}

bool Filter::test(const QVariant& value, FilterOperator op, const QVariant& operand)
{
    switch (op) {
    case FilterOperator::Blanks: return isBlank(value);
    case FilterOperator::NonBlanks: return !isBlank(value);
    case FilterOperator::Contains: return textOf(value).contains(textOf(operand), Qt::CaseInsensitive);
    case FilterOperator::NotContains: return !textOf(value).contains(textOf(operand), Qt::CaseInsensitive);
    case FilterOperator::BeginsWith: return textOf(value).startsWith(textOf(operand), Qt::CaseInsensitive);
    case FilterOperator::EndsWith: return textOf(value).endsWith(textOf(operand), Qt::CaseInsensitive);
    default: break;
    }
    const bool blankValue = !value.isValid() || value.isNull();
    const bool blankOperand = !operand.isValid() || operand.isNull();
    if (blankValue || blankOperand) {
        const bool same = blankValue && blankOperand;
        if (op == FilterOperator::Equal)
            return same;
        if (op == FilterOperator::NotEqual)
            return !same;
        return false;
    }
    bool comparable = true;
    const int c = compareValues(value, operand, &comparable);
    if (!comparable)
        return op == FilterOperator::NotEqual;
    switch (op) {
    case FilterOperator::Equal: return c == 0;
    case FilterOperator::NotEqual: return c != 0;
    case FilterOperator::Less: return c < 0;
    case FilterOperator::LessOrEqual: return c <= 0;
    case FilterOperator::Greater: return c > 0;
    case FilterOperator::GreaterOrEqual: return c >= 0;
    default: return false;
    }
}

bool Filter::accepts(const std::function<QVariant(const QString& fieldName)>& valueOf) const
{
    if (!isActive())
        return true;
    for (const FilterCondition& c : m_conditions) {
        const bool ok = test(valueOf(c.fieldName), c.op, c.value);
        if (m_combine == And && !ok)
            return false;
        if (m_combine == Or && ok)
            return true;
    }
    return m_combine == And;
}

QString Filter::operatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal: return QCoreApplication::translate("filter", "equals");
    case FilterOperator::NotEqual: return QCoreApplication::translate("filter", "does not equal");
    case FilterOperator::Less: return QCoreApplication::translate("filter", "is less than");
    case FilterOperator::LessOrEqual: return QCoreApplication::translate("filter", "is less than or equal to");
    case FilterOperator::Greater: return QCoreApplication::translate("filter", "is greater than");
    case FilterOperator::GreaterOrEqual: return QCoreApplication::translate("filter", "is greater than or equal to");
    case FilterOperator::Contains: return QCoreApplication::translate("filter", "contains");
    case FilterOperator::NotContains: return QCoreApplication::translate("filter", "does not contain");
    case FilterOperator::BeginsWith: return QCoreApplication::translate("filter", "begins with");
    case FilterOperator::EndsWith: return QCoreApplication::translate("filter", "ends with");
    case FilterOperator::Blanks: return QCoreApplication::translate("filter", "is blank");
    case FilterOperator::NonBlanks: return QCoreApplication::translate("filter", "is not blank");
    }
    return {};
}

QString Filter::text() const
{
    QStringList parts;
    for (const FilterCondition& c : m_conditions) {
        QString part = c.fieldName + QLatin1Char(' ') + operatorText(c.op);
        if (c.op != FilterOperator::Blanks && c.op != FilterOperator::NonBlanks)
            part += QStringLiteral(" '") + textOf(c.value) + QLatin1Char('\'');
        parts << part;
    }
    const QString joint = m_combine == And ? QCoreApplication::translate("filter", "and")
                                           : QCoreApplication::translate("filter", "or");
    return parts.join(QLatin1Char(' ') + joint + QLatin1Char(' '));
}

} // namespace grid
