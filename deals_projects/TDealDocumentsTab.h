/*
 * Extends the shared list page with a status lookup and document commands, and overrides the base
 * steps that react to a deal being opened, a change of rights and the page being shown.
 */
#pragma once
// The deal card's documents page: the deal's documents (module 4), added, opened and
// printed through the document card.
#include "DealCardTab.h"
#include <memory>

namespace Ui { class TDealDocumentsTab; }
namespace grid { class BandedTableView; }

class TDealDocumentsTab : public TDealCardTab {
    Q_OBJECT
public:
    explicit TDealDocumentsTab(QWidget* Parent = nullptr);
    ~TDealDocumentsTab() override;

    void DealOpened(int DealId, int CompanyId, bool DealEditable) override;
    void RightsChanged(bool DealEditable) override;
    void PageShown() override;

    grid::BandedTableView* DocumentsView = nullptr;
    ado::Query* ADOQuery_DocStates = nullptr;
    QAction* AddButton = nullptr;
    QAction* OpenButton = nullptr;
    QAction* PrintButton = nullptr;
    QAction* ColumnsButton = nullptr;
    QAction* GroupBoxButton = nullptr;

    void AddClick();
    void OpenClick();
    void PrintClick();
    void RefreshClick();

    static const QString DealCondition;

protected:
    void ReopenLookups() override;

private:
    // The form class is only declared in this header, so the destructor is defined in the .cpp,
    // where unique_ptr can delete a complete type.
    std::unique_ptr<Ui::TDealDocumentsTab> ui;
};
