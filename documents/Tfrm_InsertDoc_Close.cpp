// The document card's save tracking and closing: the questions before it closes, the
// custom fields' row stored, and the layouts, size and currency kept for the next card.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QComboBox>
#include <QPushButton>

namespace {
const QString SaveText = QStringLiteral("Сохранить и закрыть");
}

void Tfrm_InsertDoc::SetSaveEnabled(bool Enabled)
{
    // only an existing document's button follows; a new card can always be added
    if (ui->ButtonSave->text() == SaveText)
        ui->ButtonSave->setEnabled(Enabled);
}

bool Tfrm_InsertDoc::SaveEnabled() const { return ui->ButtonSave->isEnabled(); }

void Tfrm_InsertDoc::done(int Result)
{
    if (m_inCloseQuery)
        return;
    if (!m_closed) {
        m_inCloseQuery = true;
        const bool close = FormCloseQuery();
        m_inCloseQuery = false;
        if (!close)
            return;
    }
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(Result);
}

bool Tfrm_InsertDoc::FormCloseQuery()
{
    // 1. design mode: only the configuration question
    if (DesignMode)
        return ConfirmCardFormClose(*this, ui->ConfigButton);
    bool canClose = true;
    if (DocumentFormed && !Saved && SaveEnabled()) {
        // 2. printed but not stored
        if (DataModule1->AskYesNo(QStringLiteral(
                "ВНИМАНИЕ документ был сформирован но не сохранен в базу данных, сохранить документ в базу?"))) {
            ButtonSaveClick();
            canClose = Saved || !SaveEnabled();
        }
    } else if (!Saved && SaveEnabled()) {
        // 3. changes not stored ("C" is a Latin letter, as the system has always written it)
        if (DataModule1->AskYesNo(QStringLiteral("Cохранить изменения ?"))) {
            quietly([this] { PostIfModified(ADOQuery_select_tovar_temp); });
            ButtonSaveClick();
            canClose = Saved;
        }
    }
    if (!canClose)
        return false;
    // 4. the custom fields' row of an existing document
    if (!IsNew && ADOQuery_ADD_FIELD->active() && !ADOQuery_ADD_FIELD->isEmpty() && !ADOQuery_ADD_FIELD->readOnly())
        quietly([this] {
            if (!IsDataSetModified(ADOQuery_ADD_FIELD))
                ADOQuery_ADD_FIELD->edit();
            ADOQuery_ADD_FIELD->post();
        });
    return true;
}

void Tfrm_InsertDoc::FormClose()
{
    if (!DesignMode) {
        quietly([this] {
            SaveGridLayout(dxDBGridTovarDBBandedTableView1, QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\4_card_doc"),
                           QStringLiteral("MainGrid_doc"));
        });
        quietly([this] {
            SaveGridLayout(dxDBGridTovarDBBandedTableView1, QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\15"),
                           QStringLiteral("MainGrid15"));
        });
        quietly([this] {
            reg::Registry r(reg::Root::CurrentUser);
            if (r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms"), true)) {
                r.writeInteger(QStringLiteral("doc_width"), width());
                r.writeInteger(QStringLiteral("doc_height"), height());
            }
        });
        const QVariant currency = ui->cxLookupComboBoxCurrency->currentData();
        if (IsNew && currency.isValid() && !currency.isNull())
            quietly([&] {
                reg::Registry r(reg::Root::CurrentUser);
                if (r.openKey(QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS"), true))
                    r.writeInteger(QStringLiteral("curence_default"), currency.toInt());
            });
        return;
    }
    HideFormConfigurator();
}
