#pragma once
// The first worksheet of a workbook as an import reads it, whatever its format: an
// .xlsx package (WorkbookReader) or an .xls file of the older binary format (FreeXL).
// The format is told by the file's content, not by its name.
//
// Every cell comes out as text by one rule for both formats (textOf): numbers with
// up to 15 significant digits, the locale's decimal separator and no grouping; dates
// in the locale's short format, the time added when it is not midnight, a time alone
// as a time; booleans "-1" and "0"; texts as stored. An error value has no text: asking
// for it throws xlsx::Error.
#include "WorkbookReader.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace xlsx {

// a cell position, both 1-based (A1 is 1, 1)
struct CellRef {
    int row = 1;
    int column = 1;
    bool operator==(const CellRef&) const = default;
};

// "C17" -> row 17, column 3; false when the text is no cell address of a sheet
bool parseAddress(const QString& address, CellRef* ref);
// column 1 -> "A", 27 -> "AA"
QString columnLetters(int column);

class Workbook {
public:
    // Opens the file and reads its first worksheet once for its used area (without
    // Measure lastCell() stays A1 and the first read is readRows'). Throws
    // xlsx::Error with a Russian text naming the file and the reason when the file is
    // missing, damaged, encrypted, of another kind or past one of the limits.
    static std::unique_ptr<Workbook> open(const QString& fileName, const ReadLimits& limits = ReadLimits(),
                                          bool Measure = true);
    virtual ~Workbook();

    QString fileName() const { return m_fileName; }
    QString sheetName() const { return m_sheetName; }
    // the last cell of the used area (cells with a format and no value count); A1 for
    // an empty sheet
    CellRef lastCell() const { return m_last; }

    // the text of a cell by the rule above; "" for an empty cell or one outside the sheet
    QString cellText(const QString& address) const;
    QString cellText(int row, int column) const;
    // true when the cell's text is "" (a cell of blanks is not empty); an error value
    // throws as cellText does
    bool isCellEmpty(const QString& address) const { return cellText(address).isEmpty(); }
    bool isCellEmpty(int row, int column) const { return cellText(row, column).isEmpty(); }

    // Streams the rows of the sheet in order from firstRow (1-based) on: visit gets the
    // row number and its cells (cells[c] is column c + 1; missing cells are empty);
    // rows without a value are left out. visit returns false to stop.
    virtual void readRows(int firstRow, const std::function<bool(int row, const QList<Cell>& cells)>& visit) const = 0;

    // the text rule
    static QString textOf(const Cell& cell);

protected:
    Workbook() = default;
    virtual Cell cellAt(int row, int column) const = 0;   // 1-based

    QString m_fileName;
    QString m_sheetName;
    CellRef m_last;
};

} // namespace xlsx
