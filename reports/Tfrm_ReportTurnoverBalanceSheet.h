#pragma once
// "Оборотно-сальдовая ведомость": per goods item, for one warehouse or all of them, the
// stock at the start of the period, the receipts and issues in it and the stock at its
// end, each as a quantity and a sum; a second page lists the stock document lines of one
// goods item of the sheet for the same period and warehouse.
#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_ReportTurnoverBalanceSheet; }
namespace ado { class DataSource; class Query; }
namespace grid { class BandedTableView; class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }

class Tfrm_ReportTurnoverBalanceSheet : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportTurnoverBalanceSheet(QWidget* Owner = nullptr);
    ~Tfrm_ReportTurnoverBalanceSheet() override;
    std::unique_ptr<Ui::Tfrm_ReportTurnoverBalanceSheet> ui;

    ado::Query* ADOQueryStock;
    ado::DataSource* DataSourceStock;
    ado::Query* ADOQueryReportData;
    ado::DataSource* DataSourceReportData;
    ado::Query* ADOQueryStockDocs;
    ado::DataSource* DataSourceStockDocs;
    grid::Grid* cxGridTurnoverBalanceSheet;
    grid::BandedTableView* cxGridTurnoverBalanceSheetDBTableView;
    grid::Grid* cxGridStockDocs;
    grid::TableView* cxGridStockDocsDBTableView;
    reports::TPeriodReportFrame* Frame;       // the sheet
    reports::TPeriodReportFrame* FrameDocs;   // the movements

    static const QString SheetSql;
    static const QString MovementsSql;
    static const QString LayoutKey;
    static const QString FormsKey;

    // the chosen warehouse as the statements take it: NULL for none or "ВСЕ" (-1)
    QVariant StockParameter() const;

    void FormShow();
    void FormCloseQuery();
    void cxButtonApplyPeriodClick();
    void TodayPeriodClick();
    void TomorrowPeriodClick();
    void YesterdayPeriodClick();
    void WeekPeriodClick();
    void MonthPeriodClick();
    void dxBarButtonRefreshClick();
    void dxBarButtonShowStockDocsClick();
    void cxTabSheetTurnoverBalanceSheetShow();
    void cxTabSheetStockDocsShow();
    void cxTabSheetStockDocsHide();
    void dxBarButtonShowReportClick();
    void dxBarButtonStockDocsRefreshClick();
    void dxBarButtonSelectFieldsClick();
    void dxBarButtonStockDocsSelectFieldsClick();
    void dxBarButtonExportClick();
    void dxBarButtonStockDocsExportClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void ShowPage(int Page);
    void BindSheetParameters(ado::Query* Query);
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportTurnoverBalanceSheet* frm_ReportTurnoverBalanceSheet;
