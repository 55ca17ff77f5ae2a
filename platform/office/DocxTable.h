#pragma once
// A table of a DocxDocument. Rows and cells are counted from 0; every <w:tc> is a cell
// of its own, merged ones included. The table stays valid while its document lives.
#include <QString>

namespace office {

class DocxDocument;
struct DocxData;

class DocxTable {
public:
    int rowCount() const;
    int cellCount(int row) const;
    // the texts of the cell's paragraphs joined by "\r" (tabs as '\t', line breaks as
    // '\n'); trimming is the caller's
    QString cellText(int row, int cell) const;
    // the cell's text replaced: the first paragraph keeps its format and its first
    // run's, the cell's other paragraphs are dropped
    void setCellText(int row, int cell, const QString& text);
    // a copy of the last row, its texts emptied, added at the end; returns its index
    int appendRow();
    // a copy of row, its texts emptied, inserted right after it; returns its index
    int insertRowAfter(int row);

private:
    friend class DocxDocument;
    DocxTable(DocxData* data, int index) : d(data), m_index(index) {}
    DocxData* d;
    int m_index;
};

} // namespace office
