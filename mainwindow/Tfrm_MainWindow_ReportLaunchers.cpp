// The report windows of the analytics tiles and "Отчет дня": each laid over the report
// area of the main window so that it looks embedded, shown modally and deleted. The
// tiles' reports ask the group's right to the report first and offer their export
// commands only to groups that may save reports; the day report asks nothing and is
// given its statement by the main window.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QDateTimeEdit>
#include <QStyle>
#include <QToolBar>

namespace {

// the two refusals differ by the comma, as the system has always said them
const QString Refused = QStringLiteral("У Вас недостаточно прав доступа, на открытие этого отчета.");
const QString RefusedNoComma = QStringLiteral("У Вас недостаточно прав доступа на открытие этого отчета.");
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");     // two blanks
const QString Export = QStringLiteral("ToolButton37");

} // namespace

void Tfrm_MainWindow::BuildReportLaunchers()
{
    // "Отчет дня": on the tasks page's bar, the analytics tab and the main tab
    const std::pair<const char*, const char*> places[] = {
        {"ToolButton17", "dxBarTask"}, {"dxBarButtonReportDayAnalytics", "dxBarOlapReports"},
        {"dxBarButtonReportDayMain", "dxBarCreate"}};
    for (const auto& [name, bar] : places) {
        auto* action = new QAction(QStringLiteral("Отчет дня"), this);
        action->setObjectName(QLatin1String(name));
        action->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        connect(action, &QAction::triggered, this, [this] { ToolButton17Click(); });
        if (auto* toolBar = findChild<QToolBar*>(QLatin1String(bar)))
            toolBar->addAction(action);
    }
    // the KPI profiles and the KPI sheet, on the analytics tab
    const std::tuple<const char*, const char*, void (Tfrm_MainWindow::*)()> kpi[] = {
        {"dxBarButtonKPISettings", "Настройки KPI", &Tfrm_MainWindow::dxBarButtonKPISettingsClick},
        {"dxBarButtonKPIReport", "Активность KPI", &Tfrm_MainWindow::dxBarButtonKPIReportClick}};
    for (const auto& [name, caption, handler] : kpi) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
        if (auto* toolBar = findChild<QToolBar*>(QStringLiteral("dxBarOlapReports")))
            toolBar->addAction(action);
    }
}

// --- KPI ---

void Tfrm_MainWindow::dxBarButtonKPISettingsClick()
{
    ShowWindow(QStringLiteral("Tfrm_KPISettingsList"), false, OpenFailed2);
}

void Tfrm_MainWindow::dxBarButtonKPIReportClick()
{
    ShowWindow(QStringLiteral("Tfrm_KPIReport"), false, OpenFailed2);
}

void Tfrm_MainWindow::LaunchReportWindow(const QString& ClassName, int ReportId, const QString& Refusal,
                                         const QStringList& ExportCommands, std::optional<int> TopOffset)
{
    if (!DataModule1->CanUseReport(GetCurrentUserGroupId(), ReportId)) {
        DataModule1->ShowInfoMessage(Refusal);
        return;
    }
    ShowWindow(ClassName, true, OpenFailed2, [this, ExportCommands, TopOffset](TModalWindow& w) {
        if (TopOffset)
            w.Window()->setGeometry(ReportArea(*TopOffset));
        for (const QString& command : ExportCommands)
            w.SetCommandEnabled(command, DataModule1->GeneralRights.ReportSave);
    });
}

// --- the analytics tiles ---

void Tfrm_MainWindow::cxButton1Click()
{
    LaunchReportWindow(QStringLiteral("Tfrm_ReportPlati"), 4, Refused,
                       {Export, QStringLiteral("dxBarSubItem5"), QStringLiteral("dxBarButton22")});
}

// both exports of the stock documents report follow the right to save reports
void Tfrm_MainWindow::cxButton2Click()
{
    LaunchReportWindow(QStringLiteral("Tfrm_ReportProdTovar"), 5, Refused, {Export, QStringLiteral("dxBarButton9")});
}

void Tfrm_MainWindow::Label35Click() { LaunchReportWindow(QStringLiteral("Tfrm_ReportHapyDay"), 9, Refused, {Export}); }

void Tfrm_MainWindow::suiURLLabel30Click() { LaunchReportWindow(QStringLiteral("Tfrm_ReportLogCall"), 2, Refused, {Export}); }

// the activities report's export follows the right to save reports as every other one
void Tfrm_MainWindow::suiURLLabel1Click()
{
    LaunchReportWindow(QStringLiteral("Tfrm_ReportTaskDocFin"), 12, Refused, {QStringLiteral("dxBarButton3")});
}

void Tfrm_MainWindow::URLLabel_reports_processClick()
{
    LaunchReportWindow(QStringLiteral("Tfrm_ReportProcess"), 7, RefusedNoComma, {Export});
}

void Tfrm_MainWindow::cxButton3Click() { LaunchReportWindow(QStringLiteral("Tfrm_ReportZvonVstr"), 1, Refused, {Export}); }

// the documents report sits 20 pixels lower than the others
void Tfrm_MainWindow::Label30Click() { LaunchReportWindow(QStringLiteral("Tfrm_ReportDocument"), 3, Refused, {}, 20); }

void Tfrm_MainWindow::Label29Click() { LaunchReportWindow(QStringLiteral("Tfrm_ReportReytingTovar"), 6, Refused, {Export}); }

// the sales funnel keeps its own size and place
void Tfrm_MainWindow::Label32Click()
{
    LaunchReportWindow(QStringLiteral("Tfrm_ReportVaronka"), 8, Refused, {}, std::nullopt);
}

void Tfrm_MainWindow::TileControlReportsItemDealClick()
{
    LaunchReportWindow(QStringLiteral("Tfrm_ReportDeal"), 20, RefusedNoComma, {QStringLiteral("dxBarButtonExportToExcel")});
}

// --- the texts of the period report windows ---

QString Tfrm_MainWindow::ReportSqlText(TReportSql Text) const
{
    switch (Text) {
    case TReportSql::Documents: return SqlDocuments;
    case TReportSql::Payments: return SqlPayments;
    case TReportSql::ContactBirthdays: return SqlContactBirthdays;
    case TReportSql::CompanyBirthdays: return SqlCompanyBirthdays;
    case TReportSql::CompaniesFull: return SqlCompaniesFull;
    case TReportSql::CompaniesContacts: return SqlCompaniesContacts;
    case TReportSql::CompaniesAddresses: return SqlCompaniesAddresses;
    case TReportSql::DealPeriod: return DealPeriodConditionSql;
    case TReportSql::Tasks: return SqlTasks;
    case TReportSql::GoodsSold: return SqlGoodsSold;
    case TReportSql::StockDocs: return SqlStockDocs;
    case TReportSql::StockDocGoods: return SqlStockDocGoods;
    }
    return {};
}

void Tfrm_MainWindow::SetPivotReportSqlTexts(const QString& Companies, const QString& Contacts, const QString& Addresses)
{
    PivotReportSqlTexts = {Companies, Contacts, Addresses};
}

// --- "Отчет дня" ---

QString Tfrm_MainWindow::ReportDaySql() const
{
    return PeriodPreludeSql + QLatin1Char('\n') + SqlTaskStats + QLatin1Char('\n') + DataModule1->ReadFilterOf(2)
           + QLatin1Char('\n') + TaskPeriodConditionSql + QLatin1Char('\n')
           + QStringLiteral(" GROUP BY MANAGERS.MANAGER_NAME,PRIZNAK_CONTACT.DISCRIPTION_PRIZNAK_CONTACT, "
                            "VID_CONTACT.DISCRIPTION_VID_CONTCT ORDER BY 1 ");
}

void Tfrm_MainWindow::ToolButton17Click()
{
    try {
        TModalWindow report(QStringLiteral("Tfrm_ReportDay"), true);
        report.Window()->setGeometry(ReportArea(20));
        auto* query = report.Component<ado::Query>(QStringLiteral("ADOQuery1"));
        if (!query->connection())
            query->setConnection(DataModule1->ADOConnection1);
        query->close();
        query->setSql(ReportDaySql());
        // the tasks page's period, its bounds at the start and the end of their days
        const QDate start = ui->DateTimePicker3->date();
        const QDate finish = ui->DateTimePicker4->date();
        query->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(start, ui->cxTimeEdit1->time()));
        query->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(finish, ui->cxTimeEdit2->time()));
        report.Component<QDateTimeEdit>(QStringLiteral("DateEdit1"))->setDate(start);
        report.Component<QDateTimeEdit>(QStringLiteral("DateEdit2"))->setDate(finish);
        query->open();
        report.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}
