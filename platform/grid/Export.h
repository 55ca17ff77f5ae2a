#pragma once
// Export of a table view to an Excel workbook: the visible columns in display order
// with their captions as headers (a column without one by its other name), the rows
// in display order; numbers are written as numbers and dates as dates, a key shown by
// its list's text as the text shown, a check box as "✓" when ticked, a cell the
// program draws or words itself as its column's OnExportValue gives it. A text longer than a cell holds is cut to the limit and
// its row reported in the result. Throws GridError when the file cannot be written.
#include "GridTypes.h"
#include "xlsx/TableExport.h"
#include <QString>

class QWidget;

namespace grid {

class TableView;

xlsx::ExportResult exportToXlsx(const TableView& view, const QString& fileName,
                                const xlsx::ExportOptions& options = {});

// The same under a progress window: rows written (of the total when the list knows it
// without counting), a cancel button; the program stays responsive meanwhile. A
// cancelled export leaves no file (result.cancelled).
xlsx::ExportResult exportToXlsxWithProgress(const TableView& view, const QString& fileName, QWidget* parent,
                                            const QString& sheetName = QString());

} // namespace grid
