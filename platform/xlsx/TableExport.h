#pragma once
// Export of any table of values (a grid view, a report's rows) to a one-sheet
// workbook written in constant-memory mode: a bold header row, then the rows in
// order. Cell kinds follow the values (see WorkbookWriter.h).
#include "XlsxError.h"
#include <QString>
#include <QVariant>

namespace xlsx {

class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int columnCount() const = 0;
    virtual QString headerText(int column) const = 0;
    virtual int rowCount() const = 0;
    // read once per cell, rows in increasing order, columns left to right
    virtual QVariant value(int row, int column) const = 0;
    // width in pixels; 0 leaves the sheet's default width
    virtual int columnWidth(int column) const { Q_UNUSED(column); return 0; }
    // the sheet's name; empty gives "Sheet1"
    virtual QString sheetName() const { return QString(); }
};

// writes the table to fileName; throws xlsx::Error (no file is left behind then)
void exportTable(const TableSource& source, const QString& fileName);

} // namespace xlsx
