#pragma once
// "Найденные компании с ограниченным доступом": the counterparties that a search found
// but that lie outside the user's read rights, by name and responsible user only. Its
// caller loads ADOQuery1 (columns company_name and manager_name) before the show.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SearchCompanyAccessLimited; }
namespace ado { class Query; class DataSource; }
namespace grid { class Grid; class TableView; }

class Tfrm_SearchCompanyAccessLimited : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SearchCompanyAccessLimited(QWidget* Owner = nullptr);
    ~Tfrm_SearchCompanyAccessLimited() override;

    std::unique_ptr<Ui::Tfrm_SearchCompanyAccessLimited> ui;
    ado::Query* ADOQuery1 = nullptr;          // child of the window, found by its name
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_SearchCompanyAccessLimited* frm_SearchCompanyAccessLimited;

namespace counterparties {
// installs the creation hooks of the counterparty windows
void InstallCounterpartyWindows();
}
