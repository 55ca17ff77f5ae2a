#pragma once
// Where filled documents go: a per-user output folder (the setting OutputFolder under
// "\SOFTWARE\Quillary CRM\Documents" of the current user; by default the folder
// TavrinDesk in the user's documents folder), each under a new name made from the
// caller's stem, never over an existing file (the template included). The written file
// is opened with the desktop's program for it.
#include <QString>

namespace office {

class DocxDocument;

class DocumentOutput {
public:
    static QString folder();
    static void setFolder(const QString& path);   // stored for the current user
    // a name not taken in folder: "<stem>.docx", then "<stem> (2).docx", ...; the stem
    // loses the characters a file name cannot hold
    static QString uniquePath(const QString& folder, const QString& stem);
    // writes the document into the output folder under a new name; returns its path.
    // Throws DocxError when the folder or the file cannot be written.
    static QString write(const DocxDocument& document, const QString& stem);
    // opens a written file through QDesktopServices; throws DocxError naming the file
    // when nothing opens it
    static void open(const QString& path);
    static QString writeAndOpen(const DocxDocument& document, const QString& stem);
};

} // namespace office
