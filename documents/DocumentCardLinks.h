#pragma once
// What the document card leaves to the later parts of the documents subsystem: the
// save and number reminder, printing and its report functions. Each is installed at
// start-up by the part that brings it; until then the card says the command is not
// connected yet. The windows the card opens (type picker, base-document picker, new
// custom field) are reached through their window hooks by class name.
#include <QString>
#include <functional>

class Tfrm_InsertDoc;

namespace documents {

struct TDocumentCardLinks {
    // Stores the card's document: validation, the number check, the header through
    // ADD_NEW_DOCUMENT or UPDATE_DOCUMENT, then the lines (Tfrm_InsertDoc::StoreLines)
    // in one transaction; sets the card's Saved on success and closes it. Failures are
    // said by the save itself.
    std::function<void(Tfrm_InsertDoc& Card)> SaveDocument;
    // the number reminder of a new document
    std::function<void(Tfrm_InsertDoc& Card)> RemindNumber;
    // "Печать": the document printed from the card's datasets
    std::function<void(Tfrm_InsertDoc& Card)> PrintDocument;
    // the report functions registered for the card's printing (set-up step)
    std::function<void(Tfrm_InsertDoc& Card)> RegisterReportFunctions;
};

TDocumentCardLinks& DocumentCardLinks();

// what a command says while the part it waits for is not installed
QString NotConnectedText(const QString& Command);

} // namespace documents
