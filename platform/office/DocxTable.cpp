/*
 * Reads and edits the cells of one table directly in the parsed XML. A DocxTable holds just a
 * pointer to the shared document data and an index; lookups go from table to row to cell and throw
 * when the row or cell does not exist. Row nodes are kept in a list that must match the XML, while
 * cells are collected anew on each call. Each edit ends with bodyChanged, because the paragraphs
 * stored for searching may point at nodes the edit removed.
 */
#include "DocxTable.h"
#include "DocxDocument.h"
#include "DocxDocument_p.h"

namespace office {

namespace {

using text::isName;

void collectCells(pugi::xml_node n, std::vector<pugi::xml_node>& out)
{
    // Content controls and custom XML wrappers are looked through, but a w:tc is not entered, so
    // the cells of a nested table do not count as cells of this row.
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (isName(c, "w:tc"))
            out.push_back(c);
        else if (isName(c, "w:sdt") || isName(c, "w:sdtContent") || isName(c, "w:customXml"))
            collectCells(c, out);
    }
}

// the cell's own paragraphs, those of nested tables included, text boxes' left out
void cellParagraphs(pugi::xml_node n, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || isName(c, "w:tcPr"))
            continue;
        // A paragraph is not entered, and that is what leaves out the text boxes anchored in it.
        if (isName(c, "w:p"))
            out.push_back(c);
        else
            cellParagraphs(c, out);
    }
}

// the first run of a paragraph (not one of a text box or a deletion)
pugi::xml_node firstRun(pugi::xml_node n)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || isName(c, "w:pPr") || isName(c, "w:del") || isName(c, "w:moveFrom"))
            continue;
        if (isName(c, "w:r"))
            return c;
        // Wrappers such as hyperlinks are searched in depth, so a run inside one is found in
        // document order.
        if (pugi::xml_node r = firstRun(c))
            return r;
    }
    return {};
}

// the cell holds one paragraph of the first one's format with one run of the first
// run's format (the paragraph mark's when it had no run) holding the pieces
void fillCell(pugi::xml_node tc, const std::vector<text::Piece>& pieces)
{
    std::vector<pugi::xml_node> paragraphs;
    // Collected before the new paragraph is added; otherwise an empty cell would take the new
    // paragraph for its own old one.
    cellParagraphs(tc, paragraphs);
    pugi::xml_node p = tc.append_child("w:p");
    pugi::xml_node r = p.append_child("w:r");
    if (!paragraphs.empty()) {
        const pugi::xml_node old = paragraphs.front();
        // Paragraph properties must come first in a paragraph, hence the insertion before the run.
        if (pugi::xml_node pPr = old.child("w:pPr"))
            p.insert_copy_before(pPr, r);
        if (pugi::xml_node run = firstRun(old); run && run.child("w:rPr")) {
            r.append_copy(run.child("w:rPr"));
        } else if (pugi::xml_node mark = old.child("w:pPr").child("w:rPr")) {
            pugi::xml_node rPr = r.append_copy(mark);
            // the paragraph mark's own revision marks are no run format
            for (const char* name : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"})
                while (pugi::xml_node m = rPr.child(name))
                    rPr.remove_child(m);
        }
    }
    // The old content goes only now, after its formats were copied. The next sibling is taken
    // before the removal, since a removed node cannot be asked for it.
    for (pugi::xml_node c = tc.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (c != p && !(c.type() == pugi::node_element && isName(c, "w:tcPr")))
            tc.remove_child(c);
        c = next;
    }
    // The run's format is already its first child, so the pieces land after it. With no pieces the
    // cell keeps one formatted, empty run, from which a later fill takes its format.
    text::appendPieces(r, pieces);
}

void stripIds(pugi::xml_node n)
{
    // paragraph ids must stay unique in a document
    n.remove_attribute("w14:paraId");
    n.remove_attribute("w14:textId");
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            stripIds(c);
}

// a copied row: its texts emptied, ids and revision marks of the original left behind
void emptyRow(pugi::xml_node tr)
{
    stripIds(tr);
    // child() finds only the first element of a name, so the removal repeats until none is left.
    if (pugi::xml_node trPr = tr.child("w:trPr"))
        for (const char* name : {"w:ins", "w:del"})
            while (pugi::xml_node m = trPr.child(name))
                trPr.remove_child(m);
    std::vector<pugi::xml_node> cells;
    collectCells(tr, cells);
    for (pugi::xml_node tc : cells)
        fillCell(tc, {});
}

} // namespace

static TableData& tableOf(DocxData* d, int index)
{
    // There is no range check here: the index comes from the DocxDocument that made the table.
    return d->tables[size_t(index)];
}

static pugi::xml_node rowOf(DocxData* d, int index, int row)
{
    const TableData& t = tableOf(d, index);
    // Messages count from 1: asking for row 5 in the first table of 5 rows reports table 1, row 6,
    // rows 5.
    if (row < 0 || row >= int(t.rows.size()))
        throw DocxError(QStringLiteral("В таблице № %1 нет строки %2 (строк: %3).").arg(index + 1).arg(row + 1).arg(t.rows.size()));
    return t.rows[size_t(row)];
}

static pugi::xml_node cellOf(DocxData* d, int index, int row, int cell)
{
    std::vector<pugi::xml_node> cells;
    collectCells(rowOf(d, index, row), cells);
    if (cell < 0 || cell >= int(cells.size()))
        throw DocxError(QStringLiteral("В строке %1 таблицы № %2 нет ячейки %3 (ячеек: %4).")
                            .arg(row + 1).arg(index + 1).arg(cell + 1).arg(cells.size()));
    return cells[size_t(cell)];
}

int DocxTable::rowCount() const
{
    return int(tableOf(d, m_index).rows.size());
}

int DocxTable::cellCount(int row) const
{
    std::vector<pugi::xml_node> cells;
    collectCells(rowOf(d, m_index, row), cells);
    return int(cells.size());
}

QString DocxTable::cellText(int row, int cell) const
{
    std::vector<pugi::xml_node> paragraphs;
    cellParagraphs(cellOf(d, m_index, row, cell), paragraphs);
    QString out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // The separator stands only between paragraphs: "A" and "B" give "A\rB", and an empty
        // second paragraph gives "A\r".
        if (i)
            out += u'\r';
        // readParagraph puts a placeholder character where a picture or other object stands; it is
        // no text of the cell.
        out += text::readParagraph(paragraphs[i]).text.remove(QChar::ObjectReplacementCharacter);
    }
    return out;
}

void DocxTable::setCellText(int row, int cell, const QString& text)
{
    // Both arguments are evaluated before anything changes, so a wrong row or cell leaves the
    // document as it was.
    fillCell(cellOf(d, m_index, row, cell), text::splitValue(text));
    d->bodyChanged();
}

int DocxTable::appendRow()
{
    TableData& t = tableOf(d, m_index);
    if (t.rows.empty())
        throw DocxError(QStringLiteral("В таблице № %1 нет строк, которые можно повторить.").arg(m_index + 1));
    const pugi::xml_node last = t.rows.back();
    // The copy goes into the row's own parent, right after it, which keeps the XML order equal to
    // the list's order.
    const pugi::xml_node copy = last.parent().insert_copy_after(last, last);
    emptyRow(copy);
    t.rows.push_back(copy);
    d->bodyChanged();
    return int(t.rows.size()) - 1;
}

int DocxTable::insertRowAfter(int row)
{
    const pugi::xml_node source = rowOf(d, m_index, row);
    TableData& t = tableOf(d, m_index);
    const pugi::xml_node copy = source.parent().insert_copy_after(source, source);
    emptyRow(copy);
    // Later rows move up by one: after row 1 of 3 the copy gets index 2 and the old row 2 becomes
    // row 3.
    t.rows.insert(t.rows.begin() + row + 1, copy);
    d->bodyChanged();
    return row + 1;
}

} // namespace office
