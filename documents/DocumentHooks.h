#pragma once
// Installs the document card: its window hook (frm_InsertDoc) and the factories of card
// forms 8 and 9, the existing and the new document; the document types list with its
// two dialogs and the type picker.
namespace documents {
void InstallDocumentWindows();
}
