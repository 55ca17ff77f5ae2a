#pragma once
// Named parameters (":NAME" in SQL text). Values typed by users always reach the
// server through these, never through the SQL text.
#include "Decimal.h"
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace ado {

class Parameter {
public:
    Parameter() = default;
    explicit Parameter(const QString& name) : m_name(name) {}
    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    // type used when the value is null (so a NULL still gets a typed placeholder)
    QMetaType::Type dataType() const { return m_type; }
    void setDataType(QMetaType::Type t) { m_type = t; }
    Parameter& setValue(const QVariant& v);
    Parameter& operator=(const QVariant& v) { return setValue(v); }
    void clear() { m_value = QVariant(); }
    bool isNull() const { return m_value.isNull(); }
    int asInteger() const;
    QString asString() const;
    Decimal asDecimal() const;
private:
    QString m_name;
    QVariant m_value;
    QMetaType::Type m_type = QMetaType::UnknownType;
};

class Parameters {
public:
    // case-insensitive; throws ado::Error "Parameter 'X' not found" when absent
    Parameter& paramByName(const QString& name);
    const Parameter& paramByName(const QString& name) const;
    Parameter* findParam(const QString& name);
    Parameter& operator[](const QString& name) { return paramByName(name); }
    int count() const { return int(m_items.size()); }
    Parameter& at(int i) { return m_items[i]; }
    const Parameter& at(int i) const { return m_items[i]; }
    // rebuilds the list from the ":NAME" placeholders of an SQL text (keeping values
    // of names that stay); "::" casts, quoted strings and comments are not placeholders
    void parseSql(const QString& sql);
    Parameter& add(const QString& name);
    void clear() { m_items.clear(); }
    QList<Parameter>::iterator begin() { return m_items.begin(); }
    QList<Parameter>::iterator end() { return m_items.end(); }
private:
    QList<Parameter> m_items;
};

} // namespace ado
