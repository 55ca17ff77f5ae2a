/*
 * Finds and replaces text that may be split over several XML nodes. A paragraph is flattened into
 * one string plus segments that tell which node each stretch of characters came from; the search
 * runs on the string, and the hits are carried back to the nodes through the segments. A
 * replacement value is first split into text, tab and break pieces, since the last two are
 * elements of their own. After an edit the paragraph is read again, because its string and
 * segments no longer describe the XML.
 */
#include "DocxText.h"
#include <algorithm>
#include <cstring>

namespace office::text {

bool isName(pugi::xml_node n, const char* name)
{
    return std::strcmp(n.name(), name) == 0;
}

namespace {

// What an element adds to the flat text: its own string, one character for a tab, break or object,
// nothing at all, or whatever its children add.
enum class Kind { Text, Tab, Break, Object, Skip, Descend };

Kind kindOf(const char* name)
{
    // mc:Fallback repeats what its mc:Choice sibling holds, so reading both would double the text.
    // Other foreign elements are only wrappers here and are looked through.
    if (std::strncmp(name, "w:", 2) != 0)
        return std::strcmp(name, "mc:Fallback") == 0 ? Kind::Skip : Kind::Descend;
    const char* local = name + 2;
    // Deleted text and field codes are not matched. Nested paragraphs, text boxes and tables are
    // left out because collectParagraphs reads their paragraphs separately.
    static const char* const skipped[] = {
        "pPr", "rPr", "del", "moveFrom", "txbxContent", "p", "instrText", "delText", "delInstrText", "fldData",
        "sdtPr", "sdtEndPr", "tbl",
    };
    static const char* const objects[] = {
        "drawing", "pict", "object", "sym", "footnoteReference", "endnoteReference", "commentReference",
    };
    if (std::strcmp(local, "t") == 0)
        return Kind::Text;
    if (std::strcmp(local, "tab") == 0 || std::strcmp(local, "ptab") == 0)
        return Kind::Tab;
    if (std::strcmp(local, "br") == 0 || std::strcmp(local, "cr") == 0)
        return Kind::Break;
    for (const char* s : skipped)
        if (std::strcmp(local, s) == 0)
            return Kind::Skip;
    for (const char* s : objects)
        if (std::strcmp(local, s) == 0)
            return Kind::Object;
    return Kind::Descend;
}

void walk(pugi::xml_node n, Paragraph& out)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        QChar mark;
        switch (kindOf(c.name())) {
        case Kind::Text: {
            const QString s = QString::fromUtf8(c.child_value());
            // The start is taken before the text grows, so segments follow each other without
            // gaps: "Dear", a tab and "X" give starts 0, 4, 5 and lengths 4, 1, 1.
            out.segments.push_back({c, out.text.size(), s.size(), true});
            out.text += s;
            continue;
        }
        case Kind::Tab: mark = u'\t'; break;
        case Kind::Break: mark = u'\n'; break;
        case Kind::Object: mark = QChar::ObjectReplacementCharacter; break;
        case Kind::Skip: continue;
        case Kind::Descend: walk(c, out); continue;
        }
        out.segments.push_back({c, out.text.size(), 1, false});
        out.text += mark;
    }
}

// the value placed into the first matched <w:t>, between what stays of it before
// and after the match
std::vector<Piece> surround(const QString& before, const std::vector<Piece>& pieces, const QString& after)
{
    std::vector<Piece> out;
    // The first piece is text even when before is empty, because the caller writes it into a w:t
    // that already exists. With "No " before, the value "A\tB" and "." after, the result is "No
    // A", a tab, "B.".
    out.push_back({Piece::Text, before});
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Text && out.back().kind == Piece::Text)
            out.back().text += p.text;
        else
            out.push_back(p);
    }
    if (out.back().kind == Piece::Text)
        out.back().text += after;
    else if (!after.isEmpty())
        out.push_back({Piece::Text, after});
    return out;
}

pugi::xml_node insertPiece(pugi::xml_node parent, pugi::xml_node after, const Piece& piece)
{
    switch (piece.kind) {
    case Piece::Tab: return parent.insert_child_after("w:tab", after);
    case Piece::Break: return parent.insert_child_after("w:br", after);
    case Piece::Text: break;
    }
    pugi::xml_node t = parent.insert_child_after("w:t", after);
    setText(t, piece.text);
    return t;
}

// replaces the characters [a, b) of the paragraph's text; the first segment takes the
// value, the following ones lose only their matched characters
void replaceRange(const Paragraph& para, qsizetype a, qsizetype b, const std::vector<Piece>& pieces)
{
    // Finds the segment that holds position a. With segments ending at 4, 5 and 8, position 4
    // belongs to the second; empty segments are passed over.
    auto it = std::upper_bound(para.segments.begin(), para.segments.end(), a,
                               [](qsizetype pos, const Segment& s) { return pos < s.start + s.length; });
    if (it == para.segments.end())
        return;
    const Segment& first = *it;
    pugi::xml_node t = first.node;
    QString before, after;
    if (first.isText) {
        // The node is read afresh because a later hit in it may already have been replaced.
        // Putting "A\tB" for "1" in "x1y1z" first leaves "x1yA" here, then a tab and "Bz"; the hit
        // at 1 then keeps "x" before and "yA" after, which gives "xA", tab, "ByA", tab, "Bz".
        const QString current = QString::fromUtf8(t.child_value());
        before = current.left(a - first.start);
        if (b < first.start + first.length)
            after = current.mid(b - first.start);
    } else {
        // the match starts at a tab, break or object: the value takes its place
        t = first.node.parent().insert_child_before("w:t", first.node);
        first.node.parent().remove_child(first.node);
    }
    const std::vector<Piece> all = surround(before, pieces, after);
    setText(t, all.front().text);
    // Further pieces become siblings of the first w:t in the same run, and so share its format.
    pugi::xml_node last = t;
    for (size_t i = 1; i < all.size(); ++i)
        last = insertPiece(t.parent(), last, all[i]);

    for (++it; it != para.segments.end() && it->start < b; ++it) {
        if (!it->isText) {
            it->node.parent().remove_child(it->node);
            continue;
        }
        QString current = QString::fromUtf8(it->node.child_value());
        // Matching "Hello" over "Hel" and "lo!" gives from 0 and to 2 for the second node, which
        // keeps "!". A node that loses all its text stays in place, empty.
        const qsizetype from = std::max(a, it->start) - it->start;
        const qsizetype to = std::min(b, it->start + it->length) - it->start;
        current.remove(from, to - from);
        setText(it->node, current);
    }
}

} // namespace

Paragraph readParagraph(pugi::xml_node p)
{
    Paragraph out;
    out.node = p;
    walk(p, out);
    out.folded = out.text.toCaseFolded();
    // Hits found in the folded text are used as positions in the original, which holds only while
    // the lengths agree. An empty folded text sends the search down the slower path.
    if (out.folded.size() != out.text.size())
        out.folded.clear();
    return out;
}

void collectParagraphs(pugi::xml_node root, std::vector<Paragraph>& out)
{
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // Every nested element is visited, so a text box stored in both mc:Choice and mc:Fallback
        // has both copies collected and replaced.
        if (isName(c, "w:p"))
            out.push_back(readParagraph(c));
        collectParagraphs(c, out);   // text boxes hold paragraphs of their own
    }
}

namespace {
// the shift table's slot of a character: its bits mixed, so that Cyrillic text does not
// share the slots of digits and Latin letters (as its low bytes would)
inline size_t slot(char16_t c)
{
    // The mask keeps the result within 0 to 255. Different characters may share a slot.
    return ((unsigned(c) * 40503u) >> 8) & 0xFF;
}
} // namespace

Needle::Needle(const QString& find) : text(find), folded(find.toCaseFolded())
{
    if (folded.size() != text.size())
        folded.clear();
    const qsizetype m = folded.size();
    // The shift is how far the search may jump, judged by the last character of the window. For
    // "abcd" it is 3 for a, 2 for b, 1 for c and 4 for other slots. When characters share a slot
    // the later, smaller distance wins, so no match is jumped over; the minimum of 1 keeps a shift
    // from being zero.
    m_shift.fill(std::max<qsizetype>(m, 1));
    for (qsizetype k = 0; k + 1 < m; ++k)
        m_shift[slot(folded.at(k).unicode())] = m - 1 - k;
}

qsizetype Needle::findIn(QStringView hay, qsizetype from) const
{
    const qsizetype m = folded.size();
    const qsizetype n = hay.size();
    if (m == 0)
        return -1;
    const char16_t* h = hay.utf16();
    const auto* f = reinterpret_cast<const char16_t*>(folded.constData());
    const char16_t last = f[m - 1];
    // The window's last character is compared first and the rest only if it fits. Looking for
    // "abcd" in "xxabcd", the first window ends in b, the shift is 2, and the next window matches.
    // The hay must already be folded, as the comparison is exact.
    for (qsizetype i = from; i + m <= n;) {
        const char16_t c = h[i + m - 1];
        if (c == last && std::memcmp(h + i, f, size_t(m - 1) * sizeof(char16_t)) == 0)
            return i;
        i += m_shift[slot(c)];
    }
    return -1;
}

int replaceInParagraph(Paragraph& paragraph, const Needle& needle, const QString& value)
{
    const QString& find = needle.text;
    if (find.isEmpty() || paragraph.text.size() < find.size())
        return 0;
    // the folded copies are searched case-sensitively, which is much quicker
    const bool quick = !paragraph.folded.isEmpty() && !needle.folded.isEmpty();
    std::vector<qsizetype> hits;
    for (qsizetype from = 0;;) {
        const qsizetype at = quick ? needle.findIn(paragraph.folded, from)
                                   : paragraph.text.indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        hits.push_back(at);
        // Hits do not overlap: "aa" is found in "aaaa" at 0 and 2. All are gathered before any
        // edit, so a value that contains the searched text is not searched again.
        from = at + find.size();
    }
    if (hits.empty())
        return 0;
    const std::vector<Piece> pieces = splitValue(value);
    // from the last to the first, so that the earlier positions stay where they were
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        replaceRange(paragraph, *it, *it + find.size(), pieces);
    paragraph = readParagraph(paragraph.node);
    return int(hits.size());
}

std::vector<Piece> splitValue(const QString& value)
{
    std::vector<Piece> out;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            out.push_back({Piece::Text, current});
        current.clear();
    };
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value.at(i).unicode();
        // Line breaks and tabs are tested before the control characters below, whose range
        // includes them. A "\r\n" pair makes one break, while "\n\n" makes two.
        if (c == u'\r' || c == u'\n' || c == u'\v' || c == 0x2028) {
            if (c == u'\r' && i + 1 < n && value.at(i + 1) == u'\n')
                ++i;
            flush();
            out.push_back({Piece::Break, {}});
        } else if (c == u'\t') {
            flush();
            out.push_back({Piece::Tab, {}});
        } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
            continue;   // XML 1.0 cannot carry them
        } else if (QChar::isHighSurrogate(c)) {
            // A pair is taken as a whole and its second half skipped; a high half without its
            // partner is dropped.
            if (i + 1 < n && value.at(i + 1).isLowSurrogate()) {
                current += value.at(i);
                current += value.at(++i);
            }
        } else if (QChar::isLowSurrogate(c)) {
            continue;   // a lone half of a pair
        } else {
            current += QChar(c);
        }
    }
    flush();
    return out;
}

void appendPieces(pugi::xml_node run, const std::vector<Piece>& pieces)
{
    // The first piece follows whatever the run already holds, such as its format. An empty run
    // offers no node to insert after, so there the first piece is appended instead.
    pugi::xml_node last = run.last_child();
    for (const Piece& p : pieces)
        last = last ? insertPiece(run, last, p) : [&] {
            pugi::xml_node t = run.append_child(p.kind == Piece::Tab     ? "w:tab"
                                                : p.kind == Piece::Break ? "w:br"
                                                                         : "w:t");
            if (p.kind == Piece::Text)
                setText(t, p.text);
            return t;
        }();
}

void setText(pugi::xml_node t, const QString& s)
{
    t.text().set(s.toUtf8().constData());
    // Without this attribute, spaces at the ends of the text may be lost when the document is
    // opened, and a replacement often leaves such spaces at the edges of a node.
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

} // namespace office::text
