#pragma once
// A compiled template (.tdr): UTF-8 Qt rich-text HTML whose first paragraph is
// [#report 1 <paper> <portrait|landscape> <left> <top> <right> <bottom>] (margins in
// mm). The rest is the report's content with expressions in brackets and band
// markers in paragraphs of their own (or at the start of a table row's first cell);
// docs/report-templates.md is the reference for authors.
//
// Compiling loads the HTML into a QTextDocument, finds the markers and expressions,
// replaces them with tokens, lets Qt write the document back as HTML and cuts that
// HTML into pieces at the tokens. Preparing a report (Engine) then only joins those
// pieces with the values of the expressions, so every format the template author
// gave survives exactly as Qt wrote it.
#include "Expression.h"
#include "Value.h"
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;   // margins, mm

    QSizeF paperMm() const;        // oriented
    QSizeF contentMm() const;      // paper minus margins
    QString marker() const;        // the first paragraph of a template
    // parses the first paragraph; throws ValueError with the reason
    static PageSetup parse(const QString& paragraph);
    static QString paperName(QPageSize::PageSizeId id);
    static QList<QPageSize::PageSizeId> papers();   // the sizes templates may name
    bool operator==(const PageSetup&) const = default;
};

// an expression placed in the text, or the expression of a [#group]/[#if] marker
struct Placed {
    enum class Kind { Value, Image, Barcode };
    Kind kind = Kind::Value;
    std::unique_ptr<Expression> expression;
    Format format;
    QString text;            // as written, brackets included
    int line = 0;
    bool soleInCell = false; // the only content of a table cell: exports keep its raw value
    double widthMm = 0;      // Image, Barcode: size asked for (0: natural)
    double heightMm = 0;
    int symbology = 0;       // Barcode
    QString barcodeType;
};

// HTML with holes: literals[0] hole[0] literals[1] ... literals[n]
struct Chunk {
    QStringList literals;
    std::vector<int> holes;  // indexes into Template::placed
    bool empty() const { return holes.empty() && (literals.isEmpty() || literals.join(QString()).isEmpty()); }
};

struct Node;

struct Group {
    int key = -1;                // placed expression
    std::vector<Node> header;
    std::vector<Node> footer;
    int line = 0;
    QString marker;
};

struct Node {
    enum class Kind { Html, Each, If, Table };
    Kind kind = Kind::Html;
    int line = 0;
    QString marker;              // the marker as written ([#each X], ...)
    Chunk html;                  // Html
    QString dataSet;             // Each
    bool newPage = false;        // Each
    std::vector<Group> groups;   // Each: outer first
    int condition = -1;          // If: placed expression
    std::vector<Node> children;  // Each (detail), If, Table (its rows)
    QString tableOpen;           // Table
    std::vector<Chunk> headerRows;
    QString tableClose;
};

class Template {
public:
    // throws TemplateError naming `fileName`, the line and the marker at fault
    static std::shared_ptr<const Template> compile(const QString& html, const QString& fileName);
    // the template of a new report: A4 portrait, 10 mm margins, an empty paragraph
    static QString blankHtml(const PageSetup& page = PageSetup());
    // the HTML with its first paragraph replaced by `page`'s marker
    static QString withPageSetup(const QString& html, const PageSetup& page);

    QString fileName;
    QString source;              // the HTML as given
    PageSetup page;
    QString head;                // Qt's HTML up to and including <body ...>
    QString tail;                // </body></html>
    std::vector<Node> body;
    std::vector<Node> pageHeader;
    std::vector<Node> pageFooter;
    std::vector<Placed> placed;
    bool bodyUsesTotalPages = false;
    bool hasUserCalls = false;
};

} // namespace report
