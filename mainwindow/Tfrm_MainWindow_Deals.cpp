// The deals page: the deals whose own period overlaps the chosen period, narrowed by
// state or marker, the forgotten-deals box, and the two rules every deal list shares
// (the finish date stamped when a deal is closed, the new-deal path).
#include "ErrorText.h"
#include "MainWindowSql.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"

namespace {

// The pointer is tested first, so the connection is not reached through a null DataModule1.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

} // namespace

void Tfrm_MainWindow::BuildDealsPage()
{
    // Created without a connection: CountForgottenDeals sets the current one before each run, so
    // the page can be built before the database is connected.
    ADOQuery_count_old_deals = new ado::Query(nullptr, this);
    ADOQuery_count_old_deals->setObjectName(QStringLiteral("ADOQuery_count_old_deals"));
    // AfterOpen hangs on the query and not on the button, so a reload from elsewhere refreshes the
    // lookups and the forgotten box too.
    ADOQuery_Deal->AfterOpen = [this](ado::DataSet&) { ADOQuery_DealAfterOpen(); };
    ADOQuery_Deal->BeforePost = [this](ado::DataSet& d) { ADOQuery_DealBeforePost(d); };
    BuildDealCommands();
}

// Each fragment starts with AND, so it can only continue a condition already begun. A NULL state
// is read as 0 and matches none of the states 1 to 3. Other filter values add nothing, which
// leaves the whole period listed.
QString Tfrm_MainWindow::DealListFilterSql() const
{
    switch (DealListFilter) {
    case 1: return QStringLiteral(" AND isnull(LIST_DEAL.ID_STATUS_DEAL,0) = 1 ");
    case 2: return QStringLiteral(" AND isnull(LIST_DEAL.ID_STATUS_DEAL,0) = 2 ");
    case 3: return QStringLiteral(" AND isnull(LIST_DEAL.ID_STATUS_DEAL,0) = 3 ");
    // every marked deal, whoever marked it
    case 4: return QStringLiteral(" AND isnull(LIST_DEAL.MARKER_ON,0) = 1 ");
    default: return QString();
    }
}

void Tfrm_MainWindow::cxButtonShowDealFromPeriodClick()
{
    if (!connected())
        return;
    // a start after the finish is said and corrected; the typed dates are posted
    PreparePeriod(ui->cxDateEditDealStartDate, ui->cxDateEditDealFinishDate);
    try {
        ADOQuery_Deal->close();
        ADOQuery_Deal->setConnection(DataModule1->ADOConnection1);
        // setSql replaces the old text and the pieces are then appended in order. The parameters
        // are looked up by name, so the text must be complete before DAT1 and DAT2 are set.
        ADOQuery_Deal->setSql(PeriodPreludeSql);
        ADOQuery_Deal->SQL() << LoadModuleMainSql(20, ADOQuery_Deal) << DataModule1->ReadFilterOf(20)
                             << DealPeriodConditionSql << DealListFilterSql();
        // Date and time come from separate editors: 1 March with 08:00 gives a period that starts
        // on 1 March at 08:00.
        ADOQuery_Deal->paramByName(QStringLiteral("DAT1"))
            .setValue(QDateTime(ui->cxDateEditDealStartDate->date(), ui->cxTimeEdit1->time()));
        ADOQuery_Deal->paramByName(QStringLiteral("DAT2"))
            .setValue(QDateTime(ui->cxDateEditDealFinishDate->date(), ui->cxTimeEdit2->time()));
        ADOQuery_Deal->open();
    } catch (const std::exception& e) {
        // Returning here skips the hide below, so the filter panel stays as it was and the choice
        // can be changed.
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
        return;
    }
    ui->Panel_filtr_deal->hide();
}

void Tfrm_MainWindow::ADOQuery_DealAfterOpen()
{
    // current names in the lookup columns
    for (ado::Query* lookup : {DataModule1->ADOQuery_LIST_TYPE_DEAL, DataModule1->ADOQuery_LIST_STATUS_DEAL}) {
        // One try for each lookup: if the first fails, the second is still reread and the deal
        // list stays open.
        try {
            lookup->close();
            lookup->open();
        } catch (const std::exception&) {
        }
    }
    FillDealLookupColumns();
    CountForgottenDeals();
}

void Tfrm_MainWindow::CountForgottenDeals()
{
    // open deals whose finish lies before the period's first day; a failure leaves the
    // box as it was
    ado::Query* old = ADOQuery_count_old_deals;
    // This runs inside the opening of the deal list, so an exception let out here would reach the
    // code that opened it.
    try {
        old->close();
        old->setConnection(DataModule1->ADOConnection1);
        // The inner join drops deals with no matching company, while the left join keeps those
        // whose state has no row. ReadFilterOf(20) follows the last join directly and must leave a
        // text that the next AND can continue.
        old->setSql(QStringLiteral("SELECT COUNT(*) AS C FROM LIST_DEAL\n"
                                   " LEFT JOIN LIST_STATUS_DEAL ON (LIST_STATUS_DEAL.ID_STATUS_DEAL = LIST_DEAL.ID_STATUS_DEAL)\n"
                                   " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_DEAL.ID_COMPANY)"));
        old->SQL() << DataModule1->ReadFilterOf(20)
                   << QStringLiteral(" AND LIST_DEAL.ID_STATUS_DEAL = 1 AND LIST_DEAL.DATE_FINISH < :DAT1"
                                     " AND (LIST_DEAL.TRASH IS NULL OR LIST_DEAL.TRASH = 0)");
        // Midnight is used here, not the time editor of the list. For a period from 10 March, a
        // finish of 9 March 23:59 counts and one of 10 March 00:00 does not. A NULL finish fails
        // the comparison and is not counted.
        old->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(ui->cxDateEditDealStartDate->date(), QTime(0, 0)));
        old->open();
        // COUNT(*) without grouping returns one row even when nothing matches, so no empty test is
        // needed.
        const int forgotten = old->fieldByName(QStringLiteral("C")).asInteger();
        old->close();
        ui->GroupBoxFogotenDeals->setFixedWidth(forgotten > 0 ? 46 : 0);
    } catch (const std::exception&) {
        old->close();
    }
}

// Compares the state about to be posted with the stored one and stamps the finish date only when
// the deal leaves state 1. The date is written into the same record before the post, so one post
// saves both.
void Tfrm_MainWindow::ADOQuery_DealBeforePost(ado::DataSet& DataSet)
{
    try {
        if (DataSet.fieldByName(QStringLiteral("ID_STATUS_DEAL")).asInteger() == 1)
            return;
        // the state as stored, read apart from the list
        ado::Query stored(DataModule1->ADOConnection1);
        stored.setSql(QStringLiteral("SELECT ID_STATUS_DEAL FROM LIST_DEAL WHERE ID_DEAL = :ID_DEAL"));
        stored.paramByName(QStringLiteral("ID_DEAL")).setValue(DataSet.fieldByName(QStringLiteral("ID_DEAL")).value());
        stored.open();
        // Stored 1 and posted 2 sets the finish to today at 00:00, replacing a date already there;
        // stored 2 and posted 3 leaves it alone. A deal not yet stored gives an empty result and
        // no stamp.
        if (!stored.isEmpty() && stored.fieldByName(QStringLiteral("ID_STATUS_DEAL")).asInteger() == 1)
            DataSet.fieldByName(QStringLiteral("DATE_FINISH")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    } catch (const std::exception&) {
        // the stamp is a convenience: the post goes on
    }
}

// Asks for the deal type, then shows the new-deal window, then opens the card if wanted. The right
// to add is tested here, so callers need no test of their own. A CompanyId of 0 means no
// counterparty is preset.
void Tfrm_MainWindow::AddDealWithType(ado::DataSet* DealList, int CompanyId)
{
    if (DataModule1->ModuleRights.value(20).BlockAddButton)
        return;
    int dealType = 0;
    try {
        TModalWindow types(QStringLiteral("Tfrm_SetDealType"), false);
        if (types.ShowModal() == QDialog::Accepted)
            dealType = types.Get("DealTypeId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // Covers both a cancelled window, where dealType is still 0, and an accepted one that returned
    // no usable number.
    if (dealType <= 0)
        return;
    bool openCard = false;
    int newDeal = 0;
    try {
        TModalWindow deal(QStringLiteral("Tfrm_AddNewDeal"), true);
        deal.Set("DealTypeId", dealType).Set("CompanyId", CompanyId).SetObject("CallerDataSet", DealList);
        // The result of ShowModal is not used: what happened is read from the two values below,
        // and NewDealId must be above 0 for a card to open.
        deal.ShowModal();
        openCard = deal.Get("OpenCardAfterAdd").toBool();
        newDeal = deal.Get("NewDealId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    // The new-deal window has left its scope by now, so the card does not open on top of it.
    if (openCard && newDeal > 0)
        DataModule1->OpenDealCard(newDeal, DealList);
}

void Tfrm_MainWindow::ToolButtonAddNewDealClick()
{
    // the focused deal's counterparty, none with no current row
    const bool row = ADOQuery_Deal->active() && !ADOQuery_Deal->isEmpty() && ADOQuery_Deal->recNo() >= 0;
    AddDealWithType(ADOQuery_Deal, row ? ADOQuery_Deal->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0);
}
