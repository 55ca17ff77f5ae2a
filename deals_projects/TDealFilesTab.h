#pragma once
// The deal card's files page: the files attached to the deal, attached on the upload
// worker, opened, their folder shown, restored to disk, sent to the recycle bin.
#include "AttachmentUpload.h"
#include "DealCardTab.h"
#include <memory>

namespace Ui { class TDealFilesTab; }
class TFileDialog;

class TDealFilesTab : public TDealCardTab {
    Q_OBJECT
public:
    explicit TDealFilesTab(QWidget* Parent = nullptr);
    ~TDealFilesTab() override;

    // the list is opened with the deal row, read-only when the deal may not be edited
    void DealOpened(int DealId, int CompanyId, bool DealEditable) override;
    void RightsChanged(bool DealEditable) override;
    void PageShown() override;

    QLabel* WaitBar = nullptr;
    QAction* AttachButton = nullptr;
    QAction* OpenLinkButton = nullptr;
    QAction* FolderButton = nullptr;
    QAction* RestoreButton = nullptr;
    QAction* ColumnsButton = nullptr;
    QAction* GroupBoxButton = nullptr;
    TFileDialog* OpenDialog_ATTACH_FILE = nullptr;
    // the one upload at a time: the page's own, or the card's when it keeps one
    TWindowUpload OwnUpload;
    TWindowUpload* Upload = &OwnUpload;

    void AttachClick();
    void OpenLinkClick();
    void FolderClick();
    void RestoreClick();
    void RefreshClick();
    void AttachmentUploadDone();

    static const QString FilesSql;

private:
    std::unique_ptr<Ui::TDealFilesTab> ui;
};
