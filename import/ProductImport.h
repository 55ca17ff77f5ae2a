#pragma once
// The goods import's rows: how a sheet row becomes one row of the goods import
// procedures (INSERT_PRODUCTS_FROM_EXCEL and UPDATE_PRODUCTS_FROM_EXCEL), and the run
// that streams the rows of the workbook into a staging table of its own connection and
// has the server apply them in sheet order, all in one transaction.
#include "ado/Connection.h"
#include "xlsx/Workbook.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace imports {

// one goods field of the procedures
struct TProductField {
    enum TKind { Text, Number, Date };
    const char* Name;
    TKind Kind;
    int Width;   // the most characters of a text; 0 for the others
};
// the 22 goods fields in the procedures' order
const std::vector<TProductField>& ProductFields();
// index in ProductFields(), -1 when there is no field of that name
int ProductFieldIndex(const QString& Name);
// the columns of a staged row after its row number, in the order of
// UPDATE_PRODUCTS_FROM_EXCEL: every field followed by its IS_ flag, FOUND_BY, then the
// ten custom-field name and value pairs
const QStringList& ProductStagingColumns();

// What a run reads from the window when it starts.
struct TProductImportSettings {
    QString FileName;
    int FirstRow = 2;                     // "Данные со строки №:"
    int FoundBy = 1;                      // 1 name, 2 article, 3 external code
    bool Update = false;                  // "обновлять"; else known goods are skipped
    bool SkipEmptySku = false;            // "Пропускать товары с неуказанным артикулом"
    int NameColumn = 0;                   // sheet columns (1-based) of the key fields; 0 none
    int CodeColumn = 0;
    int ExtCodeColumn = 0;
    QHash<QString, int> Columns;          // field -> sheet column of every mapped box but the name's
    std::array<QString, 10> FieldNames;   // custom fields: the column name of slot n + 1 ...
    std::array<QString, 10> FieldTypes;   // ... its type ...
    std::array<int, 10> FieldColumns{};   // ... and the sheet column of its value (all set or none)
};

// One sheet row as the run sends it.
struct TPreparedProduct {
    int Row = 0;
    bool Skipped = false;                   // no name or no key: nothing sent
    QString Error;                          // refused before it is sent: nothing of it stored
    QList<std::optional<QString>> Values;   // ProductStagingColumns() in order; nullopt is a null
};

TPreparedProduct PrepareProductRow(const TProductImportSettings& Settings, int Row, const QList<xlsx::Cell>& Cells);

// "Не удалось добавить или обновить запись <ordinal>\n Описание ошибки: <reason>"
QString FailedProductText(int Ordinal, const QString& Reason);

struct TProductImportOutcome {
    QStringList Messages;   // failing rows, in sheet order
    int Sent = 0;           // rows handed to the server
    bool Cancelled = false; // stopped by the user: nothing stored
    QString Failure;        // the run failed as a whole: nothing stored
};

// Rows the server applies per statement (the progress and the cancel act between them).
constexpr int ProductBatchRows = 5000;

// The run's body, safe on a worker thread: opens its own connection, takes over the
// logged-in user with HandoverKey, reads the workbook again row by row from the first
// data row, stages the rows, applies them and commits. Progress gets the number of
// sheet rows done; Cancel is read between rows and batches.
TProductImportOutcome RunProductImport(const ado::ConnectionSettings& Connection, const QString& HandoverKey,
                                       const TProductImportSettings& Settings, const std::atomic<bool>& Cancel,
                                       const std::function<void(int Done)>& Progress);

} // namespace imports
