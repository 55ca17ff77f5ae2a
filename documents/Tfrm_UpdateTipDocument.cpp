/*
 * Edits one document type through the open list window frm_SelectTipDocuments, using that window's
 * query and stored procedure. The first show copies the list's current row into the editors, and
 * the update sends the edited values back with the row's key. The list must therefore stay on the
 * same row while the dialog is open. Without the list window, filling and updating do nothing.
 */
#include "Tfrm_UpdateTipDocument.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "Tfrm_SelectTipDocuments.h"
#include "ado/Query.h"
#include "ui_Tfrm_UpdateTipDocument.h"

Tfrm_UpdateTipDocument* frm_UpdateTipDocument = nullptr;

namespace documents {
// Declared by hand, so the parameter types must match the definition or linking fails. Fast comes
// before Word, and swapping the two flags would still compile.
void RunTypeProcedure(ado::StoredProc* Proc, const QString& Name, const QString& Path, const QVariant& KeyDoc,
                      bool Fast, bool Word);
}

Tfrm_UpdateTipDocument::Tfrm_UpdateTipDocument(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_UpdateTipDocument>())
{
    ui->setupUi(this);
    connect(ui->ButtonBrowse, &QAbstractButton::clicked, this, [this] { BrowseClick(); });
    connect(ui->ButtonUpdate, &QAbstractButton::clicked, this, [this] { UpdateClick(); });
    connect(ui->ButtonClose, &QAbstractButton::clicked, this, [this] { reject(); });
}

Tfrm_UpdateTipDocument::~Tfrm_UpdateTipDocument()
{
    if (frm_UpdateTipDocument == this)
        frm_UpdateTipDocument = nullptr;
}

void Tfrm_UpdateTipDocument::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events; filling the editors only on the first keeps text
    // the user has typed since.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_UpdateTipDocument::FormShow()
{
    if (!frm_SelectTipDocuments)
        return;
    ado::Query* list = frm_SelectTipDocuments->ADOQuery_SELECT;
    ui->EditName->setText(list->fieldByName(QStringLiteral("TIP_DOCUMENT")).asString());
    ui->EditPath->setText(list->fieldByName(QStringLiteral("DIR_DOC")).asString());
}

void Tfrm_UpdateTipDocument::BrowseClick()
{
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = Tfrm_SelectTipDocuments::TemplateFilter;
    // Cancelling the file dialog leaves the path as it was.
    if (dialog.Execute(this))
        ui->EditPath->setText(dialog.FileName);
}

void Tfrm_UpdateTipDocument::UpdateClick()
{
    if (!frm_SelectTipDocuments)
        return;
    ado::Query* list = frm_SelectTipDocuments->ADOQuery_SELECT;
    ado::StoredProc* proc = frm_SelectTipDocuments->ADOStoredProcUPDATE_TIP_DOCUMENTS;
    try {
        // The key comes from the list's current row; DocTypeId serves only to find the row again
        // after the update.
        proc->paramByName(QStringLiteral("ID_TIP_DOCUMENT")).setValue(list->fieldByName(QStringLiteral("ID_TIP_DOCUMENT")).value());
        documents::RunTypeProcedure(proc, ui->EditName->text(), ui->EditPath->text(),
                                    list->fieldByName(QStringLiteral("KEY_DOC")).value(),
                                    ui->RadioButtonFast->isChecked(), ui->RadioButtonWord->isChecked());
    } catch (const std::exception& e) {
        // A failed update leaves the dialog open with the typed values, so the user can correct
        // them and try again.
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка изменения") + ExceptionText(e));
        return;
    }
    try {
        // The change is already stored here, so a failure to re-read the list is only reported and
        // the dialog is still accepted.
        frm_SelectTipDocuments->ReopenOn(DocTypeId);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    accept();
}
