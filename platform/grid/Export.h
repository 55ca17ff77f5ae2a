#pragma once
// Export of a table view to an Excel workbook: the visible columns in display order
// with their captions as headers, the rows in display order; numbers are written as
// numbers and dates as dates. Throws GridError when the file cannot be written.
#include "GridTypes.h"
#include <QString>

namespace grid {

class TableView;

void exportToXlsx(const TableView& view, const QString& fileName);

} // namespace grid
