// The finance page: the payments of a period, narrowed by direction or by the
// completed sign, with the lookups of the payment forms and signs reread after each
// opening.
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"

namespace {

bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

} // namespace

void Tfrm_MainWindow::BuildFinancePage()
{
    ADOQuery_LIST_MONY->AfterOpen = [this](ado::DataSet&) { ADOQuery_LIST_MONYAfterOpen(); };
}

QString Tfrm_MainWindow::PaymentListFilterSql() const
{
    switch (PaymentListFilter) {
    case 1: return QStringLiteral(" AND ID_NAPR = 1 ");
    case 2: return QStringLiteral(" AND ID_NAPR = 2 ");
    case 3: return QStringLiteral(" AND LIST_MANYS.ID_SUB_PRIZNAK_MANY = 1 ");
    default: return QString();
    }
}

void Tfrm_MainWindow::Button_list_monyClick()
{
    if (!connected())
        return;
    ADOQuery_LIST_MONY->close();
    ADOQuery_LIST_MONY->setConnection(DataModule1->ADOConnection1);
    ADOQuery_LIST_MONY->setSql(LoadModuleMainSql(5) + DataModule1->ReadFilterOf(5)
                               + QStringLiteral(" AND LIST_MANYS.DATE_MANY between :DAT1 and :DAT2 ")
                               + PaymentListFilterSql());
    ADOQuery_LIST_MONY->setReadOnlyText(QStringLiteral("SETTING_MODULE_SQL.MAIN_SQL (модуль 5)"));
    PreparePeriod(ui->DateEdit_mony1, ui->DateEdit_mony2);
    ADOQuery_LIST_MONY->paramByName(QStringLiteral("DAT1"))
        .setValue(QDateTime(ui->DateEdit_mony1->date(), ui->cxTimeEdit1->time()));
    ADOQuery_LIST_MONY->paramByName(QStringLiteral("DAT2"))
        .setValue(QDateTime(ui->DateEdit_mony2->date(), ui->cxTimeEdit2->time()));
    ADOQuery_LIST_MONY->open();
}

void Tfrm_MainWindow::ADOQuery_LIST_MONYAfterOpen()
{
    for (ado::Query* lookup : {DataModule1->ADOQuery_FORM_OPL, DataModule1->ADOQuery_PRIZNAK_OPL}) {
        if (lookup->active())
            lookup->close();
        lookup->open();
    }
}
