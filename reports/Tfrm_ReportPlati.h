#pragma once
// "Отчет [Финансовые движения]": the payments the user may read made on the days of a
// period, signed by direction, narrowed by direction, payment status, account and
// budget article; expense rows tinted; fourteen chart cuts; the payment's card and its
// counterparty's card; the balance of every account at the end of the finish day.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportPlati; }
namespace ado { class DataSource; class Query; }
namespace grid { class ButtonEditor; class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportPlati : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportPlati(QWidget* Owner = nullptr);
    ~Tfrm_ReportPlati() override;
    std::unique_ptr<Ui::Tfrm_ReportPlati> ui;

    ado::Query* ADOQuery1;
    ado::DataSource* DataSource1;
    ado::Query* ADOQuery_SELECT_SCHETS;     // the chosen account (:ID_LIST_SPR_LIST_SCHETS_MONY)
    ado::Query* ADOQuery_STAT;              // the chosen budget article (:ID_LIST_SPR_STAT_MONY)
    ado::Query* ADOQuery_select_accounts;   // every account with its balances on :DATE_END
    ado::DataSource* DataSource_accounts;
    grid::ButtonEditor* cxDBButtonEdit_SCHETS;
    grid::ButtonEditor* DBButtonEdit_STAT;
    grid::Grid* GridMONY;
    grid::TableView* GridDBBandedTableViewMONY;
    grid::Grid* GridOst;
    grid::TableView* GridDBTableViewOst;
    QMenu* PopupMenu;
    QMenu* dxBarSubItem5;                   // the chart's export submenu
    reports::TPeriodReportFrame* Frame;

    // the pink of an expense row's direction cell
    static QColor ExpenseTint();

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxTabSheet1Show();
    void cxTabSheet2Show();
    void cxTabSheet3Show();
    void tv_levelsClick();
    void ADOQuery1AfterOpen();
    void cxDBButtonEdit_SCHETSPropertiesButtonClick(int Index);
    void DBButtonEdit_STATPropertiesButtonClick(int Index);
    void dxBarButton2Click();     // "Подробнее"
    void ToolButton1Click();      // "Контрагент"
    void dxBarButton6Click();     // column chooser
    void MSExcellxls1Click();     // "Экспорт"
    void dxBarButton8Click();     // "Обновить"
    void cxButton1Click();        // "Рассчитать"
    void dxBarButton22Click();    // the balances' "Экспорт"

    // ID_SUB_PRIZNAK_MANY of the payment status of that name, 0 when there is none
    int StatusIdByName(const QString& Name);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void ShowChoices();   // the boxes show the chosen account's and article's names
    void ReopenChoice(ado::Query* Query, const QString& KeyParameter, int Key);
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportPlati* frm_ReportPlati;
