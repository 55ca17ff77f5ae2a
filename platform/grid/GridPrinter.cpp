/*
 * Lays a table view, or a picture of another component, out over paper pages and paints them on a
 * printer or PDF writer. PrintLink resolves its component to a table view, and layoutOf() flattens
 * that view into a list of equally high lines. render() then cuts the list into pages and
 * drawLine() paints them one by one. Printing, preview and PDF output share render(), which works
 * in device units from the paper's corner and takes its page geometry from m_page. The device's
 * own layout has to be set before render() is called, since it is only read there.
 */
#include "GridPrinter.h"
#include "Grid.h"
#include "GridTypes.h"
#include "TableView.h"
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <vector>

namespace grid {

// --- dialogs

bool PrintDialogs::print(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialogs::preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Capturing paint by reference holds because exec() below returns only once the dialog is
    // closed, and the connection ends with the dialog.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(p); });
    dialog.exec();
}

bool PrintDialogs::pageSetup(QWidget* parent, QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// Created on first use and not null afterwards, since setPrintDialogs() replaces a null argument
// with the standard object; printDialogs() relies on this when it dereferences.
std::unique_ptr<PrintDialogs>& installedDialogs()
{
    static std::unique_ptr<PrintDialogs> d = std::make_unique<PrintDialogs>();
    return d;
}

// One line of a printed table: the band captions, the column captions, a data row, a
// group row, the footer of a group, or the view's footer.
struct Line {
    enum Kind { Bands, Captions, Data, GroupRow, GroupFooter, Footer };
    Kind kind = Data;
    int modelRow = -1;    // Data: the record; GroupRow, GroupFooter: the group's row
    int level = 0;        // GroupRow, GroupFooter
};

// What a page of a table shows: the lines [first, last) of the body.
struct TableLayout {
    const TableView* view = nullptr;
    QList<Column*> columns;             // visible, in display order
    std::vector<double> x;              // left edge of each column, and the right edge after the last
    std::vector<Line> head;             // printed at the top of every page
    std::vector<Line> body;
    bool banded = false;
};

// Turns the view into printable lines and column edges. Columns share the width in proportion to
// their screen widths: widths 50 and 150 over 600 units starting at 40 give the edges 40, 190 and
// 640. A width below 1 counts as 1, so such a column still gets a share.
TableLayout layoutOf(const TableView* view, double left, double width)
{
    TableLayout t;
    t.view = view;
    t.columns = view->visibleColumns();
    double total = 0;
    for (Column* c : t.columns)
        total += std::max(1, c->width());
    double pos = left;
    t.x.push_back(pos);
    for (Column* c : t.columns) {
        pos += width * std::max(1, c->width()) / (total > 0 ? total : 1);
        t.x.push_back(pos);
    }
    const auto* banded = qobject_cast<const BandedTableView*>(view);
    // Band lines are added only under this condition, which is what lets drawLine() cast the view
    // to BandedTableView without a check.
    t.banded = banded && banded->bandHeadersVisible() && banded->bandCount() > 0;
    if (t.banded)
        t.head.push_back({Line::Bands});
    if (view->headerVisible())
        t.head.push_back({Line::Captions});

    // One column with a group summary is enough to give every group a footer line; the other
    // columns stay blank in it when their text is empty.
    bool groupFooters = false;
    for (Column* c : t.columns)
        groupFooters = groupFooters || view->hasGroupSummary(c);
    std::vector<std::pair<int, int>> open;   // group rows not closed yet: (model row, level)
    // Closes the open groups at this level or deeper, innermost first, so footers come out nested.
    // With levels 0 and 1 open, a new row of level 1 closes only the inner group, while a row of
    // level 0 closes both.
    auto closeTo = [&](int level) {
        while (!open.empty() && open.back().second >= level) {
            if (groupFooters)
                t.body.push_back({Line::GroupFooter, open.back().first, open.back().second});
            open.pop_back();
        }
    };
    const int rows = view->modelRowCount();
    t.body.reserve(size_t(rows) + 8);
    for (int row = 0; row < rows; ++row) {
        const int level = view->groupLevelOfModelRow(row);
        if (level >= 0) {
            closeTo(level);
            t.body.push_back({Line::GroupRow, row, level});
            open.emplace_back(row, level);
        } else {
            // A data line stores the record number, not the model row, because displayText() is
            // later called with it; group lines keep the model row, which groupRowText() and
            // groupSummaryText() are given.
            t.body.push_back({Line::Data, view->recordOfModelRow(row)});
        }
    }
    // Groups still open after the last row get their footers here, ahead of the view's footer.
    closeTo(0);
    bool footer = false;
    for (Column* c : t.columns)
        footer = footer || c->footerSummary() != SummaryKind::None;
    if (footer)
        t.body.push_back({Line::Footer});
    return t;
}

const QColor HeadGround(0xD8, 0xD8, 0xD8);
const QColor GroupGround(0xEC, 0xEC, 0xEC);

void drawCellText(QPainter& p, const QRectF& cell, const QString& text, Qt::Alignment align, double pad)
{
    const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
    // Measured with the painter's current font, so the caller must set the font, bold for group
    // rows, before calling.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width()));
    p.drawText(inner, int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// One line of a table: grounds, rules in gray, texts in black.
void drawLine(QPainter& p, const TableLayout& t, const Line& line, double y, double h, bool shading, double pad,
              const QPen& rules)
{
    p.setPen(rules);
    const double left = t.x.front();
    const double right = t.x.back();
    const QRectF whole(left, y, right - left, h);
    switch (line.kind) {
    case Line::Bands: {
        const auto* banded = static_cast<const BandedTableView*>(t.view);
        if (shading)
            p.fillRect(whole, HeadGround);
        int i = 0;
        while (i < t.columns.size()) {
            const int band = t.columns[i]->band();
            int j = i + 1;
            // Merges neighbouring columns of the same band into one cell: bands 0, 0, 1 give a
            // cell over two columns and a cell over one. A band split by another column gets a
            // cell for each run. Index j may equal the column count, where x still holds the right
            // edge.
            while (j < t.columns.size() && t.columns[j]->band() == band)
                ++j;
            const QRectF cell(t.x[size_t(i)], y, t.x[size_t(j)] - t.x[size_t(i)], h);
            p.drawRect(cell);
            p.setPen(Qt::black);
            if (band >= 0 && banded->bandVisible(band))
                drawCellText(p, cell, banded->bandCaption(band), Qt::AlignHCenter, pad);
            // The pen goes back to the rule color because the next cell's frame is drawn with it.
            p.setPen(rules);
            i = j;
        }
        return;
    }
    case Line::Captions:
        if (shading)
            p.fillRect(whole, HeadGround);
        for (int i = 0; i < t.columns.size(); ++i) {
            const QRectF cell(t.x[size_t(i)], y, t.x[size_t(i) + 1] - t.x[size_t(i)], h);
            p.drawRect(cell);
            p.setPen(Qt::black);
            drawCellText(p, cell, t.columns[i]->headerText(), Qt::AlignLeft, pad);
            p.setPen(rules);
        }
        return;
    case Line::GroupRow: {
        if (shading)
            p.fillRect(whole, GroupGround);
        p.drawRect(whole);
        p.setPen(Qt::black);
        const double indent = pad * 4 * line.level;
        QFont bold = p.font();
        bold.setBold(true);
        p.save();
        p.setFont(bold);
        drawCellText(p, whole.adjusted(indent, 0, 0, 0), t.view->groupRowText(line.modelRow), Qt::AlignLeft, pad);
        p.restore();
        return;
    }
    case Line::Data:
    case Line::GroupFooter:
    case Line::Footer:
        if (shading && line.kind != Line::Data)
            p.fillRect(whole, line.kind == Line::Footer ? HeadGround : GroupGround);
        // Only the bottom and the column edges are ruled; the rule above belongs to the line
        // before.
        p.drawLine(QPointF(left, y + h), QPointF(right, y + h));
        for (size_t i = 0; i < t.x.size(); ++i)
            p.drawLine(QPointF(t.x[i], y), QPointF(t.x[i], y + h));
        p.setPen(Qt::black);
        for (int i = 0; i < t.columns.size(); ++i) {
            Column* c = t.columns[i];
            const QString text = line.kind == Line::Data          ? t.view->displayText(line.modelRow, c)
                                 : line.kind == Line::GroupFooter ? t.view->groupSummaryText(line.modelRow, c)
                                                                  : t.view->footerText(c);
            if (!text.isEmpty())
                drawCellText(p, QRectF(t.x[size_t(i)], y, t.x[size_t(i) + 1] - t.x[size_t(i)], h), text,
                             c->alignment(), pad);
        }
        return;
    }
}

} // namespace

PrintDialogs& printDialogs() { return *installedDialogs(); }

void setPrintDialogs(std::unique_ptr<PrintDialogs> d)
{
    // Destroys the object installed before, so a reference kept from printDialogs() must not be
    // used after this call.
    installedDialogs() = d ? std::move(d) : std::make_unique<PrintDialogs>();
}

// --- the link

PrintLink::PrintLink(QObject* parent) : QObject(parent) {}

// A grid is resolved at each call, so the view active at that moment is printed. The result is
// null when the component has been deleted, since QPointer then clears itself, or when the active
// view is not a table.
TableView* PrintLink::tableView() const
{
    if (auto* view = qobject_cast<TableView*>(m_component.data()))
        return view;
    if (auto* g = qobject_cast<Grid*>(m_component.data()))
        return qobject_cast<TableView*>(g->activeView());
    return nullptr;
}

void PrintLink::setUpPrinter(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(m_page.paper),
                                      m_page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      m_page.margins, QPageLayout::Millimeter));
    printer.setDocName(m_caption);
}

// Returns 0 without touching the device when there is neither a table view nor a picture; callers
// read that as nothing to print. Throws GridError when painting cannot start.
int PrintLink::render(QPagedPaintDevice* device, int resolution) const
{
    const TableView* view = tableView();
    QImage picture;
    if (!view && m_component && pictureOf)
        picture = pictureOf(m_component);
    if (!view && picture.isNull())
        return 0;

    // Device units per millimetre. At 300 dpi this is about 11.81, so a 12.7 mm margin becomes 150
    // units.
    const double mm = resolution / 25.4;
    const QSizeF paperMm = QPageSize(m_page.paper).size(QPageSize::Millimeter);
    // QPageSize gives the upright size, so landscape swaps the sides by hand.
    const QSizeF paper = m_page.landscape ? QSizeF(paperMm.height() * mm, paperMm.width() * mm)
                                          : QSizeF(paperMm.width() * mm, paperMm.height() * mm);
    const QRectF content(m_page.margins.left() * mm, m_page.margins.top() * mm,
                         paper.width() - (m_page.margins.left() + m_page.margins.right()) * mm,
                         paper.height() - (m_page.margins.top() + m_page.margins.bottom()) * mm);

    QPainter p;
    if (!p.begin(device))
        throw GridError(QStringLiteral("Не удалось начать печать."));
    // coordinates from the paper's corner, whatever margins the device keeps itself
    p.translate(-QPointF(device->pageLayout().paintRectPixels(resolution).topLeft()));
    QFont font = QGuiApplication::font();
    font.setPointSizeF(8);
    p.setFont(font);
    // Measured against the device, so that heights and paddings come out in its units and not in
    // screen pixels.
    const QFontMetricsF metrics(font, device);
    const double h = metrics.height() * 1.5;
    const double pad = metrics.averageCharWidth() * 0.5;
    QFont titleFont = font;
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    const double titleHeight = m_title.isEmpty() ? 0 : QFontMetricsF(titleFont, device).height() * 2;

    // pages: the lines of the body each page holds (a picture: one page)
    TableLayout table;
    std::vector<std::pair<size_t, size_t>> pages;
    if (view) {
        table = layoutOf(view, content.left(), content.width());
        const double headHeight = h * double(table.head.size());
        size_t first = 0;
        // The loop runs at least once, so a table without rows still prints a page with its
        // captions. The title takes room on the first page only, the head lines on each. With 30
        // line heights of content, 2 of head and 3 of title, 60 lines split into [0, 25), [25, 53)
        // and [53, 60).
        do {
            const double room = content.height() - headHeight - (pages.empty() ? titleHeight : 0);
            // At least one line per page, even when the room is too small; with zero the loop
            // would never advance.
            const size_t fits = size_t(std::max(1.0, std::floor(room / h)));
            const size_t last = std::min(table.body.size(), first + fits);
            pages.emplace_back(first, last);
            first = last;
        } while (first < table.body.size());
    } else {
        pages.emplace_back(0, 0);
    }

    // Taken once before the loop, so all pages carry the same time.
    const QString printedAt = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    // 0.15 mm wide but at least one unit: about 1.77 at 300 dpi, while 96 dpi would give 0.57 and
    // is raised to 1.
    const QPen gridPen(QColor(0x80, 0x80, 0x80), std::max(1.0, mm * 0.15));
    for (size_t page = 0; page < pages.size(); ++page) {
        // Starting the painter has already opened the first page, so a new one is requested only
        // from the second on.
        if (page > 0)
            device->newPage();
        // the page header and footer, between the paper's edge and the margins
        p.setPen(Qt::black);
        p.drawText(QRectF(content.left(), m_page.header * mm, content.width(), h), Qt::AlignLeft | Qt::AlignTop,
                   m_caption);
        // The box ends m_page.footer millimetres above the paper's lower edge and is one line
        // high, hence the subtraction of h.
        const QRectF footer(content.left(), paper.height() - m_page.footer * mm - h, content.width(), h);
        p.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, printedAt);
        p.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages.size()));

        double y = content.top();
        if (page == 0 && !m_title.isEmpty()) {
            p.save();
            p.setFont(titleFont);
            p.drawText(QRectF(content.left(), y, content.width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                       m_title);
            p.restore();
            y += titleHeight;
        }
        if (!view) {
            const QSizeF room(content.width(), content.bottom() - y);
            // Fitted without distortion, centered across and set at the top: an 800 by 400 picture
            // in a room of 400 by 600 becomes 400 by 200.
            const QSizeF size = QSizeF(picture.size()).scaled(room, Qt::KeepAspectRatio);
            p.drawImage(QRectF(QPointF(content.left() + (room.width() - size.width()) / 2, y), size), picture);
            continue;
        }
        for (const Line& line : table.head) {
            drawLine(p, table, line, y, h, m_shading, pad, gridPen);
            y += h;
        }
        for (size_t i = pages[page].first; i < pages[page].second; ++i) {
            drawLine(p, table, table.body[i], y, h, m_shading, pad, gridPen);
            y += h;
        }
        // the rule above the first body line of a page
        p.setPen(gridPen);
        p.drawLine(QPointF(table.x.front(), content.top() + (page == 0 ? titleHeight : 0)),
                   QPointF(table.x.back(), content.top() + (page == 0 ? titleHeight : 0)));
    }
    p.end();
    return int(pages.size());
}

int PrintLink::printToPdf(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // exception from render() leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw GridError(QStringLiteral("Не удалось создать файл ") + fileName + QStringLiteral(": ")
                        + file.errorString());
    int pages = 0;
    {
        // The inner block destroys the writer, which uses the file, before the file is committed
        // or cancelled.
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(m_caption);
        // Zero margins here because render() applies those of m_page itself.
        writer.setPageLayout(QPageLayout(QPageSize(m_page.paper),
                                         m_page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        pages = render(&writer, writer.resolution());
    }
    if (pages == 0) {
        file.cancelWriting();
        throw GridError(QStringLiteral("Нет данных для печати."));
    }
    if (!file.commit())
        throw GridError(QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ")
                        + file.errorString());
    return pages;
}

bool PrintLink::print(QWidget* parent)
{
    // Checked before the printer is created, so no dialog opens when there is nothing to print. A
    // pictureOf that returns a null image is noticed only in render(), after the dialog.
    if (!tableView() && !(m_component && pictureOf))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    if (!printDialogs().print(parent, printer))
        return false;
    return render(&printer, printer.resolution()) > 0;
}

void PrintLink::preview(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    // The preview can ask for the pages more than once, and each request lays the table out afresh
    // at the resolution of the printer it passes.
    printDialogs().preview(parent, printer, [this](QPrinter* target) { render(target, target->resolution()); });
}

bool PrintLink::pageSetup(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    if (!printDialogs().pageSetup(parent, printer))
        return false;
    // Paper, orientation and margins are copied only after acceptance, so cancelling leaves m_page
    // unchanged. The header and footer distances are not part of QPageLayout and keep their
    // values.
    const QPageLayout layout = printer.pageLayout();
    m_page.paper = layout.pageSize().id();
    m_page.landscape = layout.orientation() == QPageLayout::Landscape;
    m_page.margins = layout.margins(QPageLayout::Millimeter);
    return true;
}

} // namespace grid
