#pragma once
// A .docx document filled by the program itself: read whole into memory from a
// template (the template file is never written), its tags replaced wherever they
// stand, its tables grown and filled, and saved as a new file.
//
// The search is the one a print fill expects: case-insensitive in any script, inside
// longer text, across the runs of one paragraph (never across paragraphs), in every
// text part: the body with its tables and text boxes, headers, footers, footnotes and
// endnotes. Errors are office::DocxError with a Russian reason.
#include "DocxError.h"
#include "DocxTable.h"
#include <QString>
#include <memory>

namespace office {

class DocxDocument {
public:
    DocxDocument();
    ~DocxDocument();
    DocxDocument(DocxDocument&&) noexcept;
    DocxDocument& operator=(DocxDocument&&) noexcept;
    DocxDocument(const DocxDocument&) = delete;
    DocxDocument& operator=(const DocxDocument&) = delete;

    // reads the document at path into memory
    static DocxDocument open(const QString& path);
    // a new document from a template: a .dotx or .dotm becomes a document (its main
    // part's content type changed, its macros dropped); a .docx is taken as it is
    static DocxDocument createFromTemplate(const QString& path);

    QString sourcePath() const;

    // replaces every occurrence of find, in any letter case, by text; returns how many
    // were replaced. The replacement takes the format of the first run of the match;
    // a line break in text becomes a break, a tab a tab; characters XML cannot carry
    // are dropped.
    int replaceAll(const QString& find, const QString& text);

    int tableCount() const;          // the top-level tables of the body
    DocxTable table(int index) const;   // 0-based, in document order

    // writes the document to path through a temporary file renamed at the end; every
    // part the document did not change is copied byte for byte. Refuses the file the
    // document was read from.
    void save(const QString& path) const;

private:
    std::unique_ptr<DocxData> d;
};

} // namespace office
