#pragma once
// The read-only lists of the counterparty administration windows: a grid with one
// table view bound to a dataset, its columns, an optional footer, and the text shown
// in the grid's place while the list has no row.
#include <QString>
#include <QVariant>
#include <initializer_list>

class QLabel;
class QObject;
class QWidget;
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Column; class Grid; class TableView; struct EditorProperties; }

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


// an e-mail column shown as a link that opens only as a "mailto:" address
grid::EditorProperties MailLinkEditor();
// Sql with the condition that Column contains the parameter :KEYWORD (literally, any
// case); an empty keyword adds nothing
QString WithNameKeyword(const QString& Sql, const QString& Keyword, const QString& Column);
// the list read again with the keyword over Column (none: every row), in Order
void ReopenWithKeyword(ado::Query* List, const QString& Sql, const QString& Keyword, const QString& Column,
                       const QString& Order);
// a read-only list of the window Owner on the program's connection, named Name
ado::Query* NewListQuery(QObject* Owner, const QString& Name, const QString& Sql = QString());
// true when the counterparty's row exists (a refused right on a row deleted meanwhile is a failure)
bool CompanyExists(int CompanyId);
// the window kept inside the screen's available area, centred on it
void KeepInsideScreen(QWidget* Window);

} // namespace counterparties
