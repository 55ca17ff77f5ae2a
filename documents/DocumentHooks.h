#pragma once
// Installs the document card: its window hook (frm_InsertDoc) and the factories of card
// forms 8 and 9, the existing and the new document.
namespace documents {
void InstallDocumentWindows();
}
