#pragma once
// Export of any table of values (a grid view, a report's rows) to a one-sheet
// workbook written in constant-memory mode: a bold header row, then the rows in
// order. Cell kinds follow the values (see WorkbookWriter.h). A text longer than a
// cell holds is cut to the limit and its row reported; the export can report its
// progress and be cancelled, and a cancelled export leaves no file.
#include "XlsxError.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace xlsx {

class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int columnCount() const = 0;
    virtual QString headerText(int column) const = 0;
    virtual int rowCount() const = 0;
    // whether the row exists; a source that reads its rows on demand answers without
    // counting them all
    virtual bool hasRow(int row) const { return row < rowCount(); }
    // the number of rows when it is at hand without counting, -1 otherwise
    virtual int knownRowCount() const { return rowCount(); }
    // read once per cell, rows in increasing order, columns left to right
    virtual QVariant value(int row, int column) const = 0;
    // width in pixels; 0 leaves the sheet's default width
    virtual int columnWidth(int column) const { Q_UNUSED(column); return 0; }
    // the sheet's name; empty gives ExportOptions::sheetName, else "Лист1"
    virtual QString sheetName() const { return QString(); }
};

struct ExportOptions {
    // the sheet's name when the source gives none; empty: "Лист1"
    QString sheetName;
    // told the rows written so far and the total (-1 when not known) at the start, about
    // ten times a second while rows are written, and at the end; answers false to cancel
    std::function<bool(int written, int total)> progress;
};

struct ExportResult {
    int rowsWritten = 0;      // data rows, the header not counted
    QList<int> cutRows;       // rows of the sheet (1 = the header) with a text cut to MaxCellText
    bool cancelled = false;   // cancelled through the progress: no file was written
};

// writes the table to fileName; throws xlsx::Error (no file is left behind then)
ExportResult exportTable(const TableSource& source, const QString& fileName, const ExportOptions& options = {});

} // namespace xlsx
