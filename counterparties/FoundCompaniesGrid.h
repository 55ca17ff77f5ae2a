#pragma once
// The read-only list of the windows of found counterparties: name and responsible
// user, the count of rows in the footer, and "<Нет найденных компаний>" in the grid's
// place while the list has no row.
class QLabel;
class QWidget;
namespace ado { class DataSource; }
namespace grid { class Grid; class TableView; }

struct TFoundCompaniesGrid {
    grid::Grid* Grid = nullptr;
    grid::TableView* View = nullptr;
};

// builds the grid into Panel (whose layout also holds EmptyLabel) over Source
TFoundCompaniesGrid BuildFoundCompaniesGrid(QWidget* Panel, QLabel* EmptyLabel, ado::DataSource* Source);
