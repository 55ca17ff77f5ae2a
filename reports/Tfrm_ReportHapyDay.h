#pragma once
// "Отчет [Дни рождения]": the birthdays in a chosen month of the contact persons of
// the counterparties the user may read, and of the private persons among those
// counterparties, one page each; a task for the row's counterparty, its card, print
// and export.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportHapyDay; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
class QMenu;

class Tfrm_ReportHapyDay : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportHapyDay(QWidget* Owner = nullptr);
    ~Tfrm_ReportHapyDay() override;
    std::unique_ptr<Ui::Tfrm_ReportHapyDay> ui;

    ado::Query* ADOQuery1;        // contact persons
    ado::DataSource* DataSource1;
    ado::Query* ADOQuery2;        // private persons
    ado::DataSource* DataSource2;
    grid::Grid* dxDBGrid1;
    grid::TableView* dxDBGrid1DBTableView1;
    grid::Grid* cxGrid1;
    grid::TableView* cxGrid1DBTableView1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;

    void FormShow();
    void suiButton1Click();               // the search, of the active page only
    void cxTabSheet1Show();
    void cxTabSheet2Show();
    void ToolButton1Click();              // "Задача" of the contact page
    void dxBarButton17Click();            // "Задача" of the private-person page
    void BarButtonShowCardClick();        // "Контрагент"
    void cxGrid1DBTableView1CellDblClick();
    void MSExcellxls1Click();             // "Экспрт"
    void dxBarButton3Click();             // "Экспорт"
    void dxBarButton5Click();             // collapse all (contacts)
    void dxBarButton7Click();             // expand all (contacts)
    void dxBarButton8Click();             // "Обновить" (contacts)
    void dxBarButton9Click();             // collapse all (private persons)
    void dxBarButton10Click();            // expand all (private persons)
    void dxBarButton2Click();             // "Обновить" (private persons)

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void NewTask(ado::Query* List);
    void Export(grid::TableView* View, QAction* Command);
    bool m_shown = false;
};
