#pragma once
// What a filter knows of a view's fields: their captions, the kind of their values
// and their lookup lists; how a value typed for a field is read, and how the filter
// reads in words.
#include "FilterCriteria.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace views {

// The kind of a field's values; an operand is typed by it before any comparison.
enum class FieldKind { Text, Number, Date, DateTime, Time, Boolean };

// An item of a column's lookup list: the stored key and the text shown for it.
struct LookupItem {
    QVariant key;
    QString text;
};

struct FilterField {
    QString fieldName;
    QString caption;
    FieldKind kind = FieldKind::Text;
    QList<LookupItem> lookup;      // empty: no lookup list
};

// the text a lookup list shows for a key (keys compare as numbers when both are
// numbers, else as texts without regard to case); nullopt when no item has that key
std::optional<QString> lookupText(const QList<LookupItem>& lookup, const QVariant& key);

// the field of that name among `fields` (case-insensitive), or null
const FilterField* findField(const QList<FilterField>& fields, const QString& fieldName);

// The operators the filter builder offers for a field (the dates relative to today
// for dates only; yes/no fields compare for equality and blanks only), and those of
// the custom filter dialog (one value each, or none).
QList<FilterOperator> builderOperators(const FilterField& field);
QList<FilterOperator> customFilterOperators(const FilterField& field);

// The kind a raw value has (ado::Decimal and the integer and floating types are
// numbers); std::nullopt for values no kind holds (blobs, lists).
std::optional<FieldKind> kindOfValue(const QVariant& value);

// Reads a value typed by the user for a field of that kind. Numbers take a decimal
// point or comma and blanks between digit groups ("1 234,5"); dates take dd.MM.yyyy
// (or yyyy-MM-dd), date-times a date with an optional HH:mm[:ss]; booleans "True"/
// "False", "1"/"0". std::nullopt: the text does not fit ("abc" for a number,
// "31.02.2024"); so does an empty text.
std::optional<QVariant> parseValue(const QString& text, FieldKind kind);
// The value converted to the kind (a typed value, or a text read as parseValue does).
std::optional<QVariant> convertValue(const QVariant& value, FieldKind kind);
// The text an editor shows for a value (parseValue reads it back to the same value).
QString valueText(const QVariant& value);
// The text of a value as a cell shows it: a lookup's text, dates as dd.MM.yyyy.
QString displayValue(const QVariant& value, const FilterField* field);

// The filter in the words of the "filter" area, with the fields' captions:
//   Наименование начинается с 'Ива' и (Сумма более чем '5' или Город пусто)
// A negated group reads "не (...)".
QString displayText(const FilterCriteria& criteria, const QList<FilterField>& fields);
// One condition without its caption ("начинается с 'Ива'"), as the filter row shows it.
QString conditionText(const FilterCondition& condition, const FilterField* field);

} // namespace views
