/*
 * Turns a sales document into a reserve by driving a stock document card that stays hidden until
 * the reserve is stored. The first show event runs FormShow, which loads the two choice lists and
 * prepares that card. The two buttons then copy the dialog's choices into the card and let it do
 * the numbering, copying and storing. BaseDocId and ManagerId are read while the dialog is being
 * shown, so they have to be set before that.
 */
#include "Tfrm_AddStockDocOnDocBase.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddStockDocOnDocBase.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

Tfrm_AddStockDocOnDocBase* frm_AddStockDocOnDocBase = nullptr;

namespace {

// Refills a combo box from a dataset, with the key as the item's data. The first item is blank and
// carries an invalid QVariant, which AddClick recognises as "nothing chosen". A dataset that isn't
// open leaves just that blank item.
void fillList(QComboBox* Combo, ado::Query* List, const QString& KeyField)
{
    Combo->clear();
    Combo->addItem(QString(), QVariant());
    if (!List->active())
        return;
    const int key = List->fieldIndex(KeyField);
    const int text = List->fieldIndex(QStringLiteral("NAME"));
    List->forEachRow([&](int row) { Combo->addItem(List->value(row, text).toString(), List->value(row, key)); });
}

} // namespace

Tfrm_AddStockDocOnDocBase::Tfrm_AddStockDocOnDocBase(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddStockDocOnDocBase>())
{
    ui->setupUi(this);
    // Kind 5 here is the same value FormShow gives to the card's Entity, so the types offered
    // belong to the kind of document that will be made.
    ADOQueryDocType = NewCardQuery(this, "ADOQueryDocType", QStringLiteral(
        "SELECT * FROM LIST_SPR_STOCK_DOC_TYPE\n"
        "WHERE ID_STOCK_DOC_ENTITY = 5 AND isnull(IS_ENABLED, 0) = 1\n"
        "ORDER BY ID_STOCK_DOC_TYPE"));
    connect(ui->ButtonLastNumber, &QToolButton::clicked, this, [this] { LastNumberClick(); });
    connect(ui->ButtonAdd, &QPushButton::clicked, this, [this] { AddClick(); });
}

Tfrm_AddStockDocOnDocBase::~Tfrm_AddStockDocOnDocBase()
{
    // The card is destroyed first, while this dialog is still whole.
    StockDocCard.reset();
    // Cleared only if it still points here, so a dialog stored there later keeps its pointer.
    if (frm_AddStockDocOnDocBase == this)
        frm_AddStockDocOnDocBase = nullptr;
}

void Tfrm_AddStockDocOnDocBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get several show events. Running FormShow again would replace the card and
    // reset the user's choices.
    if (!m_shown)
        FormShow();
}

void Tfrm_AddStockDocOnDocBase::FormShow()
{
    m_shown = true;
    ado::Query* states = DataModule1->ADOQueryStockDocState;
    try {
        // The state list belongs to the data module and is shared, so it is opened only when
        // closed. The type list is this dialog's own and is read afresh.
        if (!states->active())
            states->open();
        ADOQueryDocType->close();
        ADOQueryDocType->open();
    } catch (const std::exception& e) {
        // After a failure the method goes on, since fillList copes with a list that is not open.
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    fillList(ui->cxLookupComboBoxDocType, ADOQueryDocType, QStringLiteral("ID_STOCK_DOC_TYPE"));
    fillList(ui->cxLookupComboBoxState, states, QStringLiteral("ID_STOCK_DOC_STATE"));
    // Two items mean the blank one and a single type, so that type is preselected. With three or
    // more the user has to choose.
    if (ui->cxLookupComboBoxDocType->count() == 2)
        ui->cxLookupComboBoxDocType->setCurrentIndex(1);

    // the hidden card of the reserve, on the sales document's counterparty
    int company = 0;
    quietly([&] {
        ado::Query doc(DataModule1->ADOConnection1);
        doc.setSql(QStringLiteral("SELECT ID_COMPANY FROM LIST_DOCUMENTS WHERE ID_DOC = :ID_DOC"));
        doc.paramByName(QStringLiteral("ID_DOC")).setDataType(QMetaType::Int);
        doc.paramByName(QStringLiteral("ID_DOC")).setValue(BaseDocId);
        doc.open();
        // If the sales document isn't found, company stays 0.
        if (!doc.isEmpty())
            company = doc.fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    });
    StockDocCard = std::make_unique<Tfrm_StockDocCard>(nullptr);
    Tfrm_StockDocCard* card = StockDocCard.get();
    card->IsNew = true;
    card->ManagerId = ManagerId;
    card->BaseDocId = BaseDocId;
    card->CompanyId = company;
    card->Entity = 5;
    card->CallerKind = 1;
    // Called last, once the card knows its base document, kind and manager.
    card->FillHeaderFromSalesDocument();
}

void Tfrm_AddStockDocOnDocBase::LastNumberClick()
{
    Tfrm_StockDocCard* card = StockDocCard.get();
    if (!card)
        return;
    card->DocTypeId = Tfrm_StockDocCard::SelectedKey(ui->cxLookupComboBoxDocType).toInt();
    card->FillHeaderFromSalesDocument();
    card->LastNumberClick();
    // The number is obtained by the hidden card and only shown here. AddClick later reads it back
    // from this editor, so the user may change it in between.
    ui->cxButtonEditDocNum->setText(card->cxButtonEditDocNum->text());
}

void Tfrm_AddStockDocOnDocBase::AddClick()
{
    Tfrm_StockDocCard* card = StockDocCard.get();
    const QVariant type = Tfrm_StockDocCard::SelectedKey(ui->cxLookupComboBoxDocType);
    // The type is the one choice that is required. A blank state is let through and becomes 0 in
    // the card.
    if (!type.isValid()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указан тип создаваемого документа резерва!"));
        return;
    }
    if (!card)
        return;
    card->DocStateId = Tfrm_StockDocCard::SelectedKey(ui->cxLookupComboBoxState).toInt();
    card->DocTypeId = type.toInt();
    card->DocNumber = ui->cxButtonEditDocNum->text();
    card->FillHeaderFromSalesDocument();
    // false: the dialog stays for corrections
    if (!card->CopyGoodsFromSalesDocument())
        return;
    // the stored reserve with its lines, opened as any stored document
    card->exec();
    // exec() returns when the user closes the card. The card is dropped before accept(), so Card()
    // gives null to a caller that asks after the dialog has ended.
    StockDocCard.reset();
    accept();
}
