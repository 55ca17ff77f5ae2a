// The deal card's pages of tasks, documents, payments and attached files: each page is
// its own widget, put into its container and told what the card does.
#include "Tfrm_DealCard.h"
#include "TDealDocumentsTab.h"
#include "TDealFilesTab.h"
#include "TDealPaymentsTab.h"
#include "TDealTasksTab.h"
#include "ado/Query.h"
#include <QAction>
#include <QBoxLayout>

void Tfrm_DealCard::BuildTabs()
{
    auto* tasks = new TDealTasksTab(cxTabSheetTasks);
    auto* documents = new TDealDocumentsTab(cxTabSheetDocuments);
    auto* payments = new TDealPaymentsTab(cxTabSheetMoney);
    auto* files = new TDealFilesTab(cxTabSheetFiles);
    cxTabSheetTasksLayout->addWidget(tasks);
    cxTabSheetDocumentsLayout->addWidget(documents);
    cxTabSheetMoneyLayout->addWidget(payments);
    cxTabSheetFilesLayout->addWidget(files);
    // the card keeps the one upload at a time and is not destroyed before it ends
    files->Upload = &CardUpload;
    const QList<TDealCardTab*> tabs{tasks, documents, payments, files};
    const QList<QWidget*> sheets{cxTabSheetTasks, cxTabSheetDocuments, cxTabSheetMoney, cxTabSheetFiles};

    auto dealKey = [this] {
        ado::Query* deal = ADOQuery_Deal;
        return deal && deal->active() && !deal->isEmpty() ? deal->fieldByName(QStringLiteral("ID_DEAL")).asInteger()
                                                          : DealId;
    };
    // the deal row opened: the lists' texts rebuilt, the attachments reopened with its lock type
    connect(this, &Tfrm_DealCard::DealOpened, this, [this, tabs, dealKey] {
        const bool editable = ADOQuery_Deal && !ADOQuery_Deal->readOnly();
        for (TDealCardTab* t : tabs)
            t->DealOpened(dealKey(), CompanyId(), editable);
    });
    connect(this, &Tfrm_DealCard::DealLoadedOrSaved, this, [tabs](bool Editable) {
        for (TDealCardTab* t : tabs)
            t->RightsChanged(Editable);
    });
    connect(this, &Tfrm_DealCard::TabsShow, this, [tabs] {
        for (TDealCardTab* t : tabs)
            t->CardShown();
    });
    // design mode: nothing is opened and no command runs
    connect(this, &Tfrm_DealCard::TabsDesignMode, this, [tabs] {
        for (TDealCardTab* t : tabs)
            for (QAction* a : t->findChildren<QAction*>())
                a->setEnabled(false);
    });
    connect(this, &Tfrm_DealCard::PageShown, this, [this, tabs, sheets](QWidget* Page) {
        const int i = sheets.indexOf(Page);
        if (i < 0 || DesignMode)
            return;
        try {
            tabs[i]->PageShown();
        } catch (const std::exception& e) {
            tabs[i]->ShowListError(e);
        }
    });
    // close: the attachments' and the payments' pending rows are posted; a failure keeps the card
    connect(this, &Tfrm_DealCard::TabsCloseQuery, this, [files, payments](bool* KeepOpen) {
        for (TDealCardTab* t : {static_cast<TDealCardTab*>(files), static_cast<TDealCardTab*>(payments)})
            if (!t->PostPending())
                *KeepOpen = true;
    });
    connect(this, &Tfrm_DealCard::TabsClose, this, [tabs] {
        for (TDealCardTab* t : tabs)
            t->StoreLayout();
    });
}
