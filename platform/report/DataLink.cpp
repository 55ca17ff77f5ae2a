/*
 * Decides which fields of a dataset a template may read, computes extra fields row by row and
 * reruns a detail dataset for a master row. calculate passes each calculation a CalcRow that looks
 * a name up in the dataset first and then among the values computed so far. reopenFor copies
 * master columns into parameters of the same name before running the dataset again.
 */
#include "DataLink.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include <exception>

namespace report {

QVariant CalcRow::value(const QString& field) const
{
    const ado::DataSet* ds = m_link.dataSet();
    const int column = ds ? ds->fieldIndex(field) : -1;
    if (column >= 0)
        return ds->value(m_row, column);
    const int calc = m_link.calculatedIndex(field);
    // The size check bars a field from reading itself or a later one: with two values computed,
    // index 2 falls through to the throw, and calculate leaves that field empty.
    if (calc >= 0 && size_t(calc) < m_calculated.size())
        return m_calculated[size_t(calc)];
    throw ado::Error(QStringLiteral("Field '%1' not found").arg(field));
}

DataLink::DataLink(const QString& userName, ado::DataSet* dataSet, const QString& description)
    : m_userName(userName), m_description(description), m_dataSet(dataSet)
{
}

void DataLink::addCalculatedField(const QString& name, Calculation calculation)
{
    m_calculated.push_back({name, std::move(calculation)});
}

std::vector<QVariant> DataLink::calculate(int row) const
{
    std::vector<QVariant> values;
    values.reserve(m_calculated.size());
    for (const Calculated& c : m_calculated) {
        QVariant v;
        try {
            v = c.calculation(CalcRow(*this, row, values));
        } catch (const std::exception&) {
            v = QVariant();   // this field stays empty; the others and the report go on
        }
        values.push_back(v);
    }
    return values;
}

void DataLink::setMasterSource(ado::DataSource* source)
{
    // The dataset is taken from the source now; a source pointed at another dataset later is not
    // followed.
    m_master = source ? source->dataSet() : nullptr;
}

void DataLink::reopenFor(int row) const
{
    if (!m_dataSet)
        return;
    ado::Parameters* params = nullptr;
    if (auto* q = qobject_cast<ado::Query*>(m_dataSet.data()))
        params = &q->parameters();
    else if (auto* p = qobject_cast<ado::StoredProc*>(m_dataSet.data()))
        params = &p->parameters();
    if (params && m_master) {
        for (ado::Parameter& p : *params) {
            QString name = p.name();
            // Both "@ID_X" and ":ID_X" match the master column ID_X. A parameter without such a
            // column, or any parameter while the master is closed, keeps its value.
            if (name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char(':')))
                name.remove(0, 1);
            const int column = m_master->active() ? m_master->fieldIndex(name) : -1;
            if (column < 0)
                continue;
            p.setValue(row >= 0 && m_master->hasRecord(row) ? m_master->value(row, column) : QVariant());
        }
    }
    // Closed first so that open runs the query again with the new parameters.
    m_dataSet->close();
    m_dataSet->open();
}

int DataLink::calculatedIndex(const QString& field) const
{
    for (size_t i = 0; i < m_calculated.size(); ++i)
        if (m_calculated[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool DataLink::offers(const QString& field) const
{
    // The order matters: hiding beats everything, even a calculated field, and a calculated field
    // need not be in the setFields list.
    if (isHidden(field))
        return false;
    if (calculatedIndex(field) >= 0)
        return true;
    if (!m_fields.isEmpty() && !m_fields.contains(field, Qt::CaseInsensitive))
        return false;
    if (!m_dataSet)
        return false;
    if (m_dataSet->active())
        return m_dataSet->fieldIndex(field) >= 0;
    return availableFields().contains(field, Qt::CaseInsensitive);
}

QStringList DataLink::availableFields() const
{
    QStringList out;
    if (!m_fields.isEmpty()) {
        // An explicit list is taken as it stands, without checking it against the dataset's
        // columns.
        out = m_fields;
    } else if (m_dataSet && m_dataSet->active()) {
        out = m_dataSet->fieldNames();
    } else if (auto* q = qobject_cast<ado::Query*>(m_dataSet.data())) {
        try {
            for (const ado::FieldDef& f : q->describeFields())
                out << f.name;
        } catch (const ado::Error&) {
            // no connection or a text the server cannot describe: no fields to offer
        }
    }
    out.erase(std::remove_if(out.begin(), out.end(), [&](const QString& f) { return isHidden(f); }), out.end());
    for (const Calculated& c : m_calculated)
        if (!out.contains(c.name, Qt::CaseInsensitive))
            out << c.name;
    return out;
}

} // namespace report
