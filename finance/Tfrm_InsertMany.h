#pragma once
// The new-payment card: an income ("Приход"), an expense ("Расход") or a transfer
// between two accounts ("Перевод", an expense on the debited account and an income on
// the credited one), with its counterparty, account, article, agent, document, project,
// deal, responsible user, amount, rate of the account's currency and total in the base
// currency; an income or expense may be repeated on a day of every month up to a date.
// Its fields sit in a layout control (card form 11), which the same window shows in
// design mode for the form configurator.
//
// Caller protocol: construct with no owner into frm_InsertMany, set CallerKind and
// CallerQuery, preset the counterparty (ADOQuery_COMPANY's :id_company), the deal
// (ADOQuery_Deal, opened) or the project (ADOQuery_PROJECT, opened), show modally,
// delete. The card asks the operation type as it opens; a successful save reopens the
// caller's list on its last row, or shows the main window's payments of today.
#include "CardForms.h"
#include "ado/Decimal.h"
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class QLabel;
class QLineEdit;
namespace Ui { class Tfrm_InsertMany; }
namespace ado { class DataSet; class Query; class StoredProc; }
namespace grid { class ButtonEditor; }
namespace layout { class LayoutControl; }
namespace finance { class TPaymentLookups; }

class Tfrm_InsertMany : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(QObject* CallerQuery READ callerQuery WRITE setCallerQuery)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
public:
    explicit Tfrm_InsertMany(QWidget* Owner = nullptr);
    ~Tfrm_InsertMany() override;

    enum OperationType { Income = 1, Expense = 2, Transfer = 3 };

    // --- public fields ---
    int CallerKind = 0;                  // 1 the main window's finance page, 2 a card
    QPointer<ado::DataSet> CallerQuery;  // the caller's payments list

    // --- handlers ---
    void FormShow();
    void FormClose();
    void ToolButton1Click();                           // "Добавить"
    void ImageComboBox_YUR_FIZPropertiesChange();      // the type selector
    void RadioButton_PrihodClick();
    void RadioButton_RashodClick();
    void RadioButton_perevodClick();
    void cxDBButtonEdit1PropertiesButtonClick(int Index);   // card, list, new counterparty
    void cxDBButtonEdit_SCHETSPropertiesButtonClick();
    void cxDBButtonEdit_SCHETS2PropertiesButtonClick();
    void cxDBButtonEdit_STATPropertiesButtonClick();
    void cxDBButtonEdit_AGENTPropertiesButtonClick();
    void DBButtonEdit_docPropertiesButtonClick();
    void cxDBButtonEdit_ZAKAZPropertiesButtonClick();
    void cxDBButtonEdit_dealPropertiesButtonClick();
    void DBEdit_manager_ved_progectPropertiesButtonClick();
    void ButtonEdit_kurs_rPropertiesButtonClick();
    void NumberEdit_kursPropertiesButtonClick();
    void Edit_rubChange();                             // the amount or the transfer rate
    void ButtonEdit_kurs_rPropertiesChange();          // the rate: checked when typed in
    void ADOQuery_schetsAfterScroll();                 // an account arrives
    void ADOQuery_schets2AfterScroll();                // the credited account arrives
    void ADOQuery_NA_OASNOV_DOCAfterOpen();            // a document arrives
    void CheckBox_cikleClick();                        // "Повторить"
    void URLLabel_RED_PANELClick();                    // "[?]"
    void ConfigButtonClick();                          // " КОНСТРУКТОР"

    // the type the selector holds
    int OperationTypeValue() const;
    void SetOperationType(int Type);

    std::unique_ptr<Ui::Tfrm_InsertMany> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    finance::TPaymentLookups* Lookups = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;
    ado::Query* ADOQuery_Deal = nullptr;
    ado::Query* ADOQuery_PROJECT = nullptr;
    ado::StoredProc* ADOStoredProc_ADD_LIST_MANY2 = nullptr;
    grid::ButtonEditor* cxDBButtonEdit1 = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_SCHETS = nullptr;
    grid::ButtonEditor* cxDBButtonEdit_SCHETS2 = nullptr;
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
    struct Row;   // the parameters of one ADD_LIST_MANY2 call
    void BuildEditors();
    void ApplyDesignMode();
    void LayOut(int Type);
    void ShowAccount(ado::Query* Account, QLabel* Currency);
    void CompareCurrencies();
    bool CurrenciesEqual() const;
    void FollowDebit();
    void RecomputeTotal();
    bool CheckRate(QLineEdit* Edit);
    int CompanyId() const;
    // every check and question, then the rows written as one whole; false: said, nothing written
    bool Save();
    void WriteRow(const Row& R);
    void Notify();
    void ReopenCaller();

    int m_type = Income;
    bool m_shown = false;
    bool m_closed = false;
    bool m_typeChosen = false;
};

extern Tfrm_InsertMany* frm_InsertMany;
