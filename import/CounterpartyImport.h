#pragma once
// The counterparty import's rows: how a sheet row becomes the parameters of the import
// procedures (INSERT_DATA_FROM_EXCEL and its phone twin), and the run that streams the
// rows of the workbook into a staging table of its own connection and has the server
// apply them in sheet order, all in one transaction.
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

// one parameter of the procedures
struct TImportParameter {
    enum TKind { Integer, Text, Date };
    const char* Name;
    TKind Kind;
    int Width;   // the most characters of a text; 0 for the others
};
// the 124 parameters in their declared order
const std::vector<TImportParameter>& ImportParameters();
// index in ImportParameters(), -1 when there is no parameter of that name
int ImportParameterIndex(const QString& Name);

// What a run reads from the window when it starts.
struct TCounterpartyImportSettings {
    QString FileName;
    bool ByPhone = false;                // "Искать дублирующиеся по:" on "телефон"
    int Dup = 0;                         // 0 add, 1 skip, 2 update
    int ManagerId = 0;
    int TypeId = 0;
    int StatusId = 0;
    int CategoryId = 0;
    int DefaultKind = 0;                 // 1 legal entity, 2 private person
    std::array<int, 5> AddressTypeIds{}; // 0: no type
    QString YurText;                     // the substrings of the kind column
    QString FizText;
    int KindColumn = 0;                  // sheet column (1-based) of the kind; 0 none
    QHash<QString, int> Columns;         // parameter -> sheet column of every other chosen, enabled target
    std::array<QString, 10> FieldNames;  // custom fields: the column name of field n + 1 ...
    std::array<int, 10> FieldColumns{};  // ... and the sheet column of its value (both set or none)
};

// One sheet row as the run sends it.
struct TPreparedRow {
    int Row = 0;
    bool Skipped = false;                    // no name (or surname and first name): nothing sent
    QString Error;                           // refused before it is sent: nothing of it stored
    QStringList Warnings;                    // sent, with a remark for the list
    QList<std::optional<QString>> Values;    // the 124 parameters in order; nullopt is a null
};

TPreparedRow PrepareRow(const TCounterpartyImportSettings& Settings, int Row, const QList<xlsx::Cell>& Cells);

// "Не удалось добавить запись <row> Описание ошибки: <reason>"
QString RefusedRowText(int Row, const QString& Reason);

struct TImportOutcome {
    QStringList Messages;   // refused rows and remarks, in sheet order
    int Sent = 0;           // rows handed to the server
    bool Cancelled = false; // stopped by the user: nothing stored
    QString Failure;        // the run failed as a whole: nothing stored
};

// Rows the server applies per statement (the progress and the cancel act between them).
constexpr int ApplyBatchRows = 5000;

// The run's body, safe on a worker thread: opens its own connection, takes over the
// logged-in user with HandoverKey, reads the workbook again row by row (no more than
// a batch in memory), stages the rows, applies them and commits. Progress gets the
// number of data rows done; Cancel is read between rows and batches.
TImportOutcome RunCounterpartyImport(const ado::ConnectionSettings& Connection, const QString& HandoverKey,
                                     const TCounterpartyImportSettings& Settings, const std::atomic<bool>& Cancel,
                                     const std::function<void(int Done)>& Progress);

} // namespace imports
