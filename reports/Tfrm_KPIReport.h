#pragma once
// "Активность KPI": one user's calendar month against the targets of the user's KPI
// profile: new counterparties and completed tasks by type, and paid income with the
// commission earned and the share of the salary earned so far. Each sheet compares
// today with a day's share of the monthly target, and the month so far with the whole
// target, in four-decimal fixed-point arithmetic. The window only reads.
#include "ado/Decimal.h"
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_KPIReport; }
namespace ado { class DataSet; class Query; }
namespace grid { class Grid; class BandedTableView; }
class QProgressBar;

class Tfrm_KPIReport : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int WorkingDaysInMonth MEMBER WorkingDaysInMonth)
    Q_PROPERTY(int WorkingDaysToDate MEMBER WorkingDaysToDate)
public:
    explicit Tfrm_KPIReport(QWidget* Owner = nullptr);
    ~Tfrm_KPIReport() override;
    std::unique_ptr<Ui::Tfrm_KPIReport> ui;

    // set when the window is shown: the weekdays of the month, and of the month through today
    int WorkingDaysInMonth = 0;
    int WorkingDaysToDate = 0;

    ado::Query* ADOQueryManagers;          // enabled users, by name
    ado::Query* ADOQueryKPICompany;        // new counterparties by type against the targets
    ado::Query* ADOQueryKPITask;           // completed tasks by type against the targets
    ado::Query* ADOQueryKPIMoney;          // paid income of the month and of the day
    ado::Query* ADOQuerySettingsOverall;   // the user's money terms
    grid::Grid* cxGridCompany;
    grid::BandedTableView* cxGridCompanyDBBandedTableView1;
    grid::Grid* cxGridTask;
    grid::BandedTableView* cxGridTaskDBBandedTableView1;

    // the totals of a counterparty or task sheet, read after it opens
    struct TSheetTotals {
        ado::Decimal Plan, Day, Month;          // P, D, M
        ado::Decimal DayPlan, DayPercent, MonthPercent;
    };
    TSheetTotals CompanyTotals;
    TSheetTotals TaskTotals;

    // whether the chosen user has a KPI profile (decided by the last reload)
    bool ChosenUserHasProfile() const { return m_hasProfile; }
    // the chosen user's id (0: none)
    int ChosenUserId() const;
    // a bar set to a percent: maximum the percent when above 100, else 100 (both in
    // hundredths of a percent), position the percent, text "0.##%"
    static void SetBar(QProgressBar* Bar, const ado::Decimal& Percent);

public Q_SLOTS:
    void FormShow();
    void Reload();                          // "Обновить" and every change of the box
    void LoadTab(int Index);                // the tab's sheet, once per reload
    void cxButtonSetupClick();              // "Настроить": the user card

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildSheetGrid(bool Company);
    void OpenUsers();
    TSheetTotals SheetTotals(ado::DataSet* Sheet) const;
    void ShowMoney();
    void ClearSheets();
    ado::Decimal MoneyTerm(const char* Field) const;
    bool m_shown = false;
    bool m_filling = false;
    bool m_hasProfile = false;
};

extern Tfrm_KPIReport* frm_KPIReport;
