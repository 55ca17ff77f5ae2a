/*
 * Asks for the type of a new deal and returns its key in DealTypeId. The first show fills the
 * combo box from the data module's shared type list, and ContinueClick reads the key kept with the
 * current item and ends the dialog.
 */
#include "Tfrm_SetDealType.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_SetDealType.h"
#include <QShowEvent>

Tfrm_SetDealType* frm_SetDealType = nullptr;

Tfrm_SetDealType::Tfrm_SetDealType(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetDealType>())
{
    ui->setupUi(this);
    connect(ui->ToolButton1, &QAbstractButton::clicked, this, [this] { ContinueClick(); });
}

Tfrm_SetDealType::~Tfrm_SetDealType()
{
    if (frm_SetDealType == this)
        frm_SetDealType = nullptr;
}

void Tfrm_SetDealType::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SetDealType::FormShow()
{
    ado::Query* types = DataModule1->ADOQuery_LIST_TYPE_DEAL;
    // The query is shared, so one that is already open is used as loaded and stays open
    // afterwards.
    if (!types->active()) {
        if (!types->connection())
            types->setConnection(DataModule1->ADOConnection1);
        types->open();
    }
    ui->cxLookupComboBox1->clear();
    const int key = types->fieldIndex(QStringLiteral("ID_TYPE_DEAL"));
    const int name = types->fieldIndex(QStringLiteral("TYPE_DEAL"));
    // The name is displayed and the key travels as item data, which ContinueClick reads back.
    types->forEachRow([&](int row) { ui->cxLookupComboBox1->addItem(types->value(row, name).toString(), types->value(row, key)); });
    // the first type stands preset
    types->first();
    ui->cxLookupComboBox1->setCurrentIndex(ui->cxLookupComboBox1->count() > 0 ? 0 : -1);
    ui->cxLookupComboBox1->setFocus();
}

void Tfrm_SetDealType::ContinueClick()
{
    const QVariant type = ui->cxLookupComboBox1->currentData();
    // Result 2 differs from both Accepted (1) and Rejected (0), so the caller can tell a missing
    // type from a closed window.
    if (ui->cxLookupComboBox1->currentIndex() < 0 || type.isNull()) {
        done(2);
        return;
    }
    DealTypeId = type.toInt();
    done(QDialog::Accepted);
}
