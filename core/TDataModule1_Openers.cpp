// Card openers and dialog launchers: every caller opens the cards of tasks, projects,
// deals, payments and stock documents, the new-counterparty dialog and the list of
// counterparties hidden from a search the same way. The windows belong to other
// subsystems and come through their creation hooks (WindowHooks.h).
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QDialog>
#include <QStringList>
#include <memory>

namespace {

// a list that can serve as a card's context: open and holding a row
bool holdsRows(const ado::DataSet* list) { return list && list->active() && !list->isEmpty(); }

} // namespace

const QString TDataModule1::HiddenCompaniesSql = QStringLiteral(
    "SELECT company_name, manager_name    from company left join managers on company.id_manager = "
    "managers.id_manager    where company.id_company = ANY (CAST(:ID_LIST AS integer[]))");

void TDataModule1::OpenTaskCard(ado::DataSource* ListDataSource, ado::DataSet* ListQuery, int /*OpenedFrom*/,
                                bool CompanyButtonVisible, QObject* GridView)
{
    if (!holdsRows(ListQuery)) {
        ShowPlainMessage(QStringLiteral("Список задач пуст, добавьте сначала новую задачу"));
        return;
    }
    try {
        TModalWindow card(QStringLiteral("Tfrm_TaskDescript"), true);
        card.SetObject("CallerDataSource", ListDataSource)
            .SetObject("CallerDataSet", ListQuery)
            .SetObject("CallerView", GridView);
        card.EditorButton(QStringLiteral("DBButtonEdit_company"), 0)->setVisible(CompanyButtonVisible);
        card.ShowModal();
    } catch (const std::exception& e) {
        ShowInfoMessage(QStringLiteral("Ошибка вызова окна [Подробней о задаче]: ") + ExceptionText(e));
    }
}

int TDataModule1::OpenProjectCard(int ProjectId, ado::DataSet* ListDataSet, bool CompanyButtonEnabled,
                                  QObject* GridView)
{
    if (ProjectId <= 0 && !holdsRows(ListDataSet)) {
        ShowInfoMessage(QStringLiteral("Проeкт не выбран."));   // a Latin "e", as users know it
        return 0;
    }
    TModalWindow card(QStringLiteral("Tfrm_Project"), true);
    card.Set("ProjectId", ProjectId).SetObject("CallerDataSet", ListDataSet).SetObject("CallerView", GridView);
    card.EditorButton(QStringLiteral("DBEdit_project_company"), 0)->setEnabled(CompanyButtonEnabled);
    return card.ShowModal();
}

void TDataModule1::OpenDealCard(int DealId, ado::DataSet* ListDataSet)
{
    if (DealId <= 0) {
        ShowInfoMessage(QStringLiteral("Сделка не выбрана."));
        return;
    }
    TModalWindow card(QStringLiteral("Tfrm_DealCard"), true);
    card.Set("DealId", DealId).SetObject("CallerDataSet", ListDataSet);
    card.ShowModal();
}

void TDataModule1::OpenCompanyCard(ado::DataSource* ListDataSource)
{
    if (MainWindowLink)
        MainWindowLink->OpenCompanyCard(ListDataSource);
}

void TDataModule1::OpenPaymentCard(ado::DataSet* ListQuery, int PaymentId, int Mode)
{
    // a closed list is not active; an open one without rows is empty
    if (ListQuery && ListQuery->active() && ListQuery->isEmpty()) {
        ShowPlainMessage(QStringLiteral("Список финансов пуст, добавьте сначала новый приход/расход"));
        return;
    }
    if (!ListQuery || !ListQuery->active()) {
        ShowPlainMessage(QStringLiteral("Список финансов не активен, позиция не выбрана."));
        return;
    }
    TModalWindow card(QStringLiteral("Tfrm_UpdateMany"), true);
    card.SetObject("CallerQuery", ListQuery).Set("PaymentId", PaymentId).Set("CallerKind", Mode);
    if (Mode == 2) {
        card.EditorButton(QStringLiteral("cxDBButtonEdit1"), 0)->setVisible(false);
        card.EditorButton(QStringLiteral("cxDBButtonEdit1"), 1)->setVisible(false);
    }
    card.ShowModal();
}

void TDataModule1::OpenStockDocCard(ado::DataSet* ListQuery, int CompanyId, bool PrintOnly, bool LockCounterparty,
                                    int Mode, bool IsNew, int StockDocId)
{
    const bool open = ListQuery && ListQuery->active();
    if (!IsNew && open && ListQuery->isEmpty()) {
        ShowPlainMessage(QStringLiteral("Список складских документов пуст, добавьте сначала новый документ"));
        return;
    }
    if (!open) {
        ShowPlainMessage(QStringLiteral("Список складских документов не активен, позиция не выбрана."));
        return;
    }
    try {
        int entity = 0;
        if (IsNew) {
            // the kind of the new document first; no kind, no card
            TModalWindow chooser(QStringLiteral("Tfrm_SetStockDocEntity"), false);
            if (chooser.ShowModal() == QDialog::Accepted)
                entity = chooser.Get("Entity").toInt();
            if (entity == 0)
                return;
        }
        TModalWindow card(QStringLiteral("Tfrm_StockDocCard"), false);
        card.Set("IsNew", IsNew)
            .SetObject("ListQuery", ListQuery)
            .Set("CompanyId", CompanyId)
            .Set("StockDocId", StockDocId)
            .Set("Entity", entity)
            .Set("CallerKind", Mode);
        if (LockCounterparty) {
            card.EditorButton(QStringLiteral("cxDBButtonEditCompany"), 0)->setVisible(false);
            card.EditorButton(QStringLiteral("cxDBButtonEditCompany"), 1)->setVisible(false);
        }
        if (PrintOnly) {
            // set up and printed, never shown
            card.Invoke("FormShow");
            card.Invoke("ButtonPrintDocClick");
        } else {
            card.ShowModal();
        }
    } catch (const std::exception& e) {
        ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

int TDataModule1::RunNewCounterpartyDialog(bool SkipNextStepChooser, bool DisableAddNext, const QString& PresetName)
{
    int result = -1;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertCompany"), false);
        dialog.Set("NoNextActionChooser", SkipNextStepChooser)
            .Set("SecondFlag", DisableAddNext)
            .Set("PresetName", PresetName);
        if (dialog.ShowModal() == QDialog::Accepted)
            result = dialog.Get("NewCompanyId").toInt();
    } catch (const std::exception& e) {
        ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        result = -1;
    }
    return result;
}

QString TDataModule1::ListCompaniesOutsideQuery(ado::Query* ListQuery, const QString& Condition)
{
    QString ids;
    try {
        if (!ListQuery)
            return ids;
        ado::Query outside(ADOConnection1);
        ado::SqlText& sql = outside.SQL();
        sql.add(QStringLiteral("select c1.ID_COMPANY       from (select ID_COMPANY    from company    where "
                               "(isnull(COMPANY.TRASH,0) = 0)"));
        sql.add(QStringLiteral(" AND "));
        sql.add(Condition);
        sql.add(QStringLiteral(") as c1 "));
        sql.add(QStringLiteral("\tleft join ("));
        sql.add(ListQuery->SQL().text());
        sql.add(QStringLiteral(") as c2 on c1.ID_COMPANY = c2.ID_COMPANY "));
        sql.add(QStringLiteral("where c2.ID_COMPANY is null"));
        // the condition and the list take their values from the list's parameters
        ado::Parameters& own = outside.parameters();
        for (ado::Parameter& p : own) {
            if (const ado::Parameter* listParam = ListQuery->parameters().findParam(p.name())) {
                p.setDataType(listParam->dataType());
                p.setValue(listParam->value());
            }
        }
        outside.open();
        for (outside.first(); !outside.eof(); outside.next())
            ids += QString::number(outside.fieldByName(QStringLiteral("ID_COMPANY")).asLargeInt())
                + QStringLiteral(", ");
        ids.chop(2);
    } catch (...) {
        // the ids collected so far are the answer; an id cut by the last ", " is kept whole
        if (ids.endsWith(QStringLiteral(", ")))
            ids.chop(2);
    }
    return ids;
}

void TDataModule1::ShowHiddenCompanies(const QString& IdList)
{
    // the ids reach the server as one integer array, never as SQL text
    QStringList ids;
    for (const QString& part : IdList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    TModalWindow window(QStringLiteral("Tfrm_SearchCompanyAccessLimited"), true);
    auto* list = window.Component<ado::Query>(QStringLiteral("ADOQuery1"));
    list->close();
    if (!list->connection())
        list->setConnection(ADOConnection1);
    list->setSql(HiddenCompaniesSql);
    list->paramByName(QStringLiteral("ID_LIST")).setValue(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'));
    list->open();
    window.ShowModal();
}
