#pragma once
// "Отчет [Сводная таблица контрагентов]": the counterparties the user may read in three
// grids (with their default requisites, with their contact persons, with all their
// addresses), optionally of one responsible user; a keyword search or a multi-level
// filter over a grid; the check mark of the listed counterparties the user may edit;
// eleven chart cuts.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportFullClients; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }
class QMenu;

class Tfrm_ReportFullClients : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportFullClients(QWidget* Owner = nullptr);
    ~Tfrm_ReportFullClients() override;
    std::unique_ptr<Ui::Tfrm_ReportFullClients> ui;

    ado::Query* ADOQuery1;                  // counterparties
    ado::DataSource* DataSource1;
    ado::Query* ADOQuery2;                  // counterparties with contact persons
    ado::DataSource* DataSource2;
    ado::Query* ADOQuery_ALL_ADDRESSES;     // counterparties with all their addresses
    ado::DataSource* DataSource_ALL_ADDRESSES;
    grid::Grid* cxGrid3;
    grid::TableView* cxGridDBTableView1;
    grid::Grid* cxGrid4;
    grid::TableView* cxGridDBTableView2;
    grid::Grid* cxGridAddresses;
    grid::TableView* DBTableViewAddresses;
    QMenu* PopupMenu;
    reports::TPeriodReportFrame* Frame;

    void FormShow();
    void FormCloseQuery();
    void ButtonSearchClick();
    void cxTabSheet1Show();
    void cxTabSheet3Show();
    void cxTabSheet4Show();
    void cxTabSheetAllAdressesShow();
    void cxTabSheet2Show();
    void tv_levelsClick();
    void MSExcellxls1Click();     // "Экспорт"
    void dxBarButton1Click();     // "Отметить список"
    void dxBarButton3Click();     // "Отменить"
    void dxBarButton4Click();     // "Фильтрация"
    void dxBarButton7Click();     // "Многоуровневый фильтр"
    void dxBarButton2Click();     // column chooser
    void dxBarButton8Click();     // "Обновить"
    void CheckBox_filtr_2Click();

    // ID_MANAGER of the user of that name, 0 when there is none
    int UserIdByName(const QString& Name);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    int CurrentTab() const;       // 0 counterparties, 1 contact persons, 2 addresses
    ado::Query* CurrentQuery() const;
    grid::TableView* CurrentView() const;
    grid::Grid* CurrentGrid() const;
    void MarkList(bool Mark);
    bool m_shown = false;
    bool m_stored = false;
};

extern Tfrm_ReportFullClients* frm_ReportFullClients;
