// Cutting the body into pages. The body is one document laid out at the content
// width without pages; the page breaks go between its lines and table rows, where a
// template asks for one, and inside a single line or row only when it is taller than
// a page. A table's header rows come again at the top of every page the table
// continues on. The parts of a long table (Engine makes one of at most a few dozen
// rows each, with the same columns and header, joined by a zero-high paragraph) are
// laid out one under the other as one table; a part's own header is never shown.
#include "PreparedReport.h"
#include <QAbstractTextDocumentLayout>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

namespace report {

namespace {

constexpr double kEpsilon = 0.01;

bool isSeparator(const QTextBlock& b)
{
    return b.userState() == kTablePartSeparator && b.length() <= 1;
}

// where row `r` of a laid-out table begins: its cells' first lines, less their
// paragraphs' margins, the cells' padding and top borders
double rowTop(QTextTable* table, int r, QAbstractTextDocumentLayout* layout)
{
    const QTextTableFormat tf = table->format();
    double top = -1;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        if (cell.row() != r || cell.column() != c)
            continue;
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        const QTextBlock first = cell.firstCursorPosition().block();
        const double padding = cf.hasProperty(QTextFormat::TableCellTopPadding) ? cf.topPadding() : tf.cellPadding();
        // the cell's top edge (a page that begins here leaves the spacing above to the
        // page before, where it is the line under the previous row)
        const double y = layout->blockBoundingRect(first).top() - first.blockFormat().topMargin() - padding - cf.topBorder();
        top = top < 0 ? y : std::min(top, y);
    }
    return top;
}

} // namespace

void PreparedReport::paginate()
{
    m_pages.clear();
    m_elements.clear();
    m_groups.clear();
    m_pageHeaderOf.clear();

    // where a page may begin, in the order of the document
    struct Unit {
        double top = 0;
        size_t element = 0;
        int row = -1;            // a table row, or -1 for a line of a paragraph
        bool breakBefore = false;
        bool skip = false;       // the header row of a continuing part
        bool groupHeader = false;
    };
    std::vector<Unit> units;
    QAbstractTextDocumentLayout* layout = m_body->documentLayout();
    double last = 0;
    double bottom = 0;            // where the element before ends
    bool breakAfter = false;
    bool afterSeparator = false;
    QTextTable* previousTable = nullptr;
    int previousGroup = -1;
    auto add = [&](Unit u) {
        u.top = std::max(u.top, last);   // never back up the document
        last = u.top;
        units.push_back(u);
    };
    for (auto it = m_body->rootFrame()->begin(); !it.atEnd(); ++it) {
        Element e;
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            e.table = table;
            const QTextTableFormat tf = table->format();
            const bool continues = afterSeparator && previousTable
                && previousTable->columns() == table->columns();
            if (continues) {
                e.group = previousGroup;
            } else {
                e.group = int(m_groups.size());
                Group g;
                g.first = table;
                g.headerRows = std::clamp(tf.headerRowCount(), 0, table->rows() - 1);
                m_groups.push_back(g);
            }
            const int headerRows = std::clamp(tf.headerRowCount(), 0, table->rows() - 1);
            QRectF frame = layout->frameBoundingRect(table);
            frame.setTop(std::max(frame.top(), bottom));
            e.rowPage.assign(size_t(table->rows()), 0);
            m_elements.push_back(e);
            if (continues && headerRows == 0) {
                // the part's top edge: the part above already drew the line there
                Unit band;
                band.top = frame.top();
                band.element = m_elements.size() - 1;
                band.skip = true;
                add(band);
            }
            for (int r = 0; r < table->rows(); ++r) {
                Unit u;
                u.top = r == 0 && !(continues && headerRows == 0) ? frame.top() : rowTop(table, r, layout);
                u.element = m_elements.size() - 1;
                u.row = r;
                u.breakBefore = r == 0 && ((tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || breakAfter);
                u.skip = continues && r < headerRows;
                u.groupHeader = !continues && r < headerRows;
                add(u);
            }
            Group& g = m_groups[size_t(e.group)];
            if (!continues && g.headerRows > 0) {
                g.top = frame.top();
                g.bottom = rowTop(table, g.headerRows, layout);
            }
            breakAfter = tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
            bottom = std::max(bottom, frame.bottom());
            previousTable = table;
            previousGroup = e.group;
            afterSeparator = false;
            continue;
        }
        const QTextBlock b = it.currentBlock();
        if (!b.isValid())
            continue;
        e.block = b;
        // the separator, and the empty paragraph a table always leaves before it
        auto next = it;
        ++next;
        e.separator = isSeparator(b)
            || (b.length() <= 1 && !next.atEnd() && !next.currentFrame() && isSeparator(next.currentBlock()));
        m_elements.push_back(e);
        if (e.separator) {   // no page begins at it: it stays with the part above
            afterSeparator = true;
            continue;
        }
        previousTable = nullptr;
        afterSeparator = false;
        const QTextBlockFormat f = b.blockFormat();
        const QRectF rect = layout->blockBoundingRect(b);
        const QTextLayout* lines = b.layout();
        Unit u;
        // its top margin, where the layout did not let it reach into the element above
        u.top = std::max(rect.top() - f.topMargin(), bottom);
        u.element = m_elements.size() - 1;
        u.breakBefore = (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || breakAfter;
        add(u);
        for (int i = 1; lines && i < lines->lineCount(); ++i) {
            Unit line;
            line.top = rect.top() + lines->lineAt(i).y();
            line.element = u.element;
            add(line);
        }
        breakAfter = f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
        bottom = std::max(bottom, rect.bottom());
    }
    const double end = std::max(last, layout->documentSize().height());

    // the pages
    const double height = m_bodyHeight;
    double y = 0;
    bool placed = false;
    auto newPage = [&] {
        m_pages.emplace_back();
        m_pageHeaderOf.push_back(-1);
        y = 0;
        placed = false;
    };
    auto place = [&](double top, double bottom) {
        std::vector<Slice>& page = m_pages.back();
        if (!page.empty() && std::abs(page.back().bottom - top) < kEpsilon
            && std::abs(page.back().y + (page.back().bottom - page.back().top) - y) < kEpsilon)
            page.back().bottom = bottom;
        else
            page.push_back({top, bottom, y});
        y += bottom - top;
        placed = true;
    };
    auto repeatHeader = [&](const Unit& u) {
        const Element& e = m_elements[u.element];
        if (u.row < 0 || u.groupHeader || e.group < 0)
            return;
        const Group& g = m_groups[size_t(e.group)];
        if (g.headerRows <= 0 || g.bottom - g.top >= height)
            return;
        place(g.top, g.bottom);
        m_pageHeaderOf.back() = e.group;
    };
    newPage();
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        Element& e = m_elements[u.element];
        double top = u.top;
        const double bottom = i + 1 < units.size() ? units[i + 1].top : end;
        if (u.skip) {
            if (u.row >= 0)
                e.rowPage[size_t(u.row)] = -1;
            continue;
        }
        if (u.breakBefore && placed)
            newPage();
        if (placed && y + (bottom - top) > height + kEpsilon)
            newPage();
        if (!placed)
            repeatHeader(u);
        const int page = int(m_pages.size()) - 1;
        if (u.row >= 0)
            e.rowPage[size_t(u.row)] = page;
        else if (u.row < 0 && (i == 0 || units[i - 1].element != u.element))
            e.page = page;
        // a line or row taller than what is left of an empty page is cut
        while (y + (bottom - top) > height + kEpsilon) {
            const double part = height - y;
            if (part > 1)
                place(top, top + part);
            top += std::max(part, 0.0);
            newPage();
            repeatHeader(u);
        }
        if (bottom > top)
            place(top, bottom);
    }
    // a separator's page is the page of the part above it
    for (size_t k = 0; k < m_elements.size(); ++k)
        if (m_elements[k].separator && k > 0 && m_elements[k - 1].table && !m_elements[k - 1].rowPage.empty())
            m_elements[k].page = std::max(0, m_elements[k - 1].rowPage.back());
}

} // namespace report
