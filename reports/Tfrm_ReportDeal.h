#pragma once
// "Отчет [Сделки]": the deals the user may read whose own period overlaps the chosen
// one, their status in colour, twelve chart cuts, the deal's card and its
// counterparty's card.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportDeal; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportDeal : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportDeal(QWidget* Owner = nullptr);
    ~Tfrm_ReportDeal() override;
    std::unique_ptr<Ui::Tfrm_ReportDeal> ui;

    ado::Query* ADOQuery_Deal;
    ado::DataSource* DataSource_Deal;
    grid::Grid* DBGridDeal;
    grid::TableView* DBGridDealDBBandedTableView;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    // the status colours: 1 open, 2 paid, 3 denial
    static QColor StatusColour(int Status);

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxTabSheetTableShow();
    void cxTabSheetChartShow();
    void TreeViewLevelsClick();
    void ADOQuery_DealAfterOpen();
    void dxBarButtonOpenCardClick();          // "Подробнее"
    void dxBarButtonOpenCompanyCardClick();   // "Контрагент"
    void dxBarButtonSelectFieldsClick();
    void dxBarButtonExportToExcelClick();
    void dxBarButtonCollapseAllClick();
    void dxBarButtonExpandAllClick();
    void dxBarButtonRefreshClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportDeal* frm_ReportDeal;
