#pragma once
// Filter files: the criteria as a versioned JSON document of our own.
//
//   { "format": "TavrinDesk filter", "version": 1,
//     "root": { "join": "and", "items": [
//         { "field": "NAME", "operator": "beginsWith", "value": { "type": "text", "text": "Ива" } },
//         { "join": "or", "items": [ ... ] } ] } }
//
// Values carry their type ("text", "number", "date", "dateTime", "time", "boolean");
// numbers are exact decimal texts, dates ISO texts. A file is data: fields, operators
// and values, nothing in it is run. A file that is not ours, has another version, an
// unknown operator or a value that does not read as its type is refused as a whole.
#include "FilterFields.h"
#include <QByteArray>
#include <QStringList>

namespace views {

QByteArray filterToJson(const FilterCriteria& criteria);
// throws views::Error with the "Can't build filter from source" text
FilterCriteria filterFromJson(const QByteArray& json);

// writes the file whole or not at all; throws views::Error (Russian) when it cannot
void saveFilterFile(const QString& fileName, const FilterCriteria& criteria);
// throws views::Error: the file cannot be read, or is not a filter of ours
FilterCriteria loadFilterFile(const QString& fileName);

// The criteria fitted to a view's fields: conditions on fields the view lacks, and
// conditions whose values do not fit their field's kind, are dropped (their fields
// are listed, each once); values are converted to the fields' kinds; groups left
// empty go.
struct FittedFilter {
    FilterCriteria criteria;
    QStringList droppedFields;
};
FittedFilter fitToFields(const FilterCriteria& criteria, const QList<FilterField>& fields);

} // namespace views
