#pragma once
#include <functional>
// Table views of the grid layer: the rows of a dataset through columns bound to its
// fields, with sorting, a shared filter, grouping, footer summaries, multi-select,
// in-place editors by kind and layout storage in the registry. BandedTableView adds
// bands: grouped column headers above the column headers.
//
// Terms: a "record" is a dataset row index (-1 = none); a "row index" counts the rows
// as the view displays them (sorted, filtered, grouped), from 0.
#include "Column.h"
#include "Filter.h"
#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>

class QTableView;
class QAbstractItemModel;

namespace ado {
class DataSet;
class DataSource;
}
namespace views { class FilterBox; }

namespace grid {

namespace detail { class ViewModel; class InnerTable; class FooterBar; class BandHeader; class TableViewPrivate; }

class TableView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString emptyText READ emptyText WRITE setEmptyText)
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // --- data binding ---
    void setDataSource(ado::DataSource* source);
    ado::DataSource* dataSource() const;
    ado::DataSet* dataSet() const;           // the data source's dataset, or null

    // --- columns ---
    Column* addColumn(const QString& objectName = QString());
    QList<Column*> columns() const;           // in creation order
    int columnCount() const;
    Column* column(int index) const;          // null when out of range
    Column* columnByName(const QString& objectName) const;
    Column* columnByFieldName(const QString& fieldName) const;   // case-insensitive
    void removeColumn(Column* column);
    // puts the column at the display position given (0: first), the others shifting
    void moveColumn(Column* column, int position);
    QList<Column*> visibleColumns() const;    // in display order
    // creates one column per field of the bound dataset (the default layout of a list)
    void createColumnsForFields();

    // --- options ---
    bool groupByBox() const;
    void setGroupByBox(bool on);
    static QString groupByBoxText();          // "Drag a column header here to group by that column"
    bool columnAutoWidth() const;
    void setColumnAutoWidth(bool on);
    bool cellAutoHeight() const;
    void setCellAutoHeight(bool on);
    bool editing() const;                     // cells may be edited in place
    void setEditing(bool on);
    bool multiSelect() const;
    void setMultiSelect(bool on);
    int dataRowHeight() const;                // 0: the style's default
    void setDataRowHeight(int height);
    bool footer() const;                      // the footer panel (summaries)
    void setFooter(bool on);
    bool headerVisible() const;
    void setHeaderVisible(bool on);
    // the list's own "nothing here" text, drawn at the top of the rows' area while the
    // view shows no row (empty: none)
    QString emptyText() const;
    void setEmptyText(const QString& text);

    // --- rows ---
    int rowCount() const;                     // rows displayed (data rows, group rows excluded)
    // whether the row is displayed; a list read on demand reads the page holding it and
    // never counts the rest
    bool hasRow(int rowIndex) const;
    // rowCount() is at hand without counting (false for a list read on demand that has
    // not reached its end)
    bool rowCountKnown() const;
    int recordOfRow(int rowIndex) const;      // -1 when out of range
    int rowOfRecord(int record) const;        // -1 when the record is not displayed
    int focusedRowIndex() const;
    void setFocusedRowIndex(int rowIndex);
    int focusedRecord() const;
    void setFocusedRecord(int record);
    Column* focusedColumn() const;
    void setFocusedColumn(Column* column);
    QVariant value(int record, Column* column) const;           // raw value (ado::Decimal for numerics)
    QString displayText(int record, Column* column) const;
    // writes a value into the record in the client only (never sent to the server);
    // used by client-side columns such as row marks
    void setValue(int record, Column* column, const QVariant& value);
    // takes the record out of the rows the view shows and its dataset holds, in the
    // client only: the stored row is left as it is (DataSet::removeClientRow)
    void removeLoadedRecord(int record);

    // --- sorting, filtering, grouping ---
    void sortBy(Column* column, SortOrder order);   // by this column alone (None clears)
    void clearSorting();
    QList<Column*> sortedColumns() const;
    // the view's one filter: the header menu, the filter row, the filter box and the
    // filter builder all edit it; it narrows the rows shown, walked and summed. Layouts
    // do not store it.
    Filter* filter() const;
    // The program's own filter of the list besides the user's (as a dataset's client
    // filter): only records it accepts are shown, walked and summed, whatever the
    // user's filter says; the filter's controls neither show nor change it. Like the
    // user's filter it is not applied to a list read on demand. Empty: none.
    void setRecordFilter(std::function<bool(int record)> accepts);
    bool hasRecordFilter() const;
    QList<Column*> groupedColumns() const;    // in grouping order
    void groupBy(Column* column, int groupIndex = -1);   // -1: append
    void ungroup(Column* column);
    void clearGrouping();
    void fullExpand();
    void fullCollapse();
    // the text of a row of viewModel() that is a group row: "caption : value (…)" with the
    // group summaries of the columns (Column::setGroupSummary) in the brackets, or the
    // group's number of rows when no column has one; empty for a data row
    QString groupRowText(int modelRow) const;
    // the rows of viewModel() (data rows and group rows, as displayed), for printing
    int modelRowCount() const;
    int recordOfModelRow(int modelRow) const;          // -1 for a group row
    int groupLevelOfModelRow(int modelRow) const;      // -1 for a data row; 0 the outermost
    // the column has a group summary over a field of the list
    bool hasGroupSummary(Column* column) const;
    // the column's group summary over the group of that group row, in its pattern (empty: none)
    QString groupSummaryText(int modelRow, Column* column) const;

    // --- the filter's controls ---
    // Filtering is offered unless the list is read on demand: then the header menu has
    // no filter items, the filter row and box are hidden, the builder does not open and
    // a filter in force is switched off.
    bool filteringOffered() const;
    // The navigator's filter command: the filter builder over the view's columns
    // (hidden ones too), modal; what it applies becomes the view's filter. False when
    // filtering is not offered.
    bool showFilterBuilder();
    // The header menu's "(Custom...)": two conditions on one column, modal.
    bool showCustomFilter(Column* column);
    // the view's fields as the filter sees them: captions, kinds, lookup lists
    QList<views::FilterField> filterFields() const;
    QString filterText() const;               // the filter in words, with the columns' captions
    // the filter row under the header: typing into a column's cell gives the column a
    // "begins with" condition as the user types
    bool filterRow() const;
    void setFilterRow(bool on);
    QString filterRowHint() const;            // shown while the row is empty
    void setFilterRowHint(const QString& hint);
    QString filterRowText(Column* column) const;
    void setFilterRowText(Column* column, const QString& text);
    // the filter box at the top, shown while the view has a filter (on by default)
    bool filterBox() const;
    void setFilterBox(bool on);
    views::FilterBox* filterBoxWidget() const;
    // date-time values compare by their day alone
    bool dateFilterIgnoresTime() const;
    void setDateFilterIgnoresTime(bool on);

    // --- footer ---
    QVariant footerValue(Column* column) const;   // invalid when the column has no summary
    QString footerText(Column* column) const;

    // --- updates ---
    void beginUpdate();                       // no repaint, no recalculation until endUpdate
    void endUpdate();
    bool isUpdating() const;
    // rebuilds rows and summaries from the dataset (done by itself on dataset signals)
    void refresh();

    // --- selection ---
    void selectRecord(int record, bool select = true);
    void selectAll();
    void clearSelection();
    QList<int> selectedRecords() const;       // in row order
    // deletes the selected records from the dataset (each row is deleted from its table);
    // the first error stops it and reaches the caller (ado::Error)
    void deleteSelection();

    // --- widths ---
    void applyBestFit(Column* column = nullptr);   // null: every visible column

    // --- layout storage (HKEY_CURRENT_USER\<storageName>\<viewName>) ---
    // store re-creates the key; restore creates or deletes no columns and changes only
    // what the stored layout holds. Throws GridError when the registry cannot be written.
    void storeToRegistry(const QString& storageName, const QString& viewName) const;
    bool restoreFromRegistry(const QString& storageName, const QString& viewName);
    QByteArray saveLayout() const;            // the stored form (JSON)
    bool restoreLayout(const QByteArray& layout);
    static QString layoutValueName() { return QStringLiteral("Layout"); }

    // --- editors ---
    static TableView* ownerOfEditor(QObject* editor);   // the view whose in-place editor this is
    // Who tells the user that a row typed into a view could not be written (the
    // server's text): installed once by the program; without one, editError() alone
    // reports it. The row keeps the typed values either way.
    static void setEditErrorHandler(std::function<void(TableView* view, const QString& message)> handler);
    // This view's own way of telling that a row could not be written, in place of the
    // program's handler (a list with a message of its own). Empty: the program's.
    void setOwnEditErrorHandler(std::function<void(const QString& message)> handler);
    QWidget* activeEditor() const;
    int editorRecord() const;                 // record of the open in-place editor (-1 none)
    Column* editorColumn() const;
    void showEditor();                        // opens the editor of the focused cell
    void postEditor();                        // commits the open editor's value
    // closes the open editor, committing its value first when accept is true; a window
    // opened from the editor's button then writes the row without the editor writing
    // its older text back afterwards
    void hideEditor(bool accept = true);

    // --- events for the program's handlers (set by the window that owns the view) ---
    // Before editing of a cell starts: an in-place editor opening, a check box being
    // toggled. `allow` comes true; set false, the cell stays closed.
    std::function<void(TableView* view, Column* column, bool& allow)> OnEditing;
    // A key pressed while a cell's in-place editor is open, before the editor acts on
    // it; the key is not taken from the editor.
    std::function<void(TableView* view, Column* column, int key)> OnEditKeyDown;
    // A value the user gave a cell of a stored column, put into the row (edit state)
    // and about to be posted: a handler may post, cancel or ask itself and set post to
    // false; an exception it throws is reported as an edit error.
    std::function<void(TableView* view, Column* column, bool& post)> OnEditValuePosting;
    // A double click on a data cell, before the view acts on it (an editor opening on a
    // double click); set `handled`, the view does nothing more. cellDoubleClicked() is
    // emitted only for clicks the handler leaves.
    std::function<void(TableView* view, int record, Column* column, bool& handled)> OnCellDblClick;
    // A data cell about to be drawn: the handler may choose its background, its text
    // colour and bold text. A cell drawn focused (the focused row) keeps the grid's focus
    // background whatever is chosen.
    struct CellDraw {
        int record = -1;
        Column* column = nullptr;
        bool focused = false;
        QColor background;      // invalid: the grid's own
        QColor text;            // invalid: the grid's own
        bool bold = false;
    };
    std::function<void(TableView* view, CellDraw& cell)> OnCustomDrawCell;
    // A value the user gave a cell (an editor's value taken, a check box toggled) was
    // written into the row: after the row's post, or into the client for a column with
    // no table behind it. Not called when the write failed.
    std::function<void(TableView* view, Column* column)> OnEditValueChanged;

    // the Qt view inside (tests, painting hooks, context menus)
    QTableView* tableWidget() const;
    // model of the rows as displayed (columns = columns(), in creation order)
    QAbstractItemModel* viewModel() const;

Q_SIGNALS:
    void cellClicked(int record, grid::Column* column);
    void cellDoubleClicked(int record, grid::Column* column);
    void keyPressed(int key);
    void focusedRecordChanged(int record);
    void selectionChanged();
    void layoutChanged();                     // columns moved, resized, shown, hidden, sorted, grouped
    void editError(const QString& message);   // a value typed in a cell could not be written

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void columnsChanged();            // banded views redraw their bands

private:
    friend class Column;
    friend class detail::ViewModel;
    friend class detail::InnerTable;
    friend class detail::FooterBar;
    friend class detail::BandHeader;
    friend class detail::TableViewPrivate;
    void columnChanged(Column* column, int what);
    void paintEmptyText(QWidget* viewport) const;   // the rows' area, after its rows
    QString m_emptyText;
    std::unique_ptr<detail::TableViewPrivate> d;
};

class BandedTableView : public TableView {
    Q_OBJECT
public:
    explicit BandedTableView(QWidget* parent = nullptr);
    ~BandedTableView() override;
    int addBand(const QString& caption);      // returns the band's index
    int bandCount() const;
    QString bandCaption(int band) const;
    void setBandCaption(int band, const QString& caption);
    bool bandVisible(int band) const;
    void setBandVisible(int band, bool visible);
    QList<Column*> columnsOfBand(int band) const;   // in display order
    // the row of band captions above the column headers (shown by default)
    bool bandHeadersVisible() const { return m_bandHeaders; }
    void setBandHeadersVisible(bool visible);
protected:
    void columnsChanged() override;
private:
    struct Band { QString caption; bool visible = true; };
    QList<Band> m_bands;
    bool m_bandHeaders = true;
};

} // namespace grid
