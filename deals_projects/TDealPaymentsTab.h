#pragma once
// The deal card's finance page: the deal's payments (module 5), added through the
// new-payment card and opened in the payment card.
#include "DealCardTab.h"
#include <memory>

namespace Ui { class TDealPaymentsTab; }
namespace grid { class BandedTableView; }

class TDealPaymentsTab : public TDealCardTab {
    Q_OBJECT
public:
    explicit TDealPaymentsTab(QWidget* Parent = nullptr);
    ~TDealPaymentsTab() override;

    void DealOpened(int DealId, int CompanyId, bool DealEditable) override;
    void PageShown() override;

    grid::BandedTableView* MoneyView = nullptr;
    QAction* AddButton = nullptr;
    QAction* OpenButton = nullptr;
    QAction* ColumnsButton = nullptr;
    QAction* GroupBoxButton = nullptr;

    void AddClick();
    void OpenClick();
    void RefreshClick();

    static const QString DealCondition;

protected:
    void ReopenLookups() override;

private:
    std::unique_ptr<Ui::TDealPaymentsTab> ui;
};
