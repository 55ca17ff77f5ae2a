#pragma once
// The pages of a prepared report: one laid-out document for the body, cut into pages
// of the body's height, and the page header and footer made for each page. Painting
// a page, printing, the preview and every export read this; nothing here touches
// the data any more.
#include "Document.h"
#include "Template.h"
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextTableFormat>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextFrame;
class QTextTable;

namespace report {

// What a page holds, for the exports that write text rather than pictures.
struct Run {
    QString text;
    QTextCharFormat format;
    QFont font;              // the format's font over the document's default
    bool isImage = false;
    QImage image;
    QSizeF imageSize;        // as laid out, px
};

struct Paragraph {
    QList<Run> runs;
    QTextBlockFormat format;
    QString text() const;    // the runs' texts; pictures give nothing
    bool hasImage() const;
};

struct Cell {
    QList<Paragraph> paragraphs;
    int column = 0;
    int columnSpan = 1;
    int rowSpan = 1;
    bool hasValue = false;   // the cell is one expression: `value` is what it gave
    QVariant value;
    QString text() const;    // paragraphs joined by line breaks
};

struct TableRow {
    QList<Cell> cells;
    bool repeatedHeader = false;   // a header row printed again on a following page
};

struct Piece {
    enum class Kind { Paragraph, Table };
    Kind kind = Kind::Paragraph;
    Paragraph paragraph;
    QList<TableRow> rows;
    int columns = 0;
    QList<double> columnWidths;    // px, as laid out
    QTextTableFormat tableFormat;
    bool pageBreakBefore = false;
    int group = -1;                // the parts of one long table share it
};

struct PageContents {
    QList<Piece> header;
    QList<Piece> body;
    QList<Piece> footer;
};

class PreparedReport {
public:
    // the value of a single-expression cell, in the order the cells were made
    struct CellValue {
        QVariant value;
        QString text;
    };
    using CellValues = std::vector<CellValue>;
    PageSetup page;
    QSizeF paperPx() const;
    QSizeF contentPx() const;
    int pageCount() const { return int(m_pages.size()); }
    // paints page `index` (0-based) on a painter whose unit is a pixel of 96 dpi,
    // with the paper's corner at the origin; the paper is filled white first
    void paintPage(QPainter* painter, int index) const;
    // the page as a picture of `dpi` dots per inch
    QImage renderPage(int index, double dpi) const;
    // the pieces of every page (header, body, footer), for text exports
    QList<PageContents> contents() const;

private:
    friend class Engine;
    std::unique_ptr<Document> headerFooterDocument(const QString& bodyHtml) const;
    // cuts the body (laid out at the content width, without pages) into pages of
    // m_bodyHeight: between lines and table rows, a page break where the template
    // asks for one, a table's header rows again at the top of a page it continues on
    void paginate();
    QList<Piece> piecesOf(QTextFrame* root, const CellValues& values) const;   // a header or footer
    QList<QList<Piece>> bodyPieces() const;

    // a band of the body, [top, bottom) of the document, drawn `y` below the body's top
    struct Slice {
        double top = 0;
        double bottom = 0;
        double y = 0;
    };
    // a paragraph or a table at the top level of the body, and the pages it went to
    struct Element {
        QTextBlock block;
        QTextTable* table = nullptr;
        int page = 0;                  // where it begins
        std::vector<int> rowPage;      // a table's rows; -1: a header row of a continuing part
        int group = -1;                // a table: the (long) table it is part of
        bool separator = false;        // the zero-high paragraph between the parts of a table
    };
    struct Group {
        QTextTable* first = nullptr;   // the part that holds the header shown
        int headerRows = 0;
        double top = 0;                // the header rows' band of the document
        double bottom = 0;
    };

    std::unique_ptr<Document> m_body;
    double m_bodyHeight = 0;       // px per page of the body
    std::vector<std::vector<Slice>> m_pages;
    std::vector<Element> m_elements;
    std::vector<Group> m_groups;
    std::vector<int> m_pageHeaderOf;   // per page: the group whose header rows it repeats, -1
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    QString m_head;                // the template's HTML head (styles and default font)
    QString m_tail;
    QStringList m_headers;         // per page: the page header's HTML body
    QStringList m_footers;
    // values of single-expression cells (marked in the HTML by an anchor named "v")
    CellValues m_bodyValues;
    QList<CellValues> m_headerValues;
    QList<CellValues> m_footerValues;
    QHash<QString, QImage> m_images;  // pictures of fields and barcodes
};

} // namespace report
