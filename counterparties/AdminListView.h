#pragma once
// The read-only lists of the counterparty administration windows: a grid with one
// table view bound to a dataset, its columns, an optional footer, and the text shown
// in the grid's place while the list has no row.
#include <QString>
#include <initializer_list>

class QLabel;
class QWidget;
namespace ado { class DataSet; class DataSource; }
namespace grid { class Column; class Grid; class TableView; }

namespace counterparties {

struct TAdminColumn {
    const char* Name;        // the column's object name
    const char* Field;       // the dataset's field
    const char* Caption;
    int Width = 120;
    bool Visible = true;
    const char* Footer = nullptr;   // a row count in the footer with this format ("%1")
};

struct TAdminList {
    grid::Grid* Grid = nullptr;
    grid::TableView* View = nullptr;
    QLabel* EmptyLabel = nullptr;
    grid::Column* Column(const char* Name) const;
};

// Builds the grid into Host (its layout), bound to Source; EmptyText (may be empty)
// stands over the rows while the list is closed or has none.
TAdminList AddAdminList(QWidget* Host, const QString& GridName, const QString& ViewName, ado::DataSource* Source,
                        std::initializer_list<TAdminColumn> Columns, const QString& EmptyText);

// the focused row's value of a field, an invalid value when no row is focused
QVariant FocusedValue(const TAdminList& List, const QString& Field);

} // namespace counterparties

namespace grid { struct EditorProperties; }
namespace counterparties {
// an e-mail column shown as a link that opens only as a "mailto:" address
grid::EditorProperties MailLinkEditor();
// MANAGERS rows whose MANAGER_NAME contains Keyword (literally, any case); an empty
// keyword keeps every row. Adds the condition and its parameter to Sql.
QString WithNameKeyword(const QString& Sql, const QString& Keyword, const QString& Column);
}

namespace counterparties {
// true when the counterparty's row exists (a refused right on a row deleted meanwhile is a failure)
bool CompanyExists(int CompanyId);
}
