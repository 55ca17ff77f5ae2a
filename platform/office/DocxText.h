#pragma once
// The text of WordprocessingML paragraphs as the fill sees it: a paragraph's text
// joined over its runs (through hyperlinks, smart tags, content controls, fields and
// tracked insertions, never into a text box's own paragraphs), searched without
// regard to case and replaced in the runs that hold it.
#include <QString>
#include <array>
#include <pugixml.hpp>
#include <vector>

namespace office::text {

// one piece of a paragraph's joined text: a <w:t> with its characters, or one
// character standing for a tab, a break or an object between them
struct Segment {
    pugi::xml_node node;
    qsizetype start = 0;
    qsizetype length = 0;
    bool isText = false;
};

struct Paragraph {
    pugi::xml_node node;
    QString text;
    QString folded;   // text case-folded, when that keeps its length (else empty)
    std::vector<Segment> segments;
};

// the joined text of paragraph p; tabs as '\t', breaks as '\n', objects as U+FFFC
Paragraph readParagraph(pugi::xml_node p);
// every paragraph under root, text boxes' and tables' included, in document order
void collectParagraphs(pugi::xml_node root, std::vector<Paragraph>& out);
// what a paragraph is searched for: the text and its case-folded form
struct Needle {
    explicit Needle(const QString& find);
    QString text;
    QString folded;   // empty when folding changes the length
    // where folded first occurs in hay[from, size), -1 when nowhere (a Horspool search
    // whose shifts are kept by a hash of the character)
    qsizetype findIn(QStringView hay, qsizetype from) const;
private:
    std::array<qsizetype, 256> m_shift{};
};
// replaces every occurrence of the needle (any case) in the paragraph; returns how many
// were replaced; paragraph is read again when one was
int replaceInParagraph(Paragraph& paragraph, const Needle& find, const QString& value);

// what a value becomes in a run: texts, tabs and breaks
struct Piece {
    enum Kind { Text, Tab, Break } kind = Text;
    QString text;
};
// the value cut at its tabs and line breaks; characters XML cannot carry (NUL and
// other control characters, lone surrogates, U+FFFE/U+FFFF) are dropped
std::vector<Piece> splitValue(const QString& value);
// appends the pieces to run r (a <w:r>) as <w:t>, <w:tab/> and <w:br/>
void appendPieces(pugi::xml_node run, const std::vector<Piece>& pieces);
void setText(pugi::xml_node t, const QString& s);   // a <w:t>'s text, blanks preserved

bool isName(pugi::xml_node n, const char* name);

} // namespace office::text
