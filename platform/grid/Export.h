#pragma once
// Export of a table view to an Excel workbook: the visible columns in display order
// with their captions as headers, the rows in display order; numbers are written as
// numbers and dates as dates. A text longer than a cell holds is cut to the limit and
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
xlsx::ExportResult exportToXlsxWithProgress(const TableView& view, const QString& fileName, QWidget* parent);

} // namespace grid
