#pragma once
// Dataset tests that cards and list windows use in their save commands and when
// they close.
#include <QString>

class QObject;
namespace ado { class DataSet; class Query; }

// false when the dataset is none or not open; true when it holds unsaved changes
// (edit or insert state)
bool IsDataSetModified(ado::DataSet* DataSet);
// posts the dataset when IsDataSetModified is true
void PostIfModified(ado::DataSet* DataSet);

// A LIKE pattern (with ESCAPE '\\') that finds Text anywhere, literally: "%" + the text
// with its wildcards and escape character escaped + "%"
QString LiteralLikePattern(const QString& Text);

// A query on the data module's connection, owned by `Owner` and named `Name`: written to
// `Table` by its key `KeyField`, or read-only when no table is given.
ado::Query* NewDataQuery(QObject* Owner, const QString& Name, const QString& Sql, const QString& Table = {},
                         const QString& KeyField = {});
