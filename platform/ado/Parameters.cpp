/*
 * Looks parameters up by name, ignoring case, and rebuilds their list from an SQL text's
 * placeholders. Lookups hand out pointers and references into the list itself, so adding a
 * parameter or parsing again can invalidate them.
 */
#include "Parameters.h"
#include "AdoError.h"
#include "AdoInternal.h"

namespace ado {

Parameter& Parameter::setValue(const QVariant& v)
{
    m_value = v;
    return *this;
}

int Parameter::asInteger() const
{
    if (m_value.metaType().id() == qMetaTypeId<Decimal>())
        return int(m_value.value<Decimal>().toLongLong());
    // Null or text that is not a number gives 0, with no error.
    return m_value.toInt();
}

QString Parameter::asString() const { return detail::displayText(m_value); }

Decimal Parameter::asDecimal() const { return Decimal::fromVariant(m_value); }

Parameter* Parameters::findParam(const QString& name)
{
    for (Parameter& p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Parameter& Parameters::paramByName(const QString& name)
{
    if (Parameter* p = findParam(name))
        return *p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Parameter& Parameters::paramByName(const QString& name) const
{
    return const_cast<Parameters*>(this)->paramByName(name);
}

Parameter& Parameters::add(const QString& name)
{
    // An existing name keeps its value and type; no second entry is made.
    if (Parameter* p = findParam(name))
        return *p;
    m_items.append(Parameter(name));
    return m_items.last();
}

void Parameters::parseSql(const QString& sql)
{
    QList<Parameter> old;
    old.swap(m_items);
    const detail::SqlScan scan = detail::scanSql(sql);
    for (const detail::Placeholder& ph : scan.placeholders) {
        // One entry serves repeated placeholders: ":Id" and then ":ID" give a single parameter.
        if (findParam(ph.name))
            continue;
        Parameter* kept = nullptr;
        for (Parameter& p : old)
            if (p.name().compare(ph.name, Qt::CaseInsensitive) == 0)
                kept = &p;
        // The copy carries over the data type and the earlier spelling of the name too.
        m_items.append(kept ? *kept : Parameter(ph.name));
    }
}

} // namespace ado
