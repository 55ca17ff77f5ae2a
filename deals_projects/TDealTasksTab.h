#pragma once
// The deal card's tasks page: the deal's tasks (module 2), added, opened in the task
// card, rescheduled, handed over, edited in place, sent to the recycle bin, exported,
// and their pictures.
#include "DealCardTab.h"
#include <memory>

namespace Ui { class TDealTasksTab; }
namespace grid { class BandedTableView; }

class TDealTasksTab : public TDealCardTab {
    Q_OBJECT
public:
    explicit TDealTasksTab(QWidget* Parent = nullptr);
    ~TDealTasksTab() override;

    void DealOpened(int DealId, int CompanyId, bool DealEditable) override;
    void PageShown() override;

    grid::BandedTableView* TasksView = nullptr;
    QAction* AddButton = nullptr;
    QAction* OpenButton = nullptr;
    QAction* RescheduleButton = nullptr;
    QAction* ReassignButton = nullptr;
    QAction* ColumnsButton = nullptr;
    QAction* ResultButton = nullptr;
    QAction* AddPictureButton = nullptr;
    QAction* ShowPicturesButton = nullptr;
    QAction* GroupBoxButton = nullptr;

    void AddClick();
    void OpenClick();
    void RescheduleClick();
    void ReassignClick();
    void RefreshClick();
    void ResultClick();
    void AddPictureClick();
    void ShowPicturesClick();

    static const QString DealCondition;

protected:
    void ReopenLookups() override;

private:
    void BuildColumns();
    void BindTaskRules();
    bool TaskEditable();      // the task's own counterparty decides
    std::unique_ptr<Ui::TDealTasksTab> ui;
};
