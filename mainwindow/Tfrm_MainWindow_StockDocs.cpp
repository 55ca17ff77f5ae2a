// The stock documents page: the documents of a period (or those not closed yet) with
// their goods lines under them, the lines' worked-out amounts, and the warning when no
// state of the stock documents is marked final.
#include "ErrorText.h"
#include "StockLineSums.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"

namespace {

bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

const QString StockPeriodSql = QStringLiteral(" AND (LIST_STOCK_DOC.DATE_DOC between :DAT1 and :DAT2) ");
const QString StockNotClosedSql = QStringLiteral(" AND (LIST_STOCK_DOC.ID_STOCK_DOC_STATE <> ALL(CAST(:FINAL_IDS AS integer[]))) ");

// the ids of the final states as an array literal of whole numbers, "{0}" with none
QString finalStatesArray(const QString& ids)
{
    QStringList numbers;
    for (const QString& part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            numbers << QString::number(id);
    }
    if (numbers.isEmpty())
        numbers << QStringLiteral("0");
    return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

// one of the amounts of a goods line, empty when an input is missing
QVariant lineAmount(const ado::DataSet& ds, const QVariantList& row, ado::Decimal TStockLineSums::* amount)
{
    auto valueOf = [&](const char* name) { return row.value(ds.fieldIndex(QLatin1String(name))); };
    const auto sums = StockLineSums(valueOf("QNT"), valueOf("DISCOUNT"), valueOf("PRICE1_NOT_D"));
    return sums ? ((*sums).*amount).toVariant() : QVariant();
}

} // namespace

void Tfrm_MainWindow::BuildStockDocsPage()
{
    ADOQueryStockDoc->setUpdateTable(QStringLiteral("LIST_STOCK_DOC"));
    ADOQueryStockDoc->setKeyFields({QStringLiteral("ID_LIST_STOCK_DOC")});
    ADOQueryStockDocTovar->setUpdateTable(QStringLiteral("LIST_STOCK_DOC_TOVAR"));
    ADOQueryStockDocTovar->setKeyFields({QStringLiteral("ID_LIST_STOCK_DOC_TOVAR")});
    // the lines' amounts, worked out whenever a line is read or changed
    const std::pair<const char*, ado::Decimal TStockLineSums::*> amounts[] = {
        {"ITOG_PRICE", &TStockLineSums::ItogPrice},
        {"SUMMA", &TStockLineSums::Summa},
        {"ITOG_DISCOUNT", &TStockLineSums::ItogDiscount},
    };
    for (const auto& [name, amount] : amounts)
        ADOQueryStockDocTovar->addCalculatedField(
            QLatin1String(name), QMetaType::Type(qMetaTypeId<ado::Decimal>()),
            [amount = amount](const ado::DataSet& ds, const QVariantList& row) { return lineAmount(ds, row, amount); });
    ADOQueryStockDoc->AfterOpen = [this](ado::DataSet&) { ADOQueryStockDocAfterOpen(); };
}

void Tfrm_MainWindow::SetStockDocListsSql(const QString& Condition)
{
    const QString readFilter = DataModule1->ReadFilterOf(6);
    ADOQueryStockDoc->close();
    ADOQueryStockDoc->setConnection(DataModule1->ADOConnection1);
    ADOQueryStockDoc->setSql(LoadModuleMainSql(6) + readFilter + Condition);
    ADOQueryStockDoc->setReadOnlyText(QStringLiteral("SETTING_MODULE_SQL.MAIN_SQL (модуль 6)"));
    // the lines of exactly the listed documents
    ADOQueryStockDocTovar->close();
    ADOQueryStockDocTovar->setConnection(DataModule1->ADOConnection1);
    ADOQueryStockDocTovar->setSql(SqlStockGoodsLines + readFilter + Condition);
}

void Tfrm_MainWindow::ButtonShowStockDocsClick()
{
    if (!connected())
        return;
    SetStockDocListsSql(StockPeriodSql);
    PreparePeriod(ui->DateEditStockDoc1, ui->DateEditStockDoc2);
    const QDateTime start(ui->DateEditStockDoc1->date(), ui->cxTimeEdit1->time());
    const QDateTime finish(ui->DateEditStockDoc2->date(), ui->cxTimeEdit2->time());
    for (ado::Query* q : {ADOQueryStockDoc, ADOQueryStockDocTovar}) {
        q->paramByName(QStringLiteral("DAT1")).setValue(start);
        q->paramByName(QStringLiteral("DAT2")).setValue(finish);
    }
    ADOQueryStockDoc->open();
    // said after every run of the list (not after the reloads that keep the row)
    CheckFinalStockDocState();
}

void Tfrm_MainWindow::ShowNotClosedStockDocs()
{
    if (!connected())
        return;
    DataModule1->LoadStockDocFinalStates();
    SetStockDocListsSql(StockNotClosedSql);
    const QString ids = finalStatesArray(DataModule1->StockDocFinalStateIds);
    for (ado::Query* q : {ADOQueryStockDoc, ADOQueryStockDocTovar})
        q->paramByName(QStringLiteral("FINAL_IDS")).setValue(ids);
    ADOQueryStockDoc->open();
    CheckFinalStockDocState();
}

void Tfrm_MainWindow::ADOQueryStockDocAfterOpen()
{
    for (ado::Query* lookup : {DataModule1->ADOQueryStockDocState, DataModule1->ADOQueryStockDocType}) {
        if (lookup->active())
            lookup->close();
        lookup->open();
    }
    ADOQueryStockDocTovar->close();
    if (ADOQueryStockDocTovar->SQL().count() > 0)
        ADOQueryStockDocTovar->open();
}

void Tfrm_MainWindow::CheckFinalStockDocState()
{
    DataModule1->LoadStockDocFinalStates();
    if (DataModule1->StockDocFinalStateIds.isEmpty())
        DataModule1->ShowInfoMessage(QStringLiteral(
            "ВНИМАНИЕ в справочнике [Статусы складских документов] не отмечен статус,  являющийся показателем "
            "выполнения [Складского документа]. Для исключения не корректного определения статусов, укажите в Вашем "
            "справочнике [Статусы складских документов] какой именно статус является показателем выполнения. "
            "Закладка  [Справочники][Склад][Статусы складских документов]."));
}
