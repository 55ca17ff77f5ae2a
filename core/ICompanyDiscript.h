#pragma once
// What the attach-file dialog asks of a counterparty card: its open-file dialog, its
// attach command, and the upload of the chosen file (both cards implement it the same
// way, over StartAttachmentUpload).
#include <QString>

class TFileDialog;

class ICompanyDiscript {
public:
    virtual ~ICompanyDiscript() = default;
    virtual TFileDialog* GetOpenDialog() = 0;
    virtual void SetAttachEnabled(bool Enabled) = 0;
    // stores the file as an attachment of the counterparty, linked to the document
    // (0 = none); returns at once, the card re-reads its files list when it is done
    virtual void AttachFile(const QString& Path, int CompanyId, int DocId) = 0;
};
