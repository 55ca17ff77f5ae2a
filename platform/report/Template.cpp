/*
 * Compiles a report template, an HTML document with bracketed constructs, into a tree of nodes
 * that repeat, branch or print. The first paragraph gives the page set-up; the rest is scanned
 * paragraph by paragraph, and each construct is replaced in the document by a short token holding
 * an index. The edited document is then written out as HTML and cut at those tokens into literal
 * text, marker nodes and holes that refer to parsed expressions. A last pass checks that variables
 * and aggregates stand where they have a meaning. The stages share the compiler's lists of edits,
 * markers and tables, so their order is fixed: each one reads what the one before it left.
 */
#include "Template.h"
#include "Barcode.h"
#include "Document.h"
#include "ReportError.h"
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <map>

namespace report {

// ---------------------------------------------------------------- page set-up

namespace {

// The one list of supported sizes: paperName(), papers() and parse() all read it, so a new row
// here is at once offered, written and accepted. The list of names in parse()'s error message is
// separate text and has to be extended by hand.
const struct { QPageSize::PageSizeId id; const char* name; } kPapers[] = {
    {QPageSize::A3, "A3"}, {QPageSize::A4, "A4"}, {QPageSize::A5, "A5"}, {QPageSize::A6, "A6"},
    {QPageSize::B5, "B5"}, {QPageSize::Letter, "Letter"}, {QPageSize::Legal, "Legal"},
};

QString mmText(double v)
{
    // Six significant digits without trailing zeros, with a dot whatever the locale: 10.0 gives
    // "10" and 12.5 gives "12.5". parse() reads both back.
    return QString::number(v, 'g', 6);
}

} // namespace

QSizeF PageSetup::paperMm() const
{
    // The sizes in kPapers are upright, so landscape just swaps the sides: A4 is 210 x 297 mm and
    // becomes 297 x 210.
    const QSizeF s = QPageSize(paper).size(QPageSize::Millimeter);
    return landscape ? s.transposed() : s;
}

QSizeF PageSetup::contentMm() const
{
    // The margins belong to the paper as it is turned, since paperMm() has already swapped the
    // sides. Upright A4 with four margins of 10 leaves 190 x 277 mm. Nothing here stops a negative
    // result; parse() does that for margins read from a template.
    const QSizeF p = paperMm();
    return {p.width() - left - right, p.height() - top - bottom};
}

QString PageSetup::paperName(QPageSize::PageSizeId id)
{
    for (const auto& p : kPapers)
        if (p.id == id)
            return QLatin1String(p.name);
    // A size outside kPapers is named A4, so marker() still writes a word that parse() accepts,
    // though the paper then changes on the way back.
    return QStringLiteral("A4");
}

QList<QPageSize::PageSizeId> PageSetup::papers()
{
    QList<QPageSize::PageSizeId> out;
    for (const auto& p : kPapers)
        out << p.id;
    return out;
}

QString PageSetup::marker() const
{
    // The counterpart of parse(): the same seven words in the same order, margins as left, top,
    // right, bottom. A change to one of the two needs the same change in the other.
    return QStringLiteral("[#report 1 %1 %2 %3 %4 %5 %6]")
        .arg(paperName(paper), landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
             mmText(left), mmText(top), mmText(right), mmText(bottom));
}

PageSetup PageSetup::parse(const QString& paragraph)
{
    const QString usage = QStringLiteral("ожидается [#report 1 A4 portrait 10 10 10 10]: версия 1, размер бумаги, "
                                         "portrait или landscape и четыре поля в мм (слева, сверху, справа, снизу)");
    QString t = paragraph.trimmed();
    // The prefix is 8 characters long, so mid(8, size - 9) drops it together with the closing
    // bracket. What remains of "[#report 1 A4 portrait 10 10 10 10]" is seven words: version,
    // paper, orientation and four margins.
    if (!t.startsWith(QLatin1String("[#report")) || !t.endsWith(QLatin1Char(']')))
        throw ValueError(usage);
    const QStringList words = t.mid(8, t.size() - 9).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() != 7)
        throw ValueError(usage);
    // The version is compared before the other words are interpreted, so a template in another
    // format is reported as such and not as a bad paper size.
    if (words[0] != QLatin1String("1"))
        throw ValueError(QStringLiteral("неизвестная версия формата «%1», %2").arg(words[0], usage));
    PageSetup p;
    bool paperFound = false;
    for (const auto& paper : kPapers) {
        // Case is ignored, so "a4" and "LETTER" are accepted; marker() writes the spelling of the
        // table.
        if (words[1].compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
            p.paper = paper.id;
            paperFound = true;
        }
    }
    if (!paperFound)
        throw ValueError(QStringLiteral("неизвестный размер бумаги «%1» (A3, A4, A5, A6, B5, Letter, Legal)").arg(words[1]));
    if (words[2].compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
        p.landscape = false;
    else if (words[2].compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        p.landscape = true;
    else
        throw ValueError(QStringLiteral("ориентация «%1»: ожидается portrait или landscape").arg(words[2]));
    double m[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // The words were split at blanks, which leaves the comma free as a decimal sign: "12,5" is
        // read as 12.5. Both 0 and 100 are allowed values.
        m[i] = QString(words[3 + i]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || m[i] < 0 || m[i] > 100)
            throw ValueError(QStringLiteral("поле «%1» должно быть числом миллиметров от 0 до 100").arg(words[3 + i]));
    }
    p.left = m[0];
    p.top = m[1];
    p.right = m[2];
    p.bottom = m[3];
    // Margins that pass one by one can still use up the sheet together. On upright A6, 105 mm
    // wide, 50 left and 50 right leave 5 mm, less than the 20 mm demanded in each direction.
    const QSizeF c = p.contentMm();
    if (c.width() < 20 || c.height() < 20)
        throw ValueError(QStringLiteral("поля слишком велики для бумаги %1").arg(words[1]));
    return p;
}

// ---------------------------------------------------------------- compiling

namespace {

// Private-use characters bracket the tokens, so a token can be found in the generated HTML by a
// plain character search without clashing with tags or attributes.
const QChar kOpen(0xE000);
const QChar kClose(0xE001);

// A token is the opening character, one letter, a decimal index and the closing character. M
// indexes m_markers, E indexes Template::placed, and P stands for the page set-up paragraph. Code
// that decodes tokens relies on the letter being exactly one character.
QString token(char kind, int n)
{
    return kOpen + QLatin1Char(kind) + QString::number(n) + kClose;
}

// One structural marker. It is stored in m_markers by collect() and found again by its index once
// the document has become HTML, so it carries everything later stages need, including the text and
// paragraph number for messages.
struct Marker {
    enum class Kind { Each, Row, Group, Footer, If, End, PageHeader, PageFooter };
    Kind kind = Kind::End;
    QString text;        // as written
    QString name;        // Each/Row: the data set
    QString expression;  // Group/If
    bool newPage = false;
    int line = 0;
    // Index into Template::placed, filled in by sequence() when it reaches a [#group]; -1 until
    // then. An [#if] keeps its index in the condition of its node instead.
    int placed = -1;     // Group/If: its expression
    // Filled in by buildTable(), since the HTML of the row does not exist yet when the marker is
    // collected.
    QString rowHtml;     // Row: the row itself
};

// what the scan of a paragraph finds
struct Found {
    enum class Kind { Escape, Expression, Marker, Image, Barcode };
    Kind kind = Kind::Expression;
    int start = 0;       // in the paragraph's text
    int end = 0;         // after "]"
    QString content;     // between the brackets
};

// Letters of any script are accepted, so a data set may have a Cyrillic name. A digit is allowed
// from the second character on.
bool isIdentifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    return re.match(s).hasMatch();
}

// the closing bracket of the construct opened at `open`, quotes respected; -1 when none
int closingBracket(const QString& text, int open)
{
    // Holds the quote character that is open, or null outside quotes. In "[a + ']']" the first
    // bracket lies inside quotes and is passed over. A quote that is never closed hides every
    // later bracket, so the construct counts as unclosed and the result is -1.
    QChar quote;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char(']'))
            return i;
    }
    return -1;
}

// splits "expr | format" at the last bar outside quotes
std::pair<QString, QString> splitFormat(const QString& content)
{
    // Quotes are tracked as in closingBracket(). "a | b | c" gives "a | b" and "c", while "'x|y'"
    // has no bar outside quotes and comes back whole with an empty second part.
    QChar quote;
    int bar = -1;
    for (int i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('|')) {
            bar = i;
        }
    }
    if (bar < 0)
        return {content.trimmed(), QString()};
    return {content.left(bar).trimmed(), content.mid(bar + 1).trimmed()};
}

QString markerWord(const QString& content)
{
    // Starts after the "#" and stops at the first character that is not a letter: "#each Orders"
    // gives "each" and "#if(x)" gives "if". The lower-case result makes marker names independent
    // of case.
    int i = 1;
    while (i < content.size() && content.at(i).isLetter())
        ++i;
    return content.mid(1, i - 1).toLower();
}

// Works for a single template: run() drives the stages, and the members carry their results from
// one to the next. Both the template and the document are held by reference and changed, so they
// have to outlive the compiler.
class Compiler {
public:
    Compiler(Template& t, Document& doc) : m_t(t), m_doc(doc) {}
    void run();

private:
    // The single way out for errors in a template. Being noreturn, it lets callers go on as if the
    // checked condition held. The number passed is the paragraph's position in the document
    // counted from 1, not a line of the HTML source.
    [[noreturn]] void fail(int line, const QString& marker, const QString& reason) const
    {
        throw TemplateError(m_t.fileName, line, marker, reason);
    }
    QList<Found> scan(const QTextBlock& block) const;
    Marker parseMarker(const Found& f, int line) const;
    int place(Placed::Kind kind, const QString& content, const QString& text, int line, bool sole);
    QString cellText(const QTextTableCell& cell) const;
    void collect();
    void applyEdits();
    void cutHtml();
    std::vector<Node> buildTable(int table, const QString& html, int line);
    void checkPictures() const;

    // A piece of the cut HTML in document order. With isMarker set, marker indexes m_markers.
    // Without it the item is plain HTML, or a whole table with markers when marker is -1000 or
    // lower.
    struct Item {
        bool isMarker = false;
        QString html;
        int marker = -1;
    };
    // Tells sequence() what it is reading the inside of, and so which markers may appear there,
    // which one ends it and who consumes that one.
    enum class Parent { Root, Each, If, GroupHeader, GroupFooter, PageBand };
    std::vector<Node> sequence(const std::vector<Item>& items, size_t& i, Parent parent, bool inTable, const Marker* opener,
                               bool* endedByFooter = nullptr);
    Node eachNode(const std::vector<Item>& items, size_t& i, const Marker& m, bool inTable);
    void check(const std::vector<Node>& nodes, int eachDepth, bool inGroup, int area);
    void checkPlaced(int index, int eachDepth, bool inGroup, int area);
    Chunk chunk(const QString& html) const;

    // A replacement planned by collect() and carried out by applyEdits(). The position refers to
    // the document before any edit.
    struct Edit {
        int pos = 0;
        int length = 0;
        QString text;
        QTextCharFormat format;
        bool markerBlock = false;   // the whole paragraph becomes `text` with a plain format
    };

    Template& m_t;
    Document& m_doc;
    // Passed to each Expression::parse() call, so all expressions of a template draw on the same
    // counter.
    int m_nextId = 0;
    std::vector<Edit> m_edits;
    std::vector<Marker> m_markers;
    std::map<int, int> m_flowMarkerOfBlock;                 // block number -> marker
    // The position in this list is the table's number. cutHtml() counts top-level tables in the
    // HTML in the same order, which is how the two are matched.
    std::vector<QTextTable*> m_tables;                      // top-level tables in order
    // Markers in tables leave no token behind; this map is the only link from a row of the HTML
    // back to its marker.
    std::map<std::pair<int, int>, int> m_rowMarkers;        // (table, row) -> marker
    // Runs parallel to m_tables. The numbers are taken before the document is edited, for messages
    // given out later.
    std::vector<int> m_tableLine;
};

QList<Found> Compiler::scan(const QTextBlock& block) const
{
    QList<Found> out;
    const QString text = block.text();
    const int line = block.blockNumber() + 1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('['))
            continue;
        // Has to be tested before the search for a closing bracket. "[[a]" is an escape followed
        // by the ordinary text "a]", and it prints as "[a]".
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            Found f;
            f.kind = Found::Kind::Escape;
            f.start = i;
            f.end = i + 2;
            out << f;
            // Steps over the second bracket, which would otherwise open a construct of its own.
            ++i;
            continue;
        }
        const int close = closingBracket(text, i);
        if (close < 0)
            fail(line, text.mid(i, 40), QStringLiteral("не закрыта квадратная скобка (чтобы напечатать «[», пишите «[[»)"));
        Found f;
        f.start = i;
        f.end = close + 1;
        f.content = text.mid(i + 1, close - i - 1);
        if (f.content.startsWith(QLatin1Char('#'))) {
            const QString word = markerWord(f.content);
            // Images and barcodes look like markers but print something in place, so they are kept
            // apart here and go through place() as expressions do.
            f.kind = word == QLatin1String("image") ? Found::Kind::Image
                : word == QLatin1String("barcode")  ? Found::Kind::Barcode
                                                    : Found::Kind::Marker;
        } else {
            f.kind = Found::Kind::Expression;
        }
        out << f;
        // Continues after the construct, so a bracket inside a quoted string of an expression is
        // not taken for a new one.
        i = close;
    }
    return out;
}

Marker Compiler::parseMarker(const Found& f, int line) const
{
    Marker m;
    // Rebuilt exactly as it stands in the paragraph. collect() searches for this text to take the
    // marker out of a cell's content.
    m.text = QLatin1Char('[') + f.content + QLatin1Char(']');
    m.line = line;
    const QString word = markerWord(f.content);
    const QString rest = f.content.mid(1 + word.size()).trimmed();
    static const std::map<QString, Marker::Kind> kinds = {
        {QStringLiteral("each"), Marker::Kind::Each}, {QStringLiteral("row"), Marker::Kind::Row},
        {QStringLiteral("group"), Marker::Kind::Group}, {QStringLiteral("footer"), Marker::Kind::Footer},
        {QStringLiteral("if"), Marker::Kind::If}, {QStringLiteral("end"), Marker::Kind::End},
        {QStringLiteral("pageheader"), Marker::Kind::PageHeader}, {QStringLiteral("pagefooter"), Marker::Kind::PageFooter},
    };
    const auto it = kinds.find(word);
    // collect() starts at the second paragraph, so a [#report] that gets here is not the page
    // set-up. It gets its own message instead of the one for unknown markers.
    if (word == QLatin1String("report"))
        fail(line, m.text, QStringLiteral("маркер [#report] стоит только в первом абзаце"));
    if (it == kinds.end())
        fail(line, m.text, QStringLiteral("неизвестный маркер; есть [#each], [#row], [#group], [#footer], [#if], [#end], "
                                          "[#pageheader], [#pagefooter], [#image], [#barcode]"));
    m.kind = it->second;
    switch (m.kind) {
    case Marker::Kind::Each:
    case Marker::Kind::Row: {
        const QStringList words = rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const bool each = m.kind == Marker::Kind::Each;
        if (words.isEmpty() || !isIdentifier(words[0]))
            fail(line, m.text, QStringLiteral("после %1 ожидается имя набора данных").arg(each ? QStringLiteral("#each") : QStringLiteral("#row")));
        m.name = words[0];
        for (int i = 1; i < words.size(); ++i) {
            // The !m.newPage test makes a second "newpage" fall through to the error, just as any
            // extra word does.
            if (each && words[i].compare(QLatin1String("newpage"), Qt::CaseInsensitive) == 0 && !m.newPage)
                m.newPage = true;
            else
                fail(line, m.text, QStringLiteral("лишнее слово «%1»%2").arg(words[i],
                    each ? QStringLiteral(" (после имени набора допускается только newpage)") : QString()));
        }
        break;
    }
    case Marker::Kind::Group:
    case Marker::Kind::If:
        if (rest.isEmpty())
            fail(line, m.text, QStringLiteral("после маркера ожидается выражение"));
        // Kept as text for now. sequence() has it parsed when it builds the node, so a mistake in
        // it is reported after those in printed expressions.
        m.expression = rest;
        break;
    default:
        if (!rest.isEmpty())
            fail(line, m.text, QStringLiteral("у маркера не бывает продолжения «%1»").arg(rest));
    }
    return m;
}

// Parses the content of one construct and appends it to Template::placed. The returned index is
// what tokens, conditions and group keys store. Errors from the barcode, format and expression
// parsers arrive as ValueError and leave as TemplateError with the paragraph and the text as
// written.
int Compiler::place(Placed::Kind kind, const QString& content, const QString& text, int line, bool sole)
{
    Placed p;
    p.kind = kind;
    p.text = text;
    p.line = line;
    p.soleInCell = sole && kind == Placed::Kind::Value;
    QString body = content;
    if (kind != Placed::Kind::Value)
        body = content.mid(1 + markerWord(content).size());
    // The part after the bar means two things: a format for a value, a size in millimetres for an
    // image or barcode.
    auto [expr, tail] = splitFormat(body);
    try {
        if (kind == Placed::Kind::Barcode) {
            // The first word is the barcode type and the rest is the expression. "[#barcode T Code
            // | 30 20]" gives type T, expression Code, width 30 and height 20.
            const qsizetype space = expr.indexOf(QRegularExpression(QStringLiteral("\\s")));
            p.barcodeType = space < 0 ? expr : expr.left(space);
            expr = space < 0 ? QString() : expr.mid(space).trimmed();
            p.symbology = barcodeSymbology(p.barcodeType);
            if (p.symbology == 0)
                throw ValueError(QStringLiteral("неизвестный вид штрихкода «%1»; есть %2")
                                     .arg(p.barcodeType, barcodeTypes().join(QStringLiteral(", "))));
        }
        if (kind != Placed::Kind::Value && !tail.isEmpty()) {
            const QStringList sizes = tail.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            // The height may be left out: ok2 then starts as true and heightMm keeps its default.
            // A width is required and must be above 0, a written height may be 0, and neither may
            // exceed 500. "30" and "30 12,5" pass, "30 20 10" does not.
            bool ok1 = false, ok2 = sizes.size() < 2;
            if (!sizes.isEmpty())
                p.widthMm = QString(sizes[0]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok1);
            if (sizes.size() >= 2)
                p.heightMm = QString(sizes[1]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok2);
            if (sizes.size() > 2 || !ok1 || !ok2 || p.widthMm <= 0 || p.heightMm < 0 || p.widthMm > 500 || p.heightMm > 500)
                throw ValueError(QStringLiteral("после «|» ожидаются ширина и высота в мм"));
        } else if (!tail.isEmpty()) {
            p.format = Format::parse(tail);
        }
        // Tested after the barcode type has been split off, so "[#barcode T]" with nothing to
        // encode is caught here too.
        if (expr.isEmpty())
            throw ValueError(QStringLiteral("пустое выражение"));
        p.expression = Expression::parse(expr, m_nextId);
    } catch (const ValueError& e) {
        fail(line, text, e.reason());
    }
    m_t.placed.push_back(std::move(p));
    return int(m_t.placed.size()) - 1;
}

QString Compiler::cellText(const QTextTableCell& cell) const
{
    // Paragraphs inside the cell come back joined by a separator character that trimmed() treats
    // as blank. Empty paragraphs around the content therefore do not count in the comparisons made
    // by collect().
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

void Compiler::collect()
{
    QTextFrame* root = m_doc.rootFrame();
    // Visits the direct children of the root frame, so nested tables are not numbered. Plain
    // paragraphs have no current frame and match neither branch.
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            m_tables.push_back(table);
            m_tableLine.push_back(table->firstCursorPosition().block().blockNumber() + 1);
        } else if (it.currentFrame()) {
            fail(it.currentFrame()->firstCursorPosition().block().blockNumber() + 1, QString(),
                 QStringLiteral("рамки вне таблиц не поддерживаются"));
        }
    }
    // Meant for top-level tables; collect() has already refused markers in nested ones by the time
    // it asks.
    auto tableIndex = [&](QTextTable* t) {
        return int(std::find(m_tables.begin(), m_tables.end(), t) - m_tables.begin());
    };

    // Begins after the page set-up paragraph. The walk changes nothing in the document and just
    // queues edits, so the positions and paragraph numbers it records stay valid throughout.
    for (QTextBlock b = m_doc.begin().next(); b.isValid(); b = b.next()) {
        const int line = b.blockNumber() + 1;
        const QList<Found> found = scan(b);
        if (found.isEmpty())
            continue;
        QTextTable* table = QTextCursor(b).currentTable();
        const bool nested = table && table->parentFrame() != root;
        const QString text = b.text();
        QString rowMarkerText;   // in the first cell of a table row: the marker written there
        // Markers are handled before values because the second loop needs rowMarkerText to judge
        // whether a value stands alone in its cell.
        for (const Found& f : found) {
            if (f.kind != Found::Kind::Marker)
                continue;
            Marker m = parseMarker(f, line);
            const QString before = text.left(f.start);
            if (!table) {
                // A marker outside tables takes its whole paragraph with it when the HTML is cut,
                // so any other text there would be lost.
                if (found.size() != 1 || !text.left(f.start).trimmed().isEmpty() || !text.mid(f.end).trimmed().isEmpty())
                    fail(line, m.text, QStringLiteral("маркер должен стоять в отдельном абзаце"));
                if (m.kind == Marker::Kind::Row)
                    fail(line, m.text, QStringLiteral("[#row] ставится в первую ячейку строки таблицы"));
                m_markers.push_back(m);
                m_flowMarkerOfBlock[b.blockNumber()] = int(m_markers.size()) - 1;
                Edit e;
                e.pos = b.position();
                // A block's length includes its separator; leaving that out keeps the paragraph
                // itself in place, holding just the token.
                e.length = b.length() - 1;
                e.text = token('M', int(m_markers.size()) - 1);
                e.markerBlock = true;
                m_edits.push_back(e);
                continue;
            }
            if (nested)
                fail(line, m.text, QStringLiteral("маркеры во вложенных таблицах не поддерживаются"));
            const QTextTableCell cell = table->cellAt(b.position());
            // The marker must open the first paragraph of the cell in column 0, with nothing but
            // blanks before it, and there may be one per row, as m_rowMarkers has room for one.
            if (cell.column() != 0 || cell.firstCursorPosition().block() != b || !before.trimmed().isEmpty()
                || !rowMarkerText.isEmpty())
                fail(line, m.text, QStringLiteral("в таблице маркер ставится в начало первой ячейки строки"));
            if (m.kind == Marker::Kind::PageHeader || m.kind == Marker::Kind::PageFooter)
                fail(line, m.text, QStringLiteral("колонтитулы не ставятся в таблицу"));
            if (m.kind == Marker::Kind::Each && m.newPage)
                fail(line, m.text, QStringLiteral("newpage не действует на строки таблицы; поставьте таблицу внутрь [#each ... newpage]"));
            const int row = cell.row();
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell other = table->cellAt(row, c);
                // Each marker row is cut out as one table row and may be repeated or dropped. A
                // cell reaching in from above reports another row number, and one reaching down
                // has a span above 1; either would tie the row to its neighbours.
                if (other.row() != row || other.rowSpan() != 1)
                    fail(line, m.text, QStringLiteral("строка с маркером не может иметь ячеек, объединённых по вертикали"));
                // The content of a [#row] line is what gets printed. For the other markers the row
                // vanishes from the result, so the code below insists that it is empty apart from
                // the marker.
                if (m.kind == Marker::Kind::Row)
                    continue;
                QString content = cellText(other);
                if (c == 0)
                    content.replace(content.indexOf(m.text), m.text.size(), QString());
                if (!content.trimmed().isEmpty())
                    fail(line, m.text, QStringLiteral("в строке с маркером %1 не должно быть ничего другого").arg(m.text));
            }
            rowMarkerText = m.text;
            m_markers.push_back(m);
            m_rowMarkers[{tableIndex(table), row}] = int(m_markers.size()) - 1;
            // The edit has no text, so it deletes the marker. "[#row Items]  [Name]" becomes
            // "[Name]", and the row is recognised later through m_rowMarkers.
            Edit e;
            e.pos = b.position() + f.start;
            e.length = f.end - f.start;
            while (f.start + e.length < text.size() && text.at(f.start + e.length) == QLatin1Char(' '))
                ++e.length;   // the blank after the marker goes with it
            m_edits.push_back(e);
        }
        for (const Found& f : found) {
            if (f.kind == Found::Kind::Marker)
                continue;
            Edit e;
            e.pos = b.position() + f.start;
            e.length = f.end - f.start;
            if (f.kind == Found::Kind::Escape) {
                e.text = QStringLiteral("[");   // "[[" prints one bracket
            } else {
                const QString written = QLatin1Char('[') + f.content + QLatin1Char(']');
                bool sole = false;
                if (table) {
                    QString content = cellText(table->cellAt(b.position()));
                    if (!rowMarkerText.isEmpty())
                        content.replace(content.indexOf(rowMarkerText), rowMarkerText.size(), QString());
                    // True when the value is all the cell holds, after the row marker has been
                    // taken out: "[Total]" qualifies, "Sum: [Total]" does not.
                    sole = content.trimmed() == written;
                }
                const Placed::Kind kind = f.kind == Found::Kind::Image ? Placed::Kind::Image
                    : f.kind == Found::Kind::Barcode                  ? Placed::Kind::Barcode
                                                                      : Placed::Kind::Value;
                // The expression is parsed now and its index goes into the token, which chunk()
                // later turns into a hole.
                e.text = token('E', place(kind, f.content, written, line, sole));
                QTextCursor at(&m_doc);
                // A cursor reports the format of the character before it, so standing one past the
                // start yields the format of the opening bracket. The printed value thus looks
                // like the text the author typed.
                at.setPosition(e.pos + 1);
                e.format = at.charFormat();
            }
            m_edits.push_back(e);
        }
    }
}

// Grid lines of bordered tables are drawn by the table's background showing through
// a spacing as wide as the border between white cells: exactly one line between two
// cells, and cheap for the layout. (Qt's own table border redraws the whole frame on
// every page a table runs over, and collapsed cell borders cost the layout dearly.)
void gridLines(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat tf = table->format();
            // Taking the border away below also makes the conversion happen once: a second call
            // finds nothing to do.
            if (tf.border() > 0) {
                const double width = tf.border();
                const QBrush line = tf.borderBrush().style() == Qt::NoBrush ? QBrush(Qt::darkGray) : tf.borderBrush();
                // The table's background is about to become the line colour, so its former colour,
                // or white, is kept for the cells.
                const QBrush paper = tf.background().style() == Qt::NoBrush ? QBrush(Qt::white) : tf.background();
                tf.setBorder(0);
                tf.setCellSpacing(width);
                tf.setBackground(line);
                table->setFormat(tf);
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        QTextTableCell cell = table->cellAt(r, c);
                        // cellAt() returns the same cell for every slot a merged cell covers; it
                        // is handled once, at its top left corner.
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        QTextCharFormat cf = cell.format();
                        // A cell with its own background keeps it. The others must be filled, or
                        // the line colour would show across the whole cell.
                        if (cf.background().style() == Qt::NoBrush) {
                            cf.setBackground(paper);
                            cell.setFormat(cf);
                        }
                    }
            }
        }
        gridLines(child);
    }
}

// A shorter spelling of what Qt writes for every paragraph: the same format, much
// less for the HTML reader to parse on long reports.
QString compacted(QString html)
{
    // Depends on the exact text Qt writes. If that differs, nothing is replaced and the HTML is
    // merely longer.
    html.replace(QLatin1String(" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;"),
                 QLatin1String(" margin:0px;"));
    return html;
}

void Compiler::applyEdits()
{
    // From the end to the start, because a replacement shifts everything behind it. With edits at
    // 10 and 40, doing 40 first leaves position 10 correct.
    std::sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) { return a.pos > b.pos; });
    QTextCursor c(&m_doc);
    c.beginEditBlock();
    for (const Edit& e : m_edits) {
        c.setPosition(e.pos);
        c.setPosition(e.pos + e.length, QTextCursor::KeepAnchor);
        if (e.markerBlock) {
            // Stripped of formatting and taken out of any list, the paragraph comes out in the
            // HTML as a simple <p> element, which is the shape paragraphAround() looks for.
            c.insertText(e.text, QTextCharFormat());
            c.setBlockFormat(QTextBlockFormat());
            if (QTextList* list = c.block().textList())
                list->remove(c.block());
        } else if (e.format.isValid()) {
            c.insertText(e.text, e.format);
        } else {
            c.insertText(e.text);
        }
    }
    // the first paragraph (the page set-up) is cut out of the HTML like a marker
    c.setPosition(0);
    // Comes after the queued edits, since this paragraph lies before all of them and changing it
    // earlier would shift their positions.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(token('P', 0), QTextCharFormat());
    c.setBlockFormat(QTextBlockFormat());
    c.endEditBlock();
}

// Splits HTML at its tokens into alternating text and indexes, with one literal more than holes.
// Text A, token 3, text B, token 7 gives the literals "A", "B" and "" with the holes 3 and 7. The
// letter in the token is not looked at: paragraphs with M and P tokens have been cut away before.
Chunk Compiler::chunk(const QString& html) const
{
    Chunk out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = html.indexOf(kOpen, from);
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(kClose, open);
        out.literals << html.mid(from, open - from);
        // Skips two characters, the opening one and the letter, to reach the number.
        out.holes.push_back(html.mid(open + 2, close - open - 2).toInt());
        from = close + 1;
    }
    out.literals << html.mid(from);
    return out;
}

// where the top-level element holding position `at` starts and ends (<p ...>...</p>)
std::pair<qsizetype, qsizetype> paragraphAround(const QString& html, qsizetype at)
{
    qsizetype start = at;
    for (;;) {
        start = html.lastIndexOf(QLatin1String("<p"), start - 1);
        if (start < 0)
            return {-1, -1};
        // "<p" also begins other tags, such as <pre>; a blank or ">" after it makes sure that this
        // is a paragraph.
        const QChar next = html.at(start + 2);
        if (next == QLatin1Char(' ') || next == QLatin1Char('>'))
            break;
    }
    qsizetype end = html.indexOf(QLatin1String("</p>"), at);
    if (end < 0)
        return {-1, -1};
    end += 4;
    // The line breaks after the element go with it, so the pieces on both sides join without a
    // gap.
    while (end < html.size() && html.at(end) == QLatin1Char('\n'))
        ++end;
    return {start, end};
}

// tag scanning over Qt's own HTML: the name of the tag opened at `pos` ("table", "/tr", ...)
QString tagAt(const QString& html, qsizetype pos)
{
    // Takes letters, digits and slashes: "<table border" gives "table" and "</tr>" gives "/tr".
    // Something like "<!DOCTYPE" gives an empty name, which matches no tag.
    qsizetype i = pos + 1;
    while (i < html.size() && (html.at(i).isLetterOrNumber() || html.at(i) == QLatin1Char('/')))
        ++i;
    return html.mid(pos + 1, i - pos - 1).toLower();
}

qsizetype tagEnd(const QString& html, qsizetype pos)
{
    // One past the ">", or the end of the text when there is none, so callers can use the result
    // as an offset either way.
    const qsizetype e = html.indexOf(QLatin1Char('>'), pos);
    return e < 0 ? html.size() : e + 1;
}

void Compiler::cutHtml()
{
    // Has to come before toHtml(), as it works on table formats and the HTML is a snapshot of
    // them.
    gridLines(m_doc.rootFrame());
    const QString html = compacted(m_doc.toHtml());
    const qsizetype bodyStart = html.indexOf(QLatin1String("<body"));
    const qsizetype bodyOpenEnd = tagEnd(html, bodyStart);
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
    if (bodyStart < 0 || bodyEnd < bodyOpenEnd)
        fail(1, QString(), QStringLiteral("не удалось разобрать документ"));
    // All up to and including the <body> tag, and all from </body> on, is kept as it is. Just the
    // part between is turned into nodes.
    m_t.head = html.left(bodyOpenEnd);
    m_t.tail = html.mid(bodyEnd);
    const QString content = html.mid(bodyOpenEnd, bodyEnd - bodyOpenEnd);

    // the cuts: paragraphs of markers (and of the page set-up) and tables with markers
    struct Cut {
        qsizetype start, end;
        int marker = -1;       // -2: the page set-up paragraph
        int table = -1;
    };
    std::vector<Cut> cuts;
    {
        int depth = 0;
        int tableNo = 0;
        qsizetype tableStart = 0;
        for (qsizetype pos = content.indexOf(QLatin1Char('<')); pos >= 0; pos = content.indexOf(QLatin1Char('<'), pos + 1)) {
            const QString tag = tagAt(content, pos);
            if (tag == QLatin1String("table")) {
                // Depth tells outer tables from nested ones. tableNo goes up when an outer table
                // closes, which keeps it in step with the index in m_tables.
                if (depth++ == 0)
                    tableStart = pos;
            } else if (tag == QLatin1String("/table") && --depth == 0) {
                qsizetype end = tagEnd(content, pos);
                while (end < content.size() && content.at(end) == QLatin1Char('\n'))
                    ++end;
                bool hasMarkers = false;
                for (const auto& [key, marker] : m_rowMarkers)
                    hasMarkers = hasMarkers || key.first == tableNo;
                // A table without markers stays ordinary HTML, and the values in it become holes
                // of the surrounding text.
                if (hasMarkers)
                    cuts.push_back({tableStart, end, -1, tableNo});
                ++tableNo;
            }
        }
        for (qsizetype at = content.indexOf(kOpen); at >= 0; at = content.indexOf(kOpen, at + 1)) {
            const QChar kind = content.at(at + 1);
            // E tokens are left where they are for chunk(). M tokens occur outside tables only, so
            // a paragraph cut from here never lies inside a table cut.
            if (kind != QLatin1Char('M') && kind != QLatin1Char('P'))
                continue;
            const auto [s, e] = paragraphAround(content, at);
            if (s < 0)
                fail(1, QString(), QStringLiteral("не удалось разобрать документ"));
            const int n = content.mid(at + 2, content.indexOf(kClose, at) - at - 2).toInt();
            cuts.push_back({s, e, kind == QLatin1Char('P') ? -2 : n, -1});
        }
    }
    // Tables and paragraphs were collected in separate loops; document order is needed to copy the
    // text between neighbouring cuts.
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });

    std::vector<Item> items;
    qsizetype at = 0;
    auto literal = [&](qsizetype from, qsizetype to) {
        if (to > from)
            items.push_back({false, content.mid(from, to - from), -1});
    };
    for (const Cut& c : cuts) {
        literal(at, c.start);
        if (c.table >= 0) {
            // a table with markers: its rows are read when the tree is built
            Item it;
            it.html = content.mid(c.start, c.end - c.start);
            // Packs the table number into the item: table 0 becomes -1000 and table 3 becomes
            // -1003. isMarker stays false, and sequence() unpacks the number.
            it.marker = -1000 - c.table;
            items.push_back(it);
        } else if (c.marker >= 0) {
            items.push_back({true, QString(), c.marker});
        }
        // The page set-up cut matched neither branch above, so its paragraph is skipped here and
        // leaves nothing in the body.
        at = c.end;
    }
    literal(at, content.size());

    size_t i = 0;
    m_t.body = sequence(items, i, Parent::Root, false, nullptr);
}

// Turns the HTML of one table into a Table node. Rows are matched to markers by counting them,
// then handed to sequence() as items, so markers work on rows as they do on paragraphs.
std::vector<Node> Compiler::buildTable(int table, const QString& html, int line)
{
    // <table ...> [<thead>] <tr>...</tr> ... [</thead>] ... </table>
    std::vector<Item> items;
    const qsizetype openEnd = tagEnd(html, 0);
    QString open = html.left(openEnd);
    QString close = QStringLiteral("</table>\n");
    int depth = 0;
    qsizetype rowStart = -1;
    int row = 0;
    for (qsizetype pos = html.indexOf(QLatin1Char('<'), openEnd); pos >= 0; pos = html.indexOf(QLatin1Char('<'), pos + 1)) {
        const QString tag = tagAt(html, pos);
        if (tag == QLatin1String("table")) {
            ++depth;
        } else if (tag == QLatin1String("/table")) {
            // A closing tag at depth 0 belongs to the table itself and ends the scan; deeper ones
            // close nested tables, whose rows remain part of the row around them.
            if (depth-- == 0)
                break;
        } else if (depth == 0 && tag == QLatin1String("tr")) {
            rowStart = pos;
        } else if (depth == 0 && tag == QLatin1String("/tr") && rowStart >= 0) {
            qsizetype end = tagEnd(html, pos);
            while (end < html.size() && html.at(end) == QLatin1Char('\n'))
                ++end;
            const QString rowHtml = html.mid(rowStart, end - rowStart);
            const auto marker = m_rowMarkers.find({table, row});
            if (marker == m_rowMarkers.end()) {
                items.push_back({false, rowHtml, -1});
            } else {
                Marker& m = m_markers[size_t(marker->second)];
                m.rowHtml = rowHtml;
                items.push_back({true, QString(), marker->second});
            }
            ++row;
            rowStart = -1;
        }
    }
    // The count must agree with the document's own table. Otherwise the (table, row) keys would
    // attach markers to the wrong rows.
    if (row != m_tables[size_t(table)]->rows())
        fail(line, QString(), QStringLiteral("не удалось разобрать таблицу"));

    Node node;
    node.kind = Node::Kind::Table;
    node.line = line;
    node.tableOpen = open;
    node.tableClose = close;
    size_t i = 0;
    // Plain rows ahead of the first marker are set apart as header rows. Plain rows after it are
    // ordinary children of the table.
    while (i < items.size() && !items[i].isMarker)
        node.headerRows.push_back(chunk(items[i++].html));
    // Root as the parent means that whatever is opened inside the table must be closed inside it;
    // an [#each] cannot begin in a row and end in a paragraph below.
    node.children = sequence(items, i, Parent::Root, true, nullptr);
    return {std::move(node)};
}

// Copies the paragraph number and the text, because the marker list goes away with the compiler
// while the nodes live on in the template.
Node markerNode(Node::Kind kind, const Marker& m)
{
    Node n;
    n.kind = kind;
    n.line = m.line;
    n.marker = m.text;
    return n;
}

// Reads one [#each] up to its [#end]. On entry i is already past the opening marker, and on return
// it is past the closing one. Groups may stand before, between or after the detail content: each
// piece of detail is appended in order, and the groups are gathered separately.
Node Compiler::eachNode(const std::vector<Item>& items, size_t& i, const Marker& m, bool inTable)
{
    Node n = markerNode(Node::Kind::Each, m);
    n.dataSet = m.name;
    n.newPage = m.newPage;
    // the body: detail content, with [#group] blocks taken out
    std::vector<Node> detail;
    for (;;) {
        std::vector<Node> part = sequence(items, i, Parent::Each, inTable, &m);
        for (Node& p : part)
            detail.push_back(std::move(p));
        if (i >= items.size())
            fail(m.line, m.text, QStringLiteral("нет закрывающего [#end]"));
        // sequence() stopped at this marker without consuming it. The reference stays valid during
        // the nested calls below, since m_markers no longer grows after collect().
        const Marker& stop = m_markers[size_t(items[i].marker)];
        if (stop.kind == Marker::Kind::End) {
            ++i;
            break;
        }
        // a [#group]
        ++i;
        Group g;
        g.line = stop.line;
        g.marker = stop.text;
        // Set by sequence() just before it returned at this [#group].
        g.key = stop.placed;
        bool footer = false;
        // The flag tells what ended the header. After [#footer] the footer follows, up to [#end];
        // without one, that [#end] has closed the group already and the footer stays empty.
        g.header = sequence(items, i, Parent::GroupHeader, inTable, &stop, &footer);
        if (footer)
            g.footer = sequence(items, i, Parent::GroupFooter, inTable, &stop);
        n.groups.push_back(std::move(g));
    }
    n.children = std::move(detail);
    return n;
}

// Reads nodes until the marker that closes `parent`, which it consumes ([#end]) or
// leaves for the caller ([#group] inside [#each]). [#footer] ends a group's header.
std::vector<Node> Compiler::sequence(const std::vector<Item>& items, size_t& i, Parent parent, bool inTable,
                                     const Marker* opener, bool* endedByFooter)
{
    std::vector<Node> out;
    // Joins neighbouring HTML, such as plain table rows, into one node. The last literal and the
    // first new one merge: {"a","b"} with hole 1 plus {"c","d"} with hole 2 gives {"a","bc","d"}
    // with holes 1 and 2, still one literal more than holes.
    auto addHtml = [&](const QString& html) {
        if (!out.empty() && out.back().kind == Node::Kind::Html) {
            Chunk& c = out.back().html;
            const Chunk more = chunk(html);
            c.literals.back() += more.literals.front();
            for (size_t k = 0; k < more.holes.size(); ++k) {
                c.holes.push_back(more.holes[k]);
                c.literals << more.literals[qsizetype(k + 1)];
            }
            return;
        }
        Node n;
        n.kind = Node::Kind::Html;
        n.html = chunk(html);
        out.push_back(std::move(n));
    };
    while (i < items.size()) {
        const Item& item = items[i];
        if (!item.isMarker) {
            if (item.marker <= -1000) {   // a table with markers
                // Undoes the packing from cutHtml(): -1003 gives table 3.
                const int table = -1000 - item.marker;
                for (Node& n : buildTable(table, item.html, m_tableLine[size_t(table)]))
                    out.push_back(std::move(n));
            } else {
                addHtml(item.html);
            }
            ++i;
            continue;
        }
        Marker& m = m_markers[size_t(item.marker)];
        switch (m.kind) {
        // Who moves past [#end] depends on the parent: eachNode() does it for an [#each], so that
        // it can tell the end from a group; in the other cases it happens here.
        case Marker::Kind::End:
            if (parent == Parent::Root)
                fail(m.line, m.text, QStringLiteral("лишний [#end]: ему нечего закрывать"));
            if (parent == Parent::Each)   // the caller consumes it
                return out;
            ++i;
            return out;
        case Marker::Kind::Footer:
            // Besides catching a stray [#footer], this test guards the write to endedByFooter
            // below, as a group header is the only reading that passes a pointer.
            if (parent != Parent::GroupHeader)
                fail(m.line, m.text, QStringLiteral("[#footer] стоит только внутри [#group] ... [#end]"));
            ++i;
            *endedByFooter = true;
            return out;
        case Marker::Kind::Group:
            if (parent != Parent::Each)
                fail(m.line, m.text, parent == Parent::GroupHeader || parent == Parent::GroupFooter
                    ? QStringLiteral("[#group] не вкладывается в [#group]: поставьте группы одну за другой внутри [#each]")
                    : QStringLiteral("[#group] ставится прямо внутри [#each]"));
            // place() appends a new entry with every call; the test keeps it to one entry per
            // marker.
            if (m.placed < 0)
                m.placed = place(Placed::Kind::Value, m.expression, m.text, m.line, false);
            return out;   // eachNode reads the group
        case Marker::Kind::Each: {
            if (parent == Parent::PageBand)
                fail(m.line, m.text, QStringLiteral("в колонтитулах нет [#each]"));
            ++i;
            out.push_back(eachNode(items, i, m, inTable));
            break;
        }
        // Shorthand for an [#each] around a single table row: the same kind of node with the row
        // as its only child and no [#end] of its own.
        case Marker::Kind::Row: {
            ++i;
            Node n = markerNode(Node::Kind::Each, m);
            n.dataSet = m.name;
            Node row;
            row.kind = Node::Kind::Html;
            row.html = chunk(m.rowHtml);
            n.children.push_back(std::move(row));
            out.push_back(std::move(n));
            break;
        }
        case Marker::Kind::If: {
            ++i;
            Node n = markerNode(Node::Kind::If, m);
            // The condition is stored as a value like any other, with the marker's text for
            // messages, and the node keeps its index.
            n.condition = place(Placed::Kind::Value, m.expression, m.text, m.line, false);
            n.children = sequence(items, i, Parent::If, inTable, &m);
            out.push_back(std::move(n));
            break;
        }
        case Marker::Kind::PageHeader:
        case Marker::Kind::PageFooter: {
            if (parent != Parent::Root || inTable)
                fail(m.line, m.text, QStringLiteral("колонтитул ставится на верхнем уровне шаблона, вне других маркеров"));
            const bool header = m.kind == Marker::Kind::PageHeader;
            // A non-empty list doubles as the sign that this band has been seen, which is why an
            // empty band is given a placeholder node below.
            if (!(header ? m_t.pageHeader : m_t.pageFooter).empty())
                fail(m.line, m.text, QStringLiteral("в шаблоне уже есть такой колонтитул"));
            ++i;
            std::vector<Node> band = sequence(items, i, Parent::PageBand, inTable, &m);
            if (band.empty()) {   // an empty band still takes its place
                Node n;
                n.kind = Node::Kind::Html;
                n.html.literals << QString();
                band.push_back(std::move(n));
            }
            (header ? m_t.pageHeader : m_t.pageFooter) = std::move(band);
            break;
        }
        }
    }
    // The items ran out before a closing marker turned up. Only the root may end this way, and
    // only there is opener null.
    if (parent != Parent::Root)
        fail(opener->line, opener->text, QStringLiteral("нет закрывающего [#end]"));
    return out;
}

// placement rules of variables and aggregates; area 0 body, 1 page header/footer
void Compiler::checkPlaced(int index, int eachDepth, bool inGroup, int area)
{
    const Placed& p = m_t.placed[size_t(index)];
    const Expression& e = *p.expression;
    if (area == 0 && e.uses(Variable::Page))
        fail(p.line, p.text, QStringLiteral("[Page] печатается только в колонтитулах ([#pageheader], [#pagefooter])"));
    // Header rows and conditions are checked at the depth of what surrounds them, so [Line] in a
    // table header needs an [#each] outside the table.
    if (eachDepth == 0 && e.uses(Variable::Line))
        fail(p.line, p.text, QStringLiteral("[Line] считает строки [#each] или [#row] и стоит внутри них"));
    e.forEachNode([&](const ExprNode& n) {
        // Count() without a data set needs rows to count: some [#each] around it or a group it
        // belongs to.
        if (n.kind == ExprNode::Kind::Count && n.dataSet.isEmpty() && eachDepth == 0 && !inGroup)
            fail(p.line, p.text, QStringLiteral("Count() без набора данных считает строки группы или [#each] и стоит внутри них"));
        if (n.kind == ExprNode::Kind::Sum && eachDepth == 0 && !inGroup) {
            // Outside any loop the fields inside the argument are what ties Sum to data. A field
            // anywhere in it is enough, while a Sum over constants alone is refused.
            bool readsData = false;
            forEachNode(*n.args.front(), [&](const ExprNode& x) { readsData = readsData || x.kind == ExprNode::Kind::Field; });
            if (!readsData)
                fail(p.line, p.text, QStringLiteral("Sum вне [#each] должна читать поле набора данных"));
        }
        if (n.kind == ExprNode::Kind::Call)
            m_t.hasUserCalls = true;
    });
    // Noted for the body only; the same variable in a page header or footer does not set the flag.
    if (area == 0 && e.uses(Variable::TotalPages))
        m_t.bodyUsesTotalPages = true;
}

// Walks the tree with the surroundings each expression has. An [#each] raises the depth for its
// groups and children but not for the node's own parts, and group keys, headers and footers count
// as being inside a group. Detail content does not, even in an [#each] that has groups.
void Compiler::check(const std::vector<Node>& nodes, int eachDepth, bool inGroup, int area)
{
    for (const Node& n : nodes) {
        for (int h : n.html.holes)
            checkPlaced(h, eachDepth, inGroup, area);
        for (const Chunk& c : n.headerRows)
            for (int h : c.holes)
                checkPlaced(h, eachDepth, inGroup, area);
        if (n.condition >= 0)
            checkPlaced(n.condition, eachDepth, inGroup, area);
        const int depth = eachDepth + (n.kind == Node::Kind::Each ? 1 : 0);
        for (const Group& g : n.groups) {
            checkPlaced(g.key, depth, true, area);
            check(g.header, depth, true, area);
            check(g.footer, depth, true, area);
        }
        check(n.children, depth, inGroup, area);
    }
}

// Pictures of a template are embedded in it (data: URLs). One named by a path would
// be read from the disk by the layout, so such a template is refused.
void Compiler::checkPictures() const
{
    const QString reason = QStringLiteral("рисунки встраиваются в шаблон (вставьте рисунок в редакторе); "
                                          "шаблон не читает файлы с диска");
    auto outside = [](const QString& name) {
        // An empty name means no picture is set and is let through, as is a data: URL in any
        // letter case.
        return !name.isEmpty() && !name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
    };
    auto background = [&](const QTextFormat& f, int line) {
        const QString url = f.stringProperty(QTextFormat::BackgroundImageUrl);
        if (outside(url))
            fail(line, url.left(60), reason);
    };
    // A std::function because the lambda calls itself for nested frames.
    std::function<void(QTextFrame*)> frames = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            const int line = child->firstCursorPosition().block().blockNumber() + 1;
            background(child->frameFormat(), line);
            if (auto* table = qobject_cast<QTextTable*>(child))
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c)
                        background(table->cellAt(r, c).format(), line);
            frames(child);
        }
    };
    frames(m_doc.rootFrame());
    // Goes through every paragraph, those in table cells included, and through its fragments,
    // since an inline picture is a fragment whose character format is an image format.
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        const int line = b.blockNumber() + 1;
        background(b.blockFormat(), line);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            background(f, line);
            if (f.isImageFormat() && outside(f.toImageFormat().name()))
                fail(line, f.toImageFormat().name().left(60), reason);
        }
    }
}

void Compiler::run()
{
    const QTextBlock first = m_doc.begin();
    const QString firstText = first.text().trimmed();
    try {
        // A set-up paragraph inside a table could not be cut out as a paragraph. The empty reason
        // leaves the message with just its general part.
        if (QTextCursor(first).currentTable())
            throw ValueError(QString());
        m_t.page = PageSetup::parse(firstText);
    } catch (const ValueError& e) {
        fail(1, firstText.left(60), QStringLiteral("первый абзац шаблона должен быть маркером [#report 1 A4 portrait 10 10 10 10]%1")
                                        .arg(e.reason().isEmpty() ? QString() : QStringLiteral(": ") + e.reason()));
    }
    // Runs on the untouched document, so the paragraph numbers in its messages are those of the
    // template.
    checkPictures();
    collect();
    applyEdits();
    cutHtml();
    // Comes last because the expressions of [#if] and [#group] enter the placed list only while
    // cutHtml() builds the tree. Area 0 is the body; 1 allows [Page] in the bands.
    check(m_t.body, 0, false, 0);
    check(m_t.pageHeader, 0, false, 1);
    check(m_t.pageFooter, 0, false, 1);
}

} // namespace

// The document is local and serves just this compilation; what the caller shares is a read-only
// template that also keeps the original HTML as its source. A mistake in the template surfaces as
// TemplateError and no template is returned.
std::shared_ptr<const Template> Template::compile(const QString& html, const QString& fileName)
{
    auto t = std::make_shared<Template>();
    t->fileName = fileName;
    t->source = html;
    Document doc;
    doc.setHtml(html);
    Compiler(*t, doc).run();
    return t;
}

QString Template::blankHtml(const PageSetup& page)
{
    Document doc;
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    QTextCursor c(&doc);
    // The set-up marker has the first paragraph to itself, as compile() demands, and the new block
    // after it gives an empty paragraph to write in.
    c.insertText(page.marker());
    c.insertBlock();
    return doc.toHtml();
}

QString Template::withPageSetup(const QString& html, const PageSetup& page)
{
    Document doc;
    doc.setHtml(html);
    QTextCursor c(&doc);
    const QString first = doc.begin().text().trimmed();
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // The prefix alone decides, so a set-up marker with wrong values is replaced as well. The text
    // is still selected at this point, and inserting overwrites it.
    if (first.startsWith(QLatin1String("[#report"))) {
        c.insertText(page.marker());
    } else {
        // Without a set-up paragraph the first one is real content. The selection is dropped so
        // that it is not overwritten, and the marker goes in before it as a paragraph of its own.
        c.clearSelection();
        c.setPosition(0);
        c.insertText(page.marker());
        c.insertBlock();
    }
    return doc.toHtml();
}

} // namespace report
