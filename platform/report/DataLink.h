#pragma once
// A data set as templates see it: a host's dataset under a user name (the name the
// templates use), with a description for the template editor, the fields it offers,
// calculated fields and, for a detail, the master whose rows it follows.
//
// The engine opens a linked dataset when a template uses it and leaves it open. It
// never moves a dataset's current row: it reads rows by index, so views bound to the
// dataset stay where they are. A detail is run again for every master row the report
// prints, its parameters named like master columns taking that row's values; after
// the report it is run once more for the master's current row.
#include "ado/DataSet.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ado { class DataSource; }

namespace report {

class DataLink;

// The row a calculated field is computed for: the dataset's fields and the
// calculated fields added before this one.
class CalcRow {
public:
    CalcRow(const DataLink& link, int row, const std::vector<QVariant>& calculated)
        : m_link(link), m_row(row), m_calculated(calculated) {}
    // throws ado::Error "Field 'X' not found" for a name the row does not have
    QVariant value(const QString& field) const;
    int row() const { return m_row; }
private:
    const DataLink& m_link;
    int m_row;
    const std::vector<QVariant>& m_calculated;
};

class DataLink {
public:
    using Calculation = std::function<QVariant(const CalcRow& row)>;
    using RowFilter = std::function<bool(const ado::DataSet& dataSet, int row)>;

    explicit DataLink(const QString& userName, ado::DataSet* dataSet = nullptr, const QString& description = QString());

    QString userName() const { return m_userName; }
    QString description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }

    ado::DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(ado::DataSet* dataSet) { m_dataSet = dataSet; }

    // The fields templates may read. Empty (the default): every column of the
    // dataset. A hidden field is refused like an unknown one, whatever the query selects.
    void setFields(const QStringList& fields) { m_fields = fields; }
    QStringList fields() const { return m_fields; }
    void setHiddenFields(const QStringList& fields) { m_hidden = fields; }
    QStringList hiddenFields() const { return m_hidden; }

    // A field computed per row, after the fields added before it. A calculation that
    // throws leaves its field empty for that row and touches nothing else.
    void addCalculatedField(const QString& name, Calculation calculation);
    int calculatedCount() const { return int(m_calculated.size()); }
    QString calculatedName(int index) const { return m_calculated.at(size_t(index)).name; }
    // the calculated fields of `row` in order, each in its own guard
    std::vector<QVariant> calculate(int row) const;

    // A master: the dataset is run again per master row with its parameters named
    // like the master's columns (":ID_X" takes the row's ID_X).
    void setMaster(ado::DataSet* master) { m_master = master; }
    void setMasterSource(ado::DataSource* source);
    ado::DataSet* master() const { return m_master; }
    // fills the parameters from `row` of the master (-1: nulls) and reopens the dataset
    void reopenFor(int row) const;

    // Rows the report leaves out (the host's client filter over its dataset).
    void setFilter(RowFilter filter) { m_filter = std::move(filter); }
    const RowFilter& filter() const { return m_filter; }
    bool accepts(int row) const { return !m_filter || !m_dataSet || m_filter(*m_dataSet, row); }

    // whether a template may read `field` (offered, not hidden, present); needs the
    // field list of an every-column dataset, so that dataset is open or describable
    bool offers(const QString& field) const;
    // -1 when not a calculated field
    int calculatedIndex(const QString& field) const;
    bool isHidden(const QString& field) const { return m_hidden.contains(field, Qt::CaseInsensitive); }
    // for the template editor: the fields offered, in order; an every-column query
    // that is closed is described by the server without running it
    QStringList availableFields() const;

private:
    struct Calculated {
        QString name;
        Calculation calculation;
    };
    QString m_userName;
    QString m_description;
    QPointer<ado::DataSet> m_dataSet;
    QPointer<ado::DataSet> m_master;
    QStringList m_fields;
    QStringList m_hidden;
    std::vector<Calculated> m_calculated;
    RowFilter m_filter;
};

} // namespace report
