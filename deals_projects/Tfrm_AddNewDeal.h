#pragma once
// The new deal dialog "Новая сделка": a deal for one counterparty with its type,
// responsible user, period, sum, chance and note, stored through ADD_LIST_DEAL. Its
// fields sit in a layout control (card form 15, which the dialog also asks for as 20),
// which the same window shows in design mode for the form configurator.
//
// Caller protocol: construct with no owner into frm_AddNewDeal, set DealTypeId,
// CompanyId, CallerDataSet and (from a task) ManagerId, show modally, read NewDealId
// and OpenCardAfterAdd, delete.
#include "CardForms.h"
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace Ui { class Tfrm_AddNewDeal; }
namespace ado { class DataSet; class Decimal; class Query; class StoredProc; }
namespace layout { class LayoutControl; }

class Tfrm_AddNewDeal : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int DealTypeId MEMBER DealTypeId)
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(int ManagerId MEMBER ManagerId)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(int NewDealId MEMBER NewDealId)
    Q_PROPERTY(bool OpenCardAfterAdd MEMBER OpenCardAfterAdd)
public:
    explicit Tfrm_AddNewDeal(QWidget* Owner = nullptr);
    ~Tfrm_AddNewDeal() override;

    // --- public fields ---
    int DealTypeId = 0;        // the type chosen beforehand, preselected
    int CompanyId = 0;         // the counterparty preset, 0: none
    int ManagerId = 0;         // the responsible user preset, 0 or less: the current user
    QPointer<ado::DataSet> CallerDataSet;
    int NewDealId = 0;         // the added deal
    bool OpenCardAfterAdd = false;

    // --- handlers ---
    void FormShow();
    void FormClose();
    void Button_AddNewDealClick();                    // "Добавить"
    void CompanyButtonClick(int Index);               // 0 search, 1 new counterparty
    void ManagerButtonClick();                        // pick the responsible user
    void TrackBarChanged();                           // the chance label
    void NoteChanged();                               // the note's length
    void ConfigButtonClick();                         // " КОНСТРУКТОР"

    // A sum as the user types it: a point or a comma, blanks between digit groups
    // ("1 234,50"); an empty text is 0; nothing for a text that is no number.
    static std::optional<ado::Decimal> ReadSum(const QString& Text);

    std::unique_ptr<Ui::Tfrm_AddNewDeal> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;           // ID_COMPANY, COMPANY_NAME of :ID_COMPANY
    ado::Query* ADOQuery_MANAGER = nullptr;           // the responsible user, :ID_MANAGER
    ado::StoredProc* ADOStoredProc_ADD_LIST_DEAL = nullptr;

    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ApplyDesignMode();
    void OpenCompany(int Id);
    void OpenManager(int Id);
    void FillDealTypes();
    int ChosenTypeId() const;
    int ChosenCompanyId() const;
    bool m_shown = false;
    bool m_closed = false;
};

extern Tfrm_AddNewDeal* frm_AddNewDeal;
