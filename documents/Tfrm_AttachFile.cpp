/*
 * Collects a counterparty, an optional document and a file path, then hands them to whoever opened
 * the dialog. The two queries hold the chosen rows: pickers fill them, and their AfterOpen
 * handlers copy the names into the editors. CallerKind decides where the file dialog comes from
 * and who receives the upload, and it has to be set before the dialog is shown. The attach button
 * checks the queries and not the editor texts, so the ids passed on belong to real rows.
 */
#include "Tfrm_AttachFile.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "ICompanyDiscript.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/GridTypes.h"
#include "ui_Tfrm_AttachFile.h"
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>

Tfrm_AttachFile* frm_AttachFile = nullptr;

const QString Tfrm_AttachFile::NoCompanyText = QStringLiteral("Значение [контрагент] не заполнено.");

namespace {

// the key of the query's row; 0 when it is closed or has no row
int KeyOf(ado::Query* Query, const QString& Field)
{
    return Query->active() && !Query->isEmpty() ? Query->fieldByName(Field).asInteger() : 0;
}

} // namespace

Tfrm_AttachFile::Tfrm_AttachFile(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AttachFile>())
{
    ui->setupUi(this);
    ADOQuery_SELECT_COMPANY = NewCardQuery(this, "ADOQuery_SELECT_COMPANY",
                                           QStringLiteral("SELECT * FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
    ADOQuery_NA_OASNOV_DOC = NewCardQuery(this, "ADOQuery_NA_OASNOV_DOC", QStringLiteral(
        "SELECT LIST_DOCUMENTS.*, TIP_DOCUMENTS.TIP_DOCUMENT || '№ ' || LIST_DOCUMENTS.NUMBER_DOC AS DOC\n"
        "FROM LIST_DOCUMENTS\n"
        " LEFT OUTER JOIN TIP_DOCUMENTS ON TIP_DOCUMENTS.ID_TIP_DOCUMENT = LIST_DOCUMENTS.ID_TIP_DOC\n"
        "WHERE LIST_DOCUMENTS.ID_DOC = :ID_DOC"));
    ADOQuery_NA_OASNOV_DOC->paramByName(QStringLiteral("ID_DOC")).setDataType(QMetaType::Int);

    CompanyEditor = PlaceButtonEditor(ui->cxDBButtonEdit1, {grid::EditorButton{}});
    DocumentEditor = PlaceButtonEditor(ui->cxDBButtonEdit2, {grid::EditorButton{}});
    FileEditor = PlaceButtonEditor(ui->Edit_dir_doc, {grid::EditorButton{}});
    CompanyEditor->setObjectName(QStringLiteral("cxDBButtonEdit1Editor"));
    DocumentEditor->setObjectName(QStringLiteral("cxDBButtonEdit2Editor"));
    FileEditor->setObjectName(QStringLiteral("Edit_dir_docEditor"));
    CompanyEditor->lineEdit()->setPlaceholderText(QStringLiteral("[Контрагент]"));
    DocumentEditor->lineEdit()->setPlaceholderText(QStringLiteral("[Документ]"));
    // the path may be typed as well as chosen
    FileEditor->lineEdit()->setReadOnly(false);
    connect(CompanyEditor, &grid::ButtonEditor::buttonClicked, this, [this](int) { cxDBButtonEdit1PropertiesButtonClick(); });
    connect(DocumentEditor, &grid::ButtonEditor::buttonClicked, this, [this](int) { cxDBButtonEdit2PropertiesButtonClick(); });
    connect(FileEditor, &grid::ButtonEditor::buttonClicked, this, [this](int) { Edit_dir_docPropertiesButtonClick(); });
    connect(ui->cxButton1, &QAbstractButton::clicked, this, [this] { cxButton1Click(); });

    // the editors show the chosen rows
    ADOQuery_SELECT_COMPANY->AfterOpen = [this](ado::DataSet& Company) {
        // Runs at each opening, whether a picker or the calling card caused it; a result without a
        // row clears the editor.
        CompanyEditor->setText(Company.isEmpty() ? QString() : Company.fieldByName(QStringLiteral("COMPANY_NAME")).asString());
    };
    ADOQuery_NA_OASNOV_DOC->AfterOpen = [this](ado::DataSet& Document) {
        DocumentEditor->setText(Document.isEmpty() ? QString() : Document.fieldByName(QStringLiteral("DOC")).asString());
    };
}

Tfrm_AttachFile::~Tfrm_AttachFile()
{
    // The handlers capture this dialog and write to its editors, so they are detached before
    // either is destroyed.
    ADOQuery_SELECT_COMPANY->AfterOpen = nullptr;
    ADOQuery_NA_OASNOV_DOC->AfterOpen = nullptr;
    if (frm_AttachFile == this)
        frm_AttachFile = nullptr;
}

// Null when CallerCard is unset, when the card has been destroyed (QPointer clears itself) or when
// the object does not implement ICompanyDiscript. Callers test the result before using it.
ICompanyDiscript* Tfrm_AttachFile::Card() const { return dynamic_cast<ICompanyDiscript*>(CallerCard.data()); }

void Tfrm_AttachFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes again after the dialog was hidden, so the set-up is limited to the first
    // one. It cannot move to the constructor, because CallerKind is assigned later.
    if (m_shown)
        return;
    m_shown = true;
    // a card's own counterparty is fixed
    if ((CallerKind == 2 || CallerKind == 3) && !CompanyEditor->buttons().isEmpty())
        CompanyEditor->buttons().first()->setVisible(false);
}

void Tfrm_AttachFile::cxDBButtonEdit1PropertiesButtonClick() { PickCompanyInto(ADOQuery_SELECT_COMPANY); }

void Tfrm_AttachFile::cxDBButtonEdit2PropertiesButtonClick()
{
    // the counterparty's documents once it is chosen, else every counterparty's
    Tfrm_SetDocNaOsnov::PickFor(3, CompanyEditor->text().isEmpty() ? 0 : KeyOf(ADOQuery_SELECT_COMPANY, QStringLiteral("ID_COMPANY")),
                                ADOQuery_NA_OASNOV_DOC, ADOQuery_SELECT_COMPANY);
}

void Tfrm_AttachFile::Edit_dir_docPropertiesButtonClick()
{
    // The file dialog belongs to the caller and is not deleted here. When there is none, or the
    // user cancels, the path already entered stays.
    TFileDialog* dialog = nullptr;
    if (CallerKind == 1)
        dialog = MainWindowLink ? MainWindowLink->AttachFileDialog() : nullptr;
    else if ((CallerKind == 2 || CallerKind == 3) && Card())
        dialog = Card()->GetOpenDialog();
    if (dialog && dialog->Execute(this))
        FileEditor->setText(dialog->FileName);
}

void Tfrm_AttachFile::cxButton1Click()
{
    try {
        // A query no picker has opened is opened now, so that the row checks below look at an
        // actual result.
        for (ado::Query* q : {ADOQuery_SELECT_COMPANY, ADOQuery_NA_OASNOV_DOC})
            if (!q->active())
                q->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    const int company = KeyOf(ADOQuery_SELECT_COMPANY, QStringLiteral("ID_COMPANY"));
    if (ADOQuery_SELECT_COMPANY->isEmpty()) {
        DataModule1->ShowPlainMessage(NoCompanyText);
        return;
    }
    // 0 when no document was chosen, which is allowed; a missing counterparty has already stopped
    // the method above.
    const int document = KeyOf(ADOQuery_NA_OASNOV_DOC, QStringLiteral("ID_DOC"));
    const QString path = FileEditor->text();
    if (CallerKind == 1 && MainWindowLink) {
        // The command is disabled before the upload starts, so that a second one cannot be begun
        // from it meanwhile. Nothing here enables it again.
        if (QAction* attach = MainWindowLink->AttachCommand())
            attach->setEnabled(false);
        MainWindowLink->AttachFileInBackground(path, company, document, 0);
    } else if ((CallerKind == 2 || CallerKind == 3) && Card()) {
        Card()->SetAttachEnabled(false);
        Card()->AttachFile(path, company, document);
    }
    // Closes without waiting for the upload; the early returns above leave the dialog open for
    // another try.
    close();
}
