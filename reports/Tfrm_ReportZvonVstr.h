#pragma once
// "Отчет [Задачи]": the tasks the user may read whose span meets the chosen period (or
// that were saved in it), narrowed to one type and one status, grouped by type and
// executor, with seven chart cuts. From a row the task card or the counterparty card
// opens; while the task card is open, moving through the rows decides again whether
// the card may edit the row.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportZvonVstr; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportZvonVstr : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportZvonVstr(QWidget* Owner = nullptr);
    ~Tfrm_ReportZvonVstr() override;
    std::unique_ptr<Ui::Tfrm_ReportZvonVstr> ui;

    ado::Query* ADOQuery1;
    ado::DataSource* DataSource1;
    ado::Query* ADOQuery_SELECT_TIP_CONTACT;
    ado::Query* ADOQuery_SELECT_PRIZNAK_CONTACT;
    ado::Query* ADOQuery_SELECT_ID_TIP;
    ado::Query* ADOQuery_SELECT_ID_PRIZNAK;
    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    // the box's item meaning every type or status
    static const QString AllItems;
    // the period condition of the date kind (0 the task's span, 1 the save date),
    // beginning with " AND "
    static QString DateCondition(int DateType);

    // the id of a type or status by its description; 0 for "ВСЕ" or a name no row has
    int GetTaskTypeId(const QString& Description);
    int GetTaskStatusId(const QString& Description);

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void TodayPeriodClick();
    void cxTabSheet1Show();
    void cxTabSheet2Show();
    void tv_levelsClick();
    void ADOQuery1AfterScroll();
    void dxBarButton1Click();         // "Подробнее"
    void ToolButton1Click();          // "Контрагент"
    void dxBarLargeButton2Click();    // "Таблица"
    void MSExcellxls1Click();         // "Экспорт"
    void dxBarButton13Click();        // "Свернуть группы"
    void dxBarButton14Click();        // "Раскрыть группы"
    void dxBarButton8Click();         // "Обновить"
    void CloseButtonClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    int IdOf(ado::Query* Lookup, const QString& Param, const QString& Description);
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportZvonVstr* frm_ReportZvonVstr;
