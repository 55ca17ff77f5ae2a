// Files attached from a counterparty card: the card's side of the attach dialog
// (ICompanyDiscript) and its one upload at a time on the worker thread.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

// Further calls return at the first test, so the action is created and connected once. The card is
// its parent and deletes it.
void TCompanyCard::BuildCardUpload()
{
    if (BarButton_attach)
        return;
    BarButton_attach = new QAction(style()->standardIcon(QStyle::SP_FileLinkIcon), QStringLiteral("Прикрепить новый файл"),
                                   this);
    BarButton_attach->setObjectName(QStringLiteral("BarButton_attach"));
    connect(BarButton_attach, &QAction::triggered, this, [this] { BarButton_attachClick(); });
    // Without the "files" tab or its toolbar the action still exists but is shown in no bar.
    // Otherwise it goes in front of the first action; a null position makes insertAction append it
    // to an empty bar.
    if (TCardTab* files = Tab(QStringLiteral("files")))
        if (auto* bar = files->Page->findChild<QToolBar*>(QStringLiteral("filesToolBar"))) {
            const QList<QAction*> actions = bar->actions();
            bar->insertAction(actions.isEmpty() ? nullptr : actions.first(), BarButton_attach);
        }
}

TFileDialog* TCompanyCard::GetOpenDialog()
{
    // Created on first use and kept for later calls; the card owns it as parent.
    if (!OpenDialog_ATTACH_FILE) {
        OpenDialog_ATTACH_FILE = new TFileDialog(TFileDialog::Open, this);
        OpenDialog_ATTACH_FILE->setObjectName(QStringLiteral("OpenDialog_ATTACH_FILE"));
    }
    return OpenDialog_ATTACH_FILE;
}

void TCompanyCard::SetAttachEnabled(bool Enabled)
{
    if (BarButton_attach)
        BarButton_attach->setEnabled(Enabled);
}

void TCompanyCard::AttachFile(const QString& Path, int CompanyId, int DocId)
{
    // Disabled here and enabled again by AttachUploadDone, so the button stays grey while the
    // upload runs.
    SetAttachEnabled(false);
    TAttachmentUpload upload;
    upload.Path = Path;
    upload.CompanyId = CompanyId;
    upload.DocId = DocId;
    // the card closed meanwhile is never touched; its row is stored all the same
    CardUpload.Start(this, upload, [this] { AttachUploadDone(); });
}

void TCompanyCard::AttachUploadDone()
{
    try {
        ado::Query* files = ADOQuery_SELECT_ATCH_DOC;
        // An empty SQL text means the query has nothing to reopen, so the reload is skipped.
        // Otherwise it is closed first so that open() reads the rows afresh, and the last row
        // becomes current.
        if (files->SQL().count() > 0) {
            files->close();
            files->open();
            files->last();
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Outside the try block, so a failed reload still gives the button back.
    SetAttachEnabled(true);
}

void TCompanyCard::BarButton_attachClick()
{
    // CardUpload takes one upload at a time, so the dialog is not opened while one runs.
    if (CardUpload.Running())
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AttachFile"), false);
        dialog.Set("CallerKind", Kind().PrivatePerson ? 3 : 2);
        // the dialog reaches the card's ICompanyDiscript through this object
        dialog.SetObject("CallerCard", this);
        // The parameter has to be set and the query opened before ShowModal, which blocks until
        // the dialog closes.
        if (auto* company = dialog.Component<ado::Query>(QStringLiteral("ADOQuery_SELECT_COMPANY"))) {
            company->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
            company->open();
        }
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}
