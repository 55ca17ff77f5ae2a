#pragma once
// Installs the document card: its window hook (frm_InsertDoc) and the factories of card
// forms 8 and 9, the existing and the new document; the document types list with its
// two dialogs and the type picker; the own requisites list and card; the signatory bases
// of the firm and of a counterparty.
namespace documents {
void InstallDocumentWindows();
}
