#pragma once
// Reading .xlsx workbooks: the zip container through libzip, its XML parts with
// QXmlStreamReader. Sheets are read as a stream of rows, so a large sheet costs
// the memory of one row unless the caller keeps them (readSheet() does).
//
// A cell keeps the text the file stores (the digits of a number, the serial of a
// date) and its kind; value() turns it into a QVariant. Dates are recognised from
// the number format of the cell's style (built-in date formats and custom ones
// made of d/m/y/h/s), in the workbook's 1900 or 1904 date system.
#include "XlsxError.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado { class Decimal; }

namespace xlsx {

struct Cell {
    enum class Type { Empty, Text, Number, Boolean, Date, DateTime, Time, Error };
    Type type = Type::Empty;
    bool date1904 = false;   // the workbook counts dates from 1904
    QString text;            // as stored: the text, the number's digits, "1"/"0", the error code ("#N/A")

    bool isEmpty() const { return type == Type::Empty; }
    // QString (Text, Error), double (Number), bool, QDate, QDateTime, QTime; invalid for Empty
    QVariant value() const;
    // the exact value of a number as its stored digits give it ("1.2345E-3" included)
    std::optional<ado::Decimal> decimal() const;
};

class SheetData {
public:
    QString name;
    std::vector<QList<Cell>> rows;   // rows[r][c]; rows without cells are empty lists

    int rowCount() const { return int(rows.size()); }   // the last row with a value, plus one
    int columnCount() const;                            // the widest row
    // the cell at (row, column), both 0-based; an empty cell outside the data
    const Cell& cell(int row, int column) const;
    QVariant value(int row, int column) const { return cell(row, column).value(); }
};

// What a workbook may cost the reader at most; a file past any of them is refused
// with a message that names the limit. The defaults hold any workbook a person makes.
struct ReadLimits {
    qint64 maxPartBytes = qint64(512) << 20;    // one XML part, inflated
    qint64 maxTotalBytes = qint64(1) << 30;     // all parts together, as the package declares them
    int maxRatio = 500;                          // inflated / packed size of a part over 1 MB
    int maxEntries = 10000;                      // parts in the package
    qint64 maxCells = 50'000'000;                // cells (formatted empty ones included) of one sheet pass
    int maxDepth = 64;                           // nesting of XML elements
    int maxTextLength = 32767;                   // characters of one text, as the format allows
};

class WorkbookReader {
public:
    // opens the workbook and reads its sheet list, shared strings and styles;
    // throws xlsx::Error when the file is missing or is not a workbook, or goes past
    // one of the limits
    explicit WorkbookReader(const QString& fileName, const ReadLimits& limits = ReadLimits());
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    QStringList sheetNames() const;
    int sheetIndex(const QString& name) const;   // -1 when absent
    bool date1904() const;

    // calls visit(row, cells) for every row that holds a value, in order; row is
    // 0-based, cells[c] is column c; visit returns false to stop early
    void readRows(int sheet, const std::function<bool(int row, const QList<Cell>& cells)>& visit) const;
    // the same, where a cell that holds no value but carries a format counts as a cell
    // of its row (an Empty cell in the list): the used area as a spreadsheet sees it
    void readRows(int sheet, bool formattedEmpty,
                  const std::function<bool(int row, const QList<Cell>& cells)>& visit) const;
    // the whole sheet in memory
    SheetData readSheet(int sheet) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace xlsx
