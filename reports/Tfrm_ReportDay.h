#pragma once
// "Отчет дня": the tasks of a period counted per responsible user, task state and task
// type, in a grid and in three chart cuts. The opener composes the query and hands the
// period; the window's search binds the period and opens the same text again.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportDay; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportDay : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportDay(QWidget* Owner = nullptr);
    ~Tfrm_ReportDay() override;
    std::unique_ptr<Ui::Tfrm_ReportDay> ui;

    ado::Query* ADOQuery1;
    ado::DataSource* DataSource1;
    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;
    QMenu* PopupMenuGrid;
    QMenu* PopupMenuChart;
    reports::TPeriodReportFrame* Frame;

    void FormShow();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxTabSheet1Show();
    void cxTabSheet2Show();
    void tv_levelsClick();
    void MSExcellxls1Click();
    void dxBarButton3Click();     // collapse all
    void dxBarButton4Click();     // expand all
    void dxBarButton5Click();     // "Обновить"

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool m_shown = false;
};

extern Tfrm_ReportDay* frm_ReportDay;
