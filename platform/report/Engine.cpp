/*
 * Turns a parsed template and the report's data sets into a laid-out, paginated report. A run
 * binds names to indexes, opens the data sets in use, then walks the node tree, appending HTML to
 * m_out while a stack of scopes says which row a field or sum refers to. Binding must come first,
 * since evaluation relies on the indexes it stores in the expression nodes. Moving to another
 * master row runs its details again, and fresh serials keep cached sums from outliving their rows.
 * The body may be generated up to three times until the page count it prints agrees with the
 * layout; page headers and footers are generated last, once per page.
 */
#include "Engine.h"
#include "Barcode.h"
#include "DataLink.h"
#include "Report.h"
#include "ReportError.h"
#include "Value.h"
#include "ado/AdoError.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace report {

namespace {

// Escaping comes before the line breaks go in, otherwise the inserted tags would be escaped too. A
// CR LF pair gives one break: "a<b\r\nc" becomes "a&lt;b<br />c".
QString escapeHtml(const QString& s)
{
    QString out = s.toHtmlEscaped();
    out.remove(QLatin1Char('\r'));
    out.replace(QLatin1Char('\n'), QLatin1String("<br />"));
    return out;
}

// puts "page-break-before" on the first paragraph or table that `html` opens; false when it opens none
bool injectPageBreak(QString& html)
{
    // The character after the name keeps longer names out: "<p>" and "<p style" match, "<pre>"
    // does not.
    static const QRegularExpression blockTag(QStringLiteral("<(p|table|h[1-6]|ul|ol|hr)[\\s>/]"));
    const QRegularExpressionMatch m = blockTag.match(html);
    if (!m.hasMatch())
        return false;
    const qsizetype start = m.capturedStart();
    const qsizetype end = html.indexOf(QLatin1Char('>'), start);
    const qsizetype style = html.indexOf(QLatin1String("style=\""), start);
    // A style attribute counts when it lies inside this tag. The new property goes right after the
    // 7 characters of style=" and leaves the existing ones in place.
    if (style >= 0 && style < end) {
        html.insert(style + 7, QLatin1String("page-break-before:always; "));
    } else {
        // In a self-closing tag such as "<hr />" the attribute has to go before the slash.
        qsizetype at = end;
        if (at > 0 && html.at(at - 1) == QLatin1Char('/'))
            --at;
        html.insert(at, QLatin1String(" style=\"page-break-before:always;\""));
    }
    return true;
}

bool isMatrixBarcode(const Placed& p)
{
    const QString t = p.barcodeType.toUpper();
    return t == QLatin1String("QR") || t == QLatin1String("DATAMATRIX") || t == QLatin1String("AZTEC");
}

TemplateError unknownField(const Template& t, const Placed& p, const ExprNode& n, const DataLink& link)
{
    return TemplateError(t.fileName, p.line, p.text,
                         QStringLiteral("неизвестное поле «%1» набора данных «%2»").arg(n.field, link.userName()));
}

// keeps the report's data sets as the host left them, whatever happens
struct Restore {
    std::function<void()> run;
    ~Restore()
    {
        // This can run while another exception unwinds the stack, and an exception leaving a
        // destructor then would end the program.
        try {
            run();
        } catch (...) {   // an error already on its way to the caller says more
        }
    }
};

} // namespace

Engine::Engine(Report& report, const Template& t, std::function<bool(int)> progress)
    : m_report(report), m_t(t), m_progress(std::move(progress))
{
}

Engine::~Engine() = default;

// ---------------------------------------------------------------- binding

int Engine::linkIndex(const QString& name, int line, const QString& text) const
{
    // Names compare without regard to case, and the first match wins. A link with no data set
    // behind it is refused here, so later code can use dataSet() of a bound link without a null
    // check.
    for (size_t i = 0; i < m_links.size(); ++i)
        if (m_links[i].link->userName().compare(name, Qt::CaseInsensitive) == 0) {
            if (!m_links[i].link->dataSet())
                throw TemplateError(m_t.fileName, line, text,
                                    QStringLiteral("набор данных «%1» не связан с запросом").arg(name));
            return int(i);
        }
    throw TemplateError(m_t.fileName, line, text, QStringLiteral("неизвестный набор данных «%1»").arg(name));
}

// Stores what it resolves in the expression nodes themselves: the index into m_links and the index
// into the report's function list. Those indexes hold as long as neither list changes order.
void Engine::bindPlaced(const Placed& p)
{
    p.expression->forEachNode([&](const ExprNode& n) {
        switch (n.kind) {
        case ExprNode::Kind::Field:
        case ExprNode::Kind::Count:
            // A count that names no data set takes its range from the scopes when it is evaluated,
            // so there is nothing to bind.
            if (n.dataSet.isEmpty())
                break;
            n.link = linkIndex(n.dataSet, p.line, p.text);
            m_links[size_t(n.link)].used = true;
            break;
        case ExprNode::Kind::Call: {
            const QList<FunctionInfo> fns = m_report.functions();
            n.userFunction = -1;
            // The loop runs to the end of the list, so of two functions with the same name the
            // later one is called.
            for (int i = 0; i < fns.size(); ++i)
                if (fns[i].name.compare(n.function, Qt::CaseInsensitive) == 0)
                    n.userFunction = i;
            if (n.userFunction < 0)
                throw TemplateError(m_t.fileName, p.line, p.text, QStringLiteral("неизвестная функция «%1»").arg(n.function));
            const FunctionInfo& f = fns[n.userFunction];
            if (int(n.args.size()) != f.arity)
                throw TemplateError(m_t.fileName, p.line, p.text,
                                    QStringLiteral("функция %1 принимает аргументов: %2, а передано: %3")
                                        .arg(f.name).arg(f.arity).arg(n.args.size()));
            break;
        }
        default:
            break;
        }
    });
}

// Expressions, including conditions and group keys, are bound from the flat list of placed items;
// this walk adds the data sets that are looped over, which may appear in no expression.
void Engine::bindNodes(const std::vector<Node>& nodes)
{
    for (const Node& n : nodes) {
        if (n.kind == Node::Kind::Each) {
            const int link = linkIndex(n.dataSet, n.line, n.marker);
            m_links[size_t(link)].used = true;
            for (const Group& g : n.groups) {
                bindNodes(g.header);
                bindNodes(g.footer);
            }
        }
        bindNodes(n.children);
    }
}

void Engine::bind()
{
    m_links.clear();
    for (DataLink* l : m_report.dataSets()) {
        LinkState s;
        s.link = l;
        m_links.push_back(s);
    }
    for (LinkState& s : m_links) {
        if (!s.link->master())
            continue;
        // A master is matched by its data set, not by name. When it is not among the report's
        // links, s.master keeps its initial value and openUsed handles that master directly.
        for (size_t j = 0; j < m_links.size(); ++j)
            if (m_links[j].link->dataSet() == s.link->master() && m_links[j].link != s.link) {
                s.master = int(j);
                break;
            }
    }
    for (const Placed& p : m_t.placed)
        bindPlaced(p);
    bindNodes(m_t.body);
    bindNodes(m_t.pageHeader);
    bindNodes(m_t.pageFooter);
    // a used detail needs its master's rows
    for (bool changed = true; changed;) {
        changed = false;
        for (LinkState& s : m_links)
            if (s.used && s.master >= 0 && !m_links[size_t(s.master)].used)
                changed = m_links[size_t(s.master)].used = true;
    }
}

void Engine::openUsed()
{
    std::vector<bool> done(m_links.size(), false);
    std::function<void(size_t)> open = [&](size_t i) {
        if (done[i])
            return;
        // Marked before the recursion, so that a circular chain of masters ends instead of
        // recursing forever.
        done[i] = true;
        LinkState& s = m_links[i];
        ado::DataSet* ds = s.link->dataSet();
        // The master has to be open first: the detail is run for the master's current record, or
        // for -1 when the master is not active.
        if (ado::DataSet* master = s.link->master()) {
            if (s.master >= 0)
                open(size_t(s.master));
            else if (!master->active())
                master->open();
            s.link->reopenFor(master->active() ? master->recNo() : -1);
        } else if (!ds->active()) {
            ds->open();
        }
        // A serial identifies one particular set of rows; cached counts and sums carry it in their
        // key.
        s.serial = nextSerial();
    };
    for (size_t i = 0; i < m_links.size(); ++i)
        if (m_links[i].used)
            open(i);

    // the fields, now that every used data set has its columns
    auto checkFields = [&](const Placed& p) {
        p.expression->forEachNode([&](const ExprNode& n) {
            if (n.kind != ExprNode::Kind::Field)
                return;
            const DataLink* link = m_links[size_t(n.link)].link;
            n.calc = link->calculatedIndex(n.field);
            n.column = -1;
            if (n.calc >= 0)
                return;
            // A hidden field is not offered, and a non-empty field list admits just its own names.
            // A listed name the query lacks gets its own message; other misses are reported as
            // unknown fields.
            const bool offered = !link->isHidden(n.field)
                && (link->fields().isEmpty() || link->fields().contains(n.field, Qt::CaseInsensitive));
            n.column = offered ? link->dataSet()->fieldIndex(n.field) : -1;
            if (n.column < 0 && offered && !link->fields().isEmpty())
                throw TemplateError(m_t.fileName, p.line, p.text,
                                    QStringLiteral("в запросе набора данных «%1» нет поля «%2»").arg(link->userName(), n.field));
            if (n.column < 0)
                throw unknownField(m_t, p, n, *link);
        });
    };
    for (const Placed& p : m_t.placed)
        checkFields(p);
}

// Checks a template's names without opening data sets: it binds with a temporary engine and asks
// each link whether it offers the field. Columns that a query really returns are checked later, in
// openUsed.
void Engine::checkNames(Report& report, const Template& t)
{
    Engine e(report, t, {});
    e.bind();
    for (const Placed& p : t.placed)
        p.expression->forEachNode([&](const ExprNode& n) {
            if (n.kind == ExprNode::Kind::Field && !e.m_links[size_t(n.link)].link->offers(n.field))
                throw unknownField(t, p, n, *e.m_links[size_t(n.link)].link);
        });
}

// ---------------------------------------------------------------- data

const std::vector<int>& Engine::visibleRows(int link)
{
    // The accepted rows are collected once and kept until reopenDetailsOf clears visibleValid. The
    // returned reference points into the link's state, so a caller that may cause a detail to be
    // run again has to copy the rows first.
    LinkState& s = m_links[size_t(link)];
    if (!s.visibleValid) {
        s.visible.clear();
        const ado::DataSet* ds = s.link->dataSet();
        if (ds->active())
            for (int r = 0; ds->hasRecord(r); ++r)
                if (s.link->accepts(r))
                    s.visible.push_back(r);
        s.visibleValid = true;
    }
    return s.visible;
}

// The row used outside a loop over this link: the data set's current record if the filter accepts
// it, else the first visible row, else -1 for no data.
int Engine::defaultRow(int link)
{
    const ado::DataSet* ds = m_links[size_t(link)].link->dataSet();
    if (!ds || !ds->active())
        return -1;
    const int r = ds->recNo();
    if (r >= 0 && m_links[size_t(link)].link->accepts(r))
        return r;
    const std::vector<int>& rows = visibleRows(link);
    return rows.empty() ? -1 : rows.front();
}

// Runs the used details of `link` for the master's given row, then does the same one level down,
// where the row comes from defaultRow. The row list is cleared before that call, since defaultRow
// may need the new one.
void Engine::reopenDetailsOf(int link, int row)
{
    const ado::DataSet* master = m_links[size_t(link)].link->dataSet();
    for (size_t j = 0; j < m_links.size(); ++j) {
        LinkState& d = m_links[j];
        if (!d.used || d.link->master() != master || int(j) == link)
            continue;
        d.link->reopenFor(row);
        d.serial = nextSerial();
        d.visibleValid = false;
        // Row numbers start again after reopening, so row 0 of the new data would otherwise be
        // given the calculated values of the old row 0.
        d.calcRow = -1;
        d.reopened = true;
        reopenDetailsOf(int(j), defaultRow(int(j)));
    }
}

// Puts details back on their masters' current records. If no detail was run again during the
// output, nothing is queried; if one was, the used details are all run again in master order.
void Engine::restoreDetails()
{
    bool any = false;
    for (const LinkState& s : m_links)
        any = any || s.reopened;
    if (!any)
        return;
    // masters first: a detail follows its master's current row again
    auto depth = [&](size_t i) {
        int d = 0;
        // Counts the steps up to the top master. The bound by the number of links ends the walk
        // even when masters form a circle.
        for (int k = m_links[i].master; k >= 0 && d < int(m_links.size()); k = m_links[size_t(k)].master)
            ++d;
        return d;
    };
    std::vector<size_t> order;
    for (size_t i = 0; i < m_links.size(); ++i)
        if (m_links[i].used && m_links[i].link->master())
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) < depth(b); });
    for (size_t i : order) {
        const ado::DataSet* master = m_links[i].link->master();
        m_links[i].link->reopenFor(master->active() ? master->recNo() : -1);
        m_links[i].reopened = false;
    }
}

// ---------------------------------------------------------------- evaluation

QVariant Engine::field(const ExprNode& node)
{
    int row = -1;
    bool found = false;
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
        if (it->link == node.link) {
            row = it->row;
            found = true;
            break;
        }
    if (!found)
        row = defaultRow(node.link);
    if (row < 0)
        return {};
    LinkState& s = m_links[size_t(node.link)];
    if (node.column >= 0)
        return s.link->dataSet()->value(row, node.column);
    // Calculated fields are worked out for the whole row at once and kept for that row, so several
    // of them in one row cost a single call.
    if (s.calcRow != row || s.calc.empty()) {
        s.calc = s.link->calculate(row);
        s.calcRow = row;
    }
    return s.calc.at(size_t(node.calc));
}

QVariant Engine::variable(Variable v)
{
    switch (v) {
    case Variable::Date: return m_date;
    case Variable::Time: return m_time;
    case Variable::Page: return m_page;
    case Variable::TotalPages: return m_totalPages;
    case Variable::Line:
        // The number comes from the innermost loop and starts at 1; group and row scopes are
        // passed over. Outside a loop the value is null.
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
            if (it->kind == Scope::Kind::Each)
                return it->index + 1;
        return {};
    }
    return {};
}

// Calls the host's function; without a handler the result is null. Errors of the data layer and of
// the report pass through unchanged. Other standard exceptions become a ValueError, which
// evaluatePlaced reports with the template line and the current rows.
QVariant Engine::callUser(const ExprNode& node, const QVariantList& args)
{
    if (!m_report.OnUserFunction)
        return {};
    const QString name = m_report.functions().at(node.userFunction).name;
    try {
        return m_report.OnUserFunction(name, args);
    } catch (const ado::Error&) {
        throw;
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw ValueError(QStringLiteral("функция %1: %2").arg(name, QString::fromUtf8(e.what())));
    }
}

QVariant Engine::aggregate(const ExprNode& node)
{
    // A count that names its data set covers that set's visible rows, wherever it stands. The key
    // has the node's id in the high 32 bits and the serial in the low ones: id 5 with serial 9
    // gives 21474836489.
    if (node.kind == ExprNode::Kind::Count && !node.dataSet.isEmpty()) {
        const quint64 key = (quint64(node.id) << 32) | m_links[size_t(node.link)].serial;
        auto it = m_aggregates.constFind(key);
        if (it != m_aggregates.constEnd())
            return *it;
        const QVariant v = value::fromDecimal(ado::Decimal(qint64(visibleRows(node.link).size())));
        m_aggregates.insert(key, v);
        return v;
    }
    // the range: the innermost group, else the [#each] whose data the sum reads, else all rows
    QList<int> reads;
    // Collects the links the summed expression reads; they decide which loop the sum belongs to.
    if (node.kind == ExprNode::Kind::Sum)
        forEachNode(*node.args.front(), [&](const ExprNode& x) {
            if (x.kind == ExprNode::Kind::Field && !reads.contains(x.link))
                reads << x.link;
        });
    int link = -1;
    std::vector<int> all;
    const std::vector<int>* rows = nullptr;
    int from = 0, to = 0;
    quint32 serial = 0;
    // Walks from the inside out and stops at the first match. A group matches whatever the sum
    // reads, while a loop matches a sum just when the sum reads its data; a plain count takes the
    // nearest loop or group.
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend() && link < 0; ++it) {
        if (it->kind == Scope::Kind::Group) {
            link = it->link;
            rows = it->rows;
            from = it->from;
            to = it->to;
            serial = it->serial;
        } else if (it->kind == Scope::Kind::Each && (node.kind == ExprNode::Kind::Count || reads.contains(it->link))) {
            link = it->link;
            rows = it->rows;
            from = 0;
            to = int(rows->size());
            serial = it->serial;
        }
    }
    if (link < 0) {
        link = reads.isEmpty() ? -1 : reads.front();
        // A plain count outside a loop and a sum that reads no field have no rows to run over, so
        // they give null.
        if (link < 0)
            return {};
        rows = &visibleRows(link);
        from = 0;
        to = int(rows->size());
        serial = m_links[size_t(link)].serial;
    }
    const quint64 key = (quint64(node.id) << 32) | serial;
    auto cached = m_aggregates.constFind(key);
    if (cached != m_aggregates.constEnd())
        return *cached;
    QVariant result;
    if (node.kind == ExprNode::Kind::Count) {
        // The range is half open: a group from row 4 up to, but not including, row 7 counts 3.
        result = value::fromDecimal(ado::Decimal(to - from));
    } else {
        ado::Decimal total;
        const std::vector<int> range(rows->begin() + from, rows->begin() + to);   // reopening may move `rows`
        for (int r : range) {
            Scope s;
            // The temporary row scope makes field() read row r. It has to come off on the error
            // path as well, or later lookups would see a leftover row.
            s.kind = Scope::Kind::Row;
            s.link = link;
            s.row = r;
            m_scopes.push_back(s);
            QVariant v;
            try {
                v = evaluate(*node.args.front(), *this);
            } catch (...) {
                m_scopes.pop_back();
                throw;
            }
            m_scopes.pop_back();
            // Nulls are skipped, so a sum over nulls alone, or over no rows, is 0 and not null.
            if (!value::isNull(v))
                total += value::requireNumber(v);
        }
        result = value::fromDecimal(total);
    }
    m_aggregates.insert(key, result);
    return result;
}

// Describes the loops being run, outermost first, with row numbers from 1, for use in an error
// message.
QString Engine::rowTrail() const
{
    QStringList parts;
    for (const Scope& s : m_scopes)
        if (s.kind == Scope::Kind::Each)
            parts << QStringLiteral("набор «%1», строка %2").arg(m_links[size_t(s.link)].link->userName()).arg(s.index + 1);
    return parts.join(QStringLiteral("; "));
}

void Engine::runtimeFail(const Placed& p, const QString& reason)
{
    throw RuntimeError(p.text, p.line, rowTrail(), reason);
}

// A value error knows the reason but not the place; here it gains the expression's text, its line
// and the row trail.
QVariant Engine::evaluatePlaced(int placedIndex)
{
    const Placed& p = m_t.placed[size_t(placedIndex)];
    try {
        return evaluate(p.expression->root(), *this);
    } catch (const ValueError& e) {
        runtimeFail(p, e.reason());
    }
}

QString Engine::imageHtml(const QImage& image, const QString& key, const Placed& p, double naturalScale)
{
    // Equal keys share one registered picture, so a logo repeated in each row is stored once. The
    // names last through the passes of a run, as does the picture store they point into.
    QString name = m_imageNames.value(key.toUtf8());
    if (name.isEmpty()) {
        name = QStringLiteral("tdr-image:%1").arg(m_imageNames.size() + 1);
        m_imageNames.insert(key.toUtf8(), name);
        m_result->m_images.insert(name, image);
    }
    double w, h;
    // A given width without a height keeps the proportions: 50.8 mm is 192 px, so a 200 by 100
    // picture comes out 192 by 96. A height without a width has no effect.
    if (p.widthMm > 0) {
        w = mmToPx(p.widthMm);
        h = p.heightMm > 0 ? mmToPx(p.heightMm) : w * image.height() / qMax(1, image.width());
    } else {
        w = image.width() * naturalScale;
        h = image.height() * naturalScale;
    }
    const double maxW = m_result->contentPx().width();
    // A picture wider than the content area is scaled down in both directions: 960 by 480 in an
    // area 672 wide becomes 672 by 336.
    if (w > maxW) {
        h = h * maxW / w;
        w = maxW;
    }
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />").arg(name).arg(qMax(1, qRound(w))).arg(qMax(1, qRound(h)));
}

QString Engine::render(int placedIndex)
{
    const Placed& p = m_t.placed[size_t(placedIndex)];
    const QVariant v = evaluatePlaced(placedIndex);
    switch (p.kind) {
    case Placed::Kind::Value: {
        QString text;
        try {
            text = value::format(v, p.format);
        } catch (const ValueError& e) {
            runtimeFail(p, e.reason());
        }
        QString html = escapeHtml(text);
        // The raw value is kept next to its printed text. Empty texts are left out, and so are
        // cells that hold more than this one value; m_values is null while headers and footers are
        // being measured.
        if (p.soleInCell && !text.isEmpty() && m_values)
            m_values->push_back({v, text});   // the exports find the cell by its place and text
        return html;
    }
    case Placed::Kind::Image: {
        if (value::isNull(v))
            return {};
        // Binary fields are taken as they are; other values are read as base64 text.
        QByteArray bytes = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray()
                                                                       : QByteArray::fromBase64(value::text(v).toLatin1());
        if (bytes.isEmpty())
            return {};
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return {};   // not a picture: nothing is printed in its place
        // The key comes from the picture's bytes, so the same picture from different rows or
        // fields is recognized.
        const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
        return imageHtml(image, QStringLiteral("img:") + QString::fromLatin1(key), p, 1.0);
    }
    case Placed::Kind::Barcode: {
        const QString data = value::text(v);
        if (data.isEmpty())
            return {};
        const BarcodeResult b = renderBarcode(p.symbology, data);
        if (b.image.isNull())
            runtimeFail(p, QStringLiteral("штрихкод %1 «%2»: %3").arg(p.barcodeType.toUpper(), data, b.error));
        // a module of 0.33 mm for bars, 0.5 mm for matrix codes
        const double scale = mmToPx(isMatrixBarcode(p) ? 0.5 : 0.33) / b.modulePx;
        return imageHtml(b.image, QStringLiteral("bc:%1:%2").arg(p.symbology).arg(data), p, scale);
    }
    }
    return {};
}

// ---------------------------------------------------------------- emitting

void Engine::tick()
{
    ++m_rowsDone;
    // The mask asks the callback at rows 64, 128 and so on, which keeps its cost low. A false
    // answer throws Cancelled, which unwinds the whole run.
    if ((m_rowsDone & 63) == 0 && m_progress && !m_progress(m_rowsDone))
        throw Cancelled();
}

// A requested page break waits until some literal opens a block that can carry it; literals
// without one pass through unchanged. The change is made on a copy, because the template's own
// text is used again for the next row.
void Engine::emitLiteral(const QString& html)
{
    if (m_pendingBreak && !html.isEmpty()) {
        QString copy = html;
        if (injectPageBreak(copy)) {
            m_pendingBreak = false;
            m_out += copy;
            return;
        }
    }
    m_out += html;
}

// Literals and holes alternate, starting and ending with a literal, so a chunk needs one more
// literal than it has holes. Rendered values go straight to m_out and cannot take a pending page
// break.
void Engine::emitChunk(const Chunk& c)
{
    for (size_t i = 0; i < c.holes.size(); ++i) {
        emitLiteral(c.literals.at(qsizetype(i)));
        m_out += render(c.holes[i]);
    }
    emitLiteral(c.literals.back());
}

void Engine::emitEach(const Node& n)
{
    const int link = linkIndex(n.dataSet, n.line, n.marker);
    const std::vector<int> rows = visibleRows(link);   // a copy: details may be run again below
    const size_t count = rows.size();
    // where each group starts, by level
    std::vector<std::vector<bool>> starts(n.groups.size(), std::vector<bool>(count, false));
    if (!n.groups.empty()) {
        std::vector<QVariant> previous(n.groups.size());
        for (size_t i = 0; i < count; ++i) {
            Scope s;
            s.kind = Scope::Kind::Row;
            s.link = link;
            s.row = rows[i];
            s.index = int(i);
            m_scopes.push_back(s);
            // Once an outer key changes, the inner levels start anew as well. Rows with keys
            // (A,1), (A,2), (B,2) start the outer level at rows 1 and 3 and the inner one at all
            // three, though the last two inner keys are equal.
            bool changed = i == 0;
            for (size_t g = 0; g < n.groups.size(); ++g) {
                QVariant key;
                try {
                    key = evaluatePlaced(n.groups[g].key);
                    changed = changed || !value::equal(key, previous[g]);
                } catch (const ValueError& e) {   // comparing keys of different kinds
                    runtimeFail(m_t.placed[size_t(n.groups[g].key)], e.reason());
                }
                starts[g][i] = changed;
                previous[g] = key;
            }
            m_scopes.pop_back();
        }
    }
    Scope each;
    each.kind = Scope::Kind::Each;
    each.link = link;
    each.rows = &rows;
    each.serial = nextSerial();
    m_scopes.push_back(each);
    // The scope is addressed by its position: nested loops push onto the same vector, which may
    // move its elements and invalidate a reference.
    const size_t eachDepth = m_scopes.size() - 1;
    std::vector<int> groupStart(n.groups.size(), 0);
    for (size_t i = 0; i < count; ++i) {
        m_scopes[eachDepth].index = int(i);
        m_scopes[eachDepth].row = rows[i];
        // Comes before anything is printed for the row, so that group headers already see this
        // row's details.
        reopenDetailsOf(link, rows[i]);
        if (n.newPage && i > 0)
            m_pendingBreak = true;
        // Counts the row for emitTable, which leaves out a table whose loops had no rows.
        ++m_tableRows;
        for (size_t g = 0; g < n.groups.size(); ++g) {
            if (!starts[g][i])
                continue;
            groupStart[g] = int(i);
            // The header's scope covers the whole group, up to the next start on this level, so a
            // sum in a header equals the one in the footer.
            size_t end = i + 1;
            while (end < count && !starts[g][end])
                ++end;
            Scope gs;
            gs.kind = Scope::Kind::Group;
            gs.link = link;
            gs.row = rows[i];
            gs.rows = &rows;
            gs.from = int(i);
            gs.to = int(end);
            gs.serial = nextSerial();
            m_scopes.push_back(gs);
            emitNodes(n.groups[g].header);
            m_scopes.pop_back();
        }
        emitNodes(n.children);
        // Footers close from the innermost level outwards, the reverse of the headers. A level
        // closes when the next row starts it anew, or after the last row.
        for (size_t g = n.groups.size(); g-- > 0;) {
            if (i + 1 < count && !starts[g][i + 1])
                continue;
            Scope gs;
            gs.kind = Scope::Kind::Group;
            gs.link = link;
            gs.row = rows[i];
            gs.rows = &rows;
            gs.from = groupStart[g];
            gs.to = int(i + 1);
            gs.serial = nextSerial();
            m_scopes.push_back(gs);
            emitNodes(n.groups[g].footer);
            m_scopes.pop_back();
        }
        tick();
    }
    m_scopes.pop_back();
}

// Gives the first row of `html` the column widths (px), replacing widths of its own.
QString withColumnWidths(const QString& html, const std::vector<int>& widths)
{
    static const QRegularExpression widthAttribute(QStringLiteral("\\swidth=\"[^\"]*\""));
    static const QRegularExpression colspan(QStringLiteral("colspan=\"(\\d+)\""));
    QString out = html;
    const qsizetype row = out.indexOf(QLatin1String("<tr"));
    if (row < 0)
        return out;
    int depth = 0;
    size_t column = 0;
    // Walks the tags of the first row and tracks nested tables by depth, so their cells and row
    // ends are not taken for those of this row.
    for (qsizetype pos = out.indexOf(QLatin1Char('<'), row + 1); pos >= 0; pos = out.indexOf(QLatin1Char('<'), pos + 1)) {
        const QStringView rest = QStringView(out).mid(pos + 1);
        if (rest.startsWith(QLatin1String("table")))
            ++depth;
        else if (rest.startsWith(QLatin1String("/table")))
            --depth;
        else if (depth == 0 && rest.startsWith(QLatin1String("/tr")))
            break;
        else if (depth == 0 && rest.startsWith(QLatin1String("td"))) {
            const qsizetype end = out.indexOf(QLatin1Char('>'), pos);
            QString tag = out.mid(pos, end - pos);
            const QRegularExpressionMatch span = colspan.match(tag);
            const int columns = span.hasMatch() ? qMax(1, span.captured(1).toInt()) : 1;
            // A cell over several columns keeps its own width but still advances the column. With
            // widths 100, 60, 50 and a first cell of colspan 2, the next cell gets 50. A width of
            // 0 means not measured and is left alone.
            if (columns == 1 && column < widths.size() && widths[column] > 0) {
                tag.remove(widthAttribute);
                // Position 3 is just after "<td", ahead of the cell's other attributes.
                tag.insert(3, QStringLiteral(" width=\"%1\"").arg(widths[column]));
                out.replace(pos, end - pos, tag);
            }
            column += size_t(columns);
        }
    }
    return out;
}

// Opens a part of the current table. The first opening tag goes through emitLiteral so that it can
// take a pending page break; later parts close the previous table, add the separator and repeat
// the header with the fixed widths.
void Engine::startTableChunk(bool first)
{
    TableState& t = m_tables.back();
    if (first) {
        emitLiteral(t.node->tableOpen);
        // Remembers where the first part's rows begin, so that emitTableRows can measure and
        // rewrite them if the table turns out to be long.
        t.firstRowAt = m_out.size();
        m_out += t.header;
    } else {
        // a zero-high paragraph between the parts of one table; the pages show them as one
        m_out += t.node->tableClose;
        m_out += QStringLiteral("<p style=\" margin:0px; line-height:0px; font-size:1px; -qt-user-state:%1;\"></p>\n")
                     .arg(kTablePartSeparator);
        m_out += t.node->tableOpen;
        m_out += withColumnWidths(t.header, t.widths);
    }
    t.rowsInChunk = 0;
    // Without a header to carry the widths, the first row printed in a later part has to carry
    // them.
    t.needWidths = !first && t.header.isEmpty();
}

// The widths the columns of a long table's first part take by themselves: every part
// gets them, so that the parts line up.
std::vector<int> Engine::measureColumns(const QString& rows) const
{
    // Lays out the first part alone, with the template's own head and the real content width, and
    // reads the widths of the first top-level table. They are rounded to whole pixels for the
    // width attribute.
    const TableState& t = m_tables.back();
    Document scratch;
    scratch.setHtml(m_t.head + t.node->tableOpen + rows + t.node->tableClose + m_t.tail);
    scratch.setTextWidth(m_result->contentPx().width());
    std::vector<int> widths;
    for (QTextFrame* f : scratch.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(f)) {
            for (double w : tableColumnWidths(table))
                widths.push_back(qRound(w));
            break;
        }
    return widths;
}

void Engine::emitTableRows(const Chunk& rows)
{
    TableState& t = m_tables.back();
    // The check comes before the rows are added, so a new part starts only when there is something
    // to put in it, and a table that exactly fills one part is not split.
    if (t.rowsInChunk >= kRowsPerTable) {
        if (t.widths.empty()) {   // the table goes on: its first part fixes the widths
            const QString first = m_out.mid(t.firstRowAt);
            t.widths = measureColumns(first);
            m_out.truncate(t.firstRowAt);
            m_out += withColumnWidths(first, t.widths);
        }
        startTableChunk(false);
    }
    // The rows are built in an empty m_out, so that they can be counted and given widths without
    // searching the output made so far.
    QString outer = std::move(m_out);
    m_out.clear();
    emitChunk(rows);
    QString html = std::move(m_out);
    m_out = std::move(outer);
    if (t.needWidths) {
        html = withColumnWidths(html, t.widths);
        t.needWidths = false;
    }
    // Counts row tags and not calls, since one chunk may hold several rows or none.
    t.rowsInChunk += int(html.count(QLatin1String("<tr")));
    m_out += html;
}

void Engine::emitTable(const Node& n)
{
    std::function<bool(const std::vector<Node>&)> hasEach = [&](const std::vector<Node>& nodes) {
        for (const Node& c : nodes)
            if (c.kind == Node::Kind::Each || hasEach(c.children))
                return true;
        return false;
    };
    // The state as it was before the table, kept so that a table left out leaves no trace: the
    // page break still waits and the cell values gathered inside it are dropped. The row count is
    // saved too, so that a nested table does not disturb its outer one.
    const bool pending = m_pendingBreak;
    const int outerRows = m_tableRows;
    const size_t values = m_values ? m_values->size() : 0;
    QString outer = std::move(m_out);
    m_out.clear();
    m_tableRows = 0;
    TableState state;
    state.node = &n;
    if (!n.headerRows.empty()) {
        // made once; every part of a long table repeats it
        QString header = QStringLiteral("<thead>");
        // Built before the table goes on the stack, so header rows do not count towards the size
        // of a part.
        for (const Chunk& row : n.headerRows) {
            QString saved = std::move(m_out);
            m_out.clear();
            emitChunk(row);
            header += m_out;
            m_out = std::move(saved);
        }
        state.header = header + QStringLiteral("</thead>");
    }
    m_tables.push_back(state);
    try {
        startTableChunk(true);
        emitNodes(n.children);
    } catch (...) {
        m_tables.pop_back();
        throw;
    }
    m_tables.pop_back();
    m_out += n.tableClose;
    QString table = std::move(m_out);
    m_out = std::move(outer);
    // a table whose data rows all came out empty is left out with its header
    if (hasEach(n.children) && m_tableRows == 0) {
        m_pendingBreak = pending;
        if (m_values)
            m_values->resize(values);
    } else {
        m_out += table;
    }
    m_tableRows = outerRows;
}

void Engine::emitNodes(const std::vector<Node>& nodes)
{
    for (const Node& n : nodes) {
        switch (n.kind) {
        case Node::Kind::Html:
            // Inside a table the HTML consists of rows and may have to start a new part; elsewhere
            // it is written as it comes.
            if (m_tables.empty())
                emitChunk(n.html);
            else
                emitTableRows(n.html);
            break;
        case Node::Kind::Each:
            emitEach(n);
            break;
        case Node::Kind::If:
            if (value::truth(evaluatePlaced(n.condition)))
                emitNodes(n.children);
            break;
        case Node::Kind::Table:
            emitTable(n);
            break;
        }
    }
}

// Generates one piece of HTML on its own: the outer output is set aside, no page break carries
// over from the previous piece, and cell values go to `values`, or nowhere when it is null.
QString Engine::generate(const std::vector<Node>& nodes, PreparedReport::CellValues* values)
{
    QString outer = std::move(m_out);
    m_out.clear();
    m_pendingBreak = false;
    m_values = values;
    emitNodes(nodes);
    m_values = nullptr;
    QString html = std::move(m_out);
    m_out = std::move(outer);
    return html;
}

// ---------------------------------------------------------------- the run

std::shared_ptr<PreparedReport> Engine::run()
{
    // Taken once, so that the passes and pages agree on date and time. Milliseconds are cut off.
    m_date = QDate::currentDate();
    m_time = QTime::currentTime();
    m_time = QTime(m_time.hour(), m_time.minute(), m_time.second());
    bind();
    // Stands before openUsed, so the details are put back also when opening, evaluation or a
    // cancel throws.
    Restore restore{[this] { restoreDetails(); }};
    openUsed();

    m_result = std::make_shared<PreparedReport>();
    m_result->page = m_t.page;
    m_result->m_head = m_t.head;
    m_result->m_tail = m_t.tail;
    const QSizeF content = m_result->contentPx();

    auto heightOf = [&](const QString& html) {
        auto doc = m_result->headerFooterDocument(html);
        return doc->size().height();
    };

    int total = 0;
    int pages = 0;
    // The first pass assumes 0 pages. If the body prints the total and comes out at 12 pages, the
    // second pass uses 12 and ends the loop if it gives 12 again. A body that does not use the
    // total needs one pass.
    for (int pass = 0; pass < 3; ++pass) {
        m_result->m_bodyValues.clear();
        // Serials of data sets do not change between passes, so a sum that depends on the page
        // count would otherwise come back from the cache with the previous total.
        m_aggregates.clear();
        m_report.m_passPageCount = total;
        m_report.m_pageCountAsked = false;
        m_totalPages = total;
        m_page = 1;
        // Heights are measured with the text of page 1 and rounded up to whole pixels; what they
        // leave of the content area is the body's height.
        m_result->m_headerHeight = m_t.pageHeader.empty() ? 0 : std::ceil(heightOf(generate(m_t.pageHeader, nullptr)));
        m_result->m_footerHeight = m_t.pageFooter.empty() ? 0 : std::ceil(heightOf(generate(m_t.pageFooter, nullptr)));
        m_page = 0;
        m_result->m_bodyHeight = content.height() - m_result->m_headerHeight - m_result->m_footerHeight;
        // At 96 dpi the limit of 10 mm is about 37.8 px.
        if (m_result->m_bodyHeight < mmToPx(10))
            throw Error(QStringLiteral("Колонтитулы шаблона «%1» не оставляют места на странице.").arg(m_t.fileName));
        const QString html = generate(m_t.body, &m_result->m_bodyValues);
        auto body = std::make_unique<Document>();
        // The pictures have to be known before setHtml, because the body finds them by name.
        for (auto it = m_result->m_images.constBegin(); it != m_result->m_images.constEnd(); ++it)
            body->addImage(it.key(), it.value());
        body->setHtml(m_t.head + html + m_t.tail);
        body->setTextWidth(content.width());
        m_result->m_body = std::move(body);
        m_result->paginate();
        pages = m_result->pageCount();
        // The total may also be read by host code through the report, which sets a flag; either
        // use makes the count matter.
        const bool countUsed = m_t.bodyUsesTotalPages || m_report.m_pageCountAsked;
        if (!countUsed || pages == total)
            break;
        total = pages;
    }
    // Page headers and footers see the final count, whichever pass ended the loop.
    m_totalPages = pages;
    m_report.m_passPageCount = pages;
    for (int p = 0; p < pages; ++p) {
        m_page = p + 1;
        if (!m_t.pageHeader.empty()) {
            // The entry is appended first and filled in place, which keeps the lists of values and
            // of HTML in step, one entry per page.
            m_result->m_headerValues.append(PreparedReport::CellValues());
            m_result->m_headers << generate(m_t.pageHeader, &m_result->m_headerValues.back());
        }
        if (!m_t.pageFooter.empty()) {
            m_result->m_footerValues.append(PreparedReport::CellValues());
            m_result->m_footers << generate(m_t.pageFooter, &m_result->m_footerValues.back());
        }
    }
    return m_result;
}

} // namespace report
