// The base-document picker: what choosing a document does for each caller.
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_SetDocNaOsnov.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertDoc.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QDateTime>

namespace {

const QString DocKey = QStringLiteral("ID_DOC");

// the document's sum as the sum editors show it ("" for none)
QString SumText(const QVariant& Sum)
{
    return Sum.isNull() || !Sum.isValid() ? QString() : ado::Decimal::fromVariant(Sum).toString(2);
}

} // namespace

// Dispatches on Mode and then closes the dialog through the shared close at the end; a Mode
// outside 1 to 6, such as the default 0, changes nothing and just closes. The steps take their
// data from the chosen document through Value, so the list has to stay open on that document until
// the step is done.
void Tfrm_SetDocNaOsnov::ToolButton1Click()
{
    // an empty list offers nothing to choose: the caller keeps what it had, and the user is told
    if (!ADOQuery_LIST_DOCUMENTS->active() || ADOQuery_LIST_DOCUMENTS->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не выбрано ни одной позиции."));
        return;
    }
    switch (Mode) {
    case 1:
        ChooseIntoDocumentCard();
        break;
    case 2:
        ChooseIntoStockCard();
        return;   // closes itself unless the card is missing
    case 3:
        ReopenOnDocument(BaseDocQuery, DocKey, Value(DocKey));
        break;
    case 4:
        ReopenOnDocument(BaseDocQuery, DocKey, Value(DocKey));
        // In a list of one counterparty the chosen document belongs to that counterparty, so
        // CompanyQuery needs no new parameter.
        if (ShowAllDocuments)
            ReopenOnDocument(CompanyQuery, QStringLiteral("ID_COMPANY"), Value(QStringLiteral("ID_COMPANY")));
        break;
    case 5:
        // ReopenOnDocument copes with a null query by itself; this test is here for the sum, which
        // is written only when there is a query to put on the same document. Both pointers are
        // QPointers and turn null if the caller's object is deleted.
        if (BaseDocQuery) {
            ReopenOnDocument(BaseDocQuery, DocKey, Value(DocKey));
            if (SumEdit)
                SumEdit->setProperty("text", SumText(Value(QStringLiteral("SUMMA"))));
        }
        break;
    case 6:
        LinkAttachment();
        break;
    default:
        break;
    }
    close();
}

// Moves a one-record query to another key. The parameter is set between close and open, so the
// open runs with the new value. A failure to open is not caught here and reaches the caller.
void Tfrm_SetDocNaOsnov::ReopenOnDocument(ado::DataSet* Query, const QString& Param, const QVariant& Value)
{
    // The cast gives null both for a null pointer and for a data set that is not an ado::Query, so
    // callers may pass an optional query unchecked and nothing happens.
    auto* query = qobject_cast<ado::Query*>(Query);
    if (!query)
        return;
    query->close();
    query->paramByName(Param).setValue(Value);
    query->open();
}

// Fills the open card from the chosen document in a fixed order: the lookups first, then the base
// document and the lines, and the counterparty last, because re-opening CompanyQuery changes what
// the requisites lookups can find. Without an open card nothing is changed, and ToolButton1Click
// still closes the dialog.
void Tfrm_SetDocNaOsnov::ChooseIntoDocumentCard()
{
    Tfrm_InsertDoc* card = frm_InsertDoc;
    if (!card)
        return;
    const int document = Value(DocKey).toInt();
    // 1. the sum and the currency
    card->SetSumText(SumText(Value(QStringLiteral("SUMMA"))));
    Tfrm_InsertDoc::SelectExactKey(card->ui->cxLookupComboBoxCurrency, Value(QStringLiteral("ID_VALUTA")));
    // 2-4. the counterparty's requisites by their exact keys, the addressee, own requisites
    auto counterpartyRequisites = [&] {
        Tfrm_InsertDoc::SelectExactKey(card->ui->DBLookupComboBox_requis_client, Value(QStringLiteral("ID_REQUIS_COMPANY")));
        Tfrm_InsertDoc::SelectExactKey(card->ui->DBLookupComboBox_requis_client_fiz, Value(QStringLiteral("ID_LIST_REQUIS_FIZ")));
    };
    counterpartyRequisites();
    card->ui->ComboBox_contact_man->setCurrentText(Value(QStringLiteral("CONTACT_MAN_NAME")).toString());
    Tfrm_InsertDoc::SelectExactKey(card->ui->DBLookupComboBox_requis, Value(QStringLiteral("ID_SPR_REQUIS")));
    // 5. the base document
    ReopenOnDocument(BaseDocQuery, DocKey, document);
    // 6. its goods lines after the card's own, with the custom columns of the lines
    try {
        // Caught on its own, so a failure to copy the lines is reported while the sum and
        // requisites already set stay in the card and the steps below still run.
        card->AppendDocumentLines(document);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(CopyFailedText + ExceptionText(e));
    }
    // 7. the document's counterparty when every counterparty's documents were listed; its
    // requisites list then belongs to it, and the document's requisites are found again
    if (ShowAllDocuments && CompanyQuery) {
        ReopenOnDocument(CompanyQuery, QStringLiteral("ID_COMPANY"), Value(QStringLiteral("ID_COMPANY")));
        counterpartyRequisites();
    }
    card->SetSaveEnabled(true);
}

// Stores a stock document based on the chosen one and moves the card onto it. Errors pass through
// two levels: the inner catch puts the card's fields back and rethrows, the outer one shows the
// message. Both success and a reported error go on to the last lines, which point the lines query
// at the card's current key and close the dialog; the early returns skip them.
void Tfrm_SetDocNaOsnov::ChooseIntoStockCard()
{
    auto* card = qobject_cast<Tfrm_StockDocCard*>(StockDocCard.data());
    if (!card) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не задана форма карточки складского документа"));
        return;
    }
    const int document = Value(DocKey).toInt();
    const int state = Tfrm_StockDocCard::SelectedKey(card->ui->cxLookupComboBoxState).toInt();
    try {
        if (!card->ADOQueryManagers->active())
            ReopenOnDocument(card->ADOQueryManagers, QStringLiteral("ID_MANAGER"), Value(QStringLiteral("ID_MANAGER")));
        // Only a final outgoing document is checked against the minimum stock. A row from the
        // check query means some goods would fall below it, and the choice is refused before
        // anything is inserted. The date goes in as midnight of the card's day, so a time of day
        // plays no part.
        if (card->IsFinalOutgoing()) {
            ado::Query* check = ADOQueryCheckCreateClosedStocDoc;
            check->close();
            check->paramByName(DocKey).setValue(document);
            check->paramByName(QStringLiteral("DATE_DOC")).setValue(QDateTime(card->ui->dxDateEditDateDoc->date(), QTime(0, 0)));
            check->open();
            if (!check->isEmpty()) {
                DataModule1->ShowInfoMessage(QStringLiteral(
                    "Вы создаете складской документ с финальным статусом. В документе есть позиции, остаток по которым "
                    "после создания складского документа станет меньше минимального. Измените статус складского "
                    "документа на не финальный и попробуйте еще раз."));
                close();
                return;
            }
        }
        // Opened before the transaction starts: if the lines cannot be read, the outer catch
        // reports it and the card's fields have nothing to be put back.
        ReopenOnDocument(ADOQuery_tovar2, DocKey, document);
        // The key and the new flag are kept from before the insert, since the transaction cannot
        // restore the card's own fields and the catch below has to.
        const int before = card->StockDocId;
        const bool wasNew = card->IsNew;
        try {
            // the header and every line, or nothing
            ado::Transaction t(*DataModule1->ADOConnection1);
            // A result of -1 means no header was created. The function then leaves with the
            // transaction uncommitted and without a message of its own.
            if (card->InsertStockDocHeader(document, state, true) == -1) {
                close();
                return;
            }
            card->AddStockDocLine(ADOQuery_LIST_DOCUMENTS, ADOQuery_tovar2, document);
            t.commit();
        } catch (const std::exception&) {
            // the card stays on the document it had: nothing was stored
            card->StockDocId = before;
            card->IsNew = wasNew;
            card->UpdateNewDocButtons();
            card->ui->cxButtonCreateOnBase->setEnabled(true);
            quietly([&] { ReopenOnDocument(card->ADOQueryStockDoc, QStringLiteral("ID_LIST_STOCK_DOC"), before); });
            // Hands the first error to the outer catch, which shows it; the steps for a stored
            // document are skipped.
            throw;
        }
        ReopenOnDocument(card->ADOQueryAddFileds, QStringLiteral("ID_LIST_STOCK_DOC"), card->StockDocId);
        card->SetLinesEnabled(true);
        card->ClearHeaderModified();
        card->ui->cxButtonCreateOnBase->setEnabled(false);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(CopyFailedText + ExceptionText(e));
    }
    // After a commit StockDocId is the new document's key; after a failed insert it is the
    // restored one, so the parameter matches the card in both cases.
    card->ADOQueryStockDocTovar->close();
    card->ADOQueryStockDocTovar->paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setValue(card->StockDocId);
    close();
}

// Works in two stages: the right to change the attachment is settled first, and only then is the
// link written. Each failure shows its message and returns, and the dialog is closed by
// ToolButton1Click in either case.
void Tfrm_SetDocNaOsnov::LinkAttachment()
{
    try {
        // the attachment's counterparty decides the right to change it
        ado::Query owner(DataModule1->ADOConnection1);
        owner.setSql(QStringLiteral("SELECT ID_COMPANY FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = :ID_LIST_ATACH_DOC"));
        owner.paramByName(QStringLiteral("ID_LIST_ATACH_DOC")).setValue(AttachmentId);
        owner.open();
        const int company = owner.isEmpty() ? 0 : owner.fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
        const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
        const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
        // The empty test comes first, so an attachment that no longer exists is refused without
        // asking for rights on counterparty 0, with the same message as a missing right.
        if (owner.isEmpty() || !DataModule1->CanEditRecord(12, user, group, company, AttachmentId)) {
            DataModule1->ShowInfoMessage(QStringLiteral("У Вас недостаточно прав на редактирование данной позиции."));
            return;
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // This command belongs to DataModule1 and not to the dialog, so its text and both parameters
    // are set anew before each execution. The text comes first because the parameter names are
    // taken from it.
    ado::Command* command = DataModule1->ADOCommand_all;
    command->setCommandText(QStringLiteral(
        "UPDATE LIST_ATACH_DOCUMENTS SET ID_DOC=:ID_DOC WHERE ID_LIST_ATACH_DOC =:ID_LIST_ATACH_DOC "));
    command->paramByName(DocKey).setValue(Value(DocKey));
    command->paramByName(QStringLiteral("ID_LIST_ATACH_DOC")).setValue(AttachmentId);
    try {
        command->execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // In this mode BaseDocQuery is located by the attachment's key and not by ID_DOC as in the
    // other modes. It is re-read only if it was open, and only after the update succeeded.
    if (BaseDocQuery && BaseDocQuery->active())
        quietly([this] { DataModule1->ReopenAndLocate(AttachmentId, BaseDocQuery, QStringLiteral("ID_LIST_ATACH_DOC")); });
}
