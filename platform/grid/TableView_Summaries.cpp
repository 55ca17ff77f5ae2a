// Table views: the summaries of the footer and of the group rows, computed on the
// client or, for a list read on demand, by the server; the footer bar that shows them.
#include "TableView.h"
#include "TableView_p.h"
#include "ado/Decimal.h"
#include "ado/Query.h"

#include <QPainter>
#include <algorithm>

namespace grid {

namespace detail {

// ====================================================================== FooterBar

FooterBar::FooterBar(TableView* view) : QWidget(view), m_view(view)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize FooterBar::sizeHint() const { return QSize(100, fontMetrics().height() + 10); }

void FooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TableViewPrivate* d = m_view->d.get();
    const int x0 = d->table->frameWidth() + (d->table->verticalHeader()->isVisible() ? d->table->verticalHeader()->width() : 0);
    p.setPen(palette().mid().color());
    p.drawLine(0, 0, width(), 0);
    for (int v = 0; v < d->header->count(); ++v) {
        const int logical = d->header->logicalIndex(v);
        if (d->header->isSectionHidden(logical))
            continue;
        const QRect cell(x0 + d->header->sectionViewportPosition(logical), 2, d->header->sectionSize(logical), height() - 4);
        if (cell.right() < 0 || cell.left() > width())
            continue;
        Column* c = m_view->column(logical);
        if (!c || c->footerSummary() == SummaryKind::None)
            continue;
        p.setPen(palette().mid().color());
        p.drawRect(cell.adjusted(1, 0, -2, -1));
        p.setPen(palette().buttonText().color());
        Qt::Alignment align = c->alignment() & Qt::AlignHorizontal_Mask;
        if (c->footerSummary() != SummaryKind::Min && c->footerSummary() != SummaryKind::Max)
            align = Qt::AlignRight;
        if (d->summaryPending(c))
            continue;   // painted once computed
        p.drawText(cell.adjusted(4, 0, -5, 0), int(align | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(m_view->footerText(c), Qt::ElideRight, cell.width() - 9));
    }
}

void TableViewPrivate::updateFooter()
{
    bool any = false;
    for (Column* c : columns)
        any = any || c->footerSummary() != SummaryKind::None;
    footerBar->setVisible(footer || any);
    footerBar->update();
}

void TableViewPrivate::invalidateSummaries()
{
    summaries.clear();
    groupSummaries.clear();
    if (footerBar && updating == 0)
        footerBar->update();
}

// One summary of a column's values over the records a walk visits: nulls are skipped,
// decimals are exact.
static QVariant aggregate(SummaryKind kind, const std::function<void(const std::function<void(int)>&)>& walk,
                          const std::function<QVariant(int record)>& valueOf)
{
    ado::Decimal sum;
    bool anyNumber = false;
    int count = 0;
    QVariant best;
    walk([&](int record) {
        const QVariant v = valueOf(record);
        if (isNull(v))
            return;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) {
            if (ado::Decimal::canConvert(v)) {
                sum += ado::Decimal::fromVariant(v);
                anyNumber = true;
            }
        } else if (kind == SummaryKind::Min || kind == SummaryKind::Max) {
            const int cmp = isNull(best) ? 0 : compareRaw(v, best);
            if (isNull(best) || (kind == SummaryKind::Min ? cmp < 0 : cmp > 0))
                best = v;
        }
    });
    switch (kind) {
    case SummaryKind::Sum: return sum.toVariant();
    case SummaryKind::Count: return count;
    case SummaryKind::Min:
    case SummaryKind::Max: return best;
    case SummaryKind::Average:
        if (count == 0 || !anyNumber)
            return {};
        return sum.divided(ado::Decimal(count), std::max(sum.scale(), 2)).toVariant();
    default: return {};
    }
}

// a summary's value as the footer and the group rows show it, in the column's pattern
static QString summaryText(Column* c, SummaryKind kind, const QString& format, const QVariant& v)
{
    QString text = kind == SummaryKind::Min || kind == SummaryKind::Max ? formatValue(v, c->editor()) : plainText(v);
    if (c->OnGetSummaryText)
        c->OnGetSummaryText(c, v, text);
    return format.isEmpty() ? text : format.arg(text);
}

// Summaries cover the rows the view shows (filtered; all groups, expanded or not),
// with exact decimals. A query read on demand without a client-side order or filter
// is summed by the server (see serverSummary); another lazy source sums the rows
// fetched so far: the view never reads a whole server result for a footer.
QVariant TableViewPrivate::computeSummary(Column* c) const
{
    const SummaryKind kind = c->footerSummary();
    const int column = columns.indexOf(c);
    if (kind == SummaryKind::None || column < 0 || model->fieldIndexOf(column) < 0)
        return {};
    if (serverSummaries()) {
        try {
            return serverSummary(model->fieldIndexOf(column), kind);
        } catch (const std::exception& e) {
            qWarning("grid: footer summary: %s", e.what());
        }
    }
    return aggregate(
        kind, [this](const std::function<void(int)>& visit) { model->forEachRecord(visit); },
        [this, column](int record) { return model->rawValue(record, column); });
}

// The text of a group row: the grouping column's caption and the group's value, then
// the group summaries of the columns that have one, or the number of rows when none has.
QString TableViewPrivate::groupRowText(int modelRow) const
{
    const ViewModel::GroupRow* g = model->groupRowAt(modelRow);
    if (!g)
        return {};
    Column* c = grouped.value(g->level);
    const QString caption = c ? c->headerText() : QString();
    const QString value = c ? formatValue(g->value, c->editor()) : plainText(g->value);
    QStringList items;
    for (Column* s : columns)
        if (hasGroupSummary(s))
            items << groupSummaryText(modelRow, s);
    const QString summary = items.isEmpty() ? QString::number(g->count) : items.join(QStringLiteral(", "));
    return QStringLiteral("%1 : %2 (%3)").arg(caption, value, summary);
}

bool TableViewPrivate::hasGroupSummary(Column* c) const
{
    return c && c->groupSummary() != SummaryKind::None && model->fieldIndexOf(int(columns.indexOf(c))) >= 0;
}

QString TableViewPrivate::groupSummaryText(int modelRow, Column* s) const
{
    const ViewModel::GroupRow* g = model->groupRowAt(modelRow);
    if (!g || !hasGroupSummary(s))
        return {};
    const int column = int(columns.indexOf(s));
    const QPair<int, Column*> key(model->groupIndexOf(g), s);
    auto it = groupSummaries.constFind(key);
    if (it == groupSummaries.constEnd())
        it = groupSummaries.insert(
            key, aggregate(
                     s->groupSummary(),
                     [this, g](const std::function<void(int)>& visit) { model->forEachGroupRecord(*g, visit); },
                     [this, column](int record) { return model->rawValue(record, column); }));
    return summaryText(s, s->groupSummary(), s->groupSummaryFormat(), *it);
}

// The footer of a list read on demand is not computed while the list is being painted
// (a summary over the whole result, the row count included, may take as long as reading
// it): its first paint leaves the summary cells empty and a zero-timer computes them
// right after, then paints the footer again. footerValue() called directly computes at
// once, as for any list.
bool TableViewPrivate::summaryPending(Column* c)
{
    ado::DataSet* d = ds();
    if (!d || !d->active() || !d->isLazy() || summaries.contains(c))
        return false;
    if (!summaryTimerPending) {
        summaryTimerPending = true;
        QTimer::singleShot(0, q, [this] {
            summaryTimerPending = false;
            if (updating > 0)
                return;   // endUpdate repaints the footer
            for (Column* col : columns)
                if (col->footerSummary() != SummaryKind::None)
                    q->footerValue(col);
            footerBar->update();
        });
    }
    return true;
}

bool TableViewPrivate::serverSummaries() const
{
    ado::DataSet* d = ds();
    return d && d->active() && d->isLazy() && model->identity() && qobject_cast<ado::Query*>(d);
}

// A query read on demand sums on the server: the same text and parameters wrapped in
// an aggregate, so the footer covers every row without the client reading them.
QVariant TableViewPrivate::serverSummary(int fieldIndex, SummaryKind kind) const
{
    auto* source = qobject_cast<ado::Query*>(ds());
    QString name = source->fieldDefs()[size_t(fieldIndex)].name;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString column = QLatin1Char('"') + name + QLatin1Char('"');
    QString aggregate;
    switch (kind) {
    case SummaryKind::Sum: aggregate = QStringLiteral("sum(%1)"); break;
    case SummaryKind::Count: aggregate = QStringLiteral("count(%1)"); break;
    case SummaryKind::Min: aggregate = QStringLiteral("min(%1)"); break;
    case SummaryKind::Max: aggregate = QStringLiteral("max(%1)"); break;
    case SummaryKind::Average: aggregate = QStringLiteral("sum(%1), count(%1)"); break;
    default: return {};
    }
    QString text = source->SQL().text().trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    ado::Query q(source->connection());
    q.setReadOnlyText(source->readOnlyText());
    q.setSql(QStringLiteral("select ") + aggregate.arg(column) + QStringLiteral(" from (\n") + text
             + QStringLiteral("\n) as grid_rows"));
    ado::Parameters& from = source->parameters();
    for (int i = 0; i < from.count(); ++i) {
        ado::Parameter& p = q.paramByName(from.at(i).name());
        p.setDataType(from.at(i).dataType());
        p.setValue(from.at(i).value());
    }
    q.open();
    const QVariant v = q.field(0).value();
    if (kind == SummaryKind::Count)
        return v.toInt();
    if (kind == SummaryKind::Sum)
        return ado::Decimal::fromVariant(v).toVariant();
    if (kind == SummaryKind::Average) {
        const long long count = q.field(1).asLargeInt();
        if (count == 0)
            return {};
        const ado::Decimal sum = ado::Decimal::fromVariant(v);
        return sum.divided(ado::Decimal(count), std::max(sum.scale(), 2)).toVariant();
    }
    return v;
}

} // namespace detail

// --- footer

QVariant TableView::footerValue(Column* c) const
{
    if (!c || c->footerSummary() == SummaryKind::None)
        return {};
    auto it = d->summaries.find(c);
    if (it == d->summaries.end())
        it = d->summaries.insert(c, d->computeSummary(c));
    return it.value();
}

QString TableView::footerText(Column* c) const
{
    if (!c || c->footerSummary() == SummaryKind::None)
        return {};
    return detail::summaryText(c, c->footerSummary(), c->footerFormat(), footerValue(c));
}

QString TableView::groupRowText(int modelRow) const { return d->groupRowText(modelRow); }

int TableView::modelRowCount() const { return d->model->rowCount(); }

int TableView::recordOfModelRow(int modelRow) const { return d->model->recordOfModelRow(modelRow); }

int TableView::groupLevelOfModelRow(int modelRow) const
{
    const detail::ViewModel::GroupRow* g = d->model->groupRowAt(modelRow);
    return g ? g->level : -1;
}

bool TableView::hasGroupSummary(Column* column) const { return d->hasGroupSummary(column); }

QString TableView::groupSummaryText(int modelRow, Column* column) const { return d->groupSummaryText(modelRow, column); }

} // namespace grid
