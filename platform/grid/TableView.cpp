/*
 * Keeps a table, its header, group panel, filter box and footer in step with one dataset. Dataset
 * signals and changes of sorting, grouping or filtering meet in onRowsReset(), which leads to
 * rebuildRows(): the server is asked to sort if it can, otherwise the model rebuilds its rows and
 * the cursor returns to the dataset's record. Inside beginUpdate() and endUpdate() such requests
 * just set pending flags. The flags syncing, headerSync and fitting keep the view from reacting to
 * its own changes. The model converts between three numberings: model rows, data rows and dataset
 * records.
 */
#include "TableView.h"
#include "Editors.h"
#include "TableView_p.h"
#include "ado/Query.h"
#include "views/filter/FilterBox.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

namespace grid {

using detail::ViewModel;
using detail::trGrid;

namespace detail {

// ====================================================================== TableViewPrivate

int TableViewPrivate::defaultRowHeight() const
{
    // A font 16 pixels high gives rows of 24.
    return q->fontMetrics().height() + 8;
}

// Moves the view from one dataset to another; null leaves it without one. The old connections go
// first, so that a dataset no longer shown cannot change the rows.
void TableViewPrivate::bindDataSet(ado::DataSet* ds)
{
    for (const QMetaObject::Connection& c : dsConnections)
        QObject::disconnect(c);
    dsConnections.clear();
    dataSet = ds;
    if (ds) {
        dsConnections << QObject::connect(ds, &ado::DataSet::rowsReset, q, [this] { onRowsReset(); });
        dsConnections << QObject::connect(ds, &ado::DataSet::rowChanged, q, [this](int row) {
            // No row numbers are collected during an update block, so a single changed row leads
            // to a full rebuild at its end.
            if (updating > 0) {
                pendingRebuild = true;
                return;
            }
            model->dataRowChanged(row);
            invalidateSummaries();
        });
        dsConnections << QObject::connect(ds, &ado::DataSet::currentRowChanged, q, [this](int row) { onCurrentRowChanged(row); });
        dsConnections << QObject::connect(ds, &ado::DataSet::stateChanged, q, [this] {
            if (table)
                table->viewport()->update();
        });
        // a dataset that goes away leaves an empty view
        dsConnections << QObject::connect(ds, &QObject::destroyed, q, [this] {
            // The destroyed signal comes from the QObject destructor, when the DataSet part no
            // longer exists, so the pointer is cleared before the rebuild can use it. This rebuild
            // does not wait for endUpdate().
            dataSet = nullptr;
            rebuildRows();
        });
    }
    onRowsReset();
}

// The filter controls are refreshed at once, even in an update block; the rows wait for its end.
void TableViewPrivate::onRowsReset()
{
    updateFilterControls();
    if (updating > 0) {
        pendingRebuild = true;
        return;
    }
    rebuildRows();
}

// The order to ask of the server. It is empty while the view groups or filters, which also
// withdraws an order asked for earlier. A sort by Name, descending, gives one term: the field name
// and true.
QList<ado::ServerSortTerm> TableViewPrivate::wantedServerOrder() const
{
    QList<ado::ServerSortTerm> terms;
    if (!grouped.isEmpty() || filtering())
        return terms;
    for (Column* c : sorted)
        terms.append({c->fieldName(), c->sortOrder() == SortOrder::Descending});
    return terms;
}

bool TableViewPrivate::serverOrdered() const
{
    auto* query = qobject_cast<ado::Query*>(ds());
    if (!query || !query->active() || !query->fetchOnDemand())
        return false;
    const QList<ado::ServerSortTerm> wanted = wantedServerOrder();
    // An empty wish does not count as ordered by the server, although it equals the query's empty
    // order.
    return !wanted.isEmpty() && query->serverOrder() == wanted;
}

// Returns true when the query took another order; its new rows have then already rebuilt the view,
// and the caller must stop. False means that the view goes on with the rows it has. This concerns
// active queries that fetch on demand.
bool TableViewPrivate::applyServerOrder()
{
    auto* query = qobject_cast<ado::Query*>(ds());
    if (!query || !query->active() || !query->fetchOnDemand())
        return false;
    const QList<ado::ServerSortTerm> wanted = wantedServerOrder();
    if (wanted == query->serverOrder())
        return false;
    // a sort the server cannot give (a name shared by two columns): the view sorts,
    // on the dataset's own order
    return query->setServerOrder(wanted) || (!query->serverOrder().isEmpty() && query->setServerOrder({}));
}

void TableViewPrivate::rebuildRows()
{
    if (applyServerOrder())
        return;   // the dataset's new rows rebuilt the view
    pendingRebuild = false;
    // Row numbers shift while the model rebuilds, so syncing holds back syncCurrentFromDataSet()
    // until the rows are complete. It is called below, once the flag is off, to put the cursor
    // back.
    syncing = true;
    model->rebuild();
    syncing = false;
    invalidateSummaries();
    syncCurrentFromDataSet();
    table->scheduleAdjust();
}

void TableViewPrivate::onCurrentRowChanged(int record)
{
    // The number is not needed, since syncCurrentFromDataSet() reads the dataset's position
    // itself. After several moves in an update block, the last position counts.
    Q_UNUSED(record);
    if (updating > 0) {
        pendingCurrent = true;
        return;
    }
    syncCurrentFromDataSet();
}

// Moves the table's cursor to the dataset's current record, never the other way. The syncing flag
// is set around the change so that signals from the selection cannot bring control back in here.
void TableViewPrivate::syncCurrentFromDataSet()
{
    pendingCurrent = false;
    if (syncing)
        return;
    ado::DataSet* d = ds();
    const int record = d && d->active() ? d->recNo() : -1;
    const int row = model->dataRowOfRecord(record);
    syncing = true;
    // There is no current record, or the view has no row for it, as when a filter leaves it out.
    if (row < 0) {
        table->selectionModel()->clearCurrentIndex();
    } else {
        const QModelIndex idx = cellInRow(model->modelRowOfDataRow(row));
        // Without the comparison a repeated call would scroll the table and reduce a multiple
        // selection to one row. A data row without a model row gives an invalid index, and the
        // cursor stays where it is.
        if (idx.isValid() && table->currentIndex() != idx) {
            table->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            table->scrollTo(idx);
        }
    }
    syncing = false;
}

// the cell of a model row in the current column (the first one when there is none)
QModelIndex TableViewPrivate::cellInRow(int modelRow) const
{
    // The column is -1 when there is no current cell, which becomes 0. The upper bound keeps it
    // within the model: column 7 of 5 columns becomes 4.
    const int column = std::max(0, table->currentIndex().column());
    return model->index(modelRow, std::min(column, std::max(0, model->columnCount() - 1)));
}

void TableViewPrivate::applyColumnToHeader(Column* c)
{
    const int section = columns.indexOf(c);
    if (section < 0)
        return;
    // Tells the sectionResized and sectionMoved handlers that the program, not the user, is
    // changing the header, so no width is stored and no layoutChanged is sent.
    headerSync = true;
    header->setSectionHidden(section, !c->visible());
    header->setSectionResizeMode(section, c->sizingAllowed() ? QHeaderView::Interactive : QHeaderView::Fixed);
    // With automatic widths a sizable column gets its width from fitColumns(); setting it here
    // would disturb the shared layout.
    if (!autoWidth || !c->sizingAllowed())
        header->resizeSection(section, c->width());
    headerSync = false;
}

// Spreads the viewport's width over the visible columns, using their stored widths as weights. The
// stored widths stay as they are, because the resize handler ignores changes made under
// headerSync. The proportions therefore survive any number of window sizes.
void TableViewPrivate::fitColumns()
{
    // Resizing sections can lead back here, so a nested call returns at once.
    if (!autoWidth || fitting)
        return;
    const int available = table->viewport()->width();
    if (available <= 0)
        return;
    // the columns that may not be sized keep their widths; the others share the rest
    int total = 0;
    int fixed = 0;
    QList<int> visible;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i]->visible())
            continue;
        if (!columns[i]->sizingAllowed()) {
            fixed += columns[i]->width();
            continue;
        }
        visible << i;
        // Counting a width of zero as 1 keeps the total above zero for the division below.
        total += std::max(1, columns[i]->width());
    }
    fitting = true;
    headerSync = true;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i]->visible() && !columns[i]->sizingAllowed())
            header->resizeSection(i, columns[i]->width());
    // Fixed columns wider than the viewport leave nothing to share, not a negative width.
    const int shared = std::max(0, available - fixed);
    int used = 0;
    for (int k = 0; k < visible.size(); ++k) {
        const int i = visible[k];
        // The last column takes what integer division leaves over: three columns of width 100 in
        // 500 pixels get 166, 166 and 168. The product is formed in 64 bits so that it cannot
        // overflow.
        int w = k + 1 == visible.size() ? shared - used
                                        : int(qint64(std::max(1, columns[i]->width())) * shared / total);
        // The minimum of 16 can push the sum beyond the viewport, and the table then scrolls
        // sideways.
        w = std::max(w, 16);
        header->resizeSection(i, w);
        used += w;
    }
    headerSync = false;
    fitting = false;
}

void TableViewPrivate::updateGroupPanel()
{
    groupPanel->setVisible(groupByBox);
    if (grouped.isEmpty()) {
        groupPanel->setText(TableView::groupByBoxText());
        groupPanel->setEnabled(false);
    } else {
        QStringList names;
        // The names stand in grouping order, joined by arrows: "[ Country ]  →  [ City ]".
        for (Column* c : grouped)
            names << QStringLiteral("[ %1 ]").arg(c->headerText());
        groupPanel->setText(names.join(QStringLiteral("  \u2192  ")));
        groupPanel->setEnabled(true);
    }
}

} // namespace detail

// ====================================================================== TableView

TableView::TableView(QWidget* parent) : QWidget(parent), d(std::make_unique<detail::TableViewPrivate>())
{
    d->q = this;
    d->filter = new Filter(this);
    d->filterRowHint = QStringLiteral("Фильтр по первым символам");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // the filter box stands at the top, shown while the view has a filter
    d->filterBox = new views::FilterBox(this);
    d->filterBox->setVisible(false);
    connect(d->filterBox, &views::FilterBox::enabledToggled, this, [this](bool on) { d->filter->setActive(on); });
    connect(d->filterBox, &views::FilterBox::clearClicked, this, [this] { d->filter->clear(); });
    connect(d->filterBox, &views::FilterBox::customizeClicked, this, [this] { showFilterBuilder(); });
    layout->addWidget(d->filterBox);

    d->groupPanel = new QLabel(this);
    d->groupPanel->setObjectName(QStringLiteral("GroupByBox"));
    d->groupPanel->setMargin(8);
    d->groupPanel->setAutoFillBackground(true);
    d->groupPanel->setBackgroundRole(QPalette::Mid);
    d->groupPanel->setForegroundRole(QPalette::BrightText);
    d->groupPanel->setVisible(false);
    d->groupPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->groupPanel, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Built anew at each request, so that it offers exactly the columns grouped at that
        // moment.
        QMenu menu(this);
        for (Column* c : d->grouped)
            menu.addAction(trGrid("Ungroup") + QStringLiteral(" «") + c->headerText() + QStringLiteral("»"), this,
                           [this, c] { ungroup(c); });
        if (!d->grouped.isEmpty()) {
            menu.addSeparator();
            menu.addAction(trGrid("Full Expand"), this, [this] { fullExpand(); });
            menu.addAction(trGrid("Full Collapse"), this, [this] { fullCollapse(); });
            menu.addAction(trGrid("Clear Grouping"), this, [this] { clearGrouping(); });
        }
        menu.addAction(trGrid("Hide Group By Box"), this, [this] { setGroupByBox(false); });
        menu.exec(d->groupPanel->mapToGlobal(pos));
    });
    layout->addWidget(d->groupPanel);

    d->model = new detail::ViewModel(this);
    d->table = new detail::InnerTable(this);
    d->header = new detail::BandHeader(this);
    d->table->setHorizontalHeader(d->header);
    d->table->setModel(d->model);
    auto* delegate = new detail::EditorDelegate(this, [this](const QModelIndex& i) -> const EditorProperties* {
        Column* c = column(i.column());
        // column() gives null for an index outside the list, so the delegate can receive null
        // here.
        return c ? &c->editor() : nullptr;
    }, this);
    // the program's handlers: editing allowed, keys of an open editor, cell backgrounds
    delegate->canEdit = [this](const QModelIndex& i) {
        bool allow = true;
        if (OnEditing)
            OnEditing(this, column(i.column()), allow);
        return allow;
    };
    delegate->editKey = [this](QWidget*, int key) {
        if (OnEditKeyDown)
            OnEditKeyDown(this, focusedColumn(), key);
    };
    delegate->cellStyle = [this](const QModelIndex& i, bool focused) -> detail::EditorDelegate::CellStyle {
        if (!OnCustomDrawCell)
            return {};
        CellDraw cell;
        cell.record = d->model->recordOfModelRow(i.row());
        // A row without a record, such as a group row, keeps the default style and the handler is
        // not called.
        if (cell.record < 0)
            return {};
        cell.column = column(i.column());
        cell.focused = focused;
        OnCustomDrawCell(this, cell);
        return {cell.background, cell.text, cell.bold};
    };
    // a column's own drawing of its cells
    delegate->customPaint = [this](QPainter* painter, const QModelIndex& i, const QRect& bounds,
                                   const QBrush& background) {
        Column* c = column(i.column());
        if (!c || !c->OnCustomDraw)
            return false;
        CellPaint cell;
        cell.record = d->model->recordOfModelRow(i.row());
        if (cell.record < 0)
            return false;
        cell.painter = painter;
        cell.bounds = bounds;
        cell.contentBounds = bounds.adjusted(1, 1, -1, -1);
        cell.background = background;
        // Saved and restored so that a pen, font or clip set by the handler does not carry over to
        // the cells painted next.
        painter->save();
        c->OnCustomDraw(c, cell);
        painter->restore();
        // The handler decides through this flag whether the cell counts as painted.
        return cell.done;
    };
    d->table->setItemDelegate(delegate);
    d->table->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->table->setSelectionMode(QAbstractItemView::SingleSelection);
    d->table->verticalHeader()->setVisible(false);
    d->table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    d->table->verticalHeader()->setMinimumSectionSize(8);
    d->table->verticalHeader()->setDefaultSectionSize(d->defaultRowHeight());
    // The table's own bar stays hidden but still holds range and position; hscroll, placed below
    // the footer, mirrors it.
    d->table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    d->table->setWordWrap(false);
    // Tab moves the focus on to the next widget instead of going from cell to cell.
    d->table->setTabKeyNavigation(false);
    d->table->setAlternatingRowColors(false);
    d->table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
    d->table->viewport()->installEventFilter(this);   // its width changes with the scroll bar too
    layout->addWidget(d->table, 1);

    d->footerBar = new detail::FooterBar(this);
    d->footerBar->setVisible(false);
    layout->addWidget(d->footerBar);

    d->hscroll = new QScrollBar(Qt::Horizontal, this);
    d->hscroll->setVisible(false);
    layout->addWidget(d->hscroll);
    QScrollBar* inner = d->table->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        d->hscroll->setRange(min, max);
        d->hscroll->setPageStep(d->table->horizontalScrollBar()->pageStep());
        d->hscroll->setVisible(max > min);
    });
    // The two bars drive each other without a loop, since setValue() with an unchanged value sends
    // no signal.
    connect(inner, &QScrollBar::valueChanged, d->hscroll, &QScrollBar::setValue);
    connect(d->hscroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(d->header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        d->footerBar->update();
        // Past this point the width was changed by the user. The footer is repainted in either
        // case, since it must follow the sections.
        if (d->headerSync || d->fitting)
            return;
        if (Column* c = column(section)) {
            // Hiding a section reports size 0; the stored width is kept so that the column comes
            // back as wide as it was.
            if (size > 0) {
                c->m_width = size;
                if (d->autoWidth)
                    QTimer::singleShot(0, this, [this] { d->fitColumns(); });
            }
            Q_EMIT layoutChanged();
        }
        d->table->scheduleAdjust();
    });
    connect(d->header, &QHeaderView::sectionMoved, this, [this] {
        d->footerBar->update();
        d->header->viewport()->update();
        if (!d->headerSync)
            Q_EMIT layoutChanged();
    });
    connect(d->header, &QHeaderView::sectionClicked, this, [this](int section) {
        Column* c = column(section);
        if (!c || !c->sortingAllowed())
            return;
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        // Ctrl with a click removes the sorting. Plain clicks go from unsorted to ascending, then
        // descending, then ascending again.
        if (ctrl) {
            sortBy(c, SortOrder::None);
            return;
        }
        sortBy(c, c->sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending);
    });
    connect(d->header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { d->showHeaderMenu(pos); });
    connect(d->filter, &Filter::changed, this, [this] { d->filterChanged(); });
    connect(d->table, &QAbstractItemView::clicked, this, [this](const QModelIndex& idx) {
        const int record = d->model->recordOfModelRow(idx.row());
        // A click on a row without a record, such as a group row, is not reported.
        if (record >= 0)
            Q_EMIT cellClicked(record, column(idx.column()));
    });
    connect(d->table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& idx) {
        const int record = d->model->recordOfModelRow(idx.row());
        if (record >= 0)
            Q_EMIT cellDoubleClicked(record, column(idx.column()));
    });
    // Connected after setModel(), because that call gives the table a new selection model.
    connect(d->table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT selectionChanged(); });
    d->updateGroupPanel();
    setFocusProxy(d->table);
}

TableView::~TableView()
{
    // The handlers use d and the inner widgets, so they are cut before any of these go.
    for (const QMetaObject::Connection& c : d->dsConnections)
        disconnect(c);
    // the inner widgets ask the view about columns until they are gone
    d->filter->disconnect(this);
    d->table->viewport()->removeEventFilter(this);
    // The widgets are deleted here rather than by the QObject base, which runs after d is gone.
    // The model follows, once the table no longer reads it.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    delete d->model;
    d->model = nullptr;
}

// --- data binding

void TableView::setDataSource(ado::DataSource* source)
{
    detail::followDataSource(this, d->source, source, [this](ado::DataSet* ds) { d->bindDataSet(ds); });
}

ado::DataSource* TableView::dataSource() const { return d->source; }
ado::DataSet* TableView::dataSet() const { return d->source ? d->source->dataSet() : nullptr; }

// --- columns

Column* TableView::addColumn(const QString& objectName)
{
    auto* c = new Column(this);
    c->setObjectName(objectName);
    // A column's position in d->columns is also its model column and its logical header section.
    // It is appended before the model announces it, so that handlers called with the section
    // number already find it.
    const int index = int(d->columns.size());
    d->columns.append(c);
    d->model->insertColumnAt(index);
    d->applyColumnToHeader(c);
    d->fitColumns();
    columnsChanged();
    return c;
}

QList<Column*> TableView::columns() const { return d->columns; }
int TableView::columnCount() const { return int(d->columns.size()); }
Column* TableView::column(int index) const { return d->columns.value(index); }

// The name must match in case, and the first match wins; columnByFieldName() ignores case.
Column* TableView::columnByName(const QString& objectName) const
{
    for (Column* c : d->columns)
        if (c->objectName() == objectName)
            return c;
    return nullptr;
}

Column* TableView::columnByFieldName(const QString& fieldName) const
{
    for (Column* c : d->columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TableView::removeColumn(Column* column)
{
    const int index = d->columns.indexOf(column);
    if (index < 0)
        return;
    // Read before the lists are changed. Rows need a new order only if this column took part in
    // sorting or grouping.
    const bool reorder = d->sorted.contains(column) || d->grouped.contains(column);
    d->sorted.removeAll(column);
    d->grouped.removeAll(column);
    d->columns.removeAt(index);
    d->model->removeColumnAt(index);
    d->summaries.remove(column);
    d->groupSummaries.clear();
    // Without a view, the column reports no position and is refused by sortBy() and groupBy().
    // deleteLater() keeps the object alive until control is back in the event loop, so a handler
    // of the column can remove it.
    column->m_view = nullptr;
    column->deleteLater();
    if (reorder)
        d->onRowsReset();
    d->updateSortIndicator();
    d->updateGroupPanel();
    d->updateFooter();
    d->fitColumns();
    columnsChanged();
}

// Walks the header's visual positions, so the result has the order on screen, while columns()
// keeps the order of creation.
QList<Column*> TableView::visibleColumns() const
{
    QList<Column*> out;
    for (int v = 0; v < d->header->count(); ++v) {
        Column* c = column(d->header->logicalIndex(v));
        if (c && c->visible())
            out << c;
    }
    return out;
}

// Adds one column per field and keeps those already there, so a second call adds them all again. A
// view named "View" with a field "Price" gets a column "ViewPrice".
void TableView::createColumnsForFields()
{
    ado::DataSet* ds = dataSet();
    if (!ds)
        return;
    for (const QString& name : ds->fieldNames()) {
        Column* c = addColumn(objectName() + name);
        c->setFieldName(name);
        c->setCaption(name);
    }
}

void TableView::moveColumn(Column* column, int position)
{
    const int index = d->columns.indexOf(column);
    if (index < 0)
        return;
    const int from = d->header->visualIndex(index);
    // Positions count hidden columns too and are held within the header: 99 with five columns
    // means 4. The column's place in d->columns does not change.
    const int to = qBound(0, position, int(d->columns.size()) - 1);
    if (from != to)
        d->header->moveSection(from, to);
}

int Column::visualIndex() const
{
    return m_view ? m_view->d->header->visualIndex(index()) : -1;
}

// Refreshes just the parts that depend on the changed property. A column no longer in the view is
// ignored.
void TableView::columnChanged(Column* c, int what)
{
    const int index = d->columns.indexOf(c);
    if (index < 0)
        return;
    switch (what) {
    case Column::ChangeBinding:
        // The field numbers are looked up first, since the refresh, sorting and filtering that
        // follow read values through them.
        d->model->refreshFieldIndexes();
        d->model->columnDataChanged(index);
        if (d->sorted.contains(c) || d->grouped.contains(c) || d->filtering())
            d->onRowsReset();
        d->invalidateSummaries();
        d->updateFilterControls();
        break;
    case Column::ChangeCaption:
        Q_EMIT d->model->headerDataChanged(Qt::Horizontal, index, index);
        d->header->viewport()->update();
        d->updateGroupPanel();
        d->updateFilterControls();
        break;
    case Column::ChangeWidth:
        // With automatic widths one new weight shifts the other columns as well; otherwise this
        // section alone changes.
        if (d->autoWidth)
            d->fitColumns();
        else
            d->applyColumnToHeader(c);
        Q_EMIT layoutChanged();
        break;
    case Column::ChangeVisible:
        d->applyColumnToHeader(c);
        d->fitColumns();
        d->header->viewport()->update();
        d->footerBar->update();
        Q_EMIT layoutChanged();
        break;
    case Column::ChangeBand:
        d->header->viewport()->update();
        columnsChanged();
        break;
    case Column::ChangeEditor:
        // a lookup list changes what text operators read
        if (d->filtering())
            d->onRowsReset();
        d->updateFilterControls();
        // A new editor also changes how the cells look, so they are refreshed as for an alignment
        // change.
        [[fallthrough]];
    case Column::ChangeAlignment:
        d->model->columnDataChanged(index);
        if (c->editor().kind == EditorKind::ButtonEdit && c->editor().alwaysShowButton)
            d->table->viewport()->update();
        break;
    case Column::ChangeOptions:
        // The option for sizing decides both the section's resize mode and whether fitColumns()
        // may stretch it.
        d->applyColumnToHeader(c);
        d->fitColumns();
        d->updateFilterControls();
        break;
    case Column::ChangeSummary:
        d->invalidateSummaries();
        d->updateFooter();
        if (!d->grouped.isEmpty())
            d->table->viewport()->update();   // the group rows' summaries
        break;
    default:
        break;
    }
}

void TableView::columnsChanged()
{
    d->header->updateGeometry();
    d->header->viewport()->update();
}

// --- options

bool TableView::groupByBox() const { return d->groupByBox; }

void TableView::setGroupByBox(bool on)
{
    d->groupByBox = on;
    d->updateGroupPanel();
}

QString TableView::groupByBoxText() { return trGrid("Drag a column header here to group by that column"); }

bool TableView::columnAutoWidth() const { return d->autoWidth; }

void TableView::setColumnAutoWidth(bool on)
{
    if (on == d->autoWidth)
        return;
    d->autoWidth = on;
    if (on) {
        d->fitColumns();
    } else {
        // fitColumns() left the stored widths alone, so each column can return to its own.
        for (Column* c : d->columns)
            d->applyColumnToHeader(c);
    }
}

bool TableView::cellAutoHeight() const { return d->autoHeight; }

void TableView::setCellAutoHeight(bool on)
{
    if (on == d->autoHeight)
        return;
    d->autoHeight = on;
    d->table->setWordWrap(on);
    if (on) {
        d->table->scheduleAdjust();
    } else {
        // back to the uniform height
        const int h = d->table->verticalHeader()->defaultSectionSize();
        // Setting a default height gives it to the rows already there. The step through h + 1
        // makes the second call a real change: 24, 25, 24.
        d->table->verticalHeader()->setDefaultSectionSize(h + 1);
        d->table->verticalHeader()->setDefaultSectionSize(h);
    }
}

bool TableView::editing() const { return d->editing; }

void TableView::setEditing(bool on)
{
    d->editing = on;
    if (!on && d->table->isEditing())
        d->table->closePersistentEditor(d->table->currentIndex());
    d->table->viewport()->update();
}

bool TableView::multiSelect() const { return d->multiSelect; }

void TableView::setMultiSelect(bool on)
{
    d->multiSelect = on;
    d->table->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int TableView::dataRowHeight() const { return d->table->verticalHeader()->defaultSectionSize(); }

void TableView::setDataRowHeight(int height)
{
    // Zero or a negative height brings back the default, which follows the font.
    d->table->verticalHeader()->setDefaultSectionSize(height > 0 ? height : d->defaultRowHeight());
    d->table->scheduleAdjust();
}

bool TableView::footer() const { return d->footer; }

void TableView::setFooter(bool on)
{
    d->footer = on;
    d->updateFooter();
}

bool TableView::headerVisible() const { return !d->header->isHidden(); }
void TableView::setHeaderVisible(bool on) { d->header->setVisible(on); }

// --- rows

int TableView::rowCount() const { return d->model->dataRowCount(); }
bool TableView::hasRow(int rowIndex) const { return d->model->hasDataRow(rowIndex); }
bool TableView::rowCountKnown() const
{
    const ado::DataSet* ds = dataSet();
    // The row count can still be open only when the model maps rows lazily and the dataset does
    // not yet know its own count.
    return !d->model->lazyIdentity() || !ds || ds->recordCountKnown();
}
int TableView::recordOfRow(int rowIndex) const { return d->model->recordOfDataRow(rowIndex); }
int TableView::rowOfRecord(int record) const { return d->model->dataRowOfRecord(record); }

int TableView::focusedRowIndex() const
{
    const QModelIndex idx = d->table->currentIndex();
    return idx.isValid() ? d->model->dataRowOfModelRow(idx.row()) : -1;
}

void TableView::setFocusedRowIndex(int rowIndex)
{
    const int modelRow = d->model->modelRowOfDataRow(rowIndex);
    if (modelRow < 0)
        return;
    // Keeps the current column, so a move between rows does not jump sideways. A row without a
    // model row was refused above.
    const QModelIndex idx = d->cellInRow(modelRow);
    d->table->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->table->scrollTo(idx);
}

int TableView::focusedRecord() const
{
    const QModelIndex idx = d->table->currentIndex();
    return idx.isValid() ? d->model->recordOfModelRow(idx.row()) : -1;
}

void TableView::setFocusedRecord(int record) { setFocusedRowIndex(rowOfRecord(record)); }

Column* TableView::focusedColumn() const
{
    const QModelIndex idx = d->table->currentIndex();
    return idx.isValid() ? column(idx.column()) : nullptr;
}

void TableView::setFocusedColumn(Column* c)
{
    const int section = d->columns.indexOf(c);
    QModelIndex idx = d->table->currentIndex();
    if (section < 0 || !idx.isValid())
        return;
    // NoUpdate moves the cursor within its row and leaves the selected rows as they are. Without a
    // current row there is nothing to move.
    d->table->selectionModel()->setCurrentIndex(d->model->index(idx.row(), section), QItemSelectionModel::NoUpdate);
}

QVariant TableView::value(int record, Column* c) const { return d->model->rawValue(record, d->columns.indexOf(c)); }

QString TableView::displayText(int record, Column* c) const
{
    if (!c)
        return {};
    QString text = detail::formatValue(value(record, c), c->editor());
    // The handler gets the formatted text by reference and may replace it.
    if (c->OnGetDisplayText)
        c->OnGetDisplayText(c, record, text);
    return text;
}

void TableView::setValue(int record, Column* c, const QVariant& v)
{
    ado::DataSet* ds = dataSet();
    const int fi = d->model->fieldIndexOf(d->columns.indexOf(c));
    // Quietly does nothing for a closed dataset, an unknown record, a column of another view or
    // one without a field.
    if (!ds || !ds->active() || fi < 0 || !ds->hasRecord(record))
        return;
    ds->setClientValue(record, fi, v);
}

void TableView::removeLoadedRecord(int record)
{
    ado::DataSet* ds = dataSet();
    if (ds && ds->active() && ds->hasRecord(record))
        ds->removeClientRow(record);
}

// An empty function removes the filter. The rows are rebuilt in either case, or at endUpdate() in
// an update block.
void TableView::setRecordFilter(std::function<bool(int record)> accepts)
{
    d->recordFilter = std::move(accepts);
    d->onRowsReset();
}

bool TableView::hasRecordFilter() const { return bool(d->recordFilter); }

// --- sorting, filtering, grouping

void TableView::sortBy(Column* c, SortOrder order)
{
    if (!c || c->m_view != this)
        return;
    // Grouped columns keep their direction, because it orders the groups. Sorting by Date when
    // Name was sorted leaves Name unsorted and Date as the one sorted column.
    for (Column* other : d->sorted)
        if (other != c && !d->grouped.contains(other))
            other->m_sortOrder = SortOrder::None;
    d->sorted.clear();
    c->m_sortOrder = order;
    if (order != SortOrder::None)
        d->sorted << c;
    d->updateSortIndicator();
    d->onRowsReset();
    Q_EMIT layoutChanged();
}

void TableView::clearSorting()
{
    for (Column* c : d->sorted)
        if (!d->grouped.contains(c))
            c->m_sortOrder = SortOrder::None;
    d->sorted.clear();
    d->updateSortIndicator();
    d->onRowsReset();
    Q_EMIT layoutChanged();
}

QList<Column*> TableView::sortedColumns() const { return d->sorted; }
Filter* TableView::filter() const { return d->filter; }
QList<Column*> TableView::groupedColumns() const { return d->grouped; }

void TableView::groupBy(Column* c, int groupIndex)
{
    if (!c || c->m_view != this)
        return;
    // Taken out first, so that a column already grouped is moved and not listed twice. The index
    // counts the list without it: A in A, B, C grouped at 2 gives B, C, A.
    d->grouped.removeAll(c);
    if (groupIndex < 0 || groupIndex > d->grouped.size())
        groupIndex = int(d->grouped.size());
    d->grouped.insert(groupIndex, c);
    // An insertion shifts the columns behind it, so the indexes are all written again. Groups need
    // a direction, so an unsorted column becomes ascending.
    for (int i = 0; i < d->grouped.size(); ++i) {
        d->grouped[i]->m_groupIndex = i;
        if (d->grouped[i]->m_sortOrder == SortOrder::None)
            d->grouped[i]->m_sortOrder = SortOrder::Ascending;
    }
    d->updateGroupPanel();
    d->onRowsReset();
    d->table->viewport()->update();
    Q_EMIT layoutChanged();
}

void TableView::ungroup(Column* c)
{
    if (!d->grouped.removeAll(c))
        return;
    c->m_groupIndex = -1;
    // A column that is also sorted keeps its direction.
    if (!d->sorted.contains(c))
        c->m_sortOrder = SortOrder::None;
    for (int i = 0; i < d->grouped.size(); ++i)
        d->grouped[i]->m_groupIndex = i;
    d->updateGroupPanel();
    d->onRowsReset();
    Q_EMIT layoutChanged();
}

void TableView::clearGrouping()
{
    // Works on a copy, because ungroup() removes from the list being walked. Each step rebuilds
    // the rows unless the caller has opened an update block.
    const QList<Column*> grouped = d->grouped;
    for (Column* c : grouped)
        ungroup(c);
}

// Opening or closing groups shifts the model rows, so the cursor is placed on the dataset's record
// again.
void TableView::fullExpand() { d->model->setAllExpanded(true); d->syncCurrentFromDataSet(); }
void TableView::fullCollapse() { d->model->setAllExpanded(false); d->syncCurrentFromDataSet(); }

// --- updates

void TableView::beginUpdate()
{
    // Blocks may be nested; the first one stops painting and the last endUpdate() starts it again.
    if (d->updating++ == 0)
        d->table->setUpdatesEnabled(false);
}

void TableView::endUpdate()
{
    if (d->updating == 0)
        return;
    if (--d->updating > 0)
        return;
    // A rebuild also places the cursor, so a pending cursor move is handled separately only
    // without one. The count is already zero, and painting is still off.
    if (d->pendingRebuild)
        d->rebuildRows();
    else if (d->pendingCurrent)
        d->syncCurrentFromDataSet();
    d->table->setUpdatesEnabled(true);
    d->footerBar->update();
}

bool TableView::isUpdating() const { return d->updating > 0; }

// Rebuilds at once, even inside an update block.
void TableView::refresh() { d->rebuildRows(); }

// --- selection

void TableView::selectRecord(int record, bool select)
{
    const int modelRow = d->model->modelRowOfDataRow(rowOfRecord(record));
    if (modelRow < 0)
        return;
    // Changes the selection without moving the cursor; the Rows flag extends column 0 to the whole
    // row.
    d->table->selectionModel()->select(d->model->index(modelRow, 0),
                                       (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                           | QItemSelectionModel::Rows);
}

void TableView::selectAll()
{
    if (d->model->identity())
        d->model->modelRowOfDataRow(rowCount() - 1);
    d->table->selectAll();
}

void TableView::clearSelection() { d->table->selectionModel()->clearSelection(); }

QList<int> TableView::selectedRecords() const
{
    QList<int> rows;
    for (const QModelIndex& idx : d->table->selectionModel()->selectedRows()) {
        const int row = d->model->dataRowOfModelRow(idx.row());
        if (row >= 0)
            rows << row;
    }
    // Qt gives selected rows in no fixed order. Sorting by data row returns the records in the
    // order shown; group rows have already been dropped.
    std::sort(rows.begin(), rows.end());
    QList<int> out;
    for (int row : rows)
        out << recordOfRow(row);
    return out;
}

void TableView::deleteSelection()
{
    ado::DataSet* ds = dataSet();
    QList<int> records = selectedRecords();
    if (!ds || !ds->active() || records.isEmpty())
        return;
    // The selection comes in view order, which need not be record order. For records 2, 5 and 7
    // the order is 7, 5, 2; with 2 deleted first, record 5 would have become 4.
    std::sort(records.begin(), records.end(), std::greater<int>());
    beginUpdate();
    ds->disableControls();
    // Runs on an exception too. The dataset's controls come back before the update block ends, so
    // signals sent at that point still fall into the one closing rebuild.
    auto restore = qScopeGuard([&] {
        ds->enableControls();
        endUpdate();
    });
    // from the last record down, so that the records still to delete keep their indexes
    for (int record : records) {
        ds->setRecNo(record);
        ds->deleteRecord();
    }
}

// --- widths

void TableView::applyBestFit(Column* c)
{
    const QList<Column*> targets = c ? QList<Column*>{c} : visibleColumns();
    const bool autoWidth = d->autoWidth;
    for (Column* col : targets) {
        const int section = d->columns.indexOf(col);
        if (section < 0 || !col->sizingAllowed())
            continue;
        const int content = d->table->sizeHintForColumn(section);
        const int head = d->header->sectionSizeHint(section);
        // A column with content 80 wide and a header of 120 gets 120; none gets less than 20.
        col->m_width = std::max({content, head, 20});
        // With automatic widths the new values serve as weights, and fitColumns() below turns them
        // into sizes.
        if (!autoWidth)
            d->applyColumnToHeader(col);
    }
    d->fitColumns();
    Q_EMIT layoutChanged();
}

QTableView* TableView::tableWidget() const { return d->table; }
QAbstractItemModel* TableView::viewModel() const { return d->model; }

void TableView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Postponed, because the table's viewport has its new width only after the layout has run.
    QTimer::singleShot(0, this, [this] { d->fitColumns(); });
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (d->table && watched == d->table->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { d->fitColumns(); });
    // The event is observed and passed on, so the table still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace grid
