#pragma once
// "Отчет [Складские документы]": the stock documents of the period the user may read,
// the goods lines of the focused document beneath them, every line of those documents
// in a flat list with the discount worked out, and nine chart cuts over the lines.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportProdTovar; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportProdTovar : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportProdTovar(QWidget* Owner = nullptr);
    ~Tfrm_ReportProdTovar() override;
    std::unique_ptr<Ui::Tfrm_ReportProdTovar> ui;

    ado::Query* ADOQueryListStockDoc;
    ado::DataSource* DataSourceListStockDoc;
    ado::Query* ADOQueryListStockDocTovar;
    ado::DataSource* DataSourceListStockDocTovar;
    grid::Grid* GridStockDoc;
    grid::TableView* GridStockDocDBTableViewDocs;
    grid::Grid* GridStockDocLines;                 // the lines of the focused document
    grid::TableView* GridStockDocDBTableViewTovar;
    grid::Grid* cxGridStockDocTovar;
    grid::TableView* cxGridStockDocTovarDBTableView;
    QMenu* PopupMenuDocs;
    QMenu* PopupMenuLines;
    reports::TPeriodReportFrame* Frame;        // the documents view
    reports::TPeriodReportFrame* FrameLines;   // the flat lines view

    // the period condition: from 00:00 of the first day up to, not including, 00:00
    // after the last
    static const QString PeriodCondition;
    static const QString NotActiveText;

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void ADOQueryListStockDocAfterOpen();
    void cxTabSheet3Show();
    void cxTabSheet4Show();
    void cxTabSheet2Show();
    void tv_levelsClick();
    // documents bar
    void dxBarButton2Click();    // "Подробнее"
    void ToolButton1Click();     // "Контрагент"
    void dxBarButton6Click();    // "Таблица"
    void MSExcellxls1Click();    // "Экспорт"
    void dxBarButton17Click();   // "Свернуть все группы"
    void dxBarButton16Click();   // "Раскрыть все группы"
    void dxBarButton8Click();    // "Обновить"
    // lines bar
    void dxBarButton3Click();
    void dxBarButton4Click();
    void dxBarButton7Click();
    void dxBarButton9Click();
    void dxBarButton18Click();
    void dxBarButton19Click();
    void dxBarButton10Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void OpenCard(ado::Query* Query);
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportProdTovar* frm_ReportProdTovar;
