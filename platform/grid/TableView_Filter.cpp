// Table views: the filter's controls. The header menu's column filters, the filter
// row under the column headers, the filter box at the top and the filter builder all
// edit the view's one filter (Filter); the rows shown, walked and summed follow it.
// None of them is offered while the list is read on demand.
#include "TableView.h"
#include "TableView_p.h"
#include "views/filter/CustomFilterDialog.h"
#include "views/filter/FilterBox.h"
#include "views/filter/FilterBuilderDialog.h"
#include "views/filter/FilterEvaluator.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <memory>

namespace grid {

namespace {

QString trFilter(const char* text) { return QCoreApplication::translate("filter", text); }

// the kind of a column's values: its editor's kind first, else its field's type
views::FieldKind kindOfColumn(const Column* c, const ado::DataSet* ds)
{
    // The editor's kind outranks the field's type: a text field edited with a Date editor is
    // filtered as a date. Other editor kinds fall through to the field.
    switch (c->editorKind()) {
    case EditorKind::CheckBox: return views::FieldKind::Boolean;
    case EditorKind::Date: return views::FieldKind::Date;
    case EditorKind::DateTime: return views::FieldKind::DateTime;
    case EditorKind::Time: return views::FieldKind::Time;
    default: break;
    }
    // Without a dataset, or with a field name the dataset does not know, the column is treated as
    // text.
    const int fi = ds ? ds->fieldIndex(c->fieldName()) : -1;
    if (fi < 0)
        return views::FieldKind::Text;
    const int type = ds->fieldDefs()[size_t(fi)].type;
    // The id of a registered type such as ado::Decimal is given out at run time, so it cannot be a
    // case label and is compared ahead of the switch.
    if (type == qMetaTypeId<ado::Decimal>())
        return views::FieldKind::Number;
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return views::FieldKind::Number;
    case QMetaType::QDate: return views::FieldKind::Date;
    case QMetaType::QDateTime: return views::FieldKind::DateTime;
    case QMetaType::QTime: return views::FieldKind::Time;
    case QMetaType::Bool: return views::FieldKind::Boolean;
    default: return views::FieldKind::Text;
    }
}

// a dataset row as the evaluator reads it: slots are field indexes
struct DataSetRow : views::FilterRowValues {
    // Borrowed, not owned: the adapter is built for a single accepts() call and must not outlive
    // the dataset.
    const ado::DataSet* ds;
    int record;
    DataSetRow(const ado::DataSet* d, int r) : ds(d), record(r) {}
    QVariant value(int slot) const override { return ds->value(record, slot); }
};

} // namespace

namespace detail {

// A view without a dataset counts as offering the filter; a lazy dataset alone turns it off.
bool TableViewPrivate::filterOffered() const
{
    return !(dataSet && dataSet->isLazy());
}

// Builds the test that decides whether a record is shown. An empty function means there is nothing
// to test, so callers must check before calling it. The result holds the dataset as a raw pointer
// and must be built anew when the dataset, the criteria or recordFilter changes.
std::function<bool(int record)> TableViewPrivate::filterPredicate() const
{
    const ado::DataSet* d = dataSet;
    if (!d)
        return {};
    std::function<bool(int)> own = recordFilter;
    if (!filter->isActive())
        return own;
    views::FilterEvaluator::Options options;
    options.ignoreTime = ignoreTime;
    // Shared because std::function needs a copyable callable; copies of the predicate then use one
    // evaluator instead of each building its own.
    auto evaluator = std::make_shared<views::FilterEvaluator>(
        filter->criteria(), [d](const QString& name) { return d->fieldIndex(name); }, q->filterFields(), options);
    return [evaluator, d, own](int record) {
        // The view's own record filter is asked first, so the evaluator reads no values of a
        // record already turned away.
        return (!own || own(record)) && evaluator->accepts(DataSetRow(d, record));
    };
}

// A call made while updateFilterControls() is switching the filter off refreshes the controls and
// stops there; resetting the rows at that point would start a reset from inside a refresh.
void TableViewPrivate::filterChanged()
{
    if (filterSwitching) {
        updateFilterControls();
        return;
    }
    onRowsReset();
}

// Brings the filter box and the filter row in line with the filter's state. It may be called
// before the box and the header exist, and then does nothing.
void TableViewPrivate::updateFilterControls()
{
    if (!filterBox || !header)
        return;
    const bool offered = filterOffered();
    if (!offered && filter->isActive()) {
        // a list read on demand is not filtered: the filter in force is switched off
        filterSwitching = true;
        filter->setActive(false);
        filterSwitching = false;
    }
    // The box needs three things at once: it is turned on, filtering is offered and the filter has
    // content. Whether the filter is enabled is not among them, so a filter that is kept but
    // disabled stays visible in the box.
    filterBox->setVisible(filterBoxOn && offered && !filter->isEmpty());
    filterBox->setFilterText(q->filterText());
    filterBox->setFilterEnabled(filter->enabled());
    const int rowHeight = header->filterRowHeight();
    // A height of 0 means the row is gone, and an editor left open would float over the column
    // captions.
    if (rowHeight == 0)
        header->closeFilterEditor();
    // The last height laid out is remembered so that the costly relayout runs when the row
    // appears, disappears or changes size, and not at each change of the filter.
    if (rowHeight != shownFilterRowHeight) {
        shownFilterRowHeight = rowHeight;
        q->columnsChanged();               // banded views fix their header's height
        table->updateGeometries();
    }
    header->viewport()->update();
}

void TableViewPrivate::addFilterMenuItems(QMenu& menu, Column* c)
{
    if (!filterOffered() || c->fieldName().isEmpty() || !c->filteringAllowed())
        return;
    menu.addSeparator();
    const QString field = c->fieldName();
    // Sets the column's condition and then activates the filter, so a choice from the menu takes
    // effect even if the filter was switched off. The actions below copy this lambda: they run
    // from the menu's exec(), after this method has returned.
    const auto setItem = [this, field](std::optional<views::FilterNode> item) {
        filter->setColumnItem(field, item);
        filter->setActive(true);
    };
    menu.addAction(trFilter("(All)"), q, [this, field] { filter->removeConditionsOf(field); });
    menu.addAction(trFilter("(Blanks)"), q, [=] {
        setItem(views::FilterNode::ofCondition({field, FilterOperator::Blanks}));
    });
    menu.addAction(trFilter("(NonBlanks)"), q, [=] {
        setItem(views::FilterNode::ofCondition({field, FilterOperator::NonBlanks}));
    });
    menu.addAction(trFilter("(Custom...)"), q, [this, c] { q->showCustomFilter(c); });
}

// ---------------------------------------------------------------- the filter row

int BandHeader::filterRowHeight() const
{
    // 0 stands for "no filter row" throughout the header: the size hint, painting, hit testing and
    // opening an editor all go by it.
    const TableViewPrivate* d = m_view->d.get();
    return d->filterRowOn && d->filterOffered() ? fontMetrics().height() + 8 : 0;
}

QRect BandHeader::filterCellRect(int logicalIndex) const
{
    // The row is the bottom strip of the header. With a header 60 high and a row of 24, the cell
    // starts at y 36 and ends with the header.
    const int h = filterRowHeight();
    return QRect(sectionViewportPosition(logicalIndex), height() - h, sectionSize(logicalIndex), h);
}

bool BandHeader::inFilterRow(const QPoint& pos) const
{
    const int h = filterRowHeight();
    // Without the h > 0 test, a position at or below the header's lower edge would count as being
    // in a row that is not there.
    return h > 0 && pos.y() >= height() - h;
}

// Each cell shows the text typed in the row, or else the column's other filter in a paler colour.
// The hint is drawn across the strip when no cell has text and no editor is open.
void BandHeader::paintFilterRow(QPainter& p) const
{
    const int h = filterRowHeight();
    const QRect strip(0, height() - h, viewport()->width(), h);
    p.fillRect(strip, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(strip.bottomLeft(), strip.bottomRight());
    bool anyText = false;
    // Goes by visual position, so the cells follow columns that were moved; hidden sections take
    // no space and are skipped.
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        const QRect cell = filterCellRect(logical);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cell.topRight(), cell.bottomRight());
        Column* c = m_view->column(logical);
        // The cell being edited is covered by its line edit, so its text is not painted
        // underneath.
        if (!c || c == m_filterColumn)
            continue;
        QString text = m_view->filterRowText(c);
        bool other = false;
        if (text.isEmpty()) {
            // the column's filter from elsewhere (header menu, custom filter) in words
            const std::optional<views::FilterNode> item = m_view->filter()->columnItem(c->fieldName());
            if (item && !item->isGroup) {
                const QList<views::FilterField> fields = m_view->filterFields();
                text = views::conditionText(item->condition, views::findField(fields, c->fieldName()));
                other = true;
            } else if (item) {
                // A group of conditions has no short wording for one cell, so an ellipsis shows
                // that a filter is there.
                text = QStringLiteral("…");
                other = true;
            }
        }
        if (text.isEmpty())
            continue;
        anyText = true;
        p.setPen(palette().color(other ? QPalette::PlaceholderText : QPalette::Text));
        const QRect r = cell.adjusted(4, 0, -4, 0);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    }
    // The edited column was skipped above and did not set anyText, hence the separate test for an
    // open editor; without it the hint would be drawn around the line edit.
    if (!anyText && !m_filterEditor) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, m_view->d->filterRowHint);
    }
}

// Puts a line edit over the column's filter cell, closing the one already open, since the header
// keeps track of a single editor. Returns null if the column is not in the view, is hidden or may
// not be filtered, or if there is no filter row.
QLineEdit* BandHeader::openFilterEditor(Column* column)
{
    closeFilterEditor();
    const int logical = m_view->columns().indexOf(column);
    if (logical < 0 || isSectionHidden(logical) || filterRowHeight() == 0 || !column->filteringAllowed())
        return nullptr;
    // One timer serves each editor in turn and is made at first use. Every keystroke restarts it,
    // so the filter is set once typing pauses: keys at 0, 100 and 200 ms lead to one change at 350
    // ms, not three.
    if (!m_filterTyping) {
        m_filterTyping = new QTimer(this);
        m_filterTyping->setSingleShot(true);
        m_filterTyping->setInterval(150);
        QObject::connect(m_filterTyping, &QTimer::timeout, this, [this] {
            if (m_filterEditor && m_filterColumn)
                m_view->setFilterRowText(m_filterColumn, m_filterEditor->text());
        });
    }
    auto* editor = new QLineEdit(viewport());
    editor->setObjectName(QStringLiteral("FilterRowEditor"));
    editor->setFrame(false);
    editor->setGeometry(filterCellRect(logical));
    // The text at opening is kept for comparison when editing ends. A column filtered from
    // elsewhere starts out empty here, and leaving it empty must not wipe that filter.
    const QString start = m_view->filterRowText(column);
    editor->setText(start);
    m_filterEditor = editor;
    m_filterColumn = column;
    // as the user types; a cell left as it was keeps the column's filter from elsewhere
    QObject::connect(editor, &QLineEdit::textEdited, m_filterTyping, qOverload<>(&QTimer::start));
    QObject::connect(editor, &QLineEdit::editingFinished, this, [this, editor, start] {
        // Closing hides the editor, which can take its focus and raise this signal again. By then
        // m_filterEditor no longer points to it, so the second call ends here.
        if (m_filterEditor != editor)
            return;
        // Stops a pending change, as the final text is written directly below.
        m_filterTyping->stop();
        if (editor->text() != start && m_filterColumn)
            m_view->setFilterRowText(m_filterColumn, editor->text());
        closeFilterEditor();
    });
    // Escape leaves the cell as it was
    struct EscapeCancels : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // The parent is the header because the event filter is constructed with it.
                // Returning true keeps the key from reaching the line edit or anything behind it.
                static_cast<BandHeader*>(parent())->closeFilterEditor();
                return true;
            }
            return QObject::eventFilter(watched, event);
        }
    };
    editor->installEventFilter(new EscapeCancels(this));
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    viewport()->update();
    return editor;
}

void BandHeader::closeFilterEditor()
{
    if (!m_filterEditor)
        return;
    QLineEdit* editor = m_filterEditor;
    // The members are cleared before the editor is hidden, so signals caused by hiding it find no
    // open editor and write nothing.
    m_filterEditor = nullptr;
    m_filterColumn = nullptr;
    if (m_filterTyping)
        m_filterTyping->stop();
    editor->hide();
    // Deletion waits for the event loop because this can run inside the editor's own signal or
    // event filter, where deleting it at once would pull the object from under its caller.
    editor->deleteLater();
    viewport()->update();
}

void BandHeader::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Swallowed so that the base class does not take a double click in a filter cell for one on
    // the column's header.
    if (inFilterRow(e->position().toPoint()))
        return;
    QHeaderView::mouseDoubleClickEvent(e);
}

} // namespace detail

// ---------------------------------------------------------------- TableView

bool TableView::filteringOffered() const { return d->filterOffered(); }

// Lists the fields that conditions may be set on, in column order. Columns without a field, image
// columns and those that do not allow filtering are left out. If two columns show the same field,
// the first one supplies caption, kind and lookup.
QList<views::FilterField> TableView::filterFields() const
{
    QList<views::FilterField> out;
    for (Column* c : d->columns) {
        if (c->fieldName().isEmpty() || c->editorKind() == EditorKind::Image || !c->filteringAllowed()
            || views::findField(out, c->fieldName()))
            continue;
        views::FilterField f;
        f.fieldName = c->fieldName();
        f.caption = c->headerText().isEmpty() ? c->fieldName() : c->headerText();
        f.kind = kindOfColumn(c, d->dataSet);
        f.lookup = c->editor().lookupItems;
        out << f;
    }
    return out;
}

QString TableView::filterText() const
{
    return d->filter->text(filterFields());
}

// The result tells whether the builder could be shown, not whether anything was changed:
// cancelling also returns true. The criteria reach the filter through onApply.
bool TableView::showFilterBuilder()
{
    if (!filteringOffered())
        return false;
    d->header->closeFilterEditor();
    views::FilterBuilderDialog dialog(filterFields(), this);
    dialog.setCriteria(d->filter->criteria());
    dialog.onApply = [this](const views::FilterCriteria& criteria) {
        d->filter->setCriteria(criteria);
        d->filter->setActive(true);
    };
    dialog.exec();
    return true;
}

// Unlike showFilterBuilder(), this returns true only if the dialog was accepted. A null column, a
// field missing from filterFields() and a cancelled dialog all give false and leave the filter's
// conditions alone.
bool TableView::showCustomFilter(Column* column)
{
    if (!column || !filteringOffered())
        return false;
    d->header->closeFilterEditor();
    const QList<views::FilterField> fields = filterFields();
    const views::FilterField* field = views::findField(fields, column->fieldName());
    if (!field)
        return false;
    views::CustomFilterDialog dialog(*field, this);
    dialog.setItem(d->filter->columnItem(column->fieldName()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    d->filter->setColumnItem(column->fieldName(), dialog.item());
    d->filter->setActive(true);
    return true;
}

bool TableView::filterRow() const { return d->filterRowOn; }

void TableView::setFilterRow(bool on)
{
    d->filterRowOn = on;
    d->updateFilterControls();
}

QString TableView::filterRowHint() const { return d->filterRowHint; }

void TableView::setFilterRowHint(const QString& hint)
{
    d->filterRowHint = hint;
    d->header->viewport()->update();
}

// Returns text just for a single BeginsWith condition, the form setFilterRowText() writes. Any
// other filter on the column gives an empty string, which paintFilterRow() takes as its cue to
// describe that filter in words.
QString TableView::filterRowText(Column* column) const
{
    if (!column)
        return {};
    const std::optional<views::FilterNode> item = d->filter->columnItem(column->fieldName());
    if (!item || item->isGroup || item->condition.op != FilterOperator::BeginsWith)
        return {};
    return views::valueText(item->condition.value);
}

// Text replaces whatever condition the column had: typing "ab" over a custom filter leaves "begins
// with ab". Empty text removes the column's condition.
void TableView::setFilterRowText(Column* column, const QString& text)
{
    if (!column || column->fieldName().isEmpty() || !column->filteringAllowed() || !filteringOffered())
        return;
    if (text.isEmpty()) {
        d->filter->setColumnItem(column->fieldName(), std::nullopt);
        // Returns before the activation below: clearing a cell must not switch on a filter that
        // the user has disabled.
        return;
    }
    d->filter->setColumnItem(column->fieldName(),
                             views::FilterNode::ofCondition({column->fieldName(), FilterOperator::BeginsWith, text}));
    d->filter->setActive(true);
}

bool TableView::filterBox() const { return d->filterBoxOn; }

void TableView::setFilterBox(bool on)
{
    d->filterBoxOn = on;
    d->updateFilterControls();
}

views::FilterBox* TableView::filterBoxWidget() const { return d->filterBox; }

bool TableView::dateFilterIgnoresTime() const { return d->ignoreTime; }

void TableView::setDateFilterIgnoresTime(bool on)
{
    if (d->ignoreTime == on)
        return;
    d->ignoreTime = on;
    // The option changes which rows pass only while a filter is at work, so otherwise the rows
    // need no reset.
    if (d->filtering())
        d->onRowsReset();
}

void TableView::changeEvent(QEvent* e)
{
    // The filter's text contains translated words and is built anew in the new language.
    if (e->type() == QEvent::LanguageChange)
        d->updateFilterControls();
    QWidget::changeEvent(e);
}

} // namespace grid
