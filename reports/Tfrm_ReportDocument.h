#pragma once
// "Отчет [Документооборот]": the documents the user may read dated in a period, with
// their payments, balance, profit and shipments; the goods lines of the documents the
// user expands; five chart cuts; the document, its base document and its counterparty;
// the goods lists of the expanded documents exported one workbook per document.
#include <QDialog>
#include <QSet>
#include <memory>

namespace Ui { class Tfrm_ReportDocument; }
namespace ado { class DataSource; class Query; }
namespace grid { class Column; class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportDocument : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportDocument(QWidget* Owner = nullptr);
    ~Tfrm_ReportDocument() override;
    std::unique_ptr<Ui::Tfrm_ReportDocument> ui;

    ado::Query* ADOQueryAllDocs;
    ado::DataSource* DataSourceAllDocs;
    ado::Query* ADOQueryAnalyseSales;
    ado::DataSource* DataSourceAnalyseSales;
    ado::Query* ADOQuery_tovar;
    ado::DataSource* DataSource_tovar;
    grid::Grid* Grid_DOCS;
    grid::TableView* GridDBBandedTableView_DOCS;
    grid::Grid* Grid_tovar;                 // the goods lines of the expanded documents
    grid::TableView* GridDBTableView_tovar;
    grid::Grid* Grid_AnalySales;
    grid::TableView* GridDBBandedTableView_AnalySales;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    // the documents whose goods lines are shown (ID_DOC)
    QSet<int> ExpandedDocuments;
    void SetExpanded(int DocumentId, bool Expanded);

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxTabSheetTableShow();
    void cxTabSheetAllDocsShow();
    void cxTabSheetAnalySalesShow();
    void cxTabSheetChartShow();
    void tv_levelsClick();
    void ADOQueryAllDocsAfterOpen();
    void GridDBBandedTableView_DOCSCellDblClick(grid::TableView* View, grid::Column* Column);
    void dxBarButtonOpenCardDocClick();       // "Подробнее"
    void dxBarButtonOpenCardCompanyClick();   // "Контрагент"
    void dxBarButtonPrintDocClick();          // "Печать документа"
    void dxBarButtonSelectFieldsClick();
    void MSExcellxls1Click();                 // "Экспорт списка"
    void dxBarButtonExportGoodsClick();       // "Экспорт товаров"
    void dxBarButtonCollapseAllClick();
    void dxBarButtonExpandAllClick();
    void dxBarButtonRefreshClick();

    // the goods lines of one document into one workbook; false when stopped by an error
    // (said), the file then not left behind
    bool ExportDetailView(int DocumentId, const QString& FileName);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    bool AllDocsTab() const;
    ado::Query* CurrentQuery() const;
    ado::DataSource* CurrentSource() const;
    grid::TableView* CurrentView() const;
    void OpenBaseDocument();
    void ShowExpandedGoods();   // the goods view narrowed to the expanded documents
    bool m_shown = false;
    bool m_stored = false;
};
