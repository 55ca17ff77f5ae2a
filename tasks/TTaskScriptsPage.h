#pragma once
// "СКРИПТЫ РАЗГОВОРОВ" of the task card: the call scripts with their steps as a tree,
// and a scratch memo whose lines are copied into the task's result.
#include "TaskCardPageBase.h"
#include <functional>
#include <memory>

namespace Ui { class TTaskScriptsPage; }
namespace ado { class DataSource; class Query; }
namespace grid { class DBTreeList; class TableView; }

class TTaskScriptsPage : public TTaskPageBase {
    Q_OBJECT
public:
    TTaskScriptsPage(QWidget* Card, QWidget* Parent);
    ~TTaskScriptsPage() override;

    void PageShown() override;
    void cxButtonCopyToResultClick();   // "Скопировать в результат"

    // Enter in the scratch memo: the notes page's "Добавить"
    std::function<void()> AddNote;

    std::unique_ptr<Ui::TTaskScriptsPage> ui;
    ado::Query* ADOQuery_ALGORITHM = nullptr;
    ado::Query* ADOQuery_ITEMS = nullptr;
    grid::TableView* cxGridAlgorithmDBTableView1 = nullptr;
    grid::DBTreeList* cxDBTreeList1 = nullptr;

protected:
    void ApplyEditable(bool Editable) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
