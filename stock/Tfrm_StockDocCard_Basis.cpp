// The stock document card's documents made on a basis: the base-document picker of a
// new document ("Создать на основании документа"), the lines taken from a sales
// document, the header of a reserve filled from a sales document and stored with its
// goods, and the copy of a base stock document's lines.
#include "Tfrm_StockDocCard.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Makes stock documents from an existing document. CreateOnBaseClick checks the card and opens a
// modal picker that works back on this card. FillHeaderFromSalesDocument puts a sales document's
// values into the controls and stores nothing; CopyGoodsFromSalesDocument validates the card,
// inserts the header and copies the goods through AddStockDocLine in one transaction. These
// methods share the card's BaseDocId, CompanyId and StockDocId, so the keys have to be set before
// the calls that read them. Copying one stock document's lines to another is left to a database
// function.
const QString DocKey = QStringLiteral("ID_LIST_STOCK_DOC");
const QString SalesDocKey = QStringLiteral("ID_DOC");

} // namespace

const QString Tfrm_StockDocCard::CopyFailedText =
    QStringLiteral("Не удалось скопировать список услуг, товаров из выбранного Вами документа ");

// The type, state, counterparty and number are required up front because the picker stores the
// header through this card. CompanyId is taken from the list first, with 0 meaning none chosen,
// and is also handed to the picker.
void Tfrm_StockDocCard::CreateOnBaseClick()
{
    CompanyId = ChosenCompanyKey(ADOQueryCompany);
    if (!SelectedKey(ui->cxLookupComboBoxState).isValid() || !SelectedKey(ui->cxLookupComboBoxDocType).isValid()
        || CompanyId == 0 || cxButtonEditDocNum->text().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Предварительно укажите пункты [Контрагент][Тип][Статус] и [№ документа]"));
        return;
    }
    if (!CheckStockDocNumberUnique())
        return;
    try {
        // the picker stores the header and the chosen document's lines through this card
        TModalWindow picker(QStringLiteral("Tfrm_SetDocNaOsnov"), true);
        picker.Set("Mode", 2);
        picker.Set("CompanyId", CompanyId);
        picker.SetObject("StockDocCard", this);
        picker.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // The lines are reread however the picker was closed, since its result is not examined; an
    // error while calling it skips this.
    RefreshLinesClick();
}

// Adds the rows of Lines to the document StockDocId, so the header has to be inserted first. A row
// with KOL_VO 3, PRICE1_NOT_D 100, PRICE 90 and DISCOUNT 10 goes in as quantity 3, price 100
// before and 90 after the discount of 10, with the second price pair at 0. No transaction is
// opened here; CopyGoodsFromSalesDocument provides one.
void Tfrm_StockDocCard::AddStockDocLine(ado::DataSet* Header, ado::DataSet* Lines, int SalesDocId)
{
    if (!Lines->active())
        Lines->open();
    ado::StoredProc add(DataModule1->ADOConnection1);
    add.setProcedureName(QStringLiteral("ADD_STOCK_DOC_TOVAR"));
    const QVariant company = Header->fieldByName(QStringLiteral("ID_COMPANY")).value();
    const QVariant date = Header->fieldByName(QStringLiteral("DATA_DOC")).value();
    auto value = [Lines](int row, const char* field) { return Lines->value(row, Lines->fieldIndex(QLatin1String(field))); };
    // an error stops the walk and reaches the caller
    Lines->forEachRow([&](int row) {
        auto set = [&](const char* name, const QVariant& v) { add.paramByName(QLatin1String(name)).setValue(v); };
        set("ID_LIST_STOCK_DOC", StockDocId);
        set("ID_TOVAR", value(row, "ID_TOVAR"));
        set("ID_COMPANY", company);
        set("PRIM_TOVAR", value(row, "TOVAR_DOC"));
        set("DATA", date);
        set("QNT", value(row, "KOL_VO"));
        set("PRICE1_NOT_D", value(row, "PRICE1_NOT_D"));
        set("PRICE2_NOT_D", 0);
        set("PRICE1_DISCOUNT", value(row, "PRICE"));
        set("PRICE2_DISCOUNT", 0);
        set("DISCOUNT", value(row, "DISCOUNT"));
        set("ID_DOC", SalesDocId);
        set("UNITID", value(row, "UNITID"));
        add.execProc();
    });
}

// Expects the keys and presets in the card's fields already. The lists are loaded before keys are
// selected in them, and a missing sales document is checked only after the presets, so state and
// type are set even then.
void Tfrm_StockDocCard::FillHeaderFromSalesDocument()
{
    // 1. the sales document
    ado::Query doc(DataModule1->ADOConnection1);
    try {
        doc.setSql(QStringLiteral("SELECT * FROM LIST_DOCUMENTS WHERE ID_DOC = :ID_DOC"));
        doc.paramByName(SalesDocKey).setDataType(QMetaType::Int);
        doc.paramByName(SalesDocKey).setValue(BaseDocId);
        doc.open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    // 2. the lists of a reserve, the counterparty's
    Entity = 5;
    ReloadDocTypes();
    SetWarehouseCaptions();
    for (ado::Query* q : {ADOQueryCurrency, ADOQueryRequisite, ADOQueryStock})
        quietly([&] {
            if (!q->active())
                q->open();
        });
    FillHeaderLists();
    if (!ADOQueryCompany->active() || ChosenCompanyKey(ADOQueryCompany) != CompanyId)
        quietly([&] { OpenCompany(CompanyId); });
    // 3. the presets: state and type (each cleared when 0)
    SelectKey(ui->cxLookupComboBoxState, DocStateId > 0 ? QVariant(DocStateId) : QVariant());
    SelectKey(ui->cxLookupComboBoxDocType, DocTypeId > 0 ? QVariant(DocTypeId) : QVariant());
    if (doc.isEmpty())
        return;
    // 4. the values
    auto v = [&doc](const char* f) { return doc.fieldIndex(QLatin1String(f)) < 0 ? QVariant() : doc.fieldByName(QLatin1String(f)).value(); };
    // The helper v gives an empty value for a column the row does not have, so the control gets no
    // key instead of fieldByName being asked for an absent field.
    SelectKey(ui->cxLookupComboBoxCurrency, v("ID_VALUTA"));
    SelectKey(ui->cxLookupComboBoxRequisite, v("ID_SPR_REQUIS"));
    ui->cxComboActionBaseOn->setEditText(v("NA_OSNOV_COMPANY").toString());
    SelectKey(cxLookupComboBoxRequisiteYur, v("ID_REQUIS_COMPANY"));
    SelectKey(cxLookupComboBoxRequisiteFiz, v("ID_LIST_REQUIS_FIZ"));
    cxComboBoxCompanyActionBasedOn->setEditText(v("NA_OSNOV_CLIENT").toString());
    SelectKey(cxLookupComboBoxCompanyContactMan, v("ID_CONTACT_MAN"));
    // The number is the card's preset, not the sales document's own.
    cxButtonEditDocNum->setText(DocNumber);
    quietly([&] {
        ADOQueryManagers->close();
        ADOQueryManagers->paramByName(QStringLiteral("ID_MANAGER")).setValue(ManagerId > 0 ? QVariant(ManagerId) : QVariant());
        ADOQueryManagers->open();
    });
    cxDBButtonEditManager->setText(ADOQueryManagers->active() && !ADOQueryManagers->isEmpty()
                                       ? ADOQueryManagers->fieldByName(QStringLiteral("MANAGER_NAME")).asString()
                                       : QString());
}

bool Tfrm_StockDocCard::CopyGoodsFromSalesDocument()
{
    if (!CheckStockDocNumberUnique() || !ValidateStockDocHeader())
        return false;
    // Kept so that the error branch can put the card back on the document it had before the header
    // was inserted.
    const int before = StockDocId;
    const bool wasNew = IsNew;
    try {
        ado::Query sales(DataModule1->ADOConnection1);
        sales.setSql(QStringLiteral("SELECT ID_DOC, ID_COMPANY, DATA_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = :ID_DOC"));
        sales.paramByName(SalesDocKey).setDataType(QMetaType::Int);
        sales.paramByName(SalesDocKey).setValue(BaseDocId);
        sales.open();
        if (sales.isEmpty())
            throw ado::Error(QStringLiteral("Документ-основание не найден: возможно, он удалён."));
        // the header and every line, or nothing
        ado::Transaction t(*DataModule1->ADOConnection1);
        if (InsertStockDocHeader(BaseDocId, SelectedKey(ui->cxLookupComboBoxState).toInt(), false) == -1)
            return false;
        // AddStockDocLine opens a closed set but does not refresh an open one, so the lines are
        // reopened here for the current base document; otherwise those of an earlier one could be
        // copied.
        ADOQueryTovarDoc->close();
        ADOQueryTovarDoc->paramByName(SalesDocKey).setValue(BaseDocId);
        ADOQueryTovarDoc->open();
        AddStockDocLine(&sales, ADOQueryTovarDoc, BaseDocId);
        t.commit();
    } catch (const std::exception& e) {
        // the card stays on what it had: nothing was stored
        StockDocId = before;
        IsNew = wasNew;
        UpdateNewDocButtons();
        ui->cxButtonCreateOnBase->setEnabled(wasNew);
        setWindowTitle(wasNew ? QStringLiteral("Складской документ: Новый")
                              : QStringLiteral("Складской документ ID: ") + QString::number(before));
        // The transaction object was destroyed during unwinding, before this handler began, so the
        // header is reread outside it.
        quietly([&] {
            ADOQueryStockDoc->close();
            ADOQueryStockDoc->paramByName(DocKey).setValue(before);
            ADOQueryStockDoc->open();
        });
        DataModule1->ShowInfoMessage(CopyFailedText + ExceptionText(e));
        return false;
    }
    quietly([&] {
        ADOQueryAddFileds->close();
        ADOQueryAddFileds->paramByName(DocKey).setValue(StockDocId);
        ADOQueryAddFileds->open();
    });
    return true;
}

namespace stock {

// Leaves the copying to the database in one call, so no rows pass through the program. An error
// reaches the caller, and no transaction is opened here.
void CopyStockDocLines(ado::Command* Command, int FromDocId, int ToDocId)
{
    Command->setCommandText(QStringLiteral(
        "SELECT dbo.COPY_STOCK_DOC_LINES(CAST(:ID_LIST_STOCK_DOC AS integer), CAST(:ID_LIST_STOCK_DOC_NEW AS integer))"));
    Command->paramByName(DocKey).setValue(FromDocId);
    Command->paramByName(QStringLiteral("ID_LIST_STOCK_DOC_NEW")).setValue(ToDocId);
    Command->execute();
}

} // namespace stock
