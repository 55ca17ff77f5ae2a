// The lists of the module pages and the commands around them that do not depend on
// a page's own SQL: the datasets bound to the page grids, the reloads that return to
// the current row, and the entry points of the page commands that each module page
// completes (its SQL, its "Показать", "Добавить" and report openers).
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QDate>
#include <QPushButton>

void Tfrm_MainWindow::BuildPageLists()
{
    struct PageList {
        ado::Query*& query;
        ado::DataSource*& source;
        const char* queryName;
        const char* sourceName;
        grid::TableView* view;
    };
    const PageList lists[] = {
        {ADOQuery_plan, DataSource_plan, "ADOQuery_plan", "DataSource_plan", dxDBGrid2DBBandedTableView1},
        {ADOQuery_Deal, DataSource_Deal, "ADOQuery_Deal", "DataSource_Deal", cxGridDBBandedTableViewDeal},
        {ADOQuery_select_project, DataSource_select_project, "ADOQuery_select_project", "DataSource_select_project",
         DBGrid_PROGECTSDBBandedTableView1},
        {ADOQuery_StepsProjects, DataSource_StepsProjects, "ADOQuery_StepsProjects", "DataSource_StepsProjects",
         cxGridDBBandedTableView1},
        {ADOQuery_LIST_DOCUMENTS, DataSource_LIST_DOCUMENTS, "ADOQuery_LIST_DOCUMENTS", "DataSource_LIST_DOCUMENTS",
         GridDBBandedTableView_DOCS},
        {ADOQuery_LIST_ATTACH_DOC, DataSource_LIST_ATTACH_DOC, "ADOQuery_LIST_ATTACH_DOC", "DataSource_LIST_ATTACH_DOC",
         GridDBBandedTableView_attach_doc},
        {ADOQuery_LIST_MONY, DataSource_LIST_MONY, "ADOQuery_LIST_MONY", "DataSource_LIST_MONY",
         GridDBBandedTableViewMONY},
        {ADOQueryStockDoc, DataSourceStockDoc, "ADOQueryStockDoc", "DataSourceStockDoc", GridDBBandedTableViewStockDoc},
        {ADOQueryStockDocTovar, DataSourceStockDocTovar, "ADOQueryStockDocTovar", "DataSourceStockDocTovar",
         GridStockDocDBTableViewTovar},
        {ADOQuery_SELECT_LIST_SENDING_MAILS, DataSource_SELECT_LIST_SENDING_MAILS, "ADOQuery_SELECT_LIST_SENDING_MAILS",
         "DataSource_SELECT_LIST_SENDING_MAILS", Grid_LIST_SENDING_EMAILSDBTableView1},
        {ADOQuery_SELECT_LIST_DETAILS_SENDING, DataSource_SELECT_LIST_DETAILS_SENDING,
         "ADOQuery_SELECT_LIST_DETAILS_SENDING", "DataSource_SELECT_LIST_DETAILS_SENDING", dxDBGrid5DBTableView1},
    };
    for (const PageList& l : lists) {
        l.query = new ado::Query(nullptr, this);
        l.query->setObjectName(QLatin1String(l.queryName));
        l.source = new ado::DataSource(l.query, this);
        l.source->setObjectName(QLatin1String(l.sourceName));
        if (l.view)
            l.view->setDataSource(l.source);
    }
    // the rows the pages change in place (flags, statuses) are written to their own
    // table by its key, whatever the lists join
    const std::tuple<ado::Query*, const char*, const char*> written[] = {
        {ADOQuery_plan, "LIST_CONTACT_COMPANY", "ID_CONTACT"},
        {ADOQuery_Deal, "LIST_DEAL", "ID_DEAL"},
        {ADOQuery_select_project, "LIST_PROJECT_COMPANY", "ID_LIST_PROJECT_COMPANY"},
        {ADOQuery_LIST_DOCUMENTS, "LIST_DOCUMENTS", "ID_DOC"},
        {ADOQuery_LIST_MONY, "LIST_MANYS", "ID_MANY"},
        {ADOQuery_SELECT_LIST_SENDING_MAILS, "LIST_SENDING_EMAILS", "ID_LIST_SENDING_EMAILS"},
        {ADOQuery_SELECT_LIST_DETAILS_SENDING, "LIST_DETAIL_SENDING_EMAILS", "ID_LIST_DETAIL_SENDING_EMAILS"},
    };
    for (const auto& [list, table, key] : written) {
        list->setUpdateTable(QLatin1String(table));
        list->setKeyFields({QLatin1String(key)});
    }
    // the planner's selection belongs to the list it was made in
    ADOQuery_plan->BeforeOpen = [this](ado::DataSet&) { SelectedSchedulerEvent.reset(); };

    // the hidden button that picture popups borrow as their apply button
    AButton_ = new QPushButton(this);
    AButton_->setObjectName(QStringLiteral("AButton"));
    AButton_->hide();
}

QList<ado::Query*> Tfrm_MainWindow::PageLists() const
{
    return {ADOQuery_plan, ADOQuery_Deal, ADOQuery_select_project, ADOQuery_StepsProjects, ADOQuery_LIST_DOCUMENTS,
            ADOQuery_LIST_ATTACH_DOC, ADOQuery_LIST_MONY, ADOQueryStockDoc, ADOQueryStockDocTovar,
            ADOQuery_SELECT_LIST_SENDING_MAILS};
}

TMainWindowLink::TActivePageList Tfrm_MainWindow::ActivePageList()
{
    switch (ui->suiPageControl1->currentIndex()) {
    case 0: return {ADOQuery1, QStringLiteral("КОНТРАГЕНТЫ")};
    case 1: return {ADOQuery_plan, QStringLiteral("ЗАДАЧИ")};
    case 3: return {ADOQuery_select_project, QStringLiteral("ПРОEКТЫ")};   // a Latin "E", as users know it
    case 4: return {ADOQuery_LIST_DOCUMENTS, QStringLiteral("ДОКУМЕНТЫ")};
    case 5: return {ADOQuery_LIST_MONY, QStringLiteral("ФИНАНСЫ")};
    case 6: return {ADOQueryStockDoc, QStringLiteral("СКЛАД")};
    default: return {};
    }
}

QAbstractButton* Tfrm_MainWindow::AButton() { return AButton_; }

void Tfrm_MainWindow::ReopenKeepingRow(ado::DataSet* List, const QString& KeyField)
{
    if (!List->active())
        return;
    const int key = List->isEmpty() ? 0 : List->fieldByName(KeyField).asInteger();
    DataModule1->ReopenAndLocate(key, List, KeyField);
}

void Tfrm_MainWindow::cxButtonRefreshDealClick() { ReopenKeepingRow(ADOQuery_Deal, QStringLiteral("ID_DEAL")); }

void Tfrm_MainWindow::dxBarButtonRefreshProjectsClick()
{
    ReopenKeepingRow(ADOQuery_select_project, QStringLiteral("ID_LIST_PROJECT_COMPANY"));
}

void Tfrm_MainWindow::dxBarButtonRefreshProjectStepsClick()
{
    ReopenKeepingRow(ADOQuery_StepsProjects, QStringLiteral("ID_LIST_STEP_PROGECT_COMPANY"));
}

void Tfrm_MainWindow::dxBarButton232Click() { ReopenKeepingRow(ADOQuery_LIST_DOCUMENTS, QStringLiteral("ID_DOC")); }

void Tfrm_MainWindow::dxBarButton240Click()
{
    ReopenKeepingRow(ADOQuery_LIST_ATTACH_DOC, QStringLiteral("ID_LIST_ATACH_DOC"));
}

void Tfrm_MainWindow::dxBarButton250Click() { ReopenKeepingRow(ADOQuery_LIST_MONY, QStringLiteral("ID_MANY")); }

void Tfrm_MainWindow::dxBarLargeButton90Click()
{
    if (!DataModule1->ModuleRights.value(6).BlockAddButton)
        DataModule1->OpenStockDocCard(ADOQueryStockDoc, 0, false, false, 1, true, 0);
}

// --- entry points of the page commands, completed by the module pages ---


ado::DataSet* Tfrm_MainWindow::MailingListDataSet() { return ADOQuery_SELECT_LIST_SENDING_MAILS; }



void Tfrm_MainWindow::RunViewFilterCommand(grid::TableView* View)
{
    // the builder is not offered while a list is read on demand
    View->showFilterBuilder();
}

// --- the mailings of today and the softphone ---

void Tfrm_MainWindow::Button_list_sending_emails_todayClick()
{
    const QDate today = Today();
    ui->DateEdit_SENDING_MAILS1->setDate(today);
    ui->DateEdit_SENDING_MAILS2->setDate(today);
    Button_list_sending_emailsClick();
}


