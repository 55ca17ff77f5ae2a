#pragma once
// "Инвентаризационная ведомость": every good of the catalogue with its remains, as a
// quantity and as a value, at the end of a chosen day, for one warehouse or for all;
// printed and exported. The list is read only when the user applies the filter.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportInventory; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
class QMenu;

class Tfrm_ReportInventory : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportInventory(QWidget* Owner = nullptr);
    ~Tfrm_ReportInventory() override;
    std::unique_ptr<Ui::Tfrm_ReportInventory> ui;

    ado::Query* ADOQueryInventory;
    ado::DataSource* DataSourceInventory;
    ado::Query* ADOQueryStock;             // the warehouse list
    grid::Grid* cxGridInventory;
    grid::TableView* cxGridInventoryDBTableView1;

    void FormShow();
    void cxButtonApplyPeriodClick();       // also "Обновить"
    void dxBarButtonSelectFieldsClick();   // "Поля таблицы"
    void dxBarButtonExportClick();         // "Экспорт"
    void FormCloseQuery();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void done(int Result) override;

private:
    bool m_shown = false;
    bool m_closed = false;
};
