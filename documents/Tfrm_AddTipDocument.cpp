/*
 * Passes the name, template path and engine choice of a new document type to a stored procedure
 * owned by the open types list. The dialog has no query of its own, so frm_SelectTipDocuments must
 * exist while it is used. After a successful run the list is reopened and the dialog accepted.
 */
#include "Tfrm_AddTipDocument.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "Tfrm_SelectTipDocuments.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddTipDocument.h"

Tfrm_AddTipDocument* frm_AddTipDocument = nullptr;

namespace documents {
// runs the add or update procedure of the types list with the dialog's values
void RunTypeProcedure(ado::StoredProc* Proc, const QString& Name, const QString& Path, const QVariant& KeyDoc,
                      bool Fast, bool Word)
{
    // The procedure takes its two flags as the texts "True" and "False", not as booleans.
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    Proc->paramByName(QStringLiteral("TIP_DOCUMENT")).setValue(Name);
    Proc->paramByName(QStringLiteral("DIR_DOC")).setValue(Path);
    Proc->paramByName(QStringLiteral("KEY_DOC")).setValue(KeyDoc);
    Proc->paramByName(QStringLiteral("use_fast")).setValue(flag(Fast));
    Proc->paramByName(QStringLiteral("use_word")).setValue(flag(Word));
    Proc->execProc();
}
} // namespace documents

Tfrm_AddTipDocument::Tfrm_AddTipDocument(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddTipDocument>())
{
    ui->setupUi(this);
    connect(ui->ButtonBrowse, &QAbstractButton::clicked, this, [this] { BrowseClick(); });
    connect(ui->ButtonAdd, &QAbstractButton::clicked, this, [this] { AddClick(); });
}

Tfrm_AddTipDocument::~Tfrm_AddTipDocument()
{
    if (frm_AddTipDocument == this)
        frm_AddTipDocument = nullptr;
}

void Tfrm_AddTipDocument::BrowseClick()
{
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = Tfrm_SelectTipDocuments::TemplateFilter;
    // These numbers pick an entry of TemplateFilter by position, so reordering that filter means
    // changing them too.
    dialog.FilterIndex = ui->RadioButtonFast->isChecked() ? 4 : 3;
    if (dialog.Execute(this))
        ui->EditPath->setText(dialog.FileName);
}

void Tfrm_AddTipDocument::AddClick()
{
    if (!frm_SelectTipDocuments)
        return;
    try {
        documents::RunTypeProcedure(frm_SelectTipDocuments->ADOStoredProc_ADD_TIP_DOCUMENT, ui->EditName->text(),
                                    ui->EditPath->text(), QString(), ui->RadioButtonFast->isChecked(),
                                    ui->RadioButtonWord->isChecked());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  ") + ExceptionText(e));
        // The dialog stays open with its values, so the user can correct them and try again.
        return;
    }
    try {
        frm_SelectTipDocuments->ReopenOn(0);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Reached even when the reopening failed: the type is already added, and a second press would
    // add it again.
    accept();
}
