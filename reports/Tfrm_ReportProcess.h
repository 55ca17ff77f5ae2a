#pragma once
// "Заказы": the projects the user may read whose start, end or creation lies in the
// chosen period, with their money figures, completion and status, their parameters
// under each project, unfinished projects tinted and overdue ends in red, and four
// chart cuts. From a row the project card or the counterparty card opens.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportProcess; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportProcess : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportProcess(QWidget* Owner = nullptr);
    ~Tfrm_ReportProcess() override;
    std::unique_ptr<Ui::Tfrm_ReportProcess> ui;

    ado::Query* ADOQuery_select_project;
    ado::DataSource* DataSource_select_project;
    ado::Query* ADOQuery_SELECT_PROPERTIES;
    ado::DataSource* DataSource_SELECT_PROPERTIES;
    grid::Grid* DBGrid_PROGECTS;
    grid::TableView* DBGrid_PROGECTSDBBandedTableView1;
    grid::Grid* DBGrid_PROPERTIES;
    grid::TableView* DBGrid_PROGECTSDBTableView1;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    // the warning after every opening when no project status closes a project
    static const QString NoFinalStatusText;
    // the period condition of the date kind (0 "Начало", 1 "Завершение", 2 "Создан"),
    // beginning with " AND "
    static QString DateCondition(int DateKind);
    // the unfinished tint and the overdue end colour of a cell (invalid: the grid's own)
    static void PaintCell(const QVariant& Status, const QVariant& Finish, bool FinishColumn, int FinalStatus,
                          const QDate& Today, QColor& Background, QColor& Text);

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxTabSheet1Show();
    void cxTabSheet2Show();
    void tv_levelsClick();
    void ADOQuery_select_projectAfterOpen();
    void dxBarButtonOpenCardClick();   // "Подробнее"
    void ToolButton1Click();           // "Контрагент"
    void dxBarLargeButton2Click();     // "Таблица"
    void MSExcellxls1Click();          // "Экспорт"
    void dxBarButton7Click();          // "Свернуть все группы"
    void dxBarButton4Click();          // "Раскрыть все группы"
    void dxBarButton8Click();          // "Обновить"

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportProcess* frm_ReportProcess;
