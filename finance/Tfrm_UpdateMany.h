#pragma once
// The payment editing card: one stored payment row of LIST_MANYS shown with its
// counterparty, account, article, document, project, deal, agent, amount, rate, total,
// responsible user, form, status and note, and its custom fields on a second page. A
// user with the edit right changes it and stores it through UPDATE_LIST_MANY2; the
// direction, the transfer rate and the creator stamp are never changed here, and the
// stored amounts stay unless the amount, the rate or the total is changed. Its fields
// sit in a layout control (card form 10), shown in design mode for the configurator.
//
// Caller protocol: construct with no owner into frm_UpdateMany, set PaymentId,
// CallerQuery and CallerKind (1 the finance page, 2 a card, 3 the payments report),
// show modally, delete.
#include "CardForms.h"
#include "ado/Decimal.h"
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <memory>

class QLineEdit;
namespace Ui { class Tfrm_UpdateMany; }
namespace ado { class DataSet; class DataSource; class Query; class StoredProc; }
namespace grid { class ButtonEditor; class CardView; }
namespace layout { class LayoutControl; }
namespace finance { class TPaymentLookups; }

class Tfrm_UpdateMany : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int PaymentId MEMBER PaymentId)
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(QObject* CallerQuery READ callerQuery WRITE setCallerQuery)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
public:
    explicit Tfrm_UpdateMany(QWidget* Owner = nullptr);
    ~Tfrm_UpdateMany() override;

    // --- public fields ---
    int PaymentId = 0;
    int CallerKind = 0;
    QPointer<ado::DataSet> CallerQuery;

    // --- handlers ---
    void FormShow();
    bool FormCloseQuery();                  // always true: the card closes in any case
    void FormClose();
    void ADOQuery_manyAfterOpen();          // the load
    void ToolButton1Click();                // "Сохранить и закрыть"
    void dxBarButton1Click();               // "Общее"
    void dxBarButton2Click();               // " Дополнительно"
    void ConfigButtonClick();
    void cxDBButtonEdit1PropertiesButtonClick(int Index);
    void cxDBButtonEdit_SCHETSPropertiesButtonClick();
    void cxDBButtonEdit_STATPropertiesButtonClick();
    void cxDBButtonEdit_AGENTPropertiesButtonClick();
    void DBButtonEdit_docPropertiesButtonClick();
    void cxDBButtonEdit_ZAKAZPropertiesButtonClick();
    void cxDBButtonEdit_dealPropertiesButtonClick();
    void DBEdit_manager_ved_progectPropertiesButtonClick();
    void ButtonEdit_kurs_rPropertiesButtonClick();
    void ButtonEdit_kurs_rPropertiesChange();   // the amount or the rate changed
    void ADOQuery_schetsAfterScroll();
    void CustomFieldsPost();

    // whether the user may edit the payment, as the show found it
    bool CanEdit() const { return m_canEdit; }

    std::unique_ptr<Ui::Tfrm_UpdateMany> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    finance::TPaymentLookups* Lookups = nullptr;
    ado::Query* ADOQuery_many = nullptr;            // the payment row with its names
    ado::DataSource* DataSource_many = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;       // the row behind "ДОПОЛНИТЕЛЬНО"
    ado::StoredProc* ADOStoredProc_UPDATE_LIST_MANY2 = nullptr;
    grid::CardView* cxGridDBCardView1 = nullptr;
    grid::ButtonEditor* cxDBButtonEdit1 = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_SCHETS = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_STAT = nullptr;
    grid::ButtonEditor* DBButtonEdit_doc = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_ZAKAZ = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_deal = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_AGENT = nullptr;
    grid::ButtonEditor* DBEdit_manager_ved_progect = nullptr;

    QObject* callerQuery() const;
    void setCallerQuery(QObject* Query);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    void BuildDataSets();
    void BuildEditors();
    void BuildChangeTracking();
    void ApplyDesignMode();
    void ApplyRight();
    void ShowPage(int Index);
    void Changed();
    int CompanyId() const;
    bool Save();
    void ReopenCaller();

    bool m_shown = false;
    bool m_closed = false;
    bool m_canEdit = false;
    bool m_loading = false;
    // what the amounts were when the row was read, and whether the user changed them
    ado::Decimal m_loadedAmount;
    QVariant m_storedTotal, m_storedRate;
    bool m_amountChanged = false, m_rateChanged = false, m_totalChanged = false;
};

extern Tfrm_UpdateMany* frm_UpdateMany;
