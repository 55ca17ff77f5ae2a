#pragma once
#include "ado/Query.h"
// Inner pieces of the table views: the model of the rows as displayed, the Qt view,
// the header with bands, the footer and the cell delegate. Not part of the API.
#include "TableView.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include <QAbstractTableModel>
#include <QCache>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <vector>

class QMenu;
namespace views { class FilterBox; }

namespace grid::detail {

// texts of the grid views, translated in the "grid" context
inline QString trGrid(const char* text) { return QCoreApplication::translate("grid", text); }
// a raw value that holds nothing (invalid or NULL)
inline bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }
// text of a raw value as a cell shows it (editor kinds aside)
QString plainText(const QVariant& v);
// ordering of raw values for sorting and min/max: NULL first, numbers exactly,
// texts without regard to case
int compareRaw(const QVariant& a, const QVariant& b);
// a cell's display text for a column's editor
QString formatValue(const QVariant& raw, const EditorProperties& editor);
QPixmap pixmapOf(const QVariant& raw);
// points a view at a data source: binds the source's dataset now and each dataset
// the source gives from then on
void followDataSource(QObject* view, QPointer<ado::DataSource>& current, ado::DataSource* source,
                      const std::function<void(ado::DataSet*)>& bind);
// the owner property that in-place editors and their popups carry (markEditor, findOwner)
inline const char* ownerProperty() { return "_grid_owner"; }

class ViewModel : public QAbstractTableModel {
public:
    explicit ViewModel(TableView* view) : QAbstractTableModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // rebuilds the row order (sorting, filter, grouping) from the dataset
    void rebuild();
    void refreshFieldIndexes();
    void insertColumnAt(int index) { beginInsertColumns({}, index, index); m_fieldIdx.insert(m_fieldIdx.begin() + index, -1); endInsertColumns(); refreshFieldIndexes(); }
    void removeColumnAt(int index) { beginRemoveColumns({}, index, index); m_fieldIdx.erase(m_fieldIdx.begin() + index); endRemoveColumns(); }
    void columnDataChanged(int column);

    // rows: a model row is a data row or a group row
    struct GroupRow { int level; QVariant value; int count; int firstOrder; bool expanded; };
    int dataRowCount() const;                  // rows displayed (data rows); counts a lazy list
    int recordOfDataRow(int row) const;
    int dataRowOfRecord(int record) const;
    int modelRowOfDataRow(int row);            // announces rows of a lazy list as needed
    int dataRowOfModelRow(int modelRow) const; // -1 for a group row
    int recordOfModelRow(int modelRow) const;
    const GroupRow* groupRowAt(int modelRow) const;
    int groupIndexOf(const GroupRow* g) const { return int(g - m_groups.data()); }
    void toggleGroup(int modelRow);
    void setAllExpanded(bool on);
    int fieldIndexOf(int column) const { return column >= 0 && column < int(m_fieldIdx.size()) ? m_fieldIdx[size_t(column)] : -1; }
    QVariant rawValue(int record, int column) const;
    // every displayed record (filtered, sorted), whatever the grouping's expansion;
    // for a lazy list without order only the rows announced so far
    void forEachRecord(const std::function<void(int record)>& visit) const;
    // the records of a group, its subgroups' included
    void forEachGroupRecord(const GroupRow& g, const std::function<void(int record)>& visit) const;
    bool identity() const { return m_identity; }
    int announced() const { return m_shown; }
    void dataRowChanged(int record);
    QString editError;
    bool lazyIdentity() const;              // a lazy list in the dataset's own order
    bool hasDataRow(int row) const;         // never counts a lazy list

private:
    ado::DataSet* ds() const;
    int lazyRowsUpTo(int wanted) const;
    void buildEntries();
    QString groupPath(const GroupRow& g) const;   // the key of m_collapsed
    TableView* m_view;
    std::vector<int> m_fieldIdx;            // per column: field index in the dataset (-1 none)
    bool m_identity = true;                 // display order = dataset order, nothing hidden
    int m_total = 0;                        // rows in identity mode (0 for a lazy list: ask the dataset)
    int m_shown = 0;                        // rows announced (lazy lists grow by pages)
    std::vector<int> m_order;               // records in display order (not identity)
    std::vector<int> m_positionOf;          // record -> position in m_order, -1 when filtered out
    // grouping: model entries; >= 0 index into m_order, < 0: -(group index) - 1
    bool m_grouped = false;
    std::vector<int> m_entries;
    std::vector<GroupRow> m_groups;
    std::vector<int> m_dataRowEntry;        // data row -> model row (grouped)
    std::vector<int> m_orderDataRow;        // order position -> data row or -1 (collapsed)
    QHash<QString, bool> m_collapsed;       // group path -> collapsed
    mutable QCache<qint64, QPixmap> m_pixmaps{64};
};

class BandHeader : public QHeaderView {
public:
    explicit BandHeader(TableView* view);
    QSize sizeHint() const override;
    int bandHeight() const;
    // the filter row: a strip under the column headers (0 when not shown)
    int filterRowHeight() const;
    QRect filterCellRect(int logicalIndex) const;
    // opens the filter row's editor on a column (TableView_Filter.cpp)
    QLineEdit* openFilterEditor(Column* column);
    QLineEdit* filterEditor() const { return m_filterEditor; }
    void closeFilterEditor();
protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
private:
    void paintFilterRow(QPainter& p) const;
    bool inFilterRow(const QPoint& pos) const;
    TableView* m_view;
    int m_pressed = -1;                 // section pressed, for a drop on the group-by panel
    QList<int> m_orderAtPress;          // logical indexes in visual order at the press
    QPointer<QLineEdit> m_filterEditor;
    QPointer<Column> m_filterColumn;
    QTimer* m_filterTyping = nullptr;   // typing settles before the rows are filtered
};

class InnerTable : public QTableView {
public:
    explicit InnerTable(TableView* view);
    void adjustRowHeights();
    void scheduleAdjust();
    using QTableView::sizeHintForColumn;
    using QTableView::updateGeometries;       // the header's height follows its size hint
    bool isEditing() const { return state() == EditingState; }
    void closeOpenEditor(QWidget* editor) { closeEditor(editor, QAbstractItemDelegate::NoHint); }
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
private:
    TableView* m_view;
    QTimer m_adjust;
};

class FooterBar : public QWidget {
public:
    explicit FooterBar(TableView* view);
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    TableView* m_view;
};


class TableViewPrivate {
public:
    TableView* q = nullptr;
    QPointer<ado::DataSource> source;
    QPointer<ado::DataSet> dataSet;
    QList<Column*> columns;
    ViewModel* model = nullptr;
    InnerTable* table = nullptr;
    BandHeader* header = nullptr;
    QLabel* groupPanel = nullptr;
    FooterBar* footerBar = nullptr;
    QScrollBar* hscroll = nullptr;
    Filter* filter = nullptr;
    std::function<bool(int record)> recordFilter;   // the program's own filter of the list
    std::function<void(const QString&)> ownEditErrorHandler;
    views::FilterBox* filterBox = nullptr;
    bool filterBoxOn = true;
    bool filterRowOn = false;
    QString filterRowHint;
    bool ignoreTime = false;
    bool filterSwitching = false;           // the view itself switches the filter off
    int shownFilterRowHeight = 0;
    QList<Column*> sorted;                  // sort columns in order
    QList<Column*> grouped;                 // group columns in order
    bool groupByBox = false;
    bool autoWidth = false;
    bool autoHeight = false;
    bool editing = true;
    bool multiSelect = false;
    bool footer = false;
    int updating = 0;
    bool pendingRebuild = false;
    bool pendingCurrent = false;
    bool syncing = false;                   // current row being set from one side to the other
    bool headerSync = false;                // header changed by the view itself
    bool fitting = false;
    mutable QHash<Column*, QVariant> summaries;
    // group summaries by (group index, column), computed when a group row is first
    // painted after the rows or the summaries last changed
    mutable QHash<QPair<int, Column*>, QVariant> groupSummaries;
    bool summaryTimerPending = false;
    QList<QMetaObject::Connection> dsConnections;

    ado::DataSet* ds() const { return dataSet; }
    void bindDataSet(ado::DataSet* ds);
    void onRowsReset();
    void onCurrentRowChanged(int record);
    void syncCurrentFromDataSet();
    QModelIndex cellInRow(int modelRow) const;
    void applyColumnToHeader(Column* c);
    void fitColumns();
    void updateGroupPanel();
    void updateFooter();
    void invalidateSummaries();
    QVariant computeSummary(Column* c) const;
    QString groupRowText(int modelRow) const;
    bool hasGroupSummary(Column* c) const;
    QString groupSummaryText(int modelRow, Column* c) const;
    bool summaryPending(Column* c);         // a lazy list's summary not computed yet (scheduled)
    bool serverSummaries() const;
    QVariant serverSummary(int fieldIndex, SummaryKind kind) const;
    void rebuildRows();
    // a row typed into the view could not be written: editError() and the program's handler
    void reportEditError(const QString& message);
    // A list read on demand, sorted by its header and neither grouped nor filtered, is
    // ordered by the server (the dataset reads its first page in that order): the
    // view then keeps the dataset's order. serverOrdered() tells whether the dataset's
    // order is the view's sort; applyServerOrder() asks the dataset for it, true when
    // the dataset took a new order (its reset rebuilds the view).
    bool serverOrdered() const;
    bool applyServerOrder();
    QList<ado::ServerSortTerm> wantedServerOrder() const;
    void updateSortIndicator();
    void showHeaderMenu(const QPoint& pos);
    // --- the filter (TableView_Filter.cpp) ---
    bool filterOffered() const;            // not while the list is read on demand
    bool filtering() const { return filterOffered() && (filter->isActive() || recordFilter); }
    void addFilterMenuItems(QMenu& menu, Column* c);
    void filterChanged();                  // rows, box and row follow the filter
    void updateFilterControls();
    // decides the rows of the dataset by the filter (only while filtering())
    std::function<bool(int record)> filterPredicate() const;
    void showColumnChooser();
    int defaultRowHeight() const;
};

// the program's handler of rows that could not be written (TableView::setEditErrorHandler)
std::function<void(TableView*, const QString&)>& editErrorHandler();

} // namespace grid::detail
