#pragma once
// "ИСТОРИЯ КОНТАКТОВ" of the task card: every task of the task's counterparty that the
// user may read, read-only, with the focused task's goal and result under the list.
#include "TaskCardPageBase.h"
#include <memory>

namespace Ui { class TTaskHistoryPage; }
namespace ado { class DataSource; class Query; }
namespace grid { class TableView; }

class TTaskHistoryPage : public TTaskPageBase {
    Q_OBJECT
public:
    TTaskHistoryPage(QWidget* Card, QWidget* Parent);
    ~TTaskHistoryPage() override;

    void PageShown() override;
    void RowChanged() override;

    std::unique_ptr<Ui::TTaskHistoryPage> ui;
    ado::Query* ADOQuery_history = nullptr;
    ado::DataSource* DataSource_history = nullptr;
    grid::TableView* cxGridHistoryDBTableView1 = nullptr;

private:
    void OpenForCompany(int Company);
    int m_company = 0;   // the counterparty the open list was read for
};
