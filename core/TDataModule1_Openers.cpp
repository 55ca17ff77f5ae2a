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
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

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
    if (!ListQuery)
        return {};
    try {
        // the values of the condition's parameters are the list's, by name
        auto takeListValues = [ListQuery](ado::Query& q) {
            for (ado::Parameter& p : q.parameters()) {
                if (const ado::Parameter* listParam = ListQuery->parameters().findParam(p.name())) {
                    p.setDataType(listParam->dataType());
                    p.setValue(listParam->value());
                }
            }
        };
        // one pass of the condition alone (the searched columns are indexed): every
        // counterparty outside the recycle bin that meets it
        ado::Query hits(ADOConnection1);
        hits.SQL() << QStringLiteral("SELECT COMPANY.ID_COMPANY FROM COMPANY WHERE (isnull(COMPANY.TRASH,0) = 0) AND ")
                   << Condition << QStringLiteral("ORDER BY COMPANY.ID_COMPANY");
        takeListValues(hits);
        hits.open();
        std::vector<qlonglong> found;
        for (int row = 0; hits.hasRecord(row); ++row)
            found.push_back(hits.value(row, 0).toLongLong());
        if (found.empty())
            return {};

        // the ones of them the list holds: read from its rows when it holds them all,
        // else asked of the list's statement for these ids only
        QSet<qlonglong> listed;
        const int key = ListQuery->active() ? ListQuery->fieldIndex(QStringLiteral("ID_COMPANY")) : -1;
        if (key >= 0 && !ListQuery->isLazy()) {
            ListQuery->forEachRow([&](int row) { listed.insert(ListQuery->value(row, key).toLongLong()); });
        } else {
            QStringList idTexts;
            for (qlonglong id : found)
                idTexts << QString::number(id);
            ado::Query inList(ADOConnection1);
            inList.SQL() << QStringLiteral("SELECT l.ID_COMPANY FROM (") << ListQuery->SQL().text()
                         << QStringLiteral(") AS l WHERE l.ID_COMPANY = ANY(CAST(:OUTSIDE_HIT_IDS AS integer[]))");
            takeListValues(inList);
            inList.paramByName(QStringLiteral("OUTSIDE_HIT_IDS"))
                .setValue(QLatin1Char('{') + idTexts.join(QLatin1Char(',')) + QLatin1Char('}'));
            inList.open();
            for (int row = 0; inList.hasRecord(row); ++row)
                listed.insert(inList.value(row, 0).toLongLong());
        }
        QStringList ids;
        for (qlonglong id : found)
            if (!listed.contains(id))
                ids << QString::number(id);
        return ids.join(QStringLiteral(", "));
    } catch (...) {
        // a condition the server refuses finds nobody hidden
        return {};
    }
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
